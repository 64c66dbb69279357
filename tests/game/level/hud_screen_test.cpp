// The HUD drawn on a private X server with Mesa's software GL, from the
// project's own fonts, HUD pictures and text bundle, over a black screen of
// 800 x 600 at a fixed frame time. Screenshots are checked at known pixels:
// the needles, the instruments of a ship and of a jet-pack hero, the warning
// wave, the mission meter, the cheat icon, the menu on page 0, the enemy
// markers, the kill-combo pop-up, floating texts and the typewriter lines,
// and all of them drawn in runs give the picture they give quad by quad.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/weapon.h"
#include "game/level/hud.h"
#include "game/level/level_settings.h"
#include "game/level/typewriter_text.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/scroll.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"

namespace {

constexpr float kDt = 0.01f;
constexpr int kBaseY = 600 - 48 - 4; // the instruments' row without the menu

using vtxtest::Rgb;
using Shot = vtxtest::Screenshot;

bool Needle(Rgb p) {
    return p.r >= 200 && p.b <= 170 && p.r > p.b + 60;
}
bool Lit(Rgb p) {
    return std::max({p.r, p.g, p.b}) > 60;
}
bool Dark(Rgb p) {
    return std::max({p.r, p.g, p.b}) < 12;
}
bool Greenish(Rgb p) {
    return p.g > 150 && p.g > p.r + 40 && p.g > p.b + 40;
}
bool Yellowish(Rgb p) {
    return p.r > 150 && p.g > 150 && p.b < 120;
}
bool Reddish(Rgb p) {
    return p.r > 100 && p.g < 60 && p.b < 60;
}
bool Bluish(Rgb p) {
    return p.b > 150 && p.b > p.r + 40;
}

class HudScreen : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(BindFixedTexts(), 0);
        ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;
        for (CShopItem*& d : hero_.devices) {
            d = new CShopItem();
            d->count = 0;
        }
        hero_.max_hull = 100;
        hero_.hull = 100.0f;
        hero_.max_heat = 100;
        hero_.heat = 0.0f;
        hero_.score = 1234;
        ASSERT_EQ(hud_.Load(&hero_), 0) << g_LastError;
        menu_ = g_MenuHooks;
        for (int& s : g_LevelStats)
            s = 0;
        g_LevelType = 0;
        g_LevelX = 0.0f;
        g_LoopCount = 0;
        g_MissionLength = 0;
        g_DebugFlags = DebugFlags{};
        g_ComboPopupTimer = 0.0f;
        g_ComboPopupKind = 0;
        g_EditorMode = 0;
    }

    void TearDown() override {
        g_MenuHooks = menu_;
        g_FrontEnd = FrontEndState();
        hero_.bomb_weapon = nullptr;
        hud_.Free();
        if (g_LevelTexts) {
            g_LevelTexts->Clear(true);
            delete g_LevelTexts;
            g_LevelTexts = nullptr;
        }
        for (CExternalText*& t : g_LocationTexts) {
            delete t;
            t = nullptr;
        }
        ReleaseGameFonts();
        g_DebugFlags = DebugFlags{};
        FreeExternalStrings();
        const std::string log = window_.Log();
        EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        window_.End();
    }

    void Own(int device, bool owned = true) { hero_.devices[device]->count = owned ? 1 : 0; }

    // One frame: clear, draw what draw adds, read the picture back, flip.
    Shot Frame(int number, const std::function<void()>& draw) {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        draw();
        Shot shot;
        window_.Shot(number, shot);
        g_Screen->Flip();
        return shot;
    }
    Shot HudFrame(int number) {
        return Frame(number, [this] { hud_.Draw(&hero_); });
    }

    vtxtest::GlWindow window_{"Vortaxe HUD"};
    char cwd_[4096];
    CHero hero_;
    CHud hud_;
    MenuHooks menu_;
};

// A point along a needle of the clock whose pivot is (px, py), turned by deg
// degrees from pointing left (positive turns over the bottom).
void NeedlePoint(int px, int py, float deg, float along, int& x, int& y) {
    const float a = deg * 0.017453292f;
    x = static_cast<int>(std::lround(px - along * std::cos(a)));
    y = static_cast<int>(std::lround(py + along * std::sin(a)));
}

