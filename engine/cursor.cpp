/*
 * Places the pointer sprite at the mouse and tests it against rectangles. Update must run first in
 * a frame, as the IsIn tests read the x and y it stored. All of them end in the float version.
 */
#include "engine/cursor.h"

#include <SDL/SDL.h>

#include "engine/log.h"
#include "engine/screen.h"

CCursor* g_Cursor = nullptr;

void WindowToLogical(int wx, int wy, float& lx, float& ly) {
    // Without a usable viewport the position passes unchanged, which also avoids dividing by zero.
    if (!g_Screen || g_Screen->viewW <= 0 || g_Screen->viewH <= 0) {
        lx = (float)wx;
        ly = (float)wy;
        return;
    }
    // With viewX 80, viewW 1280 and width 640, window pixel 720 gives 640 * 640 / 1280 = 320.
    // Positions outside the viewport are not clamped.
    lx = (float)(wx - g_Screen->viewX) * (float)g_Screen->width / (float)g_Screen->viewW;
    ly = (float)(wy - g_Screen->viewY) * (float)g_Screen->height / (float)g_Screen->viewH;
}

CCursor::CCursor() = default;
CCursor::~CCursor() = default;

int CCursor::Init(const char* path, int frameCount) {
    if (CreateSprite(path, frameCount, -1, -1) != 0) {
        LogError("CCursor::Init: Unable to load cursor bitmap.");
        return PZ_FAIL;
    }
    gravity = 0;
    return 0;
}

int CCursor::Update() {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    WindowToLogical(mx, my, x, y);
    CPZSpriteObject::Update();
    return 0;
}

bool CCursor::IsIn(float left, float top, float right, float bottom) const {
    return left <= x && x <= right && top <= y && y <= bottom;
}

bool CCursor::IsIn(int left, int top, int right, int bottom) const {
    return IsIn((float)left, (float)top, (float)right, (float)bottom);
}

bool CCursor::IsIn(const int rect[4]) const {
    return IsIn(rect[0], rect[1], rect[2], rect[3]);
}
