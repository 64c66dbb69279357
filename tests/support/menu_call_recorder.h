// The record of the menu's page switches and closings that the pages and
// panels ask for. A test program that includes this header links with
// --wrap for CMenu::SetMenu, CMenu::Close and CMenu::OnConfirm
// (tests/frontend/menu_recorder.cmake): a switch or a closing is recorded, then
// the real one runs; the confirm handler is only recorded (it starts games
// and ends the program). It defines the wraps: include it in one source of
// the program.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct MenuCallRecord {
    std::vector<std::string> calls; // "SetMenu(2, 2)", "Close", "OnConfirm"
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
    void Reset() { *this = MenuCallRecord(); }
};

inline MenuCallRecord& MenuCalls() {
    static MenuCallRecord record;
    return record;
}

} // namespace vtxtest

class CMenu;
extern "C" void __real__ZN5CMenu7SetMenuEii(CMenu* menu, int page, int subTab);
extern "C" void __real__ZN5CMenu5CloseEv(CMenu* menu);

extern "C" void __wrap__ZN5CMenu7SetMenuEii(CMenu* menu, int page, int subTab) {
    vtxtest::MenuCalls().calls.push_back("SetMenu(" + std::to_string(page) + ", " +
                                         std::to_string(subTab) + ")");
    __real__ZN5CMenu7SetMenuEii(menu, page, subTab);
}

extern "C" void __wrap__ZN5CMenu5CloseEv(CMenu* menu) {
    vtxtest::MenuCalls().calls.push_back("Close");
    __real__ZN5CMenu5CloseEv(menu);
}

extern "C" void __wrap__ZN5CMenu9OnConfirmEv(CMenu*) {
    vtxtest::MenuCalls().calls.push_back("OnConfirm");
}
