// The save-slot pages: the slot list (page 3), the score, cash and name
// panel of the save and load confirm pages (4 and 5), the menu's save of the
// hero into a slot and the loads the menu starts.
#include <stdio.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/level/level_hooks.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/money_format.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "platform/profile.h"

namespace {

constexpr int kKeyedSlots = 8; // the keys 0..7 choose a slot; 8 and 9 do not

constexpr int kSlotIconSheet = 1;
constexpr int kSlotIconFrame = 86;
constexpr int kRowWidth = 200;
constexpr int kRowHeight = 42;
constexpr int kRowStep = 45;
constexpr float kGlowMax = 40.0f;
constexpr CPZRect kFill = {16, 0, 32, 16}; // the GUI sheet's plain fill

// A bundle text by name; "" when the bundle lacks it.
const char* Named(const char* id) {
    const CExternalText* t = FindExternalText(id);
    return t && t->text ? t->text : "";
}

CSaveGameInfo* Summary(int slot) {
    return slot >= 0 && slot < kSaveSlotCount ? g_LevelMenuData.saveSlots[slot] : nullptr;
}

void Print(int font, int x, int y, const char* text, uint32_t colour, int align) {
    if (CPZBitmapFont* f = g_Fonts[font])
        f->Print(x, y, text, colour, align);
}

int TextWidth(int font, const char* text) {
    CPZBitmapFont* f = g_Fonts[font];
    return f ? f->GetTextWidth(text) : 0;
}

} // namespace

int CMenu::SaveGame(int slot, const char* name) {
    if (slot < 0 || slot >= kSaveSlotCount || !hero)
        return PZ_FAIL;
    const int result = SaveHeroToSlot(hero, slot, name);
    if (result != 0) {
        // The writer logged the cause; the old file and the summary stay.
        ShowMessage(Named("MENU_SAVE_FAILED"));
        return result;
    }
    if (slot > 0) {
        lastSave = slot;
        char value[16];
        snprintf(value, sizeof value, "%i", slot);
        WritePrivateProfileString("MISC", "last_save", value, g_IniPath);
    }
    g_MenuServices.setMenu(this, kPageHangar, 0);
    return 0;
}

const char* CMenu::SlotName(int slot) const {
    const CSaveGameInfo* info = Summary(slot);
    return info ? info->name : "";
}

int CMenu::LoadSaveSlot(int slot) {
    if (g_MenuServices.runGameFlowCommand(3, slot) == 0) {
        g_MenuServices.close(this);
        return 0;
    }
    // Refused before anything changed: the menu stays on its page.
    const std::string path = SaveSlotPath(slot);
    ShowMessage(Named(FileExists(path.c_str()) ? "MENU_DAMAGED_SAVE" : "MENU_SAVE_EMPTY"));
    return PZ_FAIL;
}

void CMenu::PickSaveSlot(int slot) {
    CSaveGameInfo* info = Summary(slot);
    if (!info)
        return;
    selectedSave = info;
    snprintf(saveName, sizeof saveName, "%s", slot == 0 && loadMode ? "AUTOSAVE" : info->name);
    g_MenuServices.setMenu(this, loadMode ? kPageLoadConfirm : kPageSaveConfirm, 0);
}

void CMenu::DoSaveSlotList() {
    DrawPanelShade(46 - g_MenuExtraHeight);
    Print(kFontBig, static_cast<int>(panelX) + 138, 50,
          GetText(loadMode ? MENU_LOAD_GAME : MENU_SAVE_GAME), Rgba(255, 255, 210, 255), 2);
    if (!g_FrontEnd.Shows(kCatchConsole) && PickSlotByKey())
        return;
    const bool ctrl = InputCtrlDown();
    for (int slot = loadMode ? 0 : 1; slot < kSaveSlotCount; ++slot) {
        // The load list (slots 0 to 9) from row 86, the save list (1 to 9)
        // from row 110.
        const int top = (loadMode ? 86 : 65) + kRowStep * slot;
        const int left = static_cast<int>(panelX) + 14;
        if (itemFrame)
            itemFrame->BltAt(left, top, nullptr, 0xffffffffu, 0);
        if (cursor && cursor->IsIn(left, top, left + kRowWidth, top + kRowHeight)) {
            if (ActOnSaveSlotRow(slot, ctrl))
                return;
        } else {
            rowGlow[slot] = std::max(0.0f, rowGlow[slot] - 150.0f * FrameTime());
        }
        DrawSaveSlotRow(slot, left, top, rowGlow[slot]);
    }
}

// The number keys pick a slot (Q the quick save). Every key is asked each
// frame, so that each latch sees its key up. True when a slot was picked.
bool CMenu::PickSlotByKey() {
    int chosen = -1;
    for (int s = 0; s < kKeyedSlots; ++s) {
        const bool digit = InputHit(kKeyDigit0 + s);
        const bool keypad = InputHit(kKeyKeypad0 + s);
        if ((digit || keypad) && chosen < 0)
            chosen = s;
    }
    if (InputHit(kKeyQ))
        chosen = 0;
    if (chosen > 0 || (chosen == 0 && loadMode)) {
        PickSaveSlot(chosen);
        return true;
    }
    return false;
}

