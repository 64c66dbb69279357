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

} // namespace

void CLevelEditor::EditMap() {
    if (!layer)
        return;
    const int tw = layer->TileWidth(), th = layer->TileHeight();
    if (tw <= 0 || th <= 0)
        return;

    // The mode and the cell under the mouse.
    const bool shift = Shift(), ctrl = Ctrl();
    MapMode mode = kPaint;
    if (shift) {
        mode = kPick;
        snprintf(hint, sizeof hint, "Press LMB to pick tile from current map layer");
    } else if (ctrl) {
        mode = kBlock;
        snprintf(hint, sizeof hint, "Press 1 - 9 to pick tile block");
    }
    const float mx = MouseX(), my = MouseY();
    const int column = static_cast<int>(layer->scrollX + mx) / tw;
    const int row = static_cast<int>(layer->scrollY + my) / th;

    // Blocks 1 to 9; with Ctrl a new block is chosen from this cell.
    if (mouseState != kMouseOverStarter) {
        for (int k = 0; k < kTileBlockSlots; ++k) {
            if (!Hit('1' + k))
                continue;
            if (!ctrl) {
                pasteBlock = blocks[k];
            } else {
                blockSlot = k;
                blockStartColumn = column;
                blockStartRow = row;
                mouseState = kMouseChooseBlock;
                blockSelecting = 1;
            }
        }
    }

    // Columns and rows; with Ctrl the map moves the starters too.
    if (Hit(kKeyInsert)) {
        if (!shift)
            layer->InsertColumn(column);
        else
            layer->InsertRow(row);
    }
    if (Hit(kKeyKeypadPeriod)) {
        if (!shift)
            layer->DeleteColumn(column);
        else
            layer->DeleteRow(row);
    }

    // Cancel, or go on choosing a block.
    if (((blockSlot > 0 || pasteBlock) && RightClick()) ||
        (mouseState != kMouseOverStarter && Hit('0'))) {
        blockSlot = -1;
        pasteBlock = nullptr;
        blockSelecting = 0;
        rightButtonState = 1;
    } else if (blockSelecting) {
        mouseState = kMouseChooseBlock;
        CaptureTileBlock(column, row);
        return;
    }

    // The cell frame and the mode's work.
    const int x = column * tw - static_cast<int>(layer->scrollX);
    const int y = row * th - static_cast<int>(layer->scrollY);
    auto frame = [&](uint32_t colour) {
        Panel(*this, x - 1, y - 1, x + tw + 1, y + th + 1, colour);
    };
    const bool inside = column >= 0 && column < layer->width && row >= 0 && row < layer->height;
    if (!inside || (mouseState != kMouseIdle && mouseState != kMousePaint)) {
        frame(Rgba(250, 0, 250, 60));
    } else if (mode == kPick) {
        CPZTile* cell = layer->GetTile(column, row);
        if (cell && cell->type) {
            frame(Rgba(50, 150, 250, 120));
            if (LeftClick()) {
                delete selectedTile;
                selectedTile = new CPZTile(cell->type, cell->sheet, nullptr);
                if (showGroup)
                    BuildPalette(0);
            }
            char label[16];
            snprintf(label, sizeof label, "#%i", cell->type->id);
            Text(*this, x - 1, y + th + 1, label, Rgba(210, 250, 255, 250));
        } else {
            frame(Rgba(200, 0, 0, 100));
        }
    } else if (mode == kBlock) {
        frame(Rgba(250, 200, 100, 140));
    } else if (pasteBlock) {
        pasteBlock->Draw(x, y, panelTexture, Rgba(250, 0, 250, 180));
        if (LeftClick())
            pasteBlock->PasteTo(column, row);
        DrawPositionInfo(column, row);
        return;
    } else if (!selectedTile || !selectedTile->type) {
        frame(Rgba(250, 0, 250, 70));
        return;
    } else {
        frame(Rgba(250, 0, 250, 180));
        if (LeftDown()) {
            mouseState = kMousePaint;
            const CPZTile* cell = layer->GetTile(column, row);
            if (!cell || cell->type != selectedTile->type)
                PutTile(layer, selectedTile->type, column, row);
        } else if (RightDown() && !pasteBlock &&
                   (rightButtonState == 0 || rightButtonState == kMousePaint)) {
            EraseTile(layer, column, row);
            rightButtonState = kMousePaint;
        }
        selectedTile->x = static_cast<float>(x);
        selectedTile->y = static_cast<float>(y);
        selectedTile->Animate();
        selectedTile->Draw(-1);
    }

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
