// Values of the level file that its loaders apply while they read the
// level's definition files.
#pragma once

// Tile hit-point and hit-power factors of the level (1.0 = as written).
extern float g_TileHpFactor;
extern float g_TileHitFactor;

// Gravity of the level (pixels per second squared) that sprite objects take
// when a sheet is attached.
extern int g_DefaultGravity;

// Enemy hit-point factor of the level: enemy part hit points are multiplied
// by it as the enemy files are read.
extern float g_EnemyHpFactor;

// Game mode of the loaded level: 0 mission, 1 hangar, 2 title, 3 a level
// that the player may skip.
extern int g_LevelType;

// Jet-pack level of the running level (level key jetpack, at most 4); -1: the
// level is flown in the ship. An ejection stores its level here.
extern int g_JetpackLevel;
