// The broad phase of the hits against enemies: seeded random scenes of
// enemies of one to three parts (moving, standing, wrecked, missiles, on
// every list) and shots of both sides, flown for some frames in the game
// frame's order, once with the walk over every enemy and once with the grid.
// Both must find the same hits in the same order and leave the same world.
#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "game/actors/enemy_index.h"
#include "tests/game/actors/enemy_fixture.h"

using enemytest::NodeSpec;
using enemytest::Part;
using enemytest::PartSpec;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct Hit {
    // Part slot 1 of enemy 3 is 4001. Shots stay below 1000, which is how the first test tells the
    // two apart.
    int object; // shot number, or 1000 * (enemy number + 1) + part slot
    int enemy;
    int part;
    bool operator==(const Hit& o) const {
        return object == o.object && enemy == o.enemy && part == o.part;
    }
};

// What one run leaves behind. All of it must match between the walk and the grid except pairs, the
// number of tests made, which should be lower with the grid.
struct Outcome {
    std::vector<Hit> hits;
    std::vector<std::tuple<int, int, int>> parts; // enemy, hp, state of each part
    std::vector<int> shotsLeft[kShotListCount];
    std::vector<int> enemiesLeft[kEnemyListCount];
    int globals = 0;
    uint64_t pairs = 0;
};

// Numbers of the scene's objects, for the observer.
std::map<const void*, int> g_objectNumbers;
// The two runs of a scene create different objects, so pointers cannot be compared between them.
// Numbers given in the order of creation can.
std::map<const CEnemy*, int> g_enemyNumbers;
// Points to a local of Run and is set only while the lists are updated.
Outcome* g_outcome = nullptr;

// Called for each hit in the order found. It turns the three pointers into numbers and appends
// them to the current outcome. An object that was never numbered is recorded as -1.
void Observe(const CPZSpriteObject* object, const CEnemy* enemy, const CEnemyPart* part) {
    Hit h{-1, -1, -1};
    auto o = g_objectNumbers.find(object);
    h.object = o == g_objectNumbers.end() ? -1 : o->second;
    auto e = g_enemyNumbers.find(enemy);
    h.enemy = e == g_enemyNumbers.end() ? -1 : e->second;
    for (int i = 0; enemy->parts && i < enemy->parts->count; ++i)
        if (enemy->parts->items[i] == part)
            h.part = i;
    g_outcome->hits.push_back(h);
}

// Builds a random scene from a seed, flies it, and records the result. Run does this from an empty
// world to an empty world, so one test can call it many times.
class EnemyIndexScene : public enemytest::World {
protected:
    void TearDown() override {
        // The index is a global that outlives the test, so the switch and the observer go back to
        // their usual state for whatever runs next.
        g_EnemyIndex.enabled = true;
        g_EnemyIndex.hitObserver = nullptr;
        FreeShots();
        World::TearDown();
    }

    // Leaves null pointers behind, so the second call, from TearDown after a Run, finds nothing to
    // free. Tests that never fire a shot pass through it as well.
    void FreeShots() {
        for (auto*& list : g_ShotLists) {
            if (list)
                list->Clear(true);
            delete list;
            list = nullptr;
        }
        if (g_ShotTypes) {
            g_ShotTypes->DeleteAll();
            delete g_ShotTypes;
            g_ShotTypes = nullptr;
        }
    }

    // Both ends are included: Rand(0, 3) is rand() % 4 and can give 0, 1, 2 or 3. It needs lo <=
    // hi.
    static int Rand(int lo, int hi) { return lo + rand() % (hi - lo + 1); }

