// Map editing and the editor's small windows, driven by injected input
// frames over the fixture level (tests/tools/editor_fixture.h).
#include <cmath>

#include "tests/tools/editor_fixture.h"

namespace {

using namespace editortest;

// Checks what the mouse and the editing keys do to map cells, layers, stored blocks, starters and
// the view. A test lays out tiles with Place, aims with Cell, injects frames with Frame, Click or
// Tap, and reads the grid back through At and TypeAt. The editor keeps its mouse state from frame
// to frame, so a drag is written as a hover frame, frames with the button down and a frame with it
// up. Unless a test changes it, the edited layer is layers_[1], also the main layer, and the brush
// is type 2.
class EditorMap : public EditorTest {
protected:
    void ClearLayer(int i) {
        // Taken by reference to the pointer, so that the cell itself becomes null after its tile
        // is deleted; a dangling pointer would be read as a tile later.
        for (CPZTile*& cell : layers_[i]->grid) {
            delete cell;
            cell = nullptr;
        }
    }
    // Works on a copy: the caller's mouse keeps its buttons up and can serve for the hover and
    // release frames.
    Mouse Down(Mouse m, bool left, bool right = false) {
        m.left = left;
        m.right = right;
        return m;
    }
};

// A colour given to one particular tile, by which a test recognises that same tile after the edit.
constexpr uint32_t kMarker = 0x12345678u;

TEST_F(EditorMap, LeftRunPaintsTenCellsAndLeavesTheBrushTypeAlone) {
    // Two tiles lie in the way of the run: one of the brush's own type at column 5 and one of type
    // 3 at column 7.
    CPZTile* same = Place(2, 5, 6);
    same->colour = kMarker;
    Place(3, 7, 6);
    Frame({}, Cell(3, 6));
    // One frame for each cell from 3 to 12, so the run does not depend on cells between two mouse
    // positions being filled in.
    for (int c = 3; c <= 12; ++c) {
        Frame({}, Down(Cell(c, 6), true));
        EXPECT_EQ(editor_.mouseState, kMousePaint) << c;
    }
    Frame({}, Cell(12, 6));
    EXPECT_EQ(editor_.mouseState, kMouseIdle);
    for (int c = 3; c <= 12; ++c) {
        SCOPED_TRACE(c);
        const CPZTile* t = At(c, 6);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, layers_[1]->types->items[2]);
        EXPECT_EQ(t->map, layers_[1]);
        // A painted tile carries its own place, which has to agree with its cell: column 5 means
        // pixelX 5 * 32 = 160.
        EXPECT_EQ(t->column, c);
        EXPECT_EQ(t->row, 6);
        EXPECT_EQ(t->pixelX, c * kTile);
        EXPECT_EQ(t->pixelY, 6 * kTile);
    }
    EXPECT_EQ(At(5, 6)->colour, kMarker); // already of the brush's type: untouched
    EXPECT_NE(At(7, 6)->colour, kMarker);
    // The cells just before and after the run and the rows above and below it stay empty.
    EXPECT_EQ(At(2, 6), nullptr);
    EXPECT_EQ(At(13, 6), nullptr);
    for (int c = 0; c < 40; ++c) {
        EXPECT_EQ(At(c, 5), nullptr);
        EXPECT_EQ(At(c, 7), nullptr);
    }
}

TEST_F(EditorMap, RightDragErasesUntilTheButtonsAreUp) {
    for (int c = 3; c <= 9; ++c)
        Place(4, c, 8);
    Frame({}, Cell(3, 8));
    for (int c = 3; c <= 5; ++c)
        Frame({}, Down(Cell(c, 8), false, true));
    EXPECT_EQ(editor_.rightButtonState, kMousePaint);
    // With the buttons up the mouse moves over two more tiles, which must survive: only columns 3
    // to 5 are erased.
    Frame({}, Cell(6, 8));
    Frame({}, Cell(7, 8));
    EXPECT_EQ(editor_.mouseState, kMouseIdle);
    for (int c = 3; c <= 9; ++c)
        EXPECT_EQ(TypeAt(c, 8), c <= 5 ? -1 : 4) << c;
    // Both buttons: the left one paints.
    Frame({}, Down(Cell(8, 8), true, true));
    EXPECT_EQ(TypeAt(8, 8), 2);
}

