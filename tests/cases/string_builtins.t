# The string built-ins: index, length, substr, tolower, toupper, match, int.

# ---- index ----

=== index finds the first occurrence; empty texts never match
$ 'BEGIN { print index("abcabc", "ca"), index("abc", "d"), index("abc", ""), index("", "a"), index("", ""), index("abc", "abcd") }'
> 3 0 0 0 0 0

=== index folds case under IGNORECASE, Latin-1 capitals included
$ 'BEGIN { IGNORECASE = 1; print index("ABC", "bc"), index("xyz\311", "\351"), index("abc", ""); IGNORECASE = 0; print index("ABC", "bc") }'
> 2 4 0
> 0

=== index reads a field and $0 in place
$ '{ print index($0, "c d"), index($2, "b"), index($3, $2) }'
< a b c d
> 5 1 0

=== index of a number uses its text
$ 'BEGIN { print index(3.25 * 2, ".5"), index(12345, 34) }'
> 2 3

# ---- length ----

=== length of numbers, strings and the record
$ '{ print length(12345), length(1e6), length(0.1 + 0.2), length("a\tb"), length(), length, length($2) }'
< hello there
> 5 7 3 3 11 11 5

=== length of an unset variable and an empty record
$ '{ print length(x), length() }'
<
> 0 0

# ---- substr ----

=== substr of hello: the start and length rules
$ 'BEGIN { s = "hello"; print substr(s, 2) "|" substr(s, 2, 3) "|" substr(s, 0, 2) "|" substr(s, -1) "|" substr(s, 1.9, 2.9) "|" substr(s, 6) "|" substr(s, 5, 10) "|" substr(s, 2, 0) "|" substr(s, 2, -1) }'
> ello|ell|he|hello|he||o||

=== substr clamps huge, infinite and NaN starts and lengths without wrapping
$ 'BEGIN { s = "hello"; inf = "+inf" + 0; nan = "+nan" + 0; print substr(s, 2, 3000000000) "|" substr(s, 2, 4294967297) "|" substr(s, 1e10) "|" substr(s, -1e10) "|" substr(s, -1e10, 2) "|" substr(s, 2, 1e10) "|" substr(s, 2, -1e10) }'
> ello|ello||hello|he|ello|

=== substr with infinity and NaN
$ 'BEGIN { s = "hello"; inf = "+inf" + 0; ninf = "-inf" + 0; nan = "+nan" + 0; print substr(s, inf) "|" substr(s, ninf) "|" substr(s, ninf, 2) "|" substr(s, 2, inf) "|" substr(s, 2, ninf) "|" substr(s, nan) "|" substr(s, nan, 2) "|" substr(s, 2, nan) }'
> |hello|he|ello||hello|he|

=== substr of a number and of fields
$ '{ print substr(3.14159, 3, 2), substr($0, 3, 5), substr($2, 2) }'
< ab cdef gh
> 14  cdef def

=== substr lint: past the end, a length too long, a length not positive
$ --lint 'BEGIN { s = "hello"; print substr(s, 7) "|" substr(s, 4, 10) "|" substr(s, 2) "|" substr(s, 2, -1) "|" substr(s, 9, 0) }'
> |lo|ello||
! tern: cmd. line:1: warning: substr: position 7 is past end of string
! tern: cmd. line:1: warning: substr: length 10 at position 4 exceeds length of first argument
! tern: cmd. line:1: warning: substr: length -1 <= 0
! tern: cmd. line:1: warning: substr: position 9 is past end of string
! tern: cmd. line:1: warning: substr: length 0 <= 0

=== substr lint shows huge positions and lengths at the largest int
$ --lint 'BEGIN { print substr("hello", 1e10) "|" substr("hello", 2, 3000000000) }'
> |ello
! tern: cmd. line:1: warning: substr: position 2147483647 is past end of string
! tern: cmd. line:1: warning: substr: length 2147483647 at position 2 exceeds length of first argument

# ---- tolower and toupper ----

=== tolower and toupper change ASCII letters only
$ 'BEGIN { print tolower("AbC1"), toupper("aBc"), toupper(12), tolower("") "|" }'
> abc1 ABC 12 |

=== bytes above 0x7F are left alone by the C locale
$ 'BEGIN { printf "%s %s\n", toupper("\351a"), tolower("\311A") }'
>% \xe9A \xc9a\n

=== tolower keeps NUL bytes and leaves its argument unchanged
$ 'BEGIN { s = "A\0B"; t = tolower(s); printf "%s|%s|%d\n", t, s, length(t) }'
>% a\x00b|A\x00B|3\n

# ---- match ----

=== match sets RSTART and RLENGTH
$ 'BEGIN { print match("foobar", /o+/), RSTART, RLENGTH; print match("foobar", /x/), RSTART, RLENGTH; print match("abc", /x*/), RSTART, RLENGTH; print match("abc", /$/), RSTART, RLENGTH }'
> 2 2 2
> 0 0 -1
> 1 1 0
> 4 4 0

=== match finds the leftmost longest match, with a dynamic pattern
$ 'BEGIN { re = "b+|ab"; print match("xabbb", re), RSTART, RLENGTH; re = "c"; print match("abc", re), RLENGTH }'
> 2 2 2
> 3 1

=== match on the record and under IGNORECASE
$ '{ IGNORECASE = 1; print match($0, /B+/), RSTART, RLENGTH }'
< aabbbc
> 3 3 3

=== match through NUL bytes
$ 'BEGIN { s = "a\0bc"; print match(s, /b/), RLENGTH; print match(s, "\0b"), RLENGTH }'
> 3 1
> 2 2

# ---- int ----

=== int truncates toward zero without a range limit
$ 'BEGIN { print int(3.9), int(-3.9), int(1e300) == 1e300, int("12abc"), int(""), int("-0.5") }'
> 3 -3 1 12 0 0

=== int of infinity and NaN gives them back
$ 'BEGIN { print int("+inf" + 0), int("-inf" + 0), int("+nan" + 0) }'
> inf -inf nan

# ---- former bugs ----

=== index compares every byte of the sought text, NUL bytes included
$ 'BEGIN { print index("a\0b", "a\0c"), index("xa\0b", "a\0b"), index("a\0b", "\0"); IGNORECASE = 1; print index("a\0B", "A\0c"), index("xA\0B", "a\0b"), index("a\0b", "") }'
> 0 2 2
> 0 2 0

=== an argument that assigns the variable of an earlier one
$ 'BEGIN { x = "hello"; print index(x, x = "l"), x; y = "abcdef"; print substr(y, (y = "zz") ? 2 : 0, 3), y }'
> 3 l
> bcd zz

=== an argument that calls a function replacing the record
$ 'function f() { $0 = "zzzzzz"; return 2 } { print substr($0, f(), 3), $0 }'
< abcdef
> bcd zzzzzz
