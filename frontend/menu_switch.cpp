// The page switch and the text buttons of the pages.
#include <stdio.h>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "frontend/atarix.h"
#include "frontend/menu.h"
#include "frontend/menu_button.h"
#include "game/actors/hero.h"
#include "game/level/level_menu_data.h"
#include "game/level/settings.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/bass.h"

namespace {

// One text button of a page: its label and help (fixed text ids, or -1
// with literal texts), the back flag and the page its click leads to (-1:
// no page, it acts at once).
struct ButtonSpec {
    int text;
    int help;
    const char* literalText;
    const char* literalHelp;
    bool back;
    // AddButtons checks this page against PageOffered before it makes the button; a negative value
    // skips the check, so a button that acts at once is not dropped for its page.
    int leadsTo;
};

// The order of the rows matters: the index of a row becomes the role of its button, and AddButtons
// finds Continue Last as row 2 of this table. A row put in above it shifts both.
const ButtonSpec kMainButtons[] = {
    {MENU_NEW_GAME, CURSOR_BEGIN_NEW_GAME, nullptr, nullptr, false, kPageNewGame},
    {MENU_LOAD_GAME, CURSOR_LOAD_GAME_MENU, nullptr, nullptr, false, kPageSaveSlots},
    {MENU_CONTINUE_LAST, CURSOR_CONTINUE_LAST, nullptr, nullptr, false, -1},
    {MENU_OPTIONS, CURSOR_OPTIONS_MENU, nullptr, nullptr, false, kPageOptions},
    {MENU_QUIT_GAME, CURSOR_QUIT_GAME, nullptr, nullptr, true, kPageConfirm},
};
const ButtonSpec kHangarButtons[] = {
    {MENU_START_LEVEL, CURSOR_START_NEXT_LEVEL, nullptr, nullptr, false, -1},
    {MENU_LOAD_GAME, CURSOR_LOAD_GAME_MENU, nullptr, nullptr, false, kPageSaveSlots},
    {MENU_SAVE_GAME, CURSOR_SAVE_GAME_MENU, nullptr, nullptr, false, kPageSaveSlots},
    {-1, -1, "Skyroost Save", "Save Your Score In The Skyroost Online Highscore Table", false,
     kPageOnlineLogin},
    {MENU_OPTIONS, CURSOR_OPTIONS_MENU, nullptr, nullptr, false, kPageOptions},
    {MENU_END_CAMPAIGN, CURSOR_END_CAMPAIGN, nullptr, nullptr, true, kPageConfirm},
};
const ButtonSpec kPauseButtons[] = {
    {MENU_CONTINUE, CURSOR_CONTINUE_LEVEL, nullptr, nullptr, false, -1},
    {MENU_RESTART_LEVEL, CURSOR_RESTART_LEVEL, nullptr, nullptr, false, -1},
    {MENU_ABORT_LEVEL, CURSOR_ABORT_LEVEL, nullptr, nullptr, false, -1},
    {MENU_OPTIONS, CURSOR_OPTIONS_MENU, nullptr, nullptr, false, kPageOptions},
    {MENU_END_CAMPAIGN, CURSOR_END_CAMPAIGN, nullptr, nullptr, true, kPageConfirm},
};
const ButtonSpec kSkipButtons[] = {
    {MENU_SKIP, CURSOR_SKIP_AND_CONTINUE, nullptr, nullptr, false, -1},
    {MENU_LOAD_GAME, CURSOR_LOAD_GAME_MENU, nullptr, nullptr, false, kPageSaveSlots},
    {MENU_OPTIONS, CURSOR_OPTIONS_MENU, nullptr, nullptr, false, kPageOptions},
    {MENU_QUIT_GAME, CURSOR_QUIT_GAME, nullptr, nullptr, true, kPageConfirm},
};
const ButtonSpec kOnlineLoginButtons[] = {
    {-1, -1, "Save", "Save Your Score In The Skyroost Highscore Table", false, -1},
    {-1, -1, "Back", "Do Not Save Your Score In The Skyroost Highscore Table", false, kPageHangar},
};
const ButtonSpec kOnlineResultButtons[] = {
    {-1, -1, "OK", "Return To The Last Menu", true, kPageHangar},
};

// A negative id returns the literal unchanged, null included, which AddButton turns into an empty
// string. A fixed id without a text gives an empty string too.
const char* TextOf(int id, const char* literal) {
    if (id < 0)
        return literal;
    const char* text = GetText(id);
    return text ? text : "";
}

// The width of 800 stands in while there is no screen, so BuildPage can still tell whether the
// panel is in view.
int ScreenWidth() {
    return g_Screen ? g_Screen->width : 800;
}

} // namespace

