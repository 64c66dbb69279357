/*
 * Ends a level: does the bookkeeping of a win and draws the statistics and failed screens.
 * TallyLevelStatistics fills g_StatsLines, updates the hero's totals and awards medals into
 * level_medals. UpdateStatsScreen then slides the lines in, counts them up and, on a key or
 * button, stores the record, hands over the medals and advances the level. UpdateFailedScreen
 * offers abort or restart instead. Both screens share g_ScreenSlideSpeed, where a value below 0
 * means that the screen was already left.
 */
#include "game/level/statistics.h"

#include <math.h>
#include <stdio.h>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_hooks.h"
#include "game/level/level_progression.h"
#include "game/level/level_records.h"
#include "game/level/level_settings.h"
#include "game/level/money_format.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/bass.h"
#include "platform/platform_init.h"

CStatsLine g_StatsLines[kStatsLineCount];
CPZTexture* g_StatsPicture = nullptr;
CPZTexture* g_FailedPicture = nullptr;
int g_MedalRevealCount = 0;
float g_MedalRevealTimer = 0.0f;
float g_ScreenSlidePos = 0.0f;
float g_ScreenSlideSpeed = 0.0f;
float g_StatsCountTimer = 0.0f;
float g_StatsPromptFade = 0.0f;
float g_StatsPromptPhase = 0.0f;

