// The item page in this process: prices over the sample item file, the buy,
// upgrade and ship-change routes against the hero's cash, presents, the
// bribe's spread, the cargo bay's view after a purchase, devices, the action
// row's focus and its leave and confirm keys, and the red buy label.
#include <stdlib.h>

#include <climits>
#include <vector>

#include "frontend/atarix.h"
#include "game/level/money_format.h"
#include "game/level/settings.h"
#include "tests/frontend/menu_page_fixture.h"
#include "tests/support/hero_service_doubles.h"

namespace {

using menutest::MenuPage;

constexpr int kKeySpace = 32;
constexpr int kKeyReturn = 13;
constexpr int kKeyBackspace = 8;
constexpr int kKeyRight = 275;
constexpr int kKeyLeft = 276;

std::string Money(int v, const char* prefix = "") {
    char out[kMoneyTextSize];
    FormatMoney(v, out, sizeof out, prefix);
    return out;
}

class ItemPage : public MenuPage {
protected:
    void SetUp() override {
        MenuPage::SetUp();
        menu_->page = kPageItem;
        menu_->returnPage = kPageShop;
    }
    // The item page's frame as the page processing runs it: only while one
    // of the pages with an item panel shows.
    void Page() {
        const int p = menu_->page;
        if (p != kPageItem && p != kPageSaveConfirm && p != kPageLoadConfirm && p != kPageNewGame)
            return;
        menu_->DoItemPanel();
        menu_->DoActionRow();
    }
    void Show(CShopItem* item, int a0, int a1, int a2) {
        menu_->returnPage = kPageShop;
        menu_->shownItem = item;
        menu_->actions[0] = a0;
        menu_->actions[1] = a1;
        menu_->actions[2] = a2;
        menu_->actionFocus = 0;
        // As the page switch leaves them.
        for (int i = 0; i < kMenuActionSlots; i++) {
            menu_->actionEnabled[i] = 1;
            menu_->actionGlow[i] = 0.0f;
        }
    }
    int W() const { return menu_->textures[kMenuTexturePanel]->imageW; }
    // Points at the middle of action slot 0, 1 or 2.
    void PointAtSlot(int slot) {
        const int y = menutest::kScreenH - 28;
        if (slot == 0)
            Point(S() + 16, y);
        else if (slot == 1)
            Point(S() + W() - 20, y);
        else
            Point(S() + W() / 2, y);
    }
    void Click() {
        Press({kInputMouseLeft}, [this] { Page(); });
    }
    void PointAtUpgrade() { Point(S() + 220, 75); }
    void PointAtDowngrade() { Point(S() + 220, 198); }
    int Cargo() const {
        int n = 0;
        for (const CShopItem* it = hero_->items->head; it; it = it->next)
            n += it->state == ITEM_STATE_CARGO;
        return n;
    }
};

// Every type and level of the sample item file (ships aside, whose price is
// a difference of ship values): the own price, the upgrade price and the
// refund, as the level buttons' help lines show them.
TEST_F(ItemPage, PricesOfEveryTypeAndLevelOfTheItemFile) {
    int checked = 0;
    for (int t = 0; t < g_ShopItemTypes->count; t++) {
        CShopItemType* type = g_ShopItemTypes->GetAt(t);
        if (!type || type->type == ITEM_KIND_SHIP)
            continue;
        const int M = std::min(type->max_level, kShopItemLevels);
        for (int L = 0; L < M; L++) {
            SCOPED_TRACE(std::string(type->name->text) + " level " + std::to_string(L));
            CShopItem* item = Own(type->name->text, L);
            const int up = L < M - 1 ? type->price[L + 1] - type->price[L] : 0;
            const int down = L > 0 ? type->price[L] - type->price[L - 1] : 0;
            EXPECT_EQ(item->GetSellPrice(), type->price[L]);
            EXPECT_EQ(menu_->GetUpgradePrice(item), up);
            EXPECT_EQ(menu_->GetDowngradeRefund(item), down);
            if (M > 1) {
                Show(item, kActionBack, kActionSell, kActionNone);
                PointAtUpgrade();
                ClearHelp();
                Page();
                if (L < M - 1) {
                    EXPECT_EQ(Help(), "UP " + std::to_string(L + 2) + " FOR " + Money(up));
                }
                PointAtDowngrade();
                ClearHelp();
                Page();
                if (L > 0) {
                    EXPECT_EQ(Help(), "DOWN " + std::to_string(L) + " FOR " + Money(down));
                }
            }
            CShopItem* it = item;
            hero_->items->Remove(it, true);
            checked++;
        }
    }
    EXPECT_GT(checked, 40);
}

// Bought at level 0, clicked up to the top, down again and sold: the cash
// is where it started, for every weapon of the sample file.
TEST_F(ItemPage, BuyUpgradeDowngradeAndSellReturnTheCash) {
    for (const char* name : {"DAISYCUTTER", "LASER", "TAIL_GUN", "BOMBS", "MISSILES"}) {
        SCOPED_TRACE(name);
        menu_->page = kPageItem; // the sale below went back to the shop
        const int start = hero_->cash = 50000;
        CShopItem* stock = NewItem(name, 0, ITEM_STATE_SHOP);
        CShopItem* item = menu_->BuyItem(stock);
        ASSERT_NE(item, nullptr);
        item->state = ITEM_STATE_CARGO;
        const CShopItemType* t = stock->type;
        EXPECT_EQ(hero_->cash, start - t->price[0]);
        Show(item, kActionBack, kActionSell, kActionNone);
        PointAtUpgrade();
        for (int L = 1; L < t->max_level; L++) {
            Click();
            EXPECT_EQ(item->level, L);
            EXPECT_EQ(hero_->cash, start - t->price[L]);
        }
        Click(); // at the top: nothing
        EXPECT_EQ(hero_->cash, start - t->price[t->max_level - 1]);
        PointAtDowngrade();
        for (int L = t->max_level - 2; L >= 0; L--) {
            Click();
            EXPECT_EQ(item->level, L);
        }
        EXPECT_EQ(hero_->cash, start - t->price[0]);
        menu_->SellItem(item, -1.0f);
        EXPECT_EQ(hero_->cash, start);
        hero_->items->Clear(true);
        delete stock;
    }
}

// The routes that take money, with the cash one below, at and one above the
// price: a purchase happens only when the cash covers it, the cash never
// falls below 0, and a refused one changes neither hero nor inventory.
TEST_F(ItemPage, BuyRoutesAgainstTheCash) {
    enum Route { kClick, kSpace, kEnter, kUpgradeButton };
    for (Route route : {kClick, kSpace, kEnter, kUpgradeButton}) {
        for (int delta : {-1, 0, 1}) {
            SCOPED_TRACE("route " + std::to_string(route) + " cash price" + std::to_string(delta));
            hero_->items->Clear(true);
            CShopItem* stock = NewItem("LASER", 2, ITEM_STATE_SHOP);
            CShopItem* owned = Own("TAIL_GUN", 1);
            const int price =
                route == kUpgradeButton ? menu_->GetUpgradePrice(owned) : stock->GetSellPrice();
            hero_->cash = price + delta;
            const int items = hero_->items->count;
            if (route == kUpgradeButton) {
                Show(owned, kActionBack, kActionSell, kActionNone);
                PointAtUpgrade();
                Click();
                EXPECT_EQ(owned->level, delta >= 0 ? 2 : 1);
            } else {
                Show(stock, kActionBack, kActionBuy, kActionNone);
                menu_->actionFocus = 1;
                if (route == kClick) {
                    PointAtSlot(1);
                    Click();
                } else {
                    Point(-100, -100);
                    Press({route == kSpace ? kKeySpace : kKeyReturn}, [this] { Page(); });
                }
                EXPECT_EQ(hero_->items->count, items + (delta >= 0 ? 1 : 0));
                EXPECT_EQ(Went(kPageShop), delta >= 0);
            }
            EXPECT_EQ(hero_->cash, delta >= 0 ? delta : price - 1);
            vtxtest::MenuCalls().Reset();
            menu_->page = kPageItem;
            delete stock;
        }
    }
}

// A ship change to a cheaper ship pays the difference out, to a dearer one
// takes it, and is refused when the cash is one short.
TEST_F(ItemPage, ShipChangeToACheaperAndADearerShip) {
    g_HeroModels = new CPZArray<CHeroModel>();
    CShopItemType* hawk = Type("SHIP_HAWK");
    CShopItemType* falcon = Type("SHIP_FALCON");
    for (CShopItemType* t : {hawk, falcon}) {
        CHeroModel* m = new CHeroModel();
        m->ship_item = t;
        t->modelIndex = g_HeroModels->count;
        g_HeroModels->Add(m);
    }
    hero_->devices[DEV_BASE]->count = 0; // neither model carries devices
    const int diff = falcon->price[0] - hawk->price[0];
    struct Case {
        CShopItemType* from;
        const char* to;
        int cash;
        int cashAfter;
        bool changes;
    };
    const Case cases[] = {
        {falcon, "SHIP_HAWK", 0, diff, true}, // cheaper: earns
        {hawk, "SHIP_FALCON", diff, 0, true}, // dearer: exactly enough
        {hawk, "SHIP_FALCON", diff + 1, 1, true},
        {hawk, "SHIP_FALCON", diff - 1, diff - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.to) + " with " + std::to_string(c.cash));
        hero_->model = g_HeroModels->GetAt(c.from->modelIndex);
        hero_->cash = c.cash;
        menu_->modelState = nullptr;
        CShopItem* stock = NewItem(c.to, 0, ITEM_STATE_SHOP);
        Show(stock, kActionBack, kActionBuy, kActionNone);
        PointAtSlot(1);
        Click();
        EXPECT_EQ(hero_->cash, c.cashAfter);
        // The new model is pending while the ship's picture fades out; the
        // ship frame that ends the fade applies it and fades the new one in.
        CHeroModel* to = g_HeroModels->GetAt(stock->type->modelIndex);
        CHeroModel* from = g_HeroModels->GetAt(c.from->modelIndex);
        EXPECT_EQ(hero_->model, from);
        EXPECT_EQ(menu_->modelState, c.changes ? to : nullptr);
        if (c.changes) {
            EXPECT_EQ(menu_->modelSlide, -1);
            menu_->DrawHeroShip();
            EXPECT_EQ(hero_->model, to);
            EXPECT_EQ(menu_->modelState, nullptr);
            EXPECT_EQ(menu_->modelSlide, 1);
        }
        EXPECT_EQ(hero_->items->count, 0);
        menu_->page = kPageItem;
        delete stock;
    }
    // The cheaper ship's price line is a negative money text.
    hero_->model = g_HeroModels->GetAt(falcon->modelIndex);
    CShopItem* hawkStock = NewItem("SHIP_HAWK", 0, ITEM_STATE_SHOP);
    EXPECT_EQ(hawkStock->GetSellPrice(), -diff);
    menu_->ShowBuyHelp(hawkStock, false);
    EXPECT_EQ(Help(), "EARN " + Money(diff));
    hero_->model = nullptr;
    delete hawkStock;
}

