// The sample level's two layers on a real window of a private X server: the
// parallax back layer and the main layer scroll across the screen, shots
// break a crate through the level collision and its neighbour follows by its
// side delay; screenshots at both scroll positions are read back and checked
// at known pixels of the sample tile pictures.
#include <SDL/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/hpc.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/tga.h"
#include "engine/tile_map.h"
#include "game/level/game_frame.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "tests/support/gl_window.h"
#include "tests/support/hook_tables.h"
#include "tests/support/test_env.h"
#include "tools/level_editor.h"

namespace {

constexpr float kFrameTime = 0.05f;
constexpr int kTile = 40;

using Shot = vtxtest::Screenshot;

struct Probe {
    const char* what;
    int x, y;
    int r, g, b;
};

void ExpectProbes(const Shot& shot, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < shot.w && p.y < shot.h) << p.what;
        const uint32_t c = shot.At(p.x, p.y);
        const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
        EXPECT_TRUE(std::abs(r - p.r) <= 1 && std::abs(g - p.g) <= 1 && std::abs(b - p.b) <= 1)
            << p.what << " at " << p.x << "," << p.y << ": got " << r << "," << g << "," << b
            << " want " << p.r << "," << p.g << "," << p.b;
    }
}

// Mesa's driver modules are unloaded at SDL_Quit while they still own
// memory; kept loaded, the leak report can name them for its suppressions.
void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

class TileScroll : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(
            window_.OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n"));
        PinLoadedLibraries();
        g_DrawTiles = 1;
        g_DetailLevel = 4;
        g_Quake = 0.0f;
    }

    void TearDown() override {
        delete g_CollisionLayers;
        g_CollisionLayers = nullptr;
        back_.reset();
        main_.reset();
        g_DrawTiles = 0;
        window_.End();
    }

    // The sample layers, read from the source tree as the game reads its data
    // directory; the main layer is the level's only collision layer.
    void LoadSampleLayers() {
        char here[4096];
        ASSERT_TRUE(getcwd(here, sizeof here));
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        back_.reset(new CPZTileMap());
        main_.reset(new CPZTileMap());
        const int loads[4] = {back_->Load("data/level/sample/back_tiles.txt"),
                              back_->ReLoadMap("data/level/sample/back_map.txt"),
                              main_->Load("data/level/sample/main_tiles.txt"),
                              main_->ReLoadMap("data/level/sample/main_map.txt")};
        ASSERT_EQ(chdir(here), 0);
        for (int r : loads)
            ASSERT_EQ(r, 0) << g_LastError;
        back_->scrollPercentX = back_->scrollPercentY = 0.5f;
        main_->collision = 1;
        g_CollisionLayers = new CPZArray<CPZTileMap>();
        g_CollisionLayers->Add(main_.get());
    }

    // One game frame at a fixed frame time: the layers follow the level
    // position, update, and are drawn back to front.
    void Frame() {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kFrameTime;
        for (CPZTileMap* layer : {back_.get(), main_.get()}) {
            layer->scrollX = g_LevelX * layer->scrollPercentX - layer->offsetX;
            layer->scrollY = g_LevelY * layer->scrollPercentY - layer->offsetY;
            layer->UpdateVisibleRange();
            layer->Update();
        }
        if (afterUpdate_)
            afterUpdate_();
        back_->Draw();
        main_->Draw();
    }

    Shot Screenshot(int wantNumber) { return window_.Shot(wantNumber); }

    vtxtest::GlWindow window_{"Vortaxe tile scroll test"};
    std::unique_ptr<CPZTileMap> back_, main_;
    std::function<void()> afterUpdate_;
};

