/*
 * Moves, animates, draws and collides an object that shows frames of a CPZSprite. SetSprite copies
 * the sheet's collision rectangles and hot spot and restarts the animation; the texture and frame
 * rectangles are still read through the sheet pointer, so the sheet must outlive its use here.
 * Update moves first and then animates, both by FrameTime. The three public draw calls meet in
 * DrawWith, and CollideWithMap corrects position and speed after a move.
 */
#include "engine/sprite_object.h"

#include <limits.h>

#include <cmath>
#include <cstring>

#include "engine/engine_hooks.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/text_utils.h"
#include "engine/tile_type.h"

namespace {

// Whole pixels as the tile collision has them: cut toward zero, then one
// lower for a negative position.
int TilePixel(float v) {
    // 2.7 gives 2 and -2.7 gives -3, but -2.0 also gives -3, which is where this differs from
    // floor.
    int i = static_cast<int>(v);
    if (v < 0.0f)
        --i;
    return i;
}

enum { kDrawPlain, kDrawScaled, kDrawRotated };

} // namespace

CPZSpriteObject::CPZSpriteObject()
    : sheet(nullptr), colour(0xFFFFFFFFu), x(0), y(0), vx(0), vy(0), dx(0), dy(0), hotX(0), hotY(0),
      frame(0), dir(1), firstFrame(0), lastFrame(0), finished(0), frameTimer(0), frameTime(0),
      gravity(0), loops(1), pingPong(0), flip(0), scaleX(1.0f), scaleY(1.0f), collRects{},
      collCount(0), lastHitRect(0), angle(0), state(1), ownsSheet(false) {}

CPZSpriteObject::CPZSpriteObject(CPZSprite* sprite) : CPZSpriteObject() {
    // No sheet is set yet, so there is no centre to keep and x, y stay 0. A sheet passed in here
    // is not owned.
    SetSprite(sprite, true);
}

CPZSpriteObject::~CPZSpriteObject() {
    if (ownsSheet)
        delete sheet;
}

int CPZSpriteObject::SetSprite(CPZSprite* sprite, bool keepCentre) {
    // Setting the current sheet again changes nothing: the animation runs on, and an owned sheet
    // is not deleted while still in use.
    if (sprite == sheet)
        return 0;
    float oldW = 0.0f, oldH = 0.0f;
    if (keepCentre && sheet) {
        // Taken before the old sheet may be deleted below.
        oldW = sheet->frameW * scaleX;
        oldH = sheet->frameH * scaleY;
    }
    if (ownsSheet) {
        delete sheet;
        ownsSheet = false;
    }
    sheet = sprite;
    if (!sheet)
        return 0;
    memcpy(collRects, sheet->collRects, sizeof collRects);
    collCount = sheet->collCount;
    gravity = g_DefaultGravity;
    frame = 0;
    dir = 1;
    // So many passes that the animation in effect repeats without end until a caller sets loops.
    loops = 999999999;
    pingPong = 0;
    angle = 0.0f;
    hotX = sheet->hotX;
    hotY = sheet->hotY;
    // Must come before SetFrames, which loads frameTimer from frameTime. The negative value asks
    // for a random time from the sheet's range.
    SetFrameTime(-1.0f);
    SetFrames(0, sheet->frameCount - 1);
    if (oldW > 0.0f && oldH > 0.0f) {
        // Half the size difference keeps the centre in place: going from a 64 to a 32 pixel wide
        // frame at scale 1 moves x right by 16.
        x += (oldW - sheet->frameW * scaleX) * 0.5f;
        y += (oldH - sheet->frameH * scaleY) * 0.5f;
    }
    return 0;
}

int CPZSpriteObject::CreateSprite(const char* path, int count, int w, int h) {
    CPZSprite* s = new CPZSprite();
    // Loaded before the object is touched, so a failure leaves the present sheet and animation as
    // they were.
    if (s->Load(path, count, w, h) != 0) {
        delete s;
        return PZ_FAIL;
    }
    SetSprite(s, true);
    // Set only after SetSprite, which deletes the previous sheet if this flag is on; setting it
    // earlier would delete a sheet the object does not own.
    ownsSheet = true;
    return 0;
}

int CPZSpriteObject::CreateSpriteWH(const char* path, int countX, int countY) {
    CPZSprite* s = new CPZSprite();
    if (s->LoadWH(path, countX, countY) != 0) {
        delete s;
        return PZ_FAIL;
    }
    SetSprite(s, true);
    ownsSheet = true;
    return 0;
}