    void BuildScene(unsigned seed, int enemies, int shots) {
        // Every choice below is drawn from this seed, so the same seed gives the walk and the grid
        // the same scene. Adding or removing a draw changes all that follow it.
        srand(seed);
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_DefaultGravity = 200;
        int single = -1, pair = -1, wide = -1, trio = -1;
        PartSpec wreckable = Part(40, true);
        // Frame 1, the last of the two frames, serves as the wreck, so this type can leave one.
        wreckable.wreckFrom = wreckable.wreckTo = 1;
        AddType("SINGLE", {wreckable}, &single);
        PartSpec child = Part(30);
        child.parent = 0;
        child.offsetX = 24;
        child.offsetY = 10;
        AddType("PAIR", {Part(60, true), enemytest::Sized(child, 16, 16)}, &pair);
        AddType("WIDE", {enemytest::Sized(Part(400, true), 220, 30)}, &wide);
        // b is copied before the offsets are set, so both parts are 8 by 8 with 20 hp and differ
        // only in where they sit on the main part.
        PartSpec a = enemytest::Sized(Part(20), 8, 8), b = a;
        a.parent = b.parent = 0;
        a.offsetX = -12;
        b.offsetY = 30;
        AddType("TRIO", {Part(80, true), a, b}, &trio);
        const int types[] = {single, pair, wide, trio};
        CBehavior* marks = AddBehavior("MARKS");
        // These commands add to script global 0. Run stores it as globals, so a difference in the
        // events run shows even where the hits look alike.
        Mark(marks, BEH_EV_ON_SHOT_KIND, 0, 1);
        Mark(marks, BEH_EV_ON_SHOT_KIND, 3, 2);
        const int flagBits[] = {ENEMY_PLAYER_SHOTS, ENEMY_ENEMY_SHOTS, ENEMY_HERO_CONTACT,
                                ENEMY_MISSILE,      ENEMY_CRUSHABLE,   ENEMY_UNTOUCHABLE};
        for (int i = 0; i < enemies; ++i) {
            const int list = Rand(0, kEnemyListCount - 1);
            // The range reaches 60 pixels beyond the 800 by 600 screen on every side, so enemies
            // at and over the edge are part of the scene.
            CEnemy* e = Spawn(types[Rand(0, 3)], static_cast<float>(Rand(-60, 860)),
                              static_cast<float>(Rand(-60, 660)), list);
            ASSERT_NE(e, nullptr);
            g_enemyNumbers[e] = i;
            // Contacts are reported with the part's sprite as the object, so the sprites get
            // numbers and not just the enemies.
            for (int p = 0; e->parts && p < e->parts->count; ++p)
                if (e->parts->items[p] && e->parts->items[p]->sprite)
                    g_objectNumbers[e->parts->items[p]->sprite] = 1000 * (i + 1) + p;
            e->SetPath(AddPath(
                "P", {NodeSpec{NODE_RELATIVE, Rand(-2000, 2000), Rand(-2000, 2000), 1000.0f}}));
            // About half of the enemies stand still, and the others move at 20 to 400.
            e->SetSpeed(static_cast<float>(Rand(0, 1) ? 0 : Rand(20, 400)), -1.0f);
            int flags = 0;
            // Each flag is set with a chance of one in three, independently of the others.
            for (int bit : flagBits)
                if (Rand(0, 2) == 0)
                    flags |= bit;
            e->flags = flags;
            // The kind belongs to the type, which many enemies share, so the last enemy drawn of a
            // type decides it for all of them.
            e->type->kind = Rand(0, 3);
            if (e->mainPart)
                e->mainPart->hitPower = Rand(5, 60);
            if (Rand(0, 3) == 0)
                e->SetBehavior(marks);
            if (Rand(0, 7) == 0 && e->mainPart)
                e->mainPart->state = PART_DESTROYED; // a wreck, where the type has one
        }
        for (auto*& list : g_ShotLists)
            list = new CPZList<CShot>();
        g_ShotTypes = new CPZArray<CShotType>();
        for (int k = 0; k < 3; ++k) {
            CShotType* t = new CShotType();
            t->sprite = k == 0   ? MakeSheet(8, 8, 1)
                        : k == 1 ? MakeSheet(24, 4, 1)
                                 : MakeSheet(6, 6, 1);
            t->kind = k;
            // The third shot type gets a penetration of 2, the others 0, so the scenes mix shots
            // with and without it.
            t->penetration = k == 2 ? 2 : 0;
            t->colli_type = 3;
            g_ShotTypes->Add(t);
        }
        for (int i = 0; i < shots; ++i) {
            CShot* s =
                FireShot(Rand(0, 1), Rand(0, 2), static_cast<float>(Rand(0, 800)),
                         static_cast<float>(Rand(0, 600)), static_cast<float>(Rand(-500, 500)),
                         static_cast<float>(Rand(-300, 300)), 1.0f, 1.0f);
            ASSERT_NE(s, nullptr);
            // Drawn anew for each shot, whichever list it was fired into, so both shot lists hold
            // shots of either setting.
            s->hits_enemies = Rand(0, 1);
            s->power = Rand(1, 50);
            s->collision_mode = 0;
            s->gravity = 0;
            g_objectNumbers[s] = i;
        }
    }

    // The lists in the in-game frame's order, frames times.
    static void Fly(int frames) {
        // At 0.02 s a frame, a shot at the top sideways speed of 500 moves 10 pixels per frame.
        Frame(0.02f);
        for (int f = 0; f < frames; ++f) {
            // Hits are found during these updates and change hp and state for the ones after, so
            // another order would give other hits.
            UpdateEnemyList(g_EnemyLists[2]);
            UpdateShots(g_ShotLists[0]);
            UpdateEnemyList(g_EnemyLists[1]);
            UpdateEnemyList(g_EnemyLists[0]);
            UpdateShots(g_ShotLists[1]);
        }
    }

