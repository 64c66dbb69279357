// Where the player goes next in the game definition's level lists. The bonus
// levels, the difficulty and the passes are in game/actors/game_state.h.
#pragma once

// Starts the lost-level transition after delay seconds when no transition runs.
void BeginLevelEnd(float delay);

// Game-flow commands of the menus and the level script: 0 previous level,
// 1 next level, 2 new game, 3 load save slot slot, 4 restart.
void RunGameFlowCommand(int command, int slot);
