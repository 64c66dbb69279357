/*
 * Exercises enemies from spawning to removal: type values, emitters, shot damage, scoring,
 * explosion chains, wrecks, drops, contacts, rotation and attached parts. A test builds an enemy
 * type from part specs, spawns from it, then either drives the three global enemy lists through
 * Update or calls one method directly. Results are read from the enemy's own fields and from what
 * the base fixture records, such as scores, explosions and behavior commands that ran. Much of the
 * state is global, so tests that point a global at their own object clear or restore it before
 * they end, after whatever still refers to that object is gone.
 */
#include <cmath>

#include "engine/ini_file.h"
#include "engine/tile_map.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/emitter.h"
#include "game/state/map_layers.h"
#include "tests/game/actors/enemy_fixture.h"

using enemytest::NodeSpec;
using enemytest::Part;
using enemytest::PartSpec;
using enemytest::Ran;
using enemytest::Scores;

namespace {

// Adds to the base world one shared path that keeps enemies in place and a list of bullets that
// the fixture owns. Both start empty for each test, since gtest builds a new fixture object every
// time.
class Enemies : public enemytest::World {
protected:
    // A straight path far to the right, so that enemies stay put for a while.
    // A far node at speed 0: enemies on it stay where they are.
    CPath* Stay() { return AddPath("STAY", {NodeSpec{NODE_RELATIVE, 10000, 0, 1000.0f}}); }

    // Spawns an enemy and parks it, so that positions in the tests stay what the test wrote. A
    // failed spawn is passed on as null without touching the path.
    CEnemy* SpawnOn(int typeIndex, float x, float y, int list = 0) {
        CEnemy* e = Spawn(typeIndex, x, y, list);
        if (e) {
            // The path is made at the first spawn and reused by later ones, so a test with several
            // enemies adds STAY only once.
            e->SetPath(stay ? stay : (stay = Stay()));
            e->SetSpeed(0.0f, -1.0f);
        }
        return e;
    }

    // One frame passes over list 2, then 1, then 0, and finishes all three before the next frame
    // starts.
    void Update(int frames = 1) {
        for (int f = 0; f < frames; ++f)
            for (int l = 2; l >= 0; --l)
                UpdateEnemyList(g_EnemyLists[l]);
    }

    // Makes a 4 by 4 sprite with its corner values given directly. The fixture keeps the pointer
    // and deletes it in TearDown, so a test must not delete it. The speed vx matters only where a
    // test reads the side of the hit.
    CPZSpriteObject* Bullet(float x, float y, float vx = 0.0f) {
        CPZSpriteObject* s = new CPZSpriteObject(MakeSheet(4, 4, 1));
        s->x = x;
        s->y = y;
        s->vx = vx;
        bullets.push_back(s);
        return s;
    }

    // Bullets go first, while the base world they were made in still stands.
    void TearDown() override {
        for (CPZSpriteObject* b : bullets)
            delete b;
        World::TearDown();
    }