TEST_F(ItemPage, PresentBribeSpreadAndTheCargoView) {
    // A weapon with a present: two new items, only the weapon charged.
    hero_->cash = 10000;
    CShopItem* missiles = NewItem("MISSILES", 0, ITEM_STATE_SHOP);
    CShopItem* bought = menu_->BuyItem(missiles);
    ASSERT_NE(bought, nullptr);
    EXPECT_EQ(hero_->items->count, 2);
    EXPECT_EQ(hero_->items->tail->type, Type("LASER_TRIAL"));
    EXPECT_EQ(hero_->items->tail->state, ITEM_STATE_CARGO);
    EXPECT_EQ(hero_->items->tail->count, 1);
    EXPECT_EQ(hero_->items->tail->level, 0);
    EXPECT_EQ(hero_->cash, 10000 - missiles->type->price[0]);
    delete missiles;
    hero_->items->Clear(true);

    // The bribe pays between half and one and a half of the price (1000).
    int low = INT_MAX, high = INT_MIN;
    for (unsigned seed = 1; seed <= 60; seed++) {
        srand(seed);
        CShopItem* bombs = Own("BOMBS", 0);
        ASSERT_EQ(bombs->type->price[0], 1000);
        hero_->cash = 0;
        menu_->SellItem(bombs, 0.5f);
        EXPECT_GE(hero_->cash, 500);
        EXPECT_LE(hero_->cash, 1500);
        low = std::min(low, hero_->cash);
        high = std::max(high, hero_->cash);
    }
    EXPECT_EQ(hero_->items->count, 0);
    EXPECT_LT(low, 800);
    EXPECT_GT(high, 1200);

    // The eleventh and twelfth cargo items show in row 10 and glow.
    hero_->cash = 100000;
    for (int i = 0; i < 10; i++)
        Own("TAIL_GUN", 0);
    menu_->cargoItem = hero_->items->head;
    for (int n : {11, 12}) {
        SCOPED_TRACE(n);
        for (float& g : menu_->cargoCells)
            g = 0.0f;
        CShopItem* stock = NewItem("LASER", 0, ITEM_STATE_SHOP);
        Show(stock, kActionBack, kActionBuy, kActionNone);
        PointAtSlot(1);
        Click();
        menu_->page = kPageItem;
        ASSERT_EQ(Cargo(), n);
        EXPECT_EQ(menu_->cargoItem, hero_->items->GetAt(n - 11));
        EXPECT_EQ(menu_->cargoCells[10], 40.0f);
        EXPECT_EQ(hero_->items->tail->type, Type("LASER"));
        delete stock;
    }
}

