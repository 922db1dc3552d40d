#!/usr/bin/env python3
"""Hostile inputs too large to write into a case file, generated here: each
must end in its message and exit status, or in the right result, never in
a signal.

  - patterns nested or chained beyond what the regex library can take, as a
    constant, a dynamic pattern, FS, RS and split's separator;
  - chains of && and || of a million and a half operands;
  - a function of 40000 parameters, declared and called;
  - a pattern RS over a pipe, with records far longer than one read;
  - patterns whose compiled form grows beyond the memory budget (skipped
    in sanitizer builds, like the next);
  - printf and CONVFMT with a precision whose formatting needs more memory
    than the process may have (skipped in sanitizer builds, whose shadow
    memory does not fit under an address-space limit).

With TERN_HUGE_TESTS=1 in the environment it also reads a record of
1.5 GiB through a pipe (about 4 GB of memory and half a minute).
"""

import argparse
import os
import random
import re
import resource
import subprocess
import sys
import tempfile

failures = []


def check(what, ok, detail=""):
    if not ok:
        failures.append(what + (": " + detail if detail else ""))


def run(tern, args, stdin=b"", limit=None, cwd=None, stack=None):
    def prepare():
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        if stack is not None:
            resource.setrlimit(resource.RLIMIT_STACK, (stack, stack))
    return subprocess.run([tern] + args, input=stdin, capture_output=True, cwd=cwd,
                          preexec_fn=prepare, env={"LC_ALL": "C", "PATH": "/usr/bin:/bin"})


def sanitized(tern):
    with open(tern, "rb") as f:
        return b"__asan_init" in f.read()


def short(b):
    return b[:200].decode("latin-1") + ("..." if len(b) > 200 else "")


def expect_fatal(what, result, text):
    """Status 2, nothing on standard output, and the fatal message whose
    text after "fatal: " is exactly text."""
    err = result.stderr
    check(what + ": exit status", result.returncode == 2, "got %d" % result.returncode)
    check(what + ": stdout", result.stdout == b"", short(result.stdout))
    check(what + ": message", err.startswith(b"tern: ") and err.endswith(b"fatal: " + text + b"\n"),
          short(err))


def deep_patterns(tern, work):
    deep = b"(" * 100000 + b"a" + b")" * 100000
    too_big = b"Regular expression too big: /" + deep + b"/"
    prog = os.path.join(work, "const.awk")
    with open(prog, "wb") as f:
        f.write(b"$0 ~ /" + deep + b"/ { print }\n")
    expect_fatal("constant", run(tern, ["-f", prog], b"a\n"), too_big)
    expect_fatal("dynamic", run(tern, ['{ print ("a" ~ $0) }'], deep + b"\n"), too_big)
    expect_fatal("FS", run(tern, ['NR == 1 { FS = $0; next } { print $1 }'], deep + b"\nxay\n"), too_big)
    expect_fatal("RS", run(tern, ['NR == 1 { RS = $0; next } { print }'], deep + b"\nxay\n"), too_big)
    expect_fatal("split", run(tern, ['{ n = split("xay", parts, $0); print n }'], deep + b"\n"), too_big)
    # chains without nesting: repetitions and alternatives
    stars = b"a" + b"*" * 100000
    expect_fatal("repetitions", run(tern, ['{ print ("a" ~ $0) }'], stars + b"\n"),
                 b"Regular expression too big: /" + stars + b"/")
    alts = b"|".join([b"a"] * 200000)
    expect_fatal("alternatives", run(tern, ['{ print ("a" ~ $0) }'], alts + b"\n"),
                 b"Regular expression too big: /" + alts + b"/")
    # what stays within reach still works: 2000 alternatives, 300 groups
    words = b"|".join(b"w%d" % i for i in range(2000))
    r = run(tern, ['NR == 1 { re = $0; next } { print ($0 ~ re) }'], words + b"\nw1999\nx\n")
    check("2000 alternatives", r.stdout == b"1\n0\n" and r.returncode == 0, short(r.stderr))
    groups = b"(" * 300 + b"a" + b")" * 300
    r = run(tern, ['NR == 1 { re = $0; next } { print ($0 ~ re) }'], groups + b"\na\nb\n")
    check("300 groups", r.stdout == b"1\n0\n" and r.returncode == 0, short(r.stderr))


def pattern_memory(tern):
    """Stacked repetitions and long runs of anchors make the library's
    memory explode; under the budget it reports running out instead."""
    if sanitized(tern):
        return
    for pattern in (b"x{1,32767}", b"a" + b"^" * 3000):
        r = run(tern, ["--re-interval", '{ print ("x" ~ $0) }'], pattern + b"\n", limit=6 << 30)
        expect_fatal("budget for " + short(pattern[:8]), r, b"Memory exhausted: /" + pattern + b"/")


def pattern_expansion(tern):
    """Repetitions the library expands into copies of their operand, stacked
    or nested until the copies multiply, are refused at once; patterns
    whose copies stay few still work."""
    nested = b"(" * 40 + b"x" + b")+" * 40
    for pattern in (b"x" + b"+" * 80, nested, b"(x{1,100}){1,100}{1,100}", b"((x+){2})+{40}{40}"):
        r = run(tern, ["--re-interval", '{ print ("x" ~ $0) }'], pattern + b"\n")
        expect_fatal("expansion of " + short(pattern[:12]), r,
                     b"Regular expression too big: /" + pattern + b"/")
    for pattern in (b"^(x{1,100}){1,100}$", b"^" + b"(" * 10 + b"x" + b")+" * 10 + b"$", b"^x++$"):
        r = run(tern, ["--re-interval", '{ print ("xxx" ~ $0) }'], pattern + b"\n")
        check("expansion of " + short(pattern[:12]) + " allowed", r.stdout == b"1\n" and r.returncode == 0,
              short(r.stderr))


