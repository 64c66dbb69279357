// The ATARIX terminal without a window: the crack chance, the code and its
// marks, the keypad state machine and key repeat over input frames, the slide
// by state and page, and both crack outcomes on a real hero with inventory
// and weapon sets (the program runs under ASan, so a freed item that is used
// again fails it).
#include "frontend/atarix.h"
#include "game/actors/actor_hooks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/weapon.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/test_env.h"

namespace {

// Item type indices of the fixture: D0..D20, then these.
constexpr int kGun = 21, kGold = 22, kScrap = 23, kBroken = 24, kPlain = 25;
constexpr float kDt = 1.0f / 64.0f; // exact in binary: timers step without rounding

class AtarixTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ShopItemTypes = new CPZArray<CShopItemType>();
        for (int d = 0; d < kHeroDevices; ++d)
            AddType(("D" + std::to_string(d)).c_str(), d == 0 ? ITEM_KIND_OTHER : ITEM_KIND_DEVICE,
                    {});
        AddType("GUN", ITEM_KIND_FRONT_REAR, {}, 40);
        AddType("GOLD", ITEM_KIND_BOUNTY, {kGun, kGold});
        AddType("SCRAP", ITEM_KIND_BOUNTY, {kGun});
        AddType("BROKEN", ITEM_KIND_BOUNTY, {99});
        AddType("PLAIN", ITEM_KIND_BOUNTY, {});
        g_ShopItemTypes->items[kGun]->modelIndex = 0;

        g_WeaponDefs = new CPZArray<CWeaponDef>();
        CWeaponDef* gun = new CWeaponDef();
        snprintf(gun->name, sizeof gun->name, "GUN");
        g_WeaponDefs->Add(gun);

        g_HeroModels = new CPZArray<CHeroModel>();
        CHeroModel* model = new CHeroModel();
        model->name = new CPZString("Hornet");
        for (int kind : {0, 1, 3}) {
            CHeroModelSlot* slot = new CHeroModelSlot();
            slot->kind = kind;
            model->slots.Add(slot);
        }
        model->device_state = new CPZIList();
        for (int d = 0; d < kHeroDevices; ++d)
            model->device_state->Add(5);
        g_HeroModels->Add(model);

        hero_ = new CHero();
        for (int d = 0; d < kHeroDevices; ++d) {
            hero_->devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
            hero_->devices[d]->state = ITEM_STATE_DEVICE;
        }
        hero_->model = model;
        hero_->ResetEquipment(false);
        hero_->devices[DEV_ATARIX]->count = 1;

