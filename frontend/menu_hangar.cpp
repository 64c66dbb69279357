// The smaller hangar panels: the weapon sets row, the tab strip of the
// hangar and shop pages, hover help over the HUD, the shop keeper's TV with
// its typed lines, the diodes, the logo strip and the weapon test button.
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "frontend/hangar_panel_util.h"
#include "game/actors/hero.h"
#include "game/level/hud.h"
#include "game/level/level_menu_data.h"
#include "game/state/game_fonts.h"

using namespace hangar;

namespace {

// Height of one frame of the tab sheet; several panel positions hang from it.
int TabHeight(const CPZSpriteObject* tabs) {
    // With no tab sprite or sheet the height is 0, so the panels that hang from it move up to the
    // top of the screen.
    return tabs && tabs->sheet ? tabs->sheet->frameH : 0;
}

// True when the device slot is filled with a count of exactly 1. A null hero gives false, so
// callers may read the hero and its device once this returns true.
bool OwnsWeaponSets(const CHero* hero) {
    const CShopItem* d = hero ? hero->devices[DEV_WEAPON_SETS] : nullptr;
    return d && d->count == 1;
}

// The result is cut, not rounded: 45.5 of 60 gives 75. A zero maximum gives 0 in place of a
// division by zero, and a value above the maximum gives more than 100.
int Percent(float value, int maximum) {
    return maximum != 0 ? static_cast<int>(value / static_cast<float>(maximum) * 100.0f) : 0;
}

} // namespace

// Handles hover, clicks and drawing of the row in one pass. modelPos serves as the row's alpha and
// as the ceiling for each glow, so the highlights fade along with the panel, and nothing happens
// once it reaches 0.
void CMenu::DoWeaponSets() {
    CPZSpriteObject* sets = sprites[kMenuSpriteWeaponSets];
    if (!PanelLevel() || modelPos <= 0.0f || !OwnsWeaponSets(hero))
        return;
    const float dt = FrameTime();
    const int level = std::max(hero->devices[DEV_WEAPON_SETS]->level, 0);
    // Level 0 gives two sets and each further level one more, capped at the number the hero holds
    // because i indexes weapon_sets below.
    const int n = std::min(level + 2, kHeroWeaponSets);
    // The fallback size keeps hover and clicks working without the sprite; only the drawing is
    // skipped then.
    const int fw = sets && sets->sheet ? sets->sheet->frameW : 34;
    const int fh = sets && sets->sheet ? sets->sheet->frameH : 30;
    const int alpha = static_cast<int>(modelPos);
    const bool terminal = AtarixRunning();
    for (int i = 0; i < n; i++) {
        // The row moves 20 pixels left per level, about half of the 42 pixel step, so it stays
        // nearly centred: level 0 puts the sets at 240 and 282, level 1 at 220, 262 and 304.
        const int x = static_cast<int>(cargoPos + 240.0f - 20.0f * level + 42.0f * i);
        const int y = ScreenH() - 116;
        const CWeaponSet* set = hero->weapon_sets[i];
        // Brightness doubles as the filled flag: 255 means the set holds something, 100 that it is
        // missing or empty, and the hover text below tests it.
        const int b = set && set->count > 0 ? 255 : 100;
        float& glow = weaponSetGlow[i];
        const bool over = !terminal && cursor && cursor->IsIn(x, y, x + fw, y + fh);
        // The current set is held at full glow and takes no clicks, so it can be neither selected
        // again nor copied onto itself.
        if (i == hero->curr_ws) {
            glow = modelPos;
            if (over)
                SetCursorText(Text(CURSOR_SELECTED_WEAPON_SET), {i + 1});
        } else if (over) {
            glow = std::min(glow + 1000.0f * dt, modelPos);
            // With Ctrl held a click overwrites the hovered set with the current one and leaves
            // the selection alone; without it the click selects the hovered set.
            if (CtrlHeld()) {
                SetCursorText(Text(COPY_WS_2_WS), {i + 1});
                if (Hit(kInputMouseLeft)) {
                    Log("Hangar: weapon set %i copied to %i", hero->curr_ws + 1, i + 1);
                    hero->CopyWeaponSet(hero->curr_ws, i);
                }
            } else {
                SetCursorText(Text(b == 255 ? CURSOR_SELECT_WS : CURSOR_SELECT_WS_EMPTY), {i + 1});
                if (Hit(kInputMouseLeft)) {
                    Log("Hangar: weapon set %i", i + 1);
                    hero->SelectWeaponSet(i, false, false, true);
                    cargoItem = nullptr;
                    // On the item page the selection also leads back to the page to return to. The
                    // tab number matters only for the shop, so other pages get 0.
                    if (visibility != kMenuHidden && page == kPageItem)
                        g_MenuServices.setMenu(this, returnPage,
                                               returnPage == kPageShop ? shopTab : 0);
                }
            }
        } else {
            glow = std::max(glow - 1000.0f * dt, 0.0f);
        }
        if (!sets)
            continue;
        sets->x = static_cast<float>(x);
        sets->y = static_cast<float>(y);
        sets->colour = Rgba(b, b, b, alpha);
        sets->Draw(i);
        // The glow picture of set i is frame i + 5 of the same sheet, laid over the plain frame at
        // the same place with the glow as its alpha.
        if (glow > 0.0f) {
            sets->colour = Rgba(b, b, b, static_cast<int>(glow));
            sets->Draw(i + 5);
        }
    }
}

