/*
 * Tests how an enemy runs its behaviour script, from choosing the records of an event to the
 * effect of a single command. FireEvent walks the behaviour's list for one event, runs the records
 * whose parameter matches the given value and returns an index to resume from, or -1 when there is
 * nothing to run or the behaviour was replaced. ExecuteCommand carries out one record, and its
 * result tells the caller how the pass stands. The fixture gives a test one enemy at (100, 200)
 * with a behaviour that the test fills before firing. Marker commands add to script global 0, so a
 * test that fires several scenarios has to reset it in between.
 */
#include <cmath>
#include <functional>

#include "tests/game/actors/enemy_fixture.h"

using enemytest::NodeSpec;
using enemytest::Part;
using enemytest::Ran;
using enemytest::Sized;

namespace {

// Radians in one degree, for commands that take degrees while the sprites hold radians: 90 * kDeg
// is about 1.5708.
constexpr float kDeg = 0.017453294f;
constexpr float kPi = 3.1415927f;

// Supplies two enemy types and one enemy of the first. T1 has a main part of 100 hit points and a
// second part of 50, while T2 has a single 16 by 16 main part of 300, so swapping types changes
// the part count, the size and the hit points at once.
class Interpreter : public enemytest::World {
protected:
    void SetUp() override {
        World::SetUp();
        AddType("T1", {Part(100, true), Part(50)}, &type1);
        AddType("T2", {Sized(Part(300, true), 16, 16)}, &type2);
        beh = AddBehavior("B");
        enemy = new CEnemy();
        ASSERT_EQ(enemy->Init(g_EnemyTypes->items[type1]), 0);
        // Later expectations build on this position, such as the trigger at (110, 180) for an
        // offset of (10, -20).
        enemy->SetPosition(100.0f, 200.0f);
        // Assigned directly instead of through SetBehavior, so no event of the behaviour is fired
        // during the setup.
        enemy->behavior = beh;
    }
    void TearDown() override {
        // The enemy goes first, while the world that holds its type and behaviour is still
        // standing.
        delete enemy;
        World::TearDown();
    }

