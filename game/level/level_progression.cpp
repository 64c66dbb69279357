#include "game/level/level_progression.h"

CPZIList* g_BonusLevels = nullptr;
int g_BonusIndex = -1;
int g_Difficulty = 0;
int g_GameLoop = 0;
