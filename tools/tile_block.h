// CTileBlock: a rectangle of tiles copied out of a map layer into one of the
// editor's block slots, to be pasted back into that same layer elsewhere.
#pragma once

#include <cstdint>

class CPZTexture;
class CPZTile;
class CPZTileMap;

constexpr int kBlockCellColumns = 20; // room of the cells
constexpr int kBlockCellRows = 15;
constexpr int kBlockMaxColumns = 19; // what a copy keeps
constexpr int kBlockMaxRows = 14;

class CTileBlock {
public:
    CTileBlock() = default;
    ~CTileBlock();
    CTileBlock(const CTileBlock&) = delete;
    CTileBlock& operator=(const CTileBlock&) = delete;

    // Deletes the stored tiles (the source map stays).
    void Clear();
    // Copies the cells from (c0, r0) to (c1, r1) inclusive, clamped to the
    // map, at most 19 x 14 of them. 0, or 0x80004005 when nothing is left
    // after clamping (the block is then unchanged).
    int CopyFrom(CPZTileMap* map, int c0, int r0, int c1, int r1);
    // Writes the whole block into its source map with its top left cell at
    // (column, row); only cells inside the map; an empty cell empties its
    // map cell.
    void PasteTo(int column, int row);
    // Draws the block with its top left corner at screen (x, y), framed with
    // the texture in the colour when a texture is given.
    void Draw(int x, int y, CPZTexture* frame, uint32_t colour);

    CPZTile* cells[kBlockCellColumns][kBlockCellRows] = {}; // by column, row; owned
    CPZTileMap* source = nullptr;                           // the layer copied from; not owned
    int width = 0;
    int height = 0;
};
