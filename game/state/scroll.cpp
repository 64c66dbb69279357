/*
 * Holds the scroll, slow-time and movie-bar state at its resting values; SetScrollSpeed moves
 * speed and target together, leaving nothing to ease.
 */
#include "game/state/scroll.h"

float g_LevelX = 0.0f;
float g_LevelY = 0.0f;
float g_ScrollDeltaX = 0.0f;
float g_ScrollDeltaY = 0.0f;
float g_ScrollSpeed = 0.0f;
float g_ScrollSpeedTarget = 0.0f;
float g_ScrollAccel = 0.0f;
int g_LoopCount = 0;
int g_SlowTimeState = 0;
int g_SlowTimeMs = 0;
int g_MovieBarState = 0;
float g_MovieBarHeight = 0.0f;
int g_HeroControl = 1;
int g_HeroVisibility = 1;

void SetScrollSpeed(float speed) {
    g_ScrollSpeed = g_ScrollSpeedTarget = speed;
}
