// Building tile layers by hand in tests.
#pragma once

class CPZTile;
class CPZTileMap;

namespace vtxtest {

// Puts a new tile of type id at (column, row) of map's grid, replacing what
// was there, at pixel position (column, row) x tileSize.
CPZTile* PlaceTile(CPZTileMap& map, int id, int column, int row, int tileSize);

} // namespace vtxtest
