// The shop page: the stock of one tab in seven rows beside a scroll bar, and
// the loader of the shown item's TV picture.
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/money_format.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/profile_save.h"

namespace {

// Lists the visible items of shopList a screenful at a time and lets the player scroll, open or
// buy them. DoShopPage walks the list once a call, takes each row that fits through its icon,
// click, text and noise steps in that order, and hands the count of visible items to the scroll
// bar. Glow and noise state belongs to the row, not the item, so it stays in place when the list
// scrolls. shopScroll is clamped and moved after the rows are drawn and takes effect on the next
// call. LoadItemPicture stands apart and keeps tvPicture matched to shownItem by file name.
constexpr int kRowTop = 168;
constexpr int kRowStep = 45;
constexpr float kFull = 40.0f; // highest row highlight

// The plain fill of the GUI sheet.
constexpr CPZRect kFill = {16, 0, 32, 16};

// Down this frame or before (a release this frame does not count).
int Wheel() {
    return g_Input ? g_Input->mouse_delta[2] : 0;
}

const char* Text(int id) {
    const char* t = GetText(id);
    return t ? t : "";
}

const char* LongName(const CShopItem* item) {
    return item && item->type && item->type->longName ? item->type->longName->text : nullptr;
}

const uint32_t kArrowDim = Rgba(150, 150, 150, 200); // a scroll arrow with nowhere to go

void StepArrowGlow(float& glow, bool lit) {
    const float dt = FrameTime();
    glow = lit ? std::min(glow + 1000.0f * dt, 255.0f) : std::max(glow - 1000.0f * dt, 0.0f);
}

} // namespace

bool CMenu::ShopItemVisible(const CShopItem* item) {
    if (!item || !item->type)
        return false;
    if (g_ShopShowAll)
        return true;
    const CShopItemType* t = item->type;
    const int offer = t->bonus_offer;
    // An offer outside 0 to 9 ties the item to no bonus. Testing that first also keeps the index
    // into g_BonusOffers within 0 to 9.
    const bool bonusOpen = offer < 0 || offer > 9 || g_BonusOffers[offer] > 0;
    // An item on an offer skips the level test. For others the loop counts before the level:
    // shopLoop 1 with shopLevel 5 stays hidden at loop 1 level 4, appears at level 5 and is there
    // throughout loop 2.
    const bool levelReached = g_LevelIndex <= 0 || offer >= 0 || t->shopLoop < g_GameLoop ||
                              (t->shopLoop == g_GameLoop && t->shopLevel <= g_LevelIndex);
    return bonusOpen && levelReached;
}

void CMenu::DoShopPage() {
    DrawPanelShade(6);
    if (g_ShopType == 2 && shopTab == 2) {
        if (CPZBitmapFont* font0 = g_Fonts[kFontSmall]) {
            const int S = static_cast<int>(panelX);
            const uint32_t c = Rgba(200, 200, 190, 255);
            font0->Print(S + 125, 272, Text(MENU_NO_SHIP_1), c, 2);
            font0->Print(S + 125, 290, Text(MENU_NO_SHIP_2), c, 2);
        }
        return;
    }
    const int cash = hero ? hero->cash : 0;
    int visibleCount = 0;
    int rows = 0;
    int y = kRowTop;
    const int n = shopList ? shopList->count : 0;
    for (int i = 0; i < n; i++) {
        CShopItem* item = shopList->GetAt(i);
        if (!item || !ShopItemVisible(item))
            continue;
        visibleCount += 1;
        // Counting goes on past the last row because the scroll bar needs the total. With
        // shopScroll 2 and seven rows, visible items 3 to 9 are drawn, and 12 in all still come
        // out as 12.
        if (rows >= kMenuShopRows || visibleCount <= shopScroll)
            continue;
        DrawShopRowIcon(item, rows, y);
        // True means the page has been switched, so the remaining rows and the scroll bar are left
        // out.
        if (ActOnShopRow(item, rows, y, cash))
            return;
        DrawShopRowTexts(item, rows, y, cash);
        RunShopRowNoise(rows, y);
        y += kRowStep;
        rows += 1;
    }
    DoShopScrollBar(visibleCount);
}

