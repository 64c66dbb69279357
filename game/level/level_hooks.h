// Installs the level's services into the hook tables of the layers below:
// the collision with the level's layers, the starters that the tile map moves
// and the HUD's presence. Services not built yet (trigger runs and look-ups,
// the level end, the statistics tally, the HUD's markers) are left to their
// defaults; the tests install recording doubles of them. The shell calls it
// at start-up; tests that need the real services call it too.
#pragma once

void InstallLevelHooks();
