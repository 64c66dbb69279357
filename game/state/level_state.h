// Values of the running level that actors read: its game mode, jet-pack
// level and enemy factor, the level counters, the shared collision query and
// hero 0's fire flag of the last frame.
#pragma once

class CPZTileCollision;

// Enemy hit-point factor of the level: enemy part hit points are multiplied
// by it as the enemy files are read.
extern float g_EnemyHpFactor;

// Game mode of the loaded level: 0 mission, 1 hangar, 2 title, 3 a level
// that the player may skip.
extern int g_LevelType;

// Jet-pack level of the running level (level key jetpack, at most 4); -1: the
// level is flown in the ship. An ejection stores its level here.
extern int g_JetpackLevel;

constexpr int kLevelStatCount = 9;
// Money, bodies spawned, ground and air enemies spawned, secrets found, shots
// fired, ground kills, air kills, body count.
extern int g_LevelStats[kLevelStatCount];

extern CPZTileCollision*
    g_CollisionQuery; // shared level collision query; made by the application set-up

// Hero 0's fire flag as the in-game frame kept it before the hero's update.
extern int g_LastHeroFire;
