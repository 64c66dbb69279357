// Weak doubles of the menu's save (CMenu::SaveGame, CMenu::SlotName) while
// the save pages are not built: the save is recorded in the main loop's
// record when that is linked and printed for the probe's runs. Every test
// program links them (test_hooks.cpp calls MenuServices()), because the
// shop pulls in the menu's confirm handler, which saves.
#pragma once

namespace vtxtest {

struct MenuServiceRecord {
    void Reset() {}
};

MenuServiceRecord& MenuServices();

} // namespace vtxtest
