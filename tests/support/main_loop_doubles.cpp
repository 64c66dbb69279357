#include "tests/support/main_loop_doubles.h"

#include <stdio.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/screen.h"
#include "frontend/menu.h"
#include "game/level/game_frame.h"
#include "game/level/level_progression.h"
#include "game/level/level_start.h"
#include "game/level/settings.h"
#include "game/level/statistics.h"

namespace vtxtest {

MainLoopRecord& MainLoopServices() {
    static MainLoopRecord record;
    return record;
}

int MainLoopRecord::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

} // namespace vtxtest

namespace {

void Call(const std::string& name) {
    vtxtest::MainLoopServices().calls.push_back(name);
}

void Phase(const char* name) {
    Call(name);
    vtxtest::MainLoopServices().frameTimes.push_back(g_Screen ? g_Screen->frameTime : -1.0f);
}

} // namespace

__attribute__((weak)) void UpdateGameFrame() {
    Phase("UpdateGameFrame");
}
__attribute__((weak)) void AdvanceScroll(float dx) {
    Call("AdvanceScroll");
    vtxtest::MainLoopServices().advances.push_back(dx);
}
// The menu's closing, frame and page switch, recorded in place of the real
// ones in the programs that link with --wrap for them (the real menu is
// linked into every test program).
extern "C" void __wrap__ZN5CMenu5CloseEv(CMenu*) {
    Call("CMenu::Close");
}
extern "C" void __wrap__ZN5CMenu4DrawEv(CMenu*) {
    Call("CMenu::Draw");
}
extern "C" void __wrap__ZN5CMenu7SetMenuEii(CMenu* menu, int newPage, int) {
    Call("CMenu::SetMenu(" + std::to_string(newPage) + ")");
    menu->page = newPage;
}
