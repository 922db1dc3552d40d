# Arrays too large for the first table sizes: every element is kept and
# found, and the iteration order follows the bucket schedule.  The order is
# pinned by a checksum over the visited subscripts, s = (31 s + k) mod
# 1000003, worked out from the hash, the sizes and the growth rule.

# ---- former bugs ----

=== past 720467 elements the table grows beyond 65497 buckets
$ 'BEGIN { for (i = 0; i < 800000; i++) a[i] = i; for (k in a) { n++; s = (s * 31 + k) % 1000003; t += a[k] }; print n, s, t; print (799999 in a), (800000 in a), a[654321] }'
> 800000 553274 319999600000
> 1 0 654321
