// Values of the running level that actors read: its game mode, jet-pack
// level and enemy factor, the level counters, the shared collision query and
// hero 0's fire flag of the last frame.
#pragma once

#include <stdint.h>

class CPZTileCollision;

// Enemy hit-point factor of the level: enemy part hit points are multiplied
// by it as the enemy files are read.
extern float g_EnemyHpFactor;

// Game modes of a level (level key type; the values are the file's).
enum LevelType : int {
    kLevelMission = 0,
    kLevelHangar = 1,
    kLevelTitle = 2,
    kLevelSkippable = 3, // a level that the player may skip
};
// Game mode of the loaded level, a LevelType.
extern int g_LevelType;

// Jet-pack level of the running level (level key jetpack, at most 4); -1: the
// level is flown in the ship. An ejection stores its level here.
extern int g_JetpackLevel;

// The level counters, in g_LevelStats order (the files keep their own orders).
enum LevelStat : int {
    kStatMoney = 0,
    kStatBodiesSpawned = 1,
    kStatGroundSpawned = 2, // ground enemies spawned
    kStatAirSpawned = 3,    // air enemies spawned
    kStatSecrets = 4,       // secrets found
    kStatShotsFired = 5,
    kStatGroundKills = 6,
    kStatAirKills = 7,
    kStatBodyCount = 8,
};
constexpr int kLevelStatCount = 9;
// The counters of the running level, indexed by LevelStat.
extern int g_LevelStats[kLevelStatCount];

extern CPZTileCollision*
    g_CollisionQuery; // shared level collision query; made by the application set-up

// Hero 0's fire flag as the in-game frame kept it before the hero's update.
extern int g_LastHeroFire;

// What the trigger being run came from, so that a secret it finds counts once
// however often that origin runs it: an enemy (kTriggerOriginEnemy and its
// serial number; its behaviour commands and its parts' explosions) or a
// starter (kTriggerOriginStarter and its index), set for the length of the
// run and put back after it; 0 when the run names none.
extern uint64_t g_TriggerOrigin;
constexpr uint64_t kTriggerOriginEnemy = 1ull << 56;
constexpr uint64_t kTriggerOriginStarter = 2ull << 56;
constexpr uint64_t kTriggerOriginPlace = 3ull << 56; // the run's place in the level

// Sets g_TriggerOrigin for its lifetime.
class TriggerOriginScope {
public:
    explicit TriggerOriginScope(uint64_t origin) : saved_(g_TriggerOrigin) {
        g_TriggerOrigin = origin;
    }
    ~TriggerOriginScope() { g_TriggerOrigin = saved_; }
    TriggerOriginScope(const TriggerOriginScope&) = delete;
    TriggerOriginScope& operator=(const TriggerOriginScope&) = delete;

private:
    uint64_t saved_;
};