TEST_F(EditorMap, RightClickOnALayerButtonErasesNothingUntilReleased) {
    for (int c = 10; c <= 12; ++c)
        Place(4, c, 8);
    Mouse button;
    button.x = 8;
    // The layer buttons start at y 52 and are 20 high; 52 + 2 * 20 + 6 = 98 lies inside the third
    // one.
    button.y = 52 + 2 * 20 + 6;
    Frame({}, button);
    Frame({}, Down(button, false, true));
    EXPECT_EQ(layers_[2]->visible, 0);
    // The press began on the panel, and this state lasts as long as the button is held, so
    // dragging on over the map erases nothing.
    EXPECT_EQ(editor_.rightButtonState, 1);
    for (int c = 10; c <= 12; ++c)
        Frame({}, Down(Cell(c, 8), false, true));
    for (int c = 10; c <= 12; ++c)
        EXPECT_EQ(TypeAt(c, 8), 4) << c;
    Frame({}, Cell(12, 8));
    EXPECT_EQ(editor_.rightButtonState, 0);
    // After the release a new press over the map erases again, and only the cell under the mouse.
    Frame({}, Down(Cell(11, 8), false, true));
    EXPECT_EQ(TypeAt(11, 8), -1);
    EXPECT_EQ(TypeAt(12, 8), 4);
}

TEST_F(EditorMap, ShiftPicksEvenOverAHeldPasteBlock) {
    Place(4, 10, 6);
    Place(5, 11, 6);
    editor_.blocks[0] = new CTileBlock();
    // Copies the single cell of type 5, so a paste can be told from the type 4 that lies under the
    // mouse.
    ASSERT_EQ(editor_.blocks[0]->CopyFrom(layers_[1], 11, 6, 11, 6), 0);
    editor_.pasteBlock = editor_.blocks[0];

    const Mouse over = Cell(10, 6);
    Click(over.x, over.y, {kLeftShift});
    ASSERT_NE(editor_.selectedTile, nullptr);
    EXPECT_EQ(editor_.selectedTile->type, layers_[1]->types->items[4]);
    // The brush is a tile of its own, not the one in the grid, so it belongs to no map.
    EXPECT_EQ(editor_.selectedTile->map, nullptr);
    EXPECT_EQ(TypeAt(10, 6), 4); // nothing pasted
    // An empty cell gives nothing to pick.
    const Mouse empty = Cell(20, 6);
    Click(empty.x, empty.y, {kRightShift});
    EXPECT_EQ(editor_.selectedTile->type, layers_[1]->types->items[4]);
    // Without Shift the same click pastes.
    Click(over.x, over.y);
    EXPECT_EQ(TypeAt(10, 6), 5);
}

TEST_F(EditorMap, CtrlDigitThenAClickStoresTheBlockFromItsStart) {
    for (int r = 5; r <= 9; ++r)
        Place(1 + r % 4, 10, r);
    const Mouse start = Cell(10, 5);
    // Digit 3 means slot 2, as the slots count from 0. The cell under the mouse at this press
    // becomes the block's first corner.
    Tap('3', {kLeftCtrl}, start.x, start.y);
    EXPECT_EQ(editor_.blockSlot, 2);
    EXPECT_EQ(editor_.blockSelecting, 1);
    EXPECT_EQ(editor_.mouseState, kMouseChooseBlock);
    // Lies six columns left of the start. The block does not grow to the left: it keeps the
    // start's column and is 1 wide, and 9 - 5 + 1 = 5 high.
    const Mouse end = Cell(4, 9);
    Click(end.x, end.y);
    CTileBlock* block = editor_.blocks[2];
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->width, 1);
    EXPECT_EQ(block->height, 5);
    EXPECT_EQ(block->source, layers_[1]);
    for (int r = 0; r < 5; ++r) {
        ASSERT_NE(block->cells[0][r], nullptr) << r;
        EXPECT_EQ(block->cells[0][r]->type->id, 1 + (5 + r) % 4) << r;
    }
    // The new block is held for pasting at once, and the choosing is over.
    EXPECT_EQ(editor_.pasteBlock, block);
    EXPECT_EQ(editor_.blockSelecting, 0);
    EXPECT_EQ(editor_.mouseState, kMouseIdle);
    for (int slot = 0; slot < kTileBlockSlots; ++slot) {
        if (slot != 2) {
            EXPECT_EQ(editor_.blocks[slot], nullptr) << slot;
        }
    }
}

