/*
 * Loads the instrument pictures and draws them over the level from the state of one hero. Load
 * must run first, since Draw does nothing without a hero. Each Draw advances the hull warning,
 * works out baseY and then runs the drawing steps from back to front: clocks, needles, flares,
 * texts. The steps share baseY and two values passed along: full, which adds the heat and weapon
 * instruments, and shift, which makes room for the fire angle gauge. Each step sets the blend mode
 * it needs.
 */
#include "game/level/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero.h"
#include "game/actors/weapon.h"
#include "game/level/hud_draw.h"
#include "game/level/level_settings.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/scroll.h"

CHud* g_Hud = nullptr;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegree = 0.017453292f;

// The slot is filled before the load is tried, so a picture that fails already belongs to its
// field and Free deletes it.
int LoadTexture(CPZTexture*& slot, const char* path) {
    slot = new CPZTexture();
    return slot->Load(path, PZ_COLOUR_KEY);
}

int LoadSheet(CPZSpriteObject*& slot, const char* path, int count, int w = -1, int h = -1) {
    slot = new CPZSpriteObject();
    return slot->CreateSprite(path, count, w, h);
}

template <class T> void Delete(T*& p) {
    delete p;
    p = nullptr;
}

// The share of the bomb magazine that is loaded, 0..1, and whether it is full
// (a weapon without a magazine is always ready).
float BombLoad(const CWeapon* w, bool* ready) {
    // The tables of the weapon definition have kWeaponLevels entries in use, so a level outside
    // them reads the nearest one.
    const int level = std::clamp(w->level, 0, kWeaponLevels - 1);
    const int magazine = w->def->magazine[level];
    const float reload = w->def->reload_time[level];
    // Returning here for an empty magazine size also keeps the division below from a zero divisor.
    if (magazine <= 0 || w->rounds >= magazine) {
        *ready = true;
        return 1.0f;
    }
    *ready = false;
    // The share of the next round that is already loaded. With 2 of 4 rounds, a reload time of 2
    // and 0.5 left on the timer it is 0.75, and the result is 2.75 / 4 = 0.6875.
    float current = reload > 0.0f ? 1.0f - w->reload_timer / reload : 1.0f;
    current = std::clamp(current, 0.0f, 1.0f);
    return std::clamp((w->rounds + current) / magazine, 0.0f, 1.0f);
}

} // namespace

using hud::Rgba;

// The picture pointers must start as null, because Load begins with Free, which deletes whatever
// they hold.
CHud::CHud()
    : shine(nullptr), weaponSetBackground(nullptr), bombMeter(nullptr), bombMeterBar(nullptr),
      bombIcon(nullptr), remconMeter(nullptr), diodeFlare(nullptr), bossBar(nullptr),
      angleCircle(nullptr), bossBarFrame(nullptr), needle(nullptr), warningWave(nullptr),
      clocks(nullptr), weaponSetNumbers(nullptr), angleArrow(nullptr), diode(nullptr),
      cheatIcon(nullptr), remconLock(nullptr), pirateBackground(nullptr), pirateLine(nullptr),
      pirateCircle(nullptr), needlePivotX(0), needlePivotY(0), font(nullptr), lowHullPhase(0.0f),
      heatPhase(0.0f), waveOriginX(0), baseY(0), waveScale(0.2f), warningState(kHudWarningArmed),
      hero(nullptr) {}

CHud::~CHud() {
    Free();
}

