/*
 * Places triggers along the level and fires them as the view scrolls right. LoadStarter fills
 * g_Starters in rising x and g_RegionLabels in file order; FireStarters then walks the starters
 * with g_StarterCursor, so everything before the cursor is done with. The rising order is what
 * lets that walk stop at the first starter beyond the view. SaveTriggerPositions writes both
 * tables back in the form LoadStarter reads. After a load or a jump in the level,
 * ResetStarterCursor has to set the cursor anew.
 */
#include "game/level/starters.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/write_name.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "platform/atomic_file.h"
#include "platform/tfp_utils.h"

CPZArray<CStarter>* g_Starters = nullptr;
CPZArray<CRegionLabel>* g_RegionLabels = nullptr;
int g_StarterCursor = 0;
char g_StarterFilePath[kStarterPathSize] = "";

namespace {

// The level x of the view's right edge.
float ViewRight() {
    // Without a screen the width counts as 0, so the edge is the level position itself.
    return g_LevelX + static_cast<float>(g_Screen ? g_Screen->width : 0);
}

// Creates missing tables and empties existing ones in place, so the table pointers stay the same
// across reloads until FreeStarters.
void EmptyTables() {
    if (!g_Starters)
        g_Starters = new CPZArray<CStarter>();
    if (!g_RegionLabels)
        g_RegionLabels = new CPZArray<CRegionLabel>();
    g_Starters->DeleteAll();
    g_RegionLabels->DeleteAll();
}

// Copies at most size - 1 characters of src and terminates.
void CopyCut(char* dst, size_t size, const char* src) {
    // The size must be at least 1, as size - 1 is unsigned and would wrap at 0.
    const size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void AppendLabel(std::string& out, const CRegionLabel& label) {
    char line[kRegionLabelSize + 96];
    snprintf(line, sizeof line, "---------------------\nr.%i = %s\n---------------------\n",
             label.x, label.text);
    out += line;
}

} // namespace

// Without a trigger the name stays empty; LoadStarter then fills it from the key, so the starter
// keeps its name in the file even when the trigger is undefined.
CStarter::CStarter(int index, int sx, int sy)
    : triggerIndex(index), trigger(g_Triggers ? g_Triggers->GetAt(index) : nullptr), x(sx), y(sy),
      minDifficulty(0) {
    name[0] = '\0';
    if (trigger)
        snprintf(name, sizeof name, "%s", trigger->name);
}

void MoveStarters(int fromX, int delta) {
    if (!g_Starters)
        return;
    for (int i = 0; i < g_Starters->count; ++i) {
        CStarter* s = g_Starters->items[i];
        // Held at 0: a starter at x 20 moved by -32 lands on 0, not -12.
        if (s && s->x >= fromX)
            s->x = std::max(0, s->x + delta);
    }
}

int LoadStarter(const char* path) {
    if (!g_Triggers) {
        LogError("LoadStarter: No Triggers defined");
        return PZ_FAIL;
    }
    // The old starters go before the file is opened, so a file that can't be opened leaves empty
    // tables. The cursor isn't touched here.
    EmptyTables();
    CPZIniFile ini;
    if (ini.Open(path, "LoadStarter") != 0)
        return PZ_FAIL;

    // The last starter added; the table owns it, and it serves the order check and its error line.
    const CStarter* previous = nullptr;
    const int read = ini.ReadKeys([&] {
        // A label's x is the number in its key, not in its value, and labels have no order check.
        if (strcasecmp(ini.key, "R") == 0) {
            CRegionLabel* label = new CRegionLabel();
            CopyCut(label->text, sizeof label->text, ini.value);
            label->x = ini.keyIndex;
            g_RegionLabels->Add(label);
            return 0;
        }
        if (strcasecmp(ini.key, "T") != 0)
            return 0;
        CPZIList values;
        values.CreateFromString(ini.value);
        if (values.count == 0)
            return 0;
        // The numbers are x, y and an optional least difficulty, which stays 0 when left out.
        if (values.count < 2 || values.count > 3) {
            LogError("Wrong param count (< 2 or > 3) in starter T.%s", ini.keySuffix);
            return PZ_FAIL;
        }
        const int index = FindTriggerByName(ini.keySuffix);
        // Only logged: the starter is still added, with index -1 and no trigger, so that saving
        // the positions doesn't drop it.
        if (index < 0)
            LogError("Undefined trigger for starter T.%s", ini.keySuffix);
        const int x = values.data[0];
        // Equal x is accepted, so several starters can fire at the same point, in file order.
        if (previous && previous->x > x) {
            ini.Error("Starter posX (%i) must be >= than previous starter.%s (%i)", x,
                      previous->name, previous->x);
            return PZ_FAIL;
        }
        CStarter* starter = new CStarter(index, x, values.data[1]);
        if (values.count == 3)
            starter->minDifficulty = values.data[2];
        CopyCut(starter->name, sizeof starter->name, ini.keySuffix);
        g_Starters->Add(starter);
        previous = starter;
        return 0;
    });
    if (read < 0)
        return PZ_FAIL;
    // Set only after a complete read; after a failure it still names the last file that loaded.
    CopyCut(g_StarterFilePath, sizeof g_StarterFilePath, path);
    return 0;
}

void FreeStarters() {
    if (g_Starters)
        g_Starters->DeleteAll();
    if (g_RegionLabels)
        g_RegionLabels->DeleteAll();
    delete g_Starters;
    delete g_RegionLabels;
    g_Starters = nullptr;
    g_RegionLabels = nullptr;
    g_StarterCursor = 0;
}

int FireStarters() {
    while (g_Starters && g_StarterCursor < g_Starters->count) {
        const CStarter* starter = g_Starters->items[g_StarterCursor];
        // With the level at 1000 and a screen 800 wide the edge is 1800: a starter at 1800 fires,
        // one at 1801 ends the walk.
        if (!starter || static_cast<float>(starter->x) > ViewRight())
            break;
        // Lives to the end of this pass, so the trigger runs with the starter's number marked as
        // its origin.
        const TriggerOriginScope origin(kTriggerOriginStarter |
                                        static_cast<uint32_t>(g_StarterCursor));
        // Level coordinates become screen coordinates here: x 1790 with the level at 1000 is
        // passed as 790.
        if (starter->minDifficulty <= g_Difficulty)
            ExecuteTriggerByIndex(starter->triggerIndex, static_cast<int>(starter->x - g_LevelX),
                                  starter->y - static_cast<int>(g_LevelY), -1, nullptr);
        // Also advanced past a starter that was too difficult, so lowering or raising the
        // difficulty later doesn't fire it.
        ++g_StarterCursor;
    }
    return g_StarterCursor;
}

int ResetStarterCursor() {
    g_StarterCursor = 0;
    while (g_Starters && g_StarterCursor < g_Starters->count) {
        const CStarter* starter = g_Starters->items[g_StarterCursor];
        // Starters left of the edge are passed without firing. One exactly on the edge stops the
        // cursor, and the next FireStarters runs it.
        if (starter && static_cast<float>(starter->x) >= ViewRight())
            break;
        ++g_StarterCursor;
    }
    return g_StarterCursor;
}

int SaveTriggerPositions(const char* path) {
    std::string out;
    int label = 0;
    const int labelCount = g_RegionLabels ? g_RegionLabels->count : 0;
    for (int i = 0; g_Starters && i < g_Starters->count; ++i) {
        const CStarter* starter = g_Starters->items[i];
        if (!starter)
            continue;
        // Writes each label before the first starter at or right of it. The label index carries on
        // between starters, so no label is written twice.
        for (; label < labelCount; ++label) {
            const CRegionLabel* l = g_RegionLabels->items[label];
            if (!l || l->x > starter->x)
                break;
            AppendLabel(out, *l);
        }
        // Room for a 47-character name and three ints of up to 11 characters each with their
        // separators.
        char line[kStarterNameSize + 64];
        snprintf(line, sizeof line, "t.%s = %i, %i, %i\n", starter->name, starter->x, starter->y,
                 starter->minDifficulty);
        out += line;
    }
    // Labels right of the last starter follow it, so none is lost.
    for (; label < labelCount; ++label)
        if (const CRegionLabel* l = g_RegionLabels->items[label])
            AppendLabel(out, *l);

    const char* target = IsSafeWriteName(path) ? tfp_user_write_path(path) : nullptr;
    // The whole text is built first and written in one step, so a failed write can't leave half a
    // file at the target.
    if (!target || !tfp_write_file_atomic(target, out)) {
        ConsolePrint("! Unable to save triggers to file '%s'", path ? path : "");
        return PZ_FAIL;
    }
    ConsolePrint("~ Trigger positions saved to file '%s'.", path);
    return 0;
}
