# split() into an array that an earlier split() filled: the result, the
# iteration order included, is that of clearing and storing anew.

=== refilling an array with fewer, more and as many pieces
$ 'BEGIN { n = split("a b c d e", a); print n; n = split("x y", a); for (k in a) print k, a[k]; n = split("1 2 3 4 5 6 7", a); for (k in a) print k, a[k]; split("p q r s t u v", a, " "); for (k in a) printf "%s%s ", k, a[k]; print "" }'
> 5
> 1 x
> 2 y
> 4 4
> 5 5
> 6 6
> 7 7
> 1 1
> 2 2
> 3 3
> 4s 5t 6u 7v 1p 2q 3r 

=== a refilled array iterates as a fresh one, also past the first table
$ 'BEGIN { s = ""; for (i = 1; i <= 30; i++) s = s i " "; split(s, a); delete a[1]; a[1] = "z"; delete a[5]; a[5] = "y"; split(s, a); for (k in a) printf "%s ", k; print ""; split(s, a); delete a[30]; split(s " 31", a); for (k in a) printf "%s ", k; print ""; split(s, a); a[31] = 1; split(s, a); for (k in a) printf "%s ", k; print ""; t = s; for (i = 31; i <= 150; i++) t = t i " "; split(t, a); split(s, a); for (k in a) printf "%s ", k; print "" }'
> 26 17 4 27 18 5 28 19 6 29 7 8 9 10 20 11 30 21 12 22 13 23 14 1 24 15 2 25 16 3 
> 26 17 4 27 18 5 28 19 6 29 7 8 9 10 20 11 30 21 12 31 22 13 23 14 1 24 15 2 25 16 3 
> 26 17 4 27 18 5 28 19 6 29 7 8 9 10 20 11 30 21 12 22 13 23 14 1 24 15 2 25 16 3 
> 26 17 4 27 18 5 28 19 6 29 7 8 9 10 20 11 30 21 12 22 13 23 14 1 24 15 2 25 16 3 

=== other elements, the split text and the separator across a refill
$ 'BEGIN { split("a b c", a); a["01"] = 5; split("d e", a); for (k in a) print k, a[k]; split("a:b:c", a, ":"); split("x:y", a, a[2]); for (k in a) print k, a[k]; split("a b c", a); x = split(a[2] " q " a[1], a); for (k in a) print k, a[k]; print x; split(a[3], a); for (k in a) print k, a[k] }'
> 1 d
> 2 e
> 1 x
> 2 :
> 3 y
> 1 b
> 2 q
> 3 a
> 3
> 1 a

=== a parameter array is refilled and the count is returned
$ 'function f(arr) { return split("u v w", arr) } BEGIN { split("a b c d", a); print f(a); for (k in a) print k, a[k]; split("", a); for (k in a) print "left", k; split("10 20", a); for (k in a) s += a[k]; print s }'
> 3
> 1 u
> 2 v
> 3 w
> 30
=== a refill that grows the table past its first size
$ 'BEGIN { for (i = 1; i <= 150; i++) t = t i " "; for (i = 1; i <= 142; i++) s = s i " "; split(s, a); split(t, a); for (k in a) printf "%s ", k; print "" }'
> 110 111 112 113 114 115 116 117 130 118 131 132 119 133 134 135 136 150 137 138 139 10 11 12 13 14 15 16 30 17 31 18 32 19 33 34 35 36 50 37 51 38 52 39 53 54 55 1 56 70 2 57 3 58 71 59 72 4 73 5 74 6 75 7 76 8 77 9 90 78 91 79 92 93 94 95 96 97 100 98 101 99 102 103 104 105 106 107 120 108 121 109 122 123 124 125 126 127 140 141 128 142 129 143 144 145 146 147 148 149 20 21 22 23 24 25 26 40 27 41 28 42 29 43 44 45 46 60 47 61 48 49 62 63 64 65 66 67 80 68 81 69 82 83 84 85 86 87 88 89 

=== refilled pieces of every size keep exactly their bytes, up to the end of the text
$ '{ n = split($0, f, ":"); out = n " "; for (i = 1; i <= n; i++) out = out "[" f[i] "]"; print out }'
< a:bb:ccc
< 0123456789abcdef:0123456789abcde:0123456789abcdefg:x
< 0123456789abcdef0123456789abcdef:0123456789abcdef0123456789abcde:q:0123456789abcdef0123456789abcdef0
< :a:
> 3 [a][bb][ccc]
> 4 [0123456789abcdef][0123456789abcde][0123456789abcdefg][x]
> 4 [0123456789abcdef0123456789abcdef][0123456789abcdef0123456789abcde][q][0123456789abcdef0123456789abcdef0]
> 3 [][a][]

=== refilled CSV pieces, unquoted apart from the text
$ --csv '{ n = split($0, f); out = n " "; for (i = 1; i <= n; i++) out = out "[" f[i] "]"; print out }'
< "a""b",c
< "0123456789""abcdef",x
< "0123456789abcdef0123456789""ab",yz
> 2 [a"b][c]
> 2 [0123456789"abcdef][x]
> 2 [0123456789abcdef0123456789"ab][yz]
