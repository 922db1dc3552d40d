# CSV input (--csv): a record is one CSV row, its fields the row's fields
# unquoted; split() without a separator splits the same way.  Each field
# is shown in brackets, so that empty fields and line ends can be seen.

=== plain rows
$ --csv '{ print NR, NF, $1, $3 }'
< a,b,c
< 1,2,3
> 1 3 a c
> 2 3 1 3

=== -W csv is the same option
$ -W csv '{ print NF ":" $2 }'
< a,"b,c"
> 2:b,c

=== a quoted field may hold commas; $0 keeps the quotes
$ --csv '{ print NF; print "[" $1 "][" $2 "]"; print }'
< "a,b",c
> 2
> [a,b][c]
> "a,b",c

=== a doubled quote in a quoted field stands for one quote
$ --csv '{ print "[" $1 "][" $2 "][" $3 "]" }'
< "say ""hi""",x,""""
> [say "hi"][x]["]

=== a quoted field may hold newlines: NR and FNR count rows
$ --csv '{ print NR, FNR, NF; print "[" $1 "]" }'
< "line one
< line two",z
< next,row
> 1 1 2
> [line one
> line two]
> 2 2 2
> [next]

=== empty fields: between commas, after a trailing comma, and quoted
$ --csv '{ printf "%d:", NF; for (i = 1; i <= NF; i++) printf "[%s]", $i; print "" }'
< a,,b
< a,
< ,
< ""
< "",""
> 3:[a][][b]
> 2:[a][]
> 2:[][]
> 1:[]
> 2:[][]

=== an empty line is a record without fields
$ --csv '{ print NR ": " NF }'
< a
<
< b
> 1: 1
> 2: 0
> 3: 1

=== CRLF line ends: the carriage return is dropped and RT is the pair
$ --csv '{ printf "[%s][%s][%s]\n", $0, $2, RT }'
<% a,b\r\n"c","d"\r\n,\r\n
>% [a,b][b][\r\n]\n
>% ["c","d"][d][\r\n]\n
>% [,][][\r\n]\n

=== a carriage return inside quotes or not before a newline is kept
$ --csv '{ printf "[%s][%s]\n", $1, $2 }'
<% "x\r\ny",z\r\na\rb,c\n
>% [x\r\ny][z]\n
>% [a\rb][c]\n

=== the last row may lack its newline; its RT is empty
$ --csv '{ print NF, $2, "[" RT "]" }'
<% a,b\nc,"d"
> 2 b [
> ]
> 2 d []

=== an unterminated quote ends the last field at the end of the input
$ --csv '{ print NF; print "[" $2 "]" }' data
file data
| a,b
| x,"open, and
| still open
> 2
> [b]
> 2
> [open, and
> still open
> ]
! tern: cmd. line:1: (FILENAME=data FNR=2) warning: unterminated quoted field at end of input

=== an unterminated quote keeps its doubled quotes as one
$ --csv '{ printf "[%s]\n", $1 }' data
file data
| x
|% "a ""b"" c
> [x]
> [a "b" c]
! tern: cmd. line:1: (FILENAME=data FNR=2) warning: unterminated quoted field at end of input

=== a quote inside an unquoted field is an ordinary byte
$ --csv '{ printf "%d [%s][%s]\n", NF, $1, $2 }'
< a"b,c"
< 5" pipe,"x"
> 2 [a"b][c"]
> 2 [5" pipe][x]

=== bytes after a closing quote are kept, quotes among them as they are
$ --csv '{ printf "%d [%s][%s]\n", NF, $1, $2 }'
< "ab"c,d
< "a"b"c","x,y"z
> 2 [abc][d]
> 2 [ab"c"][x,yz]

=== fields that look numeric compare as numbers, quoted or not
$ --csv '{ print ($1 > $2), ($3 < 9), $1 + $3 }'
< "10",9,"8"
< "1"0,9,8
> 1 1 18
> 1 1 18

=== assigning $0 splits the new text as a row; a newline there is ordinary
$ --csv '{ $0 = "x,\"y,z\""; print NF, $2; $0 = "p\nq,r"; print NF; print "[" $1 "]" }'
< a
> 2 y,z
> 2
> [p
> q]

=== assigning a field rebuilds $0 with OFS and leaves values unquoted
$ --csv '{ $2 = "new"; print; OFS = ","; $1 = $1; print; print NF }'
< a,"b,c",d
> a new d
> a,new,d
> 3

=== assigning a field beyond the end and NF change the count
$ --csv '{ $5 = "e"; print NF; print; NF = 2; print }'
< "a,b",c
> 5
> a,b c   e
> a,b c

=== FS and RS assignments draw one warning each and change no splitting
$ --csv 'BEGIN { FS = ":"; RS = ";"; FS = "b"; print FS } { print NF, $1; IGNORECASE = 1 }'
< a:b,c;d
< e:f
> b
> 2 a:b
> 1 e:f
! tern: cmd. line:1: warning: assignment to FS has no effect in CSV mode
! tern: cmd. line:1: warning: assignment to RS has no effect in CSV mode

=== FIELDWIDTHS draws the same warning and cuts nothing
$ --csv 'BEGIN { FIELDWIDTHS = "1 1" } { print NF, $1 }'
< ab,c
> 2 ab
! tern: cmd. line:1: warning: assignment to FIELDWIDTHS has no effect in CSV mode

=== -F and -v RS on the command line, before or after --csv, draw the warning
$ -F: -v RS=x --csv '{ print $1 }'
< a:b,c
> a:b
! tern: warning: assignment to FS has no effect in CSV mode
! tern: warning: assignment to RS has no effect in CSV mode

=== -F after --csv
$ --csv -F: '{ print $2 }'
< a:b,c
> c
! tern: warning: assignment to FS has no effect in CSV mode

=== split without a separator splits a row; with one it is the ordinary split
$ --csv 'BEGIN { n = split("a,\"b,c\",", p); print n, p[1], p[2], "[" p[3] "]"; n = split("a,\"b,c\"", q, ","); print n, q[2], q[3]; print split("x:y", r, ":"), r[2]; print split("", s) }'
> 3 a b,c []
> 3 "b c"
> 2 y
> 0

=== split without a separator: newlines and carriage returns are ordinary
$ --csv 'BEGIN { n = split("a\r\nb,\"c\nd\"", p); printf "%d [%s][%s]\n", n, p[1], p[2] }'
>% 2 [a\r\nb][c\nd]\n

=== split of $0 gives the fields of the record
$ --csv '{ n = split($0, a); print n, a[2] == $2, a[2] }'
< x,"y ""q"" z",
> 3 1 y "q" z

=== a sum over one column
$ --csv '{ s += $3 } END { print s, NR }'
< id,name,amount
< 1,"Smith, J",10.5
< 2,"O""Neil",4
< 3,plain,"1,5"
> 15.5 4

=== a field is written back as CSV by quoting it with gsub
file quote.awk
| function csv_quote(s) {
|     if (s ~ /[",\n]/) {
|         gsub(/"/, "\"\"", s)
|         s = "\"" s "\""
|     }
|     return s
| }
| { for (i = 1; i <= NF; i++) printf "%s%s", csv_quote($i), (i < NF ? "," : "\n") }
$ --csv -f quote.awk
< plain,"has ""quotes""","a,b","two
< lines",""
> plain,"has ""quotes""","a,b","two
> lines",

=== plain getline reads rows too, and warns of a quote left open
$ --csv 'NR == 1 { getline; print NR, NF, "[" $2 "]" }'
< a,b
< c,"d
< e
! tern: cmd. line:1: (FILENAME=- FNR=2) warning: unterminated quoted field at end of input
> 2 2 [d
> e
> ]
