// Shots against live enemies: the side flags, hit power with quad damage,
// penetration through killed parts, the shot-kind event and the remote-
// control counter shots.
#include <gtest/gtest.h>

#include "engine/ini_file.h"
#include "game/actors/hero.h"
#include "game/actors/shot.h"
#include "tests/game/actors/enemy_fixture.h"

using enemytest::Part;
using enemytest::Ran;

namespace {

// Fires one shot at a live enemy or hero, runs a single shot update and checks what it did to both
// sides. SetUp adds empty shot lists and one shot type to the enemy world, and the tests change
// that type before firing. Target builds the enemy and ShootAt fires and updates the shot; the
// results are then read from hit points or hull, the shot's state, the behaviour marks in Ran and
// the recorded explosions. These tables are global, so each case removes its shots and its target
// before the next one starts.
class ShotHits : public enemytest::World {
protected:
    void SetUp() override {
        World::SetUp();
        for (auto*& list : g_ShotLists)
            list = new CPZList<CShot>();
        g_ShotTypes = new CPZArray<CShotType>();
        type = new CShotType();
        type->sprite = MakeSheet(8, 8, 1);
        // Exploded looks for this index, and the behaviour in Target waits for the kind set below.
        // Changing either number here means changing it there.
        type->explosion = 2;
        type->kind = 7;
        g_ShotTypes->Add(type);
    }
    void TearDown() override {
        for (auto*& list : g_ShotLists) {
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        g_ShotTypes->DeleteAll();
        delete g_ShotTypes;
        g_ShotTypes = nullptr;
        World::TearDown();
    }
    // An enemy of one 32 x 32 part at (200, 200) whose behaviour marks the
    // shot-kind event of kind 7 with bit 1 and the remote-control event with bit 2.
    CEnemy* Target(int hp, int flags) {
        // Filled in by AddType instead of assumed to be 0, since the remote-control test leaves
        // the types of earlier cases in the table.
        int index = -1;
        AddType("T", {Part(hp, true)}, &index);
        CEnemy* e = Spawn(index, 200, 200);
        CBehavior* b = AddBehavior("B");
        Mark(b, BEH_EV_ON_SHOT_KIND, 7, 1);
        Mark(b, BEH_EV_ON_REMCON, 0, 2);
        e->SetBehavior(b);
        e->flags = flags;
        return e;
    }
    // A shot at the enemy's centre; one shot update.
    CShot* ShootAt(bool heroSide, int power) {
        // A 32 x 32 target at 200 has its centre at 200 + 16 = 216. The hero test places its
        // sprite the same way, so this helper serves both.
        CShot* s = FireShot(1, 0, 216, 216, 0, 0, 1, 1);
        // The fields are set between firing and the update, because the update is what tests for
        // hits and applies the power.
        s->hits_enemies = heroSide ? 1 : 0;
        s->power = power;
        s->gravity = 0;
        s->collision_mode = 0;
        s->Update();
        return s;
    }
    bool Exploded() const {
        for (const auto& b : enemytest::Explosions())
            if (b.index == 2)
                return true;
        return false;
    }
    CShotType* type = nullptr;
};

TEST_F(ShotHits, SidesPowerPenetrationAndEvents) {
    struct Case {
        const char* name;
        int flags;
        bool heroSide;
        int power;
        // Goes into the hero's quad_damage_time. Any time left counts as four times the power: 10
        // becomes 40 and 100 hit points drop to 60. The 3 is not a factor.
        float quad;
        // With 2 the shot flies on after killing a part but ends at one that survives; with 1 it
        // ends either way. Hit points are not cut off at 0: 20 - 50 leaves -30.
        int penetration;
        int hp;
        bool hit;
        bool exploded;
        int hpAfter;
    } cases[] = {
        {"hero shot on a player-shot target", ENEMY_PLAYER_SHOTS, true, 10, 0, 0, 100, true, true,
         90},
        {"hero shot passes an enemy-shot target", ENEMY_ENEMY_SHOTS, true, 10, 0, 0, 100, false,
         false, 100},
        {"enemy shot on an enemy-shot target", ENEMY_ENEMY_SHOTS, false, 10, 0, 0, 100, true, true,
         90},
        {"enemy shot passes a player-shot target", ENEMY_PLAYER_SHOTS, false, 10, 0, 0, 100, false,
         false, 100},
        {"quad damage of the hero side", ENEMY_PLAYER_SHOTS, true, 10, 3, 0, 100, true, true, 60},
        // Four times the largest power is limited instead of wrapping.
        {"quad damage of the largest power", ENEMY_PLAYER_SHOTS, true, 2147483647, 3, 0, 100, true,
         true, 100 - kIniAmountLimit},
        {"quad damage leaves enemy shots alone", ENEMY_ENEMY_SHOTS, false, 10, 3, 0, 100, true,
         true, 90},
        {"penetration 2 goes through a killed part", ENEMY_PLAYER_SHOTS, true, 50, 0, 2, 20, true,
         false, -30},
        {"penetration 2 stops at a surviving part", ENEMY_PLAYER_SHOTS, true, 5, 0, 2, 20, true,
         true, 15},
        {"penetration 1 stops at a killed part", ENEMY_PLAYER_SHOTS, true, 50, 0, 1, 20, true, true,
         -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetShared();
        CHero* hero = new CHero();
        hero->quad_damage_time = c.quad;
        g_Heroes[0] = hero;
        // The type is shared by the cases, so the value has to be set again before each shot.
        type->penetration = c.penetration;
        CEnemy* e = Target(c.hp, c.flags);
        CShot* s = ShootAt(c.heroSide, c.power);
        EXPECT_EQ(e->mainPart->hp, c.hpAfter);
        EXPECT_EQ(Ran() & 1, c.hit ? 1 : 0); // the shot-kind event with the type's kind
        EXPECT_EQ(Exploded(), c.exploded);
        // State 0 marks a shot that is finished. It goes together with the explosion, so a shot
        // that penetrates hits without either.
        EXPECT_EQ(s->state == 0, c.exploded);
        g_ShotLists[1]->Clear(true);
        // Frees the enemy tables as a whole, so the lists, types and behaviours are made anew
        // below for the next case and for TearDown.
        FreeEnemyData();
        for (auto*& list : g_EnemyLists)
            list = new CPZList<CEnemy>();
        g_EnemyTypes = new CPZArray<CEnemyType>();
        g_Behaviors = new CPZArray<CBehavior>();
        delete hero;
        g_Heroes[0] = nullptr;
    }
}

TEST_F(ShotHits, RemoteControlCounterShots) {
    type->kind = kShotKindRemcon;
    // Each hit takes 1 off the count, and the event runs only when it reaches 0: 2 becomes 1
    // without it, 1 becomes 0 with it. At 0 or below the shot passes and the count stays, as with
    // -666.
    struct Case {
        float count;
        bool hit;
        float countAfter;
        bool event;
    } cases[] = {{0.0f, false, 0.0f, false},
                 {-666.0f, false, -666.0f, false},
                 {2.0f, true, 1.0f, false},
                 {1.0f, true, 0.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ResetShared();
        CEnemy* e = Target(100, ENEMY_PLAYER_SHOTS);
        e->remconCount = c.count;
        CShot* s = ShootAt(true, 10);
        EXPECT_FLOAT_EQ(e->remconCount, c.countAfter);
        EXPECT_EQ(e->mainPart->hp, 100); // counter shots do no damage
        EXPECT_EQ(s->state == 0, c.hit);
        EXPECT_EQ(Exploded(), c.hit);
        EXPECT_EQ((Ran() & 2) != 0, c.event);
        EXPECT_EQ(Ran() & 1, 0);
        g_ShotLists[1]->Clear(true);
        // An inactive enemy is dropped by the list update, so the next shot at the same place
        // meets only its own target.
        e->active = 0;
        UpdateEnemyList(g_EnemyLists[0]);
    }
}

TEST_F(ShotHits, EnemyShotsHitHeroesInNormalFlight) {
    struct Case {
        const char* name;
        bool heroSide;
        int state;
        bool hit;
    } cases[] = {
        {"enemy shot", false, 0, true},
        {"hero shot passes its own side", true, 0, false},
        {"hero not in normal flight", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetShared();
        CHero* hero = new CHero();
        hero->SetSprite(MakeSheet(32, 32, 1), false);
        hero->x = 200;
        hero->y = 200;
        hero->state = c.state;
        hero->hull = 100.0f;
        hero->max_hull = 100;
        // No protection time is left, so a missing hit can only come from the shot's side or the
        // hero's state.
        hero->invulnerable_time = 0.0f;
        g_Heroes[1] = hero; // the second slot counts as well
        CShot* s = ShootAt(c.heroSide, 30);
        EXPECT_EQ(hero->hull < 100.0f, c.hit);
        EXPECT_EQ(s->state == 0, c.hit);
        EXPECT_EQ(Exploded(), c.hit);
        g_ShotLists[1]->Clear(true);
        // The slot is emptied before the hero is deleted, so the global table does not keep a
        // pointer to it.
        g_Heroes[1] = nullptr;
        delete hero;
    }
}

} // namespace
