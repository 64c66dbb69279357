/*
 * Gives g_Freeze its start value and g_Controls its default key codes, which are indexed by
 * control.
 */
#include "game/level/main_loop.h"

int g_Freeze = 0;
// The default key list.
int g_Controls[kControlCount] = {273, 113, 264, 274, 97, 258, 276, 111, 260, 275, 112, 262, 306, 32,
                                 328, 305, 324, 308, 98, 329, 307, 325, 304, 110, 330, 303, 326, 49,
                                 50,  51,  52,  53,  44, 122, 332, 46,  120, 333, 116, 118, 0};
