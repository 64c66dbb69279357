// Level records: "best.txt" read into the table, found by name without
// regard to case, and written back through the atomic writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "game/level/level_records.h"
#include "tests/support/test_env.h"

namespace {

// The record table is the global g_LevelRecords and would outlive a test, so TearDown frees it.
// Each test starts with a directory of its own and a path at which no file exists yet.
class LevelRecords : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("level_records");
        path_ = dir_ + "/best.txt";
    }
    void TearDown() override {
        FreeLevelRecords();
        chmod(dir_.c_str(), 0700);
        vtxtest::RemoveTree(dir_);
    }
    // -1 tells a missing table from an empty one, whose count is 0.
    static int Count() { return g_LevelRecords ? g_LevelRecords->count : -1; }

    std::string dir_, path_;
};

TEST_F(LevelRecords, ReadAndWrittenBack) {
    // Six lines give four records: the line without the "lvl." prefix and the one whose value is
    // not a number are dropped, while the repeated name is kept as a record of its own.
    vtxtest::WriteFile(path_, "lvl.canyon=12000, 40, 12, 99\n"
                              "lvl.ONE=500\n"
                              "other=1, 2\n"
                              "lvl.canyon=1, 1, 1, 1\n"
                              "lvl.broken=abc\n"
                              "lvl.belt=300, 3, 4\n");
    ASSERT_EQ(LoadLevelRecords(path_.c_str()), 0);
    ASSERT_EQ(Count(), 4); // the unreadable line is skipped, the rest read
    const CLevelRecord* canyon = FindLevelRecord("Canyon");
    ASSERT_NE(canyon, nullptr);
    EXPECT_EQ(canyon->money, 12000); // the first of two lines of one name
    EXPECT_EQ(canyon->airKills, 40);
    EXPECT_EQ(canyon->groundKills, 12);
    const CLevelRecord* one = FindLevelRecord("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->money, 500);
    EXPECT_EQ(one->airKills, 0);
    EXPECT_EQ(one->groundKills, 0);
    EXPECT_EQ(FindLevelRecord("nowhere"), nullptr);
    EXPECT_EQ(FindLevelRecord(nullptr), nullptr);

    ASSERT_EQ(SaveLevelRecords(path_.c_str()), 0);
    const std::string written = vtxtest::ReadFile(path_);
    // File order, the case of "ONE" and the second canyon record survive the round trip, and
    // numbers missing from a line are written out as 0. The fourth number is expected from
    // LevelRecordCheckValue of the money, whatever the file held.
    const std::string expected =
        "lvl.canyon=12000, 40, 12, " + std::to_string(LevelRecordCheckValue(12000)) + "\n" +
        "lvl.ONE=500, 0, 0, " + std::to_string(LevelRecordCheckValue(500)) + "\n" +
        "lvl.canyon=1, 1, 1, " + std::to_string(LevelRecordCheckValue(1)) + "\n" +
        "lvl.belt=300, 3, 4, " + std::to_string(LevelRecordCheckValue(300)) + "\n";
    EXPECT_EQ(written, expected);
    // And read again, record for record.
    ASSERT_EQ(LoadLevelRecords(path_.c_str()), 0);
    // Still 4 and not 8: a load replaces the table instead of adding to it.
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(FindLevelRecord("BELT")->groundKills, 4);
}

TEST_F(LevelRecords, TheCheckValueFollowsTheMoney) {
    EXPECT_EQ(LevelRecordCheckValue(1234), LevelRecordCheckValue(1234));
    EXPECT_NE(LevelRecordCheckValue(1234), LevelRecordCheckValue(1235));
    EXPECT_NE(LevelRecordCheckValue(1234), LevelRecordCheckValue(-1234));
    // The same digits in another order must differ too, so a plain digit sum would not pass.
    EXPECT_NE(LevelRecordCheckValue(12), LevelRecordCheckValue(21));
}

TEST_F(LevelRecords, AMissingFileGivesAnEmptyTableThatTheFirstSaveWrites) {
    // A missing file is no error: it gives a table with count 0, ready for additions, whereas an
    // unreadable one gives an error code.
    ASSERT_EQ(LoadLevelRecords(path_.c_str()), 0);
    EXPECT_EQ(Count(), 0);
    CLevelRecord* r = FindOrAddLevelRecord("first");
    ASSERT_NE(r, nullptr);
    r->money = 10;
    EXPECT_EQ(FindOrAddLevelRecord("FIRST"), r);
    EXPECT_EQ(FindOrAddLevelRecord(""), nullptr);
    ASSERT_EQ(SaveLevelRecords(path_.c_str()), 0);
    EXPECT_EQ(vtxtest::ReadFile(path_),
              "lvl.first=10, 0, 0, " + std::to_string(LevelRecordCheckValue(10)) + "\n");
}

TEST_F(LevelRecords, AFileThatCannotBeReadGivesNoTableAndStaysUntouched) {
    // A directory in the file's place cannot be read as one, even by root.
    ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
    ASSERT_NE(LoadLevelRecords(path_.c_str()), 0);
    EXPECT_EQ(g_LevelRecords, nullptr);
    EXPECT_EQ(FindOrAddLevelRecord("level"), nullptr); // nothing is recorded
    rmdir(path_.c_str());
    // A table that exists is kept when the new file cannot be opened.
    ASSERT_EQ(LoadLevelRecords(path_.c_str()), 0);
    FindOrAddLevelRecord("kept");
    ASSERT_EQ(mkdir(path_.c_str(), 0700), 0);
    EXPECT_NE(LoadLevelRecords(path_.c_str()), 0);
    // A failed load must leave the old table standing, so it may be replaced only once the new
    // file is open.
    EXPECT_NE(FindLevelRecord("kept"), nullptr);
}

TEST_F(LevelRecords, AFailedWriteKeepsTheOldFileAndTheRecords) {
    vtxtest::WriteFile(path_, "lvl.old=1, 2, 3, 4\n");
    ASSERT_EQ(LoadLevelRecords(path_.c_str()), 0);
    FindOrAddLevelRecord("new")->money = 50;
    // The temporary file cannot be made beside the target: the write fails.
    const std::string blocked = dir_ + "/blocked";
    ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
    vtxtest::WriteFile(blocked + "/best.txt", "lvl.old=1, 2, 3, 4\n");
    // Read and search stay allowed, so the file inside can still be compared below, but no new
    // entry can be made beside it.
    ASSERT_EQ(chmod(blocked.c_str(), 0500), 0);
    const bool rootWrites = access(blocked.c_str(), W_OK) == 0; // root ignores the mode
    if (rootWrites) {
        // Root writes anywhere; a path through a file fails for everyone.
        EXPECT_NE(SaveLevelRecords((path_ + "/best.txt").c_str()), 0);
    } else {
        EXPECT_NE(SaveLevelRecords((blocked + "/best.txt").c_str()), 0);
        EXPECT_EQ(vtxtest::ReadFile(blocked + "/best.txt"), "lvl.old=1, 2, 3, 4\n");
    }
    EXPECT_EQ(vtxtest::ReadFile(path_), "lvl.old=1, 2, 3, 4\n");
    // The loaded record and the added one: a failed save drops nothing from memory.
    EXPECT_EQ(Count(), 2);
    EXPECT_NE(FindLevelRecord("new"), nullptr);
}

TEST_F(LevelRecords, NamesThatWouldNotReadBackAreNotWritten) {
    ASSERT_EQ(LoadLevelRecords(path_.c_str()), 0);
    // An equals sign would end the name early and a newline would cut the line in two, so neither
    // name would come back from a load as it was.
    FindOrAddLevelRecord("a=b");
    FindOrAddLevelRecord("two\nlines");
    FindOrAddLevelRecord(std::string(260, 'x').c_str());
    FindOrAddLevelRecord("fine")->money = 3;
    ASSERT_EQ(SaveLevelRecords(path_.c_str()), 0);
    EXPECT_EQ(vtxtest::ReadFile(path_),
              "lvl.fine=3, 0, 0, " + std::to_string(LevelRecordCheckValue(3)) + "\n");
    // The three refused records stay in the table; only their lines are left out, and the save
    // still reports success.
    EXPECT_EQ(Count(), 4);
}

TEST_F(LevelRecords, AnOverlongLineIsSkippedWhole) {
    // The first line is 315 characters long. Its remainder must not become a record, and reading
    // must resume at the next line.
    vtxtest::WriteFile(path_, "lvl." + std::string(300, 'y') + "=5, 5, 5, 5\nlvl.after=7\n");
    ASSERT_EQ(LoadLevelRecords(path_.c_str()), 0);
    EXPECT_EQ(Count(), 1);
    ASSERT_NE(FindLevelRecord("after"), nullptr);
    EXPECT_EQ(FindLevelRecord("after")->money, 7);
}

} // namespace
