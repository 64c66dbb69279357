// Starters: the starter file's lines and messages, which starters fire in a
// frame and where their runs start, the cursor after a loop jump or a
// checkpoint start, and the write-back of starters and region labels (in a
// child copy of this program with a throw-away home). Runs are seen by their
// effect: each trigger makes a particle at the run's place.
#include "game/level/starters.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "game/actors/particle.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/scroll.h"
#include "platform/tfp_utils.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/test_env.h"
#include "tools/console.h"

using deftest::Fixture;
using deftest::GameLog;
using deftest::LineError;

namespace {

struct Row {
    int index, x, y, minDifficulty;
    std::string name;
    bool operator==(const Row& o) const {
        return index == o.index && x == o.x && y == o.y && minDifficulty == o.minDifficulty &&
               name == o.name;
    }
};

std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.name << "#" << r.index << "(" << r.x << ", " << r.y << ", " << r.minDifficulty
              << ")";
}

std::vector<Row> Starters() {
    std::vector<Row> out;
    for (int i = 0; g_Starters && i < g_Starters->count; ++i)
        if (const CStarter* s = g_Starters->items[i])
            out.push_back({s->triggerIndex, s->x, s->y, s->minDifficulty, s->name});
    return out;
}

std::vector<std::pair<int, std::string>> Labels() {
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; g_RegionLabels && i < g_RegionLabels->count; ++i)
        if (const CRegionLabel* l = g_RegionLabels->items[i])
            out.push_back({l->x, l->text});
    return out;
}

struct TriggerRun {
    int index, x, y;
    bool operator==(const TriggerRun& o) const { return index == o.index && x == o.x && y == o.y; }
};

std::ostream& operator<<(std::ostream& os, const TriggerRun& r) {
    return os << "#" << r.index << " at " << r.x << ", " << r.y;
}

// The runs so far, oldest first: each trigger of the fixture makes one
// particle of its own type at the run's place, and a starter without a
// trigger prints its console line.
std::vector<TriggerRun> Runs() {
    std::vector<TriggerRun> out;
    for (const CParticle* p = g_ParticleLayers[0]->head; p; p = p->next) {
        int type = 0;
        while (g_ParticleTypes->items[type] != p->type)
            ++type;
        out.push_back({type, static_cast<int>(p->x), static_cast<int>(p->y)});
    }
    return out;
}

std::string ConsoleText() {
    std::string out;
    if (g_Console && g_Console->lines)
        for (CPZString* s = g_Console->lines->head; s; s = s->next)
            out += std::string(s->text ? s->text : "") + "\n";
    return out;
}

// Triggers GATE (0), HARD (1), BOSS (2), each making one particle of type
// P0, P1 or P2 at its run's place; an 800-pixel screen; difficulty 1.
class StarterTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ParticleTypes = new CPZArray<CParticleType>();
        for (const char* name : {"P0", "P1", "P2"}) {
            CParticleType* t = new CParticleType();
            snprintf(t->name, sizeof t->name, "%s", name);
            g_ParticleTypes->Add(t);
        }
        for (auto*& layer : g_ParticleLayers)
            layer = new CPZList<CParticle>();
        dir = vtxtest::MakeTempDir("starter_triggers");
        const std::string triggers = dir + "/triggers.txt";
        ASSERT_TRUE(vtxtest::WriteFile(triggers, "[trigger = GATE]\n<particle = P0>\n"
                                                 "[trigger = HARD]\n<particle = P1>\n"
                                                 "[trigger = BOSS]\n<particle = P2>\n"));
        ASSERT_EQ(LoadTriggers(triggers.c_str()), 0);
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Console = new CConsole();
        g_Console->maxLines = 100;
        g_Difficulty = 1;
        g_LevelX = g_LevelY = 0.0f;
    }

    void TearDown() override {
        FreeStarters();
        FreeTriggers();
        delete g_Screen;
        g_Screen = nullptr;
        delete g_Console;
        g_Console = nullptr;
        g_Difficulty = 0;
        g_LevelX = g_LevelY = 0.0f;
        for (auto*& layer : g_ParticleLayers) {
            if (layer)
                layer->Clear(true);
            delete layer;
            layer = nullptr;
        }
        if (g_ParticleTypes)
            g_ParticleTypes->DeleteAll();
        delete g_ParticleTypes;
        g_ParticleTypes = nullptr;
        if (!dir.empty())
            vtxtest::RemoveTree(dir);
    }

    static void ClearRuns() {
        g_ParticleLayers[0]->Clear(true);
        if (g_Console->lines)
            g_Console->lines->Clear(true);
    }

    // Replaces the starters with rows of (trigger index, x, y, minimum difficulty).
    static void Place(const std::vector<std::vector<int>>& rows) {
        FreeStarters();
        g_Starters = new CPZArray<CStarter>();
        for (const auto& r : rows) {
            CStarter* s = new CStarter(r[0], r[1], r[2]);
            s->minDifficulty = r.size() > 3 ? r[3] : 0;
            g_Starters->Add(s);
        }
    }

    std::string dir;
    GameLog log;
};

