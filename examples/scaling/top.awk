# Prints the n lines "path requests bytes" with the most requests (10 unless
# -v n=... says otherwise), most first; equal counts in the order of the
# paths.  It reads totals, as combine.awk prints them: the top of each part
# of a log is not the top of the whole.

{
	requests[$1] = $2 + 0
	line[$1] = $0
}

END {
	if (n == "")
		n = 10
	for (i = 1; i <= n; i++) {
		best = ""
		for (path in requests)
			if (!(path in shown) && (best == "" ||
			    requests[path] > requests[best] ||
			    requests[path] == requests[best] && path < best))
				best = path
		if (best == "")
			break
		shown[best] = 1
		print line[best]
	}
}
