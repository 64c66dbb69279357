// Game definitions: the game definition list, the lists of one definition,
// their checks and messages, and the selection by pass.
#include "game/level/game_defs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "tests/support/test_env.h"

namespace {

// Copies the texts in list order. A null list gives an empty vector, just as an empty one would,
// so the tests that care about null compare the pointer itself.
std::vector<std::string> Names(const CPZList<CPZString>* list) {
    std::vector<std::string> out;
    for (const CPZString* s = list ? list->head : nullptr; s; s = s->next)
        out.push_back(s->text);
    return out;
}

// The lists under test are globals that outlive a test, so each test gets its own directory and
// log, and frees the globals at its end.
class GameDefs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("gamedefs");
        ASSERT_FALSE(dir_.empty());
        log_ = dir_ + "/game.log";
        StartLog(log_.c_str(), 2);
        // Names in the lists are relative: the definitions are read from dir_.
        ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
    }
    void TearDown() override {
        // Leave dir_ before it is removed: the next test's getcwd needs a working directory that
        // still exists.
        ASSERT_EQ(chdir(cwd_), 0);
        // The log file lies inside dir_, so it is closed before the tree goes.
        StopLog();
        FreeGameDefLists();
        FreeGameDefPaths();
        vtxtest::RemoveTree(dir_);
    }
    // Returns the path with dir_ in front. Tests pass it to the loaders and expect it back, letter
    // for letter, in the messages.
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = dir_ + "/" + name;
        vtxtest::WriteFile(path, text);
        return path;
    }
    std::string Log() const { return vtxtest::ReadFile(log_); }
    // Searches everything logged since SetUp, not just the last call, so an expected message must
    // differ from those of earlier cases in the same test.
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    // True only when all four lists are null; a false result proves no more than that one of them
    // exists.
    static bool NoLists() {
        return !g_LevelList && !g_ScreenList && !g_BonusLevelList && !g_BonusScreenList;
    }

    std::string dir_, log_;
    char cwd_[4096] = {};
};