TEST_F(StarterTest, FileLinesBecomeStartersAndLabels) {
    ASSERT_EQ(LoadStarter(Fixture("triggers/starters.txt").c_str()), 0) << log.Text();
    EXPECT_EQ(Starters(), (std::vector<Row>{{0, 100, 200, 0, "GATE"},
                                            {0, 100, 50, 0, "GATE"},
                                            {1, 300, 0, 2, "hard"},
                                            {-1, 600, 10, 0, "UNKNOWN"},
                                            {2, 800, 40, 1, "BOSS"}}));
    EXPECT_EQ(Labels(), (std::vector<std::pair<int, std::string>>{
                            {50, "Start of the level"}, {500, "Bridge"}, {2000, "After the end"}}));
    EXPECT_EQ(g_Starters->items[0]->trigger, g_Triggers->items[0]);
    EXPECT_EQ(g_Starters->items[3]->trigger, nullptr);
    EXPECT_TRUE(log.Has("! Undefined trigger for starter T.UNKNOWN")) << log.Text();
    EXPECT_EQ(log.ErrorLines(), 1) << log.Text(); // the empty T line is skipped silently
    EXPECT_EQ(std::string(g_StarterFilePath), Fixture("triggers/starters.txt"));

    // A second load replaces both tables.
    ASSERT_EQ(LoadStarter(Fixture("triggers/starters_four.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(Starters().empty());
    EXPECT_TRUE(Labels().empty());
}

// A starter line that the reader keeps whole (up to 255 characters) is read;
// a longer one is one line error naming the file and line that fails the
// load there: the starters before it stay, none after it is read.
TEST_F(StarterTest, LongLinesAreReadWholeOrNamedAsErrors) {
    const std::string tmp = vtxtest::MakeTempDir("starter_lines");
    for (size_t length : {250u, 255u, 256u, 300u}) {
        SCOPED_TRACE(length);
        std::string line = "T.GATE = 100, 200";
        line += std::string(length - line.size(), ' ');
        const std::string path = tmp + "/starters.txt";
        ASSERT_TRUE(vtxtest::WriteFile(path, "T.GATE = 50, 10\n" + line + "\nT.BOSS = 800, 40\n"));
        GameLog lines;
        ASSERT_EQ(LoadStarter(path.c_str()), length <= 255 ? 0 : PZ_FAIL) << lines.Text();
        std::vector<Row> want = {{0, 50, 10, 0, "GATE"}};
        if (length <= 255) {
            want.push_back({0, 100, 200, 0, "GATE"});
            want.push_back({2, 800, 40, 0, "BOSS"});
        }
        EXPECT_EQ(Starters(), want);
        const std::string error =
            "LoadStarter: Line length overflow at line 2 in file '" + path + "'";
        EXPECT_EQ(lines.Has(error), length > 255) << lines.Text();
        EXPECT_EQ(lines.ErrorLines(), length > 255 ? 1 : 0) << lines.Text();
    }
    vtxtest::RemoveTree(tmp);
}

// A starter file cut inside its last line, which then has no line end: a
// cut inside the name leaves a line without '=' and one before the value an
// empty value, both passed over (the starter is lost); a cut inside the last
// number gives a shorter number; a cut that leaves one number fails the
// load. Each load says in one line that the file ended without its line end.
TEST_F(StarterTest, AFileCutInsideItsLastLineSaysSo) {
    const std::string tmp = vtxtest::MakeTempDir("starter_cut");
    const std::string path = tmp + "/starters.txt";
    const struct {
        const char* last; // "T.BOSS = 800, 40" cut
        int result;
        std::vector<Row> starters;
    } cases[] = {
        {"T.BOSS = 800, 40", 0, {{0, 50, 10, 0, "GATE"}, {2, 800, 40, 0, "BOSS"}}},
        {"T.BOSS = 800, 4", 0, {{0, 50, 10, 0, "GATE"}, {2, 800, 4, 0, "BOSS"}}},
        {"T.BOSS = 800, ", PZ_FAIL, {{0, 50, 10, 0, "GATE"}}},
        {"T.BOSS = 8", PZ_FAIL, {{0, 50, 10, 0, "GATE"}}},
        {"T.BOSS = ", 0, {{0, 50, 10, 0, "GATE"}}},
        {"T.BO", 0, {{0, 50, 10, 0, "GATE"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        ASSERT_TRUE(vtxtest::WriteFile(path, std::string("T.GATE = 50, 10\n") + c.last));
        GameLog lines;
        EXPECT_EQ(LoadStarter(path.c_str()), c.result) << lines.Text();
        EXPECT_EQ(Starters(), c.starters);
        const std::string text = lines.Text();
        const std::string said =
            "- LoadStarter: no line end at the end of the file at line 2 in file '" + path + "'.";
        EXPECT_EQ(text.find(said) != std::string::npos, c.result == 0) << text;
        EXPECT_EQ(text.find("no line end"), text.rfind("no line end")) << text;
        EXPECT_EQ(lines.Has("! Wrong param count (< 2 or > 3) in starter T.BOSS !"), c.result != 0)
            << text;
    }
    vtxtest::RemoveTree(tmp);
}

TEST_F(StarterTest, LoadErrors) {
    struct Case {
        const char* file;
        std::string message;
        size_t starters; // kept after the failure
    };
    const Case cases[] = {
        {"starters_order.txt",
         LineError("LoadStarter", "Starter posX (200) must be >= than previous starter.A (300)", 2),
         1},
        {"starters_one.txt", "! Wrong param count (< 2 or > 3) in starter T.B", 1},
        {"starters_four.txt", "! Wrong param count (< 2 or > 3) in starter T.A", 0},
        {"missing.txt", "LoadStarter: Unable to open file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(LoadStarter(Fixture(std::string("triggers/") + c.file).c_str()), PZ_FAIL);
        EXPECT_TRUE(log.Has(c.message)) << log.Text();
        EXPECT_EQ(Starters().size(), c.starters);
    }
    FreeTriggers();
    EXPECT_EQ(LoadStarter(Fixture("triggers/starters.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has("! LoadStarter: No Triggers defined")) << log.Text();
}

TEST_F(StarterTest, FiringInFileOrderWithTheDifficultyPassOver) {
    ASSERT_EQ(LoadStarter(Fixture("triggers/starters.txt").c_str()), 0);
    // The view's right edge is at 800: every starter up to 800 fires at once,
    // equal x in file order; "hard" (minimum difficulty 2) is passed over; the
    // starter of the unknown trigger prints its line and the cursor moves on.
    EXPECT_EQ(FireStarters(), 5);
    EXPECT_EQ(g_StarterCursor, 5);
    EXPECT_EQ(Runs(), (std::vector<TriggerRun>{{0, 100, 200}, {0, 100, 50}, {2, 800, 40}}));
    EXPECT_NE(ConsoleText().find("!Execution of trigger #-1 failed\n"), std::string::npos)
        << ConsoleText();
    ClearRuns();
    EXPECT_EQ(FireStarters(), 5);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(StarterTest, RightEdgeAndRunPosition) {
    Place({{0, 800, 0}, {1, 801, 0}});
    EXPECT_EQ(FireStarters(), 1);
    EXPECT_EQ(Runs(), (std::vector<TriggerRun>{{0, 800, 0}}));
    g_LevelX = 0.5f;
    EXPECT_EQ(FireStarters(), 1); // 801 > 800.5
    g_LevelX = 1.0f;
    EXPECT_EQ(FireStarters(), 2);
    EXPECT_EQ(Runs().back(), (TriggerRun{1, 800, 0}));

    // The run's x is cut toward zero; its y loses the integer part of g_LevelY.
    ClearRuns();
    Place({{2, 1200, 200}});
    g_StarterCursor = 0;
    g_LevelX = 1000.7f;
    g_LevelY = 10.5f;
    FireStarters();
    EXPECT_EQ(Runs(), (std::vector<TriggerRun>{{2, 199, 190}}));
}

TEST_F(StarterTest, LoopJumpAndCheckpointStart) {
    Place({{0, 900, 0}, {1, 950, 0, 2}, {2, 1300, 0}, {2, 1400, 0}});
    g_LevelX = 200.0f; // right edge 1000
    EXPECT_EQ(FireStarters(), 2);
    EXPECT_EQ(Runs(), (std::vector<TriggerRun>{{0, 700, 0}}));

    // A loop jump back: the stretch fires again, the hard one still not.
    g_LevelX = 0.0f;
    EXPECT_EQ(ResetStarterCursor(), 0);
    g_LevelX = 200.0f;
    EXPECT_EQ(FireStarters(), 2);
    EXPECT_EQ(Runs(), (std::vector<TriggerRun>{{0, 700, 0}, {0, 700, 0}}));

    // A start from a checkpoint at 500: starters left of the right edge
    // (1300) are skipped; the one exactly at it fires in the next frame.
    ClearRuns();
    g_LevelX = 500.0f;
    EXPECT_EQ(ResetStarterCursor(), 2);
    EXPECT_EQ(FireStarters(), 3);
    EXPECT_EQ(Runs(), (std::vector<TriggerRun>{{2, 800, 0}}));

    // An empty slot stops the firing and is skipped by the reset.
    delete g_Starters->items[3];
    g_Starters->items[3] = nullptr;
    g_LevelX = 5000.0f;
    EXPECT_EQ(FireStarters(), 3);
    EXPECT_EQ(ResetStarterCursor(), 4);
    FreeStarters();
    EXPECT_EQ(FireStarters(), 0);
}

// ---------------------------------------------------------------------------
// The write-back runs in a child copy of this program whose user has a
// throw-away home; its data directory is the fixture folder.

bool InChild() {
    const char* c = getenv("VTX_STARTER_CHILD");
    return c && *c == '1';
}

int AcceptAny(const char*) {
    return 1;
}

std::string UserFile(const std::string& name) {
    return std::string(tfp_get_user_dir()) + "/" + name;
}

class StarterFiles : public StarterTest {
protected:
    void SetUp() override {
        if (!InChild())
            GTEST_SKIP() << "runs inside StarterWrite.InThrowAwayHome";
        static bool ready = false;
        if (!ready) {
            ASSERT_EQ(
                tfp_utils_init("starters_test", "vort", "vort", "VTX_STARTER_DATA", AcceptAny), 1);
            ASSERT_EQ(std::string(tfp_get_user_dir()),
                      std::string(getenv("VTX_STARTER_HOME")) + "/.tfp/vort");
            ready = true;
        }
        StarterTest::SetUp();
    }
};

TEST(StarterWrite, InThrowAwayHome) {
    if (InChild())
        GTEST_SKIP();
    using namespace vtxtest;
    std::string home = MakeTempDir("starter_home");
    std::string cwd = MakeTempDir("starter_cwd");
    std::vector<std::string> env = FakeUserEnv(home);
    env.push_back("VTX_STARTER_CHILD=1");
    env.push_back("VTX_STARTER_HOME=" + home);
    env.push_back("VTX_STARTER_DATA=" + SourceDir() + "/tests/fixtures/triggers");
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    ProcessResult r =
        RunProcess({std::string(self, static_cast<size_t>(n)), "--gtest_filter=StarterFiles.*"},
                   env, cwd, 120);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 3 tests"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    RemoveTree(home);
    RemoveTree(cwd);
}

TEST_F(StarterFiles, LoadWriteLoadIsStable) {
    ASSERT_EQ(LoadStarter("starters.txt"), 0) << log.Text();
    const auto starters = Starters();
    const auto labels = Labels();
    ASSERT_EQ(SaveTriggerPositions(g_StarterFilePath), 0);
    const std::string first = vtxtest::ReadFile(UserFile("starters.txt"));
    EXPECT_EQ(first, vtxtest::ReadFile(Fixture("triggers/starters_expected.txt")));
    EXPECT_NE(ConsoleText().find("~ Trigger positions saved to file 'starters.txt'."),
              std::string::npos)
        << ConsoleText();

    ASSERT_EQ(LoadStarter("starters.txt"), 0); // now the user directory's copy
    EXPECT_EQ(Starters(), starters);
    EXPECT_EQ(Labels(), labels);
    ASSERT_EQ(SaveTriggerPositions("starters.txt"), 0);
    EXPECT_EQ(vtxtest::ReadFile(UserFile("starters.txt")), first);

    // Backslash paths land in the user directory like every other write.
    ASSERT_EQ(SaveTriggerPositions("levels\\one\\starters.txt"), 0);
    EXPECT_EQ(vtxtest::ReadFile(UserFile("levels/one/starters.txt")), first);
}

TEST_F(StarterFiles, LabelsWithoutStartersAreKept) {
    g_RegionLabels = new CPZArray<CRegionLabel>();
    CRegionLabel* label = new CRegionLabel();
    snprintf(label->text, sizeof label->text, "Only a label");
    label->x = 70;
    g_RegionLabels->Add(label);
    ASSERT_EQ(SaveTriggerPositions("labels.txt"), 0);
    EXPECT_EQ(vtxtest::ReadFile(UserFile("labels.txt")),
              "---------------------\nr.70 = Only a label\n---------------------\n");
}

TEST_F(StarterFiles, FailedWritesKeepTheOldFile) {
    ASSERT_EQ(LoadStarter("starters.txt"), 0);
    ASSERT_EQ(SaveTriggerPositions("kept.txt"), 0);
    const std::string before = vtxtest::ReadFile(UserFile("kept.txt"));

    // A file-size limit makes the write fail part way.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = SaveTriggerPositions("kept.txt");
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(result, PZ_FAIL);
    EXPECT_EQ(vtxtest::ReadFile(UserFile("kept.txt")), before);
    EXPECT_NE(ConsoleText().find("! Unable to save triggers to file 'kept.txt'"),
              std::string::npos);

    // Names that would leave the user directory are refused.
    for (const char* name : {"/tmp/starters.txt", "..\\starters.txt", "a/../../starters.txt", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(SaveTriggerPositions(name), PZ_FAIL);
        EXPECT_NE(
            ConsoleText().find(std::string("! Unable to save triggers to file '") + name + "'"),
            std::string::npos);
    }
    EXPECT_EQ(SaveTriggerPositions(nullptr), PZ_FAIL);
}

} // namespace
