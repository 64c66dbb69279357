// Linking a read level and freeing it: forward names, weapon levels, menu
// items, live lists, mission length; FreeLevel over live objects, twice and
// with nothing loaded; the level-list look-ups.
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/tile_map.h"
#include "game/actors/behavior.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy.h"
#include "game/actors/explosion.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"
#include "game/actors/score_number.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/actors/weapon.h"
#include "game/level/game_defs.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"
#include "platform/tfp_gl.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/level_service_doubles.h"
#include "tests/support/tile_service_doubles.h"

namespace {

using deftest::FileError;

// Loads small definition files written to a temporary directory, links them with
// LinkLevelDefinitions and checks the global type tables, menu items and live lists that come out.
// SetUp loads the least a link accepts, a test adds the types it needs, and Link() runs the step
// on its own, without the freeing that LoadLevel does first, so a test can link twice over the
// same tables. The tables are shared globals, so TearDown frees them before the next test. The
// last test needs no level and works on the two level-list globals alone.
void FakeTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// Lines of a file in the test's directory, read through the real loader.
class LinkTest : public ::testing::Test {
protected:
    // The working directory is set first because the data paths below are relative to the source
    // tree, and the texture stub goes in before any sheet is loaded. A failed ASSERT here skips
    // the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
        dir_ = vtxtest::MakeTempDir("levellink");
        vtxtest::LevelServices().Reset();
        vtxtest::TileServices().Reset();
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        // The smallest level the link accepts: one defined behaviour, the
        // trigger table, the common sheets and effects.
        ASSERT_EQ(LoadBehavior(Write("b.txt", "[Behavior = IDLE]\n<on_init = 0>\n").c_str()), 0);
        ASSERT_EQ(LoadTriggers("tests/fixtures/level/triggers.txt"), 0);
        ASSERT_EQ(LoadSpriteTypes("DATA\\LEVEL\\COMMON\\common_s.txt"), 0);
    }
    // Menu items point at shop item types, so the menu data is freed before the types. The screen
    // is deleted and nulled for tests that made one, as a width left behind would change the
    // mission length a later link computes.
    void TearDown() override {
        FreeLevel();
        FreeLevelMenuData();
        FreeShopItemTypes();
        FreeExternalStrings();
        delete g_Screen;
        g_Screen = nullptr;
        glGenTextures = nullptr;
        vtxtest::RemoveTree(dir_);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. Writing the
    // same name again replaces the file, and the path returned lasts as a temporary until the end
    // of the caller's full expression, long enough for c_str().
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        EXPECT_TRUE(vtxtest::WriteFile(path, text));
        return path;
    }
    // The level file holds just an id: the linker wants the open reader, whose caller name and
    // path end up in its messages. Opening it as "LoadLevel" is what makes LevelFileError match.
    int Link() {
        CPZIniFile reader;
        EXPECT_EQ(reader.Open(Write("lvl.txt", "id = LINK\n").c_str(), "LoadLevel"), 0);
        return LinkLevelDefinitions(&reader);
    }
    // Completes the expected message with the path that Link() writes; the text from FileError
    // stops just before the file name.
    std::string LevelFileError(const std::string& message) {
        return FileError("LoadLevel", message) + dir_ + "/lvl.txt' !";
    }

    // Belongs to the fixture object, which is made anew for each test, so ErrorLines() starts from
    // nothing every time.
    deftest::GameLog log_;
    std::string dir_;
};

