#include "game/level/level_loader.h"

float g_TileHpFactor = 1.0f;
float g_TileHitFactor = 1.0f;
int g_DefaultGravity = 200;
float g_EnemyHpFactor = 1.0f;
int g_LevelType = 0;
int g_JetpackLevel = -1;
