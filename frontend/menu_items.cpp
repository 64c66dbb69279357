#include "frontend/menu.h"

void CMenu::ForgetItem(const CShopItem* item) {
    const auto matches = [item](const CShopItem* p) { return p && (!item || p == item); };
    if (matches(shownItem))
        shownItem = nullptr;
    if (matches(cargoItem))
        cargoItem = nullptr;
    if (matches(crackItem))
        crackItem = nullptr;
}
