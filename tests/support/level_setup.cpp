/*
 * Builds a playable level in the test's own process and takes it apart again. Load opens the
 * window and archive, binds the controls, reads the definitions, makes the hero, then loads the
 * level and fonts; Free releases them and clears the globals. The state lives in the game's
 * globals, so one level stands at a time and Free must run before the next Load.
 */
#include "tests/support/level_setup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/tile_map.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "platform/pkio.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"

namespace vtxtest {

namespace {

// The controls' slots: fire, up, down, left, right.
constexpr int kFireSlot = 12, kUpSlot = 0, kDownSlot = 3, kLeftSlot = 6, kRightSlot = 9;

} // namespace

// A failed assertion returns from this function only, so a caller wraps the call in
// ASSERT_NO_FATAL_FAILURE to stop as well.
void LoadLevelDefinitions() {
    g_Input = new CPZInput();
    memset(g_Input->states, 0, sizeof g_Input->states);
    memset(g_Input->latches, 1, sizeof g_Input->latches);
    g_CollisionQuery = new CPZTileCollision();
    ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
    ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
    ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
}

void FreeLevelDefinitions() {
    FreeLevelMenuData();
    FreeShopItemTypes();
    FreeHeroModels();
    FreeExternalStrings();
    delete g_CollisionQuery;
    g_CollisionQuery = nullptr;
    delete g_Input;
    g_Input = nullptr;
}

void LevelStart::Load(GlWindow& window, const LevelStartOptions& options) {
    // The data file names further down are relative, so the working directory must be the source
    // tree first.
    ASSERT_EQ(0, chdir(SourceDir().c_str()));
    ASSERT_NO_FATAL_FAILURE(window.Begin());
    ASSERT_NO_FATAL_FAILURE(window.OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n"));
    ASSERT_EQ(pkio_open_archive((SourceDir() + "/data/vtx.dat").c_str(), -1), PKIO_OK);
    // Seeding before anything loads makes random draws during loading repeat for the same seed.
    srand(options.seed);
    g_DrawTiles = 1;
    g_Controls[kFireSlot] = kLevelFireKey;
    g_Controls[kUpSlot] = kLevelUpKey;
    g_Controls[kDownSlot] = kLevelDownKey;
    g_Controls[kLeftSlot] = kLevelLeftKey;
    g_Controls[kRightSlot] = kLevelRightKey;
    g_Difficulty = 1;
    g_TransitionState = 0;
    ASSERT_NO_FATAL_FAILURE(LoadLevelDefinitions());
    if (options.gameDefs) {
        // Set before the reads, so Free still releases the lists when one of them fails.
        gameDefs_ = true;
        ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
        ASSERT_EQ(SelectGameDef(0), 0);
    }
    // The global points into this object, which must therefore outlive the level until Free clears
    // the pointer.
    g_CheckPoint = &record_;
    g_Heroes[0] = new CHero();
    ASSERT_EQ(g_Heroes[0]->Init(), 0);
    ASSERT_EQ(LoadLevel(options.level.c_str()), 0) << window.Log();
    CHero* hero = g_Heroes[0];
    hero->NewGame(true);
    ASSERT_EQ(hero->LoadDefs("DATA\\DEFS\\Hero.txt"), 0) << window.Log();
    hero->SelectWeaponSet(0, true, false, false);
    ASSERT_EQ(BindFixedTexts(), 0);
    ASSERT_EQ(LoadGameFonts(), 0) << window.Log();
    // Comes last to drop whatever the loading and the new game wrote into the record.
    record_.Reset();
}

void LevelStart::Free(GlWindow& window) {
    ReleaseGameFonts();
    FreeLevel();
    delete g_Heroes[0];
    g_Heroes[0] = nullptr;
    if (g_LevelTexts) {
        g_LevelTexts->Clear(true);
        delete g_LevelTexts;
        g_LevelTexts = nullptr;
    }
    g_CheckPoint = nullptr;
    g_TransitionState = 0;
    if (gameDefs_) {
        FreeGameDefLists();
        FreeGameDefPaths();
        gameDefs_ = false;
    }
    FreeLevelDefinitions();
    // The slots go back to 0, not to the values they had before Load.
    for (int slot : {kFireSlot, kUpSlot, kDownSlot, kLeftSlot, kRightSlot})
        g_Controls[slot] = 0;
    g_Difficulty = 0;
    pkio_close_all();
    window.End();
}

} // namespace vtxtest
