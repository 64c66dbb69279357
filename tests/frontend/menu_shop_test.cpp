// The shop page in this process: which stock the list shows, the scroll
// position under any mix of keys, wheel, clicks and drag, the ships tab of a
// shop without ship trading, opening and Ctrl+click buying, the TV picture's
// cache and the pictures of every type the shop and hangar show.
#include <stdio.h>
#include <unistd.h>

#include <random>

#include "game/level/money_format.h"
#include "tests/frontend/menu_page_fixture.h"

namespace {

using menutest::MenuPage;

constexpr int kKeyPageUp = 280;
constexpr int kKeyPageDown = 281;
constexpr int kKeyHome = 278;
constexpr int kKeyEnd = 279;
constexpr int kKeyUp = 273;
constexpr int kKeyDown = 274;
constexpr int kKeyLeftCtrl = 306;

class ShopPage : public MenuPage {
protected:
    void SetUp() override {
        MenuPage::SetUp();
        menu_->page = kPageShop;
        list_ = new CPZArray<CShopItem>();
        menu_->shopList = list_;
        menu_->shopWeapons = list_;
    }
    void TearDown() override {
        // The list is the menu's shopWeapons and goes with it.
        MenuPage::TearDown();
    }
    CShopItem* Stock(const char* type) {
        CShopItem* item = NewItem(type, 0, ITEM_STATE_SHOP);
        list_->Add(item);
        return item;
    }
    void Page() { menu_->DoShopPage(); }
    // A Ctrl+click: Ctrl stays down while the button is released.
    void CtrlClick() {
        input_.SetLatches(1);
        Input({kKeyLeftCtrl, kInputMouseLeft});
        Page();
        Input({kKeyLeftCtrl});
        Page();
        Input();
    }
    // The middle of visible row r.
    void PointAtRow(int r) { Point(S() + 100, 168 + 45 * r + 20); }

