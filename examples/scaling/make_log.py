#!/usr/bin/env python3
"""Writes a made-up web server log to standard output, for trying the
scaling example:

    make_log.py [--records] COUNT [SEED] > big.log

Each of the COUNT requests is a line "client method path status bytes", or
with --records a record of four lines and a blank line, as records.awk
reads them.  The same COUNT and SEED always give the same requests."""

import random
import sys


def main():
    args = sys.argv[1:]
    records = args[:1] == ["--records"]
    if records:
        args = args[1:]
    count = int(args[0])
    rng = random.Random(int(args[1]) if len(args) > 1 else 1)
    # A few paths are much more popular than the rest, as in real logs.
    paths = ["/", "/index.html", "/about", "/feed.xml"] + ["/blog/%d" % i for i in range(200)]
    weights = [40, 25, 10, 8] + [1] * 200
    form = ("client %s\nrequest %s %s\nstatus %d\nbytes %d\n\n" if records
            else "%s %s %s %d %d\n")
    out = sys.stdout
    for path in rng.choices(paths, weights, k=count):
        client = "10.%d.%d.%d" % (rng.randrange(4), rng.randrange(256), rng.randrange(256))
        out.write(form % (client, rng.choice(("GET", "GET", "GET", "POST")), path,
                          rng.choice((200, 200, 200, 200, 304, 404, 500)),
                          rng.randrange(200, 50000)))


if __name__ == "__main__":
    main()
