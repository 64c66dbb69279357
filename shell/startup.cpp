#include "shell/startup.h"

#include <errno.h>

#include <SDL/SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "engine/cursor.h"
#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/given_names.h"
#include "engine/hpc.h"
#include "engine/ini_file.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/tile_type.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/hud.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_progression.h"
#include "game/level/level_records.h"
#include "game/level/level_start.h"
#include "game/level/profile_save.h"
#include "game/level/settings.h"
#include "game/level/statistics.h"
#include "game/state/checkpoint.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/atomic_file.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/quit_request.h"
#include "platform/tfp_misc.h"
#include "platform/tfp_utils.h"
#include "platform/x11_display.h"
#include "shell/main_loop.h"
#include "shell/shutdown.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace {

constexpr const char* kDefaultStartupPicture = "DATA\\MENU\\SCREEN\\loading1.jpg";
constexpr const char* kCursorPicture = "DATA\\GUI\\CursEdit.bmp";
constexpr int kDefaultStartupWait = 1500;
constexpr int kDefaultJoyDelta = 300;
constexpr long kWaitPollMicroseconds = 10000;

const char* const kStatsLabelIds[kStatsLineCount] = {
    "STATS_MONEY",      "STATS_LEVEL_BEST",   "STATS_KILLS_AIR",
    "STATS_LEVEL_BEST", "STATS_KILLS_GROUND", "STATS_LEVEL_BEST",
    "STATS_BODY_COUNT", "STATS_SECRETS",      "STATS_SHOTS",
};

void DrawStartupPicture() {
    char name[kSettingTextSize];
    GetPrivateProfileString("MISC", "startup_bitmap", kDefaultStartupPicture, name, sizeof name,
                            g_IniPath);
    if (!NamedFileAllowed("MISC startup_bitmap", name))
        lstrcpyn(name, kDefaultStartupPicture, sizeof name);
    g_LoadingPicture = new CPZTexture();
    if (g_LoadingPicture->Load(name, PZ_COLOUR_KEY) != 0 &&
        g_LoadingPicture->Load(kDefaultStartupPicture, PZ_COLOUR_KEY) != 0)
        return;
    g_Screen->BeginFrame();
    g_LoadingPicture->BltAt(0, 0, nullptr, 0xFFFFFFFFu, 0);
    g_Screen->Flip();
}

void SetUpJoystick() {
    if (g_Input->joystick) {
        const int delta = GetPrivateProfileInt("INPUT", "joy_delta", kDefaultJoyDelta, g_IniPath);
        g_Input->SetJoystickRect(-1000, -1000, 1000, 1000);
        g_Input->SetJoystickPos(0, 0);
        g_Input->joy_delta = delta;
        Log("Joystick type: %i", g_Input->joystick_type);
        Log("Joystick button count: %i", g_Input->GetJoystickButtonCount());
        Log("Joystick sensitivity: %f / %i", g_Input->GetJoystickSpeed(), delta);
    } else {
        Log("Joystick not detected");
    }
    Log("Direct input initialized");
}

// Loads the first level into the frame that start-up shows next: DEBUG
// start_level at difficulty 1, or the title level. The level's index.
int LoadFirstLevel(int* result) {
    char startLevel[kSettingTextSize];
    GetPrivateProfileString("DEBUG", "start_level", "", startLevel, sizeof startLevel, g_IniPath);
    if (startLevel[0] && !NamedFileAllowed("DEBUG start_level", startLevel))
        startLevel[0] = '\0'; // the title level instead
    g_Screen->BeginFrame();
    if (startLevel[0]) {
        g_Difficulty = 1;
        *result = LoadLevel(startLevel);
        return FindLevelIndex(startLevel);
    }
    *result = LoadLevel(g_LevelList->head->text);
    return 0;
}

// A quit asked for during start-up (a signal, a quit key in the intro or the
// start-up wait) ends the program at the next step, by the usual sequence.
void StopIfQuitRequested() {
    if (tfp_quit_pending() != TFP_QUIT_NONE) {
        Log("Quit requested during start-up");
        ShutDown(0);
    }
}

