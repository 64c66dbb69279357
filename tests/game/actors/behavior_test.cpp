// Behaviour files: every command key and every event parses into its
// record, the parse state that survives sections and files, forward
// behaviour references filled by a later section, sound on and off, and
// every load error with its line in "game.log".
#include "game/actors/behavior.h"

#include <gtest/gtest.h>

#include <string.h>
#include <strings.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/sound.h"
#include "game/actors/enemy_type.h"
#include "game/actors/path.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/tile_service_doubles.h"
#include "tests/support/trigger_fixtures.h"

using deftest::DeleteTable;
using deftest::Fixture;
using deftest::GameLog;
using deftest::LineError;
using vtxtest::TileServices;

namespace {

using Record = std::vector<int>;

// Copies the integers from data up to data + count into a vector, so that gtest can compare and
// print a whole record at once. A null list gives an empty record, so a refused command shows up
// as a failed comparison instead of a crash.
Record ToRecord(const CPZIList* list) {
    return list ? Record(list->data, list->data + list->count) : Record();
}

// Returns the records of one event in the order they were stored. An unknown behaviour and an
// event without a list both give an empty result, so tests that care about the difference look at
// events[event] themselves. The event number is used unchecked and has to lie in
// 0..kBehaviorEventCount - 1.
std::vector<Record> Records(const CBehavior* b, int event) {
    std::vector<Record> out;
    if (!b || !b->events[event])
        return out;
    for (int i = 0; i < b->events[event]->count; ++i)
        out.push_back(ToRecord(b->events[event]->items[i]));
    return out;
}

// Looks a behaviour up by name and returns the entry held by g_Behaviors, or nullptr when the name
// is unknown. Index 0 is a valid hit, hence the test for < 0. The pointer must not be used after
// the table is deleted.
CBehavior* Behavior(const char* name) {
    int index = FindBehaviorByName(name);
    return index < 0 ? nullptr : g_Behaviors->items[index];
}

// The tables a behaviour file looks names up in: paths ALL_KINDS (0) and
// Empty (1), enemy types HELI (0) and TANK (1), triggers GO (2), explosions
// EXPL_BIG (1), shots BULLET (3), sounds BANG (0) and FIRE (1), three bonus levels.
class BehaviorFiles : public ::testing::Test {
protected:
    // Starts from empty globals, then rebuilds each lookup table in a fixed order, because records
    // hold positions in these tables rather than names. When one of the ASSERT lines fails, gtest
    // skips the test body but still calls TearDown.
    void SetUp() override {
        FreeAll();
        // The loader keeps the current event and its parameter from one load to the next. Without
        // this reset a command ahead of the first sub-record would go to whatever event the
        // previous test ended on.
        g_ParseEvent = -1;
        g_ParseEventParam = -1;
        vtxtest::RecordTriggerRuns();
        // The position in this list is the number a trigger command stores: GO is third, so its
        // record holds 2.
        vtxtest::MakeTriggerTable({"T0", "T1", "GO"});
        ASSERT_TRUE(deftest::LoadEffectTables());
        ASSERT_EQ(LoadPaths(Fixture("paths/all_kinds.txt").c_str()), 0);
        g_EnemyTypes = new CPZArray<CEnemyType>();
        // Adding HELI before TANK fixes their indexes at 0 and 1; the enemy_def record of the
        // command test expects 1.
        for (const char* n : {"HELI", "TANK"}) {
            CEnemyType* t = new CEnemyType();
            strcpy(t->name, n);
            g_EnemyTypes->Add(t);
        }
        SetSound(true);
        // Three entries make 0, 1 and 2 the valid bonus level numbers, which is why the error
        // cases use 3 and -1.
        g_BonusLevelList = new CPZList<CPZString>();
        for (const char* n : {"bonus_a", "bonus_b", "bonus_c"})
            g_BonusLevelList->Add(new CPZString(n));
    }

    void TearDown() override { FreeAll(); }

    // Switches sound together with its name table. The old table is deleted first, so a test may
    // call this again after SetUp; with false the function ends there and no sound names are left
    // to look up.
    void SetSound(bool on) {
        DeleteTable(g_Sounds);
        g_SoundOn = on;
        if (!on)
            return;
        g_Sounds = new CPZArray<CSample>();
        for (const char* n : {"BANG", "FIRE"}) {
            CSample* s = new CSample();
            strcpy(s->name, n);
            g_Sounds->Add(s);
        }
    }

