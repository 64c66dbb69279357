// Recording doubles of what the main loop's frame calls below it: the frame
// of play, the menu's opening, closing, frame and page switch and the save
// before a quit, installed into g_MainLoopServices for the recorder's scope.
// Tests read and reset the record.
#pragma once

#include <string>
#include <vector>

#include "shell/main_loop.h"

namespace vtxtest {

struct MainLoopRecord {
    std::vector<std::string> calls; // "UpdateGameFrame", "SaveAutosave", ...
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
