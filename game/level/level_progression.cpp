#include "game/level/level_progression.h"

int g_LevelIndex = 0;
