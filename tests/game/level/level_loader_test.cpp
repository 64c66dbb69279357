// The level file loader over small fixture levels: every message with its
// line, the settings keys, layers and fields, the end-of-file checks, the
// statistics lines, the save-slot summaries read afresh from the saves
// directory, and what a failed or missing load leaves.
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/level_factors.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/behavior.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"
#include "game/actors/path.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/actors/weapon.h"
#include "game/level/game_defs.h"
#include "game/level/level_hooks.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "platform/platform_init.h"
#include "platform/tfp_gl.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/level_service_doubles.h"
#include "tests/support/tile_service_doubles.h"

namespace {

// Loads level files with LoadLevel and checks its return value, the log and the globals it fills.
// Most tests build their level from the fixture good.txt with lines put before, inside or after
// it; lines put before are read first, so a later key in good.txt can replace them. SetUp loads
// the texts, hero models and shop items, which a level refers to but does not own, and points the
// saves directory at an empty one. A load that can open its file frees the previous level itself,
// so tests load again and again, and the globals show the latest load. The log keeps growing
// within a test, so many checks look just at the part added since a mark.
int g_editorAttaches = 0;
// The hook lambdas capture nothing and so count in namespace-scope variables. The test that uses
// them sets both to zero first.
int g_editorDetaches = 0;

using deftest::FileError;
using deftest::LineError;

// Texture names without a GL context: the pictures load, nothing is drawn.
void FakeTextureNames(GLsizei n, GLuint* names) {
    // Static, so the names go on rising from call to call and no two textures share one. It starts
    // at 1 because 0 is not the name of a texture in GL.
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// The path is relative and works while the working directory is the source tree. The loader
// repeats it in its messages, so the same string serves for the expected text.
std::string Level(const std::string& name) {
    return "tests/fixtures/level/" + name;
}

class LevelLoaderTest : public ::testing::Test {
protected:
    // The working directory is set before anything is read by a relative path, and the saves
    // directory before any load, since each load reads the slot summaries from it.
    void SetUp() override {
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
        // The slot summaries every load reads come from a saves directory of the test's own.
        saves_ = vtxtest::MakeTempDir("levelsaves");
        snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves_.c_str());
        vtxtest::LevelServices().Reset();
        // Each load draws the loading picture first.
        savedFlow_ = g_LevelFlowServices;
        // The installed services were copied just above; this one entry is replaced so that the
        // pictures are counted, and TearDown puts the copy back.
        g_LevelFlowServices.drawPicture = vtxtest::RecordLoadingPicture;
        g_LoadingPicture = &loadingPicture_;
        vtxtest::TileServices().Reset();
        // Both enter into the factors. At 0 and 0 the hit points are taken at 75% and the hits at
        // 100%, which the expected numbers in the tests below rely on.
        g_Difficulty = g_GameLoop = 0;
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
    }
    // The order follows the pointers: the level holds texts from the bundle and menu items hold
    // shop item types, so the level and the menu data go before the tables they point into.
    void TearDown() override {
        FreeLevel();
        FreeLevelMenuData();
        FreeShopItemTypes();
        FreeHeroModels();
        FreeExternalStrings();
        g_Difficulty = g_GameLoop = 0;
        glGenTextures = nullptr;
        g_SavesDir[0] = '\0';
        vtxtest::RemoveTree(saves_);
        g_LoadingPicture = nullptr;
        g_LevelFlowServices = savedFlow_;
    }

    std::string saves_;
    deftest::GameLog log_;
    // g_LoadingPicture points at this member, so TearDown clears that pointer before the fixture
    // object goes away.
    CPZTexture loadingPicture_;
    LevelFlowServices savedFlow_{};
};

// Every fixture holds one fault, and the load has to stop there with one message.
TEST_F(LevelLoaderTest, EachMessageFailsTheLoadWithItsTextAndLine) {
    struct Case {
        const char* fixture;
        std::string message;
        int line; // 0: a file error
    };
    // A line number means the fault is found while that line is read; 0 means it is found after
    // the reading, by the end-of-file checks or the link. The texts are compared character for
    // character with what the loader logs.
    const Case cases[] = {
        {"err_hero_model.txt", "Unable to set hero_model = NO_SUCH_SHIP", 2},
        {"err_ambient_range.txt", "ambient_sound.3 number out of range [0 - 2]", 2},
        {"err_location_range.txt", "location_text.3 out of range [0 - 2]", 2},
        {"err_location_twice.txt", "location_text.1 already defined", 3},
        {"err_location_bundle.txt",
         "Undefined bundle string 'NO_SUCH_TEXT' for key location_text.0", 2},
        {"err_shop_text_bundle.txt", "Undefined bundle string 'NO_SUCH_TEXT' for key shop_text.2",
         2},
        {"err_shop_text_range.txt", "shop_text.5 out of range [0 - 4]", 2},
        {"err_trigger_key_number.txt", "Wrong trigger_key number.", 3},
        {"err_trigger_key_early.txt",
         "Unable to find trigger BOSS for trigger_key = 3. Trigger not defined?", 2},
        {"err_factor_count.txt", "Wrong param count in key 'hp_factor' (1 <> 2)", 2},
        {"err_two_mains.txt", "Main layer already define - you can define just one main layer", 7},
        {"err_field_particle.txt", "Unable to set particle = NO_SUCH_PARTICLE in [FIELD = n]", 7},
        {"err_field_position_twice.txt", "Key 'position' already defined for this [Field]", 3},
        {"err_field_position_value.txt",
         "Wrong position value at list position = 1. Value 5 <> [0 - 4]", 2},
        {"err_field_slot.txt", "[field = 2000] number out of range [0 - 1023]", 1},
        {"err_no_main_layer.txt", "No main layer defined - you must define one main layer", 0},
        {"err_no_starters.txt", "No starter_file key defined", 0},
        {"err_no_paths.txt", "No paths loaded", 0},
        {"err_no_behaviors.txt", "No behavior loaded", 0},
        {"err_undefined_behavior.txt",
         "Try to use undefined [behavior = NEVER_DEFINED]. May be wrong ID in command 'behavior = "
         "ID' ?",
         0},
        {"err_particle_explosion.txt",
         "Unable to set 'explosion = EXPL_NOWHERE' for [partcile = FLARE]", 0},
        {"err_explosion_trigger.txt",
         "Unable to set trigger = NO_SUCH_TRIGGER for [explosion = "
         "EXPL_TRAP]",
         0},
        {"err_shot_explosion.txt", "Unable to set 'explosion = EXPL_NOWHERE' for [shot = DUD]", 0},
        {"err_shot_emitor.txt", "Unable to set 'emitor = NO_SUCH_EMITOR' for [shot = SMOKER]", 0},
        {"err_no_tile_set.txt",
         "No tile set defined for [layer #1] - you must define tile_set for each layer.", 0},
        {"err_no_position.txt", "Not defined key 'position' in [FILED = 2]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        // The log is not emptied between cases, so the errors of one case are the difference from
        // this count.
        const int errorsBefore = log_.ErrorLines();
        EXPECT_EQ(LoadLevel(Level(c.fixture).c_str()), PZ_FAIL);
        const std::string expected = c.line > 0 ? LineError("LoadLevel", c.message, c.line)
                                                : FileError("LoadLevel", c.message);
        // LineError and FileError stop after the opening quote of the file name; the path and the
        // closing characters are added here.
        EXPECT_TRUE(log_.Has(expected + Level(c.fixture) + "' !")) << log_.Text();
        // The bundle names the missing text too; nothing else is reported.
        const bool bundle = c.message.find("bundle string") != std::string::npos;
        EXPECT_EQ(log_.ErrorLines() - errorsBefore, bundle ? 2 : 1) << log_.Text();
        // This is how the line for a successful load begins, so a failed load must not have logged
        // it.
        EXPECT_FALSE(log_.Has("Level file '" + Level(c.fixture)));
        // A failed load can leave parts it had already read; they are dropped so that the next
        // case starts without them.
        FreeLevel();
    }
}

// A failed load comes first, then a good one, so that the editor hooks, the loading picture and
// the error count can be compared for both outcomes.
TEST_F(LevelLoaderTest, GoodLevelLogsItsStatisticsAndFactors) {
    // Difficulty 2 in loop 1 raises the hit points to 175% and the hits to 120%, as the "Diff"
    // line below shows; good.txt's own factors leave these as they are.
    g_Difficulty = 2;
    g_GameLoop = 1;
    g_editorAttaches = 0;
    g_editorDetaches = 0;
    const LevelEditorHooks installed = g_LevelEditorHooks;
    g_LevelEditorHooks.attachLevel = [] { ++g_editorAttaches; };
    g_LevelEditorHooks.detachLevel = [] { ++g_editorDetaches; };
    // This fixture is read to its end before it fails, so it shows that attachLevel waits for a
    // load that succeeds, not just for one that has read everything.
    EXPECT_EQ(LoadLevel(Level("err_no_paths.txt").c_str()), PZ_FAIL);
    EXPECT_EQ(g_editorAttaches, 0);
    EXPECT_EQ(g_editorDetaches, 1) << "the old level is freed first, the editor warned";
    ASSERT_EQ(LoadLevel(Level("good.txt").c_str()), 0) << log_.Text();
    g_LevelEditorHooks = installed;
    // One successful load gives one attach. Each of the two loads freed what was there before it,
    // which gives two detaches.
    EXPECT_EQ(g_editorAttaches, 1);
    EXPECT_EQ(g_editorDetaches, 2);
    EXPECT_TRUE(log_.Has("- Level file '" + Level("good.txt") + "' loaded."));
    EXPECT_TRUE(log_.Has("- Lvl stats 1: Lay:1, Fld:0, Spr:11, Par:6, Emi: 4, Exp: 7."))
        << log_.Text();
    // The trigger and starter counts are taken from the loaded tables, so the line is checked
    // against them and does not depend on the size of the fixture files.
    const std::string stats2 =
        "- Lvl stats 2: Sht: 5, Enm:0, Beh:1, Tri:" + std::to_string(g_Triggers->count) +
        ", Sta: " + std::to_string(g_Starters->count) + ", Pth:1.";
    EXPECT_TRUE(log_.Has(stats2)) << log_.Text();
    EXPECT_TRUE(log_.Has("- Diff: 2, HP factors: 175%, 175%, Hit factors: 120%, 120%."));
    EXPECT_EQ(log_.ErrorLines(), 1) << log_.Text(); // the failed load's

    ASSERT_NE(g_LevelName, nullptr);
    EXPECT_STREQ(g_LevelName->text, "FIXTURE");
    // The collision list holds the main layer itself, not a copy: being main switches a layer's
    // collision on.
    ASSERT_NE(g_CollisionLayers, nullptr);
    EXPECT_EQ(g_CollisionLayers->count, 1);
    EXPECT_EQ(g_CollisionLayers->items[0], g_MainLayer);
    // 60 tiles of 16 pixels, no screen to subtract.
    EXPECT_EQ(g_MissionLength, 960);
    // The menu's summaries and items are made anew.
    for (int n = 0; n < kSaveSlotCount; ++n) {
        const CSaveGameInfo* info = g_LevelMenuData.saveSlots[n];
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->slot, n);
        EXPECT_EQ(info->valid, 0) << "the saves directory is empty";
    }
    ASSERT_NE(g_LevelMenuData.menuItemSave, nullptr);
    ASSERT_NE(g_LevelMenuData.menuItemNewGame, nullptr);
    EXPECT_EQ(g_LevelMenuData.menuItemLoad->type,
              g_ShopItemTypes->items[FindShopItemTypeIndex("MENU_LOAD")]);
    // The picture is drawn before the file is judged, so the failed load counts too: 1 + 1 = 2.
    EXPECT_EQ(vtxtest::LevelServices().loadingPictures, 2);
    // The recorded files, per kind, in reading order.
    ASSERT_NE(g_LevelFileLists[kLevelFileSprite], nullptr);
    EXPECT_EQ(g_LevelFileLists[kLevelFileSprite]->count, 1);
    EXPECT_STREQ(g_LevelFileLists[kLevelFileSprite]->head->text,
                 "DATA\\LEVEL\\COMMON\\common_s.txt");
    // good.txt names no enemy file, yet the list is there and empty; code that walks the lists
    // after a load finds one for this kind too.
    EXPECT_EQ(g_LevelFileLists[kLevelFileEnemy]->count, 0);
    EXPECT_EQ(g_LevelFileLists[kLevelFileTrigger]->count, 1);
}

// Slot 3 gets a whole save, slot 5 a broken one and the rest none, so one load shows all three
// kinds of slot. A second load after changing the files shows that nothing is remembered from the
// first.
TEST_F(LevelLoaderTest, SaveSlotSummariesShowTheSlotFilesAtEveryLoad) {
    ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
    CHero hero;
    // Every device slot of the hero is filled with the item named after its number, "D0", "D1" and
    // so on, before the profile is written.
    for (int d = 0; d < kHeroDevices; ++d) {
        hero.devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
        ASSERT_NE(hero.devices[d], nullptr) << d;
        hero.devices[d]->state = ITEM_STATE_DEVICE;
    }
    hero.ClearInventory();
    hero.ResetEquipment(false);
    hero.score = 4200;
    hero.cash = 310;
    // The level number in the save comes from this global and not from an argument; it is the 2
    // that the summary shows as its level.
    g_LevelIndex = 2;
    ASSERT_EQ(SaveHeroProfile(&hero, 3, "Before the storm", -1, -1), 0) << log_.Text();
    ASSERT_EQ(SaveHeroProfile(&hero, 5, "cut short", -1, -1), 0) << log_.Text();
    // Slot 5 keeps only the first half of what the writer wrote.
    const std::string whole = vtxtest::ReadFile(SaveSlotPath(5));
    // The file exists and starts properly but ends half way, which sets a damaged slot apart from
    // one without a file.
    ASSERT_TRUE(vtxtest::WriteFile(SaveSlotPath(5), whole.substr(0, whole.size() / 2)));

    // The broken slot does not fail the load: it is reported in the log and the level is still
    // accepted.
    ASSERT_EQ(LoadLevel(Level("good.txt").c_str()), 0) << log_.Text();
    for (int n = 0; n < kSaveSlotCount; ++n) {
        SCOPED_TRACE(n);
        const CSaveGameInfo* info = g_LevelMenuData.saveSlots[n];
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->slot, n);
        // An empty slot is neither valid nor damaged. The damaged one is not valid either and
        // shows the name of an empty slot.
        EXPECT_EQ(info->valid, n == 3);
        EXPECT_EQ(info->damaged, n == 5);
        if (n != 3) {
            EXPECT_STREQ(info->name, "- empty -");
        }
    }
    const CSaveGameInfo& saved = *g_LevelMenuData.saveSlots[3];
    EXPECT_STREQ(saved.name, "Before the storm");
    EXPECT_EQ(saved.score, 4200);
    EXPECT_EQ(saved.cash, 310);
    EXPECT_EQ(saved.level, 2);
    EXPECT_EQ(saved.bonusLevel, -1);
    // The damaged slot is the one message of the load, naming its file.
    EXPECT_EQ(log_.ErrorLines(), 1) << log_.Text();
    EXPECT_TRUE(log_.Has("CSaveGameInfo::Load: ")) << log_.Text();
    EXPECT_TRUE(log_.Has(SaveSlotPath(5))) << log_.Text();

