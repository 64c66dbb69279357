// The level layer's hooks into the menu as the wiring installs them: nothing
// happens without a menu, and with one the openings reset and the medals show.
#include <gtest/gtest.h>

#include "engine/sprite_object.h"
#include "frontend/menu.h"
#include "game/level/level_hooks.h"
#include "shell/layer_hooks.h"
#include "tests/support/hook_tables.h"

namespace {

TEST(LevelMenuHooks, FrontEndResetsTheOpeningCount) {
    const LevelMenuHooks saved = g_LevelMenuHooks;
    const vtxtest::SavedHookTables tables;
    InstallLayerHooks();
    ASSERT_NE(g_LevelMenuHooks.resetOpenCount, nullptr);
    g_LevelMenuHooks.resetOpenCount(); // no menu yet
    CMenu menu;
    menu.openCount = 3;
    g_Menu = &menu;
    g_LevelMenuHooks.resetOpenCount();
    EXPECT_EQ(menu.openCount, 0);
    g_Menu = nullptr;
    g_LevelMenuHooks = saved;
}

TEST(LevelMenuHooks, FrontEndGivesTheMedalSprite) {
    const LevelMenuHooks saved = g_LevelMenuHooks;
    const vtxtest::SavedHookTables tables;
    InstallLayerHooks();
    EXPECT_EQ(g_LevelMenuHooks.medalSprite(), nullptr); // no menu yet
    CMenu menu;
    CPZSpriteObject* medals = new CPZSpriteObject();
    menu.sprites[kMenuSpriteMedals] = medals; // the menu owns it
    g_Menu = &menu;
    EXPECT_EQ(g_LevelMenuHooks.medalSprite(), medals);
    // The medal sheet also with the item icons loaded.
    menu.itemIcons = new CPZArray<CPZSpriteObject>();
    for (int i = 0; i < 3; i++)
        menu.itemIcons->Add(new CPZSpriteObject());
    EXPECT_EQ(g_LevelMenuHooks.medalSprite(), medals);
    g_Menu = nullptr;
    g_LevelMenuHooks = saved;
}

} // namespace
