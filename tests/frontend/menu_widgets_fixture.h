// The world of the menu page tests: a private X server with Mesa's software
// GL and OpenAL Soft's null device, the project's texts, fonts, sounds and
// item types, a player hero with its device items and the menu started from
// the sample pictures, open on the right of an 800 x 600 screen. Input is fed
// as input frames; the menu cursor is placed directly; frames run at a
// fixed frame time.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/engine_hooks.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/actors/hero.h"
#include "game/state/level_state.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "tests/support/gl_window.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/test_env.h"

namespace menutest {

constexpr float kDt = 0.05f;
constexpr int kKeyShift = 304;
constexpr int kKeyEscape = 27;

inline bool& ConsoleShown() {
    static bool shown = false;
    return shown;
}
inline bool ConsoleShownForTest() {
    return ConsoleShown();
}

struct ShutDownCalled {
    int code;
};
inline void ThrowingShutDown(int code) {
    throw ShutDownCalled{code};
}

class MenuPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_CONF", "/dev/null", 1);
        vtxtest::GlWindow::StartServer(1024, 768);
    }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nGrab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n",
            true));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(BindFixedTexts(), 0);
        ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;
        ASSERT_EQ(InitSound(), 0);
        ASSERT_EQ(LoadSounds("DATA\\DEFS\\sound_full.txt"), 0) << g_LastError;
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        savedInput_ = g_Input;
        g_Input = &input_;
        input_.Enable(true, true, true);
        savedConsole_ = g_ConsoleHooks;
        ConsoleShown() = false;
        g_ConsoleHooks.visible = ConsoleShownForTest;
        savedShutDown_ = g_ShutDownHook;
        g_ShutDownHook = ThrowingShutDown;
        g_LevelType = 2;
        g_Freeze = 0;
        g_Language = 0;
        vtxtest::HeroServices().Reset();

        hero_ = new CHero();
        for (int d = 0; d < kHeroDevices; ++d) {
            hero_->devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
            ASSERT_NE(hero_->devices[d], nullptr);
            hero_->devices[d]->state = ITEM_STATE_DEVICE;
        }
        hero_->name[0] = '\0';
        hero_->face = 0;
        savedHero_ = g_Heroes[0];
        g_Heroes[0] = hero_;

        menu_ = new CMenu();
        ASSERT_EQ(menu_->Init(), 0) << g_LastError;
        g_Menu = menu_;
        menu_->visibility = kMenuOpen;
        menu_->panelX = 800.0f - static_cast<float>(menu_->textures[kMenuTexturePanel]->imageW);
        Keys({});
        input_.SetLatches(1);
    }

    void TearDown() override {
        delete menu_;
        menu_ = nullptr;
        g_Menu = nullptr;
        g_Heroes[0] = savedHero_;
        delete hero_;
        g_Input = savedInput_;
        g_ConsoleHooks = savedConsole_;
        g_ShutDownHook = savedShutDown_;
        g_Freeze = 0;
        g_LevelType = 0;
        FreeShopItemTypes();
        SoundShutdown();
        ReleaseGameFonts();
        FreeExternalStrings();
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        window_.End();
    }

    // One poll with these codes down (keyboard codes, mouse buttons 324..326,
    // joystick buttons 328..337); every other code up.
    void Keys(const std::vector<int>& down) {
        static uint8_t keys[324];
        memset(keys, 0, sizeof keys);
        CPZInputFrame frame;
        frame.joystickPresent = true;
        frame.joyButtonCount = kInputJoyButtonCount;
        for (int c : down) {
            if (c < 324)
                keys[c] = 1;
            else if (c == kInputMouseLeft)
                frame.mouseButtons |= 1;
            else if (c == kInputMouseMiddle)
                frame.mouseButtons |= 2;
            else if (c == kInputMouseRight)
                frame.mouseButtons |= 4;
            else if (c >= kInputJoyButton0)
                frame.joyButtons[c - kInputJoyButton0] = 1;
        }
        frame.keys = keys;
        frame.keyCount = 324;
        input_.Apply(frame);
    }
    // All codes up, seen up by their hit latches, then these codes pressed.
    void Press(const std::vector<int>& down) {
        Keys({});
        input_.SetLatches(1);
        Keys(down);
    }
    void Cursor(float x, float y) {
        menu_->cursor->x = x;
        menu_->cursor->y = y;
    }
    void SetDt(float dt = kDt) { g_Screen->frameTime = dt; }
    // A whole menu frame; the cursor stays where the test put it.
    void Frame(float dt = kDt) {
        const float x = menu_->cursor->x, y = menu_->cursor->y;
        SetDt(dt);
        menu_->Draw();
        Cursor(x, y);
    }
    int S() const { return static_cast<int>(menu_->panelX); }

    vtxtest::GlWindow window_{"menu pages"};
    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    ConsoleHooks savedConsole_{};
    void (*savedShutDown_)(int) = nullptr;
    CMenu* menu_ = nullptr;
    CHero* hero_ = nullptr;
    CHero* savedHero_ = nullptr;
    char cwd_[4096] = {};
};

} // namespace menutest
