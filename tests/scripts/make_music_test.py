#!/usr/bin/env python3
"""Runs scripts/make_music.sh into a folder of its own: it makes exactly the
tracks committed in data/music/, each the committed file byte for byte, and
the run leaves the committed files as they were."""
import hashlib
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "make_music.sh")
MUSIC = os.path.join(ROOT, "data", "music")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def digests(folder):
    return {name: hashlib.sha256(read(os.path.join(folder, name))).hexdigest()
            for name in sorted(os.listdir(folder)) if name.endswith(".ogg")}


def main():
    before = digests(MUSIC)
    if not before:
        print("no tracks committed in data/music/")
        return 1
    failed = False
    with tempfile.TemporaryDirectory() as out:
        r = subprocess.run(["bash", SCRIPT, out], capture_output=True, text=True, timeout=280)
        if r.returncode != 0:
            print("make_music.sh failed (%d):\n%s%s" % (r.returncode, r.stdout, r.stderr))
            return 1
        made = sorted(os.listdir(out))
        if made != sorted(before):
            print("the script made %s, data/music/ holds %s" % (made, sorted(before)))
            failed = True
        for name in sorted(set(made) & set(before)):
            new = read(os.path.join(out, name))
            committed = read(os.path.join(MUSIC, name))
            if new != committed:
                first = next((i for i, (a, b) in enumerate(zip(new, committed)) if a != b),
                             min(len(new), len(committed)))
                print("the remade %s differs from data/music/: %d bytes against %d, first at byte %d"
                      % (name, len(new), len(committed), first))
                failed = True
    if digests(MUSIC) != before:
        print("the run changed the committed tracks in data/music/")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