TEST_F(ItemPage, DeviceBuyAndSell) {
    CShopItem* shield = hero_->devices[DEV_SHIELD];
    ASSERT_EQ(shield->count, 0);
    const int price = shield->type->price[0];
    hero_->cash = price;
    Show(shield, kActionBack, kActionBuy, kActionNone);
    PointAtSlot(1);
    Click();
    EXPECT_EQ(shield->count, 1);
    EXPECT_EQ(shield->level, 0);
    EXPECT_EQ(hero_->cash, 0);
    EXPECT_EQ(hero_->items->count, 0);

    // Upgraded once, then sold at its level's price: dropped, not owned.
    hero_->cash = 100000;
    menu_->page = kPageItem;
    Show(shield, kActionBack, kActionSell, kActionNone);
    PointAtUpgrade();
    Click();
    ASSERT_EQ(shield->level, 1);
    const int cash = hero_->cash;
    PointAtSlot(1);
    Click();
    EXPECT_EQ(shield->count, 0);
    EXPECT_EQ(shield->level, 0);
    EXPECT_EQ(hero_->cash, cash + shield->type->price[1]);
    EXPECT_TRUE(Went(kPageShop));

    // The level setter takes 0..max_level - 1 and drops the device below 0.
    EXPECT_NE(menu_->SetItemLevel(shield->type->max_level, shield, false, -1), 0);
    EXPECT_EQ(shield->level, 0);
    EXPECT_EQ(menu_->SetItemLevel(shield->type->max_level - 1, shield, false, -1), 0);
    EXPECT_EQ(shield->level, shield->type->max_level - 1);
    EXPECT_EQ(shield->count, 1);
    EXPECT_EQ(menu_->SetItemLevel(-1, shield, false, -1), 0);
    EXPECT_EQ(shield->count, 0);
}

