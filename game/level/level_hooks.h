// Installs the level's services into the hook tables of the layers below:
// the collision with the level's layers and the HUD's presence and enemy
// markers. Services not built yet (the level end, the statistics tally) are
// left to their defaults. So are the trigger look-up and runs and the
// starters that the tile map moves: the trigger and starter modules pull in
// the actors, whose checkpoint reset and profile save the game cannot link
// yet. The tests install all of these (the real trigger and starter services,
// recording doubles of the rest). The shell calls it at start-up; tests that
// need the real services call it too.
#pragma once

void InstallLevelHooks();
