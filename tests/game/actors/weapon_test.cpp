// Weapon file loading, level completion and lead streams, and the mounted
// weapon's frame: streams and timers, angles, magazines, blockers, heat,
// re-arming and trigger spawn points.
#include "game/actors/weapon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "game/actors/emitter.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/level/statistics.h"
#include "game/level/triggers.h"
#include "game/state/level_state.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/test_env.h"
#include "tests/support/tile_service_doubles.h"
#include "tests/support/trigger_fixtures.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Radians per degree. Weapon files give angles in degrees, so expected values are written as the
// file's number times this.
constexpr float kDeg = 0.017453292f;

// A clean weapon table, frame clock and service record per test.
class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override {
        // LoadWeapons appends to a global table, so definitions left by an earlier test would
        // clash by name or shift the indexes.
        FreeAllWeaponDefs();
        // Trigger runs are recorded instead of carried out, and
        // TriggerStreamsRunAtTheMountWithPower reads them back from TileServices().
        vtxtest::RecordTriggerRuns();
        // The order matters: SPARK is index 0 and BOOM is 1, the index the loaded trigger lines
        // are compared with.
        vtxtest::MakeTriggerTable({"SPARK", "BOOM"});
        g_EmitorTypes = new CPZArray<CEmitorType>();
        g_EmitorTypes->Add(new CEmitorType());
        snprintf(g_EmitorTypes->items[0]->name, sizeof g_EmitorTypes->items[0]->name, "SMOKE");
        // The weapon code takes its frame time from the global screen. Pointing it at the member
        // lets a test choose the length of each frame by writing screen_.frameTime.
        g_Screen = &screen_;
        screen_.frameTime = 0.0f;
        for (int& c : g_WeaponBlockerCounts)
            c = 0;
        for (int& s : g_LevelStats)
            s = 0;
        dir_ = vtxtest::MakeTempDir("weapons");
    }
    // Weapon definitions go first, then the tables their indexes and pointers refer to. The
    // emitter table is made in SetUp for each test, while sounds and sprite types exist only where
    // a test made them, hence the null checks.
    void TearDown() override {
        FreeAllWeaponDefs();
        FreeTriggers();
        g_EmitorTypes->DeleteAll();
        delete g_EmitorTypes;
        g_EmitorTypes = nullptr;
        g_Screen = nullptr;
        g_SoundOn = false;
        if (g_Sounds) {
            g_Sounds->DeleteAll();
            delete g_Sounds;
            g_Sounds = nullptr;
        }
        if (g_SpriteTypes) {
            g_SpriteTypes->DeleteAll();
            delete g_SpriteTypes;
            g_SpriteTypes = nullptr;
        }
        vtxtest::RemoveTree(dir_);
    }

    // The counter gives each text its own file, so several files can exist side by side within a
    // test and a message that names the path belongs to one of them.
    std::string Write(const std::string& text) {
        const std::string path = dir_ + "/w" + std::to_string(files_++) + ".txt";
        vtxtest::WriteFile(path, text);
        return path;
    }

    // Looks the definition up on each call, which keeps it right after the table was freed and
    // loaded again. It gives null while there is no table.
    CWeaponDef* Def(int i) { return g_WeaponDefs ? g_WeaponDefs->GetAt(i) : nullptr; }

    void Step(float dt) { screen_.frameTime = dt; }

    CPZScreen screen_;
    std::string dir_;
    int files_ = 0;
};

TEST_F(WeaponTest, LoaderReportsEveryBadEntry) {
    struct Case {
        const char* body;
        const char* message;
        // Counted from 1 within body, and it names the line with the wrong entry, not the section
        // it belongs to.
        int line;
    };
    // Levels run from 0 to 9, so both 10 and -1 are refused where a level is given. Names are
    // compared without regard to case, which makes GUN and gun the same weapon.
    const Case cases[] = {
        {"[Weapon = GUN]\n[Weapon = gun]\n", "[Weapon = gun] already exist", 2},
        {"[Weapon = GUN]\nweapon_blocker = 4, 1\n", "Param weapon_blocker out of range (4 > 3)", 2},
        {"[Weapon = GUN]\nreload = 10, 3, 100\n", "Wrong level for reload param", 2},
        {"[Weapon = GUN]\nreload = -1, 3, 100\n", "Wrong level for reload param", 2},
        {"[Weapon = GUN]\nreload = 1, 3\n", "Wrong param count in key 'reload' (2 <> 3)", 2},
        {"[Weapon = GUN]\nfire_sprite.NOPE = 1, 2\n",
         "Unable to set fire_sprite.NOPE for [weapon = GUN]", 2},
        {"[Weapon = GUN]\nfire_sprite.FLASH = 1, 2\nfire_sprite.FLASH = 1, 2\n",
         "fire_sprite already defined for [weapon = GUN]", 3},
        {"[Weapon = GUN]\n<stream = 0>\nemitor.NOPE = 0, 1, 1\n",
         "Unable to set emitor.NOPE for [weapon = GUN]", 3},
        {"[Weapon = GUN]\n<stream = 0>\nemitor.SMOKE = 10, 1, 1\n",
         "Wrong emitor.SMOKE level! 10 <> [0 - 10]", 3},
        {"[Weapon = GUN]\n<stream = 0>\ntrigger.NOPE = 0, 1, 1\n",
         "Unable to set trigger.NOPE for [weapon = GUN]", 3},
        {"[Weapon = GUN]\n<stream = 0>\ntrigger.BOOM = -1, 1, 1\n",
         "Wrong trigger.BOOM level! -1 <> [0 - 10]", 3},
        {"[Weapon = GUN]\n<stream = 0>\nshot.NOPE = 0, 1, 1, 0\n",
         "Unable to set shot.NOPE - unknown shot ID.", 3},
        {"[Weapon = GUN]\n<stream = 0>\nalpha = 12, 255, 10, 100\n",
         "Wrong alpha level! 12 <> [0 - 10]", 3},
        {"[Weapon = GUN]\n<stream = 0>\nscale_w = 10, 100, 100, 0\n",
         "Wrong scale_w level! 10 <> [0 - 10]", 3},
        {"[Weapon = GUN]\n<stream = 0>\nscale_h = 10, 100, 100, 0\n",
         "Wrong scale_h level! 10 <> [0 - 10]", 3},
        {"[Weapon = GUN]\n<stream = 0>\nangle = 10, 0, 10, 0\n",
         "Wrong angle level! 10 <> [0 - 10]", 3},
        {"[Weapon = GUN]\n<stream = 0>\nangle = 1, 0, 10\n",
         "Wrong param count in key 'angle' (3 <> 4)", 3},
    };
    // FLASH must exist, or the first fire_sprite.FLASH line would already fail as unknown and the
    // check for a second one would never be reached.
    g_SpriteTypes = new CPZArray<CPZSprite>();
    CPZSprite* flash = new CPZSprite();
    snprintf(flash->name, sizeof flash->name, "FLASH");
    g_SpriteTypes->Add(flash);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        FreeAllWeaponDefs();
        deftest::GameLog log;
        EXPECT_EQ(PZ_FAIL, LoadWeapons(Write(c.body).c_str()));
        EXPECT_TRUE(log.Has(deftest::LineError("LoadWeapons", c.message, c.line))) << log.Text();
        EXPECT_FALSE(log.Has("Loaded ")) << log.Text();
        // What was read before the error stays.
        ASSERT_NE(nullptr, Def(0));
        EXPECT_STREQ("GUN", Def(0)->name);
    }
}

