/*
 * Binds codes to control slots and ends a recorded key wait by giving its cell the earlier binding
 * back.
 */
#include "frontend/menu_key_wait.h"

#include "engine/external_text.h"
#include "frontend/menu.h"
#include "game/actors/game_state.h"

const ControlRow kControlPageRows[kControlRows] = {
    {CONTROLS_MOVE_LEFT, {6, 7, 8}},       {CONTROLS_MOVE_RIGHT, {9, 10, 11}},
    {CONTROLS_MOVE_UP, {0, 1, 2}},         {CONTROLS_MOVE_DOWN, {3, 4, 5}},
    {CONTROLS_FIRE, {12, 13, 14}},         {CONTROLS_BOMBS, {17, 18, 19}},
    {CONTROLS_REMCON, {22, 23, 24}},       {CONTROLS_ROTARY_PLUS, {32, 33, 34}},
    {CONTROLS_ROTARY_MINUS, {35, 36, 37}}, {CONTROLS_TIME_COMPRESSOR, {38, 39, 40}},
};

MenuKeyWait g_MenuKeyWait;

void BindControl(int slot, int code) {
    if (slot < 0 || slot >= kControlCount)
        return;
    g_Controls[slot] = code;
    if (code <= 0)
        return;
    for (int i = 0; i < kControlCount; i++)
        if (i != slot && g_Controls[i] == code)
            g_Controls[i] = -1;
}

void CMenu::EndKeyWait() {
    MenuKeyWait& w = g_MenuKeyWait;
    // With row 4 and column 1 oldBinding goes to slot 13; at -1 nothing is bound, so Close can
    // call this without a wait.
    if (w.row >= 0 && w.row < kControlRows && w.column >= 0 && w.column < 3)
        BindControl(kControlPageRows[w.row].slots[w.column], w.oldBinding);
    // Cleared after the restore has used them, so a second call binds nothing.
    w.row = w.column = -1;
    waitingForKey = 0;
}
