#include "game/state/checkpoint.h"

#include "game/state/game_state.h"
#include "game/actors/hero.h"

CCheckPoint* g_CheckPoint = nullptr;

CCheckPoint::CCheckPoint() {
    Reset();
}

CCheckPoint::~CCheckPoint() = default;

void CCheckPoint::Reset() {
    for (int i = 0; i < kCheckPointSlots; ++i) {
        startHull[i] = g_Heroes[i] ? static_cast<float>(g_Heroes[i]->max_hull) : -1.0f;
        startHeat[i] = 0.0f;
        checkX[i] = 0;
        checkY[i] = -1;
        for (int& v : levelValues[i])
            v = 0;
        for (int g = 0; g < kCheckPointScriptGlobals; ++g)
            scriptGlobals[i][g] = changedFlags[i][g] = 0;
    }
}
