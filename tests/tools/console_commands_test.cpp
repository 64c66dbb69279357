// The console's commands typed into CConsole::Execute over a fixture level
// (the sample mission's definitions, two triggers, enemies on two lists) and
// a fixture game definition (three levels, one bonus level), with a hero in
// slot 0 and a window for the loading pictures. The suites run in a child
// process with a throw-away home, so that the saves and map files have a
// user directory of their own.
#include "tools/console_commands.h"

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_hooks.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/tile_type.h"
#include "frontend/menu.h"
#include "game/actors/behavior.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_hooks.h"
#include "game/level/level_link.h"
#include "game/level/level_loader.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/level_settings.h"
#include "game/level/profile_save.h"
#include "game/level/settings.h"
#include "game/level/triggers.h"
#include "game/state/checkpoint.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/profile_save.h"
#include "game/state/scroll.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/tfp_utils.h"
#include "shell/shutdown.h"
#include "tests/support/gl_window.h"
#include "tests/support/hero_service_doubles.h"
#include "tests/support/level_service_doubles.h"
#include "tests/support/main_loop_doubles.h"
#include "tests/support/test_env.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace {

// Level names with the backslashes that the console prints, so replies are compared with them as
// they stand. The broken one is level #1 and also bonus level #1 of the second game definition,
// where its load has to fail.
constexpr const char* kFixtureLevel = "tests\\fixtures\\console\\lvl.txt";
constexpr const char* kBrokenLevel = "tests\\fixtures\\console\\broken.txt";

// True in the process that ConsoleCommandsRun.InThrowAwayHome starts with VTX_CONSOLE_CHILD=1.
// Only the first character is looked at; unset or empty means the outer process, where the suite's
// set-up, tests and tear-down step aside, so no saves or maps are written to the user's real home.
bool InChild() {
    const char* v = getenv("VTX_CONSOLE_CHILD");
    return v && v[0] == '1';
}

int AcceptAny(const char*) {
    return 1;
}

// Copies the list from head to tail, so the newest line comes last. A null list gives an empty
// vector, as g_Console->lines may still be null, and a null text becomes an empty string, since
// std::string cannot be built from a null pointer.
std::vector<std::string> Texts(const CPZList<CPZString>* list) {
    std::vector<std::string> out;
    for (CPZString* s = list ? list->head : nullptr; s; s = s->next)
        out.push_back(s->text ? s->text : "");
    return out;
}

// The console's own lines: echoes, replies and the reply errors, without the
// log's lines ("- ...", "[...]", "! ... !") that loads write.
std::vector<std::string> Replies(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        // A line that both starts with '!' and ends with " !" is the log's, while "! hello -
        // unknown command." is a reply and stays. The size test has to come first: on a
        // one-character line size() - 2 would wrap round and compare would throw.
        const bool logError = l.size() >= 4 && l[0] == '!' && l.compare(l.size() - 2, 2, " !") == 0;
        if ((l[0] == '~' || l[0] == '>' || l[0] == '!') && !logError)
            out.push_back(l);
    }
    return out;
}

// Every file below dir, as paths relative to it.
void ListTree(const std::string& dir, const std::string& prefix, std::set<std::string>& out) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        // Directories are recorded as well as files, so an empty folder left behind by a refused
        // name would show in a comparison too. With the prefix "data/", a file b in a folder a
        // gives "data/a" and "data/a/b".
        out.insert(prefix + name);
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            ListTree(dir + "/" + name, prefix + name + "/", out);
    }
    closedir(d);
}