    int type1 = -1, type2 = -1;
    CBehavior* beh = nullptr;
    CEnemy* enemy = nullptr;
};

// Each command adds its own bit to global 0; the table checks which ran and
// what the call returned, resume index included.
TEST_F(Interpreter, MatchingRulesAndResumeIndices) {
    // Parameter i of the list gets bit 1 << i, so ran reads from right to left: 0b0110 means that
    // the second and third commands ran and the first and fourth did not.
    struct Case {
        const char* what;
        int event;
        std::vector<int> params;
        // For time events a command runs once the value has reached its parameter. With times 0,
        // 1000, 1000, 3000 and value 1200 the first three run and the result is 3, the command
        // still waiting. Hit events count downwards: at 40 percent the thresholds 75 and 50 run,
        // 25 waits, and the result is 2.
        int value, start;
        // Events that match by equality look at the whole list, so their result is its length even
        // when the last command did not run: node value 1 against 0, 1, 1, 2 runs the middle two
        // and gives 4. A cycle parameter of -1 matches at the first firing and at the third, while
        // 2 matches the third, whose value is 2.
        int result, ran;
    };
    const Case cases[] = {
        {"timer runs up to its time", BEH_EV_ON_TIMER, {0, 1000, 1000, 3000}, 1200, 0, 3, 0b0111},
        {"timer resumed before the next time",
         BEH_EV_ON_TIMER,
         {0, 1000, 1000, 3000},
         2999,
         3,
         3,
         0},
        {"timer reaches the last", BEH_EV_ON_TIMER, {0, 1000, 1000, 3000}, 3000, 3, 4, 0b1000},
        {"start at the length", BEH_EV_ON_TIMER, {0, 1000, 1000, 3000}, 9000, 4, 4, 0},
        {"start beyond the list", BEH_EV_ON_TIMER, {0, 1000}, 9000, 7, 7, 0},
        {"resume -1 acts as 0", BEH_EV_ON_TIMER, {0, 1000}, 0, -1, 1, 0b01},
        {"negative value runs all", BEH_EV_ON_FALL, {5, 700, 9}, -1, 0, 3, 0b111},
        {"hit above every threshold", BEH_EV_ON_HIT, {75, 50, 25}, 80, 0, 0, 0},
        {"hit to 40 percent", BEH_EV_ON_HIT, {75, 50, 25}, 40, 0, 2, 0b011},
        {"hit resumed to 10 percent", BEH_EV_ON_HIT, {75, 50, 25}, 10, 2, 3, 0b100},
        {"node equal only", BEH_EV_ON_NODE, {0, 1, 1, 2}, 1, 0, 4, 0b0110},
        {"collision 3 matches all", BEH_EV_ON_COLLISION, {1, 2}, 3, 0, 2, 0b11},
        {"collision 2", BEH_EV_ON_COLLISION, {1, 2}, 2, 0, 2, 0b10},
        {"cycle first firing", BEH_EV_ON_CYCLE + 1, {-1, 2}, 0, -1, 2, 0b01},
        {"cycle third firing", BEH_EV_ON_CYCLE + 1, {-1, 2}, 2, -1, 2, 0b11},
        {"if_global equal", BEH_EV_IF_GLOBAL + 3, {4, 5, 4}, 4, 0, 3, 0b101},
        {"hero fire equal", BEH_EV_ON_HERO_FIRE, {1, 0}, 0, 0, 2, 0b10},
        {"destroy equal", BEH_EV_ON_DESTROY, {1, 2}, 2, 0, 2, 0b10},
        {"destroy_left is a time event", BEH_EV_ON_DESTROY_LEFT, {1, 2}, 1, 0, 1, 0b01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one behaviour, so the lists of the previous case are emptied and freed
        // first. The loop variable is a reference to the pointer, and setting it to null lets Mark
        // start a new list rather than use a freed one.
        for (auto*& list : beh->events) {
            if (list) {
                list->DeleteAll();
                delete list;
                list = nullptr;
            }
        }
        // Markers add to the global, so bits left from the previous case would be counted again in
        // this one.
        g_ScriptGlobals[0] = 0;
        for (size_t i = 0; i < c.params.size(); ++i)
            Mark(beh, c.event, c.params[i], 1 << i);
        // The start index is passed as the table gives it, including -1, which acts as 0, and 7 on
        // a list of two, which comes back unchanged with nothing run.
        EXPECT_EQ(enemy->FireEvent(c.event, c.value, c.start), c.result);
        EXPECT_EQ(Ran(), c.ran);
    }
}

// The marker sits on the timer event and would run at value 100. The calls ask for an event
// without a list, for the codes 38 and -1, and finally for the timer event itself once the enemy
// has no behaviour; the result is -1 each time.
TEST_F(Interpreter, NothingRunsWithoutBehaviourListOrValidEvent) {
    Mark(beh, BEH_EV_ON_TIMER, 0, 1);
    EXPECT_EQ(enemy->FireEvent(BEH_EV_ON_TOTAL_TIMER, 100, 0), -1); // no list
    EXPECT_EQ(enemy->FireEvent(38, 100, 0), -1);
    EXPECT_EQ(enemy->FireEvent(-1, 100, 0), -1);
    enemy->behavior = nullptr;
    EXPECT_EQ(enemy->FireEvent(BEH_EV_ON_TIMER, 100, 0), -1);
    EXPECT_EQ(Ran(), 0);
}

// The flag is cleared by a match and not by the mere firing: value 6 against parameter 7 leaves
// the change pending, and value 7 runs the command and clears it.
TEST_F(Interpreter, GlobalMatchClearsItsChangedFlag) {
    Mark(beh, BEH_EV_ON_GLOBAL + 2, 7, 1);
    g_ScriptGlobalChanged[2] = 1;
    enemy->FireEvent(BEH_EV_ON_GLOBAL + 2, 6, 0);
    EXPECT_EQ(g_ScriptGlobalChanged[2], 1);
    EXPECT_EQ(Ran(), 0);
    enemy->FireEvent(BEH_EV_ON_GLOBAL + 2, 7, 0);
    EXPECT_EQ(g_ScriptGlobalChanged[2], 0);
    EXPECT_EQ(Ran(), 1);
}

TEST_F(Interpreter, UnknownCodesAreLoggedAndThePassGoesOn) {
    for (int code : {0, 50}) {
        SCOPED_TRACE(code);
        // Deleting null is harmless on the first round. On the second round the list was already
        // emptied at the end of the loop, and the list object itself is freed here before Mark
        // makes a new one.
        delete beh->events[BEH_EV_ON_NODE];
        beh->events[BEH_EV_ON_NODE] = nullptr;
        g_ScriptGlobals[0] = 0;
        Mark(beh, BEH_EV_ON_NODE, 1, 1);
        Cmd(beh, BEH_EV_ON_NODE, 1, code, {});
        Mark(beh, BEH_EV_ON_NODE, 1, 2);
        // The error count runs on across the rounds, so the check compares it with the count just
        // before the call.
        const int errors = GetLogErrorCount();
        // Three records were passed, the unknown one in the middle included, so the resume index
        // is 3. The 3 from Ran on the next line is the sum of the markers 1 and 2, which shows
        // that the record after the unknown code still ran.
        EXPECT_EQ(enemy->FireEvent(BEH_EV_ON_NODE, 1, 0), 3);
        EXPECT_EQ(Ran(), 3);
        EXPECT_EQ(GetLogErrorCount(), errors + 1);
        EXPECT_NE(std::string(g_LastError).find("Unknown command " + std::to_string(code)),
                  std::string::npos);
        beh->events[BEH_EV_ON_NODE]->DeleteAll();
    }
}

// Switching behaviour fires the new one's on_init and then its if_global events before the old
// pass stops. Global 1 gets 1 from on_init and 10 from if_global, hence 11, while the markers 2
// and 4 behind the switch stay unrun.
TEST_F(Interpreter, BehaviourChangeEndsThePassAfterTheNewOnInit) {
    CBehavior* next = AddBehavior("NEXT");
    Cmd(next, BEH_EV_ON_INIT, 0, BEH_CMD_PLUS_GLOBAL, {1, 1});
    Cmd(next, BEH_EV_IF_GLOBAL + 0, 1, BEH_CMD_PLUS_GLOBAL, {1, 10}); // global 0 is 1 by then
    Mark(beh, BEH_EV_ON_TIMER, 0, 1);
    Cmd(beh, BEH_EV_ON_TIMER, 0, BEH_CMD_BEHAVIOR, {IndexOf(next)});
    Mark(beh, BEH_EV_ON_TIMER, 0, 2);
    Mark(beh, BEH_EV_ON_TIMER, 0, 4);
    // A nonzero timer is needed to show that the switch sets it back to zero.
    enemy->timer = 3.0f;
    // The resume index belongs to the old behaviour's list and would mean nothing in the new one,
    // so the call returns -1 and timerResume is -1 as well.
    EXPECT_EQ(enemy->FireEvent(BEH_EV_ON_TIMER, 100, 0), -1);
    EXPECT_EQ(Ran(), 1);
    EXPECT_EQ(g_ScriptGlobals[1], 11);
    EXPECT_EQ(enemy->behavior, next);
    EXPECT_EQ(enemy->behaviorChanged, 1);
    EXPECT_EQ(enemy->timer, 0.0f);
    EXPECT_EQ(enemy->timerResume, -1);
    EXPECT_EQ(enemy->heroRelation, 666);
}

// Unlike a behaviour change, a type change leaves the event list in place, so the marker after it
// runs and the result is the list length, 2.
TEST_F(Interpreter, EnemyDefReturnsTwoAndThePassGoesOn) {
    // Values that differ from a fresh main part of T2, which would have 300 hit points, so the
    // checks below can tell that they were carried over.
    enemy->mainPart->hp = 60;
    enemy->mainPart->sprite->vx = 12.0f;
    Cmd(beh, BEH_EV_ON_TIMER, 0, BEH_CMD_ENEMY_DEF, {type2});
    Mark(beh, BEH_EV_ON_TIMER, 0, 1);
    EXPECT_EQ(enemy->FireEvent(BEH_EV_ON_TIMER, 0, 0), 2);
    EXPECT_EQ(Ran(), 1);
    EXPECT_EQ(enemy->type, g_EnemyTypes->items[type2]);
    ASSERT_NE(enemy->mainPart, nullptr);
    EXPECT_EQ(enemy->parts->count, 1);
    EXPECT_EQ(enemy->mainPart->sprite->sheet->frameW, 16);
    EXPECT_EQ(enemy->mainPart->hp, 60); // the place and hit points are kept
    EXPECT_FLOAT_EQ(enemy->mainPart->sprite->x, 100.0f);
    EXPECT_FLOAT_EQ(enemy->mainPart->sprite->vx, 12.0f);
    // Both parts of the old type are set aside here instead of being freed at once.
    EXPECT_EQ(enemy->retiredParts.size(), 2u);
    // The same type again changes nothing, not even the parts.
    CEnemyPart* main = enemy->mainPart;
    EXPECT_EQ(enemy->FireEvent(BEH_EV_ON_TIMER, 0, 0), 2);
    EXPECT_EQ(enemy->mainPart, main);
}

// The part that raised on_hit is retired by enemy_def while its Damage call
// and the shot's hit test are still running; under AddressSanitizer any use
// of freed memory fails the test.
TEST_F(Interpreter, EnemyDefFromOnHitLeavesNoDanglingPart) {
    // The hit takes 60 of 100 hit points, which leaves 40 percent and so passes the threshold of
    // 50. The type change then happens inside the damage call.
    Cmd(beh, BEH_EV_ON_HIT, 50, BEH_CMD_ENEMY_DEF, {type2});
    Mark(beh, BEH_EV_ON_HIT, 50, 1);
    CPZSpriteObject shot(MakeSheet(8, 8, 1));
    shot.x = 110.0f;
    shot.y = 210.0f;
    g_EnemyLists[0]->Add(enemy, true);
    CEnemyPart* old = enemy->mainPart;
    // The caller gets back the part that was struck, although it is no longer the enemy's main
    // part by then.
    CEnemyPart* hit = enemy->HitTest(&shot, 60, false);
    EXPECT_EQ(hit, old);
    EXPECT_EQ(Ran(), 1);
    EXPECT_NE(enemy->mainPart, old);
    // The new part keeps the 40 points that were left and does not start at the 300 of its own
    // type.
    EXPECT_EQ(enemy->mainPart->hp, 40);
    EXPECT_EQ(enemy->mainPart->state, PART_ALIVE);
    EXPECT_EQ(enemy->retiredParts.size(), 2u);
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 100, 0}});
    enemy->SetPath(path);
    // Retired parts are kept until the next list update, which is past the hit test that may still
    // hold them, and are released there.
    UpdateEnemyList(g_EnemyLists[0]);
    ASSERT_EQ(g_EnemyLists[0]->count, 1);
    EXPECT_TRUE(enemy->retiredParts.empty());
    // Clearing with false takes the enemy off the list without deleting it; TearDown deletes it,
    // so clearing with true would free it twice.
    g_EnemyLists[0]->Clear(false);
}

