// The HUD's displays that follow enemies (boss bar, remote-control target,
// pirate marker) and the kill combo with its reward pop-up.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/pz_array.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/level/hud.h"
#include "game/level/hud_draw.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/level_state.h"

// Seconds left of the reward pop-up. DrawKillCombo starts it at 4 on a payout and counts it down;
// once it has run out, the kind below goes back to 0.
float g_ComboPopupTimer = 0.0f;
int g_ComboPopupKind = 0;

namespace {

// ComboPopupAlpha relies on this value: its 1020 is 4 * 255, so a different duration needs new
// constants there.
constexpr float kComboPopupTime = 4.0f;
constexpr float kBracketSpeed = 750.0f; // pixels per second
// Equals the 200 from which DrawRemconTarget subtracts the distance, so the text starts at alpha
// 0.
constexpr float kBracketTextDistance = 200.0f;

struct ComboStep {
    int minCount;
    int reward;
    const char* money;
};

// Kind k (1..6) is row k - 1; its title is the fixed text CTV_k.
const ComboStep kComboSteps[] = {
    {5, 250, "+ 250 $"},     {10, 500, "+ 500 $"},    {20, 1000, "+ 1.000 $"},
    {30, 2500, "+ 2.500 $"}, {45, 5000, "+ 5.000 $"}, {60, 7500, "+ 7.500 $"},
};
constexpr int kComboKinds = static_cast<int>(sizeof kComboSteps / sizeof kComboSteps[0]);

// The reward kind of a combo count: 0 none, else 1..6.
int ComboKind(int count) {
    // The rows ascend by minCount, so the last match is the highest step reached: a count of 25
    // passes 5, 10 and 20 and gives 3, while 4 gives 0.
    int kind = 0;
    for (int k = 0; k < kComboKinds; ++k)
        if (count >= kComboSteps[k].minCount)
            kind = k + 1;
    return kind;
}

CPZSpriteObject* MainSprite(const CEnemy* enemy) {
    return enemy && enemy->mainPart ? enemy->mainPart->sprite : nullptr;
}

} // namespace

using hud::Rgba;

void CHud::DrawPercentBar(CEnemyPart* part) {
    if (!part || !part->sprite)
        return;
    const CPZQuadBatchScope batch;
    const CPZSpriteObject* s = part->sprite;
    const int typeHp = part->type ? part->type->hp : 0;
    const float r = std::min(1.0f, hud::Ratio(static_cast<float>(part->hp), typeHp));
    const CEnemyType* enemyType = part->enemy ? part->enemy->type : nullptr;
    const int X = static_cast<int>((enemyType ? enemyType->bossDetectorX : 0) + s->x);
    const int Y = static_cast<int>((enemyType ? enemyType->bossDetectorY : 0) + s->y);
    if (r > 0.0f && bossBar) {
        const int W = bossBar->imageW, H = bossBar->imageH;
        // Source and target are narrowed by the same factor, which crops the bar instead of
        // squeezing it: 200 pixels at r = 0.25 use the left 50 of both.
        const CPZRect source = {0, 0, static_cast<int>(W * r), H};
        const CPZRect target = {X, Y, static_cast<int>(X + W * r), Y + H};
        CPZScreen::SetBlendAdditive();
        bossBar->Blt(&target, &source, 0xffffffffu, 0);
        // The frame and texts that follow need normal blending again.
        CPZScreen::SetBlendAlpha();
    }
    if (bossBarFrame)
        bossBarFrame->BltAt(X - 1, Y - 1, nullptr, 0xffffffffu, 0);
    CPZBitmapFont* small = g_Fonts[kFontSmall];
    if (!small)
        return;
    char text[64];
    // The cast cuts the fraction off, so 0.999 shows as 99%.
    snprintf(text, sizeof text, "%i%%", static_cast<int>(r * 100.0f));
    small->Print(X + 32, Y, text, 0xdcffc864u, 2);
    if (g_DebugFlags.superdetector > 100) {
        snprintf(text, sizeof text, "%i / %i", part->hp, typeHp);
        small->Print(X + 32, Y - 10, text, 0xff64c8ffu, 2);
    }
}

