// Game settings read from "game.cfg" at start-up that actor code consults
// while running (the detail level lives with the engine's configuration).
#pragma once

// MISC Show_rects, 0 to 3: collision rectangles drawn by tile maps and actors.
extern int g_ShowRects;

// The DEBUG block: the detector value (console command superdetector), then
// the DEBUG settings debuger, immortal, master_of_universe, finish_count,
// and the shop's show-all flag.
struct DebugFlags {
    int superdetector;
    int debuger;
    int immortal;
    int masterOfUniverse;
    int finishCount;
    int shopShowAll;
};
extern DebugFlags g_DebugFlags;

// OPTIONS mouse_sensitivity x 20: how fast the hero's mouse steering returns
// to rest, units per second.
extern int g_MouseSensitivity;

// OPTIONS blood_disabled: blood triggers, emitters and explosions make nothing.
extern int g_BloodDisabled;
