// Game settings of "game.cfg" (sections MISC, OPTIONS, DEBUG and INPUT): the
// values read once at start-up that engine, actor and level code consult while
// running, the control slots' default key list, and the writers of the
// options and controls. Every read and write goes through the platform's
// profile calls on g_IniPath.
#pragma once

class CPZIList;
class CPZString;

// The values read here live where they are used: g_DetailLevel in
// engine/game_config.h, g_ShowRects, g_DebugFlags, g_MouseSensitivity and
// g_BloodDisabled in game/state/game_settings.h, the control slots
// g_Controls in game/state/game_state.h.

// MISC ESC_Quit: non-zero makes Esc save to slot 0 and quit.
extern int g_EscQuit;

// DEBUG level_base_dir: folder of the level files for the console's level
// commands. Null until the settings were read.
extern CPZString* g_LevelBaseDir;

// INPUT default: the key list that ResetControls copies into the control
// slots. Null until the settings were read.
extern CPZIList* g_DefaultKeys;

// The built-in default key list: 40 input codes for control slots 0 to 39.
constexpr const char* kDefaultKeyList =
    "273,113,264,274,97,258,276,111,260,275,108,262,306,32,328,305,324,308,98,329,307,325,304,"
    "110,330,303,326,49,50,51,52,53,44,122,332,46,120,333,116,118";

// DEBUG finish_count, read or set from the console: 0 to this.
constexpr int kFinishCountMax = 1000;

// Size of the buffers that text settings are read into (1023 characters).
constexpr int kSettingTextSize = 1024;

// The particle cap per layer for a detail level: at start-up, and after the
// options were saved.
constexpr int StartupParticleCap(int detailLevel) {
    return 200 * detailLevel + 100;
}
constexpr int SavedParticleCap(int detailLevel) {
    return 150 * detailLevel + 100;
}

// Reads the global settings in their fixed order: MISC Show_rects and
// ESC_Quit, OPTIONS detail_level (and the particle cap), mouse_sensitivity
// and blood_disabled, the DEBUG block (cleared first) and level_base_dir,
// INPUT default and controls (empty: ResetControls).
void LoadGameSettings();

// Fills the control slots from an INPUT controls value: slot i takes number
// i, slots past the end of the list become 0. An empty value changes nothing
// and returns false.
bool SetControlsFromText(const char* text);

// Writes VIDEO windowed and Grab_Input, AUDIO Volume, OPTIONS detail_level
// (then the particle cap becomes SavedParticleCap) and blood_disabled.
// Nothing without a screen. A failed write is logged as an error.
void SaveOptions();

// Writes the 41 control slots to INPUT controls, joined by commas.
void SaveControls();

// Slot i takes entry i of g_DefaultKeys while the list has one; later slots
// keep their binding.
void ResetControls();
