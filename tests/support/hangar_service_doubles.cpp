#include "tests/support/hangar_service_doubles.h"

#include <stdio.h>

#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"

namespace vtxtest {

HangarServiceRecord& HangarServices() {
    static HangarServiceRecord record;
    return record;
}

} // namespace vtxtest

using vtxtest::HangarServices;

namespace {

const char* LongName(const CShopItem* item) {
    return item && item->type && item->type->longName ? item->type->longName->text : "";
}

bool InInventory(const CHero* hero, const CShopItem* item) {
    for (const CShopItem* it = hero && hero->items ? hero->items->head : nullptr; it; it = it->next)
        if (it == item)
            return true;
    return false;
}

} // namespace

// The page switch as the menu has it for the panels: the pick is dropped
// on pages other than 2, 4, 5 and 10, the shop page takes its tab.
__attribute__((weak)) void CMenu::SetMenu(int newPage, int subTab) {
    HangarServices().calls.push_back("SetMenu(" + std::to_string(newPage) + ", " +
                                     std::to_string(subTab) + ")");
    if (newPage != kPageItem && newPage != kPageSaveConfirm && newPage != kPageLoadConfirm &&
        newPage != kPageNewGame)
        shownItem = nullptr;
    if (newPage == kPageShop)
        shopTab = subTab;
    page = newPage;
}

__attribute__((weak)) void CMenu::Close() {
    HangarServices().calls.push_back("Close");
    visibility = kMenuClosing;
}

__attribute__((weak)) bool CMenu::AtarixRunning() const {
    return HangarServices().atarixRunning;
}

__attribute__((weak)) void CMenu::SetCursorText(const char* format,
                                                std::initializer_list<TextArg> args) {
    if (!format || !format[0]) {
        helpText[0] = '\0';
        return;
    }
    FormatBundleText(helpText, sizeof helpText, format, args);
    helpState = 1;
    helpColour[0] = 255;
    helpColour[1] = 255;
    helpColour[2] = 100;
}

// The shop's help lines, with the price as a plain number.
__attribute__((weak)) void CMenu::ShowPriceWarning(int kind, int price) {
    const std::string money = std::to_string(price);
    if (kind == 0)
        SetCursorText(GetText(CURSOR_NOT_ENOUGH_MONEY), {money.c_str()});
    else
        SetCursorText(GetText(CURSOR_CANT_SELL_ITEM));
    helpColour[0] = 255;
    helpColour[1] = 10;
    helpColour[2] = 10;
}

__attribute__((weak)) void CMenu::ShowBuyHelp(const CShopItem* item, bool installFlag) {
    const std::string money = std::to_string(item->GetSellPrice());
    SetCursorText(GetText(installFlag ? CURSOR_BUY_AND_INSTALL : CURSOR_BUY_PAY),
                  {LongName(item), money.c_str()});
}

__attribute__((weak)) void CMenu::ShowSellHelp(const CShopItem* item) {
    const std::string money = std::to_string(item->GetSellPrice());
    SetCursorText(GetText(CURSOR_SELL), {LongName(item), money.c_str()});
}

// A copy of the stock item into the inventory at its level's price; a
// device is bought in place.
__attribute__((weak)) CShopItem* CMenu::BuyItem(CShopItem* stockItem) {
    HangarServices().calls.push_back("BuyItem");
    if (!stockItem || !stockItem->type || !hero)
        return nullptr;
    const int price = stockItem->type->price[ClampShopItemLevel(stockItem->type, stockItem->level)];
    if (hero->cash < price)
        return nullptr;
    hero->cash -= price;
    if (stockItem->state == ITEM_STATE_DEVICE) {
        stockItem->count = 1;
        stockItem->level = 0;
        return stockItem;
    }
    if (!hero->items)
        return nullptr;
    CShopItem* item = new CShopItem();
    item->type = stockItem->type;
    item->level = stockItem->level;
    item->state = stockItem->state;
    hero->items->Add(item);
    return item;
}

// Deletes an inventory item after dropping every pointer to it; a device
// loses its count.
__attribute__((weak)) void CMenu::SellItem(CShopItem* item, float) {
    HangarServices().calls.push_back("SellItem");
    if (!item || !hero)
        return;
    if (item->state == ITEM_STATE_DEVICE) {
        item->count = 0;
        item->level = 0;
        return;
    }
    if (!InInventory(hero, item))
        return;
    const bool mounted = item->state == ITEM_STATE_MOUNTED;
    hero->RemoveItemFromWeaponSets(item);
    if (shownItem == item)
        shownItem = nullptr;
    if (cargoItem == item)
        cargoItem = nullptr;
    CShopItem* it = item;
    hero->items->Remove(it, true);
    if (mounted)
        hero->ReBuildWeaponsByWeaponSet();
}

// The view start moves back from the newest cargo item until it shows in
// the last of the eleven rows; that row glows.
__attribute__((weak)) void CMenu::RevealNewestCargoItem() {
    HangarServices().calls.push_back("RevealNewestCargoItem");
    if (!hero || !hero->items)
        return;
    int k = -1;
    for (CShopItem* it = hero->items->tail; it; it = it->prev) {
        if (it->state != ITEM_STATE_CARGO)
            continue;
        k += 1;
        if (k == 0 && it == cargoItem)
            break;
        cargoItem = it;
        if (k == kMenuCargoRows - 1)
            break;
    }
    if (k >= 0)
        cargoCells[k] = 40.0f;
}

// The body picture "%s_%i_%i.bmp" of bitmap_big and the levels of devices
// 20 and 4 (0 where the model lacks them).
__attribute__((weak)) int CMenu::LoadShipPicture() {
    const CHeroModel* model = hero ? hero->model : nullptr;
    if (!model || !model->bitmap_big || !model->bitmap_big->text || !model->bitmap_big->text[0])
        return PZ_FAIL;
    const int paint = model->DeviceLevels(DEV_FRAME) > 0 ? hero->GetDeviceLevel(DEV_FRAME) : 0;
    const int wings = model->DeviceLevels(DEV_WINGS) > 0 ? hero->GetDeviceLevel(DEV_WINGS) : 0;
    char name[1024];
    snprintf(name, sizeof name, "%s_%i_%i.bmp", model->bitmap_big->text, paint, wings);
    HangarServices().bodyPictures.push_back(name);
    if (!modelPictures[0])
        modelPictures[0] = new CPZTexture();
    return modelPictures[0]->Load(name, PZ_COLOUR_KEY) == 0 ? 0 : PZ_FAIL;
}

__attribute__((weak)) void CMenu::ResetCargo() {
    for (float& cell : cargoCells)
        cell = 0.0f;
}
