#!/usr/bin/env python3
"""Run the scaling example of docs/scaling.md under GNU parallel, with
several job slots, on a generated log, and check that each combined result
equals the result of one tern over the whole input, byte for byte: counts
and sums per path, the top paths, a filter kept in input order, per-file
jobs, and records of several lines kept whole by --recend.

Exits with 77 (skipped) when GNU parallel is not installed.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
JOBS = "4"
BLOCK = "150k"  # the generated log is about 2 MB: a dozen blocks or so

def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def gnu_parallel():
    try:
        version = subprocess.run(["parallel", "--version"], capture_output=True,
                                 text=True, stdin=subprocess.DEVNULL).stdout
    except OSError:
        return False
    return version.startswith("GNU parallel")


class Shell:
    """Runs pipelines the way docs/scaling.md writes them, in the work
    directory, with the tern under test first in PATH; a failure anywhere in
    a pipeline, in a job of parallel too, fails the test."""

    def __init__(self, tern, examples, work):
        self.env = dict(os.environ, LC_ALL="C", HOME=work, E=examples)
        self.env["PATH"] = os.path.dirname(os.path.abspath(tern)) + os.pathsep + self.env["PATH"]
        self.work = work

    def __call__(self, pipeline):
        result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", pipeline], cwd=self.work,
                                env=self.env, capture_output=True)
        if result.returncode != 0:
            fail("%s\nexited with %d: %s" % (pipeline, result.returncode,
                                             result.stderr.decode(errors="replace")))
        return result.stdout


def same(what, one, many):
    if one != many:
        fail("%s: the parallel result differs from the single-process one" % what)
    if not one:
        fail("%s: empty result" % what)


def write_parts(work, lines, parts):
    """Cuts the log into files at line boundaries, for per-file jobs."""
    names = []
    size = (len(lines) + parts - 1) // parts
    for i in range(parts):
        name = "part-%d.log" % i
        with open(os.path.join(work, name), "wb") as f:
            f.writelines(lines[i * size:(i + 1) * size])
        names.append(name)
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tern", required=True)
    ap.add_argument("--examples", required=True)
    args = ap.parse_args()

    if not gnu_parallel():
        print("SKIP: GNU parallel is not installed (the program of that name from "
              "moreutils is another one), so the scaling example was not run; "
              "install the Debian package parallel (make deps does so as root)")
        return SKIP

    examples = os.path.abspath(args.examples)
    work = tempfile.mkdtemp(prefix="tern-scaling-")
    try:
        sh = Shell(args.tern, examples, work)
        tern_found = sh("command -v tern").decode().strip()
        if not os.path.samefile(tern_found, args.tern):
            fail("parallel would run %s, not the tern under test" % tern_found)

        sh('python3 "$E/make_log.py" 60000 > big.log')
        with open(os.path.join(work, "big.log"), "rb") as f:
            lines = f.readlines()
        parallel = "parallel --will-cite -j %s " % JOBS

        # Counts and sums per path.
        one = sh('tern -f "$E/map.awk" big.log | sort')
        many = sh(parallel + '--pipepart --block %s -a big.log tern -f "$E/map.awk" '
                  '| tern -f "$E/combine.awk" | sort' % BLOCK)
        same("requests and bytes per path", one, many)
        blocks = sh(parallel + "--pipepart --block %s -a big.log wc -l | wc -l" % BLOCK)
        if int(blocks) < 4:
            fail("the log was cut into only %s blocks" % blocks.decode().strip())

        # The top paths, from the totals.
        one = sh('tern -f "$E/map.awk" big.log | tern -v n=10 -f "$E/top.awk"')
        many = sh(parallel + '--pipepart --block %s -a big.log tern -f "$E/map.awk" '
                  '| tern -f "$E/combine.awk" | tern -v n=10 -f "$E/top.awk"' % BLOCK)
        same("top 10 paths", one, many)
        # sed reads to the end: head, leaving after ten lines, could make
        # sort's last write fail with SIGPIPE, which pipefail reports.
        by_sort = sh('tern -f "$E/map.awk" big.log | sort -k2,2nr -k1,1 | sed -n 1,10p')
        if one != by_sort:
            fail("top.awk disagrees with sort -k2,2nr -k1,1 | sed -n 1,10p")

        # A filter, in the order of the input: -k, and -q for program text.
        one = sh("tern '$4 >= 500' big.log")
        many = sh(parallel + "-q -k --pipepart --block %s -a big.log tern '$4 >= 500'" % BLOCK)
        same("a filter kept in order", one, many)

        # One job per file.
        parts = " ".join(write_parts(work, lines, 5))
        one = sh('tern -f "$E/map.awk" big.log | sort')
        many = sh(parallel + 'tern -f "$E/map.awk" ::: %s '
                  '| tern -f "$E/combine.awk" | sort' % parts)
        same("one job per file", one, many)

        # Records of several lines: --recend keeps them whole.  Cut at single
        # newlines instead, blocks end inside records and the result is
        # wrong, which shows that the check above can fail.
        sh('python3 "$E/make_log.py" --records 60000 > records.log')
        one = sh('tern -f "$E/records.awk" records.log | sort')
        if one != sh('tern -f "$E/map.awk" big.log | sort'):
            fail("records.awk does not count what map.awk counts in the same requests")
        many = sh(parallel + "--pipepart --recend '\\n\\n' --block %s -a records.log "
                  'tern -f "$E/records.awk" | tern -f "$E/combine.awk" | sort' % BLOCK)
        same("records of several lines with --recend", one, many)
        broken = sh(parallel + "--pipepart --block %s -a records.log "
                    'tern -f "$E/records.awk" | tern -f "$E/combine.awk" | sort' % BLOCK)
        if broken == one:
            fail("cutting records at single newlines gave the right result: "
                 "the blocks are too large to test --recend")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok: parallel results equal single-process results")
    return 0


if __name__ == "__main__":
    sys.exit(main())
