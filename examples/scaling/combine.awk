# Adds up the lines "path requests bytes" that copies of map.awk printed for
# parts of a log, and prints the totals in the same form.  A path may come
# from any number of parts, in any order.

{
	requests[$1] += $2
	bytes[$1] += $3
}

END {
	for (path in requests)
		print path, requests[path], bytes[path]
}
