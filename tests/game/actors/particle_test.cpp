// Particle types and their file, AddParticle, the per-frame particle step and
// the layer update, the alpha fade and sprays.
#include "game/actors/particle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/ini_file.h"

#include "tests/game/actors/effects_test_util.h"

using fxtest::EffectWorld;
using fxtest::Fixture;

namespace {

// Checks how particle types load, how particles are added, stepped, bounced and faded, and how
// sprays fill a layer. The world object supplies the log, the layers and the global tables that
// the code under test reads. Most tests put a type into g_ParticleTypes, add a particle to one of
// g_ParticleLayers, call Update and read the particle's fields. Rows of one test share those
// globals, so each loop clears its table or layer before the next row. The spark sheet is 16 by 8
// pixels with 4 frames, and most expected positions follow from that size.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        spark = EffectWorld::AddSheet("SPARK_SHEET", 16, 8, 4);
        smoke = EffectWorld::AddSheet("SMOKE_SHEET", 32, 32, 2);
    }
    EffectWorld world;
    CPZSprite* spark = nullptr;
    CPZSprite* smoke = nullptr;
};

// One load with its expected outcome. The type count matters on failure too: a failed load keeps
// the sections it had already put in the table, including the one the error stopped in.
struct LoaderCase {
    const char* file;
    bool soundOn;
    int result;
    const char* message; // expected in the log; null: no error line
    int types;           // types in the table afterwards
};

TEST_F(ParticleTest, FileMessagesWithSoundOnAndOff) {
    // The missing sound row appears twice because sound names are only checked while sound is on:
    // the same file fails with sound on and loads without an error line with it off.
    const LoaderCase cases[] = {
        {"particles_good.txt", false, 0, nullptr, 2},
        {"particles_good.txt", true, 0, nullptr, 2},
        {"particles_dup.txt", false, PZ_FAIL,
         "LoadParticleTypes: [Particle = spark] already defined at line 3", 1},
        {"particles_sprite_twice.txt", false, PZ_FAIL,
         "LoadParticleTypes: Sprite is alrerady defined for this [particle = n] at line 3", 1},
        {"particles_bad_sprite.txt", false, PZ_FAIL,
         "LoadParticleTypes: Unable to set sprite = NOPE (sprite not defined?) at line 2", 1},
        {"particles_expl_twice.txt", false, PZ_FAIL,
         "LoadParticleTypes: Key explosion already defined for [particle = SPARK] at line 4", 1},
        {"particles_bad_sound.txt", true, PZ_FAIL,
         "! Unable to set undefined sound_impact = MISSING !", 1},
        {"particles_bad_sound.txt", false, 0, nullptr, 1},
        {"particles_rotate_count.txt", false, PZ_FAIL,
         "LoadParticleTypes: Wrong param count in key 'rotate' (3 <> 2) at line 3", 1},
        {"particles_no_sprite.txt", false, PZ_FAIL,
         "LoadParticleTypes: [Particle = BARE] without sprite key in file", 2},
        {"no_such_file.txt", false, PZ_FAIL, "LoadParticleTypes: Unable to open file", 0},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.soundOn ? " sound on" : " sound off"));
        // Lives for one row only, so a row with sound off really runs without the object that the
        // row before it may have made.
        std::unique_ptr<fxtest::NullSound> sound;
        if (c.soundOn) {
            sound.reset(new fxtest::NullSound({"SND_BOUNCE"}));
            ASSERT_TRUE(sound->ok());
        }
        // The log lives as long as the fixture and keeps counting over the rows, so the check
        // needs the difference and not the total.
        const int errors = GetLogErrorCount();
        EXPECT_EQ(LoadParticleTypes(Fixture(c.file).c_str()), c.result);
        EXPECT_EQ(GetLogErrorCount() - errors, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(world.log.Has(c.message)) << world.log.Text();
        }
        // A file that can't be opened may leave no table at all, which counts as 0 types here.
        EXPECT_EQ(g_ParticleTypes ? g_ParticleTypes->count : 0, c.types);
        if (c.result == 0 && std::string(c.file) == "particles_good.txt") {
            const CParticleType* t = g_ParticleTypes->items[0];
            EXPECT_EQ(t->sprite, spark);
            EXPECT_FLOAT_EQ(t->rotateMin, 1.0f);
            EXPECT_FLOAT_EQ(t->rotateMax, 2.5f);
            EXPECT_EQ(t->impactMode, 1);
            ASSERT_TRUE(t->explosionName);
            EXPECT_STREQ(t->explosionName->text, "EXPL_SMALL");
            // The loader stores the explosion's name only; its index is still -1 after a
            // successful load.
            EXPECT_EQ(t->explosion, -1);
            if (c.soundOn) {
                ASSERT_TRUE(t->impactSounds);
                // Stops the test on a wrong count, since the next two lines index the list.
                ASSERT_EQ(t->impactSounds->count, 2);
                EXPECT_EQ(t->impactSounds->data[0], FindSound("SND_BOUNCE"));
                // The second entry is kept as -1 and the load still succeeds, so code that walks
                // this list has to expect entries without a sound.
                EXPECT_EQ(t->impactSounds->data[1], -1);
            } else {
                EXPECT_FALSE(t->impactSounds);
            }
            EXPECT_EQ(FindParticleType("SMOKE"), 1);
            EXPECT_EQ(FindParticleType("fog"), -1);
        }
        // Without this the next row would load into a table that already holds SPARK, and its type
        // count would be wrong.
        EffectWorld::FreeTable(g_ParticleTypes);
    }
    // With the table freed, a look-up has to answer -1 even for a name that was just loaded.
    EXPECT_EQ(FindParticleType("SPARK"), -1);
}

