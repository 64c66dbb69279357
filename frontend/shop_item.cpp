/*
 * Ties a shop item to its type and answers its queries with fixed values.
 */
#include "frontend/shop_item.h"

#include "engine/log.h"
#include "frontend/shop_item_type.h"

CShopItem::CShopItem() = default;
CShopItem::~CShopItem() = default;

int CShopItem::SetType(CShopItemType* itemType)
{
    // A null type is refused before anything changes, so the item keeps its earlier state.
    if (!itemType)
        return PZ_FAIL;
    type = itemType;
    trial = itemType->trial;
    return 0;
}

int CShopItem::GetIconFrame() const { return -1; }
int CShopItem::GetSellPrice() const { return 0; }
CShopItem* CreateShopItemByName(const char*) { return nullptr; }
int ClampShopItemLevel(const CShopItemType*, int) { return 0; }
