// The cargo bay along the bottom of the screen, the weapon slots over the
// big ship picture, and the moves of items between the cargo bay and the
// current weapon set.
#include <math.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "frontend/hangar_panel_util.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/state/game_fonts.h"

using namespace hangar;

namespace {

// Upper limit of a cell's hover glow. The multipliers are sized for it: icon brightness 40 * 3 +
// 128 = 248 still fits a byte, which it would not with a limit above 42.
constexpr float kCellGlow = 40.0f;

// What a click on a weapon slot does with the shown item.
enum SlotAction { kSlotNoAction, kSlotMove, kSlotBuyInstall };

float s_slotPulse = 0.0f;      // the active slot frames' pulse phase
float s_selectionPulse = 0.0f; // the selection frame's pulse phase

// The inventory list holds mounted items among the cargo ones, so the walk skips whatever is not
// cargo. It starts after the given item; null in, or no later cargo item, gives null.
CShopItem* NextCargo(CShopItem* it) {
    for (it = it ? it->next : nullptr; it && it->state != ITEM_STATE_CARGO; it = it->next) {
    }
    return it;
}

CShopItem* PrevCargo(CShopItem* it) {
    for (it = it ? it->prev : nullptr; it && it->state != ITEM_STATE_CARGO; it = it->prev) {
    }
    return it;
}

// Position by pointer identity, counted from 0; -1 when the list is null or does not hold the
// item, which callers use as a membership test.
int IndexInList(const CPZList<CShopItem>* list, const CShopItem* item) {
    int k = 0;
    for (const CShopItem* it = list ? list->head : nullptr; it; it = it->next, ++k)
        if (it == item)
            return k;
    return -1;
}

// The range check keeps a curr_ws outside 0 to kHeroWeaponSets - 1 from indexing weapon_sets;
// callers test the result for null.
CWeaponSet* CurrentSet(const CHero* hero) {
    if (!hero || hero->curr_ws < 0 || hero->curr_ws >= kHeroWeaponSets)
        return nullptr;
    return hero->weapon_sets[hero->curr_ws];
}

int PriceOfLevel(const CShopItem* item) {
    return item->type->price[ClampShopItemLevel(item->type, item->level)];
}

} // namespace

// Three answers: 1 fits, 0 does not fit, 2 for no item or a kind that is not a slot weapon.
// Compare with 1, since 2 also counts as true in a plain test. A front-only item gives 1 for slot
// kinds 0 to 2 and 0 for the rear kind 3.
int CMenu::CanInstallInSlot(const CShopItem* item, int slotKind) {
    const int kind = item && item->type ? item->type->type : ITEM_KIND_NONE;
    switch (kind) {
    case ITEM_KIND_FRONT_REAR:
        return slotKind >= 0 && slotKind <= 3 ? 1 : 0;
    case ITEM_KIND_FRONT_ONLY:
        return slotKind >= 0 && slotKind <= 2 ? 1 : 0;
    case ITEM_KIND_REAR_ONLY:
        return slotKind == 3 ? 1 : 0;
    case ITEM_KIND_MISSILE:
        return slotKind == 4 ? 1 : 0;
    case ITEM_KIND_BOMB:
        return slotKind == 5 ? 1 : 0;
    default:
        return 2;
    }
}

// The bar covers level / (max_level - 1) of its texture's height: with 5 levels, level 2 and H =
// 20 it is 2 / 4 * 20 = 10 pixels high. A max_level of 1 is turned away first because it would
// divide by zero, and level 0 has nothing to draw.
void CMenu::DrawItemLevelGauge(const CShopItem* item) {
    if (!item || !item->type || item->type->max_level <= 1 || item->level <= 0 || !iconLevel)
        return;
    const int H = TexH(iconLevel);
    const int s = static_cast<int>(static_cast<float>(item->level) /
                                   static_cast<float>(item->type->max_level - 1) * H);
    // The icon was just drawn by one of the icon sheets at its x, y.
    const CPZSpriteObject* icons = itemIcons ? itemIcons->GetAt(item->type->iconSheet) : nullptr;
    if (!icons)
        return;
    // The lowest s rows are taken and their top is placed s above icon y + 39, so the bar's foot
    // stays put while it grows: H = 20 and s = 10 take rows 10 to 20 and draw them from y + 29.
    const CPZRect source = {0, H - s, TexW(iconLevel), H};
    const int m = static_cast<int>(modelPos) & 0xff;
    CPZScreen::SetBlendAdditive();
    iconLevel->BltAt(static_cast<int>(icons->x + 34.0f), static_cast<int>(icons->y + 39.0f - s),
                     &source, Rgba(m, m, m, 255), 0);
    CPZScreen::SetBlendAlpha();
}

