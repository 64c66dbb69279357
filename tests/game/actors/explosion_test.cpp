// Explosion types and their file, and the spawn: the trigger, group counts
// by density, positions and outward speeds, layers, particle set-up, the
// attached emitters and the blood rule.
#include "game/actors/explosion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ini_file.h"

#include "tests/game/actors/effects_test_util.h"
#include "tests/support/tile_service_doubles.h"

using fxtest::EffectWorld;
using fxtest::Fixture;

namespace {

// Fixture for loading explosion files and for spawning. The spawn tests follow one pattern:
// OneGroup() makes a type at index 0, the test changes its fields, CreateExplosion() spawns around
// owner, and Count() or a walk through g_ParticleLayers reads the result. ClearLayers() has to
// follow before the next count, as particles pile up in the global layers.
class ExplosionTest : public ::testing::Test {
protected:
    void SetUp() override {
        vtxtest::RecordTriggerRuns();
        // The sheet's size matters below. A SPARK particle is 8 x 8, so its centre lies at x + 4.
        EffectWorld::AddParticleType("SPARK", EffectWorld::AddSheet("SPARK_SHEET", 8, 8, 4));
        EffectWorld::AddParticleType("SMOKE", EffectWorld::AddSheet("SMOKE_SHEET", 16, 16, 4));
        // TRAIL is emitter type 0. Its layer 4 differs from the layers the tests ask for, so it
        // shows when the type's own layer was used.
        g_EmitorTypes = new CPZArray<CEmitorType>();
        CEmitorType* trail = new CEmitorType();
        lstrcpyn(trail->name, "TRAIL", sizeof trail->name);
        trail->layer = 4;
        g_EmitorTypes->Add(trail);
        owner.reset(new CPZSpriteObject(EffectWorld::AddSheet("OWNER", 64, 64)));
        owner->x = 300;
        owner->y = 200; // hot spot at (332, 232)
    }
    void TearDown() override { vtxtest::RecordTriggerRuns(); }

    // A type of one group of SPARK particles, index 0 of a fresh table.
    CExplosionGroup* OneGroup(CExplosionType** type = nullptr) {
        // The old table is freed on each call, so the new type is always index 0. Pointers to
        // types and groups from an earlier call are dead after this.
        EffectWorld::FreeTable(g_ExplosionTypes);
        g_ExplosionTypes = new CPZArray<CExplosionType>();
        CExplosionType* t = new CExplosionType();
        g_ExplosionTypes->Add(t);
        CExplosionGroup* g = t->AddGroup();
        // A group without particle types spawns nothing, so one is needed before any particles can
        // be counted.
        AddParticleTypeToList(&g->particles, "SPARK");
        if (type)
            *type = t;
        return g;
    }
    // Adds up the particles of every layer, so one that lands on an unexpected layer is still
    // counted.
    int Count() const {
        int n = 0;
        for (auto* layer : g_ParticleLayers)
            n += layer->count;
        return n;
    }
    void ClearLayers() {
        for (auto* layer : g_ParticleLayers)
            layer->Clear(true);
    }

