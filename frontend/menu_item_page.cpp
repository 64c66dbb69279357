// The item page: the shown item's TV picture, level control, price line and
// description, the action row shared with the other pages, the rules of
// buying, selling, upgrading and the ship change, their help lines, and the
// panel helpers other pages draw with.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "engine/texture.h"
#include "frontend/hangar_panel_util.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/money_format.h"
#include "game/level/save_game_info.h"
#include "game/level/settings.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"

namespace {

constexpr CPZRect kFill = {16, 0, 32, 16}; // the GUI sheet's plain fill
// Upper limit of the level buttons' glow. It rises by 300 a second, so the limit is reached in
// about 0.13 seconds. DrawLevelButton turns 40 into a grey of 3 * 40 + 128 = 248, which still fits
// a colour byte.
constexpr float kButtonGlow = 40.0f;

int ScreenH() {
    return g_Screen ? g_Screen->height : 600;
}

// Replaces a missing text by an empty string, so the result can go straight to snprintf or a font
// without a null test.
const char* Text(int id) {
    const char* t = GetText(id);
    return t ? t : "";
}

// Returns null when the item, its type or the name is missing. Callers take that as nothing to
// show.
const char* LongName(const CShopItem* item) {
    return item && item->type && item->type->longName ? item->type->longName->text : nullptr;
}

// Limits the type's own figure to 0 through kShopItemLevels, because callers index the price table
// with levels below this count. Levels are counted from 0, so the highest one is the result minus
// 1.
int Levels(const CShopItemType* t) {
    return t ? std::min(std::max(t->max_level, 0), kShopItemLevels) : 0;
}

// An amount formatted into a buffer inside the object. The value comes in as long long so that
// callers can negate the lowest int without overflow, and it is then limited to the int range. The
// text lives as long as the object: a temporary lasts until the end of the call it is passed to.
struct Money {
    explicit Money(long long value, const char* prefix = "") {
        const int v =
            static_cast<int>(std::min<long long>(std::max<long long>(value, INT32_MIN), INT32_MAX));
        FormatMoney(v, text, sizeof text, prefix);
    }
    char text[kMoneyTextSize];
};

// Fire angle of the fire-angle device's level.
int AngleOfLevel(int level) {
    switch (level) {
    case 0:
        return 0;
    case 1:
        return 20;
    case 2:
        return 90;
    case 3:
        return 180;
    // Level 4 is the last angle, but any other level, negative ones included, also ends here.
    default:
        return 260;
    }
}

// Compares addresses and reads nothing from the item itself. A null list holds nothing.
bool InList(const CPZList<CShopItem>* list, const CShopItem* item) {
    for (const CShopItem* it = list ? list->head : nullptr; it; it = it->next)
        if (it == item)
            return true;
    return false;
}

} // namespace

// --- prices and help lines ---

int CMenu::GetUpgradePrice(const CShopItem* item) const {
    if (!item || !item->type)
        return 0;
    const int L = item->level;
    if (L < 0 || L >= Levels(item->type) - 1)
        return 0;
    // The price table holds the full price at a level, not the cost of a step. With prices 100,
    // 150 and 230, going from level 0 to 1 costs 50 and from 1 to 2 costs 80. At the top level the
    // result is 0.
    return item->type->price[L + 1] - item->type->price[L];
}

// The mirror of GetUpgradePrice: the whole step is paid back, so going up a level and down again
// leaves the cash as it was. Level 0 has no step below it and gives 0.
int CMenu::GetDowngradeRefund(const CShopItem* item) const {
    if (!item || !item->type)
        return 0;
    const int L = item->level;
    if (L <= 0 || L >= Levels(item->type))
        return 0;
    return item->type->price[L] - item->type->price[L - 1];
}

// Kind 0 means too little cash and uses the price; kind 1 means the item cannot be sold and
// ignores it. Other kinds return before the help colour is turned red.
void CMenu::ShowPriceWarning(int kind, int price) {
    if (kind == 0) {
        SetCursorText(Text(CURSOR_NOT_ENOUGH_MONEY), {Money(price).text});
    } else if (kind == 1) {
        SetCursorText(Text(CURSOR_CANT_SELL_ITEM));
    } else {
        return;
    }
    helpColour[0] = 255;
    helpColour[1] = 10;
    helpColour[2] = 10;
}

// For a ship the price may be negative, which means the hero gets money back. The sign then picks
// the text and the amount is shown without it: -500 appears as 500 in the earning line. The
// install text goes before the ship texts.
void CMenu::ShowBuyHelp(const CShopItem* item, bool installFlag) {
    const char* name = LongName(item);
    if (!name)
        return;
    const int price = item->GetSellPrice();
    const Money m(price < 0 ? -static_cast<long long>(price) : price);
    if (installFlag)
        SetCursorText(Text(CURSOR_BUY_AND_INSTALL), {name, m.text});
    else if (item->type->type != ITEM_KIND_SHIP)
        SetCursorText(Text(CURSOR_BUY_PAY), {name, m.text});
    else if (price < 0)
        SetCursorText(Text(CURSOR_CHANGE_SHIP_EARN), {m.text});
    else if (price == 0)
        SetCursorText(Text(CURSOR_CHANGE_SHIP_FREE));
    else
        SetCursorText(Text(CURSOR_CHANGE_SHIP_PAY), {m.text});
}

void CMenu::ShowSellHelp(const CShopItem* item) {
    if (const char* name = LongName(item))
        SetCursorText(Text(CURSOR_SELL), {name, Money(item->GetSellPrice()).text});
}

// --- buying, selling, levels ---