TEST_F(WeaponTest, FireSoundLinesCountOnlyWithSound) {
    // Both the level 12 and the unknown sample are errors, but only with sound on. With sound off
    // the lines have no effect and the load succeeds.
    const std::string outOfRange = Write("[Weapon = GUN]\nsound_fire.BANG = 12, 100\n");
    const std::string unknown = Write("[Weapon = GUN]\nsound_fire.NOPE = 1, 100\n");
    const std::string good = Write("[Weapon = GUN]\nsound_fire.bang = 2, 1500\n");
    {
        deftest::GameLog log;
        EXPECT_EQ(0, LoadWeapons(outOfRange.c_str()));
        EXPECT_EQ(0, log.ErrorLines());
        FreeAllWeaponDefs();
        EXPECT_EQ(0, LoadWeapons(unknown.c_str()));
        EXPECT_EQ(-1, Def(0)->sound_fire[1]);
    }
    g_SoundOn = true;
    g_Sounds = new CPZArray<CSample>();
    // An unnamed sample takes index 0, so BANG is found at 1 and can be told apart from a zero
    // that was never written. -1 marks a level without a sound.
    g_Sounds->Add(new CSample());
    g_Sounds->Add(new CSample());
    snprintf(g_Sounds->items[1]->name, sizeof g_Sounds->items[1]->name, "BANG");
    {
        FreeAllWeaponDefs();
        deftest::GameLog log;
        EXPECT_EQ(PZ_FAIL, LoadWeapons(outOfRange.c_str()));
        EXPECT_TRUE(log.Has(deftest::LineError(
            "LoadWeapons", "sound_fire.BANG = 12, 100 - level out of range (0 - 9)", 2)));
        FreeAllWeaponDefs();
        EXPECT_EQ(PZ_FAIL, LoadWeapons(unknown.c_str()));
        EXPECT_TRUE(log.Has(deftest::LineError(
            "LoadWeapons", "Unable to set 'sound_fire.NOPE' for [weapon = GUN]", 2)));
        FreeAllWeaponDefs();
        // The name is matched without case, and the time goes from milliseconds to seconds: 1500
        // becomes 1.5 at level 2. Level 1 stays at -1 because loading doesn't spread values over
        // the levels.
        EXPECT_EQ(0, LoadWeapons(good.c_str()));
        EXPECT_EQ(1, Def(0)->sound_fire[2]);
        EXPECT_FLOAT_EQ(1.5f, Def(0)->sound_time[2]);
        EXPECT_EQ(-1, Def(0)->sound_fire[1]);
    }
}

TEST_F(WeaponTest, FixtureLoadsWithPerLevelValues) {
    deftest::GameLog log;
    const std::string path = deftest::Fixture("weapons/weapons.txt");
    ASSERT_EQ(0, LoadWeapons(path.c_str())) << log.Text();
    EXPECT_TRUE(log.Has("Loaded 2 weapon and 3 fire defs from file " + path)) << log.Text();
    ASSERT_EQ(2, g_WeaponDefs->count);
    EXPECT_EQ(1, FindWeaponDef("popper"));
    EXPECT_EQ(-1, FindWeaponDef("nothing"));

    const CWeaponDef* cannon = Def(0);
    EXPECT_EQ(1, cannon->shell_type);
    EXPECT_EQ(2, cannon->blocker_class);
    EXPECT_EQ(3, cannon->blocker_limit);
    ASSERT_EQ(2, cannon->streams->count);
    const CFireDef* s0 = cannon->streams->items[0];
    const CFireDef* s1 = cannon->streams->items[1];
    // Value i goes to level i, later levels get 0 (not the last value).
    EXPECT_FLOAT_EQ(0.1f, s0->shot_delay[0]);
    EXPECT_FLOAT_EQ(0.2f, s0->shot_delay[1]);
    for (int l = 2; l < kWeaponLevels; ++l)
        EXPECT_EQ(0.0f, s0->shot_delay[l]) << l;
    EXPECT_EQ(1, s0->state[1]);
    EXPECT_EQ(0, s0->state[2]);
    for (int l = 0; l < kWeaponLevels; ++l)
        EXPECT_EQ(1, s1->state[l]) << "no state line: active at every level";
    // A twelve-value list keeps the first ten.
    EXPECT_EQ(100, s0->power[9]);
    EXPECT_FLOAT_EQ(0.25f, s1->start_delay[0]);
    // Angles are kept in radians. A level without an angle line holds kWeaponNoAngle until
    // CompleteLevels replaces it, so the two can still be told apart here.
    EXPECT_FLOAT_EQ(10 * kDeg, s0->angle_from[3]);
    EXPECT_FLOAT_EQ(0.5f, s0->angle_speed[3]);
    // A negative speed asks for a random angle within the range; AnglesSweepOrDrawAtRandom shows
    // how it is used.
    EXPECT_EQ(-1.0f, s1->angle_speed[0]);
    EXPECT_EQ(kWeaponNoAngle, s0->angle_from[2]);

    const CWeaponDef* popper = Def(1);
    EXPECT_EQ(3, popper->magazine[0]);
    EXPECT_FLOAT_EQ(0.5f, popper->reload_time[0]);
    const CFireDef* p = popper->streams->items[0];
    EXPECT_EQ(1, p->track);
    EXPECT_EQ(3, p->shot_collision);
    EXPECT_EQ(1, p->shot_layer);
    EXPECT_FLOAT_EQ(90 * kDeg, p->start_angle);
    // Index of BOOM in the table made by SetUp. The two numbers after it are the spawn offset from
    // the weapon's mount.
    EXPECT_EQ(1, p->trigger[0]);
    EXPECT_EQ(4, p->trigger_x[0]);
    EXPECT_EQ(-6, p->trigger_y[0]);
    EXPECT_FLOAT_EQ(200.0f, p->alpha[0]);
    EXPECT_FLOAT_EQ(50.0f, p->alpha_rate[0]);
    EXPECT_FLOAT_EQ(0.3f, p->alpha_delay[0]);
    // Scales are percentages in the file and factors here, so 50 is stored as 0.5. Level 0 has no
    // scale_h value and keeps the default 1.0, while level 1 has its own.
    EXPECT_FLOAT_EQ(0.5f, p->scale_w_start[0]);
    EXPECT_FLOAT_EQ(1.5f, p->scale_w_end[0]);
    EXPECT_FLOAT_EQ(0.25f, p->scale_w_rate[0]);
    EXPECT_FLOAT_EQ(0.8f, p->scale_h_start[1]);
    EXPECT_FLOAT_EQ(1.0f, p->scale_h_start[0]);

    // A second load appends; the same names then clash.
    EXPECT_EQ(PZ_FAIL, LoadWeapons(path.c_str()));
    EXPECT_TRUE(log.Has("[Weapon = CANNON] already exist"));
    EXPECT_EQ(PZ_FAIL, LoadWeapons((dir_ + "/missing.txt").c_str()));
}