    // Declared before owner on purpose: members are destroyed in reverse order, so the owner goes
    // while the world that supplied its sheet still exists.
    EffectWorld world;
    std::unique_ptr<CPZSpriteObject> owner;
};

// Each file is loaded with the sound setting that matters for it. With sound off the sound keys
// are not looked up, so explosions_bad_sound.txt loads, while with sound on it fails.
TEST_F(ExplosionTest, FileMessagesWithSoundOnAndOff) {
    struct Case {
        const char* file;
        bool soundOn;
        int result;
        const char* message;
        // Types left in the table afterwards. Unlike the enemy loader, this one keeps the types
        // read before the error, including the one in which it happened: a bad particle in the
        // first record leaves 1.
        int types;
    } cases[] = {
        {"explosions_good.txt", false, 0, nullptr, 2},
        {"explosions_good.txt", true, 0, nullptr, 2},
        {"explosions_dup.txt", false, PZ_FAIL,
         "LoadExplosions: [Explosion = a] already defined at line 2", 1},
        {"explosions_local_sound_bad.txt", true, PZ_FAIL,
         "LoadExplosions: Unable to load local sound.GONE at line 1", 0},
        {"explosions_local_sound_bad.txt", false, 0, nullptr, 0},
        {"explosions_trigger_twice.txt", false, PZ_FAIL,
         "LoadExplosions: Parameter trigger already defined for [explosion = A] at line 3", 1},
        {"explosions_bad_particle.txt", false, PZ_FAIL,
         "LoadExplosions: Unable to set 'particle = FOG' - undefined [Particle] at line 3", 1},
        {"explosions_bad_emitor.txt", false, PZ_FAIL,
         "LoadExplosions: Unable to set 'emitor = NOPE' - undefined [Emitor] at line 3", 1},
        {"explosions_bad_sound.txt", true, PZ_FAIL,
         "! Unable to set sound = NOPE for [explosion = A] !", 1},
        {"explosions_bad_sound.txt", false, 0, nullptr, 1},
        {"explosions_color_count.txt", false, PZ_FAIL,
         "LoadExplosions: Wrong param count in key 'color' (3 <> 4) at line 3", 1},
        {"no_such_file.txt", false, PZ_FAIL, "LoadExplosions: Unable to open file", 0},
    };
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0); // local sounds name files from the source tree
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.soundOn ? " sound on" : " sound off"));
        // Lives for one pass of the loop, so the sound of one case is gone before the next begins.
        std::unique_ptr<fxtest::NullSound> sound;
        if (c.soundOn) {
            sound.reset(new fxtest::NullSound({"SND_A"}));
            ASSERT_TRUE(sound->ok());
        }
        // The log grows over all cases, and a message could still be there from an earlier one.
        // The count taken here shows that this load added a line.
        const int errors = GetLogErrorCount();
        EXPECT_EQ(LoadExplosions(Fixture(c.file).c_str()), c.result);
        if (c.message) {
            EXPECT_GE(GetLogErrorCount() - errors, 1);
            EXPECT_TRUE(world.log.Has(c.message)) << world.log.Text();
        } else {
            EXPECT_EQ(GetLogErrorCount(), errors) << world.log.Text();
        }
        // The table stays null when no record was read, which counts as no types.
        EXPECT_EQ(g_ExplosionTypes ? g_ExplosionTypes->count : 0, c.types);
        if (c.result == 0 && std::string(c.file) == "explosions_good.txt") {
            const CExplosionType* t = g_ExplosionTypes->items[0];
            if (c.soundOn) {
                ASSERT_TRUE(t->sounds);
                ASSERT_EQ(t->sounds->count, 2);
                EXPECT_EQ(t->sounds->data[0], FindSound("SND_A"));
                EXPECT_EQ(t->sounds->data[1], FindSound("BLIP"));
                // Keeps the comparison above honest: if BLIP had not been loaded, both sides could
                // be the same "not found" value.
                EXPECT_GE(FindSound("BLIP"), 0);
            } else {
                EXPECT_FALSE(t->sounds);
            }
        }
        // Several cases load the same file, and its names would be duplicates if the table were
        // kept.
        EffectWorld::FreeTable(g_ExplosionTypes);
    }
    ASSERT_EQ(chdir(here), 0);
}

// A key with no record to belong to costs a log line but does not stop the load, which still
// returns 0.
TEST_F(ExplosionTest, KeysBeforeTheFirstRecordAreLineErrors) {
    const int errors = GetLogErrorCount();
    EXPECT_EQ(LoadExplosions(Fixture("explosions_before_header.txt").c_str()), 0);
    EXPECT_EQ(GetLogErrorCount() - errors, 2);
    EXPECT_TRUE(world.log.Has(
        "LoadExplosions: Key 'alpha_source' outside of an [Explosion] record ignored at line 1"));
    EXPECT_TRUE(world.log.Has(
        "LoadExplosions: Key 'group' outside of an [Explosion] record ignored at line 2"));
    ASSERT_TRUE(g_ExplosionTypes);
    // The value 0 shows that the key before the header was dropped and not saved up for the first
    // type. Null groups show the same for the group line.
    EXPECT_EQ(g_ExplosionTypes->items[0]->alphaSource, 0);
    EXPECT_FALSE(g_ExplosionTypes->items[0]->groups);
}

