// The weapon sets row, the tab strip, the HUD help, the shop keeper's TV,
// the diodes, the logo strip and the weapon test button.
#include <SDL/SDL.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

#include "game/level/hud.h"
#include "game/level/level_menu_data.h"
#include "tests/frontend/hangar_fixture.h"

namespace hangartest {
namespace {

using vtxtest::MoveMouse;
using WeaponSets = HangarPanel;

// The buttons are 30 pixels high from kScreenH - 116; 15 down is their middle.
constexpr int kSetY = kScreenH - 116 + 15;

// Both fields matter: the count says whether the device is owned, and the level how many set
// buttons the row has.
void OwnSets(CHero* hero, int level) {
    hero->devices[DEV_WEAPON_SETS]->count = 1;
    hero->devices[DEV_WEAPON_SETS]->level = level;
}
// The row shifts 20 pixels left per level, the buttons are 42 apart, and 17 is half a button's
// width. Level 0, button 1 gives 240 + 42 + 17 = 299; level 3, button 2 gives 240 - 60 + 84 + 17 =
// 281.
int SetX(int level, int i) {
    return 240 - 20 * level + 42 * i + 17;
}

TEST_F(WeaponSets, TwoButtonsAtLevelZeroFiveFromLevelThree) {
    struct Case {
        int level, buttons;
    };
    // The number of buttons is the level plus 2, held at 5: level 1 has 3, and level 4 still has
    // 5.
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{3, 5}, Case{4, 5}}) {
        SCOPED_TRACE(c.level);
        OwnSets(hero_, c.level);
        // Runs one past the largest row, so that i = 5 shows there is no sixth button. The help
        // counts sets from 1, so button 1 reads EMPTY SET 2.
        for (int i = 1; i < 6; i++) {
            Point(SetX(c.level, i), kSetY);
            // Cleared before each probe, because an empty text is one of the expected results and
            // text from the probe before would hide it.
            ClearHelp();
            Input();
            menu_->DoWeaponSets();
            EXPECT_EQ(Help(), i < c.buttons ? "EMPTY SET " + std::to_string(i + 1) : "") << i;
        }
    }
    // Without device 11 there is no row.
    hero_->devices[DEV_WEAPON_SETS]->count = 0;
    Point(SetX(0, 1), kSetY);
    ClearHelp();
    menu_->DoWeaponSets();
    EXPECT_EQ(Help(), "");
}

TEST_F(WeaponSets, AClickOnAnEmptySetMakesItCurrentAtLowBrightness) {
    OwnSets(hero_, 0);
    CShopItem* gun = Mount("DAISYCUTTER", 0, 0);
    menu_->cargoItem = gun;
    // The item page is open and the shop's tab 2 is where it came from, so the switch of sets is
    // expected to lead back there.
    menu_->page = kPageItem;
    menu_->returnPage = kPageShop;
    menu_->shopTab = 2;
    Point(SetX(0, 1), kSetY);
    Press({kInputMouseLeft}, [&] { menu_->DoWeaponSets(); });
    EXPECT_EQ(hero_->curr_ws, 1);
    EXPECT_EQ(gun->state, ITEM_STATE_CARGO) << "the new set mounts nothing";
    // The gun is a cargo item now, yet the view start that pointed to it is reset to null.
    EXPECT_EQ(menu_->cargoItem, nullptr);
    EXPECT_EQ(Calls("SetMenu(6, 2)"), 1);
    menu_->DoWeaponSets();
    EXPECT_EQ(Help(), "CURRENT 2");

    // The empty set's button is drawn at brightness 100 of 255.
    Point(-100, -100);
    // Cursor away, glow at 0 and set 0 current again: nothing but the empty set's own dimming may
    // affect the brightness measured below.
    menu_->weaponSetGlow[1] = 0.0f;
    hero_->curr_ws = 0;
    // Takes the strongest single colour channel within button 1's 34 by 30 pixels.
    auto brightest = [&](const vtxtest::Screenshot& s) {
        int best = 0;
        for (int y = kScreenH - 116; y < kScreenH - 86; y++)
            for (int x = SetX(0, 1) - 17; x < SetX(0, 1) + 17; x++) {
                const Rgb c = Px(s, x, y);
                best = std::max(best, std::max(c.r, std::max(c.g, c.b)));
            }
        return best;
    };
    const int empty = brightest(Frame([&] { menu_->DoWeaponSets(); }));
    // The same button with one item in its set is the reference for full brightness. Count() is
    // needed after the direct write, as the count tells an empty set from a filled one.
    hero_->weapon_sets[1]->slots.SetAt(0, gun);
    hero_->weapon_sets[1]->Count();
    const int full = brightest(Frame([&] { menu_->DoWeaponSets(); }));
    ASSERT_GT(full, 100);
    // If the full button peaks at 255, the empty one should peak at 100; at 204 it would be 80.
    // The margin of 6 allows for rounding in the drawing.
    EXPECT_NEAR(empty, full * 100 / 255, 6);
}

