/*
 * Moves the player from level to level. A game-flow command or a lost level picks the target and
 * sets g_TransitionState; UpdateLevelTransition, stepped each frame, then fades a picture in and
 * does the state's work at full opacity. Work that loads a level ends in state -1, which may wait
 * for a key, and leaves through -2 to 0. The result screens go straight back to 0 and wait for the
 * next command. State, delay, hero slot and level indices are globals shared by both halves, so a
 * command has to leave them consistent before the next step.
 */
#include "game/level/level_progression.h"

#include <string.h>

#include <string>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_hooks.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_settings.h"
#include "game/level/level_start.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/level/statistics.h"
#include "game/state/checkpoint.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "platform/bass.h"

int g_LevelIndex = 0;
int g_TransitionState = 0;
float g_TransitionDelay = 0.0f;
CPZTexture* g_LoadingPicture = nullptr;
int g_GamePhase = 0;
int g_HeroLoadSlot = 0;

namespace {

constexpr int kMedalPassEasy = 10; // a pass finished at difficulty 1
constexpr int kMedalPassHard = 11; // a pass finished above difficulty 1
constexpr int kMenuPageHangar = 1;

// The alpha goes into the top byte over white: 128 gives 0x80FFFFFF.
void DrawPicture(CPZTexture* picture, int alpha) {
    picture->BltAt(0, 0, nullptr, static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, 0);
}

int ClampAlpha(float value) {
    // The negated test also turns NaN into 0.
    if (!(value > 0.0f))
        return 0;
    // The fraction is cut off, so 254.9 gives 254 and a fade counts as opaque only at a full 255.
    return value >= 255.0f ? 255 : static_cast<int>(value);
}

// Callers carry on without a return after this, which holds only as long as RequestShutDown does
// not come back.
[[noreturn]] void Fatal(int code) {
    RequestShutDown(code);
}

const char* ListText(const CPZList<CPZString>* list, int index) {
    const CPZString* entry = list ? list->GetAt(index) : nullptr;
    return entry && entry->text ? entry->text : nullptr;
}

// The bonus level being played: its position in the bonus level list, or -1.
int PlayedBonusLevel() {
    if (!g_BonusLevels || g_BonusIndex < 0 || g_BonusIndex >= g_BonusLevels->count)
        return -1;
    // Two lookups are involved: g_BonusIndex picks an entry of g_BonusLevels, and that entry is a
    // position in g_BonusLevelList. With entries 4 and 7 and index 1 the result is 7.
    return g_BonusLevels->data[g_BonusIndex];
}

bool BonusLevelExists(int position) {
    return ListText(g_BonusLevelList, position) != nullptr;
}

void FreeMusicStream() {
    if (g_MusicStream)
        SoundStreamFree(g_MusicStream);
    // Zeroed because UpdateLevelTransition sets the volume of whatever nonzero handle it finds
    // here.
    g_MusicStream = 0;
}

void DrawPrompt(int alpha) {
    CPZBitmapFont* font = g_Fonts[kFontShop];
    const char* text = GetText(MENU_KEY_TO_BEGIN);
    if (!font || !text || !g_Screen)
        return;
    font->Print(g_Screen->width / 2, g_Screen->height - 20, text,
                static_cast<uint32_t>(alpha) << 24 | 0xFFFFFFu, 2);
}

// Accepts the null picture a failed LoadPicture leaves behind: the transition keeps its timing and
// nothing is drawn.
void Draw(CPZTexture* picture, int alpha) {
    if (picture && g_LevelFlowServices.drawPicture)
        g_LevelFlowServices.drawPicture(picture, alpha);
}

// The briefing key: a newly pressed key, a left click or a joystick button.
// A key typed into the shown console is the console's.
bool BriefingKeyPressed() {
    if (!g_Input)
        return false;
    bool key = false;
    if (!g_FrontEnd.Shows(kCatchConsole)) {
        g_Input->UpdateLastKey(true);
        key = g_Input->GetLastKey() != 0;
    }
    // The mouse and the joystick still count while the console is shown; only typed keys are held
    // back.
    return key || g_Input->KeyHit(kInputMouseLeft, false) || g_Input->GetJoystickButton() > 0;
}

// The game is released before the picture is gone, so the level already runs during the half
// second of the fade-out.
void BeginFadeOut() {
    g_TransitionState = -2;
    g_TransitionDelay = 1.0f;
    g_Freeze = 0;
    if (g_LevelFlowServices.startLevelSounds)
        g_LevelFlowServices.startLevelSounds();
}

// The game goes to slot 0 and the checkpoint file before the next level
// re-reads the hero; true when both were written.
bool SaveProgress() {
    CHero* hero = g_Heroes[0];
    if (!hero)
        return false;
    const int slot = SaveAutosave();
    // Written even when the autosave failed; one failure of the two is enough for false.
    const int checkpoint =
        SaveHeroProfile(hero, kCheckPointSaveSlot, "CANCELED CHECKPOINT", -1, -1);
    return slot == 0 && checkpoint == 0;
}

// Re-reads hero 0 without letting the profile move the level or bonus index.
void ReloadHero(int slot, bool checkpoint) {
    CHero* hero = g_Heroes[0];
    if (!hero || !g_LevelFlowServices.loadHero)
        return;
    const int level = g_LevelIndex;
    const int bonus = g_BonusIndex;
    // A failed read is only logged, and the level goes on with whatever hero 0 then holds.
    if (g_LevelFlowServices.loadHero(hero, slot, checkpoint) != 0)
        LogError("Unable to load hero from save slot %i", slot);
    g_LevelIndex = level;
    g_BonusIndex = bonus;
}

void LoadLevelOrEnd(const char* path, int code) {
    if (!path || !g_LevelFlowServices.loadLevel || g_LevelFlowServices.loadLevel(path) != 0)
        Fatal(code);
}

void StartLevelOrEnd() {
    if (g_LevelFlowServices.startLevel && g_LevelFlowServices.startLevel() != 0)
        Fatal(kExitLevelStart);
}

void EnterBriefing() {
    if (g_BriefingKey) {
        Log("Briefing shown");
        // Only a key pressed after the briefing shows begins the level: one
        // held from before (the restart's "r") waits until pressed again.
        if (g_Input && !g_FrontEnd.Shows(kCatchConsole))
            g_Input->DropPresses();
    }
    g_TransitionState = -1;
    // In state -1 the delay counts up instead of down, from 0 to 1, as the strength of the prompt.
    g_TransitionDelay = 0.0f;
    g_Freeze = 1;
}

// The work of states 1 to 9 once the picture is opaque.
void LoadNextLevel(int state) {
    // State 1 finds the indices already moved by AdvanceLevel or the new-game command. States 3
    // and 4 move them here, and a restart keeps its position.
    int heroSlot = g_HeroLoadSlot;
    // A new game's hero is made by the load below: the saves follow it, so
    // that a restart re-reads this campaign's start, never the hero before.
    const bool newGame = state == 1 && heroSlot == -1;
    if (state == 1 && !newGame) {
        const bool saved = MaySaveAutosave() && SaveProgress();
        if (!saved && heroSlot == 0)
            heroSlot = -2; // the saves are stale: keep the hero in memory
    } else if (state == 3) {
        // From the first bonus level the index falls to -1, which loads the main level
        // g_LevelIndex that came before it. Outside the bonus levels 5 becomes 4, and 1 stays 1.
        // LoadPreviousLevelScreen chose the picture by the same steps, so the two must change
        // together.
        if (g_BonusLevels && g_BonusIndex >= 0)
            --g_BonusIndex;
        else if (--g_LevelIndex < 1)
            g_LevelIndex = 1;
    } else if (state == 4) {
        g_LevelIndex = 0;
    }
    // Read only after the index has moved, because a bonus level takes precedence over
    // g_LevelIndex below.
    const int bonus = PlayedBonusLevel();
    // A level outside the game list (the console's or start_level's) has no
    // entry there to restart, and entry 0 is the title: its restart loads
    // its own file again, its index staying outside the list.
    const std::string ownFile =
        state == 2 && g_LevelIndex < 0 && bonus < 0 ? LoadedLevelPath() : "";
    if (g_LevelIndex < 0 && ownFile.empty())
        g_LevelIndex = 0;

    if (!ownFile.empty()) {
        LoadLevelOrEnd(ownFile.c_str(), kExitLevelLoad);
    } else if (bonus >= 0 && BonusLevelExists(bonus)) {
        LoadLevelOrEnd(ListText(g_BonusLevelList, bonus), kExitBonusLevelLoad);
    } else {
        if (bonus >= 0)
            LogError("Bonus level %i is not in the game definition", bonus);
        LoadLevelOrEnd(ListText(g_LevelList, g_LevelIndex), kExitLevelLoad);
    }
    // The hero is re-read between loading and starting the level; LoadSaveSlotLevel keeps the same
    // order.
    ReloadHero(heroSlot, state == 2);
    if (newGame && MaySaveAutosave())
        SaveProgress();
    StartLevelOrEnd();
    EnterBriefing();
}

void LoadSlotLevel(int state) {
    // State 30 + n stands for slot n; the caller passes only 30 to 39, which matches the ten
    // entries.
    CSaveGameInfo* summary = g_LevelMenuData.saveSlots[state - 30];
    // This starts the level as well as loading it, so no StartLevelOrEnd follows.
    if (LoadSaveSlotLevel(summary) != 0)
        Fatal(kExitSaveSlotLevel);
    // Restart, abort and the previous level re-read these: they must hold
    // the game just loaded.
    SaveProgress();
    g_GamePhase = 0;
    g_LevelMenuHooks.setPage(kMenuPageHangar);
    EnterBriefing();
}

// Puts the state back to 0, so the screen stays until a command starts the next transition. A
// positive phase shows the statistics, any other the failed screen.
void ShowScreen(int phase, const char* music) {
    g_GamePhase = phase;
    g_TransitionState = 0;
    // Stopping the output silences everything still playing; it has to be started again before the
    // screen's music.
    BASS_Stop();
    BASS_Start();
    if (phase > 0) {
        UpdateStatsScreen();
    } else {
        Log("Failed screen shown");
        UpdateFailedScreen();
    }
    MusicPlay(music, true);
}

CPZTexture* PictureOfState(int state) {
    if (state >= 11 && state <= 19)
        return g_StatsPicture;
    if (state >= 21 && state <= 29)
        return g_FailedPicture;
    // Also covers states -1 and -2, where the picture that hid the load still lies over the new
    // level.
    return g_LoadingPicture;
}

// Loads a picture into g_LoadingPicture; false (no picture left) on failure.
bool LoadPicture(const char* name) {
    // One texture object is reused from load to load; only a failure deletes it.
    if (!g_LoadingPicture)
        g_LoadingPicture = new CPZTexture();
    if (g_LoadingPicture->Load(name, PZ_COLOUR_KEY) == 0)
        return true;
    LogError("Unable to load level loading screen '%s'", name);
    delete g_LoadingPicture;
    g_LoadingPicture = nullptr;
    return false;
}

// Reads the profile at once, while the level itself is loaded later, when the picture is opaque.
// The file is checked first, so a refused slot leaves the hero and the state untouched. Once the
// profile is being read there is no way back, and a failure ends the program.
int LoadSlot(int slot) {
    const CSaveGameInfo* info =
        slot >= 0 && slot < kSaveSlotCount ? g_LevelMenuData.saveSlots[slot] : nullptr;
    if (!info) {
        LogError("RunGameFlowCommand: no save slot %i", slot);
        return PZ_FAIL;
    }
    const std::string path = SaveSlotPath(info->slot);
    SaveFileSummary saved;
    if (CheckSaveFile(path.c_str(), "RunGameFlowCommand", &saved) != 0)
        return PZ_FAIL;
    CHero* hero = g_Heroes[0];
    if (!hero || LoadHeroProfile(hero, path.c_str(), info->slot == 0) != 0)
        Fatal(kExitSlotProfile);
    if (SelectGameDef(g_GameLoop) != 0)
        Fatal(kExitGameDef);
    if (saved.bonusLevel >= 0) {
        if (LoadLoadingScreen(saved.bonusLevel, true) != 0)
            Fatal(kExitSlotBonusPicture);
    } else if (LoadLoadingScreen(saved.level, false) != 0) {
        Fatal(kExitSlotPicture);
    }
    g_TransitionState = 30 + slot;
    return 0;
}

} // namespace

