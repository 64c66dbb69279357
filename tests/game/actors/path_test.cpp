// Path files: every node kind with its values and times, loop nodes, what is
// ignored, name cutting and look-ups, and the load errors with their log lines.
#include "game/actors/path.h"

#include <gtest/gtest.h>

#include <string.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "tests/game/actors/definition_log.h"

using deftest::Fixture;
using deftest::GameLog;
using deftest::LineError;

namespace {

// Loads path files and checks the nodes they produce, the name look-up and the error lines.
// LoadPaths appends to the global g_Paths, and FindPathByName turns a name into an index in that
// table. The fixture therefore frees the table around each test, or names from one test would
// count as duplicates in the next. The error tests also look at what a failed load leaves behind.
// This name is 50 characters long, so that cutting it to 47 shows.
const std::string kLongName = "A_PATH_NAME_OF_FIFTY_CHARACTERS_THAT_GETS_CUT_0123";

// Does nothing without a table, so it can run before the first load and after a failed one.
// Setting the pointer to null matters because the look-up and the next load both read it.
void FreePaths() {
    if (!g_Paths)
        return;
    g_Paths->DeleteAll();
    delete g_Paths;
    g_Paths = nullptr;
}

class PathFiles : public ::testing::Test {
protected:
    void SetUp() override { FreePaths(); }
    void TearDown() override { FreePaths(); }
};

// Expected content of one node. Kinds that follow the hero carry only a time, so their x and y
// stay 0, and a node written without a time gets kNodeDefaultTime.
struct NodeExpect {
    int kind;
    int x, y;
    float time;
};

TEST_F(PathFiles, EveryNodeKindInFileOrder) {
    GameLog log;
    ASSERT_EQ(LoadPaths(Fixture("paths/all_kinds.txt").c_str()), 0);
    ASSERT_NE(g_Paths, nullptr);
    ASSERT_EQ(g_Paths->count, 3);

    const NodeExpect expected[] = {
        {NODE_RELATIVE, 10, 20, kNodeDefaultTime},
        {NODE_RELATIVE, 10, 20, 1.5f},
        {NODE_DIRECT, -5, 7, kNodeDefaultTime},
        {NODE_ABSOLUTE, 300, 400, 0.25f},
        {NODE_ABSOLUTE_DIRECT, 30, 40, kNodeDefaultTime},
        {NODE_HERO_POS, 0, 0, 0.5f},
        {NODE_HERO_HUNT, 0, 0, 0.7f},
        {NODE_HERO_HUNT_X, 0, 0, 0.8f},
        {NODE_HERO_HUNT_Y, 0, 0, 0.9f},
        {NODE_LOOP, 0, 0, kNodeDefaultTime},
    };
    CPath* path = g_Paths->items[0];
    EXPECT_STREQ(path->name, "ALL_KINDS");
    ASSERT_NE(path->nodes, nullptr);
    // Has to stop the test on a mismatch, because the loop below indexes the expected array once
    // per node.
    ASSERT_EQ(path->nodes->count, static_cast<int>(sizeof expected / sizeof expected[0]));
    int i = 0;
    for (CNode* n = path->nodes->head; n; n = n->next, ++i) {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(n->kind, expected[i].kind);
        EXPECT_EQ(n->x, expected[i].x);
        EXPECT_EQ(n->y, expected[i].y);
        EXPECT_FLOAT_EQ(n->time, expected[i].time);
    }
    EXPECT_EQ(path->nodes->tail->kind, NODE_LOOP);

    // A section without nodes has no node list; long names are cut to 47.
    EXPECT_STREQ(g_Paths->items[1]->name, "Empty");
    EXPECT_EQ(g_Paths->items[1]->nodes, nullptr);
    EXPECT_EQ(strlen(g_Paths->items[2]->name), 47u);
    EXPECT_EQ(std::string(g_Paths->items[2]->name), kLongName.substr(0, 47));
    EXPECT_EQ(log.ErrorLines(), 0);
}

TEST_F(PathFiles, LookUpIgnoresCaseAndNeedsTheCutName) {
    EXPECT_EQ(FindPathByName("ALL_KINDS"), -1); // no table yet
    ASSERT_EQ(LoadPaths(Fixture("paths/all_kinds.txt").c_str()), 0);
    const std::string cut = kLongName.substr(0, 47);
    // Names are cut when stored but not when looked up. The full 50 character name therefore finds
    // nothing, and only its first 47 characters match. Null and empty names give -1.
    struct Case {
        const char* name;
        int index;
    } cases[] = {
        {"all_kinds", 0},   {"EMPTY", 1}, {kLongName.c_str(), -1}, {cut.c_str(), 2},
        {"NOT_A_PATH", -1}, {"", -1},     {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPathByName(c.name), c.index) << (c.name ? c.name : "(null)");
}

TEST_F(PathFiles, SecondFileAppendsAndRejectsKnownNames) {
    ASSERT_EQ(LoadPaths(Fixture("paths/all_kinds.txt").c_str()), 0);
    // Opened after the first load, so the log holds only what the second one writes.
    GameLog log;
    // all_kinds again: its first section name is already in the table.
    EXPECT_EQ(LoadPaths(Fixture("paths/all_kinds.txt").c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has(LineError("LoadPaths", "[Path = ALL_KINDS] already defined", 6)));
    EXPECT_EQ(g_Paths->count, 3);
}

// A broken file and the state it leaves. A path enters the table before its keys are read, so a
// bad first key still leaves that path, with 0 nodes.
struct ErrorCase {
    const char* file;
    const char* message;
    int line;
    int pathsKept; // paths in the table after the failed load
    int nodesOfLast;
};

class PathErrors : public PathFiles, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(PathErrors, StopTheLoadWithTheirMessage) {
    const ErrorCase& c = GetParam();
    GameLog log;
    EXPECT_EQ(LoadPaths(Fixture(std::string("paths/") + c.file).c_str()), PZ_FAIL);
    EXPECT_TRUE(log.Has(LineError("LoadPaths", c.message, c.line))) << log.Text();
    // The load stops at its first error, so one broken file gives one line.
    EXPECT_EQ(log.ErrorLines(), 1);
    ASSERT_NE(g_Paths, nullptr);
    EXPECT_EQ(g_Paths->count, c.pathsKept);
    // Each row keeps at least one path, so the last index exists. A path without nodes has a null
    // list, which counts as 0.
    CPath* last = g_Paths->items[g_Paths->count - 1];
    EXPECT_EQ(last->nodes ? last->nodes->count : 0, c.nodesOfLast);
}

// GoogleTest finds this by its name and prints the file instead of the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.file;
}

// Test names after the fixture file, without its extension.
std::string FileCaseName(const ::testing::TestParamInfo<ErrorCase>& info) {
    std::string name = info.param.file;
    // Test names may hold only letters, digits and underscores, so err_node_count.txt becomes
    // err_node_count. Two rows with the same file would clash.
    return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(
    Files, PathErrors,
    ::testing::Values(ErrorCase{"err_node_count.txt",
                                "Wrong param count in key 'node'. 1 <> 2 or 3", 5, 2, 0},
                      ErrorCase{"err_direct_count.txt",
                                "Wrong param count in key 'direct'. 4 <> 2 or 3", 2, 1, 0},
                      ErrorCase{"err_absolute_count.txt",
                                "Wrong param count in key 'absolute'. 0 <> 2 or 3", 2, 1, 0},
                      ErrorCase{"err_absolute_direct_count.txt",
                                "Wrong param count in key 'absolute_direct'. 1 <> 2 or 3", 3, 1, 1},
                      ErrorCase{"err_hero_hunt_count.txt",
                                "Wrong param count in key 'hero_hunt' (2 <> 1)", 2, 1, 0},
                      ErrorCase{"err_hero_pos_count.txt",
                                "Wrong param count in key 'hero_pos' (0 <> 1)", 2, 1, 0},
                      ErrorCase{"err_duplicate.txt", "[Path = tWICE] already defined", 5, 2, 1}),
    FileCaseName);

// Node positions and times are held to the span limit with their line.
TEST_F(PathFiles, NodeNumbersAreHeldToTheSpan) {
    GameLog log;
    const int span = kIniSpanLimit;
    auto node = [] { return g_Paths->items[0]->nodes->head; };
    // Times are written in milliseconds and stored in seconds. Multiplying by 1000 and rounding
    // allows a comparison with the whole number limits.
    auto ms = [&] { return std::lround(node()->time * 1000.0); };
    const std::vector<deftest::HeldKey> rows = {
        {"node = {}, 0", "node", -span, span, [&] { return node()->x; }},
        {"absolute_direct = 0, {}", "absolute_direct", -span, span, [&] { return node()->y; }},
        {"direct = 0, 0, {}", "direct", -span, span, ms},
        {"hero_hunt_y = {}", "hero_hunt_y", -span, span, ms},
    };
    deftest::ExpectKeysHeldToTheirRanges(
        log, "LoadPaths", "[Path = P]\n", rows,
        [](const std::string& path) { return LoadPaths(path.c_str()); }, FreePaths);
}

TEST_F(PathFiles, BrokenLinesFailTheLoadAtTheirLine) {
    GameLog log;
    // The bad line spells its key in capitals while the expected message has it in lower case, so
    // this also covers keys in either case.
    deftest::ExpectBrokenLinesFailTheLoad(
        log, "LoadPaths", "[Path = P]\nnode = 1, 2\n", "NODE = 1",
        "Wrong param count in key 'node'. 1 <> 2 or 3",
        [](const std::string& path) { return LoadPaths(path.c_str()); }, FreePaths);
}

TEST_F(PathFiles, SampleLevelPaths) {
    GameLog log;
    ASSERT_EQ(LoadPaths((std::string(VTX_SOURCE_DIR) + "/data/level/sample/sample_p.txt").c_str()),
              0);
    EXPECT_EQ(log.ErrorLines(), 0);
    ASSERT_EQ(g_Paths->count, 4);
    struct Case {
        // These counts and last kinds mirror the sample level's file, so an edit to that file has
        // to be repeated here.
        const char* name;
        int nodes, lastKind;
    } cases[] = {{"SWEEP", 4, NODE_LOOP},
                 {"DIVE", 3, NODE_DIRECT},
                 {"HUNTER", 3, NODE_RELATIVE},
                 {"GROUND_PATROL", 2, NODE_RELATIVE}};
    for (const Case& c : cases) {
        int index = FindPathByName(c.name);
        ASSERT_GE(index, 0) << c.name;
        EXPECT_EQ(g_Paths->items[index]->nodes->count, c.nodes) << c.name;
        EXPECT_EQ(g_Paths->items[index]->nodes->tail->kind, c.lastKind) << c.name;
    }
}

// Uses no fixture, since both records are built directly and g_Paths is never touched.
TEST(PathRecords, NodeDefaultsAndPathFreesItsNodes) {
    CNode node(3, -4);
    EXPECT_EQ(node.x, 3);
    EXPECT_EQ(node.y, -4);
    EXPECT_EQ(node.kind, NODE_RELATIVE);
    EXPECT_FLOAT_EQ(node.time, 60000.0f);

    // Deleting a path with nodes must free them (checked by the leak sanitizer).
    CPath* path = new CPath();
    EXPECT_EQ(path->nodes, nullptr);
    EXPECT_STREQ(path->name, "");
    path->nodes = new CPZList<CNode>();
    path->nodes->Add(new CNode(1, 2));
    path->nodes->Add(new CNode(3, 4));
    delete path;
}

} // namespace