    CPZArray<CShopItem>* list_ = nullptr;
};

TEST_F(ShopPage, VisibilityGates) {
    struct Case {
        int offer;       // bonus_offer
        int loop, level; // shop_level
        int offerOpen;   // g_BonusOffers[3]
        int levelIndex;  // g_LevelIndex
        int gameLoop;    // g_GameLoop
        int showAll;
        bool visible;
    };
    const Case cases[] = {
        {-1, 0, 0, 0, 1, 0, 0, true},
        {-1, 0, 2, 0, 1, 0, 0, false}, // arrives at level 2
        {-1, 0, 2, 0, 2, 0, 0, true},
        {-1, 0, 2, 0, 0, 0, 0, true},  // the first level lists everything
        {-1, 1, 1, 0, 5, 0, 0, false}, // the next pass
        {-1, 1, 1, 0, 1, 1, 0, true},
        {-1, 0, 9, 0, 1, 1, 0, true}, // an earlier pass's item
        {3, 0, 9, 0, 9, 0, 0, false}, // offer closed, level reached
        {3, 0, 0, 0, 0, 0, 0, false}, // offer closed on the first level too
        {3, 0, 9, 1, 1, 0, 0, true},  // offer open: the level does not count
        {12, 0, 0, 0, 1, 0, 0, true}, // no such offer
        {3, 0, 9, 0, 1, 0, 1, true},  // show all
        {-1, 0, 2, 0, 1, 0, 1, true},
    };
    CShopItem* item = NewItem("LASER", 0, ITEM_STATE_SHOP);
    CShopItemType* t = item->type;
    for (const Case& c : cases) {
        SCOPED_TRACE("offer " + std::to_string(c.offer) + " shop level " + std::to_string(c.loop) +
                     "," + std::to_string(c.level) + " at " + std::to_string(c.gameLoop) + "," +
                     std::to_string(c.levelIndex));
        t->bonus_offer = c.offer;
        t->shopLoop = c.loop;
        t->shopLevel = c.level;
        g_BonusOffers[3] = c.offerOpen;
        g_LevelIndex = c.levelIndex;
        g_GameLoop = c.gameLoop;
        g_ShopShowAll = c.showAll;
        EXPECT_EQ(CMenu::ShopItemVisible(item), c.visible);
    }
    delete item;
}

// Hidden stock takes no row: the first row is the first visible item, and
// the number of visible items bounds the scroll.
TEST_F(ShopPage, RowsShowTheVisibleStockInOrder) {
    g_LevelIndex = 1;
    Stock("LASER"); // arrives at level 2
    CShopItem* tail = Stock("TAIL_GUN");
    Stock("LASER_TRIAL"); // bonus offer 0, not opened
    CShopItem* gun = Stock("DAISYCUTTER");
    PointAtRow(0);
    Press({kInputMouseLeft}, [this] { Page(); });
    EXPECT_EQ(menu_->shownItem, tail);
    EXPECT_TRUE(Went(kPageItem));
    menu_->shownItem = nullptr;
    PointAtRow(1);
    ClearHelp();
    Page();
    EXPECT_EQ(Help(), std::string("SELECT ") + gun->type->longName->text);
    Press({kInputMouseLeft}, [this] { Page(); });
    EXPECT_EQ(menu_->shownItem, gun);
}

TEST_F(ShopPage, ScrollStaysInRange) {
    g_ShopShowAll = 1;
    for (int i = 0; i < 8; i++)
        Stock("LASER");
    Point(-100, -100);
    // Eight visible items: 0..1.
    Press({kKeyPageDown}, [this] { Page(); });
    EXPECT_EQ(menu_->shopScroll, 1);
    Press({kKeyHome}, [this] { Page(); });
    EXPECT_EQ(menu_->shopScroll, 0);
    Press({kKeyEnd}, [this] { Page(); });
    EXPECT_EQ(menu_->shopScroll, 1);
    menu_->shopScroll = 0;
    Point(S() + 234, g_MenuExtraHeight + 354); // the bottom of the track
    Input({kInputMouseLeft});
    Page();
    Page();
    EXPECT_EQ(menu_->sliderDrag[0], 1);
    EXPECT_EQ(menu_->shopScroll, 1);
    Input();
    Page();
    EXPECT_EQ(menu_->sliderDrag[0], 0);

    // Seven: nothing scrolls.
    delete list_->items[7];
    list_->items[7] = nullptr; // a gap of the list, skipped
    menu_->shopScroll = 0;
    Point(-100, -100);
    for (int key : {kKeyPageDown, kKeyEnd, kKeyDown}) {
        Press({key}, [this] { Page(); });
        EXPECT_EQ(menu_->shopScroll, 0);
    }

    // Twenty: every mix of keys, wheel, arrow clicks and drags in one frame.
    for (int i = 0; i < 13; i++)
        Stock("TAIL_GUN");
    const int n = 20;
    std::mt19937 random(7);
    const int keys[] = {kKeyPageUp, kKeyPageDown, kKeyHome, kKeyEnd, kKeyUp, kKeyDown};
    int lowest = n, highest = -1;
    for (int frame = 0; frame < 400; frame++) {
        std::vector<int> down;
        for (int key : keys)
            if (random() % 3 == 0)
                down.push_back(key);
        switch (random() % 4) {
        case 0:
            Point(S() + 230, 160);
            break; // up arrow
        case 1:
            Point(S() + 230, g_MenuExtraHeight + 362);
            break; // down arrow
        case 2:
            Point(S() + 234, static_cast<int>(random() % 500) - 40);
            break; // track
        default:
            Point(S() + 100, 200);
            break;
        }
        if (random() % 2)
            down.push_back(kInputMouseLeft);
        const int wheel = static_cast<int>(random() % 3) - 1;
        uint8_t state[323] = {};
        CPZInputFrame f;
        for (int code : down) {
            if (code == kInputMouseLeft)
                f.mouseButtons |= 1u;
            else
                state[code] = 1;
        }
        f.keys = state;
        f.keyCount = 323;
        f.ticks = ++ticks_ * 20;
        input_.SetLatches(1);
        input_.Apply(f);
        input_.mouse_delta[2] = wheel;
        Page();
        ASSERT_GE(menu_->shopScroll, 0) << "frame " << frame;
        ASSERT_LE(menu_->shopScroll, n - 7) << "frame " << frame;
        lowest = std::min(lowest, menu_->shopScroll);
        highest = std::max(highest, menu_->shopScroll);
        Input();
        Page();
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, n - 7);
}

TEST_F(ShopPage, OpeningAndCtrlClickBuying) {
    g_ShopShowAll = 1;
    CShopItem* laser = Stock("LASER");
    const int price = laser->GetSellPrice();
    for (int delta : {-1, 0, 1}) {
        SCOPED_TRACE(delta);
        hero_->items->Clear(true);
        hero_->cash = price + delta;
        PointAtRow(0);
        ClearHelp();
        CtrlClick();
        EXPECT_EQ(hero_->items->count, delta >= 0 ? 1 : 0);
        EXPECT_EQ(hero_->cash, delta >= 0 ? delta : price - 1);
        if (delta < 0) {
            char money[kMoneyTextSize];
            FormatMoney(price, money, sizeof money, "");
            EXPECT_EQ(Help(), std::string("SHORT ") + money);
            EXPECT_TRUE(HelpRed());
        } else {
            EXPECT_EQ(hero_->items->head->state, ITEM_STATE_CARGO);
            EXPECT_EQ(menu_->cargoItem, hero_->items->head);
        }
        EXPECT_EQ(menu_->shownItem, nullptr);
    }
    // A ship row opens the item page even with Ctrl.
    list_->DeleteAll();
    menu_->shopTab = 2;
    CShopItem* ship = Stock("SHIP_HAWK");
    PointAtRow(0);
    CtrlClick();
    EXPECT_EQ(menu_->shownItem, ship);
    EXPECT_TRUE(Went(kPageItem));
}

TEST_F(ShopPage, AShopWithoutShipTradingShowsNoShips) {
    g_ShopShowAll = 1;
    g_ShopType = 2;
    menu_->shopTab = 2;
    Stock("SHIP_HAWK");
    PointAtRow(0);
    ClearHelp();
    Press({kInputMouseLeft}, [this] { Page(); });
    EXPECT_EQ(menu_->shownItem, nullptr);
    EXPECT_EQ(Help(), "");
    menu_->shopTab = 0;
    ClearHelp();
    Page();
    EXPECT_NE(Help(), "");
}

TEST_F(ShopPage, TheSamePictureIsLoadedOnce) {
    const std::string dir = vtxtest::MakeTempDir("tvpicture");
    const std::string picture = dir + "/pic_0.jpg";
    {
        std::ifstream in("data/menu/tv/item_laser_0.jpg", std::ios::binary);
        std::ofstream out(picture, std::ios::binary);
        out << in.rdbuf();
    }
    CShopItem* item = NewItem("LASER", 0, ITEM_STATE_SHOP);
    snprintf(item->type->bigName, sizeof item->type->bigName, "%s/pic", dir.c_str());
    menu_->shownItem = item;
    ASSERT_EQ(menu_->LoadItemPicture(1), 0);
    ASSERT_NE(menu_->tvPicture, nullptr);
    EXPECT_FLOAT_EQ(menu_->tvZoomX, 0.01f);
    const int w = menu_->tvPicture->imageW;
    EXPECT_GT(w, 0);
    // The file is gone: the second call for the same picture does not open it.
    ASSERT_EQ(unlink(picture.c_str()), 0);
    menu_->tvZoomX = menu_->tvZoomY = 1.0f;
    EXPECT_EQ(menu_->LoadItemPicture(0), 0);
    ASSERT_NE(menu_->tvPicture, nullptr);
    EXPECT_EQ(menu_->tvPicture->imageW, w);
    EXPECT_FLOAT_EQ(menu_->tvZoomX, 1.0f);
    // Another name that cannot be read leaves no picture.
    item->state = ITEM_STATE_CARGO;
    item->type->bigVersions[0] = 3;
    EXPECT_NE(menu_->LoadItemPicture(1), 0);
    EXPECT_EQ(menu_->tvPicture, nullptr);
    menu_->shownItem = nullptr;
    EXPECT_NE(menu_->LoadItemPicture(1), 0);
    delete item;
}

// Every type the shop and hangar show has its TV picture at every level it
// can have: stock, owned levels, owned single-level devices.
TEST_F(ShopPage, EveryShownTypeHasItsPictures) {
    int pictures = 0;
    for (int t = 0; t < g_ShopItemTypes->count; t++) {
        CShopItemType* type = g_ShopItemTypes->GetAt(t);
        if (!type || type->type == ITEM_KIND_OTHER || type->type == ITEM_KIND_NONE)
            continue;
        const int state = type->type == ITEM_KIND_DEVICE ? ITEM_STATE_DEVICE : ITEM_STATE_CARGO;
        for (int L = -1; L < std::max(type->max_level, 1); L++) {
            SCOPED_TRACE(std::string(type->name->text) + " level " + std::to_string(L));
            CShopItem* item =
                NewItem(type->name->text, L < 0 ? 0 : L, L < 0 ? ITEM_STATE_SHOP : state);
            menu_->shownItem = item;
            EXPECT_EQ(menu_->LoadItemPicture(1), 0) << menu_->tvPictureName;
            pictures++;
            menu_->shownItem = nullptr;
            delete item;
        }
    }
    EXPECT_GT(pictures, 60);
}

// The shop's rows on screen: an affordable price in its yellow, one the
// hero cannot pay in red, and a cheaper ship's negative price in green.
TEST_F(ShopPage, PriceColoursOnScreen) {
    g_ShopShowAll = 1;
    g_HeroModels = new CPZArray<CHeroModel>();
    for (const char* name : {"SHIP_HAWK", "SHIP_FALCON"}) {
        CHeroModel* m = new CHeroModel();
        m->ship_item = Type(name);
        Type(name)->modelIndex = g_HeroModels->count;
        g_HeroModels->Add(m);
    }
    hero_->model = g_HeroModels->GetAt(1);
    Stock("TAIL_GUN"); // 800: affordable
    Stock("LASER");    // 1500: affordable
    Stock("MISSILES"); // 2000
    Stock("DAISYCUTTER");
    Point(-100, -100);
    auto priceBox = [this](const vtxtest::Screenshot& s, int row,
                           const std::function<bool(menutest::Rgb)>& t) {
        const int y = 168 + 45 * row + 24;
        return Any(s, S() + 62, y, S() + 200, y + 14, t);
    };
    auto red = [](menutest::Rgb p) { return p.r > 150 && p.g < 60 && p.b < 60; };
    auto yellow = [](menutest::Rgb p) { return p.r > 150 && p.g > 150 && p.b < 120; };
    auto green = [](menutest::Rgb p) { return p.g > 150 && p.r < 60 && p.b < 60; };
    hero_->cash = 1000;
    vtxtest::Screenshot shot = Frame(0, [this] { Page(); });
    EXPECT_TRUE(priceBox(shot, 0, yellow));
    EXPECT_FALSE(priceBox(shot, 0, red));
    EXPECT_TRUE(priceBox(shot, 1, red));
    EXPECT_FALSE(priceBox(shot, 1, yellow));

    list_->DeleteAll();
    menu_->shopTab = 2;
    Stock("SHIP_HAWK");
    shot = Frame(1, [this] { Page(); });
    EXPECT_TRUE(priceBox(shot, 0, green));
    EXPECT_FALSE(priceBox(shot, 0, red));
    hero_->model = nullptr;
}

} // namespace