void CPZSpriteObject::SetFrames(int from, int to) {
    if (from >= 0)
        frame = from;
    const int start = from >= 0 ? from : frame;
    // The range is stored in ascending order and dir holds the direction: SetFrames(5, 2) starts
    // at frame 5 with firstFrame 2, lastFrame 5 and dir -1. A negative from starts at the current
    // frame.
    if (to < start) {
        firstFrame = to;
        lastFrame = start;
        dir = -1;
    } else {
        firstFrame = start;
        lastFrame = to;
        dir = 1;
    }
    finished = 0;
    frameTimer = frameTime;
}

void CPZSpriteObject::SetFrameTime(float t) {
    if (t <= 0.0f && sheet)
        t = RandFloat(sheet->frameTimeMin, sheet->frameTimeMax);
    frameTime = t;
    frameTimer = t;
}

namespace {

// One pass of the loop count used up; a count at the bottom of int stays there.
int CountLoop(int& loops) {
    if (loops > INT_MIN)
        --loops;
    return loops;
}

} // namespace

int CPZSpriteObject::Animate() {
    if (finished == 1)
        return 4;
    frameTimer -= FrameTime();
    if (frameTimer > 0.0f)
        return 0;
    // Adding instead of assigning carries the overshoot on: with frameTime 0.1 and the timer at
    // -0.03, the next wait is 0.07. A call advances one frame at most, however long the delay.
    frameTimer += frameTime;
    if (pingPong == 0) {
        if (dir >= 0) {
            if (frame + 1 <= lastFrame) {
                ++frame;
                return 1;
            }
            // loops counts whole passes, the present one included: 1 plays the range once and
            // stops on its last frame, 3 plays it three times.
            if (CountLoop(loops) > 0) {
                frame = firstFrame;
                return 2;
            }
            frame = lastFrame;
        } else {
            if (frame - 1 >= firstFrame) {
                --frame;
                return 1;
            }
            if (CountLoop(loops) > 0) {
                frame = lastFrame;
                return 2;
            }
            frame = firstFrame;
        }
        finished = 1;
        return 3;
    }
    // Back and forth, each turn uses up one loop, and the end frame is reached by the turn itself,
    // so it is not shown twice. With frames 0 to 3 and loops 1, the run is 1, 2, 3 (loops 0), then
    // 2, 1, 0 (loops -1), where it ends.
    if (dir >= 0) {
        if (frame + 1 < lastFrame) {
            ++frame;
            return 1;
        }
        frame = lastFrame;
        dir = -1;
    } else {
        if (frame - 1 > firstFrame) {
            --frame;
            return 1;
        }
        frame = firstFrame;
        dir = 1;
    }
    if (CountLoop(loops) >= 0)
        return 2;
    finished = 1;
    return 3;
}

void CPZSpriteObject::Move() {
    const float dt = FrameTime();
    // Speed changes before position, so this step already uses the new vy: from rest, gravity 100
    // and dt 0.1 give vy 10 and dy 1.
    vy += gravity * dt;
    dx = vx * dt;
    dy = vy * dt;
    x += dx;
    y += dy;
}

int CPZSpriteObject::Update() {
    Move();
    return Animate();
}

float CPZSpriteObject::GetAngleTo(float px, float py) const {
    // The scaled hot spot is cut to whole pixels: hotX 5 at scale 1.5 adds 7.
    const float cx = x + static_cast<int>(hotX * scaleX);
    const float cy = y + static_cast<int>(hotY * scaleY);
    // atan2 spans -pi to pi, so the result runs from 0 to 2 pi; a point straight above gives 3/2
    // pi.
    return static_cast<float>(M_PI) - std::atan2(py - cy, px - cx);
}

float CPZSpriteObject::GetDistanceTo(float px, float py) const {
    const float cx = x + static_cast<int>(hotX * scaleX);
    const float cy = y + static_cast<int>(hotY * scaleY);
    return std::hypot(px - cx, py - cy);
}