// Builds the game state that the commands act on before each test and frees it afterwards; a test
// calls Type, then checks the lines returned and the globals changed. The X server, the user
// directory and the archive are shared by the suite, and files in the user directory last from one
// test to the next. GoogleTest makes a new fixture object per test, so the hooks taken over by
// menuCalls_ are in place before SetUp starts and are given back only after TearDown has ended.
class ConsoleCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!InChild())
            return;
        vtxtest::GlWindow::StartServer(800, 600);
        // tfp_utils_init runs once per process, even when the suite is repeated, while the archive
        // is opened each time because TearDownTestSuite closes it.
        static bool ready = false;
        if (!ready) {
            ASSERT_EQ(tfp_utils_init("console_commands_test", "vort", "vort", "VTX_CONSOLE_DATA",
                                     AcceptAny),
                      1);
            ready = true;
        }
        ASSERT_EQ(pkio_open_archive(VTX_SOURCE_DIR "/data/vtx.dat", -1), PKIO_OK);
    }
    static void TearDownTestSuite() {
        if (!InChild())
            return;
        pkio_close_all();
        vtxtest::GlWindow::StopServer();
    }

    void SetUp() override {
        if (!InChild())
            GTEST_SKIP() << "runs inside ConsoleCommandsRun.InThrowAwayHome";
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nGrab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n"
            "max_history 100\nlevel_base_dir tests\\fixtures\\console\n"));
        // The fixture and data paths below are relative, so the process has to stand in the source
        // directory before the first of them is loaded.
        ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0);
        userDir_ = tfp_get_user_dir();
        const std::string saves = userDir_ + "/saves";
        // The folder may be there from an earlier test, in which case mkdir fails and nothing is
        // lost. g_SavesDir points the saves at it, and the autosave checks look for save_0.sav
        // there.
        mkdir(saves.c_str(), 0700);
        snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves.c_str());
        LoadGameSettings();

        g_Input = new CPZInput();
        memset(g_Input->states, 0, sizeof g_Input->states);
        memset(g_Input->latches, 1, sizeof g_Input->latches);
        g_CollisionQuery = new CPZTileCollision();
        g_CheckPoint = new CCheckPoint();
        g_Menu = new CMenu();
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
        ASSERT_EQ(LoadGameDefList("tests\\fixtures\\console\\game_list.txt"), 0);
        ASSERT_EQ(SelectGameDef(0), 0);
        g_Heroes[0] = new CHero();
        ASSERT_EQ(g_Heroes[0]->Init(), 0) << window_.Log();
        ASSERT_EQ(LoadLevel(kFixtureLevel), 0) << window_.Log();
        // The hero's gear and effects come from the level's definitions.
        g_Heroes[0]->NewGame(true);
        ASSERT_EQ(g_Heroes[0]->LoadDefs("DATA\\DEFS\\Hero.txt"), 0) << window_.Log();
        // LoadLevel was given a path, so the indexes are set by hand to agree with the game list,
        // where the fixture is level #1; -1 stands for no bonus level. Later checks that a refused
        // command left the level alone compare with this 1.
        g_LevelIndex = 1;
        g_BonusIndex = -1;

        // The console is put together with a history but no list of lines. Its limits of 500 lines
        // and 100 history entries are above what a test types, so no old entry is dropped while
        // the history is being counted.
        g_Console = new CConsole();
        g_Console->maxLines = 500;
        g_Console->maxHistory = 100;
        g_Console->history = new CPZList<CPZString>();
        g_Console->input = new CPZString("");
        g_ConsoleCommands = kConsoleCommands;
        // Cleared after the loading, so that calls recorded during it do not count towards a test;
        // the checks expect exact numbers, such as one CMenu::Close.
        vtxtest::LevelServices().Reset();
        vtxtest::HeroServices().Reset();
        vtxtest::MainLoopServices().Reset();
        g_Cheater = 0;
    }
    void TearDown() override {
        if (!InChild())
            return;
        // The level is freed first, while the heroes, the menu and the input still exist, and the
        // window is closed last. The pointers deleted here are set to null as well, so code that
        // tests such a global for null meets no dangling one.
        FreeLevel();
        for (CHero*& hero : g_Heroes) {
            delete hero;
            hero = nullptr;
        }
        delete g_Console;
        g_Console = nullptr;
        g_ConsoleCommands = nullptr;
        delete g_Menu;
        g_Menu = nullptr;
        delete g_CheckPoint;
        g_CheckPoint = nullptr;
        delete g_CollisionQuery;
        g_CollisionQuery = nullptr;
        delete g_Input;
        g_Input = nullptr;
        delete g_LevelBaseDir;
        g_LevelBaseDir = nullptr;
        delete g_DefaultKeys;
        g_DefaultKeys = nullptr;
        delete g_BonusLevels;
        g_BonusLevels = nullptr;
        FreeGameDefLists();
        FreeGameDefPaths();
        FreeLevelMenuData();
        FreeShopItemTypes();
        FreeHeroModels();
        FreeExternalStrings();
        for (int& offer : g_BonusOffers)
            offer = 0;
        // These are plain globals that outlive the level, so they are put back by hand: a
        // g_ShowFps left at 5 would make a later test's first "stats" answer 0 instead of 1.
        g_Cheater = 0;
        g_ShowFps = 0;
        g_ShowRects = 0;
        g_DebugFlags = DebugFlags();
        g_GameLoop = g_Difficulty = 0;
        g_SavesDir[0] = 0;
        window_.End();
    }

    // Types the line and presses Enter: the console's lines afterwards.
    std::vector<std::string> Type(const std::string& line) {
        // Only the lines of this command are wanted, so older ones are cleared; the list can still
        // be null before the first output. The history is left alone, since the table test relies
        // on it growing by one per call.
        if (g_Console->lines)
            g_Console->lines->Clear(true);
        g_Console->input->Set(line.c_str());
        g_Console->Execute();
        return Texts(g_Console->lines);
    }

    CEnemy* Spawn(const char* type, int list, float x, float y, const char* behavior) {
        CEnemy* enemy = SpawnEnemy(FindEnemyType(type), true, list);
        if (!enemy)
            return nullptr;
        enemy->SetPosition(x, y);
        const int index = behavior ? FindBehaviorByName(behavior) : -1;
        enemy->SetBehavior(index >= 0 ? g_Behaviors->items[index] : nullptr);
        return enemy;
    }

    // The menu is made but never set up: its opening, closing and page
    // switches are recorded instead.
    struct RecordMenuCalls {
        // The old hooks are copied in the initialiser list, before the body overwrites them;
        // copied later, the recorders themselves would be saved and never taken out again. The
        // member close holds the whole services struct, not only its closeMenu.
        RecordMenuCalls() : close(g_ConsoleCommandServices), page(g_LevelMenuHooks.setPage) {
            g_ConsoleCommandServices.closeMenu = [] {
                vtxtest::MainLoopServices().calls.push_back("CMenu::Close");
            };
            g_LevelMenuHooks.setPage = [](int p) {
                vtxtest::MainLoopServices().calls.push_back("CMenu::SetMenu(" + std::to_string(p) +
                                                            ")");
                if (g_Menu)
                    g_Menu->page = p;
            };
        }
        ~RecordMenuCalls() {
            g_ConsoleCommandServices = close;
            g_LevelMenuHooks.setPage = page;
        }
        ConsoleCommandServices close;
        void (*page)(int);
        vtxtest::RecordMenuOpens opens;
    };

    vtxtest::GlWindow window_{"console_commands"};
    std::string userDir_;
    RecordMenuCalls menuCalls_;
};

