# io: getline in every form, what each form changes, the end of input,
# errors, and reading commands.

=== getline var < file changes neither NR, FNR, NF nor $0
$ 'NR == 1 { while ((getline l < "side") > 0) n++; print n, l, NR, FNR, NF, $0 }'
file side
| s1
| s2
< a b c
> 2 s2 1 1 3 a b c

=== getline < file sets $0 and NF but not NR or FNR
$ 'NR == 1 { getline < "side"; print $0, NF, $2, NR, FNR }'
file side
| x y
< a b c
> x y 2 y 1 1

=== plain getline sets $0, NF, NR and FNR
$ 'NR == 1 { getline; print $0, NF, NR, FNR }'
< a
< b c
> b c 2 2 2

=== getline var from the main input counts NR and FNR, $0 stays
$ '{ r = getline nxt; print $0 "/" nxt, r, NR }'
< 1
< 2
< 3
> 1/2 1 2
> 3/2 0 3

=== plain getline moves on to the next file, doing assignments on the way
$ 'NR == 1 { while ((getline) > 0) print "g", $0, NR, FNR, x, FILENAME } END { print NR }' a1 x=5 a2
file a1
| 1
| 2
file a2
| 3
| 4
> g 2 2 2  a1
> g 3 3 1 5 a2
> g 4 4 2 5 a2
> 4

=== plain getline in BEGIN reads the first record; the rules go on after it
$ 'BEGIN { getline; print "begin", $0 } { print "rule", $0 }'
< one
< two
> begin one
> rule two

=== plain getline in END finds no more input
$ 'END { print getline, $0 }'
< last
> 0 last

=== a missing file gives -1 and ERRNO; the program goes on
$ 'BEGIN { r = getline l < "missing"; print r, ERRNO; print (getline < "missing"); print "on" }'
> -1 No such file or directory
> -1
> on

=== at the end of a file, 0 again and again until close; then from the start
$ 'BEGIN { while ((getline l < "f") > 0) print l; print (getline l < "f"), (getline l < "f"), l; print close("f"); getline l < "f"; print l }'
file f
| one
| two
> one
> two
> 0 0 two
> 0
> one

=== a read error gives -1 and ERRNO; the source is then at its end
$ 'BEGIN { r = getline l < "/proc/self/mem"; print r, ERRNO; print (getline l < "/proc/self/mem"), close("/proc/self/mem") }'
> -1 Input/output error
> 0 0

=== a directory cannot be read
$ 'BEGIN { getline l < "." }'
! tern: cmd. line:1: fatal: file `.' is a directory
? 2

=== a command is run once and read line by line; close gives its exit code
$ 'BEGIN { c = "echo run >> log; echo 1; echo 2; exit 7"; while ((c | getline l) > 0) print l; print (c | getline l); print close(c); while ((getline l < "log") > 0) print l }'
> 1
> 2
> 0
> 7
> run

=== after close, a command runs again
$ 'BEGIN { c = "echo run >> log; echo x"; c | getline a; close(c); c | getline b; close(c); while ((getline l < "log") > 0) n++; print a, b, n }'
> x x 2

=== cmd | getline sets $0 and NF but not NR; cmd | getline var sets only var
$ 'BEGIN { "echo a b c" | getline; print $0, NF, NR; "echo d" | getline v; print v, $0, NR }'
> a b c 3 0
> d a b c 0

=== getline into a field, $0, NF and an array element
$ 'BEGIN { getline $0 < "f"; print NF, $2; getline $2 < "f"; print $0, NF; getline a["k"] < "f"; print a["k"]; getline NF < "f"; print $0 "|" }'
file f
| x y z
| new
| third
| 2
> 3 y
> x new z 3
> third
> x new|

=== a file written and the same file read are two targets
$ 'BEGIN { print "a" > "f"; fflush("f"); getline l < "f"; print "b" > "f"; close("f"); print l; while ((getline l < "f") > 0) print "now", l }'
> a
> now a

=== a name open both ways: close finds the one opened last
$ 'BEGIN { getline l < "f"; print "w" > "f"; print close("f"); print (getline m < "f"), l, m }'
file f
| r
> 0
>% 0 r \n

=== getline reads with RS
$ 'BEGIN { RS = ";"; while ((getline l < "f") > 0) printf "[%s]", l; print "" }'
file f
|% a;b;c
> [a][b][c]

=== the text of getline var is input: it compares as a number when it looks like one
$ 'BEGIN { getline v < "f"; print (v == 10), (v < 9) }'
file f
| 10.0
> 1 0

# former bugs

=== getline var keeps every byte of the record, NUL bytes too
$ 'BEGIN { while ((getline l < "f") > 0) print l; "cat f" | getline m; print m }'
file f
|% a\x00b\nc\n
>% a\x00b\nc\na\x00b\n

=== a command that ended while another was read keeps its output
$ 'BEGIN { a = "echo a1; echo a2; echo a3; exit 4"; a | getline x; print x; b = "sleep 0.2; echo b"; b | getline y; print y, close(b); while ((a | getline x) > 0) print x; print close(a) }'
> a1
> b 0
> a2
> a3
> 4

=== a command killed by a signal is a failure: 256 plus the signal
$ 'BEGIN { "kill -KILL $$" | getline x; print close("kill -KILL $$") }'
> 265

=== $0 stays whole while getline var reads on from the same input
$ 'BEGIN { for (i = 0; i < 400; i++) printf "%060d\n", i > "big"; close("big") } { cur = $0; getline nxt; if ($0 != cur || nxt != FNR - 1) bad++ } END { print NR, bad + 0 }' big
> 400 0

=== $0 read from a file stays whole while getline var reads on from it
$ 'BEGIN { for (i = 0; i < 400; i++) printf "%060d\n", i > "big"; close("big"); while ((getline < "big") > 0) { cur = $0; getline nxt < "big"; if ($0 != cur) bad++; n++ } print n, bad + 0 }'
> 200 0

=== a command that cannot be run: 127, and the output buffered before it comes once
$ 'BEGIN { printf "buffered "; c = "exec 2>/dev/null; no_such_command_here"; print (c | getline x), close(c); printf "" | c; print close(c) }'
> buffered 0 127
> 127