int CHud::Load(CHero* shown) {
    Free();
    hero = shown;
    // The chain stops at the first failure and leaves the later fields null, which is why the
    // drawing steps test each picture before using it.
    if (LoadSheet(clocks, "DATA\\HUD\\clocks.bmp", 2) != 0 ||
        LoadTexture(shine, "DATA\\HUD\\shine.bmp") != 0 ||
        LoadTexture(warningWave, "DATA\\HUD\\warning_wave.bmp") != 0 ||
        LoadTexture(angleCircle, "DATA\\HUD\\angle_circle.bmp") != 0 ||
        LoadTexture(weaponSetBackground, "DATA\\HUD\\switchbgr.bmp") != 0 ||
        LoadTexture(bombMeter, "DATA\\HUD\\bomb_meter.bmp") != 0 ||
        LoadTexture(bombMeterBar, "DATA\\HUD\\bomb_meter_bar.bmp") != 0 ||
        LoadTexture(bombIcon, "DATA\\HUD\\bomb_meter_bomb.bmp") != 0 ||
        LoadTexture(diodeFlare, "DATA\\HUD\\diodeflare.bmp") != 0 ||
        LoadTexture(remconMeter, "DATA\\HUD\\remconmeter.bmp") != 0 ||
        LoadTexture(needle, "DATA\\HUD\\arrow.tga") != 0)
        return PZ_FAIL;
    // Needs the loaded picture for its size. The needle turns about a point 2 pixels from its
    // right edge at half height: a 32 by 8 picture gives 30, 4.
    needlePivotX = needle->imageW - 2;
    needlePivotY = needle->imageH / 2;
    if (LoadSheet(weaponSetNumbers, "DATA\\HUD\\switchnumbers.bmp", 5) != 0 ||
        LoadSheet(diode, "DATA\\HUD\\hud_diode.tga", 2) != 0 ||
        LoadSheet(angleArrow, "DATA\\HUD\\angle_arrow.tga", 1) != 0)
        return PZ_FAIL;
    angleArrow->sheet->hotX = angleArrow->hotX = -25;
    angleArrow->sheet->hotY = angleArrow->hotY = 4;
    if (LoadSheet(pirateBackground, "DATA\\HUD\\pirate_bgr.bmp", 4, 64, 64) != 0)
        return PZ_FAIL;
    pirateBackground->sheet->blendMode = 1;
    // Equal limits give every frame the same time; the 4 frames take 0.3 in all.
    pirateBackground->sheet->frameTimeMin = pirateBackground->sheet->frameTimeMax = 0.075f;
    pirateBackground->SetFrameTime(0.075f);
    if (LoadSheet(pirateLine, "DATA\\HUD\\pirate_line.bmp", 1) != 0)
        return PZ_FAIL;
    pirateLine->sheet->blendMode = 1;
    if (LoadSheet(pirateCircle, "DATA\\HUD\\pirate_circle.bmp", 1) != 0)
        return PZ_FAIL;
    pirateCircle->sheet->blendMode = 1;
    if (LoadSheet(cheatIcon, "DATA\\HUD\\cheaticons.bmp", 1) != 0 ||
        LoadSheet(remconLock, "DATA\\HUD\\remconlock.bmp", 2) != 0)
        return PZ_FAIL;
    remconLock->colour = 0xbeffffffu;
    if (LoadTexture(bossBar, "DATA\\HUD\\bossdetector.bmp") != 0 ||
        LoadTexture(bossBarFrame, "DATA\\HUD\\bossdetectorframe.bmp") != 0)
        return PZ_FAIL;
    font = g_Fonts[kFontBig];
    return 0;
}

void CHud::Free() {
    for (CPZTexture** t :
         {&shine, &weaponSetBackground, &bombMeter, &bombMeterBar, &bombIcon, &remconMeter,
          &diodeFlare, &bossBar, &angleCircle, &bossBarFrame, &needle, &warningWave})
        Delete(*t);
    for (CPZSpriteObject** s : {&clocks, &weaponSetNumbers, &angleArrow, &diode, &cheatIcon,
                                &remconLock, &pirateBackground, &pirateLine, &pirateCircle})
        Delete(*s);
}

void CHud::ShowMessage() {
    waveScale = 0.2f;
    // Leaving the armed state here stops RunHullWarning from showing the message again on the next
    // frame.
    warningState = kHudWarningWave;
    if (!g_LevelTexts)
        g_LevelTexts = new CPZList<CLevelText>();
    ShowLevelMessage(g_Fonts[kFontMessage], GetText(HUD_INTEGRITY_CRITICAL), 260.0f, 255, 50, 50);
    if (hero)
        PlaySound(hero->sounds[HERO_SND_WARNING], false, -1, -1);
}