TEST_F(HudScreen, HullNeedleStandsAtZeroHalfAndFullHull) {
    struct Case {
        float hull;
        float deg;
    };
    const Case cases[] = {{0.0f, 57.0f}, {50.0f, 57.0f - 152.5f}, {100.0f, -248.0f}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hull);
        hero_.hull = c.hull;
        hud_.warningState = kHudWarningShown; // no wave over the clocks
        Shot s = HudFrame(n++);
        ASSERT_EQ(s.w, 800);
        for (const Case& other : cases) {
            int x, y;
            NeedlePoint(28, kBaseY + 24, other.deg, 12.0f, x, y);
            if (other.hull == c.hull) {
                EXPECT_TRUE(s.Near(x, y, Needle)) << s.Dump(x, y);
            } else {
                EXPECT_FALSE(s.Near(x, y, Needle)) << s.Dump(x, y);
            }
        }
        // The heat needle at zero heat, 422 degrees.
        int x, y;
        NeedlePoint(77, kBaseY + 24, 422.0f, 12.0f, x, y);
        EXPECT_TRUE(s.Near(x, y, Needle)) << s.Dump(x, y);
    }
    // A maximum hull of 0 reads as empty, not as a turn by NaN.
    hero_.max_hull = 0;
    hero_.hull = 50.0f;
    Shot s = HudFrame(n);
    int x, y;
    NeedlePoint(28, kBaseY + 24, 57.0f, 12.0f, x, y);
    EXPECT_TRUE(s.Near(x, y, Needle)) << s.Dump(x, y);
}

TEST_F(HudScreen, ShipInstrumentsAndTheCheatIcon) {
    hero_.hull = 80.0f;
    Own(DEV_WEAPON_SETS);
    Own(DEV_FIRE_ANGLE);
    hero_.curr_ws = 2;
    hero_.fire_angle = 0.3f;
    CWeaponDef def;
    def.magazine[0] = 1;
    def.reload_time[0] = 2.0f;
    CWeapon bomb;
    bomb.def = &def;
    bomb.rounds = 0;
    bomb.reload_timer = 1.0f; // half loaded
    hero_.bomb_weapon = &bomb;
    g_DebugFlags.immortal = 1;
    Shot s = HudFrame(0);
    const int shift = 4;
    // The score line, yellow at the top left.
    EXPECT_TRUE(s.Any(2, 2, 150, 26, Yellowish));
    // The weapon-set number on its blue field beside the heat clock.
    EXPECT_TRUE(s.Near(51, kBaseY - 3, [](Rgb p) { return p.b > 35 && p.b < 70 && p.r < 30; }))
        << s.Dump(51, kBaseY - 3);
    EXPECT_TRUE(s.Any(50, kBaseY - 4, 59, kBaseY + 7, Yellowish));
    // Two angle arrows about (85, base + 24), at plus and minus the fire angle.
    for (float a : {0.3f, -0.3f}) {
        const int x = static_cast<int>(std::lround(85 + 31 * std::cos(a)));
        const int y = static_cast<int>(std::lround(kBaseY + 24 - 31 * std::sin(a)));
        EXPECT_TRUE(s.Near(x, y, Greenish)) << s.Dump(x, y);
    }
    EXPECT_FALSE(s.Near(116, kBaseY + 24, Greenish)) << s.Dump(116, kBaseY + 24);
    // The bomb meter's lower half is filled, its upper half and the bomb are not.
    const int barX = 2 * shift + 101 + 9;
    EXPECT_TRUE(s.Near(barX, kBaseY + 12 + 24, Lit)) << s.Dump(barX, kBaseY + 36);
    EXPECT_FALSE(s.Near(barX, kBaseY + 12 + 6, Lit)) << s.Dump(barX, kBaseY + 18);
    EXPECT_FALSE(s.Near(2 * shift + 111, kBaseY + 6, Lit));
    // The cheat icon while immortal.
    EXPECT_TRUE(s.Near(2 * shift + 134, kBaseY + 16 + 8, Yellowish))
        << s.Dump(2 * shift + 134, kBaseY + 24);

    // A full magazine shows the bomb; no cheat, no icon.
    bomb.rounds = 1;
    g_DebugFlags.immortal = 0;
    s = HudFrame(1);
    EXPECT_TRUE(s.Near(2 * shift + 111, kBaseY + 6, Lit)) << s.Dump(2 * shift + 111, kBaseY + 6);
    EXPECT_TRUE(s.Near(barX, kBaseY + 12 + 6, Lit));
    EXPECT_FALSE(s.Any(2 * shift + 128, kBaseY + 18, 2 * shift + 140, kBaseY + 30, Yellowish));
}

