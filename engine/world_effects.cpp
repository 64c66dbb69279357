/*
 * Defines the shared effect values: normal speed and no shake.
 */
#include "engine/world_effects.h"

float g_TimeScale = 1.0f;
float g_Quake = 0.0f;
float g_QuakePhase = 0.0f;
