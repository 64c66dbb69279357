/*
 * Defines the shared checkpoint pointer, null until a record is made.
 */
#include "game/actors/checkpoint.h"

CCheckPoint* g_CheckPoint = nullptr;
