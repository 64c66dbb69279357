#include "game/level/statistics.h"

int g_LevelStats[kLevelStatCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
