// The big hangar picture of the hero's ship (body, nose and engine parts
// named after the model and some device levels), its fade and the ship
// change behind it, and the devices panel below it.
#include <stdio.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "frontend/hangar_panel_util.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/state/game_fonts.h"

using namespace hangar;

namespace {

// Runs the ship picture and the device cells below it off one value, modelPos, which is both the 0
// to 255 alpha and the slide position. DrawHeroShip moves it under modelSlide and, when a model
// waits in modelState, swaps the ship once the old picture has gone, then brings the new one in.
// ChangeShipModel and the loaders refill modelPictures: 0 the body, 1 the nose, 2 the engine.
// DoDevicesPanel fades along with it, and a click on a cell opens the item page through shownItem
// and setMenu, or with Ctrl in a selling hangar trades at once.
constexpr float kDeviceGlow = 40.0f;
constexpr int kUndefinedIconFrame = 15;

const char* TextOf(const CPZString* s) {
    return s && s->text && s->text[0] ? s->text : nullptr;
}

int LimitCount(const CHeroModel* model) {
    return model && model->device_state ? model->device_state->count : 0;
}

void DeleteTexture(CPZTexture*& t) {
    delete t;
    t = nullptr;
}

// Loads "%s_%i.bmp" of base and level into slot, made on need.
int LoadPart(CPZTexture*& slot, const char* base, int level) {
    char name[1024];
    snprintf(name, sizeof name, "%s_%i.bmp", base, level);
    if (!slot)
        slot = new CPZTexture();
    return slot->Load(name, PZ_COLOUR_KEY) == 0 ? 0 : PZ_FAIL;
}

} // namespace

// A model without a nose device is no failure: the old picture is dropped and 0 returned. A nose
// device without a bitmap name is one, while LoadShipEnginePicture treats a missing name as having
// no engine picture.
int CMenu::LoadShipNosePicture() {
    const CHeroModel* model = hero ? hero->model : nullptr;
    if (!model)
        return PZ_FAIL;
    if (LimitCount(model) < 3 || model->DeviceLevels(DEV_NOSE) < 1) {
        DeleteTexture(modelPictures[1]);
        return 0;
    }
    const char* base = TextOf(model->nose_bitmap_big);
    if (!base) {
        LogError("Undefined key nose_bitmap_big in hero [model = %s]",
                 TextOf(model->name) ? model->name->text : "");
        return PZ_FAIL;
    }
    return LoadPart(modelPictures[1], base, hero->GetDeviceLevel(DEV_NOSE));
}

int CMenu::LoadShipEnginePicture() {
    const CHeroModel* model = hero ? hero->model : nullptr;
    if (!model)
        return PZ_FAIL;
    const char* base = TextOf(model->engine_bitmap_big);
    if (!base || LimitCount(model) <= 3 || model->DeviceLevels(DEV_ENGINE) <= 0) {
        DeleteTexture(modelPictures[2]);
        return 0;
    }
    return LoadPart(modelPictures[2], base, hero->GetDeviceLevel(DEV_ENGINE));
}

int CMenu::LoadHeroShipBitmaps() {
    const CHeroModel* model = hero ? hero->model : nullptr;
    if (!model)
        return PZ_FAIL;
    if (model->device_state) {
        for (int d = 0; d < kHeroDevices; d++) {
            // The cap goes into the item's type, so it reaches other items of that type. An entry
            // of 12 is cut to 10 and one of 4 stands; a device whose entry is 0 keeps its old
            // max_level.
            CShopItem* device = hero->devices[d];
            const int entry = model->DeviceLevels(d);
            // The per-level tables hold ten levels.
            if (device && device->type && entry > 0)
                device->type->max_level = std::min(entry, kShopItemLevels);
        }
    }
    if (LoadShipNosePicture() != 0 || LoadShipEnginePicture() != 0 || LoadShipPicture() != 0)
        return PZ_FAIL;
    return 0;
}

void CMenu::ChangeShipModel(CHeroModel* model) {
    if (!model || !hero)
        return;
    // The model must be set first, because the loaders below read hero->model. Their result is
    // ignored: the ship changes even when a picture fails to load.
    hero->SetShipModel(model);
    Log("Hangar: ship %s", model->name ? model->name->text : "");
    LoadHeroShipBitmaps();
    hero->BuildShipBitmaps();
}

