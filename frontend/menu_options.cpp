// The options page (volumes, detail level, full screen, gore, the way to the
// controls), the controls page with its wait for a key, and the confirm
// dialog.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "platform/bass.h"

namespace {

constexpr int kKeyNameLength = 11;

// The screen row the pages' shade starts on, whatever the screen's height
// (the shade's top counts from g_MenuExtraHeight).
constexpr int kPanelTop = 46;

// The controls page's rows: label and the three slots of g_Controls shown.
struct ControlRow {
    int label;
    int slots[3];
};
constexpr int kControlRows = 10;
const ControlRow kRows[kControlRows] = {
    {CONTROLS_MOVE_LEFT, {6, 7, 8}},       {CONTROLS_MOVE_RIGHT, {9, 10, 11}},
    {CONTROLS_MOVE_UP, {0, 1, 2}},         {CONTROLS_MOVE_DOWN, {3, 4, 5}},
    {CONTROLS_FIRE, {12, 13, 14}},         {CONTROLS_BOMBS, {17, 18, 19}},
    {CONTROLS_REMCON, {22, 23, 24}},       {CONTROLS_ROTARY_PLUS, {32, 33, 34}},
    {CONTROLS_ROTARY_MINUS, {35, 36, 37}}, {CONTROLS_TIME_COMPRESSOR, {38, 39, 40}},
};

// The waiting cell's blink and the cells' glow (row r, column c at r + 10c),
// kept across frames and openings. The waiting control itself is the menu's
// keyWaitSlot, which leaving the page and closing the menu clear.
float s_blink = 0.0f;
float s_cellGlow[kControlRows * 3] = {};

// Keys that cannot be bound: pause, console, quit, full screen and the
// weapon sets.
bool Unbindable(int k) {
    return k == 'p' || k == '`' || k == 291 || k == 292 || (k >= '0' && k <= '5');
}

// Slot takes code; every other slot with the same code loses it, so that
// one input drives one control.
void Bind(int slot, int code) {
    g_Controls[slot] = code;
    if (code <= 0)
        return;
    for (int i = 0; i < kControlCount; i++)
        if (i != slot && g_Controls[i] == code)
            g_Controls[i] = -1;
}

void Print(int font, int x, int y, const char* text, uint32_t colour, int align) {
    if (g_Fonts[font])
        g_Fonts[font]->Print(x, y, text, colour, align);
}

// The glow of a hovered entry rises to top, else falls to 0.
void Glow(float& glow, bool over, float top, float t) {
    glow = over ? std::min(glow + 1000.0f * t, top) : std::max(glow - 1000.0f * t, 0.0f);
}

} // namespace

