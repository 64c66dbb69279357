/*
 * Steps a button's glow and size toward its highlighted or resting level by frame time, then
 * prints the label with the shared big font.
 */
#include "frontend/menu_button.h"

#include <algorithm>
#include <cstdint>

#include "engine/bitmap_font.h"
#include "engine/screen.h"
#include "game/state/game_fonts.h"

CMenuButton::CMenuButton() = default;

int CMenuButton::Draw(int x, int y) {
    const float t = FrameTime();
    if (state != 1) {
        alpha = std::max(alpha - 300.0f * t, 220.0f);
        scale = std::max(scale - 4.0f * t, 1.0f);
    } else {
        alpha = std::min(alpha + 300.0f * t, 255.0f);
        scale = std::min(scale + 4.0f * t, 1.125f);
    }
    const unsigned a = static_cast<unsigned>(alpha) & 0xff;
    const uint32_t colour = state <= 1 ? Rgba(a, a, static_cast<unsigned>(alpha * 0.952381f), a)
                                       : Rgba(220, 220, 210, a);
    CPZBitmapFont* font = g_Fonts[kFontBig];
    if (!font)
        return 0;
    font->scaleX = font->scaleY = scale;
    font->Print(x, y, text, colour, back ? 1 : 2);
    // The font object is shared, so its scale goes back to 1 or later text printed with it would
    // be enlarged.
    font->scaleX = font->scaleY = 1.0f;
    return 0;
}
