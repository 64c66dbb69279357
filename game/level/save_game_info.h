// CSaveGameInfo: the summary of one save slot that the load and save pages
// list - title, level, bonus level, score and cash - read from the slot's
// save file without loading the whole profile. The ten summaries are owned by
// the level's menu data (g_LevelMenuData.saveSlots, level_menu_data.h) and
// re-read by RefreshSaveSlots at every level load; the menu updates one with
// SetSaved after each save.
#pragma once

constexpr int kSaveNameSize = 32;

class CSaveGameInfo {
public:
    // Slot, level and bonus level -1, score, cash and order 0, the name the
    // text MENU_EMPTY_SAVE (empty without it), not valid, not damaged.
    CSaveGameInfo();

    // Reads the summary of slot 0..9 from its save file. 0 when the file can
    // be loaded; 0x80004005 for a slot out of range (nothing changed), a
    // missing file (quietly: slot set, not valid, the rest as it was) or a
    // file a load would refuse (logged: not valid and damaged).
    int Load(int slot);
    // The summary of a save just written of the running game, with its
    // place in the write order: level and bonus level from the level flow,
    // valid.
    void SetSaved(int saveSlot, const char* saveName, int savedScore, int savedCash,
                  int savedOrder);

    int slot;
    int level;      // index of the saved level in the level list
    int bonusLevel; // the saved bonus level, -1 none
    int score;
    int cash;
    char name[kSaveNameSize];
    int order;             // place of the file in the order of the game's writes, 0 unknown
    unsigned char valid;   // 1 once the file was read whole or the slot saved
    unsigned char damaged; // 1 when the file is there but a load would refuse it
};