// Ctrl+click copies the current set into the clicked one and makes that one current. The copies
// are the same item pointers, so both sets then refer to one gun.
TEST_F(WeaponSets, CtrlClickCopiesIntoAnotherSetOnly) {
    OwnSets(hero_, 3);
    CShopItem* gun = Mount("DAISYCUTTER", 0, 0);
    CShopItem* missiles = Mount("MISSILES", 0, 4);
    Point(SetX(3, 2), kSetY);
    Input({kCtrl});
    menu_->DoWeaponSets();
    EXPECT_EQ(Help(), "COPY 3");
    Press({kCtrl, kInputMouseLeft}, [&] { menu_->DoWeaponSets(); });
    EXPECT_EQ(hero_->curr_ws, 2);
    EXPECT_EQ(SetEntry(2, 0), gun);
    EXPECT_EQ(SetEntry(2, 4), missiles);
    EXPECT_EQ(hero_->weapon_sets[2]->count, 2);

    // Ctrl+click on the current set does nothing.
    hero_->weapon_sets[2]->slots.SetAt(0, nullptr);
    // The current set now differs from set 0, so a repeated copy would bring the gun back to slot
    // 0 and be noticed.
    hero_->weapon_sets[2]->Count();
    Press({kCtrl, kInputMouseLeft}, [&] { menu_->DoWeaponSets(); });
    EXPECT_EQ(hero_->curr_ws, 2);
    EXPECT_EQ(SetEntry(2, 0), nullptr);
    Input({kCtrl});
    menu_->DoWeaponSets();
    EXPECT_EQ(Help(), "CURRENT 3");
    // The source of the copy is unchanged, also after its copy was edited.
    EXPECT_EQ(SetEntry(0, 0), gun);
}

// With the terminal out the row takes neither the click nor the hover, even with the cursor on a
// button.
TEST_F(WeaponSets, NotWhileTheTerminalIsOut) {
    OwnSets(hero_, 0);
    TerminalOut();
    Point(SetX(0, 1), kSetY);
    Press({kInputMouseLeft}, [&] { menu_->DoWeaponSets(); });
    EXPECT_EQ(hero_->curr_ws, 0);
    EXPECT_EQ(Help(), "");
}

using HangarTabs = HangarPanel;

TEST_F(HangarTabs, OnlyInTheHangarContext) {
    // The tests place the strip one pixel left of the panel; the cells are 50 wide from there.
    const float x = menu_->panelX - 1.0f;
    // The strip's last cell, which no page lights: drawn or left black.
    auto strip = [&](const vtxtest::Screenshot& s) {
        return Any(s, static_cast<int>(x) + 4 * 50 + 2, 2, static_cast<int>(x) + 5 * 50 - 2, 28,
                   [](Rgb c) { return c.r + c.g + c.b > 60; });
    };
    // First shows that the probe does see the strip in the hangar, so the black results in the
    // other contexts mean something.
    EXPECT_TRUE(strip(Frame([&] { menu_->DoHangarTabs(x, 0.0f); })));
    for (int context : {kMenuContextMission, kMenuContextTitle}) {
        SCOPED_TRACE(context);
        menu_->context = context;
        EXPECT_FALSE(strip(Frame([&] { menu_->DoHangarTabs(x, 0.0f); })));
        // Cell 2 would open the shop's tab 1 in the hangar. Here the click must not switch pages
        // either.
        Point(static_cast<int>(x) + 2 * 50 + 10, 10);
        Press({kInputMouseLeft}, [&] { menu_->DoHangarTabs(x, 0.0f); });
        EXPECT_EQ(Calls("SetMenu(6, 1)"), 0);
    }
}

