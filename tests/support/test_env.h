// Shared helpers for tests: temporary directories, child processes with a
// throw-away user (nss_wrapper), and a private Xvfb display.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vtxtest {

// Source and build trees of this checkout.
std::string SourceDir();
std::string BinaryDir();

// A fresh directory under $TMPDIR (or /tmp); RemoveTree frees it early, and
// the process removes it when it exits. A directory that cannot be made
// aborts the test program.
std::string MakeTempDir(const std::string& tag);
void RemoveTree(const std::string& path);

// A fresh directory with an empty "home" inside; returns the home's path.
std::string MakeFakeHome(const std::string& tag);

// "key=value" lines of a probe program's output, as a map.
std::map<std::string, std::string> ParseKeyValueLines(const std::string& text);

std::string ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const std::string& data);
bool FileExists(const std::string& path);

// The current environment with extra entries ("NAME=value") added or
// replacing; ASAN_OPTIONS entries add up.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra);

// Sets environment variables for its lifetime (a null value removes one) and
// gives each back the value it had, or its absence, when it ends.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> changes);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    struct Saved {
        std::string name;
        bool had = false;
        std::string value;
    };
    std::vector<Saved> saved_;
};

struct ProcessResult {
    int status = -1; // exit code, 128 + signal for a signalled child, -1 when it could not start
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs argv[0] with argv; extraEnv entries ("NAME=value") are added to (or
// replace) the current environment. stdin is /dev/null. A child still running
// after timeoutSec is killed and reported with timedOut.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnv = {}, const std::string& cwd = "",
                         int timeoutSec = 60);

// Environment entries that make a child see a user "vtxtest" whose home
// directory in the user database is home (through nss_wrapper), with HOME set
// to the same place. The passwd and group files are written beside home
// (home.passwd, home.group). The environment is marked as the support's: a
// test program started with it keeps it, with any change the test made to
// HOME or the entry.
std::vector<std::string> FakeUserEnv(const std::string& home);

// The same user without the mark, as a player's account would be: a test
// program started with it moves to a throw-away home of its own at once
// (tests/support/throwaway_home.cpp).
std::vector<std::string> AccountUserEnv(const std::string& home);

// The environment that marks a home as the support's, and the directory made
// for a program's own throw-away home and the pid that removes it at exit.
constexpr char kSupportHomeVar[] = "VTX_TEST_HOME";
constexpr char kSupportRootVar[] = "VTX_TEST_HOME_ROOT";
constexpr char kSupportRootOwnerVar[] = "VTX_TEST_HOME_OWNER";

// Runs body in a forked child as an unprivileged user, for what root is never
// refused (a read-only directory, say): a program running as root hands paths
// to nobody (65534) and the child becomes nobody; any other user runs body as
// itself. Returns what body returns ("" for success), or why the child could
// not run it. Paths are handed back when the child ends.
std::string RunUnprivileged(const std::vector<std::string>& paths,
                            const std::function<std::string()>& body);

// Environment entries that route OpenAL Soft to its null backend.
std::vector<std::string> NullAudioEnv();

// A private X server; Display() is ":N" once Start() succeeded.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Start(int width = 1024, int height = 768);
    void Stop();
    const std::string& Display() const { return display_; }
    std::vector<std::string> Env() const; // DISPLAY=..., Mesa software GL
    // Puts Env() into this process's own environment, for tests that open
    // their window in-process.
    void UseInThisProcess() const;

private:
    int pid_ = -1;
    std::string display_;
};

} // namespace vtxtest
