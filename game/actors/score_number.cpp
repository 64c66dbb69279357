/*
 * Awards points and shows the larger awards as short-lived numbers on the screen. AddScore books
 * the points and links a CScoreNumber into g_ScoreNumbers; UpdateScoreNumbers then moves and draws
 * the list once per frame. A popup that ends only clears its alive flag, and the next pass deletes
 * it.
 */
#include "game/actors/score_number.h"

#include <stdio.h>

#include "engine/bitmap_font.h"
#include "engine/screen.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero.h"
#include "game/state/game_fonts.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"

CPZList<CScoreNumber>* g_ScoreNumbers = nullptr;

namespace {

struct ScoreColour {
    int from; // lowest points of the row
    int red, green, blue;
};

const ScoreColour kColours[] = {
    {10000, 255, 150, 50}, {5000, 255, 50, 255}, {2500, 200, 100, 255},
    {500, 100, 255, 255},  {100, 255, 255, 100}, {0, 240, 210, 210},
};

} // namespace

// Without a font the popup starts dead, so the next pass deletes it undrawn.
CScoreNumber::CScoreNumber(int points, float px, float py, CPZBitmapFont* numberFont)
    : x(px), y(py), font(numberFont), alive(numberFont ? 1 : 0), red(255), green(50), blue(50) {
    snprintf(text, sizeof text, "%i", points);
    // The rows run from high to low and the first match wins: 3000 points fail 10000 and 5000 and
    // take the 2500 row. Negative points match no row and keep the starting colour.
    for (const ScoreColour& c : kColours)
        if (points >= c.from) {
            red = c.red;
            green = c.green;
            blue = c.blue;
            break;
        }
}

void CScoreNumber::Update() {
    const float dt = FrameTime();
    y += vy * dt;
    vy += 100.0f * dt;
    // Speed starts at -110 and gains 100 per second, so the number brightens for about 0.7
    // seconds, until vy passes -40, and then fades from 255 in about 0.64 seconds.
    if (vy <= -40.0f) {
        alpha += 400.0f * dt;
        if (alpha > 255.0f)
            alpha = 255.0f;
    } else {
        alpha -= 400.0f * dt;
        if (alpha < 0.0f)
            alpha = 0.0f;
    }
    if (vy > 0.0f)
        vy = 0.0f;
    // Taking off the scroll keeps the number over the same spot of the level.
    x -= g_ScrollDeltaX;
    y -= g_ScrollDeltaY;
    const int cell = font ? font->cellH : 0;
    if (font && x >= -32.0f && y >= -cell && alpha > 0.0f) {
        const uint32_t colour = static_cast<uint32_t>(static_cast<int>(alpha)) << 24 |
                                static_cast<uint32_t>(blue) << 16 |
                                static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(red);
        font->Print(static_cast<int>(x), static_cast<int>(y), text, colour, 2);
    } else {
        alive = 0;
    }
}

int AddScore(CHero* hero, int points, int x, int y) {
    if (hero)
        hero->score += points;
    g_LevelStats[kStatMoney] += points;
    if (points >= 31 && g_ScoreNumbers)
        g_ScoreNumbers->Add(new CScoreNumber(points, static_cast<float>(x), static_cast<float>(y),
                                             g_Fonts[kFontSmall]),
                            true);
    return 0;
}

void UpdateScoreNumbers() {
    if (!g_ScoreNumbers)
        return;
    CScoreNumber* n = g_ScoreNumbers->head;
    while (n) {
        if (!n->alive) {
            g_ScoreNumbers->Remove(n, true);
            continue;
        }
        n->Update();
        n = n->next;
    }
}
