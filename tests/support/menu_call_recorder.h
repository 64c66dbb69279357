// Records what the menu's pages, panels and frame ask of the menu and of the
// game flow (g_MenuServices, frontend/menu.h) for a recorder's scope. Tests
// read and reset the record; the old table comes back at a recorder's end.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/menu.h"

namespace vtxtest {

struct MenuCallRecord {
    std::vector<std::string> calls;        // "SetMenu(2, 2)", "Close", "OnConfirm"
    std::vector<int> pages;                // the page of each switch, in order
    std::vector<std::pair<int, int>> flow; // game-flow commands as (command, slot)
    std::set<int> refusedSlots;            // a load (command 3) of these answers PZ_FAIL
    // How often a call (its whole text) was recorded.
    int Count(const std::string& call) const;
    // A switch to page was recorded.
    bool Switched(int page) const;
    void Reset() { *this = MenuCallRecord(); }
};

MenuCallRecord& MenuCalls();

// Puts g_MenuServices back at its end as it was at its start.
class SavedMenuServices {
public:
    SavedMenuServices() : saved_(g_MenuServices) {}
    ~SavedMenuServices() { g_MenuServices = saved_; }
    SavedMenuServices(const SavedMenuServices&) = delete;
    SavedMenuServices& operator=(const SavedMenuServices&) = delete;

private:
    MenuServices saved_;
};

// While it lives, a page switch and a closing are recorded, then run; the
// confirm handler is only recorded (it starts games and ends the program).
// The game-flow commands run as before.
class RecordMenuCalls : SavedMenuServices {
public:
    RecordMenuCalls();
};

// While it lives, the menu's game-flow commands are recorded and answered
// without running (the real ones need a game definition and a level list,
// and end the program without them): 0, or PZ_FAIL for a load of a refused
// slot. Page switches, closings and the confirm handler run as before.
class RecordGameFlow : SavedMenuServices {
public:
    RecordGameFlow();
};

} // namespace vtxtest
