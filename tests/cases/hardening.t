# Hostile input: separators that match nothing or the empty text, record
# counters at the ends of their range, parameter lists checked for
# repeats.  Cases whose input is generated (deep patterns, long chains,
# thousands of parameters, memory limits) are in tests/hardening_test.py.

=== RS of one NUL byte separates records at NUL bytes; newline is data
$ 'BEGIN { RS = "\0" } { print NR ": " $0 " NF=" NF " RT=" (RT == "\0") }'
<% a b\0c\nd\0e
> 1: a b NF=2 RT=1
> 2: c
> d NF=1 RT=1
> 3: e NF=1 RT=0

=== RS of one NUL byte in traditional mode: the first byte of a longer RS
$ --traditional 'BEGIN { RS = "\0x" } { print NR ": " $0 }'
<% a\0b
> 1: a
> 2: b

=== only the empty RS is paragraph mode
$ 'BEGIN { RS = "" } { print NR ": " $0 }'
<% a\0b\n\n\nc\n
>% 1: a\x00b\n2: c\n

=== a pattern RS whose leftmost match is empty ends records at the first non-empty one
$ 'BEGIN { RS = "\n*" } { print NR ": " $0 " RT=" length(RT) }'
<% a\nb\n\nc
> 1: a RT=1
> 2: b RT=2
> 3: c RT=0

=== an empty match is skipped, a match right after it is taken whole
$ 'BEGIN { RS = "b*|c" } { print NR ": [" $0 "] RT=" RT }'
<% abbcd
> 1: [a] RT=bb
> 2: [] RT=c
> 3: [d] RT=

=== a pattern RS that matches only the empty text leaves the input one record
$ 'BEGIN { RS = "x*" } { print NR ": " $0 }'
<% ab\ncd
> 1: ab
> cd

=== getline var with a pattern RS whose leftmost match is empty
$ 'BEGIN { RS = "z*;"; while ((getline line < "f") > 0) print "[" line "]" }'
file f
| a;bzz;c
> [a]
> [b]
> [c
> ]

=== NR assigned beyond the counter's range stays at its largest value
$ '{ NR = 2^63 } END { print NR, (NR > 9.2e18) }'
< a
< b
> 9.22337e+18 1

=== FNR assigned a huge value, then more records and a plain getline
$ 'NR == 1 { FNR = 1e300; getline; print FNR } END { print FNR }'
< a
< b
< c
> 9.22337e+18
> 9.22337e+18

=== every repeat of a parameter name is reported, by later then earlier position
$ 'function f(a, b, a, c, a, b) { } BEGIN { }'
! tern: cmd. line:1: error: function `f': parameter #3, `a', duplicates parameter #1
! tern: cmd. line:1: error: function `f': parameter #5, `a', duplicates parameter #1
! tern: cmd. line:1: error: function `f': parameter #5, `a', duplicates parameter #3
! tern: cmd. line:1: error: function `f': parameter #6, `b', duplicates parameter #2
? 1

=== empty alternatives in a repeated group: sub, gsub, match, FS and RS find the match without the group walk that never ends
$ '{ s = $0; n = gsub(/((a||b)|)*/, "<&>", s); t = $0; sub(/((a||b)|)+/, "[&]", t); print n, s, t, match($0, /x((a||b)|)*/), RSTART, RLENGTH }'
< b
< xb
> 1 <b> [b] 0 0 -1
> 2 <>x<b> []xb 1 1 2

=== the same pattern as FS and RS
$ 'BEGIN { FS = "((a||b)|)+"; RS = "x((a||b)|)+" } { print NR ": " $1 "," $2 " RT=" RT }'
<% cbcxbd
> 1: c,c RT=xb
> 2: d, RT=
