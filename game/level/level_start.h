// Starting a loaded level: scroll position, heroes' fly-in, music and the
// level's ambient sounds; slow time and the scroll steps of a frame.
#pragma once

// Puts the loaded level and the heroes into their starting state from the
// checkpoint record, each hero's equipment attached to the level's
// definitions first (AttachHeroToLevel; a hero that cannot be equipped whole
// is reported and flies without what it lacks). 0, or 0x80004005 after the
// cause was logged (a hero left without any explosion for its death, no
// remote-control shot type, no hero shell particle, no checkpoint record).
// Defined with the level run (level_run.h).
int StartLevel();
// Starts the sound output, the level's music (when AUDIO Level_Music is on)
// and its ambient sounds, all looped.
void StartLevelSounds();
// Moves the level position by dx pixels (the debug keys' screen jumps).
void AdvanceScroll(float dx);