CShopItem* CMenu::BuyItem(CShopItem* stockItem) {
    // Two kinds of purchase. A device is an item the hero already has with a count of 0, and
    // buying it switches it on; other stock is copied into the hero's inventory while the shop
    // keeps its own. Null means refused, with cash and inventory unchanged.
    if (!stockItem || !stockItem->type || !hero)
        return nullptr;
    CShopItemType* type = stockItem->type;
    CShopItem* result = nullptr;
    int price = 0;
    if (stockItem->state == ITEM_STATE_DEVICE) {
        price = type->price[0];
        if (hero->cash < price)
            return nullptr;
        stockItem->level = 0;
        stockItem->count = 1;
        // The level was set to 0 just above, so SetItemLevel sees no change and reloads no
        // picture. The call is still needed, as it tells the hero that the device is now at level
        // 0. Slot -1 plays no sound.
        SetItemLevel(0, stockItem, true, -1);
        result = stockItem;
    } else {
        price = type->price[ClampShopItemLevel(type, stockItem->level)];
        if (hero->cash < price || !hero->items)
            return nullptr;
        // The state is copied as well, so the new item still counts as shop stock when it is
        // returned. The caller has to move it to the cargo bay.
        result = new CShopItem();
        result->type = type;
        result->level = stockItem->level;
        result->count = stockItem->count;
        result->trial = stockItem->trial;
        result->state = stockItem->state;
        hero->items->Add(result);
        // Some types bring a second item as a gift; a negative presentIndex means none. The gift
        // starts at level 0 in the cargo bay and adds nothing to the price.
        CShopItemType* presentType = g_ShopItemTypes && type->presentIndex >= 0
                                         ? g_ShopItemTypes->GetAt(type->presentIndex)
                                         : nullptr;
        if (presentType) {
            CShopItem* present = new CShopItem();
            present->level = 0;
            present->count = 1;
            present->SetType(presentType);
            present->state = ITEM_STATE_CARGO;
            hero->items->Add(present);
        }
    }
    // Reached when all refusals are behind, so cash is taken once and for a completed purchase.
    hero->cash -= price;
    Log("Shop: %s bought for %i", hangar::TypeName(stockItem), price);
    PlaySound(sounds[kMenuSoundMoney], false, -1, -1);
    return result;
}

// A spread of 0 or less sells at the item's sell price, a positive one at a random price. An
// inventory item is freed here, so the caller must not use its pointer afterwards.
void CMenu::SellItem(CShopItem* item, float spread) {
    if (!item || !item->type || !hero)
        return;
    const bool device = item->state == ITEM_STATE_DEVICE;
    // Only what the hero holds can be sold: a device, or an item of the inventory.
    if (!device && !InList(hero->items, item))
        return;
    int price;
    if (spread <= 0.0f) {
        price = item->GetSellPrice();
    } else {
        // The range lies around the table price of the item's level: a price of 1000 with a spread
        // of 0.5 gives 500 to 1500.
        const float p =
            static_cast<float>(item->type->price[ClampShopItemLevel(item->type, item->level)]);
        price = RandInt(static_cast<int>(p - p * spread), static_cast<int>(p + p * spread));
    }
    // Compared before the item is taken away, since the page must be left afterwards if it was
    // showing this item.
    const bool wasShown = item == shownItem;
    // The name is read before an inventory item is freed.
    Log("Shop: %s sold for %i", hangar::TypeName(item), price);
    if (device) {
        // Level -1 empties the device and sets its count to 0. The item itself stays with the hero
        // and can be bought again.
        SetItemLevel(-1, item, true, -1);
    } else {
        // The order matters: the mounted state is read while the item exists, the weapon sets and
        // the menu drop their references, then the list frees it. Weapons are rebuilt last, from
        // sets that no longer name it.
        const bool mounted = item->state == ITEM_STATE_MOUNTED;
        hero->RemoveItemFromWeaponSets(item);
        ForgetItem(item);
        CShopItem* it = item;
        hero->items->Remove(it, true);
        if (mounted)
            hero->ReBuildWeaponsByWeaponSet();
    }
    hero->cash += price;
    if (wasShown)
        g_MenuServices.setMenu(this, returnPage, returnPage == kPageShop ? shopTab : 0);
    PlaySound(sounds[kMenuSoundMoney], false, -1, -1);
}

// Accepts levels 0 up to the type's last one, and a negative level to take the item away. Levels
// above the range fail with nothing changed. The caller settles the money; this method does not
// touch cash.
int CMenu::SetItemLevel(int newLevel, CShopItem* item, bool refresh, int soundSlot) {
    if (!item || !item->type)
        return PZ_FAIL;
    const int M = Levels(item->type);
    if (newLevel > M - 1)
        return PZ_FAIL;
    // Taken before the level is written, because the later steps need to know whether it moved.
    // Setting the same level again skips the pictures but still informs the hero and plays the
    // sound.
    const bool changed = newLevel != item->level;
    if (changed && newLevel >= 0) {
        item->level = newLevel;
        Log("Shop: %s at level %i", hangar::TypeName(item), newLevel + 1);
        if (refresh)
            LoadItemPicture(0);
    }
    if (newLevel < 0) {
        item->level = 0;
        item->count = 0;
    }

    // A mounted item changes the weapons, so they are rebuilt. Otherwise a device passes its new
    // level on to the hero, and a removal arrives there as the negative level, not as 0.
    if (item->state == ITEM_STATE_MOUNTED) {
        if (changed && hero)
            hero->ReBuildWeaponsByWeaponSet();
    } else if (item->type->type == ITEM_KIND_DEVICE && hero) {
        const int device = item->type->modelIndex;
        hero->SetDevice(device, newLevel, M);
        // Engine, nose and wings show on the ship, so their picture is loaded first and the ship's
        // bitmaps are built after it. Other devices need neither.
        if (changed && refresh &&
            (device == DEV_ENGINE || device == DEV_NOSE || device == DEV_WINGS)) {
            if (device == DEV_ENGINE)
                LoadShipEnginePicture();
            else if (device == DEV_NOSE)
                LoadShipNosePicture();
            else
                LoadShipPicture();
            hero->BuildShipBitmaps();
        }
    }

    // Slots outside 1 to 11 are silent, which is how buying and selling avoid a second sound
    // beside the money sound.
    if (soundSlot >= 1 && soundSlot <= 11)
        PlaySound(sounds[soundSlot], false, -1, -1);
    return 0;
}

// Scrolls the cargo list so that its newest item is in view, and lights that item's cell.
// cargoItem is the item in the top row.
void CMenu::RevealNewestCargoItem() {
    if (!hero || !hero->items)
        return;
    int k = -1;
    // Walks back from the newest item, moving the top row along until the rows are full or the
    // cargo ends. If there were 4 rows and cargo items a to f, it passes f, e, d and c, leaving c
    // on top and f in row 3. With just a and b, a is on top and b in row 1.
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
    // After the walk k is the row of the newest item. It is still -1 when no item is in the cargo
    // bay, and then no cell may be touched.
    if (k >= 0)
        cargoCells[k] = 40.0f;
}

