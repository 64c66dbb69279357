// CSaveGameInfo: the summary of one save slot that the load and save pages
// list - title, level, bonus level, score and cash - read from the first
// keys of the slot's save file without loading the whole profile.
#pragma once

constexpr int kSaveNameSize = 32;

class CSaveGameInfo {
public:
    // Slot, level and bonus level -1, score and cash 0, the empty-slot title.
    CSaveGameInfo();

    // Reads the summary of slot 0..9 from its save file. 0, or 0x80004005
    // for a slot out of range or a missing file (the fields then keep theirs).
    int Load(int slot);

    int slot;
    int level;
    int bonusLevel;
    int score;
    int cash;
    char name[kSaveNameSize];
    unsigned char valid; // 1 once the file was read to its end or the slot saved
};
