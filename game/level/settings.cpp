/*
 * Moves settings between the file at g_IniPath and the globals that the running game consults.
 * Integer settings are described by table rows, which ReadInts looks up, limits, scales and
 * stores; text settings are read one by one in LoadGameSettings. The order there matters, because
 * the particle cap depends on the detail level and ResetControls depends on the default key list.
 * SaveControls and SaveOptions write values back through the small helpers.
 */
#include "game/level/settings.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/game_config.h"
#include "engine/given_names.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "game/actors/particle.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "platform/profile.h"
#include "platform/quit_request.h"

int g_EscQuit = 0;
CPZString* g_LevelBaseDir = nullptr;
CPZIList* g_DefaultKeys = nullptr;

namespace {

// One integer setting read at start-up: the value, limited to lo..hi, times
// the factor.
struct IntSetting {
    const char* section;
    const char* key;
    int def;
    int* target;
    int factor;
    // Both limits are inclusive and apply to the value as written in the file, before the factor.
    int lo, hi;
};

// Any mouse_sensitivity whose value times 20 is an int; the value times 20
// is the rate at which the mouse's steering returns to 0, which at 0 or
// below it would never do.
constexpr int kMouseSensitivityFactor = 20;
constexpr int kMouseSensitivityMax = INT_MAX / kMouseSensitivityFactor;
constexpr int kMouseSensitivityMin = 1;
constexpr int kShowRectsMax = 3;

// In the order they are read; the DEBUG rows follow the clearing of the block.
const IntSetting kLeadingSettings[] = {
    {"MISC", "Show_rects", 0, &g_ShowRects, 1, 0, kShowRectsMax},
    {"MISC", "ESC_Quit", 0, &g_EscQuit, 1, 0, 1},
    {"OPTIONS", "detail_level", 4, &g_DetailLevel, 1, 0, 4},
    {"OPTIONS", "mouse_sensitivity", 50, &g_MouseSensitivity, kMouseSensitivityFactor,
     kMouseSensitivityMin, kMouseSensitivityMax},
    {"OPTIONS", "blood_disabled", 0, &g_BloodDisabled, 1, 0, 1},
};
const IntSetting kDebugSettings[] = {
    {"DEBUG", "debuger", 0, &g_DebugFlags.debuger, 1, 0, 3}, // trace levels
    {"DEBUG", "master_of_universe", 0, &g_DebugFlags.masterOfUniverse, 1, 0, 1},
    {"DEBUG", "immortal", 0, &g_DebugFlags.immortal, 1, 0, 1},
    {"DEBUG", "finish_count", 0, &g_DebugFlags.finishCount, 1, 0, kFinishCountMax},
};

// A missing or empty key takes the row's default, but text without a leading number parses as 0.
// The factor comes last: mouse_sensitivity 50 is stored as 1000, while 0 is first raised to 1 and
// stored as 20.
void ReadInts(const IntSetting* rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const IntSetting& row = rows[i];
        char text[64];
        GetPrivateProfileString(row.section, row.key, "", text, sizeof text, g_IniPath);
        long long v = text[0] ? strtoll(text, nullptr, 10) : row.def;
        // Limited while still a long long, so a huge number ends at the limit instead of wrapping
        // in the cast to int: 5000000000 for detail_level becomes 4.
        if (v < row.lo || v > row.hi) {
            const int taken = v < row.lo ? row.lo : row.hi;
            Log("Setting %s %s = %lld is out of range (%i - %i), %i is used", row.section, row.key,
                v, row.lo, row.hi, taken);
            v = taken;
        }
        *row.target = static_cast<int>(v) * row.factor;
    }
}

// A failed write is the platform's error line.
void WriteSetting(const char* section, const char* key, const char* value) {
    WritePrivateProfileString(section, key, value, g_IniPath);
}

void WriteIntSetting(const char* section, const char* key, int value) {
    // The longest int, -2147483648, needs 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    WriteSetting(section, key, text);
}

} // namespace

void LoadGameSettings() {
    ReadInts(kLeadingSettings, sizeof kLeadingSettings / sizeof kLeadingSettings[0]);
    // Needs the detail level just read; the default of 4 gives 200 * 4 + 100 = 900.
    g_ParticleLayerCap = StartupParticleCap(g_DetailLevel);
    tfp_quit_set_escape(g_EscQuit != 0);

    // Has to precede ReadInts, which would otherwise have its results wiped. The fields without a
    // row in kDebugSettings stay 0.
    g_DebugFlags = DebugFlags{0, 0, 0, 0, 0, 0};
    ReadInts(kDebugSettings, sizeof kDebugSettings / sizeof kDebugSettings[0]);

    char text[kSettingTextSize];
    GetPrivateProfileString("DEBUG", "level_base_dir", "DATA\\LEVEL", text, sizeof text, g_IniPath);
    // A folder that NamedFileAllowed refuses is replaced by the built-in one, so the string made
    // below is never the refused text.
    if (!NamedFileAllowed("DEBUG level_base_dir", text))
        lstrcpyn(text, "DATA\\LEVEL", sizeof text);
    // A repeated call replaces the object, so no pointer to the old string may be kept across it.
    // The same holds for g_DefaultKeys.
    delete g_LevelBaseDir;
    g_LevelBaseDir = new CPZString(text);

    GetPrivateProfileString("INPUT", "default", kDefaultKeyList, text, sizeof text, g_IniPath);
    // The default list must exist before the controls are read, since an empty controls value
    // makes ResetControls copy from it.
    delete g_DefaultKeys;
    g_DefaultKeys = new CPZIList();
    g_DefaultKeys->CreateFromString(text);

    GetPrivateProfileString("INPUT", "controls", "", text, sizeof text, g_IniPath);
    if (!SetControlsFromText(text))
        ResetControls();
}

bool SetControlsFromText(const char* text) {
    if (!text || !text[0])
        return false;
    CPZIList list;
    list.CreateFromString(text);
    // A short list clears the remaining slots: with two numbers, slots 0 and 1 take them and the
    // rest become 0. ResetControls differs in leaving such slots alone.
    for (int i = 0; i < kControlCount; ++i)
        g_Controls[i] = i < list.count ? list.data[i] : 0;
    return true;
}

void ResetControls() {
    if (!g_DefaultKeys)
        return;
    for (int i = 0; i < kControlCount && i < g_DefaultKeys->count; ++i)
        g_Controls[i] = g_DefaultKeys->data[i];
}

void SaveControls() {
    std::string value;
    for (int i = 0; i < kControlCount; ++i) {
        // Zero slots are written too, so that entry i of the list is slot i again when
        // SetControlsFromText reads it.
        if (i > 0)
            value += ',';
        value += std::to_string(g_Controls[i]);
    }
    WriteSetting("INPUT", "controls", value.c_str());
}

void SaveOptions() {
    if (!g_Screen)
        return;
    WriteIntSetting("VIDEO", "windowed", g_Screen->windowed ? 1 : 0);
    WriteIntSetting("VIDEO", "Grab_Input", g_Screen->grabInput ? 1 : 0);
    char volume[32];
    snprintf(volume, sizeof volume, "%i, %i", g_SfxVolume, g_MusicVolume);
    WriteSetting("AUDIO", "Volume", volume);
    WriteIntSetting("OPTIONS", "detail_level", g_DetailLevel);
    // The cap follows the new detail level at once, by the formula for saved options: level 4
    // gives 150 * 4 + 100 = 700.
    g_ParticleLayerCap = SavedParticleCap(g_DetailLevel);
    WriteIntSetting("OPTIONS", "blood_disabled", g_BloodDisabled);
}
