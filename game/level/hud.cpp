#include "game/level/hud.h"

CHud* g_Hud = nullptr;