// What the hero owns at the shop's own prices: the cash, the ship's value (what
// a change of ships counts: the ship and its devices) and the sale price of
// every cargo item, a bounty's at the bribe's best.
int Worth(const CHero& hero) {
    int worth = hero.cash + hero.GetShipValue();
    for (const CShopItem* it = hero.items->head; it; it = it->next) {
        const int own = it->GetSellPrice();
        const int p = it->type->price[std::max(it->level, 0)];
        worth += it->type->type == ITEM_KIND_BOUNTY ? std::max(own, static_cast<int>(p + p * 0.5f))
                                                    : own;
    }
    return worth;
}

// The shipped item and ship files: no round of buying and selling gains
// money. A ship changed in the shop and changed back, with a new game's
// devices, with every device of the first ship bought and raised to its top
// level, or with those then sold that the shop takes back, leaves the hero
// worth no more than before; so does every item
// and device bought, raised to its top level and sold again, with what came
// with it.
TEST_F(ItemPage, NoBuyThenSellRoundOfTheShippedContentGainsMoney) {
    ASSERT_EQ(g_HeroModels, nullptr);
    ASSERT_EQ(LoadHeroModels(HERO_MODEL_FILE), 0) << g_LastError;
    // The ship types name their models, as the definition linker links them.
    std::vector<CShopItemType*> ships;
    for (int t = 0; t < g_ShopItemTypes->count; t++) {
        CShopItemType* type = g_ShopItemTypes->GetAt(t);
        if (!type || type->type != ITEM_KIND_SHIP)
            continue;
        const int m = FindHeroModel(type->modelName->text);
        ASSERT_GE(m, 0) << type->name->text;
        type->modelIndex = m;
        g_HeroModels->GetAt(m)->ship_item = type;
        ships.push_back(type);
    }
    ASSERT_GE(ships.size(), 2u);
    const auto model = [](const CShopItemType* ship) {
        return g_HeroModels->GetAt(ship->modelIndex);
    };
    // The player's change of ships: Change on the ship's page, then the
    // ship's picture fades out and the new model is applied.
    const auto changeTo = [&](const CShopItemType* ship) {
        CShopItem* stock = NewItem(ship->name->text, 0, ITEM_STATE_SHOP);
        menu_->page = kPageItem;
        Show(stock, kActionBack, kActionBuy, kActionNone);
        PointAtSlot(1);
        Click();
        for (int i = 0; i < 100 && menu_->modelState; i++)
            menu_->DrawHeroShip();
        EXPECT_EQ(hero_->model, model(ship));
        menu_->shownItem = nullptr;
        delete stock;
    };
    // Buys every device the ship carries and raises it to its top level.
    const auto equip = [&] {
        for (int d = 0; d < kHeroDevices; d++) {
            CShopItem* device = hero_->devices[d];
            if (hero_->model->DeviceLevels(d) <= 0)
                continue;
            if (device->count == 0) {
                ASSERT_EQ(menu_->BuyItem(device), device);
            }
            while (device->level < device->type->max_level - 1) {
                hero_->cash -= menu_->GetUpgradePrice(device);
                menu_->SetItemLevel(device->level + 1, device, false, -1);
            }
        }
    };

    // Sells every device the shop takes back (Ctrl+click on the devices).
    const auto strip = [&] {
        for (CShopItem* device : hero_->devices)
            if (device->count != 0 && device->type->essential == 0)
                menu_->SellItem(device, -1.0f);
    };

    enum Outfit { kNewGame, kEveryDeviceAtTop, kDevicesSold };
    const char* const outfits[] = {"new game", "every device at its top level",
                                   "every device the shop takes sold"};
    int rounds = 0;
    for (const CShopItemType* from : ships) {
        for (const CShopItemType* to : ships) {
            if (to == from)
                continue;
            for (const Outfit outfit : {kNewGame, kEveryDeviceAtTop, kDevicesSold}) {
                SCOPED_TRACE(std::string(from->name->text) + " to " + to->name->text + ", " +
                             outfits[outfit]);
                for (CShopItem* device : hero_->devices)
                    device->count = 0;
                hero_->cash = 1000000;
                menu_->ChangeShipModel(model(from));
                if (outfit != kNewGame) {
                    ASSERT_NO_FATAL_FAILURE(equip());
                }
                if (outfit == kDevicesSold)
                    strip();
                const int worth = Worth(*hero_);
                changeTo(to);
                EXPECT_LE(Worth(*hero_), worth) << "after the change";
                changeTo(from);
                EXPECT_LE(Worth(*hero_), worth) << "after the change back";
                rounds++;
            }
        }
    }
    EXPECT_EQ(rounds, static_cast<int>(3 * ships.size() * (ships.size() - 1)));

    // Every item of the shop's stock (weapons, bombs, missiles) and every
    // device each ship carries: bought, raised to its top level and sold
    // again with all that came with it.
    for (const CShopItemType* ship : ships) {
        for (CShopItem* device : hero_->devices)
            device->count = 0;
        menu_->ChangeShipModel(model(ship));
        for (int t = 0; t < g_ShopItemTypes->count; t++) {
            CShopItemType* type = g_ShopItemTypes->GetAt(t);
            const bool stock = type && type->type >= ITEM_KIND_FRONT_REAR &&
                               type->type <= ITEM_KIND_MISSILE && type->essential != -1;
            const bool device = type && type->type == ITEM_KIND_DEVICE &&
                                hero_->model->DeviceLevels(type->modelIndex) > 0 &&
                                hero_->devices[type->modelIndex]->count == 0;
            if (!stock && !device)
                continue;
            SCOPED_TRACE(std::string(type->name->text) + " on " + ship->name->text);
            hero_->items->Clear(true);
            menu_->page = kPageItem;
            const int start = hero_->cash = 1000000;
            const int worth = Worth(*hero_);
            CShopItem* item = nullptr;
            if (device) {
                item = menu_->BuyItem(hero_->devices[type->modelIndex]);
            } else {
                CShopItem* offer = NewItem(type->name->text, 0, ITEM_STATE_SHOP);
                item = menu_->BuyItem(offer);
                delete offer;
                ASSERT_NE(item, nullptr);
                item->state = ITEM_STATE_CARGO;
            }
            ASSERT_NE(item, nullptr);
            while (item->level < std::min(type->max_level, kShopItemLevels) - 1) {
                hero_->cash -= menu_->GetUpgradePrice(item);
                menu_->SetItemLevel(item->level + 1, item, false, -1);
            }
            EXPECT_LE(Worth(*hero_), worth) << "bought and raised";
            if (device)
                menu_->SellItem(item, -1.0f);
            // The cargo sold, a bounty counted at the bribe's best.
            const int cargo = Worth(*hero_) - hero_->cash - hero_->GetShipValue();
            hero_->items->Clear(true);
            EXPECT_LE(hero_->cash + cargo, start) << "sold";
        }
    }
    hero_->items->Clear(true);
}

