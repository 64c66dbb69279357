// Where the player stands in the game definition's level lists: the bonus
// levels open to the hero and the one being played.
#pragma once

class CPZIList;

extern CPZIList* g_BonusLevels; // positions in the bonus level list; null when none are open
extern int g_BonusIndex;        // position in g_BonusLevels being played, -1 for none

extern int g_Difficulty; // 0..9: new-game cash, doubled hull at 0, level factors
extern int g_GameLoop;   // completed passes through the game definition

// Starts the lost-level transition after delay seconds when no transition runs.
void BeginLevelEnd(float delay);
