#include "tools/level_editor.h"

unsigned char g_EditorMode = 0;
