/*
 * Puts hand-made tiles straight into a map's grid.
 */
#include "tests/support/tile_fixtures.h"

#include "engine/tile_map.h"

namespace vtxtest {

CPZTile* PlaceTile(CPZTileMap& map, int id, int column, int row, int tileSize) {
    CPZTile* t = new CPZTile(id, map.sheet, &map);
    t->column = column;
    t->row = row;
    t->pixelX = column * tileSize;
    t->pixelY = row * tileSize;
    // The grid runs column by column; an empty slot's null is harmless to delete.
    delete map.grid[column * kMapMaxHeight + row];
    map.grid[column * kMapMaxHeight + row] = t;
    return t;
}

} // namespace vtxtest