namespace {

// Lines move right at kLineSpeed pixels a second until x reaches kLineStop; only then does their
// value appear.
constexpr float kLineStop = 310.0f;
constexpr float kLineSpeed = 750.0f;
constexpr uint32_t kValueColour = 0xFF64FFFFu;
constexpr uint32_t kRecordColour = 0xFF0000FFu;
constexpr uint32_t kLabelColour = 0xFFC8FFFFu;
constexpr uint32_t kFailedTextColour = 0xFFDCDCDCu;
constexpr int kMedalRowX = 120;
constexpr int kMedalRowY = 442;
constexpr int kMedalStep = 42;
constexpr int kMedalsPerRow = 8;
constexpr int kMedalFrameBase = 120;

CPZBitmapFont* Font(int n) {
    return g_Fonts[n];
}

void Print(int font, int x, int y, const char* text, uint32_t colour, int align) {
    // A missing font or text draws nothing, so callers can pass lookups straight through.
    if (Font(font) && text)
        Font(font)->Print(x, y, text, colour, align);
}

uint32_t WithAlpha(uint32_t rgb, float alpha) {
    // Limits the alpha before the cast, since the callers' fades and sine can leave 0 to 255; it
    // goes into the top byte.
    const int a = alpha <= 0.0f ? 0 : alpha >= 255.0f ? 255 : static_cast<int>(alpha);
    return static_cast<uint32_t>(a) << 24 | (rgb & 0xFFFFFFu);
}

// kills / total reaches numerator / denominator; never for a total of 0 or less.
bool RatioReaches(int kills, int total, int numerator, int denominator) {
    // Multiplies crosswise in 64 bits, so nothing is rounded or overflows. 9 of 13 against 7/10
    // compares 90 with 91 and fails; 7 of 10 compares 70 with 70 and passes.
    return total > 0 &&
           static_cast<long long>(kills) * denominator >= static_cast<long long>(total) * numerator;
}

void Award(CHero* hero, int medal) {
    ++hero->level_medals[medal];
}

bool Owned(const CHero* hero, int medal) {
    return hero->medals[medal] != 0;
}

// The first rung of a ladder (highest first) that the value passes and
// whose medal the hero lacks.
void AwardLadder(CHero* hero, int value, const int (&limits)[3], const int (&medals)[3]) {
    // Looks at medals from earlier levels only, as this level's are still in level_medals. If the
    // highest rung passed is owned, a lower one that is missing is given instead.
    for (int i = 0; i < 3; ++i) {
        if (value > limits[i] && !Owned(hero, medals[i])) {
            Award(hero, medals[i]);
            return;
        }
    }
}

void AwardMedals(CHero* hero) {
    const int* s = g_LevelStats;
    // Only the highest share reached counts: 15 of 20 is 75 percent and gives medal 19 alone.
    // Medals already owned aren't looked at, so these can be won again on each level.
    if (RatioReaches(s[kStatAirKills], s[kStatAirSpawned], 9, 10))
        Award(hero, 20);
    else if (RatioReaches(s[kStatAirKills], s[kStatAirSpawned], 7, 10))
        Award(hero, 19);
    else if (RatioReaches(s[kStatAirKills], s[kStatAirSpawned], 5, 10))
        Award(hero, 18);
    if (RatioReaches(s[kStatGroundKills], s[kStatGroundSpawned], 9, 10))
        Award(hero, 23);
    else if (RatioReaches(s[kStatGroundKills], s[kStatGroundSpawned], 7, 10))
        Award(hero, 22);
    else if (RatioReaches(s[kStatGroundKills], s[kStatGroundSpawned], 5, 10))
        Award(hero, 21);
    // 2 of 5 secrets is 40 percent and gives medal 7. A level without secrets gives none, as
    // RatioReaches refuses a total of 0.
    if (RatioReaches(s[kStatSecrets], g_SecretCount, 1, 1))
        Award(hero, 9);
    else if (RatioReaches(s[kStatSecrets], g_SecretCount, 6, 10))
        Award(hero, 8);
    else if (RatioReaches(s[kStatSecrets], g_SecretCount, 3, 10))
        Award(hero, 7);
    // Running sums over the levels won: index 0 takes the secrets there were, index 1 those found.
    hero->secrets[0] += g_SecretCount;
    hero->secrets[1] += s[kStatSecrets];
    // Must strictly beat the old best; with no record yet the best is 0, so any money earns it.
    if (s[kStatMoney] > g_StatsLines[1].value)
        Award(hero, 3);
    // 60000 kills pass the 49999 limit and give medal 13; on a later win, with 13 owned, medal 12
    // follows if still missing.
    AwardLadder(hero, hero->totals[0], {99999, 49999, 9999}, {14, 13, 12});
    AwardLadder(hero, hero->totals[1], {49999, 24999, 9999}, {6, 5, 4});
    const int scoreLimits[3] = {999999, 4999999, 9999999};
    const int scoreMedals[3] = {15, 16, 17};
    // No stop after the first hit, unlike AwardLadder: a score of 5000000 gives both 15 and 16 if
    // neither is owned.
    for (int i = 0; i < 3; ++i)
        if (hero->score > scoreLimits[i] && !Owned(hero, scoreMedals[i]))
            Award(hero, scoreMedals[i]);
}

const char* LevelName() {
    return g_LevelName && g_LevelName->text && g_LevelName->text[0] ? g_LevelName->text : nullptr;
}

// The total a "shown / total (percent)" line counts against, or -1 for a
// plain number.
int LineTotal(int line) {
    switch (line) {
    case 2:
        return g_LevelStats[kStatAirSpawned];
    case 4:
        return g_LevelStats[kStatGroundSpawned];
    case 6:
        return g_LevelStats[kStatBodiesSpawned];
    case 7:
        return g_SecretCount;
    default:
        return -1;
    }
}

void FormatLine(int line, char* out, size_t size) {
    // Uses the shown value, so the percentage climbs together with the count.
    const int shown = g_StatsLines[line].shownValue;
    if (line <= 1) {
        FormatMoney(shown, out, size, "");
        return;
    }
    const int total = LineTotal(line);
    // Tested before the total, because LineTotal returns -1 for these lines and the next branch
    // would print it.
    if (line == 3 || line == 5 || line == 8)
        snprintf(out, size, "%i", shown);
    else if (total <= 0)
        snprintf(out, size, "%i / %i (100%%)", shown, total);
    else
        snprintf(out, size, "%i / %i (%i%%)", shown, total,
                 static_cast<int>(static_cast<long long>(shown) * 100 / total));
}

// Keeps the run as the level's record when its money is greater, and
// rewrites the records file.
void KeepLevelRecord() {
    const char* name = LevelName();
    if (!name || !g_LevelRecords)
        return;
    CLevelRecord* record = FindOrAddLevelRecord(name);
    // Money alone decides, and the kills come from the same run, so a new record can hold fewer
    // kills than the old one.
    if (record && g_StatsLines[0].value > record->money) {
        record->money = g_StatsLines[0].value;
        record->airKills = g_StatsLines[2].value;
        record->groundKills = g_StatsLines[4].value;
    }
    char path[1100];
    snprintf(path, sizeof path, "%s/best.txt", g_SavesDir);
    // Written even when the record didn't change.
    SaveLevelRecords(path);
}

// Adds to the lasting counts without clearing level_medals, so a second call would count the
// medals twice. UpdateStatsScreen calls it only once per screen.
void HandOverMedals() {
    CHero* hero = g_Heroes[0];
    if (!hero)
        return;
    for (int m = 0; m < kHeroMedals; ++m) {
        const int earned = hero->level_medals[m];
        if (earned <= 0)
            continue;
        hero->medals[m] += earned;
        // One item for each medal earned, of the type at the medal's offset. With a negative base
        // index the medals are counted but no items are added.
        for (int k = 0; k < earned && g_MedalTypeIndex >= 0; ++k)
            hero->AddItem(g_MedalTypeIndex + m);
    }
}

// A key typed into the shown console is the console's, no key of a screen.
bool ConsoleTakesKeys() {
    return g_FrontEnd.Shows(kCatchConsole);
}

bool KeyToLeave() {
    // The shown console blocks only the keyboard; joystick and mouse buttons still leave the
    // screen.
    return g_Input && ((!ConsoleTakesKeys() && g_Input->GetLastKey() != 0) ||
                       g_Input->GetJoystickButton() > 0 || g_Input->MouseHit() != 0);
}

void DrawMedal(CPZSpriteObject* sprite, int medal, int place, bool popping) {
    if (!sprite || !sprite->sheet)
        return;
    const CPZSprite* sheet = sprite->sheet;
    const int frame = kMedalFrameBase + medal;
    // Eight medals to a row: place 7 is at x 414, place 8 starts the second row at x 120, y 484.
    const float px = static_cast<float>(kMedalRowX + place % kMedalsPerRow * kMedalStep);
    const float py = static_cast<float>(kMedalRowY + place / kMedalsPerRow * kMedalStep);
    if (!popping) {
        sprite->colour = 0xFFFFFFFFu;
        sprite->x = px;
        sprite->y = py;
        sprite->Draw(frame);
        return;
    }
    // The timer falls from 0.1 to 0, so the medal shrinks from three times its size to normal
    // while its alpha rises from 0 to 255. At 0.05 it is twice the size with alpha 127.
    const float scale = g_MedalRevealTimer * 20.0f + 1.0f;
    const float w = static_cast<float>(sheet->frameW), h = static_cast<float>(sheet->frameH);
    sprite->colour = WithAlpha(0xFFFFFFu, 255.0f - g_MedalRevealTimer * 2550.0f);
    // Keeps the centre in place while scaling: a 40 wide frame at scale 3 starts 40 pixels left of
    // its final x.
    sprite->x = px + w * 0.5f - w * scale * 0.5f;
    sprite->y = py + h * 0.5f - h * scale * 0.5f;
    sprite->DrawScaled(scale, scale, frame);
    // The sprite is shared by the whole row, so the faded colour mustn't remain on it.
    sprite->colour = 0xFFFFFFFFu;
}

} // namespace

