#!/usr/bin/env python3
"""Install a build into a temporary DESTDIR and check the result: the files
are where they belong, the installed tern runs programs and executable
scripts, its default search path names the installed library directory, and
tools/uninstall removes exactly the installed files.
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


def run(argv, expect_status=0, **kwargs):
    result = subprocess.run(argv, capture_output=True, text=True, **kwargs)
    if expect_status is not None and result.returncode != expect_status:
        fail("%s exited with %d, not %d\nstdout: %s\nstderr: %s"
             % (" ".join(argv), result.returncode, expect_status,
                result.stdout, result.stderr))
    return result


def env_without_awkpath():
    env = dict(os.environ)
    env.pop("AWKPATH", None)
    return env


def write(path, text, mode=0o644):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def files_under(top):
    found = set()
    for here, _, names in os.walk(top):
        found |= {os.path.join(here, name) for name in names}
    return found


def check_installed_files(root, source):
    tern = os.path.join(root, "bin", "tern")
    page = os.path.join(root, "share", "man", "man1", "tern.1")
    if not os.access(tern, os.X_OK):
        fail(tern + " is not an installed executable")
    with open(page, "rb") as f, open(os.path.join(source, "docs", "tern.1"), "rb") as g:
        if f.read() != g.read():
            fail(page + " differs from docs/tern.1")
    if not os.path.isdir(os.path.join(root, "share", "tern")):
        fail("the library directory share/tern was not made")
    return tern


def check_runs(tern, work, prefix):
    prog = os.path.join(work, "count.awk")
    write(prog, "{ words += NF }\nEND { print NR, words }\n")
    data = os.path.join(work, "data")
    write(data, "one two\nthree four five\n")
    out = run([tern, "-f", prog, data], cwd="/").stdout
    if out != "2 5\n":
        fail("the installed tern printed %r for a program given by its path" % out)

    out = run([tern, 'BEGIN { print ENVIRON["AWKPATH"] }'],
              env=env_without_awkpath()).stdout
    want = ".:%s/share/tern\n" % prefix.rstrip("/")
    if out != want:
        fail("the default search path is %r, not %r" % (out, want))


def check_script(tern, work):
    """A script whose interpreter line names the installed binary."""
    line = "#!%s -f\n" % tern
    if len(line) > 255:
        print("note: the interpreter line would be too long for the kernel; "
              "the script check was left out")
        return
    script = os.path.join(work, "args")
    write(script, line + "BEGIN { for (i = 1; i < ARGC; i++) print i, ARGV[i] }\n", 0o755)
    out = run([script, "one", "two words"]).stdout
    if out != "1 one\n2 two words\n":
        fail("the script with the interpreter line %r printed %r" % (line.strip(), out))


def check_default_search_path(args, tmp):
    """`make install PREFIX=dir` for real (no DESTDIR): a program file named
    without a slash is found in dir/share/tern, and one of the same name in
    the current directory comes first.  This needs a build configured for
    the temporary prefix, so it makes one of its own."""
    prefix = os.path.join(tmp, "prefix")
    build = os.path.join(tmp, "build")
    run([args.cmake, "-S", args.source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_INSTALL_PREFIX=" + prefix])
    run([args.cmake, "--build", build, "--target", "tern", "-j", "4"])
    run([args.cmake, "--install", build])
    tern = os.path.join(prefix, "bin", "tern")
    write(os.path.join(prefix, "share", "tern", "greet.awk"),
          'BEGIN { print "from the library" }\n')
    elsewhere = os.path.join(tmp, "elsewhere")
    os.mkdir(elsewhere)
    out = run([tern, "-f", "greet.awk"], cwd=elsewhere, env=env_without_awkpath()).stdout
    if out != "from the library\n":
        fail("-f greet.awk through the default search path printed %r" % out)
    write(os.path.join(elsewhere, "greet.awk"), 'BEGIN { print "from here" }\n')
    out = run([tern, "-f", "greet.awk"], cwd=elsewhere, env=env_without_awkpath()).stdout
    if out != "from here\n":
        fail("the current directory does not come first in the search: %r" % out)


def check_uninstall(args, stage, root, manifest):
    uninstall = os.path.join(args.source, "tools", "uninstall")
    installed = files_under(stage)
    foreign = os.path.join(root, "bin", "someone-elses")
    write(foreign, "not ours\n")

    refused = run(["sh", uninstall, manifest, "/elsewhere", stage], expect_status=None)
    if refused.returncode == 0 or files_under(stage) != installed | {foreign}:
        fail("uninstall with another prefix did not refuse and leave every file")

    run(["sh", uninstall, manifest, args.prefix, stage])
    left = files_under(stage)
    if left != {foreign}:
        fail("after uninstall these files are left: %s" % sorted(left))
    if os.path.exists(os.path.join(root, "share", "tern")):
        fail("uninstall left the empty library directory")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--prefix", required=True)
    args = ap.parse_args()

    tmp = tempfile.mkdtemp(prefix="tern-install-")
    try:
        stage = os.path.join(tmp, "stage")
        work = os.path.join(tmp, "work")
        os.mkdir(work)
        env = dict(os.environ, DESTDIR=stage)
        run([args.cmake, "--install", args.build], env=env)
        # Read at once: the manifest is rewritten by every install from
        # this build directory.
        manifest = os.path.join(tmp, "installed.txt")
        shutil.copy(os.path.join(args.build, "install_manifest.txt"), manifest)

        # The manifest names the files as they are meant to end up, under
        # the prefix; DESTDIR only stages them.
        root = stage + args.prefix
        with open(manifest) as f:
            listed = set(f.read().split("\n"))
        want = {os.path.join(args.prefix, "bin", "tern"),
                os.path.join(args.prefix, "share", "man", "man1", "tern.1")}
        if listed != want:
            fail("the install manifest lists %s" % sorted(listed))

        tern = check_installed_files(root, args.source)
        check_runs(tern, work, args.prefix)
        check_script(tern, work)
        check_default_search_path(args, tmp)
        check_uninstall(args, stage, root, manifest)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok: installed, ran and uninstalled")
    return 0


if __name__ == "__main__":
    sys.exit(main())
