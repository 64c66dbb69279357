#include "frontend/menu.h"

CMenu* g_Menu = nullptr;
