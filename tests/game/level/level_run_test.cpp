// The level run's numbers with a fixed frame time: scroll easing and
// advance, the loop jump with the layers' offsets and the starters, the
// vertical follow, the quake, slow time and the movie bars' heights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"

namespace {

// Speeds below are per second, so one frame moves a fiftieth of them: 100 becomes 2. The slow-time
// tests pass frame times of their own.
constexpr float kDt = 0.02f;

// A main layer of 40-pixel tiles (60 columns: the view's end is at 1600)
// and a back layer, on an 800 x 600 screen.
class ScrollWorld : public ::testing::Test {
protected:
    void SetUp() override {
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = kDt;
        sheet_.frameW = sheet_.frameH = 40;
        main_.sheet = &sheet_;
        main_.width = 60;
        main_.height = 15;
        // Set by hand: 15 rows of 40 pixels are just the 600 of the screen and would leave no room
        // for vertical scroll.
        main_.maxScrollY = 400;
        back_.sheet = &sheet_;
        layers_.Add(&main_);
        layers_.Add(&back_);
        g_Layers = &layers_;
        g_MainLayer = &main_;
        g_LevelX = g_LevelY = g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;
        g_LoopCount = 0;
        g_EditorMode = 0;
        g_ScrollFactor = 1.0f;
        g_Quake = g_QuakePhase = 0.0f;
    }
    void TearDown() override {
        // The sheet and both layers are members of the fixture, not heap objects, so the links to
        // them are cut before any destructor runs and could act on them.
        main_.sheet = back_.sheet = nullptr;
        layers_.count = 0;
        g_Layers = nullptr;
        g_MainLayer = nullptr;
        if (g_Starters) {
            g_Starters->DeleteAll();
            delete g_Starters;
            g_Starters = nullptr;
        }
        g_StarterCursor = 0;
        delete g_Heroes[0];
        g_Heroes[0] = nullptr;
        g_EditorMode = 0;
        delete g_Screen;
        g_Screen = nullptr;
    }

