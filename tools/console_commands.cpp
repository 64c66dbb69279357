/*
 * Supplies the table of console commands and the functions behind it. CConsole::Execute calls a
 * handler with the split line, and the handler changes global game state directly, replying
 * through the console's Print where it has something to say. The level commands share one path:
 * resolve a list position or name to a file, load it, then let StartConsoleLevel restart play
 * around it. Many of the cheats also set g_Cheater, and nothing here clears it.
 */
#include "tools/console_commands.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/given_names.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite_object.h"
#include "engine/text_utils.h"
#include "engine/tile_map.h"
#include "frontend/menu.h"
#include "game/actors/behavior.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/level/game_defs.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/level_start.h"
#include "game/level/profile_save.h"
#include "game/level/settings.h"
#include "game/level/starters.h"
#include "game/level/statistics.h"
#include "game/level/trigger_execution.h"
#include "game/level/triggers.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "game/state/profile_save.h"
#include "game/state/scroll.h"
#include "tools/level_editor.h"
#include "tools/level_reload.h"

namespace {

constexpr int kPathSize = 1024;         // level paths: at most 1023 characters
constexpr int kCheatSound = 4;          // the global sound of the money cheats
constexpr float kForever = 10000000.0f; // seconds of a power cheat
constexpr int kAllOffers = 99, kNoOffers = 199, kClearOffer = 100;
constexpr int kPlainNameMax = 64;

bool Given(const ConsoleWords& words, int i = 1) {
    // Missing words are empty strings because SplitConsoleLine clears the structure, so no count
    // is needed here.
    return words.word[i][0] != 0;
}

// A word as a base-10 number in the manner of strtol, held to the int range.
int Number(const char* word) {
    // Text without a leading number gives 0 and "12abc" gives 12. A caller that must tell "0" from
    // a name has to look at the characters itself.
    const long n = strtol(word, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

int Count(const CPZList<CPZString>* list) {
    return list ? list->count : 0;
}

// Entry index of list copied into path (cut to kPathSize - 1); false when none.
bool Entry(const CPZList<CPZString>* list, int index, char (&path)[kPathSize]) {
    if (!list || index < 0)
        return false;
    const CPZString* s = list->head;
    for (int i = 0; s && i < index; i++)
        s = s->next;
    if (!s)
        return false;
    // An entry with null text still counts as found and gives an empty path.
    snprintf(path, sizeof path, "%s", s->text ? s->text : "");
    return true;
}

void Cheat() {
    g_Cheater = 1;
}

void ShowFrame() {
    if (g_Screen)
        g_Screen->Flip();
}

// What follows a successful load by a console command: the level is started
// with the hero carried over through the autosave slot. A bonus level keeps
// the level index and the bonus index.
void StartConsoleLevel(int levelIndex, bool bonus) {
    StartLevelSounds();
    // The closeMenu service uses g_Menu without testing it, so the test has to be made here.
    if (g_Menu)
        g_ConsoleCommandServices.closeMenu();
    if (g_LevelEditor && g_EditorMode)
        g_LevelEditor->HoldScroll();
    if (!bonus)
        g_LevelIndex = levelIndex;
    if (CHero* hero = g_Heroes[0]) {
        // A level outside the game list has no index that a save could
        // hold (the reader refuses -1): the hero plays on as he is and the
        // autosave stays.
        if (MaySaveAutosave()) {
            // The hero is written to the slot first and read back from it next; in the other order
            // he would get whatever the slot held before.
            SaveHeroProfile(hero, 0, "AUTOSAVE", -1, -1);
            LoadHero(hero, 0, false);
        }
    }
    g_LevelFlowServices.startLevel();
    g_TransitionState = -2;
    g_TransitionDelay = 1.0f;
    // An ordinary level ends any bonus level. For a bonus level, LoadAndStart has already set
    // g_BonusIndex.
    if (!bonus)
        g_BonusIndex = -1;
}

// level and bonus_level: the argument is a list position or a level name
// under the DEBUG level_base_dir.
void LoadAndStart(CConsole& console, const ConsoleWords& words, bool bonus) {
    // The flag is set before the argument is looked at, so even a bare "level" counts as cheating.
    Cheat();
    if (!Given(words))
        return;
    const char* arg = words.word[1];
    const CPZList<CPZString>* list = bonus ? g_BonusLevelList : g_LevelList;
    const int count = Count(list);
    const int n = Number(arg);
    // A name converts to 0 and passes this test as long as the list has entries. With an empty
    // list both numbers and names are refused.
    if (n < 0 || n >= count) {
        console.Print(bonus ? "! Bonus level number %i out of range (0 - %i)"
                            : "! Level number %i out of range (0 - %i)",
                      n, count - 1);
        return;
    }
    char path[kPathSize] = "";
    int index = n;
    // "3" and "0" are list positions, while "level_a" converts to 0 without starting with '0' and
    // is taken as a name. A name with leading digits, such as "2nd", is read as position 2.
    if (n > 0 || arg[0] == '0') {
        Entry(list, n, path);
    } else {
        // A name is a relative one under the base directory.
        if (!NamedFileAllowed(words.word[0], arg))
            return;
        const char* base = g_LevelBaseDir && g_LevelBaseDir->text ? g_LevelBaseDir->text : "";
        // A dot marks a file name: "test.txt" becomes base\test.txt, whereas "level_a" becomes
        // base\level_a\lvl.txt.
        if (strchr(arg, '.'))
            snprintf(path, sizeof path, "%s\\%s", base, arg);
        else
            snprintf(path, sizeof path, "%s\\%s\\lvl.txt", base, arg);
        // The folder comes from the settings.
        if (!NamedFileAllowed(words.word[0], path))
            return;
        index = bonus ? FindBonusLevelIndex(path) : FindLevelIndex(path);
    }
    // A mistyped name must not end the game: the old level is freed only
    // once a file is there to load.
    if (!FileExists(path)) {
        console.Print("! Level file '%s' not found", path);
        return;
    }
    console.Print(bonus ? "~ Loading bonus level #%i from file '%s'..."
                        : "~ Loading level #%i from file '%s'...",
                  index, path);
    if (bonus)
        g_BonusIndex = index;
    // The picture has to be drawn and flipped before LoadLevel, which does not return until it is
    // done.
    DrawLoadingPicture();
    ShowFrame();
    if (LoadLevel(path) != 0)
        RequestShutDown(kExitConsoleLevelLoad);
    StartConsoleLevel(index, bonus);
}

// One loop of the loading test over list; the number of its entries.
int LoadEach(CConsole& console, const CPZList<CPZString>* list, bool bonus) {
    int i = 0;
    for (const CPZString* s = list ? list->head : nullptr; s; s = s->next, i++) {
        char path[kPathSize];
        snprintf(path, sizeof path, "%s", s->text ? s->text : "");
        console.Print(bonus ? "~ Loading bonus level #%i from file '%s'..."
                            : "~ Loading level #%i from file '%s'...",
                      i, path);
        LoadLoadingScreen(i, bonus);
        DrawLoadingPicture();
        if (g_Fonts[kFontSmall])
            g_Fonts[kFontSmall]->Print(
                0, 0, path, bonus ? Rgba(150, 255, 220, 255) : Rgba(150, 255, 150, 255), 0);
        ShowFrame();
        // The first level that fails ends the loop, so the later entries of this list are not
        // tried.
        if (LoadLevel(path) != 0) {
            console.Print(bonus ? "! Loading bonus level test failed on #%i - '%s'"
                                : "! Loading level test failed on #%i - '%s'",
                          i, path);
            break;
        }
    }
    return Count(list);
}

void Stats(CConsole& console, const ConsoleWords& words) {
    // Without an argument the value toggles: anything above 0 becomes 0, and 0 or a negative value
    // becomes 1. An argument that is not a number gives 0.
    g_ShowFps = Given(words) ? Number(words.word[1]) : (g_ShowFps <= 0 ? 1 : 0);
    console.Print("~ Stats value = %i", g_ShowFps);
}

void ReloadTiles(CConsole&, const ConsoleWords&) {
    if (g_MainLayer)
        ReloadTileSet(0, g_MainLayer);
}

void Globals(CConsole& console, const ConsoleWords&) {
    for (int i = 0; i < kScriptGlobalCount; i++)
        console.Print("~ Global.%i = %i (state: %i)", i, g_ScriptGlobals[i],
                      g_ScriptGlobalChanged[i]);
}

void ClearLines(CConsole& console, const ConsoleWords&) {
    // Execute has printed its echo before the command runs, so the echoed "> cls" disappears with
    // the other lines.
    if (console.lines)
        console.lines->Clear(true);
}

// The target of smap or strigpos: folder\name.txt for a plain name, the
// layer's or level's own file without one; false (after the reply) for a
// name that is not plain.
bool SaveTarget(CConsole& console, const ConsoleWords& words, const char* folder,
                char (&path)[kPathSize]) {
    // An empty path together with a true result is the signal that no name was given; the callers
    // then choose the file themselves.
    path[0] = 0;
    if (!Given(words))
        return true;
    // A plain name has neither dots nor separators, so the result stays directly inside folder and
    // gets exactly one extension: "map_01" gives folder\map_01.txt.
    if (!IsPlainFileName(words.word[1])) {
        console.Print("! Bad file name '%s'", words.word[1]);
        return false;
    }
    snprintf(path, sizeof path, "%s\\%s.txt", folder, words.word[1]);
    return true;
}

void SaveMapFile(CConsole& console, const ConsoleWords& words) {
    char path[kPathSize];
    // The name is checked before the layer, so a bad name gets its reply even when no layer
    // exists.
    if (!SaveTarget(console, words, "DATA\\LEVEL\\MAP", path) || !g_MainLayer)
        return;
    g_MainLayer->SaveMap(path[0] ? path : nullptr);
}

void SaveStarters(CConsole& console, const ConsoleWords& words) {
    char path[kPathSize];
    if (!SaveTarget(console, words, "DATA\\LEVEL\\TRIGGER", path))
        return;
    SaveTriggerPositions(path[0] ? path : g_StarterFilePath);
}

void Nothing(CConsole&, const ConsoleWords&) {}

void PlayCheatSound() {
    PlaySound(kCheatSound, false, -1, -1);
}

void RichMan(CConsole&, const ConsoleWords& words) {
    // Unlike in SetScore, the flag is set even when the amount is missing.
    Cheat();
    if (!Given(words))
        return;
    const int n = Number(words.word[1]);
    for (CHero* hero : g_Heroes)
        if (hero)
            hero->cash = n;
    PlayCheatSound();
}

void BonusOffers(CConsole&, const ConsoleWords& words) {
    Cheat();
    // The number selects the action: n below kBonusOfferCount switches that offer on, 100 + n
    // switches it off, 99 switches all on and 199 all off. No argument means 99, and other numbers
    // change nothing.
    const int n = Given(words) ? Number(words.word[1]) : kAllOffers;
    if (n < 0 || (!g_Heroes[0] && !g_Heroes[1]))
        return;
    if (n < kBonusOfferCount)
        g_BonusOffers[n] = 1;
    else if (n >= kClearOffer && n < kClearOffer + kBonusOfferCount)
        g_BonusOffers[n - kClearOffer] = 0;
    else if (n == kAllOffers || n == kNoOffers)
        for (int& offer : g_BonusOffers)
            offer = n == kAllOffers ? 1 : 0;
}

void SetScore(CConsole&, const ConsoleWords& words) {
    // Without a number nothing happens, and the game is not marked as cheated either.
    if (!Given(words))
        return;
    Cheat();
    const int n = Number(words.word[1]);
    for (CHero* hero : g_Heroes)
        if (hero)
            hero->cash = hero->score = n;
    PlayCheatSound();
}

void EnemyDump(CConsole&, const ConsoleWords&) {
    Log("--- ENEMY DUMP ---");
    for (int l = 0; l < kEnemyListCount; l++) {
        // Every link from enemy to sprite, type and behavior may be null; the dump then shows 0 or
        // an empty name and goes on with the next enemy.
        for (CEnemy* e = g_EnemyLists[l] ? g_EnemyLists[l]->head : nullptr; e; e = e->next) {
            const CPZSpriteObject* sprite = e->mainPart ? e->mainPart->sprite : nullptr;
            Log("[ENEMY = %s], lyr: %i, XY: %i,%i, beh: %s", e->type ? e->type->name : "", l,
                sprite ? static_cast<int>(sprite->x) : 0, sprite ? static_cast<int>(sprite->y) : 0,
                e->behavior ? e->behavior->name : "");
        }
    }
}

void CurrentPosition(CConsole& console, const ConsoleWords&) {
    const int pos = static_cast<int>(g_LevelX);
    if (g_LevelName && g_LevelName->text)
        console.Print("~ Level ID: %s, Pos: %i", g_LevelName->text, pos);
    else
        console.Print("~ Level ID: Undefined, Pos: %i", pos);
}

void EndLevel(CConsole&, const ConsoleWords&) {
    // The tally runs before the flag is set, so it still sees g_Cheater as it was before this
    // command.
    TallyLevelStatistics(1.0f);
    Cheat();
}

// The three power cheats on hero 0: on with a non-zero argument, else off.
enum PowerCheat { kQuadDamage, kInvulnerability, kCooling };
// This table and the replies below are indexed by PowerCheat, so a new cheat needs its entry at
// the same position in all three.
float CHero::*const kPowerTimers[] = {&CHero::quad_damage_time, &CHero::invulnerable_time,
                                      &CHero::cool_time};
const char* const kPowerReplies[] = {"~ Quad damage forever!", "~ Enjoy terminating!",
                                     "~ Ice, ice, baby!"};

void Power(CConsole& console, const ConsoleWords& words, PowerCheat which) {
    CHero* hero = g_Heroes[0];
    if (!hero)
        return;
    // A missing argument switches the power off, as does 0 or a word that is not a number.
    const bool on = Given(words) && Number(words.word[1]) != 0;
    // 10000000 seconds are about 115 days, so the timer outlasts any session without needing a
    // separate flag for "no end".
    hero->*kPowerTimers[which] = on ? kForever : 0.0f;
    if (!on)
        return;
    // The timer is not the only state involved here: the hero's present heat and his overheated
    // mark are set as well.
    if (which == kCooling) {
        hero->heat = 1.0f;
        hero->overheated = 0;
    }
    console.Print("%s", kPowerReplies[which]);
    // Reached only when a power was switched on; switching one off does not mark the game.
    Cheat();
}

void QuadDamage(CConsole& console, const ConsoleWords& words) {
    Power(console, words, kQuadDamage);
}

void Invulnerable(CConsole& console, const ConsoleWords& words) {
    Power(console, words, kInvulnerability);
}

void KeepCool(CConsole& console, const ConsoleWords& words) {
    Power(console, words, kCooling);
}

void LoadingTest(CConsole& console, const ConsoleWords&) {
    console.Print("~ Normal level loading test");
    // Taken before the loops, which load one level after another over the one in play; this index
    // tells which to bring back at the end.
    int remembered = g_LevelIndex;
    const int levels = LoadEach(console, g_LevelList, false);
    console.Print("~ Loading normal test passed for %i levels", levels);
    console.Print("~ Bonus level loading test");
    const int bonusLevels = LoadEach(console, g_BonusLevelList, true);
    console.Print("~ Loading test passed for %i + %i levels", levels, bonusLevels);
    // A level loaded by a name outside the list has no entry to return to.
    if (remembered < 0 || remembered >= levels)
        remembered = 0;
    char path[kPathSize];
    // Entry fails here only for an empty or missing list, and the short circuit then keeps
    // LoadLevel from reading a path that was never filled.
    if (!Entry(g_LevelList, remembered, path) || LoadLevel(path) != 0)
        RequestShutDown(kExitConsoleLevelReload);
    StartConsoleLevel(remembered, false);
}

void Level(CConsole& console, const ConsoleWords& words) {
    LoadAndStart(console, words, false);
}

void BonusLevel(CConsole& console, const ConsoleWords& words) {
    LoadAndStart(console, words, true);
}

void SetInt(int& value, const ConsoleWords& words) {
    // Without an argument the setting keeps its value; there is no toggling as in Stats. These
    // settings do not touch g_Cheater.
    if (Given(words))
        value = Number(words.word[1]);
}

void SuperDetector(CConsole&, const ConsoleWords& words) {
    SetInt(g_DebugFlags.superdetector, words);
}

void RunTrigger(CConsole& console, const ConsoleWords& words) {
    if (!Given(words))
        return;
    const char* name = words.word[1];
    const int index = FindTriggerByName(name);
    // The index is checked against the array as well as for being negative, and an empty slot ends
    // in the same "not defined" reply.
    CTrigger* trigger =
        index >= 0 && g_Triggers && index < g_Triggers->count ? g_Triggers->items[index] : nullptr;
    if (!trigger) {
        console.Print("! Trigger '%s' not defined...", name);
        return;
    }
    int x = 800, y = 300;
    // Word 2 alone decides whether the default position is replaced. A missing word 3 converts to
    // 0, so "trigger boom 50" runs at 50, 0.
    if (Given(words, 2)) {
        x = Number(words.word[2]);
        y = Number(words.word[3]);
    }
    ExecuteTrigger(trigger, x, y, -1);
    console.Print("~ Trigger '%s' executed at %i, %i", name, x, y);
}

void Debuger(CConsole&, const ConsoleWords& words) {
    SetInt(g_DebugFlags.debuger, words);
}

void MasterOfUniverse(CConsole&, const ConsoleWords& words) {
    SetInt(g_DebugFlags.masterOfUniverse, words);
}

void FinishCount(CConsole&, const ConsoleWords& words) {
    if (!Given(words))
        return;
    // The range of the setting: the difficulty indexes texts and tables
    // from 0, and a new game's cash and the level's factors grow with it.
    int n = Number(words.word[1]);
    // Values are held to the range and not refused: "finish_count -3" sets 0, and a number that is
    // too large sets kFinishCountMax.
    if (n < 0)
        n = 0;
    if (n > kFinishCountMax)
        n = kFinishCountMax;
    // The three values are set together so that the loop, the difficulty and the debug setting
    // agree.
    g_GameLoop = g_Difficulty = g_DebugFlags.finishCount = n;
    Cheat();
}

void ShowRects(CConsole& console, const ConsoleWords& words) {
    // Any non-zero value toggles to 0 here, including a negative one, which Stats would turn into
    // 1.
    g_ShowRects = Given(words) ? Number(words.word[1]) : (g_ShowRects == 0 ? 1 : 0);
    console.Print("~ Show collision rectangles level = %i", g_ShowRects);
}

} // namespace

// A changeable function pointer, so that a program can put another way of closing the menu in its
// place. The default needs a non-null g_Menu.
ConsoleCommandServices g_ConsoleCommandServices = {[] { g_Menu->Close(); }};

// Execute walks this table until it meets the null name, so that entry has to stay last. Names are
// compared without regard to case and the first match wins; a second entry with the same name
// would never be reached.
const ConsoleCommand kConsoleCommands[] = {
    {"stats", Stats},
    {"rtileset", ReloadTiles},
    {"globals", Globals},
    {"cls", ClearLines},
    {"smap", SaveMapFile},
    {"strigpos", SaveStarters},
    {"i_am_extraordinary_gentleman", Nothing},
    {"richman", RichMan},
    {"boffer", BonusOffers},
    {"setscore", SetScore},
    {"enemy_dump", EnemyDump},
    {"curr_pos", CurrentPosition},
    {"veni_vidi_vici", EndLevel},
    {"power_to_the_people", QuadDamage},
    {"brawny_for_president", Invulnerable},
    {"keep_cool", KeepCool},
    {"level_loading_test", LoadingTest},
    {"level", Level},
    {"bonus_level", BonusLevel},
    {"superdetector", SuperDetector},
    {"trigger", RunTrigger},
    {"debuger", Debuger},
    {"master_of_universe", MasterOfUniverse},
    {"finish_count", FinishCount},
    {"cshow", ShowRects},
    {nullptr, nullptr},
};

bool IsPlainFileName(const char* name) {
    if (!name)
        return false;
    const size_t n = strlen(name);
    // The length limit leaves ample room for the folder and extension that SaveTarget adds within
    // kPathSize.
    if (n < 1 || n > static_cast<size_t>(kPlainNameMax))
        return false;
    for (size_t i = 0; i < n; i++) {
        const char c = name[i];
        // The ranges are spelled out, so the result does not depend on the locale. "map_01"
        // passes; "a.txt", "dir\a" and names with spaces or accented letters do not.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}
