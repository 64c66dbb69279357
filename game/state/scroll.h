// The level's position and scroll of the current frame, slow time, the movie
// bars and the player's hold on the heroes. Screen coordinates are level
// coordinates minus the level position. The quake shake and the time scale
// are in engine/world_effects.h.
#pragma once

#include "engine/world_effects.h"

extern float g_LevelX;       // level x of the view's top-left corner (pixels)
extern float g_LevelY;       // level y of the view's top-left corner (pixels)
extern float g_ScrollDeltaX; // horizontal scroll of the last frame (pixels)
extern float g_ScrollDeltaY; // vertical scroll of the last frame (pixels)
// The current scroll speed, pixels per second. Its writers, one per purpose:
// SetScrollSpeed (a level's start, a trigger's change without easing),
// StepScroll's easing toward the target (game/level/level_run.cpp) and the
// editor's hold (CLevelEditor::HoldScroll, ResumeScroll in tools/).
extern float g_ScrollSpeed;
extern float g_ScrollSpeedTarget; // the speed the current one eases toward
extern float g_ScrollAccel;       // change of the speed per second toward the target; 0 none
extern int g_LoopCount;           // loop jumps made in this level

// The scroll speed and its target become speed at once.
void SetScrollSpeed(float speed);

// Slow time: 0 off, 1 slowing down, 2 holding, 3 speeding up; the hold time
// in milliseconds. Setting state 1 starts the effect.
extern int g_SlowTimeState;
extern int g_SlowTimeMs;
// Movie bars: 0 off, 1 closing in, other positive values shown, negative
// opening out.
extern int g_MovieBarState;
// Height of each movie bar (0..64); the heroes take no damage while above 0.
extern float g_MovieBarHeight;
// 1: the player steers and fires the heroes. 1: the heroes are drawn and
// their weapons run.
extern int g_HeroControl;
extern int g_HeroVisibility;