void CHud::DrawWarningWave() {
    // With frame times in seconds, the scale grows by 30 a second and the brightness loses 20 per
    // unit of scale. From 0.2 it passes 12.7 after about 0.42 seconds, where a becomes 0 and the
    // wave ends.
    waveScale += 30.0f * hud::FrameTime();
    const int a = static_cast<int>(255.0f - 20.0f * waveScale);
    if (a <= 0) {
        warningState = kHudWarningShown;
        return;
    }
    // Tested only after the state has advanced, so the warning comes to its end without the
    // picture too.
    if (!warningWave)
        return;
    CPZScreen::SetBlendAdditive();
    // Taking off 64 pixels times the scale holds the picture's point 64, 64 in place while the
    // ring grows around it.
    warningWave->BltScaled(static_cast<int>(waveOriginX + 28 - 64.0f * waveScale),
                           static_cast<int>(baseY + 22 - 64.0f * waveScale), nullptr, waveScale,
                           Rgba(a, 0, 0, 255), 0);
    CPZScreen::SetBlendAlpha();
}

void CHud::Draw(CHero* needleHero) {
    CHero* h = hero;
    if (!h)
        return;
    // Lives until Draw returns, so the early returns below end its scope as well.
    const CPZQuadBatchScope batch;
    if (!needleHero)
        needleHero = h;
    // Runs ahead of the editor and menu exits, so the warning goes on while the instruments are
    // hidden.
    RunHullWarning(h);
    if (g_EditorMode)
        return;

    const bool full = h->jetpack_mode == 0;
    // The later steps also use shift == 4 as the sign that the hero owns the fire angle device, so
    // the number here and in those tests must change together.
    const int shift = hud::Owns(h, DEV_FIRE_ANGLE) ? 4 : 0;
    const bool menuShown = g_FrontEnd.Shows(kCatchMenu);
    if (!menuShown) {
        hud::PrintBundle(font, 2, 2, HUD_SCORE, {h->score}, 0xf028ffffu, 0);
        if (hud::Owns(h, DEV_HUD))
            DrawKillCombo();
    } else if (g_FrontEnd.menuPage == 0) {
        // Page 0 of the menu hides the instruments; on other pages they are drawn without score,
        // combo and mission meter.
        return;
    }
    const int clockH = clocks && clocks->sheet ? clocks->sheet->frameH : 0;
    // On a screen 600 high with clocks of 64, the top is 532 in play. Under the menu it is 454 for
    // the full set and 515 for the hull clock alone.
    baseY = hud::ScreenHeight() - clockH - (menuShown ? (full ? 82 : 21) : 4);
    DrawClocksAndMeters(h, full, shift);
    DrawNeedles(h, needleHero, full, shift);
    DrawFlares(h, full, shift);
    // DrawFlares leaves additive blending on, so it is put back before the texts.
    CPZScreen::SetBlendAlpha();
    if (!menuShown)
        DrawMissionMeterAndCheat(h, shift);
    const float dt = hud::FrameTime();
    // The pirate marker's parts advance here once per draw, however many enemies show it, and the
    // line and circle turn in opposite directions.
    if (pirateBackground)
        pirateBackground->Animate();
    if (pirateCircle)
        pirateCircle->angle += 5.0f * dt;
    if (pirateLine)
        pirateLine->angle -= 5.0f * dt;
}

// The hull warning: armed above a seventh of the hull, its message and wave
// once the hull falls to it.
void CHud::RunHullWarning(const CHero* h) {
    const float warningLine = static_cast<float>(h->max_hull / 7);
    // The hull is not tested while the wave runs. A second warning needs the wave to finish and
    // the hull to rise above the line: with a full hull of 140, above 20.
    if (warningState == kHudWarningWave) {
        DrawWarningWave();
    } else if (warningState == kHudWarningArmed) {
        if (h->hull <= warningLine)
            ShowMessage();
    } else if (h->hull > warningLine) {
        warningState = kHudWarningArmed;
    }
}

