// The developer keys of the main loop's frame: F11's screenshot for
// everyone, and with DEBUG master_of_universe the repairs, level ends, editor
// mode, trigger keys, collision views, quake, fast scroll, behaviour steps,
// tile drawing, the debug reload and the screen jumps. Nothing while the
// console is shown. The shell's HandleGameKeys calls it.
#pragma once

// The debug reload (F9) failed: the shut-down sequence ends the program.
constexpr int kExitReloadFailed = 321;

// F11 screenshot; with DEBUG master_of_universe the developer keys.
void HandleDebugKeys();