// The phase moves on by 4 radians a second, about 1.6 seconds a cycle, and v swings between 36 and
// 64. At v = 64 the fill's colour is 29, 35, 64.
void CMenu::DrawSelectionFrame(int x, int y, int w, int h) {
    s_selectionPulse += 4.0f * FrameTime();
    const int v = static_cast<int>(cosf(s_selectionPulse) * 14.0f + 50.0f);
    CPZScreen::SetBlendAdditive();
    if (CPZTexture* sheet = textures[kMenuTextureHelpBar]) {
        const int box[4] = {x + 1, y + 1, x + 1 + w, y + 1 + h};
        sheet->Blt(box, &kFill,
                   Rgba(static_cast<int>(v * 0.4545f), static_cast<int>(v * 0.5556f), v, 255), 0);
    }
    if (activeFrame) {
        const int box[4] = {x - 1, y - 1, x + w + 3, y + h + 3};
        activeFrame->Blt(box, nullptr,
                         Rgba(static_cast<int>(v * 0.6f), static_cast<int>(v * 0.8f), v, 255), 0);
    }
    CPZScreen::SetBlendAlpha();
}

// One frame of the bay. The slide comes first because arrows, rows and the drop cell are all
// placed from cargoPos; the ends are found before the arrows, which compare cargoItem with them.
void CMenu::DoCargoBay() {
    if (!PanelLevel())
        return;
    if (modelPos > 0.0f && CtrlHeld() && Hit(kKeyR))
        AllToCargo();
    SlideCargoBay();
    CShopItem* first = nullptr;
    CShopItem* last = nullptr;
    FindCargoEnds(first, last);
    // cargoItem is the item in the first cell. A null one is replaced by the first cargo item and
    // stays null when the bay is empty.
    if (!cargoItem)
        cargoItem = first;
    // ProcessPage sets clickFree to 1, but Draw reaches it after this method, so the value read
    // here is the one left by the frame before.
    if (clickFree == 1) {
        if (cargoItem != first && Hit(kKeyArrowLeft))
            ScrollCargo(-1);
        if (cargoItem != last && Hit(kKeyArrowRight))
            ScrollCargo(1);
    }
    DoCargoArrows(first, last);
    int rows = 0;
    bool anyHovered = false;
    // A row that ended the walk may have changed the list, so the drop cell waits a frame. With
    // all kMenuCargoRows cells filled there is no free cell to offer.
    if (DoCargoRows(rows, anyHovered) && rows < kMenuCargoRows)
        DoCargoDropCell(rows, anyHovered);
    DoRemoveAllButton();
}

void CMenu::GoBackFromCargo() {
    g_MenuServices.setMenu(this, returnPage, returnPage == kPageShop ? shopTab : 0);
}

// The bay slides in and out at its own pace, then its two halves are drawn.
void CMenu::SlideCargoBay() {
    // cargoPos is the bay's left edge, from -W (out of sight) to 0 (fully in). cargoSlide is 1
    // while coming in, -1 while leaving and 0 at rest; a frame of 0.02 seconds moves the bay 30
    // pixels. Both ends are clamped, so a long frame cannot overshoot.
    const float dt = FrameTime();
    CPZTexture* bay1 = textures[kMenuTextureCargoBay1];
    CPZTexture* bay2 = textures[kMenuTextureCargoBay2];
    const int W = TexW(bay1) + TexW(bay2);
    if (cargoSlide == 1) {
        cargoPos += 1500.0f * dt;
        if (cargoPos >= 0.0f) {
            cargoPos = 0.0f;
            cargoSlide = 0;
        }
    } else if (cargoSlide == -1) {
        cargoPos -= 1500.0f * dt;
        if (cargoPos <= static_cast<float>(-W)) {
            cargoPos = static_cast<float>(-W);
            cargoSlide = 0;
        }
    }
    const int B = ScreenH() - TexH(bay1) - 16;
    const int bayX = static_cast<int>(cargoPos);
    if (bay1)
        bay1->BltAt(bayX, B, nullptr, 0xffffffffu, 0);
    if (bay2)
        bay2->BltAt(bayX + TexW(bay1), B, nullptr, 0xffffffffu, 0);
}