void CMenu::DrawShopRowIcon(const CShopItem* item, int row, int y) {
    const int S = static_cast<int>(panelX);
    const float h = rowGlow[row + 1];
    if (itemFrame)
        itemFrame->BltAt(S + 15, y, nullptr, 0xffffffffu, 0);
    CPZSpriteObject* icons = itemIcons ? itemIcons->GetAt(item->type->iconSheet) : nullptr;
    const int frame = item->GetIconFrame();
    if (!icons || frame < 0)
        return;
    icons->x = static_cast<float>(S + 16);
    icons->y = static_cast<float>(y + 1);
    if (h <= 0.0f) {
        icons->colour = 0xffffffffu;
        icons->Draw(frame);
        return;
    }
    const int g = static_cast<int>(3.0f * h + 135.0f);
    icons->colour = Rgba(g, g, g, 255);
    CPZScreen::SetTexEnvCombine2x();
    icons->Draw(frame);
    CPZScreen::SetTexEnvModulate();
    if (CPZTexture* sheet = textures[kMenuTextureHelpBar]) {
        const int box[4] = {S + 16, y + 1, S + 56, y + 41};
        sheet->Blt(box, &kFill, Rgba(255, 255, 120, static_cast<int>(h)), 0);
    }
}

// Help and clicks of a shop row; true when a click opened the item's page.
// Ctrl buys at once (not a ship).
bool CMenu::ActOnShopRow(CShopItem* item, int row, int y, int cash) {
    const int S = static_cast<int>(panelX);
    const float dt = FrameTime();
    float& h = rowGlow[row + 1];
    // The box is 44 high on rows 45 apart, so neighbouring rows are not hit together: row 0 takes
    // 166 to 210, row 1 takes 211 to 255.
    if (!(cursor && cursor->IsIn(S + 14, y - 2, S + 219, y + 42))) {
        h = std::max(h - 150.0f * dt, 0.0f);
        return false;
    }
    const int price = item->GetSellPrice();
    const bool ctrl = InputHeld(kKeyRightCtrl) || InputHeld(kKeyLeftCtrl);
    if (!ctrl || item->type->type == ITEM_KIND_SHIP) {
        if (const char* name = LongName(item))
            SetCursorText(Text(CURSOR_SELECT_ITEM), {name});
        if (InputHit(kInputMouseLeft)) {
            shownItem = item;
            g_MenuServices.setMenu(this, kPageItem, 1);
            return true;
        }
    } else if (cash < price) {
        ShowPriceWarning(0, price);
    } else {
        ShowBuyHelp(item, false);
        if (InputHit(kInputMouseLeft)) {
            // When BuyItem returns null, nothing more happens here. After a purchase the function
            // still returns false, because the shop page stays open.
            if (CShopItem* bought = BuyItem(item)) {
                bought->state = ITEM_STATE_CARGO;
                RevealNewestCargoItem();
            }
        }
    }
    h = std::min(h + 200.0f * dt, kFull);
    return false;
}

// The "new" mark of an item arrived at this level, its name and its price.
void CMenu::DrawShopRowTexts(const CShopItem* item, int row, int y, int cash) {
    const int S = static_cast<int>(panelX);
    const CShopItemType* type = item->type;
    const float h = rowGlow[row + 1];
    const int hi = static_cast<int>(h);
    const int price = item->GetSellPrice();
    // Items with shopLoop 0 and shopLevel 1 or less, there from the start, get no mark; others get
    // it only while loop and level both match exactly.
    const bool arrived = (type->shopLoop > 0 || type->shopLevel > 1) &&
                         type->shopLoop == g_GameLoop && type->shopLevel == g_LevelIndex;
    if (arrived && sprites[kMenuSpriteNew]) {
        sprites[kMenuSpriteNew]->x = static_cast<float>(S + 24);
        sprites[kMenuSpriteNew]->y = static_cast<float>(y + 19);
        sprites[kMenuSpriteNew]->Draw(0);
    }
    CPZBitmapFont* font3 = g_Fonts[kFontShop];
    if (!font3)
        return;
    if (type->shortName) {
        bool currentShip = false;
        if (shopTab == 2 && hero && g_HeroModels) {
            const CHeroModel* m = g_HeroModels->GetAt(type->modelIndex);
            currentShip = m && m == hero->model;
        }
        const uint32_t c =
            currentShip ? Rgba(hi + 100, hi + 190, 255, 255) : Rgba(255, 255, hi + 200, 255);
        font3->Print(S + 62, y + 7, type->shortName->text, c, 0);
    }
    char money[kMoneyTextSize];
    FormatMoney(price, money, sizeof money, Text(MENU_Price));
    // hi is at most 40, so 215 + 40 just reaches 255. Red means too dear and yellow affordable; a
    // negative price turns green unless cash is lower still.
    uint32_t c;
    if (cash < price)
        c = Rgba(hi + 215, hi, hi, 255);
    else if (price >= 0)
        c = Rgba(hi + 215, hi + 215, static_cast<int>(1.5f * h + 50.0f), 255);
    else
        c = Rgba(hi, hi + 215, hi, 255);
    font3->Print(S + 62, y + 24, money, c, 0);
    font3->scaleX = 1.0f;
}

