/*
 * Loads a picture and cuts it into equal frame rectangles. Load and LoadWH replace the texture,
 * then go on to LayoutFrames or LayoutFramesWH, which derive frame size and grid from its
 * dimensions and finish in BuildFrames. The sheet owns both the texture and the frames array, and
 * deletes them on replacement and on destruction.
 */
#include "engine/sprite.h"

#include <new>

#include "engine/log.h"

CPZSprite::CPZSprite()
    : texture(nullptr), frameW(0), frameH(0), frameCount(0), frames(nullptr), collRects{},
      collCount(0), columns(0), rows(0), frameTimeMin(0.1f), frameTimeMax(0.1f), blendMode(0),
      hotX(0), hotY(0), name{} {}

CPZSprite::~CPZSprite() {
    delete texture;
    delete[] frames;
}

static CPZTexture* LoadTexture(const char* path) {
    CPZTexture* t = new CPZTexture();
    if (t->Load(path, PZ_COLOUR_KEY) != 0) {
        delete t;
        return nullptr;
    }
    return t;
}

int CPZSprite::Load(const char* path, int count, int w, int h) {
    if (!path)
        return PZ_FAIL;
    // The old picture goes first, so a failed load leaves texture null.
    delete texture;
    texture = LoadTexture(path);
    if (!texture)
        return PZ_FAIL;
    return LayoutFrames(path, count, w, h);
}

int CPZSprite::LoadWH(const char* path, int count, int countX, int countY) {
    if (!path) {
        LogError("Unable to load sprite with NULL file path.");
        return PZ_FAIL;
    }
    if (countX <= 0 || countY <= 0) {
        LogError("CPZSprite::LoadWH: Wrong countX or countY in loading texture %s.", path);
        return PZ_FAIL;
    }
    delete texture;
    texture = LoadTexture(path);
    if (!texture)
        return PZ_FAIL;
    return LayoutFramesWH(path, count, countX, countY);
}

int CPZSprite::LoadWH(const char* path, int countX, int countY) {
    return LoadWH(path, countX * countY, countX, countY);
}

// A frame side below one pixel would divide by zero below; the sheet is then
// unusable, so it gives its picture up.
static int RejectFrameSize(CPZSprite* s, const char* path) {
    LogError("CPZSprite::Load: Wrong frame size %i x %i in texture %s.", s->frameW, s->frameH,
             path ? path : "");
    delete s->texture;
    s->texture = nullptr;
    return PZ_FAIL;
}

int CPZSprite::LayoutFrames(const char* path, int count, int w, int h) {
    const int iw = texture ? texture->imageW : 0;
    const int ih = texture ? texture->imageH : 0;
    if (w < 0 && h < 0 && count > 0) {
        // A 256 x 32 picture with count 8 gives eight frames of 32 x 32.
        frameW = iw / count;
        frameH = ih;
    } else {
        frameW = w;
        frameH = h;
    }
    if (frameW < 1 || frameH < 1)
        return RejectFrameSize(this, path);
    // Integer division leaves out a partial column: 100 pixels and 32-pixel frames give 3.
    columns = iw / frameW;
    rows = ih / frameH;
    frameCount = count > 0 ? count : columns * rows;
    return BuildFrames();
}

int CPZSprite::LayoutFramesWH(const char* path, int count, int countX, int countY) {
    const int iw = texture ? texture->imageW : 0;
    const int ih = texture ? texture->imageH : 0;
    // The zero skips the division for a bad count and is then turned down by the size test below.
    frameW = countX > 0 ? iw / countX : 0;
    frameH = countY > 0 ? ih / countY : 0;
    if (frameW < 1 || frameH < 1)
        return RejectFrameSize(this, path);
    columns = countX;
    rows = countY;
    frameCount = count;
    return BuildFrames();
}

int CPZSprite::BuildFrames() {
    // Nulled at once, so a count of zero or a failed allocation leaves no stale pointer for the
    // destructor.
    delete[] frames;
    frames = nullptr;
    const int n = frameCount > 0 ? frameCount : 0;
    if (n > 0) {
        frames = new (std::nothrow) CPZRect[n];
        if (!frames)
            return PZ_FAIL;
    }
    const int iw = texture ? texture->imageW : columns * frameW;
    int x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        // Wraps before placing a frame that would cross the right edge: with iw 100 and frameW 32
        // the limit is 68, so frames start at 0, 32 and 64, and 96 goes to the next row.
        if (x > iw - frameW) {
            x = 0;
            y += frameH;
        }
        frames[i] = {x, y, x + frameW, y + frameH};
        x += frameW;
    }
    // A rebuild resets these, so a caller's own rectangles or hot spot must be set afterwards.
    collRects[0] = {0, 0, frameW, frameH};
    collCount = 1;
    hotX = frameW / 2;
    hotY = frameH / 2;
    return 0;
}