// Both arguments must come in null: first is set only while it is null. They stay null for an
// empty bay and are equal when it holds one item.
void CMenu::FindCargoEnds(CShopItem*& first, CShopItem*& last) const {
    CPZList<CShopItem>* inventory = hero ? hero->items : nullptr;
    for (CShopItem* it = inventory ? inventory->head : nullptr; it; it = it->next) {
        if (it->state != ITEM_STATE_CARGO)
            continue;
        if (!first)
            first = it;
        last = it;
    }
}

void CMenu::ScrollCargo(int dir) {
    CShopItem* to = dir < 0 ? PrevCargo(cargoItem) : NextCargo(cargoItem);
    if (!to)
        return;
    cargoItem = to;
    ResetCargo();
}

void CMenu::DoCargoArrows(CShopItem* first, CShopItem* last) {
    const float dt = FrameTime();
    CPZTexture* bay1 = textures[kMenuTextureCargoBay1];
    const int A = ScreenH() - TexH(bay1) - 16 + 20;
    const bool inventory = hero && hero->items;
    CPZSpriteObject* arrows = sprites[kMenuSpriteCargoArrows];
    for (int i = 0; i < 2; i++) {
        const int x =
            i == 0 ? static_cast<int>(cargoPos + 10.0f) : static_cast<int>(cargoPos + TexW(bay1));
        const int fw = arrows && arrows->sheet ? arrows->sheet->frameW : 0;
        const int fh = arrows && arrows->sheet ? arrows->sheet->frameH : 0;
        const float cx = cursor ? cursor->x : -1.0f, cy = cursor ? cursor->y : -1.0f;
        // With no cargo first and last are both null, with one item they are equal, so a single
        // test keeps both arrows dead. Each arrow also stops at its own end of the list.
        const bool live = inventory && first != last && cx >= x && cx < x + fw && cy >= A &&
                          cy < A + fh && (i == 0 ? cargoItem != first : cargoItem != last);
        float& glow = cargoArrowGlow[i];
        if (live) {
            SetCursorText(Text(i == 0 ? CURSOR_SCROLL_TO_LEFT : CURSOR_SCROLL_TO_RIGHT));
            if (Hit(kInputMouseLeft)) {
                ScrollCargo(i == 0 ? -1 : 1);
                // A click sets the glow below zero, so the arrow blinks off before it lights up
                // again: at 16 ms a frame it goes -24, -8, 8, and the draw below needs more than
                // 0.
                glow = -40.0f;
            }
            glow = std::min(glow + 1000.0f * dt, 255.0f);
        } else {
            glow = std::max(glow - 1000.0f * dt, 0.0f);
        }
        if (glow > 0.0f && arrows) {
            arrows->x = static_cast<float>(x);
            arrows->y = static_cast<float>(A);
            arrows->colour = Rgba(255, 255, 255, static_cast<int>(glow));
            arrows->Draw(i);
        }
    }
}

// The rows. The next cargo item is taken before a row acts; a sale or a
// swap ends the walk, so nothing sold or moved is read again. False when a
// row ended the walk.
bool CMenu::DoCargoRows(int& rows, bool& anyHovered) {
    // cargoItem may have been mounted since it became the first cell; then the walk begins at the
    // next cargo item behind it.
    CShopItem* C =
        cargoItem && cargoItem->state == ITEM_STATE_CARGO ? cargoItem : NextCargo(cargoItem);
    while (C && rows < kMenuCargoRows) {
        CShopItem* following = NextCargo(C);
        const float x = cargoPos + 43.0f + 42.0f * rows;
        if (ActOnCargoRow(C, rows, anyHovered))
            return false;
        DrawCargoRow(C, rows, x);
        rows += 1;
        C = following;
    }
    return true;
}

