# Fields: splitting by FS and FIELDWIDTHS, field and NF assignment,
# rebuilding the record, split().

=== default FS: blanks and tabs around fields do not count
$ '{ print NF ":" $1 ":" $2 }'
<%  a\tb \n
> 2:a:b

=== default FS over long records: fields across, at and beyond 64-byte boundaries
$ 'function rep(c, n,  s) { while (n-- > 0) s = s c; return s } function show(  i, out) { out = NF; for (i = 1; i <= NF; i++) out = out " " length($i); print out } BEGIN { r = rep("a", 63) " " rep("b", 64) "\t" "c" "  " rep("d", 130); $0 = r; print length($2), $3, length($4), NF; $0 = r; print length($1), NF; show(); $0 = rep("x", 64); show(); $0 = rep("x", 128); show(); $0 = " " rep("y", 126) " "; show(); $0 = "  \t"; show(); s = ""; for (i = 1; i <= 70; i++) s = s "f" i " "; $0 = s; print $64, NF, $1, $70; n = split(r, parts); print n, length(parts[2]), parts[3], length(parts[4]) }'
> 64 c 130 4
> 63 4
> 4 63 64 1 130
> 1 64
> 1 128
> 1 126
> 0
> f64 70 f1 f70
> 4 64 c 130

=== default FS: only blank and tab separate, in long records too
$ 'function rep(c, n,  s) { while (n-- > 0) s = s c; return s } BEGIN { $0 = rep("a", 70) "\n" "b\v" "\r c"; print NF, length($1), length($2); $0 = "x\ny z"; print NF, length($1) }'
> 2 74 1
> 2 3

=== --posix: newline separates fields too, in long records
$ --posix 'function rep(c, n,  s) { while (n-- > 0) s = s c; return s } BEGIN { $0 = rep("a", 70) "\n" "b\v" "\r c"; print NF, length($1), length($2), length($3); $0 = "x\ny z"; print NF, length($1) }'
> 3 70 3 1
> 3 1

=== FS colon: adjacent, leading and trailing separators give empty fields
$ -F: '{ print NF ":" $2 "." }'
< a::b
< :a
< a:
> 3:.
> 2:a.
> 2:.

=== a one-character FS is literal, a longer one a regular expression
$ '{ FS = "|"; $0 = $0; print NF, $2; FS = "."; $0 = $0; print NF; FS = ".b"; $0 = $0; print NF, $1, $2 }'
< a|xaby.c
> 2 xaby.c
> 2
> 2 a|x y.c

=== empty FS makes every character a field
$ 'BEGIN { FS = "" } { print NF, $2 }'
< abc
> 3 b

=== FS tab gives empty fields between adjacent tabs
$ -F '\t' '{ print NF; print $3 }'
<%a\t\tb c\n
> 3
> b c

=== paragraph mode: newlines separate fields, trailing blanks add none
$ 'BEGIN { RS = "" } { print NR ": " NF "," $2 "," $3 }'
< a b
<  c
<
< d  
> 1: 3,b,c
> 2: 1,,

=== paragraph mode: newline also separates fields for a one-character FS
$ 'BEGIN { RS = ""; FS = ":" } { print NF; print $2; print $3 }'
< a:b
< c
> 3
> b
> c

=== paragraph mode: FS newline makes each line a field
$ 'BEGIN { RS = ""; FS = "\n" } { print NF; print $1 }'
< a b
< c d
> 2
> a b

=== IGNORECASE folds a one-letter FS
$ 'BEGIN { IGNORECASE = 1; FS = "a" } { print NF, $2 }'
< xAyaz
> 3 y

=== a change of FS waits for the next record
$ '{ FS = ":"; print $1 }'
< a:b c
< d:e f
> a:b
> d

=== assigning $0 after a change of FS splits by the new FS
$ '{ FS = ":"; $0 = $0; print $1 }'
< a:b c
> a

=== FIELDWIDTHS cuts fixed widths; short records get empty fields
$ 'BEGIN { FIELDWIDTHS = "2 3 2" } { print NF ":" $1 ":" $2 ":" $3 ":" }'
< abcdefghij
< abc
<
> 3:ab:cde:fg:
> 3:ab:c::
> 0::::

=== FIELDWIDTHS stops at the first item that is not a number
$ 'BEGIN { FIELDWIDTHS = "2 x 3" } { print NF, $1 }'
< abcdef
> 1 ab

=== assigning FS leaves FIELDWIDTHS
$ 'BEGIN { FIELDWIDTHS = "1 1"; FS = ":" } { print NF, $2 }'
< ab:cd
> 2 cd

=== reading beyond the last field changes nothing
$ '{ print $5 "|" NF "|" $0 }'
< a b c
> |3|a b c

=== assigning beyond the last field extends the record
$ '{ $5 = "x"; print; print NF; print "[" $4 "]" }'
< a b c
> a b c  x
> 5
> []

=== assigning a field rebuilds $0 with single OFS
$ '{ $1 = $1; print }'
< a   b  c
> a b c

