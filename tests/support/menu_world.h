// The world of the menu's in-process tests: a private X server with Mesa's
// software GL and OpenAL Soft's null device, an 800 x 600 window, the working
// directory at the sources, the text bundle (the project's, or a copy whose
// named lines carry test texts), the fonts, the item types and sounds where
// the tests ask for them, the test's own input, a console that is closed and
// a shut-down that throws. A player hero with the 21 device items, an empty
// inventory and five empty weapon sets, and the menu object, started from
// the sample pictures (CMenu::Init) or bare for fixtures that load the
// pictures their pages draw. A fixture's SetUp calls OpenWorld, then
// MakeHero and MakeMenu as it needs; its TearDown ends with CloseWorld.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/input.h"
#include "tests/support/gl_window.h"
#include "tests/support/screenshot.h"

class CHero;
class CMenu;
class CShopItem;
class CShopItemType;

namespace vtxtest {

// What a world loads beside the window, the bundle and the fonts.
struct MenuWorldSetup {
    // Bundle lines (by id) replaced by test texts; none: the project's bundle.
    std::map<std::string, std::string> texts;
    bool itemTypes = true; // SHOP_ITEM_FILE
    bool sounds = true;    // InitSound and "DATA\DEFS\sound_full.txt"
};

// What the world's shut-down throws instead of ending the program.
struct ShutDownCalled {
    int code;
};

// Sets whether the console is shown, as the console does (the hotkeys'
// gate); hidden at each OpenWorld.
void ShowConsole(bool shown);

class MenuWorld : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    explicit MenuWorld(const char* caption) : window_(caption) {}

    // The window, the bundle, the fonts, what setup asks for, the input and
    // the console and shut-down hooks.
    void OpenWorld(const MenuWorldSetup& setup = MenuWorldSetup());
    // Hero 0 with the device items (the owned ones count 1, the others 0),
    // an empty inventory and five empty weapon sets.
    void MakeHero(const std::vector<int>& owned = {0});
    static std::vector<int> AllDevices();
    // The menu for hero 0 (g_Menu): started by CMenu::Init, or bare (no
    // pictures, open, in the hangar's context).
    void MakeMenu(bool init);
    // Frees the menu, the hero and what OpenWorld loaded; the hooks, the
    // input and the working directory as they were.
    void CloseWorld();

    static std::string Menu(const char* file) { return std::string("DATA\\MENU\\") + file; }
    static CShopItemType* Type(const char* name);
    // A new item of a type (level, state), not placed in any list.
    static CShopItem* NewItem(const char* type, int level, int state);

    // The menu cursor at a window position.
    void Point(float x, float y);
    // One input poll: the keys (SDL key codes) and mouse buttons (input
    // codes 324, 325) held down, at the next tick; pass none to release
    // everything.
    void Input(std::initializer_list<int> down = {}, int wheel = 0);
    // A press that the next frame call sees as a new hit, then its release.
    void Press(std::initializer_list<int> down, const std::function<void()>& frame);

    std::string Help() const;
    bool HelpRed() const;

    // One frame of draw at frameTime_, read back as screenshot number.
    vtxtest::Screenshot Frame(int number, const std::function<void()>& draw);
    static Rgb Px(const vtxtest::Screenshot& s, int x, int y);
    // A pixel of the rectangle (edges included, clipped to the picture) passes test.
    static bool Any(const vtxtest::Screenshot& s, int x0, int y0, int x1, int y1,
                    const std::function<bool(Rgb)>& test);

    float frameTime_ = 0.05f;
    uint32_t ticks_ = 0; // of the last Input poll, 20 apart
    vtxtest::GlWindow window_;
    char cwd_[4096] = {};
    std::string bundle_;
    CPZInput input_;
    CHero* hero_ = nullptr;
    CMenu* menu_ = nullptr;

private:
    void WriteBundle(const std::map<std::string, std::string>& texts);

    bool open_ = false, itemTypes_ = false, sounds_ = false;
    CPZInput* savedInput_ = nullptr;
    CHero* savedHero_ = nullptr;
    ConsoleHooks savedConsole_{};
    void (*savedShutDown_)(int) = nullptr;
};

} // namespace vtxtest
