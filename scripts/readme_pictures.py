#!/usr/bin/python3
"""Copies three pictures of the new user's end-to-end run (new_user_run_test)
to docs/ as PNG for the README: the title's menu, a mission and the hangar.
Run the test first; then: /usr/bin/python3 scripts/readme_pictures.py [BUILD_DIR]
(BUILD_DIR defaults to build-test)."""
import os
import sys

from PIL import Image

PICTURES = [("03_title_menu", "title"), ("06_ridge_mission", "mission"), ("08_hangar", "hangar")]


def main(build):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    shots = os.path.join(build, "test-artifacts", "new_user_run_test",
                         "EveryMissionToItsEndWithStatisticsHangarShopAndQuit")
    docs = os.path.join(root, "docs")
    os.makedirs(docs, exist_ok=True)
    for shot, name in PICTURES:
        source = os.path.join(shots, shot + ".ppm")
        if not os.path.exists(source):
            sys.exit("%s is missing: run new_user_run_test first" % source)
        Image.open(source).convert("RGB").save(os.path.join(docs, name + ".png"), "PNG", optimize=True)
        print("docs/%s.png" % name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else
         os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build-test"))