// Selling the shown item drops every menu pointer to it first.
TEST_F(ItemPage, SellingDropsTheMenusPointers) {
    CShopItem* a = Own("LASER", 0);
    CShopItem* b = Own("TAIL_GUN", 0);
    menu_->cargoItem = b;
    menu_->crackItem = b;
    Show(b, kActionBack, kActionSell, kActionNone);
    PointAtSlot(1);
    Click();
    EXPECT_EQ(menu_->shownItem, nullptr);
    EXPECT_EQ(menu_->cargoItem, nullptr);
    EXPECT_EQ(menu_->crackItem, nullptr);
    EXPECT_EQ(hero_->items->count, 1);
    EXPECT_EQ(hero_->items->head, a);
    // An essential item is refused with the red help line.
    menu_->page = kPageItem;
    CShopItem* gun = Own("DAISYCUTTER", 0);
    Show(gun, kActionBack, kActionSell, kActionNone);
    menu_->actionFocus = 1;
    PointAtSlot(1);
    const int cash = hero_->cash;
    Click();
    EXPECT_EQ(Help(), "NO SALE");
    EXPECT_TRUE(HelpRed());
    EXPECT_EQ(hero_->cash, cash);
    EXPECT_EQ(hero_->items->count, 2);
}

// Focus moves over the screen order slot 0, slot 2, slot 1.
TEST_F(ItemPage, ActionRowFocus) {
    struct Case {
        int a0, a1, a2;
        int start;
        int key;
        int focus;
    };
    const Case cases[] = {
        {4, 1, 0, 0, kKeyRight, 1},  {4, 1, 7, 0, kKeyRight, 2}, {4, 0, 0, 0, kKeyRight, 0},
        {4, 1, 7, 2, kKeyRight, 1},  {4, 0, 7, 2, kKeyRight, 0}, {4, 1, 7, 1, kKeyRight, 0},
        {4, 1, 7, -1, kKeyRight, 1}, {4, 1, 7, 1, kKeyLeft, 2},  {4, 1, 0, 1, kKeyLeft, 0},
        {0, 1, 0, 1, kKeyLeft, 1},   {4, 1, 7, 2, kKeyLeft, 0},  {0, 1, 7, 2, kKeyLeft, 1},
        {4, 0, 0, 0, kKeyLeft, 1},   {4, 1, 7, -1, kKeyLeft, 0},
    };
    Point(-100, -100);
    for (const Case& c : cases) {
        SCOPED_TRACE("actions " + std::to_string(c.a0) + "," + std::to_string(c.a1) + "," +
                     std::to_string(c.a2) + " from " + std::to_string(c.start) +
                     (c.key == kKeyRight ? " right" : " left"));
        menu_->page = kPageConfirm;
        menu_->shownItem = nullptr;
        menu_->actions[0] = c.a0;
        menu_->actions[1] = c.a1 ? kActionYes : 0;
        menu_->actions[2] = c.a2 ? kActionDefault : 0;
        menu_->actionFocus = c.start;
        Press({c.key}, [this] { menu_->DoActionRow(); });
        EXPECT_EQ(menu_->actionFocus, c.focus);
    }
}

