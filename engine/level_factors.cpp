/*
 * Starting values of the level-wide factors: tiles unscaled, gravity at 200.
 */
#include "engine/level_factors.h"

float g_TileHpFactor = 1.0f;
float g_TileHitFactor = 1.0f;
int g_DefaultGravity = 200;
