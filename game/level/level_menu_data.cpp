/*
 * Makes, refreshes and deletes the data behind the menu, all held in the one global
 * g_LevelMenuData. A pointer is nulled after its object is deleted at shut-down, so a second free
 * or a later refresh finds only null.
 */
#include "game/level/level_menu_data.h"

#include <initializer_list>

#include "engine/pz_array.h"
#include "engine/sprite_object.h"
#include "game/actors/shop_item.h"
#include "game/level/save_game_info.h"

LevelMenuData g_LevelMenuData;

void ClearShopFaces() {
    // The list is made on first use, so it exists whenever this returns.
    if (!g_LevelMenuData.shopFaces)
        g_LevelMenuData.shopFaces = new CPZArray<CPZSpriteObject>();
    g_LevelMenuData.shopFaces->DeleteAll();
}

void RefreshSaveSlots() {
    for (int slot = 0; slot < kSaveSlotCount; ++slot) {
        delete g_LevelMenuData.saveSlots[slot];
        CSaveGameInfo* info = new CSaveGameInfo();
        info->Load(slot); // an empty or damaged slot keeps the constructor's values
        g_LevelMenuData.saveSlots[slot] = info;
    }
}

void FreeLevelMenuData() {
    LevelMenuData& d = g_LevelMenuData;
    if (d.shopFaces) {
        d.shopFaces->DeleteAll();
        delete d.shopFaces;
        d.shopFaces = nullptr;
    }
    // These belong to the text bundle, so they are dropped without a delete.
    for (CExternalText*& text : d.shopTexts)
        text = nullptr;
    for (CSaveGameInfo*& info : d.saveSlots) {
        delete info;
        info = nullptr;
    }
    for (CShopItem** item : {&d.menuItemSave, &d.menuItemLoad, &d.menuItemNewGame}) {
        delete *item;
        *item = nullptr;
    }
}