// "=" and "-" step an owned item's level on the item page within its range
// and the cash; on another page they are left to that page (the new-game
// page steps the face with them).
TEST_F(ItemPage, LevelKeysStepTheItemOnTheItemPageOnly) {
    CShopItem* gun = Own("LASER", 0);
    const int top = gun->type->max_level - 1;
    ASSERT_GE(top, 2);
    struct Case {
        const char* name;
        int page, level, key;
        bool poor;
        int levelAfter;
    };
    const Case cases[] = {
        {"up", kPageItem, 0, '=', false, 1},
        {"up at the top", kPageItem, top, '=', false, top},
        {"up too poor", kPageItem, 1, '=', true, 1},
        {"down", kPageItem, 1, '-', false, 0},
        {"down at 0", kPageItem, 0, '-', false, 0},
        {"up off the item page", kPageNewGame, 0, '=', false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_->page = c.page;
        Show(gun, kActionBack, kActionSell, kActionNone);
        gun->level = c.level;
        hero_->cash = c.poor ? menu_->GetUpgradePrice(gun) - 1 : 100000;
        const int cash = hero_->cash;
        const int price = menu_->GetUpgradePrice(gun);
        const int refund = menu_->GetDowngradeRefund(gun);
        input_.SetLatches(1);
        Input({c.key});
        menu_->ProcessHotkeys();
        EXPECT_EQ(gun->level, c.levelAfter);
        const int moved = c.levelAfter - c.level;
        EXPECT_EQ(hero_->cash, moved > 0 ? cash - price : moved < 0 ? cash + refund : cash);
        // Off the item page the key's hit is still there for the page.
        EXPECT_EQ(g_Input->KeyHit(c.key, false), c.page != kPageItem);
        Input();
    }
}

TEST_F(ItemPage, RightButtonBackspaceAndYes) {
    CShopItem* item = Own("LASER", 0);
    struct Case {
        int page;
        int key;
        bool leaves;
    };
    const Case cases[] = {
        {kPageItem, kInputMouseRight, true},        {kPageItem, kKeyBackspace, true},
        {kPageSaveConfirm, kKeyBackspace, false},   {kPageNewGame, kKeyBackspace, false},
        {kPageSaveConfirm, kInputMouseRight, true},
    };
    Point(10, 10); // anywhere on the screen
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " key " + std::to_string(c.key));
        vtxtest::MenuCalls().Reset();
        menu_->page = c.page;
        Show(item, kActionBack, kActionSell, kActionNone);
        Press({c.key}, [this] { menu_->DoActionRow(); });
        EXPECT_EQ(Went(kPageShop), c.leaves);
    }
    // During a manual crack Backspace belongs to the terminal.
    vtxtest::MenuCalls().Reset();
    CAtarix terminal;
    terminal.row = 0; // a manual crack runs
    menu_->atarix = &terminal;
    menu_->page = kPageItem;
    Press({kKeyBackspace}, [this] { menu_->DoActionRow(); });
    EXPECT_FALSE(Went(kPageShop));
    menu_->atarix = nullptr;

    // "y" answers the confirm dialog; "n" and the right button say no. A "y"
    // typed into the shown console answers nothing (the dialog quits the
    // game or ends the campaign).
    menu_->page = kPageNewGame;
    Show(nullptr, kActionNo, kActionYes, kActionNone);
    menu_->returnPage = kPageMain;
    vtxtest::ShowConsole(true);
    Press({'y'}, [this] { menu_->DoActionRow(); });
    vtxtest::ShowConsole(false);
    EXPECT_EQ(vtxtest::MenuCalls().Count("OnConfirm"), 0) << "a y typed into the console";
    Press({'y'}, [this] { menu_->DoActionRow(); });
    EXPECT_EQ(vtxtest::MenuCalls().Count("OnConfirm"), 1);
    menu_->page = kPageConfirm;
    vtxtest::MenuCalls().Reset();
    Press({'n'}, [this] { menu_->DoActionRow(); });
    EXPECT_TRUE(Went(kPageMain));
}