    Outcome Run(unsigned seed, bool grid, int enemies, int shots, int frames) {
        Outcome out;
        // Addresses of freed objects may be used again, and an old entry would then give a new
        // object the wrong number.
        g_objectNumbers.clear();
        g_enemyNumbers.clear();
        BuildScene(seed, enemies, shots);
        g_outcome = &out;
        g_EnemyIndex.enabled = grid;
        // Set after the scene is built and removed before anything is freed, so the record holds
        // the hits of the flight alone.
        g_EnemyIndex.hitObserver = Observe;
        g_EnemyIndex.stats = EnemyHitStats();
        Fly(frames);
        g_EnemyIndex.hitObserver = nullptr;
        g_outcome = nullptr;
        out.pairs = g_EnemyIndex.stats.pairsTested;
        for (int l = 0; l < kEnemyListCount; ++l) {
            for (CEnemy* e = g_EnemyLists[l]->head; e; e = e->next) {
                const int n = g_enemyNumbers[e];
                out.enemiesLeft[l].push_back(n);
                for (int p = 0; e->parts && p < e->parts->count; ++p)
                    if (const CEnemyPart* part = e->parts->items[p])
                        out.parts.emplace_back(n, part->hp, part->state);
            }
        }
        for (int l = 0; l < kShotListCount; ++l)
            for (CShot* s = g_ShotLists[l]->head; s; s = s->next)
                out.shotsLeft[l].push_back(g_objectNumbers[s]);
        // Must be read before ResetShared below sets the global back to 0.
        out.globals = enemytest::Ran();
        // A fresh world for the next run.
        FreeShots();
        // SetUp runs once per test but Run many times, so the world is emptied here. This call
        // takes the enemy lists, types and behaviours with it, and they are made again below. The
        // paths table stays and is just emptied, and the sheets wait for TearDown.
        FreeEnemyData();
        g_Paths->DeleteAll();
        for (auto*& list : g_EnemyLists)
            list = new CPZList<CEnemy>();
        g_EnemyTypes = new CPZArray<CEnemyType>();
        g_Behaviors = new CPZArray<CBehavior>();
        ResetShared();
        return out;
    }
};

TEST_F(EnemyIndexScene, GridFindsTheSameHitsInTheSameOrderAsThePairwiseWalk) {
    struct Case {
        unsigned seed;
        int enemies, shots, frames;
    } cases[] = {{1, 12, 30, 8},   {2, 60, 120, 6}, {3, 150, 300, 5},
                 {4, 40, 400, 10}, {5, 300, 60, 4}, {6, 90, 90, 12}};
    // Counted over all seeds, so a single scene may lack one sort of hit.
    int shotHits = 0, enemyHits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const Outcome walk = Run(c.seed, false, c.enemies, c.shots, c.frames);
        const Outcome grid = Run(c.seed, true, c.enemies, c.shots, c.frames);
        // Two empty lists would be equal, and the comparison would pass without testing anything.
        ASSERT_FALSE(walk.hits.empty()) << "a scene without a hit shows nothing";
        // Stops the test on a difference, because the loop below reads grid.hits with the walk's
        // indexes.
        ASSERT_EQ(grid.hits.size(), walk.hits.size());
        for (size_t i = 0; i < walk.hits.size(); ++i)
            ASSERT_EQ(grid.hits[i], walk.hits[i])
                << "hit " << i << ": object " << walk.hits[i].object << " on enemy "
                << walk.hits[i].enemy << " part " << walk.hits[i].part << ", the grid: object "
                << grid.hits[i].object << " on " << grid.hits[i].enemy << " part "
                << grid.hits[i].part;
        EXPECT_EQ(grid.parts, walk.parts);
        for (int l = 0; l < kShotListCount; ++l)
            EXPECT_EQ(grid.shotsLeft[l], walk.shotsLeft[l]) << "shot list " << l;
        for (int l = 0; l < kEnemyListCount; ++l)
            EXPECT_EQ(grid.enemiesLeft[l], walk.enemiesLeft[l]) << "enemy list " << l;
        EXPECT_EQ(grid.globals, walk.globals);
        for (const Hit& h : walk.hits) {
            shotHits += h.object < 1000;
            enemyHits += h.object >= 1000;
        }
        // The scenes with 12 and 40 enemies are left out. From 60 on, the grid must test fewer
        // than half of the walk's pairs.
        if (c.enemies >= 60) {
            EXPECT_LT(grid.pairs * 2, walk.pairs) << "the grid tested about as many pairs";
        }
    }
    // Missiles and wrecks hit, not only shots.
    EXPECT_GT(shotHits, 100);
    EXPECT_GT(enemyHits, 10);
}