// TV noise running down the icon now and then.
void CMenu::RunShopRowNoise(int r, int y) {
    const int S = static_cast<int>(panelX);
    const float dt = FrameTime();
    CPZTexture* noise = textures[kMenuTextureTvNoise];
    rowNoiseTimer[r] -= dt;
    // A running band moves 50 pixels a second, so the 40-pixel icon takes 0.8 s. Between bands an
    // expired timer gives one chance in three of a new one, else a wait of 1 s. The starting
    // branch leaves the timer expired, so the first source row is picked on the next call.
    if (rowNoiseBand[r] != 0.0f) {
        rowNoiseY[r] += 50.0f * dt;
        if (rowNoiseY[r] > static_cast<float>(y + 40))
            rowNoiseBand[r] = 0.0f;
        if (rowNoiseTimer[r] <= 0.0f) {
            rowNoiseTimer[r] = 0.08f;
            // One less than the height, as the strip is two rows high: with 64 rows the source
            // starts between 0 and 62 and ends at 64 at most. The test for zero also keeps rand()
            // from a division by zero.
            const int rowsOfNoise = noise ? noise->imageH - 1 : 0;
            rowNoiseSource[r] = rowsOfNoise > 0 ? rand() % rowsOfNoise : 0;
        }
        if (noise) {
            const CPZRect src = {0, rowNoiseSource[r], 40, rowNoiseSource[r] + 2};
            noise->BltAt(S + 16, static_cast<int>(rowNoiseY[r]), &src, Rgba(250, 250, 255, 50), 0);
        }
    } else if (rowNoiseTimer[r] <= 0.0f) {
        if (rand() % 3 == 0) {
            rowNoiseBand[r] = 1.0f;
            rowNoiseY[r] = static_cast<float>(y);
        } else {
            rowNoiseTimer[r] = 1.0f;
        }
    }
}

void CMenu::DoShopScrollBar(int n) {
    const int top = std::max(n - kMenuShopRows, 0); // highest scroll position
    shopScroll = std::min(std::max(shopScroll, 0), top);
    DoShopScrollTrack(n, top);
    DoShopUpArrow();
    DoShopDownArrow(n, top);
}

// The track and its knob; a press on the track drags the knob.
void CMenu::DoShopScrollTrack(int n, int top) {
    const int S = static_cast<int>(panelX);
    const int E = g_MenuExtraHeight;
    const float h = static_cast<float>(E + 159);
    uint32_t track = Rgba(100, 100, 120, 120);
    const uint32_t lit = Rgba(130, 130, 150, 150);
    const bool leftHeld = InputHeld(kInputMouseLeft);
    if (n > kMenuShopRows && cursor && cursor->IsIn(S + 228, 171, S + 240, E + 354)) {
        // Holding the button over the track is enough to start a drag. The result of InputHit is
        // dropped; the call matters for its effect on the button's latch.
        if (leftHeld) {
            sliderDrag[0] = 1;
            InputHit(kInputMouseLeft);
        }
        track = lit;
        SetCursorText(Text(CURSOR_SCROLL_SHOP));
    }
    if (!leftHeld)
        sliderDrag[0] = 0;
    if (sliderDrag[0])
        track = lit;
    if (CPZTexture* sheet = textures[kMenuTextureHelpBar]) {
        const int box[4] = {S + 232, 166, S + 236, E + 359};
        sheet->Blt(box, &kFill, track, 0);
    }
    // Past this point top is at least 1, which the division for the knob's position relies on.
    if (n <= kMenuShopRows)
        return;
    if (sliderDrag[0] && cursor) {
        // n - 6 is top + 1, so each position gets an equal stretch of track. With 12 items and h
        // at 159, a cursor at 263 gives 80 / 159 * 6, cut to 3; the very end gives 6, clamped to
        // 5.
        const int pos = static_cast<int>((cursor->y - 183.0f) / h * static_cast<float>(n - 6));
        shopScroll = std::min(std::max(pos, 0), top);
    }
    if (CPZSpriteObject* knob = sprites[kMenuSpriteShopSlider]) {
        knob->x = static_cast<float>(S + 231);
        knob->y = 168.0f + h * static_cast<float>(shopScroll) / static_cast<float>(top);
        knob->colour = Rgba(160, 160, 160, 255);
        CPZScreen::SetBlendAdditive();
        knob->Draw(0);
        CPZScreen::SetBlendAlpha();
    }
}