// Hover and click on a row: Ctrl saves or loads at once, a click picks the
// slot. True when the page changed.
bool CMenu::ActOnSaveSlotRow(int slot, bool ctrl) {
    const float dt = FrameTime();
    CSaveGameInfo* info = Summary(slot);
    const bool valid = info && info->valid;
    float& glow = rowGlow[slot];
    if (InputHit(kInputMouseLeft)) {
        if (!loadMode) {
            if (ctrl)
                SaveGame(slot, info ? info->name : Named("MENU_EMPTY_SAVE"));
            else
                PickSaveSlot(slot);
            return true;
        }
        if (ctrl || !valid) {
            // Game-flow command 3 refuses an empty or damaged slot.
            if (LoadSaveSlot(slot) == 0)
                return true;
        } else {
            PickSaveSlot(slot);
            return true;
        }
    }
    glow = std::min(kGlowMax, glow + 200.0f * dt);
    if (slot == 0)
        SetCursorText(GetText(CURSOR_SELECT_QUICK_SAVE), {slot});
    else if (ctrl)
        SetCursorText(Named(loadMode ? "CURSOR_DIRECT_LOAD_GAME" : "CURSOR_DIRECT_SAVE_GAME"),
                      {slot});
    else
        SetCursorText(Named("CURSOR_SELECT_SAVE_GAME"), {slot});
    return false;
}

void CMenu::DrawSaveSlotRow(int slot, int left, int top, float glow) {
    const int x0 = static_cast<int>(panelX);
    CPZTexture* panel = textures[kMenuTexturePanel];
    CPZTexture* sheet = textures[kMenuTextureHelpBar];
    const int panelW = panel ? panel->imageW : 0;
    const CSaveGameInfo* info = Summary(slot);
    const bool valid = info && info->valid;
    // The slot icon, brighter while the row glows.
    CPZSpriteObject* icons = itemIcons ? itemIcons->GetAt(kSlotIconSheet) : nullptr;
    if (icons) {
        icons->x = static_cast<float>(left + 1);
        icons->y = static_cast<float>(top + 1);
        if (glow <= 0.0f) {
            icons->colour = 0xffffffffu;
            icons->Draw(kSlotIconFrame);
        } else {
            const int v = static_cast<int>(glow * 3.0f) + 128;
            icons->colour = Rgba(v, v, v, 255);
            CPZScreen::SetTexEnvCombine2x();
            icons->Draw(kSlotIconFrame);
            CPZScreen::SetTexEnvModulate();
        }
    }

    // The slot's key, on its icon.
    char label[4];
    snprintf(label, sizeof label, "%s", slot == 0 ? "Q" : std::to_string(slot).c_str());
    Print(kFontShop, left + 19, top + 20, label, Rgba(180, 180, 170, 200), 2);

    // The glow over the icon.
    if (glow > 0.0f && sheet) {
        const int box[4] = {left + 1, top + 1, left + 41, top + 41};
        sheet->Blt(box, &kFill, Rgba(255, 255, 90, static_cast<int>(glow * 0.7692308f)), 0);
    }

    // The title; a file a load would refuse is listed as damaged.
    const int g = static_cast<int>(glow);
    const int tx = x0 + 20 + panelW / 2;
    if (slot == 0)
        Print(kFontShop, tx, top + 16, GetText(MENU_QUICK_SAVE),
              Rgba(50 + g, 150 + g, 200 + g, 255), 2);
    else if (valid)
        Print(kFontShop, tx, top + 16, info->name, Rgba(255, 255, 200 + g, 255), 2);
    else if (info && info->damaged)
        Print(kFontShop, tx, top + 16, Named("MENU_DAMAGED_SAVE"),
              Rgba(200 + g, 110 + g, 110 + g, 255), 2);
    else
        Print(kFontShop, tx, top + 16, Named("MENU_EMPTY_SAVE"),
              Rgba(150 + g, 150 + g, 150 + g, 255), 2);
}

void CMenu::DrawSaveSlotPanel(int active) {
    if (!selectedSave)
        return;
    const int x = static_cast<int>(panelX) + 16;
    const uint32_t label = Rgba(255, 255, 20, 255);
    const uint32_t value = Rgba(255, 255, 200, 255);

    // The score and cash labels.
    const char* scoreText = Named("MENU_SCORE");
    const char* cashText = Named("MENU_CASH");
    Print(kFontShop, x, 300, scoreText, label, 0);
    Print(kFontShop, x, 320, cashText, label, 0);
    const int c = x + std::max(TextWidth(kFontShop, scoreText), TextWidth(kFontShop, cashText));
    Print(kFontShop, c + 10, 300, ":", label, 0);
    Print(kFontShop, c + 10, 320, ":", label, 0);

    // The saved values on the load page, the running game's on the save page.
    const bool load = loadMode != 0;
    const int score = load ? selectedSave->score : (hero ? hero->score : 0);
    const int cash = load ? selectedSave->cash : (hero ? hero->cash : 0);
    char number[kMoneyTextSize];
    snprintf(number, sizeof number, "%i", score);
    Print(kFontShop, c + 25, 300, number, value, 0);
    FormatMoney(cash, number, sizeof number, "");
    Print(kFontShop, c + 25, 320, number, value, 0);

    // The save position's name.
    DoEditField(0, active != 0, false);
}
