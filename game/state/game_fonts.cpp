/*
 * Loads and frees the shared font table; loading releases the old fonts first, so it can be
 * repeated without leaking them.
 */
#include "game/state/game_fonts.h"

#include "engine/bitmap_font.h"
#include "engine/log.h"

CPZBitmapFont* g_Fonts[kGameFontCount] = {nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

const char* const kFontFiles[kGameFontCount] = {
    "DATA\\FONTS\\font_sml.txt",  "DATA\\FONTS\\font_sml_a.txt", "DATA\\FONTS\\font_big.txt",
    "DATA\\FONTS\\font_shop.txt", "DATA\\FONTS\\font_mgb.txt",
};

} // namespace

int LoadGameFonts() {
    ReleaseGameFonts();
    for (int i = 0; i < kGameFontCount; ++i) {
        // The font enters its slot before loading, so ReleaseGameFonts can still delete it after a
        // failure.
        g_Fonts[i] = new CPZBitmapFont();
        if (g_Fonts[i]->Load(kFontFiles[i]) != 0)
            return PZ_FAIL;
    }
    g_Fonts[kFontMessage]->additive = true;
    return 0;
}

void ReleaseGameFonts() {
    for (CPZBitmapFont*& font : g_Fonts) {
        delete font;
        font = nullptr;
    }
}
