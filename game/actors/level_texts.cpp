/*
 * Defines the global list of level texts, null at start.
 */
#include "game/actors/level_texts.h"

CPZList<CLevelText>* g_LevelTexts = nullptr;
