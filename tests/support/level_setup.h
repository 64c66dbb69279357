// A level loaded in this test's process as start-up leaves it for a mission:
// the window open (vtxtest::GlWindow), the packed archive, texts, hero models
// and shop items read, hero 0 made with a new game, the level loaded and the
// fonts bound; the input armed with the controls on fixed key codes. The
// scene and flight tests start the level (StartLevel) and step its frames.
#pragma once

#include <string>

#include "game/state/checkpoint.h"

namespace vtxtest {

class GlWindow;

// The key codes the controls fire, up, down, left and right are bound to;
// a test holds them through g_Input->states.
constexpr int kLevelFireKey = 102;
constexpr int kLevelUpKey = 200, kLevelDownKey = 201;
constexpr int kLevelLeftKey = 202, kLevelRightKey = 203;

struct LevelStartOptions {
    std::string level;     // the level file, as the level list names it
    unsigned seed = 1;     // srand's seed
    bool gameDefs = false; // the game definitions read and the first selected
};

// What a level reads besides its own files, as start-up makes it: g_Input
// with every latch armed, the collision query, the texts, hero models and
// shop items. A fatal failure when one cannot be read.
void LoadLevelDefinitions();
// Frees them, and the level menu's data the level made.
void FreeLevelDefinitions();

// LoadLevelDefinitions and the rest in a window, the level loaded.
class LevelStart {
public:
    // A fatal failure when a step fails (the window's log says why).
    void Load(GlWindow& window, const LevelStartOptions& options);
    // Frees what Load made, the level and hero 0 too, and ends the window.
    void Free(GlWindow& window);
    // The checkpoint record g_CheckPoint points at while the level is loaded.
    CCheckPoint& Record() { return record_; }

private:
    CCheckPoint record_;
    bool gameDefs_ = false;
};

} // namespace vtxtest
