// Recording doubles of the services the main loop's frame calls while their
// own modules are not built: the in-game frame and scroll jumps,
// the menu's draw, close, page switch and save, the editor's frame. Weak
// definitions: a real one that links in takes their place. Tests read and reset the
// record.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct MainLoopRecord {
    std::vector<std::string> calls; // "UpdateGameFrame", "CMenu::SaveGame(0, name)", ...
    std::vector<float> frameTimes;  // the screen's frame time seen by each game phase call
    std::vector<float> advances;    // AdvanceScroll distances
    void Reset() { *this = MainLoopRecord(); }
    // How often a call (its whole text) was recorded.
    int Count(const std::string& call) const;
};

MainLoopRecord& MainLoopServices();

} // namespace vtxtest
