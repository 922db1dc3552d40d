# What POSIX mode changes, row by row: each construct runs in the default
# mode, with --posix and with POSIXLY_CORRECT.

=== print of integers while OFMT differs from CONVFMT: default mode
$ 'BEGIN { OFMT = "%.2f"; print 3, 2^53, 3.14159 }'
> 3.00 9007199254740992.00 3.14

=== print of integers while OFMT differs from CONVFMT: --posix
$ --posix 'BEGIN { OFMT = "%.2f"; print 3, 2^53, 3.14159 }'
> 3 9007199254740992 3.14

=== print of integers while OFMT differs from CONVFMT: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { OFMT = "%.2f"; print 3, 2^53, 3.14159 }'
> 3 9007199254740992 3.14

=== print of other numbers with OFMT: default mode
$ 'BEGIN { OFMT = "%.2f"; print -7, 0.5 + 0.5, -log(0), 2^63, 1e30; x = 3; print x "", x, x + 0.25 }'
> -7.00 1.00 inf 9223372036854775808.00 1000000000000000019884624838656.00
> 3 3.00 3.25

=== print of other numbers with OFMT: --posix
$ --posix 'BEGIN { OFMT = "%.2f"; print -7, 0.5 + 0.5, -log(0), 2^63, 1e30; x = 3; print x "", x, x + 0.25 }'
> -7 1 inf 9.22337e+18 1e+30
> 3 3 3.25

=== print of other numbers with OFMT: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { OFMT = "%.2f"; print -7, 0.5 + 0.5, -log(0), 2^63, 1e30; x = 3; print x "", x, x + 0.25 }'
> -7 1 inf 9.22337e+18 1e+30
> 3 3 3.25

=== print with OFMT equal to CONVFMT: default mode
$ 'BEGIN { OFMT = CONVFMT = "%.2f"; print 3, 3.14159, 2^53 }'
> 3 3.14 9007199254740992

=== print with OFMT equal to CONVFMT: --posix
$ --posix 'BEGIN { OFMT = CONVFMT = "%.2f"; print 3, 3.14159, 2^53 }'
> 3 3.14 9007199254740992

=== print with OFMT equal to CONVFMT: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { OFMT = CONVFMT = "%.2f"; print 3, 3.14159, 2^53 }'
> 3 3.14 9007199254740992

=== print of fields and of computed values: default mode
$ '{ OFMT = "%.1f"; print $1, $1 + 0, $2 * 2 }'
< 5 1.25
> 5 5.0 2.5

=== print of fields and of computed values: --posix
$ --posix '{ OFMT = "%.1f"; print $1, $1 + 0, $2 * 2 }'
< 5 1.25
> 5 5 2.5

=== print of fields and of computed values: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ '{ OFMT = "%.1f"; print $1, $1 + 0, $2 * 2 }'
< 5 1.25
> 5 5 2.5

=== the precision of integer conversions: default mode
$ 'BEGIN { printf "[%5.3d][%-5.3d][%.3d][%+.3d][% .3d][%.0d][%5.3x][%05.3d]\n", 7, 7, -7, 7, 7, 0, 255, 7 }'
> [00007][7    ][-07][+07][ 07][0][000ff][00007]

=== the precision of integer conversions: --posix
$ --posix 'BEGIN { printf "[%5.3d][%-5.3d][%.3d][%+.3d][% .3d][%.0d][%5.3x][%05.3d]\n", 7, 7, -7, 7, 7, 0, 255, 7 }'
> [  007][007  ][-007][+007][ 007][][  0ff][  007]

=== the precision of integer conversions: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { printf "[%5.3d][%-5.3d][%.3d][%+.3d][% .3d][%.0d][%5.3x][%05.3d]\n", 7, 7, -7, 7, 7, 0, 255, 7 }'
> [  007][007  ][-007][+007][ 007][][  0ff][  007]

=== sprintf shares the precision rules, for every integer conversion: default mode
$ 'BEGIN { print sprintf("[%.3i][%.4o][%.3u][%.3X][%.0x][%.0o][%8.3d][%-8.3d|]", 5, 8, 9, 255, 0, 0, -12, -12) }'
> [005][0010][009][0FF][0][0][-0000012][-12     |]

=== sprintf shares the precision rules, for every integer conversion: --posix
$ --posix 'BEGIN { print sprintf("[%.3i][%.4o][%.3u][%.3X][%.0x][%.0o][%8.3d][%-8.3d|]", 5, 8, 9, 255, 0, 0, -12, -12) }'
> [005][0010][009][0FF][][][    -012][-012    |]

=== sprintf shares the precision rules, for every integer conversion: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { print sprintf("[%.3i][%.4o][%.3u][%.3X][%.0x][%.0o][%8.3d][%-8.3d|]", 5, 8, 9, 255, 0, 0, -12, -12) }'
> [005][0010][009][0FF][][][    -012][-012    |]

=== alternate forms and widths and precisions from arguments: default mode
$ 'BEGIN { printf "[%#x][%#o][%#.3o][%#.3x][%#X][%*d][%.*d]\n", 0, 0, 8, 255, 255, -5, 42, -1, 7 }'
> [0x0][00][010][0x0ff][0XFF][42][7]

