/*
 * Drives enemies frame by frame along small hand-built paths and checks where they go, how fast,
 * and which behaviour events are raised on the way. A test typically adds a path, launches an
 * enemy on it, may give it a behaviour whose commands add to g_ScriptGlobals, then steps it and
 * reads positions, headings or those counters. e->Move() is enough where motion alone matters;
 * UpdateEnemyList is used where leaving the list, clocks or HUD markers count too. Frame time,
 * level position and script globals are shared state, so several tests set them again before they
 * measure.
 */
#include <cmath>

#include "tests/game/actors/enemy_fixture.h"

using enemytest::NodeSpec;
using enemytest::Part;
using enemytest::Ran;

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDt = 0.01f;

// Each test starts with one enemy type of a single part, its index in type, and a frame time of
// 0.01 s, which the expected frame counts below rely on.
class Paths : public enemytest::World {
protected:
    void SetUp() override {
        World::SetUp();
        AddType("T", {Part(100, true)}, &type);
        Frame(kDt);
    }

    // Puts an enemy on the path already at full speed and able to turn at once: the -1
    // acceleration skips easing and the -1 turn rate skips gradual turning. Tests of either one
    // set their own values after this call.
    CEnemy* Launch(CPath* path, float x, float y, float speed = 100.0f) {
        CEnemy* e = Spawn(type, x, y);
        e->SetPath(path);
        e->SetSpeed(speed, -1.0f);
        e->turnRate = -1.0f;
        return e;
    }

    // Runs list 0 until the enemy leaves it or maxFrames pass; the frames run.
    int RunUntilGone(int maxFrames) {
        int f = 0;
        // The whole list has to be empty, so an enemy left over from an earlier step would keep
        // this running to maxFrames. A result below maxFrames proves the list emptied; one equal
        // to it may mean either.
        while (g_EnemyLists[0]->count > 0 && f < maxFrames) {
            UpdateEnemyList(g_EnemyLists[0]);
            ++f;
        }
        return f;
    }

    int type = -1;
};

// The targets are (200, 100), then (200, 200) since relative nodes add to the place reached, then
// (100, 300) taken as it stands.
TEST_F(Paths, NodesAreReachedInOrderAtTheSpeedAndTheEndRemovesTheEnemy) {
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 100, 0}, NodeSpec{NODE_RELATIVE, 0, 100},
                                NodeSpec{NODE_ABSOLUTE, 100, 300}});
    CEnemy* e = Launch(path, 100, 100);
    CBehavior* b = AddBehavior("B");
    // Command n counts on_node n in global n + 1, so a skipped or repeated node shows up in its
    // own counter.
    for (int n = 0; n < 3; ++n)
        Cmd(b, BEH_EV_ON_NODE, n, BEH_CMD_PLUS_GLOBAL, {n + 1, 1});
    e->SetBehavior(b);
    struct Arrival {
        int frame;
        float x, y;
    };
    std::vector<Arrival> arrivals;
    CNode* last = e->node;
    for (int f = 1; f <= 1000 && g_EnemyLists[0]->count > 0; ++f) {
        UpdateEnemyList(g_EnemyLists[0]);
        // With the last node reached the list no longer holds the enemy, so the loop ends before e
        // is read again. The zeros only fill the position, which is not checked for this arrival.
        if (g_EnemyLists[0]->count == 0) {
            arrivals.push_back({f, 0, 0});
            break;
        }
        if (e->node != last) {
            arrivals.push_back({f, e->mainPart->sprite->x, e->mainPart->sprite->y});
            last = e->node;
        }
    }
    // 100 px at 100 px/s with 0.01 s frames: about 100 frames per leg, less
    // the arrival tolerance; the arrival snaps onto the node before the next
    // leg starts.
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_NEAR(arrivals[0].frame, 100, 2);
    EXPECT_NEAR(arrivals[1].frame, 200, 3);
    // 100 + 100 + 141 = 341 frames, less the few saved by the arrival tolerance on the three legs.
    EXPECT_NEAR(arrivals[2].frame, 337, 3); // the diagonal to the absolute node: 141 px
    // Seen after the frame's step of 1 px along the next leg.
    EXPECT_FLOAT_EQ(arrivals[0].x, 200.0f);
    EXPECT_FLOAT_EQ(arrivals[0].y, 101.0f);
    // The third leg runs from (200, 200) to (100, 300), so a 1 px step splits into 1 / sqrt(2) =
    // 0.7071 left and the same down.
    EXPECT_NEAR(arrivals[1].x, 200.0f - 0.7071f, 1e-3);
    EXPECT_NEAR(arrivals[1].y, 200.0f + 0.7071f, 1e-3);
    for (int g = 1; g <= 3; ++g)
        EXPECT_EQ(g_ScriptGlobals[g], 1) << "on_node " << g - 1;
}

