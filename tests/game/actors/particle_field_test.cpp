// Particle fields: depth scale and alpha from the speed, the empty speed
// range, the delay ramps, the detail gate, the initial fill and bursts.
#include "game/actors/particle_field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/ini_file.h"
#include "engine/pz_array.h"
#include "tests/game/actors/definition_log.h"
#include "tests/game/actors/effects_test_util.h"

using fxtest::EffectWorld;

namespace {

// Fields are set up by hand, or loaded from text for the key ranges, and the particles they spawn
// are read back from the global layer the field names. SetUp gives the field one particle type, a
// sheet of six 8 x 8 frames, and layer 2. Nothing is spawned by Update until the field has both a
// rectangle and a delay. The world is declared before the field, so it is built first and
// destroyed last.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        const int type =
            EffectWorld::AddParticleType("SNOW", EffectWorld::AddSheet("SNOW", 8, 8, 6));
        field.particles = new CPZIList();
        field.particles->Add(type);
        field.layers = new CPZIList();
        field.layers->Add(2);
        g_DetailLevel = 4;
    }
    EffectWorld world;
    CParticleField field;
};

// A range of one value would divide zero by zero when the speed is placed in it, so its place t is
// taken as 0. For -300 that gives the full scale of 1.0, for 0 and 100 the smallest, 0.5, and in
// all three an alpha of 127 + 128 = 255.
TEST_F(FieldTest, DepthFromSpeed) {
    struct Case {
        float xMin, xMax;
        float scaleMin, scaleMax;
        float vx; // forced by a range of one value when xMin == xMax
        float scale, alpha;
    } cases[] = {
        {-300, -300, 0.5f, 1.0f, -300, 1.0f, 255.0f}, // an empty range counts as t = 0
        {0, 0, 0.5f, 1.0f, 0, 0.5f, 255.0f},
        {100, 100, 0.5f, 1.0f, 100, 0.5f, 255.0f},
    };
    for (const Case& c : cases) {
        field.speedXMin = c.xMin;
        field.speedXMax = c.xMax;
        field.scaleMin = c.scaleMin;
        field.scaleMax = c.scaleMax;
        CParticle* p = field.SpawnParticle(100, 100);
        ASSERT_TRUE(p);
        EXPECT_FLOAT_EQ(p->vx, c.vx);
        EXPECT_FLOAT_EQ(p->scaleX, c.scale);
        EXPECT_FLOAT_EQ(p->alpha, c.alpha);
        EXPECT_TRUE(std::isfinite(p->x));
    }
    // Ranges: the place of vx in its range sets scale and alpha.
    struct Range {
        float xMin, xMax;
    } ranges[] = {{-300, -100}, {100, 300}};
    for (const Range& r : ranges) {
        field.speedXMin = r.xMin;
        field.speedXMax = r.xMax;
        field.scaleMin = 0.5f;
        field.scaleMax = 1.0f;
        for (int i = 0; i < 50; ++i) {
            CParticle* p = field.SpawnParticle(100, 100);
            ASSERT_TRUE(p);
            // Works the depth out again from the speed the particle got. For example, -200 in the
            // range -300 to -100 has t = 0.5, so scale 0.75 and alpha 191.5. The scale grows with
            // the speed in both directions, but the alpha falls with t, so the fastest rightward
            // particle is large and half transparent.
            const float t = std::fabs((p->vx - r.xMin) / (r.xMax - r.xMin));
            const float s = p->vx >= 0 ? 0.5f + 0.5f * t : 0.5f + 0.5f * (1 - t);
            EXPECT_NEAR(p->scaleX, s, 1e-4f);
            EXPECT_NEAR(p->alpha, (1 - t) * 127 + 128, 1e-3f);
            EXPECT_NEAR(p->scrollFactorY, s, 1e-4f);
            EXPECT_EQ(p->layer, 2);
            EXPECT_GE(p->frame, 0);
            EXPECT_LE(p->frame, 5);
            EXPECT_FLOAT_EQ(p->frameTime, 9999999.0f);
            if (r.xMin < 0 && p->vx < -299.0f) {
                EXPECT_GT(p->scaleX, 0.99f); // fastest leftward: largest and opaque
            }
        }
        // The second range, and the single particle after the loop, run with half the speed
        // factor. The same relation between vx, scale and alpha has to hold there.
        field.speedFactor = 0.5f;
    }
    field.speedXMin = field.speedXMax = -40;
    field.gravityFactor = 0.5f;
    field.angle = 0.25f;
    CParticle* p = field.SpawnParticle(10, 10);
    EXPECT_FLOAT_EQ(p->vy, -20.0f);
    EXPECT_EQ(p->gravity, 100);
    EXPECT_FLOAT_EQ(p->angle, 0.25f);
}

