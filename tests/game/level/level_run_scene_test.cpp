// The sample mission played frame by frame on a private X server with Mesa's
// software GL: loaded from the packed archive with LoadLevel, started with
// StartLevel, then UpdateSlowTime and UpdateGameFrame with a fixed frame
// time and seed, the hero holding its fire. The level script's starters fire
// their triggers, drones fly their paths and are shot down, a cut scene runs
// its movie bars and slow time, and the view passes the loop jump.
// Screenshots at fixed frames are checked where the simulation puts things,
// and the HUD drawn over one of them. The ridge's cut scene takes the ship
// below its top movie bar.
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/level/hud.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "game/state/checkpoint.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/pkio.h"
#include "tests/support/gl_window.h"
#include "tests/support/level_setup.h"

namespace {

constexpr const char* kSample = "DATA\\LEVEL\\SAMPLE\\lvl.txt";
constexpr float kDt = 0.02f;
constexpr int kFireKey = vtxtest::kLevelFireKey; // held for the whole run
constexpr int kUpKey = vtxtest::kLevelUpKey, kDownKey = vtxtest::kLevelDownKey;
constexpr int kFrames = 1500;

CPZTexture* s_barPatch = nullptr;

using vtxtest::Rgb;

::testing::AssertionResult Looks(const vtxtest::Screenshot& pic, int x, int y, Rgb want,
                                 const char* what) {
    const Rgb c = pic.Px(x, y);
    if (std::abs(c.r - want.r) <= 40 && std::abs(c.g - want.g) <= 40 &&
        std::abs(c.b - want.b) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << " at " << x << "," << y << ": got " << c.r << "," << c.g << "," << c.b
           << " want " << want.r << "," << want.g << "," << want.b;
}

// The colour of a sheet's texture at a point of its frame.
Rgb SheetColour(const CPZSprite* sheet, int frame, int fx, int fy) {
    const CPZRect& r = sheet->frames[frame];
    const uint32_t c = sheet->texture->GetPixel(r.left + fx, r.top + fy, true);
    return {int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)};
}

class SampleScene : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(level_.Load(window_, {kSample, 7, false}));
        hud_.reset(new CHud());
        ASSERT_EQ(hud_->Load(g_Heroes[0]), 0) << window_.Log();
        barPatch_.reset(new CPZTexture());
        ASSERT_EQ(barPatch_->Load("DATA\\MENU\\bgr.tga", PZ_COLOUR_KEY), 0);
        s_barPatch = barPatch_.get();
        savedMenu_ = g_MenuHooks;
        g_MenuHooks.texture = [](int index) {
            return index == kMenuTextureHelpBar ? s_barPatch : nullptr;
        };
    }

    void TearDown() override {
        g_MenuHooks = savedMenu_;
        hud_.reset();
        barPatch_.reset();
        level_.Free(window_);
    }

    std::unique_ptr<CHud> hud_;

    static bool IsDrone(const CEnemy* e) {
        return e->type && strcmp(e->type->name, "DRONE") == 0 && e->mainPart && e->mainPart->sprite;
    }

    // The player: fire held, up or down toward the nearest drone ahead.
    static void Pilot() {
        const CHero* hero = g_Heroes[0];
        const float fireY = hero->y + 27.0f;
        const CPZSpriteObject* target = nullptr;
        for (CEnemy* e = g_EnemyLists[1]->head; e; e = e->next) {
            if (!IsDrone(e))
                continue;
            const CPZSpriteObject* s = e->mainPart->sprite;
            if (s->x > hero->x + 60.0f && s->x < 800.0f && s->y > 0.0f &&
                (!target || s->x < target->x))
                target = s;
        }
        g_Input->states[kFireKey] = kKeyHeld;
        g_Input->states[kUpKey] = g_Input->states[kDownKey] = kKeyUp;
        if (!target)
            return;
        // Above the ridge and the tank's reach.
        const float y = std::min(std::max(target->y + 16.0f, 60.0f), 240.0f);
        if (y < fireY - 6.0f)
            g_Input->states[kUpKey] = kKeyHeld;
        else if (y > fireY + 6.0f)
            g_Input->states[kDownKey] = kKeyHeld;
    }

    // One pass of the main loop's play phase, with a fixed unscaled frame time.
    void Frame() {
        g_Screen->BeginFrame();
        Pilot();
        UpdateSlowTime(kDt);
        g_Screen->frameTime = kDt * g_TimeScale;
        ASSERT_EQ(UpdateGameFrame(), 0);
    }

    // Pixels the HUD changed in a rectangle of the frame.
    static int Changed(const vtxtest::Screenshot& before, const vtxtest::Screenshot& after, int x0,
                       int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += before.At(x, y) != after.At(x, y) ? 1 : 0;
        return n;
    }
    // The score in the top left corner, the hull clock and gauges in the bottom
    // left, the mission meter at the right end of the top row; the middle of the
    // view is the mission's.
    static void ExpectHud(const vtxtest::Screenshot& mission, const vtxtest::Screenshot& hud) {
        EXPECT_GT(Changed(mission, hud, 2, 2, 150, 26), 20) << "score";
        EXPECT_GT(Changed(mission, hud, 0, 600 - 130, 200, 600), 200) << "hull clock";
        EXPECT_GT(Changed(mission, hud, 700, 2, 800, 26), 10) << "mission meter";
        EXPECT_EQ(Changed(mission, hud, 300, 200, 500, 400), 0) << "middle";
    }

    // A main-layer tile in full view and clear of the actors: its sheet
    // colour must be on the screen where the layer position puts it.
    void ExpectTile(const vtxtest::Screenshot& pic) {
        CPZTileMap* main = g_MainLayer;
        const int tw = main->TileWidth(), th = main->TileHeight();
        int checked = 0;
        for (int c = main->firstColumn; c < main->endColumn && checked < 3; ++c) {
            for (int r = main->firstRow; r < main->endRow && checked < 3; ++r) {
                const CPZTile* t = main->GetTile(c, r);
                if (!t || t->state == 0 || t->frame < 0)
                    continue;
                const int x = t->pixelX - static_cast<int>(main->scrollX) + tw / 2;
                const int y = t->pixelY - static_cast<int>(main->scrollY) + th / 2;
                if (x < 200 || x > 780 || y < 80 || y > 520 || Busy(x, y))
                    continue;
                const Rgb want = SheetColour(main->sheet, t->frame, tw / 2, th / 2);
                EXPECT_TRUE(Looks(pic, x, y, want, "main layer tile"))
                    << "column " << c << " row " << r;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0);
    }

    // Something else may stand in front of (x, y).
    static bool Busy(int x, int y) {
        auto near = [&](const CPZSpriteObject* s) {
            const int w = s->sheet ? s->sheet->frameW : 64, h = s->sheet ? s->sheet->frameH : 64;
            return x > s->x - 30 && x < s->x + w + 30 && y > s->y - 30 && y < s->y + h + 30;
        };
        for (auto* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next)
                if (e->mainPart && near(e->mainPart->sprite))
                    return true;
        for (auto* list : g_ShotLists)
            for (CShot* s = list ? list->head : nullptr; s; s = s->next)
                if (near(s))
                    return true;
        for (auto* layer : g_ParticleLayers)
            for (CParticle* p = layer ? layer->head : nullptr; p; p = p->next)
                if (near(p))
                    return true;
        return g_Heroes[0] && near(g_Heroes[0]);
    }

    // A drone in full view, clear of shots and particles: its own colour
    // at its frame's centre.
    int ExpectDrones(const vtxtest::Screenshot& pic) {
        int checked = 0;
        for (CEnemy* e = g_EnemyLists[1]->head; e; e = e->next) {
            CEnemyPart* part = e->mainPart;
            if (!IsDrone(e) || !part->sprite->sheet)
                continue;
            const CPZSpriteObject* s = part->sprite;
            const int w = s->sheet->frameW, h = s->sheet->frameH;
            const int x = static_cast<int>(s->x) + w / 2, y = static_cast<int>(s->y) + h / 2;
            if (x < 10 || x > 790 || y < 70 || y > 530 || s->angle != 0.0f)
                continue;
            const Rgb want = SheetColour(s->sheet, s->frame, w / 2, h / 2);
            if (want.r == 255 && want.b == 255 && want.g == 0)
                continue; // the colour key
            EXPECT_TRUE(Looks(pic, x, y, want, "drone"));
            ++checked;
        }
        return checked;
    }

    vtxtest::GlWindow window_{"Vortaxe sample scene"};
    vtxtest::LevelStart level_;
    std::unique_ptr<CPZTexture> barPatch_;
    MenuHooks savedMenu_;
};