// The particle, emitter and shot types are read before the explosions they name, so these names
// can only be turned into indices by the link.
TEST_F(LinkTest, ForwardNamesBecomeIndicesAndTheNamesGo) {
    ASSERT_EQ(LoadParticleTypes(Write("p.txt", "[Particle = BURNING]\nsprite = FIRE_SHEET\n"
                                               "explosion = EXPL_LATE\n")
                                    .c_str()),
              0);
    ASSERT_EQ(LoadEmitorTypes(Write("m.txt", "[Emitor = TRAIL]\nparticle = BURNING\n").c_str()), 0);
    ASSERT_EQ(LoadShotTypes(Write("s.txt", "[Shot = ROUND]\nsprite = SHOT_BULLET_SHEET\n"
                                           "explosion = EXPL_LATE\nemitor = TRAIL\n"
                                           "[Shot = PLAIN]\nsprite = SHOT_BULLET_SHEET\n")
                                .c_str()),
              0);
    // Two explosions are defined so that the one named gets index 1; an index of 0 could not be
    // told from a field that was merely zeroed.
    ASSERT_EQ(LoadExplosions(Write("x.txt", "[Explosion = EXPL_EARLY]\n<group = 0>\n"
                                            "particle = BURNING\n[Explosion = EXPL_LATE]\n"
                                            "trigger.BOOM = 3, 4\n<group = 0>\n"
                                            "particle = BURNING\n")
                                 .c_str()),
              0);
    ASSERT_EQ(Link(), 0) << log_.Text();
    // BURNING named EXPL_LATE, the second explosion, so its index is 1. The stored name is null
    // afterwards, which marks the reference as resolved.
    const CParticleType& p = *g_ParticleTypes->items[0];
    EXPECT_EQ(p.explosion, 1);
    EXPECT_EQ(p.explosionName, nullptr);
    const CExplosionType& late = *g_ExplosionTypes->items[1];
    EXPECT_EQ(late.trigger, 0);
    EXPECT_EQ(late.triggerName, nullptr);
    const CShotType& round = *g_ShotTypes->items[0];
    EXPECT_EQ(round.explosion, 1);
    EXPECT_EQ(round.emitorType, 0);
    // A shot that names neither keeps -1 in both fields. Zero would not do for "none", since 0 is
    // TRAIL's own index, as ROUND shows.
    const CShotType& plain = *g_ShotTypes->items[1];
    EXPECT_EQ(plain.explosion, -1);
    EXPECT_EQ(plain.emitorType, -1);

    // A second link (the debug reload) meets no name twice and keeps its results.
    ASSERT_EQ(Link(), 0) << log_.Text();
    EXPECT_EQ(g_ParticleTypes->items[0]->explosion, 1);
    EXPECT_EQ(g_ExplosionTypes->items[1]->trigger, 0);
    EXPECT_EQ(log_.ErrorLines(), 0);
}

// TRAIL is loaded and ROUND names it, as in the test above, but there is no explosion table. The
// link still succeeds and the shot ends with -1 for the emitter instead of 0.
TEST_F(LinkTest, WithoutExplosionsShotsKeepNoEmitter) {
    ASSERT_EQ(LoadParticleTypes(Write("p.txt", "[Particle = DOT]\nsprite = SPARK_SHEET\n").c_str()),
              0);
    ASSERT_EQ(LoadEmitorTypes(Write("m.txt", "[Emitor = TRAIL]\nparticle = DOT\n").c_str()), 0);
    ASSERT_EQ(LoadShotTypes(Write("s.txt", "[Shot = ROUND]\nsprite = SHOT_BULLET_SHEET\n"
                                           "emitor = TRAIL\n")
                                .c_str()),
              0);
    ASSERT_EQ(Link(), 0) << log_.Text();
    EXPECT_EQ(g_ShotTypes->items[0]->emitorType, -1);
    EXPECT_EQ(g_ShotTypes->items[0]->explosion, -1);
}

