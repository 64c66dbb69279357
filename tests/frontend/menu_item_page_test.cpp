// The item page in this process: prices over the sample item file, the buy,
// upgrade and ship-change routes against the hero's cash, presents, the
// bribe's spread, the cargo bay's view after a purchase, devices, the action
// row's focus and its leave and confirm keys, and the red buy label.
#include <stdlib.h>

#include <climits>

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
        // The change is made at once; the new ship's picture fades in.
        EXPECT_EQ(hero_->model,
                  g_HeroModels->GetAt((c.changes ? stock->type : c.from)->modelIndex));
        EXPECT_EQ(menu_->modelState, nullptr);
        if (c.changes) {
            EXPECT_EQ(menu_->modelSlide, 1);
            EXPECT_EQ(menu_->modelPos, 0.0f);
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
    EXPECT_EQ(hero_->items->tail->type, Type("BOUNTY_SCRAP"));
    EXPECT_EQ(hero_->items->tail->state, ITEM_STATE_CARGO);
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

    // "y" answers the confirm dialog; "n" and the right button say no.
    menu_->page = kPageNewGame;
    Show(nullptr, kActionNo, kActionYes, kActionNone);
    menu_->returnPage = kPageMain;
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
