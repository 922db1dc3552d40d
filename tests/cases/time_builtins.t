# systime and strftime.  Every case that depends on the time zone sets TZ;
# the current time is checked only by range.

=== systime is a whole count of seconds of today
$ 'BEGIN { t = systime(); print (t % 1 == 0), (t > 1700000000), (t < 4102444800) }'
> 1 1 1

=== strftime without arguments formats the current time by the default format
env TZ=UTC
$ 'BEGIN { print (strftime() ~ /^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z][a-z] [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] UTC 2[0-9][0-9][0-9]$/) }'
> 1

=== strftime with one argument formats the current time
env TZ=UTC
$ 'BEGIN { y = strftime("%Y") + 0; s = strftime("%s") + 0; now = systime(); print (y >= 2024), (s >= now - 5 && s <= now + 5) }'
> 1 1

=== the epoch in UTC and in a zone west of it
env TZ=UTC
$ 'BEGIN { print strftime("%Y", 0); print strftime("%a %b %d %H:%M:%S %Z %Y", 86400 * 365) }'
> 1970
> Fri Jan 01 00:00:00 UTC 1971

=== the epoch is still 1969 five hours west
env TZ=EST5
$ 'BEGIN { print strftime("%Y-%m-%d %H:%M %Z", 0) }'
> 1969-12-31 19:00 EST

=== a time is truncated toward zero to whole seconds
env TZ=UTC
$ 'BEGIN { print strftime("%S", 59.9), strftime("%T", -0.5), strftime("%T", "3600") }'
> 59 00:00:00 01:00:00

=== a field as the time
env TZ=UTC
$ '{ print strftime("%F", $1) }'
< 86400
> 1970-01-02

=== the format ends at its first NUL byte
env TZ=UTC
$ 'BEGIN { print "[" strftime("%Y\0%m", 0) "]" }'
> [1970]

=== a time that cannot be broken down gives the empty string
env TZ=UTC
$ 'BEGIN { print "[" strftime("%Y", 1e300) "][" strftime("%Y", -1e300) "][" strftime("%Y", 2^62) "]" }'
> [][][]

=== a format that legitimately gives no text gives the empty string at once
env TZ=0
$ 'BEGIN { print "[" strftime("%Z", 0) "]" }'
> []

=== an empty format gives the empty string
env TZ=UTC
$ 'BEGIN { print "[" strftime("") "][" strftime("", 0) "]" }'
> [][]

=== an empty format draws a lint warning
env TZ=UTC
$ --lint 'BEGIN { x = strftime(""); print "[" x "]" }'
> []
! tern: cmd. line:1: warning: strftime() is a tern extension
! tern: cmd. line:1: warning: strftime called with empty format string

=== systime and strftime are not there in POSIX mode
$ --posix 'BEGIN { print strftime("%Y", 0) }'
! tern: cmd. line:1: fatal: function `strftime' not defined
? 2

# ---- former bugs ----

=== times after January 2038 are not cut to 32 bits
env TZ=UTC
$ 'BEGIN { print strftime("%Y", 4102444800); print strftime("%Y-%m-%d %H:%M:%S", 2^31); print strftime("%F %T %j", 1e10) }'
> 2100
> 2038-01-19 03:14:08
> 2286-11-20 17:46:40 324

=== times before 1901 are not cut to 32 bits
env TZ=UTC
$ 'BEGIN { print strftime("%Y-%m-%d %H:%M:%S", -2500000000); print strftime("%Y-%m-%d %H:%M:%S", -2^31 - 1) }'
> 1890-10-11 19:33:20
> 1901-12-13 20:45:51

=== a result longer than 100 bytes is returned whole
env TZ=UTC
$ 'BEGIN { f = "%Y-%m-%d %H:%M:%S|"; f = f f f f f f f f; print strftime(f, 0) }'
> 1970-01-01 00:00:00|1970-01-01 00:00:00|1970-01-01 00:00:00|1970-01-01 00:00:00|1970-01-01 00:00:00|1970-01-01 00:00:00|1970-01-01 00:00:00|1970-01-01 00:00:00|

=== a result of several kilobytes is returned whole
env TZ=UTC
$ 'BEGIN { f = "%Y"; e = "1970"; for (i = 0; i < 11; i++) { f = f f; e = e e }; print (strftime(f, 0) == e), (strftime(f "x", 0) == e "x") }'
> 1 1
