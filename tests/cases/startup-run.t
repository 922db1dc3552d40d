# Start-up around a running program: ARGV and ARGC, -f and --source in
# order, -v and -F before the program, the built-in variables, ENVIRON,
# the run sequence and the exit status.

=== ARGV and ARGC; an unknown option after -f is an operand
file prog.awk
| BEGIN { for (i = 0; i < ARGC; i++) print i, ARGV[i]; print ARGC }
$ -f prog.awk -x data
> 0 tern
> 1 -x
> 2 data
> 3

=== -f with a blank argument takes the next one
file prog.awk
| BEGIN { print "from prog.awk" }
$ -f " " prog.awk
> from prog.awk

=== program sources are read in command-line order
file a.awk
| BEGIN { printf "a" }
$ --source 'BEGIN { printf "s" }' -f a.awk -W 'source=BEGIN { print "w" }'
> saw

=== -v assigns before BEGIN, with escapes, as a number when it looks like one
$ -v 'x=a\tb' -v y=010 'BEGIN { print x; print (y == 10), y }'
> a	b
> 1 010

=== -v FS runs the hook of FS
< a:b:c
$ -v FS=: '{ print $2 }'
> b

=== -F t: a tab only in compatibility mode, and only if it came first
< atb	c
$ --traditional -F t '{ print $1 }'
> atb

=== -F t without compatibility mode is the letter t
< atb	c
$ -F t '{ print $1 }'
> a

=== -F t before --traditional is still the letter t
< atb	c
$ -F t --traditional '{ print $1 }'
> a

=== -F with an escape
< x	y
$ -F '\t' '{ print $2 }'
> y

=== built-in variables start with their values
$ 'BEGIN { printf "[%s][%s][%s][%d][%d][%s]\n", FS, CONVFMT, OFMT, NF, NR, FILENAME; print (SUBSEP == "\034"), RS == "\n", OFS ORS "|" }'
> [ ][%.6g][%.6g][0][0][]
>% 1 1  \n|\n

=== built-in variables can never become arrays
$ 'BEGIN { SUBSEP[1] = 1 }'
! tern: cmd. line:1: fatal: attempt to use scalar as array
? 2

=== ENVIRON holds the environment
env GREETING=hello there
$ 'BEGIN { print ENVIRON["GREETING"]; print (ENVIRON["AWKPATH"] ~ /^\.:\/.*\/share\/tern$/) }'
> hello there
> 1

=== ENVIRON keeps an AWKPATH of the environment
env AWKPATH=/lib/x
$ 'BEGIN { print ENVIRON["AWKPATH"] }'
> /lib/x

=== exit in BEGIN skips the input and still runs END
< not read
$ 'BEGIN { exit 3 } { print "rule" } END { print "end", NR }'
> end 0
? 3

=== a program with only END rules reads the input first
< one
< two
$ 'END { print NR, $0 }'
> 2 two

=== --posix overrides --traditional, and the program runs
$ --posix --traditional 'BEGIN { print "ran" }'
> ran
! tern: warning: --posix overrides --traditional

=== lint: a program text without rules
$ --lint '# nothing'
! tern: cmd. line:2: warning: no program

=== -v sets special variables through their hooks
< a,b
$ -v FS=, -v OFS=- -v NR=5 '{ $1 = $1; print; print NR }'
> a-b
> 6

=== operands among the files are assignments too
file data
| one
$ '{ print x, $0 } END { print x }' x=1 data x=2
> 1 one
> 2

=== an operand assignment to an array is fatal
$ '{ }' ARGV=1
! tern: cmd. line:2: fatal: attempt to use array `ARGV' in a scalar context
? 2

=== an operand assignment with an invalid name is fatal
$ '{ }' 1x=1
! tern: cmd. line:2: fatal: illegal name `1x' in variable assignment
? 2

=== ARGV elements compare as numbers when they look like one
$ 'BEGIN { print (ARGV[1] == 10), (ARGV[2] == 10) }' 010 1e1x
> 1 0

=== messages name the program line and, while records are read, the record
file data
| a
| b
$ 'NR == 2 { x = 1 / 0 }' data
! tern: cmd. line:1: (FILENAME=data FNR=2) fatal: division by zero attempted
? 2

=== a message in a program file names the file
file prog.awk
| BEGIN {
|   x = 1
|   y = x / 0
| }
$ -f prog.awk
! tern: prog.awk:3: fatal: division by zero attempted
? 2

=== a message in END carries the last record
< a
< b
$ 'END { x = 1 / 0 }'
! tern: cmd. line:1: (FILENAME=- FNR=2) fatal: division by zero attempted
? 2

=== errors counted while parsing end the run with status 1
$ 'function f(a, a) { } BEGIN { print "not run" }'
! tern: cmd. line:1: error: function `f': parameter #2, `a', duplicates parameter #1
? 1

=== extensions are on by default
$ 'BEGIN { IGNORECASE = 1; print ("A" ~ /a/) }'
> 1

=== POSIXLY_CORRECT turns on posix mode, and with it compatibility mode
env POSIXLY_CORRECT=1
$ 'BEGIN { IGNORECASE = 1; print ("A" ~ /a/) }'
> 0
! tern: cmd. line:1: warning: IGNORECASE not supported in compatibility mode

=== -W posix with -W traditional draws the override warning
$ -W posix,traditional 'BEGIN { }'
! tern: warning: --posix overrides --traditional

# Former bugs

=== -W posix turns on compatibility mode without an override warning
$ -W posix 'BEGIN { IGNORECASE = 1; print ("A" ~ /a/) }'
> 0
! tern: cmd. line:1: warning: IGNORECASE not supported in compatibility mode