TEST_F(HudScreen, JetPackHeroShowsTheReducedHud) {
    Own(DEV_WEAPON_SETS);
    Own(DEV_PROGRESS);
    g_MissionLength = 1000;
    Shot ship = HudFrame(0);
    hero_.jetpack_mode = 1;
    Shot jet = HudFrame(1);
    // The heat clock's rim and the weapon-set field go; the hull clock stays.
    const int rimX = 77, rimY = kBaseY + 2;
    EXPECT_TRUE(ship.Near(rimX, rimY, Lit)) << ship.Dump(rimX, rimY);
    EXPECT_FALSE(jet.Near(rimX, rimY, Lit)) << jet.Dump(rimX, rimY);
    EXPECT_TRUE(jet.Near(28, kBaseY + 2, Lit)) << jet.Dump(28, kBaseY + 2);
    EXPECT_FALSE(jet.Any(50, kBaseY - 4, 59, kBaseY + 7, Yellowish));
    // The score line and the mission meter stay.
    EXPECT_TRUE(jet.Any(2, 2, 150, 26, Yellowish));
    EXPECT_GE(jet.LeftmostLit(600, 4, 799, 20), 600);
}

TEST_F(HudScreen, MissionMeterAtTheRightEdge) {
    Own(DEV_PROGRESS);
    g_LevelX = 4500.0f;
    struct Case {
        int length, loops;
        const char* text;
    };
    // A length of 0 or less reads as after a loop jump.
    const Case cases[] = {
        {10000, 0, "Mission 45 / 99"}, {10000, 2, "Mission 99 / 2"}, {0, 0, "Mission 99 / 99"}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_MissionLength = c.length;
        g_LoopCount = c.loops;
        Shot s = HudFrame(n++);
        const int width = g_Fonts[3]->GetTextWidth(c.text);
        EXPECT_NEAR(s.LeftmostLit(500, 4, 799, 4 + g_Fonts[3]->cellH), 796 - width, 3);
        EXPECT_LE(s.RightmostLit(500, 4, 799, 4 + g_Fonts[3]->cellH), 796);
    }
    // Not in a hangar.
    g_LevelType = 1;
    Shot s = HudFrame(n++);
    EXPECT_EQ(s.LeftmostLit(500, 4, 799, 22), -1);
}

TEST_F(HudScreen, WarningWaveGrowsFromTheHullClock) {
    hero_.hull = 10.0f;
    hud_.Draw(&hero_); // the warning: message and sound
    ASSERT_EQ(hud_.warningState, kHudWarningWave);
    for (int f = 0; f < 9; ++f)
        HudFrame(f);
    Shot s = HudFrame(9); // scale 0.2 + 10 x 0.3 = 3.2: the ring's middle at radius 179
    EXPECT_TRUE(s.Near(28 + 179, kBaseY + 22, Reddish, 3)) << s.Dump(207, kBaseY + 22);
    EXPECT_TRUE(s.Near(28, kBaseY + 22 - 179, Reddish, 3)) << s.Dump(28, kBaseY - 157);
    EXPECT_TRUE(s.Near(28 + 100, kBaseY + 22, Dark, 0)) << s.Dump(128, kBaseY + 22);
}