// The rate is in milliseconds of delay per second, so 1000 moves the delay by 1 s each second.
// Going up from 0.5, two frames of 0.25 s reach 1.0; ten would reach 3.0 but have to stop at the
// target of 1.5.
TEST_F(FieldTest, DelayRamps) {
    field.AddRect(0, 0, 100, 10);
    struct Case {
        int ms, rate;
        float startDelay;
        float dt;
        int frames;
        float delay;
    } cases[] = {
        {500, 0, 2.0f, 0.1f, 1, 0.5f},    // at once
        {500, 1000, 2.0f, 0.5f, 1, 1.5f}, // 1 s per second down
        {500, 1000, 2.0f, 0.5f, 3, 0.5f}, // stops exactly there
        {1500, 1000, 0.5f, 0.25f, 2, 1.0f}, {1500, 1000, 0.5f, 0.25f, 10, 1.5f},
    };
    for (const Case& c : cases) {
        // Delay and target are made equal and the change is cleared, so each row starts at rest
        // and not in the ramp of the row before.
        field.delay = field.targetDelay = c.startDelay;
        field.delayChange = 0.0f;
        field.SetDelay(c.ms, c.rate);
        EffectWorld::SetFrameTime(c.dt);
        for (int i = 0; i < c.frames; ++i)
            field.Update();
        EXPECT_NEAR(field.delay, c.delay, 1e-5f);
        // The change is zero exactly when the target has been reached, so a ramp still under way
        // must keep a rate other than zero.
        EXPECT_EQ(field.delayChange == 0.0f, std::fabs(c.delay - c.ms * 0.001f) < 1e-6f);
    }
}

TEST_F(FieldTest, BurstsFillAndDetailGate) {
    CPZList<CParticle>* layer = g_ParticleLayers[2];
    field.density = 3;
    EffectWorld::SetFrameTime(0.1f);
    field.Update();
    EXPECT_EQ(layer->count, 0); // no rectangle yet
    field.AddRect(100, 20, 200, 30);
    field.Update();
    EXPECT_EQ(layer->count, 0); // no delay: idle
    // The first update after the delay is set bursts at once. With frames of 0.1 s the next two
    // add up to 0.2 s, short of 0.25, and the third passes it, so the count goes from 3 to 6.
    field.SetDelay(250, 0);
    field.Update();
    EXPECT_EQ(layer->count, 3);
    for (CParticle* p = layer->head; p; p = p->next) {
        // Adding 4, half the sheet's size, turns the corner into the centre: the rectangle bounds
        // the centre, and a particle may stick out over its edge.
        EXPECT_GE(p->x + 4, 100.0f);
        EXPECT_LE(p->x + 4, 200.0f);
        EXPECT_GE(p->y + 4, 20.0f);
        EXPECT_LE(p->y + 4, 30.0f);
    }
    field.Update();
    field.Update();
    EXPECT_EQ(layer->count, 3);
    field.Update();
    EXPECT_EQ(layer->count, 6);
    layer->Clear(true);

    fxtest::TileLayer main; // 20 rows of 32 px: the level is 640 px high
    field.initCount = 40;
    g_ParticleFields = new CPZArray<CParticleField>();
    // The null entry has to be skipped by both the fill and the update.
    g_ParticleFields->Add(nullptr);
    g_ParticleFields->Add(&field);
    FillParticleFields();
    EXPECT_EQ(layer->count, 40);
    float lowest = 0.0f;
    for (CParticle* p = layer->head; p; p = p->next)
        lowest = std::max(lowest, p->y + 4);
    // The first fill spreads over the height of the level and not just the rectangle, which ends
    // at 30.
    EXPECT_GT(lowest, 600.0f);
    EXPECT_LE(lowest, 640.0f);
    layer->Clear(true);
    // A field asking for more detail than the game's level is neither filled nor updated; an equal
    // level is enough, as the step to 3 shows.
    field.detailLevel = 3;
    g_DetailLevel = 2;
    FillParticleFields();
    UpdateParticleFields();
    EXPECT_EQ(layer->count, 0);
    g_DetailLevel = 3;
    field.timer = 0.0f;
    UpdateParticleFields();
    EXPECT_EQ(layer->count, 3);
    // The field is a member of the fixture, so it is taken out before the array is deleted and
    // cannot be freed along with it.
    g_ParticleFields->items[1] = nullptr;
    delete g_ParticleFields;
    g_ParticleFields = nullptr;
    g_DetailLevel = 4;
}