int CMenu::LoadShipPicture() {
    const CHeroModel* model = hero ? hero->model : nullptr;
    if (!model || !model->bitmap_big || !model->bitmap_big->text || !model->bitmap_big->text[0])
        return PZ_FAIL;
    // The texture is created at the first use and loaded over at later ones, so repainting
    // allocates no new object.
    if (!modelPictures[0])
        modelPictures[0] = new CPZTexture();
    // The file name carries the levels of the frame and the wings: paint 2 and wings 1 give the
    // model's base name followed by _2_1.bmp. A part without levels on this model counts as 0.
    const int paint = model->DeviceLevels(DEV_FRAME) > 0 ? hero->GetDeviceLevel(DEV_FRAME) : 0;
    const int wings = model->DeviceLevels(DEV_WINGS) > 0 ? hero->GetDeviceLevel(DEV_WINGS) : 0;
    char name[1024];
    snprintf(name, sizeof name, "%s_%i_%i.bmp", model->bitmap_big->text, paint, wings);
    return modelPictures[0]->Load(name, PZ_COLOUR_KEY) == 0 ? 0 : PZ_FAIL;
}

// --- panel helpers ---

void CMenu::DrawPanelShade(int top) {
    CPZTexture* sheet = textures[kMenuTextureHelpBar];
    CPZTexture* panel = textures[kMenuTexturePanel];
    if (!sheet || !panel)
        return;
    const int S = static_cast<int>(panelX);
    // The box keeps 11 pixels free at both sides of the panel and ends 15 above the bottom. Its
    // top moves down with the extra height, so a top of 99 becomes 219 on a screen 600 high.
    const int box[4] = {S + 11, g_MenuExtraHeight + top, S + 11 + panel->imageW - 22,
                        ScreenH() - 15};
    sheet->Blt(box, &kFill, Rgba(0, 0, 0, 180), 0);
}

void CMenu::DrawSeparator(int y) {
    CPZTexture* panel = textures[kMenuTexturePanel];
    if (!panel)
        return;
    // Copies two rows of the panel's own picture back to the place they came from. Over the dark
    // shade they appear as a bright line, so this must be drawn after DrawPanelShade.
    const CPZRect rows = {16, y, panel->imageW, y + 2};
    panel->BltAt(static_cast<int>(panelX) + 16, y, &rows, 0xffffffffu, 0);
}

void CMenu::DrawCashPanel() {
    const int H = ScreenH();
    DrawSeparator(H - 100);
    CPZBitmapFont* font = g_Fonts[kFontShop];
    CPZTexture* panel = textures[kMenuTexturePanel];
    if (!font || !hero)
        return;
    const int W = panel ? panel->imageW : 0;
    const Money m(hero->cash, Text(MENU_CASH_));
    font->Print(static_cast<int>(static_cast<float>(W / 2) + panelX), H - 65, m.text,
                Rgba(255, 255, 50, 255), 2);
}

// --- the item panel ---

// What the level buttons of the item panel share in one frame.
struct MenuLevelControl {
    CShopItem* item = nullptr;
    int levels = 0;         // the item type's levels
    int levelBefore = 0;    // the item's level as the frame began
    bool allowed = false;   // the hangar, or the fire angle anywhere
    bool paint = false;     // the paint job: levels are colours, free
    bool fireAngle = false; // levels are angles
    int upgradePrice = 0;
    // Judged from the cash and level before any click in this frame.
    bool tooPoor = false;
};

void CMenu::DoItemPanel() {
    // The hint is decided anew in each frame: the level control sets it from what the mouse is
    // over, and DrawPriceLine then turns it into text. DrawPriceLine must therefore come after
    // DoLevelControl.
    priceHint = 0;
    CShopItem* item = shownItem;
    if (!item || !item->type) {
        GoBackFromItem();
        return;
    }
    const int cash = hero ? hero->cash : 0;
    DrawPanelShade(99);
    if (itemTop)
        itemTop->BltAt(static_cast<int>(panelX), 34, nullptr, 0xffffffffu, 0);
    DrawTvPicture();
    ShowItemIconHelp(item);
    // Worked out once before the buttons run, so in the frame of a click the price line still
    // shows the step just paid for.
    const int upgradePrice = GetUpgradePrice(item);
    if ((hero && item == hero->devices[DEV_BASE]) || item == g_LevelMenuData.menuItemNewGame)
        DrawProfile();
    DrawItemTitle(item);
    DoLevelControl(item, upgradePrice, cash < upgradePrice);
    DrawPriceLine(item, cash, upgradePrice);
    DrawItemDescription(item->type);
}

// The TV picture opens like a tube screen: a line widening, then the height.
void CMenu::DrawTvPicture() {
    if (!tvPicture)
        return;
    const int S = static_cast<int>(panelX);
    if (tvZoomY >= 1.0f) {
        tvPicture->BltAt(S + 14, 62, nullptr, 0xffffffffu, 0);
        return;
    }
    const float dt = FrameTime();
    // First the width grows at 8 a second, with the height held at 0.01 as a thin line; from 0
    // that takes an eighth of a second. Once the width is full the height grows at 20 a second,
    // about a twentieth of a second.
    if (tvZoomX < 1.0f) {
        CPZScreen::SetTexEnvCombine4x();
        tvZoomY = 0.01f;
        tvZoomX = std::min(tvZoomX + 8.0f * dt, 1.0f);
    } else {
        CPZScreen::SetTexEnvCombine2x();
        tvZoomY = std::min(tvZoomY + 20.0f * dt, 1.0f);
    }
    const int w = tvPicture->imageW / 2, h = tvPicture->imageH / 2;
    // Keeps the middle of the picture in place while it grows. A picture 200 wide at half zoom
    // starts 50 pixels right of its final left edge.
    const int left =
        static_cast<int>(static_cast<float>(S + w + 14) - static_cast<float>(w) * tvZoomX);
    const int top = static_cast<int>(static_cast<float>(h + 62) - static_cast<float>(h) * tvZoomY);
    tvPicture->BltScaledXY(left, top, nullptr, tvZoomX, tvZoomY, 0xffffffffu, 0);
    // The combine mode would otherwise stay on for whatever is drawn next.
    CPZScreen::SetTexEnvModulate();
}