    CPZSprite sheet_;
    CPZTileMap main_;
    CPZTileMap back_;
    CPZArray<CPZTileMap> layers_;
};

// With 100 x 0.02 the speed changes by 2 a frame: 40 gives 42, while 59.5 would reach 61.5 and
// stops at 60. A target below the speed, or below 0, is approached downward by the same rule.
TEST_F(ScrollWorld, SpeedEasesTowardItsTargetFromBothSidesNeverPastIt) {
    struct Case {
        float speed, target, accel;
        float speedAfter;
    } cases[] = {
        {40.0f, 60.0f, 100.0f, 42.0f},  // below: up by accel x dt
        {59.5f, 60.0f, 100.0f, 60.0f},  // not past the target
        {80.0f, 60.0f, 100.0f, 78.0f},  // above: down
        {60.5f, 60.0f, 100.0f, 60.0f},  // not below the target
        {60.0f, 60.0f, 100.0f, 60.0f},  // equal
        {40.0f, 60.0f, 0.0f, 40.0f},    // no easing
        {0.0f, -30.0f, 1000.0f, -20.0f} // a backward target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " -> " << c.target);
        // Far from both 0 and 1600, so the limits at the ends do not touch the result.
        g_LevelX = 500.0f;
        g_ScrollSpeed = c.speed;
        g_ScrollSpeedTarget = c.target;
        g_ScrollAccel = c.accel;
        StepScroll();
        EXPECT_FLOAT_EQ(g_ScrollSpeed, c.speedAfter);
        // The advance uses the speed after easing: 42 x 0.02 puts the level at 500.84.
        EXPECT_FLOAT_EQ(g_LevelX, 500.0f + c.speedAfter * kDt);
        EXPECT_NEAR(g_ScrollDeltaX, c.speedAfter * kDt, 1e-4);
    }
}

TEST_F(ScrollWorld, ScrollFactorOfAQuakeScalesTheAdvance) {
    // Speed equals target, so easing is out of play and the step is 100 x 2.75 x 0.02 = 5.5
    // pixels.
    g_ScrollSpeed = g_ScrollSpeedTarget = 100.0f;
    g_ScrollFactor = 2.75f; // what the quake left for this frame
    g_Quake = 1.0f;
    StepScroll();
    EXPECT_FLOAT_EQ(g_LevelX, 100.0f * 2.75f * kDt);
    EXPECT_FLOAT_EQ(g_ScrollFactor, 2.75f); // cos(0): the next frame's factor
}

TEST_F(ScrollWorld, AdvanceClampsStopsOrLoops) {
    // The end is columns x 40 - 800: 1600 for 60 columns, 3200 for 100. Only a position beyond it
    // jumps: 1599 + 4 = 1603, less 1200, gives 403 with the overshoot kept. deltaX is the distance
    // really moved, not the one asked for: -10 when -30 is cut off at 0, and 403 - 1599 = -1196
    // for the jump. Editor mode and a loopJump of -666 stop at the end instead.
    struct Case {
        const char* what;
        int columns, loopJump;
        unsigned char editor;
        float old, delta;
        float x, deltaX;
        int loops;
    } cases[] = {
        {"inside", 60, -1200, 0, 100.0f, 2.5f, 102.5f, 2.5f, 0},
        {"below 0", 60, -1200, 0, 10.0f, -30.0f, 0.0f, -10.0f, 0},
        {"at the end in editor mode", 60, -1200, 1, 1590.0f, 20.0f, 1600.0f, 10.0f, 0},
        {"exactly at the end", 60, -1200, 0, 1590.0f, 10.0f, 1600.0f, 10.0f, 0},
        {"past the end: loop jump with its overshoot", 60, -1200, 0, 1599.0f, 4.0f, 403.0f,
         -1196.0f, 1},
        {"loop jump -2000, 3 pixels over", 100, -2000, 0, 3200.0f, 3.0f, 1203.0f, -1997.0f, 1},
        {"past the end without a loop jump", 60, -666, 0, 1599.0f, 4.0f, 1600.0f, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main_.width = c.columns;
        main_.loopJump = c.loopJump;
        g_EditorMode = c.editor;
        g_LoopCount = 0;
        g_LevelX = c.old;
        AdvanceScroll(c.delta);
        EXPECT_FLOAT_EQ(g_LevelX, c.x);
        EXPECT_FLOAT_EQ(g_ScrollDeltaX, c.deltaX);
        EXPECT_EQ(g_LoopCount, c.loops);
    }
}

TEST_F(ScrollWorld, LoopJumpMovesLoopingLayersAndRefiresTheStartersAhead) {
    main_.loopJump = -1200;
    back_.loopJump = -600;
    CPZTileMap still; // a layer without a loop jump keeps its offset
    still.offsetX = 7;
    layers_.Add(&still);
    g_Starters = new CPZArray<CStarter>();
    for (int x : {100, 500, 900, 1300, 2300})
        g_Starters->Add(new CStarter(-1, x, 0));
    g_StarterCursor = 4; // all but the last have fired

    // The rows run in order and share state: the first jump stores 812, the whole part of 812.7,
    // as the anchor, and later ones keep it. From then on the offset is the loop jump less the
    // scroll since the anchor, cut to an integer: -600 - (900.4 - 812) = -688.4 becomes -688.
    struct Jump {
        float backScrollX; // the back layer's scroll x of the last frame
        int anchor, offset;
    } jumps[] = {
        {812.7f, 812, -600},         // first: the anchor is taken, the offset is the jump
        {900.4f, 812, -688},         // later: (int)(-600 - 900.4 + 812)
        {-300.0f, 812, -600 + 1112}, // (int)(-600 + 300 + 812)
    };
    int loops = 0;
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.backScrollX);
        back_.scrollX = j.backScrollX;
        g_LevelX = 1599.0f;
        AdvanceScroll(4.0f);
        EXPECT_FLOAT_EQ(g_LevelX, 403.0f);
        EXPECT_EQ(back_.loopAnchor, j.anchor);
        EXPECT_EQ(back_.offsetX, j.offset);
        // The main layer jumps through g_LevelX itself, so it takes neither offset nor anchor.
        EXPECT_EQ(main_.offsetX, 0);
        EXPECT_EQ(main_.loopAnchor, -666);
        EXPECT_EQ(still.offsetX, 7);
        EXPECT_EQ(g_LoopCount, ++loops);
        // The view's right edge is now at 1203: the starter at 1300 is next.
        EXPECT_EQ(g_StarterCursor, 3);
        // Now the last starter has fired as well: the next jump must wind the cursor back from
        // past the end of the array.
        g_StarterCursor = 5;
    }
    // The local layer is destroyed when this function returns, before TearDown, so its pointer
    // leaves the array first.
    layers_.count = 2;
}