// What SDL's video start-up needs to say why it failed: its own reason and
// the display it tried.
// The failure's own line, then SDL's reason and the display on one of their
// own: that one is the last error the fatal box shows.
void LogSdlInitFailure() {
    const char* display = getenv("DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    const bool x11 = driver && strcmp(driver, "x11") == 0;
    LogError("SDL init failed.");
    LogError("SDL's reason: %s%s (display \"%s\")", SDL_GetError(),
             x11 && !tfp_x11_display_opens(nullptr) ? "; Couldn't open X11 display" : "",
             display ? display : "");
}

} // namespace

void InitApplication() {
    StartLog(g_LogPath, 2);
    Log("App name: %s", VTX_GAME_TITLE);
    Log("Version : %s", VTX_GAME_VERSION);
    Log("Language : %s", kLanguageCode);

    char currentDir[1024];
    GetCurrentDirectory(sizeof currentDir, currentDir);
    lstrcpyn(g_IniPath, g_ConfigPath, sizeof g_IniPath);
    Log("Current directory: %s", currentDir);
    Log("Ini file path    : %s", g_IniPath);

    srand(static_cast<unsigned>(time(nullptr)));
    LoadGameSettings();

    g_CollisionQuery = new CPZTileCollision();
    g_CheckPoint = new CCheckPoint();
    g_CheckPoint->Reset();
}

namespace {

void OpenDataFile(const char* name) {
    const int result = pkio_open_archive(name, -1);
    if (result == PKIO_OK)
        Log("Data file '%s' opened", name);
    else if (result == PKIO_ERR_OPEN && access(name, F_OK) != 0 && errno == ENOENT)
        Log("Data file '%s' not found", name); // the loose files are read instead
    else
        LogError("InitDataFiles: Data file '%s' refused: %s", name, pkio_archive_error());
}

// Data.ini in the user directory that is no regular file (start-up did not
// write it and left it as it is): the archive of the data directory found at
// start-up, the one start-up would have written there. False for a regular
// or missing Data.ini.
bool OpenFoundArchiveInsteadOfDataIni() {
    const char* user = tfp_user_write_path("Data.ini");
    struct stat st;
    if (!user || stat(user, &st) != 0 || S_ISREG(st.st_mode))
        return false;
    const std::string path = user;
    const std::string archive = std::string(tfp_get_data_dir()) + "/data/vtx.dat";
    Log("InitDataFiles: '%s' not read: it is %s; the data file '%s' is used", path.c_str(),
        tfp_file_kind(st.st_mode), archive.c_str());
    OpenDataFile(archive.c_str());
    return true;
}

} // namespace

int InitDataFiles() {
    if (OpenFoundArchiveInsteadOfDataIni())
        return CheckDataId() == 0 ? 0 : PZ_FAIL;
    CPZIniFile ini;
    if (ini.Open("Data.ini", "InitDataFiles") != 0)
        return PZ_FAIL;
    ini.noFinalLineEnd = true; // one line, written without a line end
    const int read = ini.ReadKeys([&] {
        if (const char* name = ini.GetString("data_file"))
            OpenDataFile(name);
        return 0;
    });
    if (read < 0)
        return PZ_FAIL;
    return CheckDataId() == 0 ? 0 : PZ_FAIL;
}

int CheckDataId() {
    Log("Check data id: %s", kDataId);
    CPZIniFile ini;
    if (ini.Open("data\\data_id.txt", "CheckDataId") != 0)
        return 0;
    char id[sizeof ini.value] = "";
    bool found = false;
    ini.ReadKeys([&] {
        // The first id line is the data's id.
        if (const char* value = ini.GetString("id"))
            if (!found) {
                snprintf(id, sizeof id, "%s", value);
                found = true;
            }
        return 0;
    });
    if (strcasecmp(id, kDataId) == 0 || strcasecmp(id, "fen_opal") == 0)
        return 0;
    LogError("Wrong data id (%s <> %s)!", id, kDataId);
    return PZ_FAIL;
}

