# The parse-time argument count of built-ins counts every argument.

=== an extra argument of gensub is an error, not dropped
$ '{ print gensub(/a/, "b", "g", $0, 5) }'
! tern: cmd. line:1: fatal: gensub() cannot have 5 arguments
? 2

=== a long argument list reports its full count
$ 'BEGIN { x = index(1, 2, 3, 4, 5, 6, 7, 8, 9, 10) }'
! tern: cmd. line:1: fatal: index() cannot have 10 arguments
? 2

=== eight arguments are past every mask
$ 'BEGIN { x = strftime(1, 2, 3, 4, 5, 6, 7, 8) }'
! tern: cmd. line:1: fatal: strftime() cannot have 8 arguments
? 2

=== the largest allowed count still passes the check
$ 'BEGIN { print split("a:b", parts, ":"), parts[2] }'
> 2 b