int CPZSpriteObject::DrawWith(int kind, float sx, float sy, int index) {
    if (!sheet || !sheet->texture || !sheet->frames)
        return PZ_FAIL;
    int f = index >= 0 && index < sheet->frameCount ? index : frame;
    // The object's own frame needs this test too, since SetFrames accepts a range without
    // comparing it with the sheet.
    if (f < 0 || f >= sheet->frameCount)
        return PZ_FAIL;
    const CPZRect* source = &sheet->frames[f];
    uint32_t c = colour;
    const bool additive = sheet->blendMode != 0;
    if (additive) {
        // For additive blending the colour is multiplied by its alpha beforehand: alpha 128 and
        // red 200 give 200 * 128 / 255 = 100. Red is the lowest byte, alpha the highest.
        const uint32_t a = c >> 24;
        const uint32_t r = (c & 0xff) * a / 255, g = ((c >> 8) & 0xff) * a / 255,
                       b = ((c >> 16) & 0xff) * a / 255;
        c = a << 24 | b << 16 | g << 8 | r;
        CPZScreen::SetBlendAdditive();
    }
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    CPZTexture* t = sheet->texture;
    if (kind == kDrawPlain) {
        t->BltAt(px, py, source, c, flip);
    } else if (kind == kDrawScaled) {
        t->BltScaledXY(px, py, source, sx, sy, c, flip);
    } else {
        const float pivot[2] = {float(hotX), float(hotY)};
        t->BltRotated(px, py, source, sx, sy, angle, pivot, c, flip);
    }
    // The blend mode outlives this call, so later draws would stay additive without this.
    if (additive)
        CPZScreen::SetBlendAlpha();
    return 0;
}

int CPZSpriteObject::Draw(int index) {
    return DrawWith(kDrawPlain, 1.0f, 1.0f, index);
}

int CPZSpriteObject::DrawScaled(float sx, float sy, int index) {
    return DrawWith(kDrawScaled, sx < 0.0f ? scaleX : sx, sy < 0.0f ? scaleY : sy, index);
}

int CPZSpriteObject::DrawRotated(float sx, float sy, int index) {
    // Unlike in DrawScaled, a negative factor is handed on and not replaced by the object's scale.
    return DrawWith(kDrawRotated, sx, sy, index);
}

void CPZSpriteObject::DrawCollision(uint32_t rectColour) {
    CPZTexture* panel = g_EditorHooks.panelTexture();
    if (!panel)
        return;
    for (int i = 0; i < collCount; ++i) {
        const CPZRect& r = collRects[i];
        // The extra pixel at right and bottom keeps a rectangle of zero width or height visible.
        const CPZRect box = {static_cast<int>(r.left * scaleX + x),
                             static_cast<int>(r.top * scaleY + y),
                             static_cast<int>(r.right * scaleX + x) + 1,
                             static_cast<int>(r.bottom * scaleY + y) + 1};
        panel->Blt(&box, nullptr, rectColour, 0);
    }
    const int hx = static_cast<int>(x + hotX * scaleX), hy = static_cast<int>(y + hotY * scaleY);
    const CPZRect marker = {hx - 1, hy - 1, hx + 1, hy + 1};
    panel->Blt(&marker, nullptr, 0xc864ffffu, 0);
}

int CPZSpriteObject::Collide(CPZSpriteObject* other) {
    if (!other)
        return -1;
    for (int i = 0; i < collCount; ++i) {
        const CPZWorldRect a = WorldRect(i);
        for (int j = 0; j < other->collCount; ++j) {
            if (Overlap(a, other->WorldRect(j))) {
                // Written on a hit only, so after a miss it still names the rectangle of an
                // earlier hit.
                lastHitRect = i;
                return i;
            }
        }
    }
    return -1;
}

int CPZSpriteObject::HitTileRect(CPZTile* tile, int index) {
    if (!tile || !tile->type || index < 0 || index >= collCount)
        return -1;
    // Both positions are reduced to whole pixels before comparing, so fractions of a pixel between
    // object and tile do not count. The index returned is the tile's rectangle, not this object's.
    const int ox = TilePixel(x), oy = TilePixel(y);
    const int tx = TilePixel(tile->x), ty = TilePixel(tile->y);
    const CPZRect& a = collRects[index];
    const float left = a.left * scaleX + ox, right = a.right * scaleX + ox;
    const float top = a.top * scaleY + oy, bottom = a.bottom * scaleY + oy;
    for (int i = 0; i < tile->type->crectCount; ++i) {
        const CPZTileRect& b = tile->type->crects[i];
        const int tLeft = b.left + tx, tRight = b.right + tx, tTop = b.top + ty,
                  tBottom = b.bottom + ty;
        if (tBottom > top && tTop < bottom && tLeft < right && tRight > left)
            return i;
    }
    return -1;
}

