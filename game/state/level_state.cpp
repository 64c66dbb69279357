/*
 * Defines the level's shared values, starting as a mission flown in the ship.
 */
#include "game/state/level_state.h"

float g_EnemyHpFactor = 1.0f;
int g_LevelType = kLevelMission;
int g_JetpackLevel = -1;
int g_LevelStats[kLevelStatCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
CPZTileCollision* g_CollisionQuery = nullptr;
int g_LastHeroFire = 0;
uint64_t g_TriggerOrigin = 0;