// The buy label is red while the hero cannot pay, and the action row runs
// its glows up to rest at 200 and 255.
TEST_F(ItemPage, TheBuyLabelTurnsRedWhenTooPoor) {
    CShopItem* stock = NewItem("LASER", 0, ITEM_STATE_SHOP);
    Show(stock, kActionBack, kActionBuy, kActionNone);
    Point(-100, -100);
    auto redInLabel = [this](const vtxtest::Screenshot& s) {
        const int x1 = S() + W() - 17;
        return Any(s, x1 - 40, menutest::kScreenH - 39, x1, menutest::kScreenH - 18,
                   [](menutest::Rgb p) { return p.r > 120 && p.g < 40 && p.b < 40; });
    };
    auto brightInLabel = [this](const vtxtest::Screenshot& s) {
        const int x1 = S() + W() - 17;
        return Any(s, x1 - 40, menutest::kScreenH - 39, x1, menutest::kScreenH - 18,
                   [](menutest::Rgb p) { return p.r > 120 && p.g > 120; });
    };
    hero_->cash = stock->GetSellPrice() - 1;
    vtxtest::Screenshot shot;
    for (int i = 0; i < 30; i++)
        shot = Frame(i, [this] { Page(); });
    EXPECT_EQ(menu_->actionGlow[0], 255.0f);
    EXPECT_EQ(menu_->actionGlow[1], 200.0f);
    EXPECT_TRUE(redInLabel(shot));
    EXPECT_FALSE(brightInLabel(shot));
    hero_->cash = stock->GetSellPrice();
    shot = Frame(30, [this] { Page(); });
    EXPECT_FALSE(redInLabel(shot));
    EXPECT_TRUE(brightInLabel(shot));
    delete stock;
}

} // namespace
