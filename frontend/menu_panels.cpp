// The item page's two display panels: a weapon's power, heat and rate of
// fire as rows of animated units, and the hero's profile with rank, career
// figures and medals. They only read the game's state.
#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/profile_save.h"

namespace {

// Draws both panels straight to the screen on each call, laid out from panelX, and passes over
// fonts and sprites that are missing. DrawItemStats looks up three parameters by the shown item's
// clamped level, draws one unit per point and keeps its animation in CMenu members advanced by
// FrameTime, so it has to run once a frame for the speeds to hold. DrawProfile takes its fade and
// slide from tvZoomX and tvZoomY, which LoadItemPicture can restart. DrawAt writes position and
// colour into the sprite object and leaves them there.
const char* Text(int id) {
    const char* t = GetText(id);
    return t ? t : "";
}

// Draws frame of a sprite scaled by (sx, sy) with its top-left at (x, y).
void DrawAt(CPZSpriteObject* s, float x, float y, float sx, float sy, int frame, uint32_t colour) {
    if (!s)
        return;
    s->x = x;
    s->y = y;
    s->colour = colour;
    s->DrawScaled(sx, sy, frame);
}

} // namespace

// Rank n needs n squared million points, and since the thresholds rise, the last one passed wins.
// A score of 8,999,999 passes 1 and 4 million and gives 2; from 100,000,000 on the rank stays 10,
// and a negative score gives 0.
int CMenu::GetHeroRank(int score) {
    int rank = 0;
    for (long long n = 1; n <= 10; n++)
        if (static_cast<long long>(score) >= n * n * 1000000LL)
            rank = static_cast<int>(n);
    return rank;
}

void CMenu::DrawItemStats() {
    const CShopItem* item = shownItem;
    if (!item || !item->type)
        return;
    const int S = static_cast<int>(panelX);
    const float dt = FrameTime();
    const int* p = item->type->params[ClampShopItemLevel(item->type, item->level)];
    const int power = p[0], heat = p[1], speed = p[2];
    CPZBitmapFont* font = g_Fonts[kFontShop];
    const uint32_t c = Rgba(255, 255, 200, 255);
    const int labels[3] = {ITEM_POWER, ITEM_HEAT, ITEM_SPEED};
    int widest = 0;
    for (int i = 0; i < 3; i++) {
        if (font) {
            font->Print(S + 14, 240 + 25 * i, Text(labels[i]), c, 0);
            widest = std::max(widest, font->GetTextWidth(Text(labels[i])));
        }
    }
    const int X = S + 14 + widest + 6;
    for (int i = 0; i < 3; i++) {
        const int y = 240 + 25 * i;
        if (font)
            font->Print(X, y, ":", c, 0);
        if (!cursor || !cursor->IsIn(X - 60, y - 8, X + 170, y + 20))
            continue;
        // The text ids are used as consecutive runs. Power counts from 1, so power 3 takes
        // WEAPON_POWER_1 + 2; heat and speed count from 0, so heat 3 takes WEAPON_HEAT_0 + 3.
        if (i == 0)
            SetCursorText(
                Text(CURSOR_WEAPON_CAUSES),
                {Text(power >= 2 && power <= 7 ? WEAPON_POWER_1 + power - 1 : WEAPON_POWER_1)});
        else if (i == 1)
            SetCursorText(Text(CURSOR_WEAPON_CAUSES),
                          {Text(heat >= 0 && heat <= 6 ? WEAPON_HEAT_0 + heat : WEAPON_HEAT_7)});
        else
            SetCursorText(
                Text(CURSOR_WEAPON_FIRES_WITH),
                {Text(speed >= 0 && speed <= 6 ? WEAPON_SPEED_0 + speed : WEAPON_SPEED_7)});
    }

    statsFlarePhase += 14.0f * dt;
    const int x0 = X + 16;
    CPZSpriteObject* unit = sprites[kMenuSpritePower];
    CPZSpriteObject* flare = sprites[kMenuSpritePowerFlare];
    for (int j = 0; j < std::min(power, kShopItemParamMax); j++) {
        const float ux = static_cast<float>(x0 + 22 * j);
        DrawAt(unit, ux, 234.0f, 1.0f, 1.0f, 0, 0xffffffffu);
        if (flare && flare->sheet) {
            // The scale swings between 0.85 and 1.15. Adding j shifts each unit's phase, so the
            // pulse runs along the row, and subtracting half the scaled size below keeps a flare
            // centred while it grows.
            const float s = cosf(static_cast<float>(j) + statsFlarePhase) * 0.15f + 1.0f;
            const float fw = static_cast<float>(flare->sheet->frameW) * s;
            const float fh = static_cast<float>(flare->sheet->frameH) * s;
            const uint32_t tint = Rgba(28 * j + 87, 28 * j + 87, 28 * j + 60, 255);
            for (int k = 0; k < 2; k++)
                DrawAt(flare, ux + 6.0f + 7.0f * static_cast<float>(k) - fw / 2.0f,
                       242.0f - fh / 2.0f, s, s, 0, tint);
        }
    }
    CPZSpriteObject* flame = sprites[kMenuSpriteHeat];
    for (int j = 0; j < std::min(heat, kShopItemParamMax); j++) {
        heatUnitTimer[j] -= dt;
        // The timer is set anew, not topped up, so a long frame still advances a flame by one
        // picture. Later units flicker faster: unit 0 waits 0.07 s, unit 5 waits 0.03 s.
        if (heatUnitTimer[j] <= 0.0f) {
            const int frames = flame && flame->sheet ? flame->sheet->frameCount : 1;
            heatUnitFrame[j] = heatUnitFrame[j] + 1 >= frames ? 0 : heatUnitFrame[j] + 1;
            heatUnitTimer[j] = 0.07f - 0.008f * static_cast<float>(j);
        }
        // Flames grow along the row, and the top rises by 22 per unit of scale: unit 0 at 0.7
        // starts at 258.6, unit 6 at 1.0 would start at 252. A picture 22 high thus keeps its foot
        // on 274.
        const float s = 0.7f + 0.05f * static_cast<float>(j);
        DrawAt(flame, static_cast<float>(x0 + 22 * j), 274.0f - 22.0f * s, s, s, heatUnitFrame[j],
               0xffffffffu);
    }
    CPZSpriteObject* arrow = sprites[kMenuSpriteSpeed];
    for (int j = 0; j < std::min(speed, kShopItemParamMax); j++) {
        const float s = 0.75f + 0.05f * static_cast<float>(j);
        DrawAt(arrow, static_cast<float>(x0 + 22 * j), 297.0f - 10.0f * s, s, s, 0, 0xffffffffu);
    }
}

