// The game definitions: one file per pass through the game, each listing the
// levels of that pass and its bonus levels. The lists of the selected
// definition are what the level flow, the loader and the console index.
#pragma once

template <class T> class CPZArray;
template <class T> class CPZList;
class CPZString;

extern CPZArray<CPZString>* g_GameDefPaths; // definition files in list order; null until loaded
extern CPZList<CPZString>* g_LevelList;     // null until a level line was read

// g_BonusLevelList is in game/actors/game_state.h.

// Index of the game definition that game loop n plays: n itself, the last
// one when n is negative or past the end; -1 without definitions.
int GameDefIndexForLoop(int n);
// Level and bonus level counts of the game definition that game loop n
// plays, read from its file; the current lists stay as they are. 0, or
// PZ_FAIL without definitions or (after the reader's message) when the file
// cannot be opened.
int CountGameDefLevels(int n, int* levelCount, int* bonusLevelCount);
