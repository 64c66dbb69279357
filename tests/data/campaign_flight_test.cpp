// Every mission of the campaign flown to its end in this process, on a
// private X server with Mesa's software GL: loaded from the packed archive
// with the campaign selected, started with StartLevel, then played frame by
// frame with a fixed frame time by a pilot that holds its fire and climbs or
// dives toward the nearest enemy ahead, the hero immortal (the DEBUG switch).
// A mission must reach its statistics tally in its time; no enemy may stay
// alive far outside the play field, nor two alike on one spot; the
// fortress's gunship must stay until it is destroyed, and the fortress ends
// only by its destruction. Wherever the hero touches a checkpoint beacon, a
// restart from it fires no starter again that spawned counted enemies before
// the touch. No tank drives through a block of the ground that the ship
// cannot fly through.
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/level/game_defs.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/checkpoint.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/pkio.h"
#include "tests/support/gl_window.h"
#include "tests/support/level_setup.h"

namespace {

constexpr float kDt = 0.04f;
constexpr int kFireKey = vtxtest::kLevelFireKey;
constexpr int kUpKey = vtxtest::kLevelUpKey, kDownKey = vtxtest::kLevelDownKey;
constexpr int kLeftKey = vtxtest::kLevelLeftKey, kRightKey = vtxtest::kLevelRightKey;
constexpr int kWonState = 11;      // the statistics tally
constexpr int kAirSpawnedStat = 3; // g_LevelStats: air enemies spawned
// Outside this box an enemy has left the play field; it must be freed soon.
constexpr float kFieldLeft = -400.0f, kFieldRight = 1400.0f;
constexpr float kFieldTop = -500.0f, kFieldBottom = 1100.0f;
constexpr float kMaxTimeOutside = 12.0f;
// Two enemies that look alike closer than this on both axes stand on one
// spot; they may cross, but not stay so longer than this.
constexpr float kSameSpot = 2.0f;
constexpr float kMaxTimeTogether = 2.0f;
constexpr int kCheckpointBonus = 9; // an enemy type's bonus: the checkpoint beacon

struct Mission {
    const char* name;
    const char* file;
    float minSeconds; // the tally comes no sooner
    float maxSeconds; // nor later
    bool boss;
    bool checkpoint;
};

const Mission kMissions[] = {
    {"Ridge", "DATA\\LEVEL\\RIDGE\\lvl.txt", 120.0f, 170.0f, false, true},
    {"Outpost", "DATA\\LEVEL\\OUTPOST\\lvl.txt", 120.0f, 170.0f, false, true},
    {"Canyon", "DATA\\LEVEL\\CANYON\\lvl.txt", 120.0f, 170.0f, false, true},
    {"Fortress", "DATA\\LEVEL\\FORTRESS\\lvl.txt", 100.0f, 190.0f, true, true},
    {"Vault", "DATA\\LEVEL\\VAULT\\lvl.txt", 60.0f, 150.0f, false, false},
};

void PrintTo(const Mission& m, std::ostream* os) {
    *os << m.name;
}

// The enemies the trigger spawns that count in the statistics (air,
// ground or bodies).
int CountedSpawns(const CTrigger* t) {
    int n = 0;
    for (const CTriggerCommand* c = t && t->commands ? t->commands->head : nullptr; c;
         c = c->next) {
        const CEnemyType* e =
            c->type == TRIG_ENEMY && g_EnemyTypes ? g_EnemyTypes->GetAt(c->value) : nullptr;
        if (e &&
            (e->body == 1 || e->enemyClass == kEnemyClassAir || e->enemyClass == kEnemyClassGround))
            ++n;
    }
    return n;
}

bool IsBoss(const CEnemy* e) {
    return e->type && e->type->enemyClass == kEnemyClassBoss;
}

// One mission loaded and started, flown frame by frame.
class FlightFixture : public vtxtest::GlWindowTest {
protected:
    virtual const Mission& Flown() const = 0;

