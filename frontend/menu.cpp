/*
 * Builds and frees the menu object, resets its per-level fields, and mirrors its state into
 * g_FrontEnd, where other layers read it without touching the menu. The constructor publishes
 * nothing; PublishState does so once g_Menu points at the object, and records that object in
 * s_publisher. The destructor uses that record to clear the mirror before Release frees the
 * resources. The name tables here are indexed by the slot constants of the header, so their order
 * matters.
 */
#include "frontend/menu.h"

#include <stdio.h>
#include <string.h>

#include "engine/cursor.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "frontend/atarix.h"
#include "frontend/menu_button.h"
#include "frontend/skyroost_client.h"
#include "game/actors/shop_item.h"
#include "game/level/level_progression.h"
#include "game/state/frontend_state.h"

CMenu* g_Menu = nullptr;
int g_MenuExtraHeight = 0;
int g_ShopShowAll = 0;

const MenuServices kGameMenuServices = {
    [](CMenu* menu, int page, int subTab) { menu->SetMenu(page, subTab); },
    [](CMenu* menu) { menu->Close(); },
    [](CMenu* menu) { menu->OnConfirm(); },
    RunGameFlowCommand,
};
MenuServices g_MenuServices = kGameMenuServices;

// The position is the slot number: MENU_UPGRADE stands at both 2 and 7, so item moves and level
// changes have separate slots under one name.
const char* const kMenuSoundNames[kMenuSoundSlots] = {
    "MENU_MOVE",        "MENU_SWITCH",       "MENU_UPGRADE",      "MENU_ITEM",
    "MENU_MONEY",       "MENU_SELECT",       "MENU_YES_NO",       "MENU_UPGRADE",
    "WEAPON_MACHINE_0", "HUD_LOCATION_TEXT", "HUD_LOCATION_LINE", "HUD_BOMB_READY",
};

const char* const kMenuTextureFiles[kMenuTextureCount] = {
    "menubgr.jpg",  "bgr.tga",        "TvNoise.tga",   "cargobay1.jpg", "cargobay2.jpg",
    "logo_top.jpg", "LevelMeter.bmp", "sliderbgr.bmp", "slider.bmp",    "face_busta.tga",
    "noface.bmp",   "TvFrame.tga",    "Tv2.bmp",
};

namespace {

// Nulling the pointer lets Release run again, as in the destructor after an explicit call, because
// deleting null does nothing.
template <class T> void Delete(T*& p) {
    delete p;
    p = nullptr;
}

// The menu whose fields g_FrontEnd holds, so that its end clears them.
const CMenu* s_publisher = nullptr;

} // namespace

CMenu::CMenu() {
    helpBarY = g_Screen ? static_cast<float>(g_Screen->height) : 0.0f;
    if (const char* name = skyroost_get_name())
        snprintf(onlineName, sizeof onlineName, "%s", name);
}

CMenu::~CMenu() {
    // A menu that never published must leave the mirror alone, since it may describe another menu.
    if (s_publisher == this) {
        g_FrontEnd.keyCatchers &= ~(kCatchMenu | kCatchAtarix);
        g_FrontEnd.menuOpen = false;
        g_FrontEnd.menuPage = 0;
        g_FrontEnd.menuOpenings = 0;
        g_FrontEnd.waitingForKey = false;
        g_FrontEnd.shownItem = nullptr;
        s_publisher = nullptr;
    }
    Release();
}

void CMenu::PublishState() {
    if (g_Menu != this)
        return;
    s_publisher = this;
    // Both menu bits are dropped first and set again as needed, so key catchers of other owners
    // survive.
    unsigned catchers = g_FrontEnd.keyCatchers & ~(kCatchMenu | kCatchAtarix);
    if (visibility != kMenuHidden)
        catchers |= kCatchMenu;
    if (AtarixRunning())
        catchers |= kCatchAtarix;
    g_FrontEnd.keyCatchers = catchers;
    g_FrontEnd.menuOpen = visibility == kMenuOpen;
    g_FrontEnd.menuPage = page;
    g_FrontEnd.menuOpenings = openCount;
    g_FrontEnd.waitingForKey = waitingForKey != 0;
    g_FrontEnd.shownItem = shownItem;
}

void CMenu::Release() {
    for (CPZTexture*& t : textures)
        Delete(t);
    for (CPZSpriteObject*& s : sprites)
        Delete(s);
    Delete(cursor);
    Delete(itemFrame);
    Delete(activeFrame);
    Delete(tvPicture);
    tvPictureName[0] = '\0';
    Delete(itemTop);
    for (CPZTexture*& t : modelPictures)
        Delete(t);
    Delete(diode);
    Delete(levelButtons);
    Delete(iconLevel);
    Delete(heroFaces);
    Delete(faceArrows);
    Delete(atarix);
    DeleteTable(itemIcons);
    // This only aliases one of the three stock tables below, so it is nulled, not deleted;
    // deleting it too would free a table twice.
    shopList = nullptr;
    DeleteTable(shopWeapons);
    DeleteTable(shopOrdnance);
    DeleteTable(shopShips);
    DeleteTable(buttons);
    for (CPZString*& line : dialogLines)
        Delete(line);
}

void CMenu::ResetForLevel() {
    shownItem = nullptr;
    selectedSave = nullptr; // the level load made new summaries
    crackItem = nullptr;
    cargoItem = nullptr;
    typingTimer = 0.5f;
    typingLine = 0;
    typingChars = 0;
    shopScroll = 0;
    for (int& s : tabScroll)
        s = 0;
    // The mirror still holds the old shownItem until this call.
    PublishState();
}

void CMenu::ResetCargo() {
    for (float& g : cargoCells)
        g = 0.0f;
}