// Per-level integers are read as integers: a float would round 16777217 and
// wrap 2147483647; values past the amount and span limits are limited.
TEST_F(WeaponTest, PerLevelIntegersStayExact) {
    deftest::GameLog log;
    const std::string path =
        Write("[Weapon = GUN]\n<stream = 0>\npower = 16777217, 2147483647, -2147483648, 999999999\n"
              "heat = 16777217, 2147483647\nshot_speed = 16777217, 2147483647, -2147483648\n"
              "state = 1, 16777217\n");
    ASSERT_EQ(0, LoadWeapons(path.c_str())) << log.Text();
    const CFireDef* s = Def(0)->streams->items[0];
    // Each list is compared from level 0 on. Where it ends in 0, that entry is the first level
    // past the values in the file. 16777217 is 2 to the power of 24 plus 1, the first whole number
    // a float can't hold; it survives as power and heat, but shot_speed and state are cut to the
    // smaller span limit.
    const struct {
        const int* table;
        std::vector<int> levels;
    } cases[] = {
        {s->power, {16777217, kIniAmountLimit, -kIniAmountLimit, 999999999, 0}},
        {s->heat, {16777217, kIniAmountLimit, 0}},
        {s->shot_speed, {kIniSpanLimit, kIniSpanLimit, -kIniSpanLimit, 0}},
        {s->state, {1, kIniSpanLimit, 0}},
    };
    for (const auto& c : cases)
        for (size_t l = 0; l < c.levels.size(); ++l)
            EXPECT_EQ(c.levels[l], c.table[l]) << "level " << l;
}

// shot_delay, start_delay, heat and power are limited as they are read: at,
// below and above their ranges, one line per key naming the range. Heat and
// power are amounts of either sign (a negative heat cools the gun).
TEST_F(WeaponTest, StreamNumbersAreLimitedToTheirRanges) {
    deftest::GameLog log;
    const std::string path =
        Write("[Weapon = GUN]\n<stream = 0>\n"
              "shot_delay = -2147483648, 0, 2000, 1048576, 1048577, 99999999999999999999\n"
              "start_delay = -1, 5\n"
              "heat = -2147483648, 0, 1000000000, 1000000001\n"
              "power = -1000000001, -1, 50, 99999999999999999999\n");
    ASSERT_EQ(0, LoadWeapons(path.c_str())) << log.Text();
    const CFireDef* s = Def(0)->streams->items[0];
    // Delays are milliseconds in the file and seconds in the table, so the limit 1048576 is stored
    // as 1048.576.
    const float span = kIniSpanLimit * 0.001f;
    // Six values are in the file; the seventh entry checks that level 6 falls back to 0. The last
    // file value is too large even for 64 bits and must still end at the limit.
    const std::vector<float> delays = {0.0f, 0.0f, 2.0f, span, span, span, 0.0f};
    for (size_t l = 0; l < delays.size(); ++l)
        EXPECT_FLOAT_EQ(delays[l], s->shot_delay[l]) << "level " << l;
    EXPECT_FLOAT_EQ(0.0f, s->start_delay[0]);
    EXPECT_FLOAT_EQ(0.005f, s->start_delay[1]);
    EXPECT_EQ((std::vector<int>{-kIniAmountLimit, 0, kIniAmountLimit, kIniAmountLimit}),
              std::vector<int>(s->heat, s->heat + 4));
    EXPECT_EQ((std::vector<int>{-kIniAmountLimit, -1, 50, kIniAmountLimit}),
              std::vector<int>(s->power, s->power + 4));
    const struct {
        const char* line;
        int at;
    } lines[] = {
        {"Key shot_delay = -2147483648 is out of range (0 - 1048576), 0 is used", 3},
        {"Key start_delay = -1 is out of range (0 - 1048576), 0 is used", 4},
        {"Key heat = -2147483648 is out of range (-1000000000 - 1000000000), -1000000000 is used",
         5},
        {"Key power = -1000000001 is out of range (-1000000000 - 1000000000), -1000000000 is "
         "used",
         6},
    };
    for (const auto& l : lines)
        EXPECT_TRUE(log.Has(std::string("LoadWeapons: ") + l.line + " at line " +
                            std::to_string(l.at) + " in file '" + path + "'"))
            << l.line << "\n"
            << log.Text();
    const std::string text = log.Text();
    // Counts the phrase over the whole log: four keys have bad values, and further bad values of
    // the same key must not add lines.
    int count = 0;
    for (size_t at = text.find("is out of range"); at != std::string::npos;
         at = text.find("is out of range", at + 1))
        ++count;
    EXPECT_EQ(count, 4) << "one line per key";
}

// Every other number of a weapon and its streams is held to the span limit
// with its line.
TEST_F(WeaponTest, WeaponAndStreamKeysAreHeldToTheSpan) {
    deftest::GameLog log;
    const int span = kIniSpanLimit;
    // These lambdas fetch the definition again on each call because the table is freed between
    // loads.
    auto def = [this] { return Def(0); };
    auto stream = [this] { return Def(0)->streams->items[0]; };
    // The getter reads the place that the line writes: the first number of emitor.SMOKE is level
    // 2, so the tested one lands in emitor_x[2], and the second shot_speed value lands at level 1.
    // start_delay can't be negative and is held in seconds, so it is multiplied by 1000 to compare
    // with the file.
    const std::vector<deftest::HeldKey> rows = {
        {"shell_type = {}", "shell_type", -span, span, [&] { return def()->shell_type; }},
        {"weapon_blocker = 1, {}", "weapon_blocker", -span, span,
         [&] { return def()->blocker_limit; }},
        {"reload = 0, {}, 100", "reload", -span, span, [&] { return def()->magazine[0]; }},
        {"track = {}", "track", -span, span, [&] { return stream()->track; }},
        {"shot_collision = {}", "shot_collision", -span, span,
         [&] { return stream()->shot_collision; }},
        {"shot_speed = 1, {}", "shot_speed", -span, span, [&] { return stream()->shot_speed[1]; }},
        {"emitor.SMOKE = 2, {}, 0", "emitor", -span, span, [&] { return stream()->emitor_x[2]; }},
        {"alpha = 0, {}, 0, 0", "alpha", -span, span,
         [&] { return std::lround(stream()->alpha[0]); }},
        {"start_delay = {}", "start_delay", 0, span,
         [&] { return std::lround(stream()->start_delay[0] * 1000.0); }},
    };
    deftest::ExpectKeysHeldToTheirRanges(
        log, "LoadWeapons", "[Weapon = GUN]\n<stream = 0>\n", rows,
        [](const std::string& path) { return LoadWeapons(path.c_str()); }, FreeAllWeaponDefs);
}