int LoadFields(const std::string& path) {
    // Connects the shared section loader to the field code: one function opens a field for its
    // section and reports whether that worked, the other applies each key to it.
    return deftest::LoadLevelSections(
        path, [](CPZIniFile& ini, LevelSections& s) { return AddParticleField(ini, s) != nullptr; },
        ApplyFieldKey);
}

// Every number key of a field held to its row's range with one line.
TEST(FieldKeys, HeldToTheirRanges) {
    deftest::GameLog log;
    const int span = kIniSpanLimit;
    // Looks the field up at each call, because a field from one load does not survive the freeing
    // before the next.
    auto f = [] { return g_ParticleFields->items[0]; };
    // Factors are written as percentages and stored as fractions, so 50 is kept as 0.5 and read
    // back as 50. Rounding hides the float error.
    auto percent = [](float v) { return std::llround(v * 100.0); };
    // A row holds the text with a gap for the tried number, the key's name, its range and a way to
    // read the value back in the key's own unit, such as degrees for the rotation and milliseconds
    // for the delay.
    const std::vector<deftest::HeldKey> rows = {
        {"rect = {}, 0, 0, 0", "rect", -span, span, [&] { return f()->rects->items[0]->x1; }},
        {"rect = 0, 0, 0, {}", "rect", -span, span, [&] { return f()->rects->items[0]->y2; }},
        {"speed = {}, 0, 0, 0", "speed", -span, span, [&] { return std::llround(f()->speedXMin); }},
        {"speed = 0, 0, 0, {}", "speed", -span, span, [&] { return std::llround(f()->speedYMax); }},
        {"scale_factor = {}, 0", "scale_factor", -span, span,
         [&] { return percent(f()->scaleMin); }},
        {"scroll_factor = 0, {}", "scroll_factor", -span, span,
         [&] { return percent(f()->scrollFactorY); }},
        {"detail_level = {}", "detail_level", -span, span, [&] { return f()->detailLevel; }},
        {"gravity_factor = {}", "gravity_factor", -span, span,
         [&] { return percent(f()->gravityFactor); }},
        {"rotation = {}", "rotation", -span, span,
         [&] { return std::llround(f()->angle * 180.0 / M_PI); }},
        {"speed_factor = {}", "speed_factor", -span, span,
         [&] { return percent(f()->speedFactor); }},
        {"density = {}", "density", -span, span, [&] { return f()->density; }},
        {"delay = {}", "delay", -span, span, [&] { return std::llround(f()->delay * 1000.0); }},
        {"init_count = {}", "init_count", -span, span, [&] { return f()->initCount; }},
    };
    deftest::ExpectKeysHeldToTheirRanges(log, "LoadLevel", "[field = 0]\n", rows, LoadFields,
                                         FreeParticleFields);
}

} // namespace