TEST_F(SampleScene, StartersEnemiesCutSceneAndLoopJump) {
    ASSERT_EQ(StartLevel(), 0) << window_.Log();
    EXPECT_EQ(g_MovieBarState, 0);
    int shot = 0;
    int maxEnemies = 0, maxHeroShots = 0, minScaleFrame = -1, barsFullFrame = -1;
    int maxEnemyShots = 0;
    float minScale = 1.0f, loopFrom = -1.0f;
    bool sawSlowHold = false;
    bool dronesChecked = false, barsChecked = false, tileChecked = false;
    for (int frame = 1; frame <= kFrames; ++frame) {
        const float before = g_LevelX;
        ASSERT_NO_FATAL_FAILURE(Frame());
        if (g_LoopCount == 1 && loopFrom < 0.0f) {
            loopFrom = before;
            EXPECT_GT(before, 1590.0f);
            EXPECT_LT(g_LevelX, 420.0f); // 1600 + overshoot - 1200
        }
        const int enemies = g_EnemyLists[0]->count + g_EnemyLists[1]->count;
        maxEnemies = std::max(maxEnemies, enemies);
        int heroShots = 0, enemyShots = 0;
        for (CPZList<CShot>* list : g_ShotLists)
            for (CShot* s = list->head; s; s = s->next)
                ++(s->hits_enemies ? heroShots : enemyShots);
        maxHeroShots = std::max(maxHeroShots, heroShots);
        maxEnemyShots = std::max(maxEnemyShots, enemyShots);
        if (g_SlowTimeState == 2)
            sawSlowHold = true;
        if (g_TimeScale < minScale) {
            minScale = g_TimeScale;
            minScaleFrame = frame;
        }
        if (barsFullFrame < 0 && g_MovieBarState == 2)
            barsFullFrame = frame;

        // Pictures: a wave of drones in view, the bars shut, tiles after the jump.
        if (!dronesChecked && g_EnemyLists[1]->count >= 2 && g_LevelX > 60.0f) {
            const vtxtest::Screenshot pic = window_.Shot(shot++);
            dronesChecked = ExpectDrones(pic) > 0;
            ExpectTile(pic);
            // The HUD over the same frame, as the main loop draws it next, for
            // a hero with the mission meter.
            CShopItem* progress = g_Heroes[0]->devices[DEV_PROGRESS];
            ASSERT_NE(progress, nullptr);
            const int owned = progress->count;
            progress->count = 1;
            hud_->Draw(g_Heroes[0]);
            progress->count = owned;
            ExpectHud(pic, window_.Shot(shot++));
        }
        if (!barsChecked && g_MovieBarState == 2) {
            const vtxtest::Screenshot pic = window_.Shot(shot++);
            for (int x : {5, 200, 400, 795}) {
                EXPECT_TRUE(Looks(pic, x, 2, {0, 0, 0}, "top bar"));
                EXPECT_TRUE(Looks(pic, x, 63, {0, 0, 0}, "top bar"));
                EXPECT_TRUE(Looks(pic, x, 537, {0, 0, 0}, "bottom bar"));
                EXPECT_TRUE(Looks(pic, x, 598, {0, 0, 0}, "bottom bar"));
            }
            barsChecked = true;
        }
        if (!tileChecked && g_LoopCount == 1 && g_LevelX > loopFrom - 1190.0f + 40.0f) {
            ExpectTile(window_.Shot(shot++));
            tileChecked = true;
        }
    }
    EXPECT_EQ(g_LoopCount, 1);
    EXPECT_TRUE(tileChecked);
    EXPECT_TRUE(dronesChecked);
    EXPECT_TRUE(barsChecked);
    EXPECT_GT(barsFullFrame, 0);
    // Slow time ran through its hold and came back.
    EXPECT_TRUE(sawSlowHold);
    EXPECT_FLOAT_EQ(minScale, 0.25f);
    EXPECT_GT(minScaleFrame, 0);
    EXPECT_EQ(g_SlowTimeState, 0);
    EXPECT_FLOAT_EQ(g_TimeScale, 1.0f);
    // The cut scene's end opened the bars again.
    EXPECT_EQ(g_MovieBarState, 0);
    // Starters spawned enemies, the hero's weapons shot some of them down.
    EXPECT_GE(maxEnemies, 2);
    EXPECT_GT(g_LevelStats[3], 0); // air enemies spawned
    EXPECT_GT(g_LevelStats[5], 0); // shots fired
    EXPECT_GT(g_LevelStats[7], 0); // air kills
    EXPECT_GT(maxHeroShots, 0);
    // The drones shoot back as they reach their first path node.
    EXPECT_GT(maxEnemyShots, 0);
    const std::string log = window_.Log();
    EXPECT_EQ(log.find("\n!"), std::string::npos) << log;
    if (HasFailure())
        fprintf(stderr, "frames: bars full %d, slowest %d, loop from %.1f\n", barsFullFrame,
                minScaleFrame, loopFrom);
}

} // namespace

