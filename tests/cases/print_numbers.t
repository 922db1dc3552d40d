# Numbers in output: OFMT in print, CONVFMT in string contexts, integer texts
# and which input text counts as a number.

=== OFMT applies to every number when it differs from CONVFMT
$ 'BEGIN { OFMT = "%.2f"; print 3; print 3.14159; x = 1; print x++; print x }'
> 3.00
> 3.14
> 1.00
> 2.00

=== with OFMT equal to CONVFMT integers print as integers
$ 'BEGIN { print 3, 3.14159265; OFMT = CONVFMT = "%.2f"; print 3, 3.14159 }'
> 3 3.14159
> 3 3.14

=== numeric input text and unset values print as their own text
$ '{ OFMT = "%.2f"; if ($1 > 0) print $1, $1 + 0, "[" x "]", x }'
< 007
> 007 7.00 [] 

=== CONVFMT converts non-integers; integers keep their digits
$ 'BEGIN { CONVFMT = "%.2f"; print (7 ""), (-123 ""), (2147483647 ""), (2147483648 ""), (0.1 ""), (3.0 "") }'
> 7 -123 2147483647 2147483648 0.10 3

=== integral values of the 64-bit range keep their digits; larger ones use CONVFMT
$ 'BEGIN { print (2147483648 ""), (0.1 ""), (1e300 ""), (-2147483649 ""), 2^53, 1e19 }'
> 2147483648 0.1 1e+300 -2147483649 9007199254740992 1e+19

=== a change of CONVFMT reconverts, a copy keeps its digits
$ 'BEGIN { x = 3.14159; y = x ""; CONVFMT = "%.2f"; print (x ""), y; CONVFMT = "%.6g"; print (x "") }'
> 3.14 3.14159
> 3.14159

=== numeric text: comparisons show which fields are numbers
$ -F: '{ print ($1 < $2) }'
< 2:10
< 1e3:200
< 12abc:100
< +5:-10
<  12 :9
< .5:0.25
< 1e:05
< -0:0
< x12:5
> 1
> 0
> 0
> 0
> 0
> 0
> 0
> 0
> 0

=== the numeric value of text is its numeric prefix
$ 'BEGIN { print "12abc" + 0, " 3 " + 1, "abc" + 0, "+" + 0, "." + 0, "1e3x" * 1 }'
> 12 4 0 0 0 1000

=== -v IGNORECASE=0 turns case folding on, IGNORECASE = 0 turns it off
$ -v IGNORECASE=0 'BEGIN { print ("ABC" == "abc"); IGNORECASE = 0; print ("ABC" == "abc") }'
> 1
> 0
