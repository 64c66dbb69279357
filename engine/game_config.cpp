/*
 * Gives the shared settings their starting values: detail 4, tiles not drawn.
 */
#include "engine/game_config.h"

char g_IniPath[1024] = "";
CPZString* g_WindowCaption = nullptr;
int g_DetailLevel = 4;
int g_DrawTiles = 0;
