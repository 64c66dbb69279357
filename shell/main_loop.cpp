#include "shell/main_loop.h"

#include <SDL/SDL.h>
#include <stdio.h>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/world_effects.h"
#include "frontend/menu.h"
#include "game/actors/enemy.h"
#include "game/actors/hero.h"
#include "game/actors/particle.h"
#include "game/actors/shop_item.h"
#include "game/actors/shot.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_hooks.h"
#include "game/level/level_link.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/level/level_start.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/level/settings.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/typewriter_text.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "platform/bass.h"
#include "platform/quit_request.h"
#include "shell/shutdown.h"
#include "tools/console.h"
#include "tools/level_editor.h"
#include "tools/level_reload.h"

namespace {

void OpenGameMenu() {
    g_Menu->Open();
}

void CloseGameMenu() {
    g_Menu->Close();
}

void DrawGameMenu() {
    g_Menu->Draw();
}

void SetGameMenuPage(int page) {
    g_Menu->SetMenu(page);
}

} // namespace

const MainLoopServices kGameMainLoopServices = {UpdateGameFrame, OpenGameMenu, CloseGameMenu,
                                                DrawGameMenu, SetGameMenuPage};
MainLoopServices g_MainLoopServices = kGameMainLoopServices;

namespace {

constexpr int kWeaponSetControl = 27; // control slots 27..31 select sets 1..5
constexpr int kWeaponSetDevice = 11;
constexpr int kExitReloadFailed = 321;
constexpr uint32_t kOverlayColour = 0xFF00FFFFu; // opaque yellow

bool Hit(int code) {
    return g_Input && g_Input->KeyHit(code, false);
}

bool Held(int code) {
    return g_Input && g_Input->GetKeyState(code) != kKeyUp;
}

bool CtrlHeld() {
    return Held(kKeyRightCtrl) || Held(kKeyLeftCtrl);
}

bool ShiftHeld() {
    return Held(kKeyRightShift) || Held(kKeyLeftShift);
}

bool MenuVisible() {
    return g_Menu && g_Menu->visibility != 0;
}

bool MenuOnPage(int page) {
    return MenuVisible() && g_Menu->page == page;
}

bool ConsoleShown() {
    return g_FrontEnd.Shows(kCatchConsole);
}

// F10, and Esc with ESC_Quit: the game goes to slot 0, except at the title,
// where no game has been played that the save would keep. A failed save is
// logged by the writer; the quit goes on.
void SaveBeforeQuit() {
    if (!MaySaveAutosave())
        return;
    const CSaveGameInfo* summary = g_LevelMenuData.saveSlots[0];
    g_LevelMenuHooks.saveGame(0, summary ? summary->name : "AUTOSAVE");
}

int ListCount(const CPZList<CEnemy>* list) {
    return list ? list->count : 0;
}
int ListCount(const CPZList<CShot>* list) {
    return list ? list->count : 0;
}
int ListCount(const CPZList<CParticle>* list) {
    return list ? list->count : 0;
}

void RunTriggerKey(int digit) {
    int number = digit;
    if (CtrlHeld())
        number += 20;
    if (ShiftHeld())
        number += 10;
    if (number >= kTriggerKeyCount)
        return; // Ctrl and Shift together: beyond the table
    const TriggerKey& key = g_TriggerKeys[number];
    if (key.trigger < 0)
        return;
    ExecuteTriggerByIndex(key.trigger, key.x, static_cast<int>(key.y - g_LevelY), -1, nullptr);
    ConsolePrint("~ Trigger #%i executed", number);
}

void JumpScreen(float dx) {
    AdvanceScroll(dx);
    ClearObjectLists();
    ResetStarterCursor();
}

void HandleWeaponSetKeys() {
    CHero* hero = g_Heroes[0];
    if (!hero || (g_LevelType != kLevelMission && g_LevelType != kLevelHangar))
        return;
    for (int i = 0; i < 5; i++) {
        const CShopItem* device = hero->devices[kWeaponSetDevice];
        if (hero->jetpack_mode != 0 || !device || device->count == 0 ||
            i > hero->GetDeviceLevel(kWeaponSetDevice) + 1)
            break;
        if (!Hit(g_Controls[kWeaponSetControl + i] & 0xffff))
            continue;
        if (g_Menu && g_Menu->AtarixRunning())
            continue;
        if (MenuVisible() && CtrlHeld()) {
            hero->CopyWeaponSet(hero->curr_ws, i);
            continue;
        }
        hero->SelectWeaponSet(i, false, !(g_Menu && g_Menu->visibility == 2), true);
        if (g_Menu) {
            g_Menu->cargoItem = nullptr;
            if (MenuOnPage(2))
                g_MainLoopServices.setMenuPage(g_Menu->returnPage);
        }
    }
}

void HandleMenuKeys() {
    if (!g_Menu || ConsoleShown() || g_GamePhase != 0 || g_TransitionState != 0 ||
        g_Menu->waitingForKey)
        return;
    const bool pReaches = !MenuOnPage(4) && !MenuOnPage(10);
    if ((pReaches && Hit(kKeyP)) || Hit(kKeyEsc)) {
        if (g_Menu->visibility == 0 || g_Menu->visibility == 3)
            g_MainLoopServices.openMenu();
        else
            g_MainLoopServices.closeMenu();
    }
}

} // namespace