    // The next load reads the directory again: slot 3 gone, slot 5 saved anew.
    ASSERT_EQ(remove(SaveSlotPath(3).c_str()), 0);
    hero.cash = 55;
    ASSERT_EQ(SaveHeroProfile(&hero, 5, "second try", -1, -1), 0) << log_.Text();
    ASSERT_EQ(LoadLevel(Level("good.txt").c_str()), 0) << log_.Text();
    EXPECT_EQ(g_LevelMenuData.saveSlots[3]->valid, 0);
    EXPECT_STREQ(g_LevelMenuData.saveSlots[3]->name, "- empty -");
    const CSaveGameInfo& again = *g_LevelMenuData.saveSlots[5];
    EXPECT_EQ(again.valid, 1);
    EXPECT_EQ(again.damaged, 0);
    EXPECT_STREQ(again.name, "second try");
    EXPECT_EQ(again.cash, 55);
    // The count is still the one from the first load: slot 5 is whole again, so the second load
    // adds no message.
    EXPECT_EQ(log_.ErrorLines(), 1) << log_.Text();

    // The level index and the definition paths are not part of the fixture's clean-up, so this
    // test puts them back itself.
    g_LevelIndex = 0;
    FreeGameDefPaths();
}

// First come keys on their own and in different orders, then many keys in one file, and last a
// file without them, to see the start values return.
TEST_F(LevelLoaderTest, SettingsKeysAndTheirStartValues) {
    struct Case {
        const char* lines;
        int jetpack, briefing, levelType;
    };
    // jetpack starts at -1 and is cut at 4, so 9 becomes 4 while -5 stays. The briefing key starts
    // at 1; level types 1 and 2 set it to 0 and type 3 leaves it at 1. Whichever line comes later
    // wins: a briefing_key after level_type = 1 gives 1, one before it gives 0.
    const Case cases[] = {
        {"jetpack = 9\n", 4, 1, 0},
        {"jetpack = -5\n", -5, 1, 0},
        {"jetpack = 3\n", 3, 1, 0},
        {"level_type = 1\nbriefing_key = 1\n", -1, 1, 1},
        {"briefing_key = 1\nlevel_type = 1\n", -1, 0, 1},
        {"level_type = 2\n", -1, 0, 2},
        {"level_type = 3\n", -1, 1, 3},
    };
    const std::string dir = vtxtest::MakeTempDir("levelkeys");
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string path = dir + "/lvl.txt";
        // The case's lines stand before good.txt, which itself sets none of the three values
        // checked below.
        ASSERT_TRUE(vtxtest::WriteFile(path, c.lines + good));
        ASSERT_EQ(LoadLevel(path.c_str()), 0) << log_.Text();
        EXPECT_EQ(g_JetpackLevel, c.jetpack);
        EXPECT_EQ(g_BriefingKey, c.briefing);
        EXPECT_EQ(g_LevelType, c.levelType);
    }
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt",
                                   "scroll_speed = 75\nsecret_count = 3\nshop_type = 0\n"
                                   "gravity = 350\nmission_length = 4000\nhero_y = 260\n"
                                   "hero_model = falcon\nshop_text.4 = SHOP_KEEPER_BUY\n"
                                   "location_text.2 = SAMPLE_LOCATION_1\nhp_factor = 50, 200\n"
                                   "hit_factor = 100, 300\nid = FIRST\n" +
                                       good));
    // Everything is given in one file, so no key may disturb another. The model is written
    // "falcon" and found as "Falcon", as case does not matter there.
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    // One key sets both the current speed and its target; if only one were set, the two would
    // differ from the start.
    EXPECT_EQ(g_ScrollSpeed, 75.0f);
    EXPECT_EQ(g_ScrollSpeedTarget, 75.0f);
    EXPECT_EQ(g_SecretCount, 3);
    EXPECT_EQ(g_ShopType, 0);
    EXPECT_EQ(g_DefaultGravity, 350);
    // The given length is used as it stands and not replaced by the one computed from the map.
    EXPECT_EQ(g_MissionLength, 4000);
    EXPECT_EQ(g_HeroStartY, 260.0f);
    EXPECT_EQ(g_LevelHeroModel, FindHeroModel("Falcon"));
    // This compares pointers: the level keeps the bundle's own text, which is why the bundle has
    // to outlive the level.
    EXPECT_EQ(g_LevelMenuData.shopTexts[4], FindExternalText("SHOP_KEEPER_BUY"));
    EXPECT_EQ(g_LocationTexts[2], FindExternalText("SAMPLE_LOCATION_1"));
    EXPECT_STREQ(g_LevelName->text, "FIXTURE"); // the later id replaced the first
    // The keys are multiplied by the 75% of difficulty 0: 50 gives 37.5, logged as 37, and 200
    // gives 150. Hits are taken at 100%, so 100 and 300 stay.
    EXPECT_TRUE(log_.Has("- Diff: 0, HP factors: 37%, 150%, Hit factors: 100%, 300%."))
        << log_.Text();

    // The next load starts from the start values again.
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", good));
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    EXPECT_EQ(g_ScrollSpeed, 40.0f);
    EXPECT_EQ(g_SecretCount, 0);
    EXPECT_EQ(g_ShopType, 1);
    EXPECT_EQ(g_DefaultGravity, 200);
    EXPECT_EQ(g_HeroStartY, 150.0f);
    EXPECT_EQ(g_LevelHeroModel, -1);
    // With no length given, it is computed from the map again: 60 x 16 = 960, with no screen to
    // subtract. The 4000 of the load before is gone.
    EXPECT_EQ(g_MissionLength, 960);
    EXPECT_EQ(g_LevelMenuData.shopTexts[4], nullptr);
    EXPECT_EQ(g_LocationTexts[2], nullptr);
    EXPECT_STREQ(g_LevelName->text, "FIXTURE");
    vtxtest::RemoveTree(dir);
}

