/*
 * Shows fading texts: a CLevelText gains opacity while its timer runs, loses it afterwards, and
 * prints itself from Update. ShowLevelMessage clears the shared list and adds one text with its
 * own colour, height and timing.
 */
#include "game/state/level_texts.h"

#include <algorithm>
#include <cstdint>

#include "engine/bitmap_font.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"

CPZList<CLevelText>* g_LevelTexts = nullptr;

CLevelText::CLevelText(CPZBitmapFont* textFont)
    : font(textFont), text(nullptr), timer(0.0f), alpha(0.0f), x(0.0f), y(0.0f), red(255),
      green(255), blue(255), fadeSpeed(0), mode(0) {}

CLevelText::~CLevelText() {
    delete text;
}

void CLevelText::SetText(const char* newText) {
    if (!text)
        text = new CPZString();
    text->Set(newText ? newText : "");
    // Without a screen the size is taken as 800 by 600, which puts the text at 400, 200.
    const int w = g_Screen ? g_Screen->width : 800, h = g_Screen ? g_Screen->height : 600;
    x = w * 0.5f;
    y = h * 0.33333334f;
    alpha = 0.0f;
    red = green = blue = 255;
    timer = 4.0f;
    fadeSpeed = 500;
    mode = 0;
}

void CLevelText::Update() {
    const float dt = FrameTime();
    timer -= dt;
    if (timer > 0.0f) {
        // At the default speed of 500, full opacity takes about half a second.
        alpha = std::min(255.0f, alpha + fadeSpeed * dt);
    } else {
        alpha -= fadeSpeed * dt;
        if (alpha <= 0.0f) {
            alpha = 0.0f;
            return;
        }
    }
    if (!font || !text)
        return;
    // The text starts wide and narrows as it appears: alpha 0 gives a scale of 26.5, 155 gives 11
    // and 255 gives 1. Fading out widens it again.
    if (mode != 0)
        font->scaleX = (255.0f - alpha) * 0.1f + 1.0f;
    const uint32_t colour = static_cast<uint32_t>(static_cast<int>(alpha)) << 24 |
                            static_cast<uint32_t>(blue & 0xff) << 16 |
                            static_cast<uint32_t>(green & 0xff) << 8 |
                            static_cast<uint32_t>(red & 0xff);
    font->Print(static_cast<int>(x), static_cast<int>(y), text->text, colour, 2);
    // Other texts print with the same font, so the stretch must not outlast this call.
    font->scaleX = 1.0f;
}

void ShowLevelMessage(CPZBitmapFont* font, const char* message, float y, int red, int green,
                      int blue) {
    if (!g_LevelTexts)
        return;
    g_LevelTexts->Clear(true);
    CLevelText* t = new CLevelText(font);
    // SetText also resets colour, position, timer and mode, so it has to come before the
    // assignments below.
    t->SetText(message);
    t->red = red;
    t->green = green;
    t->blue = blue;
    t->y = y;
    t->timer = 3.0f;
    t->fadeSpeed = 2000;
    t->mode = 1;
    g_LevelTexts->Add(t, true);
}