// A page number that is not listed counts as not offered, so AddButtons leaves out the buttons
// that lead to it. A new page needs its case here before a button can reach it.
bool CMenu::PageOffered(int page) {
    switch (page) {
    case kPageMain:
    case kPageHangar:
    case kPageItem:
    case kPageShop:
    case kPageSaveSlots:
    case kPageSaveConfirm:
    case kPageLoadConfirm:
    case kPageOptions:
    case kPagePause:
    case kPageConfirm:
    case kPageNewGame:
    case kPageSkip:
    case kPageControls:
    case kPageOnlineLogin:
    case kPageOnlineSaved:
    case kPageOnlineError:
        return true;
    default:
        return false;
    }
}

// A wait that is still open is cancelled by putting the old key code back into its control. The
// slot is checked against the table first, and calling this with no wait open only resets the two
// fields.
void CMenu::EndKeyWait() {
    if (waitingForKey && keyWaitSlot >= 0 && keyWaitSlot < kControlCount)
        g_Controls[keyWaitSlot] = keyWaitOldCode;
    waitingForKey = 0;
    keyWaitSlot = -1;
}

// The button goes into the page's list, which LeavePage empties with DeleteAll, so the returned
// pointer is good only until the next page switch. Without a list the result is null; SetMenu runs
// LeavePage first, which creates it.
CMenuButton* CMenu::AddButton(const char* text, const char* help, bool backFlag) {
    if (!buttons)
        return nullptr;
    CMenuButton* b = new CMenuButton();
    // Passing the text through "%s" keeps a percent sign in it from being read as a format, and a
    // text too long for the buffer is cut and still terminated.
    snprintf(b->text, sizeof b->text, "%s", text ? text : "");
    snprintf(b->help, sizeof b->help, "%s", help ? help : "");
    b->back = backFlag ? 1 : 0;
    CPZBitmapFont* font = g_Fonts[kFontBig];
    // The stored copy is measured, not the argument, so a label that was cut gets a rectangle of
    // its real width.
    const int w = font ? font->GetTextWidth(b->text) : 0;
    if (backFlag) {
        // A back button ends at x 0 and the others are centred on it: a label 90 wide spans -90 to
        // 0 here, but -45 to 45 in the other branch.
        b->rect[0] = -w;
        b->rect[2] = 0;
    } else {
        b->rect[0] = -(w / 2);
        b->rect[2] = w / 2;
    }
    b->rect[1] = 0;
    b->rect[3] = font ? font->cellH : 0;
    b->state = 3;
    b->alpha = 220.0f;
    b->scale = 1.0f;
    buttons->Add(b);
    return b;
}