def container_memory(tern):
    """A container that cannot grow (here the field table of a CSV record
    of ten million empty fields) ends with the message of every other
    allocation, not an abort."""
    if sanitized(tern):
        return
    r = run(tern, ["--csv", "{ print NF }"], b"," * 10000000 + b"\n", limit=200 << 20)
    check("container memory: exit status", r.returncode == 2, "got %d" % r.returncode)
    check("container memory: message",
          r.stderr.endswith(b"fatal: operator new: container: can't allocate memory (Cannot allocate memory)\n"),
          short(r.stderr))


def logic_chains(tern, work):
    for op, operand, what in ((b" && ", b"1", "&&"), (b" || ", b"0", "||")):
        prog = os.path.join(work, "chain.awk")
        with open(prog, "wb") as f:
            f.write(b"BEGIN { x = " + op.join([operand] * 1500000) + b"; print x }\n")
        # A hard stack limit of 8 MiB, which tern cannot raise: how many
        # levels fit in more depends on the compiler's frame sizes.
        r = run(tern, ["-f", prog], stack=8 << 20)
        check(what + " chain: exit status", r.returncode == 2, "got %d" % r.returncode)
        check(what + " chain: message",
              r.stderr == b"tern: " + prog.encode() + b":1: fatal: expression nesting too deep\n",
              short(r.stderr))
    r = run(tern, ["BEGIN { print (" + " && ".join(["1"] * 2000) + ") (" +
                   " || ".join(["0"] * 2000) + ") }"])
    check("2000-operand chains", r.stdout == b"10\n", short(r.stderr))


def many_parameters(tern, work):
    n = 40000
    prog = os.path.join(work, "params.awk")
    with open(prog, "w") as f:
        f.write("function f(%s) { return p0 + p%d + p%d }\n" %
                (", ".join("p%d" % i for i in range(n)), n // 2, n - 1))
        f.write("BEGIN { print f(%s) }\n" % ", ".join(str(i) for i in range(n)))
    r = run(tern, ["-f", prog])
    check("40000 parameters", r.stdout == b"%d\n" % (n // 2 + n - 1) and r.returncode == 0,
          short(r.stdout + r.stderr))


def pattern_rs_on_a_pipe(tern):
    rnd = random.Random(16)
    pieces, want = [], []
    for size in (10, 70000, 1, 300000, 0, 1 << 21, 5000, 140000):
        body = bytes(rnd.choice(b"xyza") for _ in range(size))  # no b: a stays in the body
        sep = b"a" + b"b" * rnd.randint(1, 3)
        pieces.append(body + sep)
        want.append(b"%d %d\n" % (len(body), len(sep)))
    tail = b"tail-without-separator"
    data = b"".join(pieces) + tail
    want.append(b"%d 0\n" % len(tail))
    check("generated data", data.count(b"ab") == len(pieces))
    r = run(tern, ['BEGIN { RS = "ab+" } { print length($0), length(RT) }'], data)
    check("pattern RS on a pipe", r.stdout == b"".join(want), short(r.stdout + r.stderr))


def format_memory(tern):
    if sanitized(tern):
        return
    limit = 1 << 30
    message = re.compile(rb"^tern: cmd\. line:1: fatal: (cannot format a number with "
                         rb"`%\.999999999f' \(.+\)|format_tree: obuf: can't allocate memory \(.+\))\n$")
    for what, prog in (("printf", 'BEGIN { printf "%.999999999f\\n", 1/3 }'),
                       ("sprintf", 'BEGIN { x = sprintf("%.999999999f", 1/3); print length(x) }'),
                       ("CONVFMT", 'BEGIN { CONVFMT = "%.999999999f"; a[0.1]; for (k in a) print length(k) }')):
        r = run(tern, [prog], limit=limit)
        check(what + " under a memory limit: exit status", r.returncode == 2, "got %d" % r.returncode)
        check(what + " under a memory limit: stdout", r.stdout == b"", short(r.stdout))
        check(what + " under a memory limit: message", message.match(r.stderr) is not None, short(r.stderr))
    # when the formatter succeeds every byte comes out
    r = run(tern, ['BEGIN { printf "%.20000000f\\n", 1/3 }'], limit=limit)
    out = r.stdout
    check("long precision: every byte", len(out) == 20000003 and out.startswith(b"0.3333333333333333")
          and b"\0" not in out and out.endswith(b"0\n"), short(r.stderr))


def huge_record(tern):
    if os.environ.get("TERN_HUGE_TESTS") != "1":
        return
    size = 3 << 29
    with subprocess.Popen(["sh", "-c", "head -c %d /dev/zero | tr '\\0' x" % size],
                          stdout=subprocess.PIPE) as gen:
        r = subprocess.run([tern, "{ print length($0) }"], stdin=gen.stdout, capture_output=True)
    check("1.5 GiB record", r.stdout == b"%d\n" % size and r.returncode == 0, short(r.stderr))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tern", required=True)
    args = ap.parse_args()
    tern = os.path.abspath(args.tern)
    with tempfile.TemporaryDirectory() as work:
        deep_patterns(tern, work)
        logic_chains(tern, work)
        many_parameters(tern, work)
    pattern_rs_on_a_pipe(tern)
    pattern_memory(tern)
    pattern_expansion(tern)
    container_memory(tern)
    format_memory(tern)
    huge_record(tern)
    for f in failures:
        print("FAIL: " + f)
    if failures:
        sys.exit(1)
    print("all passed")


if __name__ == "__main__":
    main()
