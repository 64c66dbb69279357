/*
 * Defines the shared scroll, quake, slow-time and hero-control globals with their program-start
 * values; time runs unscaled at 1.0.
 */
#include "game/level/scroll.h"

float g_LevelX = 0.0f;
float g_LevelY = 0.0f;
float g_ScrollDeltaX = 0.0f;
float g_ScrollDeltaY = 0.0f;
float g_Quake = 0.0f;
float g_QuakePhase = 0.0f;
float g_TimeScale = 1.0f;
int g_SlowTimeState = 0;
int g_SlowTimeMs = 0;
float g_MovieBarHeight = 0.0f;
int g_HeroControl = 1;
int g_HeroVisibility = 1;
