#!/usr/bin/env -S tern -f
# Adds up one column of its input and prints the total:
#
#     total.awk COLUMN [FILE ...]
#
# The first line makes the file a command once it is executable: the system
# runs `tern -f total.awk COLUMN FILE ...`, so the script's own arguments
# arrive in ARGV.  The column number is taken out of ARGV, which leaves only
# the files (or none: then standard input) to be read.  An argument that
# tern would take for one of its own options, such as -v, needs a -- before
# it.

BEGIN {
	if (ARGC < 2 || ARGV[1] !~ /^[0-9]+$/) {
		print "usage: total.awk COLUMN [FILE ...]" > "/dev/stderr"
		bad_usage = 1
		exit 2
	}
	column = ARGV[1]
	ARGV[1] = ""
}

{ total += $column }

END {
	if (!bad_usage)
		print total + 0
}
