#include "game/state/checkpoint.h"

#include "game/state/game_state.h"

CCheckPoint* g_CheckPoint = nullptr;

CCheckPoint::CCheckPoint() {
    Reset({-1.0f, -1.0f});
}

CCheckPoint::~CCheckPoint() = default;

void CCheckPoint::Reset(const float (&maxHull)[kCheckPointSlots]) {
    for (int i = 0; i < kCheckPointSlots; ++i) {
        startHull[i] = maxHull[i];
        startHeat[i] = 0.0f;
        checkX[i] = 0;
        checkY[i] = -1;
        for (int& v : levelValues[i])
            v = 0;
        for (int g = 0; g < kCheckPointScriptGlobals; ++g)
            scriptGlobals[i][g] = changedFlags[i][g] = 0;
    }
}
