#include "game/level/starters.h"

#include <algorithm>

#include "engine/pz_array.h"

CPZArray<CStarter>* g_Starters = nullptr;

void MoveStarters(int fromX, int delta) {
    if (!g_Starters)
        return;
    for (int i = 0; i < g_Starters->count; ++i) {
        CStarter* s = g_Starters->items[i];
        if (s && s->x >= fromX)
            s->x = std::max(0, s->x + delta);
    }
}