void CMenu::DoShopUpArrow() {
    const int x = static_cast<int>(panelX) + 224, y = 150;
    bool hovered = false;
    uint32_t colour = kArrowDim;
    // Keys, wheel and click are read only when there is room to scroll up. Page Up and Home
    // exclude each other, but a single step can follow in the same call: from 10, Page Up and the
    // wheel together give 2.
    if (shopScroll >= 1) {
        if (InputHit(kKeyPageUp))
            shopScroll = std::max(shopScroll - 7, 0);
        else if (InputHit(kKeyHome))
            shopScroll = 0;
        if (InputHit(kKeyArrowUp) || Wheel() > 0)
            shopScroll = std::max(shopScroll - 1, 0);
        if (cursor && cursor->IsIn(x, y, x + 20, y + 22)) {
            hovered = true;
            SetCursorText(Text(CURSOR_SCROLL_SHOP_UP));
            if (InputHit(kInputMouseLeft))
                shopScroll = std::max(shopScroll - 1, 0);
        }
        colour = 0xffffffffu;
    }
    StepArrowGlow(shopArrowGlow[0], hovered);
    DrawShopArrow(x, y, colour, shopArrowGlow[0], 0);
}

void CMenu::DoShopDownArrow(int n, int top) {
    const int x = static_cast<int>(panelX) + 224, y = g_MenuExtraHeight + 354;
    bool hovered = false;
    uint32_t colour = kArrowDim;
    // With 12 items this holds up to position 4. Page Down from 2 asks for 9 and is cut to 5.
    if (shopScroll + kMenuShopRows < n) {
        if (InputHit(kKeyPageDown))
            shopScroll = std::min(shopScroll + 7, top);
        else if (InputHit(kKeyEnd))
            shopScroll = top;
        if (InputHit(kKeyArrowDown) || Wheel() < 0)
            shopScroll = std::min(shopScroll + 1, top);
        if (cursor && cursor->IsIn(x, y, x + 20, y + 22)) {
            hovered = true;
            SetCursorText(Text(CURSOR_SCROLL_SHOP_DOWN));
            if (InputHit(kInputMouseLeft))
                shopScroll = std::min(shopScroll + 1, top);
        }
        colour = 0xffffffffu;
    }
    StepArrowGlow(shopArrowGlow[1], hovered);
    DrawShopArrow(x, y, colour, shopArrowGlow[1], PZ_FLIP_V);
}

void CMenu::DrawShopArrow(int x, int y, uint32_t colour, float glow, int flip) {
    CPZSpriteObject* arrows = sprites[kMenuSpriteArrows];
    if (!arrows)
        return;
    arrows->x = static_cast<float>(x);
    arrows->y = static_cast<float>(y);
    arrows->flip = flip;
    arrows->colour = colour;
    arrows->Draw(0);
    if (glow > 0.0f) {
        arrows->colour = Rgba(255, 255, 255, static_cast<int>(glow));
        arrows->Draw(1);
    }
    // Both arrows share this sprite object and the down arrow flips it, so the flip is cleared for
    // the next user.
    arrows->flip = 0;
}

int CMenu::LoadItemPicture(int flag) {
    if (!shownItem || !shownItem->type)
        return PZ_FAIL;
    if (!tvPicture)
        tvPicture = new CPZTexture();
    const CShopItem* item = shownItem;
    const CShopItemType* t = item->type;
    char name[sizeof tvPictureName];
    // An item still in the shop, or a device not owned, shows picture 0. A device with one level
    // uses bigVersions[1], whatever its level; the rest go by their clamped level.
    if (item->state == ITEM_STATE_SHOP || (item->state == ITEM_STATE_DEVICE && item->count == 0))
        snprintf(name, sizeof name, "%s_0.jpg", t->bigName);
    else if (item->state == ITEM_STATE_DEVICE && t->max_level == 1)
        snprintf(name, sizeof name, "%s_%i.jpg", t->bigName, t->bigVersions[1]);
    else
        snprintf(name, sizeof name, "%s_%i.jpg", t->bigName,
                 t->bigVersions[ClampShopItemLevel(t, item->level)]);
    if (strcasecmp(name, tvPictureName) != 0) {
        snprintf(tvPictureName, sizeof tvPictureName, "%s", name);
        if (tvPicture->Load(name, PZ_COLOUR_KEY) != 0) {
            // Clearing the name matters: were it kept, the next call would find it unchanged, skip
            // the load and return 0 with no picture.
            delete tvPicture;
            tvPicture = nullptr;
            tvPictureName[0] = '\0';
            return PZ_FAIL;
        }
    }
    // The zoom restarts even when the picture was already loaded; DrawProfile reads the same two
    // values.
    if (flag) {
        tvZoomX = 0.01f;
        tvZoomY = 0.01f;
    }
    return 0;
}