// The hull and heat clocks, the angle circle, the weapon sets' plate and the
// bomb meter (additive).
void CHud::DrawClocksAndMeters(const CHero* h, bool full, int shift) {
    const int clockW = clocks && clocks->sheet ? clocks->sheet->frameW : 0;
    // A clock 48 wide puts the heat clock at 53, or 57 with the gauge. Its needle, shine and diode
    // use fixed positions plus shift, so a sheet of another width would part them from it.
    const int heatX = 4 + clockW + shift + 1;
    const bool sets = full && hud::Owns(h, DEV_WEAPON_SETS);
    CPZScreen::SetBlendAdditive();
    if (clocks) {
        clocks->x = 4.0f;
        clocks->y = static_cast<float>(baseY);
        float t = h->hull_bonus_time;
        if (t > 0.0f) {
            if (full) {
                // Swings between 0 and 250; at t = 1 it is 30, giving 255, 115, 30. From 2.5
                // upwards the colour is steady and holds the values the pulse has at c = 0, namely
                // 255, 100, 0.
                const int c = static_cast<int>(125.0f + 125.0f * std::cos(15.0f * t));
                clocks->colour = t >= 2.5f ? 0xff0064ffu : Rgba(255, c / 2 + 100, c, 255);
            } else {
                const int c = static_cast<int>(125.0f + 125.0f * std::cos(15.0f * t + 0.2f));
                clocks->colour = t >= 2.5f ? 0xff0000ffu : Rgba(255, c, c, 255);
            }
        }
        clocks->Draw(0);
        // Both clocks are frames of one sprite, so the hull clock's tint must go before the heat
        // clock is drawn.
        clocks->colour = 0xffffffffu;
        if (full) {
            clocks->x = static_cast<float>(heatX);
            t = h->heat_bonus_time;
            if (t > 0.0f) {
                const int c = static_cast<int>(125.0f + 125.0f * std::cos(15.0f * t));
                clocks->colour = t >= 2.5f ? 0xffffc800u : Rgba(c, c / 5 + 200, 255, 255);
            }
            clocks->Draw(1);
            clocks->colour = 0xffffffffu;
        }
    }
    if (full && shift == 4 && angleCircle)
        angleCircle->BltAt(heatX - 2, baseY - 4, nullptr, 0xffffffffu, 0);
    if (sets && weaponSetBackground)
        weaponSetBackground->BltAt(46, baseY - 6, nullptr, 0xffffffffu, 0);
    if (full && h->bomb_weapon) {
        if (bombMeter)
            bombMeter->BltAt(2 * shift + 99, baseY - 3, nullptr, 0xffffffffu, 0);
        // BombLoad reads def without a test of its own, so it may only be called inside this one.
        if (h->bomb_weapon->def) {
            bool ready = false;
            const float load = BombLoad(h->bomb_weapon, &ready);
            if (bombMeterBar) {
                const int barH = bombMeterBar->imageH;
                // The bar fills from the bottom: 40 rows at a load of 0.25 give top = 30, and rows
                // 30 to 40 are drawn 30 lower so that the bottom edge stays put. An empty bar has
                // no rows left and is skipped.
                const int top = std::max(0, static_cast<int>(barH - barH * load));
                if (top < barH) {
                    const CPZRect rows = {0, top, bombMeterBar->imageW, barH};
                    bombMeterBar->BltAt(2 * shift + 101, baseY + 12 + top, &rows, 0xffffffffu, 0);
                }
            }
            if (ready && bombIcon)
                bombIcon->BltAt(2 * shift + 106, baseY, nullptr, 0xffffffffu, 0);
        }
    }
}

// The weapon set's number, the fire angle's arrows, the needles and diodes.
void CHud::DrawNeedles(const CHero* h, const CHero* needleHero, bool full, int shift) {
    const bool sets = full && hud::Owns(h, DEV_WEAPON_SETS);
    CPZScreen::SetBlendAlpha();
    if (sets && weaponSetNumbers) {
        weaponSetNumbers->frame = h->curr_ws;
        weaponSetNumbers->x = 50.0f;
        weaponSetNumbers->y = static_cast<float>(baseY - 4);
        weaponSetNumbers->Draw(h->curr_ws);
    }
    if (full && shift == 4 && angleArrow) {
        angleArrow->x = static_cast<float>(shift + 106);
        angleArrow->y = static_cast<float>(baseY + 20);
        angleArrow->angle = h->fire_angle;
        angleArrow->DrawRotated(1.0f, 1.0f, 0);
        // The second arrow mirrors the first; at angle 0 both would lie on the same spot.
        if (h->fire_angle != 0.0f) {
            angleArrow->angle = -h->fire_angle;
            angleArrow->DrawRotated(1.0f, 1.0f, 0);
        }
    }
    const float pivot[2] = {static_cast<float>(needlePivotX), static_cast<float>(needlePivotY)};
    if (needle) {
        // The needle sweeps 305 degrees: 57 for an empty hull, -95.5 at half and -248 when full.
        // Only the needles read needleHero; everything else follows h.
        const float hullRatio = hud::Ratio(needleHero->hull, needleHero->max_hull);
        needle->BltRotated(9, baseY + 19, nullptr, 1.0f, 1.0f,
                           (57.0f - hullRatio * 305.0f) * kDegree, pivot, 0xffffffffu, 0);
    }
    if (diode) {
        diode->x = 26.0f;
        diode->y = static_cast<float>(baseY + 40);
        diode->Draw(0);
    }
    if (full) {
        if (diode) {
            diode->x = static_cast<float>(shift + 77);
            // The y set for the hull diode above still holds, so both stand at the same height.
            diode->Draw(1);
        }
        if (needle) {
            // Turns the same way over the same sweep, from 422 degrees, which points like 62, down
            // to 117 at full heat.
            const float heatRatio = hud::Ratio(needleHero->heat, needleHero->max_heat);
            needle->BltRotated(shift + 58, baseY + 19, nullptr, 1.0f, 1.0f,
                               (422.0f - heatRatio * 305.0f) * kDegree, pivot, 0xffffffffu, 0);
        }
    }
}

