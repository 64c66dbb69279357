// The tile palette window on a private X server (Mesa's software GL): the
// sample mission's main tile set at the place "Editor.ini" gives, checked
// at a cell's frame and a tile pixel; a click injected through the input
// frames picks the brush; a drag of the resize button sets the columns and
// rows from the mouse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/cursor.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "platform/pkio.h"
#include "platform/profile.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"
#include "tools/level_editor.h"

namespace {

constexpr int kX = 100, kY = 120; // the palette's place in the settings file

using vtxtest::Rgb;

bool Dark(Rgb p) {
    return p.r < 12 && p.g < 12 && p.b < 12;
}
bool Yellow(Rgb p) {
    return p.r > 150 && p.g > 150 && p.b < 90;
}
bool Blue(Rgb p) {
    return p.b > 150 && p.b > p.r + 80;
}

class TilePalette : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        dir_ = vtxtest::MakeTempDir("tile_palette");
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/Editor.ini",
                                       "tilepal_X 100\ntilepal_Y 120\ntilepal_W 4\ntilepal_H 2\n"));
        ProfileCacheFree();
        ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
        ASSERT_EQ(editor_.Init(), 0) << g_LastError;
        ASSERT_EQ(map_.Load("DATA\\LEVEL\\SAMPLE\\main_tiles.txt"), 0) << g_LastError;
        editor_.layer = &map_;
        editor_.BuildPalette(0);
        g_Cursor = new CCursor();
        g_Input = new CPZInput();
        g_Input->Enable(true, true, false);
        Mouse(790, 590, false);
    }
    void TearDown() override {
        delete g_Cursor;
        g_Cursor = nullptr;
        delete g_Input;
        g_Input = nullptr;
        editor_.Release();
        map_.Free();
        pkio_close_all();
        ProfileCacheFree();
        ASSERT_EQ(chdir(cwd_), 0);
        vtxtest::RemoveTree(dir_);
        window_.End();
    }

    // The cursor at (x, y) and one input poll with the left button as given.
    void Mouse(float x, float y, bool left, int dx = 0, int dy = 0) {
        g_Cursor->x = x;
        g_Cursor->y = y;
        CPZInputFrame frame;
        frame.mouseButtons = left ? 1u : 0u;
        frame.mouseDX = dx;
        frame.mouseDY = dy;
        frame.ticks = ++ticks_;
        g_Input->Apply(frame);
    }
    vtxtest::Screenshot Frame() {
        g_Screen->BeginFrame();
        g_Screen->frameTime = 0.01f;
        editor_.mouseFree = 1;
        editor_.hint[0] = '\0';
        editor_.DrawTilePalette();
        vtxtest::Screenshot shot;
        window_.Shot(shots_++, shot);
        g_Screen->Flip();
        return shot;
    }
    // A click: a frame with the button up, one with it down, one up again.
    void Click(float x, float y) {
        Mouse(x, y, false);
        Frame();
        Mouse(x, y, true);
        Frame();
        Mouse(x, y, false);
    }

    vtxtest::GlWindow window_{"Vortaxe tile palette"};
    CLevelEditor editor_;
    CPZTileMap map_;
    char cwd_[4096];
    std::string dir_;
    int shots_ = 0;
    uint32_t ticks_ = 0;
};