// The node is 10000 px away so that no arrival disturbs the speed during the run.
TEST_F(Paths, SpeedEasesAtTheAcceleration) {
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    CEnemy* e = Launch(path, 0, 100);
    e->SetSpeed(200.0f, 100.0f);
    EXPECT_EQ(e->acceleration, 100.0f);
    for (int f = 0; f < 50; ++f)
        e->Move();
    // 50 frames of 0.01 s at 100 px/s² add 50 to the starting 100.
    EXPECT_NEAR(e->speed, 150.0f, 0.01f);
    for (int f = 0; f < 60; ++f)
        e->Move();
    // Another 60 frames would give 210, so this shows that the speed stops exactly at its goal and
    // the acceleration is cleared there.
    EXPECT_EQ(e->speed, 200.0f);
    EXPECT_EQ(e->acceleration, 0.0f);
    e->SetSpeed(50.0f, 300.0f);
    // The caller passes a positive amount; the sign is chosen from the goal lying below the
    // current speed. At 3 px/s per frame the drop from 200 to 50 takes 50 of the 60 frames.
    EXPECT_EQ(e->acceleration, -300.0f);
    for (int f = 0; f < 60; ++f)
        e->Move();
    EXPECT_EQ(e->speed, 50.0f);
    EXPECT_NEAR(e->mainPart->sprite->vx, 50.0f, 0.01f);
}

TEST_F(Paths, DirectNodesAndNegativeTurnRatesTurnAtOnce) {
    struct Case {
        const char* what;
        int kind;
        float turnRate;
        bool atOnce;
    };
    const Case cases[] = {
        {"node turns at its rate", NODE_RELATIVE, 1.0f, false},
        {"direct turns at once", NODE_DIRECT, 1.0f, true},
        {"absolute_direct turns at once", NODE_ABSOLUTE_DIRECT, 1.0f, true},
        {"a negative rate turns at once", NODE_RELATIVE, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool absolute = c.kind == NODE_ABSOLUTE_DIRECT;
        // Relative (0, 300) from the start at (100, 0) and absolute (100, 300) are the same point,
        // so the cases differ in node kind and turn rate but not in direction.
        CPath* path = AddPath("P", {NodeSpec{c.kind, absolute ? 100 : 0, 300}});
        CEnemy* e = Launch(path, 100, 0);
        // Replaces the -1 from Launch, which would make the gradual case turn at once as well.
        e->turnRate = c.turnRate;
        e->heading = kPi; // straight ahead, screen right
        e->Move();
        // The node lies straight below: desired heading pi - atan2(dy, 0).
        EXPECT_NEAR(e->desiredHeading, kPi / 2, 1e-4);
        if (c.atOnce) {
            EXPECT_NEAR(e->heading, kPi / 2, 1e-4);
            EXPECT_NEAR(e->mainPart->sprite->vy, 100.0f, 0.01f);
        } else {
            // One frame at 1 radian per second turns by 0.01, from 3.1416 to 3.1316, heading down
            // towards pi / 2.
            EXPECT_NEAR(e->heading, kPi - c.turnRate * kDt, 1e-4);
        }
    }
}

TEST_F(Paths, TurningTakesTheShorterWayAcrossZero) {
    // From the enemy this lies left and slightly up: pi - atan2(-10, -300) is about 6.25, just
    // below 2 pi.
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, -300, -10}});
    CEnemy* e = Launch(path, 100, 100);
    e->turnRate = 10.0f;
    e->heading = 0.3f; // the target is near 2 pi: turn down through 0
    e->Move();
    // The rate of 10 gives 0.1 per frame. Turning upwards to 6.25 would be almost a full circle,
    // so the heading falls instead.
    EXPECT_NEAR(e->heading, 0.2f, 1e-4);
    e->heading = 0.05f;
    e->Move();
    // 0.05 - 0.1 is negative, and headings are kept from 0 up to 2 pi, so the result wraps to
    // about 6.233.
    EXPECT_NEAR(e->heading, 0.05f - 0.1f + 2 * kPi, 1e-4);
}

