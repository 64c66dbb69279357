/*
 * Ends the process from whatever stage start-up or play has reached. A normal end first saves the
 * options and the autosave, while hero and level still exist; then both kinds of end free the
 * level, the global objects and the screen. A failure carries its reason in g_LastError, which
 * goes into the message box and then into the log, so the log closes near the very end.
 */
#include "shell/shutdown.h"

#include <SDL/SDL.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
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
#include "game/level/level_progression.h"
#include "game/level/level_records.h"
#include "game/level/profile_save.h"
#include "game/level/settings.h"
#include "game/level/statistics.h"
#include "game/state/checkpoint.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/tfp_misc.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace {

// Takes the pointer by reference, so the global itself becomes null and later null checks hold.
// Deleting null does nothing, which lets a shut-down early in start-up pass over objects not yet
// made.
template <class T> void Delete(T*& object) {
    delete object;
    object = nullptr;
}

// A file missing after an archive was refused is missing because of it: the
// fatal error names the archive and why first.
void NameTheRefusedArchive() {
    const char* cause = pkio_refusal_cause();
    // An error that already contains the cause stays as it is, so the cause is not named twice.
    if (!cause || strstr(g_LastError, cause))
        return;
    // With cause "A refused" and last error "B not found" the box shows "A refused, so B not
    // found".
    std::string text = std::string(cause) + ", so " + g_LastError;
    SetLastError(text.c_str());
}

} // namespace

int MessageBox(void* owner, const char* text, const char* title, unsigned style) {
    (void)owner;
    (void)style;
    // The platform call takes the title before the text, the reverse of this function's order.
    return tfp_message_box(title, text);
}

void ShutDown(int code) {
    SetLogLevel(2);
    if (code == 0) {
        SaveOptions();
        // At the title no game runs: the last session's autosave stays.
        if (g_Heroes[0] && MaySaveAutosave() &&
            SaveHeroProfile(g_Heroes[0], 0, "AUTOSAVE", -1, -1) != 0)
            LogError("Unable to save the autosave to slot 0");
    }
    LogSection("Shut down sequence");
    SoundShutdown();
    FreeLevel();
    ReleaseGameFonts();

    Delete(g_LevelBaseDir);
    Delete(g_LoadingPicture);
    Delete(g_StatsPicture);
    Delete(g_FailedPicture);
    Delete(g_Hud);
    Delete(g_Console);
    Delete(g_LevelEditor);
    Delete(g_Cursor);
    Delete(g_Menu);
    Delete(g_CollisionQuery);
    Delete(g_CheckPoint);
    Delete(g_DefaultKeys);
    Delete(g_BonusLevels);
    FreeGameDefLists();
    FreeShopItemTypes();
    FreeHeroModels();
    FreeGameDefPaths();
    FreeLevelRecords();
    FreeExternalStrings();
    // By reference, so that each array slot is nulled and not a copy of it.
    for (CHero*& hero : g_Heroes)
        Delete(hero);
    Delete(g_Input);

    // Needs the live screen, so it comes before the delete; the error box then opens after
    // full-screen mode has been left.
    if (code != 0 && g_Screen && !g_Screen->windowed)
        g_Screen->ToggleFullscreen();
    Delete(g_Screen);
    Log("All other objects deleted");

    if (code != 0) {
        NameTheRefusedArchive();
        MessageBox(GetMainWindowHandle(), g_LastError, "Application fatal error!", 3);
    }
    Delete(g_WindowCaption);
    pkio_close_all();

    Log("Exit code: %i", code);
    if (code != 0)
        Log("Last error (%i): - %s", code, g_LastError);
    SoundSystemFree();
    SDL_Quit();
    StopLog();
    // Code 256 would reach the parent process as 0, a success; ExitStatusOf makes it 1, while 258
    // gives 2.
    exit(ExitStatusOf(code));
}
