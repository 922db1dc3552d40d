# Numbers updated in place and arithmetic computed without nodes: a value
# taken before an update keeps its old value, a copy stays a copy.

=== copies of a number are not updated with it
$ 'BEGIN { x = 1; y = x; x++; x += 2; a[1] = 1; b = a[1]; a[1]++; print x, y, a[1], b }'
> 4 1 2 1

=== a value taken earlier in the expression keeps its old value
$ 'BEGIN { x = 5; print x "-" x++ "-" x; y = 2; print y == y++, y; s = 3; t = s ""; s *= 2; print t, s }'
> 5-5-6
> 1 3
> 3 6

=== increments as statements and as values
$ 'BEGIN { i = 0; i++; i--; ++i; print i; j = i++ + i++; print j, i; x = "3x"; x++; print x }'
> 1
> 3 3
> 4

=== a parameter updated in the callee leaves the argument alone
$ 'function f(n) { n++; n *= 10; return n } BEGIN { x = 1; print f(x), x }'
> 20 1

=== nested arithmetic and calls from several places
$ 'function g(a) { return a + 1 } function h(a) { return g(a) * 2 } BEGIN { x = 7; print -x * 2 - -x % 4, 2 ^ 3 ^ 2, h(1), g(5), h(g(2)) }'
> -11 512 4 6 8

=== a compound assignment whose right side made the variable an array
$ 'BEGIN { x += (x[1] = 2) }'
! tern: cmd. line:1: fatal: attempt to use array `x' in a scalar context
? 2

=== comparisons of numbers, a NaN, input text and parameters
$ 'function f(a, b) { return (a < b) (a == b) (a > b) } { x = $1 + 0; y = $1 + 0; print (x == x), (x == y), (x < 1), (x > 1), ($1 == $1), ($1 < $2), f($1, $2), f($1 + 0, $2 + 0), f(2, 10), f("2", "10") }'
< +nan 10 abc
< 2 10 0x
> 1 0 0 1 1 0 001 001 100 001
> 1 1 0 1 1 1 100 100 100 001
