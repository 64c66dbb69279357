#!/usr/bin/env python3
"""Checks that every C and C++ source of the tree is as .clang-format writes
it. Lists the files that differ and exits 1; exits 0 when all match.

check_format.py [--root DIR] [--clang-format PROGRAM]

The files are the ones git tracks below DIR (every *.c, *.cpp and *.h below
it when DIR is not a git checkout); the build folders are never read."""
import argparse
import os
import shutil
import subprocess
import sys

SUFFIXES = (".c", ".cpp", ".h")


def sources(root):
    r = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others",
                        "--exclude-standard"], capture_output=True)
    if r.returncode == 0 and os.path.exists(os.path.join(root, ".git")):
        names = [n for n in r.stdout.decode().split("\0") if n]
    else:
        names = []
        for top, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            names += [os.path.relpath(os.path.join(top, f), root) for f in files]
    return sorted(n for n in names if n.endswith(SUFFIXES)
                  and not n.split("/")[0].startswith("build")
                  and os.path.isfile(os.path.join(root, n)))


def differs(program, root, name):
    path = os.path.join(root, name)
    with open(path, "rb") as f:
        text = f.read()
    r = subprocess.run([program, "--style=file", "--assume-filename=" + path],
                       input=text, capture_output=True, cwd=root)
    if r.returncode != 0:
        return "clang-format failed: " + r.stderr.decode(errors="replace").strip()
    return "" if r.stdout == text else "differs from what clang-format writes"


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default=here)
    ap.add_argument("--clang-format", default="clang-format")
    args = ap.parse_args()
    program = shutil.which(args.clang_format)
    if not program:
        print("check_format: no " + args.clang_format + " program")
        return 2
    bad = []
    names = sources(args.root)
    for name in names:
        why = differs(program, args.root, name)
        if why:
            bad.append(name + ": " + why)
    for line in bad:
        print(line)
    print("%d of %d source files differ from .clang-format" % (len(bad), len(names)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
