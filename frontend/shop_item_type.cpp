/*
 * Sets up and frees shop item types and looks them up by name in the shared list g_ShopItemTypes.
 */
#include "frontend/shop_item_type.h"

#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"

CPZArray<CShopItemType>* g_ShopItemTypes = nullptr;
int g_MedalTypeIndex = -1;

CShopItemType::CShopItemType()
{
    for (int i = 0; i < kShopItemLevels; ++i) {
        iconFrames[i] = -1;
        bigVersions[i] = 0;
        price[i] = 0;
        for (int& p : params[i])
            p = 0;
    }
    bigName[0] = '\0';
}

CShopItemType::~CShopItemType()
{
    delete name;
    delete modelName;
    delete atarixList;
    // The lines are deleted before the array that holds their pointers.
    if (descLines) {
        descLines->DeleteAll();
        delete descLines;
    }
    delete desc;
    delete presentName;
}

int CShopItemType::WrapDescription() { return 0; }
int LoadShopItemTypes(const char*) { return PZ_FAIL; }
void FreeShopItemTypes()
{
    if (!g_ShopItemTypes)
        return;
    g_ShopItemTypes->DeleteAll();
    delete g_ShopItemTypes;
    // Back to null, so a second call returns at the check above.
    g_ShopItemTypes = nullptr;
}
int FindShopItemTypeIndex(const char* name)
{
    // A type without a name text is compared as an empty string.
    return FindByName(g_ShopItemTypes, name,
                      [](const CShopItemType& t) { return t.name && t.name->text ? t.name->text : ""; });
}
int ResolveShopItemModels() { return PZ_FAIL; }
