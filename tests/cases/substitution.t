# The substitution built-ins sub, gsub and gensub.

# ---- matching ----

=== sub replaces the first match, gsub every match
$ 'BEGIN { x = "foo"; print sub(/o/, "0", x), x; y = "foo"; print gsub(/o/, "0", y), y }'
> 1 f0o
> 2 f00

=== empty matches: one before each byte, none after the last
$ 'BEGIN { z = "abc"; print gsub(/x*/, "-", z), z; z = "abc"; print gsub(/b*/, "-", z), z; z = ""; print gsub(/x*/, "-", z), z }'
> 3 -a-b-c
> 3 -a--c
> 1 -

=== anchors match once, at the ends of the whole text
$ 'BEGIN { z = "abc"; print gsub(/$/, "x", z), z; z = "abc"; print gsub(/^/, "x", z), z; z = "aaa"; print gsub(/^a/, "b", z), z }'
> 1 abcx
> 1 xabc
> 1 baa

=== no match leaves the target and returns 0
$ 'BEGIN { x = "abc"; print gsub(/z/, "y", x), x; print sub(/z/, "y", x), x }'
> 0 abc
> 0 abc

=== a dynamic pattern, and IGNORECASE
$ 'BEGIN { p = "[0-9]+"; s = "a1b22c333"; print gsub(p, "#", s), s; IGNORECASE = 1; t = "aAbB"; print gsub(/a/, "x", t), t }'
> 3 a#b#c#
> 2 xxbB

# ---- replacement rules of sub and gsub ----

=== & and the backslash sequences
$ 'BEGIN { split("[&] \\& \\\\& \\\\\\& \\q && \\", r, " "); for (i = 1; i <= 7; i++) { s = "cat"; sub(/a/, r[i], s); print r[i], s } }'
> [&] c[a]t
> \& c&t
> \\& c\at
> \\\& c\&t
> \q c\qt
> && caat
> \ c\t

=== a replacement of a number and an empty replacement
$ 'BEGIN { s = "a.b.c"; gsub(/\./, 0.5, s); print s; gsub(/[0.]/, "", s); print s }'
> a0.5b0.5c
> a5b5c

# ---- gensub ----

=== gensub groups, \0, a missing group, an escaped byte
$ 'BEGIN { print gensub(/(a)(b)/, "\\2\\1", "g", "abab"), gensub(/(a)(b)/, "<\\0|&>", "g", "abab"), gensub(/(a)(b)/, "[\\3]", 1, "abab"), gensub(/a/, "\\q\\\\\\&", 1, "abc") }'
> baba <ab|ab><ab|ab> []ab q\&bc

=== gensub with a group that took no part in the match
$ 'BEGIN { print gensub(/(x)?b/, "[\\1]", "g", "abc") }'
> a[]c

=== gensub selectors
$ 'BEGIN { t = "aaa"; print gensub(/a/, "A", 2, t), gensub(/a/, "A", "g", t), gensub(/a/, "A", "G", t), gensub(/a/, "A", "x", t), gensub(/a/, "A", 0, t), gensub(/a/, "A", -3, t), gensub(/a/, "A", 0.5, t), gensub(/a/, "A", "2", t), gensub(/a/, "A", 3.7, t), gensub(/a/, "A", 1e10, t), t }'
> aAa AAA AAA Aaa Aaa Aaa aaa Aaa aaA aaa aaa

=== gensub leaves its target alone and works on $0 by default
$ '{ print gensub(/o/, "0", "g"); print; x = $2; y = gensub(/z/, "Q", "g", x); print y, x }'
< foo boo
> f00 b00
> foo boo
> boo boo

# ---- targets ----

=== a constant target: the count only
$ 'BEGIN { print sub(/a/, "b", "abc"), gsub(/a/, "b", "aaa"), gsub(/a/, "b", 1) }'
> 1 3 0

=== a number becomes a string
$ 'BEGIN { x = 10; sub(/1/, 2, x); print x, (x < 9); y = 3.5; gsub(/\./, "", y); print y + 1, (y < 4) }'
> 20 1
> 36 1

=== a field rebuilds the record
$ '{ OFS = "-"; n = sub(/b/, "X", $2); print n " " $0 " " NF }'
< a   b   c
> 1 a-X-c 3

=== a field without a match leaves the record as it was
$ '{ OFS = "-"; n = gsub(/x/, "y", $2); m = gsub(/x/, "y", $7); print n " " m " " NF " " $0 }'
< a   b   c
> 0 0 3 a   b   c

=== an empty field beyond the last one can match
$ '{ n = gsub(/^/, "y", $5); print n, NF, $0 }'
< a b c
> 1 5 a b c  y

=== $0 is split again
$ '{ n = gsub(/,/, " "); print n, NF, $2; sub(/^/, "z ", $0); print NF, $1 }'
< a,b,c
> 2 3 b
> 4 z

