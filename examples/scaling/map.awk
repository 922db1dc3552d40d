# Counts the requests and adds up the bytes sent per path of a web server
# log whose lines read
#
#     client method path status bytes
#
# and prints one line per path: path requests bytes.  The output has the
# form of the totals themselves, so the results of many copies of this
# program, each run on one part of the log, add up with combine.awk.

{
	requests[$3]++
	bytes[$3] += $5
}

END {
	for (path in requests)
		print path, requests[path], bytes[path]
}