    // Runs both before and after each test, so it has to cope with tables that were never made or
    // that a test has already removed.
    static void FreeAll() {
        DeleteTable(g_Behaviors);
        FreeTriggers();
        deftest::FreeEffectTables();
        DeleteTable(g_Paths);
        DeleteTable(g_EnemyTypes);
        DeleteTable(g_Sounds);
        g_SoundOn = false;
        // One test deletes this list itself and sets the pointer to null; the check keeps the list
        // from being deleted twice.
        if (g_BonusLevelList) {
            g_BonusLevelList->Clear(true);
            delete g_BonusLevelList;
            g_BonusLevelList = nullptr;
        }
    }
};

// Loads one section that uses the command keys and compares its on_timer records with the table
// below, in file order.
TEST_F(BehaviorFiles, EveryCommandKeyBuildsItsRecord) {
    GameLog log;
    ASSERT_EQ(LoadBehavior(Fixture("behaviors/commands.txt").c_str()), 0);
    // The second field of each record is the parameter of the sub-record it stands under, here the
    // same for the whole section.
    const int p = 1500;
    // A record is the command code, the event parameter, then the operands. Names become table
    // indexes, and a shot index goes last: the 3 that ends the SHOOT record is BULLET. An index
    // from the key comes ahead of the values, so CRECT 2, 1, -2, 3, 4, 5 is index 2 with five
    // values. PATH_SCALE takes two or four values, and two are stored doubled, as in 30, 40, 30,
    // 40.
    const std::vector<Record> expected = {
        {BEH_CMD_SPEED, p, 100, 50},
        {BEH_CMD_ANIM_RANGE, p, 2, 0, 3},
        {BEH_CMD_WRECK_RANGE, p, 1, 4, 5},
        {BEH_CMD_ANIM_DELAY, p, 0, 100, 200},
        {BEH_CMD_ANIM_FRAME, p, 3, 2, 1},
        {BEH_CMD_IMMORTAL, p, 1, 2},
        {BEH_CMD_ANIM_LOOP, p, 0, 1, 0},
        {BEH_CMD_CRECT, p, 2, 1, -2, 3, 4, 5},
        {BEH_CMD_CRECT, p, 0, 0, 1},
        {BEH_CMD_COLLISION, p, 1, 2, 3},
        {BEH_CMD_EXPLOSION, p, 1, 5, 6},
        {BEH_CMD_TRIGGER, p, 2, 7, 8},
        {BEH_CMD_RANDOM, p, 10, 20},
        {BEH_CMD_FLIP, p, 1, 3},
        {BEH_CMD_GRAVITY, p, 1, 2, 3, 4, 5},
        {BEH_CMD_HOMING, p, 1},
        {BEH_CMD_SHOT_COLLISION, p, 2, 3},
        {BEH_CMD_PATH, p, 1},
        {BEH_CMD_NODE_COUNTER, p, 4},
        {BEH_CMD_ROTATION_CENTER, p, 1, 16, 8},
        {BEH_CMD_BEHAVIOR, p, 0},
        {BEH_CMD_BEHAVIOR, p, 1},
        {BEH_CMD_PATH_SCALE, p, 30, 40, 30, 40},
        {BEH_CMD_PATH_SCALE, p, 1, 2, 3, 4},
        {BEH_CMD_SCALE_W, p, 0, 50, 100},
        {BEH_CMD_SCALE_H, p, -1, 60, 200},
        {BEH_CMD_PATH_ANGLE, p, 90, 45},
        {BEH_CMD_PATH_ROTATION, p, 1, 2, 3},
        {BEH_CMD_PERMANENT_ROTATION, p, 2, 5, 6},
        {BEH_CMD_GLOBAL, p, 3, 7},
        {BEH_CMD_GLOBAL, p, 0, 1},
        {BEH_CMD_GLOBAL, p, 0, 9},
        {BEH_CMD_PLUS_GLOBAL, p, 4, 1},
        {BEH_CMD_MINUS_GLOBAL, p, 1, 2},
        {BEH_CMD_GROUND, p, 3},
        {BEH_CMD_RELATIVE_MOVE, p, -10, 20},
        {BEH_CMD_DEST_ROTATION, p, 0, 180, 90},
        {BEH_CMD_SHOOT, p, 0, 0, 0, 0, 0, 0, 3},
        {BEH_CMD_SHOOT_XY, p, 1, 2, 3, 4, 5, 6, 7, 3},
        {BEH_CMD_PART_RESPAWN, p, 1, 1},
        {BEH_CMD_PART_SOUND, p, -1, 2, 0},
        {BEH_CMD_PART_SOUND, p, 1, 1, 1},
        {BEH_CMD_PART_VOLUME, p, 0, 10, 20, 30},
        {BEH_CMD_PLAY_SOUND, p, 0, 1},
        {BEH_CMD_PART_STATE, p, 2, 0},
        {BEH_CMD_EMITOR, p, 1, 0},
        {BEH_CMD_TIMER_STATE, p, 1},
        {BEH_CMD_CYCLE_TIMER, p, 4, 500, 500},
        {BEH_CMD_PATH_LIMIT, p, 1, 2, 3, 4, 5},
        {BEH_CMD_HIDE_OFFSET, p, -100},
        {BEH_CMD_REMCON, p, 3, 4},
        {BEH_CMD_ENEMY_DEF, p, 1},
        {BEH_CMD_BONUS_OFFER, p, 9, 1},
        {BEH_CMD_BONUS_OFFER, p, 0, 2},
        {BEH_CMD_BONUS_LEVEL, p, 0, 2},
        {BEH_CMD_HP, p, -1, 100},
        {BEH_CMD_HP, p, 2, 50},
        {BEH_CMD_SPEED, p, 11, 12}, // a header of another kind reads as a command line
    };
    CBehavior* all = Behavior("ALL");
    ASSERT_NE(all, nullptr);
    std::vector<Record> got = Records(all, BEH_EV_ON_TIMER);
    // This has to stop the test on a mismatch, because the loop below indexes got by the size of
    // expected.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(got[i], expected[i]) << "record " << i << ", code " << expected[i][0];

    // Every code 1..49 is covered by the fixture.
    std::vector<bool> seen(kBehaviorCommandCount + 1, false);
    for (const Record& r : got)
        seen[r[0]] = true;
    // Codes start at 1, so slot 0 of seen is not looked at and the vector is one longer than the
    // number of commands. A command code added without a line in the fixture fails here.
    for (int code = 1; code <= kBehaviorCommandCount; ++code)
        EXPECT_TRUE(seen[code]) << "code " << code;

    // An event that is not used keeps a null pointer, not an empty list.
    for (int e = 0; e < kBehaviorEventCount; ++e) {
        if (e != BEH_EV_ON_TIMER) {
            EXPECT_EQ(all->events[e], nullptr) << "event " << e;
        }
    }
    EXPECT_EQ(all->defined, 1);
    // beh = LATER named a behaviour that has no section yet.
    ASSERT_EQ(g_Behaviors->count, 2);
    // LATER follows ALL in the table, which gives it the index 1 found in the second BEHAVIOR
    // record above.
    EXPECT_STREQ(g_Behaviors->items[1]->name, "LATER");
    EXPECT_EQ(g_Behaviors->items[1]->defined, 0);
    EXPECT_EQ(log.ErrorLines(), 0);
}

// Command values are limited as they are read: the random range, speeds and
// positions to the span limit, hit points and globals to the amount limit,
// so that "rand() % (range + 1)" and the like cannot wrap.
TEST_F(BehaviorFiles, ExtremeCommandValuesAreLimited) {
    GameLog log;
    ASSERT_EQ(LoadBehavior(Fixture("behaviors/extreme.txt").c_str()), 0) << log.Text();
    // The load still returns 0: a number beyond its limit is replaced by that limit and the
    // command is stored. The SPEED row shows both ends, the positive and the negative.
    const std::vector<Record> expected = {
        {BEH_CMD_RANDOM, 100, kIniSpanLimit, 0},
        {BEH_CMD_SPEED, 100, kIniSpanLimit, -kIniSpanLimit},
        {BEH_CMD_HP, 100, 0, kIniAmountLimit},
        {BEH_CMD_GLOBAL, 100, 1, -kIniAmountLimit},
    };
    CBehavior* b = Behavior("EXTREME");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Records(b, BEH_EV_ON_TIMER), expected);
}