// The level's numbers are limited to their ranges as they are read, before
// the factors and the tile types use them: at, below and above the range,
// each value outside one line naming the key and its range.
TEST_F(LevelLoaderTest, NumbersAreLimitedToTheirRanges) {
    // A plain local copy of the limit, which the check lambdas capture by value.
    const int span = kIniSpanLimit;
    struct Case {
        std::string line;
        std::string logged; // "KEY = N is out of range (LO - HI)", empty for none
        std::function<void()> check;
    };
    // In the factor keys the first number is for enemies and the second for tiles. A key with two
    // bad numbers still logs one line, naming the first, as in the first case. A number too large
    // for 64 bits is read as the largest one, 9223372036854775807, and then held to the range, so
    // that value appears in the log.
    const Case cases[] = {
        {"hp_factor = 2147483647, -2147483648\n",
         "hp_factor = 2147483647 is out of range (0 - 10000), 10000 is used",
         [] {
             // The second number is below the range and is taken as 0, and a new tile type, which
             // works out its hit points from the factor, then has none.
             EXPECT_EQ(g_TileHpFactor, 0.0f);
             EXPECT_GT(g_EnemyHpFactor, 0.0f);
             EXPECT_EQ(CPZTileType().hp, 0);
         }},
        {"hp_factor = 0, 10000\n", "",
         [] {
             EXPECT_EQ(g_EnemyHpFactor, 0.0f);
             // A tile type starts from 1000 hit points times the tile factor. The 10000% in this
             // case, times 0.75, gives a factor of 75 and so 75000.
             EXPECT_EQ(CPZTileType().hp, static_cast<int>(1000 * g_TileHpFactor));
         }},
        {"hit_factor = 65536, 99999999999\n",
         "hit_factor = 65536 is out of range (0 - 10000), 10000 is used",
         [] {
             // Both numbers are above the range and are taken as 10000, so the two factors come
             // out equal. The hit power made from them must stay positive and within the limit,
             // which an overflow would break.
             EXPECT_EQ(g_EnemyHitFactor, g_TileHitFactor);
             const int power = CPZTileType().hitPower;
             EXPECT_GT(power, 0);
             EXPECT_LE(power, kIniAmountLimit);
         }},
        {"hit_factor = -1, -100\n", "hit_factor = -1 is out of range (0 - 10000), 0 is used",
         [] { EXPECT_EQ(CPZTileType().hitPower, 0); }},
        {"jetpack = 5\n", "jetpack = 5 is out of range (-" + std::to_string(span) + " - 4), 4",
         [] { EXPECT_EQ(g_JetpackLevel, 4); }},
        {"jetpack = -2147483648\n", "jetpack = -2147483648 is out of range",
         [span] { EXPECT_EQ(g_JetpackLevel, -span); }},
        {"level_type = 4\n", "level_type = 4 is out of range (0 - 3), 3 is used",
         [] { EXPECT_EQ(g_LevelType, 3); }},
        {"level_type = -1\n", "level_type = -1 is out of range (0 - 3), 0 is used",
         [] { EXPECT_EQ(g_LevelType, 0); }},
        {"briefing_key = 2\n", "briefing_key = 2 is out of range (0 - 1), 1 is used",
         [] { EXPECT_EQ(g_BriefingKey, 1); }},
        {"secret_count = -1\n", "secret_count = -1 is out of range",
         [] { EXPECT_EQ(g_SecretCount, 0); }},
        {"scroll_speed = 99999999999999999999\n",
         "scroll_speed = 9223372036854775807 is out of range",
         [span] { EXPECT_EQ(g_ScrollSpeed, static_cast<float>(span)); }},
        {"gravity = -2147483648\n", "gravity = -2147483648 is out of range",
         [span] { EXPECT_EQ(g_DefaultGravity, -span); }},
        {"mission_length = " + std::to_string(span) + "\n", "",
         [span] { EXPECT_EQ(g_MissionLength, span); }},
        {"mission_length = " + std::to_string(span + 1) + "\n",
         "mission_length = ", [span] { EXPECT_EQ(g_MissionLength, span); }},
        {"hero_y = -" + std::to_string(span + 1) + "\n",
         "hero_y = ", [span] { EXPECT_EQ(g_HeroStartY, static_cast<float>(-span)); }},
    };
    const std::string dir = vtxtest::MakeTempDir("levellimits");
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string path = dir + "/lvl.txt";
        ASSERT_TRUE(vtxtest::WriteFile(path, c.line + good));
        // Marks the end of the log before this load, so that messages from earlier cases cannot
        // satisfy or spoil the checks.
        const size_t before = log_.Text().size();
        ASSERT_EQ(LoadLevel(path.c_str()), 0) << log_.Text();
        const std::string log = log_.Text().substr(before);
        if (c.logged.empty()) {
            EXPECT_EQ(log.find("is out of range"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("LoadLevel: Key " + c.logged), std::string::npos) << log;
            // The first and the last occurrence are the same one, so there is exactly one such
            // message.
            EXPECT_EQ(log.find("is out of range"), log.rfind("is out of range")) << log;
            EXPECT_NE(log.find("at line 1 in file '" + path + "'"), std::string::npos) << log;
        }
        // Runs while the level is still loaded, because the tile types made in some checks read
        // the current factors.
        c.check();
    }
    vtxtest::RemoveTree(dir);
}

