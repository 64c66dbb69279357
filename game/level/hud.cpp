#include "game/level/hud.h"

CHud* g_Hud = nullptr;
CPZBitmapFont* g_Fonts[kGameFontCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};
