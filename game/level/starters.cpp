#include "game/level/starters.h"

CPZArray<CStarter>* g_Starters = nullptr;