// Colours of the sample sheets (scripts/make_tile_pictures.py).
constexpr int kSky[3] = {30, 40, 90};
constexpr int kMountain[3] = {70, 60, 80};
constexpr int kHill[3] = {40, 70, 60};
constexpr int kRock[3] = {110, 110, 120};
constexpr int kRockBorder[3] = {80, 80, 90};
constexpr int kGrass[3] = {40, 160, 40};
constexpr int kCrate[3] = {200, 120, 40};
constexpr int kCrateBorder[3] = {120, 70, 20};
constexpr int kRubble[3] = {90, 60, 40};
constexpr int kLampEdge[3] = {50, 50, 60};

Probe At(const char* what, int x, int y, const int (&c)[3]) {
    return {what, x, y, c[0], c[1], c[2]};
}

TEST_F(TileScroll, TwoLayersScrollAndACrateIsShotAway) {
    LoadSampleLayers();
    ASSERT_FALSE(HasFailure());
    const int crateColumn = 24, crateRow = 11;
    CPZTile* crate = main_->GetTile(crateColumn, crateRow);
    CPZTile* neighbour = main_->GetTile(crateColumn + 1, crateRow);
    ASSERT_TRUE(crate && neighbour);
    ASSERT_EQ(crate->type->id, 2);
    ASSERT_EQ(crate->hp, 300);

    g_LevelX = g_LevelY = 0.0f;
    Frame();
    ExpectProbes(Screenshot(0), {
                                    At("star of the back layer", 20, 20, {255, 255, 255}),
                                    At("sky beside it", 60, 20, kSky),
                                    At("sky through the empty main cells", 100, 100, kSky),
                                    At("back mountain", 10, 410, kMountain),
                                    At("back hill", 20, 500, kHill),
                                    At("floating rock", 690, 340, kRock),
                                    At("its border", 601, 340, kRockBorder),
                                    At("lamp edge", 402, 482, kLampEdge),
                                    At("grass", 20, 523, kGrass),
                                    At("ground", 20, 580, kRock),
                                });
    g_Screen->Flip();

    // Scroll 800 pixels in 40-pixel steps; the back layer moves half as far.
    for (int step = 1; step <= 20; ++step) {
        g_LevelX = 40.0f * step;
        Frame();
        g_Screen->Flip();
    }
    EXPECT_EQ(main_->firstColumn, 20);
    EXPECT_EQ(back_->firstColumn, 10);
    EXPECT_FLOAT_EQ(crate->x, crateColumn * kTile - 800.0f);

    // Shots fly right along the crate's row, one at a time, each hitting for
    // 100 through the level collision until the crate breaks into rubble.
    CPZSpriteObject bullet;
    CPZTileCollision query;
    int hits = 0, flights = 0;
    bullet.collCount = 1;
    bullet.collRects[0] = {0, 0, 7, 3};
    bullet.state = 0;
    afterUpdate_ = [&] {
        if (bullet.state == 0) {
            bullet.state = 1;
            bullet.x = 0.0f;
            bullet.y = crateRow * kTile + 18.0f;
            bullet.vx = 40.0f / kFrameTime;
            ++flights;
        }
        bullet.Move();
        query.Reset();
        query.hitPower = 100;
        if (g_LevelCollisionHooks.collide(&bullet, &query) > 0) {
            ++hits;
            bullet.state = 0;
        }
    };
    for (int frame = 0; frame < 40 && crate->type->id == 2; ++frame) {
        Frame();
        g_Screen->Flip();
    }
    afterUpdate_ = nullptr;
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(flights, 3);
    EXPECT_EQ(query.hitTile, crate);
    EXPECT_EQ(query.allDestroyed, 1); // the third hit destroyed it
    EXPECT_EQ(crate->type->id, 3);
    EXPECT_FLOAT_EQ(g_Quake, 3.0f);
    // The right neighbour waits out its 150 ms side delay, then breaks too.
    EXPECT_LT(neighbour->destroyTimer, kTileNotScheduled);
    EXPECT_EQ(neighbour->type->id, 2);
    for (int frame = 0; frame < 6; ++frame) {
        Frame();
        g_Screen->Flip();
    }
    EXPECT_EQ(neighbour->type->id, 3);
    EXPECT_EQ(main_->GetTile(crateColumn, crateRow + 1)->type->id, 2); // no spreading down

    Frame();
    ExpectProbes(Screenshot(1), {
                                    At("star moved by half the scroll", 60, 20, {255, 255, 255}),
                                    At("sky where the star was", 20, 20, kSky),
                                    At("rubble of the shot crate", 180, 470, kRubble),
                                    At("back mountain above that rubble", 180, 450, kMountain),
                                    At("rubble of its neighbour", 220, 470, kRubble),
                                    At("back sky above the neighbour's rubble", 220, 450, kSky),
                                    At("crate below, intact", 180, 500, kCrate),
                                    At("its border", 161, 500, kCrateBorder),
                                    At("second lamp edge", 402, 482, kLampEdge),
                                    At("grass", 20, 523, kGrass),
                                });
    g_Screen->Flip();
}

