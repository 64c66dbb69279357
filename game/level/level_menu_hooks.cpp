/*
 * Forwards the level start's requests to the menu through function pointers; a null hook skips the
 * call, and a skipped load reports success.
 */
#include "game/level/level_menu_hooks.h"

LevelMenuHooks g_LevelMenuHooks = {nullptr, nullptr, nullptr};

void MenuResetForLevel() {
    if (g_LevelMenuHooks.resetForLevel)
        g_LevelMenuHooks.resetForLevel();
}

int MenuLoadHeroShipBitmaps() {
    return g_LevelMenuHooks.loadHeroShipBitmaps ? g_LevelMenuHooks.loadHeroShipBitmaps() : 0;
}

void MenuResetOpenCount() {
    if (g_LevelMenuHooks.resetOpenCount)
        g_LevelMenuHooks.resetOpenCount();
}
