// Starters: the level's triggers placed along the course of the level, each
// fired once when the right edge of the view reaches its x.
#pragma once

template <class T> class CPZArray;
class CTrigger;

class CStarter {
public:
    CStarter(int triggerIndex, int x, int y);

    int triggerIndex;
    CTrigger* trigger;
    int x; // level pixels
    int y;
    int minDifficulty;
    char name[48];
};

extern CPZArray<CStarter>* g_Starters; // in rising x; null while none are loaded

// Moves the starters at or right of fromX by delta pixels (not below 0): the
// tile map calls it when the editor inserts or removes a column.
void MoveStarters(int fromX, int delta);
