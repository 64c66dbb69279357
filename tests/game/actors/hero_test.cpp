// The hero's equipment: construction and Init, devices and the ship
// parameters they set, the ship's value, inventory, the five weapon sets,
// rebuilding the mounted weapons, ship model changes and the new game.
#include "game/actors/hero.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "frontend/menu.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/weapon.h"
#include "game/level/level_progression.h"
#include "game/state/checkpoint.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/profile_save.h"
#include "tests/game/actors/definition_log.h"
#include "tests/game/actors/hero_service_doubles.h"
#include "tests/support/test_env.h"

namespace {

// Each test builds a small world of item types, weapon definitions and ship models in the engine's
// global tables, gives a hero devices and items through the fixture's helpers, then calls one part
// of the equipment code and compares the hero's fields. Items are owned by the hero's inventory,
// while weapon sets hold pointers to them. ResetEquipment or NewGame has to run before a set is
// filled, because a new hero has no sets. The tests derived from HeroInitTest also load real
// pictures, so they change the working directory. The constants are positions in the type table
// and depend on the order in which SetUp adds the types.
constexpr int kGunA = 21, kGunB = 22, kMissile = 23, kDaisy = 24;

// Item types D0..D20 (price 100 x (device + 1) x (level + 1)), three weapons
// and DAISYCUTTER; weapon definitions GUN_A, GUN_B (same sound) and none for
// the missile; ship models built per test.
class HeroTest : public ::testing::Test {
protected:
    // Runs before each test and rebuilds the tables from nothing, so a test may rename a type or
    // add models without touching the next one. The menu has to be set for the service doubles to
    // count anything, and the record is cleared last so that counts start at zero.
    void SetUp() override {
        g_ShopItemTypes = new CPZArray<CShopItemType>();
        // The devices go in first, so device d sits at index d of the table and the weapons start
        // at kHeroDevices. Tests compare items[d] with device d and rely on this.
        for (int d = 0; d < kHeroDevices; ++d)
            AddType(("D" + std::to_string(d)).c_str(), -1, 100 * (d + 1));
        AddType("GUN_A", 0, 1000);
        AddType("GUN_B", 1, 2000);
        AddType("MISSILE", 9, 3000);
        AddType("DAISYCUTTER", 0, 500);

        g_WeaponDefs = new CPZArray<CWeaponDef>();
        // The two guns share sound 4 but differ in delay, 0.2 against a fastest stream of 0.1,
        // which is what the fire sound test needs. MISSILE gets no definition, so an item of that
        // type can be owned and put in a set but makes no weapon.
        AddWeapon("GUN_A", {0.2f}, 4);
        AddWeapon("GUN_B", {0.3f, 0.1f}, 4);
        g_HeroModels = new CPZArray<CHeroModel>();
        g_Difficulty = 1;
        g_Menu = &menu_;
        g_CheckPoint = &checkpoint_;
        herotest::HeroServices().Reset();
    }
    void TearDown() override {
        // The menu and the checkpoint are members of the fixture, so the globals must let go of
        // them before the fixture is destroyed. The numbers reset below are globals too and would
        // otherwise carry over into the next test.
        g_Menu = nullptr;
        g_CheckPoint = nullptr;
        FreeHeroModels();
        FreeAllWeaponDefs();
        FreeShopItemTypes();
        g_Difficulty = 0;
        g_GameLoop = 0;
        g_DebugFlags.finishCount = 0;
    }

    // The price grows linearly with the level, so expected values can be worked out by hand: D6
    // has a step of 700 and costs 700 x 5 = 3500 at level 4. The table takes the new type, and
    // FreeShopItemTypes disposes of it in TearDown.
    static void AddType(const char* name, int model, int priceStep) {
        CShopItemType* t = new CShopItemType();
        t->name = new CPZString(name);
        t->modelIndex = model;
        for (int l = 0; l < kShopItemLevels; ++l)
            t->price[l] = priceStep * (l + 1);
        g_ShopItemTypes->Add(t);
    }

    // Makes one stream for each delay and gives every entry of shot_delay the same value, so the
    // weapon's level does not change its rate of fire. CompleteLevels comes after the streams and
    // sounds are filled in, and only then does the definition join the table.
    static void AddWeapon(const char* name, std::initializer_list<float> delays, int sound) {
        CWeaponDef* def = new CWeaponDef();
        snprintf(def->name, sizeof def->name, "%s", name);
        def->streams = new CPZArray<CFireDef>();
        for (float d : delays) {
            CFireDef* fd = new CFireDef();
            for (float& v : fd->shot_delay)
                v = d;
            def->streams->Add(fd);
        }
        for (int& s : def->sound_fire)
            s = sound;
        def->CompleteLevels();
        g_WeaponDefs->Add(def);
    }