// Draws five tabs and turns clicks into page changes: tab 0 opens the hangar, tabs 1 to 3 open
// shop tabs 0 to 2, and the last is only drawn.
void CMenu::DoHangarTabs(float x, float y) {
    CPZSpriteObject* tabs = sprites[kMenuSpriteTabs];
    if (context != kMenuContextHangar || !tabs || !tabs->sheet)
        return;
    const int fw = tabs->sheet->frameW, fh = tabs->sheet->frameH;
    // Stays -1 on pages without a tab of their own, which then get no highlight. It is worked out
    // before the clicks, so in the frame of a click the highlight is still on the old tab.
    int active = -1;
    if (page == kPageHangar)
        active = 0;
    else if (page == kPageShop && shopTab >= 0 && shopTab <= 2)
        active = shopTab + 1;
    // Once a click is taken the remaining tabs are still drawn but no longer tested, so one click
    // cannot change the page twice, whatever setMenu does to page and shopTab.
    bool clicked = false;
    for (int t = 0; t < 5; t++) {
        const float cx = x + static_cast<float>(t * fw);
        tabs->x = cx;
        tabs->y = y;
        tabs->colour = 0xffffffffu;
        tabs->Draw(t);
        if (t == 4 || clicked || !cursor || !cursor->IsIn(cx, y, cx + fw, y + fh))
            continue;
        if (t == 0 && page != kPageHangar) {
            if (Hit(kInputMouseLeft)) {
                clicked = true;
                g_MenuServices.setMenu(this, kPageHangar, 0);
            }
        } else if (t > 0 && !(page == kPageShop && shopTab == t - 1)) {
            if (Hit(kInputMouseLeft)) {
                clicked = true;
                g_MenuServices.setMenu(this, kPageShop, t - 1);
            }
        }
    }
    if (active < 0)
        return;
    tabs->x = x + static_cast<float>(active * fw);
    tabs->y = y;
    tabs->angle = 0.0f;
    tabs->colour = 0xffffffffu;
    // The active tab's frame is added over itself to brighten it. Alpha blending must be set again
    // afterwards, or later sprites would be drawn additively too.
    CPZScreen::SetBlendAdditive();
    tabs->DrawRotated(1.0f, 1.0f, active);
    CPZScreen::SetBlendAlpha();
}

void CMenu::ShowHudHelp() {
    if (!cursor || !hero || !g_Hud)
        return;
    const int h = g_Hud->baseY;
    // The weapon set box spans x 45 to 62 and overlaps both boxes below, which meet at 54, so it
    // has to be tested first. Without the device those pixels fall to the hull or heat text.
    if (OwnsWeaponSets(hero) && cursor->IsIn(45, h - 10, 62, h + 49))
        SetCursorText(Text(CURSOR_SELECTED_WEAPON_SET), {hero->curr_ws + 1});
    else if (cursor->IsIn(2, h, 54, h + 50))
        SetCursorText(Text(CURSOR_HULL_INTEGRITY), {Percent(hero->hull, hero->max_hull)});
    else if (cursor->IsIn(54, h, 98, h + 50))
        SetCursorText(Text(CURSOR_WEAPONS_OVERHEAT), {Percent(hero->heat, hero->max_heat)});
}

// The order of calls is the layering: face, noise, scan line, then the frame on top. The text is
// typed only on the shop page, so its timer stands still elsewhere.
void CMenu::DrawShopKeeper() {
    const int T = TabHeight(sprites[kMenuSpriteTabs]);
    const int Y = T + 22;
    DrawShopFace(Y);
    RunFaceNoise(Y);
    RunFaceScanLine(Y);
    if (textures[kMenuTextureTvFrame])
        textures[kMenuTextureTvFrame]->BltAt(static_cast<int>(panelX + 4.0f), T + 10, nullptr,
                                             0xffffffffu, 0);
    if (page != kPageShop)
        return;
    if (textures[kMenuTextureTv])
        textures[kMenuTextureTv]->BltAt(static_cast<int>(panelX + 112.0f), T + 12, nullptr,
                                        0xffffffffu, 0);
    TypeShopTexts();
}

