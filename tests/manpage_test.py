#!/usr/bin/env python3
"""Check the manual page: it renders without a single groff warning, it
describes every option that `tern --usage` lists, and it quotes the version
that `tern --version` prints.

Exits with 77 (skipped) when groff is not installed.
"""

import argparse
import re
import shutil
import subprocess
import sys

SKIP = 77


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def usage_options(tern):
    """The option forms of the usage text, such as "-f progfile" and
    "--file=progfile", one per column of the lines after its header."""
    run = subprocess.run([tern, "--usage"], capture_output=True, text=True)
    if run.returncode != 0:
        fail("tern --usage exited with %d" % run.returncode)
    lines = run.stderr.splitlines()
    header = [i for i, line in enumerate(lines) if line.startswith("POSIX options:")]
    if not header:
        fail("the usage text has no line starting with 'POSIX options:'")
    forms = []
    for line in lines[header[0] + 1:]:
        forms += [piece.strip() for piece in line.split("\t") if piece.strip()]
    if len(forms) < 20:
        fail("only %d option forms found in the usage text" % len(forms))
    return forms


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tern", required=True)
    ap.add_argument("--page", required=True)
    args = ap.parse_args()

    if shutil.which("groff") is None:
        print("SKIP: groff is not installed, so the manual page was not checked "
              "(Debian package groff-base)")
        return SKIP

    check = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", args.page],
                           capture_output=True, text=True)
    if check.returncode != 0 or check.stderr:
        fail("groff -man -Tutf8 -ww -z reports:\n" + check.stderr)

    # Plain text without overstriking; blanks of justification and line
    # breaks are folded, so that only the words and their order count.
    text = subprocess.run(["groff", "-man", "-Tascii", "-P-cbou", args.page],
                          capture_output=True, text=True, check=True).stdout
    text = re.sub(r"\s+", " ", text)

    missing = [form for form in usage_options(args.tern) if form not in text]
    if missing:
        fail("options of the usage text missing from the page: " + ", ".join(missing))

    version = subprocess.run([args.tern, "--version"], capture_output=True,
                             text=True).stderr.strip()
    if version not in text:
        fail("the page does not quote the version %r" % version)

    print("ok: the page renders cleanly and describes every option")
    return 0


if __name__ == "__main__":
    sys.exit(main())
