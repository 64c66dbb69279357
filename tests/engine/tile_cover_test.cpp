// Back-layer cells under opaque cells of a later layer are left out, and a
// pending clear is dropped when a layer covers the whole screen; on a real
// window of a private X server both must leave the picture byte for byte as
// drawing every cell after a clear does. The layers are read by the real
// loader from a small tile sheet and map files the test writes.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"

namespace {

constexpr int kTile = 50;

// Frames of the sheet: 0 red, 1 green, 2 blue, all opaque; 3 grey with a
// colour-keyed hole in its middle.
bool WriteSheet(const std::string& path) {
    SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 4 * kTile, kTile, 24, 0xff, 0xff00, 0xff0000, 0);
    if (!s)
        return false;
    const Uint32 colours[4] = {
        SDL_MapRGB(s->format, 200, 30, 30), SDL_MapRGB(s->format, 30, 180, 60),
        SDL_MapRGB(s->format, 40, 60, 210), SDL_MapRGB(s->format, 120, 120, 120)};
    for (int f = 0; f < 4; ++f) {
        SDL_Rect r = {Sint16(f * kTile), 0, Uint16(kTile), Uint16(kTile)};
        SDL_FillRect(s, &r, colours[f]);
        // A pattern inside each frame, so that a misplaced cell shows.
        SDL_Rect dot = {Sint16(f * kTile + 5 + f * 7), 9, 6, 4};
        SDL_FillRect(s, &dot, SDL_MapRGB(s->format, 250, 250, 250));
    }
    SDL_Rect hole = {3 * kTile + 15, 15, 20, 20};
    SDL_FillRect(s, &hole, SDL_MapRGB(s->format, 255, 0, 255));
    const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// A map of columns x rows cells, each from cell(column, row) (-1 empty).
template <class F> std::string MapText(int columns, int rows, F cell) {
    std::string text = "map_size = " + std::to_string(columns) + ", " + std::to_string(rows) +
                       "\noffset = 0, 0\nbase = 0\n\n[MAP = begin]\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            text += (c ? ", " : "") + std::to_string(cell(c, r));
        text += "\n";
    }
    return text + "[MAP = end]\n";
}

// Tile types of the front layer's set, by id.
const char kFrontTypes[] =
    "[Tile = 0]\nframes = 1\nsolid = 1\n"                     // opaque, indestructible
    "[Tile = 1]\nframes = 3\nsolid = 1\n"                     // with a hole
    "[Tile = 2]\nframes = 2\nsolid = 2\n"                     // opaque, breakable
    "[Tile = 3]\nframes = 1, 2\nanim_delay = 20\nsolid = 3\n" // animated, opaque
    "[Tile = 4]\nframes = 1\nsolid = 1\ncolor = 255, 255, 255, 128\n";

class TileCover : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nGrab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n"));
        g_DrawTiles = 1;
        g_DetailLevel = 4;
        dir_ = vtxtest::MakeTempDir("tile_cover");
        ASSERT_TRUE(WriteSheet(dir_ + "/sheet.bmp"));
        ASSERT_TRUE(getcwd(here_, sizeof here_));
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }

    void TearDown() override {
        back_.reset();
        front_.reset();
        g_DrawTiles = 0;
        if (here_[0]) {
            EXPECT_EQ(chdir(here_), 0);
        }
        window_.End();
    }

    // The back layer fills the screen with opaque cells (red, or green
    // under a hole); the front layer is rows rows of frontType from the
    // bottom, extra types in its set. Front scrolls at full speed and 25
    // pixels down, the back at half speed, so their cells never line up.
    void LoadLayers(int frontType, int rows, const std::string& extraTypes = "") {
        const std::string header = "bitmap = sheet.bmp\ntile_set = 4, " + std::to_string(kTile) +
                                   ", " + std::to_string(kTile) + "\n";
        ASSERT_TRUE(vtxtest::WriteFile("back.txt", header + "[Tile = 0]\nframes = 0\nsolid = 1\n"
                                                            "[Tile = 1]\nframes = 3\nsolid = 1\n"));
        ASSERT_TRUE(vtxtest::WriteFile("back_map.txt", MapText(20, 12, [](int c, int r) {
                                           return c == 4 && r == 3 ? 1 : 0;
                                       })));
        ASSERT_TRUE(vtxtest::WriteFile("front.txt", header + kFrontTypes + extraTypes));
        ASSERT_TRUE(vtxtest::WriteFile("front_map.txt", MapText(20, 13, [&](int c, int r) {
                                           return r >= 13 - rows && c != 7 ? frontType : -1;
                                       })));
        back_.reset(new CPZTileMap());
        front_.reset(new CPZTileMap());
        ASSERT_EQ(back_->Load("back.txt"), 0) << g_LastError;
        ASSERT_EQ(back_->ReLoadMap("back_map.txt"), 0) << g_LastError;
        ASSERT_EQ(front_->Load("front.txt"), 0) << g_LastError;
        ASSERT_EQ(front_->ReLoadMap("front_map.txt"), 0) << g_LastError;
        back_->scrollPercentX = 0.5f;
        front_->offsetY = -25;
    }

    struct Drawn {
        vtxtest::Screenshot shot;
        uint64_t quads = 0;
        int culled = 0;
        bool clearDropped = false;
    };

    // One frame at level position x: a full-screen magenta picture goes into
    // the back buffer first, so that any pixel the frame leaves undrawn
    // shows; then the frame begins again (a clear pending) and the layers
    // are drawn back to front, with the later layer passed or not.
    Drawn Frame(float x, bool cull, int shot) {
        CPZTexture marker;
        EXPECT_EQ(marker.Create(16, 16), 0);
        for (int py = 0; py < 16; ++py)
            for (int px = 0; px < 16; ++px)
                marker.PutPixel(px, py, 255, 0, 255, 255, true);
        g_Screen->BeginFrame();
        const CPZRect whole = {0, 0, 800, 600};
        marker.Blt(&whole, nullptr, 0xffffffffu, 0);
        CPZQuadBatch::Flush();

        g_Screen->BeginFrame();
        g_Screen->frameTime = 0.05f;
        for (CPZTileMap* layer : {back_.get(), front_.get()}) {
            layer->scrollX = x * layer->scrollPercentX - layer->offsetX;
            layer->scrollY = -static_cast<float>(layer->offsetY);
            layer->UpdateVisibleRange();
            layer->Update();
        }
        Drawn d;
        const uint64_t quads = CPZQuadBatch::QuadCount();
        CPZTileMap* later[1] = {front_.get()};
        const uint64_t clears = CPZScreen::ClearCount();
        back_->Draw(cull ? later : nullptr, cull ? 1 : 0);
        front_->Draw();
        d.clearDropped = CPZScreen::ClearCount() == clears;
        d.quads = CPZQuadBatch::QuadCount() - quads;
        d.culled = back_->culledTiles;
        d.shot = window_.Shot(shot);
        g_Screen->Flip();
        return d;
    }

    vtxtest::GlWindow window_{"Vortaxe tile cover test"};
    std::string dir_;
    char here_[4096] = "";
    std::unique_ptr<CPZTileMap> back_, front_;
};