void CMenu::DrawProfile() {
    if (!hero)
        return;
    const int S = static_cast<int>(panelX);
    const float zx = tvZoomX, zy = tvZoomY;
    // The zoom doubles as the fade: 0.5 gives an alpha of 127, and 95 for the text. Just after
    // LoadItemPicture restarts it at 0.01 they are 2 and 1.
    const int a = static_cast<int>(zy * 255.0f);
    const int a75 = static_cast<int>(0.75f * static_cast<float>(a));

    if (heroFaces && heroFaces->sheet) {
        const int fw = heroFaces->sheet->frameW, fh = heroFaces->sheet->frameH;
        const float x = static_cast<float>(S + 48) + static_cast<float>(fw) * 0.5f -
                        static_cast<float>(fw / 2) * zx;
        const float y = 84.0f + static_cast<float>(fh) * 0.5f - static_cast<float>(fh / 2) * zy;
        DrawAt(heroFaces, x, y, 1.0f, zy, hero->face, Rgba(255, 255, 255, a));
    }

    if (CPZBitmapFont* font = g_Fonts[kFontMenu]) {
        const int dy = static_cast<int>(30.0f * zy);
        const uint32_t c = Rgba(50, 50, 0, a75);
        font->Print(S + 71, 133 + dy, Text(HERO_RANK_0 + GetHeroRank(hero->score)), c, 2);
        font->Print(S + 71, 147 + dy, hero->name, c, 2);
        if (const char* difficulty = GetDifficultyName(g_Difficulty))
            font->Print(S + 71, 161 + dy, difficulty, c, 2);
        if (g_Cheater && GetText(CHEATER))
            font->Print(S + 71, 174 + dy, GetText(CHEATER), Rgba(180, 0, 0, a75), 2);
    }

    if (page == kPageItem) {
        if (CPZBitmapFont* font = g_Fonts[kFontShop]) {
            char values[6][48];
            snprintf(values[0], sizeof values[0], "%i", hero->score);
            snprintf(values[1], sizeof values[1], "%i / %i", hero->secrets[1], hero->secrets[0]);
            snprintf(values[2], sizeof values[2], "%i", g_GameLoop);
            // The cast comes first so that the whole sum is done in 64 bits. The g_LevelStats
            // counts are added for display alone; hero->totals stays as it is.
            snprintf(values[3], sizeof values[3], "%lld",
                     static_cast<long long>(hero->totals[0]) + g_LevelStats[kStatGroundKills] +
                         g_LevelStats[kStatAirKills]);
            snprintf(values[4], sizeof values[4], "%lld",
                     static_cast<long long>(hero->totals[1]) + g_LevelStats[kStatBodyCount]);
            snprintf(values[5], sizeof values[5], "%i", hero->totals[2]);
            const int labels[6] = {MENU_SCORE,   MENU_SECRETS, MENU_FINISHES,
                                   MENU_ENEMIES, MENU_BODIES,  MENU_MIA};
            const uint32_t c = Rgba(255, 255, 200, 255);
            for (int i = 0; i < 6; i++) {
                const int y = 230 + 17 * i;
                font->Print(S + 13, y, Text(labels[i]), c, 0);
                font->Print(S + 93, y, ":", c, 0);
                font->Print(S + 110, y, values[i], Rgba(255, 255, 20, 255), 0);
            }
        }
    }

    CPZSpriteObject* medals = sprites[kMenuSpriteMedals];
    int x = S + 141, y = 75;
    for (int i = 0; i < kHeroMedals; i++) {
        // The first pass also takes this branch, so the top row lies at 85, not 75. Medal 4 is the
        // second of the second row, at S + 167 and 95.
        if (i % 3 == 0) {
            y += 10;
            x = S + 141;
        } else {
            x += 26;
        }
        const int count = hero->medals[i];
        DrawAt(medals, static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f, i,
               count > 0 ? 0xffffffffu : Rgba(200, 200, 200, 60));
        if (!cursor || !cursor->IsIn(x, y, x + 24, y + 8))
            continue;
        SetCursorText(medalTexts[i], {count});
        if (count < 1) {
            helpColour[0] = 255;
            helpColour[1] = 10;
            helpColour[2] = 10;
        } else if (medals) {
            // The hovered medal is drawn a second time with additive blending to brighten it.
            // Alpha blending must come back afterwards, or later draws would be added too.
            CPZScreen::SetBlendAdditive();
            DrawAt(medals, static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f, i,
                   Rgba(60, 60, 60, 20));
            CPZScreen::SetBlendAlpha();
        }
    }
}