// One table run from top to bottom on one level: rows build on the state left by the rows above,
// so they cannot be moved or taken out freely. For instance, setscore without a number expects the
// 5000 that "richman 5000" left, and enemy_dump has to come before the trigger rows, which add
// enemies to list 1.
TEST_F(ConsoleCommands, TypedLinesRepliesAndState) {
    CHero* hero = g_Heroes[0];
    ASSERT_NE(Spawn("DRONE", 0, 100.0f, 50.0f, "DRONE_WAVE"), nullptr) << window_.Log();
    ASSERT_NE(Spawn("TANK", 1, 300.5f, 420.9f, nullptr), nullptr) << window_.Log();
    // Value and flag depend on the index, so a reply that mixes up two globals is caught: global 3
    // holds 13 with the flag 3 % 2 = 1.
    for (int i = 0; i < kScriptGlobalCount; i++) {
        g_ScriptGlobals[i] = 10 + i;
        g_ScriptGlobalChanged[i] = i % 2;
    }
    const std::string fixture = kFixtureLevel;

    struct Row {
        std::string line;
        std::vector<std::string> lines; // the console's lines afterwards
        int cheater;
        std::function<void()> check; // the state afterwards
        std::function<void()> before = nullptr;
        bool repliesOnly = false; // lines without those the log adds
    };
    auto offers = [](std::vector<int> want) {
        return [want] {
            EXPECT_EQ(std::vector<int>(g_BonusOffers, g_BonusOffers + kBonusOfferCount), want);
        };
    };
    // The boffer rows follow on from each other: 3 sets offer 3 alone, no number sets all ten, 104
    // clears offer 104 - 100 = 4, 50 changes nothing and 199 clears them all.
    const std::vector<int> none(10, 0), all(10, 1);
    std::vector<int> three(10, 0), allBut4(10, 1);
    three[3] = 1;
    allBut4[4] = 0;
    int enemiesBefore = 0;
    // The same number is expected in three places: the loop, the difficulty and the debug flag.
    // Values outside the range go to its nearer end: -3 gives 0, 1001 gives 1000, and 2147483648,
    // one more than a 32-bit int holds, gives 1000 as well. A word instead of a number gives 0.
    auto finishCount = [](int want) {
        return [want] {
            EXPECT_EQ(g_GameLoop, want);
            EXPECT_EQ(g_Difficulty, want);
            EXPECT_EQ(g_DebugFlags.finishCount, want);
        };
    };

    // A bare "stats" turns 0 into 1 and a nonzero value into 0, so after "stats 5" it gives 0, not
    // 6 or 1. cls removes its own echo too, which is why that row expects no lines at all.
    const Row rows[] = {
        {"stats", {"> stats", "~ Stats value = 1"}, 0, [] { EXPECT_EQ(g_ShowFps, 1); }},
        {"stats", {"> stats", "~ Stats value = 0"}, 0, [] { EXPECT_EQ(g_ShowFps, 0); }},
        {"stats 5", {"> stats 5", "~ Stats value = 5"}, 0, [] { EXPECT_EQ(g_ShowFps, 5); }},
        {"stats", {"> stats", "~ Stats value = 0"}, 0, [] { EXPECT_EQ(g_ShowFps, 0); }},
        {"cls", {}, 0, [] {}},
        {"globals",
         {"> globals", "~ Global.0 = 10 (state: 0)", "~ Global.1 = 11 (state: 1)",
          "~ Global.2 = 12 (state: 0)", "~ Global.3 = 13 (state: 1)", "~ Global.4 = 14 (state: 0)"},
         0,
         [] {}},
        // The editor's palette follows the reloaded tile set, and says so.
        {"rtileset",
         {"> rtileset", "~Tile set \"tests\\fixtures\\level\\tiles.txt\" reloaded."},
         0,
         [] {
             delete g_LevelEditor;
             g_LevelEditor = nullptr;
         },
         [] { g_LevelEditor = new CLevelEditor(); }},
        {"i_am_extraordinary_gentleman", {"> i_am_extraordinary_gentleman"}, 0, [] {}},
        {"richman",
         {"> richman"},
         1,
         [hero] { EXPECT_EQ(hero->cash, 1234); },
         [hero] { hero->cash = 1234; }},
        {"richman 5000", {"> richman 5000"}, 1, [hero] { EXPECT_EQ(hero->cash, 5000); }},
        {"boffer 3", {"> boffer 3"}, 1, offers(three)},
        {"boffer", {"> boffer"}, 1, offers(all)},
        {"boffer 104", {"> boffer 104"}, 1, offers(allBut4)},
        {"boffer 50", {"> boffer 50"}, 1, offers(allBut4)},
        {"boffer 199", {"> boffer 199"}, 1, offers(none)},
        {"setscore",
         {"> setscore"},
         0,
         [hero] {
             EXPECT_EQ(hero->cash, 5000);
             EXPECT_EQ(hero->score, 0);
         }},
        {"setscore 777",
         {"> setscore 777"},
         1,
         [hero] {
             EXPECT_EQ(hero->cash, 777);
             EXPECT_EQ(hero->score, 777);
         }},
        {"power_to_the_people 1",
         {"> power_to_the_people 1", "~ Quad damage forever!"},
         1,
         [hero] { EXPECT_FLOAT_EQ(hero->quad_damage_time, 10000000.0f); }},
        {"power_to_the_people 0",
         {"> power_to_the_people 0"},
         0,
         [hero] { EXPECT_FLOAT_EQ(hero->quad_damage_time, 0.0f); }},
        {"brawny_for_president 1",
         {"> brawny_for_president 1", "~ Enjoy terminating!"},
         1,
         [hero] { EXPECT_FLOAT_EQ(hero->invulnerable_time, 10000000.0f); }},
        {"brawny_for_president 0",
         {"> brawny_for_president 0"},
         0,
         [hero] { EXPECT_FLOAT_EQ(hero->invulnerable_time, 0.0f); }},
        {"keep_cool 7",
         {"> keep_cool 7", "~ Ice, ice, baby!"},
         1,
         [hero] {
             // Both fields start away from their end values, heat at 0.25 and overheated at 1, so
             // the check shows that the command sets them. Switching off in the next row ends only
             // the timer: heat stays at 1.
             EXPECT_FLOAT_EQ(hero->cool_time, 10000000.0f);
             EXPECT_FLOAT_EQ(hero->heat, 1.0f);
             EXPECT_EQ(hero->overheated, 0);
         },
         [hero] {
             hero->heat = 0.25f;
             hero->overheated = 1;
         }},
        {"keep_cool",
         {"> keep_cool"},
         0,
         [hero] {
             EXPECT_FLOAT_EQ(hero->cool_time, 0.0f);
             EXPECT_FLOAT_EQ(hero->heat, 1.0f);
         }},
        {"curr_pos",
         {"> curr_pos", "~ Level ID: CONSOLE, Pos: 123"},
         0,
         [] {},
         [] { g_LevelX = 123.9f; }},
        {"curr_pos",
         {"> curr_pos", "~ Level ID: Undefined, Pos: -7"},
         0,
         [] { g_LevelName = new CPZString("CONSOLE"); }, // the level's name back
         [] {
             // -7.5 prints as -7 and the 123.9 above as 123: the position is cut towards zero,
             // while rounding down would give -8. The name is taken away to reach the "Undefined"
             // reply.
             g_LevelX = -7.5f;
             delete g_LevelName;
             g_LevelName = nullptr;
         }},
        {"superdetector 150",
         {"> superdetector 150"},
         0,
         [] { EXPECT_EQ(g_DebugFlags.superdetector, 150); }},
        {"debuger 1", {"> debuger 1"}, 0, [] { EXPECT_EQ(g_DebugFlags.debuger, 1); }},
        {"master_of_universe 1",
         {"> master_of_universe 1"},
         0,
         [] { EXPECT_EQ(g_DebugFlags.masterOfUniverse, 1); }},
        {"finish_count 2",
         {"> finish_count 2"},
         1,
         [] {
             EXPECT_EQ(g_GameLoop, 2);
             EXPECT_EQ(g_Difficulty, 2);
             EXPECT_EQ(g_DebugFlags.finishCount, 2);
         }},
        // Held to the setting's range, 0 to 1000.
        {"finish_count -3", {"> finish_count -3"}, 1, finishCount(0)},
        {"finish_count 0", {"> finish_count 0"}, 1, finishCount(0)},
        {"finish_count 1000", {"> finish_count 1000"}, 1, finishCount(1000)},
        {"finish_count 1001", {"> finish_count 1001"}, 1, finishCount(1000)},
        {"finish_count 200000", {"> finish_count 200000"}, 1, finishCount(1000)},
        {"finish_count 2147483648", {"> finish_count 2147483648"}, 1, finishCount(1000)},
        {"finish_count many", {"> finish_count many"}, 1, finishCount(0)},
        {"finish_count", {"> finish_count"}, 0, [] {}},
        {"cshow",
         {"> cshow", "~ Show collision rectangles level = 1"},
         0,
         [] { EXPECT_EQ(g_ShowRects, 1); }},
        {"cshow",
         {"> cshow", "~ Show collision rectangles level = 0"},
         0,
         [] { EXPECT_EQ(g_ShowRects, 0); }},
        {"cshow 3",
         {"> cshow 3", "~ Show collision rectangles level = 3"},
         0,
         [] { EXPECT_EQ(g_ShowRects, 3); }},
        {"enemy_dump",
         {"> enemy_dump", "- --- ENEMY DUMP ---.",
          "- [ENEMY = DRONE], lyr: 0, XY: 100,50, beh: DRONE_WAVE.",
          "- [ENEMY = TANK], lyr: 1, XY: 300,420, beh: ."},
         0,
         [] {}},
        {"veni_vidi_vici",
         {"> veni_vidi_vici", "- Level won."},
         1,
         [] {
             // The level is won: the statistics screen comes after a second.
             EXPECT_EQ(g_TransitionState, 11);
             EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
             g_TransitionState = 0;
         }},
        // The trigger's drone goes to list 1 at the run's place.
        {"trigger BOSS",
         {"> trigger BOSS", "~ Trigger 'BOSS' executed at 800, 300"},
         0,
         [&enemiesBefore] {
             // Fatal, because without a new enemy the tail read next would be an older one, or
             // null in an empty list.
             ASSERT_EQ(g_EnemyLists[1]->count, enemiesBefore + 1);
             const CPZSpriteObject* s = g_EnemyLists[1]->tail->mainPart->sprite;
             EXPECT_EQ(static_cast<int>(s->x), 800);
             EXPECT_EQ(static_cast<int>(s->y), 300);
         },
         [&enemiesBefore] { enemiesBefore = g_EnemyLists[1]->count; }},
        {"trigger BOSS 100",
         {"> trigger BOSS 100", "~ Trigger 'BOSS' executed at 100, 0"},
         0,
         [&enemiesBefore] {
             // A single number is the x and the missing y counts as 0, unlike the call without
             // numbers, which runs at 800, 300.
             ASSERT_EQ(g_EnemyLists[1]->count, enemiesBefore + 1);
             const CPZSpriteObject* s = g_EnemyLists[1]->tail->mainPart->sprite;
             EXPECT_EQ(static_cast<int>(s->x), 100);
             EXPECT_EQ(static_cast<int>(s->y), 0);
         },
         [&enemiesBefore] { enemiesBefore = g_EnemyLists[1]->count; }},
        {"trigger nope",
         {"> trigger nope", "! Trigger 'nope' not defined..."},
         0,
         [&enemiesBefore] { EXPECT_EQ(g_EnemyLists[1]->count, enemiesBefore); },
         [&enemiesBefore] { enemiesBefore = g_EnemyLists[1]->count; }},
        {"LEVEL 1",
         {"> LEVEL 1", "~ Loading level #1 from file '" + fixture + "'..."},
         1,
         [this] {
             // The level index, bonus index, transition state and position were set to 0, 0, 0 and
             // 900 before the line was typed, so finding 1, -1, -2 and 0 here proves that the
             // command changed them.
             EXPECT_EQ(vtxtest::MainLoopServices().Count("CMenu::Close"), 1);
             EXPECT_EQ(g_LevelIndex, 1);
             EXPECT_EQ(g_BonusIndex, -1);
             EXPECT_EQ(g_TransitionState, -2);
             EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
             EXPECT_FLOAT_EQ(g_LevelX, 0.0f); // the level started
             ASSERT_NE(g_LevelName, nullptr);
             EXPECT_STREQ(g_LevelName->text, "CONSOLE");
             // Saved as the autosave and read back: the hero keeps its cash.
             SaveFileSummary summary;
             ASSERT_EQ(CheckSaveFile((userDir_ + "/saves/save_0.sav").c_str(), "test", &summary),
                       0);
             EXPECT_EQ(summary.name, "AUTOSAVE");
             EXPECT_EQ(summary.level, 1);
             EXPECT_EQ(summary.cash, 4321);
             EXPECT_EQ(g_Heroes[0]->cash, 4321);
             EXPECT_EQ(g_Cheater, 1); // kept in the save
         },
         [] {
             g_Heroes[0]->cash = 4321;
             g_LevelX = 900.0f;
             g_LevelIndex = 0;
             g_BonusIndex = 0;
             g_TransitionState = 0;
         },
         true},
        {"level 3",
         {"> level 3", "! Level number 3 out of range (0 - 2)"},
         1,
         [] { EXPECT_EQ(g_LevelIndex, 1); }},
        {"level -1", {"> level -1", "! Level number -1 out of range (0 - 2)"}, 1, [] {}},
        {"level x0",
         {"> level x0", "! Level file 'tests\\fixtures\\console\\x0\\lvl.txt' not found"},
         1,
         [] { EXPECT_EQ(g_LevelIndex, 1); }},
        {"level a.b",
         {"> level a.b", "! Level file 'tests\\fixtures\\console\\a.b' not found"},
         1,
         [] { EXPECT_EQ(g_LevelIndex, 1); }},
        {"level", {"> level"}, 1, [] {}},
        {"bonus_level 1",
         {"> bonus_level 1", "! Bonus level number 1 out of range (0 - 0)"},
         1,
         [] {}},
        {"bonus_level 0",
         {"> bonus_level 0", "~ Loading bonus level #0 from file '" + fixture + "'..."},
         1,
         [] {
             EXPECT_EQ(g_BonusIndex, 0); // kept through the autosave
             EXPECT_EQ(g_LevelIndex, 1);
             EXPECT_EQ(g_TransitionState, -2);
             // In editor mode the editor keeps the loaded level's speed of
             // play (the loader's default 40) and the level stands still.
             EXPECT_FLOAT_EQ(g_LevelEditor->savedScrollSpeed, 40.0f);
             EXPECT_FLOAT_EQ(g_ScrollSpeed, 0.0f);
             delete g_LevelEditor;
             g_LevelEditor = nullptr;
             g_EditorMode = 0;
         },
         [] {
             g_TransitionState = 0;
             g_BonusLevels = new CPZIList();
             g_BonusLevels->Add(0);
             g_LevelEditor = new CLevelEditor();
             g_EditorMode = 1;
             g_ScrollSpeed = 75.0f;
         },
         true},
        {"smap ok_name",
         {"> smap ok_name", "~ Map data saved to \"DATA\\LEVEL\\MAP\\ok_name.txt\"."},
         0,
         [] {}},
        {"smap ..\\..\\x", {"> smap ..\\..\\x", "! Bad file name '..\\..\\x'"}, 0, [] {}},
        {"strigpos a/b", {"> strigpos a/b", "! Bad file name 'a/b'"}, 0, [] {}},
        {"strigpos %s%n", {"> strigpos %s%n", "! Bad file name '%s%n'"}, 0, [] {}},
        {"hello", {"> hello", "! hello - unknown command."}, 0, [] {}},
        {"", {}, 0, [] {}},
        {"cshow 2 3 4 5 6 7 8 9 10 11",
         {"> cshow 2 3 4 5 6 7 8 9 10 11", "~ Show collision rectangles level = 2"},
         0,
         [] { EXPECT_EQ(g_ShowRects, 2); }},
    };
    // Each typed line is kept, the unknown, refused and empty ones too, and cls leaves the history
    // alone, so the count rises by one for each row.
    size_t history = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("typed: '" + row.line + "'");
        if (row.before)
            row.before();
        // Set after the row's preparation and ahead of Type, so the value checked below is what
        // this line alone did, not what an earlier cheat left.
        g_Cheater = 0;
        std::vector<std::string> lines = Type(row.line);
        if (row.repliesOnly)
            lines = Replies(lines);
        EXPECT_EQ(lines, row.lines) << window_.Log();
        EXPECT_EQ(g_Cheater, row.cheater);
        row.check();
        const std::vector<std::string> kept = Texts(g_Console->history);
        ASSERT_EQ(kept.size(), ++history);
        EXPECT_EQ(kept.back(), row.line);
        EXPECT_STREQ(g_Console->input->text, "");
    }
}

