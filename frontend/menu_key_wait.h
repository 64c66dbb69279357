// The controls page's wait for a key: the waiting cell of the page's table,
// the binding it had when the wait began, the blink and the cells' glow.
// Kept across frames and openings of the menu; CMenu::DoControlsPage runs
// it and CMenu::EndKeyWait ends it.
#pragma once

constexpr int kControlRows = 10;

// One row of the controls page: its label (a fixed text id) and the three
// slots of g_Controls it shows.
struct ControlRow {
    int label;
    int slots[3];
};
extern const ControlRow kControlPageRows[kControlRows];

struct MenuKeyWait {
    int column = -1, row = -1; // the waiting cell, -1 none
    int oldBinding = 0;
    float blink = 0.0f;
    float glow[kControlRows * 3] = {}; // row r, column c at r + 10c
};
extern MenuKeyWait g_MenuKeyWait;

// Slot takes code; every other slot with the same code loses it (-1), so
// that one input drives one control. Codes of 0 or less free nothing.
void BindControl(int slot, int code);