TEST_F(GameDefs, FailedChecksLogTheirMessageAndLeaveNoLists) {
    struct Case {
        const char* name;
        const char* body;
        // Only the beginning of the message: the text stops before the line number or the file
        // name.
        std::string message;
    } cases[] = {
        {"no level line", "screen = s0.jpg\nbonus_level = b.txt\n",
         "! LoadGameDef: No 'level_list' defined at line "},
        {"no screen line", "level = l0.txt\n", "! LoadGameDef: No 'screen_list' defined in file '"},
        {"two levels, one screen", "level = l0.txt\nscreen = s0.jpg\nlevel = l1.txt\n",
         "! LoadGameDef: screen count (1) <> level count (2) in file '"},
        {"bonus screens without bonus levels",
         "level = l0.txt\nscreen = s0.jpg\nbonus_screen = b.jpg\n",
         "! LoadGameDef: bonus screen count (1) <> bonus level count (0) in file '"},
        {"two bonus levels, three bonus screens",
         "level = l0.txt\nscreen = s0.jpg\nbonus_level = b0\nbonus_level = b1\n"
         "bonus_screen = p0\nbonus_screen = p1\nbonus_screen = p2\n",
         "! LoadGameDef: bonus screen count (3) <> bonus level count (2) in file '"},
    };
    // Neither t.txt nor t.jpg is created, so this load succeeds without the files it names.
    const std::string good = Write("good.txt", "level = t.txt\nscreen = t.jpg\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first fills the lists again. Without that, NoLists() after the bad load would
        // hold merely because the round before had left none.
        ASSERT_EQ(LoadGameDef(good.c_str()), 0);
        ASSERT_FALSE(NoLists());
        EXPECT_EQ(LoadGameDef(Write("bad.txt", c.body).c_str()), PZ_FAIL);
        EXPECT_TRUE(Logged(c.message)) << Log();
        EXPECT_TRUE(NoLists());
    }

    // The same for a file that cannot be opened: it too has to drop the lists of the load before.
    ASSERT_EQ(LoadGameDef(good.c_str()), 0);
    EXPECT_EQ(LoadGameDef((dir_ + "/missing.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(Logged("! LoadGameDef: Unable to open file '" + dir_ + "/missing.txt'"));
    EXPECT_TRUE(NoLists());
}

TEST_F(GameDefs, LinesOfEachKindAppendInFileOrder) {
    const std::string path = Write("mixed.txt", "screen = S0\n"
                                                "bonus_screen = BS0\n"
                                                "level = L0\n"
                                                "title = ignored\n"
                                                "bonus_level = BL0\n"
                                                "level = L1\n"
                                                "screen = S1\n"
                                                "SCREEN = S2\n"
                                                "level = L2\n");
    ASSERT_EQ(LoadGameDef(path.c_str()), 0);
    EXPECT_EQ(Names(g_LevelList), (std::vector<std::string>{"L0", "L1", "L2"}));
    EXPECT_EQ(Names(g_ScreenList), (std::vector<std::string>{"S0", "S1", "S2"}));
    EXPECT_EQ(Names(g_BonusLevelList), (std::vector<std::string>{"BL0"}));
    EXPECT_EQ(Names(g_BonusScreenList), (std::vector<std::string>{"BS0"}));
    EXPECT_TRUE(Logged("- Global game defs loaded (lc: 3, blc: 1)."));

    // Bonus levels without their pictures load; a list without entries stays null.
    ASSERT_EQ(LoadGameDef(Write("nobonus.txt", "level = A\nscreen = B\nbonus_level = C\n"
                                               "bonus_level = D\n")
                              .c_str()),
              0);
    // Two bonus levels against no bonus screens is accepted, while one bonus screen against no
    // bonus levels, or three against two, fails.
    EXPECT_EQ(Names(g_BonusLevelList), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(g_BonusScreenList, nullptr);
    // The load before left C and D as bonus levels, so a null list here shows that a load replaces
    // the old lists and does not add to them.
    ASSERT_EQ(LoadGameDef(Write("plain.txt", "level = A\nscreen = B\n").c_str()), 0);
    EXPECT_EQ(g_BonusLevelList, nullptr);
    EXPECT_TRUE(Logged("- Global game defs loaded (lc: 1, blc: 0)."));
}

TEST_F(GameDefs, TheListNamesOneDefinitionPerPass) {
    std::string list;
    // Each definition holds a single level named after its number, so the level list alone tells
    // which definition was loaded.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        Write("def" + n + ".txt", "level = L" + n + "\nscreen = S\n");
        list += "game_def = def" + n + ".txt\n";
    }
    const std::string listPath = Write("list.txt", "# passes\nother = 1\n" + list);
    ASSERT_EQ(LoadGameDefList(listPath.c_str()), 0);
    ASSERT_NE(g_GameDefPaths, nullptr);
    EXPECT_EQ(g_GameDefPaths->count, 3);
    EXPECT_TRUE(Logged("- Loaded 3 game def paths from file '" + listPath + "'."));

    struct Case {
        int n;
        const char* level;
    } cases[] = {{0, "L0"}, {1, "L1"}, {2, "L2"}, {3, "L2"}, {7, "L2"}, {-1, "L2"}};
    // Passes 0 to 2 take their own entry; 3, 7 and -1 lie outside the list and take the last one,
    // L2. The single name expected also shows that levels do not pile up from pass to pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ASSERT_EQ(SelectGameDef(c.n), 0);
        EXPECT_EQ(Names(g_LevelList), std::vector<std::string>{c.level});
    }

    // A second list replaces the first.
    ASSERT_EQ(LoadGameDefList(Write("one.txt", "game_def = def1.txt\n").c_str()), 0);
    EXPECT_EQ(g_GameDefPaths->count, 1);
    // Pass 0 of the old list would give L0; L1 can only come from the new one.
    ASSERT_EQ(SelectGameDef(0), 0);
    EXPECT_EQ(Names(g_LevelList), std::vector<std::string>{"L1"});
}

TEST_F(GameDefs, AListWithoutDefinitionsFails) {
    const std::string empty = Write("empty.txt", "level = x\n");
    EXPECT_EQ(LoadGameDefList(empty.c_str()), PZ_FAIL);
    EXPECT_TRUE(Logged("! LoadGameDef: No 'game_def' specified in file '" + empty + "'"));
    EXPECT_EQ(g_GameDefPaths, nullptr);
    // With no paths loaded, selecting has to report failure, even for pass 0.
    EXPECT_EQ(SelectGameDef(0), PZ_FAIL);

    EXPECT_EQ(LoadGameDefList((dir_ + "/none.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(Logged("! LoadGameDef: Unable to open file '" + dir_ + "/none.txt'"));
}

// The names a definition or its list gives are opened later, after their
// line has passed: an absolute one or one that climbs out fails the load at
// its line, naming the key, the line and the file.
TEST_F(GameDefs, FileNamesThatLeaveTheDataAreRefused) {
    struct Name {
        const char* name;
        const char* why;
    };
    // Both kinds of slash are covered. In a/../../x.txt the first .. only returns to the start and
    // the second one leaves it, so a name need not begin with .. to be refused.
    const Name names[] = {
        {"/etc/hostname", "it is an absolute name"},
        {"\\abs\\def.txt", "it is an absolute name"},
        {"DATA\\..\\..\\x.txt", "it climbs out of its directory"},
        {"../x.txt", "it climbs out of its directory"},
        {"a/../../x.txt", "it climbs out of its directory"},
    };
    // The plain keys must stand before the bonus ones: "level = " is also found inside
    // "bonus_level = ", and the search below takes the first match.
    const std::string good = "level = A\nscreen = S\nbonus_level = B\nbonus_screen = T\n";
    for (const char* key : {"game_def", "level", "screen", "bonus_level", "bonus_screen"}) {
        const bool list = std::string(key) == "game_def";
        const std::string text = list ? "game_def = def.txt\ngame_def = def.txt\n" : good;
        // Starting at 1 skips the first game_def line, so the bad name goes into the second and
        // the expected line is 2, not 1.
        const size_t at = text.find(std::string(key) + " = ", list ? 1 : 0);
        const size_t end = text.find('\n', at);
        const int line = 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
        for (const Name& n : names) {
            SCOPED_TRACE(std::string(key) + " = " + n.name);
            // Swaps the value of that one line; the text from end on starts with its line break,
            // so the other lines keep their numbers.
            const std::string path =
                Write("bad.txt", text.substr(0, at) + key + " = " + n.name + text.substr(end));
            EXPECT_EQ(list ? LoadGameDefList(path.c_str()) : LoadGameDef(path.c_str()), PZ_FAIL);
            EXPECT_TRUE(Logged("File name '" + std::string(n.name) + "' of key " + key +
                               " refused: " + n.why + " at line " + std::to_string(line) +
                               " in file '" + path + "'"))
                << Log();
            if (!list) {
                // For bonus_screen, three valid lines come before the refused one; their entries
                // must not remain either.
                EXPECT_TRUE(NoLists());
            }
        }
    }
}

} // namespace