TEST_F(HangarTabs, CellsSwitchToTheHangarAndTheShopTabs) {
    const float x = menu_->panelX - 1.0f;
    // Clicks 10 pixels into a cell, at x + 50 * cell + 10. Cells 2 and 3 stand for shop tabs 1 and
    // 2.
    auto click = [&](int cell) {
        Point(static_cast<int>(x) + cell * 50 + 10, 10);
        Press({kInputMouseLeft}, [&] { menu_->DoHangarTabs(x, 0.0f); });
    };
    click(0); // shown already
    EXPECT_TRUE(vtxtest::MenuCalls().calls.empty());
    click(2);
    EXPECT_EQ(Calls("SetMenu(6, 1)"), 1);
    click(2); // that tab is shown
    EXPECT_EQ(Calls("SetMenu(6, 1)"), 1);
    click(3);
    EXPECT_EQ(Calls("SetMenu(6, 2)"), 1);
    click(4); // the end cap
    click(0);
    EXPECT_EQ(Calls("SetMenu(1, 0)"), 1);
    // Six clicks, three switches: cells already shown and the end cap record nothing.
    EXPECT_EQ(vtxtest::MenuCalls().calls.size(), 3u);
}

// Gives the hangar fixture a HUD of its own, because the help reads the gauges' position from the
// global one.
class HudHelp : public HangarPanel {
protected:
    void SetUp() override {
        HangarPanel::SetUp();
        hud_.reset(new CHud());
        // The cases below count from this height: the gauges lie at y 480 to 530.
        hud_->baseY = 480;
        saved_ = g_Hud;
        g_Hud = hud_.get();
    }
    void TearDown() override {
        // The global is put back before the HUD is freed, so it does not point to a deleted object
        // at any time.
        g_Hud = saved_;
        hud_.reset();
        HangarPanel::TearDown();
    }
    std::unique_ptr<CHud> hud_;
    CHud* saved_ = nullptr;
};

TEST_F(HudHelp, HullHeatAndWeaponSetGauges) {
    // 100 of 200 reads 50. Heat 299 of 300 is 99.67 and reads 99, as the percentage is cut off and
    // not rounded.
    hero_->max_hull = 200;
    hero_->hull = 100.0f;
    hero_->max_heat = 300;
    hero_->heat = 299.0f;
    struct Case {
        int x, y;
        const char* help;
    };
    // Points at the gauges' edges: hull takes x 2 and 53, heat 55 and 98, and both still take y
    // 530. One pixel on, at x 99 or y 531, there is no help.
    const Case cases[] = {
        {2, 480, "HULL 50"},  {53, 530, "HULL 50"}, {55, 500, "HEAT 99"},
        {98, 530, "HEAT 99"}, {99, 500, ""},        {30, 531, ""},
    };
    for (const Case& c : cases) {
        Point(c.x, c.y);
        ClearHelp();
        menu_->ShowHudHelp();
        EXPECT_EQ(Help(), c.help) << c.x << ", " << c.y;
    }
    // The weapon set lamp wins where it overlaps, once device 11 is owned.
    hero_->curr_ws = 3;
    // Above both gauges, so the lamp alone can answer here, and it does so once the device is
    // owned. The set is shown counted from 1: curr_ws 3 reads CURRENT 4.
    Point(50, 475);
    ClearHelp();
    menu_->ShowHudHelp();
    EXPECT_EQ(Help(), "");
    OwnSets(hero_, 2);
    menu_->ShowHudHelp();
    EXPECT_EQ(Help(), "CURRENT 4");
    // This point is also inside the hull gauge, where HULL would be the answer without the lamp.
    Point(50, 500);
    menu_->ShowHudHelp();
    EXPECT_EQ(Help(), "CURRENT 4");
    // A zero maximum reads 0.
    hero_->max_hull = 0;
    hero_->max_heat = 0;
    Point(20, 500);
    menu_->ShowHudHelp();
    EXPECT_EQ(Help(), "HULL 0");
    Point(70, 500);
    menu_->ShowHudHelp();
    EXPECT_EQ(Help(), "HEAT 0");
}