// The particle type's number keys held to their rows' ranges with one line.
TEST_F(ParticleTest, KeysHeldToTheirRanges) {
    const int span = kIniSpanLimit;
    // Fetches the first type anew on each call, because the helper loads and frees the table again
    // and again and a kept pointer would dangle.
    auto t = [] { return g_ParticleTypes->items[0]; };
    const std::vector<deftest::HeldKey> rows = {
        {"rotate = {}, 0", "rotate", -span, span,
         [&] { return std::llround(t()->rotateMin * 100.0); }},
        {"impact_mode = {}", "impact_mode", -span, span, [&] { return t()->impactMode; }},
    };
    deftest::ExpectKeysHeldToTheirRanges(
        world.log, "LoadParticleTypes", "[Particle = P]\nsprite = SPARK_SHEET\n", rows,
        [](const std::string& path) { return LoadParticleTypes(path.c_str()); },
        [] { EffectWorld::FreeTable(g_ParticleTypes); });
}

TEST_F(ParticleTest, AddParticleCentresChecksAndCaps) {
    const int type = EffectWorld::AddParticleType("SPARK", spark);
    // The given point is the centre, while x and y hold the top left corner. At scale 1.5 the 16
    // by 8 sprite is 24 by 12, so the corner lands at 88, 44.
    CParticle* p = AddParticle(2, type, 100.0f, 50.0f, 3.0f, -4.0f, 1.5f, 0.0f, true);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->layer, 2);
    EXPECT_EQ(p->layerList, g_ParticleLayers[2]);
    EXPECT_FLOAT_EQ(p->scaleY, 1.5f);   // y scale 0 takes the x scale
    EXPECT_FLOAT_EQ(p->x, 100.0f - 12); // (int)(16 * 1.5) / 2
    EXPECT_FLOAT_EQ(p->y, 50.0f - 6);   // (int)(8 * 1.5) / 2
    EXPECT_EQ(p->loops, 0);
    EXPECT_EQ(p->bottomLimit, 600);

    // The scaled size is cut to a whole number before it is halved, and the half is cut again.
    // Plain float maths would give 7.2 and 2.8 here instead of 7 and 2.
    CParticle* odd = AddParticle(2, type, 10.0f, 10.0f, 0, 0, 0.9f, 0.7f, true);
    ASSERT_TRUE(odd);
    EXPECT_FLOAT_EQ(odd->x, 10.0f - 7); // (int)14.4 = 14, / 2
    EXPECT_FLOAT_EQ(odd->y, 10.0f - 2); // (int)5.6 = 5, / 2 toward zero

    const int errors = GetLogErrorCount();
    // A layer index outside the list returns null without a log line, while an undefined type
    // returns null and logs an error.
    EXPECT_FALSE(AddParticle(5, type, 0, 0, 0, 0, 1, 1, true));
    EXPECT_FALSE(AddParticle(-1, type, 0, 0, 0, 0, 1, 1, true));
    EXPECT_EQ(GetLogErrorCount(), errors);
    EXPECT_FALSE(AddParticle(0, 7, 0, 0, 0, 0, 1, 1, true));
    EXPECT_TRUE(world.log.Has("! Unable to add particle of type #7 (type is not defined) !"));

    // With a cap of 3, the fourth add finds the layer full and sets the state of the oldest
    // particle, at the head, to 0. That particle stays linked, so the count reads 4 for now.
    g_ParticleLayerCap = 3;
    CPZList<CParticle>* layer = g_ParticleLayers[0];
    CParticle* first = AddParticle(0, type, 0, 0, 0, 0, 1, 1, true);
    AddParticle(0, type, 0, 0, 0, 0, 1, 1, true);
    AddParticle(0, type, 0, 0, 0, 0, 1, 1, true);
    EXPECT_NE(first->state, 0);
    CParticle* front = AddParticle(0, type, 0, 0, 0, 0, 1, 1, true);
    EXPECT_EQ(layer->count, 4);
    EXPECT_EQ(first->state, 0);
    EXPECT_EQ(layer->tail, front);
    // The last argument picks the end of the list: true appends at the tail, false inserts at the
    // head. The layer then holds five particles, and the update unlinks the disabled one, which
    // leaves 4.
    CParticle* back = AddParticle(0, type, 0, 0, 0, 0, 1, 1, false);
    EXPECT_EQ(layer->head, back);
    UpdateParticleLayer(layer);
    EXPECT_EQ(layer->count, 4); // only the disabled head went
}

