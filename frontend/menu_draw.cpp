// The menu's frame: hotkeys, the sliding panel with the shown page and its
// text buttons, the help line, the HUD and the cursor; the confirm handler
// and the help-line setter.
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/engine_hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "frontend/atarix.h"
#include "frontend/menu.h"
#include "frontend/menu_button.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/hud.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/level/settings.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/profile_save.h"
#include "platform/bass.h"

namespace {

// Ending the campaign without the title level's loading picture.
constexpr int kExitTitlePicture = 496;
// Full time on screen; the last half second of it is the fade-out in Draw.
constexpr float kMessageSeconds = 3.0f;

int ScreenW() {
    return g_Screen ? g_Screen->width : 800;
}

int ScreenH() {
    return g_Screen ? g_Screen->height : 600;
}

// Switches to an offered page; a page that is not offered is not reached.
bool Go(CMenu& menu, int page, int subTab = 0) {
    if (!CMenu::PageOffered(page))
        return false;
    g_MenuServices.setMenu(&menu, page, subTab);
    return true;
}

// The placeholders of text are only "%s", "%i", "%d" and "%%", one value
// of the matching kind for each.
bool PlaceholdersMatch(const char* text, std::initializer_list<TextArg> args) {
    // Walks text and values together. "%s for %i" with a text and a number matches; the same
    // values the other way round, or one too few, do not. A doubled percent takes no value.
    const TextArg* arg = args.begin();
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // A percent sign at the very end lands here on the terminator and fails, before the loop
        // could step past it.
        if (*p != 's' && *p != 'i' && *p != 'd')
            return false;
        if (arg == args.end() || arg->isText != (*p == 's'))
            return false;
        ++arg;
    }
    return arg == args.end();
}

// On a mismatch the raw text is shown, placeholders and all, so no value is formatted as the wrong
// kind. Both ways are given the buffer's size.
void FillText(char* out, int size, const char* text, std::initializer_list<TextArg> args) {
    if (PlaceholdersMatch(text, args))
        FormatBundleText(out, size, text, args);
    else
        snprintf(out, static_cast<size_t>(size), "%s", text);
}

} // namespace

// Null or empty text only clears the line and leaves helpState and the colour as they are. Other
// text sets helpState to 1, which makes Draw fade the line in, and sets the default yellow, so a
// caller that wants another colour sets it afterwards.
void CMenu::SetCursorText(const char* format, std::initializer_list<TextArg> args) {
    if (!format || !format[0]) {
        helpText[0] = '\0';
        return;
    }
    FillText(helpText, sizeof helpText, format, args);
    helpState = 1;
    helpColour[0] = 255;
    helpColour[1] = 255;
    helpColour[2] = 100;
}

// A new message replaces the one on screen and starts the full time again; null or empty text ends
// it at once.
void CMenu::ShowMessage(const char* format, std::initializer_list<TextArg> args) {
    if (!format || !format[0]) {
        messageText[0] = '\0';
        messageTimer = 0.0f;
        return;
    }
    FillText(messageText, sizeof messageText, format, args);
    messageTimer = kMessageSeconds;
    Log("Menu message: %s", messageText);
}