TEST_F(ScrollWorld, VerticalFollowHasADeadBandASpeedLimitAndKeepsTheHeroInPlace) {
    g_Heroes[0] = new CHero();
    // The dead band is a hero y of 250 to 270, edges included. Outside it the view aims to bring
    // the hero to 260, the middle of the band: 300 asks for 40 and 271 for 11. One frame moves at
    // most followSpeed x 0.02, so 200 allows 4 and 5000 allows 100, and the result stays within 0
    // and maxScrollY: 390 + 100 ends at 400.
    struct Case {
        const char* what;
        int followSpeed;
        float levelY, heroY;
        float levelYAfter;
    } cases[] = {
        {"middle - 35: dead band", 200, 100.0f, 265.0f, 100.0f},
        {"middle - 50: dead band edge", 200, 100.0f, 250.0f, 100.0f},
        {"middle - 30: dead band edge", 200, 100.0f, 270.0f, 100.0f},
        {"middle: down by the limit", 200, 100.0f, 300.0f, 104.0f},
        {"middle: down by 40 when fast", 5000, 100.0f, 300.0f, 140.0f},
        {"just below the band", 5000, 100.0f, 271.0f, 111.0f},
        {"high: up by the limit", 200, 100.0f, 100.0f, 96.0f},
        {"high: up to 0 at most", 5000, 30.0f, 100.0f, 0.0f},
        {"low: down to the bottom limit", 5000, 390.0f, 500.0f, 400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_VerticalFollowSpeed = c.followSpeed;
        g_LevelY = c.levelY;
        g_Heroes[0]->y = c.heroY;
        // The view's move is taken off the hero's screen y: 300 becomes 296 when the level goes
        // from 100 to 104. Otherwise the ship would be carried along with the view.
        FollowHeroVertically();
        EXPECT_FLOAT_EQ(g_LevelY, c.levelYAfter);
        EXPECT_FLOAT_EQ(g_ScrollDeltaY, c.levelYAfter - c.levelY);
        // The hero's level y stays the same.
        EXPECT_FLOAT_EQ(g_Heroes[0]->y + g_LevelY, c.heroY + c.levelY);
    }
    g_VerticalFollowSpeed = 200;
}

TEST_F(ScrollWorld, NoHeroZeroNoVerticalScroll) {
    g_LevelY = 50.0f;
    // A delta left from an earlier frame must be cleared, not applied once more.
    g_ScrollDeltaY = 3.0f;
    FollowHeroVertically();
    EXPECT_FLOAT_EQ(g_LevelY, 50.0f);
    EXPECT_FLOAT_EQ(g_ScrollDeltaY, 0.0f);
}

TEST_F(ScrollWorld, ClampVerticalScrollStaysWithinTheMainLayer) {
    struct Case {
        float from, delta, to;
    } cases[] = {{10.0f, -20.0f, 0.0f},
                 {10.0f, 20.0f, 30.0f},
                 {390.0f, 20.0f, 400.0f},
                 {400.0f, 0.0f, 400.0f}};
    for (const Case& c : cases) {
        g_LevelY = c.from;
        ClampVerticalScroll(c.delta);
        EXPECT_FLOAT_EQ(g_LevelY, c.to) << c.from << " + " << c.delta;
    }
}

TEST_F(ScrollWorld, QuakeFactorPhaseAndDecay) {
    // Above the threshold these rows follow 1 + 1.75 x cos(phase), with the phase as it was before
    // this frame's advance. At pi that is -0.75, which turns the scroll backward for a frame. Each
    // frame takes 0.08 off the quake and adds 1.4 to the phase, so at this rate a quake of 1 is
    // down to 0.2, under the threshold, after ten frames.
    struct Case {
        float quake, phase;
        float factor, quakeAfter, phaseAfter;
    } cases[] = {
        {0.25f, 0.0f, 1.0f, 0.25f, 0.0f}, // at the threshold: no wobble, unchanged
        {0.1f, 2.0f, 1.0f, 0.1f, 2.0f},
        {1.0f, 0.0f, 2.75f, 1.0f - 4.0f * kDt, 70.0f * kDt},
        {1.0f, 3.14159265f, 1.0f - 1.75f, 1.0f - 4.0f * kDt, 3.14159265f + 70.0f * kDt},
        {0.5f, 1.5707964f, 1.0f, 0.5f - 4.0f * kDt, 1.5707964f + 70.0f * kDt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quake << " at " << c.phase);
        g_Quake = c.quake;
        g_QuakePhase = c.phase;
        // A value no row expects, so a quake too weak to wobble must still write 1.
        g_ScrollFactor = 9.0f;
        UpdateQuake();
        EXPECT_NEAR(g_ScrollFactor, c.factor, 1e-5);
        EXPECT_FLOAT_EQ(g_Quake, c.quakeAfter);
        EXPECT_FLOAT_EQ(g_QuakePhase, c.phaseAfter);
    }
}

struct SlowStep {
    int state;
    float scale, timer;
};

// Progress lives in the globals, so a second call goes on where the first stopped.
std::vector<SlowStep> RunSlowTime(int frames, float dt) {
    std::vector<SlowStep> steps;
    for (int i = 0; i < frames; ++i) {
        UpdateSlowTime(dt);
        steps.push_back({g_SlowTimeState, g_TimeScale, g_SlowTimeTimer});
    }
    return steps;
}

void ExpectSteps(const std::vector<SlowStep>& got, const std::vector<SlowStep>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "frame " << i);
        EXPECT_EQ(got[i].state, want[i].state);
        EXPECT_NEAR(got[i].scale, want[i].scale, 1e-5);
        EXPECT_NEAR(got[i].timer, want[i].timer, 1e-5);
    }
}

