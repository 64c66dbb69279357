// The hero's drawing state without a window: the propeller's start and stop
// sequence, the wing-line alpha ramps and the maul balls' tile hits with
// their explosion one frame later.
#include <gtest/gtest.h>

#include <vector>

#include "game/actors/explosion.h"
#include "tests/game/actors/hero_rig.h"
#include "tests/support/tile_service_doubles.h"

using herotest::HeroRig;
using herotest::TileLayer;
using vtxtest::TileServices;

namespace {

// Each row gives the state before, the requested value and the state after. A start works from 0
// and from a folding state such as -3, but leaves 2 and 3 alone. A fold from 0 or from -2 changes
// nothing, and a request of 0 resets state 3 directly.
TEST(HeroPropeller, SetPropellerGuards) {
    struct Case {
        int before;
        int s;
        bool hasPropeller;
        int after;
    };
    const Case cases[] = {
        {0, 1, true, 1},   {2, 1, true, 2}, {3, 1, true, 3},  {0, -1, true, 0}, {-2, -1, true, -2},
        {3, -1, true, -1}, {3, 0, true, 0}, {0, 1, false, 0}, {-3, 1, true, 1},
    };
    for (const Case& c : cases) {
        HeroRig rig;
        rig.hero->propeller = new CPZSpriteObject();
        // The sprite object exists in every case, so the model's propeller position alone decides
        // whether a start is accepted. The row {0, 1, false, 0} covers the refusal.
        if (c.hasPropeller)
            rig.model.propeller_pos[0] = 10;
        rig.hero->propeller_state = c.before;
        // A nonzero frame makes the rewind visible: without it the check for frame 0 after a start
        // could pass by accident.
        rig.hero->propeller->frame = 6;
        rig.hero->SetPropeller(c.s);
        EXPECT_EQ(rig.hero->propeller_state, c.after) << c.before << " " << c.s;
        if (c.after == 1 && c.before != 1) {
            EXPECT_EQ(rig.hero->propeller->frame, 0);
            EXPECT_FLOAT_EQ(rig.hero->propeller->frameTime, 0.075f);
            EXPECT_EQ(rig.hero->propeller->lastFrame, 7);
        }
    }
}

TEST(HeroPropeller, StartsRunsAndFolds) {
    HeroRig rig(0.01f);
    rig.hero->propeller = new CPZSpriteObject();
    rig.model.propeller_pos[0] = 10;
    rig.hero->SetPropeller(1);
    std::vector<int> seen{rig.hero->propeller_state};
    int frames = 0;
    // The cap turns a sequence that never reaches state 3 into a failed check instead of an
    // endless loop. About 104 frames are expected: 0.375 s of unfolding plus 0.1 / 0.15 = 0.667 s
    // of speeding up.
    for (; frames < 500 && rig.hero->propeller_state != 3; ++frames) {
        rig.hero->UpdatePropeller();
        // Only changes are stored, so the vector holds the order of states visited and not one
        // entry per frame.
        if (rig.hero->propeller_state != seen.back())
            seen.push_back(rig.hero->propeller_state);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(rig.hero->propeller->frameTime, 0.05f);
    EXPECT_GE(rig.hero->propeller->frame, 5);
    // Five frames at 0.075 s, then the frame time falls from 0.15 to 0.05 s at 0.15 per second.
    EXPECT_NEAR(frames * 0.01f, 0.375f + 0.667f, 0.1f);

    rig.hero->SetPropeller(-1);
    seen.assign(1, rig.hero->propeller_state);
    for (frames = 0; frames < 2000 && rig.hero->propeller_state != 0; ++frames) {
        rig.hero->UpdatePropeller();
        if (rig.hero->propeller_state != seen.back())
            seen.push_back(rig.hero->propeller_state);
        // While folding, the animation may not show a frame above 5, and it must have come down to
        // 0 by the time the state is 0 again.
        if (rig.hero->propeller_state == -3) {
            EXPECT_LE(rig.hero->propeller->frame, 5);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{-1, -2, -3, 0}));
    EXPECT_EQ(rig.hero->propeller->frame, 0);
}

// The steps share one running alpha, so their order matters. The fifth would reach 180 + 60 = 240
// and is cut to 200; the eighth would reach -40 - 120 = -160 and is held at -80. The third passes
// front = 1 and leaves the value as it was.
TEST(HeroWingLines, AlphaRampsWithStrongTilt) {
    struct Step {
        int frame;
        float vx;
        uint8_t front;
        float alpha;
    };
    // 0.1 s frames: +60 in frames 0 and 4 while not flying backwards, else -120.
    const Step steps[] = {
        {0, 0, 0, 60},  {4, 50, 0, 120}, {0, 0, 1, 120}, {0, 0, 0, 180},
        {0, 0, 0, 200}, {2, 0, 0, 80},   {1, 0, 0, -40}, {0, -1, 0, -80},
        {3, 0, 0, -80}, {0, 0, 0, -20},  {0, 0, 0, 40},
    };
    HeroRig rig(0.1f);
    rig.model.wing_lines_pos[0] = 10;
    rig.model.wing_lines_pos[1] = 5;
    // The alpha is a global that outlives the rig, so the test sets its own start value here and
    // puts 0 back at the end.
    g_WingLineAlpha = 0.0f;
    for (const Step& s : steps) {
        rig.hero->frame = s.frame;
        rig.hero->vx = s.vx;
        rig.hero->DrawWingLines(s.front);
        EXPECT_FLOAT_EQ(g_WingLineAlpha, s.alpha) << s.frame << " " << s.vx << " " << int(s.front);
    }

    rig.model.wing_lines_pos[0] = rig.model.wing_lines_pos[1] = -1; // no wing lines
    rig.hero->frame = 0;
    // Frame 0 would normally add 60; with both positions at -1 the ramp is skipped and the alpha
    // stays at the 40 left by the last step.
    rig.hero->DrawWingLines(0);
    EXPECT_FLOAT_EQ(g_WingLineAlpha, 40.0f);
    g_WingLineAlpha = 0.0f;
}

// Gives the hero a maul of the chosen level with plain sprites, each with one 15 by 15 hit box, so
// hits depend on ball positions and not on loaded art. Explosion 0 is the sole entry of the table
// held here. As a member, the table is built after the base rig and destroyed before it.
class MaulRig : public HeroRig {
public:
    explicit MaulRig(int level, float dt) : HeroRig(dt), tables({"EXPL_MAUL"}, {}, {}) {
        Hold(DEV_MAUL, level);
        hero->maul_explosion = 0;
        for (auto& ball : hero->maul) {
            ball = new CPZSpriteObject();
            ball->collRects[0] = {0, 0, 15, 15};
            ball->collCount = 1;
        }
        // Explosions are then counted through the recorded triggers, which the tests read back
        // from TileServices().
        vtxtest::RecordTriggerRuns();
    }
    herotest::ActorTables tables;
};

// The first update hits for 250, the second creates the explosion, and the next two add neither
// damage nor explosions. Two more updates bring the total to 500, so the hit repeats after a pause
// and not on every frame of contact.
TEST(HeroMaul, BallBreaksTileThenExplodesNextFrame) {
    MaulRig rig(1, 0.05f);
    TileLayer layer;
    // Ball 0 sweeps from (213, 274) to (160, 220) over these frames; ball 1
    // stays right of the block.
    std::vector<CPZTile*> tiles;
    for (int col = 2; col <= 6; ++col)
        for (int row = 5; row <= 7; ++row)
            tiles.push_back(layer.Place(2, col, row));
    layer.Frame();
    // Sums the loss over all tiles from a starting 100000 each, so the test need not know which
    // tile was struck.
    auto damage = [&] {
        int sum = 0;
        for (CPZTile* t : tiles)
            sum += 100000 - t->hp;
        return sum;
    };
    struct Step {
        int damage;
        size_t explosions;
    };
    const Step steps[] = {{250, 0}, {250, 1}, {250, 1}, {250, 1}};
    for (const Step& s : steps) {
        rig.hero->UpdateMaul();
        EXPECT_EQ(damage(), s.damage);
        EXPECT_EQ(TileServices().triggers.size(), s.explosions);
    }
    for (int i = 0; i < 2; ++i)
        rig.hero->UpdateMaul();
    EXPECT_EQ(damage(), 500); // 0.2 s later it hits again
}

TEST(HeroMaul, NoExplosionWhileTheGameIsHeld) {
    MaulRig rig(1, 0.05f);
    TileLayer layer;
    layer.Place(2, 5, 6);
    layer.Frame();
    rig.hero->UpdateMaul();
    // A frame time of zero comes between the hit and its explosion. The pending explosion must
    // neither appear during the hold nor be lost: the next update with real time creates exactly
    // one.
    herotest::SetFrameTime(0.0f);
    rig.hero->UpdateMaul();
    EXPECT_TRUE(TileServices().triggers.empty());
    herotest::SetFrameTime(0.05f);
    rig.hero->UpdateMaul();
    EXPECT_EQ(TileServices().triggers.size(), 1u);
}

// Each case places a single tile under one ball, so a changed hp can only come from that ball. A
// level 3 hit costs 350, against 250 at level 1.
TEST(HeroMaul, FourthBallAtLevelThreeNeverHits) {
    struct Case {
        int col, row;
        bool hit;
    };
    // Balls at level 3 (angles about 0, +pi/2, -pi/2, +pi): only the one at
    // -pi/2 (162, 201) is drawn with the sprite that ends at + pi (247, 158).
    const Case cases[] = {{5, 6, true}, {7, 5, true}, {6, 4, true}, {4, 5, false}};
    for (const Case& c : cases) {
        MaulRig rig(3, 0.05f);
        TileLayer layer;
        CPZTile* tile = layer.Place(2, c.col, c.row);
        layer.Frame();
        const int hp = tile->hp;
        rig.hero->UpdateMaul();
        EXPECT_EQ(tile->hp != hp, c.hit) << c.col << ", " << c.row;
        if (c.hit) {
            EXPECT_EQ(tile->hp, hp - 350);
        }
    }
}

} // namespace
