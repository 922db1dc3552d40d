# Expressions, statements and control transfer.

# ---- arithmetic ----

=== powers, including negative exponents and ^=
$ 'BEGIN { print 2^10, 2^0, 2^1, 2^-1; x = 4; x ^= -1; print x }'
> 1024 1 2 0.5
> 0.25

=== remainders take the sign of the dividend
$ 'BEGIN { print 7 % -3, -7 % 3, 5.5 % 2 }'
> 1 -1 1.5

=== division by zero
$ 'BEGIN { print 1 / 0 }'
! tern: cmd. line:1: fatal: division by zero attempted
? 2

=== remainder by zero
$ 'BEGIN { print 1 % 0 }'
! tern: cmd. line:1: fatal: division by zero attempted in mod
? 2

=== division by zero in /=
$ 'BEGIN { x = 1; x /= 0 }'
! tern: cmd. line:1: fatal: division by zero attempted in /=
? 2

=== remainder by zero in %=
$ 'BEGIN { x = 1; x %= 0 }'
! tern: cmd. line:1: fatal: division by zero attempted in %=
? 2

=== post- and pre-increment
$ 'BEGIN { i = 5; print i++, i; print ++i, i; print i--, --i }'
> 5 6
> 7 7
> 7 5

# ---- comparison and truth ----

=== constants compare as text or numbers, unset values as both
$ 'BEGIN { print ("10" < "9"), (10 < 9), (x == 0), (x == ""), (x < "a") }'
> 1 0 1 1 1

=== fields that look numeric compare as numbers
$ '{ print ($1 < $2), ($1 < "9") }'
< 10 9
> 0 1

=== IGNORECASE in comparisons
$ 'BEGIN { IGNORECASE = 1; print ("ABC" == "abc"), ("ab" < "abc"); IGNORECASE = 0; print ("ABC" == "abc"), ("ab" < "abc") }'
> 1 1
> 0 1

=== truth of "0", 0 and unset values
$ 'BEGIN { if ("0") print "string"; if (!0) print "number"; if (!x) print "unset" }'
> string
> number
> unset

=== truth of input fields
$ '{ if ($1) print "yes"; else print "no" }'
< 0
< 0.0
< abc
> no
> no
> yes

=== a bare regular expression tests the record
$ '{ x = /b/; print x, !/b/ }'
< abc
< xyz
> 1 0
> 0 1

=== assignment in a condition draws a lint warning
$ --lint 'BEGIN { if (x = 1) print "y" }'
> y
! tern: cmd. line:1: warning: assignment used in conditional context

# ---- assignment ----

=== concatenation whose operand assigns to an earlier one
$ 'BEGIN { x = "a"; print x (x = "b"); print x }'
> ab
> b

=== a compound assignment evaluates its target once
$ 'BEGIN { i = 1; a[i++] += 5; print i, a[1], (2 in a); j = 1; b[j++]++; print j, b[1] }'
> 2 5 0
> 2 1

=== a compound assignment whose right side replaces the record
$ '{ $2 += ($0 = "7 8 9"); print }'
< 1 2 3
> 7 9 9

=== reading an element creates it
$ 'BEGIN { if (a["k"] == "") print ("k" in a), ("j" in a) }'
> 1 0

=== NR and NF as values and NF as a target
$ '{ print NR, NF; NF = 2; print; print NF; NF++; print $0 "|" }'
< a b c
> 1 3
> a b
> 2
> a b |

=== hooks run for increments and compound assignments
$ '{ NF -= 1; print; $0 = "p q"; NF++; print $0 "|"; IGNORECASE++; print ("A" == "a") }'
< a b c
> a b
> p q |
> 1

=== field numbers are truncated
$ '{ print $(1.9), $(-0.5) }'
< a b
> a a b

=== a negative field number is fatal
file data
| a
$ '{ print $(-1) }' data
! tern: cmd. line:1: (FILENAME=data FNR=1) fatal: attempt to access field -1
? 2

=== a scalar used as an array
$ 'BEGIN { x = 1; x[1] = 2 }'
! tern: cmd. line:1: fatal: attempt to use scalar as array
? 2

