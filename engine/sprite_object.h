// Sprite objects: what moves, animates, draws and collides - a position and
// velocity with gravity, an animation over a frame range of a sheet, tint,
// scale, angle, mirroring and a copy of the sheet's collision rectangles.
// The base of the hero, tiles, shots, particles and the cursor.
#pragma once

#include <cstdint>

#include "engine/sprite.h"

class CPZTile;

// A collision rectangle placed in the world: the sums Collide compares.
struct CPZWorldRect {
    float left, top, right, bottom;
};

class CPZSpriteObject {
public:
    CPZSpriteObject();
    explicit CPZSpriteObject(CPZSprite* sprite);
    ~CPZSpriteObject();
    CPZSpriteObject(const CPZSpriteObject&) = delete;
    CPZSpriteObject& operator=(const CPZSpriteObject&) = delete;

    int SetSprite(CPZSprite* sprite, bool keepCentre);
    int CreateSprite(const char* path, int count, int w, int h);
    int CreateSpriteWH(const char* path, int countX, int countY);

    void SetFrames(int from, int to);
    void SetFrameTime(float t);
    // 0 nothing, 1 next frame, 2 a loop or turn completed, 3 just ended,
    // 4 already ended.
    int Animate();

    void Move();
    int Update();
    // pi - atan2 from the hot spot: 0 to the left, pi/2 below, pi to the right.
    float GetAngleTo(float px, float py) const;
    float GetDistanceTo(float px, float py) const;

    // frame -1 or out of range: the current one. 0 or 0x80004005.
    int Draw(int frame);
    // A negative scale argument takes the object's own.
    int DrawScaled(float sx, float sy, int frame);
    int DrawRotated(float sx, float sy, int frame);
    void DrawCollision(uint32_t rectColour);

    // Index of this object's first rectangle that overlaps one of other's, -1.
    int Collide(CPZSpriteObject* other);
    // Rectangle i (below collCount) where Collide places it.
    CPZWorldRect WorldRect(int i) const {
        const CPZRect& r = collRects[i];
        return {r.left * scaleX + x, r.top * scaleY + y, r.right * scaleX + x,
                r.bottom * scaleY + y};
    }
    // Collide's test of one pair of placed rectangles.
    static bool Overlap(const CPZWorldRect& a, const CPZWorldRect& b) {
        return b.bottom > a.top && b.top < a.bottom && b.left < a.right && b.right > a.left;
    }
    int HitTileRect(CPZTile* tile, int index);
    int PointHitRect(float px, float py) const;
    int HitRect(float rx, float ry, float rw, float rh) const;
    // Pushes the object out of the level's tiles; result 0 none, 1 sideways,
    // 2 vertically, 3 still stuck. The tile last hit, or null.
    CPZTile* CollideWithMap(int mode, int* result, int heroFilter);

    CPZSprite* sheet;
    uint32_t colour;
    float x, y;
    float vx, vy;
    float dx, dy;
    int hotX, hotY;
    int frame;
    int dir;
    int firstFrame, lastFrame;
    int finished;
    float frameTimer;
    float frameTime;
    int gravity;
    int loops;
    int pingPong;
    int flip;
    float scaleX, scaleY;
    CPZRect collRects[PZ_SPRITE_MAX_RECTS];
    int collCount;
    int lastHitRect;
    float angle;
    int state;
    bool ownsSheet;

private:
    int DrawWith(int kind, float sx, float sy, int frame);
};
