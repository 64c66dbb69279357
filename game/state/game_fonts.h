// The five game fonts every part of the program prints with, indexed by
// GameFont. Loaded once at start-up, released at shut-down.
#pragma once

class CPZBitmapFont;

// Indices of g_Fonts; trigger texts name them by these numbers.
enum GameFont : int {
    kFontSmall = 0,   // small texts: score popups, enemy markers, console, editor
    kFontMenu = 1,    // the hangar's and the terminals' texts
    kFontBig = 2,     // the HUD's score line, page titles, buttons
    kFontShop = 3,    // typewriter, briefing, shop and page texts
    kFontMessage = 4, // floating texts, drawn additively
};
constexpr int kGameFontCount = 5;

extern CPZBitmapFont* g_Fonts[kGameFontCount]; // null until loaded

// Deletes any fonts there are, then creates and loads the five in index
// order and sets kFontMessage's additive flag. 0, or 0x80004005 at the first font
// that fails to load (the fonts made so far stay).
int LoadGameFonts();

// Deletes each font and clears its slot.
void ReleaseGameFonts();