// Help and clicks of the row n that holds C; true when a sale or a swap ends
// the walk.
bool CMenu::ActOnCargoRow(CShopItem* C, int n, bool& anyHovered) {
    const float dt = FrameTime();
    const int R = ScreenH() - 60;
    // Cells are 42 pixels apart: with the bay fully in, row 2 starts at 43 + 84 = 127. The hit
    // area is 41 wide, so two cells cannot share the cursor.
    const float x = cargoPos + 43.0f + 42.0f * n;
    float& glow = cargoCells[n];
    const bool hovered =
        cursor && cursor->IsIn(x, static_cast<float>(R), x + 41.0f, static_cast<float>(R + 42));
    if (!hovered) {
        glow = std::max(glow - 150.0f * dt, 0.0f);
        return false;
    }
    anyHovered = true;
    glow = std::min(glow + 200.0f * dt, kCellGlow);
    CShopItem* P = shownItem;
    const bool ctrl = CtrlHeld();
    const bool selling = context == kMenuContextHangar && g_ShopType != 0;
    if (P == C && !ctrl) {
        SetCursorText(Text(CURSOR_ALREADY_SELECTED), {LongName(C)});
    } else if (P && P->state == ITEM_STATE_MOUNTED) {
        // A mounted shown item takes this branch before the Ctrl sale is looked at: left picks C,
        // right swaps C into the slot of P when its kind fits, and otherwise leaves for the return
        // page.
        SetCursorText(Text(CURSOR_SELECT), {LongName(C)});
        if (Hit(kInputMouseLeft)) {
            PickCargoItem(C);
        } else if (Hit(kInputMouseRight)) {
            const CHeroModelSlot* slot = hero ? hero->GetItemSlot(P) : nullptr;
            if (slot && CanInstallInSlot(C, slot->kind) == 1) {
                // P takes the place of C in the bay, so the first cell has to follow it, or
                // cargoItem would point at an item that is now mounted.
                if (cargoItem == C)
                    cargoItem = P;
                MoveItem(C, P, true, -1);
                return true;
            }
            GoBackFromCargo();
        }
    } else if (ctrl && selling) {
        ShowSellHelp(C);
        if (Hit(kInputMouseLeft)) {
            SellItem(C, -1.0f);
            return true;
        }
    } else {
        SetCursorText(Text(CURSOR_SELECT), {LongName(C)});
        if (Hit(kInputMouseLeft))
            PickCargoItem(C);
    }
    return false;
}

void CMenu::PickCargoItem(CShopItem* item) {
    shownItem = item;
    g_MenuServices.setMenu(this, kPageItem,
                           item->type && item->type->type == ITEM_KIND_BOUNTY ? 4 : 2);
}

void CMenu::DrawCargoRow(CShopItem* C, int n, float x) {
    const int R = ScreenH() - 60;
    const float glow = cargoCells[n];
    CPZTexture* sheet = textures[kMenuTextureHelpBar];
    CPZSpriteObject* icons = itemIcons && C->type ? itemIcons->GetAt(C->type->iconSheet) : nullptr;
    const int frame = C->GetIconFrame();
    if (icons && frame >= 0) {
        const int g = C == shownItem ? 200 : static_cast<int>(glow * 3.0f + 128.0f);
        icons->x = x;
        icons->y = static_cast<float>(R);
        icons->colour = Rgba(g, g, g, 255);
        CPZScreen::SetTexEnvCombine2x();
        icons->Draw(frame);
        CPZScreen::SetTexEnvModulate();
    }
    if (C == shownItem) {
        DrawSelectionFrame(static_cast<int>(x) - 1, R - 1, 40, 40);
    } else if (sheet) {
        const int box[4] = {static_cast<int>(x), R, static_cast<int>(x) + 40, R + 40};
        sheet->Blt(box, &kFill, Rgba(255, 255, 90, static_cast<int>(glow * 0.769f)), 0);
    }
    if (icons && frame >= 0)
        DrawItemLevelGauge(C);
}

// The free cell after the rows: a drop of the shown item into the bay (a
// mounted item out of its slot, a shop item bought into the bay).
void CMenu::DoCargoDropCell(int n, bool anyHovered) {
    const float dt = FrameTime();
    CPZTexture* bay1 = textures[kMenuTextureCargoBay1];
    CPZTexture* sheet = textures[kMenuTextureHelpBar];
    const int R = ScreenH() - 60;
    const float x = cargoPos + 43.0f + 42.0f * n;
    float& glow = cargoCells[n];
    CShopItem* P = shownItem;
    // The drop area is wider than the cell: it runs to the right edge of the bay's first half.
    // Ships cannot go into the bay, and a hovered row takes precedence.
    const bool reacts = !anyHovered && P && P->type &&
                        (P->state == ITEM_STATE_SHOP || P->state == ITEM_STATE_MOUNTED) &&
                        P->type->type != ITEM_KIND_SHIP && cursor &&
                        cursor->IsIn(x, static_cast<float>(R), cargoPos + TexW(bay1),
                                     static_cast<float>(R + TexH(bay1)));
    if (reacts) {
        const auto press = [] { return Hit(kInputMouseLeft) || Hit(kInputMouseRight); };
        if (P->state == ITEM_STATE_MOUNTED) {
            SetCursorText(Text(CURSOR_REMOVE_TO_CARGO_BAY), {LongName(P)});
            if (press()) {
                UninstallItem(P);
                PlaySound(sounds[kMenuSoundUpgrade], false, -1, -1);
            }
        } else if (PriceOfLevel(P) > (hero ? hero->cash : 0)) {
            ShowPriceWarning(0, PriceOfLevel(P));
        } else {
            ShowBuyHelp(P, false);
            if (press()) {
                if (CShopItem* bought = BuyItem(P)) {
                    bought->state = ITEM_STATE_CARGO;
                    GoBackFromCargo();
                }
            }
        }
        glow = std::min(glow + 200.0f * dt, kCellGlow);
    } else {
        glow = std::max(glow - 150.0f * dt, 0.0f);
    }
    if (sheet) {
        const int box[4] = {static_cast<int>(x), R, static_cast<int>(x) + 40, R + 40};
        sheet->Blt(box, &kFill, Rgba(20, 255, 20, static_cast<int>(glow * 1.25f)), 0);
    }
}

