/*
 * One static record carries the typing from frame to frame. DrawTypewriterText takes the frame
 * time off two timers, draws finished lines whole and the current line up to its typed count, and
 * only then advances the count, so a new character appears in the next frame. Absent lines are
 * skipped before drawing and again when a line ends. The record outlives a level, so a reset call
 * is needed to start the typing again.
 */
#include "game/level/typewriter_text.h"

#include <algorithm>
#include <cstring>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "game/actors/actor_hooks.h"
#include "game/level/hud_draw.h"
#include "game/level/level_settings.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"

namespace {

constexpr int kLastLine = 2;
constexpr float kTypingTime = 9.0f;
constexpr float kCharDelay = 0.025f;
constexpr float kLineDelay = 0.1f;

TypewriterState s_state = {0, 0, kTypingTime, 0.0f};

const char* LineText(int i) {
    return i >= 0 && i < kLocationTextCount && g_LocationTexts[i] ? g_LocationTexts[i]->text
                                                                  : nullptr;
}

// The cap lets DrawTypewriterText copy a line into its 76-byte buffer with room for the
// terminator.
int LineLength(const char* text) {
    return static_cast<int>(strnlen(text, kTypewriterLineMax));
}

// Absent lines are passed over, so a later line is still typed.
void SkipAbsentLines() {
    while (s_state.line <= kLastLine && !LineText(s_state.line)) {
        ++s_state.line;
        s_state.typed = 0;
    }
}

} // namespace

const TypewriterState& GetTypewriterState() {
    return s_state;
}

void DrawTypewriterText(bool reset) {
    if (g_EditorMode)
        return;
    if (reset) {
        s_state = {0, 0, kTypingTime, 0.0f};
        return;
    }
    const float dt = hud::FrameTime();
    s_state.timeLeft -= dt;
    // Nothing shows in the first second after a reset, and charTimer does not run then either.
    if (s_state.timeLeft >= 8.0f || s_state.timeLeft <= 0.0f)
        return;
    // Alpha holds at 220 until the last second, then falls with the time left: 0.5 s gives 110.
    const int a = s_state.timeLeft <= 1.0f ? static_cast<int>(s_state.timeLeft * 220.0f) : 220;
    const uint32_t colour = hud::Rgba(255, 255, 255, a);
    const CPZQuadBatchScope batch;
    s_state.charTimer -= dt;
    CPZBitmapFont* font = g_Fonts[kFontShop];
    if (font)
        font->additive = true;

    SkipAbsentLines();
    const int screenH = hud::ScreenHeight();
    for (int i = 0; i <= std::min(s_state.line, kLastLine); ++i) {
        const char* text = LineText(i);
        if (!text)
            continue;
        const int y = i * (font ? font->cellH : 0) + screenH - kTypewriterRise;
        char shown[kTypewriterLineMax + 1];
        const int length = LineLength(text);
        if (i < s_state.line) {
            memcpy(shown, text, length);
            shown[length] = '\0';
            if (font)
                font->Print(4, y, shown, colour, 0);
            continue;
        }
        const int typed = std::clamp(s_state.typed, 0, length);
        memcpy(shown, text, typed);
        shown[typed] = '\0';
        if (font) {
            font->Print(4, y, shown, colour, 0);
            const int w = font->GetTextWidth(shown);
            if (CPZTexture* bar = g_MenuHooks.texture(kMenuTextureHelpBar)) {
                const CPZRect source = {16, 0, 17, 15};
                const CPZRect target = {w + 5, y - 1, w + 12, y + 12};
                CPZScreen::SetBlendAdditive();
                bar->Blt(&target, &source, hud::Rgba(a, a, a, a), 0);
                CPZScreen::SetBlendAlpha();
            }
        }
        // The delay is set anew, not added to, so a frame types at most one character, however
        // long it was.
        if (s_state.charTimer <= 0.0f) {
            ++s_state.typed;
            if (s_state.typed < length) {
                s_state.charTimer = kCharDelay;
                g_MenuHooks.playSound(kMenuSoundLocationText);
            } else {
                s_state.charTimer = kLineDelay;
                s_state.typed = 0;
                // This raises the loop's bound, so the next line is visited in this same frame;
                // the line delay just set keeps it from typing at once.
                ++s_state.line;
                g_MenuHooks.playSound(kMenuSoundLocationLine);
                SkipAbsentLines();
            }
        }
    }

    // The font is shared, so the flag must not stay set for its other users.
    if (font)
        font->additive = false;
}
