# io: program files found along AWKPATH, and the program read from
# standard input with -f -.

=== AWKPATH with two directories: the first that has the file
$ -f p.awk
env AWKPATH=d1:d2
file d1/p.awk
| BEGIN { print "d1" }
file d2/p.awk
| BEGIN { print "d2" }
file p.awk
| BEGIN { print "here" }
> d1

=== AWKPATH with two directories: a file only in the second
$ -f q.awk
env AWKPATH=d1:d2/
file d1/p.awk
| BEGIN { print "d1" }
file d2/q.awk
| BEGIN { print "d2 q" }
> d2 q

=== AWKPATH ending in a separator: the current directory last
$ -f r.awk
env AWKPATH=d1:
file d1/p.awk
| BEGIN { print "d1" }
file r.awk
| BEGIN { print "here" }
> here

=== an empty element in the middle is the current directory
$ -f r.awk
env AWKPATH=d1::d2
file d2/r.awk
| BEGIN { print "d2" }
file r.awk
| BEGIN { print "here" }
> here

=== a file in no directory of AWKPATH is still opened by its name
$ -f r.awk
env AWKPATH=d1:d2
file r.awk
| BEGIN { print "here" }
> here

=== a name with a slash is never searched for
$ -f ./p.awk
env AWKPATH=d1
file d1/p.awk
| BEGIN { print "d1" }
! tern: fatal: can't open source file "./p.awk" for reading (No such file or directory)
? 2

=== a relative name with a slash is never searched for
$ -f sub/p.awk
env AWKPATH=d1
file d1/sub/p.awk
| BEGIN { print "d1" }
! tern: fatal: can't open source file "sub/p.awk" for reading (No such file or directory)
? 2

=== AWKPATH unset: the current directory first
$ -f p.awk
file p.awk
| BEGIN { print "here" }
> here

=== AWKPATH empty: as if unset
$ -f p.awk
env AWKPATH=
file p.awk
| BEGIN { print "here" }
> here

=== a file found nowhere
$ -f none.awk
env AWKPATH=d1:d2
! tern: fatal: can't open source file "none.awk" for reading (No such file or directory)
? 2

=== two -f files searched each on its own
$ -f a.awk -f b.awk
env AWKPATH=d1:d2
file d1/a.awk
| BEGIN { print "a from d1" }
file d2/b.awk
| BEGIN { print "b from d2" }
> a from d1
> b from d2

=== in traditional mode there is no search
$ --traditional -f p.awk
env AWKPATH=d1
file d1/p.awk
| BEGIN { print "d1" }
! tern: fatal: can't open source file "p.awk" for reading (No such file or directory)
? 2

=== -f - reads the program from standard input
$ -f - data
file data
| x y
< { print $2 }
> y

=== -f - with more program text after it
$ -f - --source 'END { print NR }' data
file data
| 1
| 2
< { print "rec", $0 }
> rec 1
> rec 2
> 2

=== -f - leaves standard input open: a file opened later is not taken for it
$ -f -
< BEGIN { print "x" > "out"; close("out"); getline l < "out"; print "back", l }
> back x