    void SetUp() override {
        g_DebugFlags.immortal = 1;
        ASSERT_NO_FATAL_FAILURE(level_.Load(window_, {Flown().file, 11, true}));
        ASSERT_EQ(StartLevel(), 0) << window_.Log();
    }

    void TearDown() override {
        level_.Free(window_);
        g_DebugFlags.immortal = 0;
    }

    // The player: fire held (unless told not to), up or down toward the
    // nearest live enemy ahead of the ship, above the ground's towers and
    // girders, and not too far back or forward.
    static void Pilot(bool fire) {
        const CHero* hero = g_Heroes[0];
        const float fireY = hero->y + 27.0f;
        const CPZSpriteObject* target = nullptr;
        for (CPZList<CEnemy>* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
                if (!e->mainPart || !e->mainPart->sprite || e->mainPart->state != 1 ||
                    (e->type && e->type->bonus))
                    continue;
                const CPZSpriteObject* s = e->mainPart->sprite;
                if (s->x > hero->x + 40.0f && s->x < 800.0f && s->y > 0.0f && s->y < 520.0f &&
                    (!target || s->x < target->x))
                    target = s;
            }
        g_Input->states[kFireKey] = fire ? kKeyHeld : kKeyUp;
        g_Input->states[kUpKey] = g_Input->states[kDownKey] = kKeyUp;
        g_Input->states[kLeftKey] = hero->x > 320.0f ? kKeyHeld : kKeyUp;
        g_Input->states[kRightKey] = hero->x < 100.0f ? kKeyHeld : kKeyUp;
        if (!target)
            return;
        const int h = target->sheet ? target->sheet->frameH : 32;
        const float y = std::min(std::max(target->y + h / 2.0f, 50.0f), 300.0f);
        if (y < fireY - 6.0f)
            g_Input->states[kUpKey] = kKeyHeld;
        else if (y > fireY + 6.0f)
            g_Input->states[kDownKey] = kKeyHeld;
    }

    // One pass of the main loop's play phase with a fixed unscaled frame time.
    void Frame(bool fire) {
        g_Screen->BeginFrame();
        Pilot(fire);
        UpdateSlowTime(kDt);
        g_Screen->frameTime = kDt * g_TimeScale;
        ASSERT_EQ(UpdateGameFrame(), 0);
        clock_ += kDt;
    }

    // Enemies far outside the play field, with the time each has been there;
    // a failure for one that stays too long.
    void WatchTheField() {
        std::map<const CEnemy*, float> now;
        for (CPZList<CEnemy>* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
                const CPZSpriteObject* s = e->mainPart ? e->mainPart->sprite : nullptr;
                if (!s || (s->x > kFieldLeft && s->x < kFieldRight && s->y > kFieldTop &&
                           s->y < kFieldBottom))
                    continue;
                const auto was = outside_.find(e);
                const float t = (was == outside_.end() ? 0.0f : was->second) + kDt;
                now[e] = t;
                if (t > kMaxTimeOutside && !reported_) {
                    reported_ = true;
                    ADD_FAILURE() << "enemy " << (e->type ? e->type->name : "?")
                                  << " still alive at " << s->x << ", " << s->y << " after " << t
                                  << " s outside the play field (at " << clock_ << " s; state "
                                  << e->mainPart->state << ", velocity " << s->vx << ", " << s->vy
                                  << ", gravity " << s->gravity << ", mode " << e->positionMode
                                  << ")";
                }
            }
        outside_.swap(now);
    }

