// Save-slot summaries: what the load and save pages show of each of the ten
// numbered slots, read from the slot's file without loading the profile. The
// level loader re-reads all ten at every level load; the menu reads them
// here and updates one after each save.
#pragma once

#include <stdint.h>

#include "game/level/profile_save.h"

constexpr int kSaveGameNameSize = 32;

class CSaveGameInfo {
public:
    // Slot, level and bonus level -1, score and cash 0, the name the text
    // MENU_EMPTY_SAVE (empty without it), not valid.
    CSaveGameInfo();

    // Reads the summary of slot 0..9. 0 when the file can be loaded; PZ_FAIL
    // for a slot outside 0..9 (nothing changed), a missing file (quietly:
    // slot set, not valid, the rest as it was) or a file a load would refuse
    // (logged: not valid and damaged).
    int Load(int slot);
    // The summary of a save just written of the running game: level and bonus
    // level from the level flow, valid.
    void SetSaved(int saveSlot, const char* saveName, int savedScore, int savedCash);

    int slot;
    int level;      // index of the saved level in the level list
    int bonusLevel; // the saved bonus level, -1 none
    int score;
    int cash;
    char name[kSaveGameNameSize];
    uint8_t valid;   // the file was read whole, or the slot was saved since
    uint8_t damaged; // the file is there but a load would refuse it
};

// The ten summaries, entry n for slot n; null before the first level load.
extern CSaveGameInfo* g_SaveSlots[kSaveSlotCount];

// Deletes and re-creates the ten summaries, each read from its file.
void ReloadSaveSlots();
// Deletes the ten summaries.
void FreeSaveSlots();