TEST_F(EditorMap, ZeroAndTheRightClickCancel) {
    struct Case {
        const char* name;
        int slotKey; // Ctrl + this digit starts choosing a block; 0 none
        bool pasteHeld;
        bool rightClick; // else the key "0"
        bool cancelled;
    };
    // The right click tells slots apart while a block is being chosen: with slot 0 the choosing
    // goes on, with slot 2 it is cancelled. The key 0 cancels for slot 0 as well.
    const Case cases[] = {
        {"0 drops a held paste block", 0, true, false, true},
        {"a right click drops a held paste block", 0, true, true, true},
        {"0 cancels choosing block 1", '1', false, false, true},
        {"a right click leaves choosing block 1", '1', false, true, false},
        {"a right click cancels choosing block 3", '3', false, true, true},
    };
    const Mouse at = Cell(14, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLayer(1);
        Place(3, 14, 4);
        for (CTileBlock*& b : editor_.blocks) {
            delete b;
            b = nullptr;
        }
        editor_.blocks[5] = new CTileBlock();
        ASSERT_EQ(editor_.blocks[5]->CopyFrom(layers_[1], 14, 4, 14, 4), 0);
        // Set in each round after the blocks are made anew, since the old pointer may lead to a
        // block just deleted.
        editor_.pasteBlock = c.pasteHeld ? editor_.blocks[5] : nullptr;
        editor_.blockSlot = -1;
        editor_.blockSelecting = 0;
        editor_.mouseState = kMouseIdle;
        Frame({}, at);
        if (c.slotKey)
            Tap(c.slotKey, {kLeftCtrl}, at.x, at.y);
        if (c.rightClick)
            Click(at.x, at.y, {}, true);
        else
            Tap('0', {}, at.x, at.y);
        if (c.cancelled) {
            EXPECT_EQ(editor_.pasteBlock, nullptr);
            EXPECT_EQ(editor_.blockSelecting, 0);
            EXPECT_EQ(editor_.blockSlot, -1);
        } else {
            EXPECT_EQ(editor_.blockSelecting, 1);
            EXPECT_EQ(editor_.blockSlot, c.slotKey - '1');
        }
        EXPECT_EQ(TypeAt(14, 4), 3); // the right click erased nothing
        // The case that is not cancelled leaves the editor choosing a block; this and the frame
        // with the buttons up keep it out of the next case.
        editor_.blockSelecting = 0;
        editor_.mouseState = kMouseIdle;
        Frame({}, at);
    }
}

