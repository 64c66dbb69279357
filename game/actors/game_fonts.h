// The five game fonts: score popups, level texts, enemy debug labels and the
// HUD print with them.
#pragma once

class CPZBitmapFont;

constexpr int kGameFontCount = 5;

extern CPZBitmapFont* g_Fonts[kGameFontCount]; // null until loaded
