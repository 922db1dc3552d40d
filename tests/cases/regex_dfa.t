# Regular expressions through the automaton that answers before the
# library's search: its answers must be the search's in every case.

=== a pattern rule selects the records the automaton finds
$ '/ 5[0-9][0-9] .*error/ { n++ } END { print n + 0 }'
< GET /a 200 ok
< GET /b 503 upstream error
< GET /c 5xx error
< GET /d 500 fine
< error 501 first
> 1

=== a pattern that never matches
$ '/zzz|5[0-9][0-9] .*error/ { n++ } END { print n + 0, NR }'
< GET /a 200 ok
< GET /b 404 error
< 5000 error
> 0 3

=== ~ and !~ through the automaton, with fields and a value from -v
$ -v 're=^/api/' '$5 ~ /^\/api/ { a++ } $5 ~ re { b++ } $5 !~ re { c++ } END { print a, b, c }'
< 1 2 3 4 /api/x
< 1 2 3 4 /web/api/
< 1 2 3
< 1 2 3 4 /api
> 2 1 3

=== empty texts are matched too
$ '{ print ($3 ~ /a/), ($3 ~ /x*/), ($3 ~ /^$/), ("" ~ //), ($3 !~ /./) }'
< a b
> 0 1 1 1 1

=== where the match lies: start, end, and a match that is the whole text
$ 'BEGIN { print ("xxabyy" ~ /ab/), ("ax" ~ /x$/), ("axa" ~ /x$/), ("abc" ~ /x*/), ("ab" ~ /^ab$/) }'
> 1 1 0 1 1

=== ^ and $ hold only at the ends of a text with newlines
$ 'BEGIN { s = "a\nb"; print (s ~ /^b/), (s ~ /a$/), (s ~ /^a\nb$/), (s ~ /(^|x)b/), (s ~ /a($|x)/) }'
> 0 0 1 0 0

=== anchors made by escapes hold only at the ends too
$ 'BEGIN { s = "a\nb"; print (s ~ /\136b/), (s ~ /a\044/), ("b" ~ /\136b/), ("a" ~ /a\044/) }'
> 0 0 1 1

=== the text anchors \` and \' hold only at the ends of the text
$ 'BEGIN { s = "a\nb"; print (s ~ /\`b/), (s ~ /a\'"'"'/), (s ~ /\`a/), (s ~ /b\'"'"'/), ("ab" ~ /\`ab\'"'"'/) }'
> 0 0 1 1 1

=== --posix and --traditional: \` and \' are the bytes
$ --posix 'BEGIN { print ("`a" ~ /\`a/), ("a" ~ /\`a/), ("a'"'"'" ~ /a\'"'"'/) }'
> 1 0 1

=== the word operators count the underscore as a word byte
$ 'BEGIN { print ("_b" ~ /\<b/), ("a_" ~ /a\>/), ("a_" ~ /a\b/), ("_b" ~ /\Bb/), ("a_b" ~ /\yb/), ("x_" ~ /^\w\w$/), ("_" ~ /\W/) }'
> 0 0 0 1 0 1 0

=== word operators at the ends and next to newlines
$ 'BEGIN { print ("ab" ~ /\<a/), ("ab" ~ /b\>/), ("a\nb" ~ /a\>/), ("a\nb" ~ /\<b/), ("" ~ /\B/), ("" ~ /\b/) }'
> 1 1 1 1 1 0

=== two ways into one position keep their own contexts
$ 'BEGIN { print ("ba" ~ /(^|\<)a/), ("b a" ~ /(^|\<)a/), ("a" ~ /(^|\<)a/), ("b_a" ~ /(\>|\B)a/) }'
> 0 1 1 1

=== \s and \S are the space classes
$ 'BEGIN { print (" a" ~ /\sa/), ("xa" ~ /\sa/), (" " ~ /\S/), ("\t" ~ /^\s$/) }'
> 1 0 0 1

=== x{0} and x{0,0} are no x at all
$ --re-interval 'BEGIN { print ("y" ~ /^x{0}y$/), ("xy" ~ /^x{0}y$/), ("ab" ~ /ax{0,0}b/), ("axb" ~ /ax{0,0}b/), ("b" ~ /(ab){0}b/) }'
> 1 0 1 0 1

=== intervals in each dialect
$ --re-interval 'BEGIN { print ("aab" ~ /^a{2,}b$/), ("ab" ~ /^a{2,}b$/), ("b" ~ /^a{,2}b$/), ("aaab" ~ /^a{,2}b$/), ("abababc" ~ /^(ab){2,3}c$/) }'
> 1 0 1 0 1

=== --posix intervals, and the plain braces of the default mode
$ --posix 'BEGIN { print ("ab" ~ /^a{0}b$/), ("aab" ~ /^a{1,2}b$/) }'
> 0 1

=== bracket lists: a first ], negation with newline, ranges and classes
$ 'BEGIN { print ("]" ~ /[]a]/), ("\n" ~ /[^a]/), ("-" ~ /[a-]/), ("x" ~ /^[[:digit:]x]$/), ("\351" ~ /[[:alpha:]]/), ("\351" ~ /[\340-\377]/) }'
> 1 1 1 1 0 1

=== . and bytes: NUL and bytes above 127 in the records
$ '{ print ($0 ~ /a.b/), ($0 ~ /^a[^x]b$/) }'
<% a\x00b\n
<% a\xe9b\n
> 1 1
> 1 1

=== --posix: . skips NUL in records
$ --posix '{ print ($0 ~ /a.b/), ($0 ~ /a[^x]b/) }'
<% a\x00b\n
> 0 1

=== back-references are decided by the search
$ 'BEGIN { print ("abcdefghh" ~ /(a)(b)(c)(d)(e)(f)(g)(h)\8/), ("abcdefghx" ~ /(a)(b)(c)(d)(e)(f)(g)(h)\8/) }'
> 1 0

=== a repetition of an anchor or of nothing is read as the search reads it
$ 'BEGIN { print ("bx" ~ /^*x/), ("x" ~ /^*x/), ("ab" ~ /a|*b/), ("a" ~ /(*a)/), ("x" ~ /x\<*/) }'
> 0 1 1 1 0

=== a dynamic regexp that keeps changing stops getting an automaton
$ 'BEGIN { for (i = 1; i <= 14; i++) { r = "^" i "$"; n += (i ~ r) + ((i "x") ~ r) } print n }'
> 14

=== many states over a long text keep their answers
$ --re-interval 'BEGIN { x = 1; for (i = 0; i < 5000; i++) { x = (x * 75 + 74) % 65537; s = s (x % 2 ? "a" : "b") } print (s ~ /a[ab]{12}c/), ((s "aababababababc") ~ /a[ab]{12}c$/) }'
> 0 1

=== a regular-expression FS and RS
$ -v 'RS=[0-9]+' -F 'x+' '{ print NR ": " NF " " $1 }'
<% axxb1c22dxe333f
> 1: 2 a
> 2: 1 c
> 3: 2 d
> 4: 1 f
