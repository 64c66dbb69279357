/*
 * Clears the menu's three item pointers where they refer to a given item.
 */
#include "frontend/atarix.h"
#include "frontend/menu.h"

void CMenu::ForgetItem(const CShopItem* item) {
    // A null item matches every pointer that is set, so ForgetItem(nullptr) clears all three.
    const auto matches = [item](const CShopItem* p) { return p && (!item || p == item); };
    if (matches(shownItem))
        shownItem = nullptr;
    if (matches(cargoItem))
        cargoItem = nullptr;
    PublishState();
    if (!matches(crackItem))
        return;
    crackItem = nullptr;
    if (atarix && (atarix->mode == ATARIX_MODE_MANUAL || atarix->row >= 0)) {
        atarix->row = -1;
        if (atarix->mode == ATARIX_MODE_MANUAL)
            atarix->mode = ATARIX_MODE_MENU;
    }
}
