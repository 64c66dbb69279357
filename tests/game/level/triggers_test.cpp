// Trigger files: every command key and parameter key into its slots, the
// attribute lines, two files into one table, the name look-ups, behaviour
// resolution, and every load error with its line in "game.log".
#include "game/level/triggers.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy_type.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"
#include "tests/game/actors/definition_log.h"

using deftest::Fixture;
using deftest::GameLog;
using deftest::LineError;

namespace {

std::string TriggerFixture(const std::string& name) {
    return Fixture("triggers/" + name);
}

// The position in the list becomes the index the commands refer to: {"HELI", "TANK"} makes HELI 0
// and TANK 1. The old pointer is overwritten without being freed, so the table must be empty on
// entry; Free() in TearDown sees to that.
template <class T> void Named(CPZArray<T>*& table, std::initializer_list<const char*> names) {
    table = new CPZArray<T>();
    for (const char* name : names) {
        T* entry = new T();
        snprintf(entry->name, sizeof entry->name, "%s", name);
        table->Add(entry);
    }
}

// Accepts a null table, so it also works when SetUp stopped early. The reference lets it clear the
// global itself, so no later test sees a stale pointer.
template <class T> void Free(CPZArray<T>*& table) {
    if (table)
        table->DeleteAll();
    delete table;
    table = nullptr;
}

// Copies exactly count values, so comparing the result checks the length of the list as well as
// its contents. The command must have a list.
std::vector<int> Params(const CTriggerCommand* c) {
    return std::vector<int>(c->params->data, c->params->data + c->params->count);
}

const CTrigger* Trigger(int index) {
    return g_Triggers ? g_Triggers->GetAt(index) : nullptr;
}

// Follows the next links in file order. A null trigger and a trigger without a command list both
// give an empty vector. The pointers still belong to the trigger and are dead after
// FreeTriggers().
std::vector<const CTriggerCommand*> Commands(const CTrigger* t) {
    std::vector<const CTriggerCommand*> out;
    if (t && t->commands)
        for (const CTriggerCommand* c = t->commands->head; c; c = c->next)
            out.push_back(c);
    return out;
}

// Enemy types HELI (0) and TANK (1), paths START (0) and LOOP (1), particle
// types DUST (0) and SPARK (1), behaviour FLY (0), texts HELLO and BYE.
class TriggerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // LoadTriggers() appends to a table that already exists, so each test has to start without
        // one or its indices would be shifted.
        FreeTriggers();
        Named(g_EnemyTypes, {"HELI", "TANK"});
        Named(g_Paths, {"START", "LOOP"});
        g_ParticleTypes = new CPZArray<CParticleType>();
        for (const char* name : {"DUST", "SPARK"}) {
            CParticleType* t = new CParticleType();
            snprintf(t->name, sizeof t->name, "%s", name);
            g_ParticleTypes->Add(t);
        }
        Named(g_Behaviors, {"FLY"});
        ASSERT_EQ(LoadExternalStrings(TriggerFixture("text.txt").c_str()), 0);
    }

    void TearDown() override {
        // Triggers go first because a text command holds a pointer to its text, which must not
        // outlive the strings freed below.
        FreeTriggers();
        Free(g_EnemyTypes);
        Free(g_Paths);
        Free(g_ParticleTypes);
        Free(g_Behaviors);
        FreeExternalStrings();
    }

    // As a fixture member it is built before SetUp() and destroyed after TearDown(), so it is
    // there for every load a test makes.
    GameLog log;
};

