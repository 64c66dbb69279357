// CLevelEditor: the level editor built into the game. Engine code reads only
// its panel picture, which the collision debug views stretch over their boxes.
#pragma once

class CPZTexture;

class CLevelEditor {
public:
    CPZTexture* panelTexture = nullptr; // "DATA\GUI\console.bmp"; owned
};

// Level editor mode: while set the hero is not updated and enemy parts do
// not collide.
extern unsigned char g_EditorMode;