namespace {

// The pages' names in the log, by page number.
const char* const kPageNames[] = {"main",     "hangar",       "item",         "save slots",
                                  "save",     "load",         "shop",         "options",
                                  "pause",    "confirm",      "new game",     "skip",
                                  "controls", "online login", "online saved", "online error"};

void Play(CMenu& menu, int slot) {
    PlaySound(menu.sounds[slot], false, -1, -1);
}

// The page's text buttons from its table, but those that lead to a page not
// offered and Continue Last without a last save.
void AddButtons(CMenu& menu, const ButtonSpec* specs, int n) {
    for (int i = 0; i < n; i++) {
        const ButtonSpec& s = specs[i];
        if (s.leadsTo >= 0 && !CMenu::PageOffered(s.leadsTo))
            continue;
        // The row is recognised by its address, so s must stay a reference into the table; a copy
        // would never match.
        if (&s == &kMainButtons[2] && menu.lastSave == 0)
            continue;
        CMenuButton* b =
            menu.AddButton(TextOf(s.text, s.literalText), TextOf(s.help, s.literalHelp), s.back);
        // The role is the row in the table, not the place in the list. When Continue Last is left
        // out, Options is the third button but still has role 3.
        if (b)
            b->role = i;
    }
}

template <size_t N> void AddButtons(CMenu& menu, const ButtonSpec (&specs)[N]) {
    AddButtons(menu, specs, static_cast<int>(N));
}

void SetActions(CMenu& menu, int a0, int a1, int a2) {
    menu.actions[0] = a0;
    menu.actions[1] = a1;
    menu.actions[2] = a2;
    // The last two slots are cleared on each call, so no action of an earlier page stays in them.
    menu.actions[3] = menu.actions[4] = kActionNone;
}

// The key that led here is not typed; the keys typed into the shown console
// are the console's.
void DropPresses() {
    if (g_Input && !g_FrontEnd.Shows(kCatchConsole))
        g_Input->DropPresses();
}

} // namespace

// The steps depend on their order: LeavePage clears what the old page left, BuildPage fills the
// new one and may change context, and EnterPage reads that context. The page field holds the old
// number until EnterPage sets it.
void CMenu::SetMenu(int newPage, int subTab) {
    const int oldPage = page;
    LogPageSwitch(newPage, subTab);
    LeavePage(oldPage);
    BuildPage(newPage, subTab);
    // Building the same page again, such as the shop with another tab, skips EnterPage. Otherwise
    // returnPage would become the page itself and Back would lead nowhere else.
    if (newPage != oldPage)
        EnterPage(newPage, oldPage);
    // Only the item, confirm and new-game pages keep the shown item.
    if (page != kPageItem && page != kPageSaveConfirm && page != kPageLoadConfirm &&
        page != kPageNewGame)
        shownItem = nullptr;
    PublishState();
}

void CMenu::LogPageSwitch(int newPage, int subTab) const {
    const int names = static_cast<int>(sizeof kPageNames / sizeof kPageNames[0]);
    // The shop is logged apart from the rest to show its tab. The range check keeps an unknown
    // page number from reading past the name table.
    if (newPage == kPageShop)
        Log("Menu page 'shop', tab %i", subTab);
    else if (newPage >= 0 && newPage < names)
        Log("Menu page '%s'", kPageNames[newPage]);
}

void CMenu::LeavePage(int oldPage) {
    // The first action takes the focus; the cursor position is kept and the
    // page's looping sound stops.
    actionFocus = 0;
    if (cursor) {
        lastCursorX = cursor->x;
        lastCursorY = cursor->y;
    }
    SoundStopChannel(soundChannel);
    soundChannel = 0;

    // The old page's buttons go.
    if (buttons)
        buttons->DeleteAll();
    else
        buttons = new CPZArray<CMenuButton>();

    // Leaving the controls page ends the wait for a key; leaving the options
    // page saves them and lets the sliders go.
    if (oldPage == kPageControls)
        EndKeyWait();
    // DoSlider takes the value from the cursor whenever a drag flag is 1, even in the frame where
    // it finds the button released. A flag left set would change the setting the next time that
    // slider is drawn.
    if (oldPage == kPageOptions) {
        SaveOptions();
        for (int& d : sliderDrag)
            d = 0;
    }
}