    // Two live enemies that look alike (their main parts on one sheet) on one
    // spot (within a pixel or two of each other), with the time each pair has
    // been so; a failure for a pair that stays together: one shows where two
    // fly.
    void WatchThePairs() {
        std::map<std::pair<const CEnemy*, const CEnemy*>, float> now;
        std::vector<const CEnemy*> live;
        for (CPZList<CEnemy>* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next)
                if (e->type && e->mainPart && e->mainPart->sprite && e->mainPart->state == 1)
                    live.push_back(e);
        for (size_t i = 0; i < live.size(); ++i)
            for (size_t j = i + 1; j < live.size(); ++j) {
                const CEnemy* a = live[i];
                const CEnemy* b = live[j];
                const CPZSpriteObject* sa = a->mainPart->sprite;
                const CPZSpriteObject* sb = b->mainPart->sprite;
                if (sa->sheet != sb->sheet || std::fabs(sa->x - sb->x) > kSameSpot ||
                    std::fabs(sa->y - sb->y) > kSameSpot)
                    continue;
                const auto key = std::make_pair(a, b);
                const auto was = together_.find(key);
                const float t = (was == together_.end() ? 0.0f : was->second) + kDt;
                now[key] = t;
                if (t > kMaxTimeTogether && !pairReported_) {
                    pairReported_ = true;
                    ADD_FAILURE() << "two " << a->type->name << " at " << sa->x << ", " << sa->y
                                  << " for " << t << " s (at " << clock_ << " s)";
                }
            }
        together_.swap(now);
    }

    // A beacon on the screen can be touched now. A restart from that touch
    // starts the view's right edge where the beacon is and fires every
    // starter from there on; one of them that has already fired would count
    // its enemies twice (and pay for them twice). A failure for the first.
    void WatchTheCheckpoint() {
        for (CPZList<CEnemy>* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
                const CPZSpriteObject* s = e->mainPart ? e->mainPart->sprite : nullptr;
                if (!e->type || e->type->bonus != kCheckpointBonus || !s || e->mainPart->state != 1)
                    continue;
                const int w = s->sheet ? s->sheet->frameW : 0;
                if (s->x + w <= 0.0f || s->x >= 800.0f)
                    continue;
                beaconSeen_ = true;
                const int restartEdge = static_cast<int>(g_LevelX + s->x - 800.0f) + 800;
                for (int i = 0; g_Starters && i < g_StarterCursor && !twiceReported_; ++i) {
                    const CStarter* st = g_Starters->GetAt(i);
                    if (!st || st->x < restartEdge || CountedSpawns(st->trigger) == 0)
                        continue;
                    twiceReported_ = true;
                    ADD_FAILURE() << "a restart from the beacon touched at level x " << g_LevelX
                                  << ", screen x " << s->x << " fires " << st->name << " at "
                                  << st->x << " again (at " << clock_ << " s)";
                }
            }
    }

    // A live ground enemy (a tank) inside a block of the main layer that the
    // ship collides with but enemies pass through (its collision class 3): it
    // drives through what looks solid. A failure for the first; the tank's
    // wheels may sink a few pixels into the ground it rolls on.
    void WatchTheGround() {
        if (!g_MainLayer || groundReported_)
            return;
        for (CPZList<CEnemy>* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
                const CPZSpriteObject* s = e->mainPart ? e->mainPart->sprite : nullptr;
                if (!e->type || e->type->enemyClass != kEnemyClassGround || !s || !s->sheet ||
                    e->mainPart->state != 1)
                    continue;
                const float w = s->sheet->frameW * s->scaleX, h = s->sheet->frameH * s->scaleY;
                for (float y = s->y + 4.0f; y < s->y + h - 4.0f; y += 8.0f)
                    for (float x = s->x + 4.0f; x < s->x + w - 4.0f; x += 8.0f) {
                        const CPZTile* t = g_MainLayer->TileAt(x, y);
                        if (!t || !t->type || t->type->solid != 3 || groundReported_)
                            continue;
                        groundReported_ = true;
                        ADD_FAILURE() << e->type->name << " at " << s->x << ", " << s->y
                                      << " drives through the block at level x " << g_LevelX + x
                                      << ", y " << y << " (at " << clock_ << " s)";
                    }
            }
    }

    // The live boss, or null.
    static CEnemy* Boss() {
        for (CPZList<CEnemy>* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next)
                if (IsBoss(e) && e->mainPart && e->mainPart->state == 1)
                    return e;
        return nullptr;
    }

