// Shot types and their file, FireShot, and the shot step: drift with the
// scroll, scaling, rotation limits, leaving the screen, tile hits with
// penetration, the animation end and the fade; UpdateShots and Explode.
#include "game/actors/shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ini_file.h"
#include "game/actors/hero.h"
#include "tests/game/actors/effects_test_util.h"

using fxtest::EffectWorld;
using fxtest::Fixture;

namespace {

// Fixture for the shot tests. SetUp gives one sprite sheet and one emitter type, AddType makes a
// shot type that uses the sheet, and the tests fire it with FireShot and step it with Update or
// UpdateShots. The type, shot and particle tables are globals, so a test that runs several cases
// has to clear what one case left before the next one counts.
class ShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Frames are 16 by 8 pixels and there are four of them. The half sizes 8 and 4 in the
        // position checks, and the four frames counted in AnimationEndAndFade, depend on these
        // numbers.
        sheet = EffectWorld::AddSheet("SHOT_SHEET", 16, 8, 4, 10.0f);
        // TRAIL becomes entry 0 and stays the single entry. FireShotCentresAndChecks uses index 0
        // as a valid emitter type and 5 as one past the table.
        g_EmitorTypes = new CPZArray<CEmitorType>();
        CEmitorType* trail = new CEmitorType();
        lstrcpyn(trail->name, "TRAIL", sizeof trail->name);
        g_EmitorTypes->Add(trail);
    }
    // TileHitsWithPenetration points this slot at a hero held by a local unique_ptr. Clearing it
    // here keeps the global from pointing at a dead hero if that test ends early.
    void TearDown() override { g_Heroes[0] = nullptr; }

    // A shot type on the test sheet, appended to the table; its index.
    int AddType(CShotType** out = nullptr) {
        // The table is made on first use, so tests that load a file instead start with whatever
        // the loader builds. The new type is added last, which is why count - 1 is its index.
        if (!g_ShotTypes)
            g_ShotTypes = new CPZArray<CShotType>();
        CShotType* t = new CShotType();
        t->sprite = sheet;
        g_ShotTypes->Add(t);
        if (out)
            *out = t;
        return g_ShotTypes->count - 1;
    }
    // An explosion of two particles for shots to end in; its index.
    int AddExplosion() {
        // The index is always 0 because the function installs a new table with one entry. Call it
        // once per test: another call would replace the table, not append to it.
        const int particle = EffectWorld::AddParticleType("BITS", sheet);
        g_ExplosionTypes = new CPZArray<CExplosionType>();
        CExplosionType* e = new CExplosionType();
        CExplosionGroup* g = e->AddGroup();
        g->particles = new CPZIList();
        g->particles->Add(particle);
        // TileHitsWithPenetration relies on this value: it expects exactly two particles on layer
        // 1 for each shot that dies.
        g->density = -2;
        g_ExplosionTypes->Add(e);
        return 0;
    }

    EffectWorld world;
    CPZSprite* sheet = nullptr;
};

