#!/usr/bin/env python3
"""Runs scripts/make_intro.sh into a folder of its own: the movie it makes is
the committed data/tfp.mpg byte for byte, and the run leaves the committed
file as it was."""
import hashlib
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "make_intro.sh")
COMMITTED = os.path.join(ROOT, "data", "tfp.mpg")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    before = hashlib.sha256(read(COMMITTED)).hexdigest()
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run(["bash", SCRIPT, out], capture_output=True, text=True, timeout=280)
        if r.returncode != 0:
            print("make_intro.sh failed (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))
            return 1
        made = read(os.path.join(out, "tfp.mpg"))
    committed = read(COMMITTED)
    failed = False
    if hashlib.sha256(committed).hexdigest() != before:
        print("the run changed the committed data/tfp.mpg")
        failed = True
    if made != committed:
        first = next((i for i, (a, b) in enumerate(zip(made, committed)) if a != b),
                     min(len(made), len(committed)))
        print("the remade movie differs from data/tfp.mpg: %d bytes against %d, first at byte %d"
              % (len(made), len(committed), first))
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