// Starts every test with no texts and the typing at its first character, so a test sees just the
// lines it sets itself.
class ShopKeeper : public HangarPanel {
protected:
    void SetUp() override {
        HangarPanel::SetUp();
        for (int i = 0; i < kShopTextCount; i++)
            g_LevelMenuData.shopTexts[i] = nullptr;
        menu_->page = kPageShop;
        menu_->typingTimer = 0.5f;
        menu_->typingLine = 0;
        menu_->typingChars = 0;
        menu_->noiseTimer = 0.1f;
        menu_->scanY = 29.0f;
    }
    void TearDown() override {
        // The global table may point to lines_, which ends with the fixture, so the pointers are
        // dropped first.
        for (int i = 0; i < kShopTextCount; i++)
            g_LevelMenuData.shopTexts[i] = nullptr;
        HangarPanel::TearDown();
    }
    // Green text pixels in the row of line l.
    bool LineShown(const vtxtest::Screenshot& s, int l) const {
        return Any(s, static_cast<int>(menu_->panelX) + 126, 57 + 16 * l,
                   static_cast<int>(menu_->panelX) + 240, 57 + 16 * l + 12,
                   [](Rgb c) { return c.g > 150 && c.r < 120 && c.b < 120; });
    }
    CExternalText lines_[2];
};

// The first text has 11 characters and there is a gap at index 1, which has to be skipped without
// stopping the typing.
TEST_F(ShopKeeper, LinesTypeOutOnceSkippingMissingOnes) {
    lines_[0].Set("HELLO THERE");
    lines_[1].Set("BUY NOW");
    g_LevelMenuData.shopTexts[0] = &lines_[0];
    g_LevelMenuData.shopTexts[2] = &lines_[1];
    // Nothing is typed during the first half second.
    Run(24, [&] { menu_->DrawShopKeeper(); });
    EXPECT_EQ(menu_->typingChars, 0);
    Run(6, [&] { menu_->DrawShopKeeper(); });
    EXPECT_EQ(menu_->typingLine, 0);
    EXPECT_GT(menu_->typingChars, 0);
    EXPECT_LT(menu_->typingChars, 11);
    // Long enough to finish both lines. The line index then rests at kShopTextCount, which marks
    // the typing as done.
    Run(400, [&] { menu_->DrawShopKeeper(); });
    EXPECT_EQ(menu_->typingLine, kShopTextCount) << "lines 1, 3 and 4 are passed over";
    EXPECT_EQ(menu_->typingChars, 0);
    // Later frames show every line at once and type nothing more.
    const vtxtest::Screenshot shot = Frame([&] { menu_->DrawShopKeeper(); });
    EXPECT_TRUE(LineShown(shot, 0));
    EXPECT_FALSE(LineShown(shot, 1));
    EXPECT_TRUE(LineShown(shot, 2));
    EXPECT_FALSE(LineShown(shot, 3));
    EXPECT_EQ(menu_->typingLine, kShopTextCount);

    // Away from the shop page the lines are neither typed nor drawn.
    menu_->page = kPageHangar;
    // Typing is set back to its start, so that an unchanged timer shows it did not run on this
    // page.
    menu_->typingLine = 0;
    menu_->typingTimer = 0.5f;
    const vtxtest::Screenshot hangar = Frame([&] { menu_->DrawShopKeeper(); });
    EXPECT_FALSE(LineShown(hangar, 0));
    EXPECT_EQ(menu_->typingTimer, 0.5f);
}