// The weapon is built by hand so that single levels can be filled: sounds at levels 2 and 5,
// angles at level 3. The link carries each given value upwards until the next given one.
TEST_F(LinkTest, WeaponLevelsAreCompletedFromTheLastGivenLevel) {
    g_WeaponDefs = new CPZArray<CWeaponDef>();
    CWeaponDef* def = new CWeaponDef();
    strcpy(def->name, "GUN");
    g_WeaponDefs->Add(def);
    def->sound_fire[2] = 3;
    def->sound_time[2] = 0.5f;
    def->sound_fire[5] = 7;
    def->sound_time[5] = 0.25f;
    def->streams = new CPZArray<CFireDef>();
    CFireDef* fire = new CFireDef();
    def->streams->Add(fire);
    fire->angle_from[3] = 0.1f;
    fire->angle_to[3] = 0.2f;
    fire->angle_speed[3] = 0.3f;
    ASSERT_EQ(Link(), 0) << log_.Text();
    // Levels 0 and 1 have nothing before them to copy and keep -1 and 0. Levels 2 to 4 take sound
    // 3 with 0.5, and levels 5 to 9 take sound 7 with 0.25.
    const int sounds[kWeaponLevels] = {-1, -1, 3, 3, 3, 7, 7, 7, 7, 7};
    const float times[kWeaponLevels] = {0, 0, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    for (int l = 0; l < kWeaponLevels; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(def->sound_fire[l], sounds[l]);
        EXPECT_FLOAT_EQ(def->sound_time[l], times[l]);
        // The angles were given once, at level 3: levels 0 to 2 stay at zero and level 3 onwards
        // repeats 0.1, 0.2 and 0.3.
        EXPECT_FLOAT_EQ(fire->angle_from[l], l < 3 ? 0.0f : 0.1f);
        EXPECT_FLOAT_EQ(fire->angle_to[l], l < 3 ? 0.0f : 0.2f);
        EXPECT_FLOAT_EQ(fire->angle_speed[l], l < 3 ? 0.0f : 0.3f);
    }
}

// Each fault is repaired before the next is made, so every call to Link() gets past the earlier
// check and stops at the new one. The last call, with all of them repaired, succeeds.
TEST_F(LinkTest, FailuresNameTheFileAndStopInOrder) {
    // A shot type that lost its sheet.
    g_ShotTypes = new CPZArray<CShotType>();
    // Made directly, with a name but no sprite pointer, to reach the linker's own check for a
    // missing sheet.
    CShotType* naked = new CShotType();
    strcpy(naked->name, "NAKED");
    g_ShotTypes->Add(naked);
    EXPECT_EQ(Link(), PZ_FAIL);
    EXPECT_TRUE(log_.Has(LevelFileError("Undefined sprite for [Shot = NAKED]"))) << log_.Text();
    naked->sprite = FindSpriteTypeByName("SHOT_BULLET_SHEET");

    // A behaviour only named by a command.
    ASSERT_EQ(
        LoadBehavior(Write("b2.txt", "[Behavior = RUN]\n<on_init = 0>\nbeh = GHOST\n").c_str()), 0);
    // Loading the file succeeded although GHOST is defined nowhere: a command may name a behaviour
    // that comes later, so the name is checked at the link.
    EXPECT_EQ(Link(), PZ_FAIL);
    EXPECT_TRUE(log_.Has(LevelFileError("Try to use undefined [behavior = GHOST]. May be wrong ID "
                                        "in command 'behavior = ID' ?")));
    // Drops the behaviours along with the enemy data, GHOST's user included, which leaves the
    // table without an entry.
    FreeEnemyData();
    EXPECT_EQ(Link(), PZ_FAIL);
    EXPECT_TRUE(log_.Has(LevelFileError("No behavior loaded")));
    ASSERT_EQ(LoadBehavior(Write("b3.txt", "[Behavior = IDLE]\n<on_init = 0>\n").c_str()), 0);

    // The item file lacks one of the menu's items: the ones before it are made.
    CShopItemType* load = g_ShopItemTypes->items[FindShopItemTypeIndex("MENU_LOAD")];
    // Renaming the type makes the look-up by name miss it. The pointer was fetched beforehand, so
    // the name can be put back further down.
    load->name->Set("SOMETHING_ELSE");
    EXPECT_EQ(Link(), PZ_FAIL);
    EXPECT_TRUE(log_.Has(LevelFileError("Unable to find [item = MENU_LOAD] for menu")));
    // The items are made in the order save, load, new game. Save exists by the time MENU_LOAD is
    // missed, and new game is not reached.
    EXPECT_NE(g_LevelMenuData.menuItemSave, nullptr);
    EXPECT_EQ(g_LevelMenuData.menuItemNewGame, nullptr);
    EXPECT_EQ(g_EnemyLists[0], nullptr); // the live lists come after the items
    load->name->Set("MENU_LOAD");
    ASSERT_EQ(Link(), 0) << log_.Text();
    ASSERT_NE(g_LevelMenuData.menuItemNewGame, nullptr);
    EXPECT_EQ(g_LevelMenuData.menuItemNewGame->type,
              g_ShopItemTypes->items[FindShopItemTypeIndex("MENU_NEW_GAME")]);
}

// The first link has to make the lists and compute the length; the second finds both in place and
// must keep the list objects while removing what is on them.
TEST_F(LinkTest, LiveListsAreEmptiedOrMadeAndMissionLengthComputed) {
    ASSERT_EQ(LoadParticleTypes(Write("p.txt", "[Particle = DOT]\nsprite = SPARK_SHEET\n").c_str()),
              0);
    ASSERT_EQ(LoadShotTypes(Write("s.txt", "[Shot = ROUND]\nsprite = SHOT_BULLET_SHEET\n").c_str()),
              0);
    g_Screen = new CPZScreen();
    g_Screen->width = 800;
    g_Screen->height = 600;
    g_Layers = new CPZArray<CPZTileMap>();
    g_MainLayer = new CPZTileMap();
    g_Layers->Add(g_MainLayer);
    ASSERT_EQ(g_MainLayer->Load("tests/fixtures/level/tiles.txt"), 0) << log_.Text();
    ASSERT_EQ(g_MainLayer->ReLoadMap("tests/fixtures/level/map.txt"), 0) << log_.Text();
    // Zero stands for a length the level did not give, so the link works it out from the main
    // layer and the screen.
    g_MissionLength = 0;
    ASSERT_EQ(Link(), 0) << log_.Text();
    // The map is 60 tiles of 16 pixels, 960 in all, less the 800 of the screen width: 160.
    EXPECT_EQ(g_MissionLength, 60 * 16 - 800);
    for (auto* list : g_EnemyLists)
        ASSERT_NE(list, nullptr);
    ASSERT_NE(g_ScoreNumbers, nullptr);
    ASSERT_NE(g_ShotLists[0], nullptr);
    ASSERT_NE(g_ShotLists[1], nullptr);
    for (auto* layer : g_ParticleLayers)
        ASSERT_NE(layer, nullptr);

    // Objects on the lists: a second link empties the lists it keeps.
    CPZList<CParticle>* layer2 = g_ParticleLayers[2];
    ASSERT_NE(AddParticle(2, 0, 10, 10, 0, 0, 1, 1, true), nullptr);
    ASSERT_NE(FireShot(0, 0, 10, 10, 100, 0, 1, 1), nullptr);
    g_ScoreNumbers->Add(new CScoreNumber(50, 10, 10, nullptr));
    g_EnemyLists[1]->Add(new CEnemy());
    // A length that is not zero counts as given; the second link leaves 1234 alone instead of
    // computing 160 again.
    g_MissionLength = 1234;
    ASSERT_EQ(Link(), 0) << log_.Text();
    // The pointer is the same as before, so the list was emptied in place and not replaced.
    EXPECT_EQ(g_ParticleLayers[2], layer2);
    EXPECT_EQ(layer2->count, 0);
    EXPECT_EQ(g_ShotLists[0]->count, 0);
    EXPECT_EQ(g_ScoreNumbers->count, 0);
    EXPECT_EQ(g_EnemyLists[1]->count, 0);
    EXPECT_EQ(g_MissionLength, 1234);
}

// The shot refers to a sheet, an emitter and an explosion, and live objects refer to the types in
// turn, so every kind has something to lose if the types were deleted first.
TEST_F(LinkTest, FreeLevelDeletesLiveObjectsFirstAndCanRunTwice) {
    ASSERT_EQ(LoadParticleTypes(Write("p.txt", "[Particle = DOT]\nsprite = SPARK_SHEET\n").c_str()),
              0);
    ASSERT_EQ(LoadEmitorTypes(Write("m.txt", "[Emitor = TRAIL]\nparticle = DOT\n").c_str()), 0);
    ASSERT_EQ(
        LoadExplosions(Write("x.txt", "[Explosion = EXPL]\n<group = 0>\nparticle = DOT\n").c_str()),
        0);
    ASSERT_EQ(LoadShotTypes(Write("s.txt", "[Shot = ROUND]\nsprite = SHOT_BULLET_SHEET\n"
                                           "emitor = TRAIL\nexplosion = EXPL\n")
                                .c_str()),
              0);
    ASSERT_EQ(Link(), 0) << log_.Text();
    // Live objects that point into the types and sheets about to go.
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(AddParticle(i, 0, 10, 10, 0, 0, 1, 1, true), nullptr);
    ASSERT_NE(FireShot(0, 0, 10, 10, 100, 0, 1, 1), nullptr);
    ASSERT_NE(FireShot(1, 0, 10, 10, 100, 0, 1, 1), nullptr);
    g_ScoreNumbers->Add(new CScoreNumber(50, 10, 10, nullptr));
    g_LevelTexts = new CPZList<CLevelText>();
    g_LevelTexts->Add(new CLevelText(nullptr));
    g_EnemyLists[0]->Add(new CEnemy());
    g_LevelName = new CPZString("GOING");
    // Key 4 gets trigger 0, a valid index, so the -1 expected later can only come from the reset
    // in FreeLevel.
    g_TriggerKeys[4] = {0, 1, 2};
    g_LevelFileLists[kLevelFilePath] = new CPZList<CPZString>();
    g_LevelFileLists[kLevelFilePath]->Add(new CPZString("p.txt"));
    g_CollisionLayers = new CPZArray<CPZTileMap>();

    // The first pass frees a full level; the second meets null pointers everywhere and must leave
    // the same state.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        FreeLevel();
        EXPECT_EQ(g_SpriteTypes, nullptr);
        EXPECT_EQ(g_ParticleTypes, nullptr);
        EXPECT_EQ(g_EmitorTypes, nullptr);
        EXPECT_EQ(g_ExplosionTypes, nullptr);
        EXPECT_EQ(g_ShotTypes, nullptr);
        EXPECT_EQ(g_Behaviors, nullptr);
        EXPECT_EQ(g_Triggers, nullptr);
        EXPECT_EQ(g_LevelTexts, nullptr);
        EXPECT_EQ(g_ScoreNumbers, nullptr);
        EXPECT_EQ(g_CollisionLayers, nullptr);
        EXPECT_EQ(g_LevelName, nullptr);
        EXPECT_EQ(g_LevelFileLists[kLevelFilePath], nullptr);
        EXPECT_EQ(g_TriggerKeys[4].trigger, -1);
        EXPECT_EQ(g_MusicStream, 0u);
        for (auto* list : g_EnemyLists)
            EXPECT_EQ(list, nullptr);
        for (auto* layer : g_ParticleLayers)
            EXPECT_EQ(layer, nullptr);
    }
    // The shut-down's order: sound first, then the level.
    SoundShutdown();
    FreeLevel();
}

