/*
 * Defines the start-up globals, empty, zero or null until set elsewhere.
 */
#include "game/level/startup.h"

int g_DrawTiles = 0;
char g_IniPath[1024] = "";
CPZTileCollision* g_CollisionQuery = nullptr;
CHero* g_Heroes[2] = {nullptr, nullptr};
CLevelEditor* g_LevelEditor = nullptr;
CPZString* g_WindowCaption = nullptr;
