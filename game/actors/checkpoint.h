// The checkpoint record: what a level starts from - scroll position, fly-in
// height, hull and heat per hero slot, the level counters and the script
// globals - either a fresh start or the values saved at a checkpoint.
#pragma once

constexpr int kCheckPointSlots = 2;
constexpr int kCheckPointLevelValues = 9;
constexpr int kCheckPointScriptGlobals = 5;

class CCheckPoint {
public:
    // Fresh-start values: start hull = the slot's hero's max_hull (-1 for an
    // empty slot), no heat, scroll 0, the level's own start height, counters
    // and script globals 0.
    void Reset();

    float startHull[kCheckPointSlots];
    float startHeat[kCheckPointSlots];
    int checkX[kCheckPointSlots];
    int checkY[kCheckPointSlots];
    int levelValues[kCheckPointSlots][kCheckPointLevelValues];
    int scriptGlobals[kCheckPointSlots][kCheckPointScriptGlobals];
    int changedFlags[kCheckPointSlots][kCheckPointScriptGlobals];
};

extern CCheckPoint* g_CheckPoint; // made by the application set-up
