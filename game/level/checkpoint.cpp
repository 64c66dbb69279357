/*
 * Holds the definition of the global checkpoint pointer, which starts out null.
 */
#include "game/level/checkpoint.h"

CCheckPoint* g_CheckPoint = nullptr;