// The level's shop keeper face at the picture's top Y, or the no-face picture.
void CMenu::DrawShopFace(int Y) {
    const int X = static_cast<int>(panelX + 22.0f);
    CPZArray<CPZSpriteObject>* faces = g_LevelMenuData.shopFaces;
    // A missing face list and a null entry both end in the no-face picture.
    CPZSpriteObject* face = faces ? faces->GetAt(shopFaceIndex) : nullptr;
    if (face) {
        face->x = panelX + 22.0f;
        face->y = static_cast<float>(Y);
        face->Draw(0);
    } else if (textures[kMenuTextureNoFace]) {
        textures[kMenuTextureNoFace]->BltAt(X, Y, nullptr, 0xffffffffu, 0);
    }
}

// Now and then a flicker of TV noise over the face, mirrored at random.
void CMenu::RunFaceNoise(int Y) {
    const float dt = FrameTime();
    const int X = static_cast<int>(panelX + 22.0f);
    CPZTexture* noise = textures[kMenuTextureTvNoise];
    // One timer has two uses: the wait between rolls while idle, and the time until the next
    // mirror change while the noise shows.
    noiseTimer -= dt;
    if (noiseState == 0) {
        if (noiseTimer <= 0.0f) {
            // A one in ten chance, rolled about once a second. On success the timer is left at or
            // below zero, so a mirror is picked as soon as the noise first shows.
            if (rand() % 10 == 1) {
                noiseAlpha = 0.0f;
                noiseState = 1;
            } else {
                noiseTimer = 1.0f;
            }
        }
    } else {
        // State 1 fades in and -1 fades out: up to alpha 100 in a third of a second, then down to
        // 0 in a quarter, which returns to idle state 0.
        if (noiseState == 1) {
            noiseAlpha += 300.0f * dt;
            if (noiseAlpha >= 100.0f) {
                noiseAlpha = 100.0f;
                noiseState = -1;
            }
        } else {
            noiseAlpha -= 400.0f * dt;
            if (noiseAlpha <= 0.0f) {
                noiseAlpha = 0.0f;
                noiseState = 0;
            }
        }
        if (noiseTimer < 0.0f) {
            noiseTimer = 0.06f;
            const int other = rand() % 2;
            // Each branch picks between the two values other than the current one, so the same
            // mirroring never comes twice in a row and every change is visible.
            if (noiseMirror == 2)
                noiseMirror = other ? 4 : 0;
            else if (noiseMirror == 4)
                noiseMirror = other ? 2 : 0;
            else
                noiseMirror = other ? 4 : 2;
        }
        if (noise)
            noise->BltAt(X, Y, nullptr, Rgba(255, 255, 252, static_cast<int>(noiseAlpha)),
                         noiseMirror);
    }
}

// Now and then a scan line running down the face.
void CMenu::RunFaceScanLine(int Y) {
    const float dt = FrameTime();
    const int X = static_cast<int>(panelX + 22.0f);
    CPZTexture* noise = textures[kMenuTextureTvNoise];
    const int noiseH = TexH(noise);
    // Like the noise timer, this spaces the rolls while idle and the changes of the source row
    // while a line is running.
    scanTimer -= dt;
    if (!scanActive) {
        if (scanTimer <= 0.0f) {
            if (rand() % 3 == 0) {
                scanActive = 1;
                scanY = static_cast<float>(Y);
            } else {
                scanTimer = 1.0f;
            }
        }
    } else {
        scanY += 50.0f * dt;
        // The line moves 50 pixels a second and ends below the noise picture's height, so a
        // picture 100 pixels high takes about two seconds.
        if (scanY > static_cast<float>(Y + noiseH)) {
            scanActive = 0;
        } else {
            if (scanTimer <= 0.0f) {
                scanTimer = 0.08f;
                // Rows r and r + 1 both lie inside the picture.
                scanRow = noiseH >= 2 ? static_cast<float>(rand() % (noiseH - 1)) : 0.0f;
            }
            if (noise && noiseH >= 2) {
                const int r = static_cast<int>(scanRow);
                // The bottom edge is exclusive, so r + 2 takes two rows. The strip is cut from the
                // noise picture and drawn at the line's current height.
                const CPZRect rows = {0, r, TexW(noise), r + 2};
                noise->BltAt(X, static_cast<int>(scanY), &rows, Rgba(250, 250, 255, 50), 0);
            }
        }
    }
}

