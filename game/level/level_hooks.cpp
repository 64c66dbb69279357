#include "game/level/level_hooks.h"

#include "engine/log.h"
#include "game/actors/hero.h"
#include "game/level/level_menu_data.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/state/game_state.h"

constexpr LevelMenuHooks kLevelMenuHookDefaults = {LEVEL_MENU_HOOKS(VTX_HOOK_DEFAULT)};
LevelMenuHooks g_LevelMenuHooks = kLevelMenuHookDefaults;

constexpr LevelEditorHooks kLevelEditorHookDefaults = {LEVEL_EDITOR_HOOKS(VTX_HOOK_DEFAULT)};
LevelEditorHooks g_LevelEditorHooks = kLevelEditorHookDefaults;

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