// No fixture is used, so both lists start absent, and a look-up then gives -1 instead of failing.
TEST(LevelLists, FindLevelIndexIgnoresCaseAndAnAbsentList) {
    EXPECT_EQ(FindLevelIndex("anything"), -1);
    EXPECT_EQ(FindBonusLevelIndex("anything"), -1);
    g_LevelList = new CPZList<CPZString>();
    g_BonusLevelList = new CPZList<CPZString>();
    // The sample level is listed twice, at 2 and 3, to show that the first match is returned. The
    // two lists are searched apart: a bonus name is not found among the levels, nor the reverse.
    for (const char* name : {"DATA\\LEVEL\\TITLE\\lvl.txt", "DATA\\LEVEL\\HANGAR\\lvl.txt",
                             "DATA\\LEVEL\\SAMPLE\\lvl.txt", "DATA\\LEVEL\\SAMPLE\\lvl.txt"})
        g_LevelList->Add(new CPZString(name));
    g_BonusLevelList->Add(new CPZString("bonus_a"));
    g_BonusLevelList->Add(new CPZString("bonus_b"));
    EXPECT_EQ(FindLevelIndex("data\\level\\sample\\LVL.TXT"), 2);
    EXPECT_EQ(FindLevelIndex("DATA\\LEVEL\\TITLE\\lvl.txt"), 0);
    EXPECT_EQ(FindLevelIndex("bonus_a"), -1);
    EXPECT_EQ(FindLevelIndex(nullptr), -1);
    EXPECT_EQ(FindBonusLevelIndex("BONUS_B"), 1);
    EXPECT_EQ(FindBonusLevelIndex("DATA\\LEVEL\\TITLE\\lvl.txt"), -1);
    // The strings and lists are released and both pointers nulled, so other tests find the lists
    // absent again.
    g_LevelList->Clear(true);
    g_BonusLevelList->Clear(true);
    delete g_LevelList;
    delete g_BonusLevelList;
    g_LevelList = g_BonusLevelList = nullptr;
}

} // namespace