void CMenu::DoRemoveAllButton() {
    CPZSpriteObject* remove = sprites[kMenuSpriteRemove];
    if (AtarixRunning() || modelPos <= 0.0f || !remove || !remove->sheet)
        return;
    const float dt = FrameTime();
    CPZTexture* bay1 = textures[kMenuTextureCargoBay1];
    CPZTexture* bay2 = textures[kMenuTextureCargoBay2];
    const int W = TexW(bay1) + TexW(bay2);
    const int B = ScreenH() - TexH(bay1) - 16;
    const int x = static_cast<int>(cargoPos + W - remove->sheet->frameW);
    const int y = B - remove->sheet->frameH;
    remove->x = static_cast<float>(x);
    remove->y = static_cast<float>(y);
    remove->colour = Rgba(255, 255, 255, static_cast<int>(modelPos));
    remove->Draw(0);
    if (cursor && cursor->IsIn(x, y, x + 35, y + 35)) {
        // cargoOffset is the alpha of the lit picture, frame 1, laid over frame 0. Capped at
        // modelPos, it cannot outshine the button while that is still fading in.
        cargoOffset = std::min(cargoOffset + 1000.0f * dt, modelPos);
        SetCursorText(Text(CURSOR_REMOVE_ALL_TO_CARGO));
        if (Hit(kInputMouseLeft)) {
            AllToCargo();
            shownItem = nullptr;
            if (page == kPageItem)
                GoBackFromCargo();
        }
    } else {
        cargoOffset = std::max(cargoOffset - 1000.0f * dt, 0.0f);
    }
    if (cargoOffset > 0.0f) {
        remove->colour = Rgba(255, 255, 255, static_cast<int>(cargoOffset));
        remove->Draw(1);
    }
}

// One weapon slot of the big ship picture as this frame sees it.
struct MenuWeaponSlot {
    int index = 0;
    const CHeroModelSlot* slot = nullptr;
    int x = 0, y = 0;
    bool valid = false;        // a slot kind the sets hold
    CShopItem* item = nullptr; // what the current set holds there
    int fit = 0;               // CanInstallInSlot of the shown item
};

void CMenu::DoWeaponSlots() {
    if (!PanelLevel() || !hero || !hero->model)
        return;
    CHeroModel* model = hero->model;
    s_slotPulse += 4.0f * FrameTime();
    const int v =
        static_cast<int>(static_cast<float>(panelFade / 255) * (sinf(s_slotPulse) * 25.0f + 90.0f));
    const uint32_t pulse = Rgba(v, v, v / 2, static_cast<int>(modelPos));
    for (int i = 0; i < model->slots.count && i < kMenuWeaponSlots; i++) {
        MenuWeaponSlot ws;
        ws.index = i;
        ws.slot = model->slots.GetAt(i);
        if (!ws.slot)
            continue;
        ws.x = ws.slot->offset_big[0] + model->big_pos[0];
        ws.y = ws.slot->offset_big[1] + model->big_pos[1];
        CWeaponSet* set = CurrentSet(hero);
        ws.valid = ws.slot->kind >= 0;
        ws.item = ws.valid && set ? set->slots.GetAt(i) : nullptr;
        ws.fit = CanInstallInSlot(shownItem, ws.slot->kind);
        // After a sale, move or purchase ws.item is out of date, so drawing from it would show or
        // read the wrong item.
        if (DoWeaponSlot(ws))
            continue;
        DrawWeaponSlot(ws, pulse);
    }
}