TEST_F(ConsoleCommands, SavedFilesStayInTheUserDirectory) {
    // The table test saves ok_name into the same user directory when it runs earlier in this
    // process. Such leftovers would already be in userBefore and so be missing from the added set
    // below.
    vtxtest::RemoveTree(userDir_ + "/data");
    vtxtest::RemoveTree(userDir_ + "/tests");
    std::set<std::string> userBefore, dataBefore, userAfter, dataAfter;
    const std::string data = std::string(VTX_SOURCE_DIR) + "/data";
    const std::string fixtures = std::string(VTX_SOURCE_DIR) + "/tests/fixtures";
    ListTree(userDir_, "", userBefore);
    ListTree(data, "data/", dataBefore);
    ListTree(fixtures, "fixtures/", dataBefore);
    // Dots, both kinds of slash, a colon and letters outside ASCII are refused, so even a plain
    // "a.txt" is; the names accepted below use letters, a digit, '_' and '-'.
    for (const char* line :
         {"smap ..\\..\\x", "smap a.txt", "smap a/b", "smap ..", "strigpos ..\\x",
          "strigpos /tmp/x", "strigpos \xe9t\xe9", "strigpos a:b"}) {
        SCOPED_TRACE(line);
        const std::vector<std::string> lines = Type(line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("! Bad file name '", 0), 0u) << lines[1];
    }
    ListTree(userDir_, "", userAfter);
    ListTree(data, "data/", dataAfter);
    ListTree(fixtures, "fixtures/", dataAfter);
    EXPECT_EQ(userAfter, userBefore);
    EXPECT_EQ(dataAfter, dataBefore);

    // A plain name is written into the map and starter folders of the user
    // directory, and nowhere else.
    EXPECT_EQ(Type("smap ok_name"),
              (std::vector<std::string>{"> smap ok_name",
                                        "~ Map data saved to \"DATA\\LEVEL\\MAP\\ok_name.txt\"."}));
    EXPECT_EQ(Type("strigpos ok-2"),
              (std::vector<std::string>{
                  "> strigpos ok-2",
                  "~ Trigger positions saved to file 'DATA\\LEVEL\\TRIGGER\\ok-2.txt'."}));
    userAfter.clear();
    dataAfter.clear();
    ListTree(userDir_, "", userAfter);
    ListTree(data, "data/", dataAfter);
    ListTree(fixtures, "fixtures/", dataAfter);
    EXPECT_EQ(dataAfter, dataBefore);
    std::set<std::string> added;
    for (const std::string& f : userAfter)
        if (!userBefore.count(f))
            added.insert(f);
    // The folders that had to be made are in the set too. The replies give the names in upper case
    // with backslashes, whereas the files on disk are in lower case under slashes.
    EXPECT_EQ(added, (std::set<std::string>{"data", "data/level", "data/level/map",
                                            "data/level/map/ok_name.txt", "data/level/trigger",
                                            "data/level/trigger/ok-2.txt"}));
    const std::string map = vtxtest::ReadFile(userDir_ + "/data/level/map/ok_name.txt");
    EXPECT_EQ(map.rfind("map_size = 60, 4\n", 0), 0u) << map;
    EXPECT_EQ(vtxtest::ReadFile(userDir_ + "/data/level/trigger/ok-2.txt"),
              "t.BOSS = 400, 100, 0\n");

    // Without a name each goes to the file the level read.
    EXPECT_EQ(Type("smap"),
              (std::vector<std::string>{
                  "> smap", "~ Map data saved to \"tests\\fixtures\\level\\map.txt\"."}));
    // The reply names the level's own map file, but the copy is written under the user directory
    // with the same relative path, so the source tree keeps its map.
    EXPECT_TRUE(vtxtest::FileExists(userDir_ + "/tests/fixtures/level/map.txt"));
}

