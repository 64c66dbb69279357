// What a level load makes for the menu: the shop-keeper pictures and texts
// of the hangar pages, the ten save-slot summaries and the items of the
// save, load and new-game pages. This module owns them; the menu reads them.
#pragma once

template <class T> class CPZArray;
class CExternalText;
class CPZSpriteObject;
class CSaveGameInfo;
class CShopItem;

constexpr int kShopTextCount = 5;
constexpr int kSaveSlotCount = 10;

struct LevelMenuData {
    CPZArray<CPZSpriteObject>* shopFaces = nullptr; // owned with its objects
    CExternalText* shopTexts[kShopTextCount] = {};  // the bundle's
    CSaveGameInfo* saveSlots[kSaveSlotCount] = {};  // owned; entry n is slot n
    CShopItem* menuItemSave = nullptr;              // owned
    CShopItem* menuItemLoad = nullptr;              // owned
    CShopItem* menuItemNewGame = nullptr;           // owned
};

extern LevelMenuData g_LevelMenuData;

// Deletes every shop face and empties the list (the list stays).
void ClearShopFaces();
// Deletes the ten save-slot summaries and reads each slot's again from its
// save file (every level load does).
void RefreshSaveSlots();
// Deletes everything the menu data owns (shut-down); the texts are forgotten.
void FreeLevelMenuData();
