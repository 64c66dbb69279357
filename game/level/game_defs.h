// Game definitions: the game definition list names one definition file per
// pass through the game; the selected definition gives the level files of
// the pass with their loading pictures, and the bonus levels with theirs.
// Entry 0 of the level list is the title level; a new game starts at 1.
#pragma once

#include "game/state/game_state.h" // g_BonusLevelList, the bonus level files

template <class T> class CPZArray;
template <class T> class CPZList;
class CPZString;

// The game definition list read at start-up.
constexpr const char* kGameDefListFile = "DATA\\DEFS\\GAME\\game_list_full.txt";

extern CPZArray<CPZString>* g_GameDefPaths; // game_def file names; null before a load

// The selected definition's lists; each is null until it received an entry.
extern CPZList<CPZString>* g_LevelList;       // level files
extern CPZList<CPZString>* g_ScreenList;      // loading picture per level
extern CPZList<CPZString>* g_BonusScreenList; // loading picture per bonus level

// Replaces g_GameDefPaths by the game_def lines of the file. 0, or 0x80004005
// when the file cannot be opened or names no definition.
int LoadGameDefList(const char* path);

// Frees the four lists, then reads the definition file into them. 0, or
// 0x80004005 (no lists are left) when the file cannot be opened, has no
// level or screen list, or a screen count differs from its level count.
int LoadGameDef(const char* path);

// LoadGameDef of definition n; the last definition for n out of range.
// 0x80004005 without any definition.
int SelectGameDef(int n);

// Empties and deletes the four lists of the selected definition.
void FreeGameDefLists();
// Deletes g_GameDefPaths with its names.
void FreeGameDefPaths();

// Index of the game definition that game loop n plays: n itself, the last
// one when n is negative or past the end; -1 without definitions.
int GameDefIndexForLoop(int n);
// Level and bonus level counts of the game definition that game loop n
// plays, read from its file; the current lists stay as they are. 0, or
// PZ_FAIL without definitions or (after the reader's message) when the file
// cannot be opened.
int CountGameDefLevels(int n, int* levelCount, int* bonusLevelCount);