// The order matters: cursor and keys first, since the rest reads their result; then the playfield,
// ship and hangar panels, the page, the help bar and line, the HUD, and the cursor last so that it
// lies on top.
void CMenu::Draw() {
    const int W = ScreenW();
    const int H = ScreenH();
    const float t = FrameTime();
    CPZTexture* panel = textures[kMenuTexturePanel];
    const int P = panel ? panel->imageW : 0;
    CPZTexture* sheet = textures[kMenuTextureHelpBar];

    // The help text of the last frame fades unless asked again; the cursor and
    // the hotkeys.
    if (helpAlpha <= 0.0f)
        SetCursorText(nullptr);
    // Each frame starts as not asked for; a SetCursorText call with text from here on makes it 1.
    // Unasked, the alpha falls by 1000 a second and the text is kept until it reaches 0, so the
    // line fades instead of vanishing.
    helpState = -1;
    if (cursor)
        cursor->Update();
    ProcessHotkeys();

    // The panel's fade follows how far it has slid in.
    const float fade =
        P > 0 ? (static_cast<float>(W) - panelX) / static_cast<float>(P) * 255.0f : 0.0f;
    // With W = 800, a panel 300 wide and panelX = 650, half of it is in: 150 / 300 * 255 gives
    // 127. Without a panel picture the fade stays 0.
    panelFade = std::min(std::max(static_cast<int>(fade), 0), 255);

    // The playfield left of the panel darkens as the panel comes in.
    if (g_Freeze && sheet) {
        const CPZRect white = {16, 0, 32, 16};
        // The dark area grows from the left edge with the fade: at 127 and 500 pixels of free
        // width it reaches 249, with an alpha of 63.
        const int dest[4] = {0, 0, panelFade * (W - P) / 255, H};
        sheet->Blt(dest, &white, Rgba(0, 0, 40, static_cast<unsigned>(panelFade / 2)), 0);
    }

    // The hangar panels while the hero is in its ship, then the panel.
    if (hero && hero->jetpack_mode == 0) {
        // These run before UpdatePage, so a page switch made by a click in them already shows in
        // this frame.
        DrawHeroShip();
        DoWeaponSlots();
        DoDevicesPanel();
        DoWeaponSets();
        DoCargoBay();
        if (g_LevelType == kLevelHangar && g_ShopType != 0)
            DoWeaponTestButton();
        if (atarix)
            atarix->Update();
    }
    UpdatePage();

    // The hover help over the HUD.
    if (g_LevelType == kLevelMission || g_LevelType == kLevelHangar)
        ShowHudHelp();

    // The help bar.
    if (sheet) {
        const CPZRect pattern = {0, 0, 15, 15};
        const int dest[4] = {0, static_cast<int>(helpBarY), W, H};
        sheet->Blt(dest, &pattern, Rgba(30, 10, 0, 255), 0);
    }

    // The help line and the message above it.
    if (helpState < 0)
        helpAlpha = std::max(helpAlpha - 1000.0f * t, 0.0f);
    else if (helpState > 0)
        helpAlpha = std::min(helpAlpha + 2000.0f * t, 255.0f);
    CPZBitmapFont* font = g_Fonts[kFontShop];
    if (font && helpAlpha > 0.0f && helpAlpha <= 255.0f)
        font->Print(
            W / 2, H - 14, helpText,
            Rgba(helpColour[0], helpColour[1], helpColour[2], static_cast<unsigned>(helpAlpha)), 2);
    if (messageTimer > 0.0f) {
        messageTimer = std::max(messageTimer - t, 0.0f);
        // Full alpha until 0.5 seconds are left, then down in a straight line: 0.25 seconds left
        // gives 127.
        const float a = std::min(messageTimer / 0.5f, 1.0f) * 255.0f;
        if (font)
            font->Print(W / 2, H - 32, messageText, Rgba(255, 40, 40, static_cast<unsigned>(a)), 2);
    }

    // The HUD under the cursor reads the page's state.
    PublishState();
    if ((g_LevelType == kLevelMission || g_LevelType == kLevelHangar) && g_Hud)
        g_Hud->Draw(hero);

    // The cursor fades in with the panel.
    if (cursor) {
        cursor->colour = Rgba(255, 255, 255, static_cast<unsigned>(panelFade));
        cursor->Draw(helpState > 0 ? 2 : 0);
        // Kept for the next frame: DoPageButtons compares them with the updated cursor to tell
        // whether the mouse has moved.
        lastCursorX = cursor->x;
        lastCursorY = cursor->y;
    }
}

void CMenu::UpdatePage() {
    const float W = static_cast<float>(ScreenW());
    const float H = static_cast<float>(ScreenH());
    const float t = FrameTime();
    CPZTexture* panel = textures[kMenuTexturePanel];
    const float P = panel ? static_cast<float>(panel->imageW) : 0.0f;

    // panelSlide is positive while the panel leaves, negative while it enters and 0 at rest.
    // panelX is its left edge, between W - P (open) and W (closed), and moves 1000 pixels a
    // second; each end is clamped before the state changes.
    if (panelSlide > 0) {
        panelX += 1000.0f * t;
        if (panelX >= W) {
            panelX = W;
            panelSlide = 0;
            visibility = kMenuHidden;
            Log("Menu closed");
            // The freeze ends and the sound output is started again only when the panel is fully
            // out, and only for a g_Freeze of exactly 1.
            if (g_Freeze == 1) {
                g_Freeze = 0;
                BASS_Start();
            }
        }
        // The bar has 16 pixels to go at 100 a second, 0.16 seconds in all, and moves only while
        // the panel is sliding.
        helpBarY = std::min(helpBarY + 100.0f * t, H);
    } else if (panelSlide < 0) {
        panelX -= 1000.0f * t;
        if (panelX <= W - P) {
            panelX = W - P;
            panelSlide = 0;
            PlaySound(sounds[kMenuSoundSwitch], false, -1, -1);
            visibility = kMenuOpen;
            Log("Menu open");
        }
        helpBarY = std::max(helpBarY - 100.0f * t, H - 16.0f);
    }
    if (panel)
        panel->BltRotated(static_cast<int>(panelX), 0, nullptr, 1.0f, 1.0f, 0.0f, nullptr,
                          0xffffffffu, 0);
    ProcessPage();
    DoHangarTabs(panelX - 1.0f, 0.0f);
}