    struct SlotSpec {
        int kind, x, y;
    };
    // A model with the given slots; devices[i] levels allowed (-1: no entry).
    static CHeroModel* AddModel(const char* name, std::initializer_list<SlotSpec> slots,
                                std::vector<int> devices) {
        // The slot angle is derived from the kind, so a test can tell which slot a weapon took its
        // aim from: kind 2 gives 0.5 x 2 = 1.0. The model goes into the global table and is freed
        // there, so the returned pointer is only borrowed.
        CHeroModel* m = new CHeroModel();
        m->name = new CPZString(name);
        for (const SlotSpec& s : slots) {
            CHeroModelSlot* slot = new CHeroModelSlot();
            slot->kind = s.kind;
            slot->offset_small[0] = s.x;
            slot->offset_small[1] = s.y;
            slot->angle = 0.5f * s.kind;
            m->slots.Add(slot);
        }
        // An entry counts levels, it is not the highest level: 3 allows levels 0 to 2, and 0
        // allows none. A list shorter than kHeroDevices leaves the last devices without an entry,
        // which the model change test uses for D20.
        m->device_state = new CPZIList();
        for (int d : devices)
            m->device_state->Add(d);
        g_HeroModels->Add(m);
        return m;
    }

    // Gives every device the same number of levels. Tests then change single entries, or shorten
    // the list, to describe a model with restrictions.
    static std::vector<int> AllDevices(int levels) {
        return std::vector<int>(kHeroDevices, levels);
    }

    // Devices made as Init makes them, without the effect pictures.
    static void GiveDevices(CHero& hero) {
        // Lets a test have devices without running Init, which needs picture files. It must come
        // before ResetEquipment or SetDevice if these are to have an effect, since setting a
        // device that is missing does nothing.
        for (int d = 0; d < kHeroDevices; ++d) {
            hero.devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
            hero.devices[d]->state = ITEM_STATE_DEVICE;
        }
    }

    // An inventory item of the type at index.
    static CShopItem* Own(CHero& hero, int typeIndex, int level = 0) {
        // AddItem appends to the inventory, so the new item is the tail. It ignores an index
        // outside the type table, in which case the tail would be an older item or the list might
        // not exist, so callers pass valid indices only.
        hero.AddItem(typeIndex);
        CShopItem* item = hero.items->tail;
        item->level = level;
        return item;
    }

    // Writes the slot directly and then recounts the set, because the count is stored and does not
    // follow a bare SetAt. The item's state is left alone: it becomes mounted only when a set is
    // selected or a test says so. The set must already exist.
    static void Put(CHero& hero, int set, int slot, CShopItem* item) {
        hero.weapon_sets[set]->slots.SetAt(slot, item);
        hero.weapon_sets[set]->Count();
    }