// Help and clicks of one slot; true when its item was sold, moved or bought
// (the slot is not drawn this frame).
bool CMenu::DoWeaponSlot(const MenuWeaponSlot& ws) {
    const float dt = FrameTime();
    CShopItem* I = ws.item;
    CShopItem* P = shownItem;
    float& glow = slotGlow[ws.index];
    if (!((I || P) && cursor && cursor->IsIn(ws.x, ws.y, ws.x + 40, ws.y + 40))) {
        glow = std::max(glow - 150.0f * dt, 0.0f);
        return false;
    }
    const bool ctrl = CtrlHeld();
    const bool selling = context == kMenuContextHangar && g_ShopType != 0;
    const int action = ShowWeaponSlotHelp(ws, ctrl && selling);
    glow = std::min(glow + 300.0f * dt, kCellGlow);
    // A left click on an occupied slot means its own item: sell with Ctrl, else show it. Putting
    // the shown item there takes the right button.
    if (I && Hit(kInputMouseLeft)) {
        if (ctrl && selling) {
            SellItem(I, -1.0f);
            return true;
        }
        if (I != P) {
            shownItem = I;
            dropItem = ws.index;
            g_MenuServices.setMenu(this, kPageItem, 2);
            actions[2] = kActionRemove;
        }
    } else if (ws.fit == 1 && (Hit(kInputMouseRight) || (!I && Hit(kInputMouseLeft)))) {
        // The right button acts on full and empty slots, the left one here only on empty ones.
        // Testing fit for exactly 1 also shuts out kinds that give 2.
        if (action == kSlotMove) {
            MoveIntoWeaponSlot(ws);
            return true;
        }
        if (action == kSlotBuyInstall) {
            BuyIntoWeaponSlot(ws);
            return true;
        }
    }
    return false;
}

// The help line of the slot under the cursor and what a click there does.
int CMenu::ShowWeaponSlotHelp(const MenuWeaponSlot& ws, bool sellKey) {
    CShopItem* I = ws.item;
    CShopItem* P = shownItem;
    if (!P) {
        if (sellKey)
            ShowSellHelp(I);
        else
            SetCursorText(Text(CURSOR_SELECT), {LongName(I)});
    } else if (P == I) {
        if (sellKey)
            ShowSellHelp(I);
        else
            SetCursorText(Text(CURSOR_ALREADY_SELECTED), {LongName(I)});
    } else if (P->state == ITEM_STATE_SHOP) {
        if (PriceOfLevel(P) > hero->cash) {
            ShowPriceWarning(0, PriceOfLevel(P));
            return kSlotNoAction;
        }
        ShowBuyHelp(P, true);
        return kSlotBuyInstall;
    } else if (!I) {
        if (ws.fit == 0) {
            SetCursorText(Text(CURSOR_UNABLE_INSTALL_TO_SLOT), {LongName(P)});
            // Set after SetCursorText, which puts the default yellow back whenever it is given
            // text.
            helpColour[0] = 255;
            helpColour[1] = 10;
            helpColour[2] = 10;
        } else if (ws.fit == 1) {
            SetCursorText(Text(CURSOR_INSTALL_TO_SLOT), {LongName(P)});
        }
        return kSlotMove;
    } else {
        if (sellKey)
            ShowSellHelp(I);
        else
            SetCursorText(Text(CURSOR_SELECT_WEAPON), {LongName(I)});
        return kSlotMove;
    }
    return kSlotNoAction;
}

void CMenu::MoveIntoWeaponSlot(const MenuWeaponSlot& ws) {
    CShopItem* I = ws.item;
    CShopItem* P = shownItem;
    const CHeroModelSlot* from = hero->GetItemSlot(P);
    const int kind = I && I->type ? I->type->type : ITEM_KIND_NONE;
    if (I && from && from->kind == 3 && kind != ITEM_KIND_FRONT_REAR &&
        kind != ITEM_KIND_REAR_ONLY) {
        shownItem = nullptr;
        return;
    }
    // P is about to leave the bay. With no cargo item behind it this gives null, and DoCargoBay
    // then starts again from the first one.
    if (cargoItem == P)
        cargoItem = NextCargo(P);
    MoveItem(P, I, ws.valid, ws.index);
}

void CMenu::BuyIntoWeaponSlot(const MenuWeaponSlot& ws) {
    // The purchase comes first, so that a failed one leaves the old weapon in its slot.
    // UninstallItem accepts a null item, which covers an empty slot.
    CShopItem* bought = BuyItem(shownItem);
    if (!bought)
        return;
    UninstallItem(ws.item);
    if (CWeaponSet* set = CurrentSet(hero)) {
        bought->state = ITEM_STATE_MOUNTED;
        set->slots.SetAt(ws.index, bought);
        set->Count();
    }
    // When a weapon was replaced, UninstallItem has already rebuilt the weapons, but with the slot
    // empty; this rebuild takes in the new one.
    hero->ReBuildWeaponsByWeaponSet();
    GoBackFromCargo();
}

