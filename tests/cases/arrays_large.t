# Arrays too large for the first table sizes: every element is kept and
# found, and the iteration order follows the bucket schedule.  The order is
# pinned by a checksum over the visited subscripts, s = (31 s + k) mod
# 1000003, worked out from the hash, the sizes and the growth rule.

=== growth, deletion and reinsertion keep the order of chains
$ 'BEGIN { for (i = 0; i < 5000; i++) a[i] = i; for (i = 0; i < 5000; i += 3) delete a[i]; for (i = 0; i < 5000; i += 7) a[i] = -i; for (i = 0; i < 300; i++) a[i "x"] = i; delete a[4998]; delete a["7x"]; for (k in a) { n++; s = (s * 31 + (k ~ /x/ ? 7000 + k : k)) % 1000003; t += a[k] }; print n, s, t }'
> 3870 634074 5405199

=== a loop keeps the subscripts it visits when the body deletes their elements
$ 'BEGIN { for (i = 0; i < 2000; i++) a[i] = i; for (k in a) { delete a[k]; s += k; a[k "x"] = 1 } for (k in a) n++; print s, n; for (k in a) { delete a; t += k } print t }'
> 1999000 2000
> 1999000

# ---- former bugs ----

=== past 720467 elements the table grows beyond 65497 buckets
$ 'BEGIN { for (i = 0; i < 800000; i++) a[i] = i; for (k in a) { n++; s = (s * 31 + k) % 1000003; t += a[k] }; print n, s, t; print (799999 in a), (800000 in a), a[654321] }'
> 800000 553274 319999600000
> 1 0 654321

# ---- numeric subscripts ----

=== integral numbers name the element of their integer text, in every array operation
$ 'BEGIN { CONVFMT = "%.2g"; x = 2^53; a[x] = "big"; y = -0; a[y] = "zero"; n = -12345678901; a[n] = "neg"; a[0.5] = "half"; for (k in a) print k, a[k]; print ("9007199254740992" in a), (0 in a), ("-0" in a), ((n "") in a), (-12345678901 in a), ("0.5" in a); delete a[-0]; delete a[2^53]; for (k in a) print k }'
> 0.5 half
> 9007199254740992 big
> 0 zero
> -12345678901 neg
> 1 1 0 1 1 1
> 0.5
> -12345678901

=== the digits of an integral subscript are those of its string conversion
$ 'BEGIN { for (i = -1000; i <= 1000; i++) a[i] = 1; for (p = 10; p <= 1e18; p *= 10) { a[p - 1] = 1; a[p] = 1; a[p + 1] = 1; a[-p] = 1 } for (k in a) n++; for (i = -1000; i <= 1000; i++) if (!((i "") in a)) bad = bad " " i; for (p = 10; p <= 1e18; p *= 10) if (!(((p - 1) "") in a) || !((p "") in a) || !(((p + 1) "") in a) || !((-p "") in a)) bad = bad " " p; print n, "[" bad "]" }'
> 2056 []
