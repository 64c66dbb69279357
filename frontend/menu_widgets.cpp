// The widgets that several pages share (the slider and the one-line text
// field), the difficulty names, the hero's face step and the new-game page.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"

namespace {

constexpr int kTrackLength = 139;
constexpr int kHeroFaceCount = 35;

// Text longer than this many pixels of the shop font takes no more characters.
constexpr int kFieldTextWidth = 169;

void Print(int font, int x, int y, const char* text, uint32_t colour, int align) {
    if (g_Fonts[font])
        g_Fonts[font]->Print(x, y, text, colour, align);
}

// What a text field kind edits and where it sits.
struct FieldKind {
    const char* label;
    int maxLength;
    int labelY;
    int boxTop;
};

bool AcceptedChar(int c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    if (c == ' ' || c == '.' || c == '&' || c == '!' || c == 0xBC || c == 0xBE)
        return true;
    return g_Language == 2 && (c == 0xDB || c == 0xDD || c == 0xBA || c == 0xDE || c == 0xBF);
}

bool RussianKey(int c) {
    return c == 0xDB || c == 0xDD || c == 0xBA || c == 0xDE || c == 0xBC || c == 0xBE || c == 0xBF;
}

} // namespace

int CMenu::DoSlider(int id, int y, int max, int& value) {
    if (id < 0 || id > 3)
        return 0;
    if (max < 1)
        max = 1;
    CPZTexture* track = textures[kMenuTextureSliderBack];
    CPZTexture* knob = textures[kMenuTextureSlider];
    const int knobW = knob ? knob->imageW : 0;
    const int knobH = knob ? knob->imageH : 0;
    const int trackH = track ? track->imageH : 0;
    const float cx = cursor ? cursor->x : 0.0f;

    // The knob's place on the track.
    const int trackX = static_cast<int>(panelX + 47.0f);
    uint32_t knobColour = Rgba(180, 180, 180, 255);
    int shown = -1;
    bool hovered = false;
    const int knobX = static_cast<int>(static_cast<float>(kTrackLength) / max * value +
                                       static_cast<float>(trackX));

    if (activeSlider == -1 && cursor) {
        if (cursor->IsIn(knobX - 1, y - 1, knobX + knobW, y + knobH)) {
            // The knob.
            knobColour = Rgba(255, 255, 255, 255);
            if (InputHit(kInputMouseLeft))
                sliderDrag[id] = 1;
            else
                hovered = true;
        } else if (cursor->IsIn(trackX, y - 1, trackX + kTrackLength + knobW, y + trackH)) {
            // The track: a step of at least one pixel whatever max is.
            const int q = std::max(kTrackLength / (max + 1), 1);
            shown = static_cast<int>((cx - static_cast<float>(trackX) - 6.0f) / q);
            shown = std::min(std::max(shown, 0), max);
            if (InputHit(kInputMouseLeft))
                sliderDrag[id] = 1;
            hovered = true;
        }
        // A drag follows the cursor wherever it is.
        if (sliderDrag[id] == 1) {
            activeSlider = id;
            if (!InputDown(kInputMouseLeft))
                sliderDrag[id] = 0;
            int v = static_cast<int>((cx - static_cast<float>(trackX) - 6.0f) *
                                     static_cast<float>(max + 1) / kTrackLength);
            v = std::min(std::max(v, 0), max);
            value = v;
            shown = v;
            hovered = true;
        }
        // The help line.
        if (hovered) {
            if (shown < 0) {
                SetCursorText(" ");
            } else {
                switch (id) {
                case 0:
                    SetCursorText(GetText(CURSOR_FX_VOLUME_TO), {shown});
                    break;
                case 1:
                    SetCursorText(GetText(CURSOR_MUSIC_VOLUME_TO), {shown});
                    break;
                case 2:
                    if (shown <= 4)
                        SetCursorText(GetText(CURSOR_DETAILS_0 + shown));
                    break;
                default:
                    SetCursorText(GetText(MENU_SET_DIFFICULTY), {GetDifficultyName(shown)});
                    break;
                }
            }
        }
    }

    // The track and the knob.
    if (track)
        track->BltAt(static_cast<int>(panelX + 44.0f), y, nullptr, Rgba(255, 255, 255, 255), 0);
    if (knob)
        knob->BltAt(static_cast<int>(static_cast<float>(kTrackLength) / max * value +
                                     static_cast<float>(trackX)),
                    y, nullptr, knobColour, 0);
    return sliderDrag[id];
}

