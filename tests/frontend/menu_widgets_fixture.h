// The world of the menu page tests (tests/support/menu_world.h): the
// project's texts, fonts, sounds and item types, a player hero owning all its
// device items and the menu started from the sample pictures, open on the
// right of an 800 x 600 screen. Input is fed as input frames; the menu cursor
// is placed directly; frames run at a fixed frame time.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/menu_world.h"
#include "tests/support/test_env.h"

namespace menutest {

constexpr float kDt = 0.05f;
constexpr int kKeyShift = 304;
constexpr int kKeyEscape = 27;

using vtxtest::ShowConsole;
using vtxtest::ShutDownCalled;

class MenuPageTest : public vtxtest::MenuWorld {
protected:
    MenuPageTest() : MenuWorld("menu pages") {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenWorld());
        g_LevelType = 2;
        g_Freeze = 0;
        g_Language = 0;
        vtxtest::HeroServices().Reset();
        MakeHero(AllDevices());
        hero_->name[0] = '\0';
        hero_->face = 0;
        ASSERT_NO_FATAL_FAILURE(MakeMenu(true));
        menu_->visibility = kMenuOpen;
        menu_->panelX = 800.0f - static_cast<float>(menu_->textures[kMenuTexturePanel]->imageW);
        Keys({});
        input_.SetLatches(1);
    }

    void TearDown() override { CloseWorld(); }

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
    void Cursor(float x, float y) { Point(x, y); }
    void SetDt(float dt = kDt) { g_Screen->frameTime = dt; }
    // A whole menu frame; the cursor stays where the test put it.
    void Frame(float dt = kDt) {
        const float x = menu_->cursor->x, y = menu_->cursor->y;
        SetDt(dt);
        menu_->Draw();
        Cursor(x, y);
    }
    int S() const { return static_cast<int>(menu_->panelX); }
};

} // namespace menutest
