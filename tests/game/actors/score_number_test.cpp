// Score popups: the award road into the hero's score and the level's money
// counter, popup colours by points, motion, alpha and lifetime, scrolling.
#include "game/actors/score_number.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/bitmap_font.h"
#include "game/actors/hero.h"
#include "game/level/hud.h"
#include "game/level/statistics.h"
#include "game/state/game_fonts.h"
#include "game/state/level_state.h"
#include "tests/game/actors/effects_test_util.h"

using fxtest::EffectWorld;

namespace {

// Follows points from AddScore into the hero's score, the level counter g_LevelStats[0] and, for
// larger awards, a popup at the tail of g_ScoreNumbers. UpdateScoreNumbers then moves and fades
// the popups and removes the finished ones. The fixture owns the font and lends it out through
// g_Fonts, so that slot is cleared before the font is destroyed. The counter is reset on both
// sides of a test because it is global.
class ScoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        font.reset(new CPZBitmapFont());
        font->cellH = 16;
        g_Fonts[kFontSmall] = font.get();
        g_LevelStats[0] = 0;
    }
    void TearDown() override {
        g_Fonts[kFontSmall] = nullptr;
        g_LevelStats[0] = 0;
    }
    EffectWorld world;
    std::unique_ptr<CPZBitmapFont> font;
};

TEST_F(ScoreTest, AwardsAndPopups) {
    CHero hero;
    hero.score = 1000;
    // Rows sit on both sides of the limits: 30 and 31 for having a popup at all, then 99 and 100,
    // 499 and 500, 4999 and 5000, 9999 and 10000 for the colour. Negative points lower both totals
    // without a popup.
    struct Case {
        int points;
        bool popup;
        int red, green, blue;
    } cases[] = {
        {30, false, 0, 0, 0},        {31, true, 240, 210, 210},   {99, true, 240, 210, 210},
        {100, true, 255, 255, 100},  {499, true, 255, 255, 100},  {500, true, 100, 255, 255},
        {1500, true, 100, 255, 255}, {2500, true, 200, 100, 255}, {4999, true, 200, 100, 255},
        {5000, true, 255, 50, 255},  {9999, true, 255, 50, 255},  {10000, true, 255, 150, 50},
        {12000, true, 255, 150, 50}, {-40, false, 0, 0, 0},
    };
    int score = 1000, total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        // Popups pile up because nothing updates them here, so each row compares against the count
        // before its award.
        const int before = g_ScoreNumbers->count;
        EXPECT_EQ(AddScore(&hero, c.points, 120, 80), 0);
        score += c.points;
        total += c.points;
        EXPECT_EQ(hero.score, score);
        EXPECT_EQ(g_LevelStats[0], total);
        ASSERT_EQ(g_ScoreNumbers->count - before, c.popup ? 1 : 0);
        if (!c.popup)
            continue;
        const CScoreNumber* n = g_ScoreNumbers->tail;
        EXPECT_EQ(n->red, c.red);
        EXPECT_EQ(n->green, c.green);
        EXPECT_EQ(n->blue, c.blue);
        EXPECT_EQ(std::to_string(c.points), n->text);
        EXPECT_FLOAT_EQ(n->x, 120.0f);
        EXPECT_EQ(n->font, font.get());
        EXPECT_EQ(n->alive, 1);
    }
    // Built directly, because AddScore makes no popup for negative points. The constructor still
    // has a colour for them.
    const CScoreNumber negative(-5, 0, 0, font.get());
    EXPECT_EQ(negative.red, 255);
    EXPECT_EQ(negative.green, 50);
    EXPECT_EQ(negative.blue, 50);
    EXPECT_EQ(AddScore(nullptr, 50, 0, 0), 0); // no hero: the level total still counts
    EXPECT_EQ(g_LevelStats[0], total + 50);
}

TEST_F(ScoreTest, RisesBrightensFadesAndGoes) {
    EffectWorld::SetFrameTime(0.01f);
    g_ScoreNumbers->Add(new CScoreNumber(100, 400, 300, font.get()), true);
    CScoreNumber* n = g_ScoreNumbers->head;
    float peak = 0.0f, peakTime = 0.0f, lastY = n->y;
    int frames = 0;
    // The frame limit ends the loop if a popup never goes away; the lifetime check below then
    // fails.
    while (g_ScoreNumbers->count > 0 && frames < 1000) {
        UpdateScoreNumbers();
        ++frames;
        // Once the list is empty the popup has been deleted, so n must not be read any more.
        if (g_ScoreNumbers->count == 0)
            break;
        EXPECT_LE(n->y, lastY + 1e-4f); // never sinks
        lastY = n->y;
        EXPECT_LE(n->vy, 0.0f);
        // A strict comparison keeps the first moment of the peak. Alpha climbs from 100 by 400 a
        // second, so it reaches 255 after 155 / 400 = 0.39 s.
        if (n->alpha > peak) {
            peak = n->alpha;
            peakTime = frames * 0.01f;
        }
        if (frames == 20) {
            EXPECT_NEAR(n->alpha, 100.0f + 400.0f * 0.2f, 0.5f);
        }
    }
    EXPECT_FLOAT_EQ(peak, 255.0f);
    EXPECT_NEAR(peakTime, 0.39f, 0.02f);
    EXPECT_NEAR(frames * 0.01f, 1.35f, 0.03f); // about 1.34 s plus the frame that removes it
}

TEST_F(ScoreTest, ScrollsWithTheLevelAndLeavesTheScreen) {
    EffectWorld::SetFrameTime(0.01f);
    struct Case {
        const char* name;
        float x, y, dx, dy;
        bool alive;
    } cases[] = {
        {"stays in place in the level", 300, 300, 5, 2, true},
        {"scrolled past the left edge", -30, 300, 5, 0, false},
        {"above the top by its cell height", 300, -15, 0, 1.5f, false},
        {"just inside the top", 300, -14, 0, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CScoreNumber n(50, c.x, c.y, font.get());
        g_ScrollDeltaX = c.dx;
        g_ScrollDeltaY = c.dy;
        n.Update();
        EXPECT_FLOAT_EQ(n.x, c.x - c.dx);
        // One step lifts the popup by 1.1 pixels before scrolling. From -15 it reaches -17.6,
        // beyond the cell height of 16, and goes; from -14 it reaches -15.6 and stays.
        EXPECT_NEAR(n.y, c.y - 1.1f - c.dy, 1e-3f);
        EXPECT_EQ(n.alive, c.alive ? 1 : 0);
    }
    g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;
    // The popup still enters the list although it is already dead, and the next update has to take
    // it out.
    g_ScoreNumbers->Add(new CScoreNumber(50, 10, 10, nullptr), true);
    EXPECT_EQ(g_ScoreNumbers->head->alive, 0); // without a font it never shows
    UpdateScoreNumbers();
    EXPECT_EQ(g_ScoreNumbers->count, 0);
}

} // namespace
