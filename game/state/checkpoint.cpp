/*
 * Fills the checkpoint record for a fresh start; the constructor relies on Reset alone, so a new
 * record and a reset one follow the same rules.
 */
#include "game/state/checkpoint.h"

CCheckPoint* g_CheckPoint = nullptr;

constexpr CheckPointHooks kCheckPointHookDefaults = {CHECKPOINT_HOOKS(VTX_HOOK_DEFAULT)};
CheckPointHooks g_CheckPointHooks = kCheckPointHookDefaults;

CCheckPoint::CCheckPoint() {
    Reset();
}

CCheckPoint::~CCheckPoint() = default;

void CCheckPoint::Reset() {
    for (int i = 0; i < kCheckPointSlots; ++i) {
        startHull[i] = g_CheckPointHooks.heroMaxHull(i);
        startHeat[i] = 0.0f;
        checkX[i] = 0;
        // Zero would count as a saved height, so -1 marks none.
        checkY[i] = -1;
        for (int& v : levelValues[i])
            v = 0;
        for (int g = 0; g < kCheckPointScriptGlobals; ++g)
            scriptGlobals[i][g] = changedFlags[i][g] = 0;
    }
}
