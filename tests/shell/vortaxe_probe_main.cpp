// The game's own start-up and shut-down sequence, linked with recording
// doubles of the services that are not built yet.
#include <string>

#include "engine/hpc.h"
#include "engine/screen.h"
#include "shell/startup.h"
#include "tests/support/startup_service_doubles.h"

// The probe links with --wrap for the level start: the call is recorded with
// the screen timer's milliseconds (how long after the window appeared the
// level started) and goes on to the real one.
extern "C" int __real__Z10StartLevelv();
extern "C" int __wrap__Z10StartLevelv() {
    const unsigned ms = g_Screen && g_Screen->timer ? g_Screen->timer->GetTime() : 0;
    vtxtest::StartupRecords().push_back("StartLevel(" + std::to_string(ms) + ")");
    return __real__Z10StartLevelv();
}

int main(int argc, char** argv) {
    return VortaxeMain(argc, argv);
}
