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
__attribute__((weak)) void CMenu::Close() {
    Call("CMenu::Close");
}
__attribute__((weak)) void CMenu::Draw() {
    Call("CMenu::Draw");
}
__attribute__((weak)) void CMenu::SetMenu(int newPage, int) {
    Call("CMenu::SetMenu(" + std::to_string(newPage) + ")");
    page = newPage;
}