// Runs only while no transition is under way and sets one itself, so a repeated call can't add the
// kills and cash to the hero twice.
void TallyLevelStatistics(float delay) {
    if (g_TransitionState != 0)
        return;
    for (int i = 0; i < kStatsLineCount; ++i) {
        g_StatsLines[i].x = -50.0f - 50.0f * i;
        g_StatsLines[i].value = g_StatsLines[i].shownValue = 0;
    }
    const int* s = g_LevelStats;
    g_StatsLines[0].value = s[kStatMoney];
    g_StatsLines[2].value = s[kStatAirKills];
    g_StatsLines[4].value = s[kStatGroundKills];
    g_StatsLines[6].value = s[kStatBodyCount];
    g_StatsLines[7].value = s[kStatSecrets];
    g_StatsLines[8].value = s[kStatShotsFired];

    CHero* hero = g_Heroes[0];
    if (hero) {
        hero->totals[0] += s[kStatAirKills] + s[kStatGroundKills];
        hero->totals[1] += s[kStatBodyCount];
        hero->cash += s[kStatMoney];
    }
    // The bests are shown at full value from the start and don't count up. The record itself is
    // replaced only when the screen is left, so the comparisons until then use the old best.
    if (const CLevelRecord* record = LevelName() ? FindLevelRecord(LevelName()) : nullptr) {
        g_StatsLines[1].value = g_StatsLines[1].shownValue = record->money;
        g_StatsLines[3].value = g_StatsLines[3].shownValue = record->airKills;
        g_StatsLines[5].value = g_StatsLines[5].shownValue = record->groundKills;
    }
    if (hero)
        AwardMedals(hero);

    Log("Level won");
    g_TransitionState = 11;
    g_TransitionDelay = delay;
    // Any value from 0 up marks the screen as not yet left; UpdateStatsScreen doesn't move
    // anything by it.
    g_ScreenSlideSpeed = 1.0f;
    g_StatsPromptFade = 0.0f;
    g_HeroLoadSlot = 0;
}

