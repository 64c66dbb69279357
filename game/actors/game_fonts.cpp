/*
 * Defines the shared font table, its five entries null at startup.
 */
#include "game/actors/game_fonts.h"

CPZBitmapFont* g_Fonts[kGameFontCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
