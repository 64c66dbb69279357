/*
 * Defines the lasting game state and its starting values. The key table follows ControlSlot, so
 * entries 12 to 16 are the fire bindings, and reordering it would move keys between roles.
 */
#include "game/state/game_state.h"

CHero* g_Heroes[2] = {nullptr, nullptr};
int g_Difficulty = 0;
int g_GameLoop = 0;
CPZList<CPZString>* g_BonusLevelList = nullptr;
CPZIList* g_BonusLevels = nullptr;
int g_BonusIndex = -1;
// The default key list.
int g_Controls[kControlCount] = {273, 113, 264, 274, 97, 258, 276, 111, 260, 275, 112, 262, 306, 32,
                                 328, 305, 324, 308, 98, 329, 307, 325, 304, 110, 330, 303, 326, 49,
                                 50,  51,  52,  53,  44, 122, 332, 46,  120, 333, 116, 118, 0};
int g_Freeze = 0;
unsigned char g_EditorMode = 0;
