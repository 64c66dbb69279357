#!/usr/bin/env python3
"""Runs scripts/check_format.py over a small tree with the project's
.clang-format: formatted files pass; a file changed to differ (indent, include
order, a long line) fails and is named, and the others are not."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_format.py")
GOOD = {
    "engine/a.h": "#pragma once\n\nint Twice(int x);\n",
    "engine/a.cpp": '#include "engine/a.h"\n\nint Twice(int x) {\n    return x * 2;\n}\n',
    "platform/b.c": "int b(void) {\n    return 1;\n}\n",
}


def run(files):
    with tempfile.TemporaryDirectory() as work:
        shutil.copy(os.path.join(ROOT, ".clang-format"), work)
        for name, text in files.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, CHECK, "--root", work], capture_output=True, text=True)
        return r.returncode, r.stdout


def main():
    cases = [
        # name, files replaced in GOOD, expected exit, file named (or None)
        ("formatted", {}, 0, None),
        ("indent of two", {"engine/a.cpp": '#include "engine/a.h"\n\nint Twice(int x) {\n  return x * 2;\n}\n'},
         1, "engine/a.cpp"),
        ("include order", {"engine/a.h": '#pragma once\n#include <vector>\n#include <string>\n'},
         1, "engine/a.h"),
        ("a line over 100", {"platform/b.c": "int b(void) {\n    return " + " + ".join(["1"] * 40) + ";\n}\n"},
         1, "platform/b.c"),
        ("the build folder is not read", {"build-x/c.cpp": "int   c ;\n"}, 0, None),
    ]
    failed = 0
    for name, change, want, named in cases:
        files = dict(GOOD)
        files.update(change)
        code, out = run(files)
        ok = code == want
        if named:
            ok = ok and (named + ":") in out
            others = [n for n in GOOD if n != named]
            ok = ok and not any((n + ":") in out for n in others)
        if not ok:
            failed += 1
            print("FAIL %s: exit %d\n%s" % (name, code, out))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