TEST_F(ExplosionTest, FileValues) {
    ASSERT_EQ(LoadExplosions(Fixture("explosions_good.txt").c_str()), 0);
    const CExplosionType* t = g_ExplosionTypes->items[0];
    EXPECT_STREQ(t->name, "EXPL_BIG");
    ASSERT_TRUE(t->triggerName);
    EXPECT_STREQ(t->triggerName->text, "BOOM");
    // Loading keeps the trigger's name and leaves its index at -1.
    EXPECT_EQ(t->trigger, -1);
    EXPECT_EQ(t->triggerX, 5);
    EXPECT_EQ(t->triggerY, -6);
    EXPECT_EQ(t->alphaSource, 1);
    EXPECT_EQ(t->blood, 1);
    EXPECT_EQ(t->shareRotation, 1);
    ASSERT_TRUE(t->groups);
    ASSERT_EQ(t->groups->count, 2);
    const CExplosionGroup* g = t->groups->items[0];
    ASSERT_TRUE(g->particles);
    EXPECT_EQ(g->particles->count, 2);
    EXPECT_EQ(g->emitor, 0);
    EXPECT_FLOAT_EQ(g->animDelayMin, 0.03f);
    EXPECT_FLOAT_EQ(g->scrollFactorY, 1.5f);
    // A negative density is a plain count, here five particles; a positive one is a spacing.
    // DensityAndOwnerScale shows both.
    EXPECT_EQ(g->density, -5);
    EXPECT_EQ(g->gravity, 120);
    EXPECT_EQ(g->loopCount, 2);
    EXPECT_EQ(g->alphaChange, 77);
    EXPECT_FLOAT_EQ(g->alphaDelay, 0.4f);
    EXPECT_EQ(g->baseSpeedX, 10);
    EXPECT_EQ(g->baseSpeedY, -20);
    // One byte for each number, alpha in the highest: 260 - 256 = 4 gives the leading 0x04.
    EXPECT_EQ(g->color, 0x04030201u); // alpha 260 modulo 256
    EXPECT_EQ(g->emitorX2, 4);
    EXPECT_EQ(g->emitorY1, -3);
    EXPECT_EQ(g->emitorLayer, 2);
    EXPECT_EQ(g->offsetX1, -10);
    EXPECT_EQ(g->offsetY2, 13);
    // Degrees in the file, radians here: 90 degrees is 1.5708 and a full turn 6.2832.
    EXPECT_NEAR(g->angle, 1.5707964f, 1e-5f);
    EXPECT_NEAR(g->rotationMax, 6.2831855f, 1e-5f);
    EXPECT_FLOAT_EQ(g->scaleXMin, 0.5f);
    EXPECT_FLOAT_EQ(g->scaleYMin, 0.6f);
    EXPECT_FLOAT_EQ(g->scaleXMax, 1.5f);
    EXPECT_FLOAT_EQ(g->scaleChangeYMin, 0.2f);
    EXPECT_FLOAT_EQ(g->scaleChangeXMax, 0.3f);
    EXPECT_EQ(g->speedYMin, 60);
    EXPECT_EQ(g->speedXMax, 150);
    EXPECT_EQ(g->layer, 3);
    EXPECT_EQ(t->groups->items[1]->density, 8);
    const CExplosionType* small = g_ExplosionTypes->items[1];
    ASSERT_EQ(small->groups->count, 1);
    EXPECT_EQ(small->groups->items[0]->layer, -1); // group keys before the first group are ignored
    EXPECT_EQ(FindExplosionType("SMALL"), 1);
}

// A positive density divides the square root of the area and adds one. The owner is 64 x 64, so
// density 8 gives 64 / 8 + 1 = 9 and density 3 gives 21 + 1 = 22, the fraction dropped. At half
// scale the side is 32 and density 8 gives 5. Density -5 makes exactly 5, and 0 makes a single
// particle.
TEST_F(ExplosionTest, DensityAndOwnerScale) {
    struct Case {
        int density;
        float scale;
        const int* rect;
        int made;
    } cases[] = {
        {8, 1.0f, nullptr, 9}, {-5, 1.0f, nullptr, 5}, {0, 1.0f, nullptr, 1},
        {8, 0.5f, nullptr, 5}, {3, 1.0f, nullptr, 22},
    };
    static const int flat[4] = {-10, 0, 10, 0}; // zero height counts as one pixel
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        OneGroup()->density = c.density;
        owner->scaleX = owner->scaleY = c.scale;
        EXPECT_EQ(CreateExplosion(owner.get(), c.rect, 0, 1), g_ExplosionTypes->items[0]);
        EXPECT_EQ(Count(), c.made);
        ClearLayers();
    }
    // Back to full size, then a rectangle in place of the owner's box: 20 x 1 pixels, root 4.47,
    // divided by 2 and cut to 2, plus one makes 3.
    owner->scaleX = owner->scaleY = 1.0f;
    OneGroup()->density = 2;
    CreateExplosion(owner.get(), flat, 0, 1);
    EXPECT_EQ(Count(), static_cast<int>(std::sqrt(20.0f) / 2) + 1);
    ClearLayers();
    // An index below zero or past the table returns null and spawns nothing.
    EXPECT_FALSE(CreateExplosion(owner.get(), nullptr, -1, 1));
    EXPECT_FALSE(CreateExplosion(owner.get(), nullptr, 5, 1));
    EXPECT_EQ(Count(), 0);
}

