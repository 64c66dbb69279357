#include "tests/game/actors/hero_service_doubles.h"

#include "frontend/menu.h"
#include "shell/shutdown.h"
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

} // namespace herotest

void ShutDown(int code) {
    throw herotest::ShutDownRequest{code};
}

void CMenu::Open() {
    ++herotest::HeroServices().menuOpens;
}

int CMenu::LoadItemPicture(int) {
    return ++herotest::HeroServices().itemPictureLoads, 0;
}

int CMenu::LoadHeroShipBitmaps() {
    return ++herotest::HeroServices().shipPictureLoads, 0;
}
