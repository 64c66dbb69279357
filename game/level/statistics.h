// The statistics screen of a won level and the failed screen of a lost one:
// the tally of the level's counters, its nine lines, the medal row and the
// screens' keys. The level counters it shows are g_LevelStats in
// game/state/level_state.h.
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

// The slide shared by both screens: the failed screen's text position and
// speed; on the statistics screen a negative speed marks a screen being left.
extern float g_ScreenSlidePos;
extern float g_ScreenSlideSpeed;
// The statistics screen's count-up timer (seconds), prompt fade (0..255) and
// prompt phase (radians).
extern float g_StatsCountTimer;
extern float g_StatsPromptFade;
extern float g_StatsPromptPhase;

// Tallies the won level - lines, the hero's cash and totals, the medals of
// the level - and starts the statistics transition after delay seconds when
// no transition runs.
void TallyLevelStatistics(float delay);
// One frame of the statistics screen: a key once the level-best lines are in
// place keeps the record, hands the medals over and goes to the next level.
void UpdateStatsScreen();
// Draws the medals earned in the level, revealed one every 0.1 s.
void DrawMedalRow();
// One frame of the failed screen: Esc or F1 aborts to the previous level,
// Space restarts the level.
void UpdateFailedScreen();
