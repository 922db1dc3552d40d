# io: the names the system serves itself: the standard streams, open
# descriptors, and the process and user ids.

=== /dev/stderr writes to standard error, in order with messages
$ 'BEGIN { print "one" > "/dev/stderr"; print (getline l < "/dev/fd/x"); printf "two\n" > "/dev/stderr" }'
> -1
! one
! tern: cmd. line:1: warning: could not open /dev/fd/x, mode `r'
! two

=== /dev/stdout writes through standard output itself, in order
$ 'BEGIN { print "a"; print "b" > "/dev/stdout"; print "c"; print close("/dev/stdout"); print "d" > "/dev/stdout" }'
> a
> b
> c
> 0
> d

=== /dev/fd/1 and /dev/fd/2 are standard output and standard error
$ 'BEGIN { print "out" > "/dev/fd/1"; print "err" > "/dev/fd/2" }'
> out
! err

=== /dev/fd/3 writes to descriptor 3; after close it can be written again
$ 'BEGIN { print "a" > "/dev/fd/3"; close("/dev/fd/3"); print "b" > "/dev/fd/3"; print "c" >> "/dev/fd/3" }'
fd 3 three
want three
| a
| b
| c

=== /dev/fd/3 reads from descriptor 3
$ 'BEGIN { while ((getline l < "/dev/fd/3") > 0) print "got", l }'
file three
| x
| y
fd 3 three
> got x
> got y

=== two descriptors read at once
$ 'BEGIN { while ((getline a < "/dev/fd/3") > 0 && (getline b < "/dev/fd/4") > 0) print a, b }'
file three
| 1
| 2
| 3
file four
| one
| two
| three
fd 3 three
fd 4 four
> 1 one
> 2 two
> 3 three

=== /dev/fd/3 as an input file operand
$ '{ print FILENAME, FNR, $0 }' /dev/fd/3
file three
| line
fd 3 three
> /dev/fd/3 1 line

=== a descriptor that is not open cannot be opened
$ 'BEGIN { print (getline l < "/dev/fd/9"), ERRNO }'
> -1 Bad file descriptor
! tern: cmd. line:1: warning: could not open /dev/fd/9, mode `r'

=== a descriptor that is not open cannot be written
$ 'BEGIN { print "x" > "/dev/fd/9" }'
! tern: cmd. line:1: fatal: can't redirect to `/dev/fd/9' (Bad file descriptor)
? 2

=== /dev/fd/ without a number is an ordinary name
$ 'BEGIN { print (getline l < "/dev/fd/x"), ERRNO }'
> -1 No such file or directory
! tern: cmd. line:1: warning: could not open /dev/fd/x, mode `r'

=== /dev/stdout and /dev/stderr cannot be read
$ 'BEGIN { print (getline l < "/dev/stdout"); print (getline l < "/dev/stderr") }'
> -1
> -1
! tern: cmd. line:1: warning: could not open /dev/stdout, mode `r'
! tern: cmd. line:1: warning: could not open /dev/stderr, mode `r'

=== /dev/stdin reads standard input
$ 'BEGIN { getline a < "/dev/stdin"; getline b < "/dev/stdin"; print a; print b }'
< first
< second
> first
> second

=== "-" reads standard input
$ 'BEGIN { while ((getline l < "-") > 0) print "got", l }'
< first
< second
> got first
> got second

=== /dev/stdin read to its end and closed is read again
$ 'BEGIN { while ((getline l < "/dev/stdin") > 0) n++; close("/dev/stdin"); print n, (getline l < "/dev/stdin") }'
< a
< b
> 2 0

=== /dev/pid is the process id, the same again after close
$ 'BEGIN { getline p < "/dev/pid"; "echo $PPID" | getline q; print (p == q), (getline x < "/dev/pid"); close("/dev/pid"); getline r < "/dev/pid"; print (r == p) }'
> 1 0
> 1

=== /dev/pid as input: one record
$ '{ n++; v = $0 } END { print n, FNR, NF, (v > 0) }' /dev/pid
> 1 1 1 1

=== /dev/ppid and /dev/pgrpid are numbers of their own
$ 'BEGIN { getline pp < "/dev/ppid"; getline p < "/dev/pid"; getline g < "/dev/pgrpid"; print (pp > 0), (pp != p), (g > 0) }'
> 1 1 1

=== /dev/user holds the user and group ids
$ 'BEGIN { getline u < "/dev/user"; "id -u" | getline uid; "id -g" | getline gid; split(u, f, " "); print NF, (f[1] == uid), (f[2] == uid), (f[3] == gid), (f[4] == gid) }'
> 0 1 1 1 1

=== /dev/user read as $0
$ 'BEGIN { getline < "/dev/user"; print NF }'
> 4

=== in traditional mode the names are ordinary files
$ --traditional 'BEGIN { print (getline l < "/dev/pid"); print "x" > "/dev/fd/3" }'
> -1
! tern: cmd. line:1: fatal: can't redirect to `/dev/fd/3' (No such file or directory)
? 2

=== names under /dev/ that the system has are ordinary files
$ 'BEGIN { print (getline l < "/dev/null"); print "gone" > "/dev/null"; print close("/dev/null"), close("/dev/null") }'
> 0
> 0 0
