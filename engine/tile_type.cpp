/*
 * Drives the life of a map cell from its shared type record. SetType copies the starting values of
 * a type into the tile, Update counts down a pending destruction and then animates, and both
 * TakeHit and an expired timer end in Destroy. Destroy sets timers on neighbouring tiles, mostly
 * through ScheduleDestroy, so a chain spreads over later Update calls instead of by recursion. A
 * destroyed tile either takes on its type's changeTo or is left with state 0; it is not deleted
 * here. Emitters, explosions, score and triggers are reached through hook tables.
 */
#include "engine/tile_type.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_hooks.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/text_utils.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/world_effects.h"

CEmitorRef::CEmitorRef() = default;
CEmitorRef::~CEmitorRef() = default;

CPZTileType::CPZTileType()
    : hp(IniScale(1000.0, g_TileHpFactor, kIniAmountLimit)),
      hitPower(IniScale(200.0, g_TileHitFactor, kIniAmountLimit)) {
    // The emitter record starts at layer 0; tile types begin at 1 instead.
    layer = 1;
}

CPZTileType::~CPZTileType() {
    delete frames;
}

// Resets the caller's settings along with the results, so options must be set after this call.
void CPZTileCollision::Reset() {
    hitTile = nullptr;
    maxHp = 0;
    allDestroyed = 0;
    mode = 1;
    heroFilter = 0;
    firstOnly = 1;
    hitPower = 0;
}

// map has to be set before the body runs, because SetTypeByIndex looks the type up in the map's
// table.
CPZTile::CPZTile(int typeIndex, CPZSprite* tileSheet, CPZTileMap* owner)
    : CPZSpriteObject(tileSheet), map(owner) {
    SetTypeByIndex(typeIndex);
}

CPZTile::CPZTile(CPZTileType* tileType, CPZSprite* tileSheet, CPZTileMap* owner)
    : CPZSpriteObject(tileSheet), map(owner) {
    SetType(tileType);
}

CPZTile::~CPZTile() {
    if (emitter)
        g_TileHooks.deleteEmitter(emitter);
}

static bool IsIndestructible(const CPZTileType* t) {
    return t->Indestructible();
}

static int FrameAt(const CPZIList* frames, int pos) {
    if (!frames || pos < 0 || pos >= frames->count)
        return 0;
    return frames->data[pos];
}

// A type without a frames list takes every other value of the type too and
// simply keeps frame 0, so such tiles can still be hit, broken and changed.
void CPZTile::SetType(CPZTileType* newType) {
    type = newType;
    if (emitter)
        g_TileHooks.deleteEmitter(emitter);
    emitter = nullptr;
    if (!type) {
        state = 0;
        return;
    }
    hp = type->hp;
    frame = FrameAt(type->frames, 0);
    // Picked once per SetType, so tiles of one type can run at different speeds when the two
    // delays differ; 10 and 10 give 0.01 s per frame.
    frameTime = RandFloat(0.001f * type->animDelayMin, 0.001f * type->animDelayMax);
    if (type->emitorType >= 0)
        emitter = g_TileHooks.createEmitter(*type);
    colour = type->colour;
    flip = type->flip;
    framePos = 0;
    // Cancels any countdown left from the previous type, so a changed tile can be scheduled
    // afresh.
    destroyTimer = kTileNotScheduled;
}

void CPZTile::SetTypeByIndex(int index) {
    CPZTileType* t = (map && map->types) ? map->types->GetAt(index) : nullptr;
    if (!t) {
        // Only state changes here: the old type, hit points and emitter stay on the tile.
        state = 0;
        return;
    }
    SetType(t);
}

int CPZTile::Animate() {
    const CPZIList* frames = type ? type->frames : nullptr;
    if (type && (type->frameSourceX || type->frameSourceY) && map && column >= 0 && row >= 0) {
        int sc = column + type->frameSourceX;
        int sr = row + type->frameSourceY;
        CPZTile* src = map->GetTile(sc, sr);
        // A source left of the visible range, or one without an animation of its own, is not
        // followed; the tile then runs its own list.
        if (src && sc >= map->firstColumn && src->type && src->type->frames &&
            src->type->frames->count >= 2) {
            framePos = src->framePos;
            // Taking the timer too keeps the phase if the tile later has to animate by itself.
            frameTimer = src->frameTimer;
            frame = FrameAt(frames, framePos);
            return 6;
        }
    }
    if (!frames || frames->count < 2)
        return -1;
    if (framePos < 0 || framePos >= frames->count)
        framePos = 0; // copied from a source with a longer list
    frameTimer -= FrameTime();
    if (frameTimer > 0.0f) {
        frame = frames->data[framePos];
        return 0;
    }
    // One call advances one frame at most, however long the elapsed time was.
    frameTimer = frameTime;
    if (++framePos >= frames->count)
        framePos = 0;
    frame = frames->data[framePos];
    return 0;
}

