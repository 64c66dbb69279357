// Starting a loaded level: scroll position, heroes' fly-in, music and the
// level's ambient sounds; slow time and the scroll steps of a frame.
#pragma once

// Starts the loaded level from the checkpoint record. 0 or 0x80004005.
int StartLevel();
// Starts the level's music and ambient sounds.
void StartLevelSounds();
// One frame of slow time: steps g_TimeScale toward its target.
void UpdateSlowTime();
// Moves the level position by dx pixels (the debug keys' screen jumps).
void AdvanceScroll(float dx);