TEST(SlowTime, ThroughAllStates) {
    // These tests have no fixture, so each sets the globals it starts from itself.
    g_TimeScale = 1.0f;
    g_SlowTimeTimer = 0.0f;
    g_SlowTimeState = 0;
    ExpectSteps(RunSlowTime(1, 0.1f), {{0, 1.0f, 0.0f}}); // off: nothing
    g_SlowTimeState = 1;
    g_SlowTimeMs = 250;
    // State 1 lowers the scale by 2 x dt to a floor of 0.25, state 2 counts the 250 ms down in
    // unscaled time, and state 3 raises the scale by dt. The frame in which the timer runs out
    // changes only timer and state: the scale is still 0.25 there and first rises in the next.
    ExpectSteps(RunSlowTime(13, 0.1f), {
                                           {1, 0.8f, 0.0f},
                                           {1, 0.6f, 0.0f},
                                           {1, 0.4f, 0.0f},
                                           {2, 0.25f, 0.25f}, // 0.2 would pass 0.25
                                           {2, 0.25f, 0.15f},
                                           {2, 0.25f, 0.05f},
                                           {3, 0.25f, 0.0f},
                                           {3, 0.35f, 0.0f},
                                           {3, 0.45f, 0.0f},
                                           {3, 0.55f, 0.0f},
                                           {3, 0.65f, 0.0f},
                                           {3, 0.75f, 0.0f},
                                           {3, 0.85f, 0.0f},
                                       });
    ExpectSteps(RunSlowTime(3, 0.1f), {{3, 0.95f, 0.0f}, {0, 1.0f, 0.0f}, {0, 1.0f, 0.0f}});
    // A frozen game (dt 0) holds every state.
    g_SlowTimeState = 2;
    g_SlowTimeTimer = 0.5f;
    g_TimeScale = 0.25f;
    ExpectSteps(RunSlowTime(2, 0.0f), {{2, 0.25f, 0.5f}, {2, 0.25f, 0.5f}});
}

