// Sprite sheets: one texture cut into equal frames laid out in rows, with the
// sheet-wide frame-time range, blend mode, hot spot and up to four collision
// rectangles. Sheets do not animate or draw; sprite objects do.
#pragma once

#include "engine/texture.h"

constexpr int PZ_SPRITE_MAX_RECTS = 4;

class CPZSprite {
public:
    CPZSprite();
    ~CPZSprite();
    CPZSprite(const CPZSprite&) = delete;
    CPZSprite& operator=(const CPZSprite&) = delete;

    // count frames of w x h; w and h both negative with count > 0: one row of
    // count frames. 0 or 0x80004005.
    int Load(const char* path, int count, int w, int h);
    // countX x countY frames of equal size, count of them.
    int LoadWH(const char* path, int count, int countX, int countY);
    int LoadWH(const char* path, int countX, int countY);
    // The frame arithmetic of Load and LoadWH on the loaded texture's size.
    int LayoutFrames(const char* path, int count, int w, int h);
    int LayoutFramesWH(const char* path, int count, int countX, int countY);
    // Places the frame rectangles; one collision rectangle over the whole
    // frame and the hot spot at its centre. 0 or 0x80004005.
    int BuildFrames();

    CPZTexture* texture;
    int frameW, frameH;
    int frameCount;
    CPZRect* frames;
    CPZRect collRects[PZ_SPRITE_MAX_RECTS];
    int collCount;
    int columns, rows;
    float frameTimeMin, frameTimeMax;
    int blendMode;
    int hotX, hotY;
    char name[48];
};