    vtxtest::GlWindow window_{"Vortaxe campaign flight"};
    vtxtest::LevelStart level_;
    float clock_ = 0.0f;
    std::map<const CEnemy*, float> outside_;
    bool reported_ = false;
    std::map<std::pair<const CEnemy*, const CEnemy*>, float> together_;
    bool pairReported_ = false;
    bool beaconSeen_ = false;
    bool twiceReported_ = false;
    bool groundReported_ = false;
};

class CampaignFlight : public FlightFixture, public ::testing::WithParamInterface<Mission> {
protected:
    const Mission& Flown() const override { return GetParam(); }
};

class FortressFlight : public FlightFixture {
protected:
    const Mission& Flown() const override { return kMissions[3]; }
};

TEST_P(CampaignFlight, FlownWithFireHeldTheMissionEnds) {
    const Mission& m = GetParam();
    int airSpawned = 0, shot = 0;
    bool bossSeen = false, picture = false;
    float bossGone = -1.0f;
    while (g_TransitionState == 0 && clock_ < m.maxSeconds + 5.0f) {
        ASSERT_NO_FATAL_FAILURE(Frame(true));
        WatchTheField();
        WatchThePairs();
        WatchTheCheckpoint();
        WatchTheGround();
        airSpawned = std::max(airSpawned, g_LevelStats[kAirSpawnedStat]);
        if (Boss()) {
            bossSeen = true;
        } else if (bossSeen && bossGone < 0.0f) {
            bossGone = clock_;
        }
        // A picture for the files a failing run keeps.
        if (!picture && clock_ > 60.0f) {
            window_.Shot(shot++);
            picture = true;
        }
    }
    EXPECT_EQ(g_TransitionState, kWonState)
        << m.name << " did not end in " << clock_ << " s; level x " << g_LevelX << "\n"
        << window_.Log();
    EXPECT_GE(clock_, m.minSeconds) << m.name << " ended too soon";
    EXPECT_LE(clock_, m.maxSeconds) << m.name << " took too long";
    EXPECT_GE(airSpawned, 20) << "air targets of " << m.name;
    if (m.boss) {
        EXPECT_TRUE(bossSeen) << "no boss in " << m.name;
        EXPECT_GE(bossGone, 0.0f) << "the boss was not destroyed";
        EXPECT_LE(clock_ - bossGone, 10.0f) << "the mission did not end with the boss";
    }
    EXPECT_EQ(beaconSeen_, m.checkpoint) << "the checkpoint beacon of " << m.name;
    const std::string log = window_.Log();
    EXPECT_EQ(log.find("\n!"), std::string::npos) << log;
}

// Without fire the fortress's gunship stays and the mission goes on: it ends
// only by the boss's destruction.
TEST_F(FortressFlight, BossStaysUntilDestroyed) {
    const Mission& m = Flown();
    ASSERT_TRUE(m.boss) << m.name;
    float arrived = -1.0f;
    while (g_TransitionState == 0 && clock_ < m.maxSeconds + 5.0f) {
        // Fire until the boss arrives, then hold it.
        ASSERT_NO_FATAL_FAILURE(Frame(arrived < 0.0f));
        CEnemy* boss = Boss();
        if (boss && arrived < 0.0f)
            arrived = clock_;
        if (arrived >= 0.0f) {
            ASSERT_NE(boss, nullptr)
                << "the boss left " << (clock_ - arrived) << " s after it arrived";
            // It slides in from the right and then hovers in full view.
            const CPZSpriteObject* s = boss->mainPart->sprite;
            if (clock_ - arrived > 8.0f) {
                ASSERT_GT(s->x, 0.0f);
                ASSERT_LT(s->x, 800.0f);
            }
            if (clock_ - arrived > 40.0f)
                break;
        }
    }
    EXPECT_GE(arrived, 0.0f) << "no boss";
    EXPECT_EQ(g_TransitionState, 0) << "the mission ended with the boss alive";
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignFlight, ::testing::ValuesIn(kMissions),
                         [](const ::testing::TestParamInfo<Mission>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