// The ridge's cut scene, frame by frame: the player holds Up, which takes
// the ship to the top of the screen, when the scene begins; while its movie
// bars show, the ship stands below the top bar, drawn where it is seen.
class RidgeCutScene : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(level_.Load(window_, {"DATA\\LEVEL\\RIDGE\\lvl.txt", 7, false}));
        barPatch_.reset(new CPZTexture());
        ASSERT_EQ(barPatch_->Load("DATA\\MENU\\bgr.tga", PZ_COLOUR_KEY), 0);
        s_barPatch = barPatch_.get();
        savedMenu_ = g_MenuHooks;
        g_MenuHooks.texture = [](int index) {
            return index == kMenuTextureHelpBar ? s_barPatch : nullptr;
        };
    }
    void TearDown() override {
        g_MenuHooks = savedMenu_;
        barPatch_.reset();
        level_.Free(window_);
    }
    void Frame() {
        g_Screen->BeginFrame();
        g_Input->states[kUpKey] = kKeyHeld;
        UpdateSlowTime(kDt);
        g_Screen->frameTime = kDt * g_TimeScale;
        ASSERT_EQ(UpdateGameFrame(), 0);
    }

    vtxtest::GlWindow window_{"Vortaxe ridge cut scene"};
    vtxtest::LevelStart level_;
    std::unique_ptr<CPZTexture> barPatch_;
    MenuHooks savedMenu_;
};