TEST_F(Paths, LoopWrapsAndCountsNodesFromZero) {
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 50, 0}, NodeSpec{NODE_RELATIVE, -50, 0},
                                NodeSpec{NODE_LOOP, 0, 0}});
    CEnemy* e = Launch(path, 100, 100);
    CBehavior* b = AddBehavior("B");
    for (int n = 0; n < 4; ++n)
        Cmd(b, BEH_EV_ON_NODE, n, BEH_CMD_PLUS_GLOBAL, {n + 1, 1});
    e->SetBehavior(b);
    std::vector<CNode*> visited;
    CNode* last = e->node;
    for (int f = 0; f < 400; ++f) {
        UpdateEnemyList(g_EnemyLists[0]);
        // Remembers the new node and records it in one step. The loop node itself is not expected
        // here, as the wrap to the first node happens within the same update.
        if (e->node != last)
            visited.push_back(last = e->node);
    }
    ASSERT_EQ(g_EnemyLists[0]->count, 1);
    // 50 px legs at 100 px/s: 8 arrivals in 4 s, alternating between the two nodes.
    ASSERT_GE(visited.size(), 6u);
    for (size_t i = 0; i < visited.size(); ++i)
        EXPECT_EQ(visited[i], i % 2 == 0 ? path->nodes->head->next : path->nodes->head) << i;
    // on_node values 0, 1, 2, 1, 2, 1, 2 ...: 0 once, then 1 and 2 in turn.
    EXPECT_EQ(g_ScriptGlobals[1], 1);
    // With 8 arrivals the values run 0, 1, 2, 1, 2, 1, 2, 1: value 1 comes 8 / 2 = 4 times and
    // value 2 comes (8 - 1) / 2 = 3 times. The formulas hold for odd counts too, so the exact
    // number of arrivals may vary.
    EXPECT_EQ(g_ScriptGlobals[2], static_cast<int>(visited.size()) / 2);
    EXPECT_EQ(g_ScriptGlobals[3], (static_cast<int>(visited.size()) - 1) / 2);
    EXPECT_EQ(g_ScriptGlobals[4], 0);
}

// Both nodes are out of reach, so the time of 0.5 s on the first is the one thing that can end it.
TEST_F(Paths, NodeTimeoutRaisesOnNodeWithTheCounterBeforeTheStep) {
    CPath* path =
        AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0, 0.5f}, NodeSpec{NODE_RELATIVE, 10000, 0}});
    CEnemy* e = Launch(path, 100, 100);
    CBehavior* b = AddBehavior("B");
    Cmd(b, BEH_EV_ON_NODE, -1, BEH_CMD_PLUS_GLOBAL, {1, 1});
    Cmd(b, BEH_EV_ON_NODE, 0, BEH_CMD_PLUS_GLOBAL, {2, 1});
    e->SetBehavior(b);
    for (int f = 0; f < 49; ++f)
        e->Move();
    EXPECT_EQ(e->node, path->nodes->head);
    e->Move();
    // 49 frames make 0.49 s. Fifty added steps of 0.01 s may land just beside 0.5 in float, so the
    // change is looked for after the 51st.
    e->Move();
    EXPECT_EQ(e->node, path->nodes->head->next);
    EXPECT_EQ(g_ScriptGlobals[1], 1); // raised with -1, the counter before the step
    EXPECT_EQ(g_ScriptGlobals[2], 0);
    EXPECT_EQ(e->nodeCounter, 0);
}

