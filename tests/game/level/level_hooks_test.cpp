// The level layer's hooks into the menu: nothing happens without them or
// without a menu, and the wiring installs the opening-count reset.
#include <gtest/gtest.h>

#include "engine/sprite_object.h"
#include "frontend/menu.h"
#include "game/level/level_hooks.h"
#include "shell/layer_hooks.h"
#include "tests/support/hook_tables.h"

namespace {

TEST(LevelMenuHooks, UninstalledHooksDoNothing) {
    const LevelMenuHooks saved = g_LevelMenuHooks;
    g_LevelMenuHooks = {};
    MenuResetForLevel();
    MenuResetOpenCount();
    EXPECT_EQ(MenuLoadHeroShipBitmaps(), 0);
    MenuSetPage(1);
    EXPECT_EQ(MenuMedalSprite(), nullptr);
    g_LevelMenuHooks = saved;
}

TEST(LevelMenuHooks, FrontEndResetsTheOpeningCount) {
    const LevelMenuHooks saved = g_LevelMenuHooks;
    const vtxtest::SavedHookTables tables;
    InstallLayerHooks();
    ASSERT_NE(g_LevelMenuHooks.resetOpenCount, nullptr);
    MenuResetOpenCount(); // no menu yet
    CMenu menu;
    menu.openCount = 3;
    g_Menu = &menu;
    MenuResetOpenCount();
    EXPECT_EQ(menu.openCount, 0);
    g_Menu = nullptr;
    g_LevelMenuHooks = saved;
}

TEST(LevelMenuHooks, FrontEndGivesTheMedalSprite) {
    const LevelMenuHooks saved = g_LevelMenuHooks;
    const vtxtest::SavedHookTables tables;
    InstallLayerHooks();
    EXPECT_EQ(MenuMedalSprite(), nullptr); // no menu yet
    CMenu menu;
    CPZSpriteObject* medals = new CPZSpriteObject();
    menu.sprites[kMenuSpriteMedals] = medals; // the menu owns it
    g_Menu = &menu;
    EXPECT_EQ(MenuMedalSprite(), medals);
    g_Menu = nullptr;
    g_LevelMenuHooks = saved;
}

} // namespace
