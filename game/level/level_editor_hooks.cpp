/*
 * Holds the editor's hook table, empty at first, and makes calling an uninstalled hook do nothing.
 */
#include "game/level/level_editor_hooks.h"

LevelEditorHooks g_LevelEditorHooks = {nullptr, nullptr};

void AttachLevelToEditor() {
    if (g_LevelEditorHooks.attachLevel)
        g_LevelEditorHooks.attachLevel();
}

void DetachLevelFromEditor() {
    if (g_LevelEditorHooks.detachLevel)
        g_LevelEditorHooks.detachLevel();
}
