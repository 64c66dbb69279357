// Map editing in the level editor: painting and erasing with the mouse,
// picking a tile from the map, choosing and pasting stored blocks, and the
// column and row edits under the mouse.
#include <stdio.h>

#include <algorithm>

#include "engine/tile_map.h"
#include "game/state/scroll.h"
#include "tools/editor_ui.h"
#include "tools/level_editor.h"
#include "tools/tile_block.h"

using namespace editor_ui;

namespace {

enum MapMode { kPaint, kPick, kBlock };

// The tile of the type placed into the map's cell, owned by the map.
void PutTile(CPZTileMap* map, CPZTileType* type, int column, int row) {
    CPZTile*& cell = map->grid[column * kMapMaxHeight + row];
    delete cell;
    CPZTile* t = new CPZTile(type, map->sheet, map);
    t->column = column;
    t->row = row;
    t->pixelX = column * map->TileWidth();
    t->pixelY = row * map->TileHeight();
    cell = t;
}

void EraseTile(CPZTileMap* map, int column, int row) {
    CPZTile*& cell = map->grid[column * kMapMaxHeight + row];
    delete cell;
    cell = nullptr;
}

// Shift picks a tile from the map, Ctrl chooses a block, else the brush
// paints.
MapMode ChooseMapMode(CLevelEditor& e, bool shift, bool ctrl) {
    if (shift) {
        snprintf(e.hint, sizeof e.hint, "Press LMB to pick tile from current map layer");
        return kPick;
    }
    if (ctrl) {
        snprintf(e.hint, sizeof e.hint, "Press 1 - 9 to pick tile block");
        return kBlock;
    }
    return kPaint;
}

// Blocks 1 to 9; with Ctrl a new block is chosen from this cell.
void DoBlockKeys(CLevelEditor& e, int column, int row, bool ctrl) {
    for (int k = 0; k < kTileBlockSlots; ++k) {
        if (!Hit('1' + k))
            continue;
        if (!ctrl) {
            e.pasteBlock = e.blocks[k];
        } else {
            e.blockSlot = k;
            e.blockStartColumn = column;
            e.blockStartRow = row;
            e.mouseState = kMouseChooseBlock;
            e.blockSelecting = 1;
        }
    }
}

// Insert adds a column (Shift: a row) at the cell, keypad period deletes it.
void DoColumnAndRowKeys(CLevelEditor& e, int column, int row, bool shift) {
    if (Hit(kKeyInsert)) {
        if (!shift)
            e.layer->InsertColumn(column);
        else
            e.layer->InsertRow(row);
    }
    if (Hit(kKeyKeypadPeriod)) {
        if (!shift)
            e.layer->DeleteColumn(column);
        else
            e.layer->DeleteRow(row);
    }
}

void FrameCell(CLevelEditor& e, int x, int y, uint32_t colour) {
    Panel(e, x - 1, y - 1, x + e.layer->TileWidth() + 1, y + e.layer->TileHeight() + 1, colour);
}

void PickFromMap(CLevelEditor& e, int column, int row, int x, int y) {
    CPZTile* cell = e.layer->GetTile(column, row);
    if (!cell || !cell->type) {
        FrameCell(e, x, y, Rgba(200, 0, 0, 100));
        return;
    }
    FrameCell(e, x, y, Rgba(50, 150, 250, 120));
    if (LeftClick()) {
        delete e.selectedTile;
        e.selectedTile = new CPZTile(cell->type, cell->sheet, nullptr);
        if (e.showGroup)
            e.BuildPalette(0);
    }
    char label[16];
    snprintf(label, sizeof label, "#%i", cell->type->id);
    Text(e, x - 1, y + e.layer->TileHeight() + 1, label, Rgba(210, 250, 255, 250));
}

// The left button paints the brush, the right one erases; the brush is drawn
// in the cell.
void PaintMapCell(CLevelEditor& e, int column, int row, int x, int y) {
    FrameCell(e, x, y, Rgba(250, 0, 250, 180));
    if (LeftDown()) {
        e.mouseState = kMousePaint;
        const CPZTile* cell = e.layer->GetTile(column, row);
        if (!cell || cell->type != e.selectedTile->type)
            PutTile(e.layer, e.selectedTile->type, column, row);
    } else if (RightDown() && !e.pasteBlock &&
               (e.rightButtonState == 0 || e.rightButtonState == kMousePaint)) {
        EraseTile(e.layer, column, row);
        e.rightButtonState = kMousePaint;
    }
    e.selectedTile->x = static_cast<float>(x);
    e.selectedTile->y = static_cast<float>(y);
    e.selectedTile->Animate();
    e.selectedTile->Draw(-1);
}

// The cell frame and the mode's work; false when the frame's editing ends
// here (a paste, or no brush).
bool WorkOnMapCell(CLevelEditor& e, MapMode mode, int column, int row) {
    CPZTileMap* layer = e.layer;
    const int x = column * layer->TileWidth() - static_cast<int>(layer->scrollX);
    const int y = row * layer->TileHeight() - static_cast<int>(layer->scrollY);
    const bool inside = column >= 0 && column < layer->width && row >= 0 && row < layer->height;
    if (!inside || (e.mouseState != kMouseIdle && e.mouseState != kMousePaint)) {
        FrameCell(e, x, y, Rgba(250, 0, 250, 60));
    } else if (mode == kPick) {
        PickFromMap(e, column, row, x, y);
    } else if (mode == kBlock) {
        FrameCell(e, x, y, Rgba(250, 200, 100, 140));
    } else if (e.pasteBlock) {
        e.pasteBlock->Draw(x, y, e.panelTexture, Rgba(250, 0, 250, 180));
        if (LeftClick())
            e.pasteBlock->PasteTo(column, row);
        e.DrawPositionInfo(column, row);
        return false;
    } else if (!e.selectedTile || !e.selectedTile->type) {
        FrameCell(e, x, y, Rgba(250, 0, 250, 70));
        return false;
    } else {
        PaintMapCell(e, column, row, x, y);
    }
    return true;
}

} // namespace

