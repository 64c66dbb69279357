// The hero in a whole scene on a private X server with Mesa's software GL, at
// a fixed frame time: it flies in over a tile floor, fires its weapon set at
// a spawned enemy until the enemy explodes, takes an enemy shot (the hit
// flash) and flies out. Screenshots at fixed frames are checked at known
// pixels, and "game.log" must hold no error line.
#include <SDL/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/texture.h"
#include "engine/tga.h"
#include "game/actors/particle.h"
#include "game/actors/shot.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_utils.h"
#include "tests/game/actors/enemy_fixture.h"
#include "tests/game/actors/hero_rig.h"
#include "tests/support/gl_window.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/test_env.h"

namespace {

constexpr float kDt = 0.02f;

// Colours of the scene, 0xRRGGBB.
constexpr uint32_t kShip = 0x783c3c;
constexpr uint32_t kFloor = 0x006400;
constexpr uint32_t kEnemy = 0x0000c8;
constexpr uint32_t kShot = 0xffff00;

CPZTexture* SolidTexture(int w, int h, uint32_t rgb) {
    CPZTexture* t = new CPZTexture();
    if (t->Create(w, h) != 0)
        return t;
    t->Lock();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->PutPixel(x, y, rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff, 255, false);
    t->Unlock();
    return t;
}

// A sheet of count frames of w x h in one row, all of one colour.
void Paint(CPZSprite* sheet, int count, int w, int h, uint32_t rgb) {
    delete sheet->texture;
    sheet->texture = SolidTexture(w * count, h, rgb);
    sheet->frameW = w;
    sheet->frameH = h;
    sheet->frameCount = count;
    sheet->columns = count;
    sheet->rows = 1;
    sheet->BuildFrames();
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

// Colours only: the alpha byte of a screenshot says nothing here.
struct Shot : vtxtest::Screenshot {
    uint32_t At(int x, int y) const { return Screenshot::At(x, y) & 0xffffff; }
};

bool Near(uint32_t got, uint32_t want, int tolerance = 12) {
    for (int s = 0; s < 24; s += 8) {
        const int a = static_cast<int>(got >> s & 0xff), b = static_cast<int>(want >> s & 0xff);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

std::string Hex(uint32_t c) {
    char b[16];
    snprintf(b, sizeof b, "%06x", c);
    return b;
}

class HeroScene : public enemytest::World {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(1024, 768); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    void SetUp() override {
        World::SetUp();
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(
            window_.OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n"));
        for (auto& l : g_ParticleLayers)
            l = new CPZList<CParticle>();
        for (auto& l : g_ShotLists)
            l = new CPZList<CShot>();
        g_ShotTypes = new CPZArray<CShotType>();
        CShotType* bolt = new CShotType();
        bolt->sprite = MakeSheet(8, 8, 1);
        Paint(bolt->sprite, 1, 8, 8, kShot);
        bolt->colli_type = 9; // no map test
        g_ShotTypes->Add(bolt);
    }

    void TearDown() override {
        for (auto& l : g_ShotLists) {
            l->Clear(true);
            delete l;
            l = nullptr;
        }
        for (auto& l : g_ParticleLayers) {
            l->Clear(true);
            delete l;
            l = nullptr;
        }
        g_ShotTypes->DeleteAll();
        delete g_ShotTypes;
        g_ShotTypes = nullptr;
        for (CPZSprite* s : sheets) {
            delete s->texture;
            s->texture = nullptr;
        }
        PinLoadedLibraries();
        window_.End();
        g_Screen = new CPZScreen(); // the world frees one of its own
        World::TearDown();
    }

    Shot Screenshot(int number) {
        Shot shot;
        window_.Shot(number, shot);
        return shot;
    }

    std::string Log() const { return window_.Log(); }

    vtxtest::GlWindow window_{"Vortaxe hero scene"};
};

// One stream straight ahead: a bolt every 0.1 s at 600 px/s, power 50.
struct Gun {
    Gun() {
        def.streams = new CPZArray<CFireDef>();
        CFireDef* f = new CFireDef();
        for (int l = 0; l < kWeaponLevels; ++l) {
            f->state[l] = 1;
            f->heat[l] = 5;
            f->shot[l] = 0;
            f->power[l] = 50;
            f->shot_speed[l] = 600;
            f->shot_delay[l] = 0.1f;
            f->start_delay[l] = 0.0f;
        }
        def.streams->Add(f);
        def.CompleteLevels();
    }
    CWeaponDef def;
};

TEST_F(HeroScene, FliesInFightsTakesAHitAndFliesOut) {
    herotest::HeroRig rig(kDt);
    herotest::SetFrameTime(kDt);
    CHero* hero = rig.hero;
    g_Heroes[0] = hero;
    Paint(hero->ship_sprite, 5, herotest::kShipW, herotest::kShipH, kShip);
    hero->SetSprite(hero->ship_sprite, false);

    g_DrawTiles = 1;
    herotest::TileLayer layer;
    Paint(layer.map->sheet, 4, 40, 40, kFloor);
    for (int col = 0; col < 30; ++col)
        layer.Place(1, col, 14); // the floor, y 560..599

    Gun gun;
    CWeapon* weapon = new CWeapon();
    ASSERT_EQ(weapon->Init(hero, &gun.def, nullptr), 0);
    weapon->offset_x = herotest::kShipW;
    weapon->offset_y = herotest::kShipH / 2;
    weapon->slot_kind = 0;
    hero->weapons->Add(weapon);

    int target = -1;
    enemytest::PartSpec body = enemytest::Sized(enemytest::Part(100, true), 40, 40);
    body.explosion = 3;
    CEnemyType* type = AddType("TARGET", {body}, &target);
    Paint(type->parts->items[0]->sprite, 2, 40, 40, kEnemy);

    auto frame = [&] {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        layer.Frame();
        layer.map->Draw();
        hero->Update();
        UpdateEnemyList(g_EnemyLists[0]);
        UpdateShots(g_ShotLists[0]);
        hero->Draw();
        hero->UpdateWeapons();
        hero->UpdateRemcon();
        hero->UpdateEffects();
        UpdateShots(g_ShotLists[1]);
        for (auto* l : g_ParticleLayers)
            UpdateParticleLayer(l);
    };
    auto flip = [] { g_Screen->Flip(); };

    // Fly-in: 25 frames (0.5 s) in, the ship is on its way from x -130.
    hero->StartFlyIn(300.0f);
    for (int i = 0; i < 25; ++i) {
        frame();
        if (i < 24)
            flip();
    }
    EXPECT_EQ(hero->state, 1);
    const int shipX = static_cast<int>(hero->x);
    EXPECT_GT(shipX, -20);
    EXPECT_LT(shipX, 60);
    Shot s0 = Screenshot(0);
    flip();
    EXPECT_TRUE(Near(s0.At(shipX + 40, 320), kShip)) << Hex(s0.At(shipX + 40, 320));
    EXPECT_TRUE(Near(s0.At(400, 580), kFloor)) << Hex(s0.At(400, 580));
    EXPECT_TRUE(Near(s0.At(400, 300), 0)) << Hex(s0.At(400, 300));

    // Flight: the enemy appears ahead; holding fire, the gun destroys it.
    for (int i = 0; i < 40 && hero->state == 1; ++i) {
        frame();
        flip();
    }
    ASSERT_EQ(hero->state, 0);
    EXPECT_FLOAT_EQ(hero->x, 60.0f);
    CEnemy* enemy = Spawn(target, 500.0f, 300.0f);
    ASSERT_TRUE(enemy);
    enemy->SetPath(AddPath(
        "STAY", {enemytest::NodeSpec{NODE_RELATIVE, 0, 0}, enemytest::NodeSpec{NODE_LOOP, 0, 0}}));
    herotest::HeroRig::Press(12);
    frame();
    Shot s1 = Screenshot(1);
    flip();
    EXPECT_TRUE(Near(s1.At(520, 320), kEnemy)) << Hex(s1.At(520, 320));
    EXPECT_TRUE(Near(s1.At(100, 320), kShip)) << Hex(s1.At(100, 320));

    int frames = 0;
    while (g_EnemyLists[0]->count > 0 && frames < 100) {
        frame();
        flip();
        ++frames;
    }
    EXPECT_EQ(g_EnemyLists[0]->count, 0) << "the enemy survived";
    // Two bolts of 50: the second leaves 0.1 s after the first.
    EXPECT_LE(frames, 40);
    ASSERT_EQ(enemytest::Explosions().size(), 1u);
    EXPECT_EQ(enemytest::Explosions()[0].index, 3);
    herotest::HeroRig::Press(12, false);
    for (int i = 0; i < 30; ++i) { // the last bolts leave the screen
        frame();
        flip();
    }
    frame();
    Shot s2 = Screenshot(2);
    flip();
    EXPECT_TRUE(Near(s2.At(520, 320), 0)) << Hex(s2.At(520, 320));

    // An enemy bolt from ahead: the hit flash brightens the ship.
    CShot* bolt = FireShot(0, 0, 300.0f, 320.0f, -800.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(bolt);
    bolt->power = 150;
    bolt->hits_enemies = 0;
    for (int i = 0; i < 40 && !(hero->hit_flash > 0.0f && hero->hit_flash < 1.0f); ++i) {
        frame();
        flip();
    }
    ASSERT_TRUE(hero->hit_flash > 0.0f && hero->hit_flash < 1.0f) << "no hit";
    EXPECT_FLOAT_EQ(hero->hull, 2000.0f - 150.0f);
    frame();
    Shot s3 = Screenshot(3);
    flip();
    const uint32_t flash = s3.At(100, 320);
    EXPECT_GT(static_cast<int>(flash >> 16 & 0xff), 0x78 + 30) << Hex(flash);
    EXPECT_GT(static_cast<int>(flash >> 8 & 0xff), 0x3c + 15) << Hex(flash);

    // Fly-out: the tally starts once, at x 700, and the ship leaves the screen.
    vtxtest::HeroServices().Reset();
    hero->StartFlyOut();
    for (int i = 0; i < 200 && hero->x < 820.0f; ++i) {
        frame();
        flip();
    }
    EXPECT_EQ(vtxtest::HeroServices().tallies.size(), 1u);
    frame();
    Shot s4 = Screenshot(4);
    flip();
    EXPECT_TRUE(Near(s4.At(100, 320), 0)) << Hex(s4.At(100, 320));
    EXPECT_TRUE(Near(s4.At(760, 320), 0)) << Hex(s4.At(760, 320));
    EXPECT_TRUE(Near(s4.At(400, 580), kFloor)) << Hex(s4.At(400, 580));

    const std::string log = Log();
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
    weapon->def = nullptr;
}

} // namespace
