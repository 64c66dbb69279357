// Emitter types and their file, and the emitter step: timing, speeds,
// mirroring, shared owner values and the placement turned with the owner.
#include "game/actors/emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ini_file.h"

#include "tests/game/actors/effects_test_util.h"

using fxtest::EffectWorld;
using fxtest::Fixture;

namespace {

// The fixture stands in for a loaded level. SetUp registers two particle types, FixedType adds
// emitter types by hand, and the tests either load a fixture file or drive a CEmitor directly and
// then look at g_ParticleLayers.
class EmitterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A frame of 10 by 6 pixels puts the hot spot at (5, 3), and the 4 frames set the
        // animation length. PlacementTurnsWithTheOwner and ParticleSetup count on these numbers.
        spark = EffectWorld::AddSheet("SPARK_SHEET", 10, 6, 4);
        // The order gives the indexes: SPARK becomes particle type 0, which FixedType adds by
        // number, and SMOKE becomes 1, which FileValues expects.
        EffectWorld::AddParticleType("SPARK", spark);
        EffectWorld::AddParticleType("SMOKE", EffectWorld::AddSheet("SMOKE_SHEET", 20, 20, 2));
    }
    // A loaded-by-hand type with one particle type and no randomness.
    CEmitorType* FixedType() {
        // The table is made on first use, so a test may call this several times. The types pile up
        // in the table, and callers do not delete the pointer they get.
        if (!g_EmitorTypes)
            g_EmitorTypes = new CPZArray<CEmitorType>();
        CEmitorType* t = new CEmitorType();
        t->particles = new CPZIList();
        t->particles->Add(0);
        // With both ends equal, the random delay can only be 0.5 s, so the tests can name the
        // exact frame in which a particle appears.
        t->delayMin = t->delayMax = 0.5f;
        t->alphaDelay = 0.0f;
        g_EmitorTypes->Add(t);
        return t;
    }
    EffectWorld world;
    CPZSprite* spark = nullptr;
};

