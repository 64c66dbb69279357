// Services of the layers above that tiles and tile maps call: explosions,
// emitters and score popups (installed by InstallActorHooks) and the level's
// starters (installed by InstallLevelHooks). An uninstalled hook does nothing:
// names are unknown (-1), no emitter is made, nothing explodes or scores.
#pragma once

class CEmitor;
class CEmitorRef;
class CPZSpriteObject;

struct TileHooks {
    int (*findExplosionType)(const char* name); // index, -1 when unknown
    int (*findEmitorType)(const char* name);    // index, -1 when unknown
    // A new emitter of ref's type, area and layer; null when the type is unknown.
    CEmitor* (*createEmitter)(const CEmitorRef& ref);
    void (*updateEmitter)(CEmitor* emitter, CPZSpriteObject* owner);
    void (*deleteEmitter)(CEmitor* emitter);
    void (*explode)(CPZSpriteObject* owner, int explosionType, int particleLayer);
    void (*addScore)(int points, int x, int y); // hero 0 scores; a popup at (x, y)
    void (*moveStarters)(int fromX, int delta); // starters at or right of fromX move by delta
};
extern TileHooks g_TileHooks;

int TileFindExplosionType(const char* name);
int TileFindEmitorType(const char* name);
CEmitor* TileCreateEmitter(const CEmitorRef& ref);
void TileUpdateEmitter(CEmitor* emitter, CPZSpriteObject* owner);
void TileDeleteEmitter(CEmitor* emitter);
void TileExplode(CPZSpriteObject* owner, int explosionType, int particleLayer);
void TileAddScore(int points, int x, int y);
void TileMoveStarters(int fromX, int delta);
