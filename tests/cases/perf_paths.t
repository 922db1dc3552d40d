# The short ways of the evaluator: loop tests decided without a node,
# increments in place, strings built in place with numbers appended as
# digits, reused call frames.  Each must give what the general way gives.

=== a loop bound changed in the body is read again at every test
$ 'BEGIN { n = 5; for (i = 0; i < n; i++) { if (i == 2) n = 3; printf "%d ", i }; print "|" i }'
> 0 1 2 |3

=== a function that changes the global loop variable
$ 'function skip() { i += 10 } BEGIN { for (i = 0; i < 30; i++) { printf "%d ", i; skip() }; print "|" i }'
> 0 11 22 |33

=== loop tests against a string, input text, a NaN and an unset variable compare as the values say
$ '{ for (i = $1; i < $2; i++) printf "%s ", i; n = "10"; for (j = 9; j < n; j++) printf "never "; for (k = 0; k < u; k++) printf "never "; x = 2 ^ 1024; x -= x; y = x; print (x < 1) (x > 1) (x == x) (x == y) }'
< 2 5
< 10 9
> 2 3 4 0110
> 0110

=== increments of texts, copies and unset variables
$ 'BEGIN { i = "3"; i++; j = "abc"; j--; k = 2; x = k ""; k++; y = k; ++k; u++; --v; print i, j, k, x, y, u, v; for (m = 3; m > 0; m--) printf "%d", m; print "" }'
> 4 -1 4 2 3 1 -1
> 321

=== a variable read twice in its own concatenation
$ 'BEGIN { s = "ab"; s = s s; print s; s = s "-" s; print s; t = "x"; for (i = 8; i < 12; i++) t = t i t; print t }'
> abab
> abab-abab
> x8x9x8x10x8x9x8x11x8x9x8x10x8x9x8x

=== numbers appended as digits have their usual text
$ 'BEGIN { a = -5; b = 2^53; c = -2^63; d = 0.5; e = 1e20; z = -0; s = "<"; s = s a " " b " " c " " d " " e " " z; print s; CONVFMT = "%.2f"; f = 3.14159; g = 3; s = s " " f " " g; print s }'
> <-5 9007199254740992 -9223372036854775808 0.5 1e+20 0
> <-5 9007199254740992 -9223372036854775808 0.5 1e+20 0 3.14 3

=== recursion many levels deep, each call with its own parameters
$ 'function d(n) { return n ? 1 + d(n - 1) : 0 } function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } BEGIN { print d(5000), fib(15), fib(1), fib(0) }'
> 5000 610 1 0

=== split refills its array with longer, shorter and fewer pieces
$ '{ n = split($0, f, ":"); print n, f[1], f[n], (f[2] > 9), (f[1] < 10), length(f[1]) }'
< 7:10:c
< bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb:9
< 8x:100:y:z
< :
> 3 7 c 1 1 1
> 2 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb 9 0 0 82
> 4 8x z 1 0 2
> 2   0 1 0

=== elements that split replaces keep their text wherever else they are held
$ '{ split($0, f, ":"); if (NR == 1) { keep = f[1]; g[f[2]] = 1 }; m = split(f[3], f, ":"); print keep, f[1], m } END { for (k in g) print k }'
< abc:def:ghi
< xyz:uvw:rst
> abc ghi 1
> abc rst 1
> def

=== values returned from parameters, locals and globals stay the caller's own
$ 'function pick(a, b, c) { return c ? a : b } function dbl(n,  loc) { loc = n * 2; return n > 0 ? loc : -1 } function many(a, b, c, d, e, f, g, h, i, j) { j = "ten"; return a ? j : i } function glob() { return G } BEGIN { x = "keep"; y = pick(x, "other", 1); x = x "!"; G = "gv"; v = glob(); G = "changed"; print x, y, pick(1, 2, 0), dbl(4), dbl(-1), many(1), v, G }'
> keep! keep 2 8 -1 ten gv changed

=== functions without parameters call and are called from functions with them
$ 'function z() { return "z" } function one(a) { return a z() a } function two(p, q) { return one(p) one(q) z() } BEGIN { print one(1), z(), two("a", "b") }'
> 1z1 z azabzbz

=== a body of one return statement reports the line its statement has
file p.awk
| function f(x) {
|   return 1 / x
| }
| function g(x) { return x ? x : -x }
| BEGIN {
|   print f(1), g(2), g(-3)
|   print f(0)
| }
$ -f p.awk
> 1 2 -3
! tern: p.awk:3: fatal: division by zero attempted
? 2

=== arithmetic on leaves: texts, unset values, parameters and an array parameter
$ 'function f(p) { return p - 1 } function g(p, q) { return p * q + q - p } BEGIN { a = "3x"; b = 2; print a - b, a * b, a + b, b - a, g(3, 4), g("2", b), g(u, 5); x[1]; f(x) }'
> 1 6 5 -1 13 4 5
! tern: cmd. line:1: fatal: attempt to use array `parameter #1' in a scalar context
? 2

=== loop bodies that are assignments to fields and special variables run their hooks
$ '{ for (i = 0; i < 2; i++) $(NF + 1) = i; print; print NF; n = 3; while (n > 0) n--; do NF--; while (NF > 2); print; print n; for (k = 0; k < 2; k++) OFS = OFS "-"; $1 = $1; print }'
< a b
> a b 0 1
> 4
> a b
> 0
> a --b

=== loop tests against NF see the record split, grown and cut in the body
$ '{ for (i = 1; i <= NF; i++) { if (i == 1) $5 = "e"; printf "%s.", $i }; print NF; for (i = NF; i > 0; i--) if (i == 4) NF = 2; print i, NF, $0 }'
< a b c
> a.b.c..e.5
> 0 2 a b

=== comparisons in if of a NaN and numbers: a value equals itself, a NaN otherwise compares as greater
$ 'BEGIN { x = 2 ^ 1024; x -= x; y = x; one = 1; if (x == x) a = a 1; else a = a 0; if (x < one) a = a 1; else a = a 0; if (x > one) a = a 1; else a = a 0; if (x <= y) a = a 1; else a = a 0; if (x >= one) a = a 1; else a = a 0; if (x != y) a = a 1; else a = a 0; if (one <= x) a = a 1; else a = a 0; if (x != one) a = a 1; else a = a 0; print a; for (i = 0; i < x; i++) n++; print n + 0 }'
> 10101101
> 0
