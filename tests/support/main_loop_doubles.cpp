/*
 * Replaces entries of the main loop's service table with lambdas that log to one shared record,
 * then puts the whole table back. Most log their name in calls; the menu's opening only raises
 * counters.
 */
#include "tests/support/main_loop_doubles.h"

#include <stdio.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/screen.h"
#include "frontend/menu.h"
#include "tests/support/hero_service_doubles.h"

namespace vtxtest {

MainLoopRecord& MainLoopServices() {
    static MainLoopRecord record;
    return record;
}

int MainLoopRecord::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

namespace {

void Call(const std::string& name) {
    vtxtest::MainLoopServices().calls.push_back(name);
}

void Phase(const char* name) {
    Call(name);
    // The time is stored beside the name, with -1 marking a call made while no screen exists.
    vtxtest::MainLoopServices().frameTimes.push_back(g_Screen ? g_Screen->frameTime : -1.0f);
}

} // namespace

RecordMainLoopServices::RecordMainLoopServices() : saved_(g_MainLoopServices) {
    g_MainLoopServices.updateGameFrame = [] {
        Phase("UpdateGameFrame");
        return 0;
    };
    g_MainLoopServices.openMenu = [] {
        // g_Menu must be set before the loop opens the menu or switches its page, as both write to
        // it.
        ++g_Menu->openCount;
        g_Menu->PublishState();
        ++HeroServices().menuOpens;
    };
    g_MainLoopServices.closeMenu = [] { Call("CMenu::Close"); };
    g_MainLoopServices.drawMenu = [] { Call("CMenu::Draw"); };
    g_MainLoopServices.setMenuPage = [](int page) {
        Call("CMenu::SetMenu(" + std::to_string(page) + ")");
        g_Menu->page = page;
    };
    g_MainLoopServices.saveAutosave = [] {
        Call("SaveAutosave");
        return 0;
    };
}

RecordMainLoopServices::~RecordMainLoopServices() {
    g_MainLoopServices = saved_;
}

} // namespace vtxtest
