#include "shell/main_loop.h"

#include <SDL/SDL.h>
#include <stdio.h>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "frontend/menu.h"
#include "game/actors/enemy.h"
#include "game/actors/hero.h"
#include "game/actors/particle.h"
#include "game/actors/shot.h"
#include "game/level/game_frame.h"
#include "game/level/hud.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_link.h"
#include "game/level/level_progression.h"
#include "game/level/level_run.h"
#include "game/level/profile_save.h"
#include "game/level/settings.h"
#include "game/level/statistics.h"
#include "game/level/typewriter_text.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "platform/quit_request.h"
#include "tools/console.h"
#include "tools/debug_keys.h"
#include "tools/level_editor.h"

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

const MainLoopServices kGameMainLoopServices = {UpdateGameFrame, OpenGameMenu,    CloseGameMenu,
                                                DrawGameMenu,    SetGameMenuPage, SaveAutosave};
MainLoopServices g_MainLoopServices = kGameMainLoopServices;

namespace {

constexpr uint32_t kOverlayColour = 0xFF00FFFFu; // opaque yellow

bool MenuVisible() {
    return g_Menu && g_Menu->visibility != kMenuHidden;
}

bool MenuOnPage(int page) {
    return MenuVisible() && g_Menu->page == page;
}

// F10, and Esc with ESC_Quit: the game goes to slot 0, except at the title,
// where no game has been played that the save would keep. A failed save is
// logged by the writer; the quit goes on.
void SaveBeforeQuit() {
    if (MaySaveAutosave())
        g_MainLoopServices.saveAutosave();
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

void HandleMenuKeys() {
    if (!g_Menu || g_FrontEnd.Shows(kCatchConsole) || g_GamePhase != 0 || g_TransitionState != 0 ||
        g_Menu->waitingForKey)
        return;
    const bool pReaches = !MenuOnPage(kPageSaveConfirm) && !MenuOnPage(kPageNewGame);
    if ((pReaches && InputHit(kKeyP)) || InputHit(kKeyEsc)) {
        if (g_Menu->visibility == kMenuHidden || g_Menu->visibility == kMenuClosing)
            g_MainLoopServices.openMenu();
        else
            g_MainLoopServices.closeMenu();
    }
}

// F10, and Esc with ESC_Quit: the save to slot 0, then the end of the loop.
int SaveAndQuit() {
    SaveBeforeQuit();
    return 1;
}

// A quit key counts at its first press, whatever screen is up.
bool QuitKeyHit() {
    return tfp_quit_pending() == TFP_QUIT_KEY || (g_EscQuit && InputHit(kKeyEsc));
}

// The phase of the frame: statistics, failed screen or play. The menu's
// freeze holds the game still (the phase then runs with a frame time of 0),
// the open console does not; slowed time afterwards.
void RunGamePhase() {
    const float frameTime = FrameTime();
    const bool still = g_Freeze != 0;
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
}

// The shown menu, else in play the HUD of hero 0 and the typed text.
void DrawMenuOrHud() {
    if (MenuVisible()) {
        g_MainLoopServices.drawMenu();
    } else if (g_LevelType <= kLevelHangar && g_GamePhase == 0) {
        if (g_Hud)
            g_Hud->Draw(g_Heroes[0]);
        if (!g_Freeze)
            DrawTypewriterText(false);
    }
}

// In editor mode: the editor's frame and its cursor.
void RunEditorFrame() {
    if (!g_EditorMode)
        return;
    if (g_LevelEditor)
        g_LevelEditor->Update();
    if (g_Cursor) {
        g_Cursor->Update();
        g_Cursor->Draw(-1);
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
    if (g_Screen && g_Input && (InputDown(kInputRightAlt) || InputDown(kInputLeftAlt)) &&
        InputHit(kKeyReturn)) {
        g_Screen->ToggleFullscreen();
        if (!g_Screen->windowed)
            g_Input->Acquire(1);
        else if (MenuVisible())
            g_Input->Acquire(0);
    }
    if (g_Screen && InputCtrlDown() && InputHit(kKeyG))
        g_Screen->ToggleGrabInput();
    if (g_Input)
        g_Input->Update();
}

void HandleGameKeys() {
    if (g_Console && (InputHit(kKeyBackQuote) || (g_Console->visible && InputHit(kKeyEsc))))
        g_Console->Toggle();
    if (MenuOnPage(kPageSaveConfirm) || MenuOnPage(kPageOnlineLogin) ||
        g_FrontEnd.Shows(kCatchConsole))
        return;
    // The new-game page's name field takes the letters and digits typed; the
    // other game keys act there as on any page.
    const CPZKeyHoldScope typed(MenuOnPage(kPageNewGame) ? CPZInput::kHoldTyped
                                                         : CPZInput::kHoldNone);
    HandleDebugKeys();
    if (g_EditorMode)
        return;
    if (g_Heroes[0])
        g_Heroes[0]->HandleWeaponSetKeys();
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
    if (InputHit(kKeyF10))
        return SaveAndQuit();
    ProcessSystemKeys();
    if (QuitKeyHit())
        return SaveAndQuit();
    if (g_Screen)
        g_Screen->BeginFrame();
    // The whole frame's quads in runs: Flip draws what is pending.
    const CPZQuadBatchScope frameBatch;
    // Under the shown console each screen reads the keys its own way: those
    // that a typed key would misuse leave them to the console.
    RunGamePhase();
    HandleGameKeys();
    DrawMenuOrHud();
    RunEditorFrame();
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
