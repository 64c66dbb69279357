// What the actors and the level read of the front end, in the manner of a
// key-catcher word: which of the menu and the console is shown and catches
// the keys, and the menu's page, openings, shown item and whether its
// controls page waits for a key. The menu (frontend/menu*.cpp) and the
// console (tools/console.cpp) write it, nobody else; the hero, the HUD and
// the menu's pages read it. Without a menu or console nothing is shown.
#pragma once

class CShopItem;

// Bits of FrontEndState::keyCatchers.
constexpr unsigned kCatchMenu = 1u << 0;    // the menu is shown: opening, open or closing
constexpr unsigned kCatchConsole = 1u << 1; // the console is shown or sliding
constexpr unsigned kCatchAtarix = 1u << 2;  // the menu's ATARIX terminal runs

struct FrontEndState {
    unsigned keyCatchers = 0;             // kCatch... bits
    bool menuOpen = false;                // the menu has slid fully open
    int menuPage = 0;                     // the menu's page (MenuPage, frontend/menu.h)
    int menuOpenings = 0;                 // openings of the menu since the level started
    bool waitingForKey = false;           // the controls page waits for a key to bind
    const CShopItem* shownItem = nullptr; // the menu's shown item; compared, never read

    // Whether catcher (one kCatch... bit, or several) is shown.
    bool Shows(unsigned catcher) const { return (keyCatchers & catcher) != 0; }
};
extern FrontEndState g_FrontEnd;
