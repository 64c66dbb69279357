// The statistics screen's tally of a won level. The level counters it shows
// are g_LevelStats in game/actors/level_state.h.
#pragma once

// Tallies the won level and starts the statistics transition after delay
// seconds when no transition runs.
void TallyLevelStatistics(float delay);
