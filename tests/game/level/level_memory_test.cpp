// Memory over many level loads under the sanitizers: the sample mission is
// loaded again and again while live enemies, shots, particles, score numbers
// and level texts are about and the hero flies, fires and follows its
// autopilot; FreeLevel then runs twice, after the sound system's shut-down,
// and after loads that fail at each end-of-file check. Any leak or access to
// a freed definition ends the program under ASan and LeakSanitizer.
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/tile_type.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"
#include "game/actors/path.h"
#include "game/actors/score_number.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"
#include "platform/pkio.h"
#include "platform/tfp_gl.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/level_setup.h"
#include "tests/support/tile_service_doubles.h"

namespace {

constexpr const char* kSample = "DATA\\LEVEL\\SAMPLE\\lvl.txt";

void FakeTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

class LevelMemoryTest : public ::testing::Test {
protected:
    // The game's content comes from the packed archive, as in the game.
    static void SetUpTestSuite() {
        ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
    }
    static void TearDownTestSuite() { pkio_close_all(); }
    void SetUp() override {
        ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
        glGenTextures = FakeTextureNames;
        vtxtest::TileServices().Reset();
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.02f;
        ASSERT_NO_FATAL_FAILURE(vtxtest::LoadLevelDefinitions());
    }
    void TearDown() override {
        FreeLevel();
        delete g_Heroes[0]; // outlives the level: nothing of it reads a freed definition
        g_Heroes[0] = nullptr;
        vtxtest::FreeLevelDefinitions();
        delete g_Screen;
        g_Screen = nullptr;
        glGenTextures = nullptr;
    }

    // What the game does for the hero after a load: its gear and effects anew.
    void RearmHero(CHero* hero) {
        hero->NewGame(true);
        ASSERT_EQ(hero->LoadDefs("DATA\\DEFS\\Hero.txt"), 0);
        hero->SelectWeaponSet(0, true, false, false);
    }

    // Puts one of every live object of the level about.
    void Populate() {
        const int drone = FindEnemyType("DRONE");
        const int tank = FindEnemyType("TANK");
        ASSERT_GE(drone, 0);
        ASSERT_GE(tank, 0);
        for (int list = 0; list < kEnemyListCount; ++list)
            ASSERT_NE(SpawnEnemy(list == 1 ? tank : drone, true, list), nullptr);
        for (int list = 0; list < kShotListCount; ++list)
            ASSERT_NE(FireShot(list, FindShotType("SHOT_MISSILE"), 200, 200, 300, 0, 1, 1),
                      nullptr);
        for (int layer = 0; layer < kParticleLayerCount; ++layer)
            ASSERT_NE(AddParticle(layer, FindParticleType("DEBRIS"), 300, 100, 0, -50, 1, 1, true),
                      nullptr);
        g_ScoreNumbers->Add(new CScoreNumber(100, 300, 300, nullptr));
        if (!g_LevelTexts)
            g_LevelTexts = new CPZList<CLevelText>();
        CLevelText* text = new CLevelText(nullptr);
        text->SetText("WAVE INCOMING");
        g_LevelTexts->Add(text);
    }

    void Frames(CHero* hero, int count) {
        for (int i = 0; i < count; ++i) {
            hero->fire = 1;
            hero->Update();
            hero->UpdateWeapons();
            hero->UpdateEffects();
            for (CPZList<CEnemy>* list : g_EnemyLists)
                UpdateEnemyList(list);
            for (CPZList<CShot>* list : g_ShotLists)
                UpdateShots(list);
            UpdateParticleFields();
            for (CPZList<CParticle>* layer : g_ParticleLayers)
                UpdateParticleLayer(layer);
        }
    }

    deftest::GameLog log_;
};

TEST_F(LevelMemoryTest, TwentyLoadsWithLiveObjectsAndAFlyingHero) {
    CHero* hero = new CHero();
    g_Heroes[0] = hero;
    ASSERT_EQ(hero->Init(), 0) << log_.Text();
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
        ASSERT_NE(hero->model, nullptr);
        RearmHero(hero);
        if (cycle % 2 == 1)
            hero->SetAutopilotPath(g_Paths->items[0], 200.0f);
        FillParticleFields();
        Populate();
        ASSERT_NE(hero->weapons, nullptr);
        ASSERT_GT(hero->weapons->count, 0); // armed from the level's weapon definitions
        Frames(hero, 5);
    }
    FreeLevel();
    FreeLevel();
    SoundShutdown();
    FreeLevel();
    EXPECT_EQ(g_SpriteTypes, nullptr);
    EXPECT_EQ(g_Layers, nullptr);
    EXPECT_EQ(g_ParticleFields, nullptr);
}

TEST_F(LevelMemoryTest, LoadsFailingAtEachEndOfFileCheckFreeCleanly) {
    const char* fixtures[] = {
        "err_no_main_layer.txt",     "err_no_starters.txt",        "err_no_paths.txt",
        "err_no_behaviors.txt",      "err_undefined_behavior.txt", "err_no_tile_set.txt",
        "err_no_position.txt",       "err_particle_explosion.txt", "err_shot_emitor.txt",
        "err_explosion_trigger.txt", "err_field_particle.txt",
    };
    for (const char* name : fixtures) {
        SCOPED_TRACE(name);
        ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
        EXPECT_EQ(LoadLevel(("tests/fixtures/level/" + std::string(name)).c_str()), PZ_FAIL);
        FreeLevel();
    }
    // A failed load's remains are freed by the next good load as well.
    EXPECT_EQ(LoadLevel("tests/fixtures/level/err_no_position.txt"), PZ_FAIL);
    ASSERT_EQ(LoadLevel(kSample), 0) << log_.Text();
}

} // namespace