void CMenu::DrawHeroShip() {
    if (!PanelLevel() || !hero)
        return;
    CPZTexture* body = modelPictures[0];
    if (!body || !body->Loaded()) {
        // With no body picture there is nothing to fade out, so a waiting model is taken at once
        // and its fade-in starts; drawing begins on a later call.
        if (modelState) {
            modelPos = 0.0f;
            CHeroModel* pending = modelState;
            modelState = nullptr;
            ChangeShipModel(pending);
            modelSlide = 1;
        }
        return;
    }
    const float dt = FrameTime();
    if (modelSlide == 1) {
        modelPos += 1000.0f * dt;
        if (modelPos > 255.0f) {
            modelPos = 255.0f;
            modelSlide = 0;
        }
    } else if (modelSlide == -1) {
        modelPos -= 1000.0f * dt;
        if (modelPos < 0.0f) {
            modelPos = 0.0f;
            modelSlide = 0;
            // The swap waits until the old ship is fully gone. Clearing modelState first makes the
            // request count once; with none waiting the ship stays hidden.
            if (modelState) {
                CHeroModel* pending = modelState;
                modelState = nullptr;
                ChangeShipModel(pending);
                modelSlide = 1;
            }
        }
    }
    const CHeroModel* model = hero->model;
    if (modelPos <= 0.0f || !model)
        return;
    // The ship picture may have changed with the model.
    body = modelPictures[0];
    if (!body)
        return;
    // The picture drops into place as it fades in. At a modelPos of 51, 0.8 of its height is still
    // to go, so a body 200 high with big_pos[1] at 30 is drawn at about -130; at 255 it sits at
    // 30.
    const int top = static_cast<int>(model->big_pos[1] - (1.0f - modelPos / 255.0f) * TexH(body));
    const uint32_t c = Rgba(255, 255, 255, static_cast<int>(modelPos));
    // Draw order is depth: the engine goes under the body and the nose over it.
    if (modelPictures[2])
        modelPictures[2]->BltAt(model->big_pos[0] + model->big_engine_pos[0],
                                top + model->big_engine_pos[1], nullptr, c, 0);
    body->BltAt(model->big_pos[0], top, nullptr, c, 0);
    if (modelPictures[1])
        modelPictures[1]->BltAt(model->big_pos[0] + model->big_nose_pos[0],
                                top + model->big_nose_pos[1], nullptr, c, 0);
}

void CMenu::DoDevicesPanel() {
    const CHeroModel* model = hero ? hero->model : nullptr;
    // The panel waits for modelPos to pass 50 because the cell frames use modelPos - 50 as their
    // alpha, which must not go negative.
    if (!PanelLevel() || !model || !model->device_state || modelPos <= 50.0f)
        return;
    if (g_Fonts[kFontShop])
        g_Fonts[kFontShop]->Print(278, 293, Text(MENU_SPECIAL_DEVICES),
                                  Rgba(255, 255, 0, static_cast<int>(modelPos)), 2);
    int k = 0;
    for (int d = 0; d < kHeroDevices; d++)
        if (model->DeviceLevels(d) > 0)
            k += 1;
    const int fw = TexW(itemFrame), fh = TexH(itemFrame);
    // cell counts the devices shown while d stays the device index, so a device the model lacks
    // leaves no gap.
    int cell = 0;
    for (int d = 0; d < kHeroDevices && d < kMenuDeviceCells; d++) {
        if (model->DeviceLevels(d) <= 0)
            continue;
        int x, y;
        PlaceDeviceCell(k, cell, x, y);
        cell += 1;
        if (itemFrame)
            itemFrame->BltAt(x, y, nullptr, Rgba(255, 255, 255, static_cast<int>(modelPos) - 50),
                             0);
        const float cx = cursor ? cursor->x : -1.0f, cy = cursor ? cursor->y : -1.0f;
        const bool hovered =
            !AtarixRunning() && cursor && cx >= x && cx < x + fw && cy >= y && cy < y + fh;
        CShopItem* D = hero->devices[d];
        // As the frame found it: a sale or a buy shows from the next frame.
        const bool owned = D && D->count == 1;
        int frame = D ? D->GetIconFrame() : -1;
        if (frame < 0)
            frame = kUndefinedIconFrame;
        float& glow = deviceGlow[d];
        // A hovered cell's glow rises only when its device can be selected; in the other cases
        // ActOnDeviceCell leaves it where it was.
        if (hovered)
            ActOnDeviceCell(d, D);
        else
            glow = std::max(glow - 150.0f * FrameTime(), 0.0f);
        if (D && D == shownItem)
            glow = kDeviceGlow;
        DrawDeviceCell(D, x, y, glow, owned, frame);
    }
}