// The entries follow the field order of LevelFlowServices.
const LevelFlowServices kGameLevelFlowServices = {LoadLevel, StartLevel, StartLevelSounds, LoadHero,
                                                  DrawPicture};
// A copy, so replacing entries leaves the game's own set intact to restore from. Entries are
// tested for null before use: without loadLevel a load ends the program, without one of the others
// that step is skipped.
LevelFlowServices g_LevelFlowServices = kGameLevelFlowServices;

void UpdateLevelTransition() {
    const float dt = FrameTime();
    const int state = g_TransitionState;
    CPZTexture* picture = PictureOfState(state);

    if (state == -1) {
        g_Freeze = 1;
        Draw(picture, 255);
        g_GamePhase = 0;
        // Without a briefing key this state lasts a single frame.
        if (!g_BriefingKey) {
            BeginFadeOut();
            return;
        }
        // The prompt takes half a second to reach full strength, but a key is accepted from the
        // first frame on.
        g_TransitionDelay += 2.0f * dt;
        if (g_TransitionDelay > 1.0f)
            g_TransitionDelay = 1.0f;
        if (picture)
            DrawPrompt(ClampAlpha(g_TransitionDelay * 255.0f));
        if (BriefingKeyPressed())
            BeginFadeOut();
        return;
    }
    if (state == -2) {
        g_TransitionDelay -= 2.0f * dt;
        if (g_TransitionDelay <= 0.0f) {
            g_TransitionState = 0;
            Log("Level started");
            return;
        }
        if (g_TransitionDelay <= 1.0f) {
            const int alpha = ClampAlpha(g_TransitionDelay * 255.0f);
            Draw(picture, alpha);
            if (g_BriefingKey && picture)
                DrawPrompt(alpha);
        }
        return;
    }
    if (state <= 0)
        return;

    // Above 1.0 the delay is only a wait, and from 1.0 down to 0 it is the fade. A start at 3.0
    // waits one second and then fades for half a second.
    g_TransitionDelay -= 2.0f * dt;
    // The music sinks while the picture rises: at a delay of 0.5 the volume is 50 and the alpha
    // 127.
    if (g_TransitionDelay < 1.0f && g_MusicStream) {
        float volume = g_TransitionDelay * 100.0f;
        volume = volume < 0.0f ? 0.0f : volume;
        BASS_ChannelSetAttributes(g_MusicStream, -1, static_cast<int>(volume), -1);
    }
    if (g_TransitionDelay > 1.0f)
        return;
    const int alpha = ClampAlpha(255.0f - g_TransitionDelay * 255.0f);
    // The work below waits for 255, which the alpha reaches only when the delay is 0 or less.
    if (alpha < 255) {
        Draw(picture, alpha);
        return;
    }

    // The order of the tests matters: states above 39 are taken out before the test for 30, which
    // leaves 30 to 39 for the save slots and 1 to 9 for LoadNextLevel.
    if (state >= 11 && state <= 19)
        ShowScreen(1, kLevelClearedMusic);
    else if (state == 10 || (state >= 20 && state <= 29) || state > 39)
        ShowScreen(-1, kGameOverMusic);
    else if (state >= 30)
        LoadSlotLevel(state);
    else
        LoadNextLevel(state);
}

