#include "tests/support/menu_service_doubles.h"

#include <stdio.h>

#include <string>

#include "frontend/menu.h"
#include "tests/support/main_loop_doubles.h"

// A weak reference: the main loop's record when its doubles are linked in,
// never a reason to link them.
namespace vtxtest {
__attribute__((weak)) MainLoopRecord& MainLoopServices();
}

namespace vtxtest {

MenuServiceRecord& MenuServices() {
    static MenuServiceRecord record;
    return record;
}

} // namespace vtxtest

// The menu's save, recorded in the main loop's record when it is linked;
// the probe's runs read it among the start-up records on stdout.
__attribute__((weak)) int CMenu::SaveGame(int slot, const char* name) {
    const std::string call =
        "CMenu::SaveGame(" + std::to_string(slot) + ", " + (name ? name : "") + ")";
    if (&vtxtest::MainLoopServices)
        vtxtest::MainLoopServices().calls.push_back(call);
    printf("vtxtest: %s\n", call.c_str());
    fflush(stdout);
    return 0;
}

__attribute__((weak)) const char* CMenu::SlotName(int slot) const {
    return slot == 0 ? "AUTOSAVE" : "";
}
