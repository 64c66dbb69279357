#include "tools/level_editor.h"

CLevelEditor* g_LevelEditor = nullptr;