// The cells of k devices: one row centred under the title, or two rows when
// ten or more.
void CMenu::PlaceDeviceCell(int k, int cell, int& x, int& y) {
    // Four devices start at 278 - 86 = 192 and stand at 192, 235, 278 and 321. With 13, ten fill
    // the first row from 65 and the last three stand at 215, 258 and 301.
    if (k < 10) {
        x = static_cast<int>(278.0f - 21.5f * k) + 43 * cell;
        y = 309;
    } else if (cell < 10) {
        x = 65 + 43 * cell;
        y = 309;
    } else {
        x = static_cast<int>(280.0f - 21.5f * (k - 10)) + 43 * (cell - 10);
        y = 352;
    }
}

// Help and clicks of device d's cell; Ctrl in a selling hangar buys or sells
// at once.
void CMenu::ActOnDeviceCell(int d, CShopItem* D) {
    const bool selling = context == kMenuContextHangar && g_ShopType != 0;
    const bool owned = D && D->count == 1;
    if (!D || !D->type) {
        SetCursorText(Text(CURSOR_UNAVAILABLE_DEVICE));
    } else if (selling && CtrlHeld()) {
        const int price = D->type->price[ClampShopItemLevel(D->type, D->level)];
        if (owned && D->type->essential == 1) {
            ShowPriceWarning(1, 0);
        } else if (owned) {
            ShowSellHelp(D);
            if (Hit(kInputMouseLeft))
                SellItem(D, -1.0f);
        } else if (price <= hero->cash) {
            ShowBuyHelp(D, false);
            if (Hit(kInputMouseLeft)) {
                if (CShopItem* bought = BuyItem(D)) {
                    shownItem = bought;
                    g_MenuServices.setMenu(this, kPageItem, 2);
                }
            }
        } else {
            ShowPriceWarning(0, price);
        }
    } else if (D == shownItem) {
        SetCursorText(Text(CURSOR_ALREADY_SELECTED), {LongName(D)});
    } else {
        SetCursorText(Text(CURSOR_SELECT_DEVICE), {LongName(D)});
        if (Hit(kInputMouseLeft)) {
            shownItem = D;
            // Sub-tab 1 is for a device not owned, 3 for an owned DEV_FRAME whose essential is not
            // -1, and 2 for other owned devices.
            const int subTab = !owned ? 1 : d == DEV_FRAME && D->type->essential != -1 ? 3 : 2;
            g_MenuServices.setMenu(this, kPageItem, subTab);
        }
        float& glow = deviceGlow[d];
        glow = std::min(glow + 300.0f * FrameTime(), kDeviceGlow);
    }
}

void CMenu::DrawDeviceCell(CShopItem* D, int x, int y, float glow, bool owned, int frame) {
    CPZSpriteObject* icons =
        D && D->type && itemIcons ? itemIcons->GetAt(D->type->iconSheet) : nullptr;
    if (!icons)
        return;
    const int alpha = static_cast<int>(modelPos);
    const int iw = icons->sheet ? icons->sheet->frameW : 0;
    const int ih = icons->sheet ? icons->sheet->frameH : 0;
    icons->x = static_cast<float>(x + 1);
    icons->y = static_cast<float>(y + 1);
    if (glow > 0.0f) {
        // The bases 128 and 32 are half of the unlit greys 255 and 64, to suit the doubling
        // environment set below, so the brightness does not jump when the glow starts. At full
        // glow an owned icon gets 248, another 152.
        const int g = static_cast<int>(glow * 3.0f + (owned ? 128.0f : 32.0f));
        icons->colour = Rgba(g, g, g, alpha);
        CPZScreen::SetTexEnvCombine2x();
        icons->Draw(frame);
        CPZScreen::SetTexEnvModulate();
        if (D == shownItem) {
            DrawSelectionFrame(x, y, iw, ih);
        } else if (CPZTexture* sheet = textures[kMenuTextureHelpBar]) {
            const int box[4] = {x + 1, y + 1, x + 1 + iw, y + 1 + ih};
            sheet->Blt(box, &kFill, Rgba(255, 255, 90, static_cast<int>(glow * 0.769f)), 0);
        }
    } else {
        const int g = owned ? 255 : 64;
        icons->colour = Rgba(g, g, g, alpha);
        icons->Draw(frame);
    }
    DrawItemLevelGauge(D);
}