void CMenu::DoOptionsPage() {
    const float t = FrameTime();
    const int cx = static_cast<int>(panelX + 125.0f);
    const uint32_t labelColour = Rgba(255, 255, 20, 255);
    const uint32_t valueColour = Rgba(255, 255, 220, 255);
    char value[16];

    // The panel and its title.
    DrawPanelShade(kPanelTop - g_MenuExtraHeight);
    Print(kFontBig, cx, 60, GetText(OPTIONS_OPTIONS), valueColour, 2);
    activeSlider = -1;

    // Effects volume, with the looping preview while the knob is held.
    Print(kFontShop, cx, 130, GetText(OPTIONS_SOUND_VOLUME), labelColour, 2);
    if (DoSlider(0, 150, 100, g_SfxVolume)) {
        if (!SoundIsActive(static_cast<uint32_t>(soundChannel)))
            soundChannel = static_cast<int>(PlaySound(sounds[kMenuSoundPreview], true, -1, -1));
    } else if (soundChannel) {
        SoundStopChannel(static_cast<uint32_t>(soundChannel));
        soundChannel = 0;
    }
    snprintf(value, sizeof value, "%i%%", g_SfxVolume);
    Print(kFontSmall, cx, 170, value, valueColour, 2);
    BASS_SetConfig(BASS_CONFIG_SAMPLE_VOLUME, static_cast<uint32_t>(g_SfxVolume));

    // Music volume.
    Print(kFontShop, cx, 200, GetText(OPTIONS_MUSIC_VOLUME), labelColour, 2);
    DoSlider(1, 220, 100, g_MusicVolume);
    snprintf(value, sizeof value, "%i%%", g_MusicVolume);
    Print(kFontSmall, cx, 240, value, valueColour, 2);
    BASS_SetConfig(BASS_CONFIG_STREAM_VOLUME, static_cast<uint32_t>(g_MusicVolume));

    // Detail level.
    Print(kFontShop, cx, 270, GetText(OPTIONS_DETAILS), labelColour, 2);
    DoSlider(2, 290, 4, g_DetailLevel);
    if (g_DetailLevel >= 0 && g_DetailLevel <= 4)
        Print(kFontSmall, cx, 310, GetText(OPTIONS_DETAILS_ULTRA_LOW + g_DetailLevel), valueColour,
              2);

    // Full screen.
    const float x = panelX + 57.0f;
    CPZSpriteObject* box = sprites[kMenuSpriteCheckbox];
    auto drawBox = [box, x](float y, int frame) {
        if (!box)
            return;
        box->x = static_cast<float>(static_cast<int>(x));
        box->y = y;
        box->colour = Rgba(255, 255, 255, 255);
        box->Draw(frame);
    };
    const bool windowed = !g_Screen || g_Screen->windowed;
    drawBox(351.0f, windowed ? 0 : 1);
    bool over = cursor && cursor->IsIn(x - 1.0f, 355.0f, panelX + 200.0f, 375.0f);
    Glow(rowGlow[0], over, 220.0f, t);
    if (over) {
        SetCursorText(GetText(CURSOR_TOGGLE_FULLSCREEN));
        if (InputHit(kInputMouseLeft) && g_Screen)
            g_Screen->ToggleFullscreen();
    }
    Print(kFontShop, static_cast<int>(x + 25.0f), 355, GetText(OPTIONS_FULL_SCREEN),
          Rgba(255, 255, static_cast<unsigned>(rowGlow[0] + 20.0f), 255), 0);

    // Gore.
    drawBox(391.0f, g_BloodDisabled == 0 ? 1 : 0);
    over = cursor && cursor->IsIn(x - 1.0f, 395.0f, panelX + 200.0f, 415.0f);
    Glow(rowGlow[1], over, 200.0f, t);
    if (over) {
        SetCursorText(GetText(CURSOR_ENABLE_DISABLE_BLOOD));
        if (InputHit(kInputMouseLeft))
            g_BloodDisabled = g_BloodDisabled == 0 ? 1 : 0;
    }
    const unsigned v = static_cast<unsigned>(rowGlow[1] + 40.0f) & 0xff;
    Print(kFontShop, static_cast<int>(x + 25.0f), 395, GetText(OPTIONS_GORE), Rgba(255, v, v, 255),
          0);

    // The way to the controls page.
    over = cursor && cursor->IsIn(panelX + 20.0f, 445.0f, panelX + 220.0f, 465.0f);
    Glow(rowGlow[2], over, 220.0f, t);
    const float b = rowGlow[2];
    Print(
        kFontShop, cx, 450, GetText(OPTIONS_CONTROLS),
        Rgba(static_cast<unsigned>(b + 20.0f), static_cast<unsigned>(b * 0.2f + 200.0f), 255, 255),
        2);
    if (over) {
        SetCursorText(GetText(CURSOR_CONFIG_CONTROLS));
        if (InputHit(kInputMouseLeft) && PageOffered(kPageControls))
            g_MenuServices.setMenu(this, kPageControls, 0);
    }
}