    // These two outlive the test body, so a hero made inside a test is destroyed while the menu
    // and checkpoint globals still point to live objects.
    CMenu menu_;
    CCheckPoint checkpoint_;
};

// The first hero is made before any text is loaded and takes the built-in name. The second takes
// the loaded one, cut to 15 characters: the 20 letters A to T end at O.
TEST_F(HeroTest, ConstructionDefaultsAndPilotName) {
    CHero plain;
    EXPECT_STREQ("Unkown Hero", plain.name);
    EXPECT_EQ(2000, plain.max_hull);
    EXPECT_EQ(2000.0f, plain.hull);
    EXPECT_EQ(1000, plain.max_heat);
    EXPECT_EQ(20, plain.cooling);
    EXPECT_EQ(250, plain.ram_power);
    EXPECT_EQ(400, plain.max_speed);
    EXPECT_FLOAT_EQ(0.1f, plain.remcon_interval);
    EXPECT_EQ(1.0f, plain.sell_factor);
    EXPECT_EQ(-1, plain.old_ship_model);
    EXPECT_EQ(-1, plain.old_devices[20]);
    EXPECT_EQ(-1, plain.jetpack_gun);
    EXPECT_EQ(10, plain.flame_step);

    const std::string dir = vtxtest::MakeTempDir("herotext");
    vtxtest::WriteFile(dir + "/text.txt",
                       "language = EN\nt.HERO_DEFAULT_NAME = ABCDEFGHIJKLMNOPQRST\n");
    ASSERT_EQ(0, LoadExternalStrings((dir + "/text.txt").c_str()));
    CHero named;
    EXPECT_STREQ("ABCDEFGHIJKLMNO", named.name);
    FreeExternalStrings();
    vtxtest::RemoveTree(dir);
}

// Init reads the project's own hero pictures from the data directory.
class HeroInitTest : public HeroTest {
protected:
    // The start directory is recorded before a test moves away from it. The base set-up runs
    // first, so the item types that Init looks up by name are there.
    void SetUp() override {
        HeroTest::SetUp();
        ASSERT_NE(nullptr, getcwd(cwd_, sizeof cwd_));
    }
    void TearDown() override {
        // The working directory belongs to the whole process, so it must be restored even when a
        // test stopped early at an ASSERT. A failure is reported but does not keep the base tables
        // from being freed.
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        HeroTest::TearDown();
    }
    char cwd_[1024];
    // As a member it is in force from before SetUp until after TearDown, so every picture a hero
    // loads in the test body gets a texture name without a GL context.
    herotest::FakeGlNames gl_;
};

// Init finds its pictures relative to the working directory, hence the change to the source tree
// first. The maul check compares sheet pointers: the sprites are separate but share one sheet, so
// the sheet must not be freed once per sprite.
TEST_F(HeroInitTest, InitLoadsEffectsAndDevices) {
    ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
    deftest::GameLog log;
    CHero hero;
    ASSERT_EQ(0, hero.Init()) << log.Text();
    for (int d = 0; d < kHeroDevices; ++d) {
        ASSERT_NE(nullptr, hero.devices[d]) << d;
        EXPECT_EQ(ITEM_STATE_DEVICE, hero.devices[d]->state);
        EXPECT_EQ(g_ShopItemTypes->items[d], hero.devices[d]->type);
    }
    ASSERT_NE(nullptr, hero.nano_fx);
    EXPECT_EQ(6, hero.nano_fx->sheet->frameCount);
    EXPECT_EQ(50, hero.nano_fx->sheet->frameW);
    EXPECT_EQ(0, hero.shield_fx->state);
    EXPECT_EQ(1, hero.shield_fx->sheet->blendMode);
    EXPECT_FLOAT_EQ(1.5f, hero.shield_fx->scaleX);
    EXPECT_EQ(8, hero.propeller->sheet->frameCount);
    EXPECT_EQ(hero.maul[0]->sheet, hero.maul[2]->sheet);
    EXPECT_EQ(3, hero.jetpack_fire->sheet->frameCount);
    EXPECT_NE(nullptr, hero.wing_lines);
    EXPECT_NE(nullptr, hero.jetpack_flare);
    EXPECT_EQ(1, hero.jetpack_sprite->frameCount);
}

// Shows the order inside Init. With no pictures it fails before making any device, so device 0 is
// still null. With the pictures present and only D7 unknown, it fails at that device and leaves
// the earlier ones, such as D6, in place. Both heroes are then destroyed half built.
TEST_F(HeroInitTest, InitFailsOnAMissingPictureOrDeviceType) {
    {
        const std::string empty = vtxtest::MakeTempDir("nohero");
        ASSERT_EQ(0, chdir(empty.c_str()));
        CHero hero;
        EXPECT_EQ(PZ_FAIL, hero.Init());
        EXPECT_EQ(nullptr, hero.devices[0]);
        ASSERT_EQ(0, chdir(cwd_));
        vtxtest::RemoveTree(empty);
    }
    ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
    // AddType allocated the name, so the old one is deleted before it is replaced. The lookup by
    // the name D7 then finds nothing, while the number of types stays the same.
    delete g_ShopItemTypes->items[7]->name;
    g_ShopItemTypes->items[7]->name = new CPZString("D7X");
    deftest::GameLog log;
    CHero hero;
    EXPECT_EQ(PZ_FAIL, hero.Init());
    EXPECT_TRUE(log.Has("! Unable to add device [item = D7] !")) << log.Text();
    EXPECT_NE(nullptr, hero.devices[6]);
}

// Each row raises one device on a fresh hero and lists every parameter, so a device that changes a
// value it should leave alone also fails. Engine and wing values come from the model: level 4
// gives a speed of 300 + 4 x 40 = 460, and wing level 1 gives 1200 + 300 = 1500.
TEST_F(HeroTest, DevicesSetTheShipParameters) {
    CHeroModel* model = AddModel("Hornet", {}, AllDevices(5));
    model->engine_factor[0] = 300;
    model->engine_factor[1] = 40;
    model->wing_factor[0] = 1200;
    model->wing_factor[1] = 300;
    struct Case {
        int device, level, maxLevel, difficulty;
        int maxHull, maxHeat, cooling, maxSpeed, accel;
        int nanoRate;
        float nanoLimit, remcon, fireAngle;
    };
    // Base levels are all 0: hull 2000, heat 1500, cooling 150, speed 300, accel 1200.
    const Case cases[] = {
        {1, 2, 5, 1, 3000, 1500, 150, 300, 1200, 0, 0.0f, 0.2f, 0.0f},
        {1, 2, 5, 0, 6000, 1500, 150, 300, 1200, 0, 0.0f, 0.2f, 0.0f},
        {2, 3, 5, 1, 2000, 4500, 1350, 300, 1200, 0, 0.0f, 0.2f, 0.0f},
        {3, 4, 5, 1, 2000, 1500, 150, 460, 1200, 0, 0.0f, 0.2f, 0.0f},
        {4, 1, 5, 1, 2000, 1500, 150, 300, 1500, 0, 0.0f, 0.2f, 0.0f},
        {6, 2, 5, 1, 2000, 1500, 150, 300, 1200, 75, 1.0f, 0.2f, 0.0f},
        {6, 0, 5, 1, 2000, 1500, 150, 300, 1200, 25, 0.3f, 0.2f, 0.0f},
        {6, 2, 0, 1, 2000, 1500, 150, 300, 1200, 0, 0.0f, 0.2f, 0.0f},
        {6, -1, 5, 1, 2000, 1500, 150, 300, 1200, 0, 0.0f, 0.2f, 0.0f},
        {13, 3, 5, 1, 2000, 1500, 150, 300, 1200, 0, 0.0f, 0.095f, 0.0f},
        {12, 2, 5, 1, 2000, 1500, 150, 300, 1200, 0, 0.0f, 0.2f, 0.75f},
        {12, 4, 5, 1, 2000, 1500, 150, 300, 1200, 0, 0.0f, 0.2f, 2.2f},
        {12, 5, 5, 1, 2000, 1500, 150, 300, 1200, 0, 0.0f, 0.2f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "D" << c.device << " level " << c.level);
        // The difficulty has to be set before the devices are, since it enters into the hull: the
        // same D1 at level 2 gives 3000 on difficulty 1 and 6000 on 0.
        g_Difficulty = c.difficulty;
        CHero hero;
        GiveDevices(hero);
        hero.model = model;
        hero.ResetEquipment(false);
        // Gives every row the same interval of 0.2 to start from, where the constructor's value is
        // 0.1. The row for device 13 then lowers it to 0.095.
        hero.SetDevice(DEV_REMCON, 0, 5);
        hero.SetDevice(c.device, c.level, c.maxLevel);
        // A level of -1 takes the device away: its count drops to 0 and its level reads as 0. A
        // maximum of 0 is different, as the device stays held at its level but brings no nano
        // rate.
        EXPECT_EQ(c.level >= 0 ? 1 : 0, hero.devices[c.device]->count);
        EXPECT_EQ(c.level >= 0 ? c.level : 0, hero.GetDeviceLevel(c.device));
        EXPECT_EQ(c.maxHull, hero.max_hull);
        EXPECT_EQ(c.maxHeat, hero.max_heat);
        EXPECT_EQ(c.cooling, hero.cooling);
        EXPECT_EQ(c.maxSpeed, hero.max_speed);
        // The follow speed is a fraction of the ship's speed with the decimals cut off: 300 gives
        // 133 and 460 gives 204.
        EXPECT_EQ(static_cast<int>(c.maxSpeed * 0.44444445f), g_HeroFollowSpeed);
        EXPECT_EQ(g_HeroFollowSpeed, g_VerticalFollowSpeed);
        EXPECT_EQ(c.accel, hero.acceleration);
        EXPECT_EQ(c.nanoRate, hero.nano_rate);
        EXPECT_FLOAT_EQ(c.nanoLimit, hero.nano_limit);
        EXPECT_FLOAT_EQ(c.remcon, hero.remcon_interval);
        EXPECT_FLOAT_EQ(c.fireAngle, hero.fire_angle);
        EXPECT_EQ(2000.0f, hero.hull) << "the hull itself is not touched";
    }
    // A hero whose devices were never made has to survive the calls: the level reads as 0, setting
    // does nothing, and CheckDevices reports the failure.
    CHero hero;
    EXPECT_EQ(0, hero.GetDeviceLevel(3)) << "a missing device";
    hero.SetDevice(3, 2, 5); // nothing to set
    EXPECT_EQ(PZ_FAIL, hero.CheckDevices());
}

// Every device is first raised to level 3, so the reset has something to undo for each one.
// Afterwards D0 to D4 and D20 are held at level 0 and the rest are not held. The level alone does
// not tell the two groups apart, the count does.
TEST_F(HeroTest, ResetEquipmentHoldsOnlyTheBaseDevices) {
    CHero hero;
    GiveDevices(hero);
    hero.model = AddModel("Hornet", {}, AllDevices(5));
    hero.score = 1234;
    hero.medals[3] = 2;
    hero.curr_ws = 4;
    g_DebugFlags.finishCount = 2;
    for (int d = 0; d < kHeroDevices; ++d)
        hero.SetDevice(d, 3, 5);
    // The argument decides whether the score survives. With true it stays 1234 and the game loop
    // stays 0; the later call with false clears the score and takes the loop from finishCount,
    // here 2.
    hero.ResetEquipment(true);
    EXPECT_EQ(1234, hero.score);
    EXPECT_EQ(0, g_GameLoop);
    for (int d = 0; d < kHeroDevices; ++d) {
        const bool base = d <= 4 || d == 20;
        EXPECT_EQ(base ? 1 : 0, hero.devices[d]->count) << d;
        EXPECT_EQ(0, hero.devices[d]->level) << d;
        EXPECT_EQ(-1, hero.old_devices[d]);
    }
    EXPECT_EQ(0, hero.nano_rate);
    EXPECT_EQ(0.0f, hero.nano_limit);
    EXPECT_EQ(0, hero.medals[3]);
    EXPECT_EQ(0, hero.curr_ws);
    for (CWeaponSet* set : hero.weapon_sets)
        EXPECT_NE(nullptr, set);
    hero.ResetEquipment(false);
    EXPECT_EQ(0, hero.score);
    EXPECT_EQ(2, g_GameLoop);
}

// The value is the price of the ship plus that of each held device at its level. In numbers: 2000
// + 3400 + 600 + 3500 = 9500, and with a sell factor of 0.5 it is 2000 + 3750 = 5750, as the ship
// keeps its full price.
TEST_F(HeroTest, ShipValueFollowsHeldDevicesAndTheModel) {
    CHeroModel* own = AddModel("Hornet", {}, AllDevices(5));
    own->ship_item = g_ShopItemTypes->items[kGunB]; // price 2000 at level 0
    CHero hero;
    GiveDevices(hero);
    hero.model = own;
    hero.ResetEquipment(false);
    hero.SetDevice(1, 2, 5); // D1 at level 2: 200 x 3
    hero.SetDevice(6, 4, 5); // D6 at level 4: 700 x 5
    // Base devices D0, D2, D3, D4, D20 at level 0 plus the two above.
    const int base = 100 + 300 + 400 + 500 + 2100;
    EXPECT_EQ(2000 + base + 600 + 3500, hero.GetShipValue());
    hero.sell_factor = 0.5f;
    EXPECT_EQ(2000 + (base + 600 + 3500) / 2, hero.GetShipValue()) << "only devices are factored";
    hero.sell_factor = 1.0f;

    // Another model allowing D6 only to level 3 (priced at 2), without D1.
    std::vector<int> devices = AllDevices(5);
    devices[1] = 0;
    devices[6] = 3;
    CHeroModel* other = AddModel("Wasp", {}, devices);
    // Levels are cut to what the other model allows before they are priced, so D6 counts 2100
    // instead of 3500 and D1 drops out: 3400 + 2100 = 5500. The current ship's 2000 is not part of
    // this sum.
    EXPECT_EQ(base + 700 * 3, hero.GetShipValueForModel(other));
    // Out-of-range levels (from a save file) are priced at the type's last level.
    hero.devices[6]->level = 40;
    EXPECT_EQ(2000 + base + 600 + 3500, hero.GetShipValue());
    EXPECT_EQ(0, hero.GetShipValueForModel(nullptr));
}

// Indices outside the type table, above or below, add nothing, so only one item exists after three
// calls. Clearing also drops the menu's pointer to the shown item, which would otherwise dangle,
// and resets the bonus list and index. Weapon sets and weapons were never made here, and clearing
// must cope with that.
TEST_F(HeroTest, InventoryItemsAndClearing) {
    CHero hero;
    hero.AddItem(kGunA);
    hero.AddItem(99);
    hero.AddItem(-1);
    ASSERT_NE(nullptr, hero.items);
    ASSERT_EQ(1, hero.items->count);
    EXPECT_EQ(ITEM_STATE_CARGO, hero.items->head->state);
    menu_.shownItem = hero.items->head;
    g_BonusLevels = new CPZIList();
    g_BonusIndex = 2;
    hero.ClearInventory();
    EXPECT_EQ(0, hero.items->count);
    EXPECT_EQ(nullptr, menu_.shownItem);
    EXPECT_EQ(nullptr, g_BonusLevels);
    EXPECT_EQ(-1, g_BonusIndex);
    EXPECT_EQ(nullptr, hero.weapon_sets[0]);
    EXPECT_EQ(nullptr, hero.weapons);
}

// The rows fix both the result and whether the set is recounted. The result is slot 2 when the
// item was in the set before the call and -1 when it was not, even if it then took the other's
// place. With no other item given, the call removes the item.
TEST_F(HeroTest, ReplaceWeaponInSetSwapsMovesAndRemoves) {
    CHero hero;
    hero.ResetEquipment(false);
    CShopItem* a = Own(hero, kGunA);
    CShopItem* b = Own(hero, kGunB);
    CShopItem* c = Own(hero, kMissile);
    struct Case {
        const char* what;
        std::vector<CShopItem*> before;
        CShopItem* item;
        CShopItem* other;
        std::vector<CShopItem*> after;
        int result;
        int count; // -5: the set was not recounted
    };
    const Case cases[] = {
        {"remove", {a, nullptr, b}, b, nullptr, {a, nullptr, nullptr}, 2, 1},
        {"into other's place", {a, nullptr, b}, c, b, {a, nullptr, c}, -1, -5},
        {"swap, item first", {a, nullptr, b}, a, b, {b, nullptr, a}, 2, -5},
        {"swap, item last", {b, nullptr, a}, a, b, {a, nullptr, b}, 2, 2},
        {"neither", {a, nullptr, nullptr}, b, c, {a, nullptr, nullptr}, -1, -5},
        {"remove absent", {a, nullptr, nullptr}, b, nullptr, {a, nullptr, nullptr}, -1, -5},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CWeaponSet* set = hero.weapon_sets[0];
        // Every row starts from an empty slot array, so nothing from the previous row can remain.
        // The pointer and the count are cleared together, since a count without storage would make
        // SetAt write through null.
        free(set->slots.items);
        set->slots.items = nullptr;
        set->slots.count = 0;
        for (size_t i = 0; i < t.before.size(); ++i)
            set->slots.SetAt(static_cast<int>(i), t.before[i]);
        // No real count is negative, so a -5 that is still there after the call proves that the
        // set was not recounted.
        set->count = -5;
        EXPECT_EQ(t.result, hero.ReplaceWeaponInSet(t.item, t.other));
        for (size_t i = 0; i < t.after.size(); ++i)
            EXPECT_EQ(t.after[i], set->slots.GetAt(static_cast<int>(i))) << i;
        EXPECT_EQ(t.count, set->count);
    }
}

TEST_F(HeroTest, SelectAndCopyWeaponSets) {
    CHero hero;
    GiveDevices(hero);
    hero.model = AddModel("Hornet", {{0, 60, 20}, {2, 50, 30}, {4, 30, 35}}, AllDevices(5));
    hero.ResetEquipment(false);
    CShopItem* a = Own(hero, kGunA);
    CShopItem* b = Own(hero, kGunB);
    Put(hero, 1, 0, a);
    Put(hero, 1, 1, b);

    // A refused selection leaves the current set as it was. Here the third argument demands items
    // and set 3 has none; the next call asks for set 5, one past the last of the five sets.
    hero.SelectWeaponSet(3, false, true, false); // empty set 3 with items required
    EXPECT_EQ(0, hero.curr_ws);
    hero.SelectWeaponSet(5, true, false, false);
    EXPECT_EQ(0, hero.curr_ws);
    hero.SelectWeaponSet(1, false, true, false);
    EXPECT_EQ(1, hero.curr_ws);
    EXPECT_EQ(ITEM_STATE_MOUNTED, a->state);
    ASSERT_EQ(2, hero.weapons->count);
    // Selecting an empty set is allowed when items are not demanded. The weapons of the set being
    // left are dropped and its items go back to cargo, since mounted means being in the current
    // set.
    hero.SelectWeaponSet(3, false, false, false); // empty allowed: no weapons
    EXPECT_EQ(3, hero.curr_ws);
    EXPECT_EQ(0, hero.weapons->count);
    EXPECT_EQ(ITEM_STATE_CARGO, a->state);

    // Copying a set onto itself or from an index of -1 is ignored and does not change the
    // selection. A valid copy also selects the target and rebuilds the weapons from it.
    hero.CopyWeaponSet(1, 1);
    EXPECT_EQ(3, hero.curr_ws);
    hero.CopyWeaponSet(-1, 2);
    EXPECT_EQ(3, hero.curr_ws);
    hero.CopyWeaponSet(1, 2);
    EXPECT_EQ(2, hero.curr_ws);
    EXPECT_EQ(a, hero.weapon_sets[2]->slots.GetAt(0));
    EXPECT_EQ(b, hero.weapon_sets[2]->slots.GetAt(1));
    EXPECT_EQ(2, hero.weapon_sets[2]->count);
    EXPECT_EQ(2, hero.weapons->count);
    EXPECT_EQ(hero.model->slots.items[1], hero.GetItemSlot(b));
    EXPECT_EQ(nullptr, hero.GetItemSlot(nullptr));

    // A copied set holds the same item pointers, not new items, so the removal has to reach every
    // set. The counts are renewed as well: set 2 goes from 2 to 1.
    hero.RemoveItemFromWeaponSets(a);
    EXPECT_EQ(nullptr, hero.weapon_sets[1]->slots.GetAt(0));
    EXPECT_EQ(nullptr, hero.weapon_sets[2]->slots.GetAt(0));
    EXPECT_EQ(1, hero.weapon_sets[2]->count);
    EXPECT_EQ(nullptr, hero.GetItemSlot(a));
}

// Five items lie in the set but only three become weapons: the missile has no definition and is
// logged, and slot 6 lies beyond the model's four slots. The weapons list is packed, so the item
// from slot 3 ends up at index 2.
TEST_F(HeroTest, RebuildMountsWeaponsAndSharesFireSounds) {
    CHero hero;
    GiveDevices(hero);
    hero.model =
        AddModel("Hornet", {{0, 60, 20}, {2, 50, 30}, {4, 30, 35}, {5, 10, 40}}, AllDevices(5));
    hero.ResetEquipment(false);
    CShopItem* a1 = Own(hero, kGunA, 2);
    CShopItem* a2 = Own(hero, kGunA);
    CShopItem* missile = Own(hero, kMissile);
    CShopItem* bomb = Own(hero, kGunB);
    CShopItem* beyond = Own(hero, kGunB);
    Put(hero, 0, 0, a1);
    Put(hero, 0, 1, a2);
    Put(hero, 0, 2, missile);
    Put(hero, 0, 3, bomb);
    Put(hero, 0, 6, beyond); // no slot 6 on this model
    deftest::GameLog log;
    EXPECT_EQ(3, hero.ReBuildWeaponsByWeaponSet());
    EXPECT_TRUE(
        log.Has("- CHero::ReBuildWeaponsByWeaponSet: Unable to init weapon by [item =  MISSILE]."))
        << log.Text();
    ASSERT_EQ(3, hero.weapons->count);
    const CWeapon* w0 = hero.weapons->items[0];
    EXPECT_EQ(60, w0->offset_x);
    EXPECT_EQ(20, w0->offset_y);
    EXPECT_EQ(0, w0->slot_kind);
    EXPECT_EQ(2, w0->level);
    EXPECT_EQ(a1, w0->item);
    EXPECT_FLOAT_EQ(0.0f, w0->aim_angle);
    // The aim comes from the slot, not from the item: both weapons are of the same type, but this
    // one sits in the kind 2 slot, whose angle is 1.0.
    EXPECT_FLOAT_EQ(1.0f, hero.weapons->items[1]->aim_angle);
    EXPECT_EQ(hero.weapons->items[2], hero.bomb_weapon);
    EXPECT_EQ(5, hero.bomb_weapon->slot_kind);
    // All three share sound 4: the first plays it; the bomb's 0.1 s stream
    // is faster than the recorded 0.2 s, so it plays too.
    EXPECT_EQ(0, hero.weapons->items[0]->silent);
    // Its delay of 0.2 equals the one already recorded for the sound and is not faster, so it
    // stays silent.
    EXPECT_EQ(1, hero.weapons->items[1]->silent);
    EXPECT_EQ(0, hero.weapons->items[2]->silent);

    // There is no set 7, and the rebuild reports this with -1 instead of reading past the sets.
    hero.curr_ws = 7;
    EXPECT_EQ(-1, hero.ReBuildWeaponsByWeaponSet());
}

TEST_F(HeroTest, ModelChangeRemapsSlotsAndClampsDevices) {
    CHeroModel* big =
        AddModel("Big", {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}, {4, 4, 4}, {3, 5, 5}}, AllDevices(5));
    std::vector<int> smallDevices = AllDevices(5);
    smallDevices[5] = 0;     // no shield
    smallDevices[6] = 3;     // nano up to level 2
    smallDevices.resize(20); // no entry for D20
    CHeroModel* small = AddModel("Small", {{3, 9, 9}, {2, 8, 8}, {4, 7, 7}}, smallDevices);
    CHero hero;
    GiveDevices(hero);
    // The sets have to exist before items are put in them, and the reset makes them even though no
    // model is chosen yet.
    hero.ResetEquipment(false);
    hero.SetShipModel(big);
    hero.SetDevice(1, 3, 5);
    hero.SetDevice(5, 2, 5);
    hero.SetDevice(6, 4, 5);
    hero.SetDevice(7, 1, 5);
    CShopItem* f0 = Own(hero, kGunA);
    CShopItem* f1 = Own(hero, kGunA);
    CShopItem* f2 = Own(hero, kGunB);
    CShopItem* m = Own(hero, kMissile);
    CShopItem* rear = Own(hero, kGunB);
    // Put does not change the state, so the items are marked as mounted by hand. Otherwise the
    // later checks for cargo would hold without the model change having done anything.
    for (CShopItem* it : {f0, f1, f2, m, rear})
        it->state = ITEM_STATE_MOUNTED;
    Put(hero, 0, 0, f0);
    Put(hero, 0, 1, f1);
    Put(hero, 0, 2, f2);
    Put(hero, 0, 3, m);
    Put(hero, 0, 4, rear);
    // The same item now sits in two sets. Each set is remapped on its own, so it can lose its
    // place in set 0 and keep one in set 2; its state follows the current set and becomes cargo.
    Put(hero, 2, 1, f1);
    hero.heat = 300.0f;

