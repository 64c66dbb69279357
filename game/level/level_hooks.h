// The level layer's hook tables: what the level start, the level flow and
// the level loader ask of the menu and the level editor, which live in the
// layers above. The shell's InstallLayerHooks (shell/layer_hooks.h) fills each
// slot at start-up; tests replace a table for their own scope and restore it.
// Empty (or without a menu or editor) the calls do nothing; the menu's
// pictures, visibility and samples are reached through g_MenuHooks
// (game/actors/actor_hooks.h).
#pragma once

class CPZSpriteObject;

// The menu (the front end).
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

// The level editor (the tools): the loader hands each loaded level to it and
// warns it before a level is freed.
struct LevelEditorHooks {
    // Hands the newly loaded level to the level editor when there is one.
    void (*attachLevel)();
    // Before the level is freed: the editor lets go of what points into it.
    void (*detachLevel)();
};
extern LevelEditorHooks g_LevelEditorHooks;

// The installed hook, or nothing.
void AttachLevelToEditor();
void DetachLevelFromEditor();
