# io: output redirections to files and commands, close and fflush, the
# closing of everything at exit, and running out of descriptors.

=== > truncates once, at the first open; >> shares its stream
$ 'BEGIN { print "a" > "x"; print "b" > "x"; print "c" >> "x" }'
file x
| old
| older
want x
| a
| b
| c

=== >> appends to what the file held
$ 'BEGIN { print "new" >> "x"; print "newer" >> "x" }'
file x
| old
want x
| old
| new
| newer

=== after close, > truncates again
$ 'BEGIN { print "a" > "x"; print close("x"); print "b" > "x" }'
> 0
want x
| b

=== printf goes through the same streams
$ 'BEGIN { printf "%s-%d\n", "a", 1 > "x"; print "b" >> "x"; printf "c" > "x" }'
want x
| a-1
| b
|% c

=== a computed name: one stream per distinct name
$ '{ print $2 > ($1 ".out") }'
< a 1
< b 2
< a 3
< c 4
< b 5
want a.out
| 1
| 3
want b.out
| 2
| 5
want c.out
| 4

=== close of a name that is not open gives -1
$ 'BEGIN { print close("nothing"); print "x" > "f"; print close("f"), close("f") }'
> -1
> 0 -1

=== close of a command gives its exit code
$ 'BEGIN { print "x" | "cat > /dev/null; exit 3"; print close("cat > /dev/null; exit 3"); print "y" | "cat"; print close("cat") }'
> 3
> y
> 0

=== the output of a command comes when its pipe is closed
$ 'BEGIN { print "first"; print "c" | "sort"; print "a" | "sort"; print "b" | "sort"; print "middle"; close("sort"); print "last" }'
> first
> middle
> a
> b
> c
> last

=== at exit, what was printed comes before the output of commands still open
$ '{ print | "sort" } END { print "total", NR }'
< b
< c
< a
> total 3
> a
> b
> c

=== a command that writes at once writes after what was printed before it
$ 'BEGIN { print "one"; print "two" | "cat"; close("cat"); print "three" }'
> one
> two
> three

=== a command is started once and reads everything printed to it
$ 'BEGIN { for (i = 1; i <= 3; i++) print i | "cat > out; echo started >> log" }'
want out
| 1
| 2
| 3
want log
| started

=== "-" is standard output for print; no file of that name is made
$ 'BEGIN { print "to -" > "-"; printf "%s\n", "again" > "-"; close("-"); print (getline l < "./-") }'
> to -
> again
> -1

=== an empty name is fatal
$ 'BEGIN { print "x" > "" }'
! tern: cmd. line:1: fatal: expression for `>' redirection has null string value
? 2

=== an empty command is fatal
$ 'BEGIN { x = ""; print "x" | x }'
! tern: cmd. line:1: fatal: expression for `|' redirection has null string value
? 2

=== a file that cannot be made is fatal
$ 'BEGIN { print "x" > "nodir/x" }'
! tern: cmd. line:1: fatal: can't redirect to `nodir/x' (No such file or directory)
? 2

=== a directory cannot be written
$ 'BEGIN { print "x" >> "." }'
! tern: cmd. line:1: fatal: can't redirect to `.' (Is a directory)
? 2