void BeginLevelEnd(float delay) {
    // A loss during a running transition is ignored, even during the fade-out over a fresh level.
    if (g_TransitionState != 0)
        return;
    Log("Level lost");
    g_TransitionState = 21;
    g_TransitionDelay = delay;
    g_ScreenSlidePos = 0.0f;
    g_ScreenSlideSpeed = 1500.0f;
    g_HeroLoadSlot = 0;
}

int RunGameFlowCommand(int command, int slot) {
    // Set before the command is examined; 1.0 starts the fade without a wait.
    g_TransitionDelay = 1.0f;
    switch (command) {
    case kGameFlowPreviousLevel: {
        bool bonus = false;
        // Only the picture is chosen here; the indices move in LoadNextLevel, once it is opaque.
        if (LoadPreviousLevelScreen(&bonus) != 0)
            Fatal(bonus ? kExitPreviousBonusPicture : kExitPreviousPicture);
        FreeMusicStream();
        g_TransitionState = 3;
        g_HeroLoadSlot = 0;
        return 0;
    }
    case kGameFlowNextLevel:
        if (g_CheckPoint)
            g_CheckPoint->Reset();
        AdvanceLevel();
        // The music stream is kept, so the transition fades it out instead of cutting it off.
        g_TransitionState = 1;
        g_HeroLoadSlot = 0;
        return 0;
    case kGameFlowNewGame:
        if (SelectGameDef(g_DebugFlags.finishCount) != 0)
            Fatal(kExitGameDef);
        memset(g_BonusOffers, 0, sizeof g_BonusOffers);
        // A new game has no open bonus levels of the old one.
        delete g_BonusLevels;
        g_BonusLevels = nullptr;
        g_BonusIndex = -1;
        g_LevelIndex = 1;
        if (LoadLoadingScreen(1, false) != 0)
            Fatal(kExitNewGamePicture);
        FreeMusicStream();
        g_TransitionState = 1;
        // Makes LoadNextLevel save after the load instead of before it.
        g_HeroLoadSlot = -1;
        return 0;
    case kGameFlowLoadSlot:
        return LoadSlot(slot);
    case kGameFlowRestart: {
        const int bonus = PlayedBonusLevel();
        if (bonus >= 0 && BonusLevelExists(bonus)) {
            if (LoadLoadingScreen(bonus, true) != 0)
                Fatal(kExitRestartBonusPicture);
        } else if (LoadLoadingScreen(g_LevelIndex, false) != 0) {
            LoadPicture(kDefaultLoadingPicture); // without one the fade shows nothing
        }
        FreeMusicStream();
        g_TransitionState = 2;
        g_HeroLoadSlot = 0;
        return 0;
    }
    default:
        return 0;
    }
}

