# Input records: RS as one character, paragraph mode and a regular
# expression, RT, IGNORECASE and traditional mode.

=== a last line without newline is a record
$ '{ print NR ":" $0 ":" (RT == "\n") (RT == "") }'
<% a\n\nb
> 1:a:10
> 2::10
> 3:b:01

=== one-character RS; newline is data
$ 'BEGIN { RS = ";" } { print NR ": [" $0 "]" }'
<% x;y\nz;;
> 1: [x]
> 2: [y
> z]
> 3: []

=== RS letter under IGNORECASE matches both cases, RT keeps the case
$ 'BEGIN { RS = "a"; IGNORECASE = 1 } { print $0, RT }'
<% 1A2a3
> 1 A
> 2 a
> 3 

=== paragraph mode skips leading newlines and strips trailing ones
$ 'BEGIN { RS = "" } { print NR ": " $0; print "RT: " (RT == "\n\n\n") (RT == "") }'
<% \n\na\nb\n\n\nc\n
> 1: a
> b
> RT: 10
> 2: c
> RT: 01

=== paragraph mode: newline separates fields too
$ 'BEGIN { RS = "" } { print NF ":" $2 }'
<% a b\nc\n\nd
> 3:b
> 1:

=== paragraph mode keeps a single leading newline
$ 'BEGIN { RS = "" } { print "[" $0 "]" }'
<% \na\n\nb
> [
> a]
> [b]

=== regular-expression RS
$ 'BEGIN { RS = "xy" } { print NR, $0, RT }'
<% 1xy2xy
> 1 1 xy
> 2 2 xy

=== regular-expression RS alone yields no record
$ 'BEGIN { RS = "xy" } { print "record" } END { print NR }'
<% xy
> 0

=== regular-expression RS with alternatives
$ 'BEGIN { RS = "[0-9]+" } { print $0 "|" RT }'
<% a12b3c
> a|12
> b|3
> c|

=== traditional mode: RS of several characters uses its first
$ --traditional 'BEGIN { RS = "xy" } { print $0 }'
<% 1x2y3
> 1
> 2y3

=== traditional mode: RT is never changed
$ --traditional 'BEGIN { RS = ";" } { print "[" $0 "][" RT "]" }'
<% a;b
> [a][]
> [b][]

=== a new RS applies from the next record, within data already read
$ 'NR == 1 { RS = ";" } { print "[" $0 "]" }'
<% a\nb;c\n;d
> [a]
> [b]
> [c
> ]
> [d]

=== switching to paragraph mode and back
$ 'NR == 1 { RS = "" } NR == 2 { RS = "\n" } { print NR ": [" $0 "]" }'
<% a\n\n\nb\nc\n\nd\ne\n
> 1: [a]
> 2: [b
> c]
> 3: [d]
> 4: [e]

=== a pattern RS keeps the case sense it was assigned under
$ 'BEGIN { IGNORECASE = 1; RS = "x+"; IGNORECASE = 0 } { print $0 }'
<% 1X2xX3
> 1
> 2
> 3

# ---- former bugs ----

=== RS texts that are equal numbers are different separators
$ -v r=01 'BEGIN { RS = 1; RS = r } { print "[" $0 "]" }'
< a1b01c
> [a1b]
> [c
> ]