// The help of the ammo and rotary icons beside the picture.
void CMenu::ShowItemIconHelp(const CShopItem* item) {
    const CShopItemType* type = item->type;
    const int S = static_cast<int>(panelX);
    const bool hovering = cursor != nullptr;
    // The text is found by adding to CURSOR_AMMO_1, so the five ammo texts must keep consecutive
    // ids in the order of ammo_type.
    if ((item->state == ITEM_STATE_CARGO || item->state == ITEM_STATE_MOUNTED) &&
        type->ammo_type >= 1 && type->ammo_type <= 5 && hovering &&
        cursor->IsIn(S + 8, 50, S + 53, 90))
        SetCursorText(Text(CURSOR_AMMO_1 + type->ammo_type - 1));
    if (item->state != ITEM_STATE_SHOP && type->rotary_type != 0 && hovering &&
        cursor->IsIn(S + 11, 92, S + 53, 130))
        SetCursorText(
            Text(type->rotary_type == 1 ? CURSOR_WEAPON_ROTARY : CURSOR_WEAPON_AUTOTRACK));
}

void CMenu::DrawItemTitle(const CShopItem* item) {
    CPZBitmapFont* font3 = g_Fonts[kFontShop];
    if (!font3)
        return;
    const int S = static_cast<int>(panelX);
    CPZTexture* panel = textures[kMenuTexturePanel];
    const int W = panel ? panel->imageW : 0;
    const uint32_t c = Rgba(255, 255, 100, 255);
    // On the save and load pages the title names the chosen save instead of the item. Slot 0 is
    // the autosave; other slots show the short name with the slot number.
    if (page == kPageSaveConfirm || page == kPageLoadConfirm) {
        if (selectedSave) {
            char title[128] = "";
            if (selectedSave->slot == 0)
                snprintf(title, sizeof title, "AUTOSAVE");
            else if (item->type->shortName)
                snprintf(title, sizeof title, "%s %i", item->type->shortName->text,
                         selectedSave->slot);
            font3->Print(W / 2 + S, 45, title, c, 2);
        }
    } else if (const char* name = LongName(item)) {
        font3->Print(W / 2 + S, 45, name, c, 2);
    }
}

void CMenu::DoLevelControl(CShopItem* item, int upgradePrice, bool tooPoor) {
    MenuLevelControl lc;
    lc.item = item;
    lc.levels = Levels(item->type);
    lc.levelBefore = item->level;
    // Requires an owned item with more than one level. That also protects DrawLevelMeter, which
    // divides by the number of levels minus 1.
    if (!(lc.levels > 1 && item->state != ITEM_STATE_SHOP && item->count == 1))
        return;
    DrawLevelMeter(lc.levelBefore, lc.levels);
    lc.fireAngle = hero && item == hero->devices[DEV_FIRE_ANGLE];
    lc.allowed = (context == kMenuContextHangar && g_ShopType != 0) || lc.fireAngle;
    // The paint job is recognised by the action in slot 1, not by the item itself.
    lc.paint = actions[1] == kActionDevice;
    lc.upgradePrice = upgradePrice;
    lc.tooPoor = tooPoor;
    if (lc.paint)
        priceHint = 3;
    // The order counts: the upgrade may change the level, and the downgrade button reads it again
    // from the item afterwards.
    DoUpgradeButton(lc);
    ShowCurrentLevelHelp(lc);
    DoDowngradeButton(lc);
}

void CMenu::DrawLevelMeter(int level, int levels) {
    CPZTexture* meter = textures[kMenuTextureLevelMeter];
    if (!meter)
        return;
    const int S = static_cast<int>(panelX);
    const int mh = meter->imageH;
    // The lower part up to the level is drawn bright, the rest dark. Level 2 of 5 levels fills 2 /
    // 4 of the height, so 48 of 96 rows. The fixed places 88 and 184 join up for a picture 96 rows
    // high.
    const int fill = static_cast<int>(static_cast<float>(level) / static_cast<float>(levels - 1) *
                                      static_cast<float>(mh));
    const CPZRect lower = {0, mh - fill, meter->imageW, mh};
    const CPZRect upper = {0, 0, meter->imageW, mh - fill};
    if (fill > 0)
        meter->BltAt(S + 219, 184 - fill, &lower, 0xffffffffu, 0);
    if (mh - fill > 0)
        meter->BltAt(S + 219, 88, &upper, Rgba(80, 80, 80, 255), 0);
}

void CMenu::RefuseLevelChange() {
    SetCursorText(Text(CURSOR_NO_UPGRADE_IN_MISSION));
    helpColour[0] = 255;
    helpColour[1] = 10;
    helpColour[2] = 10;
}

void CMenu::RepaintShip() {
    if (hero)
        hero->BuildShipBitmaps();
    LoadShipPicture();
}

// With any glow the button takes its colour from the glow, and plain is ignored. At the full glow
// of 40 this is a grey of 248, or a red of 140 when the cash is short. plain applies once the glow
// has faded to 0.
void CMenu::DrawLevelButton(int y, int frame, float glow, uint32_t plain, bool red) {
    if (!levelButtons)
        return;
    levelButtons->x = static_cast<float>(static_cast<int>(panelX) + 209);
    levelButtons->y = static_cast<float>(y);
    if (glow > 0.0f) {
        const int g = static_cast<int>(3.0f * glow + 128.0f);
        levelButtons->colour =
            red ? Rgba(static_cast<int>(glow + 100.0f), 0, 0, 255) : Rgba(g, g, g, 255);
        CPZScreen::SetTexEnvCombine2x();
        levelButtons->Draw(frame);
        CPZScreen::SetTexEnvModulate();
    } else {
        levelButtons->colour = plain;
        levelButtons->Draw(frame);
    }
}

