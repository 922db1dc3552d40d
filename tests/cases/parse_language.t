# Program text: how programs are read, grouped and resolved, seen through
# what they print.

=== rules need no separators
$ 'BEGIN{a=1}END{print a}'
> 1

=== a pattern alone prints the record
$ '$1 == "b"'
< a 1
< b 2
> b 2

=== a pattern and { on different lines are two rules
file prog.awk
| /b/
| { print "every", $1 }
$ -f prog.awk
< a
< b
> every a
> b
> every b

=== parenthesised print arguments may compare
$ 'BEGIN { print (1 < 2), (2 < 1) }'
> 1 0

=== assignment and ?: group to the right
$ 'BEGIN { x = y = 3; print x, y; a = 0; c = 1; print a ? "b" : c ? "d" : "e" }'
> 3 3
> d

=== else belongs to the nearest if
$ 'BEGIN { a = 1; b = 0; if (a) if (b) print "x"; else print "y" }'
> y

=== numbers: a second point or exponent ends the number
$ 'BEGIN { print 1.5.3; print 1e+ 2; print .5 1. }'
> 1.50.3
> 12
> 0.51

=== ** and **= are powers
$ 'BEGIN { x = 3; print x**2; x **= 2; print x; print 2^3^2; print -2 ^ 2 }'
> 9
> 9
> 512
> -4

=== $ applies to a primary
$ '{ i = 1; $i++; print $1, $-0, $i ^ 2 }'
< 5 6
> 6 6 6 36

=== in binds looser than the match operator
$ 'BEGIN { c[1] = 1; a = "abc"; b = "b"; print a ~ b in c }'
> 1

=== /= after a name and after a subscript, a regex after ~
$ 'BEGIN { a = 8; a /= 2; x[1] = 9; x[1] /= 3; print a, x[1]; s = "a=b"; print s ~ /=/ }'
> 4 3
> 1

=== regex bodies with brackets
$ '{ print ($0 ~ /[/]/), ($0 ~ /[]/]/), ($0 ~ /a\/b/) }'
< a/b
< x]y
> 1 1 1
> 0 1 0

=== !/re/ tests the record
$ '{ print !/a/ }'
< abc
< xyz
> 0
> 1

=== a minus sign folds into constants
$ 'BEGIN { print -5, -"3", - - 4 }'
> -5 -3 4

=== a name with a blank before ( is a variable
$ 'BEGIN { foo = "a"; x = "b"; print foo (x) }'
> ab

=== func is an ordinary name in posix mode
$ --posix 'BEGIN { func = 1; print func }'
> 1

=== a parameter hides the global and the special variable
$ 'function f(a, NF) { NF = a; return a + NF } BEGIN { a = 1; print f(5); print a, NF }'
> 10
> 1 0

=== a regex constant passed to a function
$ 'function f(x) { return x } { print f(/a/) }'
< a
> 1
! tern: cmd. line:1: warning: regexp constant for parameter #1 yields boolean value

=== next file is the obsolete nextfile
file one
| 1
| 2
file two
| 3
$ '{ print; next file }' one two
> 1
> 3
! tern: cmd. line:1: warning: `next file' is obsolete; use `nextfile'

=== program texts and files are read in order, lines counted per source
file prog.awk
| BEGIN { x = 2 }
$ --source 'BEGIN { x = 1 }' -f prog.awk --source 'BEGIN { print x; y = }'
! tern: cmd. line:1: BEGIN { print x; y = }
! tern: cmd. line:1:                      ^ parse error
? 2

=== a file without a final newline
file prog.awk
|% BEGIN { print "x" }
$ --lint -f prog.awk
> x
! tern: prog.awk:1: warning: source file does not end in newline

=== backslash-newline joins lines
file prog.awk
| BEGIN { x = 1 + \
| 2; print x }
$ -f prog.awk
> 3

=== a program read from a pipe is not taken for an empty file
$ -f /dev/stdin
< BEGIN { print "from pipe" }
> from pipe

=== ENVIRON is filled when the program names it
env FOO=bar
$ 'BEGIN { print ENVIRON["FOO"] }'
> bar

=== a program of newlines and comments parses to no rules
file prog.awk
|
| # nothing
|
$ -f prog.awk

=== membership with one and with several subscripts
$ 'BEGIN { a[1]; a[1,2]; i = 1; j = 2; print (i in a), ((i) in a), ((i, j) in a), (3 in a) }'
> 1 1 1 0

=== loops and their statements
file prog.awk
| function fact(n) {
| 	if (n <= 1)
| 		return 1
| 	return n * fact(n - 1)
| }
| BEGIN {
| 	for (i = 0; i < 10; i++) {
| 		if (i == 2)
| 			continue
| 		if (i == 5)
| 			break
| 		s = s i
| 	}
| 	do
| 		n++
| 	while (n < 3)
| 	while (m < 2) m++
| 	for (;;) { k++; if (k > 3) break }
| 	print s, n, m, k, fact(5)
| 	exit 3
| 	print "not reached"
| }
$ -f prog.awk
> 0134 3 2 4 120
? 3
