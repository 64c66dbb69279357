// Where the player goes next in the game definition's level lists. The bonus
// levels, the difficulty and the passes are in game/actors/game_state.h.
#pragma once

extern int g_LevelIndex; // position of the current level in g_LevelList

// Starts the lost-level transition after delay seconds when no transition runs.
void BeginLevelEnd(float delay);