int CPZSpriteObject::PointHitRect(float px, float py) const {
    for (int i = 0; i < collCount; ++i) {
        const CPZRect& a = collRects[i];
        // All four edges count as inside: a rectangle from 0 to 32 on an object at x 10 is hit at
        // px 10 and at px 42.
        if (a.left * scaleX + x <= px && px <= a.right * scaleX + x && a.top * scaleY + y <= py &&
            py <= a.bottom * scaleY + y)
            return i;
    }
    return -1;
}

int CPZSpriteObject::HitRect(float rx, float ry, float rw, float rh) const {
    for (int i = 0; i < collCount; ++i) {
        const CPZRect& a = collRects[i];
        const float left = a.left * scaleX + x, right = a.right * scaleX + x;
        const float top = a.top * scaleY + y, bottom = a.bottom * scaleY + y;
        // Touching counts on one side only: a left edge equal to rx + rw hits, a right edge equal
        // to rx does not. The same holds for top and bottom.
        if (top <= ry + rh && bottom > ry && right > rx && left <= rx + rw)
            return i;
    }
    return -1;
}

// Pushes the object out of the tiles it overlaps, one tile per pass, along
// the side of least penetration (vertical on a tie); at most five passes.
CPZTile* CPZSpriteObject::CollideWithMap(int mode, int* result, int heroFilter) {
    CPZTileCollision query;
    query.mode = mode;
    query.heroFilter = static_cast<uint8_t>(heroFilter ? 1 : 0);
    int passes = 0;
    int lastSide = 0;
    int outcome = -1;
    CPZTile* lastTile = nullptr;
    while (outcome < 0) {
        // Asked again after each push, because the new position may overlap another tile.
        if (g_LevelCollisionHooks.collide(this, &query) <= 0 || !query.hitTile)
            break;
        CPZTile* tile = query.hitTile;
        lastTile = tile;
        // Once the first push has set the object on top of a tile, a second hit ends the search
        // without a push; the result is 2 and the tile returned is the second one.
        if (passes == 1 && lastSide == 3)
            break;
        // Without a valid rectangle on both sides there is nothing to measure. On the first pass
        // this gives result 0 together with the tile.
        if (!sheet || sheet->collCount < 1 || !tile->type || tile->hitRect < 0 ||
            tile->hitRect >= tile->type->crectCount)
            break;
        const auto& own = sheet->collRects[0];
        const CPZTileRect& hit = tile->type->crects[tile->hitRect];
        const float oLeft = x + own.left, oRight = x + own.right;
        const float oTop = y + own.top, oBottom = y + own.bottom;
        const float tLeft = tile->x + hit.left, tRight = tile->x + hit.right;
        const float tTop = tile->y + hit.top, tBottom = tile->y + hit.bottom;
        // Distances needed to leave by each side. An object spanning 70 to 102 against a tile
        // spanning 100 to 132 has a = 2 and b = 62, so side 1 wins with depth 2 and x moves from
        // 70 to 68.
        const float a = oRight - tLeft, b = tRight - oLeft;
        const float c = oBottom - tTop, d = tBottom - oTop;
        int hSide = 0, vSide = 0;
        float hPen = 0.0f, vPen = 0.0f;
        if (a > 0 && a <= b) {
            hSide = 1;
            hPen = a;
        } else if (b > 0 && b <= a) {
            hSide = 2;
            hPen = b;
        }
        if (c > 0 && c <= d) {
            vSide = 3;
            vPen = c;
        } else if (d > 0 && d < c) {
            vSide = 4;
            vPen = d;
        }
        int side = vSide;
        if (hSide && (!vSide || hPen < vPen))
            side = hSide;
        if (!side)
            break;
        switch (side) {
        case 1:
            x = tLeft - own.right;
            break;
        case 2:
            x = tRight - own.left;
            break;
        case 3:
            y = tTop - own.bottom;
            break;
        default:
            y = tBottom - own.top;
            break;
        }
        lastSide = side;
        // The fifth push ends the loop with 3, and the speed is then left alone.
        if (++passes == 5)
            outcome = 3;
    }
    if (outcome < 0) {
        if (passes == 0) {
            outcome = 0;
        } else if (lastSide == 1 || lastSide == 2) {
            // Only the axis of the last push loses its speed, so an object pushed up onto a floor
            // keeps its sideways motion.
            vx = 0.0f;
            outcome = 1;
        } else {
            vy = 0.0f;
            outcome = 2;
        }
    }
    if (result)
        *result = outcome;
    return lastTile;
}
