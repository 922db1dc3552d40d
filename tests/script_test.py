#!/usr/bin/env python3
"""Run tern programs as executable scripts through the interpreter line
"#!/usr/bin/env -S tern -f", with the tern under test first in PATH: the
example examples/total.awk, and a script that shows its ARGV.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def run(argv, env, stdin=""):
    result = subprocess.run(argv, input=stdin, capture_output=True, text=True, env=env)
    if result.returncode != 0:
        fail("%s exited with %d: %s" % (" ".join(argv), result.returncode, result.stderr))
    return result.stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tern", required=True)
    ap.add_argument("--examples", required=True)
    args = ap.parse_args()

    env = dict(os.environ)
    env["PATH"] = os.path.dirname(os.path.abspath(args.tern)) + os.pathsep + env.get("PATH", "")
    found = shutil.which("tern", path=env["PATH"])
    if found is None or not os.path.samefile(found, args.tern):
        fail("tern in PATH is %s, not the one under test" % found)

    total = os.path.join(args.examples, "total.awk")
    if not os.access(total, os.X_OK):
        fail(total + " is not executable")
    tmp = tempfile.mkdtemp(prefix="tern-script-")
    try:
        first = os.path.join(tmp, "first")
        second = os.path.join(tmp, "second")
        with open(first, "w") as f:
            f.write("apples 3 0.5\npears 4 1.25\n")
        with open(second, "w") as f:
            f.write("plums 10 2\n")
        if run([total, "2", first, second], env) != "17\n":
            fail("total.awk 2 over two files did not print 17")
        if run([total, "3"], env, stdin="a 1 2\nb 1 3.5\n") != "5.5\n":
            fail("total.awk 3 on standard input did not print 5.5")

        # The script's arguments arrive in ARGV unchanged, after ARGV[0];
        # "--" lets an argument that looks like an option of tern through.
        show = os.path.join(tmp, "show-argv")
        with open(show, "w") as f:
            f.write("#!/usr/bin/env -S tern -f\n"
                    "BEGIN { for (i = 0; i < ARGC; i++) print i \": \" ARGV[i] }\n")
        os.chmod(show, 0o755)
        out = run([show, "one", "two words", "x=1", "-x"], env)
        if out != "0: tern\n1: one\n2: two words\n3: x=1\n4: -x\n":
            fail("show-argv printed:\n" + out)
        out = run([show, "--", "-v", "x"], env)
        if out != "0: tern\n1: -v\n2: x\n":
            fail("show-argv -- -v x printed:\n" + out)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok: scripts run with their arguments in ARGV")
    return 0


if __name__ == "__main__":
    sys.exit(main())
