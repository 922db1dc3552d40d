# printf, sprintf and fflush.

=== printf conversions
$ 'BEGIN { printf "%d %s %5.2f|%-4s|%c%c\n", 42, "str", 3.14159, "ab", 65, "hello" }'
> 42 str  3.14|ab  |Ah

=== printf writes no newline of its own
$ 'BEGIN { printf "a"; printf "b"; printf "%s\n", "" }'
> ab

=== integer conversions cover the 64-bit range; beyond it they go through %g
$ 'BEGIN { print sprintf("%d|%d|%u|%x %x|%d", 2147483648, -2147483648, 4294967296, 1e10, 255, 1e19) }'
> 2147483648|-2147483648|4294967296|2540be400 ff|1e+19

=== flags, widths and precisions
$ 'BEGIN { printf "%05d|%-5d|%+d|%.3d|%#o|%#x|%#06x|%*d|%.*s|%05s\n", -42, 7, 5, 7, 8, 255, 255, 4, 1, 2, "abc", "ab" }'
> -0042|7    |+5|007|010|0xff|0x00ff|   1|ab|000ab

=== invalid specifications are copied out
$ 'BEGIN { printf "%z|%5%|%lld|100%\n" }'
> %z|%|%lld|100%

=== %f keeps the whole text of a long number
$ 'BEGIN { printf "%f|\n", 1e300; x = sprintf("%.3f%.3f", 1e300, -1e300); print x }'
> 1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.000000|
> 1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.000-1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160.000

=== a NUL byte in a format is copied
$ 'BEGIN { printf "a\0b%d\n", 5 }'
>% a\x00b5\n

=== too few arguments is fatal
$ 'BEGIN { printf "%d %d\n", 1 }'
! tern: cmd. line:1: fatal: not enough arguments to satisfy format string
! 	`%d %d
! '
! 	   ^ ran out for this one
? 2

=== lint: leftover arguments and a missing control letter
$ --lint 'BEGIN { printf "%d\n", 1, 2; printf "abc%" "\n" }'
> 1
> abc%
! tern: cmd. line:1: warning: too many arguments supplied for format string
! tern: cmd. line:1: warning: printf format specifier does not have control letter
? 0

=== l in a format: meaningless under lint, fatal with --posix
$ --posix 'BEGIN { printf "%ld\n", 5 }'
! tern: cmd. line:1: fatal: 'l' is not permitted in POSIX awk formats
? 2

=== fflush results
$ 'BEGIN { print fflush(), fflush(""), fflush("/dev/stderr"), fflush("/dev/stdout"); print fflush("nosuch") }'
> 0 0 0 0
> 1
! tern: cmd. line:1: warning: fflush: `nosuch' is not an open file or pipe

# former bugs

=== next in a user function called from printf arguments releases the output block
$ 'function f() { next } { fmt = "%s %s" "\n"; printf fmt, "a", f(); printf "%s %s\n", "b", f() } END { print NR }'
< l1
< l2
> 2

=== the format survives an argument that assigns to its variable or reconverts it
$ 'BEGIN { fmt = "<%s>" "\n"; printf fmt, fmt = "gone"; CONVFMT = "%.1f|%%s|%%s|"; x = 0.5; printf x, (CONVFMT = "%.2f"), x ""; print "" }'
> <gone>
> 0.5|%.2f|0.50|