TEST_F(HudScreen, MenuOnPageZeroDrawsNothing) {
    g_FrontEnd.keyCatchers = kCatchMenu;
    g_FrontEnd.menuPage = 0;
    Own(DEV_HUD);
    Own(DEV_PROGRESS);
    hero_.hull = 10.0f;
    Shot s = HudFrame(0);
    EXPECT_EQ(hud_.warningState, kHudWarningWave); // the warning steps still run
    EXPECT_FALSE(s.Any(0, 0, 799, 599, Lit));
    // On another page the instruments come, higher up; the score does not.
    g_FrontEnd.menuPage = 7;
    hud_.warningState = kHudWarningShown;
    s = HudFrame(1);
    EXPECT_FALSE(s.Any(2, 2, 150, 26, Yellowish));
    EXPECT_TRUE(s.Near(28, 600 - 48 - 82 + 2, Lit)) << s.Dump(28, 600 - 48 - 82 + 2);
}

TEST_F(HudScreen, EnemyMarkers) {
    CEnemyType type;
    type.bossDetectorX = 0;
    type.bossDetectorY = -20;
    type.pirateOffsetX = 0;
    type.pirateOffsetY = 0;
    CEnemyPartType partType;
    partType.hp = 200;
    CPZSprite sheet;
    sheet.frameW = sheet.frameH = 40;
    sheet.frameCount = 1;
    sheet.hotX = sheet.hotY = 20;

    CEnemyPartType noHp;
    noHp.hp = 0;
    CEnemy boss, target, pirate, wreck;
    CEnemyPart bossPart(&boss), targetPart(&target), piratePart(&pirate), wreckPart(&wreck);
    struct Placed {
        CEnemy* enemy;
        CEnemyPart* part;
        float x, y;
    };
    for (const Placed& p :
         {Placed{&boss, &bossPart, 400, 300}, Placed{&target, &targetPart, 500, 450},
          Placed{&pirate, &piratePart, 150, 150}, Placed{&wreck, &wreckPart, 600, 150}}) {
        p.enemy->type = &type;
        p.enemy->mainPart = p.part;
        p.part->type = &partType;
        p.part->sprite = new CPZSpriteObject();
        p.part->sprite->SetSprite(&sheet, false);
        p.part->sprite->x = p.x;
        p.part->sprite->y = p.y;
    }
    bossPart.hp = 100;
    wreckPart.type = &noHp; // a part type of 0 hit points: "0%", no fill
    wreckPart.hp = 40;
    target.remconSlide = 0.0f;
    target.remconValue = 10.0f;
    target.remconCount = 5.0f;

    Shot s = Frame(0, [&] {
        hud_.DrawPercentBar(&bossPart);
        hud_.DrawRemconTarget(&target);
        hud_.DrawPirateMarker(&pirate);
        hud_.DrawPercentBar(&wreckPart);
    });
    // Boss bar at (400, 280): filled over its left half, the text "50%" in blue.
    EXPECT_TRUE(s.Near(410, 283, [](Rgb p) { return p.r > 150; })) << s.Dump(410, 283);
    EXPECT_TRUE(s.Near(455, 283, Dark, 0)) << s.Dump(455, 283);
    EXPECT_TRUE(s.Any(415, 280, 450, 295, Bluish));
    EXPECT_TRUE(s.Near(399, 279, Lit, 0)) << s.Dump(399, 279); // the frame
    EXPECT_TRUE(s.Near(599, 129, Lit, 0)) << s.Dump(599, 129);
    EXPECT_FALSE(s.Any(601, 131, 612, 134, [](Rgb p) { return p.r > 150; }));
    EXPECT_TRUE(s.Any(620, 130, 644, 145, Bluish));
    // Remote-control target at (500, 450), 40 x 40, brackets closed.
    EXPECT_TRUE(s.Near(496, 441, Greenish)) << s.Dump(496, 441);
    EXPECT_TRUE(s.Near(534 + 13, 450 - 6 + 40 + 14, Greenish)) << s.Dump(547, 498);
    EXPECT_TRUE(s.Near(500, 493, Lit, 0)) << s.Dump(500, 493);  // meter, half
    EXPECT_TRUE(s.Near(540, 493, Dark, 0)) << s.Dump(540, 493); // its empty half
    EXPECT_TRUE(s.Any(380, 438, 547, 452, Yellowish));
    EXPECT_EQ(s.RightmostLit(548, 438, 560, 448), -1);
    // Pirate marker: the skull in the middle of the 64 x 64 target at (138, 138).
    EXPECT_TRUE(s.Near(170, 168, [](Rgb p) { return p.r > 150 && p.g > 130; })) << s.Dump(170, 168);
    EXPECT_TRUE(s.Near(138 + 8, 170, [](Rgb p) { return p.r > 150 && p.g < 140; }))
        << s.Dump(146, 170);
}