=== an array used as a scalar
$ 'BEGIN { a[1] = 1; print a + 1 }'
! tern: cmd. line:1: fatal: attempt to use array `a' in a scalar context
? 2

# ---- loops, next and exit ----

=== break ends only the innermost loop
$ 'BEGIN { for (i = 0; i < 3; i++) for (j = 0; j < 3; j++) { if (j == 1) break; n++ } print n, i }'
> 3 3

=== continue in a for loop still runs the step
$ 'BEGIN { for (i = 0; i < 5; i++) { if (i == 2) continue; s = s i } print s, i }'
> 0134 5

=== while, do and a for loop without condition
$ 'BEGIN { while (n < 3) n++; do n--; while (n > 1); for (;;) if (++m == 4) break; print n, m }'
> 1 4

=== break outside a loop is fatal
$ 'BEGIN { break }'
! tern: cmd. line:1: fatal: use of `break' outside a loop is not allowed
? 2

=== continue outside a loop is fatal in posix mode too
$ --traditional --posix 'BEGIN { continue }'
! tern: warning: --posix overrides --traditional
! tern: cmd. line:1: fatal: use of `continue' outside a loop is not allowed
? 2

=== in compatibility mode break outside a loop acts as next
$ --traditional '{ print "a" $0; break; print "b" } { print "c" }'
< 1
< 2
> a1
> a2

=== the lint warning for break outside a loop comes once
file data
| 1
| 2
$ --traditional --lint '{ print; break }' data
> 1
> 2
! tern: cmd. line:1: (FILENAME=data FNR=1) warning: use of `break' outside a loop is not portable

=== next skips the remaining rules
$ '{ if ($1 == "skip") next; print "1:" $0 } { print "2:" $0 }'
< a
< skip
< b
> 1:a
> 2:a
> 1:b
> 2:b

=== exit 3 in BEGIN skips the input, runs END and ends 3
$ 'BEGIN { print "begin"; exit 3; print "no" } { print "main" } END { print "end" }'
< x
> begin
> end
? 3

=== exit in the main rules stops reading
$ '{ print; if (NR == 2) exit 5 } END { print "end", NR }'
< a
< b
< c
> a
> b
> end 2
? 5

=== exit in END ends the END rules
$ 'END { print "one"; exit 4; print "two" } END { print "three" }'
> one
? 4

=== a bare exit keeps the status chosen before
$ 'BEGIN { exit 2 } END { exit }'
? 2

=== range patterns, also one that begins and ends on one record
$ '/b/,/d/ { print } /x/,/x/ { print "one:" $0 }'
< a
< b
< c
< d
< e
< x
< y
> b
> c
> d
> one:x

=== a for-in loop visits a snapshot of the subscripts
$ 'BEGIN { for (i = 0; i < 20; i++) a[i]; for (k in a) { delete a; n++ } for (k in a) m++; print n, m + 0; b[1]; b[2]; for (k in b) { b[k "x"]; p++ } for (k in b) q++; print p, q }'
> 20 0
> 2 4

=== a variable extended by concatenation keeps what other holders saw
$ 'function f(a, b) { return a "|" b } BEGIN { s = "a"; s = s "b"; print s, (s = s "x"); y = s (s = s "y"); print y; print (s == (s = s "z")); t = s; s = s s; print t, s; n = 5; n = n n; print n + 1; print f(s, s = s "u") }'
> ab abx
> abxabxy
> 0
> abxyz abxyzabxyz
> 56
> abxyzabxyz|abxyzabxyzu

=== a string built piece by piece
$ 'BEGIN { for (i = 0; i < 20000; i++) s = s (i % 10); n = split(s, parts, "9"); print n, parts[1], parts[n] }'
> 2001 012345678 

=== a for-in loop survives deleting the current and other elements, nested loops and a regrown table
$ 'BEGIN { for (i = 0; i < 200; i++) a[i]; for (k in a) { delete a[k]; delete a[k + 1]; n++ } for (k in a) m++; print n, m + 0; for (i = 0; i < 30; i++) d[i]; for (k in d) { o++; for (j in d) { delete d[j]; r++ } } print o, r; b[1]; b[2]; for (k in b) for (j = 0; j < 200; j++) b[k, j]; for (k in b) q++; print q }'
> 200 0
> 30 30
> 402

# ---- former bugs ----

=== a subscript of in or delete that empties the array
$ 'function f() { delete a; return 1 } BEGIN { a[1]; print (f() in a); a[1]; delete a[f()]; a[2]; print (2 in a) }'
> 0
> 1