=== lint: a name that is a number, and what is never closed
$ --lint 'BEGIN { print "x" > 1; print "y" | "cat"; print "z" > "f" }'
> y
! tern: cmd. line:1: warning: expression in `>' redirection only has numeric value
! tern: cmd. line:1: warning: filename `1' for `>' redirection may be result of logical expression
! tern: cmd. line:1: warning: no explicit close of file `f' provided
! tern: cmd. line:1: warning: no explicit close of pipe `cat' provided
! tern: cmd. line:1: warning: no explicit close of file `1' provided

=== lint: a failing close is reported and sets ERRNO
$ --lint 'BEGIN { printf "" | "exit 2"; r = close("exit 2"); print r, (ERRNO != "") }'
> 2 1
! tern: cmd. line:1: warning: failure status (2) on pipe close of "exit 2" (Success)

=== a command that exits with a failure makes the run fail when left open
$ 'BEGIN { printf "" | "exit 1" }'
? 1

=== a full device: a write that fails at exit is reported and fails the run
$ 'BEGIN { print "x" > "/dev/full"; print "done" }'
> done
! tern: cmd. line:1: warning: file flush of "/dev/full" failed (No space left on device).
? 1

=== a full device: a write that fails while printing is fatal
$ 'BEGIN { for (i = 0; i < 10000; i++) print "y" > "/dev/full" }'
! tern: cmd. line:1: fatal: print to "/dev/full" failed (No space left on device)
? 2

=== a command that has gone away: the write is fatal, not a silent end
$ 'BEGIN { for (;;) print "y" | "true" }'
! tern: cmd. line:1: fatal: print to "true" failed (Broken pipe)
? 2

=== fflush of a file, a file being read, a name not open, the standard streams
$ 'BEGIN { print "x" > "f"; print fflush("f"); getline l < "in"; print fflush("in"); print fflush("nope"); print fflush("/dev/stderr"), fflush("/dev/stdout"), fflush("") }'
file in
| text
> 0
> 1
> 1
> 0 0 0
! tern: cmd. line:1: warning: fflush: cannot flush: file `in' opened for reading, not writing
! tern: cmd. line:1: warning: fflush: `nope' is not an open file or pipe

=== fflush of a command being read
$ 'BEGIN { "echo a" | getline l; print fflush("echo a") }'
> 1
! tern: cmd. line:1: warning: fflush: cannot flush: pipe `echo a' opened for reading, not writing

=== fflush makes written text visible to a command
$ 'BEGIN { print "early" > "f"; fflush("f"); "cat f" | getline l; print l }'
> early

# More targets than descriptors: the oldest output file is closed and
# reopened for appending, so every line reaches its file.
=== more files than descriptors, written in turn
$ 'BEGIN { for (r = 1; r <= 3; r++) for (i = 0; i < 60; i++) print r, i > ("f" i); for (i = 0; i < 60; i++) close("f" i); for (i = 0; i < 60; i++) while ((getline l < ("f" i)) > 0) n++; print n }'
nofile 16
> 180
want f0
| 1 0
| 2 0
| 3 0
want f59
| 1 59
| 2 59
| 3 59

=== more files than descriptors, with >> and a command open
$ 'BEGIN { print "p" | "cat"; for (r = 1; r <= 2; r++) for (i = 0; i < 30; i++) print r >> ("g" i) }'
nofile 12
> p
want g0
| 1
| 2
want g29
| 1
| 2

=== only commands and input files open: no descriptor can be freed
$ 'BEGIN { for (i = 0; i < 40; i++) ("echo " i) | getline l }'
nofile 16
! tern: cmd. line:1: fatal: too many pipes or input files open
? 2

=== thousands of files opened and closed leave no descriptor behind
$ 'BEGIN { for (i = 0; i < 3000; i++) { print i > "f"; close("f"); getline l < "f"; close("f") } print l }'
nofile 16
> 2999

=== thousands of commands run and closed leave no descriptor behind
$ 'BEGIN { for (i = 0; i < 300; i++) { "echo " i | getline l; close("echo " i); print i | "cat > /dev/null"; close("cat > /dev/null") } print l }'
nofile 16
> 299

# former bugs

=== a value that closes the target while print writes to it
$ 'function f() { close("x"); return "b" } BEGIN { print "a" > "x"; print "c", f() > "x" }'
want x
| b

=== a value that makes close_one close the target while print writes to it
$ 'function f(i) { for (i = 0; i < 30; i++) print i > ("g" i); return "z" } BEGIN { print "a", f() > "x" }'
nofile 16
want x
| a z

=== a command killed by a signal is a failure: 256 plus the signal
$ 'BEGIN { printf "" | "kill -TERM $$"; print close("kill -TERM $$"); printf "" | "kill -KILL $$"; print close("kill -KILL $$") }'
> 271
> 265
