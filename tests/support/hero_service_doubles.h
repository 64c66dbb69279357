// Recording doubles of the level-flow and menu services that the hero's
// flight and weapons call: the level end and the statistics tally (through
// g_LevelFlowHooks, which the test hooks point at the recorders, so hero
// tests see the calls without the level flow), the menu's opening and item
// picture.
// Tests read and reset the record.
#pragma once

#include <vector>

namespace vtxtest {

struct HeroServiceRecord {
    std::vector<float> levelEnds; // BeginLevelEnd delays
    std::vector<float> tallies;   // TallyLevelStatistics delays
    int menuOpens = 0;

    void Reset() { *this = HeroServiceRecord(); }
};

HeroServiceRecord& HeroServices();

// The recorders test_hooks.cpp installs in g_LevelFlowHooks.
void RecordLevelEnd(float delay);
void RecordTally(float delay);

// While it lives, the menu's opening (g_MenuHooks.open) counts in
// g_Menu->openCount and HeroServices().menuOpens instead of opening the menu;
// the old hook comes back at its end.
class RecordMenuOpens {
public:
    RecordMenuOpens();
    ~RecordMenuOpens();
    RecordMenuOpens(const RecordMenuOpens&) = delete;
    RecordMenuOpens& operator=(const RecordMenuOpens&) = delete;

private:
    void (*saved_)();
};

} // namespace vtxtest