// One definition file family as the one key-line reader serves it: a file
// that is good up to the line after head, and where it has one, a key with
// its range, written as "KEY = VALUE<after>" on that line of head + line + tail.
struct Family {
    // The reader's messages start with this name, so it must match what the loader passes and not
    // the name of the function called here.
    const char* caller;
    std::function<int(const char*)> load;
    std::string head;
    // What the file needs after the tested line to be complete, such as the sprite of an enemy
    // part; empty where the definition may end there.
    std::string tail;
    // Null for a family that is tested with the unreadable lines alone; the range loop is then
    // skipped.
    const char* key = nullptr;
    long long lo = 0, hi = 0;
    std::string after = "";
    // Null where the number is not read back; the log line is still checked.
    std::function<long long()> stored = nullptr; // the number as the definition holds it
};

// Every family holds a key's number to its range: at either end nothing is
// logged, one below or above is one line naming the key, value, range, line
// and file, and the end of the range is taken. A line too long or holding a
// NUL byte fails each family's load, naming the file and the line.
TEST_F(LevelLoaderTest, EveryDefinitionFamilyHoldsItsNumbersAndFailsAtABadLine) {
    // These two loaders are methods, so the objects live here and the lambdas below refer to them.
    // They are loaded again and again through the whole loop.
    CPZTileMap layer;
    CPZBitmapFont font;
    const std::string tiles =
        "bitmap = tests/fixtures/tiles/tiles.bmp\ntile_set = 4, 16, 16\n[Tile = 0]\nframes = 0\n";
    // Looks the enemy up at each call, because the table is freed and filled again for every file.
    auto enemy = [](const char* name) { return g_EnemyTypes->items[FindEnemyType(name)]; };
    const long long amount = kIniAmountLimit, span = kIniSpanLimit;
    // A family appears once for each key tested, and the good lines around the key sit in head and
    // tail. The map's base is written in tiles but held in pixels, so it is divided by 16 before
    // it is compared.
    const Family families[] = {
        {"LoadExplosions", LoadExplosions, "[Explosion = RANGE]\n<group = 0>\n", "", "loop_count",
         0, kIniLoopLimit, "",
         [] {
             return g_ExplosionTypes->items[FindExplosionType("RANGE")]
                 ->groups->items[0]
                 ->loopCount;
         }},
        {"LoadShotTypes", LoadShotTypes, "[Shot = RANGE]\nsprite = FX\n", "", "loop_count", 0,
         kIniLoopLimit, "", [] { return g_ShotTypes->items[FindShotType("RANGE")]->loop_count; }},
        {"LoadShotTypes", LoadShotTypes, "[Shot = RANGE]\nsprite = FX\n", "", "gravity", -span,
         span, "", [] { return g_ShotTypes->items[FindShotType("RANGE")]->gravity; }},
        {"LoadEnemyTypes", LoadEnemyTypes, "// an enemy\n[enemy = RANGE]\n",
         "<part = 0>\nsprite = FX\nmain = 1\n", "check_screen_pos", -span, span, "",
         [enemy] { return enemy("RANGE")->checkScreenPos; }},
        {"LoadEnemyTypes", LoadEnemyTypes, "[enemy = RANGE]\n<part = 0>\n",
         "sprite = FX\nmain = 1\n", "score", -amount, amount, "",
         [enemy] { return enemy("RANGE")->parts->items[0]->score; }},
        {"LoadBehavior", LoadBehavior, "[Behavior = RANGE]\n<on_init = 0>\n", "", "speed", -span,
         span, ", 0", nullptr},
        {"CPZTileMap::Load", [&](const char* p) { return layer.Load(p); }, tiles, "", "change_to",
         -amount, amount, "", [&] { return layer.types->items[0]->changeTo; }},
        {"CPZTileMap::ReLoadMap",
         [&](const char* p) {
             layer.Free(); // a tile set reads its layer's last map again
             // The map needs a tile set under it, so that is loaded first; if it fails, the whole
             // step counts as failed.
             return layer.Load(Level("tiles.txt").c_str()) == 0 ? layer.ReLoadMap(p) : PZ_FAIL;
         },
         "map_size = 1, 1\noffset = 0, 0\n", "[MAP = begin]\n-1\n[MAP = end]", "base",
         -kMapMaxWidth, kMapMaxWidth, "", [&] { return layer.base / 16; }},
        {"CPZBitmapFont::Load", [&](const char* p) { return font.Load(p); },
         "bitmap = DATA\\FONTS\\font_big.png\nchar_set = 32, 16, 14\n", "", "default_width", -span,
         span, "", [&] { return font.defaultWidth; }},
        {"LoadParticleTypes", LoadParticleTypes, "[Particle = P]\nsprite = FX\n", ""},
        {"LoadEmitorTypes", LoadEmitorTypes, "[Emitor = E]\ndelay = 1, 2\n", ""},
        {"LoadSpriteTypes", LoadSpriteTypes, "[Sprite = S]\nanim_delay = 1, 2\n", ""},
        {"LoadPaths", LoadPaths, "[path = P]\nnode = 1, 2\n", ""},
        {"LoadTriggers", LoadTriggers, "[trigger = T]\ncolor = 1, 2, 3\n", ""},
        {"LoadWeapons", LoadWeapons, "// weapons\n[Weapon = W]\n", ""},
        {"LoadShopItemTypes", LoadShopItemTypes, "// items\n[item = I]\n", ""},
        {"LoadLevel", LoadLevel, "id = BAD_LINE\nlevel_type = 0\n", ""},
    };
    const std::string dir = vtxtest::MakeTempDir("families");
    const std::string path = dir + "/file.txt";
    // The loaders add to global tables, so a leftover RANGE entry could be found in place of the
    // new one. The sheet FX, which several heads name, goes with the level and must be added again
    // each time.
    auto fresh = [] {
        FreeLevel();
        deftest::AddFxSheet();
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.caller + std::string(" ") + (f.key ? f.key : ""));
        const int at = static_cast<int>(std::count(f.head.begin(), f.head.end(), '\n')) + 1;
        if (f.key) {
            // One below, both ends, and one above. For a loop_count starting at 0 this tries -1,
            // which is taken as 0 and logged, then 0, which is taken without a word.
            for (long long v : {f.lo - 1, f.lo, f.hi, f.hi + 1}) {
                SCOPED_TRACE(v);
                const bool outside = v < f.lo || v > f.hi;
                const long long taken = v < f.lo ? f.lo : v > f.hi ? f.hi : v;
                ASSERT_TRUE(vtxtest::WriteFile(path, f.head + f.key + " = " + std::to_string(v) +
                                                         f.after + "\n" + f.tail));
                fresh();
                const size_t before = log_.Text().size();
                EXPECT_EQ(f.load(path.c_str()), 0) << log_.Text().substr(before);
                const std::string log = log_.Text().substr(before);
                const std::string line = std::string(f.caller) + ": Key " + f.key + " = " +
                                         std::to_string(v) + " is out of range (" +
                                         std::to_string(f.lo) + " - " + std::to_string(f.hi) +
                                         "), " + std::to_string(taken) + " is used at line " +
                                         std::to_string(at) + " in file '" + path + "'";
                // The full line must be there exactly when the value was outside; for a value
                // inside, finding it is the failure.
                EXPECT_EQ(log.find(line) != std::string::npos, outside) << log;
                // Also holds when there is no message, as both searches then give npos; the next
                // check tells none from one.
                EXPECT_EQ(log.find("out of range") == log.rfind("out of range"), true) << log;
                EXPECT_EQ(log.find("out of range") != std::string::npos, outside) << log;
                if (f.stored) {
                    EXPECT_EQ(f.stored(), taken);
                }
            }
        }
        // The first line is 256 characters long and starts with slashes, so even a comment line
        // can be too long. The second is given its length of 12, since a string made from the
        // literal alone would end at the NUL after "speed = 1".
        const struct {
            std::string line, message;
        } bad[] = {
            {std::string(252, '/') + " = 1", "Line length overflow"},
            {std::string("speed = 1\0 2", 12), "Unreadable byte (NUL) in line"},
        };
        for (const auto& b : bad) {
            SCOPED_TRACE(b.message);
            ASSERT_TRUE(vtxtest::WriteFile(path, f.head + b.line + "\n" + f.tail));
            fresh();
            const size_t before = log_.Text().size();
            // Both lines fail the load, unlike a number out of range, which is replaced and read
            // on.
            EXPECT_EQ(f.load(path.c_str()), PZ_FAIL);
            const std::string log = log_.Text().substr(before);
            EXPECT_NE(log.find(LineError(f.caller, b.message, at) + path + "'"), std::string::npos)
                << log;
        }
    }
    FreeLevel();
    vtxtest::RemoveTree(dir);
}

