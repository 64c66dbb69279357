// Tiles: the animated cells of a map layer, the tile types of a tile set that
// say how they look, collide, break and spread their destruction, the emitter
// attachment record shared with shot and enemy types, and the query record
// that a tile-map collision fills.
#pragma once

#include <cstdint>

#include "engine/sprite_object.h"

class CEmitor;
class CPZIList;
class CPZSprite;
class CPZTileMap;

// Emitter attachment: which emitter type, which particle layer, and the
// emission area relative to the owner (owner pixels, scaled by the owner).
class CEmitorRef {
public:
    CEmitorRef();
    ~CEmitorRef();

    int emitorType = -1; // emitter type index, -1 = none
    int layer = 0;       // particle layer 0..4; the owner sets it (tile types: 1)
    int x = 0, y = 0;
    int w = 1, h = 1;
};

// A collision rectangle in sheet pixels, all four edges inclusive.
struct CPZTileRect {
    int left, top, right, bottom;
};

constexpr int kTileMaxRects = 8;
constexpr int kTileMaxId = 9999;
constexpr int kTileChangeToNone = -2; // disappears and never joins a destruction chain
constexpr double kTileNoDelay = -0.001;
constexpr float kTileNotScheduled = 666.0f;

// Sides of a tile, in the order of the side delays.
enum { kTileUp = 0, kTileRight = 1, kTileDown = 2, kTileLeft = 3 };

// One [Tile = N] section of a tile set file; owned by the layer's type table.
class CPZTileType : public CEmitorRef {
public:
    // Hit points and hit power take the level's tile factors at construction.
    CPZTileType();
    ~CPZTileType();

    CPZTileType(const CPZTileType&) = delete;
    CPZTileType& operator=(const CPZTileType&) = delete;

    int id = -1;
    int animDelayMin = 10, animDelayMax = 10; // milliseconds
    int changeTo = kTileChangeToNone;
    CPZIList* frames = nullptr; // owned; null: the tile keeps frame 0
    CPZTileRect crects[kTileMaxRects] = {};
    int crectCount = 0;
    int hp;
    int score = 0;
    int solid = 1;   // collision class 0..4; 1 and 3 cannot be damaged
    int heroHit = 1; // 0: the hero's collision passes the type over
    double sideDelay[4] = {kTileNoDelay, kTileNoDelay, kTileNoDelay, kTileNoDelay}; // seconds
    int setGroup = 1;
    int trigger = -1;
    int triggerX = 0, triggerY = 0;
    int frameSourceX = 0,
        frameSourceY = 0; // cell offset of the neighbour whose animation is copied
    int explosions[3] = {-1, -1, -1};
    int totalUp = 0;
    int ignoreUp = 0;
    int quake = 0;
    int flip = 0; // mirror flags of the tiles: 2 horizontal, 4 vertical
    int hitPower;
    uint32_t colour = 0xFFFFFFFFu; // 0xAABBGGRR
    // Every frame of the type fills its cell with alpha 255 and the colour
    // keeps it; the layer's Load sets it.
    bool opaque = false;

    // Shots cannot damage it, and no neighbour's destruction schedules it.
    bool Indestructible() const { return solid == 1 || solid == 3; }
};

// A tile in one cell of a map layer, drawn with the layer's sheet (not owned).
// x, y hold the screen position the map sets each frame; state 0 = gone.
class CPZTile : public CPZSpriteObject {
public:
    // The map data reader's form: SetTypeByIndex (a bad index leaves state 0).
    CPZTile(int typeIndex, CPZSprite* sheet, CPZTileMap* map);
    // The editor's form: SetType.
    CPZTile(CPZTileType* type, CPZSprite* sheet, CPZTileMap* map);
    ~CPZTile();

    CPZTile(const CPZTile&) = delete;
    CPZTile& operator=(const CPZTile&) = delete;

    void SetType(CPZTileType* newType);
    void SetTypeByIndex(int index);

    // 6 frame copied from the frame source, -1 not animated, 0 otherwise.
    int Animate();
    // One frame: destruction countdown, animation, emitter.
    void Update();
    // -1 cannot be damaged, 0 survived, 1 destroyed.
    int TakeHit(int power);
    void Destroy(bool byHit);
    void ScheduleDestroy(float delay, CPZTile* source, bool byHit);

    // Index of the type's rectangle that holds the screen point, -1 when none.
    int RectAtPoint(float px, float py) const;

    void DrawEditorMarks(CPZSpriteObject* marker);
    void DrawCollision(float scaleX, float scaleY);

    CPZTileType* type = nullptr;
    CPZTileMap* map = nullptr;
    CEmitor* emitter = nullptr; // owned
    int framePos = 0;
    int column = -1, row = -1;
    int pixelX = 0, pixelY = 0; // layer pixels
    int hp = 0;
    int hitRect = -1;
    int generation = 1;
    int climb = 0;  // set above a destroyed total_up tile: its destruction climbs on and removes it
    int silent = 0; // destroyed out of sight: no explosions, no quake
    float destroyTimer = kTileNotScheduled;
};

// Collision query of a tile-map collision; the caller sets it, Collide fills it.
class CPZTileCollision {
public:
    CPZTileCollision() { Reset(); }
    void Reset();

    CPZTile* hitTile;
    int maxHp;
    uint8_t allDestroyed;
    int mode;           // 0..4, see CPZTileMap::Collide
    uint8_t heroFilter; // pass over types with heroHit 0
    uint8_t firstOnly;
    int hitPower;
};
