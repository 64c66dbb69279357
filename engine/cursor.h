// The drawn mouse pointer: a sprite object placed at the system mouse
// position (mapped from window pixels into logical screen pixels) with
// inclusive rectangle hit tests for buttons and panels.
#pragma once

#include "engine/sprite_object.h"

class CCursor : public CPZSpriteObject {
public:
    CCursor();
    ~CCursor();

    // Creates the owned sheet from the picture; 0 or 0x80004005.
    int Init(const char* path, int frameCount);
    // Takes the mouse position, then moves and animates; 0.
    int Update();

    // Edges count as inside.
    bool IsIn(float left, float top, float right, float bottom) const;
    bool IsIn(int left, int top, int right, int bottom) const;
    bool IsIn(const int rect[4]) const; // left, top, right, bottom
};

// Maps a window pixel position through the screen's viewport into logical
// screen pixels (the identity while the window has the logical size).
void WindowToLogical(int wx, int wy, float& lx, float& ly);

extern CCursor* g_Cursor;
