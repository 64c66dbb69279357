// Helpers of the definition loader tests: a fresh "game.log" per test in a
// temporary directory, and the paths of the loader fixtures.
#pragma once

#include <string>

#include "engine/log.h"
#include "tests/support/test_env.h"

namespace deftest {

class GameLog {
public:
    GameLog() : dir_(vtxtest::MakeTempDir("deflog"))
    {
        path_ = dir_ + "/game.log";
        StartLog(path_.c_str(), 2);
    }
    ~GameLog()
    {
        StopLog();
        vtxtest::RemoveTree(dir_);
    }
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    std::string Text() const { return vtxtest::ReadFile(path_); }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // Error lines ("! ... !") written since the log was started.
    int ErrorLines() const
    {
        std::string t = Text();
        int n = 0;
        for (size_t at = t.find("\n! "); at != std::string::npos; at = t.find("\n! ", at + 1))
            ++n;
        return n;
    }

private:
    std::string dir_;
    std::string path_;
};

inline std::string Fixture(const std::string& relative)
{
    return std::string(VTX_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

// The reader's line error as the log shows it, without the file name.
inline std::string LineError(const std::string& caller, const std::string& message, int line)
{
    return "! " + caller + ": " + message + " at line " + std::to_string(line) + " in file '";
}

// The reader's file error as the log shows it, up to the file name.
inline std::string FileError(const std::string& caller, const std::string& message)
{
    return "! " + caller + ": " + message + " in file '";
}

} // namespace deftest