    hero.SetShipModel(small);
    EXPECT_EQ(small, hero.model);
    EXPECT_EQ(0.0f, hero.heat);
    // In slot order: f0 finds no kind-0 slot and takes the free front slot
    // (kind 2); f1 and f2 find none left. The missile and the rear weapon
    // keep their kinds.
    CWeaponSet* set = hero.weapon_sets[0];
    EXPECT_EQ(rear, set->slots.GetAt(0));
    EXPECT_EQ(f0, set->slots.GetAt(1));
    EXPECT_EQ(m, set->slots.GetAt(2));
    EXPECT_EQ(3, set->count);
    EXPECT_EQ(ITEM_STATE_MOUNTED, f0->state);
    EXPECT_EQ(ITEM_STATE_CARGO, f1->state);
    EXPECT_EQ(ITEM_STATE_CARGO, f2->state);
    // Set 2's front item from a kind-1 slot finds the kind-2 slot free there.
    EXPECT_EQ(f1, hero.weapon_sets[2]->slots.GetAt(1));
    // The missile has no weapon definition: two weapons.
    ASSERT_EQ(2, hero.weapons->count);
    EXPECT_EQ(9, hero.weapons->items[0]->offset_x);
    EXPECT_EQ(8, hero.weapons->items[1]->offset_x);