TEST(TriggerCommand, ParameterSlots) {
    CTriggerCommand c(TRIG_KILL);
    EXPECT_EQ(c.value, -1);
    EXPECT_EQ(c.behaviorIndex, -1);
    // A new command starts with two slots: 0 in the first and -1 in the second, which is the path
    // slot and so means no path.
    EXPECT_EQ(Params(&c), (std::vector<int>{0, -1}));
    EXPECT_EQ(c.GetParam(1), -1);
    EXPECT_EQ(c.GetParam(2), 0);  // past the list
    EXPECT_EQ(c.GetParam(-1), 0); // negative
    // Writing past the end grows the list up to that slot and fills the gap with 0: slots 2 to 4
    // here.
    c.SetParam(5, 9);
    EXPECT_EQ(Params(&c), (std::vector<int>{0, -1, 0, 0, 0, 9}));
    // A negative slot is ignored, as the comparison below shows.
    c.SetParam(-1, 4);
    c.SetParam(1, 3);
    EXPECT_EQ(Params(&c), (std::vector<int>{0, 3, 0, 0, 0, 9}));
    delete c.params;
    c.params = nullptr;
    // Without a list the answer is -1, unlike the 0 for a slot past the end of an existing list.
    EXPECT_EQ(c.GetParam(0), -1);
    c.SetParam(0, 1); // nothing without a list
    EXPECT_EQ(c.params, nullptr);
}

