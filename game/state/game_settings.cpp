/*
 * Defines the settings' starting values; mouse sensitivity begins at 1000.
 */
#include "game/state/game_settings.h"

int g_ShowRects = 0;
DebugFlags g_DebugFlags = {0, 0, 0, 0, 0, 0};
int g_MouseSensitivity = 50 * 20;
int g_BloodDisabled = 0;