TEST_F(WeaponTest, BrokenLinesFailTheLoadAtTheirLine) {
    // The sample line has two values where reload needs three: level, rounds and time.
    deftest::GameLog log;
    deftest::ExpectBrokenLinesFailTheLoad(
        log, "LoadWeapons", "[Weapon = GUN]\n<stream = 0>\n", "reload = 1, 3",
        "Wrong param count in key 'reload' (2 <> 3)",
        [](const std::string& path) { return LoadWeapons(path.c_str()); }, FreeAllWeaponDefs);
}

TEST_F(WeaponTest, CompletionFillsLevelsAndPicksLeadStreams) {
    ASSERT_EQ(0, LoadWeapons(deftest::Fixture("weapons/weapons.txt").c_str()));
    CWeaponDef* cannon = Def(0);
    // Sounds are set by hand at levels 2 and 5. CompleteLevels carries a value up to the next one
    // that is set, so 7 covers levels 2 to 4 and 9 covers 5 to 9, while the levels below the first
    // sound stay at -1.
    cannon->sound_fire[2] = 7;
    cannon->sound_time[2] = 0.5f;
    cannon->sound_fire[5] = 9;
    cannon->CompleteLevels();
    const int sounds[kWeaponLevels] = {-1, -1, 7, 7, 7, 9, 9, 9, 9, 9};
    for (int l = 0; l < kWeaponLevels; ++l)
        EXPECT_EQ(sounds[l], cannon->sound_fire[l]) << l;
    EXPECT_FLOAT_EQ(0.5f, cannon->sound_time[4]);
    EXPECT_EQ(0.0f, cannon->sound_time[0]);

    const CFireDef* s0 = cannon->streams->items[0];
    // Stream 0 gets its first angle at level 3. Levels below it become 0, replacing
    // kWeaponNoAngle, and the levels above repeat the angle of level 3.
    for (int l = 0; l < 3; ++l) {
        EXPECT_EQ(0.0f, s0->angle_from[l]);
        EXPECT_EQ(0.0f, s0->angle_to[l]);
        EXPECT_EQ(0.0f, s0->angle_speed[l]);
    }
    for (int l = 3; l < kWeaponLevels; ++l) {
        EXPECT_FLOAT_EQ(10 * kDeg, s0->angle_from[l]) << l;
        EXPECT_FLOAT_EQ(30 * kDeg, s0->angle_to[l]) << l;
    }
    // Level 0: equal delays, the earlier stream. Level 1: stream 1 is faster.
    // Level 2: stream 0 is off, stream 1 has delay 0 there.
    EXPECT_EQ(0, cannon->lead_stream[0]);
    EXPECT_EQ(1, cannon->lead_stream[1]);
    EXPECT_EQ(1, cannon->lead_stream[2]);

    // A definition without a stream table must not crash here, and gets -1, no lead stream, at
    // every level.
    CWeaponDef empty;
    empty.SelectLeadStreams();
    for (int l = 0; l < kWeaponLevels; ++l)
        EXPECT_EQ(-1, empty.lead_stream[l]);
}

// A definition built in code: one stream per entry of delays (seconds).
struct DefShape {
    // Takes up to three brace lists: delays, heat and start delays. {{0.2f, 0.5f}, {}, {0.1f,
    // 0.0f}} makes two streams without heat, of which only the first has a start delay. The number
    // of delays decides the number of streams.
    DefShape(std::vector<float> d, std::vector<int> h = {}, std::vector<float> s = {})
        : delays(std::move(d)), heat(std::move(h)), startDelays(std::move(s)) {}
    std::vector<float> delays;
    std::vector<int> heat;
    std::vector<float> startDelays;
};

// The caller owns the result and deletes it. Each value is written to all levels, so a test may
// use any weapon level; heat or start delays missing at the end of their lists count as 0.
CWeaponDef* MakeDef(const DefShape& shape) {
    CWeaponDef* def = new CWeaponDef();
    snprintf(def->name, sizeof def->name, "TEST");
    def->streams = new CPZArray<CFireDef>();
    for (size_t i = 0; i < shape.delays.size(); ++i) {
        CFireDef* fd = new CFireDef();
        for (int l = 0; l < kWeaponLevels; ++l) {
            fd->shot_delay[l] = shape.delays[i];
            fd->heat[l] = i < shape.heat.size() ? shape.heat[i] : 0;
            fd->start_delay[l] = i < shape.startDelays.size() ? shape.startDelays[i] : 0.0f;
            // Sets a real angle at each level, so the streams fire straight ahead and
            // CompleteLevels has no angle to fill in.
            fd->angle_from[l] = fd->angle_to[l] = 0.0f;
        }
        def->streams->Add(fd);
    }
    // Has to come after the streams are filled, because it picks the lead stream of each level
    // from their delays.
    def->CompleteLevels();
    return def;
}

TEST_F(WeaponTest, FireDefinitionsAreFreedOnce) {
    // The level release frees the fire definitions, then the definition.
    CWeaponDef* def = MakeDef({{0.1f, 0.2f}});
    // Freeing the streams also clears the pointer. That is what lets a second call and the delete
    // below pass over them without freeing twice. A null definition is accepted.
    FreeWeaponDefs(def);
    EXPECT_EQ(nullptr, def->streams);
    FreeWeaponDefs(def);
    delete def;
    FreeWeaponDefs(nullptr);
}

TEST_F(WeaponTest, InitBuildsStreamsWithTheirFirstCountdown) {
    CWeaponDef* def = MakeDef({{0.2f, 0.5f}, {}, {0.1f, 0.0f}});
    CHero hero;
    CWeapon weapon;
    // A null definition fails and leaves the weapon untouched: no streams and no hero.
    EXPECT_EQ(PZ_FAIL, weapon.Init(&hero, nullptr, nullptr));
    EXPECT_EQ(nullptr, weapon.streams);
    EXPECT_EQ(nullptr, weapon.hero);

    // The level has to be set before Init, because each stream takes its copy there.
    weapon.level = 3;
    ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
    ASSERT_EQ(2, weapon.streams->count);
    // The first countdown is start delay plus shot delay: 0.1 + 0.2 = 0.3 for the first stream and
    // 0.0 + 0.5 for the second.
    EXPECT_FLOAT_EQ(0.3f, weapon.streams->items[0]->timer);
    EXPECT_FLOAT_EQ(0.5f, weapon.streams->items[1]->timer);
    EXPECT_EQ(3, weapon.streams->items[1]->level);
    EXPECT_EQ(0, weapon.rounds);
    EXPECT_EQ(0, weapon.started);
    EXPECT_EQ(&hero, weapon.hero);

    // Item levels past the type's levels are held to its last one.
    CShopItemType type;
    // Five levels are numbered 0 to 4, so an item weapon asked for level 12 ends at 4. Without an
    // item, as above, level 3 is taken as it is.
    type.max_level = 5;
    CShopItem item;
    ASSERT_EQ(0, item.SetType(&type));
    CWeapon fromItem;
    fromItem.level = 12;
    ASSERT_EQ(0, fromItem.Init(&hero, def, &item));
    EXPECT_EQ(4, fromItem.level);
    EXPECT_EQ(&type, fromItem.item_type);

    CWeapon none;
    CWeaponDef bare;
    // A definition without streams is no error for Init; it is Update that reports it with a value
    // of its own.
    EXPECT_EQ(0, none.Init(&hero, &bare, nullptr));
    EXPECT_EQ(kWeaponNoStreams, none.Update(&hero));
    delete def;
}

