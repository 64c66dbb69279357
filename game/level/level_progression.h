// Where the player goes next in the game definition's level lists, and the
// transitions between levels. The bonus levels, the difficulty and the
// passes are in game/state/game_state.h.
//
// One state machine, stepped once per frame, fades a full-screen picture in
// over the running game (loading, statistics or failed picture), does its
// work once the picture is opaque (load and start a level, show a screen),
// waits for the briefing key when the level asks for it and fades the
// picture out over the new level.
#pragma once

#include <stdint.h>

class CHero;
class CPZTexture;
class CSaveGameInfo;

extern int g_LevelIndex; // position of the current level in g_LevelList

// State of the running level transition and the countdown of that state (it
// falls by twice the frame time, so one unit lasts half a second); start-up
// leaves -2 with 1.0 for the first level's fade-out.
//   0 none; 1 next level (also a new game); 2 restart from the checkpoint;
//   3 previous level; 4 title level; 11-19 won: statistics screen; 10,
//   20-29, above 39 lost: failed screen; 30 + n load save slot n; -1 level
//   started, waiting for the briefing key; -2 fading the picture out.
extern int g_TransitionState;
extern float g_TransitionDelay;

// The start-up picture, later each level's loading picture; null when none.
extern CPZTexture* g_LoadingPicture;
// 0 play, above 0 the statistics screen, below 0 the failed screen.
extern int g_GamePhase;
// Save slot hero 0 is re-read from at the next level load: 0 the autosave,
// -1 a new game (-2 keeps the hero in memory and rebuilds it).
extern int g_HeroLoadSlot;

// Game-flow commands.
constexpr int kGameFlowPreviousLevel = 0;
constexpr int kGameFlowNextLevel = 1;
constexpr int kGameFlowNewGame = 2;
constexpr int kGameFlowLoadSlot = 3;
constexpr int kGameFlowRestart = 4;

// Exit codes of the level flow's fatal failures.
constexpr int kExitSaveSlotLevel = 333;
constexpr int kExitGameDef = 489;
constexpr int kExitNextLevelPicture = 496;
constexpr int kExitBonusLevelPicture = 497;
constexpr int kExitNewGamePicture = 498;
constexpr int kExitSlotPicture = 499;
constexpr int kExitSlotProfile = 4578;
constexpr int kExitSlotBonusPicture = 4971;
constexpr int kExitPreviousBonusPicture = 4951;
constexpr int kExitPreviousPicture = 4952;
constexpr int kExitRestartBonusPicture = 4961;
constexpr int kExitLevelStart = 702;
constexpr int kExitBonusLevelLoad = 7011;
constexpr int kExitLevelLoad = 7012;

constexpr const char* kDefaultLoadingPicture = "DATA\\MENU\\SCREEN\\loading1.jpg";
constexpr const char* kLevelClearedMusic = "MUSIC\\KRVtx - Level Cleared.ogg";
constexpr const char* kGameOverMusic = "MUSIC\\KRVtx - Game Over.ogg";

// What the machine calls to load and start a level and to re-read a hero;
// the game's own functions unless a test steps the machine without level
// files or a window.
struct LevelFlowServices {
    int (*loadLevel)(const char* path);
    int (*startLevel)();
    void (*startLevelSounds)();
    int (*loadHero)(CHero* hero, int slot, bool checkpoint);
    void (*drawPicture)(CPZTexture* picture, int alpha); // at (0, 0), natural size
};
extern LevelFlowServices g_LevelFlowServices;
extern const LevelFlowServices kGameLevelFlowServices;

// One frame of the level transition.
void UpdateLevelTransition();

// Starts the lost-level transition after delay seconds when no transition runs.
void BeginLevelEnd(float delay);

// Game-flow commands of the menus and the level script: 0 previous level,
// 1 next level, 2 new game, 3 load the save slot of summary slot, 4 restart;
// others only reset the delay. 0, or 0x80004005 when command 3 refuses an
// empty or damaged slot (nothing changed; the cause is logged). Fatal
// failures end the program with the codes above.
int RunGameFlowCommand(int command, int slot);

// Moves to the next open bonus level, else to the next level of the list
// (past the last one the next pass begins), and loads its loading picture.
void AdvanceLevel();
// The reward for a finished pass, then the next pass at a higher difficulty.
void CompleteGameLoop();

// Loads the loading picture of the level the previous-level step goes to.
// 0, or 0x80004005 (bonus set when it was a bonus level's picture).
int LoadPreviousLevelScreen(bool* bonus);
// Loads entry index of the loading-picture list (of the bonus list with
// bonus) into g_LoadingPicture; "loading1.jpg" for an entry out of range or
// a missing bonus list. 0, or 0x80004005 without a level list or when the
// picture cannot be loaded (g_LoadingPicture is then null).
int LoadLoadingScreen(int index, bool bonus);
// Loads the level a save-slot summary names and starts it with the profile
// already read. StartLevel's result, or 0x80004005.
int LoadSaveSlotLevel(const CSaveGameInfo* summary);
// Draws the loading picture at (0, 0) when one is loaded.
void DrawLoadingPicture();
