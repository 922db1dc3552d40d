# map.awk for a log whose requests are records of several lines, with a
# blank line after each:
#
#     client 10.0.3.17
#     request GET /index.html
#     status 200
#     bytes 5120
#
# RS = "" reads each such paragraph as one record; its fields are the words
# of all its lines, so $5 is the path and $9 the bytes.  The output is that
# of map.awk: path requests bytes.

BEGIN { RS = "" }

{
	requests[$5]++
	bytes[$5] += $9
}

END {
	for (path in requests)
		print path, requests[path], bytes[path]
}
