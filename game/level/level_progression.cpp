#include "game/level/level_progression.h"

CPZIList* g_BonusLevels = nullptr;
int g_BonusIndex = -1;
