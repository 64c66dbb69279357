// The game's own start-up and shut-down sequence, linked with recording
// doubles of the services that are not built yet.
#include <string>

#include "engine/hpc.h"
#include "engine/screen.h"
#include "game/level/level_progression.h"
#include "shell/startup.h"
#include "tests/support/startup_service_doubles.h"

namespace {

// Every level start is recorded with the screen timer's milliseconds (how
// long after the window appeared the level started) and goes on to the game's.
int RecordStartLevel() {
    const unsigned ms = g_Screen && g_Screen->timer ? g_Screen->timer->GetTime() : 0;
    vtxtest::StartupRecords().push_back("StartLevel(" + std::to_string(ms) + ")");
    return kGameLevelFlowServices.startLevel();
}

} // namespace

int main(int argc, char** argv) {
    g_LevelFlowServices.startLevel = RecordStartLevel;
    return VortaxeMain(argc, argv);
}
