#include "game/level/scroll.h"

float g_LevelX = 0.0f;
float g_LevelY = 0.0f;
float g_ScrollDeltaX = 0.0f;
float g_ScrollDeltaY = 0.0f;
float g_Quake = 0.0f;
float g_QuakePhase = 0.0f;
float g_TimeScale = 1.0f;