// The speed is scaled by how far out the particle starts, as a share of half the owner's size.
// With 32 as the half size, an offset of 16 is one half, so the range 50 to 150 becomes 25 to 75.
// The sign follows the side: -16 gives -75 to -25.
TEST_F(ExplosionTest, OutwardSpeeds) {
    struct Case {
        const char* name;
        int offsetX, offsetY; // fixed spawn point relative to the centre
        int shareRotation;
        float vxLo, vxHi, vyLo, vyHi;
    } cases[] = {
        {"right edge flies right", 32, 0, 0, 50, 150, 0, 0},
        {"left edge flies left", -32, 0, 0, -150, -50, 0, 0},
        {"bottom edge flies down", 0, 32, 0, 0, 0, 50, 150},
        {"centre keeps the base speed", 0, 0, 0, 0, 0, 0, 0},
        {"half way out", 16, -16, 0, 25, 75, -75, -25},
        {"shared rotation at angle 0 drops vy", 32, 32, 1, 50, 150, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CExplosionType* t = nullptr;
        CExplosionGroup* g = OneGroup(&t);
        // Negative, so exactly ten particles are made whatever the size of the owner.
        g->density = -10;
        g->speedXMin = g->speedYMin = 50;
        g->speedXMax = g->speedYMax = 150;
        // Equal ends leave no random spread, so the spawn point is fixed and the speed range can
        // be worked out.
        g->offsetX1 = g->offsetX2 = c.offsetX;
        g->offsetY1 = g->offsetY2 = c.offsetY;
        t->shareRotation = c.shareRotation;
        CreateExplosion(owner.get(), nullptr, 0, 1);
        ASSERT_EQ(Count(), 10);
        // The last argument of CreateExplosion() was 1, and the group names no layer, so the
        // particles are in layer 1.
        for (CParticle* p = g_ParticleLayers[1]->head; p; p = p->next) {
            // The speeds are random within the range; the small margin covers float rounding at
            // its ends.
            EXPECT_GE(p->vx, c.vxLo - 1e-3f);
            EXPECT_LE(p->vx, c.vxHi + 1e-3f);
            EXPECT_GE(p->vy, c.vyLo - 1e-3f);
            EXPECT_LE(p->vy, c.vyHi + 1e-3f);
            EXPECT_FLOAT_EQ(p->x + 4, 332.0f + c.offsetX); // centred on the spawn point
        }
        ClearLayers();
    }
    // The other half of the rule. With no offsets set the particles are spread over the owner's
    // 64-pixel width, and with a zero speed range they keep the base speed of 7 wherever they
    // start.
    CExplosionGroup* g = OneGroup();
    g->density = -40;
    g->baseSpeedX = 7;
    g->speedXMin = g->speedXMax = 0;
    CreateExplosion(owner.get(), nullptr, 0, 1);
    for (CParticle* p = g_ParticleLayers[1]->head; p; p = p->next) {
        EXPECT_FLOAT_EQ(p->vx, 7.0f);
        EXPECT_GE(p->x + 4, 332.0f - 32);
        EXPECT_LE(p->x + 4, 332.0f + 32);
    }
}

// A group whose layer is -1 takes the layer in force before it. The first group sets 3 and the
// second inherits it, so layer 3 holds 2 + 4 = 6 and the layer 0 of the call goes unused. The
// third group has no particle types, so its 9 are not made.
TEST_F(ExplosionTest, LayersCarryOverBetweenGroups) {
    CExplosionType* t = nullptr;
    CExplosionGroup* first = OneGroup(&t);
    first->density = -2;
    first->layer = 3;
    CExplosionGroup* second = t->AddGroup();
    AddParticleTypeToList(&second->particles, "SMOKE");
    second->density = -4;
    CExplosionGroup* empty = t->AddGroup(); // no particle types: nothing
    empty->density = -9;
    CreateExplosion(owner.get(), nullptr, 0, 0);
    EXPECT_EQ(g_ParticleLayers[3]->count, 6);
    EXPECT_EQ(Count(), 6);
    ClearLayers();
    // Now no group names a layer, so both fall back to the layer given in the call, 2.
    first->layer = -1;
    CreateExplosion(owner.get(), nullptr, 0, 2);
    EXPECT_EQ(g_ParticleLayers[2]->count, 6);
}

TEST_F(ExplosionTest, ParticleSetupAndEmitters) {
    CExplosionType* t = nullptr;
    CExplosionGroup* g = OneGroup(&t);
    g->density = -3;
    g->gravity = 55;
    g->loopCount = 4;
    g->alphaDelay = 0.3f;
    // The highest byte is the alpha, 0x80 or 128, which is also the particle's starting alpha
    // below.
    g->color = 0x80102030u;
    g->alphaChange = 40;
    g->angle = 0.5f;
    g->scrollFactorX = 0.25f;
    g->scaleChangeXMin = g->scaleChangeXMax = 0.7f;
    g->rotationMin = g->rotationMax = 2.0f;
    g->emitor = 0;
    // The emitter area is given by two corners and stored as a corner and a size: from -2 to 4 is
    // 6 wide, from -3 to 5 is 8 high.
    g->emitorX1 = -2;
    g->emitorY1 = -3;
    g->emitorX2 = 4;
    g->emitorY2 = 5;
    g->emitorLayer = 2;
    CreateExplosion(owner.get(), nullptr, 0, 1);
    ASSERT_EQ(Count(), 3);
    for (CParticle* p = g_ParticleLayers[1]->head; p; p = p->next) {
        EXPECT_EQ(p->gravity, 55);
        EXPECT_EQ(p->loops, 4);
        EXPECT_FLOAT_EQ(p->alphaHold, 0.3f);
        EXPECT_EQ(p->colour, 0x80102030u);
        EXPECT_FLOAT_EQ(p->alpha, 128.0f);
        EXPECT_FLOAT_EQ(p->alphaFall, 40.0f);
        EXPECT_FLOAT_EQ(p->angle, 0.5f);
        EXPECT_FLOAT_EQ(p->scrollFactorX, 0.25f);
        EXPECT_FLOAT_EQ(p->scaleChangeX, 0.7f);
        EXPECT_FLOAT_EQ(p->rotationSpeed, 2.0f);
        ASSERT_TRUE(p->emitor);
        EXPECT_EQ(p->emitor->x, -2);
        EXPECT_EQ(p->emitor->w, 6);
        EXPECT_EQ(p->emitor->h, 8);
        EXPECT_EQ(p->emitor->layer, 2);
    }
    ClearLayers();
    // This value asks for the layer of the emitter type itself, which is 4 for TRAIL. Other
    // values, like the 2 above, replace it.
    g->emitorLayer = -666;
    g->alphaChange = -1;
    // The starting alpha now comes from the owner's colour, 0x40 or 64, instead of the group's
    // 0x80.
    t->alphaSource = 1;
    owner->colour = 0x40FFFFFFu;
    CreateExplosion(owner.get(), nullptr, 0, 1);
    for (CParticle* p = g_ParticleLayers[1]->head; p; p = p->next) {
        EXPECT_FLOAT_EQ(p->alpha, 64.0f);
        EXPECT_EQ(p->emitor->layer, 4); // the emitter type's own
        // With alphaChange at -1 the fade is worked out so that it ends with the animation. The
        // animation lasts 4 x 0.1 x 5 = 2.0 seconds, the alpha is held for the first 0.3, and 64 /
        // 1.7 gives about 37.6 a second.
        EXPECT_NEAR(p->alphaFall, 64.0f / (4 * 0.1f * 5 - 0.3f), 0.01f);
    }
}

// The type's and the group's number keys held to their rows' ranges, each
// number outside with one line.
TEST_F(ExplosionTest, KeysHeldToTheirRanges) {
    const int span = kIniSpanLimit;
    // Both lambdas go through the global table on every call, because it is freed and loaded anew
    // during the test and a stored pointer would go stale.
    auto type = [] { return g_ExplosionTypes->items[0]; };
    auto group = [&] { return type()->groups->items[0]; };
    // In each row {} marks the place of the tested number, followed by the key's name, its lowest
    // and highest value and a way to read the result. alpha_delay is written in thousandths but
    // stored in seconds, so it is multiplied by 1000 and rounded before the comparison.
    const std::vector<deftest::HeldKey> rows = {
        {"trigger.BOOM = {}, 0", "trigger", -span, span, [&] { return type()->triggerX; }},
        {"trigger.BOOM = 0, {}", "trigger", -span, span, [&] { return type()->triggerY; }},
        {"alpha_source = {}", "alpha_source", -span, span, [&] { return type()->alphaSource; }},
        {"share_rotation = {}", "share_rotation", -span, span,
         [&] { return type()->shareRotation; }},
        {"<group = 0>\nparticle = SPARK\nlayer = {}", "layer", -span, span,
         [&] { return group()->layer; }},
        {"<group = 0>\nparticle = SPARK\nalpha_delay = {}", "alpha_delay", -span, span,
         [&] { return std::llround(group()->alphaDelay * 1000.0); }},
    };
    deftest::ExpectKeysHeldToTheirRanges(
        world.log, "LoadExplosions", "[Explosion = E]\n", rows,
        [](const std::string& path) { return LoadExplosions(path.c_str()); },
        [] { EffectWorld::FreeTable(g_ExplosionTypes); });

    // blood keeps the low byte of its held number.
    const struct {
        long long value;
        int blood;
        bool logged;
    } bloods[] = {{513, 1, false}, {span, 0, false}, {span + 1LL, 0, true}, {-span - 1LL, 0, true}};
    const std::string dir = vtxtest::MakeTempDir("blood");
    for (const auto& c : bloods) {
        SCOPED_TRACE(c.value);
        const std::string path = dir + "/x.txt";
        vtxtest::WriteFile(path, "[Explosion = E]\nblood = " + std::to_string(c.value) + "\n");
        EffectWorld::FreeTable(g_ExplosionTypes);
        // The log is searched from here on, so a line left by an earlier value cannot count for
        // this one.
        const size_t from = world.log.Text().size();
        ASSERT_EQ(LoadExplosions(path.c_str()), 0);
        // 513 is 2 x 256 + 1, so its low byte is 1. One past the limit is first held to the limit,
        // whose low byte is 0; cut without being held it would give 1. A number out of range is
        // logged, but the load still succeeds.
        EXPECT_EQ(type()->blood, c.blood);
        EXPECT_EQ(
            world.log.Text().find("Key blood = " + std::to_string(c.value) + " is out of range",
                                  from) != std::string::npos,
            c.logged);
    }
    vtxtest::RemoveTree(dir);
}

// The trigger is independent of the particles: it runs once in each case, even when blood is
// disabled or the type has no groups.
TEST_F(ExplosionTest, TriggerBloodAndEmptyTypes) {
    struct Case {
        const char* name;
        bool groups;
        int blood;
        int bloodDisabled;
        int made;
    } cases[] = {
        {"plain", true, 0, 1, 4},
        {"blood shown", true, 1, 0, 4},
        {"blood disabled", true, 1, 1, 0},
        {"no groups", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts a new record for each case, so the size of 1 checked below counts this
        // explosion's trigger alone.
        vtxtest::RecordTriggerRuns();
        CExplosionType* t = nullptr;
        OneGroup(&t)->density = -4;
        if (!c.groups) {
            // DeleteAll() frees the groups, delete frees the array that held them, and null is how
            // a type without groups looks after loading.
            t->groups->DeleteAll();
            delete t->groups;
            t->groups = nullptr;
        }
        t->blood = static_cast<unsigned char>(c.blood);
        t->trigger = 7;
        t->triggerX = 10;
        t->triggerY = -20;
        // Global, and it matters for types with blood set. It goes back to 0 after the loop, so
        // later tests see their blood again.
        g_BloodDisabled = c.bloodDisabled;
        CreateExplosion(owner.get(), nullptr, 0, 1);
        EXPECT_EQ(Count(), c.made);
        const auto& runs = vtxtest::TileServices().triggers;
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].index, 7);
        // The owner's hot spot plus the trigger's offset: 332 + 10 = 342 across and 232 - 20 = 212
        // down.
        EXPECT_EQ(runs[0].x, 342);
        EXPECT_EQ(runs[0].y, 212);
        EXPECT_EQ(runs[0].hitPower, -1);
        ClearLayers();
    }
    g_BloodDisabled = 0;
}

} // namespace