// One rule of the particle step. The setup changes a fresh particle, frames is the most updates it
// gets, and check may be null when only life or death matters.
struct StepCase {
    const char* name;
    std::function<void(CParticle*)> setup;
    int frames;
    bool dead;
    std::function<void(const CParticle*)> check;
};

TEST_F(ParticleTest, UpdateRules) {
    const int type = EffectWorld::AddParticleType("SPARK", spark);
    // A frame time of 10 keeps the animation from ending a particle during the few 0.02 s steps of
    // a row. The last row sets its own short frame time to get that ending.
    spark->frameTimeMin = spark->frameTimeMax = 10.0f;
    const StepCase cases[] = {
        {"alpha holds in the first frame, fades in the second",
         [](CParticle* p) { p->alphaFall = 100.0f; }, 1, false,
         [](const CParticle* p) {
             // The first step only uses up the hold. The second takes off 100 * 0.02 = 2, which
             // gives 253, and the top byte of the colour has to follow alpha.
             EXPECT_FLOAT_EQ(p->alpha, 255.0f);
             EXPECT_EQ(p->colour >> 24, 255u);
         }},
        {"fade on the second frame", [](CParticle* p) { p->alphaFall = 100.0f; }, 2, false,
         [](const CParticle* p) {
             EXPECT_FLOAT_EQ(p->alpha, 253.0f);
             EXPECT_EQ(p->colour >> 24, 253u);
         }},
        {"faded out",
         [](CParticle* p) {
             p->alpha = 1.0f;
             // A negative hold lets the fade start in the very first step: 1 - 100 * 0.02 is below
             // zero, so the particle dies.
             p->alphaHold = -1.0f;
             p->alphaFall = 100.0f;
         },
         1, true, nullptr},
        {"shrinks to nothing",
         [](CParticle* p) {
             // One step adds -10 * 0.02 = -0.2 to the scale of 0.1, which takes it below zero and
             // ends the particle.
             p->scaleX = 0.1f;
             p->SetScaleChange(-10.0f, -666.0f);
         },
         1, true, nullptr},
        {"grows about its centre",
         [](CParticle* p) {
             p->x = 100;
             p->y = 100;
             p->gravity = 0;
             p->SetScaleChange(5.0f, 2.5f);
         },
         1, false,
         [](const CParticle* p) {
             // The scales grow by 5 * 0.02 = 0.1 and 2.5 * 0.02 = 0.05. The corner moves back by
             // half of the added size, 0.8 and 0.2 pixels, so the centre stays at 108, 104.
             EXPECT_FLOAT_EQ(p->scaleX, 1.1f);
             EXPECT_FLOAT_EQ(p->scaleY, 1.05f);
             EXPECT_FLOAT_EQ(p->x, 100.0f - 0.1f * 8);
             EXPECT_FLOAT_EQ(p->y, 100.0f - 0.05f * 4);
         }},
        {"rotation speed turns it", [](CParticle* p) { p->rotationSpeed = 2.0f; }, 1, false,
         [](const CParticle* p) { EXPECT_FLOAT_EQ(p->angle, 0.04f); }},
        {"right edge moving right",
         [](CParticle* p) {
             // Being past a side edge isn't enough: the particle must also be moving outward. The
             // next row has the same position with no speed and survives.
             p->x = 800;
             p->vx = 1;
             p->gravity = 0;
         },
         1, true, nullptr},
        {"right edge standing",
         [](CParticle* p) {
             p->x = 800;
             p->vx = 0;
             p->gravity = 0;
         },
         1, false, nullptr},
        {"below the bottom",
         [](CParticle* p) {
             // The bottom differs from the sides: one pixel past the limit of 600 ends the
             // particle even when it stands still.
             p->y = 601;
             p->vy = 0;
             p->gravity = 0;
         },
         1, true, nullptr},
        {"left edge moving left",
         [](CParticle* p) {
             // The sprite is 16 wide, so at -17 it is fully off the left side, just as -9 is fully
             // above the top for a height of 8.
             p->x = -17;
             p->vx = -1;
             p->gravity = 0;
         },
         1, true, nullptr},
        {"above the top rising without gravity",
         [](CParticle* p) {
             p->y = -9;
             p->vy = -100;
             p->gravity = 0;
         },
         1, true, nullptr},
        {"above the top rising with gravity",
         [](CParticle* p) {
             // Same place and speed as the row before, but gravity can bring this particle back
             // into view, so it has to live on.
             p->y = -9;
             p->vy = -100;
             p->gravity = 50;
         },
         1, false, nullptr},
        {"scrolls with its factors",
         [](CParticle* p) {
             p->x = 300;
             p->y = 300;
             p->gravity = 0;
             p->scrollFactorX = 0.5f;
             p->scrollFactorY = 2.0f;
         },
         1, false,
         [](const CParticle* p) {
             // The level scrolls by 10 and 2 in this row: 300 - 10 * 0.5 = 295 and 300 - 2 * 2 =
             // 296.
             EXPECT_FLOAT_EQ(p->x, 295.0f);
             EXPECT_FLOAT_EQ(p->y, 296.0f);
         }},
        {"animation played once ends it", [](CParticle* p) { p->SetFrameTime(0.001f); }, 4, true,
         nullptr},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Scrolling is switched on by the row's name, so renaming that row means changing this
        // string as well.
        g_ScrollDeltaX = std::string(c.name) == "scrolls with its factors" ? 10.0f : 0.0f;
        g_ScrollDeltaY = g_ScrollDeltaX * 0.2f;
        CParticle* p = AddParticle(1, type, 300, 300, 0, 0, 1, 1, true);
        ASSERT_TRUE(p);
        c.setup(p);
        int dead = 0;
        // Stops at the first nonzero result, so a row with several frames may die early and is not
        // updated after its death.
        for (int i = 0; i < c.frames && !dead; ++i)
            dead = p->Update();
        EXPECT_EQ(dead != 0, c.dead);
        EXPECT_EQ(p->state == 0, c.dead);
        if (c.check)
            c.check(p);
        // Deletes the particle, so p must not be used past this point.
        g_ParticleLayers[1]->Clear(true);
    }
    g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;
}

