#!/usr/bin/env python3
"""Checks that every layer library takes symbols only from itself and the
layers below it.

Usage: check_layers.py BUILD_DIR

The layers, lowest first, are the static libraries libvtx_<name>.a found under
BUILD_DIR. A symbol that a library leaves undefined, that neither it nor a lower
library defines, and that a higher library defines, is taken from above: each
is listed with the library that takes it and the one that defines it. The exit
status is 1 when there is any (or a library is missing), else 0.

A symbol defined in no layer library is a service not built yet (its test
double lives in tests/support) or comes from the system (the C and C++
runtimes, SDL, GL, ...). It is taken from above too when a header of a higher
layer declares it, so that calling an upper layer's unbuilt service directly
fails as well.
"""
import os
import re
import subprocess
import sys

LAYERS = ["platform", "engine", "state", "actors", "level", "frontend", "tools", "shell"]
DEFINED = set("ABCDGRSTVWiu")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The folder of each layer's headers.
HEADER_DIRS = {"platform": "platform", "engine": "engine", "state": "game/state",
               "actors": "game/actors", "level": "game/level", "frontend": "frontend",
               "tools": "tools", "shell": "shell"}


def header_layer(path):
    rel = os.path.relpath(path, SOURCE_DIR)
    folder = os.path.dirname(rel)
    for layer, d in HEADER_DIRS.items():
        if folder == d:
            return layer
    return None


def read_headers():
    """(layer, text without comments) of every layer header."""
    headers = []
    for d in HEADER_DIRS.values():
        full = os.path.join(SOURCE_DIR, d)
        for name in sorted(os.listdir(full)):
            if name.endswith(".h"):
                path = os.path.join(full, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = re.sub(r"//[^\n]*", "", f.read())
                headers.append((header_layer(path), text))
    return headers


def declaring_layer(readable, headers):
    """The lowest layer whose headers declare the demangled symbol, or None."""
    base = readable.split("(", 1)[0]
    if base.startswith(("std::", "__", "operator", "typeinfo", "vtable", "guard variable")):
        return None
    if "::" in base:
        pattern = r"\b(class|struct)\s+%s\b[^;]*\{" % re.escape(base.split("::", 1)[0])
    elif "(" in readable:
        pattern = r"\b%s\s*\(" % re.escape(base)
    else:
        pattern = r"\bextern\b[^;]*\b%s\b" % re.escape(base)
    found = [layer for layer, text in headers if re.search(pattern, text)]
    return min(found, key=LAYERS.index) if found else None


def find_library(build_dir, name):
    wanted = "libvtx_%s.a" % name
    for root, _dirs, files in os.walk(build_dir):
        if wanted in files:
            return os.path.join(root, wanted)
    return None


def read_symbols(path):
    """(defined, undefined) global symbol names of a static library."""
    out = subprocess.run(["nm", "-g", "-P", path], check=True, capture_output=True,
                         text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        # Member headers ("lib.a[obj.o]:") have no type field.
        if len(parts) < 2 or parts[0].endswith(":"):
            continue
        name, kind = parts[0], parts[1]
        if kind in ("U", "w", "v"):
            undefined.add(name)
        elif kind in DEFINED:
            defined.add(name)
    return defined, undefined - defined


def demangle(names):
    if not names:
        return []
    out = subprocess.run(["c++filt"], input="\n".join(names), check=True,
                         capture_output=True, text=True).stdout
    return out.splitlines()


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir = sys.argv[1]
    libs = []
    for name in LAYERS:
        path = find_library(build_dir, name)
        if not path:
            print("missing layer library libvtx_%s.a under %s" % (name, build_dir))
            return 1
        libs.append((name, read_symbols(path)))

    headers = read_headers()
    upward = []
    below = set()
    for i, (name, (defined, undefined)) in enumerate(libs):
        wanted = undefined - below
        for upper, (upper_defined, _) in libs[i + 1:]:
            taken = sorted(wanted & upper_defined)
            for symbol in taken:
                upward.append((name, upper, symbol))
            wanted -= upper_defined
        # Defined nowhere: an unbuilt service, or the system's.
        unbuilt = sorted(wanted)
        for symbol, readable in zip(unbuilt, demangle(unbuilt)):
            layer = declaring_layer(readable, headers)
            if layer and LAYERS.index(layer) > i:
                upward.append((name, layer + " (declared, not built)", symbol))
        below |= defined

    readable = demangle([s for _, _, s in upward])
    for (lower, upper, _), text in zip(upward, readable):
        print("%s -> %s: %s" % (lower, upper, text))
    print("%d symbols taken from a layer above (order: %s)" % (len(upward), " < ".join(LAYERS)))
    return 1 if upward else 0


if __name__ == "__main__":
    sys.exit(main())
