# print: separators, terminators, NUL bytes and the text of values.

=== print separates with OFS and ends with ORS
$ 'BEGIN { OFS = "-"; ORS = "|\n"; print "a", "b", 3; print }'
> a-b-3|
> |

=== empty OFS joins the values
$ 'BEGIN { OFS = ""; print 1, 2 }'
> 12

=== empty ORS ends nothing
$ 'BEGIN { ORS = ""; print "a"; print "b" }'
>% ab

=== print without arguments prints the record
$ '{ print; print $2 }'
< one two
> one two
> two

=== NUL bytes pass through print
$ 'BEGIN { s = sprintf("%c", 0); print "x" s "y", s }'
>% x\x00y \x00\n

=== OFS holds the text it had when assigned
$ 'BEGIN { OFS = 1.5; CONVFMT = "%.2f"; print "a", "b"; OFS = 1.5; print "a", "b" }'
> a1.5b
> a1.50b

=== separators may hold NUL bytes
$ 'BEGIN { OFS = sprintf("%c", 0); ORS = "!\n"; print "a", "b" }'
>% a\x00b!\n