// Keys are read before the mouse, so a click overrides a key pressed in the same frame. The action
// follows, then the content; both read page afresh, so a switch made by a button already shows the
// new page's content.
void CMenu::ProcessPage() {
    if (!buttons)
        return;
    clickFree = 1;
    int chosen = ChooseButtonByKeys();
    DoPageButtons(chosen);
    // The role is passed on instead of the index, because the two differ once a page leaves a
    // button out.
    CMenuButton* clicked = chosen >= 0 ? buttons->GetAt(chosen) : nullptr;
    ActOnPageButton(clicked ? clicked->role : -1);
    DoPageContent();
}

// Keyboard navigation on the button pages: the button that Space or Return
// activates, -1 none.
int CMenu::ChooseButtonByKeys() {
    const int count = buttons->count;
    const bool buttonPage = page == kPageMain || page == kPageHangar || page == kPagePause ||
                            page == kPageSkip || page == kPageOnlineLogin;
    // The arrows wrap: with 4 buttons Up from 0 goes to 3 and Down from 3 to 0. The keys rest
    // while atarix runs or the console is shown.
    if (!(atarix && AtarixRunning()) && !g_FrontEnd.Shows(kCatchConsole) && buttonPage) {
        if (InputHit(kKeyArrowUp)) {
            selected -= 1;
            PlaySound(sounds[kMenuSoundSelect], false, -1, -1);
            if (selected < 0)
                selected = count - 1;
        }
        if (InputHit(kKeyArrowDown)) {
            selected += 1;
            PlaySound(sounds[kMenuSoundSelect], false, -1, -1);
            if (selected >= count)
                selected = 0;
        }
        // On the login page a blank is typed into the fields: only Return
        // activates, so that no half-typed password is sent.
        const bool spaceActivates = page != kPageOnlineLogin;
        // Only a fully open menu accepts the key, so nothing is activated while the panel is still
        // sliding.
        if (selected >= 0 && visibility == kMenuOpen &&
            ((spaceActivates && InputHit(kKeySpace)) ||
             (g_Input && g_Input->KeyHit(kKeyReturn, true))))
            return selected;
    }
    return -1;
}

// The buttons: hover, click, help, highlight, drawing; a click sets chosen.
void CMenu::DoPageButtons(int& chosen) {
    const int count = buttons->count;
    CPZTexture* panel = textures[kMenuTexturePanel];
    const int P = panel ? panel->imageW : 0;
    const int H = ScreenH();
    // A cursor at rest on a button must not take the selection back from the arrow keys, so
    // hovering selects only after a movement.
    const bool moved = cursor && (cursor->x != lastCursorX || cursor->y != lastCursorY);
    for (int i = 0; i < count; i++) {
        CMenuButton* b = buttons->GetAt(i);
        if (!b)
            continue;
        b->state = 0;
        int x, y;
        // A back button is anchored 16 pixels inside the panel's right edge and 35 above the
        // bottom. The others stand 30 apart in the middle: index 2 is at 260 + 60 = 320, on the
        // login page at 500.
        if (b->back) {
            x = static_cast<int>(panelX + static_cast<float>(P) - 16.0f);
            y = H - 35;
        } else {
            x = static_cast<int>(panelX + static_cast<float>(P / 2));
            y = (page == kPageOnlineLogin ? 440 : 260) + 30 * i;
        }
        if (cursor &&
            cursor->IsIn(x + b->rect[0], y + b->rect[1], x + b->rect[2], y + b->rect[3])) {
            if (moved && selected != i) {
                selected = i;
                PlaySound(sounds[kMenuSoundSelect], false, -1, -1);
            }
            // A click counts for the button under the cursor even when the keys have selected
            // another one.
            if (InputHit(kInputMouseLeft))
                chosen = i;
            if (selected == i)
                SetCursorText(b->help);
        }
        if (selected == i)
            b->state = 1;
        b->Draw(x, y);
    }
}