TEST_F(HudScreen, KillComboPopUp) {
    Own(DEV_HUD);
    g_LevelStats[8] = 7;
    hero_.combo = 5;
    hero_.combo_time = kDt; // ends in this frame
    hud_.warningState = kHudWarningShown;
    Shot start = HudFrame(0);
    EXPECT_EQ(g_ComboPopupKind, 1);
    EXPECT_EQ(hero_.score, 1234 + 250);
    EXPECT_EQ(g_LevelStats[0], 250);
    // The body count in red; the pop-up just fading in.
    EXPECT_TRUE(start.Any(3, 26, 120, 36, Reddish));
    g_ComboPopupTimer = 2.0f;
    Shot middle = HudFrame(1);
    EXPECT_TRUE(middle.Any(2, 38, 120, 48, [](Rgb p) { return p.r > 200 && p.g > 120; }));
    EXPECT_TRUE(
        middle.Any(2, 55, 120, 62, [](Rgb p) { return p.r > 120 && p.g > 90 && p.b < 90; }));
    g_ComboPopupTimer = 0.0f;
    Shot end = HudFrame(2);
    EXPECT_EQ(g_ComboPopupKind, 0);
    EXPECT_FALSE(end.Any(2, 40, 120, 64, Lit));
    EXPECT_FALSE(start.Any(2, 40, 120, 64, [](Rgb p) { return p.r > 70; }));
}

TEST_F(HudScreen, FloatingTextStretchedAtLowAlpha) {
    g_LevelTexts = new CPZList<CLevelText>();
    CLevelText* faint = new CLevelText(g_Fonts[4]);
    faint->SetText("OK");
    faint->mode = 1;
    faint->alpha = 120.0f;
    faint->fadeSpeed = 0;
    faint->y = 200.0f;
    CLevelText* plain = new CLevelText(g_Fonts[4]);
    plain->SetText("OK");
    plain->alpha = 255.0f;
    plain->fadeSpeed = 0;
    plain->y = 400.0f;
    g_LevelTexts->Add(faint);
    g_LevelTexts->Add(plain);
    Shot s = Frame(0, [] {
        for (CLevelText* t = g_LevelTexts->head; t; t = t->next)
            t->Update();
    });
    const int narrow = g_Fonts[4]->GetTextWidth("OK");
    const float scale = (255.0f - 120.0f) * 0.1f + 1.0f; // 14.5
    const int wide = static_cast<int>(narrow * scale);
    const int cell = g_Fonts[4]->cellH;
    const int l1 = s.LeftmostLit(0, 200, 799, 200 + cell, 20);
    const int r1 = s.RightmostLit(0, 200, 799, 200 + cell, 20);
    EXPECT_NEAR(r1 - l1, wide, wide / 6) << l1 << " " << r1;
    EXPECT_NEAR((l1 + r1) / 2, 400, 12);
    const int l2 = s.LeftmostLit(0, 400, 799, 400 + cell, 20);
    const int r2 = s.RightmostLit(0, 400, 799, 400 + cell, 20);
    EXPECT_LE(r2 - l2, narrow + 2) << l2 << " " << r2;
    EXPECT_NEAR((l2 + r2) / 2, 400, 6);
    // The faint one is dimmer than the full one.
    int faintPeak = 0, fullPeak = 0;
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < cell; ++y) {
            const Rgb a = s.Px(x, 200 + y), b = s.Px(x, 400 + y);
            faintPeak = std::max(faintPeak, a.r);
            fullPeak = std::max(fullPeak, b.r);
        }
    EXPECT_LT(faintPeak, fullPeak);
    EXPECT_FLOAT_EQ(g_Fonts[4]->scaleX, 1.0f);
}