// The shine over the clocks and the flares of a low hull and a hot gun.
void CHud::DrawFlares(const CHero* h, bool full, int shift) {
    const float dt = hud::FrameTime();
    CPZScreen::SetBlendAdditive();
    if (shine) {
        shine->BltAt(14, baseY + 10, nullptr, 0xffffffffu, 0);
        if (full)
            shine->BltAt(shift + 62, baseY + 10, nullptr, 0xffffffffu, 0);
    }
    const float hullRatio = hud::Ratio(h->hull, h->max_hull);
    if (hullRatio < 0.2f) {
        // The pulse quickens as the hull falls, from a rate of 10 at a fifth of the hull to 16 at
        // none.
        lowHullPhase += (16.0f - 30.0f * hullRatio) * dt;
        if (lowHullPhase >= kTwoPi)
            lowHullPhase = 0.0f;
        // The sine keeps the red between 55 and 255, so the flare dims but does not go out.
        if (diodeFlare)
            diodeFlare->BltAt(
                13, baseY + 29, nullptr,
                Rgba(static_cast<int>(100.0f * std::sin(lowHullPhase) + 155.0f), 0, 0, 255), 0);
    }
    const float heatRatio = hud::Ratio(h->heat, h->max_heat);
    if (full && heatRatio > 0.8f) {
        heatPhase += 14.0f * dt;
        const int v = static_cast<int>(100.0f * std::sin(heatPhase) + heatRatio + 155.0f);
        // The second and third values follow v in fixed shares, so the hue stays while the
        // brightness pulses: v = 140 gives 100 and 56.
        if (diodeFlare)
            diodeFlare->BltAt(
                shift + 64, baseY + 29, nullptr,
                Rgba(v, static_cast<int>(v * 0.71428573f), static_cast<int>(v * 0.4f), 255), 0);
    }
}

// The mission's progress (with the device) and the immortality icon.
void CHud::DrawMissionMeterAndCheat(const CHero* h, int shift) {
    if (hud::Owns(h, DEV_PROGRESS) && g_LevelType == kLevelMission) {
        // Once a loop is counted, the first number stays 99 and the second shows the loop. Before
        // that the first is the percentage of the mission covered, held at 99, and the second
        // stays 99.
        int first = 99, second = 99;
        if (g_LoopCount > 0)
            second = g_LoopCount;
        else if (g_MissionLength > 0)
            first = std::min(99, static_cast<int>(g_LevelX / g_MissionLength * 100.0f));
        hud::PrintBundle(g_Fonts[kFontShop], hud::ScreenWidth() - 4, 4, HUD_MISSION_METER,
                         {first, second}, 0xa0dcffffu, 1);
    }
    if (cheatIcon) {
        // Twice the shift, as for the bomb meter, keeps the icon to the right of it: 126, or 134
        // with the gauge.
        cheatIcon->x = static_cast<float>(2 * shift + 126);
        cheatIcon->y = static_cast<float>(baseY + 16);
        if (g_DebugFlags.immortal)
            cheatIcon->Draw(0);
    }
}
