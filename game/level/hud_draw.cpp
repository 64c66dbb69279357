/*
 * Gives the HUD its screen size, ownership test, ratio and text printing, each of which falls back
 * to a default, or draws nothing, when the screen, hero, font or text is missing.
 */
#include "game/level/hud_draw.h"

#include "engine/bitmap_font.h"
#include "engine/screen.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"

namespace hud {

int ScreenWidth() {
    return g_Screen ? g_Screen->width : 800;
}

int ScreenHeight() {
    return g_Screen ? g_Screen->height : 600;
}

bool Owns(const CHero* hero, int device) {
    if (!hero || device < 0 || device >= kHeroDevices)
        return false;
    const CShopItem* item = hero->devices[device];
    // Any count other than 1 gives false, so an item counted 0 or 2 is not owned.
    return item && item->count == 1;
}

float Ratio(float value, int maximum) {
    return maximum != 0 ? value / static_cast<float>(maximum) : 0.0f;
}

void PrintBundle(CPZBitmapFont* font, int x, int y, int fixedId,
                 std::initializer_list<TextArg> args, uint32_t colour, int align) {
    const char* text = GetText(fixedId);
    if (!font || !text)
        return;
    char line[256];
    FormatBundleText(line, sizeof line, text, args);
    font->Print(x, y, line, colour, align);
}

} // namespace hud
