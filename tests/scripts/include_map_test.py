#!/usr/bin/env python3
"""Runs scripts/include_map.py over small hand-made trees: includes down the
layers pass; an include of a higher layer, of a program beside the game, from
such a program of anything but the platform, or of a header that does not
exist fails the check and is named."""
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAP = os.path.join(ROOT, "scripts", "include_map.py")
BASE = {
    "platform/file_io.h": "",
    "engine/texture.h": '#include "platform/file_io.h"\n',
    "game/state/scroll.h": "",
    "game/level/hud.h": '#include "game/state/scroll.h"\n#include "engine/texture.h"\n',
    "shell/main.cpp": '#include "game/level/hud.h"\n',
    "vtxpack/vtxpack_main.cpp": '#include "platform/file_io.h"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as work:
        for name, text in files.items():
            path = os.path.join(work, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        r = subprocess.run([sys.executable, MAP, "--root", work], capture_output=True, text=True)
        return r.returncode, r.stdout


def main():
    cases = [
        # name, files added to BASE, expected exit, text the report must hold
        ("down the layers", {}, 0, "shell/ -> game/level/  1"),
        ("engine includes the level", {"engine/sprite.cpp": '#include "game/level/hud.h"\n'},
         1, "engine/sprite.cpp: game/level/hud.h points up (engine -> game/level)"),
        ("state includes the actors", {"game/actors/hero.h": "",
                                       "game/state/checkpoint.cpp": '#include "game/actors/hero.h"\n'},
         1, "points up (game/state -> game/actors)"),
        ("the game includes the packer", {"shell/pack.cpp": '#include "vtxpack/vtxpack_main.cpp"\n'},
         1, "points up (shell -> vtxpack)"),
        ("the packer includes the engine", {"vtxpack/read.cpp": '#include "engine/texture.h"\n'},
         1, "points up (vtxpack -> engine)"),
        ("a header that is not there", {"engine/font.cpp": '#include "engine/gone.h"\n'},
         1, "engine/font.cpp: no header engine/gone.h"),
        ("a header beside the file", {"engine/font.h": "", "engine/font.cpp": '#include "font.h"\n'},
         0, "engine/ -> platform/  1"),
    ]
    failed = 0
    for name, extra, want_rc, want_text in cases:
        rc, out = run({**BASE, **extra})
        if rc != want_rc or want_text not in out:
            failed += 1
            print(f"FAIL {name}: exit {rc} (want {want_rc}); wanted '{want_text}' in:\n{out}")
        else:
            print(f"ok   {name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
