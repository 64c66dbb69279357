// Recording doubles of the menu services the hangar panels call before
// their own modules are built: the shop's buying, selling, help lines,
// cargo view and body picture, and the menu core's page switch, closing,
// help-line setter, cargo glow reset and the terminal's state. Weak, so the real definitions
// replace them as they land. A test links them by calling HangarServices().
#pragma once

#include <string>
#include <vector>

class CShopItem;

namespace vtxtest {

struct HangarServiceRecord {
    std::vector<std::string> calls;        // "SetMenu(2, 2)", "Close", "BuyItem", "SellItem", ...
    std::vector<std::string> bodyPictures; // file names CMenu::LoadShipPicture loaded
    bool atarixRunning = false;            // what CMenu::AtarixRunning answers
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
    void Reset() { *this = HangarServiceRecord(); }
};

HangarServiceRecord& HangarServices();

} // namespace vtxtest
