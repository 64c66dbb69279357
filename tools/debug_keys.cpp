/*
 * Turns key presses into direct changes of the running level, once for each call of
 * HandleDebugKeys. The console and the master_of_universe flag are tested first; then the helpers
 * run in groups, where editor mode shuts out the play keys, and editor mode or a visible menu the
 * level keys. The helpers share no state of their own but write straight into the game's globals.
 * Screen jumps and the restart key clear the objects together with resetting the starter cursor.
 */
#include "tools/debug_keys.h"

#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/world_effects.h"
#include "frontend/menu.h"
#include "game/actors/enemy.h"
#include "game/actors/hero.h"
#include "game/level/level_link.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/state/frontend_state.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "tools/level_editor.h"
#include "tools/level_reload.h"

namespace {

bool MenuVisible() {
    return g_Menu && g_Menu->visibility != kMenuHidden;
}

void RunTriggerKey(int digit) {
    // Keypad 5 gives entry 5, with Shift 15 and with Ctrl 25.
    int number = digit;
    if (InputCtrlDown())
        number += 20;
    if (InputShiftDown())
        number += 10;
    if (number >= kTriggerKeyCount)
        return; // Ctrl and Shift together: beyond the table
    const TriggerKey& key = g_TriggerKeys[number];
    if (key.trigger < 0)
        return;
    // The stored y is a level coordinate and has the vertical scroll taken off, while x is passed
    // as stored.
    ExecuteTriggerByIndex(key.trigger, key.x, static_cast<int>(key.y - g_LevelY), -1, nullptr);
    ConsolePrint("~ Trigger #%i executed", number);
}

void JumpScreen(float dx) {
    AdvanceScroll(dx);
    // Objects and starter cursor still belong to the old scroll position, so both are reset after
    // the move.
    ClearObjectLists();
    ResetStarterCursor();
}

// Ctrl+i repairs hero 0 and toggles immortality; y wins the level.
void HandlePlayKeys() {
    if (InputCtrlDown() && InputHit(kKeyI) && g_Heroes[0]) {
        g_Heroes[0]->hull = static_cast<float>(g_Heroes[0]->max_hull);
        g_Heroes[0]->heat = 0.0f;
        g_DebugFlags.immortal = !g_DebugFlags.immortal;
    }
    if (!MenuVisible() && InputHit(kKeyY))
        TallyLevelStatistics(1.0f);
}

// Keypad triggers, collision views, quake, fast scroll and behaviour steps.
void HandleLevelKeys() {
    for (int digit = 0; digit < 10; digit++)
        if (InputHit(kKeyKeypad0 + digit))
            RunTriggerKey(digit);
    if (InputDown(kKeyLeftCtrl) && InputHit(kKeyC)) {
        if (InputShiftDown())
            g_ShowRects = 0;
        else
            g_ShowRects = g_ShowRects >= 0 && g_ShowRects < 3 ? g_ShowRects + 1 : 0;
        ConsolePrint("~ Show collison rectangles is now = %i", g_ShowRects);
    }
    if (InputHit(kKeyQ))
        g_Quake = 8.0f;
    // Ctrl wins over Shift when both are held.
    const float fast = InputCtrlDown() ? 20.0f : InputShiftDown() ? 15.0f : 10.0f;
    if (InputDown(kKeyS))
        g_ScrollFactor = fast;
    else if (InputDown(kKeyA))
        g_ScrollFactor = -fast;
    if (InputHit(kKeyT)) {
        for (CPZList<CEnemy>* list : g_EnemyLists)
            for (CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
                e->timer += 1.0f;
                e->totalTimer += 1.0f;
            }
    }
}

// F5 tile drawing, F9 the debug reload, ] and [ the screen jumps.
void HandleAlwaysKeys() {
    if (InputHit(kKeyF5))
        g_DrawTiles = g_DrawTiles == 0 ? 1 : 0;
    if (InputHit(kKeyF9) && ReloadLevelData() != 0)
        RequestShutDown(kExitReloadFailed);
    // Without a screen the distance is 0, but a jump still clears the objects.
    const float screenW = g_Screen ? static_cast<float>(g_Screen->width) : 0.0f;
    if (InputHit(kKeyBracketRight))
        JumpScreen(screenW);
    else if (InputHit(kKeyBracketLeft))
        JumpScreen(-screenW);
}

} // namespace

void HandleDebugKeys() {
    if (g_FrontEnd.Shows(kCatchConsole))
        return;
    if (InputHit(kKeyF11) && g_Screen)
        g_Screen->SaveScreenshot();
    if (!g_DebugFlags.masterOfUniverse)
        return;
    if (!g_EditorMode)
        HandlePlayKeys();
    if (!MenuVisible()) {
        if (InputDown(kKeyLeftCtrl) && InputHit(kKeyE) && g_LevelEditor)
            g_LevelEditor->ToggleMode();
        if (InputHit(kKeyR)) {
            ClearObjectLists();
            ResetStarterCursor();
        }
    }
    // The mode is read again after the toggle above, so leaving editor mode enables the level keys
    // in the same call.
    if (!g_EditorMode && !MenuVisible())
        HandleLevelKeys();
    HandleAlwaysKeys();
}
