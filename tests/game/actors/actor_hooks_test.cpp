/*
 * Tests the wrappers through which actors reach the level flow, the HUD and the menu. The fixture
 * saves the three global hook tables, blanks them and empties a shared call log before a test,
 * then puts the tables back. One test calls the wrappers on blank tables and expects neutral
 * results, and the other installs lambdas that log or compute from what they receive.
 */
#include "game/actors/actor_hooks.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The actors' hooks of the level flow, the HUD and the menu: absent while
// uninstalled, and called with what the actor passes once installed.
class ActorHooks : public testing::Test {
protected:
    void SetUp() override {
        flow_ = g_LevelFlowHooks;
        hud_ = g_HudHooks;
        menu_ = g_MenuHooks;
        g_LevelFlowHooks = {};
        g_HudHooks = {};
        g_MenuHooks = {};
        calls().clear();
    }
    void TearDown() override {
        g_LevelFlowHooks = flow_;
        g_HudHooks = hud_;
        g_MenuHooks = menu_;
    }
    // Static, because the installed lambdas capture nothing and so have no fixture object to write
    // to. The log outlives a test, which is why SetUp empties it.
    static std::vector<float>& calls() {
        static std::vector<float> c;
        return c;
    }

    LevelFlowHooks flow_;
    HudHooks hud_;
    MenuHooks menu_;
};

TEST_F(ActorHooks, UninstalledServicesDoNothing) {
    BeginLevelEndHook(6.0f);
    TallyStatisticsHook(6.2f);
    EXPECT_FALSE(HudExists());
    HudDrawPercentBar(nullptr);
    HudDrawRemconTarget(nullptr);
    HudDrawPirateMarker(nullptr);
    EXPECT_FALSE(MenuExists());
    EXPECT_FALSE(MenuShown());
    EXPECT_FALSE(MenuWaitingForKey());
    EXPECT_EQ(MenuOpenCount(), 0);
    MenuOpen();
    EXPECT_EQ(MenuShownItem(), nullptr);
    MenuForgetShownItem();
    EXPECT_EQ(MenuLoadItemPicture(0), 0);
    MenuPlaySound(kMenuSoundSwitch);
    EXPECT_EQ(MenuPage(), 0);
    EXPECT_EQ(MenuTexture(kMenuTextureHelpBar), nullptr);
}

TEST_F(ActorHooks, InstalledServicesGetTheirArguments) {
    g_LevelFlowHooks.beginLevelEnd = [](float d) { calls().push_back(d); };
    // Logged negated, so the expected list tells this call apart from beginLevelEnd, which logs
    // its value unchanged.
    g_LevelFlowHooks.tallyStatistics = [](float d) { calls().push_back(-d); };
    g_MenuHooks.playSound = [](int slot) { calls().push_back(static_cast<float>(100 + slot)); };
    g_MenuHooks.loadItemPicture = [](int flag) { return flag + 40; };
    g_MenuHooks.openCount = [] { return 2; };
    g_MenuHooks.page = [] { return 7; };
    BeginLevelEndHook(6.0f);
    TallyStatisticsHook(6.2f);
    MenuPlaySound(kMenuSoundBombReady);
    EXPECT_EQ(calls(), (std::vector<float>{6.0f, -6.2f, 111.0f}));
    EXPECT_EQ(MenuLoadItemPicture(1), 41);
    EXPECT_EQ(MenuOpenCount(), 2);
    EXPECT_EQ(MenuPage(), 7);
}

} // namespace
