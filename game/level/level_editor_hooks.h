// What the level loader asks of the level editor, which lives in a layer
// above: the tools install the hook at start-up; uninstalled (or without an
// editor) a loaded level is handed to nobody.
#pragma once

struct LevelEditorHooks {
    // Hands the newly loaded level to the level editor when there is one.
    void (*attachLevel)();
};
extern LevelEditorHooks g_LevelEditorHooks;

// The installed hook, or nothing.
void AttachLevelToEditor();
