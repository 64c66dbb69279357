#include "game/level/level_editor_hooks.h"

LevelEditorHooks g_LevelEditorHooks = {nullptr};

void AttachLevelToEditor() {
    if (g_LevelEditorHooks.attachLevel)
        g_LevelEditorHooks.attachLevel();
}
