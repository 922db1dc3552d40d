# Built-ins and redirections whose arguments call a function that leaves
# with next, exit or nextfile: the built-in does nothing (no output, no
# file or command opened, no variable changed, no warning about the
# values), the rule is left and END still runs.  A name cut short by the
# call ("out" f() is "out" so far) is never opened.

# ---- output and commands ----

=== print and printf open no file or command
$ 'function f() { next } { print "x" > ("out" f()); printf "x" >> ("out" f()); print "x" | ("cat >out" f()) } END { print "end", NR, (getline l < "out") }'
< 1
< 2
> end 2 -1

=== system runs nothing
$ 'function f() { next } { system("echo no" f()) } END { print "end", NR }'
< 1
< 2
> end 2

=== close closes nothing
$ 'function f() { next } NR == 1 { print "a" > "o" } NR == 2 { close("o" f()) } END { print "b" > "o"; close("o"); while ((getline l < "o") > 0) print l }'
< 1
< 2
> a
> b

=== fflush with a name flushes nothing
$ 'function f() { next } NR == 1 { printf "a" | "cat" } NR == 2 { fflush("cat" f()) } END { print "end", NR }'
< 1
< 2
>% end 2\na

# ---- getline ----

=== getline from a file opens nothing and reads nothing
file side
| s1
| s2
$ 'function f() { next } NR == 1 { getline x < ("side" f()) } NR == 2 { getline < ("side" f()) } END { getline y < "side"; print NR, FNR, $0, x "|" y }'
< 1
< 2
> 2 2 2 |s1

=== cmd | getline runs no command
$ 'function f() { next } NR == 1 { ("echo run >log; echo x" f()) | getline x } NR == 2 { ("echo run >log; echo x" f()) | getline } END { print NR, $0, x "|" (getline l < "log") }'
< 1
< 2
> 2 2 |-1

# The target is evaluated after the read, so the record is taken; only
# the store is left out.
=== getline into an element whose subscript leaves stores nothing
file side
| s1
$ 'function f() { next } { getline a[f()] < "side"; print "no" } END { for (k in a) n++; print NR, n + 0 }'
< 1
> 1 0

# ---- substitution and matching ----

=== sub and gsub store nothing and run no hook
$ 'function f() { next } NR == 1 { s = "aa"; sub(/a/, "b" f(), s) } NR == 2 { gsub(/ /, ":" f(), FS) } NR == 3 { sub(/a/, "b", arr[f()]) } NR == 4 { gsub("(" f(), "b", s) } END { for (k in arr) n++; print s, FS == " ", NF, n + 0 }'
< a b
< a b
< a b
< a b
> aa 1 2 0

=== split leaves the array as it was
$ 'function f() { next } BEGIN { arr[1] = "k" } { split("x y" f(), arr) } END { for (k in arr) n++; print n, arr[1] }'
< 1
> 1 k

=== match keeps RSTART and RLENGTH; gensub compiles no pattern cut short
$ 'function f() { next } NR == 1 { match("abc", /b/); match("abc", "(" f()) } NR == 2 { x = gensub("(" f(), "x", "g") } END { print RSTART, RLENGTH, x "|" NR }'
< 1
< 2
> 2 1 |2

=== srand keeps the seed
$ 'function f() { next } BEGIN { srand(7) } { srand(f()) } END { print srand() }'
< 1
> 7

=== no warning about values never used
$ --lint 'function f() { next } NR == 1 { x = substr("abc", 9 + f()) } NR == 2 { x = log(-1 + f()) } NR == 3 { x = sqrt(-1 + f()) } NR == 4 { x = exp(1000 + f()) } NR == 5 { x = index("a" f(), "a") } END { print NR }'
< 1
< 2
< 3
< 4
< 5
> 5

# ---- exit and nextfile ----

=== exit: nothing is run or opened, END runs
$ 'function f() { exit 3 } { print "x" | ("cat >out" f()) } END { print "end", NR, (getline l < "out") }'
< 1
< 2
> end 1 -1
? 3

=== nextfile: the file is left, nothing is opened
file one
| 1
| 2
file two
| 3
file side
| s1
$ 'function f() { nextfile } FNR == 2 { getline x < ("side" f()) } { print FILENAME, $0 } END { getline y < "side"; print NR, x "|" y }' one two
> one 1
> two 3
> 3 |s1
