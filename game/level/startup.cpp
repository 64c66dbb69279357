#include "game/level/startup.h"

int g_DrawTiles = 0;