TEST_F(EmitterTest, FileMessages) {
    struct Case {
        const char* file;
        int result;
        const char* message;
        // The count left in the table after the load. A failing load does not empty it: the file
        // whose type B lacks a particle still leaves 2.
        int types;
    } cases[] = {
        {"emitors_good.txt", 0, nullptr, 2},
        {"emitors_dup.txt", PZ_FAIL, "LoadEmitorTypes: [Emitor = a] already defined at line 3", 1},
        {"emitors_bad_particle.txt", PZ_FAIL,
         "LoadEmitorTypes: Unable to set particle = FOG. Undefined [Particle]? at line 2", 1},
        {"emitors_share_alpha.txt", PZ_FAIL,
         "LoadEmitorTypes: Key share_alpha out of range 101 <> (0 - 100 %) at line 3", 1},
        {"emitors_layer.txt", PZ_FAIL,
         "LoadEmitorTypes: Wrong level number - -1 is out of range [0-5] for [emitor = A] at line "
         "3",
         1},
        {"emitors_speed_count.txt", PZ_FAIL,
         "LoadEmitorTypes: Wrong param count in key 'speed' (3 <> 4) at line 3", 1},
        {"emitors_no_particle.txt", PZ_FAIL,
         "LoadEmitorTypes: [Emitor = B] without specified paricle key in file", 2},
        {"emitors_empty.txt", 0, "! Empty emitor file ", 0},
        {"no_such_file.txt", PZ_FAIL, "LoadEmitorTypes: Unable to open file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The error counter runs on over the rows, so each row compares the difference and not the
        // total.
        const int errors = GetLogErrorCount();
        EXPECT_EQ(LoadEmitorTypes(Fixture(c.file).c_str()), c.result);
        // The empty file also counts one error here, although its load returns 0.
        EXPECT_EQ(GetLogErrorCount() - errors, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(world.log.Has(c.message)) << world.log.Text();
        }
        EXPECT_EQ(g_EmitorTypes ? g_EmitorTypes->count : 0, c.types);
        // Without this, a later file would meet the names and the count left by the row before.
        EffectWorld::FreeTable(g_EmitorTypes);
    }
    // The row holds only the fixed start of this message, because the path is known only at run
    // time. Here the whole line is checked.
    EXPECT_TRUE(world.log.Has("! Empty emitor file " + Fixture("emitors_empty.txt") + " !"));
}

TEST_F(EmitterTest, FileValues) {
    ASSERT_EQ(LoadEmitorTypes(Fixture("emitors_good.txt").c_str()), 0);
    const CEmitorType* t = g_EmitorTypes->items[0];
    EXPECT_STREQ(t->name, "SMOKE_TRAIL");
    ASSERT_TRUE(t->particles);
    ASSERT_EQ(t->particles->count, 2);
    EXPECT_EQ(t->particles->data[1], 1);
    EXPECT_FLOAT_EQ(t->delayMin, 0.05f);
    EXPECT_FLOAT_EQ(t->delayMax, 0.15f);
    EXPECT_FLOAT_EQ(t->animDelayMax, 0.04f);
    EXPECT_FLOAT_EQ(t->scrollFactorY, 2.0f);
    EXPECT_EQ(t->shareScale, 2);
    EXPECT_FLOAT_EQ(t->shareSpeedY, 0.75f);
    EXPECT_FLOAT_EQ(t->scaleMin, 0.5f);
    EXPECT_FLOAT_EQ(t->scaleChangeMin, -0.2f);
    EXPECT_FLOAT_EQ(t->rotationMax, 3.0f);
    EXPECT_EQ(t->blood, 1); // low byte of 257
    EXPECT_EQ(t->impactMode, 3);
    EXPECT_EQ(t->alpha, 128); // the negative alpha line is ignored
    EXPECT_FLOAT_EQ(t->shareAlpha, 0.5f);
    EXPECT_FLOAT_EQ(t->alphaDelay, 0.25f);
    // The top byte is the full alpha. Below it come blue 0x2C = 44, then 0x14 = 20 and 0x0A = 10.
    EXPECT_EQ(t->color, 0xFF2C140Au); // blue 300 & 255 = 44
    EXPECT_EQ(t->gravity, 90);
    EXPECT_EQ(t->layer, 4);
    EXPECT_FLOAT_EQ(t->speedXMin, -10.0f);
    EXPECT_FLOAT_EQ(t->speedYMin, -20.0f);
    EXPECT_FLOAT_EQ(t->speedXMax, 10.0f);
    // The max of -40 lies below the min of -20, and the loader keeps the pair in the file's order
    // without sorting it.
    EXPECT_FLOAT_EQ(t->speedYMax, -40.0f);
    // The second type has values of its own, such as a delay of 1.0 against 0.05, so nothing
    // carries over from the type before it.
    const CEmitorType* plain = g_EmitorTypes->items[1];
    EXPECT_FLOAT_EQ(plain->delayMin, 1.0f);
    EXPECT_FLOAT_EQ(plain->speedYMax, -100.0f);
    EXPECT_FLOAT_EQ(plain->scaleChangeMax, 1.0f);
    EXPECT_FLOAT_EQ(plain->rotationMin, -666.0f);
    EXPECT_EQ(FindEmitorType("plain"), 1);
    EXPECT_EQ(FindEmitorType("none"), -1);
}

// The emitter type's number keys held to their rows' ranges with one line.
TEST_F(EmitterTest, KeysHeldToTheirRanges) {
    const int span = kIniSpanLimit;
    // Looked up anew on every call, because the table is freed between loads and a kept pointer
    // would dangle.
    auto t = [] { return g_EmitorTypes->items[0]; };
    // Turns stored seconds back into the file's milliseconds, so 0.05 reads as 50. Rounding
    // removes the float error before the comparison with a whole number.
    auto ms = [](float seconds) { return std::llround(seconds * 1000.0); };
    auto percent = [](float v) { return std::llround(v * 100.0); };
    // A row gives the file line with {} where the number goes, the key, the lowest and highest
    // value, and a getter that returns the loaded value in the file's unit.
    const std::vector<deftest::HeldKey> rows = {
        {"delay = {}, 0", "delay", -span, span, [&] { return ms(t()->delayMin); }},
        {"anim_delay = 0, {}", "anim_delay", -span, span, [&] { return ms(t()->animDelayMax); }},
        {"scroll_factor = {}, 0", "scroll_factor", -span, span,
         [&] { return percent(t()->scrollFactorX); }},
        {"share_speed = 0, {}", "share_speed", -span, span,
         [&] { return percent(t()->shareSpeedY); }},
        {"scale = {}, 0", "scale", -span, span, [&] { return percent(t()->scaleMin); }},
        {"scale_change = 0, {}", "scale_change", -span, span,
         [&] { return percent(t()->scaleChangeMax); }},
        {"rotation = {}, 0", "rotation", -span, span, [&] { return percent(t()->rotationMin); }},
        {"share_scale = {}", "share_scale", -span, span, [&] { return t()->shareScale; }},
        {"impact_mode = {}", "impact_mode", -span, span, [&] { return t()->impactMode; }},
        {"alpha_delay = {}", "alpha_delay", -span, span, [&] { return ms(t()->alphaDelay); }},
        {"gravity = {}", "gravity", -span, span, [&] { return t()->gravity; }},
        {"speed = 0, 0, 0, {}", "speed", -span, span, [&] { return std::llround(t()->speedYMax); }},
    };
    // The lines put before each key include a particle, since a type without one fails to load
    // whatever its other keys hold.
    deftest::ExpectKeysHeldToTheirRanges(
        world.log, "LoadEmitorTypes", "[Emitor = E]\nparticle = SPARK\n", rows,
        [](const std::string& path) { return LoadEmitorTypes(path.c_str()); },
        [] { EffectWorld::FreeTable(g_EmitorTypes); });
}

TEST_F(EmitterTest, OneParticlePerFrameAfterTheDelay) {
    CEmitorType* t = FixedType();
    CEmitor e;
    e.Init(t);
    EXPECT_FLOAT_EQ(e.timer, 0.5f);
    EXPECT_EQ(e.layer, 1);
    CPZSpriteObject owner(spark);
    CPZList<CParticle>* layer = g_ParticleLayers[1];
    // The wait starts over at 0.5 after each particle and lost time is not made up. 0.3 leaves
    // 0.2, the next 0.3 makes the first particle, 5.0 makes just one more, 0.4 leaves 0.1, and 0.2
    // makes the third.
    struct Step {
        float dt;
        int total;
    } steps[] = {{0.3f, 0}, {0.3f, 1}, {5.0f, 2}, {0.4f, 2}, {0.2f, 3}};
    for (const Step& s : steps) {
        EffectWorld::SetFrameTime(s.dt);
        e.Update(&owner);
        EXPECT_EQ(layer->count, s.total);
    }
    e.enabled = 0;
    const float timer = e.timer;
    e.Update(&owner);
    EXPECT_EQ(e.timer, timer); // a disabled emitter's timer stands still
    e.enabled = 1;
    // Set after Init and still obeyed, so the emitter reads this flag from its type on update and
    // holds no copy from Init.
    t->blood = 1;
    g_BloodDisabled = 1;
    // Longer than the 0.5 s delay, so a particle is due and only the blood setting holds it back.
    EffectWorld::SetFrameTime(1.0f);
    e.Update(&owner);
    EXPECT_EQ(layer->count, 3);
    g_BloodDisabled = 0;
    e.Update(&owner);
    EXPECT_EQ(layer->count, 4);
    CEmitor none;
    none.Init(nullptr);
    none.Update(&owner); // a missing type makes nothing
    EXPECT_EQ(layer->count, 4);
}

TEST_F(EmitterTest, SpeedsScalesAndSharedValues) {
    struct Case {
        const char* name;
        float xMin, xMax, yMin, yMax;
        int direction;
        // The shared owner speed is added after mirroring. In the last row 50..100 turns into
        // -100..-50, then 0.5 * 40 = 20 makes it -80..-30, and y gets 0.25 * -80 = -20.
        float shareX, shareY;
        float ownerVx, ownerVy;
        // Where the max lies below the min, as with -20 and -40 in the box row, the expected speed
        // is exactly the max and not a value between the two.
        float vxLo, vxHi, vyLo, vyHi;
    } cases[] = {
        {"defaults rise at 100 px/s", 0, 0, -100, -100, 1, 0, 0, 0, 0, 0, 0, -100, -100},
        {"box corners", -10, 10, -20, -40, 1, 0, 0, 0, 0, -10, 10, -40, -40},
        {"mirrored", 50, 100, 0, 0, -1, 0, 0, 0, 0, -100, -50, 0, 0},
        {"owner speed shared", 50, 100, 0, 0, -1, 0.5f, 0.25f, 40, -80, -80, -30, -20, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEmitorType* t = FixedType();
        t->speedXMin = c.xMin;
        t->speedXMax = c.xMax;
        t->speedYMin = c.yMin;
        t->speedYMax = c.yMax;
        t->shareSpeedX = c.shareX;
        t->shareSpeedY = c.shareY;
        CPZSpriteObject owner(spark);
        owner.vx = c.ownerVx;
        owner.vy = c.ownerVy;
        CEmitor e;
        e.Init(t);
        e.direction = c.direction;
        EffectWorld::SetFrameTime(1.0f);
        // The speeds are random within their range, so one particle would prove little. Each pass
        // outlasts the delay and makes a new one.
        for (int i = 0; i < 30; ++i) {
            e.Update(&owner);
            CParticle* p = g_ParticleLayers[1]->head;
            ASSERT_TRUE(p);
            EXPECT_GE(p->vx, c.vxLo - 0.001f);
            EXPECT_LE(p->vx, c.vxHi + 0.001f);
            EXPECT_GE(p->vy, c.vyLo - 0.001f);
            EXPECT_LE(p->vy, c.vyHi + 0.001f);
        }
        // Empties the layer so that the next row cannot read a particle of this one.
        g_ParticleLayers[1]->Clear(true);
    }
}

TEST_F(EmitterTest, ParticleSetup) {
    CEmitorType* t = FixedType();
    t->shareAlpha = 0.5f;
    t->scaleMin = t->scaleMax = 2.0f;
    t->shareScale = 1;
    t->gravity = 33;
    t->color = 0xFF112233u;
    t->impactMode = 2;
    t->alphaDelay = 0.1f;
    t->animDelayMin = t->animDelayMax = 0.05f;
    t->scrollFactorX = 0.3f;
    t->rotationMin = t->rotationMax = 1.5f;
    t->layer = 3;
    CPZSpriteObject owner(spark);
    owner.colour = 0xC8FFFFFFu; // alpha 200
    owner.scaleX = 1.5f;
    CEmitor e;
    e.Init(t);
    EffectWorld::SetFrameTime(1.0f);
    e.Update(&owner);
    CParticle* p = g_ParticleLayers[3]->head;
    ASSERT_TRUE(p);
    // The owner's alpha of 200 times the share of 0.5.
    EXPECT_FLOAT_EQ(p->alpha, 100.0f);
    // The type's scale of 2 times the owner's scaleX of 1.5. Both axes take it, though only scaleX
    // was set on the owner.
    EXPECT_FLOAT_EQ(p->scaleX, 3.0f);
    EXPECT_FLOAT_EQ(p->scaleY, 3.0f);
    EXPECT_FLOAT_EQ(p->scaleChangeX, 1.0f);
    EXPECT_FLOAT_EQ(p->scaleChangeY, 1.0f);
    EXPECT_EQ(p->gravity, 33);
    EXPECT_EQ(p->colour, 0xFF112233u);
    EXPECT_EQ(p->impactMode, 2);
    EXPECT_FLOAT_EQ(p->alphaHold, 0.1f);
    EXPECT_FLOAT_EQ(p->frameTime, 0.05f);
    // Four frames of 0.05 s last 0.2 s and the first 0.1 s is held, so an alpha of 100 must fall
    // within 0.1 s, at 1000 per second.
    EXPECT_NEAR(p->alphaFall, 100.0f / (4 * 0.05f - 0.1f),
                0.5f); // transparent when the animation ends
    EXPECT_FLOAT_EQ(p->scrollFactorX, 0.3f);
    EXPECT_FLOAT_EQ(p->rotationSpeed, 1.5f);
}

TEST_F(EmitterTest, PlacementTurnsWithTheOwner) {
    const float pi = 3.14159265f;
    struct Case {
        const char* name;
        int ex, ey;
        float angle, scale;
        // Negative y is up, so a quarter turn takes an offset of (10, 0) to (0, -10),
        // counterclockwise on the screen. The offset also grows with the owner: (10, -4) at scale
        // 2 becomes (20, -8).
        float dx, dy; // particle hot spot minus owner hot spot
    } cases[] = {
        {"no turn", 10, 0, 0.0f, 1.0f, 10, 0},
        {"quarter turn", 10, 0, pi / 2, 1.0f, 0, -10},
        {"half turn", 10, 5, pi, 1.0f, -10, -5},
        {"scaled owner", 10, -4, 0.0f, 2.0f, 20, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEmitorType* t = FixedType();
        // Keeps the particle at its own size when the owner is scaled, so its hot spot stays at
        // (5, 3) in the checks below.
        t->shareScale = 0;
        CPZSpriteObject owner(spark);
        owner.x = 200;
        owner.y = 100;
        owner.angle = c.angle;
        owner.scaleX = owner.scaleY = c.scale;
        CEmitor e;
        e.Init(t);
        e.x = c.ex;
        e.y = c.ey;
        e.w = 0;
        e.h = -1; // no random span, never a division by zero
        EffectWorld::SetFrameTime(1.0f);
        e.Update(&owner);
        CParticle* p = g_ParticleLayers[1]->head;
        ASSERT_TRUE(p);
        // The owner's hot spot moves with its scale and is cut to whole pixels: at scale 2 it is
        // 200 + 10 = 210.
        const float ownerHotX = 200 + static_cast<int>(5 * c.scale);
        const float ownerHotY = 100 + static_cast<int>(3 * c.scale);
        EXPECT_NEAR(p->x + 5 - ownerHotX, c.dx, 1e-3f);
        EXPECT_NEAR(p->y + 3 - ownerHotY, c.dy, 1e-3f);
        g_ParticleLayers[1]->Clear(true);
    }
    CEmitorType* t = FixedType();
    CPZSpriteObject owner(spark);
    CEmitor e;
    e.Init(t);
    // Now with a random span. Owner and particle use the same sheet, so their hot spots cancel out
    // and the particle's corner itself must fall within 0..6 and 0..4.
    e.w = 6;
    e.h = 4;
    EffectWorld::SetFrameTime(1.0f);
    for (int i = 0; i < 40; ++i) {
        e.Update(&owner);
        const CParticle* p = g_ParticleLayers[1]->head;
        EXPECT_GE(p->x, 0.0f);
        EXPECT_LE(p->x, 6.0f);
        EXPECT_GE(p->y, 0.0f);
        EXPECT_LE(p->y, 4.0f);
    }
}

} // namespace