bool InitStatsTexts() {
    for (int i = 0; i < kStatsLineCount; ++i)
        g_StatsLines[i].label = GetBundleText(kStatsLabelIds[i]);
    return true;
}

int Preload() {
    LogSection("Preload");
    g_Heroes[0] = new CHero();

    g_Hud = new CHud();
    if (g_Hud->Load(g_Heroes[0]) != 0)
        return PZ_FAIL;
    Log("HUD initialized");

    if (LoadHeroModels("DATA\\DEFS\\hero_model.txt") != 0)
        return PZ_FAIL;

    g_LevelEditor = new CLevelEditor();
    if (g_LevelEditor->Init() != 0) {
        delete g_LevelEditor;
        g_LevelEditor = nullptr;
        LogError("Init Editor failed");
    } else {
        Log("Level editor initialized");
    }

    g_StatsPicture = new CPZTexture();
    if (g_StatsPicture->Load("DATA\\MENU\\stats.jpg", PZ_COLOUR_KEY) != 0)
        return PZ_FAIL;
    g_FailedPicture = new CPZTexture();
    if (g_FailedPicture->Load("DATA\\MENU\\failed.jpg", PZ_COLOUR_KEY) != 0)
        return PZ_FAIL;

    if (LoadGameDefList(kGameDefListFile) != 0 || SelectGameDef(g_DebugFlags.finishCount) != 0)
        return PZ_FAIL;
    if (LoadShopItemTypes("DATA\\DEFS\\item.txt") != 0)
        return PZ_FAIL;

    g_Menu = new CMenu();
    if (g_Menu->Init() != 0)
        return PZ_FAIL;

    char records[1100];
    _snprintf(records, sizeof records, "%s/best.txt", g_SavesDir);
    LoadLevelRecords(records);

    int loaded = PZ_FAIL;
    const int levelIndex = LoadFirstLevel(&loaded);
    g_TransitionState = -2;
    g_TransitionDelay = 1.0f;
    g_Screen->Flip();
    if (loaded != 0)
        return PZ_FAIL;

    for (CHero* hero : g_Heroes) {
        if (!hero)
            continue;
        if (hero->Init() != 0 || hero->LoadSounds() != 0)
            return PZ_FAIL;
        if (g_DebugFlags.masterOfUniverse) {
            if (LoadHero(hero, 0, false) != 0) {
                LogError("The level editor's mode (DEBUG master_of_universe 1) needs a saved game "
                         "in slot 0 (saves/save_0.sav in the user directory): play a mission or "
                         "save into slot 0 first, or set master_of_universe 0.");
                return PZ_FAIL;
            }
            g_GameLoop = g_Difficulty = g_DebugFlags.finishCount;
        } else if (LoadHero(hero, -1, false) != 0) {
            return PZ_FAIL;
        }
    }

    g_BonusIndex = -1;
    g_LevelIndex = levelIndex;
    g_CheckPoint->Reset();
    return 0;
}

void CheckHookSlots() {
    // A service that nobody installed would quietly do nothing.
    if (const char* slot = FindEmptyHookSlot()) {
        LogError("Hook %s is not installed", slot);
        ShutDown(kExitHookMissing);
    }
}

void StartupWait(unsigned int start) {
    int wait = GetPrivateProfileInt("MISC", "startup_wait", kDefaultStartupWait, g_IniPath);
    if (wait < 0)
        wait = 0;
    const unsigned int end = start + static_cast<unsigned int>(wait);
    if (wait > 0)
        Log("Start-up wait: %i ms or a key", wait);
    while (g_Screen && g_Screen->timer && g_Screen->timer->GetTime() < end) {
        PumpEvents();
        g_Input->Update();
        g_Input->UpdateLastKey(true);
        if (g_Input->GetLastKey() != 0 || g_Input->KeyHit(kInputMouseLeft, false) ||
            g_Input->GetJoystickButton() > 0 || tfp_quit_pending() != TFP_QUIT_NONE)
            break;
        tfp_usleep(kWaitPollMicroseconds);
    }
}

