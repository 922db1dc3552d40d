# User-defined functions: frames, parameters, results and transfers.

=== recursion: factorial of 10
$ 'function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) } BEGIN { print fact(10) }'
> 3628800

=== scalar parameters are passed by value
$ 'function f(a) { a = 5; return a } BEGIN { x = 1; print f(x), x }'
> 5 1

=== an array parameter passed on through several calls
$ 'function g(arr) { arr["g"] = 2 } function f(arr) { arr["f"] = 1; g(arr) } BEGIN { f(a); for (k in a) n++; print n, a["f"], a["g"]; b[0]; f(b); for (k in b) m++; print m }'
> 2 1 2
> 3

=== an untyped argument becomes an array
$ 'function fill(p) { p[1] = 5 } BEGIN { fill(x); print x[1], (1 in x); fill(x); print x[1] }'
> 5 1
> 5

=== a scalar argument used as an array
$ 'function f(p) { p[1] = 1 } BEGIN { x = 3; f(x) }'
! tern: cmd. line:1: fatal: attempt to use scalar parameter 1 as an array
? 2

=== an array parameter used as a scalar
$ 'function f(p) { return p + 1 } BEGIN { a[1]; f(a) }'
! tern: cmd. line:1: fatal: attempt to use array `parameter #1' in a scalar context
? 2

=== extra arguments warn and are not evaluated
$ 'function f(a) { return a } BEGIN { print f(1, n++), n + 0 }'
> 1 0
! tern: cmd. line:1: warning: function `f' called with more arguments than declared

=== missing arguments and locals are fresh and empty in every call
$ 'function f(x,   loc, arr) { loc = loc "+"; arr[x] = 1; n = 0; for (k in arr) n++; return loc n } BEGIN { print f(1), f(2), "[" f() "]" }'
> +1 +1 [+1]

=== return without a value and no return give the empty value
$ 'function f() { return } function g() { } BEGIN { print "[" f() "][" g() "]" }'
> [][]

=== a returned value shared with a global stays the global's
$ 'function f() { return g } BEGIN { g = "x" "y"; print f() g; print g }'
> xyxy
> xy

=== next inside a function, as a statement and inside an expression
$ 'function skip() { if ($1 == "s") next; return "k" } { skip(); x = skip(); print x, $0 }'
< a
< s
< b
> k a
> k b

=== exit inside a function called from an expression
$ 'function f() { exit 7 } BEGIN { x = 1 + f(); print "no" } END { print "end" }'
> end
? 7

=== break in a function does not reach the caller's loop
$ 'function f() { break } BEGIN { while (1) f() }'
! tern: cmd. line:1: fatal: use of `break' outside a loop is not allowed
? 2

=== delete of a parameter array empties the caller's array
$ 'function clear(p) { delete p } BEGIN { a[1]; a[2]; clear(a); for (k in a) n++; print n + 0 }'
> 0

=== calling an undefined function
$ 'BEGIN { g() }'
! tern: cmd. line:1: fatal: function `g' not defined
? 2

=== deep recursion
$ 'function d(n) { return n == 0 ? 0 : 1 + d(n - 1) } BEGIN { print d(2000) }'
> 2000

=== recursion deeper than the usual 8 MiB stack holds
$ 'function d(n) { return n == 0 ? 0 : 1 + d(n - 1) } BEGIN { print d(40000) }'
> 40000

=== runaway recursion ends with a message
$ 'function d(n) { return 1 + d(n + 1) } BEGIN { d(1) }'
! tern: cmd. line:1: fatal: function call nesting too deep
? 2

=== runaway recursion from a condition ends with a message and nothing lost
$ 'function g(n) { g(n + 1) } BEGIN { if (g(1)) x = 1 }'
! tern: cmd. line:1: fatal: function call nesting too deep
? 2
