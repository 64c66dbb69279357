// The start-up sequence of the game: the steps that bring up the platform,
// the log and settings, SDL, the packed data, the texts, sound, screen,
// fonts, console, cursor, input and the game's own objects, then start the
// first level and run the main loop. Every failing step ends the process
// through ShutDown with its own exit code. Part of the shell library.
#pragma once

#include "shell/layer_hooks.h"

// The last check of the start-up: with a hook slot left empty, the logged
// error "Hook NAME is not installed" and ShutDown(kExitHookMissing).
void CheckHookSlots();

// The data version the build reads; "fen_opal" is accepted as well.
constexpr const char* kDataId = "fen";
constexpr const char* kLanguageCode = "EN";

// Exit codes of the start-up steps (passed to ShutDown).
enum StartupExitCode {
    kExitPlatform = 1, // platform start-up, SDL, screen or input
    kExitCursor = 2,
    kExitGlobalSounds = 3,
    kExitHookMissing = 4, // a hook slot left empty (FindEmptyHookSlot)
    kExitDataFiles = 11,
    kExitTexts = 101,
    kExitFonts = 112,
    kExitPreload = 555,
    kExitMainLoop = 666,
    kExitStartLevel = -111,
};

// The whole program: runs the start-up steps, the first level and the main
// loop and ends through ShutDown. Returns only when the debug console cannot
// be set up (0x80004005, without the shut-down sequence).
int VortaxeMain(int argc, char** argv);

// The log, the version lines, the settings path, the random seed, the
// global settings and controls, the collision query and checkpoint records.
void InitApplication();
// Opens the packed data files that "Data.ini" names, then checks the data
// id. 0, or 0x80004005 when "Data.ini" cannot be read or the id is wrong.
int InitDataFiles();
// 0 when "data\data_id.txt" is missing or its first id is "fen" or
// "fen_opal" (no regard to case); 0x80004005 after "Wrong data id" otherwise.
int CheckDataId();
// Looks up the nine labels of the statistics lines; true.
bool InitStatsTexts();
// The game's objects: hero, HUD, ship models, editor, statistics pictures,
// game definition, shop items, menu, level records, the first level and the
// heroes' profile. 0, or 0x80004005 at the first failure.
int Preload();
// The start-up wait: from start (screen timer, milliseconds) for MISC
// startup_wait, or until a key, a left click or a joystick button.
void StartupWait(unsigned int start);
