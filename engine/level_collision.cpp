/*
 * Passes each collision query on to a function pointer in g_LevelCollisionHooks, testing that
 * pointer before the call.
 */
#include "engine/level_collision.h"

LevelCollisionHooks g_LevelCollisionHooks = {nullptr, nullptr};

int CollideWithLevel(CPZSpriteObject* object, CPZTileCollision* query) {
    return g_LevelCollisionHooks.collide ? g_LevelCollisionHooks.collide(object, query) : 0;
}

CPZTile* CollideSegmentWithLevel(float fromX, float fromY, float toX, float toY, float* hitX,
                                 float* hitY, bool filter) {
    // Without the hook, hitX and hitY are left unwritten.
    if (!g_LevelCollisionHooks.collideSegment)
        return nullptr;
    return g_LevelCollisionHooks.collideSegment(fromX, fromY, toX, toY, hitX, hitY, filter);
}