// The update meets destroyed part 1 and fires on_destroy, whose command replaces both parts with a
// single one in the middle of the walk. Index 1 no longer exists after that, so the walk cannot
// simply go on from where it was.
TEST_F(Interpreter, EnemyDefFromOnDestroyRestartsThePartsPass) {
    Cmd(beh, BEH_EV_ON_DESTROY, 1, BEH_CMD_ENEMY_DEF, {type2});
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 100, 0}});
    enemy->SetPath(path);
    enemy->GetPart(1)->state = PART_DESTROYED;
    g_EnemyLists[0]->Add(enemy, true);
    UpdateEnemyList(g_EnemyLists[0]);
    ASSERT_EQ(g_EnemyLists[0]->count, 1);
    EXPECT_EQ(enemy->type, g_EnemyTypes->items[type2]);
    EXPECT_EQ(enemy->parts->count, 1);
    EXPECT_EQ(enemy->mainPart->state, PART_ALIVE);
    g_EnemyLists[0]->Clear(false);
}

// A switches to BACK in its on_init and BACK switches to A again, so the events nest without an
// end of their own. A adds 1 to global 1 at every second level, which gives half the limit: a
// limit of 8, for instance, would give 4.
TEST_F(Interpreter, BehavioursSwitchingBackAndForthStopAtTheNestingLimit) {
    CBehavior* a = AddBehavior("A");
    CBehavior* b = AddBehavior("BACK");
    Cmd(a, BEH_EV_ON_INIT, 0, BEH_CMD_PLUS_GLOBAL, {1, 1});
    Cmd(a, BEH_EV_ON_INIT, 0, BEH_CMD_BEHAVIOR, {IndexOf(b)});
    Cmd(b, BEH_EV_ON_INIT, 0, BEH_CMD_BEHAVIOR, {IndexOf(a)});
    enemy->SetBehavior(a);
    // The depth has to unwind fully, or later events would start closer to the limit.
    EXPECT_EQ(g_EventDepth, 0);
    EXPECT_EQ(g_ScriptGlobals[1], kMaxEventDepth / 2);
    // Giving up is reported once, not once for each level on the way back out.
    EXPECT_EQ(ConsoleLinesStartingWith('!'), 1);
}