void AdvanceLevel() {
    // Each turn moves one entry on, and an entry missing from the definition is logged and passed
    // over. With entries 4 and 7, 4 missing and the index at -1, the second turn loads the picture
    // of 7 and leaves the index at 1, where PlayedBonusLevel looks.
    while (g_BonusLevels && g_BonusLevels->count > g_BonusIndex + 1) {
        ++g_BonusIndex;
        const int position = g_BonusLevels->data[g_BonusIndex];
        if (!BonusLevelExists(position)) {
            LogError("Bonus level %i is not in the game definition", position);
            continue;
        }
        if (LoadLoadingScreen(position, true) != 0)
            Fatal(kExitBonusLevelPicture);
        return;
    }
    g_BonusIndex = -1;
    delete g_BonusLevels;
    g_BonusLevels = nullptr;
    ++g_LevelIndex;
    // Valid positions end at count - 1: with 12 entries, moving on from 11 gives 12 and begins the
    // next pass. A missing list counts as empty.
    if (g_LevelIndex >= (g_LevelList ? g_LevelList->count : 0))
        CompleteGameLoop();
    if (LoadLoadingScreen(g_LevelIndex, false) != 0)
        Fatal(kExitNextLevelPicture);
}

void CompleteGameLoop() {
    // Chosen before the difficulty is raised below, so it rewards the pass just finished: 1 gives
    // medal 10, 2 or more gives 11, and less than 1 gives none.
    const int medal = g_Difficulty == 1 ? kMedalPassEasy : g_Difficulty > 1 ? kMedalPassHard : -1;
    CHero* hero = g_Heroes[0];
    if (hero && medal >= 0 && g_MedalTypeIndex >= 0) {
        hero->AddItem(g_MedalTypeIndex + medal);
        ++hero->medals[medal];
    }
    ++g_Difficulty;
    ++g_GameLoop;
    // Entry 0 is the title, so a pass begins at 1; AdvanceLevel loads the picture for this index
    // after the return.
    g_LevelIndex = 1;
    if (SelectGameDef(g_GameLoop) != 0)
        Fatal(kExitGameDef);
}