void CMenu::DrawWeaponSlot(const MenuWeaponSlot& ws, uint32_t pulse) {
    const int x = ws.x, y = ws.y;
    if (itemFrame)
        itemFrame->BltAt(x, y, nullptr, Rgba(255, 255, 255, static_cast<int>(modelPos * 0.8f)), 0);
    CShopItem* I = ws.item;
    CPZSpriteObject* icons =
        I && I->type && itemIcons ? itemIcons->GetAt(I->type->iconSheet) : nullptr;
    const int frame = I ? I->GetIconFrame() : -1;
    if (icons && frame >= 0) {
        DrawWeaponSlotIcon(ws, icons, frame);
    } else if (CPZTexture* sheet = textures[kMenuTextureHelpBar]; sheet && ws.fit != 2) {
        const float glow = slotGlow[ws.index];
        const int box[4] = {x + 1, y + 1, x + 41, y + 41};
        sheet->Blt(box, &kFill,
                   ws.fit == 0 ? Rgba(255, 0, 0, static_cast<int>(glow * 1.25f))
                               : Rgba(20, 255, 20, static_cast<int>(glow * 1.25f)),
                   0);
    }
    if (ws.fit == 1 && activeFrame) {
        CPZScreen::SetBlendAdditive();
        activeFrame->BltAt(x - 2, y - 2, nullptr, pulse, 0);
        CPZScreen::SetBlendAlpha();
    }
    DrawWeaponSlotLabel(ws);
}

void CMenu::DrawWeaponSlotIcon(const MenuWeaponSlot& ws, CPZSpriteObject* icons, int frame) {
    const int x = ws.x, y = ws.y;
    const int alpha = static_cast<int>(modelPos);
    CShopItem* I = ws.item;
    float& glow = slotGlow[ws.index];
    icons->x = static_cast<float>(x + 1);
    icons->y = static_cast<float>(y + 1);
    if (I->count == 0) {
        icons->colour = Rgba(100, 100, 100, static_cast<int>(modelPos * 0.8f));
        icons->Draw(frame);
        return;
    }
    const bool picked = I == shownItem;
    if (picked)
        glow = kCellGlow;
    // The bright path draws at full alpha, so the hover glow waits until modelPos has reached 255;
    // otherwise a slot still fading in would jump to opaque. The picked item does not wait.
    if (picked || (glow > 0.0f && modelPos == 255.0f)) {
        const int g =
            static_cast<int>(static_cast<float>(panelFade / 255) * glow * 3.0f + 128.0f) & 0xff;
        icons->colour = Rgba(g, g, g, 255);
        CPZScreen::SetTexEnvCombine2x();
        icons->Draw(frame);
        CPZScreen::SetTexEnvModulate();
        if (picked) {
            DrawSelectionFrame(x, y, 40, 40);
        } else if (CPZTexture* sheet = textures[kMenuTextureHelpBar]) {
            const int box[4] = {x + 1, y + 1, x + 41, y + 41};
            sheet->Blt(box, &kFill, Rgba(255, 255, 90, static_cast<int>(glow * 0.769f)), 0);
        }
    } else {
        icons->colour = Rgba(255, 255, 255, alpha);
        icons->Draw(frame);
    }
    DrawItemLevelGauge(I);
}

void CMenu::DrawWeaponSlotLabel(const MenuWeaponSlot& ws) {
    const int kind = ws.slot->kind;
    int label = -1;
    if (kind >= 0 && kind <= 2)
        label = SLOT_DESC_FRONT;
    else if (kind == 3)
        label = SLOT_DESC_REAR;
    else if (kind == 4)
        label = SLOT_DESC_MISSILES;
    else if (kind == 5)
        label = SLOT_DESC_BOMBS;
    if (label < 0 || ws.slot->desc_offset <= -999 || !g_Fonts[kFontShop])
        return;
    const int alpha = static_cast<int>(modelPos);
    const uint32_t c = ws.fit == 1   ? Rgba(255, 255, 150, alpha)
                       : ws.fit == 2 ? Rgba(255, 255, 0, alpha)
                                     : Rgba(255, 0, 0, alpha);
    g_Fonts[kFontShop]->Print(ws.x + ws.slot->desc_offset, ws.y - 16, Text(label), c, 2);
}

