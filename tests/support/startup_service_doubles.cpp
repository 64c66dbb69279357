/*
 * Keeps the list of start-up records, prints it when the process exits, and answers from the
 * environment which services are to fail. The printing is set up by the first call of
 * StartupRecords, so a process that never asks for the list prints nothing.
 */
#include "tests/support/startup_service_doubles.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/hpc.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/level/hud.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_start.h"
#include "game/state/level_state.h"
#include "shell/main_loop.h"
#include "tests/support/enemy_service_doubles.h"
#include "tools/console.h"

namespace vtxtest {

namespace {

void PrintRecords() {
    for (const std::string& r : StartupRecords())
        printf("vtxtest: %s\n", r.c_str());
    fflush(stdout);
}

} // namespace

std::vector<std::string>& StartupRecords() {
    // The initializer runs once, so the exit handler is registered once. The list is never freed,
    // which keeps it readable while the handler runs.
    static std::vector<std::string>* records = [] {
        // Registered after the saves record exists, so it runs before that goes.
        EnemyServices();
        atexit(PrintRecords);
        return new std::vector<std::string>();
    }();
    return *records;
}

bool ServiceFails(const char* name) {
    const char* list = getenv("VTXTEST_FAIL");
    if (!list || !name)
        return false;
    const size_t n = strlen(name);
    for (const char* p = list; *p;) {
        const char* end = strchr(p, ',');
        const size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
        // Whole entries are compared: in the list "sound,input" the name "sou" has length 3
        // against 5 and does not match.
        if (len == n && strncmp(p, name, n) == 0)
            return true;
        if (!end)
            break;
        p = end + 1;
    }
    return false;
}

} // namespace vtxtest
