// Owned items: creation by type name, the type's trial count, icon frames
// and sell values at every level (levels held to the type's levels), the
// upgrade steps between the level prices, and the price of changing ships.
#include "game/actors/shop_item.h"

#include "engine/ini_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "tests/game/actors/definition_log.h"
#include "tools/level_editor.h"

using deftest::Fixture;

namespace {

class OwnedItems : public ::testing::Test {
protected:
    void SetUp() override {
        FreeShopItemTypes();
        ASSERT_EQ(LoadExternalStrings(Fixture("items/text_items.txt").c_str()), 0);
        ASSERT_EQ(LoadShopItemTypes(Fixture("items/items.txt").c_str()), 0);
    }
    void TearDown() override {
        delete g_Heroes[0];
        g_Heroes[0] = nullptr;
        FreeHeroModels();
        FreeShopItemTypes();
        FreeExternalStrings();
    }

    static CShopItemType* Type(const char* name) {
        return g_ShopItemTypes->GetAt(FindShopItemTypeIndex(name));
    }
};

TEST_F(OwnedItems, CreatedByNameWithTheTypesTrialCount) {
    struct Case {
        const char* name;
        const char* type; // null: no item
        int trial;
    } cases[] = {
        {"GUN", "GUN", 40}, {"daisycutter", "DAISYCUTTER", 0},
        {"D7", "D7", 0},    {"NO_SUCH_ITEM", nullptr, 0},
        {"", nullptr, 0},   {nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        std::unique_ptr<CShopItem> item(CreateShopItemByName(c.name));
        if (!c.type) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, Type(c.type));
        EXPECT_EQ(item->trial, c.trial);
        EXPECT_EQ(item->level, 0);
        EXPECT_EQ(item->count, 1);
        EXPECT_EQ(item->state, ITEM_STATE_NEW);
        EXPECT_EQ(item->next, nullptr);
    }
}

TEST_F(OwnedItems, SetTypeNeedsAType) {
    CShopItem item;
    item.trial = 3;
    EXPECT_EQ(item.SetType(nullptr), PZ_FAIL);
    EXPECT_EQ(item.type, nullptr);
    EXPECT_EQ(item.trial, 3);
    EXPECT_EQ(item.SetType(Type("GUN")), 0);
    EXPECT_EQ(item.trial, 40);
    EXPECT_EQ(item.GetIconFrame(), 4);
    CShopItem none;
    EXPECT_EQ(none.GetIconFrame(), -1);
    EXPECT_EQ(none.GetSellPrice(), 0);
}

TEST_F(OwnedItems, PricesUpgradesAndSellValuesAtEachLevel) {
    // GUN: three levels priced 100, 250, 400, icons 4, 5, 6. Levels outside
    // 0 .. max_level - 1 count as the nearest level.
    CShopItem* gun = CreateShopItemByName("GUN");
    ASSERT_NE(gun, nullptr);
    struct Case {
        int level;
        int sell, icon;
    } cases[] = {
        {-2, 100, 4}, {0, 100, 4}, {1, 250, 5}, {2, 400, 6}, {3, 400, 6}, {7, 400, 6}, {12, 400, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        gun->level = c.level;
        EXPECT_EQ(gun->GetSellPrice(), c.sell);
        EXPECT_EQ(gun->GetIconFrame(), c.icon);
    }
    // A price past the amounts sells for the largest amount, not a wrapped one.
    const int price = gun->type->price[0];
    gun->level = 0;
    for (int huge : {2147483647, 2000000001}) {
        gun->type->price[0] = huge;
        EXPECT_EQ(gun->GetSellPrice(), kIniAmountLimit) << huge;
    }
    gun->type->price[0] = price;
    // Upgrading from level L to L + 1 costs the difference of the two
    // level prices; the sell value follows the level.
    const int upgrades[] = {150, 150};
    for (int level = 0; level + 1 < gun->type->max_level; ++level) {
        gun->level = level;
        const int before = gun->GetSellPrice();
        gun->level = level + 1;
        EXPECT_EQ(gun->GetSellPrice() - before, upgrades[level]) << level;
    }
    delete gun;

    // A type without levels (D7) prices and shows level 0.
    CShopItem* device = CreateShopItemByName("D7");
    device->level = 4;
    EXPECT_EQ(device->GetSellPrice(), 0);
    EXPECT_EQ(device->GetIconFrame(), -1);
    delete device;
}

TEST_F(OwnedItems, SellFactorOfTheFirstHero) {
    g_Heroes[0] = new CHero();
    struct Case {
        float factor;
        int level, sell;
    } cases[] = {{1.0f, 2, 400}, {0.5f, 1, 125}, {0.3f, 0, 30}, {0.75f, 1, 187}};
    CShopItem* gun = CreateShopItemByName("GUN");
    for (const Case& c : cases) {
        g_Heroes[0]->sell_factor = c.factor;
        gun->level = c.level;
        EXPECT_EQ(gun->GetSellPrice(), c.sell) << c.factor;
    }
    delete gun;
}

TEST_F(OwnedItems, ChangingShipsCostsTheDifferenceOfShipValues) {
    // Two models; the hero flies HAWK (ship value 800), the item offers
    // FALCON (1000). No devices are held, so the values are the base prices.
    g_HeroModels = new CPZArray<CHeroModel>();
    for (const char* n : {"HAWK", "FALCON"}) {
        CHeroModel* m = new CHeroModel();
        m->name = new CPZString(n);
        g_HeroModels->Add(m);
    }
    CShopItemType hawkType;
    hawkType.type = ITEM_KIND_SHIP;
    hawkType.price[0] = 800;
    hawkType.modelIndex = 0;
    g_HeroModels->items[0]->ship_item = &hawkType;
    CShopItemType* falconType = Type("SHIP");
    falconType->price[0] = 1000;
    falconType->modelIndex = 1;
    g_HeroModels->items[1]->ship_item = falconType;

    CShopItem falcon;
    falcon.SetType(falconType);
    CShopItem hawk;
    hawk.SetType(&hawkType);
    EXPECT_EQ(falcon.GetSellPrice(), 0); // no hero: nothing to compare with

    g_Heroes[0] = new CHero();
    g_Heroes[0]->model = g_HeroModels->items[0];
    EXPECT_EQ(falcon.GetSellPrice(), 200);
    EXPECT_EQ(hawk.GetSellPrice(), 0);
    g_Heroes[0]->model = g_HeroModels->items[1];
    EXPECT_EQ(hawk.GetSellPrice(), -200); // the change earns money
    // A model index outside the model table prices the ship as no model.
    falcon.type->modelIndex = 5;
    EXPECT_EQ(falcon.GetSellPrice(), -1000);
    g_HeroModels->items[0]->ship_item = nullptr;
}

TEST_F(OwnedItems, LevelsFromFilesAreHeldToTheTypesLevels) {
    struct Case {
        const char* type;
        int level, held;
    } cases[] = {
        {"GUN", -1, 0}, {"GUN", 0, 0},   {"GUN", 2, 2},     {"GUN", 3, 2},     {"D7", 3, 0},
        {"BOMB", 9, 9}, {"BOMB", 10, 9}, {"MISSILE", 4, 0}, {"MEDAL_1", 4, 4}, {"MEDAL_1", 5, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampShopItemLevel(Type(c.type), c.level), c.held) << c.type << " " << c.level;
    EXPECT_EQ(ClampShopItemLevel(nullptr, 3), 0);
}

} // namespace