// The new page's buttons, actions, context and sound.
void CMenu::BuildPage(int newPage, int subTab) {
    // The switch sound of a page is for a panel at rest. The second test also wants it in view: on
    // a screen 800 wide, a panel at x 800 is outside and stays silent.
    const bool panelStill = panelSlide == 0;
    const bool panelStillOnScreen = panelStill && panelX < static_cast<float>(ScreenWidth());
    switch (newPage) {
    case kPageMain:
    case kPageSkip:
        if (newPage == kPageMain)
            AddButtons(*this, kMainButtons);
        else
            AddButtons(*this, kSkipButtons);
        // During a mission the context is left as it was, so BasePage still answers with the page
        // that belongs to it.
        if (g_LevelType != kLevelMission)
            context = kMenuContextTitle;
        break;
    case kPageHangar:
        if (panelStillOnScreen)
            Play(*this, kMenuSoundSwitch);
        AddButtons(*this, kHangarButtons);
        context = kMenuContextHangar;
        break;
    case kPageItem:
        BuildItemPage(subTab);
        break;
    case kPageSaveSlots:
        Play(*this, kMenuSoundItem);
        // DrawEditCaret keeps its blink phase in rowGlow[0], so the values are zeroed before the
        // rows use them.
        for (float& g : rowGlow)
            g = 0.0f;
        SetActions(*this, kActionBack, kActionNone, kActionNone);
        break;
    case kPageSaveConfirm:
    case kPageLoadConfirm:
        BuildSlotConfirmPage(newPage == kPageSaveConfirm);
        break;
    case kPageShop:
        BuildShopPage(subTab);
        break;
    case kPageOptions:
        Play(*this, kMenuSoundItem);
        SetActions(*this, kActionBack, kActionNone, kActionNone);
        break;
    case kPagePause:
        // Unlike the hangar, this page asks only that the panel is not sliding, so the sound also
        // plays when the panel rests off the screen.
        if (panelStill)
            Play(*this, kMenuSoundSwitch);
        AddButtons(*this, kPauseButtons);
        context = kMenuContextMission;
        break;
    case kPageConfirm:
        Play(*this, kMenuSoundYesNo);
        SetActions(*this, kActionNo, kActionYes, kActionNone);
        // LeavePage has just put the focus on slot 0, which is No here; this moves it to Yes.
        actionFocus = 1;
        break;
    case kPageNewGame:
        BuildNewGamePage();
        break;
    case kPageControls:
        Play(*this, kMenuSoundItem);
        SetActions(*this, kActionBack, kActionSaveControls, kActionDefault);
        break;
    case kPageOnlineLogin:
        if (panelStillOnScreen)
            Play(*this, kMenuSoundSwitch);
        AddButtons(*this, kOnlineLoginButtons);
        // TypeIntoField reads every waiting key, so the presses made before this page opened are
        // dropped before its fields can take them.
        DropPresses();
        context = kMenuContextHangar;
        break;
    case kPageOnlineSaved:
    case kPageOnlineError:
        if (panelStillOnScreen)
            Play(*this, kMenuSoundSwitch);
        AddButtons(*this, kOnlineResultButtons);
        break;
    default:
        break;
    }
}

// The item's context: 1 shop, 2 the hero's, 3 a device, 4 a bounty.
void CMenu::BuildItemPage(int subTab) {
    // The shown item is not chosen here: the caller has to set shownItem before it switches to
    // this page.
    Play(*this, kMenuSoundItem);
    LoadItemPicture(1);
    switch (subTab) {
    case 1:
        SetActions(*this, kActionBack, kActionBuy, kActionNone);
        break;
    case 2:
        SetActions(*this, kActionBack, kActionSell, kActionNone);
        break;
    case 3:
        SetActions(*this, kActionBack, kActionDevice, kActionNone);
        break;
    case 4:
        SetActions(*this, kActionBack, kActionExtradite, kActionBribe);
        break;
    default:
        // Only slot 0 is written for other values of subTab; the remaining slots keep the actions
        // they had.
        actions[0] = kActionBack;
        break;
    }
    if (atarix)
        atarix->ShowItem(hero, shownItem);
}

