// Entering and leaving editor mode, and the scroll of play that the editor
// holds meanwhile.
#include "engine/input.h"
#include "engine/screen.h"
#include "frontend/menu.h"
#include "game/actors/enemy.h"
#include "game/level/level_link.h"
#include "game/level/starters.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/bass.h"
#include "tools/level_editor.h"
#include "tools/level_reload.h"

// Holds do not nest: a second call before ResumeScroll would save the 0 set here and lose the
// speed of play.
void CLevelEditor::HoldScroll() {
    savedScrollSpeed = g_ScrollSpeed;
    g_ScrollSpeed = 0.0f;
}

void CLevelEditor::ResumeScroll() {
    g_ScrollSpeed = savedScrollSpeed;
}

void CLevelEditor::ToggleMode() {
    if (!g_EditorMode) {
        if (g_Screen && g_Screen->windowed && g_Input)
            g_Input->Acquire(0);
        ClearObjectLists();
        // The mode flag and the saved speeds are touched only after the layers have reloaded, so a
        // failed reload returns with g_EditorMode still 0 and the scroll not held.
        for (int i = 0; g_Layers && i < g_Layers->count; i++)
            if (ReloadMapLayer(g_Layers->items[i]) != 0)
                return;
        g_EditorMode = 1;
        HoldScroll();
        savedScrollAccel = g_ScrollAccel;
        g_ScrollAccel = 0.0f;
        if (g_Menu) {
            g_Menu->openCount = 1;
            g_Menu->PublishState();
        }
        BASS_Pause();
    } else {
        ClearObjectLists();
        ResumeScroll();
        g_ScrollAccel = savedScrollAccel;
        ResetStarterCursor();
        // The enemy made by PreviewTriggerEnemy belongs to the editor; nulling the pointer keeps
        // that method's own delete harmless on the next visit.
        delete heldEnemy;
        heldEnemy = nullptr;
        g_EditorMode = 0;
        BASS_Start();
    }
}
