#include "game/level/level_progression.h"

int g_LevelIndex = 0;
int g_TransitionState = 0;
float g_TransitionDelay = 0.0f;
CPZTexture* g_LoadingPicture = nullptr;
