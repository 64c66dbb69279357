// How actors meet the level's collision layers: one query over every layer
// with collision, and a segment test for fast movers. Lower layers call them
// through g_LevelCollisionHooks (engine/engine_hooks.h), which the shell
// points here.
#pragma once

class CPZSpriteObject;
class CPZTile;
class CPZTileCollision;

// Collides the object with every collision layer into one query (hit tile
// cleared, all-destroyed set first); the number of tile hits. A first-only
// query stops after the first layer with hits. 0 without collision layers.
int CollideWithLevelLayers(CPZSpriteObject* object, CPZTileCollision* query);
// The first tile that a layer's segment test reports, or null.
CPZTile* CollideSegmentWithLevelLayers(float fromX, float fromY, float toX, float toY, float* hitX,
                                       float* hitY, bool filter);