TEST_F(EditorMap, InsertAndKeypadPeriodEditColumnsAndRows) {
    struct Case {
        const char* name;
        int key;
        std::vector<int> held;
        int column;
        int width, height;    // of the main layer after the edit
        int markerC, markerR; // where the tile of (5, 3) is then, -1 gone
        std::vector<int> xs;  // the starters' x
    };
    const std::vector<int> kept = {20, 100, 200, 300};
    // Column 5 starts at pixel 5 * 32 = 160. With Ctrl the starters beyond it, at 200 and 300,
    // move by one tile of 32, and those at 20 and 100 stay. At column 0 all four move left, and 20
    // - 32 = -12 is held at 0.
    const Case cases[] = {
        {"Insert: a column", kInsert, {}, 5, 41, 15, 6, 3, kept},
        {"Shift+Insert: a row", kInsert, {kLeftShift}, 5, 40, 16, 5, 4, kept},
        {"keypad period: the column goes", kKeypadPeriod, {}, 5, 39, 15, -1, -1, kept},
        {"Shift+keypad period: the row goes",
         kKeypadPeriod,
         {kRightShift},
         5,
         40,
         14,
         -1,
         -1,
         kept},
        {"Ctrl+Insert moves the starters right",
         kInsert,
         {kLeftCtrl},
         5,
         41,
         15,
         6,
         3,
         {20, 100, 232, 332}},
        {"Ctrl+keypad period moves them left",
         kKeypadPeriod,
         {kRightCtrl},
         5,
         39,
         15,
         -1,
         -1,
         {20, 100, 168, 268}},
        {"Ctrl+keypad period at column 0: not below 0",
         kKeypadPeriod,
         {kLeftCtrl},
         0,
         39,
         15,
         4,
         3,
         {0, 68, 168, 268}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLayer(1);
        // The case before has changed the layer's size, so it is set back before the marked tile
        // is placed.
        layers_[1]->width = 40;
        layers_[1]->height = 15;
        Place(4, 5, 3)->colour = kMarker;
        FreeStarters();
        g_Starters = new CPZArray<CStarter>();
        for (int x : kept)
            AddStarter(0, x, 300);
        const Mouse at = Cell(c.column, 3);
        Frame({}, at);
        Tap(c.key, c.held, at.x, at.y);
        EXPECT_EQ(layers_[1]->width, c.width);
        EXPECT_EQ(layers_[1]->height, c.height);
        int foundC = -1, foundR = -1;
        // Searches 41 by 16 cells, the largest size an insert can give here; a tile that was
        // deleted leaves both at -1.
        for (int col = 0; col < 41; ++col)
            for (int row = 0; row < 16; ++row)
                if (At(col, row) && At(col, row)->colour == kMarker) {
                    foundC = col;
                    foundR = row;
                }
        EXPECT_EQ(foundC, c.markerC);
        EXPECT_EQ(foundR, c.markerR);
        EXPECT_EQ(Xs(), c.xs);
    }
}

TEST_F(EditorMap, LayerPanelClickChangesTheLayerAndTheBrush) {
    editor_.blocks[0] = new CTileBlock();
    ASSERT_EQ(editor_.blocks[0]->CopyFrom(layers_[1], 0, 0, 1, 1), 0);
    // A held block and the starter mode are set up first, so that the click on the layer can be
    // seen to end both.
    editor_.pasteBlock = editor_.blocks[0];
    editor_.starterMode = 1;
    Click(8, 52 + 2 * 20 + 6);
    EXPECT_EQ(editor_.layer, layers_[2]);
    ASSERT_NE(editor_.selectedTile, nullptr);
    EXPECT_EQ(editor_.selectedTile->type, layers_[2]->types->items[1]); // its first type
    EXPECT_EQ(editor_.selectedTile->sheet, layers_[2]->sheet);
    ASSERT_NE(editor_.palette[0][0], nullptr);
    EXPECT_EQ(editor_.palette[0][0]->type, layers_[2]->types->items[1]);
    EXPECT_EQ(editor_.pasteBlock, nullptr);
    EXPECT_EQ(editor_.starterMode, 0);
    // The left button only chooses the layer; hiding it is the right button's work.
    EXPECT_EQ(layers_[2]->visible, 1);
    // Painting now goes into the third layer.
    Frame({}, Cell(3, 2));
    Frame({}, Down(Cell(3, 2), true));
    // The paint lands in the third layer with that layer's first type, and the second layer's cell
    // stays empty.
    EXPECT_EQ(TypeAt(3, 2, 2), 1);
    EXPECT_EQ(At(3, 2, 1), nullptr);
}

TEST_F(EditorMap, ScrollBarsOverAShortOrEmptyMainLayer) {
    // 40 x 15 tiles of 32: 1280 wide, 480 high, lower than the screen.
    g_LevelX = 100.0f;
    Mouse bar;
    bar.x = 396;
    bar.y = 592;
    Frame({}, bar);
    EXPECT_STREQ(editor_.hint, "Scroll map horizontaly");
    Frame({}, Down(bar, true));
    EXPECT_EQ(editor_.mouseState, kMouseScrollX);
    bar.x = 198;
    Frame({}, Down(bar, true));
    // The bar is 792 pixels long and stands for the map's 1280, so x 198, a quarter of the way,
    // puts the view at 320.
    EXPECT_FLOAT_EQ(g_LevelX, 1280.0f * 198 / 792);
    Frame({}, bar);
    EXPECT_EQ(editor_.mouseState, kMouseIdle);

    Mouse side;
    side.x = 792;
    side.y = 100;
    Frame({}, side);
    EXPECT_STREQ(editor_.hint, "Scroll map verticaly");
    Frame({}, Down(side, true));
    EXPECT_EQ(editor_.mouseState, kMouseScrollY);
    side.y = 500;
    Frame({}, Down(side, true));
    // The map is 480 high on a screen of 600, so the drag leaves the view at the top.
    EXPECT_EQ(g_LevelY, 0.0f); // nothing to scroll
    Frame({}, side);

    // An empty main layer: neither bar moves the view.
    layers_[1]->width = layers_[1]->height = 0;
    g_LevelX = 50.0f;
    g_LevelY = 7.0f;
    bar.x = 300;
    Frame({}, bar);
    Frame({}, Down(bar, true));
    bar.x = 600;
    Frame({}, Down(bar, true));
    Frame({}, bar);
    Frame({}, side);
    Frame({}, Down(side, true));
    side.y = 200;
    Frame({}, Down(side, true));
    Frame({}, side);
    EXPECT_EQ(g_LevelX, 50.0f);
    EXPECT_EQ(g_LevelY, 7.0f);
    // Spells out the danger of the empty layer: a division by its size must not put an infinity or
    // NaN into the view.
    EXPECT_TRUE(std::isfinite(g_LevelX) && std::isfinite(g_LevelY));
}

TEST_F(EditorMap, TheCellUnderTheMouseFollowsTheLayerScroll) {
    const Mouse start = Cell(6, 2);
    Tap('2', {kLeftCtrl}, start.x, start.y);
    EXPECT_EQ(editor_.blockStartColumn, 6);
    EXPECT_EQ(editor_.blockStartRow, 2);
    // 64 pixels are two tiles of 32, so the same place on the screen now shows column 8. The start
    // was stored as column 6, not as a pixel, so the block covers 6 to 8 and is 3 wide.
    g_MainLayer->scrollX = 64.0f; // two columns on
    const Mouse next = Cell(6, 2);
    Click(next.x, next.y);
    ASSERT_NE(editor_.blocks[1], nullptr);
    EXPECT_EQ(editor_.blocks[1]->width, 3); // columns 6 to 8
    EXPECT_EQ(editor_.blocks[1]->height, 1);
}

} // namespace