// A level name typed into the console is a relative name under the level
// folder: absolute names and names that climb out are refused with a line
// naming the command, and the level in play stays.
TEST_F(ConsoleCommands, LevelNamesThatLeaveTheDataAreRefused) {
    struct Case {
        const char* line;
        const char* name;
        const char* why;
    };
    // A name climbs out when it goes up more often than down: a/../../x.txt goes down one and up
    // two, which ends one above the level folder. A leading slash or backslash is enough to make a
    // name absolute.
    const Case cases[] = {
        {"level /etc/hostname", "/etc/hostname", "it is an absolute name"},
        {"level \\tmp\\lvl.txt", "\\tmp\\lvl.txt", "it is an absolute name"},
        {"level ..\\..\\..\\elsewhere\\lvl.txt", "..\\..\\..\\elsewhere\\lvl.txt",
         "it climbs out of its directory"},
        {"level ../../x", "../../x", "it climbs out of its directory"},
        {"level a/../../x.txt", "a/../../x.txt", "it climbs out of its directory"},
        {"bonus_level ..\\lvl.txt", "..\\lvl.txt", "it climbs out of its directory"},
    };
    g_TransitionState = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The refusal starts with the command's name, taken here from the line up to its first
        // space, so the bonus_level row expects "bonus_level" and not "level".
        const std::string command = std::string(c.line).substr(0, std::string(c.line).find(' '));
        EXPECT_EQ(Type(c.line),
                  (std::vector<std::string>{std::string("> ") + c.line,
                                            "! " + command + ": File name '" + c.name +
                                                "' refused: " + c.why + " !"}));
        EXPECT_EQ(g_LevelIndex, 1);
        EXPECT_EQ(g_TransitionState, 0);
    }
    EXPECT_NE(window_.Log().find("! level: File name '..\\..\\..\\elsewhere\\lvl.txt' "
                                 "refused: it climbs out of its directory !"),
              std::string::npos)
        << window_.Log();
    // The level folder of the settings is held to the same rule.
    g_LevelBaseDir->Set("/etc");
    // Folder and name are joined before the check, so the plain "x", which would pass under the
    // usual folder, is refused here because of the folder's part.
    EXPECT_EQ(Type("level x"),
              (std::vector<std::string>{
                  "> level x",
                  "! level: File name '/etc\\x\\lvl.txt' refused: it is an absolute name !"}));
    EXPECT_EQ(g_TransitionState, 0);
}