void CMenu::DoEditField(int kind, bool active, bool masked) {
    static const FieldKind kKinds[] = {
        {nullptr, 29, 230, 248},             // 0: the save position's name
        {nullptr, 15, 236, 254},             // 1: the hero's name
        {"Skyroost Name", 29, 230, 248},     // 2
        {"Skyroost Password", 29, 270, 288}, // 3
    };
    if (kind < 0 || kind > 3)
        kind = 1;
    const FieldKind& k = kKinds[kind];
    int size = 0;
    const char* label = k.label;
    char* text = EditFieldText(kind, size, label);
    const int S = static_cast<int>(panelX);
    Print(kFontShop, static_cast<int>(panelX + 125.0f), k.labelY, label, Rgba(255, 255, 20, 255),
          2);

    // The box; the online fields are active while the cursor is over them.
    CPZTexture* panel = textures[kMenuTexturePanel];
    const int left = S + 11;
    const int top = k.boxTop;
    const int right = left + (panel ? panel->imageW : 0) - 22;
    const int bottom = top + 16;
    if (kind == 2 || kind == 3)
        active = cursor && cursor->IsIn(left, top, right, bottom);
    if (CPZTexture* sheet = textures[kMenuTextureHelpBar]) {
        const CPZRect fill = {16, 0, 32, 16};
        const int box[4] = {left, top, right, bottom};
        sheet->Blt(box, &fill, Rgba(0, 0, 0, 255), 0);
    }
    if (!text)
        return;
    DrawEditFieldText(text, top, masked);
    // Only the active field takes keys; Delete clears the text.
    if (!active)
        return;
    CPZBitmapFont* font = g_Fonts[kFontShop];
    const int w = font ? font->GetTextWidth(text) : 0;
    if (InputHit(kKeyDelete))
        text[0] = '\0';
    DrawEditCaret(S + 125 + w / 2, top + 1);
    TypeIntoField(text, size, k.maxLength);
}

// The text a field edits, its size and its label (the fixed text of the
// save and hero names); null without a hero for the hero's name.
char* CMenu::EditFieldText(int kind, int& size, const char*& label) {
    switch (kind) {
    case 0:
        size = sizeof saveName;
        label = GetText(MENU_POSITION_NAME);
        return saveName;
    case 1:
        label = GetText(MENU_PLAYER_NAME);
        if (!hero)
            return nullptr;
        size = sizeof hero->name;
        return hero->name;
    case 2:
        size = sizeof onlineName;
        return onlineName;
    default:
        size = sizeof onlinePassword;
        return onlinePassword;
    }
}

// The text, masked for a password.
void CMenu::DrawEditFieldText(const char* text, int top, bool masked) {
    const int S = static_cast<int>(panelX);
    if (masked) {
        char shownText[kMenuNameSize];
        const size_t n = std::min(strlen(text), sizeof shownText - 1);
        memset(shownText, 'X', n);
        shownText[n] = '\0';
        Print(kFontShop, S + 125, top + 2, shownText, Rgba(255, 255, 200, 255), 2);
    } else {
        Print(kFontShop, S + 125, top + 2, text, Rgba(255, 255, 200, 255), 2);
    }
}

// The caret blinks with the phase in row glow 0.
void CMenu::DrawEditCaret(int x, int y) {
    rowGlow[0] += 8.0f * FrameTime();
    const int alpha = static_cast<int>(sinf(rowGlow[0]) * 100.0f + 155.0f);
    if (CPZTexture* sheet = textures[kMenuTextureHelpBar]) {
        const CPZRect caret = {16, 0, 24, 14};
        sheet->BltAt(x, y, &caret, Rgba(255, 255, 220, static_cast<unsigned>(alpha)), 0);
    }
}

