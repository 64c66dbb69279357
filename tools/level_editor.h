// CLevelEditor: the level editor built into the game. Engine code reads only
// its panel picture (through engine/editor_hooks.h), which the collision debug
// views stretch over their boxes.
#pragma once

class CEnemy;
class CPZTexture;

class CLevelEditor {
public:
    // Reads the editor's settings and pictures. 0 or 0x80004005 (the game
    // then runs without the editor).
    int Init();
    // One frame of editor mode: panels, keys, map editing and drawing.
    void Update();

    CPZTexture* panelTexture = nullptr; // "DATA\GUI\console.bmp"; owned
    // The scroll speed and acceleration of play, kept while editor mode is on.
    float savedScrollSpeed = 0.0f;
    float savedScrollAccel = 0.0f;
    CEnemy* heldEnemy = nullptr; // the preview enemy; owned
};

extern CLevelEditor* g_LevelEditor; // null when the editor's set-up failed

// The editor mode flag g_EditorMode is in game/actors/game_state.h.
