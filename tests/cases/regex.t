# Regular expressions: patterns, the match operators, dynamic regexps,
# IGNORECASE, the dialect of each mode and rejected patterns.

=== a regexp pattern selects records
$ '/b+c/'
< abc
< ac
< xbbbcx
> abc
> xbbbcx

=== ~ and !~ with constants, strings and a regexp as a value
$ '{ print ($1 ~ /^a/), ($1 !~ "b$"), /z/ }'
< abc z
< bab y
> 1 1 1
> 0 0 0

=== a dynamic regexp follows its value from record to record
$ '$2 ~ $1 { print NR }'
< a+ aaa
< a+ bbb
< ^b b
< [0-9]$ x7
< [0-9]$ 7x
> 1
> 3
> 4

=== escapes in a dynamic regexp come from the string, then from the pattern
$ 'BEGIN { r = "a\\.b"; print ("a.b" ~ r), ("axb" ~ r); s = "a\.b"; print ("axb" ~ s) }'
> 1 0
> 1

=== octal and hex escapes in a regexp constant
$ 'BEGIN { print ("b" ~ /a\052/), ("A" ~ /\101/), ("A" ~ /\x41/), ("\001" ~ /\1/) }'
> 1 1 1 1

=== ^ and $ match only at the ends of the text, not at its newlines
$ 'BEGIN { s = "a\nb"; print (s ~ /^b/), (s ~ /a$/), (s ~ /^a/), (s ~ /b$/), (s ~ /a.b/) }'
> 0 0 1 1 1

=== \y is a word boundary
$ 'BEGIN { print ("x ab" ~ /\yab/), ("xab" ~ /\yab/), ("ab" ~ /b\y/) }'
> 1 0 1

=== braces are ordinary without --re-interval; classes are recognised
$ 'BEGIN { print ("aa" ~ /a{2}/), ("a{2}" ~ /a{2}/), ("5" ~ /[[:digit:]]/), ("d]" ~ /[[:digit:]]/) }'
> 0 1 1 0

=== --posix: intervals and classes; \y is the letter y, as in traditional mode
$ --posix 'BEGIN { print ("aa" ~ /^a{2}$/), ("xy" ~ /x\y/), ("x" ~ /x\y/), ("5" ~ /[[:digit:]]/) }'
> 1 1 0 1

=== --posix: octal escapes of operators stay operators
$ --posix 'BEGIN { print ("b" ~ /a\052/), ("\0" ~ /^.$/) }'
> 1 0

=== --traditional: escapes of operators stand for themselves
$ --traditional 'BEGIN { print ("b" ~ /a\052/), ("xa*" ~ /a\052/), ("y" ~ /\y/), ("*a" ~ /^*a/), ("a" ~ /*a/), ("*a" ~ /*a/) }'
> 0 1 1 1 0 1

=== --traditional: no character classes, \8 is the digit
$ --traditional 'BEGIN { print ("5" ~ /[[:digit:]]/), ("d]" ~ /[[:digit:]]/), ("a8" ~ /(a)\8/) }'
> 0 1 1

=== --traditional --re-interval: intervals with backslashed braces
$ --traditional --re-interval 'BEGIN { print ("aa" ~ /^a\{2\}$/), ("a{2}" ~ /a{2}/) }'
> 1 1

=== . matches newline; it matches NUL only in the default mode
$ 'BEGIN { print ("\n" ~ /^.$/), ("\0" ~ /^.$/) }'
> 1 1

=== . does not match NUL in traditional mode
$ --traditional 'BEGIN { print ("\n" ~ /^.$/), ("\0" ~ /^.$/) }'
> 1 0

=== an unmatched ) and a leading * are ordinary
$ 'BEGIN { print ("a)" ~ /a)/), ("a" ~ /^*a/), ("a" ~ /*a/), ("b" ~ /*a/) }'
> 1 1 1 0

=== IGNORECASE folds ASCII and Latin-1 letters
$ 'BEGIN { IGNORECASE = 1; print ("ABC" ~ /abc/), ("abc" ~ "B"), ("\311" ~ /\351/), ("\327" ~ /\367/) }'
> 1 1 1 0

=== IGNORECASE set between uses rebuilds a constant regexp
$ '{ IGNORECASE = $1 + 0; print /abc/ }'
< 0 ABC
< 1 ABC
< 0 ABC
< 1 abc
> 0
> 1
> 0
> 1

=== a dynamic regexp changed together with IGNORECASE: old text first
$ 'function m(s) { return s ~ r } BEGIN { r = "abc"; print m("ABC"); IGNORECASE = 1; r = "xyz"; print m("ABC"), m("XYZ"), m("ABC") }'
> 0
> 1 1 0

=== regexp field separator and split()
$ -F '[0-9]+' '{ n = split($0, a, /[a-z]/); print $2, NF, n }'
< a12b3c
> b 3 4

=== a reversed range is fatal at parse time
$ 'BEGIN { print "a" ~ /[z-a]/ }'
! tern: cmd. line:1: fatal: Invalid range end: /[z-a]/
? 2

=== a dynamic regexp the library rejects is fatal with the record context
$ '{ print ($0 ~ $1) }'
< a(
! tern: cmd. line:1: (FILENAME=- FNR=1) fatal: Unmatched ( or \(: /a(/
? 2

=== a back-reference to a missing group is rejected
$ 'BEGIN { print ("aa" ~ /(a)\8/) }'
! tern: cmd. line:1: fatal: Invalid back reference: /(a)\8/
? 2

=== a dynamic regexp ending in a backslash wants a NUL after its text
$ 'BEGIN { r = "a\\"; print ("a" ~ r), ("a\\" ~ r), ("a\0" ~ r) }'
> 0 0 1

=== --re-interval alone turns intervals on
$ --re-interval '/^a{2}$/ { print "interval" } /^a\{2\}$/ { print "escaped" }'
< aa
< a{2}
> interval
> escaped
