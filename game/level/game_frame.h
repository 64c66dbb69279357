// The frame of play: scroll, starters, layer positions, heroes, then the
// layers from the back to the front with the actor lists between them (what
// runs later is drawn in front), the floating texts and the movie bars. And
// how actors meet the level's collision layers: one query over every layer
// with collision, and a segment test for fast movers. Lower layers call them
// through engine/level_collision.h, which InstallLevelHooks points here.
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

// One frame of play with the screen's frame time as the main loop scaled it. 0.
int UpdateGameFrame();