// Cargo with a target swaps the two, cargo without one fills slot slotIndex, a mounted item
// without a target changes slots, and one with a target leaves both to ReplaceWeaponInSet. The
// weapons are rebuilt only after the set is final. Items in other states are left alone, though
// the sound is played even then.
void CMenu::MoveItem(CShopItem* item, CShopItem* target, bool toSlot, int slotIndex) {
    if (item && hero && (item->state == ITEM_STATE_CARGO || item->state == ITEM_STATE_MOUNTED)) {
        CWeaponSet* set = CurrentSet(hero);
        const auto placeInSlot = [&] {
            if (!set || !toSlot || slotIndex < 0)
                return;
            item->state = ITEM_STATE_MOUNTED;
            set->slots.SetAt(slotIndex, item);
            set->Count();
        };
        if (target)
            Log("Hangar: %s swapped with %s", TypeName(item), TypeName(target));
        else if (toSlot && slotIndex >= 0)
            Log("Hangar: %s into slot %i", TypeName(item), slotIndex + 1);
        if (item->state == ITEM_STATE_CARGO) {
            // Taken before the list changes: the target is re-inserted with this index, so it gets
            // the item's old place in the bay.
            const int k = IndexInList(hero->items, item);
            if (target) {
                hero->ReplaceWeaponInSet(target, item);
                CShopItem* it = target;
                if (hero->items && IndexInList(hero->items, target) >= 0) {
                    // The target is used again right after this, so the removal must only unlink
                    // it. Remove is given a copy of the pointer, which leaves target itself
                    // unchanged.
                    hero->items->Remove(it, false);
                    hero->items->Insert(target, k);
                }
                target->state = ITEM_STATE_CARGO;
                if (k < 1)
                    cargoItem = target;
            } else if (toSlot && slotIndex >= 0) {
                // The neighbour may be mounted or null. Both work: DoCargoRows steps on to the
                // next cargo item, and DoCargoBay replaces null by the first one.
                CShopItem* before = item->prev;
                placeInSlot();
                if (cargoItem == item)
                    cargoItem = before;
            }
        } else if (!target) {
            // The old slot is emptied before the new one is filled. The other way round the item
            // would sit in two slots when it is looked up for removal.
            hero->ReplaceWeaponInSet(item, nullptr);
            placeInSlot();
        } else {
            hero->ReplaceWeaponInSet(target, item);
        }
        hero->ReBuildWeaponsByWeaponSet();
        g_MenuServices.setMenu(this, returnPage, returnPage == kPageShop ? shopTab : 0);
    }
    PlaySound(sounds[kMenuSoundUpgrade], false, -1, -1);
}

void CMenu::UninstallItem(CShopItem* item) {
    if (!item || !hero)
        return;
    // An owned item is moved to the list's tail, so it comes last in the bay. The membership test
    // keeps an item that is not in the list from being added.
    if (hero->items && IndexInList(hero->items, item) >= 0) {
        CShopItem* it = item;
        hero->items->Remove(it, false);
        hero->items->Add(item);
    }
    hero->ReplaceWeaponInSet(item, nullptr);
    item->state = ITEM_STATE_CARGO;
    Log("Hangar: %s to the cargo bay", TypeName(item));
    hero->ReBuildWeaponsByWeaponSet();
    g_MenuServices.setMenu(this, returnPage, returnPage == kPageShop ? shopTab : 0);
    RevealNewestCargoItem();
}

void CMenu::AllToCargo() {
    if (!hero || !hero->items)
        return;
    CPZList<CShopItem>* items = hero->items;
    // Items moved to the tail are not visited again: stop at the old tail.
    const int total = items->count;
    int moved = 0;
    CShopItem* it = items->head;
    for (int visited = 0; it && visited < total; visited++) {
        // Saved before the item is re-added, which changes its next. For A mounted, B cargo, C
        // mounted the total is 3: A goes to the end (B C A), B is passed, C goes to the end (B A
        // C), and the count stops the walk before A comes round again.
        CShopItem* following = it->next;
        if (it->state == ITEM_STATE_MOUNTED) {
            CShopItem* unlink = it;
            items->Remove(unlink, false);
            items->Add(it);
            hero->ReplaceWeaponInSet(it, nullptr);
            it->state = ITEM_STATE_CARGO;
            moved += 1;
        }
        it = following;
    }
    if (moved > 0) {
        Log("Hangar: %i items to the cargo bay", moved);
        hero->ReBuildWeaponsByWeaponSet();
        RevealNewestCargoItem();
        PlaySound(sounds[kMenuSoundUpgrade], false, -1, -1);
    }
    // Negative, so the lit picture of the remove button goes dark; under the cursor it climbs at
    // 1000 a second and shows again after 0.05 seconds.
    cargoOffset = -50.0f;
}
