// Small drawing helpers that the HUD's instruments, markers and texts share:
// the frame time and screen size (defaults without a screen), colours, safe
// ratios and bundle texts filled with FormatBundleText and printed.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/external_text.h"
#include "engine/screen.h"

class CHero;
class CPZBitmapFont;

namespace hud {

using ::FrameTime;
using ::Rgba;
int ScreenWidth();  // 800 without a screen
int ScreenHeight(); // 600 without a screen
// Whether the hero owns device (0..20).
bool Owns(const CHero* hero, int device);
// value / maximum, 0 for a maximum of 0.
float Ratio(float value, int maximum);
// The fixed text filled with args and printed; nothing without the font or text.
void PrintBundle(CPZBitmapFont* font, int x, int y, int fixedId,
                 std::initializer_list<TextArg> args, uint32_t colour, int align);

} // namespace hud