void CMenu::DoUpgradeButton(const MenuLevelControl& lc) {
    const int S = static_cast<int>(panelX);
    const float dt = FrameTime();
    const int L = lc.levelBefore, M = lc.levels;
    // At the top level the button does not count as hovered, so it fades out and cannot be
    // clicked. The new level L + 1 is thus within the item's range below.
    const bool hovered = cursor && cursor->IsIn(S + 209, 63, S + 239, 93) && L < M - 1;
    if (hovered && !lc.allowed) {
        RefuseLevelChange();
        upgradeGlow = std::max(upgradeGlow - 300.0f * dt, 0.0f);
    } else if (hovered) {
        upgradeGlow = std::min(upgradeGlow + 300.0f * dt, kButtonGlow);
        if (lc.tooPoor) {
            ShowPriceWarning(0, lc.upgradePrice);
            if (!lc.paint)
                priceHint = 1;
        } else if (lc.paint) {
            // Colours are free, so a click leaves the cash alone, but the ship has to be drawn
            // again in its new paint.
            SetCursorText(Text(CURSOR_ANOTHER_CAMOUFLAGE));
            if (InputHit(kInputMouseLeft)) {
                SetItemLevel(L + 1, lc.item, true, kMenuSoundLevel);
                RepaintShip();
            }
        } else {
            if (lc.fireAngle) {
                SetCursorText(Text(CURSOR_INCREASE_ANGLE));
                priceHint = 4;
            } else {
                // Levels are stored from 0 and shown from 1, so the level after L is shown as L +
                // 2: an item stored at 0 is offered level 2.
                SetCursorText(Text(CURSOR_UPGRADE_TO_LEVEL), {L + 2, Money(lc.upgradePrice).text});
                priceHint = 1;
            }
            if (InputHit(kInputMouseLeft) && hero && hero->cash >= lc.upgradePrice) {
                hero->cash -= lc.upgradePrice;
                SetItemLevel(L + 1, lc.item, true, kMenuSoundLevel);
            }
        }
    } else {
        upgradeGlow = std::max(upgradeGlow - 300.0f * dt, 0.0f);
    }
    // Grey for the top level goes before red for too little cash, because there is then nothing to
    // pay for.
    uint32_t plain = 0xffffffffu;
    if (L >= M - 1)
        plain = Rgba(160, 160, 160, 255);
    else if (lc.tooPoor)
        plain = Rgba(220, 0, 0, 255);
    // Frames 0 and 1 are the usable up and down buttons, 2 and 3 the same pair where level changes
    // are refused.
    DrawLevelButton(63, lc.allowed ? 0 : 2, upgradeGlow, plain, lc.tooPoor);
}

void CMenu::ShowCurrentLevelHelp(const MenuLevelControl& lc) {
    const int S = static_cast<int>(panelX);
    if (!(cursor && cursor->IsIn(S + 209, 94, S + 239, 183)))
        return;
    // Uses the level from the start of the frame, so after a click the new value is named from the
    // next frame on.
    if (lc.fireAngle)
        SetCursorText(Text(CURSSOR_CURRENT_ANGLE_IS), {AngleOfLevel(lc.levelBefore)});
    else
        SetCursorText(Text(CURSSOR_CURRENT_LEVEL), {lc.levelBefore + 1, lc.levels});
}

void CMenu::DoDowngradeButton(const MenuLevelControl& lc) {
    const int S = static_cast<int>(panelX);
    const float dt = FrameTime();
    CShopItem* item = lc.item;
    const int level = item->level; // after a click on the upgrade
    const bool hovered = cursor && cursor->IsIn(S + 209, 184, S + 239, 214) && level >= 1;
    if (hovered && !lc.allowed) {
        RefuseLevelChange();
        downgradeGlow = std::max(downgradeGlow - 300.0f * dt, 0.0f);
    } else if (hovered) {
        downgradeGlow = std::min(downgradeGlow + 300.0f * dt, kButtonGlow);
        if (lc.paint) {
            SetCursorText(Text(CURSOR_ANOTHER_CAMOUFLAGE));
            if (InputHit(kInputMouseLeft)) {
                SetItemLevel(level - 1, item, true, kMenuSoundLevel);
                RepaintShip();
            }
        } else {
            const int refund = GetDowngradeRefund(item);
            if (lc.fireAngle) {
                // Shows the angle the click would lead to, not the present one: at level 3, which
                // is 180, the help says 90.
                SetCursorText(Text(CURSOR_DECREASE_ANGLE),
                              {level >= 1 && level <= 4 ? AngleOfLevel(level - 1) : 0});
                priceHint = 5;
            } else {
                // The stored level is also the shown number of the level below. An item stored at
                // 2 is shown as level 3 and offers level 2.
                SetCursorText(Text(CURSOR_DOWNGRADE_TO_LEVEL), {level, Money(refund).text});
                priceHint = 2;
            }
            if (InputHit(kInputMouseLeft) && hero) {
                // The refund was worked out from the old level above. Asking for it after
                // SetItemLevel would give the price of the next step down.
                hero->cash += refund;
                SetItemLevel(level - 1, item, true, kMenuSoundLevel);
            }
        }
    } else {
        downgradeGlow = std::max(downgradeGlow - 300.0f * dt, 0.0f);
    }
    const uint32_t plain =
        item->level < 1 && context == kMenuContextHangar ? Rgba(160, 160, 160, 255) : 0xffffffffu;
    DrawLevelButton(184, lc.allowed ? 1 : 3, downgradeGlow, plain, false);
}

