// Helpers of the definition loader tests: a fresh "game.log" per test in a
// temporary directory, the paths of the loader fixtures, and the effect
// tables (particles, emitters, explosions, shots) that enemy and behaviour
// files name.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/sprite.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/particle.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/state/map_layers.h"
#include "tests/support/test_env.h"

namespace deftest {

class GameLog {
public:
    GameLog() : dir_(vtxtest::MakeTempDir("deflog")) {
        path_ = dir_ + "/game.log";
        StartLog(path_.c_str(), 2);
    }
    ~GameLog() {
        StopLog();
        vtxtest::RemoveTree(dir_);
    }
    GameLog(const GameLog&) = delete;
    GameLog& operator=(const GameLog&) = delete;

    std::string Text() const { return vtxtest::ReadFile(path_); }
    bool Has(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // Error lines ("! ... !") written since the log was started.
    int ErrorLines() const {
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

inline std::string Fixture(const std::string& relative) {
    return std::string(VTX_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

// The reader's line error as the log shows it, without the file name.
inline std::string LineError(const std::string& caller, const std::string& message, int line) {
    return "! " + caller + ": " + message + " at line " + std::to_string(line) + " in file '";
}

// The reader's file error as the log shows it, up to the file name.
inline std::string FileError(const std::string& caller, const std::string& message) {
    return "! " + caller + ": " + message + " in file '";
}

// One number of a family's key held to the key's range.
struct HeldKey {
    std::string lines; // the key line (after any lines it needs), {} where the number goes
    std::string key;   // the key as the log names it
    int lo, hi;
    std::function<long long()> stored; // the number the load kept
};

inline int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Loads head + the key line of each row with a number at, below and above
// the row's range (one file each, the tables reset before each load): the
// load succeeds and keeps the number held to the range, and a number
// outside is exactly one line naming the key, the number, the range, the
// line and the file. load returns the loader's result for a path.
inline void ExpectKeysHeldToTheirRanges(const GameLog& log, const std::string& caller,
                                        const std::string& head, const std::vector<HeldKey>& rows,
                                        const std::function<int(const std::string&)>& load,
                                        const std::function<void()>& reset) {
    const std::string dir = vtxtest::MakeTempDir("held");
    int files = 0;
    for (const HeldKey& row : rows) {
        const size_t at = row.lines.find("{}");
        ASSERT_NE(at, std::string::npos) << row.lines;
        const int line = LineCount(head) + LineCount(row.lines.substr(0, at)) + 1;
        for (const long long v : {static_cast<long long>(row.lo), row.lo - 1LL, row.hi + 1LL,
                                  static_cast<long long>(row.hi)}) {
            const long long held = std::min<long long>(std::max<long long>(v, row.lo), row.hi);
            const std::string path = dir + "/f" + std::to_string(files++) + ".txt";
            std::string body = row.lines;
            body.replace(at, 2, std::to_string(v));
            vtxtest::WriteFile(path, head + body + "\n");
            SCOPED_TRACE(head + body);
            reset();
            const size_t from = log.Text().size();
            ASSERT_EQ(load(path), 0) << log.Text().substr(from);
            EXPECT_EQ(row.stored(), held);
            const std::string added = log.Text().substr(from);
            size_t lines = 0;
            for (size_t p = added.find("is out of range"); p != std::string::npos;
                 p = added.find("is out of range", p + 1))
                ++lines;
            EXPECT_EQ(lines, v == held ? 0u : 1u) << added;
            if (v != held) {
                EXPECT_NE(added.find(caller + ": Key " + row.key + " = " + std::to_string(v) +
                                     " is out of range (" + std::to_string(row.lo) + " - " +
                                     std::to_string(row.hi) + "), " + std::to_string(held) +
                                     " is used at line " + std::to_string(line) + " in file '" +
                                     path + "'"),
                          std::string::npos)
                    << added;
            }
        }
    }
    reset();
    vtxtest::RemoveTree(dir);
}

// The line errors every definition file fails on, right after head: an
// over-long line, a NUL byte, and the file cut inside cut (a key line of a
// fixed count whose count error is cutMessage). Each fails the load with
// one error naming the file and the line.
inline void ExpectBrokenLinesFailTheLoad(const GameLog& log, const std::string& caller,
                                         const std::string& head, const std::string& cut,
                                         const std::string& cutMessage,
                                         const std::function<int(const std::string&)>& load,
                                         const std::function<void()>& reset) {
    const struct {
        std::string body;
        std::string message;
    } cases[] = {
        {"x = " + std::string(300, '1') + "\n", "Line length overflow"},
        {std::string("x = 1\0 2\n", 9), "Unreadable byte (NUL) in line"},
        {cut, cutMessage},
    };
    const std::string dir = vtxtest::MakeTempDir("broken");
    int files = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string path = dir + "/f" + std::to_string(files++) + ".txt";
        vtxtest::WriteFile(path, head + c.body);
        reset();
        const size_t from = log.Text().size();
        EXPECT_EQ(load(path), PZ_FAIL);
        const std::string added = log.Text().substr(from);
        EXPECT_NE(added.find(LineError(caller, c.message, LineCount(head) + 1) + path + "'"),
                  std::string::npos)
            << added;
    }
    reset();
    vtxtest::RemoveTree(dir);
}

// Reads the sections of one kind of a level file as the level loader does:
// a record line opens a section (open: false after its line error), key
// lines go to apply (the layer or field key rows).
inline int LoadLevelSections(const std::string& path,
                             const std::function<bool(CPZIniFile&, LevelSections&)>& open,
                             int (*apply)(CPZIniFile&, LevelSections&)) {
    CPZIniFile ini;
    LevelSections sections;
    return ini.ReadKeys(path.c_str(), "LoadLevel", [&] {
        if (ini.lineKind == CPZIniFile::KIND_RECORD)
            return open(ini, sections) ? 0 : -1;
        return apply(ini, sections);
    });
}

using ::DeleteTable;

// A sheet named FX of one 8 x 8 frame, added to the level's sheets.
inline void AddFxSheet() {
    if (!g_SpriteTypes)
        g_SpriteTypes = new CPZArray<CPZSprite>();
    CPZSprite* fx = new CPZSprite();
    strcpy(fx->name, "FX");
    fx->frameW = fx->frameH = 8;
    fx->frameCount = 1;
    g_SpriteTypes->Add(fx);
}

// Explosions EXPL_SMALL (0) and EXPL_BIG (1); emitters SMOKE (0, layer 4)
// and FIRE (1, the default layer); shots S0, S1, S2 and BULLET (3); one
// particle type on the sheet FX.
inline bool LoadEffectTables() {
    AddFxSheet();
    return LoadParticleTypes(Fixture("enemies/fx_particles.txt").c_str()) == 0 &&
           LoadEmitorTypes(Fixture("enemies/fx_emitters.txt").c_str()) == 0 &&
           LoadExplosions(Fixture("enemies/fx_explosions.txt").c_str()) == 0 &&
           LoadShotTypes(Fixture("enemies/fx_shots.txt").c_str()) == 0;
}

inline void FreeEffectTables() {
    DeleteTable(g_ShotTypes);
    DeleteTable(g_ExplosionTypes);
    DeleteTable(g_EmitorTypes);
    DeleteTable(g_ParticleTypes);
    DeleteTable(g_SpriteTypes);
}

} // namespace deftest