=== an array element, the subscript evaluated once
$ 'BEGIN { a["k"] = "hello"; gsub(/l/, "L", a["k"]); print a["k"]; i = 1; b[1] = "aa"; b[2] = "aa"; gsub(/a/, "b", b[i++]); print i, b[1], b[2]; c[1, 2] = "xy"; sub(/y/, "z", c[1, 2]); print c[1, 2] }'
> heLLo
> 2 bb aa
> xz

=== a field number evaluated once
$ '{ i = 1; gsub(/a/, "b", $(i++)); print i, $0 }'
< aa aa
> 2 bb aa

=== special variables run their hooks
$ '{ n = sub(/3/, "2", NF); print n, NF, $0; FS = ","; sub(/,/, ":", FS); $0 = "p:q"; print $2 }'
< a b c
> 1 2 a b
> q

=== sub on NF with NF itself as the replacement
$ '{ n = sub(/3/, NF, NF); print n, NF, $0 }'
< 1 2 3
> 1 3 1 2 3

=== a parameter and a local variable
$ 'function f(p,   l) { gsub(/a/, "b", p); l = p; sub(/b/, "c", l); return p " " l } BEGIN { v = "aXa"; print f(v), v }'
> bXb cXb aXa

=== a target that shares its value with another variable
$ 'BEGIN { y = "aaa"; x = y; sub(/a/, "b", x); print x, y; a[1] = x; gsub(/a/, "c", a[1]); print a[1], x }'
> baa aaa
> bcc baa

# ---- the replacement's evaluation ----

=== a replacement with a side effect runs only after a match
$ 'function f() { cnt++; return "X" } BEGIN { s = "abc"; n = sub(/z/, f(), s); print n, cnt + 0, s; n = gsub(/[ac]/, f(), s); print n, cnt, s }'
> 0 0 abc
> 2 1 XbX

=== a replacement that assigns the target
$ 'BEGIN { x = "aaa"; n = gsub(/a/, x = "zz", x); print n, x }'
> 3 zzzzzz

=== a replacement whose function assigns the target and the record
$ 'function g() { x = "q"; $0 = "new record"; return "R" } { x = "abca"; n = gsub(/a/, g(), x); print n, x; m = gsub(/e/, g()); print m, $0 }'
< old
> 2 RbcR
> 2 nRw rRcord

=== a gensub pattern expression that replaces the record under its target
$ 'function p() { $0 = "zzz"; return "o" } { print gensub(p(), "0", "g", $1), $0; print gensub(/o/, "0", "g", $1) }'
< foo bar
> f00 zzz
> zzz

=== a replacement that changes the subscript of the target stores into the element read
$ 'function f() { k = "z"; return "R" } BEGIN { k = "a"; arr["a"] = "xax"; n = gsub(/a/, f(), arr[k]); print n, arr["a"], ("z" in arr) }'
> 1 xRx 0

=== a recursive replacement through the same call, with changing patterns
$ 'function r(s, d,   t) { if (d > 2) return "#"; t = s; gsub(d % 2 ? "a" : "b", r(s, d + 1), t); return t } BEGIN { print r("ab", 0) }'
> aa#b

=== a recursive replacement that changes IGNORECASE: the search goes on folded
$ 'function r(s, d,   t) { if (d > 2) { IGNORECASE = !IGNORECASE; return "#" } t = s; gsub(d % 2 ? "a" : "b", r(s, d + 1), t); return t } BEGIN { print r("aBAb", 0) }'
> aa#A#Ba#A#bAa#A#Ba#A#b

=== a recursive replacement through the same constant pattern
$ 'function r(s,   t) { if (length(s) > 3) return s; t = s; gsub(/a/, r(s "a"), t); return t } BEGIN { print r("a") }'
> aaaaaaaaaaaaaaaaaaaaaaaa

# ---- NUL bytes ----

=== NUL bytes in targets, patterns and replacements
$ 'BEGIN { s = "a\0b\0c"; n = gsub(/\0/, "-", s); print n, s; s = "a\0b"; gsub(/b/, "x\0&", s); printf "%d %s\n", length(s), s; print gensub("\0", "[\\0]", "g", "1\0002") }'
>% 2 a-b-c\n5 a\x00x\x00b\n1[\x00]2\n

# ---- former bugs ----

=== a gensub replacement ending in a lone backslash keeps the backslash
$ 'BEGIN { r = gensub(/a/, "x\\", 1, "abc"); print r, length(r); print gensub(/b/, "\\", "g", "abcb") }'
> x\bc 4
> a\c\

=== a numeric selector counts as a number after its text was made
$ 'BEGIN { x = 2; y = x ""; print gensub(/a/, "A", x, "aaa") }'
> aAa