// The price line's text for the price hint; false when it shows nothing
// (hints 0..2 show only a price that is not negative, ships always).
bool CMenu::PriceLineText(const CShopItem* item, int upgradePrice, char* line, size_t size,
                          int& price, bool& buyLine) const {
    // Fills line, and for the cases that name an amount also price. The paint and angle hints
    // leave price alone, so the caller must start it at 0. buyLine marks amounts the hero has to
    // pay, which DrawPriceLine may turn red.
    const CShopItemType* type = item->type;
    const int mode = actions[1];
    const bool ship = type->type == ITEM_KIND_SHIP;
    auto money = [&](int id, int value) {
        snprintf(line, size, "%s", Money(value, Text(id)).text);
    };
    auto plain = [&](int id) { snprintf(line, size, "%s", Text(id)); };
    switch (priceHint) {
    case 0:
        price = item->GetSellPrice();
        if (mode == kActionSell) {
            // An essential item gets a plain refusal in place of its price.
            if (type->essential == 0)
                money(MENU_SELL_FOR, price);
            else
                plain(MENU_NOT_FOR_SALE);
        } else {
            buyLine = true;
            if (ship) {
                if (price < 0)
                    money(MENU_CHANGE_SHIP_AND_GET, price);
                else if (price > 0)
                    money(MENU_CHANGE_SHIP_AND_PAY, price);
                else
                    plain(MENU_CHANGE_SHIP_FOR_FREE);
            } else {
                money(mode == kActionExtradite ? MENU_FEE : MENU_BUY_FOR, price);
            }
        }
        // A negative price hides the line, except for ships, where it means money back and must be
        // shown.
        return price >= 0 || ship;
    case 1:
        price = upgradePrice;
        buyLine = true;
        money(MENU_UPGRADE, price);
        return price >= 0;
    case 2:
        price = GetDowngradeRefund(item);
        money(MENU_DOWNGRADE, price);
        return price >= 0;
    case 3:
        plain(MENU_PAINT_FOR_FREE);
        return true;
    case 4:
        plain(CURSOR_INCREASE_ANGLE);
        return true;
    case 5:
        plain(CURSOR_DECREASE_ANGLE);
        return true;
    default:
        line[0] = '\0';
        return true;
    }
}

void CMenu::DrawPriceLine(const CShopItem* item, int cash, int upgradePrice) {
    char line[kMoneyTextSize + 128] = "";
    int price = 0;
    bool buyLine = false;
    const bool priced = PriceLineText(item, upgradePrice, line, sizeof line, price, buyLine);
    // The line's opacity follows the glow of the action button in slot 1, so both appear together.
    const int a = static_cast<int>(actionGlow[1]);
    uint32_t c = Rgba(255, 255, 200, a);
    const bool notOwned =
        item->state == ITEM_STATE_SHOP || (item->state == ITEM_STATE_DEVICE && item->count == 0);
    // Red in two cases: something not yet owned costs more than the cash, or the next level of an
    // item outside the shop does. Stock priced at 400 turns red with a cash of 300.
    if (buyLine &&
        ((cash < price && notOwned) || (item->state != ITEM_STATE_SHOP && cash < upgradePrice)))
        c = Rgba(255, 20, 20, a);
    CPZBitmapFont* font3 = g_Fonts[kFontShop];
    CPZTexture* panel = textures[kMenuTexturePanel];
    const int W = panel ? panel->imageW : 0;
    if (font3 && priced && line[0])
        font3->Print(W / 2 + static_cast<int>(panelX), ScreenH() - 85, line, c, 2);
}

void CMenu::DrawItemDescription(const CShopItemType* type) {
    // Weapons and missiles have a block of figures and a separator at 318 above the description,
    // so their text starts at 334 instead of 226.
    int descTop = 226;
    if (type->type >= ITEM_KIND_FRONT_REAR && type->type <= ITEM_KIND_MISSILE) {
        DrawItemStats();
        DrawSeparator(318);
        descTop = 334;
    }
    CPZBitmapFont* font0 = g_Fonts[kFontSmall];
    if (font0 && type->descLines) {
        for (int i = 0; i < type->descLines->count; i++)
            if (const CPZString* s = type->descLines->GetAt(i))
                font0->Print(static_cast<int>(panelX) + 14, descTop + 12 * i, s->text,
                             Rgba(240, 240, 220, 255), 0);
    }
}

// --- the action row ---

// One button of the action row as this frame lays it out.
struct MenuActionButton {
    // Also the place in the row: 0 at the left, 1 at the right and 2 in the middle.
    int slot = 0;
    int code = 0;
    const char* label = "";
    bool blocked = false; // a buy the cash does not cover, a sale not allowed
    int ownPrice = 0;     // the shown item's sell price
    // x is the point the label is printed from, left and right bound the mouse area. align says
    // how the label lies at x: 0 starts there, 1 ends there and 2 is centred on it.
    int x = 0, left = 0, right = 0, align = 0;
    bool hovered = false;
};

void CMenu::DoActionRow() {
    clickFree = 0;
    // While the terminal runs, the arrow keys do not move the button focus.
    if (!(atarix && AtarixRunning()))
        MoveActionFocusByKeys();
    for (int s = 0; s < kMenuActionSlots; s++) {
        const int code = actions[s];
        if (code < kActionBuy || code > kActionSaveControls || s > 2)
            continue;
        // A button that acted may have changed the page and with it the actions, so the rest of
        // the row is not handled in this frame.
        if (DoActionButton(s, code))
            return;
    }
}

// The label comes first because its width decides the button's place. Shortcuts are tried before
// placing, so they work even when the slot is not shown. True tells DoActionRow to stop.
bool CMenu::DoActionButton(int s, int code) {
    MenuActionButton b;
    b.slot = s;
    b.code = code;
    LabelActionButton(b);
    if (TakeActionShortcut(code))
        return true;
    if (!PlaceActionButton(b))
        return false;
    // The mouse takes the focus once the menu is fully open. Afterwards the focus equals this
    // slot, so the sound plays once and not in each frame.
    if (visibility == kMenuOpen && b.hovered && actionFocus != s) {
        actionFocus = s;
        PlaySound(sounds[kMenuSoundSelect], false, -1, -1);
    }
    if (actionFocus == s) {
        actionEnabled[s] = 1;
        if (b.hovered)
            ShowActionHelp(b);
        // Actions that stay on the page return false, and the button is still drawn in this frame.
        if (ActionButtonActivated(b.hovered) && RunAction(b))
            return true;
    } else if (actionGlow[s] >= 200.0f) {
        actionEnabled[s] = -1;
    }
    DrawActionButton(b);
    return false;
}