void CFramePacer::Wait() {
    Clock::time_point now = Clock::now();
    if (now > deadline_) {
        deadline_ = now + kFrame; // late: start again from now
        return;
    }
    while (now < deadline_) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - now);
        SDL_Delay(static_cast<Uint32>((left.count() + 999) / 1000));
        now = Clock::now();
    }
    deadline_ += kFrame;
}

void ProcessSystemKeys() {
    PumpEvents();
    if (g_Screen && g_Input && (Held(kInputRightAlt) || Held(kInputLeftAlt)) && Hit(kKeyReturn)) {
        g_Screen->ToggleFullscreen();
        if (!g_Screen->windowed)
            g_Input->Acquire(1);
        else if (MenuVisible())
            g_Input->Acquire(0);
    }
    if (g_Screen && CtrlHeld() && Hit(kKeyG))
        g_Screen->ToggleGrabInput();
    if (g_Input)
        g_Input->Update();
}

void ToggleEditorMode() {
    CLevelEditor* editor = g_LevelEditor;
    if (!editor)
        return;
    if (!g_EditorMode) {
        if (g_Screen && g_Screen->windowed && g_Input)
            g_Input->Acquire(0);
        ClearObjectLists();
        for (int i = 0; g_Layers && i < g_Layers->count; i++)
            if (ReloadMapLayer(g_Layers->items[i]) != 0)
                return;
        g_EditorMode = 1;
        editor->savedScrollSpeed = g_ScrollSpeed;
        editor->savedScrollAccel = g_ScrollAccel;
        g_ScrollSpeed = 0.0f;
        g_ScrollAccel = 0.0f;
        if (g_Menu)
            g_Menu->openCount = 1;
        BASS_Pause();
    } else {
        ClearObjectLists();
        g_ScrollSpeed = editor->savedScrollSpeed;
        g_ScrollAccel = editor->savedScrollAccel;
        ResetStarterCursor();
        delete editor->heldEnemy;
        editor->heldEnemy = nullptr;
        g_EditorMode = 0;
        BASS_Start();
    }
}

void HandleDebugKeys() {
    if (ConsoleShown())
        return;
    if (Hit(kKeyF11) && g_Screen)
        g_Screen->SaveScreenshot();
    if (!g_DebugFlags.masterOfUniverse)
        return;

    if (!g_EditorMode) {
        if (CtrlHeld() && Hit(kKeyI) && g_Heroes[0]) {
            g_Heroes[0]->hull = static_cast<float>(g_Heroes[0]->max_hull);
            g_Heroes[0]->heat = 0.0f;
            g_DebugFlags.immortal = !g_DebugFlags.immortal;
        }
        if (!MenuVisible() && Hit(kKeyY))
            TallyLevelStatistics(1.0f);
    }
    if (!MenuVisible()) {
        if (Held(kKeyLeftCtrl) && Hit(kKeyE) && g_LevelEditor)
            ToggleEditorMode();
        if (Hit(kKeyR)) {
            ClearObjectLists();
            ResetStarterCursor();
        }
    }
    if (!g_EditorMode && !MenuVisible()) {
        for (int digit = 0; digit < 10; digit++)
            if (Hit(kKeyKeypad0 + digit))
                RunTriggerKey(digit);
        if (Held(kKeyLeftCtrl) && Hit(kKeyC)) {
            if (ShiftHeld())
                g_ShowRects = 0;
            else
                g_ShowRects = g_ShowRects >= 0 && g_ShowRects < 3 ? g_ShowRects + 1 : 0;
            ConsolePrint("~ Show collison rectangles is now = %i", g_ShowRects);
        }
        if (Hit(kKeyQ))
            g_Quake = 8.0f;
        const float fast = CtrlHeld() ? 20.0f : ShiftHeld() ? 15.0f : 10.0f;
        if (Held(kKeyS))
            g_ScrollFactor = fast;
        else if (Held(kKeyA))
            g_ScrollFactor = -fast;
        if (Hit(kKeyT)) {
            for (CPZList<CEnemy>* list : g_EnemyLists)
                for (CEnemy* e = list ? list->head : nullptr; e; e = e->next) {
                    e->timer += 1.0f;
                    e->totalTimer += 1.0f;
                }
        }
    }
    if (Hit(kKeyF5))
        g_DrawTiles = g_DrawTiles == 0 ? 1 : 0;
    if (Hit(kKeyF9) && ReloadLevelData() != 0)
        ShutDown(kExitReloadFailed);
    const float screenW = g_Screen ? static_cast<float>(g_Screen->width) : 0.0f;
    if (Hit(kKeyBracketRight))
        JumpScreen(screenW);
    else if (Hit(kKeyBracketLeft))
        JumpScreen(-screenW);
}