int LoadPreviousLevelScreen(bool* bonus) {
    bool unused = false;
    bool& bonusPicture = bonus ? *bonus : unused;
    bonusPicture = false;
    if (g_BonusLevels && g_BonusIndex >= 0) {
        // Looks one step back without moving the index: from 2 it shows the picture of entry 1,
        // from 0 that of the main level.
        const int before = g_BonusIndex - 1;
        if (before >= 0 && before < g_BonusLevels->count) {
            // Set before the load, so that on failure the caller can tell which kind of picture it
            // was.
            bonusPicture = true;
            return LoadLoadingScreen(g_BonusLevels->data[before], true);
        }
        return LoadLoadingScreen(g_LevelIndex, false);
    }
    return LoadLoadingScreen(g_LevelIndex - 1 < 1 ? 1 : g_LevelIndex - 1, false);
}

int LoadLoadingScreen(int index, bool bonus) {
    const CPZList<CPZString>* list = bonus ? g_BonusScreenList : g_ScreenList;
    if (!list && !bonus)
        return PZ_FAIL;
    const char* name = ListText(list, index);
    return LoadPicture(name ? name : kDefaultLoadingPicture) ? 0 : PZ_FAIL;
}

int LoadSaveSlotLevel(const CSaveGameInfo* summary) {
    if (!summary)
        return PZ_FAIL;
    const char* path = summary->bonusLevel >= 0 ? ListText(g_BonusLevelList, summary->bonusLevel)
                                                : ListText(g_LevelList, summary->level);
    if (!path || !g_LevelFlowServices.loadLevel || g_LevelFlowServices.loadLevel(path) != 0)
        return PZ_FAIL;
    if (g_Heroes[0] && g_LevelFlowServices.loadHero)
        g_LevelFlowServices.loadHero(g_Heroes[0], -2, false);
    return g_LevelFlowServices.startLevel ? g_LevelFlowServices.startLevel() : 0;
}

void DrawLoadingPicture() {
    Draw(g_LoadingPicture, 255);
}
