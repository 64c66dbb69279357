// The demo effects scene under a private X server with Mesa's software GL: a
// laser shot flies over the demo tile map, breaks the crate and bursts into
// sparks, smoke with smoke trails and a score popup. Frames run at a fixed
// frame time from a fixed seed; screenshots are checked at known places and
// the log must hold no error line.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/tga.h"
#include "game/state/game_fonts.h"
#include "platform/tfp_gl.h"
#include "tests/game/actors/effects_test_util.h"
#include "tests/support/gl_window.h"

namespace {

struct Shot : vtxtest::Screenshot {
    void At(int x, int y, int& r, int& g, int& b) const {
        const uint32_t c = Screenshot::At(x, y);
        r = (c >> 16) & 0xff;
        g = (c >> 8) & 0xff;
        b = c & 0xff;
    }
    // Pixels of the box (inclusive) that pass the test.
    int Count(int x1, int y1, int x2, int y2,
              const std::function<bool(int, int, int)>& test) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                int r, g, b;
                At(x, y, r, g, b);
                n += test(r, g, b) ? 1 : 0;
            }
        return n;
    }
};

bool Near(int r, int g, int b, int wr, int wg, int wb, int tolerance) {
    return std::abs(r - wr) <= tolerance && std::abs(g - wg) <= tolerance &&
           std::abs(b - wb) <= tolerance;
}

bool IsCrate(int r, int g, int b) {
    return Near(r, g, b, 160, 100, 40, 6) || Near(r, g, b, 90, 50, 20, 6);
}
bool IsSpark(int r, int g, int b) {
    return r > 120 && r > g + 30 && g > 20 && b < 60;
}
// The popup of 100 points is printed in (255, 255, 100) at its alpha.
bool IsPopup(int r, int g, int b) {
    return r > 60 && std::abs(r - g) < 20 && b < r * 0.6f;
}
bool IsSmoke(int r, int g, int b) {
    return r > 30 && std::abs(r - g) < 8 && std::abs(g - b) < 8 && !Near(r, g, b, 120, 120, 130, 4);
}

class EffectsScene : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window.Begin());
        ASSERT_TRUE(getcwd(here, sizeof here));
        ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0); // the demo files name their pictures from here
        ASSERT_NO_FATAL_FAILURE(
            window.OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
    }
    void TearDown() override {
        for (auto& layer : g_ParticleLayers)
            if (layer) {
                layer->Clear(true);
                delete layer;
                layer = nullptr;
            }
        for (auto& list : g_ShotLists)
            if (list) {
                list->Clear(true);
                delete list;
                list = nullptr;
            }
        if (g_ScoreNumbers) {
            g_ScoreNumbers->Clear(true);
            delete g_ScoreNumbers;
            g_ScoreNumbers = nullptr;
        }
        g_Fonts[kFontSmall] = nullptr;
        delete g_CollisionLayers;
        g_CollisionLayers = nullptr;
        delete g_CollisionQuery;
        g_CollisionQuery = nullptr;
        g_MainLayer = nullptr;
        map.reset();
        font.reset();
        fxtest::EffectWorld::FreeTable(g_ShotTypes);
        fxtest::EffectWorld::FreeTable(g_ExplosionTypes);
        fxtest::EffectWorld::FreeTable(g_EmitorTypes);
        fxtest::EffectWorld::FreeTable(g_ParticleTypes);
        fxtest::EffectWorld::FreeTable(g_SpriteTypes);
        window.End();
        if (here[0]) {
            EXPECT_EQ(chdir(here), 0);
        }
    }

    void LoadSheet(const char* name, const char* path, int frames) {
        CPZSprite* s = new CPZSprite();
        ASSERT_EQ(s->Load(path, frames, -1, -1), 0) << path;
        lstrcpyn(s->name, name, sizeof s->name);
        s->frameTimeMin = s->frameTimeMax = 0.08f;
        g_SpriteTypes->Add(s);
    }

    Shot Screenshot(int number) {
        Shot shot;
        window.Shot(number, shot);
        return shot;
    }

    vtxtest::GlWindow window{"Vortaxe effects scene"};
    char here[4096] = {};
    std::unique_ptr<CPZTileMap> map;
    std::unique_ptr<CPZBitmapFont> font;
};

