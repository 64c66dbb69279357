/*
 * Puts one collision question to the layers of g_CollisionLayers in array order, skipping empty
 * slots.
 */
#include "game/level/game_frame.h"

#include "engine/pz_array.h"
#include "engine/tile_map.h"
#include "game/state/map_layers.h"

int CollideWithLevelLayers(CPZSpriteObject* object, CPZTileCollision* query) {
    if (!g_CollisionLayers)
        return 0;
    query->hitTile = nullptr;
    // Reset once before the loop, not per layer, so that what one layer writes into the query is
    // still there for the next.
    query->allDestroyed = 1;
    int sum = 0;
    for (int i = 0; i < g_CollisionLayers->count; ++i) {
        CPZTileMap* layer = g_CollisionLayers->items[i];
        if (!layer)
            continue;
        sum += layer->Collide(object, query);
        if (sum > 0 && query->firstOnly)
            break;
    }
    return sum;
}

CPZTile* CollideSegmentWithLevelLayers(float fromX, float fromY, float toX, float toY, float* hitX,
                                       float* hitY, bool filter) {
    if (!g_CollisionLayers)
        return nullptr;
    for (int i = 0; i < g_CollisionLayers->count; ++i) {
        CPZTileMap* layer = g_CollisionLayers->items[i];
        if (!layer)
            continue;
        // Array order decides, not distance: a tile from layer 0 ends the search before layer 1 is
        // asked.
        if (CPZTile* tile = layer->CollideSegment(fromX, fromY, toX, toY, hitX, hitY, filter))
            return tile;
    }
    return nullptr;
}