TEST_F(Paths, HuntingNodesFollowTheShipAndStopOnAMotionlessOne) {
    CHero* hero = MakeHero(0, 400, 300); // hot spot (432, 316)
    CPath* path = AddPath("P", {NodeSpec{NODE_HERO_HUNT, 0, 0, 60.0f}});
    CEnemy* e = Launch(path, 100, 100, 200.0f);
    // The offset sits on the type, so it also applies to the second enemy launched further down.
    e->type->huntOffsetX = 5;
    e->Move();
    EXPECT_EQ(e->huntTarget, hero);
    // The hunt aims the enemy's own hot spot, 16 px in from its corner, at the ship's: 432 - 16 +
    // 5 = 421.
    EXPECT_FLOAT_EQ(e->targetX, 432.0f - 16.0f + 5.0f);
    EXPECT_FLOAT_EQ(e->targetY, 316.0f - 16.0f);
    hero->x = 200;
    hero->y = 50;
    e->Move();
    EXPECT_FLOAT_EQ(e->targetX, 232.0f - 16.0f + 5.0f);
    EXPECT_FLOAT_EQ(e->targetY, 66.0f - 16.0f);
    for (int f = 0; f < 300; ++f) {
        e->Move();
        // The enemy's Move sets the sprite's velocity and the sprite's Move applies it; without
        // this call the enemy would stay where it is. About 131 px at 200 px/s takes some 66
        // frames, so 300 leave plenty to settle.
        e->mainPart->sprite->Move();
    }
    EXPECT_FLOAT_EQ(e->mainPart->sprite->x, e->targetX);
    EXPECT_FLOAT_EQ(e->mainPart->sprite->y, e->targetY);
    EXPECT_EQ(e->mainPart->sprite->vx, 0.0f);
    EXPECT_EQ(e->node, path->nodes->head); // a hunt ends only by its time

    // x only, with a moving ship: the vertical speed stays 0.
    CPath* xPath = AddPath("PX", {NodeSpec{NODE_HERO_HUNT_X, 0, 0, 60.0f}});
    CEnemy* h = Launch(xPath, 100, 500, 200.0f);
    hero->vx = 30.0f;
    h->Move();
    EXPECT_EQ(h->mainPart->sprite->vy, 0.0f);
    EXPECT_GT(h->mainPart->sprite->vx, 0.0f);
}

TEST_F(Paths, HeroPosAimsWhereTheShipWas) {
    CHero* hero = MakeHero(0, 400, 300);
    CPath* path =
        AddPath("P", {NodeSpec{NODE_RELATIVE, 0, 0, 0.0f}, NodeSpec{NODE_HERO_POS, 0, 0, 60.0f}});
    CEnemy* e = Launch(path, 100, 100);
    e->Move(); // the first node's time is up at once
    ASSERT_EQ(e->node->kind, NODE_HERO_POS);
    EXPECT_FLOAT_EQ(e->targetX, 432.0f);
    EXPECT_FLOAT_EQ(e->targetY, 316.0f);
    hero->x = 0;
    e->Move();
    // The ship's hot spot is now at x = 32, yet the target keeps the old 432: this kind reads the
    // ship once, unlike the hunting nodes.
    EXPECT_FLOAT_EQ(e->targetX, 432.0f);
}

TEST_F(Paths, AnEnemyWithoutNodesLeavesAtItsFirstUpdate) {
    CPath* empty = AddPath("EMPTY", {});
    CEnemy* e = Launch(empty, 100, 100);
    EXPECT_EQ(e->node, nullptr);
    EXPECT_EQ(RunUntilGone(5), 1);
    CEnemy* lost = Spawn(type, 10, 10);
    lost->SetPath(nullptr);
    // A null path clears active at once, but the enemy stays in the list until the next update
    // takes it out.
    EXPECT_EQ(lost->active, 0);
    EXPECT_EQ(RunUntilGone(5), 1);
}

