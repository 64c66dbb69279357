// Starters: the level's triggers placed along the course of the level, each
// fired once when the right edge of the view reaches its x. The starter file
// also holds region labels, which only the people editing the level read.
#pragma once

template <class T> class CPZArray;
class CTrigger;

constexpr int kStarterNameSize = 48;  // 47 characters kept
constexpr int kRegionLabelSize = 128; // 127 characters kept
constexpr int kStarterPathSize = 1024;

class CStarter {
public:
    // Looks the trigger up in g_Triggers (null when the index is out of
    // range) and takes its name.
    CStarter(int triggerIndex, int x, int y);

    int triggerIndex; // -1 when the trigger was not found
    CTrigger* trigger;
    int x; // level pixels
    int y;
    int minDifficulty; // fires only when at most the game's difficulty
    char name[kStarterNameSize];
};

struct CRegionLabel {
    char text[kRegionLabelSize];
    int x;
};

extern CPZArray<CStarter>* g_Starters;           // in rising x; null while none are loaded
extern CPZArray<CRegionLabel>* g_RegionLabels;   // file order; null while none are loaded
extern int g_StarterCursor;                      // the next starter FireStarters considers
extern char g_StarterFilePath[kStarterPathSize]; // the starter file last loaded

// Moves the starters at or right of fromX by delta pixels (not below 0): the
// tile map calls it when the editor inserts or removes a column.
void MoveStarters(int fromX, int delta);
// Replaces the starters and region labels with those of the file. 0, or
// 0x80004005 after the error line (what was read stays).
int LoadStarter(const char* path);
// Deletes the starters, the labels and both tables; the cursor becomes 0.
void FreeStarters();
// Runs every starter that the view's right edge has reached; the new cursor.
int FireStarters();
// Puts the cursor on the first starter the view has yet to reach; the cursor.
int ResetStarterCursor();
// Writes the starters with the labels between them to path (the user
// directory's copy). 0, or 0x80004005 with the old file kept.
int SaveTriggerPositions(const char* path);