// Each event has one command whose parameter and value both depend on the event number, so event 3
// must hold {BEH_CMD_NODE_COUNTER, 103, 3}. Two events swapped in the parser would show up in both
// fields.
TEST_F(BehaviorFiles, EverySubRecordSelectsItsEvent) {
    ASSERT_EQ(LoadBehavior(Fixture("behaviors/events.txt").c_str()), 0);
    CBehavior* b = Behavior("EVENTS");
    ASSERT_NE(b, nullptr);
    for (int e = 0; e < kBehaviorEventCount; ++e) {
        SCOPED_TRACE("event " + std::to_string(e));
        std::vector<Record> got = Records(b, e);
        // Stops before got[0] is read from an empty vector.
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], (Record{BEH_CMD_NODE_COUNTER, 100 + e, e}));
    }
    // A negative or missing global number selects global 0.
    CBehavior* neg = Behavior("NEGATIVE_GLOBAL");
    // The events of the numbered globals follow one another, so BEH_EV_ON_GLOBAL and
    // BEH_EV_IF_GLOBAL themselves stand for global 0.
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(Records(neg, BEH_EV_ON_GLOBAL), (std::vector<Record>{{BEH_CMD_NODE_COUNTER, 5, 1}}));
    EXPECT_EQ(Records(neg, BEH_EV_IF_GLOBAL), (std::vector<Record>{{BEH_CMD_NODE_COUNTER, 6, 2}}));
    // The end of the load does not clear the parse state; it still describes the last sub-record
    // of the file.
    EXPECT_EQ(g_ParseEvent, BEH_EV_IF_GLOBAL);
    EXPECT_EQ(g_ParseEventParam, 6);
}