TEST_F(Paths, NearestEnemyTakesEligibleOnesOnTheScreen) {
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    CEnemy* seeker = Launch(path, 0, 0);
    CEnemy* near = Launch(path, 100, 100);
    CEnemy* far = Launch(path, 300, 300);
    CEnemy* hidden = Launch(path, 90, 90);
    hidden->flags = 0x2; // not a target of the player's side
    CEnemy* off = Launch(path, 850, 0);
    CEnemy* weak = Launch(path, 110, 110);
    weak->mainPart->type = nullptr;
    (void)off;
    struct Case {
        float x, y;
        int mode;
        CEnemy* expected;
    };
    g_EnemyHpFactor = 1.0f;
    // Mode 2 finds nothing here, though modes 0 and 1 accept the enemy at (100, 100) further down.
    EXPECT_EQ(FindNearestEnemy(100, 100, seeker, 2), nullptr);
    weak->mainPart->type = near->mainPart->type;
    // Positions are hot spots, 16 px in from the corner, so (116, 116) is exactly the near enemy.
    // From (900, 10) the closest one is at x = 850, beyond the screen's right edge, so the far one
    // is returned.
    const Case cases[] = {
        {116, 116, 0, near},
        {320, 320, 0, far},
        {900, 10, 0, far},
        {116, 116, 1, near},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNearestEnemy(c.x, c.y, seeker, c.mode), c.expected) << c.x << ", " << c.y;
    weak->mainPart->state = PART_WRECK;
    // The factor divides the hit points for every candidate, so in mode 1 the near and far enemies
    // drop out together.
    g_EnemyHpFactor = 20.0f; // 100 / 20 is not above 10
    EXPECT_EQ(FindNearestEnemy(116, 116, seeker, 1), nullptr);
}

TEST_F(Paths, PositionModesFollowTheLevel) {
    struct Case {
        int mode;
        float levelX, levelY;
        float x, y;
    };
    // Anchored at level (100, 200) when the mode was set with the level at 0.
    const Case cases[] = {
        {2, 30.5f, 20.0f, 70.0f, 180.0f},  {2, 150.0f, 0.0f, -50.5f, 200.0f},
        {4, 30.5f, 20.0f, 70.0f, 200.0f},  {4, 100.7f, 0.0f, -1.0f, 200.0f},
        {3, 30.0f, 50.0f, 100.0f, 150.0f}, {6, 500.0f, 500.0f, 100.0f, 200.0f},
    };
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.levelX);
        // The anchor is taken when the mode is set, so the level must be back at 0 before the next
        // enemy is launched.
        g_LevelX = g_LevelY = 0.0f;
        CEnemy* e = Launch(path, 100, 200, 0.0f);
        e->SetPositionMode(c.mode);
        g_LevelX = c.levelX;
        g_LevelY = c.levelY;
        e->Update();
        EXPECT_FLOAT_EQ(e->mainPart->sprite->x, c.x);
        EXPECT_FLOAT_EQ(e->mainPart->sprite->y, c.y);
        g_EnemyLists[0]->Remove(e, true);
    }
}

TEST_F(Paths, GroundEnemyLeavesPastItsHideOffset) {
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    CEnemy* e = Launch(path, 10, 200, 0.0f);
    e->SetPositionMode(2);
    g_LevelX = 40.0f;
    UpdateEnemyList(g_EnemyLists[0]);
    EXPECT_EQ(g_EnemyLists[0]->count, 1); // x = -30, hide offset -32
    // 10 - 43 = -33, one pixel past the offset of -32.
    g_LevelX = 43.0f;
    UpdateEnemyList(g_EnemyLists[0]);
    EXPECT_EQ(g_EnemyLists[0]->count, 0);
    (void)e;
}

