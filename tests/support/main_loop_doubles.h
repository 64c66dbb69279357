// Recording doubles of what the main loop's frame calls below it: the frame
// of play and the menu's opening, closing, frame and page switch, installed into g_MainLoopServices
// for the recorder's scope; and the record of the menu's save that tests install themselves. Tests
// read and reset the record.
#pragma once

#include <string>
#include <vector>

#include "shell/main_loop.h"

namespace vtxtest {

struct MainLoopRecord {
    std::vector<std::string> calls; // "UpdateGameFrame", "CMenu::SaveGame(0, name)", ...
    std::vector<float> frameTimes;  // the screen's frame time seen by each game phase call
    void Reset() { *this = MainLoopRecord(); }
    // How often a call (its whole text) was recorded.
    int Count(const std::string& call) const;
};

MainLoopRecord& MainLoopServices();

// While it lives, g_MainLoopServices records into MainLoopServices(): the
// frame of play does nothing else, an opening counts in
// g_Menu->openCount and HeroServices().menuOpens, a page switch sets
// g_Menu->page. The old table comes back at its end.
class RecordMainLoopServices {
public:
    RecordMainLoopServices();
    ~RecordMainLoopServices();
    RecordMainLoopServices(const RecordMainLoopServices&) = delete;
    RecordMainLoopServices& operator=(const RecordMainLoopServices&) = delete;

private:
    ::MainLoopServices saved_;
};

} // namespace vtxtest