void CMenu::MoveActionFocusByKeys() {
    // On screen the slots run 0, 2, 1 from left to right, and the keys follow that order: Right
    // goes from 0 to 2 to 1 and back to 0, Left the other way. With slot 2 empty, Right goes from
    // 0 straight to 1.
    const bool f0 = actions[0] != 0, f1 = actions[1] != 0, f2 = actions[2] != 0;
    if (InputHit(kKeyArrowRight)) {
        PlaySound(sounds[kMenuSoundSelect], false, -1, -1);
        switch (actionFocus) {
        case 0:
            actionFocus = f2 ? 2 : f1 ? 1 : 0;
            break;
        case 2:
            actionFocus = f1 ? 1 : 0;
            break;
        case 1:
            actionFocus = 0;
            break;
        default:
            actionFocus = 1;
            break;
        }
    }
    if (InputHit(kKeyArrowLeft)) {
        PlaySound(sounds[kMenuSoundSelect], false, -1, -1);
        switch (actionFocus) {
        case 1:
            actionFocus = f2 ? 2 : f0 ? 0 : 1;
            break;
        case 2:
            actionFocus = f0 ? 0 : 1;
            break;
        case 0:
            actionFocus = 1;
            break;
        default:
            actionFocus = 0;
            break;
        }
    }
}

// Fills the label, the price and the blocked flag, where blocked concerns buying and selling
// alone. kActionDevice gets no label, so its width is 0 and no text is drawn.
void CMenu::LabelActionButton(MenuActionButton& b) const {
    const CShopItem* item = shownItem;
    const CShopItemType* type = item ? item->type : nullptr;
    b.ownPrice = item ? item->GetSellPrice() : 0;
    const int cash = hero ? hero->cash : 0;
    switch (b.code) {
    case kActionBuy:
        // Items with essential -1 are not for sale: they get no label here, and BuyShownItem
        // refuses them as well.
        if (type && type->essential != -1) {
            b.label = Text(type->type == ITEM_KIND_SHIP ? BTN_CHANGE : BTN_BUY);
            b.blocked = cash < b.ownPrice;
        }
        break;
    case kActionSell:
        b.label = Text(BTN_SELL);
        b.blocked = !type || type->essential == 1;
        break;
    case kActionRemove:
        b.label = Text(BTN_REMOVE);
        break;
    case kActionBack:
        b.label = Text(BTN_BACK);
        break;
    case kActionLoad:
        b.label = Text(BTN_LOAD);
        break;
    case kActionSave:
    case kActionSaveControls:
        b.label = Text(BTN_SAVE);
        break;
    case kActionBribe:
        b.label = Text(BTN_BRIBE);
        break;
    case kActionExtradite:
        b.label = Text(BTN_EXTRADITE);
        break;
    case kActionYes:
        b.label = Text(BTN_YES);
        break;
    case kActionNo:
        b.label = Text(BTN_NO);
        break;
    case kActionGo:
        b.label = Text(BTN_GO);
        break;
    case kActionDefault:
        b.label = Text(BTN_DEFAULT);
        break;
    default:
        break; // 9: no label
    }
}

