// How sprite objects and actors meet the level's collision layers: one query
// over every layer with collision and a segment test for fast movers, through
// hooks that the level layer installs. Uninstalled, nothing collides.
#pragma once

class CPZSpriteObject;
class CPZTile;
class CPZTileCollision;

struct LevelCollisionHooks {
    int (*collide)(CPZSpriteObject* object, CPZTileCollision* query);
    CPZTile* (*collideSegment)(float fromX, float fromY, float toX, float toY, float* hitX,
                               float* hitY, bool filter);
};
extern LevelCollisionHooks g_LevelCollisionHooks;

// Collides the object with every collision layer into one query; the number
// of tile hits (0 without collision layers).
int CollideWithLevel(CPZSpriteObject* object, CPZTileCollision* query);
// The first tile that a layer's segment test reports, or null.
CPZTile* CollideSegmentWithLevel(float fromX, float fromY, float toX, float toY, float* hitX,
                                 float* hitY, bool filter);
