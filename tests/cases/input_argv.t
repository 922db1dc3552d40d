# Main input: walking ARGV, assignment operands, standard input, ARGC,
# nextfile, the record counters and the messages about input files.

=== FNR restarts with each file, NR goes on
file a
| a1
| a2
file b
| b1
$ '{ print FILENAME, FNR, NR, $0 }' a b
> a 1 1 a1
> a 2 2 a2
> b 1 3 b1

=== assignments before, between and after files
file a
| 1
file b
| 2
$ '{ print x, $0 } END { print x }' x=A a x=B b x=C
> A 1
> B 2
> C

=== no operands: standard input named -
$ '{ print FILENAME ":" $0 } END { print ARGIND }'
< x
< y
> -:x
> -:y
> 0

=== only assignments: made in order, then standard input
$ '{ print v, ARGIND, $0 }' v=1 v=2
< in
> 2 2 in

=== - reads standard input at its place among the files
file a
| A
$ '{ print FILENAME, $0 }' a - a
< S
> a A
> - S
> a A

=== emptied and deleted operands are skipped and come back empty
file b
| B
$ 'BEGIN { ARGV[1] = ""; delete ARGV[2] } { print FILENAME, $0 } END { print (1 in ARGV), (2 in ARGV), (ARGV[2] == "") }' nosuch nosuch2 b
> b B
> 1 1 1

=== ARGC set to 1 in BEGIN reads standard input
$ 'BEGIN { ARGC = 1 } { print FILENAME, $0 }' nosuch
< s
> - s

=== a file added to ARGV in a rule is read
file a
| A
file b
| B
$ 'NR == 1 { ARGV[ARGC++] = "b" } { print FILENAME, $0 }' a
> a A
> b B

=== ARGIND follows the operand being read
file a
| A
$ '{ print ARGIND, $0 }' v=1 a a
> 2 A
> 3 A

=== ARGIND is never set in traditional mode
file a
| A
$ --traditional '{ print ARGIND, $0 } END { print ARGIND }' v=1 a
> 0 A
> 0

=== a missing file is fatal after the earlier files were read
file a
| A
$ '{ print }' a nosuch a
> A
! tern: cmd. line:1: (FILENAME=a FNR=1) fatal: cannot open file `nosuch' for reading (No such file or directory)
? 2

=== a directory operand is fatal
$ 'BEGIN { x = 1 } { print }' .
! tern: cmd. line:1: fatal: file `.' is a directory
? 2

=== nextfile skips the rest of the file
file a
| a1
| a2
| a3
file b
| b1
| b2
$ 'FNR == 2 { nextfile } { print FILENAME, FNR, NR, $0 }' a b
> a 1 1 a1
> b 1 3 b1

=== nextfile inside a function, as a statement and inside an expression
file a
| a1
| a2
file b
| b1
| b2
$ 'function skip(loc) { loc[1]; nextfile } { print $0 } FNR == 1 { if (FILENAME == "a") skip(); else x = skip() "y"; print "no" } END { print NR, FNR, x }' a b
> a1
> b1
> 2 1 

=== assigning NR and FNR: counting goes on from the value
$ 'NR == 2 { NR = 10; FNR = 0 } { print NR, FNR, $0 }'
< a
< b
< c
> 1 1 a
> 10 0 b
> 11 1 c

=== NR assigned 0 makes the next record 1
$ '{ print NR; NR = 0 }'
< a
< b
> 1
> 1

=== exit stops the input, END still runs and sees the last record
$ '{ print } NR == 1 { exit } END { print "end", NR, $0 }'
< a
< b
> a
> end 1 a

=== END only: the input is still read
$ 'END { print NR, $0 }'
< a
< b
> 2 b

=== messages name the input file and record
file a
| 1
file b
| 1
| 0
$ '{ print 1 / $1 }' a b
> 1
> 1
! tern: cmd. line:1: (FILENAME=b FNR=2) fatal: division by zero attempted
? 2

=== a message in BEGIN names no input, in END the last record
file a
| x
$ -v n=0 'BEGIN { print "begin" } END { print n / n }' a
> begin
! tern: cmd. line:1: (FILENAME=a FNR=1) fatal: division by zero attempted
? 2