TEST_F(HudScreen, TypewriterLinesWithTheBlockCursor) {
    CPZTexture bar;
    ASSERT_EQ(bar.Load("DATA\\MENU\\bgr.tga", PZ_COLOUR_KEY), 0);
    static CPZTexture* s_bar;
    s_bar = &bar;
    g_MenuHooks.texture = [](int index) { return index == kMenuTextureHelpBar ? s_bar : nullptr; };
    g_LocationTexts[0] = new CExternalText();
    g_LocationTexts[0]->Set("SECTOR 7");
    g_LocationTexts[1] = new CExternalText();
    g_LocationTexts[1]->Set("NORTH RIDGE");
    DrawTypewriterText(true);
    g_Screen->frameTime = 0.005f;
    for (int f = 0; f < 279; ++f)
        DrawTypewriterText(false);
    // At 1.4 s line 0 stands whole and line 1 is being typed.
    const TypewriterState& st = GetTypewriterState();
    ASSERT_EQ(st.line, 1);
    ASSERT_GT(st.typed, 2);
    ASSERT_LT(st.typed, 9);
    const int typed = st.typed; // what the next frame prints before it types on
    Shot s = Frame(0, [] {
        g_Screen->frameTime = 0.005f;
        DrawTypewriterText(false);
    });
    CPZBitmapFont* font = g_Fonts[3];
    const int cell = font->cellH;
    const int y0 = 600 - kTypewriterRise, y1 = y0 + cell;
    EXPECT_NEAR(s.LeftmostLit(0, y0, 400, y0 + cell - 1), 4, 3);
    const int right0 = s.RightmostLit(0, y0 + 1, 400, y0 + cell - 2);
    EXPECT_LE(right0, 4 + font->GetTextWidth("SECTOR 7") + 1);
    EXPECT_GT(right0, 4 + font->GetTextWidth("SECTOR "));
    // The block cursor right after the typed part of line 1, grey-white, and
    // nothing beyond it.
    const int w = font->GetTextWidth(std::string(g_LocationTexts[1]->text, typed).c_str());
    EXPECT_TRUE(s.Near(
        w + 8, y1 + 5,
        [](Rgb p) { return p.r > 150 && std::abs(p.r - p.g) < 30 && std::abs(p.r - p.b) < 30; }, 1))
        << s.Dump(w + 8, y1 + 5) << " typed " << typed;
    EXPECT_LE(s.RightmostLit(0, y1, 799, y1 + cell - 2), w + 13);
    EXPECT_FALSE(font->additive);
}