=== assigning NF cuts or extends the record
$ '{ NF = $1; print "[" $0 "]"; print NF }'
< 2 b c
< 5 b c
< 0 b c
> [2 b]
> 2
> [5 b c  ]
> 5
> []
> 0

=== OFS is taken when $0 is rebuilt
$ '{ $1 = $1; OFS = "-"; print }'
< a b c
> a-b-c

=== numbers assigned to fields appear by CONVFMT, integers as integers
$ '{ $2 = 3.14159265; $3 = 10; print }'
< a b c
> a 3.14159 10

=== assigning $0 splits the new record lazily
$ '{ $0 = "x y z"; print $2, NF }'
< a b
> y 3

=== fields and records are numeric strings
$ '{ print ($1 > 9), ($0 < 9) }'
< 10
> 1 0

=== split of an empty string leaves the array empty
$ 'BEGIN { a[1] = 1; n = split("", a); for (k in a) c++; print n, c + 0 }'
> 0 0

=== split with two arguments splits as FS would
$ 'BEGIN { n = split("  a b  ", a); print n, a[1], a[2]; FIELDWIDTHS = "1 2"; n = split("abcd", a); print n, a[1], a[2] }'
> 2 a b
> 2 a bc

=== split by the empty string, also in compatibility mode
$ --traditional 'BEGIN { n = split("abc", a, ""); print n, a[3] }'
> 3 c

=== split by a one-character regular expression is literal
$ 'BEGIN { print split("a:b", a, /./), split("a.b", a, /./), split("a1b2c", a, /[0-9]/) }'
> 1 2 3

=== elements made by split are numeric strings
$ 'BEGIN { split("10 9", a); print (a[1] > a[2]) }'
> 1

# ---- former bugs ----

=== a rebuilt record keeps its fields when OFS differs from FS
$ 'BEGIN { OFS = "," } { $1 = $1; print; print NF, $2, $3 }'
< a b c
> a,b,c
> 3,b,c

=== FIELDWIDTHS: the count does not depend on which field was read first
$ 'BEGIN { FIELDWIDTHS = "2 3 2" } { x = $2; print NF }'
< abc
> 3

=== FS assigned its old text still ends FIELDWIDTHS
$ 'BEGIN { FIELDWIDTHS = "1 1"; FS = " " } { print NF }'
< ab cd
> 2

=== FS texts that are equal numbers are different separators
$ -v FS=1.0 'BEGIN { FS = 1 } { print NF }'
< a1b
> 2

=== assigning $0 from a variable leaves the variable a string
$ 'BEGIN { x = "1e1"; $0 = x; print (x == 10), ($0 == 10) }'
> 0 1

=== NF raised: an assigned field inside the new count keeps it
$ '{ NF = 5; $4 = "x"; print NF; print }'
< a b c
> 5
> a b c x 

=== NF lowered: fields beyond it are empty at once
$ '{ NF = 1; print "[" $2 "]"; print }'
< a b c
> []
> a

=== split by an explicit regular expression keeps blanks in paragraph mode
$ 'BEGIN { RS = ""; n = split("  a::b", x, /:+/); print n, "[" x[1] "]" }'
> 2 [  a]

=== the last record and its fields outlive the input
$ 'BEGIN { OFS = "," } { n = $1 } END { print; print NF, $2 }'
< a b c
> a b c
> 3,b

=== changes to the last record outlive the input
$ 'BEGIN { OFS = "," } { $2 = "x" } END { print; print NF, $2 }'
< a b c
> a,x,c
> 3,x

=== the last record keeps the fields of the FS it was read with
$ '{ FS = ":" } END { print NF, $2; $0 = $0; print NF, $2 }'
< a:b c d
> 3 c
> 2 b c d

=== a separator expression of split is evaluated once
$ 'function f() { c++; return ",+" } BEGIN { n = split("a,,b", x, f()); print n, x[2], c }'
> 2 b 1

=== a number assigned to $0 keeps the text its fields were split from
$ 'BEGIN { CONVFMT = "%.2f"; $0 = 3.14159; print $1; CONVFMT = "%.4f"; print $0 "", $1 }'
> 3.14
> 3.14 3.14

=== END sees the last record split by the FS it was read with
$ '{ FS = ":" } END { print $1; print NF }'
< a:b c
> a:b
> 2

=== split keeps its text when the separator expression replaces $0
$ 'function f() { $0 = "zzzzzzzzzzzzzz"; return ":" } BEGIN { $0 = "aaaa:bbbbbbbb cc"; n = split($1, arr, f()); print n, arr[1], arr[2], $0 }'
> 2 aaaa bbbbbbbb zzzzzzzzzzzzzz

=== an assignment of a number to $0 has the assigned value
$ '{ printf "%s|%s\n", ($0 = 0.5), $1; print ++$0, ($0 += 0.25), $1; x = ($0 = 1.5); print x }'
< 1.5 2
> 0.5|0.5
> 1.5 1.75 1.75
> 1.5