TEST_F(Paths, ClocksCyclesRandomAndGlobalsRaiseTheirEvents) {
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    CEnemy* a = Launch(path, 100, 100, 0.0f);
    CEnemy* b = Launch(path, 200, 100, 0.0f);
    CBehavior* beh = AddBehavior("B");
    for (int n = 0; n < 3; ++n)
        Cmd(beh, BEH_EV_ON_CYCLE + 2, n, BEH_CMD_PLUS_GLOBAL, {n + 1, 1});
    Cmd(beh, BEH_EV_ON_TIMER, 250, BEH_CMD_PLUS_GLOBAL, {4, 1});
    Cmd(beh, BEH_EV_ON_TIMER, 1000, BEH_CMD_PLUS_GLOBAL, {4, 10});
    a->SetBehavior(beh);
    CPZIList cycle;
    for (int v : {static_cast<int>(BEH_CMD_CYCLE_TIMER), 0, 2, 500, 500})
        cycle.Add(v);
    a->ExecuteCommand(&cycle);
    // 0.125 is exact in binary, so 4, 8 and 12 frames add up to exactly 0.5, 1.0 and 1.5 s and no
    // event slips a frame.
    Frame(0.125f);
    for (int f = 0; f < 12; ++f)
        UpdateEnemyList(g_EnemyLists[0]);
    // 1.5 s: the cycle fired at 0.5, 1.0 and 1.5 s with 0, 1 and 2; the timer
    // commands of 250 and 1000 ms ran once each.
    EXPECT_EQ(g_ScriptGlobals[1], 1);
    EXPECT_EQ(g_ScriptGlobals[2], 1);
    EXPECT_EQ(g_ScriptGlobals[3], 1);
    EXPECT_EQ(a->cycleCount[2], 3);
    // 1 from the 250 ms command and 10 from the 1000 ms one; a second run of either would show as
    // 12 or 21.
    EXPECT_EQ(g_ScriptGlobals[4], 11);

    // A random event with period 0 is raised every frame.
    CBehavior* rnd = AddBehavior("R");
    Cmd(rnd, BEH_EV_ON_RANDOM, 0, BEH_CMD_PLUS_GLOBAL, {0, 1});
    b->SetBehavior(rnd);
    CPZIList random;
    for (int v : {static_cast<int>(BEH_CMD_RANDOM), 0, 1, 0})
        random.Add(v);
    b->ExecuteCommand(&random);
    g_ScriptGlobals[0] = 0;
    // A fixed seed makes the run repeatable, and the wide bounds of 5 and 35 out of 40 keep the
    // test from depending on one exact random sequence.
    srand(7);
    for (int f = 0; f < 40; ++f)
        UpdateEnemyList(g_EnemyLists[0]);
    EXPECT_GT(Ran(), 5); // v is 0 about half of the time
    EXPECT_LT(Ran(), 35);

    // A change of global 3 reaches every enemy until one command clears it.
    CBehavior* listen = AddBehavior("L");
    Cmd(listen, BEH_EV_ON_GLOBAL + 3, 9, BEH_CMD_PLUS_GLOBAL, {4, 100});
    CBehavior* deaf = AddBehavior("D");
    // Neither enemy may have a command for the change at first, so that the flag is seen to
    // survive an update. This also drops the timer commands that added to global 4.
    a->SetBehavior(deaf);
    b->SetBehavior(deaf);
    g_ScriptGlobals[3] = 9;
    g_ScriptGlobalChanged[3] = 1;
    g_ScriptGlobals[4] = 0;
    UpdateEnemyList(g_EnemyLists[0]);
    EXPECT_EQ(g_ScriptGlobalChanged[3], 1);
    b->SetBehavior(listen);
    UpdateEnemyList(g_EnemyLists[0]);
    EXPECT_EQ(g_ScriptGlobalChanged[3], 0);
    EXPECT_EQ(g_ScriptGlobals[4], 100);
}