void CMenu::BuildSlotConfirmPage(bool saving) {
    Play(*this, kMenuSoundItem);
    shownItem = saving ? g_LevelMenuData.menuItemSave : g_LevelMenuData.menuItemLoad;
    LoadItemPicture(1);
    // Only saving has a name to type, so only then are the waiting presses dropped.
    if (saving)
        DropPresses();
    SetActions(*this, kActionBack, saving ? kActionSave : kActionLoad, kActionNone);
    actionFocus = 1;
}

// Each tab keeps its scroll position.
void CMenu::BuildShopPage(int subTab) {
    Play(*this, kMenuSoundSwitch);
    // The scroll of the tab being left is stored before shopScroll and shopTab are overwritten.
    // Going from tab 1 to tab 0 puts shopScroll into tabScroll[1] and then loads tabScroll[0]. A
    // shopTab outside 0 to 2 uses entry 2, the same entry that the mapping below gives it.
    if (shopTab >= 0 && shopTab <= 2)
        tabScroll[shopTab] = shopScroll;
    else
        tabScroll[2] = shopScroll;
    const int tab = subTab == 0 ? 0 : subTab == 1 ? 1 : 2;
    shopScroll = tabScroll[tab];
    shopList = tab == 0 ? shopWeapons : tab == 1 ? shopOrdnance : shopShips;
    for (float& g : rowGlow)
        g = 0.0f;
    noiseTimer = 0.0f;
    noiseState = -1;
    noiseAlpha = 255.0f;
    shopFaceIndex = 0;
    // The raw subTab is kept, not the mapped tab, which is why the store above has to cope with
    // values outside 0 to 2.
    shopTab = subTab;
}

void CMenu::BuildNewGamePage() {
    // The heroes' reset empties their inventories, which makes the menu
    // forget its shown item: the page's picture item is set after it.
    g_Difficulty = 1;
    for (CHero* h : g_Heroes)
        if (h)
            h->NewGame(true);
    shownItem = g_LevelMenuData.menuItemNewGame;
    LoadItemPicture(1);
    // Without this, the key that opened the page could be typed into the hero's name by
    // TypeIntoField.
    DropPresses();
    Play(*this, kMenuSoundItem);
    SetActions(*this, kActionBack, kActionGo, kActionNone);
    actionFocus = 1;
}

void CMenu::EnterPage(int newPage, int oldPage) {
    // The ship picture and the cargo bay slide out on the title and from a
    // hidden or closing menu, else in.
    const int slide =
        (context == kMenuContextTitle || visibility == kMenuHidden || visibility == kMenuClosing)
            ? -1
            : 1;
    modelSlide = slide;
    cargoSlide = slide;
    // Every action is enabled again and unlit.
    for (int i = 0; i < kMenuActionSlots; i++) {
        actionEnabled[i] = 1;
        actionGlow[i] = 0.0f;
    }
    // These pages return to the base page and not to oldPage, so Back cannot go round in a circle.
    // From the hangar to the options and on to the controls, Back gives the options, and their
    // returnPage is then the hangar again, not the controls.
    if (newPage == kPageSaveSlots || newPage == kPageOptions ||
        (newPage == kPageItem && oldPage == kPageConfirm))
        returnPage = BasePage();
    else if (newPage == kPageControls)
        returnPage = kPageOptions;
    else
        returnPage = oldPage;
    // Set last, as the page counts as entered only once its return page is known.
    page = newPage;
}

// Where Back goes from the save slots, the options and a confirmed item.
int CMenu::BasePage() const {
    if (context == kMenuContextHangar)
        return kPageHangar;
    if (context == kMenuContextMission)
        return kPagePause;
    // With neither the hangar nor the mission context, the level type decides: a skippable level
    // goes back to the skip page, any other to the main page.
    return g_LevelType == kLevelSkippable ? kPageSkip : kPageMain;
}
