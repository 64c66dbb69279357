#include "game/level/level_hooks.h"

#include "engine/log.h"
#include "game/actors/hero.h"
#include "game/level/level_menu_data.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/state/game_state.h"

LevelMenuHooks g_LevelMenuHooks = {};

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

void MenuSetPage(int page) {
    if (g_LevelMenuHooks.setPage)
        g_LevelMenuHooks.setPage(page);
}

int MenuSaveGame(int slot, const char* name) {
    if (g_LevelMenuHooks.saveGame)
        return g_LevelMenuHooks.saveGame(slot, name);
    return SaveHeroToSlot(slot, name);
}

int SaveHeroToSlot(int slot, const char* name) {
    CHero* hero = g_Heroes[0];
    if (slot < 0 || slot >= kSaveSlotCount || !hero)
        return PZ_FAIL;
    const int result = SaveHeroProfile(hero, slot, name, -1, -1);
    if (result != 0)
        return result;
    if (CSaveGameInfo* info = g_LevelMenuData.saveSlots[slot])
        info->SetSaved(slot, name, hero->score, hero->cash);
    return 0;
}

CPZSpriteObject* MenuMedalSprite() {
    return g_LevelMenuHooks.medalSprite ? g_LevelMenuHooks.medalSprite() : nullptr;
}

LevelEditorHooks g_LevelEditorHooks = {nullptr, nullptr};

void AttachLevelToEditor() {
    if (g_LevelEditorHooks.attachLevel)
        g_LevelEditorHooks.attachLevel();
}

void DetachLevelFromEditor() {
    if (g_LevelEditorHooks.detachLevel)
        g_LevelEditorHooks.detachLevel();
}