// Two equal enemies are read on either side of an hp_factor line, which shows that a factor
// applies from its line on and does not reach back.
TEST_F(LevelLoaderTest, FactorsScaleTheFilesReadAfterThem) {
    const std::string dir = vtxtest::MakeTempDir("levelfactors");
    for (const char* name : {"ROCK", "STONE"})
        ASSERT_TRUE(vtxtest::WriteFile(dir + "/" + name + ".txt",
                                       std::string("[enemy = ") + name +
                                           "]\n<part = 0>\nsprite = SPARK_SHEET\nmain = 1\n"
                                           "hp = 800\n"));
    // good.txt is cut at its path_file line and the new lines are put in between: the enemies need
    // the sheets named before that point, and the layers come after it.
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    // The common sheets come first in good.txt: the enemy file goes after them.
    // Level files name relative files: the level is read from dir, which
    // links to the checkout's folders for the rest.
    const std::string rock = "enemy_file = ROCK.txt\n";
    const std::string stone = "enemy_file = STONE.txt\n";
    const std::string before = good.substr(0, good.find("path_file"));
    const std::string after = good.substr(good.find("path_file"));
    // ROCK is read before the factor line and STONE after it; the files differ in nothing but the
    // name.
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/a.txt",
                                   before + rock + "hp_factor = 50, 200\n" + stone + after));
    for (const char* folder : {"data", "tests"})
        ASSERT_EQ(symlink((std::string(VTX_SOURCE_DIR) + "/" + folder).c_str(),
                          (dir + "/" + folder).c_str()),
                  0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The result is kept and the directory changed back before it is checked, so a failed load
    // does not leave later relative paths pointing at the temporary directory.
    const int loaded = LoadLevel((dir + "/a.txt").c_str());
    ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0);
    ASSERT_EQ(loaded, 0) << log_.Text();
    ASSERT_EQ(g_EnemyTypes->count, 2);
    // ROCK was read under the start factor, 75%: 800 x 0.75 = 600. For STONE the line's 50% is
    // multiplied in: 800 x 0.5 x 0.75 = 300.
    EXPECT_EQ(g_EnemyTypes->items[0]->parts->items[0]->hp, 600); // 800 x 0.75
    EXPECT_EQ(g_EnemyTypes->items[1]->parts->items[0]->hp, 300); // 800 x 0.375
    // The tile set of the layer section sees the level's own tile factor.
    EXPECT_EQ(g_MainLayer->types->items[1]->hp, 300); // 200 x 1.5
    vtxtest::RemoveTree(dir);
}