TEST_F(TilePalette, CellsAtTheSettingsPlaceAndAClickPicksTheBrush) {
    ASSERT_EQ(editor_.paletteColumns, 4);
    ASSERT_EQ(editor_.paletteRows, 2);
    ASSERT_NE(editor_.palette[1][0], nullptr);
    vtxtest::Screenshot shot = Frame();
    // Left of the panel is the black screen; the cell's tile is drawn at
    // 32 x 32 from the panel's corner: its middle shows the sheet's picture.
    EXPECT_TRUE(Dark(shot.Px(kX - 1, kY + 16))) << shot.Dump(kX - 1, kY + 16);
    CPZTile* cell = editor_.palette[0][0];
    ASSERT_NE(cell, nullptr);
    const CPZRect& f = map_.sheet->frames[cell->frame];
    const uint32_t want = map_.sheet->texture->GetPixel(f.left + 20, f.top + 20, true);
    const Rgb got = shot.Px(kX + 16, kY + 16);
    EXPECT_NEAR(got.r, static_cast<int>(want & 0xff), 48) << shot.Dump(kX + 16, kY + 16);
    EXPECT_NEAR(got.g, static_cast<int>(want >> 8 & 0xff), 48) << shot.Dump(kX + 16, kY + 16);
    EXPECT_NEAR(got.b, static_cast<int>(want >> 16 & 0xff), 48) << shot.Dump(kX + 16, kY + 16);

    // The mouse over cell (1, 0): the blue hover frame, its hint.
    const int x1 = kX + 33, y1 = kY;
    Mouse(x1 + 10, y1 + 10, false);
    shot = Frame();
    EXPECT_TRUE(Blue(shot.Px(x1 - 1, y1 + 16))) << shot.Dump(x1 - 1, y1 + 16);
    EXPECT_EQ(std::string(editor_.hint),
              "Pick tile #" + std::to_string(editor_.palette[1][0]->type->id));
    EXPECT_EQ(editor_.mouseFree, 0);

    // A click picks that type; away from the mouse its cell keeps a yellow frame.
    editor_.starterMode = 1;
    Click(x1 + 10, y1 + 10);
    ASSERT_NE(editor_.selectedTile, nullptr);
    EXPECT_EQ(editor_.selectedTile->type, editor_.palette[1][0]->type);
    EXPECT_EQ(editor_.selectedTile->map, nullptr);
    EXPECT_EQ(editor_.starterMode, 0);
    Mouse(790, 590, false);
    shot = Frame();
    EXPECT_TRUE(Yellow(shot.Px(x1 - 1, y1 + 16))) << shot.Dump(x1 - 1, y1 + 16);
    EXPECT_TRUE(Yellow(shot.Px(x1 + 32, y1 + 16))) << shot.Dump(x1 + 32, y1 + 16);
    EXPECT_FALSE(Yellow(shot.Px(kX + 98, kY + 16))) << "the other cells have no frame";
}

TEST_F(TilePalette, TheResizeButtonSetsColumnsAndRowsFromTheMouse) {
    const int right = kX + 33 * 4, bottom = kY + 33 * 2;
    // Pressed on the resize button: the drag starts.
    Mouse(right + 5, bottom + 5, false);
    Frame();
    EXPECT_EQ(std::string(editor_.hint), "Resize tile set window");
    Mouse(right + 5, bottom + 5, true);
    Frame();
    ASSERT_EQ(editor_.mouseState, kMouseResizePalette);
    struct Case {
        float x, y;
        int columns, rows;
    };
    const Case cases[] = {
        {kX + 200.0f, kY + 100.0f, 6, 3}, // trunc(200 / 32), trunc(100 / 32)
        {kX + 63.0f, kY + 31.0f, 2, 1},   // less than two columns, one row
        {kX + 40.0f, kY + 5.0f, 2, 1},    {799.0f, 599.0f, 18, 12}, // more than 18 x 32 and 12 x 32
        {kX + 96.0f, kY + 64.0f, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Mouse(c.x, c.y, true);
        Frame();
        EXPECT_EQ(editor_.paletteColumns, c.columns);
        EXPECT_EQ(editor_.paletteRows, c.rows);
    }
    // The palette was rebuilt for the new size.
    EXPECT_NE(editor_.palette[2][1], nullptr);
    EXPECT_EQ(editor_.palette[3][0], nullptr);
    Mouse(kX + 300.0f, kY + 300.0f, false);
    Frame();
    EXPECT_EQ(editor_.mouseState, kMouseActionTaken);
    EXPECT_EQ(editor_.paletteColumns, 3) << "the release keeps the size";
}

} // namespace
