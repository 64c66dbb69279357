// Owned items: one instance of a shop item type with its own upgrade level,
// count, trial count and the place it is in (cargo bay, shop stock, weapon
// set, hero device). Items live in CPZList<CShopItem> lists.
#pragma once

#include "engine/block_pool.h"

class CShopItemType;

enum ShopItemState {
    ITEM_STATE_NEW = 0,     // just created, not placed
    ITEM_STATE_CARGO = 1,   // owned, in the cargo bay
    ITEM_STATE_SHOP = 2,    // shop stock
    ITEM_STATE_MOUNTED = 3, // in the current weapon set
    ITEM_STATE_DEVICE = 4,  // one of the hero's devices
};

class CShopItem : public CPZPooled<CShopItem> {
public:
    CShopItem();
    ~CShopItem();
    CShopItem(const CShopItem&) = delete;
    CShopItem& operator=(const CShopItem&) = delete;

    // Sets the type and copies its trial count. 0, or PZ_FAIL for no type
    // (the item is left as it was).
    int SetType(CShopItemType* itemType);
    // Icon frame of the item's level, the level held to the type's levels;
    // -1 without a type (or no icon).
    int GetIconFrame() const;
    // What the item is worth when it leaves the hero: for a ship the change
    // of the hero's ship value, else the level's price times the sell factor.
    int GetSellPrice() const;

    CShopItemType* type = nullptr; // not owned
    int level = 0;
    int count = 1; // devices: 1 owned, 0 not owned
    int trial = 0; // shots left of a lent item; below 0: expired
    int state = ITEM_STATE_NEW;
    CShopItem* next = nullptr; // written only by CPZList
    CShopItem* prev = nullptr;
};

// A new item of the first type named name (no regard to case), state new;
// null when no type has that name.
CShopItem* CreateShopItemByName(const char* name);
// The item type's level held to 0 .. max_level - 1 (and to the ten levels of
// the per-level tables); 0 for a type without levels.
int ClampShopItemLevel(const CShopItemType* itemType, int level);