// Everything the HUD draws over a level in one frame, in runs of quads: the
// same picture, byte for byte, as drawn quad by quad, and no quad drawn alone.
TEST_F(HudScreen, AllOfItInRunsGivesThePictureOfQuadByQuad) {
    CPZTexture bar;
    ASSERT_EQ(bar.Load("DATA\\MENU\\bgr.tga", PZ_COLOUR_KEY), 0);
    static CPZTexture* s_bar;
    s_bar = &bar;
    g_MenuHooks.texture = [](int index) { return index == kMenuTextureHelpBar ? s_bar : nullptr; };
    // Every instrument: low hull and high heat (both flares), fire angle,
    // weapon sets, a loading bomb, the cheat icon, the progress and the combo.
    for (int device : {DEV_WEAPON_SETS, DEV_FIRE_ANGLE, DEV_PROGRESS, DEV_HUD})
        Own(device);
    hero_.hull = 10.0f;
    hero_.heat = 95.0f;
    hero_.curr_ws = 1;
    hero_.fire_angle = 0.4f;
    hero_.hull_bonus_time = 1.0f;
    CWeaponDef def;
    def.magazine[0] = 2;
    def.reload_time[0] = 2.0f;
    CWeapon bomb;
    bomb.def = &def;
    bomb.rounds = 1;
    bomb.reload_timer = 0.5f;
    hero_.bomb_weapon = &bomb;
    g_DebugFlags.immortal = 1;
    g_MissionLength = 1000;
    g_LevelX = 400.0f;
    g_LevelStats[8] = 12;
    g_ComboPopupKind = 2;
    g_ComboPopupTimer = 2.0f;
    hud_.warningState = kHudWarningWave;
    hud_.waveScale = 4.0f;
    // Markers on a boss, a remote-control target and a pirate.
    CEnemyType type;
    type.bossDetectorY = -20;
    CEnemyPartType partType;
    partType.hp = 200;
    CPZSprite sheet;
    sheet.frameW = sheet.frameH = 40;
    sheet.frameCount = 1;
    CEnemy boss, target, pirate;
    CEnemyPart bossPart(&boss), targetPart(&target), piratePart(&pirate);
    const float spots[3][2] = {{400, 300}, {500, 450}, {150, 150}};
    CEnemy* enemies[3] = {&boss, &target, &pirate};
    CEnemyPart* parts[3] = {&bossPart, &targetPart, &piratePart};
    for (int i = 0; i < 3; ++i) {
        enemies[i]->type = &type;
        enemies[i]->mainPart = parts[i];
        parts[i]->type = &partType;
        parts[i]->sprite = new CPZSpriteObject();
        parts[i]->sprite->SetSprite(&sheet, false);
        parts[i]->sprite->x = spots[i][0];
        parts[i]->sprite->y = spots[i][1];
    }
    bossPart.hp = 130;
    target.remconSlide = 0.0f;
    target.remconValue = 10.0f;
    target.remconCount = 4.0f;
    // A stretched floating text and the location lines being typed.
    g_LevelTexts = new CPZList<CLevelText>();
    CLevelText* text = new CLevelText(g_Fonts[4]);
    text->SetText("SECTOR CLEAR");
    text->mode = 1;
    text->alpha = 200.0f;
    text->fadeSpeed = 0;
    g_LevelTexts->Add(text);
    g_LocationTexts[0] = new CExternalText();
    g_LocationTexts[0]->Set("SECTOR 7");
    DrawTypewriterText(true);
    g_Screen->frameTime = 1.1f;
    DrawTypewriterText(false);

    // A frame time of 0 holds every animation, so both passes draw the same.
    const auto draw = [&] {
        g_Screen->frameTime = 0.0f;
        hud_.DrawPercentBar(&bossPart);
        hud_.DrawRemconTarget(&target);
        hud_.DrawPirateMarker(&pirate);
        for (CLevelText* t = g_LevelTexts->head; t; t = t->next)
            t->Update();
        hud_.Draw(&hero_);
        DrawTypewriterText(false);
    };
    Frame(0, draw); // where the instruments stand, for the warning wave
    Shot pictures[2];
    uint64_t single[2], calls[2], quads[2];
    for (int pass = 0; pass < 2; ++pass) {
        CPZQuadBatch::SetEnabled(pass == 1);
        const uint64_t s0 = CPZQuadBatch::SingleQuadCount(), c0 = CPZQuadBatch::DrawCallCount(),
                       q0 = CPZQuadBatch::QuadCount();
        pictures[pass] = Frame(pass + 1, draw);
        single[pass] = CPZQuadBatch::SingleQuadCount() - s0;
        calls[pass] = CPZQuadBatch::DrawCallCount() - c0;
        quads[pass] = CPZQuadBatch::QuadCount() - q0;
    }
    CPZQuadBatch::SetEnabled(true);
    ASSERT_EQ(pictures[0].px.size(), pictures[1].px.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < pictures[0].px.size(); ++i)
        if (pictures[0].px[i] != pictures[1].px[i] && differ++ == 0)
            first = i;
    EXPECT_EQ(differ, 0u) << "first at " << first % 800 << "," << 599 - first / 800;
    // Something of each part was drawn: the picture is far from black.
    EXPECT_TRUE(pictures[1].Any(2, 2, 150, 26, Yellowish));
    EXPECT_TRUE(pictures[1].Any(415, 280, 450, 295, Bluish));
    EXPECT_GT(single[0], 100u);
    EXPECT_EQ(single[1], 0u);
    EXPECT_EQ(quads[1], single[0]);
    EXPECT_LT(calls[1] * 3, quads[1]) << calls[1] << " calls";
    hero_.bomb_weapon = nullptr;
}

} // namespace