TEST_F(ParticleTest, BounceAndExplodeThresholds) {
    fxtest::TileLayer ground;
    for (int c = 0; c < 20; ++c)
        ground.Place(1, c, 10); // top of the ground at y 320, hit edge 4 px lower
    ground.Frame();
    ASSERT_TRUE(g_ExplosionTypes == nullptr);
    g_ExplosionTypes = new CPZArray<CExplosionType>();
    CExplosionType* boom = new CExplosionType();
    g_ExplosionTypes->Add(boom);
    boom->AddGroup()->particles = new CPZIList();
    const int burst = EffectWorld::AddParticleType("BURST", smoke);
    boom->groups->items[0]->particles->Add(burst);
    // Gives three burst particles per explosion. The exploded particle is still linked right after
    // its update, so the layer count below is 1 + 3 = 4.
    boom->groups->items[0]->density = -3;
    const int type = EffectWorld::AddParticleType("BALL", spark, 1);
    g_ParticleTypes->items[type]->explosion = 0;

    // The rows bracket two limits. Without an emitter, 100 and -50 explode while 120 bounces. With
    // one, a bounce at 300 keeps the emitter and a bounce at 150 loses it.
    struct Case {
        float vy;
        bool emitter;
        bool exploded;
        bool keepsEmitter;
    } cases[] = {
        {100.0f, false, true, false}, {-50.0f, false, true, false},  {300.0f, true, false, true},
        {150.0f, true, false, false}, {120.0f, false, false, false},
    };
    g_EmitorTypes = new CPZArray<CEmitorType>();
    g_EmitorTypes->Add(new CEmitorType());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vy);
        // Centred at 322 with a height of 8, the particle spans y 318 to 326 and so already
        // overlaps the hit edge at 324.
        CParticle* p = AddParticle(1, type, 100, 322, 0, c.vy, 1, 1, true);
        ASSERT_TRUE(p);
        p->gravity = 0;
        // So short a step moves even the fastest particle only 0.3 pixels, so the hit depends on
        // the start position and vy reaches the limits unchanged.
        EffectWorld::SetFrameTime(0.001f);
        if (c.emitter) {
            ASSERT_TRUE(p->AttachEmitter(0));
        }
        const int dead = p->Update();
        EXPECT_EQ(dead != 0, c.exploded);
        EXPECT_EQ(g_ParticleLayers[1]->count, c.exploded ? 4 : 1); // the burst joins its layer
        if (!c.exploded) {
            EXPECT_FLOAT_EQ(p->y, 320.0f - 8 + 4); // bottom on the hit rectangle's top edge
            // The bounce turns the speed round and keeps 30 to 40 percent of it: a fall at 300 has
            // to come back between -120 and -90.
            EXPECT_LE(p->vy, -0.3f * c.vy + 0.001f);
            EXPECT_GE(p->vy, -0.4f * c.vy - 0.001f);
            EXPECT_EQ(p->emitor != nullptr, c.keepsEmitter);
        }
        g_ParticleLayers[1]->Clear(true);
    }
    EffectWorld::FreeTable(g_EmitorTypes);
}

