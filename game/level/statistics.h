// Counters of the running level that the statistics screen shows and the
// checkpoint keeps.
#pragma once

constexpr int kLevelStatCount = 9;

// Money, bodies spawned, ground and air enemies spawned, secrets found, shots
// fired, ground kills, air kills, body count.
extern int g_LevelStats[kLevelStatCount];

// Tallies the won level and starts the statistics transition after delay
// seconds when no transition runs.
void TallyLevelStatistics(float delay);
