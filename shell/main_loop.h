// The main loop of the game (part of the shell): one frame per pass until
// the player quits, with the key handlers the frame calls and the debug
// overlay.
#pragma once

#include <chrono>

#include "game/level/level_link.h" // ClearObjectLists

// What the main loop's frame and keys call below it: the frame of play, the
// menu's opening, closing, frame and page switch (only while g_Menu is
// made) and the save before a quit. The game's own
// (kGameMainLoopServices) unless a test puts recorders here for its scope.
struct MainLoopServices {
    int (*updateGameFrame)();
    void (*openMenu)();
    void (*closeMenu)();
    void (*drawMenu)();
    void (*setMenuPage)(int page);
    int (*saveAutosave)(); // the save to slot 0 before a quit (game/level/profile_save.h)
};
extern const MainLoopServices kGameMainLoopServices;
extern MainLoopServices g_MainLoopServices;

// Runs the game's frames until F10 (or Esc with ESC_Quit); 0. A window close
// and fatal failures end the process from inside a frame.
int MainLoop();
// One frame: events and system keys, the frame time, the game phase, the game
// keys, menu or HUD, editor, level transition, console, overlay, sound and
// the flip. 1 when the player quit (after the save to slot 0), else 0.
int RunMainLoopFrame();

// Events, full-screen (Alt+Enter) and grab (Ctrl+g) toggles, the input poll.
void ProcessSystemKeys();
// Console, debug keys (tools/debug_keys.h), the hero's weapon-set keys and
// the menu toggle.
void HandleGameKeys();
// Frame rate, level time, object counts and kill counters, top right.
void DrawFpsOverlay();

// Frame pacing: after each frame the loop sleeps until 1/60 s after that
// frame's start; the deadline moves on by 1/60 s a frame and restarts from
// now when a frame ran late.
class CFramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kFrame =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

    CFramePacer() : deadline_(Clock::now() + kFrame) {}
    // Sleeps until the deadline, then moves it on.
    void Wait();

private:
    Clock::time_point deadline_;
};
