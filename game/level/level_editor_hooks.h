// What the level loader asks of the level editor, which lives in a layer
// above: the tools install the hooks at start-up; uninstalled (or without an
// editor) a loaded level is handed to nobody and a freed one warns nobody.
#pragma once

struct LevelEditorHooks {
    // Hands the newly loaded level to the level editor when there is one.
    void (*attachLevel)();
    // Before the level is freed: the editor lets go of what points into it.
    void (*detachLevel)();
};
extern LevelEditorHooks g_LevelEditorHooks;

// The installed hook, or nothing.
void AttachLevelToEditor();
void DetachLevelFromEditor();