TEST_F(RidgeCutScene, TheShipStandsBelowTheTopBar) {
    ASSERT_EQ(StartLevel(), 0) << window_.Log();
    CHero* hero = g_Heroes[0];
    for (int frame = 0; frame < 150; ++frame)
        ASSERT_NO_FATAL_FAILURE(Frame());
    ASSERT_EQ(hero->state, 0) << "the fly-in has not ended";
    ASSERT_LT(hero->y, 10.0f) << "Up does not take the ship to the top";
    const int scene = FindTriggerByName("CUTSCENE");
    ASSERT_GE(scene, 0);
    ExecuteTriggerAtIndex(scene, 0, 0, 0);
    float highest = 600.0f;
    int shown = 0;
    for (int frame = 0; frame < 400 && shown < 100; ++frame) {
        ASSERT_NO_FATAL_FAILURE(Frame());
        if (g_MovieBarState == 2) {
            ++shown;
            highest = std::min(highest, hero->y);
        }
    }
    ASSERT_EQ(shown, 100) << "the bars do not close in";
    g_Screen->Flip();
    const vtxtest::Screenshot pic = window_.Shot(0);
    // The ship's whole sheet frame below the bar, and its own pixels there.
    EXPECT_GE(highest, 64.0f);
    const int x = static_cast<int>(hero->x), y = static_cast<int>(hero->y);
    const int w = hero->sheet->frameW, h = hero->sheet->frameH;
    EXPECT_EQ(pic.Count(0, 0, 800, 64, [](Rgb c) { return c.r + c.g + c.b > 0; }), 0)
        << "the top bar";
    EXPECT_GT(pic.Count(x, y, x + w, y + h, [](Rgb c) { return c.r > 120 && c.g > 120; }), 100)
        << "no ship at " << x << "," << y;
}
