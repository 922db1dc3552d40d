# Program text: syntax errors and the other parse-time diagnostics.

=== syntax error in command-line text
$ 'BEGIN { x = }'
! tern: cmd. line:1: BEGIN { x = }
! tern: cmd. line:1:             ^ parse error
? 2

=== syntax error in a program file names the file and its line
file prog.awk
| BEGIN {
| 	x = 1 )
| }
$ -f prog.awk
! tern: prog.awk:2: 	x = 1 )
! tern: prog.awk:2: 	      ^ parse error
? 2

=== an error on a newline shows the line it ends
file prog.awk
| { x }
| { z =
| }
$ -f prog.awk
! tern: prog.awk:3: { z =
! tern: prog.awk:3:      ^ unexpected newline
? 2

=== error after the end of the text
$ 'BEGIN {'
! tern: cmd. line:2: (END OF FILE)
! tern: cmd. line:2: parse error
? 2

=== invalid character
$ '{ x = 1 @ 2 }'
! tern: cmd. line:1: { x = 1 @ 2 }
! tern: cmd. line:1:         ^ Invalid char '@' in expression
!
? 2

=== unterminated string at the end of a file without newline
file prog.awk
|% BEGIN { x = "abc
$ -f prog.awk
! tern: prog.awk:1: BEGIN { x = 
! tern: prog.awk:1:             ^ unterminated string
? 2

=== missing program file
$ -f nosuch.awk
! tern: fatal: can't open source file "nosuch.awk" for reading (No such file or directory)
? 2

=== BEGIN on its own line has no action
file prog.awk
| BEGIN
| { print 1 }
$ -f prog.awk
! tern: prog.awk:2: warning: BEGIN blocks must have an action part
? 1

=== wrong number of arguments for a built-in
$ '{ print substr(s) }'
! tern: cmd. line:1: fatal: substr() cannot have 1 argument 
? 2

=== every argument is counted
$ '{ print substr(1,2,3,4,5,6) }'
! tern: cmd. line:1: fatal: substr() cannot have 6 arguments
? 2

=== function defined twice
file prog.awk
| function f() { }
| function f() { }
$ -f prog.awk
! tern: prog.awk:3: fatal: function name `f' previously defined
? 2

=== a variable and a function of the same name
$ 'BEGIN { f = 1 } function f() { }'
! tern: cmd. line:2: fatal: function name `f' previously defined
? 2

=== duplicate parameters report every pair
$ 'function f(a, a, a) { }'
! tern: cmd. line:1: error: function `f': parameter #2, `a', duplicates parameter #1
! tern: cmd. line:1: error: function `f': parameter #3, `a', duplicates parameter #1
! tern: cmd. line:1: error: function `f': parameter #3, `a', duplicates parameter #2
? 1

=== a built-in cannot be redefined
$ 'function split(a) { }'
! tern: cmd. line:1: function split(a) { }
! tern: cmd. line:1:          ^ split() is a built-in function, it cannot be redefined
? 2

=== the function's own name is not a variable of its body
$ 'function f(a) { return f + a }'
! tern: cmd. line:1: fatal: function `f': can't use function name as variable or array
? 2

=== next in BEGIN
$ 'BEGIN { next }'
! tern: cmd. line:1: BEGIN { next }
! tern: cmd. line:1:              ^ `next' used in BEGIN or END action
? 2

=== nextfile in END is counted and parsing goes on
$ 'END { nextfile } BEGIN { next 1 }'
! tern: cmd. line:1: error: `nextfile' used in BEGIN or END action
! tern: cmd. line:1: error: illegal expression after `next'
? 1

=== return outside a function
$ '{ return 1 }'
! tern: cmd. line:1: { return 1 }
! tern: cmd. line:1:   ^ `return' used outside function context
? 2

=== delete of a whole array in compatibility mode
$ --traditional '{ delete a }'
! tern: cmd. line:1: error: `delete array' is a tern extension
? 1

=== ** is not an operator in posix mode
$ --posix 'BEGIN { x**2 }'
! tern: cmd. line:1: BEGIN { x**2 }
! tern: cmd. line:1:           ^ parse error
? 2

=== /= after a name, not after a comma
$ '{ print a, /=x/ }'
! tern: cmd. line:1: { print a, /=x/ }
! tern: cmd. line:1:            ^ parse error
? 2

=== comparisons do not chain
$ 'BEGIN { a < b < c }'
! tern: cmd. line:1: BEGIN { a < b < c }
! tern: cmd. line:1:               ^ parse error
? 2

=== an unparenthesised print list takes no <
$ 'BEGIN { print 1 < 2 }'
! tern: cmd. line:1: BEGIN { print 1 < 2 }
! tern: cmd. line:1:                 ^ parse error
? 2

=== lint: functions called but not defined and defined but not called, in bucket order
$ --lint 'function h() { } function k() { g() } BEGIN { }'
! tern: cmd. line:2: warning: function `g' called but never defined
! tern: cmd. line:2: warning: function `h' defined but never called
! tern: cmd. line:2: warning: function `k' defined but never called