// The clicks of the button pages, by the button's role (-1 none).
void CMenu::ActOnPageButton(int role) {
    // A role of -1 matches no branch. Where a game flow command is run, the menu is closed first.
    switch (page) {
    case kPageMain:
        if (role == 0) {
            g_Cheater = 0;
            Go(*this, kPageNewGame);
        } else if (role == 1 && PageOffered(kPageSaveSlots)) {
            // loadMode is 1 for loading, 0 for saving. It is set only when the page can be opened,
            // so a refused click leaves it alone.
            loadMode = 1;
            Go(*this, kPageSaveSlots);
        } else if (role == 2) {
            ContinueLast();
        } else if (role == 3) {
            Go(*this, kPageOptions);
        } else if (role == 4) {
            // Kind 1 shuts the program down on confirmation, kind 2 goes back to the title level;
            // see OnConfirm.
            OpenConfirmDialog(1);
        }
        break;
    case kPageHangar:
        if (role == 0) {
            g_MenuServices.close(this);
            g_MenuServices.runGameFlowCommand(1, 0);
        } else if ((role == 1 || role == 2) && PageOffered(kPageSaveSlots)) {
            loadMode = role == 1 ? 1 : 0;
            Go(*this, kPageSaveSlots);
        } else if (role == 3) {
            Go(*this, kPageOnlineLogin);
        } else if (role == 4) {
            Go(*this, kPageOptions);
        } else if (role == 5) {
            OpenConfirmDialog(2);
        }
        break;
    case kPagePause:
        if (role == 0) {
            g_MenuServices.close(this);
        } else if (role == 1) {
            g_MenuServices.close(this);
            g_MenuServices.runGameFlowCommand(4, 0);
        } else if (role == 2) {
            g_MenuServices.close(this);
            g_MenuServices.runGameFlowCommand(0, 0);
        } else if (role == 3) {
            Go(*this, kPageOptions);
        } else if (role == 4) {
            OpenConfirmDialog(2);
        }
        break;
    case kPageSkip:
        if (role == 0) {
            g_MenuServices.close(this);
            g_MenuServices.runGameFlowCommand(1, 0);
        } else if (role == 1 && PageOffered(kPageSaveSlots)) {
            loadMode = 1;
            Go(*this, kPageSaveSlots);
        } else if (role == 2) {
            Go(*this, kPageOptions);
        } else if (role == 3) {
            OpenConfirmDialog(1);
        }
        break;
    case kPageOnlineLogin:
        if (role == 0)
            SubmitOnlineScore();
        else if (role == 1)
            Go(*this, kPageHangar);
        break;
    case kPageOnlineSaved:
    case kPageOnlineError:
        if (role == 0)
            Go(*this, kPageHangar);
        break;
    default:
        break;
    }
}

// The content of the pages after the clicks.
void CMenu::DoPageContent() {
    switch (page) {
    case kPageMain:
    case kPageHangar:
    case kPagePause:
    case kPageSkip:
        DrawLogoStrip();
        break;
    case kPageItem:
        DoItemPanel();
        DrawCashPanel();
        DoActionRow();
        break;
    case kPageShop:
        DoShopPage();
        DrawShopKeeper();
        DrawDiodes();
        DrawCashPanel();
        break;
    case kPageOptions:
        DoOptionsPage();
        DoActionRow();
        break;
    case kPageConfirm:
        DoConfirmPage();
        DoActionRow();
        break;
    case kPageNewGame:
        DoItemPanel();
        DoNewGamePage();
        DoActionRow();
        break;
    case kPageControls:
        DoControlsPage();
        DoActionRow();
        break;
    case kPageSaveSlots:
        DoSaveSlotList();
        DoActionRow();
        break;
    case kPageSaveConfirm:
    case kPageLoadConfirm:
        DoItemPanel();
        DrawSaveSlotPanel(page == kPageSaveConfirm ? 1 : 0);
        DoActionRow();
        break;
    case kPageOnlineLogin:
        DrawOnlineLogin(1);
        DrawLogoStrip();
        break;
    case kPageOnlineSaved:
        DrawLogoStrip();
        DrawOnlineSaved();
        break;
    case kPageOnlineError:
        DrawLogoStrip();
        DrawOnlineError();
        break;
    default:
        break;
    }
}

void CMenu::ContinueLast() {
    if (lastSave <= 0)
        return;
    // The game saved last by the saves' write order: the autosave when it
    // loads and lastSave's file was not written after it.
    LoadSaveSlot(NewestSaveSlot(lastSave));
}