TEST_F(ShopKeeper, NoiseAndScanLineStayInRange) {
    // A fixed seed makes the random noise and scan line the same in each run with the same rand().
    srand(7);
    CPZTexture* noise = menu_->textures[kMenuTextureTvNoise];
    int rising = 0, scanning = 0;
    // The ranges are checked after every frame, and ASSERT ends the test at the first value
    // outside them.
    for (int i = 0; i < 3000; i++) {
        menu_->DrawShopKeeper();
        ASSERT_GE(menu_->noiseAlpha, 0.0f);
        ASSERT_LE(menu_->noiseAlpha, 100.0f);
        ASSERT_TRUE(menu_->noiseMirror == 0 || menu_->noiseMirror == 2 || menu_->noiseMirror == 4);
        ASSERT_GE(menu_->scanRow, 0.0f);
        ASSERT_LE(menu_->scanRow, static_cast<float>(noise->imageH - 2));
        rising += menu_->noiseState == 1;
        scanning += menu_->scanActive;
    }
    // Without these two the range checks would also pass if neither effect had ever started.
    EXPECT_GT(rising, 0);
    EXPECT_GT(scanning, 0);
}

TEST_F(ShopKeeper, TheBlankFaceWithoutShopFaces) {
    CPZArray<CPZSpriteObject>* saved = g_LevelMenuData.shopFaces;
    g_LevelMenuData.shopFaces = nullptr;
    menu_->noiseState = 0;
    // Both timers are far from running out, so noise or a scan line cannot pass for the blank face
    // in the picture.
    menu_->noiseTimer = 100.0f;
    menu_->scanTimer = 100.0f;
    const vtxtest::Screenshot shot = Frame([&] { menu_->DrawShopKeeper(); });
    g_LevelMenuData.shopFaces = saved;
    // The blank face fills the TV's screen (the tab sheet's frames are 30 high).
    const int X = static_cast<int>(menu_->panelX) + 22, Y = 30 + 22;
    EXPECT_TRUE(
        Any(shot, X + 10, Y + 10, X + 50, Y + 60, [](Rgb c) { return c.r + c.g + c.b > 30; }));
}

using StatusPanels = HangarPanel;

TEST_F(StatusPanels, DiodesBlinkOnTheirTimer) {
    srand(3);
    // An expired timer makes this call choose a new interval: 10 to 19 steps of about 0.0133,
    // roughly 0.13 to 0.25 seconds. The slightly different factors leave space for float rounding.
    menu_->diodeTimer = 0.0f;
    menu_->DrawDiodes();
    EXPECT_GE(menu_->diodeTimer, 10 * 0.0133f);
    EXPECT_LE(menu_->diodeTimer, 19 * 0.01334f);
    int lit = 0;
    for (int i = 0; i < 200; i++) {
        menu_->DrawDiodes();
        for (int d : menu_->diodes) {
            ASSERT_TRUE(d == 0 || d == 1);
            lit += d;
        }
    }
    // Over 200 frames three diodes give at most 600. A sum strictly between 0 and 600 means they
    // were neither dark nor lit throughout.
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, 600);
}

TEST_F(StatusPanels, LogoStripBelowTheTabs) {
    // The strip's frame (250 x 180, a blue-grey outline) from y 32, under
    // the 30-pixel tab strip; nothing above it.
    const vtxtest::Screenshot shot = Frame([&] { menu_->DrawLogoStrip(); });
    const int x = static_cast<int>(menu_->panelX);
    // Tells the outline from grey or white pixels by its blue, which must exceed red by more than
    // 40.
    const auto frame = [](Rgb c) { return c.b > 120 && c.b > c.r + 40; };
    EXPECT_TRUE(Any(shot, x + 100, 32, x + 140, 32, frame));
    EXPECT_TRUE(Any(shot, x + 100, 32 + 179, x + 140, 32 + 179, frame));
    EXPECT_FALSE(Any(shot, x, 0, x + 249, 29, [](Rgb c) { return c.r + c.g + c.b > 30; }));
}