// A tile destroyed in a frame, by a hit before the layer is drawn or by its
// destruction timer running out while it is, is drawn in that frame, its
// last; the next frame's update takes it away. A tile hit to pieces while its
// timer runs is destroyed once: its score comes once.
TEST_F(TileScroll, ATileDestroyedInAFrameShowsItsLastFrame) {
    struct Case {
        const char* what;
        bool timer, hit;
    } cases[] = {
        {"by its timer", true, false},
        {"by a hit", false, true},
        {"by a hit while its timer runs", true, true},
    };
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vtxtest::SavedHookTables hooks;
        static int s_points;
        s_points = 0;
        g_TileHooks.addScore = [](int points, int, int) { s_points += points; };
        delete g_CollisionLayers;
        g_CollisionLayers = nullptr;
        ASSERT_NO_FATAL_FAILURE(LoadSampleLayers());
        g_LevelX = g_LevelY = 0.0f;
        Frame();
        ExpectProbes(Screenshot(shot++), {At("lamp edge", 402, 482, kLampEdge)});
        g_Screen->Flip();
        CPZTile* lamp = main_->TileAt(402.0f, 482.0f);
        ASSERT_NE(lamp, nullptr);
        ASSERT_EQ(lamp->type->changeTo, -1) << "a lamp leaves nothing behind";
        ASSERT_EQ(lamp->type->score, 20);
        const int column = lamp->column, row = lamp->row;

        // A shot over the lamp with the power of its hit points, between the
        // layers' update and their drawing, as the game's actors hit.
        CPZSpriteObject bullet;
        CPZTileCollision query;
        bullet.collCount = 1;
        bullet.collRects[0] = {0, 0, 7, 3};
        bullet.x = 402.0f;
        bullet.y = 482.0f;
        int hits = 0;
        if (c.hit)
            afterUpdate_ = [&] {
                query.Reset();
                query.hitPower = lamp->hp;
                hits += g_LevelCollisionHooks.collide(&bullet, &query);
            };
        if (c.timer)
            lamp->destroyTimer = kFrameTime * 0.5f;
        Frame();
        afterUpdate_ = nullptr;
        EXPECT_EQ(hits, c.hit ? 1 : 0);
        EXPECT_EQ(lamp->state, 0) << "the lamp was not destroyed in the frame";
        ExpectProbes(Screenshot(shot++), {At("the lamp's last frame", 402, 482, kLampEdge)});
        g_Screen->Flip();
        EXPECT_EQ(s_points, 20) << "the lamp's score";

        Frame();
        EXPECT_EQ(main_->GetTile(column, row), nullptr);
        const Shot after = Screenshot(shot++);
        const uint32_t px = after.At(402, 482);
        const int r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
        EXPECT_FALSE(std::abs(r - kLampEdge[0]) <= 1 && std::abs(g - kLampEdge[1]) <= 1 &&
                     std::abs(b - kLampEdge[2]) <= 1)
            << "the lamp is gone the frame after";
        g_Screen->Flip();
        EXPECT_EQ(s_points, 20) << "the lamp scored again";
    }
}

} // namespace
