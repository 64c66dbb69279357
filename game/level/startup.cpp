#include "game/level/startup.h"

int g_DrawTiles = 0;
char g_IniPath[1024] = "";