TEST_F(ParticleTest, AlphaFadeMatchesTheAnimation) {
    const int type = EffectWorld::AddParticleType("SPARK", spark);
    CParticle* p = AddParticle(0, type, 0, 0, 0, 0, 1, 1, true);
    ASSERT_TRUE(p);
    // The rate spreads 255 over the time left after the hold: frames * frameTime * (loops + 1) -
    // hold. The second row has 4 * 0.1 * 2 - 0.2 = 0.6. With no frames there is no length to
    // divide by, and the rate is 100.
    struct Case {
        int frames;
        float frameTime;
        int loops;
        float hold;
        float fall;
    } cases[] = {
        {4, 0.1f, 0, 0.0f, 255.0f / 0.4f},
        {4, 0.1f, 1, 0.2f, 255.0f / 0.6f},
        {4, 0.1f, 0, 0.5f, 0.0f}, // the hold outlasts the animation: no fade
        {0, 0.1f, 0, 0.0f, 100.0f},
    };
    for (const Case& c : cases) {
        spark->frameCount = c.frames;
        p->frameTime = c.frameTime;
        p->loops = c.loops;
        p->alphaHold = c.hold;
        p->InitAlphaFade();
        EXPECT_NEAR(p->alphaFall, c.fall, 0.01f);
    }
    // The test changed the sheet itself, not the particle, so the frame count is put back.
    spark->frameCount = 4;
}