// Runs frames of dt and returns each frame's update result.
std::vector<int> RunFrames(CWeapon& weapon, CHero& hero, CPZScreen& screen, float dt, int frames) {
    std::vector<int> results;
    screen.frameTime = dt;
    for (int i = 0; i < frames; ++i)
        results.push_back(weapon.Update(&hero));
    return results;
}

// Update returns the summed heat of the streams that fired, minus 1: heats 5 and 7 give 11, a
// stream without heat gives -1, and -30 gives -31. A frame without a volley returns
// kWeaponNothingFired instead.
TEST_F(WeaponTest, UpdateReportsHeatOfTheStreamsThatFired) {
    struct Case {
        DefShape shape;
        // The limit is 3, so three live enemies hold the weapon back and it isn't even armed,
        // while two let it fire.
        int blocked; // live enemies of blocker class 2 (limit 3)
        int volley;  // result of the first volley frame
        int next;    // and of the frame after it
    };
    // In the limit rows three streams add up to three times the amount limit, more than an int
    // holds, so the sum must not wrap. The result is the limit itself, not one less, so the
    // limiting also covers the final minus 1.
    const Case cases[] = {
        {{{0.1f}, {0}}, 0, -1, -1},
        {{{0.1f, 0.1f}, {5, 7}}, 0, 11, 11},
        {{{0.1f, 0.3f}, {5, 7}}, 0, 11, 4}, // armed together, then only the fast one
        {{{0.1f}, {5}}, 3, kWeaponNothingFired, kWeaponNothingFired},
        {{{0.1f}, {5}}, 2, 4, 4},
        {{{0.1f}, {-30}}, 0, -31, -31}, // a cooling stream
        // Streams' heat adds up within the amount limit, either way.
        {{{0.1f, 0.1f, 0.1f}, {kIniAmountLimit, kIniAmountLimit, kIniAmountLimit}},
         0,
         kIniAmountLimit,
         kIniAmountLimit},
        {{{0.1f, 0.1f, 0.1f}, {-kIniAmountLimit, -kIniAmountLimit, -kIniAmountLimit}},
         0,
         -kIniAmountLimit,
         -kIniAmountLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volley);
        CWeaponDef* def = MakeDef(c.shape);
        def->blocker_class = 2;
        def->blocker_limit = 3;
        g_WeaponBlockerCounts[2] = c.blocked;
        CHero hero;
        CWeapon weapon;
        weapon.slot_kind = 3;
        ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
        weapon.StartFiring();
        // The lead stream's countdown (0.1 s, one frame) arms the weapon.
        std::vector<int> r = RunFrames(weapon, hero, screen_, 0.1f, 3);
        EXPECT_EQ(kWeaponNothingFired, r[0]);
        EXPECT_EQ(c.blocked >= 3 ? 0 : 1, weapon.started);
        EXPECT_EQ(c.volley, r[1]);
        EXPECT_EQ(c.next, r[2]);
        delete def;
    }
}

TEST_F(WeaponTest, TapFiringNeverBeatsTheLeadDelay) {
    // Heat 1 makes a volley return 1 - 1 = 0, so the test for a result of at least 0 below
    // recognises it. With heat 0 a volley would return -1.
    CWeaponDef* def = MakeDef({{0.5f}, {1}});
    CHero hero;
    CWeapon weapon;
    ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
    // Skips the first countdown, so the first press fires at once and the test measures just the
    // gap between two volleys.
    weapon.ArmForLevelStart();
    EXPECT_EQ(1, weapon.started);
    EXPECT_EQ(0.0f, weapon.streams->items[0]->timer);

    // Tap: fire on press, release, press again at once; frames of 0.1 s.
    int volleys = 0;
    float firstAt = -1.0f, secondAt = -1.0f;
    screen_.frameTime = 0.1f;
    // Even frames press and odd frames release. Releasing clears the armed flag, but a new press
    // must not cut the lead stream's 0.5 s short. Twelve frames are 1.2 s, enough for the second
    // volley.
    for (int frame = 0; frame < 12; ++frame) {
        if (frame % 2 == 0)
            weapon.StartFiring();
        else
            weapon.StopFiring();
        if (weapon.Update(&hero) >= 0) {
            ++volleys;
            (firstAt < 0 ? firstAt : secondAt) = frame * 0.1f;
            if (secondAt >= 0)
                break;
        }
    }
    ASSERT_EQ(2, volleys);
    EXPECT_EQ(0.0f, firstAt);
    // Frame times are multiples of 0.1, which a float can't hold exactly; the small margin keeps
    // an exact 0.5 s gap from failing.
    EXPECT_GE(secondAt - firstAt, 0.5f - 1e-4f);
    delete def;
}

TEST_F(WeaponTest, MagazineReloadsOneRoundPerReloadTime) {
    // The delay of 0.05 s is far below the reload time of 0.5 s, so it is the magazine that sets
    // the pace. Heat 1 makes a volley return 0, which the checks for at least 0 need.
    CWeaponDef* def = MakeDef({{0.05f}, {1}});
    def->magazine[0] = 3;
    def->reload_time[0] = 0.5f;
    CHero hero;
    CWeapon weapon;
    ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
    weapon.StartFiring();
    // Armed in the first frame, but nothing to fire before the first round
    // is loaded 0.5 s after the weapon was built.
    for (int r : RunFrames(weapon, hero, screen_, 0.125f, 3))
        EXPECT_EQ(kWeaponNothingFired, r);
    EXPECT_EQ(0, weapon.rounds);
    // The fourth frame completes 4 * 0.125 = 0.5 s. The round is loaded and fired in the same
    // update, so the magazine reads 0 again afterwards.
    EXPECT_GE(RunFrames(weapon, hero, screen_, 0.125f, 1)[0], 0);
    EXPECT_EQ(0, weapon.rounds);

    // Idle, the magazine fills up to its size and no further.
    weapon.StopFiring();
    // Three seconds would be enough for six rounds; the magazine stops at three.
    RunFrames(weapon, hero, screen_, 0.5f, 6);
    EXPECT_EQ(3, weapon.rounds);
    weapon.StartFiring();
    int fired = 0;
    // One frame arms the weapon again and the next three empty the magazine. All eight together
    // take 0.4 s, less than one reload, so there can't be a fourth shot.
    for (int r : RunFrames(weapon, hero, screen_, 0.05f, 8))
        fired += r >= 0;
    EXPECT_EQ(3, fired);
    EXPECT_EQ(0, weapon.rounds);
    delete def;
}