// A level outside the game list has no index a save could hold: it plays
// with the hero as he is, and the autosave in slot 0 stays as it was.
TEST_F(ConsoleCommands, ALevelOutsideTheGameListLeavesTheAutosave) {
    const std::string slot0 = userDir_ + "/saves/save_0.sav";
    g_Heroes[0]->cash = 1234;
    // The save is made with cash 1234 and the level is then played with 777, so the two can be
    // told apart: a new autosave would put 777 into the file, and reading the old one back would
    // give the hero 1234. The level 1 expected in the summary is the g_LevelIndex from SetUp.
    ASSERT_EQ(SaveHeroProfile(g_Heroes[0], 0, "AUTOSAVE", -1, -1), 0);
    const std::string before = vtxtest::ReadFile(slot0);
    // The console fixture under another name, in the user directory's copy
    // of the level folder: a loadable level that no list holds.
    const std::string copy = userDir_ + "/tests/fixtures/console/elsewhere.txt";
    // mkdir makes one folder at a time, so the parents come first. One that is already there only
    // makes its call fail, and a folder really missing is caught by the WriteFile check.
    mkdir((userDir_ + "/tests").c_str(), 0700);
    mkdir((userDir_ + "/tests/fixtures").c_str(), 0700);
    mkdir((userDir_ + "/tests/fixtures/console").c_str(), 0700);
    const std::string level =
        vtxtest::ReadFile(std::string(VTX_SOURCE_DIR) + "/tests/fixtures/console/lvl.txt");
    ASSERT_FALSE(level.empty());
    ASSERT_TRUE(vtxtest::WriteFile(copy, level));
    g_Heroes[0]->cash = 777;
    g_TransitionState = 0;
    const std::vector<std::string> lines = Replies(Type("level elsewhere.txt"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "~ Loading level #-1 from file 'tests\\fixtures\\console\\elsewhere.txt'...");
    // -1 marks a level that is in no list; with it set, MaySaveAutosave has to answer false, which
    // is what keeps slot 0 unchanged.
    EXPECT_EQ(g_LevelIndex, -1);
    EXPECT_EQ(g_TransitionState, -2); // the level started
    EXPECT_EQ(g_Heroes[0]->cash, 777);
    EXPECT_FALSE(MaySaveAutosave());
    EXPECT_EQ(vtxtest::ReadFile(slot0), before);
    SaveFileSummary summary;
    ASSERT_EQ(CheckSaveFile(slot0.c_str(), "test", &summary), 0);
    EXPECT_EQ(summary.level, 1);
    EXPECT_EQ(summary.cash, 1234);
    vtxtest::RemoveTree(userDir_ + "/tests");
}

TEST_F(ConsoleCommands, LoadingTestReportsEachLoopAndReloadsTheCurrentLevel) {
    struct Case {
        int current;  // the level index before the test
        int reloaded; // the level index after it
    };
    // A current level from the list is loaded again under its own number; with -1, when no listed
    // level is in play, the command ends on level 0.
    for (const Case& c : {Case{2, 2}, Case{-1, 0}}) {
        SCOPED_TRACE(c.current);
        ASSERT_EQ(SelectGameDef(1), 0);
        g_GameLoop = 1;
        g_LevelIndex = c.current;
        g_TransitionState = 0;
        vtxtest::LevelServices().Reset();
        const std::string good = kFixtureLevel, broken = kBrokenLevel;
        // A failed load ends the sweep of its list, so there is no line for normal level #2, while
        // the closing line gives the list's full length, 3. The bonus sweep still runs after a
        // failed normal one.
        const std::vector<std::string> want = {
            "> level_loading_test",
            "~ Normal level loading test",
            "~ Loading level #0 from file '" + good + "'...",
            "~ Loading level #1 from file '" + broken + "'...",
            "! Loading level test failed on #1 - '" + broken + "'",
            "~ Loading normal test passed for 3 levels",
            "~ Bonus level loading test",
            "~ Loading bonus level #0 from file '" + good + "'...",
            "~ Loading bonus level #1 from file '" + broken + "'...",
            "! Loading bonus level test failed on #1 - '" + broken + "'",
            "~ Loading test passed for 3 + 2 levels",
        };
        EXPECT_EQ(Replies(Type("level_loading_test")), want) << window_.Log();
        EXPECT_EQ(g_LevelIndex, c.reloaded);
        EXPECT_EQ(g_TransitionState, -2);
        ASSERT_NE(g_LevelName, nullptr);
        EXPECT_STREQ(g_LevelName->text, "CONSOLE");
        EXPECT_EQ(g_Cheater, 0);
    }
}

// A load that fails after the old level was freed ends the program through
// the shut-down sequence; its log names the code.
TEST_F(ConsoleCommands, FailedLoadsEndTheProgram) {
    // The threadsafe style starts the program again for each death test and runs SetUp anew in
    // that child, so the freed level and the restarted log are the child's and not this process's.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* line;
        int gameDef, levelIndex;
        int code;
    };
    // "level 2" asks for the last level of the first definition. level_loading_test gets through
    // its sweeps and then reloads the current level, here #1 of the second definition, which is
    // the broken file; its code, 3331, tells that failure from the 333 of a plain load.
    const Case cases[] = {{"level 2", 0, 1, 333}, {"level_loading_test", 1, 1, 3331}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string log = userDir_ + "/exit_" + std::to_string(c.code) + ".log";
        // The child is started again with the window's sanitizer options,
        // which must take nss_wrapper's preload as well.
        const std::string asan = getenv("ASAN_OPTIONS") ? getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS", (asan + ":verify_asan_link_order=0").c_str(), 1);
        // The child's log is restarted on a file of its own, which this process reads afterwards,
        // and the hook leads the failed load into ShutDown. Should Type return, exit(0) ends the
        // child there instead of letting it go on with the loop.
        EXPECT_EXIT(
            {
                ASSERT_EQ(SelectGameDef(c.gameDef), 0);
                g_GameLoop = c.gameDef;
                g_LevelIndex = c.levelIndex;
                // No error box: the child has no display for it.
                setenv("DISPLAY", "", 1);
                StopLog();
                StartLog(log.c_str(), 2);
                g_ShutDownHook = ShutDown;
                Type(c.line);
                fprintf(stderr, "still running\n");
                exit(0);
            },
            ::testing::ExitedWithCode(ExitStatusOf(c.code)), "");
        // Put back after each case, so that the option is not added a second time in the next
        // round.
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        const std::string text = vtxtest::ReadFile(log);
        // A process status has only eight bits, too few for 333 or 3331, so the full code is
        // looked up in the log.
        EXPECT_NE(text.find("- Exit code: " + std::to_string(c.code) + ".\n"), std::string::npos)
            << text;
    }
}

// Starts this same program again with a home directory made for the run and lets only the
// ConsoleCommands suite run there. The filter does not match this test's own suite name, and the
// skip stops a marked child run without the filter from starting children of its own.
TEST(ConsoleCommandsRun, InThrowAwayHome) {
    if (InChild())
        GTEST_SKIP();
    using namespace vtxtest;
    const std::string home = MakeTempDir("console_home");
    std::vector<std::string> env = FakeUserEnv(home);
    env.push_back("VTX_CONSOLE_CHILD=1");
    env.push_back("VTX_CONSOLE_DATA=" + SourceDir());
    char self[4096];
    // readlink does not end the text with a null, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    ProcessResult r =
        RunProcess({std::string(self, static_cast<size_t>(n)), "--gtest_filter=ConsoleCommands.*"},
                   env, SourceDir(), 280);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The exit status alone is not enough: a run in which the tests were skipped, or none matched
    // the filter, also ends with 0. The number has to follow when a test is added to the fixture
    // or taken out.
    EXPECT_NE(r.out.find("[  PASSED  ] 6 tests"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    RemoveTree(home);
}

} // namespace