void UpdateStatsScreen() {
    const float dt = FrameTime();
    if (g_StatsPicture)
        g_StatsPicture->BltAt(0, 0, nullptr, 0xFFFFFFFFu, 0);
    // One tick is shared by all lines, at most one a frame and at least 0.02 seconds apart.
    g_StatsCountTimer -= dt;
    const bool count = g_StatsCountTimer <= 0.0f;
    int y = 100;
    for (int i = 0; i < kStatsLineCount; ++i) {
        CStatsLine& line = g_StatsLines[i];
        line.x += kLineSpeed * dt;
        const char* label = line.label ? line.label->text : nullptr;
        if (line.x < kLineStop) {
            Print(kFontBig, static_cast<int>(line.x), y, label, kLabelColour, 1);
        } else {
            line.x = kLineStop;
            if (count && line.shownValue < line.value) {
                // Large values take about 77 ticks: 7700 rises by 100. Values below 154 rise by 1.
                // The last step lands exactly on the value even when it doesn't divide evenly.
                const int step = line.value / 77 > 1 ? line.value / 77 : 1;
                line.shownValue =
                    line.value - line.shownValue <= step ? line.value : line.shownValue + step;
            }
            char text[kMoneyTextSize];
            FormatLine(i, text, sizeof text);
            Print(kFontBig, 330, y, text, kValueColour, 0);
            // Compares the count so far with the best in the line below, so the mark appears at
            // the moment the count passes it.
            if ((i == 0 || i == 2 || i == 4) && line.shownValue > g_StatsLines[i + 1].shownValue &&
                Font(kFontBig))
                Print(kFontBig, 345 + Font(kFontBig)->GetTextWidth(text), y, GetText(STATS_RECORD),
                      kRecordColour, 0);
            Print(kFontBig, static_cast<int>(line.x), y, label, kLabelColour, 1);
        }
        y += (i == 1 || i == 3 || i == 5) ? 40 : 30; // the level bests close a group
    }
    if (count)
        g_StatsCountTimer = 0.02f;
    // Comes before KeyToLeave, which reads the last key. It is skipped while the console is shown,
    // as the key belongs to it.
    if (g_Input && !ConsoleTakesKeys())
        g_Input->UpdateLastKey(true);
    if (g_StatsLines[5].x < kLineStop)
        return;

    // The fade is 0 only until it first rises below, which keeps this to one log line per screen.
    if (g_StatsPromptFade == 0.0f)
        Log("Statistics screen shown");
    g_StatsPromptFade += 500.0f * dt;
    if (g_StatsPromptFade > 255.0f)
        g_StatsPromptFade = 255.0f;
    DrawMedalRow();
    // At full fade the alpha swings around 227 by 25, about 202 to 252, once in some 2.1 seconds.
    // WithAlpha catches the negative values possible at the start of the fade.
    const float alpha = 0.89f * g_StatsPromptFade + 25.0f * sinf(g_StatsPromptPhase);
    g_StatsPromptPhase += 3.0f * dt;
    Print(kFontShop, 400, 570, GetText(MENU_KEY_TO_CONTINUE), WithAlpha(0xC8C8C8u, alpha), 2);

    // The screen is still drawn after it was left; without the speed test a held key would hand
    // over the medals again each frame.
    if (g_ScreenSlideSpeed < 0.0f || !KeyToLeave())
        return;
    g_ScreenSlideSpeed = -1.0f;
    Log("Statistics screen left");
    // The record is filed under the current level's name and the medals are this level's, so both
    // are dealt with before AdvanceLevel.
    KeepLevelRecord();
    HandOverMedals();
    AdvanceLevel();
    g_TransitionDelay = 1.0f;
    g_TransitionState = 1;
}