void CPZTile::Update() {
    // A tile already gone (state 0) waits for its map: its timer would
    // destroy it a second time.
    if (destroyTimer < kTileNotScheduled && state != 0) {
        destroyTimer -= FrameTime();
        if (destroyTimer <= 0.0f) {
            Destroy(false);
            // Destroy may have changed the type or ended the tile, so animation waits for the next
            // Update.
            return;
        }
    }
    Animate();
    if (emitter)
        g_TileHooks.updateEmitter(emitter, this);
}

int CPZTile::TakeHit(int power) {
    if (!type || IsIndestructible(type))
        return -1;
    // A negative power heals; the hit points stay within the amount limit.
    hp = IniClamp(static_cast<long long>(hp) - power, -kIniAmountLimit, kIniAmountLimit);
    if (hp > 0)
        return 0;
    Destroy(true);
    return 1;
}

// A neighbour that is already gone (state 0, waiting for the map to delete
// it) takes no further part in destruction.
static CPZTile* LiveNeighbour(CPZTileMap* map, int column, int row) {
    CPZTile* t = map ? map->GetTile(column, row) : nullptr;
    return (t && t->state != 0 && t->type) ? t : nullptr;
}

void CPZTile::Destroy(bool byHit) {
    // Kept because SetTypeByIndex below replaces type, while the trigger still belongs to the old
    // one.
    CPZTileType* t = type;
    if (!t)
        return;

    CPZTile* up = row > 0 ? LiveNeighbour(map, column, row - 1) : nullptr;
    if (up && up->type->ignoreUp)
        up = nullptr;
    if (t->totalUp || climb) {
        if (up) {
            // Setting the timer directly bypasses the checks in ScheduleDestroy, so even an
            // indestructible tile falls at its next Update.
            if (up->type->sideDelay[kTileUp] < 0.0)
                up->destroyTimer = 0.0f;
            else
                up->ScheduleDestroy(static_cast<float>(t->sideDelay[kTileUp]), this, byHit);
            // Passes the climb on: when the upper tile is destroyed it treats the one above it the
            // same way, whatever its own totalUp says.
            up->climb = 1;
        }
    } else if (up && t->sideDelay[kTileUp] >= 0.0) {
        up->ScheduleDestroy(static_cast<float>(t->sideDelay[kTileUp]), this, byHit);
    }

    if (map) {
        struct Side {
            int side, dc, dr;
            bool inside;
        };
        const Side sides[3] = {
            {kTileRight, 1, 0, column < map->width - 1},
            {kTileDown, 0, 1, row < map->height - 1},
            {kTileLeft, -1, 0, column > 0},
        };
        for (const Side& s : sides) {
            if (t->sideDelay[s.side] < 0.0 || !s.inside)
                continue;
            if (CPZTile* n = LiveNeighbour(map, column + s.dc, row + s.dr))
                n->ScheduleDestroy(static_cast<float>(t->sideDelay[s.side]), this, byHit);
        }
    }

    if (!silent) {
        int particleLayer = (map && map->front) ? 1 : 0;
        for (int e : t->explosions)
            if (e >= 0)
                g_TileHooks.explode(this, e, particleLayer);
        // A weaker quake does not cut short a stronger one already running.
        g_Quake = std::max(g_Quake, static_cast<float>(t->quake));
    }

    // Score is also given for silent tiles. With a 32 by 32 frame it appears 16 right of and 8
    // below the tile's corner.
    if (t->score) {
        int fw = sheet ? sheet->frameW : 0;
        int fh = sheet ? sheet->frameH : 0;
        g_TileHooks.addScore(t->score, x + fw / 2, y + fh / 4);
    }

    if (climb) {
        // A climbing destruction removes the tile and ignores changeTo.
        state = 0;
    } else {
        SetTypeByIndex(t->changeTo);
        // Lowered only after the neighbours were scheduled, so they were compared with the old
        // value.
        --generation;
    }

    if (t->trigger >= 0)
        g_TriggerHooks.execute(t->trigger, static_cast<int>(x + t->triggerX),
                               static_cast<int>(y + t->triggerY), -1, nullptr);
}

