#include "tests/game/actors/hero_service_doubles.h"

#include <gtest/gtest.h>

#include "engine/engine_hooks.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/level/level_hooks.h"
#include "platform/tfp_gl.h"

namespace herotest {

HeroServiceRecord& HeroServices() {
    static HeroServiceRecord record;
    return record;
}

static void GenNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

FakeGlNames::FakeGlNames() {
    glGenTextures = GenNames;
}

FakeGlNames::~FakeGlNames() {
    glGenTextures = nullptr;
}

namespace {

// The hero tests' services, in place of the shut-down sequence and the menu
// that the wiring installs: set once every static set-up has run.
class HeroServiceHooks : public testing::Environment {
public:
    void SetUp() override {
        g_ShutDownHook = [](int code) { throw ShutDownRequest{code}; };
        g_MenuHooks.open = [] {
            if (g_Menu)
                ++HeroServices().menuOpens;
        };
        g_MenuHooks.loadItemPicture = [](int) {
            return g_Menu ? (++HeroServices().itemPictureLoads, 0) : 0;
        };
        g_LevelMenuHooks.loadHeroShipBitmaps = [] {
            return g_Menu ? (++HeroServices().shipPictureLoads, 0) : 0;
        };
    }
};

const testing::Environment* const s_hooks =
    testing::AddGlobalTestEnvironment(new HeroServiceHooks());

} // namespace

} // namespace herotest
