#include "game/level/settings.h"

int g_DetailLevel = 4;
