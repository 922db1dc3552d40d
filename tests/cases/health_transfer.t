# next, exit and nextfile leaving a function called inside an expression:
# the statement ends there, nothing after the call takes effect, and every
# value held on the way is released (the sanitizer build checks leaks).

=== a concatenation with a call that leaves assigns nothing
$ 'function f(x) { if (x % 2) next; return x } { y = $1 " " f($1); print y } END { print NR, y }'
< 1
< 2
< 3
< 4
> 2 2
> 4 4
> 4 4 4

=== a subscript under construction makes no element
$ 'function f() { if ($1 == "s") next; return "k" } { a[$1, f()] = 1; b[$1 f()] } END { for (k in a) n++; for (k in b) m++; print n, m, (("a" SUBSEP "k") in a), ("s" in b), ("sk" in b) }'
< a
< s
< b
> 2 2 1 0 0

=== compound assignment and increment store nothing
$ 'function f() { if ($1 == "s") next; return 1 } { n += f(); c[$1] += f(); d[$1 f()]++; $2 += f(); print $0 } END { print n, c["a"], c["b"], ("s" in c), ("s1" in d), ("a1" in d) }'
< a
< s
< b
> a 1
> b 1
> 2 1 1 0 0 1

=== a plain assignment to a field or element stores nothing
$ 'function f() { if ($1 == "s") next; return "k" } { $2 = f(); e[$1] = f(); print } END { print ("s" in e), e["a"] }'
< a
< s x
> a k
> 0 k

=== conditions: if, while, for, a pattern and a range
$ 'function f() { if ($1 == "s") next; return 1 } { if (f()) print "if", $1 } { while (f()) { print "while", $1; break } } { for (; f(); ) { print "for", $1; break } } f() { print "pattern", $1 } f(), 0 { print "range", $1 }'
< s
< a
> if a
> while a
> for a
> pattern a
> range a

=== a range left by its end pattern stays active
$ 'function f() { if ($1 == "s") next; return 0 } /b/, f() { print "in", $1 }'
< b
< s
< c
> in b
> in c

=== the call is not made when an argument leaves
$ 'function g(v) { print "g", v } function f() { if ($1 == "s") next; return "k" } { g(f()) }'
< s
< a
> g k

=== the transfer goes through nested calls and return
$ 'function h() { if ($1 == "s") next; return 1 } function f() { return 1 + h() } function r() { return f() "x" } { x = f(); print "f", x, r() } END { print NR }'
< s
< a
> f 2 2x
> 2

=== no division by zero is reported for a value never computed
$ 'function f() { next } { x = 1 / f(); y = 1 % f(); z /= f() } END { print "ok", NR }'
< 1
< 2
> ok 2

=== print, printf and sprintf write nothing for the statement left
$ 'function f() { if ($1 == "s") next; return "k" } { print f(); printf "%s\n", f(); print sprintf("%s %s", f(), "z") }'
< s
< a
> k
> k
> k z

=== a format left short by the call that leaves is not reported
$ 'function f() { next } { print sprintf("%s %s", f()) } END { print NR }'
< 1
> 1

=== delete with a subscript that leaves deletes nothing
$ 'function f() { if ($1 == "s") next; return "k" } { a["k"]; delete a[f()]; print "deleted" } END { print ("k" in a) }'
< s
< a
> deleted
> 0

=== exit inside an expression, also inside the status of exit
$ 'function f() { exit 3 } function g() { exit 4 } BEGIN { x = 1 / f() } END { exit g() + 1 }'
? 4

=== exit inside a condition skips the rest of the rule
$ 'function f() { exit 5 } BEGIN { if (f()) print "no"; print "no" } END { print "end" }'
> end
? 5

=== nextfile inside an expression goes on with the next file
file one
| 1
| 2
| 3
file two
| 4
$ 'function f() { nextfile } FNR == 2 { x = f() } { print FILENAME, $0 }' one two
> one 1
> two 4
