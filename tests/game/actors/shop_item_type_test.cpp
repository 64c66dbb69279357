// Item file: every key with its defaults and limits, device sections, the
// end-of-file checks, description wrapping at 230 pixels, model resolution,
// and every load message with its line in "game.log".
#include "game/actors/shop_item_type.h"

#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "game/actors/hero_model.h"
#include "game/actors/weapon.h"
#include "game/level/hud.h"
#include "game/state/game_fonts.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/test_env.h"

using deftest::FileError;
using deftest::Fixture;
using deftest::GameLog;
using deftest::LineError;

namespace {

// A font whose every glyph, blank included, is 10 pixels wide.
class FixedFont {
public:
    // The global font slot gets a plain pointer to the member below, so the object has to outlive
    // each wrap that measures text with the small font. The same width for each glyph turns a
    // pixel limit into a character count.
    FixedFont() {
        font.firstChar = 0;
        font.defaultWidth = 10;
        font.spaceWidth = 10;
        for (auto& g : font.glyphs) {
            g[0] = 0;
            g[1] = 0;
            g[2] = 10;
            g[3] = 10;
        }
        g_Fonts[kFontSmall] = &font;
    }
    // Clears the slot, as the pointer in it would otherwise outlive the font it points to.
    ~FixedFont() { g_Fonts[kFontSmall] = nullptr; }

    CPZBitmapFont font;
};

// Copies the wrapped lines into strings that compare by value. A type without descLines gives an
// empty vector and a line with null text gives an empty string, so a missing description and a
// single blank line stay distinct.
std::vector<std::string> Lines(const CShopItemType* t) {
    std::vector<std::string> out;
    for (int i = 0; t->descLines && i < t->descLines->count; ++i)
        out.push_back(t->descLines->items[i]->text ? t->descLines->items[i]->text : "");
    return out;
}

// Copies the first n values into a vector, so that one comparison covers and prints the whole
// list. n must not exceed the length of the array.
std::vector<int> Ints(const int* values, int n) {
    return std::vector<int>(values, values + n);
}

// A null text becomes "(none)", so a missing name shows up as a readable mismatch instead of a
// null access.
const char* Text(const CExternalText* t) {
    return t && t->text ? t->text : "(none)";
}

// Provides the texts and the font but loads no item file; each test loads its own. ItemErrors and
// ItemModels build on the same start.
class ItemFiles : public ::testing::Test {
protected:
    // Types left by an earlier test go first, because LookUpsAndReloading expects to start without
    // a table. The texts are loaded before the items, since the item keys name their texts by
    // string name.
    void SetUp() override {
        FreeShopItemTypes();
        ASSERT_EQ(LoadExternalStrings(Fixture("items/text_items.txt").c_str()), 0);
    }
    // Undoes the loading in reverse: the types refer to texts of the bundle, so they are freed
    // before it.
    void TearDown() override {
        FreeShopItemTypes();
        FreeExternalStrings();
    }

    // Turns the -1 of an unknown name into null, which keeps -1 from being used as an index and
    // lets a test check the pointer with ASSERT_NE.
    static CShopItemType* Type(const char* name) {
        int index = FindShopItemTypeIndex(name);
        return index < 0 ? nullptr : g_ShopItemTypes->items[index];
    }