void CMenu::DoControlsPage() {
    const float t = FrameTime();
    const int S = static_cast<int>(panelX);

    // The panel and its title; the waiting cell below sets the wait again.
    DrawPanelShade(kPanelTop - g_MenuExtraHeight);
    Print(kFontBig, static_cast<int>(panelX + 125.0f), 60, GetText(MENU_CONTROLS),
          Rgba(255, 255, 220, 255), 2);
    waitingForKey = 0;

    // The rows of controls, each with its three bound keys.
    CPZTexture* sheet = textures[kMenuTextureHelpBar];
    for (int r = 0; r < kControlRows; r++) {
        Print(kFontShop, static_cast<int>(panelX + 121.0f), 120 + 40 * r, GetText(kRows[r].label),
              Rgba(255, 255, 20, 255), 2);
        for (int c = 0; c < 3; c++) {
            const int slot = kRows[r].slots[c];
            const int left = S + 24 + 67 * c;
            const int right = left + 62;
            const int top = 135 + 40 * r;
            const int bottom = 152 + 40 * r;
            float& glow = s_cellGlow[r + 10 * c];

            if (keyWaitSlot == slot) {
                // This cell waits for a key, a mouse or a joystick button.
                waitingForKey = 1;
                s_blink += 5.0f * t;
                glow = sinf(s_blink) * 40.0f + 170.0f;
                int code = 0;
                if (g_Input) {
                    // A key typed into the shown console is the console's;
                    // a button still binds.
                    const bool keys = !g_FrontEnd.Shows(kCatchConsole);
                    if (keys)
                        g_Input->UpdateLastKey(true);
                    g_Controls[slot] = -1;
                    const int k = keys ? g_Input->GetLastKey() : 0;
                    if (k == kKeyEsc) {
                        g_Input->KeyHit(k, false);
                        EndKeyWait(); // the old binding back
                    } else {
                        if (Unbindable(k))
                            g_Input->KeyHit(k, false);
                        else
                            code = k;
                        for (int b = kInputMouseLeft; code == 0 && b < kInputCodeCount; b++)
                            if (g_Input->KeyHit(b, false))
                                code = b;
                    }
                }
                if (code != 0) {
                    g_Input->KeyHit(code, false);
                    Bind(slot, code);
                    char name[64] = "";
                    g_Input->GetKeyName(code, name, sizeof name);
                    Log("Controls: control %i takes '%s'", slot, name);
                    keyWaitSlot = -1;
                    waitingForKey = 0;
                }
            } else if (keyWaitSlot < 0 && cursor && cursor->IsIn(left, top, right, bottom)) {
                // Hovered: a click starts the wait for this cell's key.
                glow = std::min(glow + 1000.0f * t, 150.0f);
                if (InputHit(kInputMouseLeft)) {
                    // The wait holds the page hotkeys and the main loop's
                    // menu keys from this frame on.
                    Log("Controls: control %i waits for a key", slot);
                    keyWaitSlot = slot;
                    keyWaitOldCode = g_Controls[slot];
                    s_blink = 0.0f;
                    waitingForKey = 1;
                }
                char name[64] = "";
                if (g_Controls[slot] > 0 && g_Input)
                    g_Input->GetKeyName(g_Controls[slot], name, sizeof name);
                SetCursorText(GetText(CURSOR_CHANGE_CONTROL_KEY), {name});
            } else if (keyWaitSlot < 0) {
                // Not hovered: the glow falls.
                glow = std::max(glow - 1000.0f * t, 0.0f);
            }

            // The cell and the name of its key.
            if (sheet) {
                const CPZRect fill = {16, 0, 32, 16};
                const int cell[4] = {left, top, right, bottom};
                const unsigned b = static_cast<unsigned>(glow) & 0xff;
                sheet->Blt(cell, &fill, Rgba(b, b, b * 2 / 3, 200), 0);
            }
            char name[64] = "";
            if (g_Controls[slot] > 0 && g_Input)
                g_Input->GetKeyName(g_Controls[slot], name, sizeof name);
            name[kKeyNameLength] = '\0';
            Print(kFontSmall, left + 32, top + 5, name, Rgba(255, 255, 200, 255), 2);
        }
    }
}

void CMenu::OpenConfirmDialog(int kind) {
    const int first = kind == 1 ? DLG_QUIT_GAME_1 : kind == 2 ? DLG_END_CAPAIGN_1 : -1;
    for (int i = 0; i < kMenuDialogLines; i++) {
        if (!dialogLines[i])
            dialogLines[i] = new CPZString("");
        const char* text = first >= 0 ? GetText(first + i) : nullptr;
        dialogLines[i]->Set(text ? text : "");
    }
    dialogLineCount = first >= 0 ? kMenuDialogLines : 0;
    dialogAlpha = 0.0f;
    confirmKind = kind;
    if (PageOffered(kPageConfirm))
        g_MenuServices.setMenu(this, kPageConfirm, 0);
}

void CMenu::DoConfirmPage() {
    DrawLogoStrip();
    DrawPanelShade(kPanelTop - g_MenuExtraHeight);
    dialogAlpha = std::min(dialogAlpha + 2000.0f * FrameTime(), 255.0f);
    const unsigned a = static_cast<unsigned>(dialogAlpha);
    for (int i = 0; i < dialogLineCount && i < kMenuDialogLines; i++)
        if (dialogLines[i])
            Print(kFontShop, static_cast<int>(panelX + 130.0f), 240 + 20 * i, dialogLines[i]->text,
                  Rgba(255, 255, 200, a), 2);
}
