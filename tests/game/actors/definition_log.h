// Helpers of the definition loader tests: a fresh "game.log" per test in a
// temporary directory, the paths of the loader fixtures, and the effect
// tables (particles, emitters, explosions, shots) that enemy and behaviour
// files name.
#pragma once

#include <string.h>

#include <string>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/sprite.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/particle.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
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