    // Being a member, the font is installed before SetUp runs and removed after TearDown, so it is
    // in place whenever a test loads a file that wraps descriptions.
    FixedFont font;
};

TEST_F(ItemFiles, KeysOfAWeaponType) {
    GameLog log;
    ASSERT_EQ(LoadShopItemTypes(Fixture("items/items.txt").c_str()), 0) << log.Text();
    ASSERT_EQ(g_ShopItemTypes->count, 11);
    // The index of MEDAL_0 in the table. It is 1 here because DAISYCUTTER takes index 0.
    EXPECT_EQ(g_MedalTypeIndex, 1);
    EXPECT_TRUE(log.Has("- Loaded 11 shop items from file '" + Fixture("items/items.txt") + "'"));

    const CShopItemType* gun = Type("gun");
    ASSERT_NE(gun, nullptr);
    EXPECT_STREQ(Text(gun->longName), "Vulcan gun");
    EXPECT_STREQ(Text(gun->shortName), "Vulcan");
    EXPECT_EQ(gun->max_level, 3);
    // Three levels fill three frames. The unused frames stay at -1, whereas the unused prices
    // below stay at 0.
    EXPECT_EQ(Ints(gun->iconFrames, 10), (std::vector<int>{4, 5, 6, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(gun->iconSheet, 2);
    EXPECT_EQ(Ints(gun->price, 4), (std::vector<int>{100, 250, 400, 0}));
    // The number in the key picks the row: params.0 fills params[0], with ratings from 0 to 7.
    EXPECT_EQ(Ints(gun->params[0], 3), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ints(gun->params[3], 3), (std::vector<int>{7, 7, 0})); // params.N up to max_level
    // Both fields come from the one key shop_level, which takes two values: the first goes to
    // shopLoop, the second to shopLevel.
    EXPECT_EQ(gun->shopLoop, 2);
    EXPECT_EQ(gun->shopLevel, 5);
    EXPECT_EQ(gun->trial, 40);
    EXPECT_EQ(gun->essential, -1);
    EXPECT_EQ(gun->rotary_type, 1);
    EXPECT_EQ(gun->type, ITEM_KIND_FRONT_REAR);
    EXPECT_EQ(gun->ammo_type, 1);
    ASSERT_NE(gun->modelName, nullptr);
    EXPECT_STREQ(gun->modelName->text, "VULCAN");
    EXPECT_EQ(gun->modelIndex, -1); // until the models are resolved
    EXPECT_EQ(Ints(gun->bigVersions, 4), (std::vector<int>{7, 8, 0, 0}));
    EXPECT_STREQ(gun->bigName, "gun_big");
    EXPECT_EQ(gun->presentIndex, FindShopItemTypeIndex("BONUS_AMMO")); // named before its section
    // The name is not kept once it has become an index. A name that matches no item fails the load
    // at the end of the file, as err_present_unknown shows.
    EXPECT_EQ(gun->presentName, nullptr);
    EXPECT_EQ(gun->desc, nullptr); // kept only as wrapped lines
    EXPECT_EQ(Lines(gun), (std::vector<std::string>{"Fires fast", "and hot"}));
    ASSERT_NE(gun->atarixList, nullptr);
    EXPECT_EQ(Ints(gun->atarixList->data, gun->atarixList->count),
              (std::vector<int>{1, FindShopItemTypeIndex("GUN")}));
    EXPECT_EQ(gun->bonus_offer, -1);
    EXPECT_EQ(log.ErrorLines(), 0) << log.Text();
}

TEST_F(ItemFiles, KindsDevicesNamesAndLevelLists) {
    ASSERT_EQ(LoadShopItemTypes(Fixture("items/items.txt").c_str()), 0);
    struct Case {
        const char* name;
        // The model column is the state before ResolveShopItemModels, so it is -1 even for weapons
        // and ships. A device takes its number from its name instead: D7 gives 7, while DX has no
        // number and D123 has too many digits, so both remain without a kind.
        int kind, model, ammo;
        // In these rows it is the kind's name in lower case, and it is empty for a device and for
        // a type without a kind.
        const char* bigName;
        const char* shortName;
        const char* longName;
    } cases[] = {
        {"DAISYCUTTER", ITEM_KIND_FRONT_ONLY, -1, 1, "front_only", "Vulcan", "Vulcan"},
        {"MEDAL_0", ITEM_KIND_OTHER, -1, 0, "other", "Medal", "Medal"},
        {"MEDAL_1", ITEM_KIND_NONE, -1, 1, "", "Medal", "Medal"},
        {"D7", ITEM_KIND_DEVICE, 7, 1, "", "Shield", "Shield"},
        {"DX", ITEM_KIND_NONE, -1, 1, "", "Shield", "Shield"},
        {"D123", ITEM_KIND_NONE, -1, 1, "", "Shield", "Shield"},
        {"BOMB", ITEM_KIND_BOMB, -1, 4, "bomb", "Vulcan", "Vulcan"},
        {"MISSILE", ITEM_KIND_MISSILE, -1, 5, "missile", "Vulcan", "Vulcan"},
        {"SHIP", ITEM_KIND_SHIP, -1, 0, "ship", "Falcon", "Falcon"},
        {"BONUS_AMMO", ITEM_KIND_BOUNTY, -1, 0, "bounty", "Gold", "Gold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CShopItemType* t = Type(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->type, c.kind);
        EXPECT_EQ(t->modelIndex, c.model);
        EXPECT_EQ(t->ammo_type, c.ammo);
        EXPECT_STREQ(t->bigName, c.bigName);
        EXPECT_STREQ(Text(t->shortName), c.shortName);
        EXPECT_STREQ(Text(t->longName), c.longName);
    }

    // max_level 0: icon_frames and price accept any list and store only the sheet.
    const CShopItemType* d7 = Type("D7");
    EXPECT_EQ(d7->max_level, 0);
    EXPECT_EQ(d7->iconSheet, 1);
    EXPECT_EQ(Ints(d7->iconFrames, 3), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(d7->price[0], 0);
    // max_level 10: params.10 is accepted but has no table entry; a price
    // list of the wrong length is ignored; icon sheet 3 counts as sheet 0.
    const CShopItemType* bomb = Type("BOMB");
    EXPECT_EQ(bomb->max_level, 10);
    // A negative offer is stored as it stands and does not fail the load.
    EXPECT_EQ(bomb->bonus_offer, -3);
    EXPECT_EQ(bomb->price[0], 0);
    EXPECT_EQ(bomb->iconSheet, 0);
    EXPECT_EQ(Ints(bomb->iconFrames, 10), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // Row 9 is the last one. Its zeros show that the values of params.10 did not end up there
    // instead.
    EXPECT_EQ(Ints(bomb->params[9], 3), (std::vector<int>{0, 0, 0}));
    // big_versions takes max_level values, two for a single level.
    EXPECT_EQ(Ints(Type("MISSILE")->bigVersions, 6), (std::vector<int>{11, 12, 0, 0, 0, 0}));
    // Defaults.
    const CShopItemType* medal = Type("MEDAL_1");
    EXPECT_EQ(medal->max_level, 5);
    EXPECT_EQ(medal->presentIndex, -1);
    EXPECT_EQ(medal->descLines, nullptr);
    EXPECT_EQ(medal->atarixList, nullptr);
    EXPECT_EQ(medal->iconSheet, 0);
}

TEST_F(ItemFiles, LookUpsAndReloading) {
    EXPECT_EQ(FindShopItemTypeIndex("GUN"), -1); // no table
    ASSERT_EQ(LoadShopItemTypes(Fixture("items/items.txt").c_str()), 0);
    // Lower case finds DAISYCUTTER, so the look-up ignores case.
    EXPECT_EQ(FindShopItemTypeIndex("daisycutter"), 0);
    // The last of the 11 types, which are numbered from 0 in file order.
    EXPECT_EQ(FindShopItemTypeIndex("BONUS_AMMO"), 10);
    EXPECT_EQ(FindShopItemTypeIndex("NONE_SUCH"), -1);
    EXPECT_EQ(FindShopItemTypeIndex(nullptr), -1);
    // A second load replaces the table (old types deleted, no leak).
    ASSERT_EQ(LoadShopItemTypes(Fixture("items/desc_kept.txt").c_str()), 0);
    EXPECT_EQ(g_ShopItemTypes->count, 2);
    // The medal index belongs to the table and is set anew by each load; in this file MEDAL_0
    // happens to be at index 1 as well.
    EXPECT_EQ(g_MedalTypeIndex, 1);
    EXPECT_EQ(FindShopItemTypeIndex("GUN"), -1);
}

// The same missing text fails the load in err_desc. Here the type already has a description, so
// the miss is only logged, the load returns 0 and the first text is the one that gets wrapped.
TEST_F(ItemFiles, AMissingDescriptionKeepsTheFirstOne) {
    GameLog log;
    ASSERT_EQ(LoadShopItemTypes(Fixture("items/desc_kept.txt").c_str()), 0);
    EXPECT_TRUE(log.Has("! Undefined bundle string 'NO_TEXT' !"));
    EXPECT_EQ(Lines(Type("A")), (std::vector<std::string>{"alpha beta", "gamma"}));
}

// Prices and trial counts are held to the amounts, frames, picture numbers,
// flags and kinds to the span limit, each with its line.
TEST_F(ItemFiles, NumbersAreHeldToTheirRanges) {
    GameLog log;
    const int span = kIniSpanLimit, amount = kIniAmountLimit;
    // Fetched through the global each time, because each load replaces the table and a stored
    // pointer would refer to a deleted type.
    auto item = [] { return g_ShopItemTypes->items[0]; };
    // The braces mark the place of the tested number. The price and icon_frames rows set max_level
    // first, as these lists take one value for each level: with max_level = 2 the tested price is
    // the second value and is read back from price[1].
    const std::vector<deftest::HeldKey> rows = {
        {"trial = {}", "trial", -amount, amount, [&] { return item()->trial; }},
        {"essential = {}", "essential", -span, span, [&] { return item()->essential; }},
        {"rotary_type = {}", "rotary_type", -span, span, [&] { return item()->rotary_type; }},
        {"ammo_type = {}", "ammo_type", -span, span, [&] { return item()->ammo_type; }},
        {"max_level = 2\nprice = 5, {}", "price", -amount, amount,
         [&] { return item()->price[1]; }},
        {"max_level = 1\nicon_frames = {}", "icon_frames", -span, span,
         [&] { return item()->iconFrames[0]; }},
        {"shop_level = {}, 1", "shop_level", -span, span, [&] { return item()->shopLoop; }},
        {"big_versions = 0, {}", "big_versions", -span, span,
         [&] { return item()->bigVersions[1]; }},
    };
    // The two leading lines are the least that loads: without MEDAL_0 the end-of-file check fails
    // (err_no_medal), and without a name so does the item (err_no_name).
    deftest::ExpectKeysHeldToTheirRanges(
        log, "LoadShopItemTypes", "[item = MEDAL_0]\nname_long = MEDAL_NAME\n", rows,
        [](const std::string& path) { return LoadShopItemTypes(path.c_str()); }, FreeShopItemTypes);
}

// A rating below 0 is held to 0 (one above 7 fails the load); a bonus offer
// below 0 is none, held only past the span limit.
TEST_F(ItemFiles, RatingsAndBonusOffersBelowTheirRange) {
    const std::string dir = vtxtest::MakeTempDir("items_low");
    // The offers -5 and -2000000 lie on either side of the span limit: the first is stored
    // unchanged without a message, the second becomes -1048576 and is logged.
    const struct {
        const char* line;
        int stored;
        const char* held; // the log line, or null for none
    } cases[] = {
        {"params.0 = -1, 7, 0", 0, "Key params = -1 is out of range (0 - 7), 0 is used at line 3"},
        {"bonus_offer = -5", -5, nullptr},
        {"bonus_offer = -2000000", -kIniSpanLimit,
         "Key bonus_offer = -2000000 is out of range (-1048576 - 9), -1048576 is used at line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GameLog log;
        const std::string path = dir + "/items.txt";
        vtxtest::WriteFile(path, std::string("[item = MEDAL_0]\nname_long = MEDAL_NAME\n") +
                                     c.line + "\n");
        ASSERT_EQ(LoadShopItemTypes(path.c_str()), 0) << log.Text();
        const CShopItemType* t = g_ShopItemTypes->items[0];
        // Only the params row starts with 'p', so the first letter tells which field the key was
        // stored in.
        EXPECT_EQ(c.line[0] == 'p' ? t->params[0][0] : t->bonus_offer, c.stored);
        // Checked both ways: a held value has to be logged, and a value in range must not leave a
        // range message.
        EXPECT_EQ(log.Has("is out of range"), c.held != nullptr) << log.Text();
        if (c.held) {
            EXPECT_TRUE(log.Has(c.held)) << log.Text();
        }
    }
    vtxtest::RemoveTree(dir);
}

TEST_F(ItemFiles, BrokenLinesFailTheLoadAtTheirLine) {
    GameLog log;
    // shop_level needs two values, so the line with the single 1 is the broken one; the message
    // gives the count found and then the count needed.
    deftest::ExpectBrokenLinesFailTheLoad(
        log, "LoadShopItemTypes", "[item = MEDAL_0]\nname_long = MEDAL_NAME\n", "shop_level = 1",
        "Wrong param count in key 'shop_level' (1 <> 2)",
        [](const std::string& path) { return LoadShopItemTypes(path.c_str()); }, FreeShopItemTypes);
}

struct ErrorCase {
    // The fixture's name under items/ without its extension. It also becomes the test name through
    // FileCaseName, so it has to be unique and made of letters, digits and underscores.
    const char* file;
    const char* message;
    int line; // 0: an end-of-file check; -1: the text bundle's own message
};

// Runs each ErrorCase on a fresh ItemFiles start, with the texts loaded and no types, so the
// failure comes from the fixture file alone.
class ItemErrors : public ItemFiles, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ItemErrors, StopTheLoadWithTheirMessage) {
    const ErrorCase& c = GetParam();
    GameLog log;
    EXPECT_EQ(LoadShopItemTypes(Fixture(std::string("items/") + c.file + ".txt").c_str()), PZ_FAIL);
    // The line number picks the form of the message: above 0 it is a loader message with its line,
    // 0 a loader message for the whole file, and -1 the bundle's text between exclamation marks.
    // For err_desc this gives "! Undefined bundle string 'NO_TEXT' !".
    std::string expected = c.line > 0    ? LineError("LoadShopItemTypes", c.message, c.line)
                           : c.line == 0 ? FileError("LoadShopItemTypes", c.message)
                                         : "! " + std::string(c.message) + " !";
    EXPECT_TRUE(log.Has(expected)) << expected << "\n" << log.Text();
    // Exactly one line, because the load stops at its first error and reports it once.
    EXPECT_EQ(log.ErrorLines(), 1);
    // The summary line belongs to a completed load, so a failed one must not write it.
    EXPECT_FALSE(log.Has("Loaded "));
    // The types read before the failure stay.
    ASSERT_NE(g_ShopItemTypes, nullptr);
    EXPECT_GE(g_ShopItemTypes->count, 1);
}

// GoogleTest finds this function by argument-dependent look-up and uses it to print the parameter;
// without it the struct would be shown as raw bytes. It has to stay in the namespace of ErrorCase.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.file;
}

// Test names after the fixture file, without its extension.
std::string FileCaseName(const ::testing::TestParamInfo<ErrorCase>& info) {
    std::string name = info.param.file;
    // Without a dot, find returns npos and substr keeps the whole name, so "err_desc" stays
    // "err_desc".
    return name.substr(0, name.find('.'));
}

// Messages are compared letter by letter, spelling included, so a changed wording in the loader
// has to be changed here too. In the count messages the first number is what the line holds and
// the second what the key takes: (3 <> 2) means three values for a key of two.
INSTANTIATE_TEST_SUITE_P(
    Files, ItemErrors,
    ::testing::Values(
        ErrorCase{"err_atarix_later", "Unabel to set atarix_item = LATER for [ITEM = A]", 3},
        ErrorCase{"err_name_long", "Undefined bundle string 'NO_TEXT'", -1},
        ErrorCase{"err_name_short", "Undefined bundle string 'NO_TEXT'", -1},
        ErrorCase{"err_params_level", "Wrong level number in key params.4", 5},
        ErrorCase{"err_params_value", "Wrong param level <> [0 - 7]", 3},
        ErrorCase{"err_max_level", "Key max_level = 11 is out of range (0 - 10) for [item = A]", 3},
        ErrorCase{"err_bonus_offer", "Key bonus_offer = 10 is out of range (0 - 10) for [item = A]",
                  4},
        ErrorCase{"err_present_twice", "Parametr 'present' already defined for [item = A]", 4},
        ErrorCase{"err_type_twice", "Key type already defined for [ITEM = A]", 4},
        ErrorCase{"err_type_device", "Key type already defined for [ITEM = D7]", 3},
        ErrorCase{"err_type_unknown", "Unknown type (laser) for [ITEM = A]", 3},
        ErrorCase{"err_desc", "Undefined bundle string 'NO_TEXT'", -1},
        ErrorCase{"err_model_kind", "Wrong item type for key model = VULCAN", 4},
        ErrorCase{"err_model_no_kind", "Wrong item type for key model = VULCAN", 3},
        ErrorCase{"err_model_twice", "Parameter model already defined", 5},
        ErrorCase{"err_no_name", "Undefined name for item A", 0},
        ErrorCase{"err_present_unknown", "Unable to set 'present = NOPE' for [item = A]", 0},
        ErrorCase{"err_no_medal", "Undefined [item = MEDAL_0]", 0},
        // Value lists of the wrong count fail as the trigger reader's do.
        ErrorCase{"err_price_count", "Wrong param count in key 'price' (2 <> 3)", 4},
        ErrorCase{"err_icon_frames_count", "Wrong param count in key 'icon_frames' (4 <> 3)", 4},
        ErrorCase{"err_params_count", "Wrong param count in key 'params' (2 <> 3)", 4},
        ErrorCase{"err_shop_level_count", "Wrong param count in key 'shop_level' (3 <> 2)", 3}),
    FileCaseName);

TEST_F(ItemFiles, TheGamesItemFile) {
    const std::string data = std::string(VTX_SOURCE_DIR) + "/data/";
    // The game's items name texts of the game's own bundle, not of the fixture bundle that SetUp
    // loaded.
    ASSERT_EQ(LoadExternalStrings((data + "defs/text_en.txt").c_str()), 0);
    GameLog log;
    ASSERT_EQ(LoadShopItemTypes((data + "defs/item.txt").c_str()), 0) << log.Text();
    EXPECT_EQ(log.ErrorLines(), 0) << log.Text();
    // The 24 medals follow MEDAL_0 in medal order.
    ASSERT_GE(g_MedalTypeIndex, 0);
    // The medals have to be consecutive, since medal m is reached as g_MedalTypeIndex + m. A type
    // inserted between them would shift the later ones.
    for (int m = 0; m < 24; ++m) {
        const CShopItemType* medal = g_ShopItemTypes->GetAt(g_MedalTypeIndex + m);
        ASSERT_NE(medal, nullptr) << m;
        EXPECT_EQ(std::string(medal->name->text), "MEDAL_" + std::to_string(m));
    }
    // Every device D0..D20 exists, and the new game's weapon.
    for (int d = 0; d <= 20; ++d) {
        const CShopItemType* device = Type(("D" + std::to_string(d)).c_str());
        ASSERT_NE(device, nullptr) << d;
        EXPECT_EQ(device->type, ITEM_KIND_DEVICE);
        EXPECT_EQ(device->modelIndex, d);
        EXPECT_GE(device->max_level, 1);
    }
    const CShopItemType* daisy = Type("DAISYCUTTER");
    ASSERT_NE(daisy, nullptr);
    EXPECT_EQ(daisy->type, ITEM_KIND_FRONT_REAR);
    EXPECT_FALSE(Lines(daisy).empty());
    EXPECT_EQ(Type("MISSILES")->presentIndex, FindShopItemTypeIndex("LASER_TRIAL"));
    for (int i = 0; i < g_ShopItemTypes->count; ++i)
        EXPECT_NE(g_ShopItemTypes->items[i]->longName, nullptr) << i;
}

TEST(ItemDescriptions, WrapAtHashWordsAndAt230Pixels) {
    FixedFont font; // 10 pixels a character: 23 characters fit
    // "one two three four five" is 23 characters or 230 pixels and still fits; adding " six" would
    // make 270, so the line breaks before it. The 30-character word is wider than a line: it is
    // not split but moved to a line of its own, which leaves an empty line before it.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
        // Counts only the breaks forced by the width. "alpha beta # gamma" gives two lines but 0
        // breaks, as a word of hashes ends a line without being counted.
        int breaks;
    } cases[] = {
        {"alpha beta # gamma", {"alpha beta", "gamma"}, 0},
        {"alpha beta ### gamma", {"alpha beta", "gamma"}, 0},
        {"one two three four five six seven", {"one two three four five", "six seven"}, 1},
        {"abcdefghijklmnopqrstuvwxyz0123 next", {"", "abcdefghijklmnopqrstuvwxyz0123", "next"}, 2},
        {"  spaced\tout\nwords  ", {"spaced out words"}, 0},
        {"# lead", {"", "lead"}, 0},
        {"", {""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CShopItemType t;
        t.desc = new CPZString(c.text);
        EXPECT_EQ(t.WrapDescription(), c.breaks);
        EXPECT_EQ(Lines(&t), c.lines);
        // Wrapping uses up the text, which is why a loaded type such as GUN has lines but a null
        // desc.
        EXPECT_EQ(t.desc, nullptr);
        EXPECT_EQ(t.WrapDescription(), 0); // nothing left to wrap; the lines stay
        EXPECT_EQ(Lines(&t), c.lines);
    }
}

// Adds small model and weapon tables to the loaded items. The names that items.txt asks for,
// FALCON and VULCAN, come last in their tables, so the expected indexes 1 and 2 cannot be mistaken
// for the unresolved -1 or for a first entry.
class ItemModels : public ItemFiles {
protected:
    void SetUp() override {
        ItemFiles::SetUp();
        ASSERT_EQ(LoadShopItemTypes(Fixture("items/items.txt").c_str()), 0);
        g_HeroModels = new CPZArray<CHeroModel>();
        for (const char* n : {"HAWK", "FALCON"}) {
            CHeroModel* m = new CHeroModel();
            m->name = new CPZString(n);
            g_HeroModels->Add(m);
        }
        g_WeaponDefs = new CPZArray<CWeaponDef>();
        for (const char* n : {"LASER", "MACHINE", "VULCAN"}) {
            CWeaponDef* d = new CWeaponDef();
            // The name is a fixed array inside the definition, so snprintf limits the copy to its
            // size and ends it with a zero.
            snprintf(d->name, sizeof d->name, "%s", n);
            g_WeaponDefs->Add(d);
        }
    }
    void TearDown() override {
        FreeHeroModels();
        // Null when SetUp stopped at its load assertion, before the tables were made; TearDown
        // runs in that case too.
        if (g_WeaponDefs) {
            g_WeaponDefs->DeleteAll();
            delete g_WeaponDefs;
            g_WeaponDefs = nullptr;
        }
        ItemFiles::TearDown();
    }
};

TEST_F(ItemModels, ShipsAndWeaponsResolveByName) {
    ASSERT_EQ(ResolveShopItemModels(), 0);
    EXPECT_EQ(Type("GUN")->modelIndex, 2);
    EXPECT_EQ(Type("DAISYCUTTER")->modelIndex, 2);
    EXPECT_EQ(Type("SHIP")->modelIndex, 1);
    // A ship is linked both ways: the type stores the model's index and the model points back to
    // the type. HAWK has no item in this file, so its pointer stays null.
    EXPECT_EQ(g_HeroModels->items[1]->ship_item, Type("SHIP"));
    EXPECT_EQ(g_HeroModels->items[0]->ship_item, nullptr);
    EXPECT_EQ(Type("D7")->modelIndex, 7); // types without a model name keep theirs
}

TEST_F(ItemModels, UnknownModelNamesFail) {
    // Without the ship model: the types before the ship are resolved, the
    // ones after it are not.
    g_HeroModels->items[1]->name->Set("OTHER");
    {
        GameLog log;
        EXPECT_EQ(ResolveShopItemModels(), PZ_FAIL);
        EXPECT_TRUE(log.Has("! Undefined [model = FALCON] for ship model in [item = SHIP] !"))
            << log.Text();
        // GUN comes before SHIP in the table, so its index from this failed run remains.
        EXPECT_EQ(Type("GUN")->modelIndex, 2);
        EXPECT_EQ(Type("SHIP")->modelIndex, -1);
    }
    // Without the weapon: the first weapon type fails.
    snprintf(g_WeaponDefs->items[2]->name, sizeof g_WeaponDefs->items[2]->name, "%s", "GONE");
    {
        // A new log for the second run, so that the count of error lines below leaves out the ship
        // message.
        GameLog log;
        EXPECT_EQ(ResolveShopItemModels(), PZ_FAIL);
        EXPECT_TRUE(
            log.Has("! Undefined [weapon = VULCAN] for weapon model in [item = DAISYCUTTER] !"))
            << log.Text();
        // The run starts again from index 0, where DAISYCUTTER fails at once. GUN wants the same
        // weapon and the ship model is still renamed, but neither is reached, so there is one
        // message.
        EXPECT_EQ(log.ErrorLines(), 1);
    }
}

// Uses ItemFiles instead of ItemModels, because it loads the game's own ship models and would
// otherwise start with the two made by hand.
TEST_F(ItemFiles, TheGamesItemsResolveToTheSampleShipsAndWeapons) {
    const std::string data = std::string(VTX_SOURCE_DIR) + "/data/";
    ASSERT_EQ(LoadExternalStrings((data + "defs/text_en.txt").c_str()), 0);
    ASSERT_EQ(LoadShopItemTypes((data + "defs/item.txt").c_str()), 0);
    ASSERT_EQ(LoadHeroModels((data + "defs/hero_model.txt").c_str()), 0);
    g_WeaponDefs = new CPZArray<CWeaponDef>();
    // Only the names matter for resolving. The order sets the indexes: TAIL_GUN is third and so
    // gets 2.
    for (const char* n : {"DAISYCUTTER", "LASER", "TAIL_GUN", "MISSILES", "BOMBS"}) {
        CWeaponDef* d = new CWeaponDef();
        snprintf(d->name, sizeof d->name, "%s", n);
        g_WeaponDefs->Add(d);
    }
    GameLog log;
    EXPECT_EQ(ResolveShopItemModels(), 0) << log.Text();
    for (const char* ship : {"SHIP_HAWK", "SHIP_FALCON"}) {
        const CShopItemType* t = Type(ship);
        ASSERT_NE(t, nullptr) << ship;
        // Confirms that the index has a model before the next line uses it to read the table
        // directly.
        ASSERT_NE(g_HeroModels->GetAt(t->modelIndex), nullptr) << ship;
        EXPECT_EQ(g_HeroModels->items[t->modelIndex]->ship_item, t) << ship;
    }
    EXPECT_EQ(Type("TAIL_GUN")->modelIndex, 2);
    // The TearDown of ItemFiles frees only types and texts, so the test removes the models and
    // weapons itself.
    FreeHeroModels();
    g_WeaponDefs->DeleteAll();
    delete g_WeaponDefs;
    g_WeaponDefs = nullptr;
}

} // namespace