        savedInput_ = g_Input;
        g_Input = &input_;
        savedScreen_ = g_Screen;
        screen_.frameTime = kDt;
        g_Screen = &screen_;
        g_Menu = &menu_;
        menu_.atarix = &atarix_;
        menu_.hero = hero_;
        menu_.page = 2;
        menu_.panelFade = 255;
        menu_.panelX = 550.0f;
        vtxtest::HeroServices().Reset();
        srand(1);
    }

    void TearDown() override {
        menu_.atarix = nullptr;
        g_Menu = nullptr;
        g_Input = savedInput_;
        g_Screen = savedScreen_;
        delete hero_;
        hero_ = nullptr;
        FreeHeroModels();
        FreeAllWeaponDefs();
        FreeShopItemTypes();
    }

    static void AddType(const char* name, int kind, std::initializer_list<int> cracks,
                        int trial = 0) {
        CShopItemType* t = new CShopItemType();
        t->name = new CPZString(name);
        t->type = kind;
        t->max_level = 3;
        t->trial = trial;
        if (cracks.size()) {
            t->atarixList = new CPZIList();
            for (int c : cracks)
                t->atarixList->Add(c);
        }
        g_ShopItemTypes->Add(t);
    }

    CShopItem* Own(int typeIndex) {
        hero_->AddItem(typeIndex);
        return hero_->items->tail;
    }

    std::vector<CShopItem*> Inventory() const {
        std::vector<CShopItem*> out;
        for (CShopItem* it = hero_->items->head; it; it = it->next)
            out.push_back(it);
        return out;
    }

    // The item page showing item with the terminal fully out.
    void Open(CShopItem* item) {
        menu_.page = 2;
        menu_.shownItem = item;
        atarix_.ShowItem(hero_, item);
        atarix_.fade = 255.0f;
        Frame();
    }

    // One input frame with these codes held (mouse bit 1 the left button),
    // then one terminal frame.
    void Frame(std::initializer_list<int> held = {}, uint32_t mouseButtons = 0) {
        uint8_t keys[kInputCodeCount] = {};
        for (int c : held)
            keys[c] = 1;
        CPZInputFrame f;
        f.keys = keys;
        f.keyCount = kInputCodeCount;
        f.mouseButtons = mouseButtons;
        input_.Apply(f);
        atarix_.Update();
    }

    void Frames(int n, std::initializer_list<int> held = {}) {
        for (int i = 0; i < n; ++i)
            Frame(held);
    }

    // Types the guess and submits it through the keypad values.
    void Guess(std::initializer_list<int> digits) {
        for (int d : digits)
            atarix_.OnKey(d, 9 - d);
        atarix_.OnKey(kAtarixKeyEnter, kAtarixSlotEnter);
        for (float& t : atarix_.repeatTimer)
            t = 0.0f;
    }

    void SetCode(std::initializer_list<int> digits) {
        int i = 0;
        for (int d : digits)
            atarix_.code[i++] = d;
    }

    CHero* hero_ = nullptr;
    CMenu menu_;
    CAtarix atarix_;
    CPZInput input_;
    CPZScreen screen_;
    CPZInput* savedInput_ = nullptr;
    CPZScreen* savedScreen_ = nullptr;
};

TEST_F(AtarixTest, ConstructionAndTheChanceByCounter) {
    const CAtarix fresh;
    EXPECT_EQ(ATARIX_CLOSED, fresh.state);
    EXPECT_EQ(7, fresh.maxRows);
    EXPECT_EQ(-1, fresh.row);
    EXPECT_EQ(0, fresh.column);
    EXPECT_EQ(ATARIX_MODE_MENU, fresh.mode);
    EXPECT_EQ(TETRIX_NEVER_STARTED, fresh.tetrix.gameState);
    EXPECT_EQ(0.0f, fresh.fade);

    atarix_.owner = hero_;
    const struct {
        int counter, chance;
    } cases[] = {{0, 10}, {1, 15}, {17, 95}, {18, 100}, {40, 100}};
    for (const auto& c : cases) {
        hero_->atarix = c.counter;
        EXPECT_EQ(c.chance, atarix_.GetAutoCrackChance()) << c.counter;
    }
}

TEST_F(AtarixTest, MarksOfASubmittedRow) {
    atarix_.StartManualCrack();
    SetCode({5, 0, 2, 7});
    const struct {
        std::vector<int> guess; // -1 an empty cell
        std::vector<int> marks; // 0 green, 1 yellow, 2 red
    } cases[] = {
        {{5, 2, 9, 9}, {0, 1, 2, 2}},  {{-1, -1, -1, -1}, {2, 2, 2, 2}},
        {{5, 0, 2, 7}, {0, 0, 0, 0}},  {{7, 5, 5, 5}, {1, 1, 1, 1}},
        {{0, 0, 2, -1}, {1, 0, 0, 2}},
    };
    int r = 0;
    for (const auto& c : cases) {
        for (int p = 0; p < 4; ++p)
            atarix_.board[p][r] = c.guess[p];
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(c.marks[p], atarix_.Mark(p, r)) << "row " << r << " position " << p;
        ++r;
    }
}

TEST_F(AtarixTest, TheCodeHasFourDifferentDigitsFromTheSeededSource) {
    std::set<std::vector<int>> codes;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        srand(seed);
        atarix_.StartManualCrack();
        const std::vector<int> code(atarix_.code, atarix_.code + 4);
        EXPECT_EQ(4u, std::set<int>(code.begin(), code.end()).size()) << seed;
        for (int d : code)
            EXPECT_TRUE(d >= 0 && d <= 9) << seed;
        srand(seed);
        atarix_.StartManualCrack();
        EXPECT_EQ(code, std::vector<int>(atarix_.code, atarix_.code + 4)) << seed;
        codes.insert(code);
    }
    EXPECT_GT(codes.size(), 300u);
    EXPECT_EQ(0, atarix_.row);
    EXPECT_EQ(-1, atarix_.column);
    for (auto& position : atarix_.board)
        for (int cell : position)
            EXPECT_EQ(-1, cell);
}