// Which front cells hide the back: only opaque, indestructible ones that
// cannot fall this frame, whatever lies between them and the back.
TEST_F(TileCover, BackCellsUnderOpaqueFrontCellsAreLeftOutWithTheSamePicture) {
    struct Case {
        const char* what;
        int frontType;
        std::string extraTypes;
        bool culls;
    };
    const Case cases[] = {
        {"opaque indestructible", 0, "", true},
        {"animated through opaque frames", 3, "", true},
        {"picture with a hole", 1, "", false},
        {"breakable", 2, "", false},
        {"translucent colour", 4, "", false},
        {"a set whose cells can climb down", 0, "[Tile = 5]\nframes = 1\ntotal_up = 1\n", false},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (float x : {0.0f, 130.0f}) {
            // Loaded anew for each frame, so that both animate alike.
            ASSERT_NO_FATAL_FAILURE(LoadLayers(c.frontType, 6, c.extraTypes));
            const Drawn all = Frame(x, false, shot++);
            ASSERT_NO_FATAL_FAILURE(LoadLayers(c.frontType, 6, c.extraTypes));
            const Drawn culled = Frame(x, true, shot++);
            EXPECT_EQ(all.culled, 0);
            ASSERT_EQ(all.shot.px.size(), culled.shot.px.size());
            EXPECT_TRUE(all.shot.px == culled.shot.px) << "pictures differ at x " << x;
            EXPECT_EQ(all.quads - culled.quads, uint64_t(culled.culled));
            // Six front rows from 25 pixels above row 7: back rows 7 to 11
            // lie wholly under them, each with 15 of its cells on the
            // screen, the one or two over the front's empty column left.
            EXPECT_EQ(culled.culled, c.culls ? 5 * 15 : 0);
        }
    }
}

// A tile scheduled to fall this frame no longer counts as cover.
TEST_F(TileCover, AFrontCellDueToFallHidesNothing) {
    ASSERT_NO_FATAL_FAILURE(LoadLayers(0, 13));
    const Drawn before = Frame(0.0f, true, 0);
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 13; ++r)
            if (CPZTile* t = front_->GetTile(c, r))
                t->destroyTimer = 5.0f;
    const Drawn scheduled = Frame(0.0f, true, 1);
    EXPECT_GT(before.culled, 0);
    EXPECT_EQ(scheduled.culled, 0);
}

// The clear goes when the back layer covers the screen, and stays while a
// hole of the back layer lies open (no front layer over it).
TEST_F(TileCover, TheClearIsDroppedOnlyUnderACoveredScreen) {
    struct Case {
        const char* what;
        int frontType, rows;
        bool dropped;
    };
    const Case cases[] = {
        {"back hole under opaque front cells", 0, 13, true},
        {"back hole left open", 0, 6, false},
        {"back hole under a front hole", 1, 13, false},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // At x 0 the back's holed cell (4, 3) is on the screen; the front's
        // empty column 7 lies elsewhere.
        ASSERT_NO_FATAL_FAILURE(LoadLayers(c.frontType, c.rows));
        const Drawn all = Frame(0.0f, false, shot++);
        ASSERT_NO_FATAL_FAILURE(LoadLayers(c.frontType, c.rows));
        const Drawn culled = Frame(0.0f, true, shot++);
        EXPECT_FALSE(all.clearDropped);
        EXPECT_EQ(culled.clearDropped, c.dropped);
        EXPECT_TRUE(all.shot.px == culled.shot.px);
    }
}

} // namespace