void CMenu::ProcessHotkeys() {
    // The save name takes every key; a key being bound is the controls
    // page's.
    if (page == kPageSaveConfirm || g_FrontEnd.Shows(kCatchConsole) || waitingForKey)
        return;
    // The new-game and login pages' fields take the characters typed: there
    // only the keys that type nothing (Tab, F1 to F4) act.
    const bool typing = page == kPageNewGame || page == kPageOnlineLogin;
    if (!typing)
        DoDeveloperShopKey();
    if (page == kPageOptions)
        DoOptionsKeys();
    if (context == kMenuContextHangar)
        DoHangarKeys(typing);
    else if (context == kMenuContextMission)
        DoMissionKeys(typing);
    else if (context == kMenuContextTitle && (page == kPageMain || page == kPageSkip) &&
             !InputCtrlDown())
        DoTitleKeys();
    DoItemLevelKeys();
}

void CMenu::DoDeveloperShopKey() {
    if (g_DebugFlags.masterOfUniverse && page != kPageNewGame && PageOffered(kPageShop) &&
        InputHit('h')) {
        if (page == kPageItem) {
            // From the item page the shop is not opened at once; it becomes the page to return to.
            returnPage = kPageShop;
        } else {
            g_MenuServices.setMenu(this, kPageShop, 0);
            g_ShopShowAll = 1;
        }
        // Set in both cases; ProcessHotkeys tests context after this call, so the hangar keys act
        // in the same frame.
        context = kMenuContextHangar;
    }
}

void CMenu::DoOptionsKeys() {
    if (InputHit('c'))
        Go(*this, kPageControls);
    if (InputHit('g'))
        g_BloodDisabled = g_BloodDisabled ? 0 : 1;
}

// F1 needs no shop; F2 to F4 open the shop's tabs 0 to 2 and are read only when g_ShopType is not
// 0.
void CMenu::DoHangarKeys(bool typing) {
    if (InputHit(kKeyTab))
        StepHangarTab(InputShiftDown());
    if (InputHit(kKeyF1)) {
        Go(*this, kPageHangar);
    } else if (g_ShopType != 0) {
        if (InputHit(kKeyF2))
            Go(*this, kPageShop, 0);
        else if (InputHit(kKeyF3))
            Go(*this, kPageShop, 1);
        else if (InputHit(kKeyF4))
            Go(*this, kPageShop, 2);
    }
    // typing was worked out before the keys above could switch pages. When Tab or F1 leaves the
    // login page for the hangar, it is still true, and the letters wait for the next frame.
    if (page == kPageHangar && !typing)
        DoHangarPageLetters();
}

// Tab walks hangar, the shop's three tabs and back; Shift-Tab the other way.
void CMenu::StepHangarTab(bool back) {
    if (page == kPageHangar) {
        // Forward, the walk enters the shop at tab 0. Backward it enters one below the tab last
        // used, or at 2 when that was 0.
        Go(*this, kPageShop, back ? (shopTab > 0 ? shopTab - 1 : 2) : 0);
    } else if (page == kPageShop) {
        if (back ? shopTab > 0 : (shopTab == 0 || shopTab == 1)) {
            Go(*this, kPageShop, back ? shopTab - 1 : shopTab + 1);
        } else {
            // Reset so that Shift-Tab from the hangar enters at tab 2 again.
            shopTab = 0;
            Go(*this, kPageHangar);
        }
    } else {
        Go(*this, kPageHangar);
    }
}

void CMenu::DoHangarPageLetters() {
    if (InputHit('n')) {
        g_MenuServices.close(this);
        g_MenuServices.runGameFlowCommand(1, 0);
    } else if (InputHit('o')) {
        Go(*this, kPageOptions);
    } else if (InputHit('l')) {
        if (PageOffered(kPageSaveSlots)) {
            loadMode = 1;
            Go(*this, kPageSaveSlots);
        }
    } else if (InputHit('s')) {
        if (PageOffered(kPageSaveSlots)) {
            loadMode = 0;
            Go(*this, kPageSaveSlots);
        }
    } else if (InputHit('p')) {
        Go(*this, kPageOnlineLogin);
    } else if (InputHit('e')) {
        OpenConfirmDialog(2);
    }
}