TEST_F(TriggerFiles, CommandsAttributesAndSlots) {
    ASSERT_EQ(LoadTriggers(TriggerFixture("slots.txt").c_str()), 0) << log.Text();
    ASSERT_EQ(g_Triggers->count, 4);
    EXPECT_EQ(log.ErrorLines(), 0) << log.Text();

    // Attributes: colour before the first command, blood and in_editor anywhere.
    const CTrigger* wave = Trigger(0);
    EXPECT_STREQ(wave->name, "WAVE");
    EXPECT_EQ(wave->inEditor, 0);
    EXPECT_EQ(wave->editorColor, 0xff0000ffu);
    EXPECT_EQ(wave->blood, 3);
    EXPECT_EQ(wave->sourceEnemy, nullptr);
    auto w = Commands(wave);
    ASSERT_EQ(w.size(), 2u);
    // pos with two values repeats them; one speed value leaves three zeros;
    // the pos line before the first command is ignored.
    EXPECT_EQ(w[0]->type, TRIG_ENEMY);
    EXPECT_EQ(w[0]->value, 0);
    EXPECT_STREQ(w[0]->name, "HELI");
    EXPECT_STREQ(w[0]->behaviorName, "FLY");
    // Loading only stores the behaviour's name. The index stays -1 until ResolveTriggerBehaviors()
    // runs, even though FLY is already in the table.
    EXPECT_EQ(w[0]->behaviorIndex, -1);
    // The list ends at the highest slot written, 13 values here. The position 10, 20 fills slots 2
    // to 5 as 10, 20, 10, 20, and the single speed 7 is followed by its three zeros.
    EXPECT_EQ(Params(w[0]), (std::vector<int>{0, 1, 10, 20, 10, 20, 2, 3, 7, 0, 0, 0, 4}));
    // behind takes a negative layer; colour after a command fills 21..23.
    EXPECT_EQ(w[1]->value, 1);
    // Slot 23 is the highest one written, so the list has 24 entries, and those no key touched are
    // 0.
    std::vector<int> tank(24, 0);
    tank[PARAM_STATE] = 1;
    tank[PARAM_PATH] = -1;
    tank[2] = 1, tank[3] = 2, tank[4] = 3, tank[5] = 4;
    tank[PARAM_LAYER] = -2;
    tank[21] = 9, tank[22] = 8, tank[23] = 7;
    EXPECT_EQ(Params(w[1]), tank);

    const CTrigger* empty = Trigger(1);
    EXPECT_STREQ(empty->name, "EMPTY");
    // A trigger without commands has no list object at all, so code that walks the commands must
    // test the pointer first.
    EXPECT_EQ(empty->commands, nullptr);
    EXPECT_EQ(empty->inEditor, 1);
    EXPECT_EQ(empty->editorColor, kTriggerDefaultColor);
    EXPECT_EQ(empty->blood, 0);

    const CTrigger* misc = Trigger(2);
    EXPECT_EQ(misc->editorColor, 0xff008000u); // the missing blue counts 0
    struct Expect {
        int type, value;
        int slot, slotValue; // one slot to check, -1 for none
    };
    // One row per command, in file order. A value of -1 is the default of a command whose key sets
    // none; such keys put their number or name elsewhere, as the second field delay does with 250
    // in the timer slot.
    const std::vector<Expect> expected = {
        {TRIG_FIELD_DELAY, 3, PARAM_TIMER, 500},
        {TRIG_FIELD_DELAY, -1, PARAM_TIMER, 250},
        {TRIG_AUTOPILOT, 1, PARAM_SPEED, 200},
        {TRIG_AUTOPILOT, 1, PARAM_SPEED, 50},
        {TRIG_TEXT, -1, PARAM_TIMER, 3000},
        {TRIG_PARTICLE, 1, PARAM_GRAVITY, 300},
        {TRIG_MUSIC, -1, -1, 0},
        {TRIG_END_LEVEL, 12, -1, 0},
        {TRIG_KILL, 100050, -1, 0},
        {TRIG_HERO_WEAPONS, 1, PARAM_STATE, 0},
        {TRIG_HERO_PROPELLER, 1, -1, 0},
        {TRIG_HERO_CONTROL, 0, -1, 0},
        {TRIG_HERO_VISIBILITY, 0, -1, 0},
        {TRIG_SCROLL_SPEED, 40, -1, 0},
        {TRIG_MOVIE_BAR, -1, -1, 0},
        {TRIG_MUSIC_VOLUME, 50, PARAM_SPEED, 0},
        {TRIG_SECRET, 2, -1, 0},
        {TRIG_SLOW_TIME, 1500, -1, 0},
        {TRIG_ADD_MEDAL, 23, -1, 0},
    };
    auto m = Commands(misc);
    // Must stop the test on a mismatch, because the loop indexes both vectors with the same i.
    ASSERT_EQ(m.size(), expected.size());
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        EXPECT_EQ(m[i]->type, expected[i].type);
        EXPECT_EQ(m[i]->value, expected[i].value);
        if (expected[i].slot >= 0) {
            EXPECT_EQ(m[i]->GetParam(expected[i].slot), expected[i].slotValue);
        }
    }
    // The rows check one slot each, so commands with names, texts or several filled slots are
    // looked at again from here on.
    EXPECT_EQ(m[0]->GetParam(PARAM_SPEED), 20);
    EXPECT_STREQ(m[2]->name, "LOOP");
    // The text id is turned into a pointer during the load, so a missing id fails there and not
    // when the trigger runs.
    ASSERT_NE(m[4]->text, nullptr);
    EXPECT_STREQ(m[4]->text->text, "Hello pilot");
    EXPECT_EQ(Params(m[4]), (std::vector<int>{0, -1, -1, 100, 1, 2, 0, 0, 0, 0,   0,
                                              0, 0,  0,  0,   0, 0, 0, 0, 0, 3000}));
    EXPECT_EQ(Params(m[5]), (std::vector<int>{0,   -1, 0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0,
                                              300, 50, 60, 70, 80, 10, 20, 0, 0, 0, 0, 2}));
    EXPECT_STREQ(m[6]->name, "track.ogg");

    // Names and behaviour names are cut to 47 characters.
    const CTrigger* longName = Trigger(3);
    EXPECT_EQ(std::string(longName->name),
              std::string("AN_EXTREMELY_LONG_TRIGGER_NAME_OF_MORE_THAN_FORTY_SEVEN_CHARACTERS")
                  .substr(0, 47));
    auto l = Commands(longName);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(std::string(l[0]->behaviorName),
              std::string("A_BEHAVIOUR_NAME_OF_FAR_MORE_THAN_FORTY_SEVEN_CHARACTERS_IN_ALL")
                  .substr(0, 47));
}