// Objects far outside the play field or with coordinates that are not
// numbers still meet the enemies the walk finds.
TEST_F(EnemyIndexScene, BoxesOutsideTheFieldAndNonFiniteOnesMissNothing) {
    int index = -1;
    AddType("T", {Part(100, true)}, &index);
    struct Case {
        float ex, ey; // enemy
        float sx, sy; // probe
        bool hit;
    } cases[] = {
        {-500, -400, -490, -390, true},   {5000, 3000, 5010, 3010, true},
        {5000, 3000, 5000, -3000, false}, {100, 100, 110, 110, true},
        {100, 100, 400, 400, false},
    };
    CPZSpriteObject probe(MakeSheet(8, 8, 1));
    for (const Case& c : cases) {
        for (bool grid : {false, true}) {
            SCOPED_TRACE(std::to_string(c.ex) + "," + std::to_string(c.ey) + " grid " +
                         std::to_string(grid));
            CEnemy* e = Spawn(index, c.ex, c.ey);
            g_EnemyIndex.enabled = grid;
            // Makes the grid read the enemies afresh, so nothing kept from the pass before is
            // used.
            g_EnemyIndex.Invalidate();
            probe.x = c.sx;
            probe.y = c.sy;
            int visits = 0;
            g_EnemyIndex.ForEach(&probe, [&](CEnemy* seen) {
                // The walk hands over enemies that are nowhere near the probe, so a visit counts
                // only if the hit test agrees.
                visits += seen == e && seen->HitTest(&probe, 0, true) ? 1 : 0;
                // False lets the walk go on to the next enemy.
                return false;
            });
            EXPECT_EQ(visits, c.hit ? 1 : 0);
            g_EnemyLists[0]->Clear(true);
        }
    }
    // Rectangles at no number or reaching to infinity cannot be placed in a
    // cell: they meet every box and the rectangles decide, as Collide does.
    struct Odd {
        const char* what;
        // At y 104 the probe covers 104..112, inside the enemy's 84..116, so with endless x it
        // hits. At y 400 it covers 400..408 and misses.
        float probeX, probeY, probeScaleX; // the probe's rectangle: -4..4 x 0..8
        float enemyY, enemyScaleY;         // the enemy stands at x 100
        int hits;
    } odd[] = {
        {"probe at no number", std::nanf(""), 104, 1, 100, 1, 0},
        {"probe endless in x, in the enemy's rows", 5000, 104, kInf, 100, 1, 1},
        {"probe endless in x, below the enemy", 5000, 400, kInf, 100, 1, 0},
        {"enemy at infinity", 104, 104, 1, kInf, 1, 0},
        {"enemy endless in y", 104, -7000, 1, 100, kInf, 1},
        {"enemy endless in y, probe beside it", 400, -7000, 1, 100, kInf, 0},
    };
    for (const Odd& c : odd) {
        SCOPED_TRACE(c.what);
        // Indexed by the bool: 0 is the walk, 1 the grid.
        int found[2] = {0, 0}, visits[2] = {0, 0};
        for (bool grid : {false, true}) {
            CEnemy* e = Spawn(index, 100, 100);
            CPZSpriteObject* part = e->mainPart->sprite;
            // Neither y edge is 0, because 0 times an infinite scale is not a number. With -16 and
            // 16 the scaled rectangle runs from minus to plus infinity. The probe's x edges of -4
            // and 4 do the same for scaleX.
            part->collRects[0] = {0, -16, 32, 16}; // reaches above and below its y
            part->y = c.enemyY;
            part->scaleY = c.enemyScaleY;
            probe.collRects[0] = {-4, 0, 4, 8};
            probe.collCount = 1;
            probe.x = c.probeX;
            probe.y = c.probeY;
            probe.scaleX = c.probeScaleX;
            // The switch and Invalidate come after the part's fields were written directly, so the
            // grid sees the rectangle as it now stands.
            g_EnemyIndex.enabled = grid;
            g_EnemyIndex.Invalidate();
            g_EnemyIndex.ForEach(&probe, [&](CEnemy* v) {
                ++visits[grid];
                found[grid] += v == e && v->HitTest(&probe, 0, true) ? 1 : 0;
                return false;
            });
            g_EnemyLists[0]->Clear(true);
        }
        EXPECT_EQ(found[0], c.hits) << "the walk";
        EXPECT_EQ(found[1], c.hits) << "the grid";
        EXPECT_EQ(visits[1], c.hits) << "the grid visits only enemies hit";
    }
}

