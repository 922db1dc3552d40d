# The arithmetic built-ins, rand and srand.

# ---- arithmetic ----

=== exp out of range warns, showing the argument, and gives infinity
$ 'BEGIN { print exp(1000); print exp(0), exp(1) }'
> inf
> 1 2.71828
! tern: cmd. line:1: warning: exp argument 1000 is out of range

=== exp of a large negative number underflows to 0, with the same warning
$ 'BEGIN { print exp(-1000) }'
> 0
! tern: cmd. line:1: warning: exp argument -1000 is out of range

=== log of a negative number warns and gives NaN; log of 0 is minus infinity silently
$ 'BEGIN { print log(-1); print log(0), log(1), log(exp(2)) }'
> -nan
> -inf 0 2
! tern: cmd. line:1: warning: log called with negative argument -1

=== log and sqrt of NaN give NaN without a warning
$ 'BEGIN { n = log(-1); print log(n), sqrt(n) }'
> -nan -nan
! tern: cmd. line:1: warning: log called with negative argument -1

=== sqrt of a negative number warns and gives NaN
$ 'BEGIN { print sqrt(-4); print sqrt(16), sqrt(2), sqrt(0) }'
> -nan
> 4 1.41421 0
! tern: cmd. line:1: warning: sqrt called with negative argument -4

=== the warnings come whether or not lint is on, and the run goes on
$ 'BEGIN { x = exp(710) + sqrt(-1); print "still here" }'
> still here
! tern: cmd. line:1: warning: exp argument 710 is out of range
! tern: cmd. line:1: warning: sqrt called with negative argument -1

=== sin and cos, of numbers and of text
$ 'BEGIN { print sin(0), cos(0), sin("x"), cos("0"); printf "%.6f %.6f\n", sin(1), cos(1) }'
> 0 1 0 1
> 0.841471 0.540302

=== atan2 takes the ordinate first
$ 'BEGIN { print atan2(0, -1), atan2(1, 0), atan2(0, 1), atan2(-1, 0), atan2(1, 1) * 4 }'
> 3.14159 1.5708 0 -1.5708 3.14159

=== atan2 uses the first argument's value from before the second is evaluated
$ 'BEGIN { x = 2 - 1; print atan2(x, x = 1 + 4) }'
> 0.197396

=== the arithmetic built-ins take fields that look numeric as numbers
$ '{ print exp($1), log($2), sqrt($3), atan2($4, $5) }'
< 0 1 9 0 -1
> 1 0 3 3.14159

# ---- rand and srand ----

=== the first numbers of a run without srand are those of seed 1
$ 'BEGIN { for (i = 0; i < 3; i++) printf "%d ", rand() * 2147483648; print ""; print (rand() < 1) }'
> 1046848476 153675469 8489329 
> 1

=== rand prints as a fraction of 2^31
$ 'BEGIN { print rand(), rand(), rand() }'
> 0.487477 0.0715607 0.00395315

=== srand(1) starts the same sequence again
$ 'BEGIN { a = rand(); b = rand(); srand(1); print (rand() == a), (rand() == b) }'
> 1 1

=== the sequence after a seed is the same on every run and machine
$ 'BEGIN { srand(5); for (i = 0; i < 3; i++) printf "%d ", rand() * 2147483648; print "" }'
> 1314774596 960888781 893733245 

=== srand returns the seed it replaces, 1 at first
$ 'BEGIN { print srand(5), srand(3.9), srand(-1), srand(7), srand() }'
> 1 5 3 -1 7

=== srand truncates toward zero; -1 seeds as 4294967295
$ 'BEGIN { srand(-1); a = rand(); srand(4294967295); print (rand() == a); srand(7.99); b = rand(); srand(7); print (rand() == b); srand(-1); printf "%d\n", rand() * 2147483648 }'
> 1
> 1
> 1986627240

=== a seed beyond 32 bits counts modulo 2^32
$ 'BEGIN { srand(4294967296 + 7); x = srand(); srand(7); print x, (rand() == 374995832 / 2147483648) }'
> 7 1

=== srand before any rand seeds the first numbers
$ 'BEGIN { srand(7); print rand() * 2147483648 == 374995832 }'
> 1

=== srand without an argument seeds with the time of day, returned by the next srand
$ 'BEGIN { srand(); t = srand(); now = systime(); print (t <= now && t >= now - 5) }'
> 1

=== the rand table survives srand without an argument between seeded draws
$ 'BEGIN { srand(5); a = rand(); srand(); srand(5); print (rand() == a) }'
> 1