void CLevelEditor::EditMap() {
    if (!layer)
        return;
    const int tw = layer->TileWidth(), th = layer->TileHeight();
    if (tw <= 0 || th <= 0)
        return;
    const bool shift = Shift(), ctrl = Ctrl();
    const MapMode mode = ChooseMapMode(*this, shift, ctrl);
    const int column = static_cast<int>(layer->scrollX + MouseX()) / tw;
    const int row = static_cast<int>(layer->scrollY + MouseY()) / th;
    // The digits typed into the shown console choose no block: the mouse
    // goes on painting under it.
    const bool digits = !ConsoleOpen() && mouseState != kMouseOverStarter;
    if (digits)
        DoBlockKeys(*this, column, row, ctrl);
    DoColumnAndRowKeys(*this, column, row, shift);

    // Cancel, or go on choosing a block.
    if (((blockSlot > 0 || pasteBlock) && RightClick()) || (digits && Hit('0'))) {
        blockSlot = -1;
        pasteBlock = nullptr;
        blockSelecting = 0;
        rightButtonState = 1;
    } else if (blockSelecting) {
        mouseState = kMouseChooseBlock;
        CaptureTileBlock(column, row);
        return;
    }
    if (!WorkOnMapCell(*this, mode, column, row))
        return;

    // The position line; a paint stroke ends once both buttons are up.
    DrawPositionInfo(column, row);
    if ((mouseState == kMousePaint || rightButtonState == kMousePaint) && !LeftDown() &&
        !RightDown())
        mouseState = kMouseIdle;
}

void CLevelEditor::CaptureTileBlock(int column, int row) {
    const int lastColumn = std::max(blockStartColumn, column);
    const int lastRow = std::max(blockStartRow, row);
    if (LeftClick()) {
        if (blockSlot >= 0 && blockSlot < kTileBlockSlots) {
            CTileBlock* block = new CTileBlock();
            // A selection that lies wholly outside the map keeps the old block.
            if (block->CopyFrom(layer, blockStartColumn, blockStartRow, lastColumn, lastRow) == 0) {
                if (pasteBlock == blocks[blockSlot])
                    pasteBlock = nullptr;
                delete blocks[blockSlot];
                blocks[blockSlot] = block;
                pasteBlock = block;
            } else {
                delete block;
            }
        }
        mouseState = kMouseIdle;
        blockSelecting = 0;
        return;
    }
    const int tw = layer ? layer->TileWidth() : 0, th = layer ? layer->TileHeight() : 0;
    const int sx = layer ? static_cast<int>(layer->scrollX) : 0;
    const int sy = layer ? static_cast<int>(layer->scrollY) : 0;
    const int left = blockStartColumn * tw - sx, top = blockStartRow * th - sy;
    const int right = (lastColumn + 1) * tw - sx, bottom = (lastRow + 1) * th - sy;
    Panel(*this, left, top, right, bottom, Rgba(250, 220, 80, 150));
    char text[64];
    snprintf(text, sizeof text, "Block #%i", blockSlot + 1);
    Text(*this, left, top - 12, text, Rgba(255, 255, 100, 255), 1);
    snprintf(text, sizeof text, "WH: %i, %i", lastColumn - blockStartColumn + 1,
             lastRow - blockStartRow + 1);
    Text(*this, left, bottom + 1, text, Rgba(255, 255, 100, 255), 1);
    DrawPositionInfo(column, row);
}

void CLevelEditor::DrawPositionInfo(int column, int row) {
    const int x = ScreenW() - 16;
    const uint32_t colour = Rgba(255, 255, 0, 255);
    const float mx = MouseX(), my = MouseY();
    char text[96];
    snprintf(text, sizeof text, "Level Pos: %i, %i", static_cast<int>(g_LevelX + mx),
             static_cast<int>(g_LevelY + my));
    Text(*this, x, 10, text, colour, 1);
    snprintf(text, sizeof text, "Mouse(%i): %i, %i", mouseState, static_cast<int>(mx),
             static_cast<int>(my));
    Text(*this, x, 20, text, colour, 1);
    if (column >= 0) {
        snprintf(text, sizeof text, "Map pos: %i, %i", column, row);
        Text(*this, x, 30, text, colour, 1);
    }
}