    EXPECT_EQ(0, hero.devices[1]->level) << "base devices restart at level 0";
    EXPECT_EQ(1, hero.devices[1]->count);
    EXPECT_EQ(0, hero.devices[5]->count) << "no shield on this model";
    EXPECT_EQ(-1, hero.devices[5]->level);
    // D6 had level 4, and the small model allows 3 levels, so it is cut to 2. D7 at level 1 is
    // within its limit and keeps its level. D20 is a base device, yet without an entry in the
    // model it is taken away.
    EXPECT_EQ(2, hero.devices[6]->level);
    EXPECT_EQ(1, hero.devices[7]->level);
    EXPECT_EQ(-1, hero.devices[20]->level);
    EXPECT_EQ(0, hero.devices[20]->count);

    // Back to the big model: a missile never moves to a front slot.
    hero.SetShipModel(big);
    // Every item returns to a slot of the kind it came from, wherever that lies in the list: the
    // missile from index 2 to 3, the rear weapon from 0 to 4. f0 stays with kind 2 and does not go
    // back to its first slot, since the earlier place is not remembered.
    EXPECT_EQ(m, hero.weapon_sets[0]->slots.GetAt(3));
    EXPECT_EQ(f0, hero.weapon_sets[0]->slots.GetAt(2));
    EXPECT_EQ(nullptr, hero.weapon_sets[0]->slots.GetAt(0));
    EXPECT_EQ(rear, hero.weapon_sets[0]->slots.GetAt(4));
    // A null model is refused and the ship stays as it is.
    hero.SetShipModel(nullptr);
    EXPECT_EQ(big, hero.model);
}