    CPath* stay = nullptr;
    std::vector<CPZSpriteObject*> bullets;
};

// The body flag outranks the class: body 1 with class 0 counts in entry 1, whereas body 0 with
// class 0 counts in entry 3. The explosion layer follows the list instead: 1 for lists 0 and 1, 3
// for list 2.
TEST_F(Enemies, SpawningCountsByBodyAndClassAndPlacesExplosions) {
    struct Case {
        int body, enemyClass, list;
        int stat; // entry counted, -1 none
        int explosionLayer;
    };
    const Case cases[] = {
        {1, 0, 0, 1, 1}, {0, 1, 1, 2, 1}, {0, 0, 2, 3, 3}, {0, -1, 0, -1, 1}, {0, 2, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "body " << c.body << " class " << c.enemyClass);
        // The counters are global and add up over spawns, so without this the second case would
        // still see the first one's count.
        for (int& s : g_LevelStats)
            s = 0;
        int index = -1;
        CEnemyType* t = AddType("T", {Part(10, true)}, &index);
        t->body = c.body;
        t->enemyClass = c.enemyClass;
        CEnemy* e = SpawnEnemy(index, true, c.list);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(g_EnemyLists[c.list]->tail, e);
        EXPECT_EQ(e->explosionLayer, c.explosionLayer);
        // Checks all three entries, so a spawn counted twice or in the wrong place fails too. With
        // stat -1 no entry matches and all must stay 0.
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(g_LevelStats[s], s == c.stat ? 1 : 0) << "entry " << s;
    }
    // Taken just before the bad spawn, so that the comparison covers that one call. An undefined
    // type gives null, one logged error and a message with the number.
    const int errors = GetLogErrorCount();
    EXPECT_EQ(SpawnEnemy(99, true, 0), nullptr);
    EXPECT_EQ(GetLogErrorCount(), errors + 1);
    EXPECT_STREQ(g_LastError, "Unable to add undefined enemy type #99");
}

// The main part is the one flagged in its spec, not the first: here the second part carries the
// flag, so mainPart must equal GetPart(1).
TEST_F(Enemies, InitialValuesComeFromTheType) {
    int index = -1;
    CEnemyType* t = AddType("T", {Part(10), Part(20, true)}, &index);
    t->pathAngle = 0.5f;
    t->pathTurnRate = 2.0f;
    t->wreckPower = 77;
    t->weaponBlocker = 2;
    t->collision = 0x2;
    CEnemy* e = SpawnEnemy(index, true, 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mainPart, e->GetPart(1));
    EXPECT_EQ(e->active, 1);
    // This test sets no speed, hide offset or hero relation on the type, so 100, -32 and 666 are
    // the values an enemy has when nothing here overrides them.
    EXPECT_EQ(e->speed, 100.0f);
    EXPECT_EQ(e->heading, 0.5f);
    EXPECT_EQ(e->turnRate, 2.0f);
    EXPECT_EQ(e->wreckPower, 77);
    EXPECT_EQ(e->flags, 0x2);
    EXPECT_EQ(e->hideOffset, -32);
    EXPECT_EQ(e->heroRelation, 666);
    // The type's blocker value 2 is used as the index of the count that goes up by one.
    EXPECT_EQ(g_WeaponBlockerCounts[2], 1);

    // A type without a main part cannot make a working enemy: CreateParts answers -1 and the enemy
    // stays inactive. The enemy is a local object and is in no list, so no update pass sees it.
    int noMain = -1;
    AddType("NOMAIN", {Part(10)}, &noMain);
    CEnemy lone;
    EXPECT_EQ(lone.CreateParts(g_EnemyTypes->items[noMain], false), -1);
    EXPECT_EQ(lone.active, 0);
    EXPECT_EQ(lone.Init(nullptr), PZ_FAIL);
}

// Mounts and emitters share slot numbers: the type's mount 1 becomes the enemy's emitter 1. An
// empty slot stays null, and so does slot 3, because type 5 lies beyond the single emitter type
// added above it.
TEST_F(Enemies, EmittersComeFromTheTypesMountsAndTheCommandSilencesThem) {
    g_EmitorTypes = new CPZArray<CEmitorType>();
    g_EmitorTypes->Add(new CEmitorType());
    int index = -1;
    CEnemyType* t = AddType("T", {Part(10, true)}, &index);
    t->emitors[1] = new CEmitorRef();
    t->emitors[1]->emitorType = 0;
    t->emitors[1]->layer = 2;
    t->emitors[1]->x = 3;
    t->emitors[1]->w = 7;
    t->emitors[3] = new CEmitorRef(); // names no emitter type: no instance
    t->emitors[3]->emitorType = 5;
    // Counts slots, not filled mounts: reaching slot 3 takes a count of 4, although only slots 1
    // and 3 hold a mount.
    t->emitorCount = 4;
    CEnemy* e = SpawnOn(index, 100, 100);
    EXPECT_EQ(e->emitors[0], nullptr);
    ASSERT_NE(e->emitors[1], nullptr);
    EXPECT_EQ(e->emitors[3], nullptr);
    EXPECT_EQ(e->emitors[1]->type, g_EmitorTypes->items[0]);
    EXPECT_EQ(e->emitors[1]->layer, 2);
    EXPECT_EQ(e->emitors[1]->x, 3);
    EXPECT_EQ(e->emitors[1]->w, 7);
    EXPECT_EQ(e->emitors[1]->enabled, 1);
    CPZIList record;
    // The record starts with the command number and its arguments follow. Running it takes emitter
    // 1 from enabled to disabled.
    for (int v : {static_cast<int>(BEH_CMD_EMITOR), 0, 1, 0})
        record.Add(v);
    EXPECT_EQ(e->ExecuteCommand(&record), 1);
    EXPECT_EQ(e->emitors[1]->enabled, 0);
    Update();
    // The enemy's emitter points into g_EmitorTypes, so the enemy data has to go before the types
    // are deleted.
    FreeEnemyData();
    g_EmitorTypes->DeleteAll();
    delete g_EmitorTypes;
    g_EmitorTypes = nullptr;
}

TEST_F(Enemies, SpawnPointKeepsTheMainLayersSubPixelPhase) {
    CPZTileMap main;
    main.scrollX = 10.25f;
    // Points at a local object, so the global is set to null again right after the spawn and
    // cannot outlive it.
    g_MainLayer = &main;
    g_LevelX = 1000.75f;
    g_LevelY = 20.0f;
    int index = -1;
    AddType("T", {Part(10, true)}, &index);
    CEnemy* e = Spawn(index, 300.5f, 50.0f);
    g_MainLayer = nullptr;
    EXPECT_FLOAT_EQ(e->mainPart->sprite->x, 300.75f);
    // The path target must get the same fraction as the sprite; otherwise the enemy would start
    // with a small step toward it.
    EXPECT_FLOAT_EQ(e->targetX, 300.75f);
    EXPECT_FLOAT_EQ(e->mainPart->sprite->y, 50.0f);
    EXPECT_FLOAT_EQ(e->anchorX, 1300.0f); // trunc(trunc(300.75) + 1000.75)
    // The vertical anchor is screen plus level position, 50 + 20 = 70, with no fraction to cut
    // off.
    EXPECT_FLOAT_EQ(e->anchorY, 70.0f);
    EXPECT_EQ(e->totalTimerResume, -1);
}

// A trace needs both debug level 2 and class 2. The other cases each take away one or both, and
// must leave the console empty.
TEST_F(Enemies, TracesGoToTheConsoleOnlyForBossesAtTheirLevel) {
    struct Case {
        int debuger, enemyClass;
        bool traced;
    };
    const Case cases[] = {{2, 2, true}, {1, 2, false}, {2, 0, false}, {0, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "debuger " << c.debuger << " class " << c.enemyClass);
        // The console is shared by the cases, and its line list can still be null.
        if (g_Console->lines)
            g_Console->lines->Clear(true);
        g_DebugFlags.debuger = c.debuger;
        int index = -1;
        CEnemyType* t = AddType("TRACED", {Part(10, true)}, &index);
        t->enemyClass = c.enemyClass;
        // Plain Spawn is used here because SpawnOn would also set the STAY path, and the console
        // lines are compared as a whole list.
        CEnemy* e = Spawn(index, 100, 100);
        CBehavior* b = AddBehavior("SHOWN");
        // Set before the path, since the expected path trace names the behavior as well.
        e->SetBehavior(b);
        CPath* p = AddPath("SHORT", {NodeSpec{NODE_RELATIVE, 1, 0}});
        e->SetPath(p);
        e->Move(); // arrives at once: the end of the path
        std::vector<std::string> lines;
        if (g_Console->lines)
            for (CPZString* l = g_Console->lines->head; l; l = l->next)
                lines.push_back(l->text);
        if (c.traced) {
            EXPECT_EQ(
                lines,
                (std::vector<std::string>{
                    "@ behavior = SHOWN in [Enemy = TRACED]",
                    "@ set_path = SHORT (scale: 1.00, 1.00) in [behavior = SHOWN] [Enemy = TRACED]",
                    "@ END of PATH SHORT, node_timer = 59999.99, in [Enemy = TRACED]"}));
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // Reaching the end of the path deactivates the enemy whether or not it was traced.
        EXPECT_EQ(e->active, 0);
    }
    g_DebugFlags.debuger = 0;
}

// Follows one enemy through two hits of 60 against 100 hit points, then through the update that
// scores and explodes it and the one that removes it.
TEST_F(Enemies, ShotDamageToDestructionScoresExplodesAndRemoves) {
    int index = -1;
    PartSpec main = Part(100, true);
    main.score = 40;
    main.explosion = 3;
    PartSpec gun = Part(30);
    gun.explosion = 5;
    gun.offsetX = 100; // out of the bullets' way
    AddType("T", {main, gun}, &index);
    CEnemy* e = SpawnOn(index, 100, 200);
    CBehavior* b = AddBehavior("B");
    // Each command adds its own bit, 1, 2, 4 or 8, so the sum in Ran() shows which ones ran and
    // that none ran twice.
    Cmd(b, BEH_EV_ON_HIT, 75, BEH_CMD_PLUS_GLOBAL, {0, 1});
    Cmd(b, BEH_EV_ON_HIT, 25, BEH_CMD_PLUS_GLOBAL, {0, 2});
    Cmd(b, BEH_EV_ON_DESTROY, 0, BEH_CMD_PLUS_GLOBAL, {0, 4});
    Cmd(b, BEH_EV_ON_DESTROY_LEFT, 0, BEH_CMD_PLUS_GLOBAL, {0, 8});
    e->SetBehavior(b);
    Update();

    CEnemyPart* m = e->mainPart;
    // 100 - 60 leaves 40, which is below the 75 mark but above the 25 mark, so only the first hit
    // command runs. The bullet flies left, and hitSide becomes -1.
    EXPECT_EQ(e->HitTest(Bullet(110, 210, -300.0f), 60, true), m);
    EXPECT_EQ(m->hp, 40);
    EXPECT_EQ(m->state, PART_ALIVE);
    EXPECT_EQ(e->hitSide, -1);
    EXPECT_EQ(Ran(), 1);
    EXPECT_EQ(e->hitResume, 1);
    EXPECT_EQ(m->flash, 1.0f);
    // The second hit takes more than the 40 points left. It passes the 25 mark, so the sum becomes
    // 1 + 2 = 3.
    EXPECT_EQ(e->HitTest(Bullet(110, 210, -300.0f), 60, true), m);
    EXPECT_EQ(m->state, PART_DESTROYED);
    EXPECT_EQ(Ran(), 3);
    EXPECT_EQ(e->HitTest(Bullet(110, 210), 60, true), nullptr); // a destroyed part is not hit again

    // HitTest only brought the part to PART_DESTROYED. The destroy commands run in this update,
    // which is why the sum was still 3 after the fatal hit.
    Update();
    // The fatal main part took the gun with it: score once, one explosion each.
    EXPECT_EQ(Ran(), 3 + 4 + 8);
    ASSERT_EQ(Scores().size(), 1u);
    EXPECT_EQ(Scores()[0].points, 40);
    EXPECT_EQ(Scores()[0].x, 116.0f);
    EXPECT_EQ(Scores()[0].y, 206.0f);
    EXPECT_EQ(g_LevelStats[0], 40);
    const auto blasts = enemytest::Explosions();
    ASSERT_EQ(blasts.size(), 2u);
    EXPECT_EQ(blasts[0].index, 3);
    EXPECT_EQ(blasts[0].x, 116); // at the main part's hot spot
    EXPECT_EQ(blasts[0].y, 216);
    EXPECT_EQ(blasts[1].index, 5);
    EXPECT_EQ(g_LevelStats[7], 0); // class -1 counts nowhere
    // The next pass deletes the gone parts and the list removes the enemy.
    Update();
    EXPECT_EQ(g_EnemyLists[0]->count, 0);
}

TEST_F(Enemies, RedirectedHitsImmortalPartsAndBounty) {
    struct Case {
        const char* what;
        int mainImmortal;
        bool hitGun; // else the main part
        int mainHp, gunHp;
        float gunFlash; // the other part's flash
    };
    // With a power of 20, a hit on the gun leaves it 30 - 20 = 10 and the main part 100 - 20 = 80.
    // In the other direction only the flash is shared: a hit on the main part leaves the gun at
    // 30.
    const Case cases[] = {
        {"gun hit also hurts the main part", 0, true, 80, 10, 1.0f},
        {"a hit on the main part flashes the enemy", 0, false, 80, 30, 1.0f},
        {"immortal 1 flashes the enemy", 1, false, 100, 30, 1.0f},
        {"immortal 2 shows no flash", 2, false, 100, 30, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int index = -1;
        PartSpec main = Part(100, true);
        main.immortal = c.mainImmortal;
        PartSpec gun = Part(30);
        AddType("T", {main, gun}, &index);
        CEnemy* e = SpawnOn(index, 100, 200);
        CEnemyPart* g = e->GetPart(1);
        // The gun has no offset of its own in this spec, so it is moved away by hand to let each
        // bullet touch just one part. No update runs afterwards that could put it back.
        g->sprite->x = 300;
        g->sprite->y = 300;
        CPZSpriteObject* bullet = c.hitGun ? Bullet(310, 310) : Bullet(110, 210);
        CEnemyPart* hit = e->HitTest(bullet, 20, true);
        EXPECT_EQ(hit, c.hitGun ? g : e->mainPart);
        EXPECT_EQ(e->mainPart->hp, c.mainHp);
        EXPECT_EQ(g->hp, c.gunHp);
        // Reads the part that was not struck, to show that the flash spreads over the enemy.
        EXPECT_EQ((c.hitGun ? e->mainPart : g)->flash, c.gunFlash);
    }
}

// A negative power heals a part; healed again and again its hit points stay
// at the amount limit instead of running past the int's range.
TEST_F(Enemies, NegativePowerHealsWithinTheAmountLimit) {
    int index = -1;
    AddType("T", {Part(kIniAmountLimit, true)}, &index);
    CEnemy* e = SpawnOn(index, 100, 200);
    CPZSpriteObject* bullet = Bullet(110, 210);
    // Takes 20 off first, so the healing has something to restore.
    EXPECT_EQ(e->HitTest(bullet, 20, true), e->mainPart);
    EXPECT_EQ(e->mainPart->hp, kIniAmountLimit - 20);
    for (int i = 0; i < 3; ++i) {
        // Without the limit the first of these would end at twice the limit less 20. The repeats
        // start from the limit itself.
        EXPECT_EQ(e->HitTest(bullet, -kIniAmountLimit, true), e->mainPart);
        EXPECT_EQ(e->mainPart->hp, kIniAmountLimit);
    }
    EXPECT_EQ(e->mainPart->state, PART_ALIVE);
}

TEST_F(Enemies, BountyMultipliesTheScore) {
    int index = -1;
    PartSpec main = Part(10, true);
    main.score = 40;
    AddType("T", {main}, &index);
    CEnemy* e = SpawnOn(index, 100, 200);
    // A bounty of 1 turns the score of 40 into 200, five times as much.
    e->bounty = 1;
    e->mainPart->Kill(false);
    // The second kill must add nothing: one score entry, and a level total of 200 rather than 400.
    e->mainPart->Kill(false);
    ASSERT_EQ(Scores().size(), 1u);
    EXPECT_EQ(Scores()[0].points, 200);
    EXPECT_EQ(g_LevelStats[0], 200);
}

TEST_F(Enemies, ExplodeChainsEndOnCycles) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> chains; // explode_part of parts 0, 1, 2
        int explosions;
    };
    // In the first case part 0 explodes, then part 1, which sets off part 2, and then part 0 sets
    // off part 2 again: four explosions from three parts. In the cycles a part still being killed
    // is not entered again, so each explodes once. The 7 in the last case is beyond the three
    // parts and is passed over like the -1.
    const Case cases[] = {
        {"acyclic, the gone part explodes again", {{1, 2}, {2}, {}}, 4},
        {"a part naming itself", {{0}, {}, {}}, 1},
        {"two parts naming each other", {{1}, {0}, {}}, 2},
        {"a ring of three", {{1}, {2}, {0}}, 3},
        {"negative numbers are passed over", {{-1, 7}, {}, {}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Explosions and scores are counted per case, so both records start afresh here.
        vtxtest::RecordTriggerRuns();
        g_ScoreNumbers->Clear(true);
        std::vector<PartSpec> specs;
        for (int n = 0; n < 3; ++n) {
            PartSpec s = Part(10, n == 0);
            s.explosion = n;
            s.score = 50;
            s.explodeParts = c.chains[n];
            specs.push_back(s);
        }
        int index = -1;
        AddType("T", specs, &index);
        CEnemy* e = SpawnOn(index, 100, 200);
        e->mainPart->Kill(false);
        EXPECT_EQ(static_cast<int>(enemytest::Explosions().size()), c.explosions);
        for (const auto& s : Scores())
            EXPECT_EQ(s.points, 50); // each part scores once
        EXPECT_EQ(e->mainPart->state, PART_GONE);
        // Must be back to 0 once the chain has unwound, also when the chain led back to this part.
        EXPECT_EQ(e->mainPart->killing, 0);
    }
}

// Runs two wrecks from the same type: one falls past the bottom of the screen, the other is
// stopped by a wide enemy below it.
TEST_F(Enemies, WrecksFallLeaveTheScreenOrAreCrushed) {
    int index = -1, floorIndex = -1;
    PartSpec main = Part(10, true);
    main.wreckFrom = 1;
    main.wreckTo = 1;
    AddType("WRECK", {main}, &index);
    AddType("FLOOR", {enemytest::Sized(Part(10000, true), 200, 20)}, &floorIndex);
    g_DefaultGravity = 200;
    Frame(0.05f);

    // Falls off the bottom of the screen with nothing below.
    CEnemy* e = SpawnOn(index, 100, 500);
    // Sets the state directly instead of shooting, and the next update turns the destroyed part
    // into a wreck. Its gravity is then twice the default, 2 * 200 = 400, and its frame the type's
    // wreckFrom.
    e->mainPart->state = PART_DESTROYED;
    Update();
    EXPECT_EQ(e->mainPart->state, PART_WRECK);
    EXPECT_EQ(e->mainPart->sprite->gravity, 400);
    EXPECT_EQ(e->mainPart->sprite->firstFrame, 1);
    float lastY = e->mainPart->sprite->y;
    int frames = 0;
    // The cap of 200 frames makes a wreck that stays forever fail the count below instead of
    // hanging the test.
    while (g_EnemyLists[0]->count > 0 && frames < 200) {
        Update();
        // Asked again after the update, because the enemy may just have been removed and e must
        // not be read then.
        if (g_EnemyLists[0]->count > 0) {
            EXPECT_GE(e->mainPart->sprite->y, lastY);
            // The lowest position allowed is the bottom at 600, plus one step of 800 * 0.05 = 40,
            // plus 1 of slack: 641.
            EXPECT_LE(e->mainPart->sprite->y, 600.0f + 800.0f * 0.05f + 1.0f);
            lastY = e->mainPart->sprite->y;
        }
        ++frames;
    }
    EXPECT_EQ(g_EnemyLists[0]->count, 0);
    EXPECT_GT(frames, 2); // it was on screen for a while before it went

    // Lands on an enemy that wrecks crush into: the wreck is crushed and explodes.
    CEnemy* floor = SpawnOn(floorIndex, 50, 560);
    floor->flags |= ENEMY_CRUSHABLE;
    CEnemy* w = SpawnOn(index, 100, 400);
    // Changes the shared type after spawning, so that the wreck's explosions can be told apart by
    // the number 9.
    w->mainPart->type->explosions[0] = 9;
    w->mainPart->state = PART_DESTROYED;
    vtxtest::RecordTriggerRuns();
    // Ends as soon as one of the two is gone; the checks below make sure that it is the wreck.
    for (int f = 0; f < 100 && g_EnemyLists[0]->count == 2; ++f)
        Update();
    EXPECT_EQ(g_EnemyLists[0]->count, 1);
    EXPECT_EQ(g_EnemyLists[0]->head, floor);
    EXPECT_LT(floor->mainPart->hp, 10000);
    EXPECT_EQ(floor->hitSide, 1); // the floor's hot spot is right of the wreck's
    int crushExplosions = 0;
    for (const auto& x : enemytest::Explosions())
        crushExplosions += x.index == 9;
    EXPECT_EQ(crushExplosions, 2); // once as it broke, once as it was crushed
}

TEST_F(Enemies, KeptWreckScrollsWithTheLevel) {
    int index = -1;
    PartSpec main = Part(10, true);
    main.wreckFrom = 0;
    main.wreckTo = 0;
    CEnemyType* t = AddType("T", {main}, &index);
    // With this mode the wreck stays with the level instead of falling.
    t->wreckMode = 1;
    CEnemy* e = SpawnOn(index, 50, 300);
    e->mainPart->state = PART_DESTROYED;
    Update();
    ASSERT_EQ(e->mainPart->state, PART_WRECK);
    g_LevelX = 30.0f;
    Update();
    // The level moved by 30, so the wreck goes from 50 to 50 - 30 = 20.
    EXPECT_FLOAT_EQ(e->mainPart->sprite->x, 20.0f);
    g_LevelX = 81.0f; // x = -31, still right of the hide offset -32
    Update();
    EXPECT_FLOAT_EQ(e->mainPart->sprite->x, -31.5f);
    // Now the wreck is left of the hide offset, and the enemy leaves the list.
    g_LevelX = 83.0f;
    Update();
    EXPECT_EQ(g_EnemyLists[0]->count, 0);
}

// Destroying an enemy twice must reward the hero once: one bounty item, one listed drop, one step
// of totals[3] and one boss medal.
TEST_F(Enemies, DestroyGivesDropsAndTheBossMedalOnce) {
    g_ShopItemTypes = new CPZArray<CShopItemType>();
    for (int i = 0; i < 3; ++i)
        g_ShopItemTypes->Add(new CShopItemType());
    CHero* hero = MakeHero(0, 0, 0);
    hero->devices[18] = new CShopItem();
    hero->devices[18]->count = 1;
    // Starts at 7 so that the first bounty gives 8, short of the medal, and the second gives 9.
    hero->totals[3] = 7;
    int index = -1;
    CEnemyType* t = AddType("BOSS", {Part(10, true), Part(10)}, &index);
    t->enemyClass = kEnemyClassBoss;
    t->bountyItem = 1;
    t->destroyItems = new CPZIList();
    t->destroyItems->Add(2);
    CEnemy* e = SpawnOn(index, 100, 200);
    e->Destroy(nullptr);
    e->Destroy(nullptr);
    ASSERT_NE(hero->items, nullptr);
    ASSERT_EQ(hero->items->count, 2);
    // The bounty item comes first in the hero's list and the type's own drop after it.
    EXPECT_EQ(hero->items->head->type, g_ShopItemTypes->items[1]);
    EXPECT_EQ(hero->items->head->state, ITEM_STATE_CARGO);
    EXPECT_EQ(hero->items->tail->type, g_ShopItemTypes->items[2]);
    EXPECT_EQ(hero->totals[3], 8);
    EXPECT_EQ(hero->level_medals[1], 1);
    EXPECT_EQ(hero->level_medals[2], 0);
    // Destroy takes the whole enemy, including a part that is not the main one.
    EXPECT_EQ(e->GetPart(1)->state, PART_GONE);

    // The ninth bounty item raises the bounty medal.
    CEnemy* second = SpawnOn(index, 100, 200);
    second->Destroy(nullptr);
    EXPECT_EQ(hero->totals[3], 9);
    EXPECT_EQ(hero->level_medals[2], 1);
    // The test made this device itself, so it deletes it and clears the slot, leaving the hero no
    // pointer to it.
    delete hero->devices[18];
    hero->devices[18] = nullptr;
    g_ShopItemTypes->DeleteAll();
    delete g_ShopItemTypes;
    g_ShopItemTypes = nullptr;
}

TEST_F(Enemies, ContactHurtsTheHeroAndTheRammedPart) {
    struct Case {
        const char* what;
        int bonus, oneHit;
        float startHull, heroHull;
        int saves;
        int partHp, partState;
    };
    // A ramming enemy costs the hero its hit power of 70, and the part loses the hero's ram power
    // of 250. With oneHit the part is destroyed while its 500 points stay untouched. The two bonus
    // cases take no 70 from the hull: the pickup lifts 1500 to the maximum of 2000, and the
    // checkpoint leaves it as it was.
    const Case cases[] = {
        {"an enemy rams", 0, 0, 2000.0f, 2000.0f - 70.0f, 0, 500 - 250, PART_ALIVE},
        {"a missile is destroyed at once", 0, 1, 2000.0f, 2000.0f - 70.0f, 0, 500, PART_DESTROYED},
        {"a hull pickup is applied and rammed", 3, 0, 1500.0f, 2000.0f, 0, 500 - 250, PART_ALIVE},
        {"a checkpoint saves", 9, 0, 2000.0f, 2000.0f, 1, 500 - 250, PART_ALIVE},
    };
    // The level's checkpoint save, recorded.
    struct Save {
        CHero* hero;
        int x, y;
    };
    // Static because the hook below is a lambda that captures nothing and still has to reach it.
    // It therefore lives on between cases and is cleared in each.
    static std::vector<Save> saved;
    const LevelFlowHooks savedFlow = g_LevelFlowHooks;
    g_LevelFlowHooks.saveCheckpoint = [](CHero* hero, int x, int y) {
        saved.push_back({hero, x, y});
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtxtest::EnemyServices().Reset();
        saved.clear();
        g_LevelX = 1000.0f;
        // Both heroes stand on the same spot with the same values, so only the slot order decides
        // which one is hit.
        CHero* hero = MakeHero(0, 90, 190);
        CHero* second = MakeHero(1, 90, 190);
        for (CHero* h : {hero, second}) {
            h->ram_power = 250;
            h->hull = c.startHull;
            h->max_hull = 2000;
        }
        int index = -1;
        CEnemyType* t = AddType("T", {Part(500, true)}, &index);
        t->bonus = c.bonus;
        t->oneHit = c.oneHit;
        CEnemy* e = SpawnOn(index, 100, 200);
        e->mainPart->hitPower = 70;
        e->mainPart->CheckCollisions();
        EXPECT_FLOAT_EQ(hero->hull, c.heroHull);
        EXPECT_FLOAT_EQ(second->hull, c.startHull); // the first slot took the contact
        ASSERT_EQ(static_cast<int>(saved.size()), c.saves);
        if (c.saves) {
            // The first hero saves at the part's level position.
            EXPECT_EQ(saved[0].hero, hero);
            EXPECT_EQ(saved[0].x, 300);
            EXPECT_EQ(saved[0].y, 200);
        }
        EXPECT_EQ(e->mainPart->hp, c.partHp);
        EXPECT_EQ(e->mainPart->state, c.partState);
        EXPECT_FLOAT_EQ(e->ramTimer, 0.2f);
        // The cool-down keeps a second contact off.
        hero->hull = 2000.0f;
        // The one-hit case left the part destroyed. Alive again, only the running ramTimer can be
        // what prevents the second contact.
        e->mainPart->state = PART_ALIVE;
        e->mainPart->CheckCollisions();
        EXPECT_FLOAT_EQ(hero->hull, 2000.0f);
    }
    // The hooks are global, so the saved set goes back in for the tests that follow.
    g_LevelFlowHooks = savedFlow;
}

// A flagged missile damages another enemy of the same list by its hit power, 1000 - 100 = 900, and
// sets off the target's shot-kind command. CheckCollisions answers 0 while the missile survives
// and 1 when the contact destroys it.
TEST_F(Enemies, MissilesHitOtherEnemiesAndRaiseTheirShotKind) {
    int targetIndex = -1, missileIndex = -1;
    AddType("TARGET", {Part(1000, true)}, &targetIndex);
    CEnemyType* m = AddType("MISSILE", {Part(1000, true)}, &missileIndex);
    m->kind = 6;
    CEnemy* target = SpawnOn(targetIndex, 100, 200);
    CBehavior* b = AddBehavior("B");
    Cmd(b, BEH_EV_ON_SHOT_KIND, 0, BEH_CMD_PLUS_GLOBAL, {0, 1});
    target->SetBehavior(b);
    CEnemy* missile = SpawnOn(missileIndex, 110, 210);
    missile->flags |= ENEMY_MISSILE;
    missile->mainPart->hitPower = 100;
    EXPECT_EQ(missile->mainPart->CheckCollisions(), 0);
    EXPECT_EQ(target->mainPart->hp, 900);
    EXPECT_EQ(missile->mainPart->hitCount, 1);
    EXPECT_FLOAT_EQ(missile->mainPart->contactTimer, 0.2f);
    EXPECT_EQ(Ran(), 1);
    // An untouchable target is passed over.
    missile->mainPart->contactTimer = 0.0f;
    // The cool-down was set to 0 just before, so that the flag alone is the reason for the
    // unchanged 900.
    target->flags |= ENEMY_UNTOUCHABLE;
    missile->mainPart->CheckCollisions();
    EXPECT_EQ(target->mainPart->hp, 900);
    // A one-hit missile is destroyed by its first contact.
    target->flags &= ~ENEMY_UNTOUCHABLE;
    // The timer needs no new reset, since passing over the untouchable target started no
    // cool-down.
    m->oneHit = 1;
    EXPECT_EQ(missile->mainPart->CheckCollisions(), 1);
    EXPECT_EQ(missile->mainPart->state, PART_DESTROYED);
}

TEST_F(Enemies, RotateTowardTurnsTheShortWayAndStopsOnTarget) {
    const float pi = 3.1415927f;
    struct Case {
        float from, target, rate;
        float expected;
        float maxAngle = 999.0f;
    };
    // From 0.2 to 2 pi - 0.2 the short way is 0.4 down through zero, not almost a full turn up, so
    // one step of 0.1 gives 0.1. From -0.25 a step would reach -0.15, past the target's equal at
    // -0.2, so it stops there. The 7.0 first becomes 7 - 2 pi = 0.7168 and then grows by 0.1.
    const Case cases[] = {
        {0.0f, 1.0f, 0.5f, 0.5f},                   // grows toward it
        {1.0f, 0.0f, 0.5f, 0.5f},                   // shrinks toward it
        {0.9f, 1.0f, 0.5f, 1.0f},                   // stops on it
        {0.2f, 2 * pi - 0.2f, 0.1f, 0.1f},          // through the wrap, shrinking
        {2 * pi - 0.2f, 0.2f, 0.1f, 2 * pi - 0.1f}, // through the wrap, growing
        {-0.5f, 2 * pi - 0.2f, 0.1f, -0.4f},        // a negative angle grows toward it
        {-0.25f, 2 * pi - 0.2f, 0.1f, -0.2f},       // and stops on target - 2 pi
        {7.0f, 1.0f, 0.1f, 0.8168f},                // brought into one turn first
        {0.0f, 1.0f, 5.0f, 0.8f, 0.8f},             // clamped by the part's maximum
    };
    int index = -1;
    AddType("T", {Part(10, true)}, &index);
    CEnemy* e = SpawnOn(index, 100, 100);
    CEnemyPart* p = e->mainPart;
    // With a frame time of 1 the rate is exactly the turn made by one call.
    Frame(1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.target);
        // The maximum belongs to the type, so every case sets it again; the default of 999 is far
        // out of reach.
        p->type->rotationMax = c.maxAngle;
        p->sprite->angle = c.from;
        p->rotationRate = c.rate;
        p->RotateToward(c.target);
        EXPECT_NEAR(p->sprite->angle, c.expected, 1e-4);
    }
}

TEST_F(Enemies, PartsHangOnTheirParentTurnedWithIt) {
    int index = -1;
    PartSpec gun = Part(10);
    gun.offsetX = 20;
    gun.offsetY = 0;
    AddType("T", {Part(10, true), gun}, &index);
    CEnemy* e = SpawnOn(index, 100, 100);
    CEnemyPart* g = e->GetPart(1);
    struct Case {
        float angle;
        float x, y;
    };
    const float pi = 3.1415927f;
    // The offset of 20 turns with the parent: x = 100 + 20 cos(angle), y = 100 - 20 sin(angle).
    // Since y grows downward, a quarter turn puts the gun above its parent, at y = 80.
    const Case cases[] = {{0.0f, 120, 100}, {pi / 2, 100, 80}, {pi, 80, 100}};
    for (const Case& c : cases) {
        e->mainPart->sprite->angle = c.angle;
        // Called directly, so the result depends only on the parent's angle and position and not
        // on an update pass.
        g->AttachToParent(e->mainPart);
        EXPECT_FLOAT_EQ(g->sprite->x, c.x) << c.angle;
        EXPECT_FLOAT_EQ(g->sprite->y, c.y) << c.angle;
    }
}

} // namespace
