/*
 * Creates owned items from the loaded item types and answers icon and price questions from the
 * type's per-level tables. Those lookups go through ClampShopItemLevel, which keeps the index
 * inside the tables. The types must be loaded first, and ship prices also need the modelIndex that
 * ResolveShopItemModels sets.
 */
#include "game/actors/shop_item.h"

#include "engine/ini_file.h"

#include "engine/game_config.h"
#include "engine/log.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"

CShopItem::CShopItem() = default;
CShopItem::~CShopItem() = default;

int ClampShopItemLevel(const CShopItemType* itemType, int level) {
    int levels = itemType ? itemType->max_level : 0;
    if (levels > kShopItemLevels)
        levels = kShopItemLevels;
    // With max_level 3, level 5 gives 2 and level -1 gives 0.
    if (levels <= 0 || level < 0)
        return 0;
    return level >= levels ? levels - 1 : level;
}

int CShopItem::SetType(CShopItemType* itemType) {
    if (!itemType)
        return PZ_FAIL;
    type = itemType;
    trial = itemType->trial;
    return 0;
}

int CShopItem::GetIconFrame() const {
    if (!type)
        return -1;
    return type->iconFrames[ClampShopItemLevel(type, level)];
}

int CShopItem::GetSellPrice() const {
    if (!type)
        return 0;
    const CHero* hero = g_Heroes[0];
    if (type->type == ITEM_KIND_SHIP) {
        if (!hero)
            return 0;
        const CHeroModel* model = g_HeroModels ? g_HeroModels->GetAt(type->modelIndex) : nullptr;
        // This is a difference, so it is negative when the hero's value with this model is below
        // the present one.
        return hero->GetShipValueForModel(model) - hero->GetShipValue();
    }
    float sellFactor = hero ? hero->sell_factor : 1.0f;
    return IniScale(type->price[ClampShopItemLevel(type, level)], sellFactor, kIniAmountLimit);
}

CShopItem* CreateShopItemByName(const char* name) {
    int index = FindShopItemTypeIndex(name);
    if (index < 0)
        return nullptr;
    CShopItem* item = new CShopItem();
    if (item->SetType(g_ShopItemTypes->items[index]) != 0) {
        delete item;
        return nullptr;
    }
    return item;
}