// The cash in the rows fits 100000 - 20000 x difficulty, so 2 gives 60000 and 5 gives 0. Beyond
// that the product would turn the cash negative and, for INT_MAX, overflow an int, so the amount
// must be held at 0 without computing it first.
TEST_F(HeroTest, NewGameGivesTheStartingEquipment) {
    AddModel("First", {{0, 1, 1}, {3, 2, 2}, {2, 3, 3}}, AllDevices(5));
    AddModel("Second", {{2, 1, 1}}, AllDevices(5));
    struct Case {
        int difficulty;
        int cash;
    };
    // Past 5 the cash stays 0, for any difficulty an int holds.
    const Case cases[] = {{0, 100000}, {2, 60000}, {5, 0}, {9, 0}, {1000, 0}, {INT_MAX, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difficulty);
        g_Difficulty = c.difficulty;
        CHero hero;
        GiveDevices(hero);
        // Every field gets a value other than zero first, so a reset that is left out shows up.
        // The face is the exception: it is cleared only when NewGame is called with true and
        // otherwise stays 7.
        hero.face = 7;
        hero.totals[2] = 4;
        hero.atarix = 3;
        hero.score = 99;
        g_BonusOffers[4] = 1;
        Own(hero, kGunB);
        herotest::HeroServices().Reset();
        checkpoint_.checkX[0] = 5000;
        checkpoint_.levelValues[0][3] = 7;
        hero.NewGame(c.difficulty == 0);
        EXPECT_EQ(c.cash, hero.cash);
        EXPECT_EQ(c.difficulty == 0 ? 0 : 7, hero.face);
        EXPECT_EQ(0, hero.totals[2]);
        EXPECT_EQ(0, hero.atarix);
        EXPECT_EQ(0, hero.score);
        EXPECT_EQ(0, g_BonusOffers[4]);
        EXPECT_EQ(g_HeroModels->items[0], hero.model);
        // The gun owned before is gone, and the one item left is the starting weapon. It lies in
        // slot 2, the slot of kind 2, not in the first slot, which is of kind 0.
        ASSERT_EQ(1, hero.items->count);
        CShopItem* daisy = hero.items->head;
        EXPECT_EQ(g_ShopItemTypes->items[kDaisy], daisy->type);
        EXPECT_EQ(ITEM_STATE_MOUNTED, daisy->state);
        EXPECT_EQ(daisy, hero.weapon_sets[0]->slots.GetAt(2));
        EXPECT_EQ(1, hero.weapon_sets[0]->count);
        EXPECT_EQ(0, hero.weapons->count) << "weapons are not rebuilt";
        EXPECT_EQ(0, checkpoint_.checkX[0]) << "the checkpoint record is reset";
        EXPECT_EQ(0, checkpoint_.levelValues[0][3]);
        EXPECT_EQ(1, hero.devices[20]->count);
    }

    CHero noBase;
    GiveDevices(noBase);
    // The pointer is cleared after the delete because the hero frees its devices when it is
    // destroyed.
    delete noBase.devices[0];
    noBase.devices[0] = nullptr;
    // The shut-down double throws, so the call leaves NewGame at that point. Reaching the next
    // line means that no shut-down was asked for.
    try {
        noBase.NewGame(true);
        ADD_FAILURE() << "a new game without device D0 must end the program";
    } catch (const herotest::ShutDownRequest& r) {
        EXPECT_EQ(789, r.code);
    }
}

// Runs the calls in the order of a real game, with the model file and pictures from the source
// tree, and checks little beyond the return codes. Each model change is followed by a new build of
// the ship bitmaps, so those of the previous model have to be replaced.
TEST_F(HeroInitTest, WholeLifeOfAHero) {
    ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
    ASSERT_EQ(0, LoadHeroModels(HERO_MODEL_FILE));
    CHero* hero = new CHero();
    ASSERT_EQ(0, hero->Init());
    hero->NewGame(true);
    ASSERT_EQ(0, hero->BuildShipBitmaps());
    Own(*hero, kGunA, 3);
    Put(*hero, 0, 0, hero->items->tail);
    hero->SelectWeaponSet(0, true, false, true);
    hero->CopyWeaponSet(0, 1);
    hero->SetShipModel(g_HeroModels->GetAt(g_HeroModels->count - 1));
    ASSERT_EQ(0, hero->BuildShipBitmaps());
    hero->SetShipModel(g_HeroModels->GetAt(0));
    ASSERT_EQ(0, hero->BuildShipBitmaps());
    hero->ResetEquipment(true);
    hero->NewGame(false);
    // The hero must go before TearDown, which frees the item types and models that its items and
    // model pointer refer to.
    delete hero;
}

} // namespace
