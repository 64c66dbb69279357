// What the level start asks of the menu, which lives in a layer above: the
// front-end installs the hooks at start-up. Uninstalled (or without a menu)
// they do nothing; the menu's pictures, visibility and samples are reached
// through g_MenuHooks (game/actors/actor_hooks.h).
#pragma once

class CPZSpriteObject;

struct LevelMenuHooks {
    void (*resetForLevel)();      // forgets the shown items, restarts the shop texts
    int (*loadHeroShipBitmaps)(); // the hangar pictures of hero 0's ship model
    void (*resetOpenCount)();     // the openings in this level back to 0
    void (*setPage)(int page);    // switches the menu to a page
    // Saves hero 0 to slot 0..9 under name and updates the slot's summary. 0
    // or 0x80004005.
    int (*saveGame)(int slot, const char* name);
    CPZSpriteObject* (*medalSprite)(); // the medal pictures, or null
};
extern LevelMenuHooks g_LevelMenuHooks;

void MenuResetForLevel();
// 0, or 0x80004005 from the menu; 0 when no hook is installed.
int MenuLoadHeroShipBitmaps();
void MenuResetOpenCount();
void MenuSetPage(int page);
// The menu's save when installed; without it hero 0's profile is written to
// the slot and its summary updated here. 0, or 0x80004005 after the cause
// was logged.
int MenuSaveGame(int slot, const char* name);
// Writes hero 0's profile to slot 0..9 and updates the slot's summary, with
// no menu involved. 0, or 0x80004005 after the cause was logged.
int SaveHeroToSlot(int slot, const char* name);
CPZSpriteObject* MenuMedalSprite();
