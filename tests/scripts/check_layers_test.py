#!/usr/bin/env python3
"""Runs scripts/check_layers.py over small hand-made layer libraries: a clean
set passes, and a symbol taken from a higher library or declared in a higher
layer's header (built nowhere) is reported and fails the check."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")
LAYERS = ["platform", "engine", "state", "actors", "level", "frontend", "tools", "shell"]


def make_libs(work, sources):
    """One libvtx_<layer>.a per layer from the C++ text given for it (or empty)."""
    for layer in LAYERS:
        src = os.path.join(work, layer + ".cpp")
        with open(src, "w") as f:
            f.write(sources.get(layer, ""))
        obj = os.path.join(work, layer + ".o")
        subprocess.run(["c++", "-std=c++17", "-c", src, "-o", obj], check=True)
        lib = os.path.join(work, "libvtx_%s.a" % layer)
        if os.path.exists(lib):
            os.remove(lib)
        subprocess.run(["ar", "rcs", lib, obj], check=True)


def run_check(work):
    r = subprocess.run([sys.executable, CHECK, work], capture_output=True, text=True)
    return r.returncode, r.stdout


def main():
    cases = [
        # name, sources, expected exit, lines the report must hold
        ("downward only", {
            "platform": "int g_PlatformValue = 1;\n",
            "engine": "extern int g_PlatformValue; int EngineReads() { return g_PlatformValue; }\n",
            "shell": "int EngineReads(); int ShellRuns() { return EngineReads(); }\n",
        }, 0, ["0 symbols taken from a layer above"]),
        ("a value and a function from above", {
            "platform": "extern int g_ToolsValue; int PlatformReads() { return g_ToolsValue; }\n",
            "engine": "int LevelService(int); int EngineCalls() { return LevelService(2); }\n",
            "level": "int LevelService(int x) { return x; }\n",
            "tools": "int g_ToolsValue = 3;\n",
        }, 1, ["platform -> tools: g_ToolsValue", "engine -> level: LevelService(int)",
               "2 symbols taken from a layer above"]),
        # BeginLevelEnd is declared in game/level/level_progression.h and built nowhere here.
        ("an unbuilt service declared above", {
            "actors": "void BeginLevelEnd(float); void ActorEnds() { BeginLevelEnd(1.0f); }\n",
        }, 1, ["actors -> level (declared, not built): BeginLevelEnd(float)"]),
        ("the shared state takes an actor's value", {
            "state": "extern int g_ActorValue; int StateReads() { return g_ActorValue; }\n",
            "actors": "int g_ActorValue = 4;\n",
        }, 1, ["state -> actors: g_ActorValue"]),
        # VortaxeMain is declared in shell/startup.h.
        ("an unbuilt shell service declared above", {
            "level": "int VortaxeMain(int, char**); int LevelRuns() { return VortaxeMain(0, 0); }\n",
        }, 1, ["level -> shell (declared, not built): VortaxeMain(int, char**)"]),
        ("the C runtime is outside the check", {
            "engine": "#include <string.h>\nunsigned long Len(const char* s) { return strlen(s); }\n",
        }, 0, ["0 symbols taken from a layer above"]),
    ]
    failed = 0
    work = tempfile.mkdtemp(prefix="check_layers_test.")
    try:
        for name, sources, want_rc, want_lines in cases:
            make_libs(work, sources)
            rc, out = run_check(work)
            missing = [line for line in want_lines if line not in out]
            if rc != want_rc or missing:
                failed += 1
                print("FAIL %s: exit %d (want %d), missing %s\n%s" % (name, rc, want_rc, missing, out))
            else:
                print("ok   %s" % name)
        os.remove(os.path.join(work, "libvtx_tools.a"))
        rc, out = run_check(work)
        if rc != 1 or "missing layer library libvtx_tools.a" not in out:
            failed += 1
            print("FAIL a missing library: exit %d\n%s" % (rc, out))
        else:
            print("ok   a missing library fails")
    finally:
        shutil.rmtree(work)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