void DrawMedalRow() {
    const CHero* hero = g_Heroes[0];
    if (!hero)
        return;
    CPZSpriteObject* sprite = g_LevelMenuHooks.medalSprite();
    if (sprite)
        sprite->colour = 0xFFFFFFFFu;
    if (g_MedalRevealCount <= 23) {
        // Reveals one more medal every 0.1 seconds, and only one per frame even when the frame
        // took longer.
        g_MedalRevealTimer -= FrameTime();
        if (g_MedalRevealTimer <= 0.0f) {
            g_MedalRevealTimer = 0.1f;
            ++g_MedalRevealCount;
        }
    }
    int place = 0;
    // Repeated medals take a place each. Places below the reveal count are drawn at rest and the
    // one equal to it is still popping in.
    for (int m = 0; m < kHeroMedals && place <= g_MedalRevealCount; ++m)
        for (int k = 0; k < hero->level_medals[m] && place <= g_MedalRevealCount; ++k, ++place)
            DrawMedal(sprite, m, place, place == g_MedalRevealCount);
    // The heading appears only if at least one medal was drawn.
    if (place > 0)
        Print(kFontBig, 120, 417, GetText(STATS_MEDALS), kLabelColour, 0);
}

void UpdateFailedScreen() {
    const float dt = FrameTime();
    if (g_FailedPicture)
        g_FailedPicture->BltAt(0, 0, nullptr, 0xFFFFFFFFu, 0);
    const int w = g_Screen ? g_Screen->width : 800;
    const int h = g_Screen ? g_Screen->height : 600;
    // The two lines cross the screen in opposite directions, at position - 200 and width + 200 -
    // position. At a width of 800 the target is 600, where both are at the centre, 400.
    const float target = w / 2.0f + 200.0f;
    g_ScreenSlidePos += g_ScreenSlideSpeed * dt;
    // Stops only the inward slide; after leaving, the negative speed carries both lines out again.
    if (g_ScreenSlideSpeed >= 0.0f && g_ScreenSlidePos >= target) {
        g_ScreenSlidePos = target;
        g_ScreenSlideSpeed = 0.0f;
    }
    Print(kFontShop, static_cast<int>(g_ScreenSlidePos - 200.0f), h - 50,
          GetText(MENU_ESC_TO_ABORT), kFailedTextColour, 2);
    Print(kFontShop, static_cast<int>(w + 200.0f - g_ScreenSlidePos), h - 30,
          GetText(MENU_SPACE_TO_RESTART), kFailedTextColour, 2);

    // An abort is refused only while one runs; after Space's restart it
    // still goes back to the level before.
    if (!g_Input || g_TransitionState == 3)
        return;
    const bool keys = !ConsoleTakesKeys();
    if (keys && (g_Input->KeyHit(kKeyF1, false) || g_Input->KeyHit(kKeyEsc, false))) {
        BASS_Stop();
        Log("Failed screen left: abort");
        // The level and bonus index are kept over the hero loads and put back, so that
        // LoadPreviousLevelScreen starts from the failed level whatever the loads set.
        const int level = g_LevelIndex, bonus = g_BonusIndex;
        for (CHero* hero : g_Heroes)
            if (hero && g_LevelFlowServices.loadHero)
                g_LevelFlowServices.loadHero(hero, 0, false);
        g_LevelIndex = level;
        g_BonusIndex = bonus;
        // State 3 makes the next frames return before the key tests, so the abort runs once.
        g_TransitionState = 3;
        g_TransitionDelay = 1.0f;
        g_ScreenSlideSpeed = -1500.0f;
        if (LoadPreviousLevelScreen(nullptr) != 0)
            RequestShutDown(kExitNextLevelPicture);
        return;
    }
    // The speed is below 0 after a restart, so holding Space or the button doesn't issue the
    // command again.
    if (g_ScreenSlideSpeed >= 0.0f &&
        ((keys && g_Input->KeyHit(kKeySpace, false)) || g_Input->GetJoystickButton() > 0)) {
        BASS_Stop();
        Log("Failed screen left: restart");
        RunGameFlowCommand(kGameFlowRestart, 0);
        g_ScreenSlideSpeed = -1500.0f;
    }
}