// Loads one fixture file per row and compares the return value, the number of new error lines, the
// message text and the number of types left in the table. A failed load keeps the type it was
// reading, so the failing rows expect 1; a file that can't be opened leaves 0.
TEST_F(ShotTest, FileMessagesWithSoundOnAndOff) {
    struct Case {
        const char* file;
        // Sound names are checked only while sound is on, so the two bad sound files appear twice:
        // they fail with sound and load without it.
        bool soundOn;
        int result;
        // Null means that the load must not log an error; otherwise exactly one error line is
        // expected and it has to contain this text.
        const char* message;
        int types;
    } cases[] = {
        {"shots_good.txt", false, 0, nullptr, 2},
        {"shots_good.txt", true, 0, nullptr, 2},
        {"shots_dup.txt", false, PZ_FAIL, "LoadShotTypes: [Shot = a] already defined at line 3", 1},
        {"shots_emitor_twice.txt", false, PZ_FAIL,
         "LoadShotTypes: Key 'emitor' already defined for [Shot = A] at line 4", 1},
        {"shots_emitor_pos_count.txt", false, PZ_FAIL,
         "LoadShotTypes: Wrong param count (3 <> 4 or 5) in key emitor_pos) at line 3", 1},
        {"shots_sprite_twice.txt", false, PZ_FAIL,
         "LoadShotTypes: Sprite is alrerady defined for [Shot = A] at line 3", 1},
        {"shots_bad_sprite.txt", false, PZ_FAIL,
         "LoadShotTypes: Unable to set sprite = NOPE for [Shot = A] at line 2", 1},
        {"shots_bad_sound_hit.txt", true, PZ_FAIL,
         "LoadShotTypes: Unable to set 'sound_hit = NOPE' for [Shot = A] at line 3", 1},
        {"shots_bad_sound_hit.txt", false, 0, nullptr, 1},
        {"shots_bad_sound_named.txt", true, PZ_FAIL,
         "LoadShotTypes: Unable to set 'sound.NOPE' for [Shot = A] at line 3", 1},
        {"shots_bad_sound_named.txt", false, 0, nullptr, 1},
        {"shots_blend_early.txt", false, PZ_FAIL,
         "LoadShotTypes: Unable to set blend_mode before sprite definition. at line 2", 1},
        {"shots_rotation_count.txt", false, PZ_FAIL,
         "LoadShotTypes: Wrong param count in key 'rotation' (1 <> 2) at line 3", 1},
        {"shots_no_sprite.txt", false, PZ_FAIL,
         "LoadShotTypes: [Shot = A] without sprite key in file", 1},
        {"no_such_file.txt", false, PZ_FAIL, "LoadShotTypes: Unable to open file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.soundOn ? " sound on" : " sound off"));
        std::unique_ptr<fxtest::NullSound> sound;
        if (c.soundOn) {
            // Lives for one row, so the next row starts without sound again. The two names are the
            // samples that the good file's sound keys must resolve to.
            sound.reset(new fxtest::NullSound({"SND_HIT", "SND_FIRE"}));
            ASSERT_TRUE(sound->ok());
        }
        // A type's blend mode is written to the shared sheet, which outlives the row. Without the
        // reset, the second load of the good file would find the 1 left by the first and prove
        // nothing.
        sheet->blendMode = 0;
        // The error counter runs on across rows, so the check uses the difference from this
        // starting value.
        const int errors = GetLogErrorCount();
        EXPECT_EQ(LoadShotTypes(Fixture(c.file).c_str()), c.result);
        EXPECT_EQ(GetLogErrorCount() - errors, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_TRUE(world.log.Has(c.message)) << world.log.Text();
        }
        EXPECT_EQ(g_ShotTypes ? g_ShotTypes->count : 0, c.types);
        if (c.result == 0 && std::string(c.file) == "shots_good.txt") {
            const CShotType* t = g_ShotTypes->items[0];
            ASSERT_TRUE(t->emitor_name);
            EXPECT_STREQ(t->emitor_name->text, "TRAIL");
            EXPECT_EQ(t->emitorType, -1); // resolved by the level link
            EXPECT_EQ(t->x, -4);
            EXPECT_EQ(t->h, 4);
            EXPECT_EQ(t->emitor_layer, 3);
            EXPECT_EQ(t->sprite, sheet);
            EXPECT_STREQ(t->explosion_name, "EXPL_SMALL");
            EXPECT_EQ(t->colli_type, 2);
            EXPECT_EQ(t->loop_count, 3);
            EXPECT_EQ(t->kind, 99);
            EXPECT_EQ(t->gravity, 50);
            EXPECT_EQ(sheet->blendMode, 1);
            EXPECT_EQ(t->penetration, 1);
            EXPECT_FLOAT_EQ(t->rotation_speed, 3.14f);
            // The file gives the limit in degrees and the type keeps radians: 90 degrees become
            // 1.5707964. The speed is given in hundredths, so 314 becomes 3.14.
            EXPECT_NEAR(t->rotation_limit, 1.5707964f, 1e-5f);
            EXPECT_FLOAT_EQ(t->scroll_factor_x, 0.5f);
            EXPECT_FLOAT_EQ(t->scroll_factor_y, 0.25f);
            EXPECT_EQ(t->explosion_offset[2], 3);
            if (c.soundOn) {
                ASSERT_TRUE(t->hit_sounds);
                ASSERT_EQ(t->hit_sounds->count, 2);
                EXPECT_EQ(t->hit_sounds->data[0], FindSound("SND_HIT"));
                EXPECT_EQ(t->hit_sounds->data[1], -1);
                EXPECT_EQ(t->sound, FindSound("SND_FIRE"));
                EXPECT_EQ(t->sound_loop, 1);
            } else {
                EXPECT_FALSE(t->hit_sounds);
                EXPECT_EQ(t->sound, -1);
            }
            const CShotType* bolt = g_ShotTypes->items[1];
            EXPECT_EQ(bolt->emitor_layer, 1);
            EXPECT_EQ(bolt->loop_count, 99999);
            EXPECT_EQ(bolt->w, 3);
            EXPECT_EQ(FindShotType("BOLT"), 1);
            EXPECT_EQ(FindShotType("arrow"), -1);
        }
        // The expected counts assume an empty table, and a name that is still loaded would be
        // reported as already defined.
        EffectWorld::FreeTable(g_ShotTypes);
    }
}

// Values at the ends of the int range are limited as they are read: the
// emitter spans and the loop count never wrap where they are used.
TEST_F(ShotTest, ExtremeValuesAreLimited) {
    ASSERT_EQ(LoadShotTypes(Fixture("shots_extreme.txt").c_str()), 0) << world.log.Text();
    CShotType* t = g_ShotTypes->items[0];
    EXPECT_EQ(t->x, kIniSpanLimit);
    EXPECT_EQ(t->y, -kIniSpanLimit);
    EXPECT_EQ(t->w, kIniSpanLimit);
    EXPECT_EQ(t->h, kIniSpanLimit);
    EXPECT_EQ(t->loop_count, 0);
    EXPECT_EQ(t->gravity, kIniSpanLimit);
    {
        // The inner scope ends the shot before FreeTable deletes the type it was built from.
        CShot shot(t);
        EXPECT_EQ(shot.loops, 0);
        // With zero frame times the animation doesn't have to wait for the clock. A loop count of
        // 0 must still come to an end within the twelve calls below.
        shot.frameTime = shot.frameTimer = 0.0f;
        for (int i = 0; i < 12; ++i)
            shot.Animate();
        EXPECT_EQ(shot.finished, 1);
    }
    EffectWorld::FreeTable(g_ShotTypes);
}

// Every number key of a shot type held to its row's range with one line.
TEST_F(ShotTest, KeysHeldToTheirRanges) {
    const int span = kIniSpanLimit;
    // Looks the type up on each call. The table is freed and rebuilt between loads, so a pointer
    // kept from an earlier load would dangle.
    auto t = [] { return g_ShotTypes->items[0]; };
    // The braces mark the place of the tested number, and the getter turns the stored value back
    // into file units. A speed of 314 is stored as 3.14 and read back as 314; llround removes the
    // float error of that round trip.
    const std::vector<deftest::HeldKey> rows = {
        {"colli_type = {}", "colli_type", -span, span, [&] { return t()->colli_type; }},
        {"kind = {}", "kind", -span, span, [&] { return t()->kind; }},
        {"blend_mode = {}", "blend_mode", -span, span, [&] { return t()->sprite->blendMode; }},
        {"penetration = {}", "penetration", -span, span, [&] { return t()->penetration; }},
        {"rotation = {}, 0", "rotation", -span, span,
         [&] { return std::llround(t()->rotation_speed * 100.0); }},
        {"rotation = 0, {}", "rotation", -span, span,
         [&] { return std::llround(t()->rotation_limit * 180.0 / M_PI); }},
        {"scroll_factor = {}, 0", "scroll_factor", -span, span,
         [&] { return std::llround(t()->scroll_factor_x * 100.0); }},
        {"explosion_offset = 0, 0, {}", "explosion_offset", -span, span,
         [&] { return t()->explosion_offset[2]; }},
    };
    // The sprite line has to be part of the common head: a type without a sprite fails the load,
    // and blend_mode is refused before the sprite is set.
    deftest::ExpectKeysHeldToTheirRanges(
        world.log, "LoadShotTypes", "[Shot = S]\nsprite = SHOT_SHEET\n", rows,
        [](const std::string& path) { return LoadShotTypes(path.c_str()); },
        [] { EffectWorld::FreeTable(g_ShotTypes); });
}

// The position passed to FireShot is the shot's centre, while x and y hold the top left corner.
// With scales 1.5 and 0.5 the 16 by 8 frame gives 100 - 12 = 88 and 50 - 2 = 48.
TEST_F(ShotTest, FireShotCentresAndChecks) {
    CShotType* t = nullptr;
    const int type = AddType(&t);
    t->emitorType = 0;
    t->x = 3;
    t->emitor_layer = 4;
    t->loop_count = 7;
    t->gravity = 9;
    CShot* s = FireShot(g_ShotLists[1], type, 100, 50, 30, -40, 1.5f, 0.5f);
    ASSERT_TRUE(s);
    EXPECT_EQ(g_ShotLists[1]->tail, s);
    EXPECT_FLOAT_EQ(s->x, 100 - 8 * 1.5f);
    EXPECT_FLOAT_EQ(s->y, 50 - 4 * 0.5f);
    EXPECT_FLOAT_EQ(s->vx, 30.0f);
    EXPECT_FLOAT_EQ(s->vy, -40.0f);
    // Power, target side and collision mode are not arguments of FireShot. These are the values a
    // new shot starts with, and a caller that wants others sets them afterwards, as the tile tests
    // do.
    EXPECT_EQ(s->power, 10);
    EXPECT_EQ(s->hits_enemies, 0);
    EXPECT_EQ(s->collision_mode, 2);
    EXPECT_EQ(s->loops, 7);
    EXPECT_EQ(s->gravity, 9);
    ASSERT_TRUE(s->emitor);
    EXPECT_EQ(s->emitor->x, 3);
    EXPECT_EQ(s->emitor->layer, 4);
    // The list can be given as a pointer or as an index. Indexes 0 and 1 are accepted and 2 is
    // refused below.
    EXPECT_TRUE(FireShot(0, type, 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(g_ShotLists[0]->count, 1);
    t->emitorType = 5; // no such emitter type: no emitter
    EXPECT_FALSE(FireShot(1, type, 0, 0, 0, 0, 1, 1)->emitor);
    // The table has one type, so index 4 is past its end. A bad type gives no shot at all, while a
    // bad emitter type above still gives a shot without an emitter.
    EXPECT_FALSE(FireShot(g_ShotLists[1], 4, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(FireShot(1, -1, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(FireShot(2, type, 0, 0, 0, 0, 1, 1));
    // A null entry inside the table's range must be refused too. The type is put back afterwards
    // so that the table holds it again at cleanup.
    g_ShotTypes->items[type] = nullptr;
    EXPECT_FALSE(FireShot(1, type, 0, 0, 0, 0, 1, 1));
    g_ShotTypes->items[type] = t;
}

struct StepCase {
    const char* name;
    float x, y, vx, vy;
    int gravity;
    // True when one UpdateShots call has to take the shot out of its list.
    bool dead;
};

TEST_F(ShotTest, LeavingTheScreen) {
    const int type = AddType();
    // A short frame keeps the movement tiny: 100 pixels per second is 0.1 pixel. That is enough to
    // bring -16 to -15.9, which is inside, and 799.99 to 800.09, which is outside the 800 pixel
    // width.
    EffectWorld::SetFrameTime(0.001f);
    const StepCase cases[] = {
        {"inside", 400, 300, 100, 0, 0, false},
        {"standing at the right edge", 800, 300, 0, 0, 0, true},
        {"standing at the left edge", -16, 300, 0, 0, 0, true},
        {"coming in from the left", -16, 300, 100, 0, 0, false},
        {"going out to the right", 799.99f, 300, 100, 0, 0, true},
        {"at the bottom", 400, 600, 0, 0, 0, true},
        {"rising above the top", 400, -8, 0, -10, 0, true},
        {"rising above the top with gravity", 400, -8, 0, -10, 100, false},
        {"coming down from the top", 400, -8, 0, 10, 0, false},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        CShot* s = FireShot(1, type, 0, 0, c.vx, c.vy, 1, 1);
        ASSERT_TRUE(s);
        // Set after firing because FireShot would shift the point by half the frame size, and the
        // edge cases need exact corner positions.
        s->x = c.x;
        s->y = c.y;
        s->gravity = c.gravity;
        s->collision_mode = 0;
        UpdateShots(g_ShotLists[1]);
        EXPECT_EQ(g_ShotLists[1]->count, c.dead ? 0 : 1); // removed in the same pass
        g_ShotLists[1]->Clear(true);
    }
}

TEST_F(ShotTest, DriftScaleAndRotation) {
    CShotType* t = nullptr;
    const int type = AddType(&t);
    EffectWorld::SetFrameTime(0.1f);
    t->scroll_factor_x = 0.5f;
    t->scroll_factor_y = 0.25f;
    g_ScrollDeltaX = 10.0f;
    g_ScrollDeltaY = 4.0f;
    // Centre 308, 304 puts the corner at 300, 300, the start for the drift sums: x moves by 10 *
    // 0.5 = 5, y by the full 4 and then by 4 * 0.25 = 1.
    CShot* s = FireShot(1, type, 308, 304, 0, 0, 1, 1);
    s->gravity = 0;
    s->collision_mode = 0;
    s->Update();
    EXPECT_FLOAT_EQ(s->x, 300.0f - 5.0f);
    EXPECT_FLOAT_EQ(s->y, 300.0f - 4.0f - 1.0f); // the whole view shift plus its share
    // Stops the drift, so the position changes below come from scaling alone.
    g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;

    // The rate has no sign; the target decides the direction. In 0.1 s the width grows by 0.2
    // towards its default target 1.0 and the height shrinks by 0.1 towards 0.6. The corner moves
    // by half the size change, 1.6 left and 0.4 down, so the centre stays in place.
    s->scaleX = 0.5f;
    s->scale_rate_x = 2.0f;
    s->scale_target_y = 0.6f;
    s->scale_rate_y = 1.0f;
    const float x0 = s->x, y0 = s->y;
    s->Update();
    EXPECT_FLOAT_EQ(s->scaleX, 0.7f);
    EXPECT_FLOAT_EQ(s->x, x0 - 0.2f * 8);
    EXPECT_FLOAT_EQ(s->scaleY, 0.9f);
    EXPECT_FLOAT_EQ(s->y, y0 + 0.1f * 4);
    // Long enough for both scales to arrive. They stop exactly on the target instead of passing
    // it, and a finished axis sets its rate to zero.
    for (int i = 0; i < 5; ++i)
        s->Update();
    EXPECT_FLOAT_EQ(s->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(s->scaleY, 0.6f);
    EXPECT_EQ(s->scale_rate_x, 0.0f);
    EXPECT_EQ(s->scale_rate_y, 0.0f);

    // The angle after so many frames of 0.1 s. At speed 3.0, two frames give 0.6, and five would
    // give 1.5 but stop at the limit 1.0. A negative speed needs a negative limit.
    struct Rotation {
        float speed, limit;
        int frames;
        float angle;
    } rotations[] = {
        {3.0f, 1.0f, 2, 0.6f},
        {3.0f, 1.0f, 5, 1.0f},
        {-2.0f, -0.5f, 1, -0.2f},
        {-2.0f, -0.5f, 4, -0.5f},
    };
    for (const Rotation& r : rotations) {
        SCOPED_TRACE(r.speed * r.frames);
        // Rotation is read from the type on each step, so changing the type here also turns the
        // shot that is already flying.
        t->rotation_speed = r.speed;
        t->rotation_limit = r.limit;
        s->angle = 0.0f;
        for (int i = 0; i < r.frames; ++i)
            s->Update();
        EXPECT_NEAR(s->angle, r.angle, 1e-5f);
    }
    // Without a rotation speed the angle follows the flight direction. Gravity 500 adds 50 to vy
    // in 0.1 s before the angle is taken, so the result is pi - atan2(50, 100), about 2.678.
    t->rotation_speed = 0.0f;
    s->x = 300;
    s->y = 300;
    s->vx = 100.0f;
    s->vy = 0.0f;
    s->gravity = 500;
    s->Update();
    EXPECT_NEAR(s->angle, 3.14159265f - std::atan2(50.0f, 100.0f), 1e-5f);
}

TEST_F(ShotTest, AnimationEndAndFade) {
    CShotType* t = nullptr;
    const int type = AddType(&t);
    EffectWorld::SetFrameTime(0.1f);
    CShot* s = FireShot(1, type, 400, 300, 0, 0, 1, 1);
    s->gravity = 0;
    s->collision_mode = 0;
    // The first 0.1 s frame uses up the delay and then fades for its full length, not just for the
    // 0.05 s left over: 255 - 100 = 155. That is 0x9B in the top byte of the colour. The second
    // frame leaves 55 and the third goes below zero, which ends the shot.
    s->alpha_delay = 0.05f;
    s->alpha_rate = 1000.0f;
    s->Update();
    EXPECT_FLOAT_EQ(s->alpha, 155.0f);
    EXPECT_EQ(s->colour, 0x9BFFFFFFu);
    s->Update();
    EXPECT_NE(s->state, 0);
    s->Update();
    EXPECT_EQ(s->state, 0);

    sheet->frameTimeMin = sheet->frameTimeMax = 0.1f;
    t->loop_count = 1;
    CShot* once = FireShot(1, type, 400, 300, 0, 0, 1, 1);
    once->gravity = 0;
    once->collision_mode = 0;
    int frames = 0;
    // The bound of 20 ends the loop when the shot never dies; the count check then fails instead
    // of the test hanging.
    while (once->state != 0 && frames < 20) {
        once->Update();
        ++frames;
    }
    EXPECT_EQ(frames, 4); // four frames of 0.1 s, played once
}

TEST_F(ShotTest, TileHitsWithPenetration) {
    fxtest::TileLayer layer;
    // The shot starts with its box at x 140 to 156 and moves 32 pixels a frame, one tile. So it
    // meets the crates in columns 5, 6 and 7 in frames 1 to 3 and the wall in column 8 in frame 4.
    // A crate breaks at power 10 and survives 5.
    struct Case {
        const char* name;
        int penetration, colliType, power;
        // Seconds of quad damage left on the hero. Power 3 breaks a crate only with it, and the
        // row with the largest int checks that raising the power doesn't wrap to a negative
        // number.
        float quad;
        int frames;     // updates until the shot died
        int cratesLeft; // of the three in its way
    } cases[] = {
        {"stops at the first crate", 0, 1, 10, 0.0f, 1, 2},
        {"goes through weak crates, dies on the wall", 1, 1, 10, 0.0f, 4, 0},
        {"a crate that survives stops it", 1, 1, 5, 0.0f, 1, 3},
        {"quad damage breaks it", 1, 1, 3, 5.0f, 4, 0},
        {"quad damage of the largest power breaks it", 1, 1, 2147483647, 5.0f, 4, 0},
        {"segment test", 1, 0, 10, 0.0f, 4, 0},
        {"both tests", 0, 2, 10, 0.0f, 1, 2},
    };
    CShotType* t = nullptr;
    const int type = AddType(&t);
    t->explosion = AddExplosion();
    std::unique_ptr<CHero> hero(new CHero());
    g_Heroes[0] = hero.get();
    EffectWorld::SetFrameTime(0.1f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Crates broken in the previous case are placed again, so each case starts with three
        // crates and the wall.
        for (int col = 5; col < 8; ++col)
            layer.Place(2, col, 5);
        layer.Place(1, 8, 5);
        layer.Frame();
        t->penetration = c.penetration;
        t->colli_type = c.colliType;
        hero->quad_damage_time = c.quad;
        CShot* s = FireShot(1, type, 148, 174, 320, 0, 1, 1);
        s->gravity = 0;
        s->power = c.power;
        s->hits_enemies = 1;
        int frames = 0;
        while (g_ShotLists[1]->count > 0 && frames < 10) {
            UpdateShots(g_ShotLists[1]);
            layer.Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        int left = 0;
        // A broken crate may be gone from the map or still be there with state 0; neither counts
        // as left.
        for (int col = 5; col < 8; ++col)
            if (CPZTile* tile = layer.map->GetTile(col, 5))
                left += tile->state != 0 ? 1 : 0;
        EXPECT_EQ(left, c.cratesLeft);
        EXPECT_EQ(g_ParticleLayers[1]->count, 2); // one explosion where it died
        // The check above counts the particles of one explosion, so they must not add up over the
        // cases.
        g_ParticleLayers[1]->Clear(true);
    }
    g_Heroes[0] = nullptr;
}

TEST_F(ShotTest, SegmentCatchesWhatTheBoxSkips) {
    fxtest::TileLayer layer;
    CShotType* t = nullptr;
    const int type = AddType(&t);
    EffectWorld::SetFrameTime(0.1f);
    struct Case {
        int colliType;
        bool hit;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}};
    // The box jumps from x 242..258 to 392..408 and never overlaps the crate, but the line between
    // the two places crosses it. Type 0 tests that line and hits. Type 2 misses as well, so there
    // a crossed line is not enough without the box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colliType);
        layer.Place(2, 10, 5); // a crate at x 320..351
        layer.Frame();
        t->colli_type = c.colliType;
        CShot* s = FireShot(1, type, 250, 174, 1500, 0, 1, 1); // jumps 150 px per frame
        s->gravity = 0;
        s->collision_mode = 2;
        UpdateShots(g_ShotLists[1]);
        CPZTile* crate = layer.map->GetTile(10, 5);
        EXPECT_EQ(crate == nullptr || crate->state == 0, c.hit);
        EXPECT_EQ(g_ShotLists[1]->count, c.hit ? 0 : 1);
        g_ShotLists[1]->Clear(true);
    }
}

} // namespace