=== alternate forms and widths and precisions from arguments: --posix
$ --posix 'BEGIN { printf "[%#x][%#o][%#.3o][%#.3x][%#X][%*d][%.*d]\n", 0, 0, 8, 255, 255, -5, 42, -1, 7 }'
> [0][0][010][0x0ff][0XFF][42   ][7]

=== alternate forms and widths and precisions from arguments: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { printf "[%#x][%#o][%#.3o][%#.3x][%#X][%*d][%.*d]\n", 0, 0, 8, 255, 255, -5, 42, -1, 7 }'
> [0][0][010][0x0ff][0XFF][42   ][7]

=== integer conversions without a precision: default mode
$ 'BEGIN { printf "[%5d][%-5d][%05d][%+d][%x][%d][%u]\n", 42, 42, -42, 42, 255, 2^53, 2^64 }'
> [   42][42   ][-0042][+42][ff][9007199254740992][1.84467e+19]

=== integer conversions without a precision: --posix
$ --posix 'BEGIN { printf "[%5d][%-5d][%05d][%+d][%x][%d][%u]\n", 42, 42, -42, 42, 255, 2^53, 2^64 }'
> [   42][42   ][-0042][+42][ff][9007199254740992][1.84467e+19]

=== integer conversions without a precision: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { printf "[%5d][%-5d][%05d][%+d][%x][%d][%u]\n", 42, 42, -42, 42, 255, 2^53, 2^64 }'
> [   42][42   ][-0042][+42][ff][9007199254740992][1.84467e+19]

=== string and floating conversions: default mode
$ 'BEGIN { printf "[%5.3s][%.2c][%05s][%c][%.3f][%5.1e]\n", "abcdef", "xyz", "ab", 65, 3.14159, 12345 }'
> [  abc][xy][000ab][A][3.142][1.2e+04]

=== string and floating conversions: --posix
$ --posix 'BEGIN { printf "[%5.3s][%.2c][%05s][%c][%.3f][%5.1e]\n", "abcdef", "xyz", "ab", 65, 3.14159, 12345 }'
> [  abc][xy][000ab][A][3.142][1.2e+04]

=== string and floating conversions: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { printf "[%5.3s][%.2c][%05s][%c][%.3f][%5.1e]\n", "abcdef", "xyz", "ab", 65, 3.14159, 12345 }'
> [  abc][xy][000ab][A][3.142][1.2e+04]

=== newlines inside a record with the default FS: default mode
$ 'BEGIN { RS = ";" } { print NF ":" $1 ":" $NF }'
< a
< b;c
> 1:a
> b:a
> b
> 1:c
> :c
>

=== newlines inside a record with the default FS: --posix
$ --posix 'BEGIN { RS = ";" } { print NF ":" $1 ":" $NF }'
< a
< b;c
> 2:a:b
> 1:c:c

=== newlines inside a record with the default FS: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { RS = ";" } { print NF ":" $1 ":" $NF }'
< a
< b;c
> 2:a:b
> 1:c:c

=== split with the default and with a single-space separator: default mode
$ 'BEGIN { n = split("a\nb\tc  d\n", arr); print n, arr[1], arr[n]; n = split("\n x\ny \n", arr, " "); print n ":" arr[1] ":" arr[n] }'
> 3 a
> b d
>
> 3:
> :
>

=== split with the default and with a single-space separator: --posix
$ --posix 'BEGIN { n = split("a\nb\tc  d\n", arr); print n, arr[1], arr[n]; n = split("\n x\ny \n", arr, " "); print n ":" arr[1] ":" arr[n] }'
> 4 a d
> 2:x:y

=== split with the default and with a single-space separator: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { n = split("a\nb\tc  d\n", arr); print n, arr[1], arr[n]; n = split("\n x\ny \n", arr, " "); print n ":" arr[1] ":" arr[n] }'
> 4 a d
> 2:x:y

=== an assigned record and its rebuilding: default mode
$ 'BEGIN { $0 = "\n a\nb \n"; print NF; $1 = $1; print "[" $0 "]" }'
> 3
> [
>  a
> b 
> ]

=== an assigned record and its rebuilding: --posix
$ --posix 'BEGIN { $0 = "\n a\nb \n"; print NF; $1 = $1; print "[" $0 "]" }'
> 2
> [a b]

=== an assigned record and its rebuilding: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { $0 = "\n a\nb \n"; print NF; $1 = $1; print "[" $0 "]" }'
> 2
> [a b]

=== paragraph mode splits at newlines in both modes: default mode
$ 'BEGIN { RS = "" } { print NF ":" $1 ":" $NF }'
<  a b
< c 
< 
< d
> 3:a:c
> 1:d:d

=== paragraph mode splits at newlines in both modes: --posix
$ --posix 'BEGIN { RS = "" } { print NF ":" $1 ":" $NF }'
<  a b
< c 
< 
< d
> 3:a:c
> 1:d:d

=== paragraph mode splits at newlines in both modes: POSIXLY_CORRECT
env POSIXLY_CORRECT=1
$ 'BEGIN { RS = "" } { print NF ":" $1 ":" $NF }'
<  a b
< c 
< 
< d
> 3:a:c
> 1:d:d
