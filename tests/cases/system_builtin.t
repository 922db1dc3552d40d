# system(): the command's status as the result, and output order around it.

=== the result is the command's exit status
$ 'BEGIN { print system("exit 3"), system("true"), system("exit 255"), system("exit 256") }'
> 3 0 255 0

=== a command the shell cannot find gives the shell's 127
$ 'BEGIN { print system("no-such-command-here 2>/dev/null") }'
> 127

=== the empty command runs nothing and gives 0
$ 'BEGIN { print system(""); print system(x) }'
> 0
> 0

=== the command is the argument's text, numbers converted
$ 'BEGIN { print system(1 == 1 ? "exit " 2 + 2 : "") }'
> 4

=== the command sees the process's standard input and output
$ 'BEGIN { system("cat") ; print "done" }'
< from the input
> from the input
> done

=== output printed before system comes ahead of the command's output, on a pipe
$ 'BEGIN { print "before"; printf "partial "; system("echo during"); print "after" }'
> before
> partial during
> after

=== output printed before system comes ahead of the command's output, in a file
file order.awk
| BEGIN { print "before"; system("echo during"); print "after" }
$ 'BEGIN { system("\"/proc/$PPID/exe\" -f order.awk > out; cat out") }'
> before
> during
> after

=== rules for every record keep their order with system in between
$ '{ print "record " NR; system("echo command " NR) }'
< a
< b
> record 1
> command 1
> record 2
> command 2

# ---- former bugs ----

=== a command ended by a signal gives 256 plus the signal number, not success
$ 'BEGIN { print system("kill -9 $$"), system("kill -TERM $$"), system("exit 9") }'
> 265 271 9