// Checks which layers count as front when the file does not say, which one is main, and that the
// number in the section header does not choose the position.
TEST_F(LevelLoaderTest, FrontDefaultMainLayerAndLayerNumbers) {
    const std::string dir = vtxtest::MakeTempDir("levellayers");
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    // Everything in good.txt before its first layer section, so that each case supplies all of its
    // layers.
    const std::string head = good.substr(0, good.find("[layer"));
    const std::string tiles = "tile_set = tests/fixtures/level/tiles.txt\n";
    struct Case {
        std::string layers;
        std::vector<int> fronts;
        int mainIndex;
    };
    // Each case lists the expected front flags in file order and the index of the main layer. In
    // the first case all six headers say 7, yet six separate layers are made, in the order they
    // are read.
    const Case cases[] = {
        // Three before the main layer and two after it: the first three are front layers.
        {"[layer = 7]\n" + tiles + "[layer = 7]\n" + tiles + "[layer = 7]\n" + tiles +
             "[layer = 7]\n" + tiles + "main = 1\n[layer = 7]\n" + tiles + "[layer = 7]\n" + tiles,
         {1, 1, 1, 0, 0, 0},
         3},
        // A loop_jump in the first layer ends the front default for the later ones.
        {"[layer = 0]\n" + tiles + "loop_jump = 640\n[layer = 1]\n" + tiles + "[layer = 2]\n" +
             tiles + "main = 1\n",
         {1, 0, 0},
         2},
        // A second main of 0 silently takes the place of the first.
        {"[layer = 0]\n" + tiles + "main = 1\n[layer = 1]\n" + tiles + "main = 0\n", {0, 0}, 1},
        // front ends the front default too, whatever its value.
        {"[layer = 0]\n" + tiles + "front = 1\n[layer = 1]\n" + tiles + "main = 1\n", {1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", head + c.layers));
        ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
        ASSERT_EQ(g_Layers->count, static_cast<int>(c.fronts.size()));
        for (int i = 0; i < g_Layers->count; ++i)
            EXPECT_EQ(g_Layers->items[i]->front, c.fronts[i]) << "layer " << i;
        // The main layer is one of the entries of g_Layers, so the same pointer is expected and
        // not an equal copy.
        EXPECT_EQ(g_MainLayer, g_Layers->items[c.mainIndex]);
        // None of these cases has a collision key: the 1 comes from the main key, even where that
        // is written as "main = 0".
        EXPECT_EQ(g_MainLayer->collision, 1);
    }
    ASSERT_TRUE(vtxtest::WriteFile(
        dir + "/lvl.txt",
        head + "[layer = 0]\n" + tiles +
            "main = 1\ndetail_level = 2\ncollision = 0\nignore_base = 1\nmax_scroll_y = 77\n"
            "scroll_percent = 50, 25\nloop_jump = 320\nstarter_file = nothing.txt\n"));
    // The layer's starter_file line is a layer key: ignored, so the load goes on.
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    const CPZTileMap* layer = g_MainLayer;
    EXPECT_EQ(layer->detailLevel, 2);
    EXPECT_EQ(layer->collision, 0); // a later collision key wins over main's
    EXPECT_EQ(layer->ignoreBase, 1);
    EXPECT_EQ(layer->maxScrollY, 77);
    // Percentages are held as fractions, 50 as 0.5 and 25 as 0.25, while max_scroll_y and
    // loop_jump keep the number written.
    EXPECT_EQ(layer->scrollPercentX, 0.5f);
    EXPECT_EQ(layer->scrollPercentY, 0.25f);
    EXPECT_EQ(layer->loopJump, 320);
    // The single layer has turned its collision off, so no layer qualifies and the list is not
    // made at all; users of it must expect null.
    EXPECT_EQ(g_CollisionLayers, nullptr);
    vtxtest::RemoveTree(dir);
}

// Four field sections come after good.txt: one at slot 3, one with -1 for the next slot after the
// last, and two for slot 0, the second of which replaces the first.
TEST_F(LevelLoaderTest, FieldSlotsGapsReplacementAndKeys) {
    const std::string dir = vtxtest::MakeTempDir("levelfields");
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    ASSERT_TRUE(vtxtest::WriteFile(
        dir + "/lvl.txt",
        good + "[field = 3]\nposition = 1\n[field = -1]\nposition = 4, 0, 4\n[field = 0]\n"
               "position = 2\ndensity = 9\n[field = 0]\nrect = 10, 20, 30, 40\n"
               "rect = 1, 2, 3, 4\nspeed = -10, 20, 30, 40\ndetail_level = 3\n"
               "scale_factor = 50, 150\nscroll_factor = 25, 75\nparticle = SMOKE_PUFF\n"
               "particle = HERO_SPARK_0\ngravity_factor = 250\nrotation = 180\n"
               "speed_factor = 40\ndelay = 1500\ninit_count = 12\nposition = 3, 1\n"
               "position =\n"));
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    // Four matches the sections read, the replaced one included, and not the three fields that are
    // left.
    EXPECT_TRUE(log_.Has("Lvl stats 1: Lay:1, Fld:4,")) << log_.Text();
    // The array reaches up to slot 4: slot 3 was filled first and -1 took the one after it. Slots
    // 1 and 2 were never given and stay null, so code that walks the array has to allow for gaps.
    ASSERT_EQ(g_ParticleFields->count, 5);
    EXPECT_EQ(g_ParticleFields->items[1], nullptr);
    EXPECT_EQ(g_ParticleFields->items[2], nullptr);
    ASSERT_NE(g_ParticleFields->items[3], nullptr);
    ASSERT_NE(g_ParticleFields->items[4], nullptr);
    // The list 4, 0, 4 keeps its repeated layer number, giving three entries.
    EXPECT_EQ(g_ParticleFields->items[4]->layers->count, 3);
    const CParticleField& f = *g_ParticleFields->items[0];
    EXPECT_EQ(f.density, 5); // the replaced field's density went with it
    ASSERT_NE(f.rects, nullptr);
    // A second rect line adds to the first, unlike keys with a single value.
    ASSERT_EQ(f.rects->count, 2);
    EXPECT_EQ(f.rects->items[0]->x2, 30);
    // The four numbers are lowest x, lowest y, highest x and highest y, in that order, not two
    // pairs of lowest and highest.
    EXPECT_EQ(f.speedXMin, -10.0f);
    EXPECT_EQ(f.speedYMin, 20.0f);
    EXPECT_EQ(f.speedXMax, 30.0f);
    EXPECT_EQ(f.speedYMax, 40.0f);
    EXPECT_EQ(f.detailLevel, 3);
    EXPECT_FLOAT_EQ(f.scaleMin, 0.5f);
    EXPECT_FLOAT_EQ(f.scaleMax, 1.5f);
    EXPECT_FLOAT_EQ(f.scrollFactorX, 0.25f);
    EXPECT_FLOAT_EQ(f.scrollFactorY, 0.75f);
    ASSERT_EQ(f.particles->count, 2);
    // Each particle line adds one type, held as its index; the second line is the second entry.
    EXPECT_EQ(f.particles->data[1], FindParticleType("HERO_SPARK_0"));
    EXPECT_FLOAT_EQ(f.gravityFactor, 2.5f);
    // Rotation is written in degrees and held in radians: 180 becomes 3.1415927.
    EXPECT_FLOAT_EQ(f.angle, 3.1415927f);
    EXPECT_FLOAT_EQ(f.speedFactor, 0.4f);
    // The delay is written in thousandths, 1500 for 1.5, and sets the current and the target delay
    // together.
    EXPECT_FLOAT_EQ(f.delay, 1.5f);
    EXPECT_FLOAT_EQ(f.targetDelay, 1.5f);
    EXPECT_EQ(f.initCount, 12);
    // The two entries come from "position = 3, 1". The empty position line after it adds nothing
    // and is not taken as a second definition, which would have failed the load.
    ASSERT_EQ(f.layers->count, 2);
    EXPECT_EQ(f.layers->data[0], 3);
    vtxtest::RemoveTree(dir);
}

// Reads layer sections without the rest of LoadLevel: AddMapLayer starts each one and
// ApplyLayerKey takes its keys. The end-of-file checks do not run, so a layer can do without a
// tile set or a main key here.
int LoadLayers(const std::string& path) {
    return deftest::LoadLevelSections(
        path, [](CPZIniFile&, LevelSections& s) { return AddMapLayer(s) != nullptr; },
        ApplyLayerKey);
}

// Every number key of a layer held to its row's range with one line.
TEST(LayerKeys, HeldToTheirRanges) {
    deftest::GameLog log;
    const int span = kIniSpanLimit;
    // Fetches the layer at the moment of the check, because each file read makes a new one.
    auto layer = [] { return g_Layers->items[0]; };
    // Turns the stored fraction back into the percentage written. Rounding is needed as the float
    // may lie slightly beside the exact hundredth.
    auto percent = [](float v) { return std::llround(v * 100.0); };
    // The braces mark where the tested value goes. scroll_percent has two rows, so each of its
    // numbers is tried while the other stays 0.
    const std::vector<deftest::HeldKey> rows = {
        {"front = {}", "front", -span, span, [&] { return layer()->front; }},
        {"loop_jump = {}", "loop_jump", -span, span, [&] { return layer()->loopJump; }},
        {"detail_level = {}", "detail_level", -span, span, [&] { return layer()->detailLevel; }},
        {"collision = {}", "collision", -span, span, [&] { return layer()->collision; }},
        {"ignore_base = {}", "ignore_base", -span, span, [&] { return layer()->ignoreBase; }},
        {"max_scroll_y = {}", "max_scroll_y", -span, span, [&] { return layer()->maxScrollY; }},
        {"scroll_percent = {}, 0", "scroll_percent", -span, span,
         [&] { return percent(layer()->scrollPercentX); }},
        {"scroll_percent = 0, {}", "scroll_percent", -span, span,
         [&] { return percent(layer()->scrollPercentY); }},
    };
    // FreeMapLayers goes along as the clean-up, so that items[0] is the layer just read and not an
    // older one.
    deftest::ExpectKeysHeldToTheirRanges(log, "LoadLevel", "[layer = 0]\n", rows, LoadLayers,
                                         FreeMapLayers);
}

// The set's behaviour file names the set's enemy: it must come after the
// enemy file.
TEST_F(LevelLoaderTest, EnemySetLoadsItsFourFilesInOrderAndRecordsThem) {
    // The key gives the common start of four names, to which the loader adds _s, _e, _t and _b.
    // The behaviour file coming last is what lets it refer to the set's enemy.
    const std::string dir = vtxtest::MakeTempDir("levelset");
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    const std::string base = Level("set_l3");
    // The set stands before good.txt, so its files are the first of their kinds and its sheet and
    // enemy get index 0.
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", "enemy_set = " + base + "\n" + good));
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    const struct {
        LevelFileKind kind;
        std::string first;
    } kinds[] = {{kLevelFileSprite, base + "_s.txt"},
                 {kLevelFileEnemy, base + "_e.txt"},
                 {kLevelFileTrigger, base + "_t.txt"},
                 {kLevelFileBehavior, base + "_b.txt"}};
    for (const auto& k : kinds) {
        ASSERT_NE(g_LevelFileLists[k.kind], nullptr);
        // At least one, since good.txt adds sprite and trigger files of its own after those of the
        // set.
        ASSERT_GE(g_LevelFileLists[k.kind]->count, 1);
        EXPECT_EQ(std::string(g_LevelFileLists[k.kind]->head->text), k.first);
    }
    EXPECT_EQ(FindSpriteTypeByName("L3_SHEET"), g_SpriteTypes->items[0]);
    EXPECT_EQ(FindEnemyType("L3"), 0);

    // The value only starts the four names: one that leaves the data is
    // refused at its own line, even where the four files are there.
    const std::string absolute = std::string(VTX_SOURCE_DIR) + "/" + base;
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", "enemy_set = " + absolute + "\n" + good));
    EXPECT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log_.Has("File name '" + absolute +
                         "' of key enemy_set refused: it is an absolute name at line 1 in file '" +
                         dir + "/lvl.txt'"))
        << log_.Text();
    vtxtest::RemoveTree(dir);
}

// Shows the order inside LoadLevel: settings go back to their start values first, then the file is
// opened, and the old level is freed only once that has worked.
TEST_F(LevelLoaderTest, MissingFileKeepsTheOldLevelButResetsItsSettings) {
    const std::string dir = vtxtest::MakeTempDir("levelmissing");
    // These two settings differ from their start values, so a reset can be seen even though the
    // second load reads nothing.
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", "level_type = 1\nshop_text.0 = "
                                                     "SHOP_KEEPER_HELLO\n" +
                                                         vtxtest::ReadFile(Level("good.txt"))));
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    CPZTileMap* main = g_MainLayer;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(LoadLevel((dir + "/missing.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log_.Has("! LoadLevel: Unable to open file '" + dir + "/missing.txt' !"));
    // The same layer object is still in place, and the paths and the name are kept as well, so the
    // old level was not freed.
    EXPECT_EQ(g_MainLayer, main);
    EXPECT_NE(g_Paths, nullptr);
    EXPECT_STREQ(g_LevelName->text, "FIXTURE");
    // The settings no longer belong to the level that is still loaded: the type is back to 0 and
    // the shop text is gone.
    EXPECT_EQ(g_LevelType, 0);
    EXPECT_EQ(g_LevelMenuData.shopTexts[0], nullptr);
    vtxtest::RemoveTree(dir);
}

TEST_F(LevelLoaderTest, ShopFacesAreReplacedAtEveryLoad) {
    const std::string dir = vtxtest::MakeTempDir("levelfaces");
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    const std::string face = "shop_face = DATA\\LEVEL\\HANGAR\\shop_face.bmp\n";
    // The same picture is named twice and gives two entries: the lines add up within a level and
    // repeats are kept.
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", face + face + good));
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    ASSERT_NE(g_LevelMenuData.shopFaces, nullptr);
    ASSERT_EQ(g_LevelMenuData.shopFaces->count, 2);
    // The whole picture becomes one frame of 62 x 80. The next load frees this object, so the
    // pointer is not used after it.
    const CPZSpriteObject* first = g_LevelMenuData.shopFaces->items[0];
    ASSERT_NE(first->sheet, nullptr);
    EXPECT_EQ(first->sheet->frameCount, 1);
    EXPECT_EQ(first->sheet->frameW, 62);
    EXPECT_EQ(first->sheet->frameH, 80);
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", good));
    ASSERT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), 0) << log_.Text();
    // A level without faces leaves an empty list, not a null one, and nothing from the level
    // before.
    EXPECT_EQ(g_LevelMenuData.shopFaces->count, 0);
    // A picture that cannot be loaded fails without a message of the loader's own.
    ASSERT_TRUE(vtxtest::WriteFile(dir + "/lvl.txt", "shop_face = no_such_face.bmp\n" + good));
    EXPECT_EQ(LoadLevel((dir + "/lvl.txt").c_str()), PZ_FAIL);
    EXPECT_FALSE(log_.Has("LoadLevel: ")) << log_.Text();
    vtxtest::RemoveTree(dir);
}

