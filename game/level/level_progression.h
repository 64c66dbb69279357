// Where the player goes next in the game definition's level lists, and the
// transitions between levels. The bonus levels, the difficulty and the
// passes are in game/actors/game_state.h.
#pragma once

class CPZTexture;

extern int g_LevelIndex; // position of the current level in g_LevelList

// State of the running level transition and the countdown of that state;
// start-up leaves -2 with 1.0 for the first level's fade-in.
extern int g_TransitionState;
extern float g_TransitionDelay;

// The start-up picture, later each level's loading picture; null when none.
extern CPZTexture* g_LoadingPicture;
// 0 play, above 0 the statistics screen, below 0 the failed screen.
extern int g_GamePhase;
// One frame of the level transition: fades, loads and the pictures between levels.
void UpdateLevelTransition();

// Starts the lost-level transition after delay seconds when no transition runs.
void BeginLevelEnd(float delay);

// Game-flow commands of the menus and the level script: 0 previous level,
// 1 next level, 2 new game, 3 load save slot slot, 4 restart.
void RunGameFlowCommand(int command, int slot);
// Draws the loading picture at (0, 0) when one is loaded.
void DrawLoadingPicture();
// Loads entry index of the loading picture list (the bonus one when bonus)
// into g_LoadingPicture. 0 or 0x80004005.
int LoadLoadingScreen(int index, bool bonus);