// Keys that work whichever button has the focus. True means the page was left or confirmed, and
// the row must stop. An open console keeps these keys for itself.
bool CMenu::TakeActionShortcut(int code) {
    const bool console = g_FrontEnd.Shows(kCatchConsole);
    const bool cracking = atarix && AtarixManualCrack();
    switch (code) {
    case kActionBack:
        // Backspace has more exceptions than the right mouse button: on the save and new game
        // pages, and during a manual crack, it does not go back.
        if (!waitingForKey && !console &&
            (InputHit(kInputMouseRight) || (page != kPageSaveConfirm && page != kPageNewGame &&
                                            !cracking && InputHit(kKeyBackspace)))) {
            GoBackFromItem();
            return true;
        }
        break;
    case kActionYes:
        if (!console && InputHit('y')) {
            g_MenuServices.onConfirm(this);
            return true;
        }
        break;
    case kActionNo:
        if (!console && (InputHit(kInputMouseRight) || InputHit('n') || InputHit(kKeyBackspace))) {
            GoBackFromItem();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void CMenu::GoBackFromItem() {
    // The tab matters for the shop alone; other pages are entered with 0.
    g_MenuServices.setMenu(this, returnPage, returnPage == kPageShop ? shopTab : 0);
}

// Returns false when the slot is not offered at all, in which case it is neither drawn nor
// clickable and its focus is left alone.
bool CMenu::PlaceActionButton(MenuActionButton& b) const {
    const int S = static_cast<int>(panelX);
    const int H = ScreenH();
    CPZTexture* panel = textures[kMenuTexturePanel];
    const int W = panel ? panel->imageW : 0;
    CPZBitmapFont* font = g_Fonts[kFontBig];
    const int w = font ? font->GetTextWidth(b.label) : 0;
    if (b.slot == 0) {
        b.x = S + 13;
        b.left = b.x - 1;
        b.right = b.x + w + 1;
        b.align = 0;
    } else if (b.slot == 1) {
        // On the item page this slot trades with the shop, so it is hidden during a mission and
        // where there is no shop. On other pages it is always placed.
        if (!((context != kMenuContextMission && g_ShopType != 0) || page != kPageItem))
            return false;
        b.x = S + W - 17;
        b.left = b.x - w + 1;
        b.right = b.x - 1;
        b.align = 1;
    } else {
        if (b.code == kActionBribe && !(context == kMenuContextHangar && g_ShopType != 0))
            return false;
        b.x = S + W / 2;
        b.left = b.x - w / 2 - 1;
        b.right = b.x + w / 2 + 1;
        b.align = 2;
    }
    // The area's height covers the label, which DrawActionButton prints from one pixel below its
    // top.
    b.hovered = cursor && cursor->IsIn(b.left, H - 39, b.right, H - 17);
    return true;
}

// Called for the focused button while the mouse is over it; focus moved by keys brings no help
// text.
void CMenu::ShowActionHelp(const MenuActionButton& b) {
    const CShopItem* item = shownItem;
    const CShopItemType* type = item ? item->type : nullptr;
    switch (b.code) {
    case kActionBuy:
        if (type && type->essential != -1) {
            if (b.blocked)
                ShowPriceWarning(0, b.ownPrice);
            else
                ShowBuyHelp(item, false);
        }
        break;
    case kActionSell:
        if (b.blocked)
            ShowPriceWarning(1, 0);
        else
            ShowSellHelp(item);
        break;
    case kActionRemove:
        SetCursorText(Text(CURSOR_REMOVE_TO_CARGO_BAY));
        break;
    case kActionBack:
        SetCursorText(Text(CURSOR_BACK_TO_PREV_MENU));
        break;
    case kActionLoad:
        SetCursorText(Text(selectedSave && selectedSave->slot == 0 ? CURSOR_LOAD_FROM_QUICK_SAVE
                                                                   : CURSOR_LOAD_FROM_NORMAL_SAVE));
        break;
    case kActionSave:
        SetCursorText(Text(CURSOR_SAVE_GAME_TO_POSITION));
        break;
    case kActionBribe:
        SetCursorText(Text(CURSOR_BE_BRIBED));
        break;
    case kActionExtradite:
        SetCursorText(Text(CURSOR_EXTRADITE_VILLAIN));
        break;
    case kActionYes:
        SetCursorText(Text(CURSOR_ANSWER_IS_YES));
        break;
    case kActionNo:
        SetCursorText(Text(CURSOR_ANSWER_IS_NO));
        break;
    case kActionGo:
        SetCursorText(Text(CURSOR_BEGIN_NEW_GAME));
        break;
    case kActionDefault:
        SetCursorText(Text(CURSOR_RESET_CONTROLS));
        break;
    case kActionSaveControls:
        SetCursorText(Text(CURSOR_SAVE_CONTROLS));
        break;
    default:
        break;
    }
}

bool CMenu::ActionButtonActivated(bool hovered) const {
    const bool console = g_FrontEnd.Shows(kCatchConsole);
    const bool terminal = atarix && AtarixRunning();
    const bool cracking = atarix && AtarixManualCrack();
    // The mouse click counts even with the console open, the keys do not. Space is left out on the
    // save and new game pages and while the terminal runs. Return and Enter still work there,
    // except during a manual crack.
    return (hovered && InputHit(kInputMouseLeft)) ||
           (!console && ((!terminal && page != kPageSaveConfirm && page != kPageNewGame &&
                          InputHit(kKeySpace)) ||
                         (!cracking && (InputHit(kKeyReturn) || InputHit(kKeyKeypadEnter)))));
}

// True ends the row for this frame; false lets the button be drawn as usual, because the page
// stays.
bool CMenu::RunAction(const MenuActionButton& b) {
    CShopItem* item = shownItem;
    switch (b.code) {
    case kActionBuy:
        return BuyShownItem(b);
    case kActionSell:
        if (!b.blocked)
            SellItem(item, -1.0f);
        return true;
    case kActionBribe:
        // A bribe sells at a random price between half and one and a half times the table price,
        // whereas handing over below uses the fixed sell price.
        SellItem(item, 0.5f);
        return true;
    case kActionExtradite:
        SellItem(item, -1.0f);
        return true;
    case kActionRemove:
        // Limited to a mounted item, so pressing the button again after the item has moved does
        // nothing.
        if (item && item->state == ITEM_STATE_MOUNTED) {
            UninstallItem(item);
            PlaySound(sounds[kMenuSoundUpgrade], false, -1, -1);
        }
        return false;
    case kActionBack:
    case kActionNo:
        GoBackFromItem();
        return true;
    case kActionDevice:
        GoBackFromItem();
        if (hero)
            hero->BuildShipBitmaps();
        LoadShipPicture();
        return true;
    case kActionLoad:
        if (selectedSave)
            LoadSaveSlot(selectedSave->slot);
        return true;
    case kActionSave:
    case kActionYes:
    case kActionGo:
    case kActionSaveControls:
        g_MenuServices.onConfirm(this);
        return true;
    case kActionDefault:
        ResetControls();
        return false;
    default:
        return false;
    }
}

// Ships, devices and other items are paid for in different ways. Ships are settled here, the rest
// goes through BuyItem, which takes the cash itself. False leaves the page open.
bool CMenu::BuyShownItem(const MenuActionButton& b) {
    CShopItem* item = shownItem;
    const CShopItemType* type = item ? item->type : nullptr;
    if (!type || b.blocked || type->essential == -1 || !hero)
        return false;
    if (type->type == ITEM_KIND_SHIP) {
        if (b.ownPrice > hero->cash)
            return false;
        // The new model is just noted as pending; the hero keeps the present one for now. A
        // negative price adds to the cash: -500 leaves the hero 500 richer.
        modelState = g_HeroModels ? g_HeroModels->GetAt(type->modelIndex) : nullptr;
        hero->cash -= b.ownPrice;
    } else if (item->state == ITEM_STATE_DEVICE) {
        if (!BuyItem(item))
            return false;
    } else {
        CShopItem* bought = BuyItem(item);
        if (!bought)
            return false;
        // BuyItem copied the shop state, and RevealNewestCargoItem looks at cargo items alone. The
        // state must change first, or the new item would not be found.
        bought->state = ITEM_STATE_CARGO;
        RevealNewestCargoItem();
    }
    GoBackFromItem();
    // A bought ship: the hangar's picture fades out, then the pending model
    // is applied and the new ship fades in (DrawHeroShip).
    if (modelState)
        modelSlide = -1;
    return true;
}

void CMenu::DrawActionButton(const MenuActionButton& b) {
    const int H = ScreenH();
    CPZBitmapFont* font = g_Fonts[kFontBig];
    // A reference, so the fade below carries over to the next frame. DrawPriceLine reads slot 1's
    // value too.
    float& g = actionGlow[b.slot];
    const float dt = FrameTime();
    // A focused button rises to 200 in a fifth of a second, then more slowly to 255. One without
    // focus sinks back to 200 and no lower, so it stays readable but dimmer than the focused one.
    if (actionEnabled[b.slot] == 1)
        g = std::min(g + (g < 200.0f ? 1000.0f : 300.0f) * dt, 255.0f);
    else if (actionEnabled[b.slot] == -1)
        g = std::max(g - 150.0f * dt, 200.0f);
    const int gi = static_cast<int>(g);
    // A blocked buy or sell (the cash does not cover it, the item cannot be
    // sold) is red.
    const uint32_t c = b.slot == 1 && b.blocked ? Rgba(gi, 0, 0, gi) : Rgba(gi, gi, gi - 20, gi);
    if (font && b.label[0])
        font->Print(b.x, H - 38, b.label, c, b.align);
}
