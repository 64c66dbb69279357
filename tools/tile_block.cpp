/*
 * Holds a rectangle of map tiles as copies of its own and writes them back elsewhere in the same
 * map. CopyFrom fills the cells and remembers the map, which PasteTo and Draw then need for the
 * tile size; without one both do nothing. Only the map's pointer is kept, so the map must outlive
 * its use here. Clear leaves source, width and height alone, so a paste after it empties the map
 * cells it covers.
 */
#include "tools/tile_block.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/texture.h"
#include "engine/tile_map.h"

CTileBlock::~CTileBlock() {
    Clear();
}

void CTileBlock::Clear() {
    for (auto& column : cells)
        for (CPZTile*& cell : column) {
            delete cell;
            cell = nullptr;
        }
}

int CTileBlock::CopyFrom(CPZTileMap* map, int c0, int r0, int c1, int r1) {
    if (!map)
        return PZ_FAIL;
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, map->width - 1);
    r1 = std::min(r1, map->height - 1);
    if (c0 > c1 || r0 > r1)
        return PZ_FAIL;
    source = map;
    // Columns 5 to 30 are 26 wide, of which the leftmost 19 are kept.
    width = std::min(c1 - c0 + 1, kBlockMaxColumns);
    height = std::min(r1 - r0 + 1, kBlockMaxRows);
    Clear();
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r) {
            const CPZTile* t = map->GetTile(c0 + c, r0 + r);
            if (t && t->type)
                cells[c][r] = new CPZTile(t->type, map->sheet, nullptr);
        }
    return 0;
}

void CTileBlock::PasteTo(int column, int row) {
    CPZTileMap* map = source;
    if (!map)
        return;
    const int tw = map->TileWidth(), th = map->TileHeight();
    for (int r = 0; r < height && row + r < map->height; ++r) {
        if (row + r < 0)
            continue;
        for (int c = 0; c < width && column + c < map->width; ++c) {
            if (column + c < 0)
                continue;
            // The grid runs column by column, kMapMaxHeight cells each, whatever the map's own
            // height.
            CPZTile*& cell = map->grid[(column + c) * kMapMaxHeight + row + r];
            delete cell;
            cell = nullptr;
            const CPZTile* from = cells[c][r];
            if (!from)
                continue;
            CPZTile* t = new CPZTile(from->type, map->sheet, map);
            t->column = column + c;
            t->row = row + r;
            t->pixelX = t->column * tw;
            t->pixelY = t->row * th;
            cell = t;
        }
    }
}

void CTileBlock::Draw(int x, int y, CPZTexture* frame, uint32_t colour) {
    if (!source)
        return;
    const int tw = source->TileWidth(), th = source->TileHeight();
    if (frame) {
        const int box[4] = {x - 1, y - 1, x + 1 + width * tw, y + 1 + height * th};
        frame->Blt(box, nullptr, colour, 0);
    }
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r) {
            CPZTile* t = cells[c][r];
            if (!t)
                continue;
            // The stored tiles have no lasting position; each draw sets it anew in screen pixels.
            t->x = static_cast<float>(x + c * tw);
            t->y = static_cast<float>(y + r * th);
            t->Animate();
            t->Draw(-1);
        }
}