TEST_F(ParticleTest, SprayCountsAndGuards) {
    const int a = EffectWorld::AddParticleType("A", spark);
    const int b = EffectWorld::AddParticleType("B", smoke);
    CPZIList types;
    types.Add(a);
    types.Add(b);
    CPZIList listed;
    // A leading -1 switches to one particle per listed type, in list order. The three entries
    // after it make three particles, whatever count is passed.
    for (int v : {-1, b, b, a})
        listed.Add(v);
    // Count -1 derives the number from the rectangle's area, and 24 is the ceiling both for that
    // and for a given count. A null list makes nothing.
    struct Case {
        int rect[4];
        int count;
        const CPZIList* list;
        int made;
    } cases[] = {
        {{0, 0, 100, 100}, 5, &types, 5},     {{0, 0, 100, 100}, 40, &types, 24},
        {{0, 0, 100, 100}, -1, &types, 18}, // 10000 * 0.0016 + 2
        {{0, 0, 1000, 1000}, -1, &types, 24}, {{0, 0, 100, 100}, 9, &listed, 3},
        {{50, 50, 50, 80}, 6, &types, 6}, // zero width
        {{0, 0, 100, 100}, 5, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        SprayParticles(c.rect, 0, c.count, c.list);
        CPZList<CParticle>* layer = g_ParticleLayers[1];
        EXPECT_EQ(layer->count, c.made);
        int index = 0;
        for (CParticle* p = layer->head; p; p = p->next, ++index) {
            // The zero width rectangle is the reason for this check: a spread worked out relative
            // to the width must not become infinite or NaN.
            EXPECT_TRUE(std::isfinite(p->vx));
            EXPECT_TRUE(std::isfinite(p->vy));
            EXPECT_LE(p->vy, 250.0f - 100.0f);
            EXPECT_EQ(p->loops, 16);
            EXPECT_FLOAT_EQ(p->alphaHold, 1.0f);
            EXPECT_EQ(p->gravity, 200);
            EXPECT_GE(p->scaleX, 0.65f);
            EXPECT_LE(p->scaleX, 1.18f);
            if (c.list == &listed) {
                // The offset of 1 skips the leading -1, which is a marker and not a type.
                EXPECT_EQ(p->type, g_ParticleTypes->items[listed.data[index + 1]]);
            }
            if (c.rect[0] == c.rect[2]) {
                EXPECT_LE(std::fabs(p->vx), 50.0f);
            }
        }
        layer->Clear(true);
    }
}

TEST_F(ParticleTest, SprayEmittersFollowTheLevel) {
    const int a = EffectWorld::AddParticleType("A", spark);
    g_EmitorTypes = new CPZArray<CEmitorType>();
    g_EmitorTypes->Add(new CEmitorType());
    g_EmitorTypes->Add(new CEmitorType());
    CPZIList types;
    types.Add(a);
    const int rect[4] = {0, 0, 50, 50};
    // Level 2 attaches no emitters, level 3 brings in the first emitter type and level 4 the
    // second as well.
    struct Case {
        int level;
        bool first, second;
    } cases[] = {{2, false, false}, {3, true, false}, {4, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Asks for the full 24 particles to give each emitter type many chances to appear, since
        // particles without an emitter are allowed.
        SprayParticles(rect, c.level, 24, &types);
        bool sawFirst = false, sawSecond = false;
        for (CParticle* p = g_ParticleLayers[1]->head; p; p = p->next) {
            if (!p->emitor)
                continue;
            if (p->emitor->type == g_EmitorTypes->items[0]) {
                sawFirst = true;
                EXPECT_EQ(p->emitor->w, 6);
                // The offset is minus half the width, which centres the emitter area on its
                // origin. The second type does the same with its height.
                EXPECT_EQ(p->emitor->x, -3);
            } else {
                sawSecond = true;
                EXPECT_EQ(p->emitor->h, 4);
                EXPECT_EQ(p->emitor->y, -2);
            }
        }
        EXPECT_EQ(sawFirst, c.first);
        EXPECT_EQ(sawSecond, c.second);
        g_ParticleLayers[1]->Clear(true);
    }
    EffectWorld::FreeTable(g_EmitorTypes);
}

} // namespace