int VortaxeMain(int argc, char** argv) {
    // No mallopt: the allocator's thresholds adapt by themselves. A fixed mmap
    // threshold fixes the trim threshold too, and the heap top that the GL
    // driver's blocks of each frame leave was then given back and faulted in
    // again every frame (about 60 page faults a frame in a flight; none with
    // the allocator's own thresholds, the same peak memory).

    // Before SDL starts, so that SDL leaves the two signals to the game.
    tfp_quit_install_signal_handlers();
    InstallLayerHooks();

    const int platform = PlatformInit(argc, argv);
    if (platform < 0)
        ShutDown(kExitPlatform);
    if (platform == 0)
        ShutDown(0);

    InitApplication();
    StopIfQuitRequested();

    // Only X11 unless the user names a driver: SDL's fall-backs draw on the
    // terminal.
    setenv("SDL_VIDEODRIVER", "x11", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        LogSdlInitFailure();
        ShutDown(kExitPlatform);
    }
    StopIfQuitRequested();

    LogSection("Data files");
    if (InitDataFiles() != 0)
        ShutDown(kExitDataFiles);

    char bundle[64];
    _snprintf(bundle, sizeof bundle, "data\\defs\\text_%s.txt", kLanguageCode);
    if (LoadExternalStrings(bundle) != 0 || BindFixedTexts() != 0)
        ShutDown(kExitTexts);
    InitStatsTexts();

    char caption[128];
    _snprintf(caption, sizeof caption, "%s ver. %s", VTX_GAME_TITLE, VTX_GAME_VERSION);
    g_WindowCaption = new CPZString(caption);

    // Sound off by the settings or the command line is no failure.
    if (InitSound() < 0)
        MessageBox(GetMainWindowHandle(),
                   "Sound device initialization failed. Switching to no sound.\n"
                   "Please check your sound configuration, consult README for more information.",
                   "Sound initialization failed", 0);

    StopIfQuitRequested();

    g_Screen = new CPZScreen();
    if (g_Screen->Init(g_OptWindowed != 0, g_OptFullscreen != 0) != 0)
        ShutDown(kExitPlatform);
    StopIfQuitRequested();
    const unsigned int start = g_Screen->timer ? g_Screen->timer->GetTime() : 0;

    DrawStartupPicture();

    LogSection("Init Misc");
    if (LoadGameFonts() != 0)
        ShutDown(kExitFonts);

    g_Console = new CConsole();
    if (g_Console->Init(g_Fonts[kFontSmall]) != 0) {
        LogError("Init console failed");
        return PZ_FAIL;
    }
    Log("Debug console initialized");

    g_Cursor = new CCursor();
    if (g_Cursor->Init(kCursorPicture, 1) < 0)
        ShutDown(kExitCursor);

    LogSection("Init Input");
    g_Input = new CPZInput();
    if (g_Input->Init() != 0)
        ShutDown(kExitPlatform);
    SetUpJoystick();
    if (!g_Screen->windowed)
        g_Input->Acquire(1);

    if (g_SoundOn && LoadSounds(SOUND_GLOBAL_FILE) != 0)
        ShutDown(kExitGlobalSounds);

    StopIfQuitRequested();
    if (Preload() != 0)
        ShutDown(kExitPreload);
    g_DrawTiles = 1;
    StopIfQuitRequested();

    StartupWait(start);
    StopIfQuitRequested();

    CheckHookSlots();

    if (g_LevelFlowServices.startLevel() != 0)
        ShutDown(kExitStartLevel);
    StartLevelSounds();

    if (MainLoop() < 0)
        ShutDown(kExitMainLoop);
    ShutDown(0);
}