void CPZTile::ScheduleDestroy(float delay, CPZTile* source, bool byHit) {
    // A countdown already running is kept, so the first schedule wins over later ones.
    if (!type || IsIndestructible(type) || destroyTimer < kTileNotScheduled ||
        type->changeTo == kTileChangeToNone)
        return;
    // A fall climbing from below skips the generation and screen tests.
    if (source->type && source->type->totalUp && source->row > row) {
        destroyTimer = delay;
        return;
    }
    // Stops a timed chain from running back. If A and B both have generation 1, A's fall schedules
    // B and leaves A at 0; when B falls, A's 0 is below B's 1 and A is passed over. A direct hit
    // skips this test.
    if (!byHit && generation < source->generation)
        return;
    float screenRight = (g_Screen ? g_Screen->width : 0) + (map ? map->scrollX : 0.0f);
    // Beyond the right screen edge the chain runs without delays or effects: with scroll 200 and
    // width 800, a tile at 1010 qualifies. Silence then spreads to tiles level with or right of a
    // silent source, but not back to the left.
    if (pixelX > screenRight || (source->silent && pixelX >= source->pixelX)) {
        silent = 1;
        destroyTimer = 0.0f;
        return;
    }
    destroyTimer = delay;
}

// Edges are inclusive after truncation: at scale 1 and x 100, a rectangle from 0 to 31 holds
// points 100 to 131. The lowest matching index wins.
int CPZTile::RectAtPoint(float px, float py) const {
    if (!type)
        return -1;
    int ix = static_cast<int>(px);
    int iy = static_cast<int>(py);
    for (int i = 0; i < type->crectCount; ++i) {
        const CPZTileRect& r = type->crects[i];
        if (static_cast<int>(r.top * scaleY + y) <= iy &&
            iy <= static_cast<int>(r.bottom * scaleY + y) &&
            static_cast<int>(r.left * scaleX + x) <= ix &&
            ix <= static_cast<int>(r.right * scaleX + x))
            return i;
    }
    return -1;
}

void CPZTile::DrawEditorMarks(CPZSpriteObject* marker) {
    if (!marker || !type)
        return;
    marker->x = x;
    marker->y = y;
    // The marker is shared between tiles and may still hold the angle of the last side drawn.
    marker->angle = 0.0f;
    if (type->totalUp)
        marker->DrawRotated(scaleX, scaleY, 1);
    if (type->ignoreUp)
        marker->DrawRotated(scaleX, scaleY, 2);
    // In side order: up, right, down, left. A delay of 0 still gets a mark; only negative delays
    // mean no spread.
    const float angles[4] = {0.0f, static_cast<float>(-M_PI / 2), static_cast<float>(M_PI),
                             static_cast<float>(M_PI / 2)};
    for (int side = 0; side < 4; ++side) {
        if (type->sideDelay[side] < 0.0)
            continue;
        marker->angle = angles[side];
        marker->DrawRotated(scaleX, scaleY, 0);
    }
}

void CPZTile::DrawCollision(float sx, float sy) {
    CPZTexture* panel = g_EditorHooks.panelTexture();
    if (!panel || !type)
        return;
    uint32_t c;
    // Tested first, so this colour hides the collision class of types the hero passes.
    if (type->heroHit == 0)
        c = 0x78E632C8u; // 200, 50, 230, 120
    else if (type->solid == 1)
        c = 0x78E63232u;
    else if (type->solid == 2)
        c = 0x78C8963Cu;
    else if (type->solid == 3)
        c = 0x78C89696u;
    else
        c = 0x7896C846u;
    for (int i = 0; i < type->crectCount; ++i) {
        const CPZTileRect& r = type->crects[i];
        // One is added to right and bottom because the rectangle's edges are inclusive: 0 to 31
        // spans 32 pixels.
        int dest[4] = {static_cast<int>(r.left * sx + x), static_cast<int>(r.top * sy + y),
                       static_cast<int>(r.right * sx + x) + 1,
                       static_cast<int>(r.bottom * sy + y) + 1};
        panel->Blt(dest, nullptr, c, 0);
    }
}