TEST_F(BehaviorFiles, ParseStateCarriesAcrossSectionsAndFiles) {
    ASSERT_EQ(LoadBehavior(Fixture("behaviors/sequence_a.txt").c_str()), 0);
    // LATER is added at the moment FIRST names it, which puts it ahead of THIRD although THIRD has
    // the earlier section.
    ASSERT_EQ(g_Behaviors->count, 4);
    const char* order[] = {"FIRST", "SECOND", "LATER", "THIRD"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(g_Behaviors->items[i]->name, order[i]);
    EXPECT_EQ(Behavior("LATER")->defined, 0);
    EXPECT_EQ(Behavior("THIRD")->defined, 1);

    // speed = 1, 1 came before any sub-record; speed = 3, 3 and 7, 7 went to
    // events their behaviours have no list for; speed = 5, 5 to on_hit of FIRST.
    EXPECT_EQ(Records(Behavior("FIRST"), BEH_EV_ON_TIMER),
              (std::vector<Record>{{1, 10, 2, 2}, {1, 20, 6, 6}, {BEH_CMD_BEHAVIOR, 20, 2}}));
    // The event carried over from SECOND does not create a list in FIRST, so the command aimed at
    // it is dropped without failing the load.
    EXPECT_EQ(Behavior("FIRST")->events[BEH_EV_ON_HIT], nullptr);
    EXPECT_EQ(Records(Behavior("SECOND"), BEH_EV_ON_HIT), (std::vector<Record>{{1, 50, 4, 4}}));
    EXPECT_EQ(Behavior("SECOND")->events[BEH_EV_ON_TIMER], nullptr);
    for (int e = 0; e < kBehaviorEventCount; ++e)
        EXPECT_EQ(Behavior("THIRD")->events[e], nullptr);

    // The second file continues FIRST (without regard to case) and fills LATER.
    ASSERT_EQ(LoadBehavior(Fixture("behaviors/sequence_b.txt").c_str()), 0);
    // FIRST and LATER are continued in place, so the second file adds just one entry, the one with
    // the long name at index 4.
    ASSERT_EQ(g_Behaviors->count, 5);
    // The new speed record goes behind the three from the first file; loading again appends and
    // does not replace.
    EXPECT_EQ(Records(Behavior("FIRST"), BEH_EV_ON_TIMER),
              (std::vector<Record>{
                  {1, 10, 2, 2}, {1, 20, 6, 6}, {BEH_CMD_BEHAVIOR, 20, 2}, {1, 20, 8, 8}}));
    // Taken by index and not by name, because 2 is what the beh record of FIRST stored.
    CBehavior* later = g_Behaviors->items[2];
    EXPECT_STREQ(later->name, "LATER");
    EXPECT_EQ(later->defined, 1);
    EXPECT_EQ(Records(later, BEH_EV_ON_INIT), (std::vector<Record>{{1, 0, 9, 9}}));

    // Names are cut to 47 characters; the uncut name is not found.
    const std::string longName = "A_BEHAVIOUR_NAME_OF_SIXTY_CHARACTERS_THAT_IS_CUT_0123456789";
    EXPECT_EQ(strlen(g_Behaviors->items[4]->name), 47u);
    // The first 47 characters end in "_IS_CU", in the middle of the word CUT.
    EXPECT_EQ(FindBehaviorByName(longName.substr(0, 47).c_str()), 4);
    // The lookup does not shorten its argument, so a caller that holds the full name has to cut it
    // first.
    EXPECT_EQ(FindBehaviorByName(longName.c_str()), -1);
}

TEST_F(BehaviorFiles, ForwardReferenceIsFilledByTheLaterSection) {
    ASSERT_EQ(LoadBehavior(Fixture("behaviors/sequence_a.txt").c_str()), 0);
    // The lower-case spelling also checks that the lookup ignores case.
    const int later = FindBehaviorByName("later");
    ASSERT_GE(later, 0);
    // The pointer is kept across the second load so that the entry can be compared by identity
    // afterwards.
    CBehavior* entry = g_Behaviors->items[later];
    EXPECT_EQ(entry->defined, 0);
    for (int e = 0; e < kBehaviorEventCount; ++e)
        EXPECT_EQ(entry->events[e], nullptr);
    // The beh record holds the index of the undefined entry.
    EXPECT_EQ(Records(Behavior("FIRST"), BEH_EV_ON_TIMER).back(),
              (Record{BEH_CMD_BEHAVIOR, 20, later}));

    ASSERT_EQ(LoadBehavior(Fixture("behaviors/sequence_b.txt").c_str()), 0);
    // The later section fills the same entry.
    EXPECT_EQ(FindBehaviorByName("LATER"), later);
    // Index and object both stay the same, so beh records stored before the section was read still
    // lead to the right behaviour.
    EXPECT_EQ(g_Behaviors->items[later], entry);
    EXPECT_EQ(entry->defined, 1);
    EXPECT_NE(entry->events[BEH_EV_ON_INIT], nullptr);
}

TEST_F(BehaviorFiles, SoundLinesAreSkippedWhileSoundIsOff) {
    // SetUp has turned sound on, so this must come before the loads.
    SetSound(false);
    GameLog log;
    // With sound on this file fails on play_sound.NOSUCH.
    EXPECT_EQ(LoadBehavior(Fixture("behaviors/err_play_sound.txt").c_str()), 0);
    EXPECT_EQ(LoadBehavior(Fixture("behaviors/err_part_sound.txt").c_str()), 0);
    EXPECT_EQ(log.ErrorLines(), 0);
    // Both files describe a behaviour B, so the second load adds its records to those of the
    // first.
    std::vector<Record> got = Records(Behavior("B"), BEH_EV_ON_TIMER);
    for (const Record& r : got) {
        EXPECT_NE(r[0], BEH_CMD_PLAY_SOUND);
        EXPECT_NE(r[0], BEH_CMD_PART_SOUND);
    }
    EXPECT_EQ(got.size(), 4u); // homing = 1 and homing = 2 of each file
}

// One bad file and the message it must give. The name goes without directory and extension, and
// the message without the function name and line number, which LineError is given separately.
struct ErrorCase {
    const char* file;
    const char* message;
};

// Uses WithParamInterface because BehaviorFiles already derives from testing::Test; TestWithParam
// would bring in a second Test base.
class BehaviorErrors : public BehaviorFiles, public ::testing::WithParamInterface<ErrorCase> {};

// Each fixture holds one stored line (homing = 1) before its bad line 4 and
// one (homing = 2) after it.
TEST_P(BehaviorErrors, StopTheLoadAtTheBadLine) {
    const ErrorCase& c = GetParam();
    GameLog log;
    EXPECT_EQ(LoadBehavior(Fixture(std::string("behaviors/") + c.file + ".txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has(LineError("LoadBehavior", c.message, 4))) << log.Text();
    // Exactly one line also shows that nothing further is reported once the load has failed.
    EXPECT_EQ(log.ErrorLines(), 1);
    // The record stored before the bad line stays, as a failed load does not undo its work; the
    // missing homing = 2 proves that reading stopped.
    EXPECT_EQ(Records(Behavior("B"), BEH_EV_ON_TIMER),
              (std::vector<Record>{{BEH_CMD_HOMING, 0, 1}}));
}

// gtest finds this overload through the namespace of ErrorCase, so it has to stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.file;
}

// Test names after the fixture file, without its extension.
std::string FileCaseName(const ::testing::TestParamInfo<ErrorCase>& info) {
    // gtest accepts only letters, digits and underscores in these names, and they must be unique.
    // A name without a dot makes find return npos, and substr then keeps all of it.
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}

// The messages repeat the loader's wording to the letter, so a change of text there needs the same
// change here. A number just past the range is used for most suffixes, such as 5 where 0 to 4 are
// allowed, and a missing suffix is reported as -1.
INSTANTIATE_TEST_SUITE_P(
    Files, BehaviorErrors,
    ::testing::Values(
        ErrorCase{"err_unknown_event", "Unknown behavior <event>"},
        ErrorCase{"err_on_global", "Wrong on_global.5 number n > 4 in [behavior = B]"},
        ErrorCase{"err_if_global", "Wrong if_global.7 number n > 4 in [behavior = B]"},
        ErrorCase{"err_on_cycle_range", "on_cycle.5 out of range [0 - 4]"},
        ErrorCase{"err_on_cycle_no_suffix", "on_cycle.-1 out of range [0 - 4]"},
        ErrorCase{"err_global", "global.9 > 4 in [Behavior = B]"},
        ErrorCase{"err_bonus_offer", "bonus_offer.10 > 9 in [Behavior = B]"},
        ErrorCase{"err_plus_global", "Plus_global.5 > 4 in [Behavior = B]"},
        ErrorCase{"err_minus_global", "Minus_global.6 > 4 in [Behavior = B]"},
        ErrorCase{"err_cycle_timer", "cycle_timer.5 out of range [0 - 4]"},
        ErrorCase{"err_cycle_timer_no_suffix", "cycle_timer.-1 out of range [0 - 4]"},
        ErrorCase{"err_enemy_def",
                  "Not defined [ENEMY = NOBODY] used in key enemy_def in [BEHAVIOR = B]."},
        ErrorCase{"err_path", "Unable to set path = NOWHERE in [BEHAVIOR = B] "},
        ErrorCase{"err_explosion", "Unable to se explosion.NOPE in [BEHAVIOR = B]"},
        ErrorCase{"err_trigger",
                  "Unable to set key 'trigger.NOPE' in [Behavior = B]. Trigger not defined?"},
        ErrorCase{"err_shoot", "Unable to set shoot.NOPE - unknown [Shot]"},
        ErrorCase{"err_shoot_xy", "Unable to set shoot_xy.NOPE - unknown [Shot]"},
        ErrorCase{"err_part_sound", "Unknown sound ID in 'part_sound.NOPE'"},
        ErrorCase{"err_play_sound", "Unable to set 'play_sound.NOSUCH' in [Behavior = B]"},
        ErrorCase{"err_bonus_level", "Undefined bonus level number 3"},
        ErrorCase{"err_bonus_level_negative", "Undefined bonus level number -1"},
        ErrorCase{"err_path_scale",
                  "Wrong param count in key path_scale (param count 3 <> 2 or 4)"},
        ErrorCase{"err_count", "Wrong param count in key 'speed' (1 <> 2)"},
        ErrorCase{"err_count_empty", "Wrong param count in key 'collision' (0 <> 3)"}),
    FileCaseName);

// The counterpart of StopTheLoadAtTheBadLine: these two keys report a wrong count, store nothing
// for that line and let the load carry on.
TEST_F(BehaviorFiles, CountMessagesThatLetTheLoadGoOn) {
    struct Case {
        const char* file;
        const char* message;
    } cases[] = {
        {"crect_count", "Param count in key 'crect' <> 5 or 2."},
        {"part_sound_count", "Wrong param count in key 'part_sound' (1 <> 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both files fill a behaviour named B, so without this the second round would also see the
        // record of the first.
        DeleteTable(g_Behaviors);
        GameLog log;
        EXPECT_EQ(LoadBehavior(Fixture(std::string("behaviors/") + c.file + ".txt").c_str()), 0);
        EXPECT_TRUE(log.Has(LineError("LoadBehavior", c.message, 3))) << log.Text();
        EXPECT_EQ(log.ErrorLines(), 1);
        // homing = 2 is present although it was read after the reported line, and the faulty
        // command itself left no record.
        EXPECT_EQ(Records(Behavior("B"), BEH_EV_ON_TIMER),
                  (std::vector<Record>{{BEH_CMD_HOMING, 0, 2}}));
    }
}

TEST_F(BehaviorFiles, BonusLevelsNeedTheGameDefinitionList) {
    g_BonusLevelList->Clear(true);
    delete g_BonusLevelList;
    // FreeAll in TearDown tests this pointer and would otherwise delete the list a second time.
    g_BonusLevelList = nullptr;
    GameLog log;
    // The same file loads without error when the list exists. With no list even bonus level 0
    // counts as undefined.
    EXPECT_EQ(LoadBehavior(Fixture("behaviors/commands.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has("Undefined bonus level number 0 at line"));
}

TEST_F(BehaviorFiles, MissingFileFails) {
    GameLog log;
    EXPECT_EQ(LoadBehavior(Fixture("behaviors/no_such_file.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has("LoadBehavior: Unable to open file"));
    // SetUp left the table null, and a file that cannot be opened does not create one.
    EXPECT_EQ(g_Behaviors, nullptr);
}

// Loads the behaviour file of the sample level together with its own paths, under names the sample
// refers to, in place of the fixture tables.
TEST_F(BehaviorFiles, SampleLevelBehaviours) {
    const std::string sample = std::string(VTX_SOURCE_DIR) + "/data/level/sample/";
    DeleteTable(g_Paths);
    DeleteTable(g_EnemyTypes);
    ASSERT_EQ(LoadPaths((sample + "sample_p.txt").c_str()), 0);
    g_EnemyTypes = new CPZArray<CEnemyType>();
    // DRONE comes first and so gets index 0, the value expected in the enemy_def record at the end
    // of this test.
    for (const char* n : {"DRONE", "TANK", "PICKUP_HULL"}) {
        CEnemyType* t = new CEnemyType();
        strcpy(t->name, n);
        g_EnemyTypes->Add(t);
    }
    // SetUp has already loaded effect tables, so the old shot types are deleted before the pointer
    // is overwritten.
    DeleteTable(g_ShotTypes);
    g_ShotTypes = new CPZArray<CShotType>();
    CShotType* bullet = new CShotType();
    strcpy(bullet->name, "ENEMY_BULLET");
    g_ShotTypes->Add(bullet);
    GameLog log;
    ASSERT_EQ(LoadBehavior((sample + "sample_b.txt").c_str()), 0) << log.Text();
    EXPECT_EQ(log.ErrorLines(), 0);
    ASSERT_EQ(g_Behaviors->count, 3);
    for (int i = 0; i < g_Behaviors->count; ++i)
        EXPECT_EQ(g_Behaviors->items[i]->defined, 1) << g_Behaviors->items[i]->name;
    // DRONE_WAVE names DRONE_FLEE before its section.
    EXPECT_EQ(Records(Behavior("DRONE_WAVE"), BEH_EV_ON_HIT).back(),
              (Record{BEH_CMD_BEHAVIOR, 50, FindBehaviorByName("DRONE_FLEE")}));
    // BEH_EV_IF_GLOBAL + 1 is the event of global 1. The record reads as enemy_def, event
    // parameter 1, enemy type 0, which is DRONE.
    EXPECT_EQ(Records(Behavior("TANK_PATROL"), BEH_EV_IF_GLOBAL + 1).front(),
              (Record{BEH_CMD_ENEMY_DEF, 1, 0}));
}

// Event parameters and command numbers are held to their ranges (the
// amounts for events, globals, powers and hit points, else the span limit),
// each with its line.
TEST_F(BehaviorFiles, NumbersAreHeldToTheirRanges) {
    GameLog log;
    const int span = kIniSpanLimit, amount = kIniAmountLimit;
    // Returns a reader instead of a number, because the record exists only after the helper has
    // loaded a file. The position is captured by value, since the outer call has ended by the time
    // the reader runs.
    auto value = [](size_t at) {
        return
            [at] { return static_cast<long long>(Records(Behavior("B"), BEH_EV_ON_HIT)[0][at]); };
    };
    // The {} marks where the number under test goes. The first two rows have no command to
    // inspect, so they read the parse state. Position 3 is the second operand: speed = 5, n gives
    // {BEH_CMD_SPEED, 1, 5, n}, and hp = n gives {BEH_CMD_HP, 1, -1, n}, with -1 standing for the
    // absent index.
    const std::vector<deftest::HeldKey> rows = {
        {"<on_timer = {}>", "on_timer", -amount, amount, [] { return g_ParseEventParam; }},
        {"<on_global.2 = {}>", "on_global", -amount, amount, [] { return g_ParseEventParam; }},
        {"<on_hit = 1>\nspeed = 5, {}", "speed", -span, span, value(3)},
        {"<on_hit = 1>\nhp = {}", "hp", -amount, amount, value(3)},
    };
    // The last argument clears the table, so that record 0, which the readers look at, comes from
    // the file just loaded and not from an earlier one.
    deftest::ExpectKeysHeldToTheirRanges(
        log, "LoadBehavior", "[Behavior = B]\n", rows,
        [](const std::string& path) { return LoadBehavior(path.c_str()); },
        [] { DeleteTable(g_Behaviors); });
}

TEST_F(BehaviorFiles, BrokenLinesFailTheLoadAtTheirLine) {
    // The prefix opens a section and an event, so the line under test is read as a command. "speed
    // = 1" is one value short of the two that speed needs.
    GameLog log;
    deftest::ExpectBrokenLinesFailTheLoad(
        log, "LoadBehavior", "[Behavior = B]\n<on_hit = 1>\n", "speed = 1",
        "Wrong param count in key 'speed' (1 <> 2)",
        [](const std::string& path) { return LoadBehavior(path.c_str()); },
        [] { DeleteTable(g_Behaviors); });
}

TEST_F(BehaviorFiles, ParseLineResults) {
    // The rows follow the lines of the fixture and depend on each other: the record count is a
    // running total and the event chosen in row two applies to the rest. The result does not tell
    // whether something was stored, as the first row returns 1 with no record and emitor returns 0
    // with one.
    struct Case {
        int result;
        size_t records; // records of on_timer after the line
    } cases[] = {
        {1, 0},       // before any sub-record since the start
        {2, 0},       // the sub-record
        {1, 1},       // a stored command
        {0, 2},       // emitor: stored
        {0, 3},       // crect with 2 values: stored
        {0, 3},       // crect with 1 value: message, nothing stored
        {0, 3},       // no command key
        {0, 3},       // a header of another kind with no command key
        {1, 4},       // a header of another kind with a command key
        {0, 4},       // no integers for a key of any count
        {PZ_FAIL, 4}, // wrong count
    };
    // A behaviour outside g_Behaviors, so the lines are parsed directly without LoadBehavior
    // choosing the entry.
    CBehavior b;
    strcpy(b.name, "R");
    CPZIniFile ini;
    ASSERT_EQ(ini.Open(Fixture("behaviors/parse_results.txt").c_str(), "LoadBehavior"), 0);
    for (const Case& c : cases) {
        // A positive result means that a line was read; at the end of the file it is 0.
        ASSERT_GT(ini.ReadKey(false), 0);
        SCOPED_TRACE(ini.line);
        EXPECT_EQ(b.ParseLine(&ini), c.result);
        EXPECT_EQ(Records(&b, BEH_EV_ON_TIMER).size(), c.records);
    }
    // The fixture must hold no line beyond the rows of the table, or the extra line would go
    // untested.
    EXPECT_EQ(ini.ReadKey(false), 0);
}

// Needs no fixture, because the behaviour and its lists are built by hand and no global table is
// used.
TEST(BehaviorRecords, AddCommandNeedsAnExistingEventList) {
    CBehavior b;
    CPZIList ops;
    ops.Add(7);
    ops.Add(8);
    EXPECT_EQ(b.AddCommand(0, BEH_CMD_SPEED, 1, &ops), nullptr);
    // Gives event 5 alone a list; the behaviour owns it from here on.
    b.events[5] = new CPZArray<CPZIList>();
    // -1 is the value of g_ParseEvent before any sub-record, so it must be refused and not used as
    // an index. Event 4 is a neighbour of 5 that has no list.
    for (int event : {-1, 38, 4})
        EXPECT_EQ(b.AddCommand(event, BEH_CMD_SPEED, 1, &ops), nullptr) << event;
    // The operands are copied behind the code and the parameter, and ops stays usable for the next
    // call.
    EXPECT_EQ(ToRecord(b.AddCommand(5, BEH_CMD_SPEED, 1, &ops)), (Record{1, 1, 7, 8}));
    // The index goes between the parameter and the operands, here -1 ahead of 7 and 8.
    EXPECT_EQ(ToRecord(b.AddIndexedCommand(5, BEH_CMD_HP, 2, -1, &ops)), (Record{49, 2, -1, 7, 8}));
    // Null operands are allowed and leave a record of just code and parameter.
    EXPECT_EQ(ToRecord(b.AddCommand(5, BEH_CMD_HOMING, 3, nullptr)), (Record{15, 3}));
    // Three calls succeeded; the refused ones added nothing.
    EXPECT_EQ(b.events[5]->count, 3);
    // The destructor frees the lists and records (checked by the leak sanitizer).
}

} // namespace