// The grid reads an enemy only when one of its parts' rectangles overlaps the
// object: a probe inside the box of two parts but on neither, or on a part
// that is no longer alive, visits nothing; one on any alive part visits it.
TEST_F(EnemyIndexScene, OnlyEnemiesWithAPartUnderTheObjectAreVisited) {
    int index = -1;
    AddType("T", {Part(100, true), Part(50)}, &index);
    CPZSpriteObject probe(MakeSheet(8, 8, 1));
    struct Case {
        const char* what;
        // The parts cover 100..132 and 200..232 on both axes. A probe at 150 lies within the box
        // around the two, but on neither.
        float x, y;
        bool secondDestroyed;
        bool visited;
    } cases[] = {
        {"between the parts", 150, 150, false, false},
        {"on the first part", 110, 110, false, true},
        {"on the second part", 210, 210, false, true},
        {"on the second, destroyed", 210, 210, true, false},
        {"beside both", 400, 400, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool grid : {false, true}) {
            CEnemy* e = Spawn(index, 100, 100);
            ASSERT_EQ(e->parts->count, 2);
            CPZSpriteObject* second = e->parts->items[1]->sprite;
            // The parts are placed on a diagonal by hand, which leaves a gap between them inside
            // their common box.
            e->mainPart->sprite->x = e->mainPart->sprite->y = 100;
            second->x = second->y = 200;
            if (c.secondDestroyed)
                e->parts->items[1]->state = PART_DESTROYED;
            probe.x = c.x;
            probe.y = c.y;
            g_EnemyIndex.enabled = grid;
            g_EnemyIndex.Invalidate();
            int visits = 0, hits = 0;
            g_EnemyIndex.ForEach(&probe, [&](CEnemy* v) {
                ++visits;
                hits += v->HitTest(&probe, 0, true) ? 1 : 0;
                return false;
            });
            // The hits must agree in both modes. The number of visits is checked for the grid
            // alone, since the walk also visits enemies the probe does not touch.
            EXPECT_EQ(hits, c.visited ? 1 : 0) << (grid ? "grid" : "walk");
            if (grid) {
                EXPECT_EQ(visits, c.visited ? 1 : 0);
            }
            g_EnemyLists[0]->Clear(true);
        }
    }
}

// Enemies spawned or placed by a visit are visited as the walk over the lists
// would reach them: those added after the current one, not those put in
// front, and one moved onto the object from afar.
TEST_F(EnemyIndexScene, EnemiesAddedDuringAWalkAreVisitedWhereTheWalkWouldReachThem) {
    int index = -1;
    AddType("T", {Part(100, true)}, &index);
    CPZSpriteObject probe(MakeSheet(8, 8, 1));
    probe.x = probe.y = 104;
    for (bool spawn : {false, true}) {
        for (bool grid : {false, true}) {
            SCOPED_TRACE(std::string(grid ? "grid" : "walk") + (spawn ? ", spawning" : ""));
            g_EnemyIndex.enabled = grid;
            g_EnemyIndex.Invalidate();
            CEnemy* first = Spawn(index, 100, 100, 1);
            CEnemy* second = Spawn(index, 100, 100, 1);
            CEnemy* moved = Spawn(index, 600, 500, 1);
            std::vector<CEnemy*> seen;
            // The walk reaches these three wherever they stand. The grid can reach the third only
            // because the first visit moves it from (600, 500) onto the probe.
            std::vector<CEnemy*> expected = {first, second, moved};
            g_EnemyIndex.ForEach(&probe, [&](CEnemy* v) {
                seen.push_back(v);
                // The changes are made once, during the visit to first, while the other enemies
                // are still ahead.
                if (v != first)
                    return false;
                // No Invalidate follows, so the grid has to take in this move and the spawns below
                // while its walk is under way.
                moved->SetPosition(100, 100);
                if (spawn) {
                    expected.push_back(Spawn(index, 100, 100, 1));      // after moved
                    // Not added to expected: it stands in front of first, a place the walk has
                    // already passed.
                    SpawnEnemy(index, false, 1)->SetPosition(100, 100); // before first
                    expected.push_back(Spawn(index, 100, 100, 2));      // a later list
                }
                return false;
            });
            // Compares the enemies and their order, so a visit that is extra, missing or out of
            // turn fails.
            EXPECT_EQ(seen, expected);
            // All lists are cleared, since the spawning case fills list 2 as well as list 1.
            for (auto* list : g_EnemyLists)
                list->Clear(true);
        }
    }
}

} // namespace