// The trace prints the behaviour's name, so a null behaviour needs a text in its place. The check
// reads the console's tail, where the newest line is.
TEST_F(Interpreter, TracesNameAPlaceholderForNoBehaviour) {
    g_DebugFlags.debuger = 2;
    enemy->type->enemyClass = kEnemyClassBoss;
    enemy->SetBehavior(nullptr);
    ASSERT_NE(g_Console->lines, nullptr);
    EXPECT_STREQ(g_Console->lines->tail->text, "@ behavior = <none> in [Enemy = T1]");
}

// One case per command: the record's values after code and parameter, the
// result, and what it must have changed.
TEST_F(Interpreter, CommandEffects) {
    // The index is handed to the path command below, which names a path by its number. The first
    // node is absolute, so its x of 300 can be compared directly with the target.
    int pathIndex = -1;
    AddPath("P", {NodeSpec{NODE_ABSOLUTE, 300, 50}, NodeSpec{NODE_RELATIVE, 10, 0}}, &pathIndex);
    CBehavior* other = AddBehavior("OTHER");

    struct Case {
        const char* what;
        int code;
        std::vector<int> values;
        int result;
        // Either function may be null: before prepares state that the command should change or
        // leave alone, and check looks at the outcome.
        std::function<void(CEnemy*)> before;
        std::function<void(CEnemy*)> check;
    };
    // These look the part and sprite up at the time of the call. The loop builds a new enemy for
    // each case, so a pointer taken here would be stale.
    auto part1 = [](CEnemy* e) { return e->GetPart(1); };
    auto ms = [](CEnemy* e) { return e->mainPart->sprite; };
    const Case cases[] = {
        {"speed eases up",
         BEH_CMD_SPEED,
         {300, 50},
         1,
         nullptr,
         [](CEnemy* e) {
             EXPECT_EQ(e->targetSpeed, 300.0f);
             EXPECT_EQ(e->acceleration, 50.0f);
             // Easing sets the target and the rate and leaves the current speed of 100 alone,
             // whereas an acceleration of -1 in the next case sets the speed at once.
             EXPECT_EQ(e->speed, 100.0f);
         }},
        {"speed at once",
         BEH_CMD_SPEED,
         {30, -1},
         1,
         nullptr,
         [](CEnemy* e) {
             EXPECT_EQ(e->speed, 30.0f);
             EXPECT_EQ(e->acceleration, 0.0f);
         }},
        {"gravity -1 only clears gravity",
         BEH_CMD_GRAVITY,
         {-1, 50, 50, 60, 60},
         1,
         [&](CEnemy* e) {
             ms(e)->gravity = 300;
             ms(e)->vx = 7.0f;
         },
         [&](CEnemy* e) {
             EXPECT_EQ(ms(e)->gravity, 0);
             // The ranges from 50 to 60 in the record must be ignored when gravity is -1, so the
             // speed set beforehand stays.
             EXPECT_EQ(ms(e)->vx, 7.0f);
         }},
        {"gravity with a y range",
         BEH_CMD_GRAVITY,
         {200, -1, -100, 0, -50},
         1,
         [&](CEnemy* e) { ms(e)->vx = 7.0f; },
         [&](CEnemy* e) {
             EXPECT_EQ(ms(e)->gravity, 200);
             // An x value of -1 leaves the horizontal speed alone, while the vertical speed is
             // picked between -100 and -50 and can be checked by its bounds only.
             EXPECT_EQ(ms(e)->vx, 7.0f);
             EXPECT_GE(ms(e)->vy, -100.0f);
             EXPECT_LE(ms(e)->vy, -50.0f);
         }},
        {"path_angle 400",
         BEH_CMD_PATH_ANGLE,
         {400, 90},
         1,
         [](CEnemy* e) { e->heading = 1.0f; },
         [](CEnemy* e) {
             // An angle of 400 gives heading 0; it is not wrapped round to 40 degrees. The turn
             // rate is converted as usual, 90 degrees to about 1.5708 radians.
             EXPECT_EQ(e->heading, 0.0f);
             EXPECT_NEAR(e->turnRate, 1.5707964f, 1e-6);
         }},
        {"path_angle -1 keeps the heading",
         BEH_CMD_PATH_ANGLE,
         {-1, 90},
         1,
         [](CEnemy* e) { e->heading = 1.0f; },
         [](CEnemy* e) { EXPECT_EQ(e->heading, 1.0f); }},
        {"path_rotation 1",
         BEH_CMD_PATH_ROTATION,
         {1},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_EQ(e->pathRotation, 2.0f); }},
        {"path_rotation 2",
         BEH_CMD_PATH_ROTATION,
         {2},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_NEAR(e->pathRotation, 0.0349f, 1e-4); }},
        {"path_rotation 90 resets the angle",
         BEH_CMD_PATH_ROTATION,
         {90},
         1,
         [&](CEnemy* e) { ms(e)->angle = 0.5f; },
         [&](CEnemy* e) { EXPECT_EQ(ms(e)->angle, 0.0f); }},
        {"path_rotation 90, -1 keeps it",
         BEH_CMD_PATH_ROTATION,
         {90, -1},
         1,
         [&](CEnemy* e) { ms(e)->angle = 0.5f; },
         [&](CEnemy* e) { EXPECT_EQ(ms(e)->angle, 0.5f); }},
        {"flip 5",
         BEH_CMD_FLIP,
         {1, 5},
         1,
         [&](CEnemy* e) { part1(e)->sprite->flip = 6; },
         [&](CEnemy* e) { EXPECT_EQ(part1(e)->sprite->flip, 0); }},
        {"flip 3",
         BEH_CMD_FLIP,
         {1, 3},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_EQ(part1(e)->sprite->flip, 6); }},
        {"crect beyond the count",
         BEH_CMD_CRECT,
         {1, 2, 1, 2, 3, 4},
         1,
         nullptr,
         [&](CEnemy* e) {
             // Writing rectangle 2 while the count is 1 stores it without bringing it into use,
             // since rectangle 1 would be a gap. The next case writes at index 1, equal to the
             // count, and the count grows to 2.
             EXPECT_EQ(part1(e)->sprite->collCount, 1);
             EXPECT_EQ(part1(e)->sprite->collRects[2].bottom, 4);
         }},
        {"crect at the count",
         BEH_CMD_CRECT,
         {1, 1, 1, 2, 3, 4},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_EQ(part1(e)->sprite->collCount, 2); }},
        {"crect emptied",
         BEH_CMD_CRECT,
         {1, 0, 0},
         1,
         nullptr,
         [&](CEnemy* e) {
             // The record ends after its third operand, so the other sides are missing; the
             // rectangle is marked with a right side of -1 and drops out of the count.
             EXPECT_EQ(part1(e)->sprite->collCount, 0);
             EXPECT_EQ(part1(e)->sprite->collRects[0].right, -1);
         }},
        {"global.4",
         BEH_CMD_GLOBAL,
         {4, 7},
         1,
         nullptr,
         [](CEnemy*) {
             // Setting a global also raises its changed flag, which on_global clears when a
             // command matches.
             EXPECT_EQ(g_ScriptGlobals[4], 7);
             EXPECT_EQ(g_ScriptGlobalChanged[4], 1);
         }},
        {"global.9 changes nothing",
         BEH_CMD_GLOBAL,
         {9, 7},
         1,
         nullptr,
         [](CEnemy*) {
             for (int g = 0; g < kScriptGlobalCount; ++g)
                 EXPECT_EQ(g_ScriptGlobalChanged[g], 0);
         }},
        {"minus_global",
         BEH_CMD_MINUS_GLOBAL,
         {3, 5},
         1,
         [](CEnemy*) { g_ScriptGlobals[3] = 8; },
         [](CEnemy*) { EXPECT_EQ(g_ScriptGlobals[3], 3); }},
        {"collision 1, 3, 7",
         BEH_CMD_COLLISION,
         {1, 3, 7},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_EQ(e->flags, 0x47e); }},
        {"collision 0, 0, 4",
         BEH_CMD_COLLISION,
         {0, 0, 4},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_EQ(e->flags, 0x80); }},
        {"bonus_level 2, 0",
         BEH_CMD_BONUS_LEVEL,
         {2, 0},
         1,
         [](CEnemy*) { g_BonusIndex = 3; },
         [](CEnemy*) {
             ASSERT_NE(g_BonusLevels, nullptr);
             // The zero is kept as an entry of its own and does not end the list. The index goes
             // from 3 to -1 because it referred to the list that was replaced.
             ASSERT_EQ(g_BonusLevels->count, 2);
             EXPECT_EQ(g_BonusLevels->data[0], 2);
             EXPECT_EQ(g_BonusLevels->data[1], 0);
             EXPECT_EQ(g_BonusIndex, -1);
         }},
        {"bonus_offer.3",
         BEH_CMD_BONUS_OFFER,
         {3, 5},
         1,
         nullptr,
         [](CEnemy*) { EXPECT_EQ(g_BonusOffers[3], 5); }},
        {"node_counter",
         BEH_CMD_NODE_COUNTER,
         {5},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_EQ(e->nodeCounter, 4); }},
        {"cycle_timer.1",
         BEH_CMD_CYCLE_TIMER,
         {1, 500, 500},
         1,
         [](CEnemy* e) { e->cycleCount[1] = 9; },
         [](CEnemy* e) {
             EXPECT_EQ(e->cycleMin[1], 500);
             EXPECT_EQ(e->cycleMax[1], 500);
             // The bounds stay in milliseconds but the running timer is in seconds, so 500 becomes
             // 0.5. Equal bounds leave one possible outcome for the random pick, and the firing
             // count restarts from 0.
             EXPECT_FLOAT_EQ(e->cycleTimer[1], 0.5f);
             EXPECT_EQ(e->cycleCount[1], 0);
         }},
        {"random",
         BEH_CMD_RANDOM,
         {3, 250},
         1,
         nullptr,
         [](CEnemy* e) {
             EXPECT_EQ(e->randomRange, 3);
             // The period is converted from milliseconds, 250 to 0.25 seconds, and the timer
             // starts with a full period.
             EXPECT_FLOAT_EQ(e->randomPeriod, 0.25f);
             EXPECT_FLOAT_EQ(e->randomTimer, 0.25f);
         }},
        {"dest_rotation at once",
         BEH_CMD_DEST_ROTATION,
         {1, 90, -1},
         1,
         nullptr,
         [&](CEnemy* e) {
             // A speed of -1 turns the part at once and leaves no rotation rate behind.
             EXPECT_NEAR(part1(e)->sprite->angle, 90 * kDeg, 1e-6);
             EXPECT_EQ(part1(e)->rotationRate, 0.0f);
         }},
        {"dest_rotation at the hero",
         BEH_CMD_DEST_ROTATION,
         {1, -1, 150},
         1,
         nullptr,
         [&](CEnemy* e) {
             // An angle of -1 selects turning towards the hero instead of a fixed angle. The rate
             // is given in hundredths, so 150 becomes 1.5.
             EXPECT_EQ(part1(e)->rotationMode, 1);
             EXPECT_EQ(part1(e)->targetAngle, -1.0f);
             EXPECT_FLOAT_EQ(part1(e)->rotationRate, 1.5f);
         }},
        {"dest_rotation to an angle",
         BEH_CMD_DEST_ROTATION,
         {1, 45, 20},
         1,
         nullptr,
         [&](CEnemy* e) {
             EXPECT_EQ(part1(e)->rotationMode, 0);
             EXPECT_NEAR(part1(e)->targetAngle, 45 * kDeg, 1e-6);
             EXPECT_FLOAT_EQ(part1(e)->rotationRate, 0.2f);
         }},
        {"scale_w at once",
         BEH_CMD_SCALE_W,
         {1, 50, -1},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_FLOAT_EQ(part1(e)->sprite->scaleX, 0.5f); }},
        {"scale_h eased",
         BEH_CMD_SCALE_H,
         {1, 200, 20},
         1,
         nullptr,
         [&](CEnemy* e) {
             // The scale is a percentage, 200 for a target of 2.0, and the speed is in hundredths,
             // 20 for 0.2. The current scale does not move until the part is updated.
             EXPECT_FLOAT_EQ(part1(e)->sprite->scaleY, 1.0f);
             EXPECT_FLOAT_EQ(part1(e)->targetScaleY, 2.0f);
             EXPECT_FLOAT_EQ(part1(e)->scaleSpeedY, 0.2f);
         }},
        {"path_limit around the enemy",
         BEH_CMD_PATH_LIMIT,
         {-10, -20, 30, 40, 0},
         1,
         [](CEnemy*) {
             g_LevelX = 1000.5f;
             g_LevelY = 50.0f;
         },
         [](CEnemy* e) {
             // The limits are stored in level coordinates: 1000.5 + 100 - 10 is 1090.5, kept as
             // 1090, and the bottom is 50 + 200 + 40 = 290. Mode 0 asks for limits around the
             // enemy and is stored as mode 1 after the conversion.
             EXPECT_EQ(e->limitLeft, 1090);
             EXPECT_EQ(e->limitTop, 230);
             EXPECT_EQ(e->limitRight, 1130);
             EXPECT_EQ(e->limitBottom, 290);
             EXPECT_EQ(e->limitMode, 1);
         }},
        {"path_limit on the screen",
         BEH_CMD_PATH_LIMIT,
         {1, 2, 3, 4, 2},
         1,
         nullptr,
         [](CEnemy* e) {
             EXPECT_EQ(e->limitRight, 3);
             // With mode 2 the numbers are taken as they are, with neither the enemy's position
             // nor the level offset added.
             EXPECT_EQ(e->limitMode, 2);
         }},
        {"relative_move",
         BEH_CMD_RELATIVE_MOVE,
         {5, -5},
         1,
         nullptr,
         [&](CEnemy* e) {
             EXPECT_EQ(ms(e)->x, 105.0f);
             EXPECT_EQ(ms(e)->y, 195.0f);
             // The anchor moves along with the sprite; if it stayed behind, a position computed
             // from it would undo the move.
             EXPECT_EQ(e->anchorX, 105.0f);
             EXPECT_EQ(e->anchorY, 195.0f);
         }},
        {"hp.1", BEH_CMD_HP, {1, 7}, 1, nullptr, [&](CEnemy* e) { EXPECT_EQ(part1(e)->hp, 7); }},
        {"hp of a missing part",
         BEH_CMD_HP,
         {5, 7},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_EQ(e->mainPart->hp, 100); }},
        {"part_state",
         BEH_CMD_PART_STATE,
         {1, 4},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_EQ(part1(e)->state, 4); }},
        {"part_respawn makes the part",
         BEH_CMD_PART_RESPAWN,
         {1, 4},
         1,
         [&](CEnemy* e) {
             // Deletes the part and empties its slot, so the command has to build a new part
             // rather than just change the state of the old one.
             delete e->parts->items[1];
             e->parts->items[1] = nullptr;
         },
         [&](CEnemy* e) {
             ASSERT_NE(part1(e), nullptr);
             EXPECT_EQ(part1(e)->state, 4);
             // The hit points come from the enemy type, which gives its second part 50.
             EXPECT_EQ(part1(e)->hp, 50);
         }},
        {"immortal",
         BEH_CMD_IMMORTAL,
         {1, 2},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_EQ(part1(e)->immortal, 2); }},
        {"wreck_range",
         BEH_CMD_WRECK_RANGE,
         {1, 3, 4},
         1,
         nullptr,
         [&](CEnemy* e) {
             EXPECT_EQ(part1(e)->wreckFrom, 3);
             EXPECT_EQ(part1(e)->wreckTo, 4);
         }},
        {"anim_frame",
         BEH_CMD_ANIM_FRAME,
         {1, 1, 3},
         1,
         [&](CEnemy* e) { part1(e)->sprite->finished = 1; },
         [&](CEnemy* e) {
             EXPECT_EQ(part1(e)->sprite->frame, 1);
             EXPECT_EQ(part1(e)->sprite->loops, 3);
             // The finished mark of the old animation has to be cleared as well, or the new run
             // would count as already over.
             EXPECT_EQ(part1(e)->sprite->finished, 0);
         }},
        {"anim_range of a wreck does nothing",
         BEH_CMD_ANIM_RANGE,
         {1, 1, 1},
         1,
         [&](CEnemy* e) { part1(e)->state = PART_WRECK; },
         [&](CEnemy* e) { EXPECT_EQ(part1(e)->sprite->firstFrame, 0); }},
        {"anim_delay",
         BEH_CMD_ANIM_DELAY,
         {1, 250, 250},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_FLOAT_EQ(part1(e)->sprite->frameTime, 0.25f); }},
        {"permanent_rotation",
         BEH_CMD_PERMANENT_ROTATION,
         {1, 100, 100},
         1,
         nullptr,
         [&](CEnemy* e) { EXPECT_FLOAT_EQ(part1(e)->spin, 1.0f); }},
        {"rotation_center",
         BEH_CMD_ROTATION_CENTER,
         {1, 3, 4},
         1,
         nullptr,
         [&](CEnemy* e) {
             EXPECT_EQ(part1(e)->sprite->hotX, 3);
             EXPECT_EQ(part1(e)->sprite->hotY, 4);
         }},
        {"part_sound with a negative index silences",
         BEH_CMD_PART_SOUND,
         {-1, 1, 0},
         1,
         [&](CEnemy* e) { part1(e)->soundChannel = 0; },
         [&](CEnemy* e) { EXPECT_EQ(part1(e)->soundChannel, 0u); }},
        {"part_volume",
         BEH_CMD_PART_VOLUME,
         {1, 20, 80, 10},
         1,
         nullptr,
         [&](CEnemy* e) {
             // The volume starts at 20 at once and moves to 80 later, at the given speed of 10.
             EXPECT_EQ(part1(e)->volume, 20.0f);
             EXPECT_EQ(part1(e)->targetVolume, 80);
             EXPECT_EQ(part1(e)->volumeSpeed, 10.0f);
         }},
        {"shot_collision",
         BEH_CMD_SHOT_COLLISION,
         {0, 1},
         1,
         nullptr,
         [](CEnemy* e) {
             EXPECT_EQ(e->shotLevelCollision, 0);
             EXPECT_EQ(e->shotHitsEnemies, 1);
         }},
        {"remcon",
         BEH_CMD_REMCON,
         {12, 2},
         1,
         nullptr,
         [](CEnemy* e) {
             EXPECT_EQ(e->remconValue, 12.0f);
             EXPECT_EQ(e->remconCount, 12.0f);
             EXPECT_EQ(e->remconText, 2);
         }},
        {"ground anchors",
         BEH_CMD_GROUND,
         {4},
         1,
         [](CEnemy*) { g_LevelX = 40.7f; },
         [](CEnemy* e) {
             EXPECT_EQ(e->positionMode, 4);
             // The anchor is in level coordinates without the fraction: 40.7 + 100 is 140.7, kept
             // as 140.
             EXPECT_EQ(e->anchorX, 140.0f);
         }},
        {"homing, hide_offset, timer_state",
         BEH_CMD_HOMING,
         {1},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_EQ(e->homing, 1); }},
        {"hide_offset",
         BEH_CMD_HIDE_OFFSET,
         {-77},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_EQ(e->hideOffset, -77); }},
        {"timer_state",
         BEH_CMD_TIMER_STATE,
         {0},
         1,
         nullptr,
         [](CEnemy* e) { EXPECT_EQ(e->timerOn, 0); }},
        {"emitor without an emitter", BEH_CMD_EMITOR, {2, 0}, 1, nullptr, nullptr},
        {"path",
         BEH_CMD_PATH,
         {pathIndex},
         1,
         [&](CEnemy* e) { ms(e)->gravity = 100; },
         [&](CEnemy* e) {
             ASSERT_NE(e->node, nullptr);
             EXPECT_EQ(e->node->kind, NODE_ABSOLUTE);
             EXPECT_EQ(e->targetX, 300.0f);
             // Taking up a path also ends a fall, so the gravity set beforehand is gone.
             EXPECT_EQ(ms(e)->gravity, 0);
         }},
        {"path that names nothing",
         BEH_CMD_PATH,
         {99},
         -1,
         nullptr,
         [](CEnemy* e) {
             // A failed path gives -1, unlike a missing behaviour, which gives 0, and a missing
             // enemy type, which gives 1. In these cases the enemy keeps what it had, and the
             // console gets a line starting with an exclamation mark.
             EXPECT_EQ(e->path, nullptr);
             EXPECT_STREQ(g_Console->lines->tail->text, "! Unable to set path = 99 for enemy.");
         }},
        {"behavior that names nothing",
         BEH_CMD_BEHAVIOR,
         {99},
         0,
         nullptr,
         [&](CEnemy* e) {
             EXPECT_EQ(e->behavior, beh);
             EXPECT_STREQ(g_Console->lines->tail->text, "! Unable to set behavior = 99 for enemy.");
         }},
        {"behavior",
         BEH_CMD_BEHAVIOR,
         {IndexOf(other)},
         3,
         nullptr,
         [&](CEnemy* e) { EXPECT_EQ(e->behavior, other); }},
        {"enemy_def that names nothing",
         BEH_CMD_ENEMY_DEF,
         {99},
         1,
         nullptr,
         [&](CEnemy* e) {
             EXPECT_EQ(e->type, g_EnemyTypes->items[type1]);
             EXPECT_STREQ(g_Console->lines->tail->text,
                          "! Unable to change enemy_def to undefined type 99.");
         }},
        {"explosion at part 1",
         BEH_CMD_EXPLOSION,
         {0, 1, 6},
         1,
         [](CEnemy*) { g_Quake = 2.0f; },
         [&](CEnemy* e) {
             const auto blasts = enemytest::Explosions();
             // An assertion, because the lines below read the first element.
             ASSERT_EQ(blasts.size(), 1u);
             EXPECT_EQ(blasts[0].index, 0);
             EXPECT_EQ(blasts[0].x, static_cast<int>(part1(e)->sprite->x) + 16);
             // The quake was 2 before the command and takes the larger value 6 from the record.
             EXPECT_EQ(g_Quake, 6.0f);
         }},
        {"trigger",
         BEH_CMD_TRIGGER,
         {4, 10, -20},
         1,
         nullptr,
         [](CEnemy*) {
             ASSERT_EQ(vtxtest::TileServices().triggers.size(), 1u);
             const auto& t = vtxtest::TileServices().triggers[0];
             EXPECT_EQ(t.index, 4);
             // The offsets count from the enemy's position: 100 + 10 and 200 - 20.
             EXPECT_EQ(t.x, 110);
             EXPECT_EQ(t.y, 180);
             EXPECT_EQ(t.hitPower, -1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh enemy for each case keeps one command's effect out of the next check. It is
        // stored in the fixture's member, so TearDown frees the last one.
        delete enemy;
        enemy = new CEnemy();
        ASSERT_EQ(enemy->Init(g_EnemyTypes->items[type1]), 0);
        // The path_limit and ground cases move the level offset, which would shift the anchors and
        // limits of the cases after them.
        g_LevelX = g_LevelY = 0.0f;
        enemy->SetPosition(100.0f, 200.0f);
        enemy->behavior = beh;
        ResetShared();
        if (c.before)
            c.before(enemy);
        CPZIList record;
        record.Add(c.code);
        // The second entry is the event parameter, which matters for matching and not for
        // execution, so the operands start at index 2.
        record.Add(0);
        for (int v : c.values)
            record.Add(v);
        // Called directly, without FireEvent, so the result is the command's own code and no event
        // list or matching is involved.
        EXPECT_EQ(enemy->ExecuteCommand(&record), c.result);
        if (c.check)
            c.check(enemy);
    }
}

// Fires through real shot lists and one shot type built here, then checks where the shot starts,
// how it flies and which enemy settings it takes over.
TEST_F(Interpreter, ShootCommandsFireFromThePartWithTheEnemysSettings) {
    g_ShotTypes = new CPZArray<CShotType>();
    CShotType* bullet = new CShotType();
    bullet->sprite = MakeSheet(8, 8, 1);
    g_ShotTypes->Add(bullet);
    for (auto*& list : g_ShotLists)
        list = new CPZList<CShot>();
    enemy->shotLevelCollision = 3;
    enemy->shotHitsEnemies = 1;
    // The second part is the gun, moved away from the main part so that a shot fired from the
    // wrong one would start at the wrong place.
    CEnemyPart* gun = enemy->GetPart(1);
    gun->sprite->x = 200;
    gun->sprite->y = 100;
    gun->sprite->angle = kPi / 2; // pointing down: direction (0, 1)

    struct Case {
        const char* what;
        // The whole record, code and event parameter included. For the aimed shot the part is
        // followed by the distances along and across the barrel, the list choice, the power, the
        // speed and the shot type.
        std::vector<int> record;
        // The list the shot should land on, or -1 if none should be fired. The record's list
        // choice is the other way round: 1 puts the shot on list 0, and 0 puts it on list 1.
        int list;
        // The position is the shot's top left corner, half of its 8 pixels before the start point.
        // With the gun pointing down, 10 along the barrel adds to y and 5 across adds to x: 216 +
        // 5 - 4 = 217 and 116 + 10 - 4 = 122. The free shot starts from the part's position
        // instead, 200 + 4 and 100 + 6, whatever the gun's angle.
        float x, y, vx, vy, angle;
        int power;
    };
    // Hot spot of the gun (216, 116); the shot is centred on its start point.
    const Case cases[] = {
        {"aimed along and across",
         {BEH_CMD_SHOOT, 0, 1, 10, 5, 1, 30, 200, 0},
         0,
         216 + 5 - 4,
         116 + 10 - 4,
         0.0f,
         200.0f,
         kPi / 2,
         30},
        {"aimed on list 1",
         {BEH_CMD_SHOOT, 0, 1, 0, 0, 0, 7, 50, 0},
         1,
         212,
         112,
         0.0f,
         50.0f,
         kPi / 2,
         7},
        {"free shot from the position",
         {BEH_CMD_SHOOT_XY, 0, 1, 4, 6, 1, 9, 100, 0, 0},
         0,
         204 - 4,
         106 - 4,
         100.0f,
         0.0f,
         kPi,
         9},
        {"a missing part fires nothing",
         {BEH_CMD_SHOOT, 0, 7, 0, 0, 1, 9, 100, 0},
         -1,
         0,
         0,
         0,
         0,
         0,
         0},
        {"an unknown shot type fires nothing",
         {BEH_CMD_SHOOT, 0, 1, 0, 0, 1, 9, 100, 4},
         -1,
         0,
         0,
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Deletes the shots of the previous case, so the counts below belong to this one.
        for (auto* list : g_ShotLists)
            list->Clear(true);
        CPZIList record;
        for (int v : c.record)
            record.Add(v);
        // A missing part or an unknown shot type still gives 1, so a bad shoot command does not
        // end the pass.
        EXPECT_EQ(enemy->ExecuteCommand(&record), 1);
        // Both lists are added up, so a second shot on the wrong list would be noticed too.
        const int fired = g_ShotLists[0]->count + g_ShotLists[1]->count;
        if (c.list < 0) {
            EXPECT_EQ(fired, 0);
            continue;
        }
        // An assertion, since the head of an empty list would be read next.
        ASSERT_EQ(g_ShotLists[c.list]->count, 1);
        EXPECT_EQ(fired, 1);
        const CShot* shot = g_ShotLists[c.list]->head;
        EXPECT_NEAR(shot->x, c.x, 1e-3);
        EXPECT_NEAR(shot->y, c.y, 1e-3);
        // Compared with a tolerance, because the cosine of a float near pi / 2 is tiny but not
        // exactly zero.
        EXPECT_NEAR(shot->vx, c.vx, 1e-3);
        EXPECT_NEAR(shot->vy, c.vy, 1e-3);
        EXPECT_NEAR(shot->angle, c.angle, 1e-4);
        EXPECT_EQ(shot->power, c.power);
        // These come from the enemy's shotLevelCollision and shotHitsEnemies set above, not from
        // the record.
        EXPECT_EQ(shot->collision_mode, 3);
        EXPECT_EQ(shot->hits_enemies, 1);
    }
    for (auto*& list : g_ShotLists) {
        list->Clear(true);
        delete list;
        // The lists are globals, so the pointers are reset to keep later tests from using freed
        // memory.
        list = nullptr;
    }
    g_ShotTypes->DeleteAll();
    delete g_ShotTypes;
    g_ShotTypes = nullptr;
}

// The record holds nothing but the command code, without even the event parameter, and the command
// still runs with zeros. An empty record has no code to run and fails.
TEST_F(Interpreter, ShortRecordsReadMissingOperandsAsZero) {
    CPZIList record;
    record.Add(BEH_CMD_SPEED);
    EXPECT_EQ(enemy->ExecuteCommand(&record), 1);
    EXPECT_EQ(enemy->targetSpeed, 0.0f);
    // Negative zero compares equal to zero, so the sign makes no difference to this check.
    EXPECT_EQ(enemy->acceleration, -0.0f);
    CPZIList empty;
    EXPECT_EQ(enemy->ExecuteCommand(&empty), PZ_FAIL);
}

} // namespace
