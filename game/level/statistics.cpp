#include "game/level/statistics.h"

CStatsLine g_StatsLines[kStatsLineCount];
CPZTexture* g_StatsPicture = nullptr;
CPZTexture* g_FailedPicture = nullptr;