TEST_F(AtarixTest, KeySequencesOfAManualCrack) {
    constexpr int D = kAtarixKeyDelete, E = kAtarixKeyEnter;
    const struct {
        const char* name;
        std::vector<int> keys;
        int row, column;
        std::vector<std::vector<int>> rows; // the board's first rows, by position
    } cases[] = {
        {"fill", {1, 2, 3}, 0, 2, {{1, 2, 3, -1}}},
        {"a fifth digit writes nothing", {1, 2, 3, 4, 5}, 0, 3, {{1, 2, 3, 4}}},
        {"delete steps back", {1, 2, D, 8}, 0, 1, {{1, 8, -1, -1}}},
        {"delete on an empty row", {D, D, 6}, 0, 0, {{6, -1, -1, -1}}},
        {"submit with gaps",
         {4, E, E, 9, 9},
         2,
         1,
         {{4, -1, -1, -1}, {-1, -1, -1, -1}, {9, 9, -1, -1}}},
        {"digits may repeat", {3, 3, 3, 3, E}, 1, -1, {{3, 3, 3, 3}}},
        {"after the seventh row nothing is written",
         {E, E, E, E, E, E, E, 1, 2, D, E, E},
         7,
         -1,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CShopItem* scrap = Own(kScrap);
        Open(scrap);
        atarix_.OnKey(1, 8);
        ASSERT_EQ(ATARIX_MODE_MANUAL, atarix_.mode);
        SetCode({0, 1, 2, 3});
        for (int k : c.keys) {
            for (float& t : atarix_.repeatTimer)
                t = 0.0f;
            atarix_.OnKey(k, 9 - k);
        }
        EXPECT_EQ(c.row, atarix_.row);
        EXPECT_EQ(c.column, atarix_.column);
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(c.rows[r][p], atarix_.board[p][r]) << "row " << r << " position " << p;
        // The fields after the board are untouched by entries.
        EXPECT_EQ(std::vector<int>({0, 1, 2, 3}), std::vector<int>(atarix_.code, atarix_.code + 4));
        atarix_.row = -1;
        atarix_.mode = ATARIX_MODE_MENU;
    }

    // Entries act only while the terminal is open (not while a result shows).
    atarix_.StartManualCrack();
    atarix_.mode = ATARIX_MODE_MANUAL;
    atarix_.state = ATARIX_FAILURE;
    atarix_.OnKey(5, 4);
    atarix_.OnKey(E, kAtarixSlotEnter);
    EXPECT_EQ(-1, atarix_.column);
    EXPECT_EQ(0, atarix_.row);
}

TEST_F(AtarixTest, HeldKeysRepeatEveryQuarterSecondAndTheDropKeyFaster) {
    // A shown item that cannot be cracked, so that the menu's 0 and 1 do nothing.
    Open(Own(kPlain));
    atarix_.owner = hero_;
    atarix_.state = ATARIX_OPEN;
    // In the game the 0 key (keypad 0, "0" or Space) repeats every 0.025 s,
    // every other key every 0.25 s; Space does not type in a manual crack.
    const struct {
        const char* name;
        int mode, code, slot;
        float interval;
        int fires; // over 65 frames of 1/64 s
    } cases[] = {
        {"keypad 5 in the menu", ATARIX_MODE_MENU, 261, 4, kAtarixKeyRepeat, 5},
        {"up arrow in the game", ATARIX_MODE_TETRIX, 273, 1, kAtarixKeyRepeat, 5},
        {"0 in the game", ATARIX_MODE_TETRIX, '0', 9, kAtarixDropRepeat, 33},
        {"keypad 0 in the game", ATARIX_MODE_TETRIX, 256, 9, kAtarixDropRepeat, 33},
        {"space in the game", ATARIX_MODE_TETRIX, ' ', 9, kAtarixDropRepeat, 33},
        {"space in the menu", ATARIX_MODE_MENU, ' ', 9, kAtarixKeyRepeat, 5},
        {"space in a manual crack", ATARIX_MODE_MANUAL, ' ', 9, 0.0f, 0},
        {"\".\" in the menu", ATARIX_MODE_MENU, '.', 11, kAtarixKeyRepeat, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frames(2);
        for (float& t : atarix_.repeatTimer)
            t = 0.0f;
        atarix_.mode = c.mode;
        atarix_.row = c.mode == ATARIX_MODE_MANUAL ? 0 : -1;
        atarix_.tetrix.gameState = TETRIX_GAME_OVER;
        int fires = 0;
        for (int i = 0; i < 65; ++i) {
            Frame({c.code});
            if (atarix_.repeatTimer[c.slot] == c.interval && c.interval > 0.0f)
                ++fires;
        }
        EXPECT_EQ(c.fires, fires);
        atarix_.mode = ATARIX_MODE_MENU;
        atarix_.row = -1;
    }
}

TEST_F(AtarixTest, TheTerminalSlidesByStateAndPage) {
    CShopItem* scrap = Own(kScrap);
    // Closed until the page switch opens it; then out at 1000 fade units per
    // second while the panel is in, following the panel while it is not.
    atarix_.ShowItem(hero_, scrap);
    menu_.shownItem = scrap;
    EXPECT_EQ(ATARIX_OPEN, atarix_.state);
    EXPECT_EQ(scrap, menu_.crackItem);
    EXPECT_EQ(hero_, atarix_.owner);
    EXPECT_TRUE(menu_.AtarixRunning());
    Frames(8);
    EXPECT_FLOAT_EQ(125.0f, atarix_.fade);
    EXPECT_EQ(static_cast<int>(550.0f - 125.0f * 0.7763975f + 2.0f), atarix_.originX);
    EXPECT_EQ(356, atarix_.originY);
    Frames(10);
    EXPECT_FLOAT_EQ(255.0f, atarix_.fade);
    EXPECT_EQ(354, atarix_.originX);
    menu_.panelFade = 100;
    Frame();
    EXPECT_FLOAT_EQ(100.0f, atarix_.fade);

    // Without the device the terminal never comes out.
    menu_.panelFade = 255;
    hero_->devices[DEV_ATARIX]->count = 0;
    Frames(30);
    EXPECT_EQ(ATARIX_CLOSED, atarix_.state);
    EXPECT_EQ(0.0f, atarix_.fade);
    EXPECT_FALSE(menu_.AtarixRunning());
}

// The log says the terminal closed only after it was seen: an item page
// that never showed it (no device) closes nothing.
TEST_F(AtarixTest, ClosedIsLoggedOnlyForATerminalThatShowed) {
    const std::string log = vtxtest::MakeTempDir("atarix_log") + "/game.log";
    ASSERT_EQ(StartLog(log.c_str(), 2), 1);
    CShopItem* scrap = Own(kScrap);
    for (const bool device : {false, true}) {
        hero_->devices[DEV_ATARIX]->count = device ? 1 : 0;
        menu_.page = 2;
        atarix_.ShowItem(hero_, scrap);
        menu_.shownItem = scrap;
        Frames(20);
        EXPECT_EQ(device, atarix_.fade > 0.0f);
        menu_.page = 0; // the page left
        Frames(20);
        EXPECT_EQ(ATARIX_CLOSED, atarix_.state);
    }
    StopLog();
    const std::string text = vtxtest::ReadFile(log);
    size_t closed = 0;
    for (size_t at = text.find("ATARIX closed"); at != std::string::npos;
         at = text.find("ATARIX closed", at + 1))
        ++closed;
    EXPECT_EQ(closed, 1u) << text;
}

TEST_F(AtarixTest, APanelThatIsOutAbandonsAManualCrackAndKeepsTheItem) {
    CShopItem* scrap = Own(kScrap);
    Open(scrap);
    atarix_.OnKey(1, 8);
    ASSERT_EQ(0, atarix_.row);
    menu_.panelFade = 0; // the first frame of a menu opened again on the item page
    Frame();
    EXPECT_EQ(ATARIX_CLOSED, atarix_.state);
    EXPECT_EQ(ATARIX_MODE_MENU, atarix_.mode);
    EXPECT_EQ(-1, atarix_.row);
    EXPECT_EQ(std::vector<CShopItem*>{scrap}, Inventory());
    EXPECT_EQ(scrap, menu_.shownItem);
}

TEST_F(AtarixTest, LeavingTheItemPageFailsAManualCrackAndDestroysTheItem) {
    CShopItem* keep = Own(kGun);
    CShopItem* scrap = Own(kScrap);
    Open(scrap);
    atarix_.OnKey(1, 8);
    menu_.cargoItem = scrap;
    menu_.page = 6;
    Frame();
    EXPECT_EQ(std::vector<CShopItem*>{keep}, Inventory());
    EXPECT_EQ(nullptr, menu_.shownItem);
    EXPECT_EQ(nullptr, menu_.cargoItem);
    EXPECT_EQ(nullptr, menu_.crackItem);
    EXPECT_EQ(ATARIX_FAILURE, atarix_.state);
    EXPECT_LE(atarix_.messageTimer, 0.0f); // no message: it slides away at once
    Frames(15);
    EXPECT_EQ(ATARIX_FAILURE, atarix_.state);
    Frame();
    EXPECT_EQ(ATARIX_CLOSED, atarix_.state);
    EXPECT_EQ(0, hero_->atarix);
}

TEST_F(AtarixTest, SevenWrongRowsDestroyTheItemAndTheResultShowsForTwoSeconds) {
    CShopItem* scrap = Own(kScrap);
    Open(scrap);
    atarix_.OnKey(1, 8);
    SetCode({1, 2, 3, 4});
    for (int r = 0; r < 7; ++r)
        Guess({1, 1, 1, 1});
    EXPECT_EQ(7, atarix_.row);
    Frame();
    EXPECT_TRUE(Inventory().empty());
    EXPECT_EQ(ATARIX_FAILURE, atarix_.state);
    EXPECT_FLOAT_EQ(2.0f, atarix_.messageTimer);
    EXPECT_EQ(nullptr, menu_.shownItem);
    // The text shows for 2 s on any page, then the terminal slides away.
    menu_.page = 1;
    Frames(127);
    EXPECT_EQ(ATARIX_FAILURE, atarix_.state);
    EXPECT_FLOAT_EQ(255.0f, atarix_.fade);
    Frames(2);
    EXPECT_LT(atarix_.fade, 255.0f);
    Frames(16);
    EXPECT_EQ(ATARIX_CLOSED, atarix_.state);
    EXPECT_EQ(0, hero_->atarix);
}

int s_pictureLoads = 0;

TEST_F(AtarixTest, AManualSuccessKeepsThePositionAndCounts) {
    const MenuHooks savedHooks = g_MenuHooks;
    s_pictureLoads = 0;
    g_MenuHooks.loadItemPicture = [](int) {
        ++s_pictureLoads;
        return 0;
    };
    CShopItem* first = Own(kGun);
    CShopItem* scrap = Own(kScrap);
    CShopItem* last = Own(kPlain);
    Open(scrap);
    menu_.cargoItem = scrap;
    atarix_.OnKey(1, 8);
    SetCode({9, 3, 0, 6});
    Guess({9, 0, 3, 6});
    Frame();
    EXPECT_EQ(ATARIX_OPEN, atarix_.state);
    Guess({9, 3, 0, 6});
    Frame();

    const std::vector<CShopItem*> items = Inventory();
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(first, items[0]);
    EXPECT_EQ(last, items[2]);
    CShopItem* cracked = items[1];
    EXPECT_EQ(g_ShopItemTypes->items[kGun], cracked->type);
    EXPECT_EQ(ITEM_STATE_CARGO, cracked->state);
    EXPECT_EQ(0, cracked->level);
    EXPECT_EQ(1, cracked->count);
    EXPECT_EQ(40, cracked->trial);
    EXPECT_EQ(cracked, menu_.shownItem);
    EXPECT_EQ(cracked, menu_.cargoItem);
    EXPECT_EQ(nullptr, menu_.crackItem);
    EXPECT_EQ(1, s_pictureLoads);
    EXPECT_EQ(ATARIX_SUCCESS, atarix_.state);
    EXPECT_FLOAT_EQ(2.0f, atarix_.messageTimer);
    EXPECT_EQ(1, hero_->atarix);
    g_MenuHooks = savedHooks;
}

TEST_F(AtarixTest, AutomaticCracksFollowTheChanceAndNeverCount) {
    // Counter 0: success exactly when rand() % 100 <= 10; 18: always.
    for (int counter : {0, 18}) {
        int successes = 0;
        for (unsigned seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(seed);
            hero_->atarix = counter;
            CShopItem* scrap = Own(kScrap);
            Open(scrap);
            srand(seed);
            const bool expected = counter >= 18 || rand() % 100 <= 10;
            srand(seed);
            atarix_.OnKey(0, 9);
            const std::vector<CShopItem*> items = Inventory();
            if (expected) {
                ++successes;
                ASSERT_EQ(1u, items.size());
                EXPECT_EQ(g_ShopItemTypes->items[kGun], items[0]->type);
                EXPECT_EQ(ATARIX_SUCCESS, atarix_.state);
            } else {
                EXPECT_TRUE(items.empty());
                EXPECT_EQ(ATARIX_FAILURE, atarix_.state);
            }
            EXPECT_EQ(counter, hero_->atarix);
            hero_->ClearInventory();
            atarix_.state = ATARIX_CLOSED;
            for (float& t : atarix_.repeatTimer)
                t = 0.0f;
        }
        if (counter == 18)
            EXPECT_EQ(200, successes);
        else
            EXPECT_GT(successes, 0);
    }
}

TEST_F(AtarixTest, ACrackedItemLeavesEveryWeaponSet) {
    // The item sits in set 2 while set 0 is current; after either outcome
    // set 2 no longer holds it and selecting it rebuilds from the rest.
    for (bool success : {true, false}) {
        SCOPED_TRACE(success ? "success" : "failure");
        CShopItem* gun = Own(kGun);
        CShopItem* scrap = Own(kScrap);
        hero_->weapon_sets[2]->slots.SetAt(0, gun);
        hero_->weapon_sets[2]->slots.SetAt(2, scrap);
        hero_->weapon_sets[2]->Count();
        Open(scrap);
        hero_->atarix = success ? 18 : 0;
        srand(3); // rand() % 100 is above 10 for this seed
        if (!success) {
            ASSERT_GT(rand() % 100, 10);
        }
        srand(3);
        atarix_.OnKey(0, 9);
        EXPECT_EQ(nullptr, hero_->weapon_sets[2]->slots.GetAt(2));
        EXPECT_EQ(1, hero_->weapon_sets[2]->count);
        hero_->SelectWeaponSet(2, false, true, false);
        EXPECT_EQ(2, hero_->curr_ws);
        ASSERT_NE(nullptr, hero_->weapons);
        EXPECT_EQ(1, hero_->weapons->count);
        EXPECT_EQ(ITEM_STATE_MOUNTED, gun->state);
        hero_->SelectWeaponSet(0, false, false, false);
        hero_->ClearInventory();
        hero_->ResetEquipment(true);
        hero_->devices[DEV_ATARIX]->count = 1;
        atarix_.state = ATARIX_CLOSED;
        for (float& t : atarix_.repeatTimer)
            t = 0.0f;
    }
}

TEST_F(AtarixTest, AnItemSoldOrClearedDuringACrackLeavesNothingToFail) {
    // Sold: the shop drops the menu's pointers and the crack, then deletes it.
    CShopItem* other = Own(kGold);
    CShopItem* scrap = Own(kScrap);
    Open(scrap);
    atarix_.OnKey(1, 8);
    menu_.ForgetItem(scrap);
    hero_->RemoveItemFromWeaponSets(scrap);
    hero_->items->Remove(scrap, true);
    EXPECT_EQ(nullptr, menu_.crackItem);
    EXPECT_EQ(nullptr, menu_.shownItem);
    EXPECT_EQ(-1, atarix_.row);
    EXPECT_EQ(ATARIX_MODE_MENU, atarix_.mode);
    menu_.page = 6;
    Frames(20);
    EXPECT_EQ(std::vector<CShopItem*>{other}, Inventory());
    EXPECT_EQ(ATARIX_CLOSED, atarix_.state);

    // Emptied (a profile load): the hero's hook drops them all.
    CShopItem* gold = other;
    Open(gold);
    atarix_.OnKey(1, 8);
    ASSERT_EQ(gold, menu_.crackItem);
    hero_->ClearInventory();
    EXPECT_EQ(nullptr, menu_.crackItem);
    EXPECT_EQ(nullptr, menu_.shownItem);
    EXPECT_EQ(-1, atarix_.row);
    CShopItem* fresh = Own(kScrap);
    menu_.page = 1;
    Frames(20);
    EXPECT_EQ(std::vector<CShopItem*>{fresh}, Inventory());
}

TEST_F(AtarixTest, AReCrackWhileAResultShows) {
    // A second automatic crack replaces the shown cargo item again.
    // Gold cracks into a gun or gold: the seed is one that gives gold.
    unsigned seed = 1;
    for (;; ++seed) {
        srand(seed);
        rand();
        if (rand() % 2 == 1)
            break;
    }
    CShopItem* gold = Own(kGold);
    Open(gold);
    hero_->atarix = 18;
    srand(seed);
    atarix_.OnKey(0, 9);
    ASSERT_EQ(ATARIX_SUCCESS, atarix_.state);
    CShopItem* first = menu_.shownItem;
    ASSERT_EQ(1u, Inventory().size());
    ASSERT_EQ(g_ShopItemTypes->items[kGold], first->type);
    EXPECT_EQ(nullptr, menu_.crackItem);
    for (float& t : atarix_.repeatTimer)
        t = 0.0f;
    Frame();
    srand(2);
    rand();
    const int pick = kGun + rand() % 2;
    srand(2);
    atarix_.OnKey(0, 9);
    ASSERT_EQ(1u, Inventory().size());
    EXPECT_NE(first, Inventory()[0]);
    EXPECT_EQ(g_ShopItemTypes->items[pick], Inventory()[0]->type);
    EXPECT_EQ(Inventory()[0], menu_.shownItem);
    EXPECT_EQ(18, hero_->atarix);

    // A shop stock item shown while the result shows is never replaced.
    CPZList<CShopItem> stock;
    CShopItem* offer = new CShopItem();
    offer->SetType(g_ShopItemTypes->items[kScrap]);
    offer->state = ITEM_STATE_SHOP;
    stock.Add(offer);
    menu_.shownItem = offer;
    const std::vector<CShopItem*> before = Inventory();
    for (float& t : atarix_.repeatTimer)
        t = 0.0f;
    Frame();
    ASSERT_EQ(1, atarix_.crackable);
    atarix_.OnKey(0, 9);
    EXPECT_EQ(offer, stock.head);
    EXPECT_EQ(1, stock.count);
    EXPECT_EQ(offer, menu_.shownItem);
    EXPECT_EQ(before, Inventory());
    stock.Clear(true);
    menu_.shownItem = nullptr;
}

TEST_F(AtarixTest, TheHerosOwnDeviceAndAListNamingNoType) {
    // On device 19 the automatic crack does nothing, even with a crack list;
    // the game still starts with 2.
    CShopItem* device = hero_->devices[DEV_ATARIX];
    for (bool listed : {false, true}) {
        SCOPED_TRACE(listed ? "listed" : "no list");
        if (listed) {
            device->type->atarixList = new CPZIList();
            device->type->atarixList->Add(kGun);
        }
        CShopItem* gun = Own(kGun);
        Open(device);
        EXPECT_EQ(ATARIX_OPEN, atarix_.state);
        EXPECT_EQ(device, menu_.crackItem);
        hero_->atarix = 18;
        atarix_.OnKey(0, 9);
        EXPECT_EQ(ATARIX_OPEN, atarix_.state);
        EXPECT_EQ(device, menu_.shownItem);
        EXPECT_EQ(std::vector<CShopItem*>{gun}, Inventory());
        atarix_.CrackFailed(true);
        EXPECT_EQ(ATARIX_OPEN, atarix_.state);
        EXPECT_EQ(device, hero_->devices[DEV_ATARIX]);
        atarix_.OnKey(2, 7);
        EXPECT_EQ(ATARIX_MODE_TETRIX, atarix_.mode);
        EXPECT_EQ(TETRIX_START, atarix_.tetrix.gameState);
        atarix_.mode = ATARIX_MODE_MENU;
        for (float& t : atarix_.repeatTimer)
            t = 0.0f;
        hero_->ClearInventory();
    }

    // A list entry that names no type: the item stays, no message, and only
    // a manual crack still counts.
    CShopItem* broken = Own(kBroken);
    Open(broken);
    atarix_.CrackSucceeded(false);
    atarix_.CrackSucceeded(true);
    EXPECT_EQ(std::vector<CShopItem*>{broken}, Inventory());
    EXPECT_EQ(broken, menu_.shownItem);
    EXPECT_EQ(ATARIX_OPEN, atarix_.state);
    EXPECT_EQ(19, hero_->atarix);
}

TEST_F(AtarixTest, ThePageSwitchOpensOnlyOnCrackableItems) {
    CShopItem* scrap = Own(kScrap);
    CShopItem* plain = Own(kPlain);
    CShopItem* mounted = Own(kScrap);
    mounted->state = ITEM_STATE_MOUNTED;
    const struct {
        const CShopItem* item;
        bool crackable;
    } cases[] = {{scrap, true},
                 {plain, false},
                 {mounted, false},
                 {nullptr, false},
                 {hero_->devices[DEV_ATARIX], true},
                 {hero_->devices[3], false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.crackable, CAtarix::IsCrackable(hero_, c.item));

    // Another item shown during a manual crack fails it without a message.
    Open(scrap);
    atarix_.OnKey(1, 8);
    menu_.shownItem = plain;
    atarix_.ShowItem(hero_, plain);
    EXPECT_EQ((std::vector<CShopItem*>{plain, mounted}), Inventory());
    EXPECT_EQ(-1, atarix_.row);
    EXPECT_EQ(ATARIX_FAILURE, atarix_.state);
    EXPECT_EQ(0.0f, atarix_.messageTimer);
}

TEST_F(AtarixTest, TheGameThroughTheTerminalsKeys) {
    Open(Own(kPlain));
    atarix_.owner = hero_;
    atarix_.state = ATARIX_OPEN;
    Frame();
    // "2" starts the game (its latch also turns the first piece once).
    Frame({'2'});
    ASSERT_EQ(ATARIX_MODE_TETRIX, atarix_.mode);
    ASSERT_EQ(TETRIX_FALLING, atarix_.tetrix.gameState);
    Frames(2);

    // Holding 0 drops about one row per repeat (every 0.025 s, two frames of
    // 1/64 s) instead of one per 1.4 s; without it the piece hangs.
    const int top = atarix_.tetrix.pieceY;
    Frames(20);
    EXPECT_EQ(top, atarix_.tetrix.pieceY);
    Frames(20, {'0'});
    EXPECT_EQ(top + 10, atarix_.tetrix.pieceY);
    Frames(2);

    // The game keeps the terminal out on another page.
    menu_.page = 6;
    Frames(30);
    EXPECT_EQ(ATARIX_OPEN, atarix_.state);
    EXPECT_FLOAT_EQ(255.0f, atarix_.fade);

    // "." and Enter return to the terminal's menu; then it slides away.
    for (int key : {46, 13, 254}) { // ".", Enter, the keypad's code of slot 11
        SCOPED_TRACE(key);
        Frames(20);
        atarix_.mode = ATARIX_MODE_TETRIX;
        Frame({key});
        EXPECT_EQ(ATARIX_MODE_MENU, atarix_.mode);
    }
    Frames(20);
    EXPECT_EQ(ATARIX_CLOSED, atarix_.state);
}

} // namespace
