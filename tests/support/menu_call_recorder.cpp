/*
 * Wraps the menu's service table so that requests land in one shared record, and leaves the
 * restoring to the base class. Each recorder changes only its own entries, so the two can be
 * combined.
 */
#include "tests/support/menu_call_recorder.h"

#include <algorithm>

#include "engine/log.h"
#include "game/level/level_progression.h"

namespace vtxtest {

MenuCallRecord& MenuCalls() {
    static MenuCallRecord record;
    return record;
}

int MenuCallRecord::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

bool MenuCallRecord::Switched(int page) const {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

RecordMenuCalls::RecordMenuCalls() {
    g_MenuServices.setMenu = [](CMenu* menu, int page, int subTab) {
        MenuCalls().calls.push_back("SetMenu(" + std::to_string(page) + ", " +
                                    std::to_string(subTab) + ")");
        MenuCalls().pages.push_back(page);
        // Forwards to the game's fixed table, not to the entry found at the start, so an earlier
        // replacement is bypassed.
        kGameMenuServices.setMenu(menu, page, subTab);
    };
    g_MenuServices.close = [](CMenu* menu) {
        MenuCalls().calls.push_back("Close");
        kGameMenuServices.close(menu);
    };
    g_MenuServices.onConfirm = [](CMenu*) { MenuCalls().calls.push_back("OnConfirm"); };
}

RecordGameFlow::RecordGameFlow() {
    g_MenuServices.runGameFlowCommand = [](int command, int slot) {
        MenuCalls().flow.push_back({command, slot});
        // With slot 3 refused, a load of slot 3 gives PZ_FAIL, while another command on slot 3
        // gives 0; both are recorded.
        return command == kGameFlowLoadSlot && MenuCalls().refusedSlots.count(slot) ? PZ_FAIL : 0;
    };
}

} // namespace vtxtest
