// Recording doubles of the menu services the shop and item page call before
// their own modules are built: the hangar's uninstall and ship pictures, the
// terminal's state, the frame's page switch, closing, help-line setter and
// confirm handler, the new-game page's difficulty names. Weak, so the real
// definitions replace them as they land. Every test program links them
// (test_hooks.cpp), because the item picture hook pulls the shop in.
#pragma once

#include <vector>

class CShopItem;

namespace vtxtest {

struct MenuServiceRecord {
    std::vector<const CShopItem*> uninstalled; // CMenu::UninstallItem
    int nosePictures = 0;                      // CMenu::LoadShipNosePicture
    int enginePictures = 0;                    // CMenu::LoadShipEnginePicture
    int confirms = 0;                          // CMenu::OnConfirm
    bool manualCrack = false;                  // what CMenu::AtarixManualCrack answers
    void Reset() { *this = MenuServiceRecord(); }
};

MenuServiceRecord& MenuServices();

} // namespace vtxtest