// A new behaviour takes the ship to be right of and below the enemy, so the first check raises
// just the sides that differ from that.
TEST_F(Paths, HeroRelationRaisesOnlyTheSidesThatChanged) {
    struct Case {
        const char* what;
        float heroX, heroY; // enemy hot spot at (116, 216)
        int expectedRan;    // left 1, right 2, up 4, down 8
    };
    const Case cases[] = {
        {"left of and below after a new behaviour", 0, 400, 1},
        {"right of and above after a new behaviour", 300, 0, 4},
        {"where a new behaviour takes it to be", 300, 400, 0},
    };
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    CBehavior* beh = AddBehavior("B");
    Mark(beh, BEH_EV_ON_HERO_LEFT, -1, 1);
    Mark(beh, BEH_EV_ON_HERO_RIGHT, -1, 2);
    Mark(beh, BEH_EV_ON_HERO_UP, -1, 4);
    Mark(beh, BEH_EV_ON_HERO_DOWN, -1, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The ship's hot spot is 32 px right of and 16 px below its corner, so this puts the hot
        // spot on the case's coordinates.
        CHero* hero = MakeHero(0, c.heroX - 32, c.heroY - 16);
        CEnemy* e = Launch(path, 100, 200, 0.0f);
        e->SetBehavior(beh);
        g_ScriptGlobals[0] = 0;
        e->CheckHeroRelation();
        EXPECT_EQ(Ran(), c.expectedRan);
        // Moving the ship across the enemy raises the opposite side.
        g_ScriptGlobals[0] = 0;
        // The hot spot moves to x = 432 or -68, across the enemy's 116, while its height stays, so
        // no up or down event may join in.
        hero->x = c.heroX < 116 ? 400 : -100;
        e->CheckHeroRelation();
        EXPECT_EQ(Ran(), c.heroX < 116 ? 2 : 1);
        g_EnemyLists[0]->Remove(e, true);
    }
}

TEST_F(Paths, HudMarkersAndWeaponBlockers) {
    CHero* hero = MakeHero(0, 0, 0);
    for (int d : {13, 14, 18}) {
        hero->devices[d] = new CShopItem();
        hero->devices[d]->count = 1;
    }
    vtxtest::RecordHudMarkers markers;
    CPath* path = AddPath("P", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    CEnemy* plain = Launch(path, 100, 100, 0.0f);
    CEnemy* boss = Launch(path, 200, 100, 0.0f);
    int bossType = -1;
    CEnemyType* bt = AddType("BOSS", {Part(100, true)}, &bossType);
    bt->enemyClass = kEnemyClassBoss;
    bt->weaponBlocker = 1;
    // Rebuilds the boss, launched with the plain type, from its own type. The main part compared
    // below is therefore read after this call.
    boss->CreateParts(bt, true);
    boss->bounty = 1;
    plain->remconValue = 5.0f;
    for (int& c : g_WeaponBlockerCounts)
        c = 0;
    UpdateEnemyList(g_EnemyLists[0]);
    const auto& hud = vtxtest::EnemyServices().hud;
    // The plain enemy yields one marker for its remconValue and no bar, while the boss yields a
    // bar for its class and a marker for its bounty.
    ASSERT_EQ(hud.size(), 3u);
    EXPECT_EQ(hud[0].marker, vtxtest::EnemyServiceRecord::REMCON_TARGET);
    EXPECT_EQ(hud[0].what, plain);
    EXPECT_EQ(hud[1].marker, vtxtest::EnemyServiceRecord::PERCENT_BAR);
    EXPECT_EQ(hud[1].what, boss->mainPart);
    EXPECT_EQ(hud[2].marker, vtxtest::EnemyServiceRecord::PIRATE_MARKER);
    EXPECT_EQ(g_WeaponBlockerCounts[1], 1);
    // The detector value shows every enemy's bar.
    vtxtest::EnemyServices().Reset();
    g_DebugFlags.superdetector = 1;
    UpdateEnemyList(g_EnemyLists[0]);
    int bars = 0;
    for (const auto& h : vtxtest::EnemyServices().hud)
        bars += h.marker == vtxtest::EnemyServiceRecord::PERCENT_BAR;
    EXPECT_EQ(bars, 2);
    // The test allocated these items, so it frees them and empties the slots, leaving the ship no
    // pointers to deleted items.
    for (int d : {13, 14, 18}) {
        delete hero->devices[d];
        hero->devices[d] = nullptr;
    }
}

} // namespace