TEST_F(WeaponTest, AnglesSweepOrDrawAtRandom) {
    CWeaponDef* def = MakeDef({{1.0f}, {0}});
    CFireDef* fd = def->streams->items[0];
    fd->angle_from[0] = -0.5f;
    fd->angle_to[0] = 0.5f;
    CHero hero;
    struct Case {
        float speed;
        float dt;
        float expected; // NAN: random within the range
    };
    const Case cases[] = {
        {2.0f, 0.25f, 0.5f * std::sin(0.5f)},
        {2.0f, kPi / 4.0f, 0.5f}, // phase pi/2: the top of the sweep
        {0.0f, 0.3f, -0.5f},      // fixed at angle_from
        {-1.0f, 0.1f, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Above 0 the angle is the middle of the range plus half its width times the sine of the
        // phase, which grows by speed * time: 2.0 * 0.25 gives 0.5 * sin(0.5), about 0.24. At 0 it
        // stays at angle_from, and below 0 it is drawn anew.
        fd->angle_speed[0] = c.speed;
        CWeapon weapon;
        ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
        CWeaponStream* s = weapon.streams->items[0];
        EXPECT_EQ(1, s->sweep);
        screen_.frameTime = c.dt;
        for (int i = 0; i < 20; ++i) {
            // Starting again from phase 0 makes each of the twenty rounds comparable with the same
            // expected value. For the random case the rounds are twenty separate draws, which may
            // reach the lower end but not the upper.
            s->phase = 0.0f;
            s->UpdateAngle();
            if (std::isnan(c.expected)) {
                EXPECT_GE(s->angle, -0.5f);
                EXPECT_LT(s->angle, 0.5f);
            } else {
                EXPECT_NEAR(c.expected, s->angle, 1e-5f);
            }
        }
    }
    delete def;
}

TEST_F(WeaponTest, TriggerStreamsRunAtTheMountWithPower) {
    ASSERT_EQ(0, LoadWeapons(deftest::Fixture("weapons/weapons.txt").c_str()));
    CWeaponDef* popper = Def(1);
    // Loading alone leaves gaps between the levels and no lead stream; this call must come before
    // Init.
    popper->CompleteLevels();
    // A magazine size of 0 means no magazine, so the weapon needn't wait for its first round.
    popper->magazine[0] = 0; // no magazine for this case
    CHero hero;
    hero.x = 100.5f;
    hero.y = 50.0f;
    CWeapon weapon;
    weapon.offset_x = 10;
    weapon.offset_y = 20;
    ASSERT_EQ(0, weapon.Init(&hero, popper, nullptr));
    weapon.ArmForLevelStart();
    weapon.StartFiring();
    screen_.frameTime = 0.01f;
    // The stream has no heat, and 0 - 1 = -1 still means that it fired.
    EXPECT_EQ(-1, weapon.Update(&hero));
    ASSERT_EQ(1u, vtxtest::TileServices().triggers.size());
    const auto& t = vtxtest::TileServices().triggers[0];
    EXPECT_EQ(1, t.index);
    EXPECT_EQ(114, t.x); // trunc(10 + 100.5 + 4)
    // 50 from the hero, 20 from the mount and -6 from the trigger line.
    EXPECT_EQ(64, t.y);
    EXPECT_EQ(50, t.hitPower);
    // A trigger volley raises the same statistic as a shot does.
    EXPECT_EQ(1, g_LevelStats[5]);
}

TEST_F(WeaponTest, StatesAndReleasedSoundTimer) {
    CWeaponDef* def = MakeDef({{0.1f}, {0}});
    def->sound_time[0] = 0.3f;
    CHero hero;
    CWeapon weapon;
    ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
    // Releasing a weapon that isn't firing leaves it in state 0. State 1 is firing, and state 2
    // follows when a firing weapon is released.
    weapon.StopFiring();
    EXPECT_EQ(0, weapon.state);
    weapon.StartFiring();
    EXPECT_EQ(1, weapon.state);
    // Pressing the trigger loads the timer with the sound time of the weapon's level.
    EXPECT_FLOAT_EQ(0.3f, weapon.sound_timer);
    // Set by hand to show that a release clears it: the weapon has to be armed again before its
    // next volley.
    weapon.started = 1;
    weapon.StopFiring();
    EXPECT_EQ(2, weapon.state);
    EXPECT_EQ(0, weapon.started);
    // Without a looping channel the released state stays.
    RunFrames(weapon, hero, screen_, 0.2f, 3);
    EXPECT_EQ(2, weapon.state);
    weapon.StartFiring();
    EXPECT_EQ(1, weapon.state);
    delete def;
}

// Shots land in the lists a test can read.
class WeaponShotTest : public WeaponTest {
protected:
    void SetUp() override {
        // The base setup comes first, since it clears the tables and the clock that the shot types
        // and lists are added to.
        WeaponTest::SetUp();
        // Half of 10 by 6 is where the 5 and 3 in the position checks come from: shots keep their
        // corner, while the cases give the centre.
        bulletSheet_.frameW = 10;
        bulletSheet_.frameH = 6;
        g_ShotTypes = new CPZArray<CShotType>();
        CShotType* type = new CShotType();
        // The type only points at the sheet, a member of the fixture. TearDown deletes the types
        // while that member is still alive.
        type->sprite = &bulletSheet_;
        snprintf(type->name, sizeof type->name, "BULLET");
        g_ShotTypes->Add(type);
        for (auto& list : g_ShotLists)
            list = new CPZList<CShot>();
    }
    void TearDown() override {
        for (auto& list : g_ShotLists) {
            // Shots refer to their type, so the lists are emptied before the shot types are
            // deleted.
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        g_ShotTypes->DeleteAll();
        delete g_ShotTypes;
        g_ShotTypes = nullptr;
        // LentItemsCountTheirShotsInMissions changes this global; later tests expect 0.
        g_LevelType = 0;
        WeaponTest::TearDown();
    }
    CPZSprite bulletSheet_;
};

// From the mount the shot offset turns with the aim. With aim pi, 120 + 10 and 60 + 4 give 130,
// 64; with pi / 2, the offset 10, 4 becomes -4, 10 and the centre 116, 70. A stream angle turns
// the velocity but not the spawn point.
TEST_F(WeaponShotTest, ShotsSpawnAtTheTurnedOffsetOrTheHotSpot) {
    struct Case {
        // 0 starts from the mount position passed to Fire, 1 from the hero's scaled hot spot.
        // There 100 + 15 * 1.5 + 10 = 132.5 loses its fraction, y is 50 + 12 + 4 = 66, and the
        // offset isn't turned.
        int origin;
        float aim;
        float streamAngle;
        float x, y;   // expected shot centre
        float vx, vy; // expected velocity
    };
    // Hero at (100, 50), mount offset (20, 10), shot offset (10, 4), speed 500,
    // hot spot (15, 8) at scale 1.5.
    const Case cases[] = {
        {0, kPi, 0.0f, 130.0f, 64.0f, 500.0f, 0.0f},
        {0, kPi / 2, 0.0f, 116.0f, 70.0f, 0.0f, 500.0f},
        {0, kPi, kPi / 2, 130.0f, 64.0f, 0.0f, -500.0f},
        {1, kPi / 2, 0.0f, 132.0f, 66.0f, 0.0f, 500.0f},
    };
    ASSERT_EQ(0, LoadWeapons(Write("[Weapon = GUN]\n<stream = 0>\nshot.bullet = 0, 10, 4, 0\n"
                                   "power = 33\nshot_collision = 1\nalpha = 0, 200, 40, 500\n"
                                   "scale_w = 0, 100, 300, 50\n")
                                 .c_str()));
    CWeaponDef* def = Def(0);
    def->CompleteLevels();
    CFireDef* fd = def->streams->items[0];
    CHero hero;
    hero.x = 100.0f;
    hero.y = 50.0f;
    hero.hotX = 15;
    hero.hotY = 8;
    hero.scaleX = hero.scaleY = 1.5f;
    screen_.frameTime = 0.01f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Init runs again for each case, so changes made to the shared definition here reach the
        // new stream.
        fd->shot_origin[0] = c.origin;
        fd->angle_from[0] = fd->angle_to[0] = c.streamAngle;
        CWeapon weapon;
        weapon.offset_x = 20;
        weapon.offset_y = 10;
        weapon.aim_angle = c.aim;
        ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
        CWeaponStream* stream = weapon.streams->items[0];
        // Skips the first countdown, so that Fire shoots on the first call.
        stream->timer = 0.0f;
        ASSERT_EQ(1, stream->Fire(120.0f, 60.0f, &hero));
        // Firing starts the next countdown. The file has no shot_delay line, so 0.2 s is the
        // default.
        EXPECT_FLOAT_EQ(0.2f, stream->timer);
        CShot* shot = g_ShotLists[1]->tail;
        ASSERT_NE(nullptr, shot);
        EXPECT_NEAR(c.x, shot->x + 5.0f, 1e-3f);
        EXPECT_NEAR(c.y, shot->y + 3.0f, 1e-3f);
        EXPECT_NEAR(c.vx, shot->vx, 1e-3f);
        EXPECT_NEAR(c.vy, shot->vy, 1e-3f);
        // Shot angles are measured as pi minus the direction of flight: a shot along positive x
        // has pi, one along positive y has pi / 2.
        EXPECT_NEAR(kPi - std::atan2(c.vy, c.vx), shot->angle, 1e-5f);
        EXPECT_EQ(1, shot->hits_enemies);
        EXPECT_EQ(33, shot->power);
        EXPECT_EQ(1, shot->collision_mode);
        // The alpha line gives level, start value, fade rate and a delay in milliseconds, so 500
        // becomes 0.5 s. The scale values are percentages: target 300 becomes 3.0 and rate 50
        // becomes 0.5.
        EXPECT_FLOAT_EQ(200.0f, shot->alpha);
        EXPECT_FLOAT_EQ(40.0f, shot->alpha_rate);
        EXPECT_FLOAT_EQ(0.5f, shot->alpha_delay);
        EXPECT_FLOAT_EQ(3.0f, shot->scale_target_x);
        EXPECT_FLOAT_EQ(0.5f, shot->scale_rate_x);
        // Not run out yet: no second shot.
        EXPECT_EQ(0, stream->Fire(120.0f, 60.0f, &hero));
    }
    EXPECT_EQ(4, g_ShotLists[1]->count);
    EXPECT_EQ(0, g_ShotLists[0]->count);
    EXPECT_EQ(4, g_LevelStats[5]);

    // A fixed start angle and shot layer 1: list 0.
    fd->start_angle = 0.25f;
    fd->shot_layer = 1;
    CWeapon weapon;
    weapon.aim_angle = kPi;
    ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
    weapon.streams->items[0]->timer = 0.0f;
    ASSERT_EQ(1, weapon.streams->items[0]->Fire(0.0f, 0.0f, &hero));
    ASSERT_EQ(1, g_ShotLists[0]->count);
    EXPECT_FLOAT_EQ(0.25f, g_ShotLists[0]->head->angle);
}

TEST_F(WeaponShotTest, LentItemsCountTheirShotsInMissions) {
    ASSERT_EQ(
        0, LoadWeapons(Write("[Weapon = GUN]\n<stream = 0>\nshot.BULLET = 0, 0, 0, 0\n").c_str()));
    Def(0)->CompleteLevels();
    CShopItemType lent;
    // Shots left on loan. A shot takes one off the item's own count in level type 0 and none in
    // type 1. An owned item has 0 and must stay there instead of going below zero.
    lent.trial = 20;
    CShopItemType owned;
    struct Case {
        CShopItemType* type;
        int levelType;
        int trialAfter;
    };
    const Case cases[] = {{&lent, 0, 19}, {&lent, 1, 20}, {&owned, 0, 0}};
    CHero hero;
    screen_.frameTime = 0.01f;
    for (const Case& c : cases) {
        g_LevelType = c.levelType;
        CShopItem item;
        ASSERT_EQ(0, item.SetType(c.type));
        CWeapon weapon;
        ASSERT_EQ(0, weapon.Init(&hero, Def(0), &item));
        weapon.streams->items[0]->timer = 0.0f;
        ASSERT_EQ(1, weapon.streams->items[0]->Fire(0.0f, 0.0f, &hero));
        EXPECT_EQ(c.trialAfter, item.trial);
    }
}

TEST_F(WeaponShotTest, StaleShotIndexFiresNothingButStillCounts) {
    ASSERT_EQ(
        0, LoadWeapons(Write("[Weapon = GUN]\n<stream = 0>\nshot.BULLET = 0, 0, 0, 0\n").c_str()));
    Def(0)->CompleteLevels();
    // The table has a single shot type, so index 7 points past its end.
    Def(0)->streams->items[0]->shot[0] = 7; // the shot file was reloaded shorter
    CHero hero;
    CWeapon weapon;
    ASSERT_EQ(0, weapon.Init(&hero, Def(0), nullptr));
    weapon.ArmForLevelStart();
    weapon.StartFiring();
    screen_.frameTime = 0.01f;
    // The volley still counts as fired, 0 heat minus 1, rather than as nothing fired, although no
    // shot reached the list.
    EXPECT_EQ(-1, weapon.Update(&hero));
    EXPECT_EQ(0, g_ShotLists[1]->count);
}

TEST_F(WeaponShotTest, MuzzleEmitterSitsAtTheMountAndFacesBackOnRearSlots) {
    ASSERT_EQ(
        0, LoadWeapons(Write("[Weapon = GUN]\n<stream = 0>\nemitor.SMOKE = 2, 3, -4\n").c_str()));
    CWeaponDef* def = Def(0);
    // The emitter's place adds up mount offset, flash offset and the file's own offset: x is 20 +
    // 7 + 3 = 30 and y is 10 + 1 - 4 = 7.
    def->fire_sprite_x = 7;
    def->fire_sprite_y = 1;
    CHero hero;
    struct Case {
        int level, slotKind;
        bool emitter;
        // -1 for slot kind 3, which faces backwards, and 1 for slot kind 0. The emitter line is
        // for level 2 only, so a weapon of level 1 gets no emitter.
        int direction;
    };
    const Case cases[] = {{2, 3, true, -1}, {2, 0, true, 1}, {1, 0, false, 0}};
    for (const Case& c : cases) {
        CWeapon weapon;
        weapon.level = c.level;
        weapon.slot_kind = c.slotKind;
        weapon.offset_x = 20;
        weapon.offset_y = 10;
        ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
        const CEmitor* e = weapon.streams->items[0]->emitor;
        ASSERT_EQ(c.emitter, e != nullptr);
        if (!e)
            continue;
        EXPECT_EQ(c.direction, e->direction);
        EXPECT_EQ(30, e->x);
        EXPECT_EQ(7, e->y);
    }
    // An index outside the emitter table makes no emitter.
    def->streams->items[0]->emitor[2] = 5;
    CWeapon weapon;
    weapon.level = 2;
    ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
    EXPECT_EQ(nullptr, weapon.streams->items[0]->emitor);
}

TEST_F(WeaponShotTest, SampleWeaponFileLoads) {
    // The sample file names four shot types, a sprite and a sound, and an unknown name fails the
    // load. SetUp's BULLET entry is renamed below to serve as the fourth type.
    for (const char* name : {"SHOT_LASER", "SHOT_MISSILE", "SHOT_BOMB"}) {
        CShotType* type = new CShotType();
        snprintf(type->name, sizeof type->name, "%s", name);
        g_ShotTypes->Add(type);
    }
    snprintf(g_ShotTypes->items[0]->name, sizeof g_ShotTypes->items[0]->name, "SHOT_BULLET");
    g_SpriteTypes = new CPZArray<CPZSprite>();
    CPZSprite* flash = new CPZSprite();
    snprintf(flash->name, sizeof flash->name, "MUZZLE_FLASH");
    g_SpriteTypes->Add(flash);
    g_SoundOn = true;
    g_Sounds = new CPZArray<CSample>();
    g_Sounds->Add(new CSample());
    snprintf(g_Sounds->items[0]->name, sizeof g_Sounds->items[0]->name, "SHOT");

    deftest::GameLog log;
    const std::string path = std::string(VTX_SOURCE_DIR) + "/data/defs/weapon.txt";
    ASSERT_EQ(0, LoadWeapons(path.c_str())) << log.Text();
    EXPECT_TRUE(log.Has("Loaded 6 weapon and 7 fire defs")) << log.Text();
    // Every weapon the sample item file and the jet pack name.
    for (const char* name :
         {"DAISYCUTTER", "LASER", "TAIL_GUN", "BOMBS", "MISSILES", "JET_PACK_GUN"})
        EXPECT_GE(FindWeaponDef(name), 0) << name;
    for (int i = 0; i < g_WeaponDefs->count; ++i) {
        CWeaponDef* def = g_WeaponDefs->items[i];
        def->CompleteLevels();
        // Each sample weapon must have an active stream to lead it at every level; -1 would mean
        // that it has none.
        for (int l = 0; l < kWeaponLevels; ++l)
            EXPECT_GE(def->lead_stream[l], 0) << def->name << " level " << l;
    }
    const CWeaponDef* daisy = Def(FindWeaponDef("DAISYCUTTER"));
    EXPECT_EQ(flash, daisy->fire_sprite);
    // 0 is the index of SHOT, the only sample in the table.
    EXPECT_EQ(0, daisy->sound_fire[9]);
    EXPECT_EQ(0, daisy->streams->items[1]->state[1]);
    EXPECT_EQ(8, Def(FindWeaponDef("MISSILES"))->magazine[9]);
}

TEST_F(WeaponShotTest, MuzzleFlashPlaysOncePerVolley) {
    ASSERT_EQ(
        0, LoadWeapons(Write("[Weapon = GUN]\n<stream = 0>\nshot.BULLET = 0, 0, 0, 0\n").c_str()));
    CWeaponDef* def = Def(0);
    def->CompleteLevels();
    // A local sheet that the definition only points at. The definition lives on until TearDown,
    // which is why the pointer is cleared at the end of the test.
    CPZSprite flash;
    flash.frameCount = 3;
    flash.frameW = flash.frameH = 4;
    def->fire_sprite = &flash;
    def->fire_sprite_x = 5;
    CHero hero;
    hero.x = 10.0f;
    CWeapon weapon;
    weapon.offset_x = 3;
    ASSERT_EQ(0, weapon.Init(&hero, def, nullptr));
    // Builds the flash object but leaves it switched off; the first volley turns it on.
    weapon.SetSprite();
    ASSERT_NE(nullptr, weapon.fire_sprite);
    EXPECT_EQ(0, weapon.fire_sprite->state);
    weapon.ArmForLevelStart();
    weapon.StartFiring();
    screen_.frameTime = 0.01f;
    ASSERT_EQ(-1, weapon.Update(&hero));
    EXPECT_EQ(1, weapon.fire_sprite->state);
    // One pass over the frames 0 to 2.
    EXPECT_EQ(1, weapon.fire_sprite->loops);
    EXPECT_EQ(2, weapon.fire_sprite->lastFrame);
    // Hero 10, mount offset 3 and flash offset 5. The angle is the aim minus pi, so a weapon
    // aiming along positive x shows its flash unturned.
    EXPECT_FLOAT_EQ(18.0f, weapon.fire_sprite->x);
    EXPECT_FLOAT_EQ(weapon.aim_angle - kPi, weapon.fire_sprite->angle);
    // Played through, it switches itself off.
    weapon.StopFiring();
    screen_.frameTime = 1.0f;
    // Update also advances the flash while the weapon isn't firing. The bound keeps the loop
    // finite if the flash never switches off, and the check after it then fails.
    for (int i = 0; i < 8 && weapon.fire_sprite->state != 0; ++i)
        weapon.Update(&hero);
    EXPECT_EQ(0, weapon.fire_sprite->state);
    def->fire_sprite = nullptr;
}

} // namespace
