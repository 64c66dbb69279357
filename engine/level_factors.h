// Values of the level file that engine objects take when they are made:
// the tile factors and the gravity of the level.
#pragma once

// Tile hit-point and hit-power factors of the level (1.0 = as written).
extern float g_TileHpFactor;
extern float g_TileHitFactor;

// Gravity of the level (pixels per second squared) that sprite objects take
// when a sheet is attached.
extern int g_DefaultGravity;