// A file name that a level file gives is a relative name inside the data:
// an absolute one or one that climbs out fails the load with a line naming
// the key, the line and the level file.
TEST_F(LevelLoaderTest, FileNamesThatLeaveTheDataAreRefused) {
    const std::string dir = vtxtest::MakeTempDir("levelnames");
    const std::string good = vtxtest::ReadFile(Level("good.txt"));
    const std::string level = dir + "/lvl.txt";
    struct Name {
        const char* name;
        const char* why;
    };
    // Both kinds of slash count, at the start and between the parts. "DATA\..\..\x.txt" goes down
    // one directory and up two, so it ends outside although it begins inside.
    const Name names[] = {
        {"/etc/hostname", "it is an absolute name"},
        {"\\abs\\file.txt", "it is an absolute name"},
        {"DATA\\..\\..\\x.txt", "it climbs out of its directory"},
        {"..\\x.txt", "it climbs out of its directory"},
        {"a/../../x.txt", "it climbs out of its directory"},
    };
    // The last key belongs to a layer section and the others to the level itself; all of them must
    // refuse a name in the same way.
    for (const char* key : {"path_file", "trigger_file", "sprite_file", "tile_set"}) {
        const size_t at = good.find(std::string(key) + " = ");
        ASSERT_NE(at, std::string::npos) << key;
        const size_t end = good.find('\n', at);
        // The line number is one more than the line ends before the key. Just the value is
        // replaced, so the key stays on that line in every file written below.
        const int line = 1 + int(std::count(good.begin(), good.begin() + long(at), '\n'));
        for (const Name& n : names) {
            SCOPED_TRACE(std::string(key) + " = " + n.name);
            ASSERT_TRUE(vtxtest::WriteFile(level, good.substr(0, at) + key + " = " + n.name +
                                                      good.substr(end)));
            // No freeing is needed between the names: the next load drops whatever this one had
            // read before the refusal.
            EXPECT_EQ(LoadLevel(level.c_str()), PZ_FAIL);
            EXPECT_TRUE(log_.Has("File name '" + std::string(n.name) + "' of key " + key +
                                 " refused: " + n.why + " at line " + std::to_string(line) +
                                 " in file '" + level + "'"))
                << log_.Text();
        }
    }
    vtxtest::RemoveTree(dir);
}

} // namespace