TEST_F(EffectsScene, ShotBreaksTheCrateIntoEffects) {
    srand(20261219);
    g_DefaultGravity = 200;
    g_ParticleLayerCap = 700;
    g_DrawTiles = 1;
    g_SpriteTypes = new CPZArray<CPZSprite>();
    LoadSheet("DEMO_SPARK", "data/effects_demo/spark.bmp", 4);
    LoadSheet("DEMO_SMOKE", "data/effects_demo/smoke.bmp", 2);
    LoadSheet("DEMO_SHOT", "data/effects_demo/shot.bmp", 1);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(LoadParticleTypes("data/effects_demo/particles.txt"), 0);
    ASSERT_EQ(LoadEmitorTypes("data/effects_demo/emitors.txt"), 0);
    ASSERT_EQ(LoadExplosions("data/effects_demo/explosions.txt"), 0);
    ASSERT_EQ(LoadShotTypes("data/effects_demo/shots.txt"), 0);
    // What the level's link step does with the names that may point forward.
    for (int i = 0; i < g_ShotTypes->count; ++i) {
        CShotType* t = g_ShotTypes->items[i];
        t->explosion = FindExplosionType(t->explosion_name);
        t->emitorType = t->emitor_name ? FindEmitorType(t->emitor_name->text) : -1;
    }
    const int laser = FindShotType("LASER");
    ASSERT_GE(laser, 0);
    ASSERT_GE(g_ShotTypes->items[laser]->explosion, 0);

    map.reset(new CPZTileMap());
    ASSERT_EQ(map->Load("data/effects_demo/tiles.txt"), 0) << g_LastError;
    ASSERT_EQ(map->ReLoadMap("data/effects_demo/map.txt"), 0) << g_LastError;
    map->collision = 1;
    g_CollisionLayers = new CPZArray<CPZTileMap>();
    g_CollisionLayers->Add(map.get());
    g_MainLayer = map.get();
    g_CollisionQuery = new CPZTileCollision();

    font.reset(new CPZBitmapFont());
    ASSERT_EQ(font->Load("data/fonts/font_big.txt"), 0) << g_LastError;
    g_Fonts[kFontSmall] = font.get();

    for (auto& layer : g_ParticleLayers)
        layer = new CPZList<CParticle>();
    for (auto& list : g_ShotLists)
        list = new CPZList<CShot>();
    g_ScoreNumbers = new CPZList<CScoreNumber>();

    CShot* shot = FireShot(1, laser, 100, 400, 400, 0, 1, 1);
    ASSERT_TRUE(shot);
    shot->hits_enemies = 1;
    shot->collision_mode = 2;

    std::vector<Shot> shots;
    const int shotFrames[] = {10, 56, 70, 150};
    int next = 0;
    for (int frame = 1; frame <= 150; ++frame) {
        g_Screen->BeginFrame();
        g_Screen->frameTime = 0.02f;
        map->UpdateVisibleRange();
        map->Update();
        map->Draw();
        for (auto* layer : g_ParticleLayers)
            UpdateParticleLayer(layer);
        UpdateShots(g_ShotLists[0]);
        UpdateShots(g_ShotLists[1]);
        UpdateScoreNumbers();
        if (next < 4 && frame == shotFrames[next]) {
            shots.push_back(Screenshot(next));
            ++next;
        }
        g_Screen->Flip();
    }
    ASSERT_EQ(shots.size(), 4u);
    for (const Shot& s : shots)
        ASSERT_EQ(s.w, 800);

    // Frame 10: the laser in flight at x 172..187, the crate and the ground whole.
    int r, g, b;
    shots[0].At(180, 400, r, g, b);
    EXPECT_TRUE(Near(r, g, b, 0, 255, 255, 10)) << r << "," << g << "," << b;
    shots[0].At(488, 398, r, g, b);
    EXPECT_TRUE(Near(r, g, b, 160, 100, 40, 6)) << r << "," << g << "," << b;
    shots[0].At(100, 585, r, g, b);
    EXPECT_TRUE(Near(r, g, b, 120, 120, 130, 6) || Near(r, g, b, 90, 90, 100, 6))
        << r << "," << g << "," << b;
    EXPECT_GT(shots[0].Count(480, 384, 511, 415, IsCrate), 900);
    EXPECT_EQ(shots[0].Count(300, 250, 700, 470, IsPopup), 0);

    // Frame 56: the crate is gone, sparks fly around it and the popup rises.
    EXPECT_LT(shots[1].Count(480, 384, 511, 415, IsCrate), 10);
    EXPECT_GT(shots[1].Count(380, 250, 620, 470, IsSpark), 40);
    EXPECT_GT(shots[1].Count(420, 300, 580, 400, IsPopup), 20);
    EXPECT_EQ(shots[1].Count(0, 380, 300, 420,
                             [](int r, int g, int b) { return Near(r, g, b, 0, 255, 255, 10); }),
              0);

    // Frame 70: smoke puffs with their trails above the place of the crate.
    EXPECT_GT(shots[2].Count(400, 200, 600, 430, IsSmoke), 30);

    // Frame 150: the popup has faded out; the pillar and the ground still stand.
    EXPECT_EQ(shots[3].Count(300, 100, 700, 470, IsPopup), 0);
    shots[3].At(615, 400, r, g, b);
    EXPECT_TRUE(Near(r, g, b, 120, 120, 130, 6) || Near(r, g, b, 90, 90, 100, 6))
        << r << "," << g << "," << b;

    const std::string log = window.Log();
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
    EXPECT_EQ(GetLogErrorCount(), 0);
}

} // namespace