void CMenu::DoMissionKeys(bool typing) {
    if (InputHit(kKeyTab) && page != kPagePause)
        Go(*this, kPagePause);
    // Letters are ignored with Ctrl held, as Ctrl combinations belong to other commands such as
    // Ctrl+R in the cargo bay.
    if (!typing && !InputCtrlDown()) {
        if (InputHit('c')) {
            g_MenuServices.close(this);
        } else if (InputHit('r')) {
            g_MenuServices.close(this);
            g_MenuServices.runGameFlowCommand(4, 0);
        } else if (InputHit('a')) {
            g_MenuServices.close(this);
            g_MenuServices.runGameFlowCommand(0, 0);
        } else if (InputHit('o')) {
            Go(*this, kPageOptions);
        } else if (InputHit('e')) {
            OpenConfirmDialog(2);
        }
    }
}

void CMenu::DoTitleKeys() {
    if (page == kPageMain && InputHit('n')) {
        Go(*this, kPageNewGame);
    } else if (page == kPageSkip && InputHit('s')) {
        g_MenuServices.close(this);
        g_MenuServices.runGameFlowCommand(1, 0);
    } else if (InputHit('l')) {
        if (PageOffered(kPageSaveSlots)) {
            loadMode = 1;
            Go(*this, kPageSaveSlots);
        }
    } else if (InputHit('o')) {
        Go(*this, kPageOptions);
    } else if (InputHit('q')) {
        OpenConfirmDialog(1);
    } else if (InputHit('c')) {
        ContinueLast();
    }
}

// The shown item's level keys on the item page.
void CMenu::DoItemLevelKeys() {
    // Read only here: the new-game page steps the face with the same keys.
    CShopItem* item = page == kPageItem ? shownItem : nullptr;
    // A shop item is not the hero's yet and cannot be changed. A device has to have a count of
    // exactly 1.
    if (!item || !item->type || !hero || item->state == ITEM_STATE_SHOP ||
        (item->state == ITEM_STATE_DEVICE && item->count != 1))
        return;
    // Levels change only in a hangar with a shop; the device at DEV_FIRE_ANGLE is the exception
    // and can be set elsewhere too.
    if (!((context == kMenuContextHangar && g_ShopType != 0) ||
          item == hero->devices[DEV_FIRE_ANGLE]))
        return;
    // A single | evaluates both sides, so both keys are read even when the first was hit.
    const bool plus = InputHit(kKeyKeypadPlus) | InputHit('=');
    const bool minus = InputHit(kKeyKeypadMinus) | InputHit('-');
    // Price and refund are both worked out before SetItemLevel, while the item still has its old
    // level.
    const int price = GetUpgradePrice(item);
    bool changed = false;
    // Levels run from 0 to max_level - 1: with max_level 4 the last step is 2 to 3. A plus that
    // cannot be paid falls through to the minus test.
    if (plus && hero->cash >= price && item->level < item->type->max_level - 1) {
        hero->cash -= price;
        SetItemLevel(item->level + 1, item, true, kMenuSoundLevel);
        changed = true;
    } else if (minus && item->level > 0) {
        hero->cash += GetDowngradeRefund(item);
        SetItemLevel(item->level - 1, item, true, kMenuSoundLevel);
        changed = true;
    }
    if (changed && actions[1] == kActionDevice)
        LoadShipPicture();
}

void CMenu::OnConfirm() {
    switch (page) {
    case kPageSaveConfirm:
        if (selectedSave)
            SaveGame(selectedSave->slot, saveName);
        break;
    case kPageConfirm:
        if (confirmKind == 1) {
            RequestShutDown(0);
        } else if (confirmKind == 2) {
            // Back to the title level with a new game's hero: the level
            // load re-reads hero 0 from g_HeroLoadSlot, which must not
            // bring the campaign's autosave back.
            g_MenuServices.close(this);
            if (hero)
                LoadHero(hero, -1, false);
            g_HeroLoadSlot = -1;
            g_TransitionState = 4;
            g_TransitionDelay = 1.0f;
            // A non-zero result counts as a failed loading screen, and the program shuts down with
            // its own exit code.
            if (LoadLoadingScreen(0, false) != 0)
                RequestShutDown(kExitTitlePicture);
        }
        break;
    case kPageNewGame:
        g_MenuServices.runGameFlowCommand(2, 0);
        g_MenuServices.close(this);
        break;
    case kPageControls:
        // The bindings are stored before the page is left. The shop needs its tab again, other
        // pages open at 0.
        SaveControls();
        if (returnPage == kPageShop)
            g_MenuServices.setMenu(this, kPageShop, shopTab);
        else
            g_MenuServices.setMenu(this, returnPage, 0);
        break;
    default:
        break;
    }
}