void HandleGameKeys() {
    if (g_Console && (Hit(kKeyBackQuote) || (g_Console->visible && Hit(kKeyEsc))))
        g_Console->Toggle();
    if (MenuOnPage(4) || MenuOnPage(13) || ConsoleShown())
        return;
    // The new-game page's name field takes the letters and digits: of the
    // game keys only the menu's own (Esc) act there.
    const bool nameField = MenuOnPage(10);
    if (!nameField)
        HandleDebugKeys();
    if (g_EditorMode)
        return;
    if (!nameField)
        HandleWeaponSetKeys();
    HandleMenuKeys();
}

void DrawFpsOverlay() {
    static double accumulator = 0.0;
    static int frames = 0;
    static int lastSecond = 0;
    accumulator += FrameTime();
    if (accumulator < 1.0) {
        frames++;
    } else {
        accumulator = 0.0;
        lastSecond = frames;
        frames = 0;
    }
    CPZBitmapFont* font = g_Fonts[kFontSmall];
    if (!font || !g_Screen)
        return;
    const CPZQuadBatchScope batch;
    const int x = g_Screen->width;
    float speed = g_ScrollSpeed;
    if (speed == 0.0f && g_LevelEditor)
        speed = g_LevelEditor->savedScrollSpeed;
    const double levelTime = speed != 0.0f ? g_LevelX / speed : 0.0;
    char line[256];
    snprintf(line, sizeof line, "FPS: %i / sec: %.1f", lastSecond, levelTime);
    font->Print(x, 0, line, kOverlayColour, 1);
    if (g_EditorMode)
        return;
    snprintf(line, sizeof line, "Enms: %i,%i,%i, Shts:%i,%i, Prtcs:%i,%i,%i,%i,%i,%i",
             ListCount(g_EnemyLists[0]), ListCount(g_EnemyLists[1]), ListCount(g_EnemyLists[2]),
             ListCount(g_ShotLists[1]), ListCount(g_ShotLists[0]), ListCount(g_ParticleLayers[0]),
             ListCount(g_ParticleLayers[1]), ListCount(g_ParticleLayers[2]),
             ListCount(g_ParticleLayers[2]), ListCount(g_ParticleLayers[3]),
             ListCount(g_ParticleLayers[4]));
    font->Print(x, 11, line, kOverlayColour, 1);
    snprintf(line, sizeof line, "Kill A,G,M: %i/%i,%i/%i,%i/%i", g_LevelStats[kStatAirKills],
             g_LevelStats[kStatAirSpawned], g_LevelStats[kStatGroundKills],
             g_LevelStats[kStatGroundSpawned], g_LevelStats[kStatBodyCount],
             g_LevelStats[kStatBodiesSpawned]);
    font->Print(x, 22, line, kOverlayColour, 1);
}

int RunMainLoopFrame() {
    if (Hit(kKeyF10)) {
        SaveBeforeQuit();
        return 1;
    }
    ProcessSystemKeys();
    // A quit key counts at its first press, whatever screen is up.
    if (tfp_quit_pending() == TFP_QUIT_KEY || (g_EscQuit && Hit(kKeyEsc))) {
        SaveBeforeQuit();
        return 1;
    }
    if (g_Screen)
        g_Screen->BeginFrame();
    // The whole frame's quads in runs: Flip draws what is pending.
    const CPZQuadBatchScope frameBatch;
    const float frameTime = FrameTime();
    // The open console holds the game still, as the menu does.
    const bool still = g_Freeze || ConsoleShown();
    if (still && g_Screen)
        g_Screen->frameTime = 0.0f;
    UpdateSlowTime(FrameTime());
    if (g_Screen)
        g_Screen->frameTime *= g_TimeScale;
    if (g_GamePhase > 0)
        UpdateStatsScreen();
    else if (g_GamePhase < 0)
        UpdateFailedScreen();
    else
        g_MainLoopServices.updateGameFrame();
    if (still && g_Screen)
        g_Screen->frameTime = frameTime;

    HandleGameKeys();
    if (MenuVisible()) {
        g_MainLoopServices.drawMenu();
    } else if (g_LevelType <= kLevelHangar && g_GamePhase == 0) {
        if (g_Hud)
            g_Hud->Draw(g_Heroes[0]);
        if (!g_Freeze)
            DrawTypewriterText(false);
    }
    if (g_EditorMode) {
        if (g_LevelEditor)
            g_LevelEditor->Update();
        if (g_Cursor) {
            g_Cursor->Update();
            g_Cursor->Draw(-1);
        }
    }
    UpdateLevelTransition();
    if (g_Console)
        g_Console->Update();
    if (g_ShowFps > 0 || g_EditorMode)
        DrawFpsOverlay();
    SoundUpdate(!MenuVisible());
    if (g_Screen)
        g_Screen->Flip();
    return 0;
}

int MainLoop() {
    LogSection("Main loop");
    CFramePacer pacer;
    while (RunMainLoopFrame() == 0)
        pacer.Wait();
    return 0;
}
