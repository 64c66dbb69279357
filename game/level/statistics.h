// The statistics screen: its nine lines, its pictures and the tally of a won
// level. The level counters it shows are g_LevelStats in
// game/actors/level_state.h.
#pragma once

class CExternalText;
class CPZTexture;

// One line of the statistics screen; the label is a bundle text set at
// start-up.
struct CStatsLine {
    float x = 0.0f; // right edge of the label while it slides in
    int value = 0;
    int shownValue = 0;
    CExternalText* label = nullptr; // not owned
};
constexpr int kStatsLineCount = 9;
extern CStatsLine g_StatsLines[kStatsLineCount];

// The statistics and failed screens' pictures; null until start-up loaded them.
extern CPZTexture* g_StatsPicture;
extern CPZTexture* g_FailedPicture;

// The medal row's reveal: the medals shown so far and the pop-in timer of the
// last one (0.1 s steps); both cleared at the level start.
extern int g_MedalRevealCount;
extern float g_MedalRevealTimer;

// Tallies the won level and starts the statistics transition after delay
// seconds when no transition runs.
void TallyLevelStatistics(float delay);
// One frame of the statistics screen, and of the failed screen.
void UpdateStatsScreen();
void UpdateFailedScreen();