TEST_F(StatusPanels, WeaponTestButtonClosesTheMenu) {
    // The button's corner is 13, kScreenH - 170, and 16 further is its middle.
    Point(13 + 16, kScreenH - 170 + 16);
    Input();
    menu_->DoWeaponTestButton();
    EXPECT_EQ(Help(), "TEST");
    EXPECT_GT(menu_->testButtonGlow, 0.0f);
    Press({kInputMouseLeft}, [&] { menu_->DoWeaponTestButton(); });
    EXPECT_EQ(Calls("Close"), 1);
    // 33 pixels below the button's top edge, just outside it. Ten frames there are enough for the
    // glow to fade to exactly 0.
    Point(13 + 16, kScreenH - 137);
    ClearHelp();
    Run(10, [&] { menu_->DoWeaponTestButton(); });
    EXPECT_EQ(Help(), "");
    EXPECT_EQ(menu_->testButtonGlow, 0.0f);
}

// The menu's whole frame runs the ship's panels while the hero flies its
// ship, in a mission's pause menu as in the hangar: a click on a weapon set
// makes it current in both. The weapon test button is there, and closes the
// menu, only in a hangar with a shop; on foot the hero has no panels.
TEST_F(StatusPanels, TheMenuFrameRunsTheShipPanelsInAMissionAsInTheHangar) {
    const struct {
        int levelType, shopType, context, jetpack;
        bool panels, testButton;
    } cases[] = {
        {kLevelMission, 0, kMenuContextMission, 0, true, false},
        {kLevelHangar, 1, kMenuContextHangar, 0, true, true},
        {kLevelHangar, 0, kMenuContextHangar, 0, true, false},
        {kLevelMission, 0, kMenuContextMission, 1, false, false},
    };
    // Level 0 gives two set buttons; button 1 is the one clicked in each case.
    OwnSets(hero_, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level type " << c.levelType << ", shop " << c.shopType
                                          << ", jet pack " << c.jetpack);
        // Level type, shop type and context are set together, since the frame picks its panels
        // from them. The current set and the call log are also reset, so no case can pass on the
        // result of the one before.
        g_LevelType = c.levelType;
        g_ShopType = c.shopType;
        menu_->context = c.context;
        menu_->page = c.context == kMenuContextMission ? kPagePause : kPageHangar;
        menu_->returnPage = menu_->page;
        // Open and at rest (a closing in the case before slides all out).
        menu_->visibility = kMenuOpen;
        menu_->panelSlide = menu_->modelSlide = menu_->cargoSlide = 0;
        menu_->panelX = static_cast<float>(kScreenW - 250);
        menu_->modelPos = 255.0f;
        menu_->cargoPos = 0.0f;
        hero_->jetpack_mode = c.jetpack;
        hero_->curr_ws = 0;
        vtxtest::MenuCalls().Reset();
        // The fatal checks inside MoveMouse end that helper alone; the wrapper ends the test as
        // well, so no click is judged with the cursor in the wrong place.
        ASSERT_NO_FATAL_FAILURE(MoveMouse(SetX(0, 1), kSetY));
        Press({kInputMouseLeft}, [&] { menu_->Draw(); });
        EXPECT_EQ(hero_->curr_ws, c.panels ? 1 : 0);
        ASSERT_NO_FATAL_FAILURE(MoveMouse(13 + 16, kScreenH - 170 + 16));
        Press({kInputMouseLeft}, [&] { menu_->Draw(); });
        EXPECT_EQ(Calls("Close"), c.testButton ? 1 : 0);
    }
    // The last case leaves the hero on foot, so the mode is put back.
    hero_->jetpack_mode = 0;
}

} // namespace
} // namespace hangartest
