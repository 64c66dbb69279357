/*
 * Forwards calls from tiles to functions that higher layers place in one shared table. The
 * wrappers look at the pointer on each call, so a hook can be installed after tiles already exist,
 * and an empty slot gives -1, null or no action.
 */
#include "engine/tile_hooks.h"

TileHooks g_TileHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

int TileFindExplosionType(const char* name) {
    return g_TileHooks.findExplosionType ? g_TileHooks.findExplosionType(name) : -1;
}

int TileFindEmitorType(const char* name) {
    return g_TileHooks.findEmitorType ? g_TileHooks.findEmitorType(name) : -1;
}

CEmitor* TileCreateEmitter(const CEmitorRef& ref) {
    return g_TileHooks.createEmitter ? g_TileHooks.createEmitter(ref) : nullptr;
}

// A null emitter is dropped here, so the installed hook is not called with one.
void TileUpdateEmitter(CEmitor* emitter, CPZSpriteObject* owner) {
    if (emitter && g_TileHooks.updateEmitter)
        g_TileHooks.updateEmitter(emitter, owner);
}

void TileDeleteEmitter(CEmitor* emitter) {
    if (emitter && g_TileHooks.deleteEmitter)
        g_TileHooks.deleteEmitter(emitter);
}

void TileExplode(CPZSpriteObject* owner, int explosionType, int particleLayer) {
    if (g_TileHooks.explode)
        g_TileHooks.explode(owner, explosionType, particleLayer);
}

void TileAddScore(int points, int x, int y) {
    if (g_TileHooks.addScore)
        g_TileHooks.addScore(points, x, y);
}

void TileMoveStarters(int fromX, int delta) {
    if (g_TileHooks.moveStarters)
        g_TileHooks.moveStarters(fromX, delta);
}
