#include "game/level/game_defs.h"

CPZList<CPZString>* g_BonusLevelList = nullptr;
