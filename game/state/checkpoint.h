// The checkpoint record: what a level starts from - scroll position, fly-in
// height, hull and heat per hero slot, the level counters and the script
// globals - either a fresh start or the values saved at a checkpoint.
#pragma once

#include "game/state/level_state.h"
#include "platform/hook_table.h"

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

// The heroes the record is reset from (they are actors, a layer above): the
// maximum hull of the hero in g_Heroes slot 0 or 1, -1.0 when the slot holds
// none. Empty, every slot reads as holding no hero.
#define CHECKPOINT_HOOKS(X) X(float, heroMaxHull, (int slot), -1.0f)
struct CheckPointHooks {
    CHECKPOINT_HOOKS(VTX_HOOK_FIELD)
};
extern const CheckPointHooks kCheckPointHookDefaults;
extern CheckPointHooks g_CheckPointHooks;

class CCheckPoint {
public:
    // A fresh record (Reset).
    CCheckPoint();
    ~CCheckPoint();

    // Fresh-start values for each hero slot: start hull = the maximum hull
    // of the slot's hero (-1 for an empty slot), no heat, scroll 0, the
    // level's own start height, counters and script globals 0.
    void Reset();

    float startHull[kCheckPointSlots];
    float startHeat[kCheckPointSlots];
    int checkX[kCheckPointSlots];
    int checkY[kCheckPointSlots]; // below 0: the level's own start height
    int levelValues[kCheckPointSlots][kCheckPointLevelValues];
    int scriptGlobals[kCheckPointSlots][kCheckPointScriptGlobals];
    int changedFlags[kCheckPointSlots][kCheckPointScriptGlobals];
};

extern CCheckPoint* g_CheckPoint; // made by the application set-up
