// Shop item types: everything the hero can own, buy, sell, upgrade or win,
// read once from the item file into g_ShopItemTypes. A type's index in the
// table is its identity in save files, drops and medals.
#pragma once

#include "engine/pz_array.h"

class CExternalText;
class CPZIList;
class CPZString;

constexpr int kShopItemLevels = 10;  // per-level tables hold levels 0..9
constexpr int kShopItemParams = 3;   // power, heat, speed
constexpr int kShopItemParamMax = 7; // highest rating of a param
constexpr int kShopItemBigNameSize = 256;
constexpr int kShopItemDescWidth = 230; // pixels of a description line

// The item file start-up reads.
constexpr const char* SHOP_ITEM_FILE = "DATA\\DEFS\\item.txt";

enum ShopItemKind {
    ITEM_KIND_NONE = 0,
    ITEM_KIND_FRONT_REAR = 1,
    ITEM_KIND_FRONT_ONLY = 2,
    ITEM_KIND_REAR_ONLY = 3,
    ITEM_KIND_BOMB = 4,
    ITEM_KIND_MISSILE = 5,
    ITEM_KIND_DEVICE = 6, // never a type name: sections named D0..D99
    ITEM_KIND_BOUNTY = 7,
    ITEM_KIND_SHIP = 8,
    ITEM_KIND_OTHER = 9,
};

class CShopItemType {
public:
    CShopItemType();
    // Deletes the owned strings, the ATARIX list and the description lines
    // (not the bundle texts).
    ~CShopItemType();
    CShopItemType(const CShopItemType&) = delete;
    CShopItemType& operator=(const CShopItemType&) = delete;

    // Breaks the description into lines at "#" words and at the first game
    // font's width of 230 pixels, then drops the description text. The number
    // of breaks made for width.
    int WrapDescription();

    CPZString* name = nullptr; // owned
    int iconFrames[kShopItemLevels];
    int iconSheet = 0;
    int bigVersions[kShopItemLevels];
    char bigName[kShopItemBigNameSize];
    int price[kShopItemLevels];
    int max_level = 5;
    int trial = 0;
    int essential = 0;
    int bonus_offer = -1;
    int rotary_type = 0;
    int ammo_type = 1;
    int modelIndex = -1;   // device number, weapon definition or ship model index
    int presentIndex = -1; // type given away with this one
    int shopLevel = 0;
    int shopLoop = 0;
    CExternalText* shortName = nullptr; // bundle texts, not owned
    CExternalText* longName = nullptr;
    CPZString* modelName = nullptr;           // owned
    CPZIList* atarixList = nullptr;           // owned
    CPZArray<CPZString>* descLines = nullptr; // owned with its strings
    CPZString* desc = nullptr;                // owned; dropped once wrapped
    CPZString* presentName = nullptr;         // owned; dropped once resolved
    int type = ITEM_KIND_NONE;
    int params[kShopItemLevels][kShopItemParams];
};

extern CPZArray<CShopItemType>* g_ShopItemTypes; // null until the item file is loaded
extern int g_MedalTypeIndex; // index of MEDAL_0; medal n is at g_MedalTypeIndex + n

// Reads the item file into g_ShopItemTypes after deleting any old types.
// 0, or PZ_FAIL after the cause was logged.
int LoadShopItemTypes(const char* path);
// Deletes every type and the table.
void FreeShopItemTypes();
// Index of the first type named name (no regard to case); -1 when none.
int FindShopItemTypeIndex(const char* name);
// Resolves the model names: ships to ship models, other kinds to weapon
// definitions. 0, or PZ_FAIL at the first unknown name.
int ResolveShopItemModels();