void CMenu::TypeIntoField(char* text, int size, int maxLength) {
    CPZBitmapFont* font = g_Fonts[kFontShop];
    // Every key typed since the last frame, in order: Backspace, then the
    // accepted characters while the text has room; while the console is open
    // its keys are its own.
    if (!g_Input || g_FrontEnd.Shows(kCatchConsole))
        return;
    for (;;) {
        g_Input->UpdateLastKey(true);
        if (g_Input->GetLastKey() == 0)
            return;
        const int vk = g_Input->GetLastKeyVK();
        const size_t len = strlen(text);
        if (vk == kKeyBackspace) {
            if (len > 0)
                text[len - 1] = '\0';
            continue;
        }
        if (static_cast<int>(len) >= maxLength ||
            (font && font->GetTextWidth(text) > kFieldTextWidth))
            continue;
        const int c = CPZInput::VKToDigit(vk);
        if (c == 0 || !AcceptedChar(c))
            continue;
        int stored = CPZInput::LocalizeChar(c);
        if (!InputDown(kKeyLeftShift) && !InputDown(kKeyRightShift)) {
            if (c >= 'A' && c <= 'Z')
                stored += 32;
            else if (g_Language == 2 && RussianKey(c) && stored >= 0xC0 && stored <= 0xDF)
                stored += 32; // only a Cyrillic capital has a small letter 32 above it
        }
        if (static_cast<int>(len) + 1 < size) {
            text[len] = static_cast<char>(stored);
            text[len + 1] = '\0';
        }
    }
}

const char* CMenu::GetDifficultyName(int difficulty) {
    const int d = std::min(std::max(difficulty, 0), 9);
    return GetText(MENU_DIFFICULTY_0 + d);
}

void CMenu::StepHeroFace(int step) {
    if (!hero)
        return;
    int face = hero->face + step;
    if (face > kHeroFaceCount - 1)
        face = 0;
    else if (face < 0)
        face = kHeroFaceCount - 1;
    hero->face = face;
}

void CMenu::DoNewGamePage() {
    // The two face arrows' brightness lasts across frames and openings.
    static float s_arrowGlow[2] = {155.0f, 155.0f};
    const float t = FrameTime();

    // The hero's name and the face frame.
    DoEditField(1, true, false);
    if (CPZTexture* frame = textures[kMenuTextureShopFace])
        frame->BltAt(static_cast<int>(panelX + 100.0f), 295, nullptr, Rgba(200, 200, 200, 200), 0);

    // The arrows: previous face, next face.
    static const float kArrowX[2] = {58.0f, 168.0f};
    for (int i = 0; i < 2; i++) {
        const int x = static_cast<int>(panelX + kArrowX[i]);
        float& glow = s_arrowGlow[i];
        if (cursor && cursor->IsIn(x - 1, 319, x + 23, 340)) {
            SetCursorText(GetText(i == 0 ? CURSOR_PREV_FACE : CURSOR_NEXT_FACE));
            if (InputHit(kInputMouseLeft)) {
                StepHeroFace(i == 0 ? -1 : 1);
                glow = 160.0f;
            }
            glow = std::min(glow + 500.0f * t, 255.0f);
        } else {
            glow = std::max(glow - 500.0f * t, 150.0f);
        }
        if (faceArrows) {
            faceArrows->x = static_cast<float>(x);
            faceArrows->y = 320.0f;
            faceArrows->colour = Rgba(255, 255, 255, static_cast<unsigned>(glow));
            faceArrows->Draw(i);
        }
    }

    // Plus and minus step the face too.
    if (InputHit(kKeyKeypadPlus) || InputHit(kKeyEquals)) {
        StepHeroFace(1);
        s_arrowGlow[1] = 255.0f;
    } else if (InputHit(kKeyKeypadMinus) || InputHit(kKeyMinus)) {
        StepHeroFace(-1);
        s_arrowGlow[0] = 255.0f;
    }

    // The difficulty slider.
    activeSlider = -1;
    const int cx = static_cast<int>(panelX + 125.0f);
    Print(kFontShop, cx, 400, GetText(MENU_GAME_DIFFICULTY), Rgba(255, 255, 20, 255), 2);
    DoSlider(3, 420, 2, g_Difficulty);
    Print(kFontSmall, cx, 454, GetDifficultyName(g_Difficulty), Rgba(255, 255, 200, 255), 2);
}
