// The checkpoint record: what a level starts from - scroll position, fly-in
// height, hull and heat per hero slot, the level counters and the script
// globals - either a fresh start or the values saved at a checkpoint.
#pragma once

#include "game/state/level_state.h"

constexpr int kCheckPointSlots = 2;
constexpr int kCheckPointLevelValues = 9;
constexpr int kCheckPointScriptGlobals = 5;

// The g_LevelStats counter that each of the record's nine level values keeps.
constexpr LevelStat kCheckPointCounterOrder[kCheckPointLevelValues] = {
    kStatMoney,         kStatBodyCount,     kStatAirKills,   kStatGroundKills, kStatAirSpawned,
    kStatGroundSpawned, kStatBodiesSpawned, kStatShotsFired, kStatSecrets};

// The record's level value that keeps g_LevelStats counter counter; -1 outside 0..8.
constexpr int CheckPointValueOfCounter(int counter) {
    for (int v = 0; v < kCheckPointLevelValues; ++v)
        if (kCheckPointCounterOrder[v] == counter)
            return v;
    return -1;
}

class CCheckPoint {
public:
    // A fresh record with every hero slot empty.
    CCheckPoint();
    ~CCheckPoint();

    // Fresh-start values: start hull = maxHull of the slot (the slot's hero's
    // max_hull, -1 for an empty slot), no heat, scroll 0, the level's own
    // start height, counters and script globals 0. ResetCheckPoint
    // (game/actors/hero.h) passes the heroes' hulls.
    void Reset(const float (&maxHull)[kCheckPointSlots]);

    float startHull[kCheckPointSlots];
    float startHeat[kCheckPointSlots];
    int checkX[kCheckPointSlots];
    int checkY[kCheckPointSlots]; // below 0: the level's own start height
    int levelValues[kCheckPointSlots][kCheckPointLevelValues];
    int scriptGlobals[kCheckPointSlots][kCheckPointScriptGlobals];
    int changedFlags[kCheckPointSlots][kCheckPointScriptGlobals];
};

extern CCheckPoint* g_CheckPoint; // made by the application set-up
