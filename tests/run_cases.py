#!/usr/bin/env python3
"""Run end-to-end cases of tern kept as data.

A case file holds many cases.  Each case starts with a line "=== title" and
is made of lines that begin with a one-character tag:

    $ ARGS        the command line after the program name, split like sh words
    env K=V       an environment variable for the run (repeatable)
    file NAME     creates NAME in the working directory; its lines follow as
                  "| text" lines
    < text        a line of standard input
    > text        a line of expected standard output
    ! text        a line of expected standard error
    ? N           the expected exit status (0 when absent)
    fd N NAME     the run gets descriptor N open on NAME in the working
                  directory, for reading and writing (created when no file
                  block made it)
    nofile N      the run may have at most N descriptors open
    want NAME     NAME must hold, after the run, the text of the "| text"
                  lines that follow

Every text line stands for its text plus a newline.  A tag followed by "%"
("<%", ">%", "!%", "|%") takes the text as a Python bytes escape string
instead and adds no newline of its own, for control bytes and missing final
newlines.  Lines starting with "#" outside a case, and blank lines, are
ignored.  Each case runs in a fresh temporary directory, with argv[0] "tern"
and a small fixed environment.
"""

import argparse
import os
import resource
import shlex
import subprocess
import sys
import tempfile


def decode(text, escaped):
    if escaped:
        return text.encode("latin-1").decode("unicode_escape").encode("latin-1")
    return text.encode("latin-1") + b"\n"


class Case:
    def __init__(self, title, lineno):
        self.title = title
        self.lineno = lineno
        self.args = None
        self.env = {}
        self.files = {}
        self.stdin = b""
        self.stdout = b""
        self.stderr = b""
        self.status = 0
        self.fds = {}
        self.nofile = None
        self.wants = {}


def parse(path):
    cases = []
    case = None
    current_file = None  # (dict, name) that "|" lines go to
    with open(path, encoding="latin-1") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw[:-1] if raw.endswith("\n") else raw
            if line.startswith("=== "):
                case = Case(line[4:].strip(), lineno)
                cases.append(case)
                current_file = None
                continue
            if line == "":
                continue
            if case is None:
                if not line.startswith("#"):
                    sys.exit(f"{path}:{lineno}: text outside a case")
                continue
            tag = line[:1]
            escaped = line[1:2] == "%"
            body = line[2 + escaped:] if len(line) > 1 + escaped else ""
            if line == "$" or line.startswith("$ "):
                case.args = shlex.split(line[2:])
            elif line.startswith("env "):
                k, _, v = line[4:].partition("=")
                case.env[k] = v
            elif line.startswith("file "):
                current_file = (case.files, line[5:].strip())
                case.files[current_file[1]] = b""
            elif line.startswith("want "):
                current_file = (case.wants, line[5:].strip())
                case.wants[current_file[1]] = b""
            elif line.startswith("fd "):
                n, _, name = line[3:].strip().partition(" ")
                case.fds[int(n)] = name.strip()
            elif line.startswith("nofile "):
                case.nofile = int(line[7:])
            elif tag == "|":
                if current_file is None:
                    sys.exit(f"{path}:{lineno}: '|' line outside a file block")
                current_file[0][current_file[1]] += decode(body, escaped)
            elif tag == "<":
                case.stdin += decode(body, escaped)
            elif tag == ">":
                case.stdout += decode(body, escaped)
            elif tag == "!":
                case.stderr += decode(body, escaped)
            elif line.startswith("? "):
                case.status = int(line[2:])
            elif line.startswith("#") or line == "":
                continue
            else:
                sys.exit(f"{path}:{lineno}: unknown line: {line!r}")
    for c in cases:
        if c.args is None:
            sys.exit(f"{path}:{c.lineno}: case without a '$' line")
    return cases


def show(label, want, got):
    out = [f"  {label}: expected {want!r}", f"  {label}:      got {got!r}"]
    return "\n".join(out)


def run_case(tern, case, timeout):
    with tempfile.TemporaryDirectory(prefix="tern-case-") as tmp:
        for name, data in case.files.items():
            full = os.path.join(tmp, name)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        env = {
            "PATH": "/usr/bin:/bin",
            "LC_ALL": "C",
            "HOME": tmp,
        }
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]
        env.update(case.env)
        opened = {n: os.open(os.path.join(tmp, name), os.O_RDWR | os.O_CREAT, 0o666)
                  for n, name in case.fds.items()}

        def prepare_child():
            for n, src in opened.items():
                os.dup2(src, n)
            if case.nofile is not None:
                hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
                resource.setrlimit(resource.RLIMIT_NOFILE, (case.nofile, hard))

        try:
            p = subprocess.run(["tern"] + case.args, executable=tern, cwd=tmp, env=env,
                               input=case.stdin, capture_output=True, timeout=timeout,
                               pass_fds=tuple(opened), preexec_fn=prepare_child)
        except subprocess.TimeoutExpired:
            return "  timed out"
        finally:
            for src in opened.values():
                os.close(src)
        problems = []
        for name, want in case.wants.items():
            try:
                with open(os.path.join(tmp, name), "rb") as f:
                    got = f.read()
            except OSError as e:
                got = f"<{e.strerror}>".encode()
            if got != want:
                problems.append(show(f"file {name}", want, got))
        if p.stdout != case.stdout:
            problems.append(show("stdout", case.stdout, p.stdout))
        if p.stderr != case.stderr:
            problems.append(show("stderr", case.stderr, p.stderr))
        if p.returncode != case.status:
            problems.append(f"  status: expected {case.status}, got {p.returncode}")
        return "\n".join(problems)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tern", required=True)
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("files", nargs="+")
    a = ap.parse_args()
    tern = os.path.abspath(a.tern)
    passed = failed = 0
    for path in a.files:
        for case in parse(path):
            problem = run_case(tern, case, a.timeout)
            if problem:
                failed += 1
                print(f"FAIL {path}:{case.lineno}: {case.title}\n  $ tern {shlex.join(case.args)}\n{problem}")
            else:
                passed += 1
    print(f"{passed} passed, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
