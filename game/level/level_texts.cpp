/*
 * Holds the level's text list, null until StartLevel creates it.
 */
#include "game/level/level_texts.h"

CPZList<CLevelText>* g_LevelTexts = nullptr;
