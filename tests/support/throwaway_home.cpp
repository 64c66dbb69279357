// Linked as an object into every test program: before any other code of the
// program runs, the program moves into a throw-away user of its own (its
// passwd entry through nss_wrapper and HOME both a fresh directory), so that
// nothing a player or another run left in the account's home changes a
// result and no test writes there. A program started in a home the test
// support made for it (FakeUserEnv) keeps that home.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <pwd.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

extern char** environ;

namespace {

// The pid that restarted itself in a throw-away home: a second start that
// finds no such home did not get one.
constexpr char kMovedVar[] = "VTX_TEST_MOVED";

bool Equal(const char* a, const char* b) {
    return a && b && strcmp(a, b) == 0;
}

// A test set this user up (FakeUserEnv): the support's mark and its user
// database. The test may have pointed HOME or the entry elsewhere on purpose.
bool MadeByTheSupport() {
    const char* marked = getenv(vtxtest::kSupportHomeVar);
    const char* passwd = getenv("NSS_WRAPPER_PASSWD");
    const char* preload = getenv("LD_PRELOAD");
    return marked && *marked && passwd && *passwd && preload && strstr(preload, "nss_wrapper");
}

// The user database and HOME both name the home the support marked.
bool InSupportHome() {
    const char* marked = getenv(vtxtest::kSupportHomeVar);
    const struct passwd* pw = getpwuid(geteuid());
    return MadeByTheSupport() && Equal(getenv("HOME"), marked) && pw && Equal(pw->pw_dir, marked);
}

char s_root[4096];
pid_t s_rootOwner = 0;

void RemoveRoot() {
    if (getpid() == s_rootOwner)
        vtxtest::RemoveTree(s_root);
}

// After the move: the directory goes when this process ends (not with a
// forked child's exit).
void AdoptRoot() {
    const char* root = getenv(vtxtest::kSupportRootVar);
    const char* owner = getenv(vtxtest::kSupportRootOwnerVar);
    if (!root || !owner || atol(owner) != static_cast<long>(getpid()) ||
        strlen(root) >= sizeof s_root)
        return;
    snprintf(s_root, sizeof s_root, "%s", root);
    s_rootOwner = getpid();
    atexit(RemoveRoot);
}

[[noreturn]] void MoveIntoThrowawayHome(char** argv) {
    const std::string home = vtxtest::MakeFakeHome("user");
    const std::string root = home.substr(0, home.rfind('/'));
    const std::string pid = std::to_string(static_cast<long>(getpid()));
    std::vector<std::string> extra = vtxtest::FakeUserEnv(home);
    extra.push_back(std::string(vtxtest::kSupportRootVar) + "=" + root);
    extra.push_back(std::string(vtxtest::kSupportRootOwnerVar) + "=" + pid);
    extra.push_back(std::string(kMovedVar) + "=" + pid);
    // Everything below HOME, nothing from the account's own settings.
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(xdg);
    std::vector<std::string> env = vtxtest::MergedEnvironment(extra);
    std::vector<char*> cenv;
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);
    execve("/proc/self/exe", argv, cenv.data());
    fprintf(stderr, "test support: cannot restart %s in a throw-away home: %s\n", argv[0],
            strerror(errno));
    _exit(125);
}

__attribute__((constructor(101))) void UseThrowawayHome(int, char** argv, char**) {
    const char* moved = getenv(kMovedVar);
    if (moved && atol(moved) == static_cast<long>(getpid())) {
        if (!InSupportHome()) {
            fprintf(stderr, "test support: the throw-away user did not take (is libnss-wrapper "
                            "installed?); no test runs in the account's home\n");
            _exit(125);
        }
        AdoptRoot();
        return;
    }
    if (!MadeByTheSupport())
        MoveIntoThrowawayHome(argv);
}

} // namespace