void CHud::DrawRemconTarget(CEnemy* enemy) {
    CPZSpriteObject* s = MainSprite(enemy);
    if (!s)
        return;
    const CPZQuadBatchScope batch;
    // The cast truncates toward zero, so a negative result moves one pixel further left: -3.5
    // becomes -3, then -4.
    int x0 = static_cast<int>(s->x);
    if (x0 < 0)
        --x0;
    const int w = s->sheet ? static_cast<int>(s->sheet->frameW * s->scaleX) : 0;
    const int h = s->sheet ? static_cast<int>(s->sheet->frameH * s->scaleY) : 0;
    float d = enemy->remconSlide;

    // One object draws both corners in turn, bottom right and then top left, each pushed outwards
    // by the remaining slide distance d.
    if (remconLock) {
        remconLock->x = x0 + w - 6 + d;
        remconLock->y = s->y - 6 + h + d;
        remconLock->Draw(1);
        remconLock->x = x0 - 10 - d;
        remconLock->y = s->y - d - 10;
        remconLock->Draw(0);
    }
    d -= kBracketSpeed * hud::FrameTime();
    // The meter and label wait until the brackets are within 200 pixels; a slide of 500 gets there
    // after 0.4 seconds. The distance is stored on the enemy, so each target keeps its own
    // progress.
    if (d > kBracketTextDistance) {
        enemy->remconSlide = d;
        return;
    }
    d = std::max(d, 0.0f);
    enemy->remconSlide = d;

    const float total = enemy->remconValue;
    // A total of zero or less gives 0 and avoids the division.
    const float r = total > 0.0f ? std::max(0.0f, enemy->remconCount / total) : 0.0f;
    const int alpha = static_cast<int>(200.0f - d);
    if (remconMeter) {
        const CPZRect source = {0, 0, static_cast<int>(remconMeter->imageW * r),
                                remconMeter->imageH};
        remconMeter->BltAt(x0 - 7, static_cast<int>(s->y + h + 1), &source,
                           Rgba(255, 255, 255, alpha), 0);
    }

    const char* name = nullptr;
    // The enemy type's own text wins if the index is in range and the entry exists, then the
    // general text, then an empty string, so the %s below never gets null.
    const CPZArray<CExternalText>* names = enemy->type ? enemy->type->remconTexts : nullptr;
    if (names && enemy->remconText >= 0 && enemy->remconText < names->count &&
        names->items[enemy->remconText])
        name = names->items[enemy->remconText]->text;
    if (!name)
        name = GetText(REMCON_ACTIVATE);
    if (!name)
        name = "";
    char text[128];
    // The text counts up while the meter shrinks: 30 left of 120 gives r = 0.25, a quarter of the
    // meter and "75%".
    if (total > 0.0f)
        snprintf(text, sizeof text, "%s (%.0f%%)", name, 100.0f - r * 100.0f);
    else
        snprintf(text, sizeof text, "%s", name);
    if (CPZBitmapFont* small = g_Fonts[kFontSmall])
        small->Print(x0 + w + 7, static_cast<int>(s->y - 12), text, Rgba(255, 255, 0, alpha), 1);
}

void CHud::DrawPirateMarker(CEnemy* enemy) {
    const CPZSpriteObject* s = MainSprite(enemy);
    if (!s)
        return;
    const CPZQuadBatchScope batch;
    const int offsetX = enemy->type ? enemy->type->pirateOffsetX : 0;
    const int offsetY = enemy->type ? enemy->type->pirateOffsetY : 0;
    // The scaled hot spot is cut to whole pixels before the offsets are added: hotX 20 at scale
    // 1.5 adds 30, then 32 comes off.
    const float X = s->x + static_cast<int>(s->hotX * s->scaleX) - 32 + offsetX;
    const float Y = s->y + static_cast<int>(s->hotY * s->scaleY) - 32 + offsetY;
    if (pirateBackground) {
        pirateBackground->x = X;
        pirateBackground->y = Y;
        pirateBackground->Draw(-1);
    }
    for (CPZSpriteObject* o : {pirateLine, pirateCircle}) {
        if (!o)
            continue;
        o->x = X;
        o->y = Y;
        o->DrawRotated(1.0f, 1.0f, 0);
    }
}

// Maps the seconds left to an alpha that rises, holds at 200 and falls: 4.0 gives 0, 3.5 gives
// 128, 2.0 gives 200, 0.5 gives 127. A timer above 4 would turn negative.
int CHud::ComboPopupAlpha(float timer) {
    int a = static_cast<int>(timer * 255.0f);
    if (a > 765)
        a = 1020 - a;
    return std::min(a, 200);
}

void CHud::DrawKillCombo() {
    CHero* h = hero;
    if (!h)
        return;
    const float dt = hud::FrameTime();
    hud::PrintBundle(g_Fonts[kFontSmall], 3, 22, CTV_BODY_COUNT, {g_LevelStats[kStatBodyCount]},
                     0xff3232ffu, 0);

    // The payout happens once, in the frame the time runs out, because the stored zero fails this
    // test afterwards.
    if (h->combo_time > 0.0f) {
        h->combo_time -= dt;
        if (h->combo_time <= 0.0f) {
            h->combo_time = 0.0f;
            const int kind = ComboKind(h->combo);
            const int reward = kind > 0 ? kComboSteps[kind - 1].reward : 0;
            // A combo below 5 pays nothing and leaves a pop-up that is still showing alone; a paid
            // one replaces it and restarts the timer.
            if (reward > 0) {
                g_ComboPopupKind = kind;
                g_ComboPopupTimer = kComboPopupTime;
            }
            g_LevelStats[kStatMoney] += reward;
            h->score += reward;
            h->combo = 0;
        }
    }

    if (g_ComboPopupTimer <= 0.0f) {
        g_ComboPopupKind = 0;
        return;
    }
    // Taken before the timer moves, so a new pop-up starts at alpha 0 in the payout frame.
    const int a = ComboPopupAlpha(g_ComboPopupTimer);
    g_ComboPopupTimer -= dt;

    // Keeps the table index below in range, as the kind is a global that other code can write.
    if (g_ComboPopupKind < 1 || g_ComboPopupKind > kComboKinds)
        return;
    CPZBitmapFont* title = g_Fonts[kFontShop];
    if (title) {
        // The font object is shared, so the flag is cleared again at the end.
        title->additive = true;
        // The text ids must follow one another from CTV_1. The title fades through its colour,
        // with alpha fixed at 255: a = 200 gives 255, 200, 100 and a = 0 gives 55, 0, 0.
        title->Print(2, 35, GetText(CTV_1 + g_ComboPopupKind - 1),
                     Rgba((a + 55) & 255, a, a / 2, 255), 0);
    }
    if (CPZBitmapFont* small = g_Fonts[kFontSmall])
        small->Print(2, 49, kComboSteps[g_ComboPopupKind - 1].money, Rgba(255, 200, 90, a), 0);
    if (title)
        title->additive = false;
}