TEST_F(TriggerFiles, TwoFilesMakeOneTableAndNamesAreFoundWithoutCase) {
    EXPECT_EQ(FindTriggerByName("WAVE"), -1); // no table yet
    ASSERT_EQ(LoadTriggers(TriggerFixture("slots.txt").c_str()), 0);
    ASSERT_EQ(LoadTriggers(TriggerFixture("second.txt").c_str()), 0);
    // The second load adds to the four triggers of the first file, so its own indices carry on
    // from 4.
    ASSERT_EQ(g_Triggers->count, 6);
    EXPECT_STREQ(Trigger(4)->name, "LATER");
    EXPECT_STREQ(Trigger(5)->name, "wave");
    // Slot 5 is spelled exactly "wave", yet slot 0 with "WAVE" wins: the search ignores case and
    // stops at the first match instead of preferring an exact one.
    EXPECT_EQ(FindTriggerByName("wave"), 0); // the first of that name
    EXPECT_EQ(FindTriggerByName("later"), 4);
    EXPECT_EQ(FindTriggerByName("MISC"), 2);
    EXPECT_EQ(FindTriggerByName("NONE"), -1);
    EXPECT_EQ(FindTriggerByName(nullptr), -1);
    delete g_Triggers->items[0]; // empty slots are skipped
    // The slot is cleared but count stays 6, so the other triggers keep their indices and the
    // search moves on to slot 5.
    g_Triggers->items[0] = nullptr;
    EXPECT_EQ(FindTriggerByName("WAVE"), 5);
    EXPECT_EQ(FindBehaviorByName("fly"), 0);
    EXPECT_EQ(FindPathByName("loop"), 1);
}

TEST_F(TriggerFiles, BehaviourResolution) {
    EXPECT_EQ(ResolveTriggerBehaviors(), PZ_FAIL); // no table
    ASSERT_EQ(LoadTriggers(TriggerFixture("no_behavior.txt").c_str()), 0);
    EXPECT_EQ(ResolveTriggerBehaviors(), PZ_FAIL);
    EXPECT_TRUE(log.Has("! Unable to set key behavior =  in [Trigger = LACKS_ONE]")) << log.Text();
    // The call reports failure for the whole table, but the command in the earlier trigger has
    // still been resolved.
    EXPECT_EQ(Commands(Trigger(0))[0]->behaviorIndex, 0);
    CTriggerCommand* lacking = Trigger(1)->commands->tail;
    EXPECT_EQ(lacking->behaviorIndex, -1);
    // Once the missing name is filled in, a second call over the same table succeeds, so resolving
    // can be repeated. The lower case also shows that the look-up ignores case.
    snprintf(lacking->behaviorName, sizeof lacking->behaviorName, "fly");
    EXPECT_EQ(ResolveTriggerBehaviors(), 0);
    EXPECT_EQ(lacking->behaviorIndex, 0);
}

// Command values and parameters are held to the span limit, times to the
// amounts, each with its line.
TEST_F(TriggerFiles, NumbersAreHeldToTheirRanges) {
    const int span = kIniSpanLimit, time = kIniAmountLimit;
    // Looks the command up anew on each call, because every row loads a new table and a kept
    // pointer would dangle. at() throws if the load produced no command.
    auto first = [] { return Commands(Trigger(0)).at(0); };
    // The slot is captured by value since the inner lambda outlives this call's parameter; the
    // reference to first stays valid for the whole test.
    auto param = [&](int slot) { return [&, slot] { return first()->GetParam(slot); }; };
    // Each row gives a line with {} for the number, the key, its lowest and highest value, and a
    // reader for where the number lands. With "pos = {}, 5" the reader takes PARAM_POS + 2, the
    // repeated copy of the first value. A field delay's number is read from the timer slot, not
    // from value.
    const std::vector<deftest::HeldKey> rows = {
        {"in_editor = {}", "in_editor", -span, span, [] { return Trigger(0)->inEditor; }},
        {"<kill = {}>", "kill", -span, span, [&] { return first()->value; }},
        {"<slow_time = {}>", "slow_time", -time, time, [&] { return first()->value; }},
        {"<field_delay.2 = {}>", "field_delay", -time, time, param(PARAM_TIMER)},
        {"<kill = 1>\nspeed = 1, {}", "speed", -span, span, param(PARAM_SPEED + 1)},
        {"<kill = 1>\npos = {}, 5", "pos", -span, span, param(PARAM_POS + 2)},
        {"<kill = 1>\ntimer = {}", "timer", -time, time, param(PARAM_TIMER)},
        {"<kill = 1>\nloop_count = {}", "loop_count", -span, span, param(PARAM_LOOP_COUNT)},
    };
    // FreeTriggers is handed over as the reset between loads. Without it the next load would
    // append, and Trigger(0) would still be the one from the first row.
    deftest::ExpectKeysHeldToTheirRanges(
        log, "LoadTriggers", "[Trigger = T]\n", rows,
        [](const std::string& path) { return LoadTriggers(path.c_str()); }, FreeTriggers);
}

