#include "game/level/statistics.h"

CStatsLine g_StatsLines[kStatsLineCount];
CPZTexture* g_StatsPicture = nullptr;
CPZTexture* g_FailedPicture = nullptr;
int g_MedalRevealCount = 0;
float g_MedalRevealTimer = 0.0f;
