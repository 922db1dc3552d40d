#!/usr/bin/env python3
"""Write the seed corpora of fuzz/corpus/ from the case files: the programs
of tests/cases/*.t for the program target, the regular-expression
constants in them for the regex target, their printf formats for the
printf target, and one input per kind of RS for the records target.  Run
from the top directory; the files are named by content, so running it again
adds only what is new.
"""

import glob
import hashlib
import os
import re
import shlex

LIMIT = 60  # seeds per target: a small corpus, grown by fuzzing


def programs():
    found = []
    for path in sorted(glob.glob("tests/cases/*.t")):
        for line in open(path, encoding="latin-1"):
            if not line.startswith("$ "):
                continue
            try:
                words = shlex.split(line[2:])
            except ValueError:
                continue
            for w in words:
                if not w.startswith("-") and ("{" in w or "BEGIN" in w):
                    found.append(w)
                    break
    return found


def spread(items):
    """Up to LIMIT distinct items, taken evenly over the list."""
    items = list(dict.fromkeys(items))
    if len(items) <= LIMIT:
        return items
    step = len(items) / LIMIT
    return [items[int(i * step)] for i in range(LIMIT)]


def write(target, seeds):
    d = os.path.join("fuzz", "corpus", target)
    os.makedirs(d, exist_ok=True)
    for s in seeds:
        data = s if isinstance(s, bytes) else s.encode("latin-1")
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(d, name), "wb") as f:
            f.write(data)


def main():
    progs = programs()
    write("program", spread(progs))
    regexes = [m for p in progs for m in re.findall(r"/((?:[^/\\\n]|\\.)+)/", p)]
    write("regex", [bytes([i % 16]) + r.encode("latin-1") + b"\0" + b"abc xyz\nA1 ((b))"
                    for i, r in enumerate(spread(regexes))])
    formats = [m for p in progs for m in re.findall(r'printf\(?\s*"((?:[^"\\]|\\.)*)"', p)]
    write("printf", [bytes([i % 8]) + f.encode("latin-1") + b"\0" + b"42\0-3.5\0abc\0" + b"1e3"
                     for i, f in enumerate(spread(formats))])
    data = b"a b,c\n\nd\te;f\0g ab h\nabbb\n\n\nlast"
    write("records", [bytes([k, f, r]) + rs + fs + data
                      for k, f, r, rs, fs in [
                          (0, 0, 0, b"", b""), (1, 1, 3, b";\0", b",\0"), (2, 0, 1, b"", b""),
                          (3, 2, 7, b"", b""), (4, 3, 2, b"ab+\0", b"[ ,]\0"),
                          (4, 3, 5, b"\n*\0", b"b*\0"), (12, 1, 9, b"b*|c\0", b"x\0"),
                          (9, 0, 63, b"A\0", b""), (20, 0, 4, b"xy\0", b"")]])


if __name__ == "__main__":
    main()