TEST_F(TriggerFiles, BrokenLinesFailTheLoadAtTheirLine) {
    // The kill command comes first in the text so that the scale line has a command to belong to.
    // Two values where four are needed make the line fail.
    deftest::ExpectBrokenLinesFailTheLoad(
        log, "LoadTriggers", "[Trigger = T]\n<kill = 1>\n", "scale = 1, 2",
        "Wrong param count in key 'scale' (2 <> 4)",
        [](const std::string& path) { return LoadTriggers(path.c_str()); }, FreeTriggers);
}

struct ErrorCase {
    const char* file;
    std::string message;
    int line;     // 0: a log line without a line number
    int triggers; // in the table after the failure
};

// Inherits the filled tables, so every case fails for its own bad line and not because HELI or
// another name is absent.
class TriggerErrors : public TriggerFiles, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TriggerErrors, FailWithTheirLine) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(LoadTriggers(TriggerFixture(c.file).c_str()), PZ_FAIL);
    const std::string expected =
        c.line > 0 ? LineError("LoadTriggers", c.message, c.line) : "! " + c.message;
    EXPECT_TRUE(log.Has(expected)) << expected << "\n" << log.Text();
    ASSERT_NE(g_Triggers, nullptr);
    // A failed load is not rolled back: the triggers read so far stay in the table, including the
    // one being read. The enemy case therefore leaves 2, and the caller has to free them.
    EXPECT_EQ(g_Triggers->count, c.triggers);
}

// GoogleTest finds this by argument-dependent look-up and prints the file name instead of the raw
// bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Messages, TriggerErrors,
    ::testing::Values(
        ErrorCase{"err_enemy.txt", "Unable to add command <Enemy = NOPE>. Enemy not defined?", 4,
                  2},
        ErrorCase{"err_autopilot.txt", "Undefined path for <autopilot = NOWHERE>", 2, 1},
        ErrorCase{"err_particle.txt", "Unable to set undefined <Particle = NOPE>", 2, 1},
        ErrorCase{"err_text.txt", "Undefined <Text = 'MISSING_ID'>. Id is not in text bundle", 2,
                  1},
        ErrorCase{"err_pos.txt", "Wrong param count in key pos 3 <> 2 or 4", 3, 1},
        ErrorCase{"err_layer.txt", "Wrong layer number. 5 <> [0 - 5]", 3, 1},
        ErrorCase{"err_color.txt", "Wrong param count in key 'color' (2 <> 3)", 3, 1},
        ErrorCase{"err_scale.txt", "Wrong param count in key 'scale' (3 <> 4)", 3, 1},
        ErrorCase{"err_path.txt",
                  "Unable to set path = NOWHERE for command <enemy = HELI> in [trigger = T]. Path "
                  "not defined?",
                  0, 1}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a test name, so the part from
        // the dot on is dropped: "err_enemy.txt" becomes "err_enemy".
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

TEST_F(TriggerFiles, BundleLookUpIsLoggedBeforeTheLineError) {
    EXPECT_EQ(LoadTriggers(TriggerFixture("err_text.txt").c_str()), PZ_FAIL);
    const std::string text = log.Text();
    const size_t bundle = text.find("Undefined bundle string 'MISSING_ID'");
    const size_t line = text.find("Id is not in text bundle");
    ASSERT_NE(bundle, std::string::npos) << text;
    // The text look-up logs its own message before the loader adds the one with the line, so one
    // missing id leaves two entries in this order.
    EXPECT_LT(bundle, line);
}

TEST_F(TriggerFiles, MissingFileFails) {
    EXPECT_EQ(LoadTriggers(TriggerFixture("none.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has("LoadTriggers: Unable to open file")) << log.Text();
    // A non-null table is therefore no sign that a load worked; only the return value tells.
    ASSERT_NE(g_Triggers, nullptr); // the empty table is made first
    EXPECT_EQ(g_Triggers->count, 0);
}

} // namespace
