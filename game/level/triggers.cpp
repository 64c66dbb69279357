#include "game/level/triggers.h"

CPZArray<CTrigger>* g_Triggers = nullptr;