// The shop keeper's lines typed one character at a time behind a colon.
void CMenu::TypeShopTexts() {
    const float dt = FrameTime();
    typingTimer -= dt;
    // At most one character is added per call, since the timer is set anew and not made up for
    // lost time; a slow frame only delays the typing.
    if (typingLine < kShopTextCount && typingTimer <= 0.0f) {
        typingChars += 1;
        typingTimer = 0.03f;
    }
    CPZBitmapFont* font = g_Fonts[kFontMenu];
    const int x = static_cast<int>(panelX + 126.0f);
    const uint32_t green = Rgba(50, 210, 50, 255);
    // Lines before typingLine are printed whole, the current one in part, later ones not at all.
    // Once typingLine reaches kShopTextCount, all of them stay on screen.
    for (int l = 0; l < kShopTextCount && l <= typingLine; l++) {
        const CExternalText* line = g_LevelMenuData.shopTexts[l];
        const char* text = line && line->text ? line->text : nullptr;
        const int y = 57 + 16 * l;
        if (l != typingLine) {
            if (text && font)
                font->Print(x, y, text, green, 0);
            continue;
        }
        // A missing line is skipped within the same call: typingLine moves on and the loop reaches
        // the next line at once.
        if (!text) {
            typingLine += 1;
            continue;
        }
        const int len = static_cast<int>(strlen(text));
        const int c = std::min(std::max(typingChars, 0), len);
        if (font) {
            char shown[1024];
            // Leaves room for the terminator, so at most 1023 characters are copied.
            const int m = std::min(c, static_cast<int>(sizeof shown) - 1);
            memcpy(shown, text, static_cast<size_t>(m));
            shown[m] = '\0';
            font->Print(x, y, shown, green, 0);
            // The colon's place counts each character as spaceWidth wide: after 5 characters at a
            // width of 8 it stands 40 pixels in.
            font->Print(x + c * font->spaceWidth, y, ":", green, 0);
        }
        // A finished line hands over to the next after a pause of 0.1 seconds. An empty line has
        // length 0 and is finished at once.
        if (typingChars >= len) {
            typingChars = 0;
            typingLine += 1;
            typingTimer = 0.1f;
        }
        break;
    }
}

void CMenu::DrawDiodes() {
    diodeTimer -= FrameTime();
    if (diodeTimer <= 0.0f) {
        // The factor runs from 10 to 19, so the diodes change every 0.13 to 0.25 seconds.
        diodeTimer = static_cast<float>(rand() % 10 + 10) * 0.013333f;
        for (int& d : diodes)
            d = rand() % 2 == 1 ? 1 : 0;
    }
    if (!diode)
        return;
    const int T = TabHeight(sprites[kMenuSpriteTabs]);
    static const uint32_t kColours[3] = {Rgba(0, 100, 255, 255), Rgba(50, 255, 0, 255),
                                         Rgba(255, 0, 60, 255)};
    CPZScreen::SetBlendAdditive();
    // One picture serves all three diodes, tinted by colour and set 11 pixels apart: 40, 51 and 62
    // below the tabs' height.
    for (int i = 0; i < 3; i++)
        if (diodes[i])
            diode->BltAt(static_cast<int>(panelX) + 86, T + 40 + 11 * i, nullptr, kColours[i], 0);
    CPZScreen::SetBlendAlpha();
}

void CMenu::DrawLogoStrip() {
    if (textures[kMenuTextureLogo])
        textures[kMenuTextureLogo]->BltAt(static_cast<int>(panelX),
                                          TabHeight(sprites[kMenuSpriteTabs]) + 2, nullptr,
                                          0xffffffffu, 0);
}

// A click closes the menu, but the function carries on and still uses this menu's members, so the
// object has to outlive the close call.
void CMenu::DoWeaponTestButton() {
    const float dt = FrameTime();
    const int x = static_cast<int>(cargoPos + 13.0f);
    const int y = ScreenH() - 170;
    if (cursor && cursor->IsIn(x, y, x + 32, ScreenH() - 138)) {
        // The glow takes an eighth of a second to reach 50 and as long to fade.
        testButtonGlow = std::min(testButtonGlow + 400.0f * dt, 50.0f);
        SetCursorText(Text(CURSOR_WEAPON_TEST));
        if (Hit(kInputMouseLeft))
            g_MenuServices.close(this);
    } else {
        testButtonGlow = std::max(testButtonGlow - 400.0f * dt, 0.0f);
    }
    CPZSpriteObject* button = sprites[kMenuSpriteTestButton];
    if (!button)
        return;
    button->x = static_cast<float>(x);
    button->y = static_cast<float>(y);
    if (testButtonGlow > 0.0f) {
        // Under the doubling combine mode 128 is about the picture's normal brightness, so a full
        // glow of 50 gives 178, roughly 1.4 times as bright. Plain modulation could not go above
        // normal, and it is set again after the draw for later sprites.
        const int g = static_cast<int>(testButtonGlow + 128.0f);
        button->colour = Rgba(g, g, g, 255);
        CPZScreen::SetTexEnvCombine2x();
        button->Draw(0);
        CPZScreen::SetTexEnvModulate();
    } else {
        button->colour = 0xffffffffu;
        button->Draw(0);
    }
}
