// Starting a loaded level: scroll position, heroes' fly-in, music and the
// level's ambient sounds.
#pragma once

// Starts the loaded level from the checkpoint record. 0 or 0x80004005.
int StartLevel();
// Starts the level's music and ambient sounds.
void StartLevelSounds();
