// The run of a loaded level between its start and its end: the level start,
// the horizontal scroll with its loop jump, the vertical follow of hero 0,
// the quake wobble of the scroll speed, slow time and the movie bars. The
// position, scroll deltas and bar and slow-time states they move are in
// game/state/scroll.h; the scroll speeds in game/level/level_settings.h.
#pragma once

#include "game/level/level_start.h" // StartLevel, StartLevelSounds

// Seconds of the slow-time hold that are left.
extern float g_SlowTimeTimer;

// One frame's scroll: the speed eases toward its target, the view advances
// by speed x factor x dt, and the quake sets the factor of the next frame.
void StepScroll();
// Moves the view right by delta pixels: never below 0; past the main
// layer's end it stops there in editor mode or when the layer has no loop
// jump, and takes the loop jump otherwise. g_ScrollDeltaX gets the move.
void AdvanceScroll(float delta);
// The loop jump: the view moves by the main layer's loop jump, every other
// looping layer's offset follows, the loop count grows and the starters
// ahead fire again. Nothing without a main layer or its loop jump.
void LoopLevel();
// Moves the view down by delta pixels within 0 .. the main layer's bottom limit.
void ClampVerticalScroll(float delta);
// Brings hero 0 toward 40 pixels above the screen's middle, with a dead band
// from 50 to 30 pixels above it, at most g_VerticalFollowSpeed pixels a
// second; the hero keeps its level position. Without hero 0 the view stays.
void FollowHeroVertically();
// Scroll factor from the quake amplitude and phase; the quake dies down.
void UpdateQuake();
// One step of slow time with the unscaled frame time dt.
void UpdateSlowTime(float dt);
// Steps the bars' height and draws them (nothing once they are open again,
// or without the menu's texture).
void UpdateMovieBars();