TEST(SlowTime, ZeroHoldAndANewCommandMidEffect) {
    g_TimeScale = 1.0f;
    g_SlowTimeTimer = 0.0f;
    g_SlowTimeState = 1;
    // A frame of 0.2 takes 0.4 off the scale: 1, then 0.6, then 0.2, which is raised to 0.25.
    g_SlowTimeMs = 0;
    // With 0 ms the hold ends in the frame after it began.
    ExpectSteps(RunSlowTime(6, 0.2f), {
                                          {1, 0.6f, 0.0f},
                                          {2, 0.25f, 0.0f},
                                          {3, 0.25f, 0.0f},
                                          {3, 0.45f, 0.0f},
                                          {3, 0.65f, 0.0f},
                                          {3, 0.85f, 0.0f},
                                      });
    // A new slow_time command while speeding up slows down again from here.
    g_SlowTimeState = 1;
    // The scale is not reset to 1 first: it goes from 0.85 down to 0.65. The new hold of 0.1
    // seconds ends in the frame where the timer comes to 0.
    g_SlowTimeMs = 100;
    ExpectSteps(RunSlowTime(5, 0.1f), {
                                          {1, 0.65f, 0.0f},
                                          {1, 0.45f, 0.0f},
                                          {2, 0.25f, 0.1f},
                                          {3, 0.25f, 0.0f},
                                          {3, 0.35f, 0.0f},
                                      });
}

TEST_F(ScrollWorld, MovieBarsCloseToSixtyFourAndOpenAgain) {
    // The bars move 100 pixels a second, so 10 a frame here. The seventh closing step, 60 + 10, is
    // cut to 64 and sets state 2; the seventh opening step, 4 - 10, is cut to 0 and sets state 0.
    // The eighth step of each run shows that the end state holds.
    g_Screen->frameTime = 0.1f;
    MenuHooks saved = g_MenuHooks;
    g_MenuHooks.texture =
        kMenuHookDefaults.texture; // no menu: the bars are stepped, nothing is drawn
    g_MovieBarHeight = 0.0f;
    g_MovieBarState = 1;
    std::vector<std::pair<int, float>> got;
    for (int i = 0; i < 8; ++i) {
        UpdateMovieBars();
        got.push_back({g_MovieBarState, g_MovieBarHeight});
    }
    g_MovieBarState = -1;
    for (int i = 0; i < 8; ++i) {
        UpdateMovieBars();
        got.push_back({g_MovieBarState, g_MovieBarHeight});
    }
    const std::vector<std::pair<int, float>> want = {
        {1, 10},  {1, 20},  {1, 30},  {1, 40},  {1, 50},  {1, 60}, {2, 64}, {2, 64},
        {-1, 54}, {-1, 44}, {-1, 34}, {-1, 24}, {-1, 14}, {-1, 4}, {0, 0},  {0, 0},
    };
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << "frame " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << "frame " << i;
    }
    // A menu without its texture draws nothing either.
    g_MenuHooks.texture = [](int) -> CPZTexture* { return nullptr; };
    g_MovieBarState = 2;
    UpdateMovieBars();
    EXPECT_EQ(g_MovieBarState, 2);
    // The hooks are global, so the saved ones go back for whatever test runs next.
    g_MenuHooks = saved;
}

} // namespace
