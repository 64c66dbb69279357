/*
 * Exercises ScoreStore through real files in a fresh temporary directory: importing old text
 * files, byte-exact names, ranking, the write cost of one submission, opening a database with the
 * earlier schema, and remembered address and name pairs. Tests about persistence open a store in
 * an inner scope, let it go, then open a second one on the same directory, so what the second one
 * reads must have come from disk. Free helper functions build larger fixtures and return false or
 * -1 on failure, because googletest's ASSERT macros work only in functions returning void. The
 * calling test then asserts on that result.
 */
#include "vtxscores/score_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

// googletest builds a new fixture object for each test, so no test sees another's files. Stores
// are locals of the test bodies and are destroyed before TearDown removes the directory beneath
// them.
class ScoreStoreTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = vtxtest::MakeTempDir("score_store"); }
    void TearDown() override { vtxtest::RemoveTree(dir_); }
    std::string dir_;
};

// A path that cannot be read by stat counts as size 0, so a missing file and an empty one look
// alike. PagesOfOneSubmission relies on this when no write-ahead log exists.
off_t FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

TEST_F(ScoreStoreTest, TextFilesOfEarlierBuildsAreImportedOnce) {
    // Covers a line without a tab, a line with an empty name, and a last line without a newline.
    // Bad lines must be skipped without ending the import, since bob comes after them.
    ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/accounts", "alice\t$y$hash-a\n"
                                                       "broken line\n"
                                                       "\t$y$no-name\n"
                                                       "bob\t$y$hash-b"));
    // Bob's unparsable score comes before his valid one, so finding 99.5 later shows that the bad
    // line neither stopped the import nor blocked the row that follows.
    ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/scores", "Vortaxe\tScore\talice\t1234.000\n"
                                                     "Vortaxe\tScore\tbob\tnot-a-number\n"
                                                     "Vortaxe\tScore\tbob\t99.500\n"
                                                     "Other\tTime\talice\t-3.250\n"));
    std::string why;
    {
        ScoreStore store;
        ASSERT_TRUE(store.Open(dir_, &why)) << why;
        EXPECT_EQ(store.FindAccount("alice").hash, "$y$hash-a");
        EXPECT_EQ(store.FindAccount("bob").hash, "$y$hash-b");
        EXPECT_FALSE(store.FindAccount("broken line").exists);
        // Exact comparison of doubles is fine here: 1234.0, 99.5 and -3.25 all have exact binary
        // forms.
        EXPECT_EQ(store.Score("Vortaxe", "Score", "alice").score, 1234.0);
        EXPECT_EQ(store.Score("Vortaxe", "Score", "bob").score, 99.5);
        EXPECT_EQ(store.Score("Other", "Time", "alice").score, -3.25);
    }
    EXPECT_FALSE(vtxtest::FileExists(dir_ + "/accounts"));
    EXPECT_TRUE(vtxtest::FileExists(dir_ + "/accounts.imported"));
    EXPECT_TRUE(vtxtest::FileExists(dir_ + "/scores.imported"));
    // A text file that turns up later is not read again.
    ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/accounts", "carol\t$y$hash-c\n"));
    ScoreStore store;
    ASSERT_TRUE(store.Open(dir_, &why)) << why;
    EXPECT_FALSE(store.FindAccount("carol").exists);
    EXPECT_TRUE(store.FindAccount("alice").exists);
}

TEST_F(ScoreStoreTest, NamesCompareByteForByte) {
    ScoreStore store;
    std::string why;
    ASSERT_TRUE(store.Open(dir_, &why)) << why;
    EXPECT_EQ(store.CreateAccount("alice", "$y$1"), ScoreStore::Created::kCreated);
    EXPECT_EQ(store.CreateAccount("ALICE", "$y$2"), ScoreStore::Created::kCreated);
    // A second creation must report kExists and leave the stored hash alone; the lookup below
    // still expects "$y$1", not "$y$3".
    EXPECT_EQ(store.CreateAccount("alice", "$y$3"), ScoreStore::Created::kExists);
    EXPECT_EQ(store.FindAccount("alice").hash, "$y$1");
    EXPECT_EQ(store.FindAccount("ALICE").hash, "$y$2");
    EXPECT_FALSE(store.FindAccount("Alice").exists);
    ASSERT_TRUE(store.SetScore("Vortaxe", "Score", "alice", 10));
    EXPECT_FALSE(store.Score("Vortaxe", "Score", "ALICE").has);
    EXPECT_FALSE(store.Score("vortaxe", "Score", "alice").has);
    EXPECT_FALSE(store.Score("Vortaxe", "score", "alice").has);
}

TEST_F(ScoreStoreTest, RankIsOnePlusTheHigherScoresOfTheTable) {
    ScoreStore store;
    std::string why;
    ASSERT_TRUE(store.Open(dir_, &why)) << why;
    struct Row {
        const char *table, *name;
        double score;
    } rows[] = {{"Score", "a", 500},
                {"Score", "b", 900},
                {"Score", "c", 500},
                {"Score", "d", 100},
                {"Other", "e", 5000}};
    for (const Row& r : rows)
        ASSERT_TRUE(store.SetScore("Vortaxe", r.table, r.name, r.score));
    ASSERT_TRUE(store.SetScore("Vortaxe", "Score", "d", 950)); // replaced, not kept as a best
    struct Case {
        const char* name;
        // With d at 950, the Score table holds 950, 900, 500 and 500. Both a and c have two higher
        // scores, so they share rank 3. Rank 0 stands for no row in this table, which is the case
        // for e, whose 5000 is in Other.
        uint32_t rank;
    } cases[] = {{"d", 1}, {"b", 2}, {"a", 3}, {"c", 3}, {"e", 0}, {"nobody", 0}};
    for (const Case& c : cases) {
        ScoreStore::Stored s = store.Rank("Vortaxe", "Score", c.name);
        // A name without a score is a successful answer: ok stays true while has is false and rank
        // is 0.
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.rank, c.rank) << c.name;
        EXPECT_EQ(s.has, c.rank != 0) << c.name;
    }
    EXPECT_EQ(store.Rank("Vortaxe", "Other", "e").rank, 1u);
}

// What one submission writes: the pages of its one commit in the
// write-ahead log, after the import left the log empty.
int PagesOfOneSubmission(const std::string& dir, size_t players, bool newName) {
    std::string accounts, scores;
    for (size_t i = 0; i < players; ++i) {
        std::string name = "player" + std::to_string(i);
        accounts += name + "\t$y$j9T$salt$hash" + std::to_string(i) + "\n";
        // 7 and 100003 share no factor, so players below 100003 get distinct scores, spread out of
        // name order: player14286 gets 100002 and player14287 gets 6.
        scores += "Vortaxe\tScore\t" + name + "\t" + std::to_string(i * 7 % 100003) + ".000\n";
    }
    if (mkdir(dir.c_str(), 0700) != 0 || !vtxtest::WriteFile(dir + "/accounts", accounts) ||
        !vtxtest::WriteFile(dir + "/scores", scores))
        return -1;
    ScoreStore store;
    std::string why;
    if (!store.Open(dir, &why) || FileSize(store.Path() + "-wal") != 0)
        return -1;
    // The existing name is taken from the middle of the range, so its row is replaced and its
    // ranking entry moves. With 100 players, player50 goes from 350 to 4242.
    std::string name = newName ? "newcomer" : "player" + std::to_string(players / 2);
    if (!store.SetScore("Vortaxe", "Score", name, 4242.0) ||
        store.Score("Vortaxe", "Score", name).score != 4242.0)
        return -1;
    // Measured while the store is still open, because SQLite normally folds the log into the
    // database and deletes it when the last connection closes.
    off_t wal = FileSize(store.Path() + "-wal");
    // A SQLite log is a 32-byte header followed by frames, each a 24-byte header plus one page,
    // here 4096 bytes. A log of 16512 bytes gives 16480 / 4120 = 4 pages. An empty log gives -32 /
    // 4120, which truncates to 0 and fails the caller's check for more than 0.
    return static_cast<int>((wal - 32) / (4096 + 24));
}

TEST_F(ScoreStoreTest, ASubmissionWritesTheSamePagesWith100Or100000Accounts) {
    for (bool newName : {false, true}) {
        // to_string turns the bool into 0 or 1, giving each round its own directories; mkdir in
        // the helper fails on one that already exists.
        std::string small = dir_ + "/small" + std::to_string(newName);
        std::string large = dir_ + "/large" + std::to_string(newName);
        int fewPages = PagesOfOneSubmission(small, 100, newName);
        int manyPages = PagesOfOneSubmission(large, 100000, newName);
        ASSERT_GT(fewPages, 0);
        ASSERT_GT(manyPages, 0);
        // The leaves a change touches (the row, the old and new place in the
        // ranking index) and a deeper tree's inner pages; nothing grows with
        // the table, which a rewrite of the whole store would.
        EXPECT_LE(fewPages, 8) << "new name " << newName;
        EXPECT_LE(manyPages, 8) << "new name " << newName;
        // Guards the comparison itself: the large database must really exceed 500 pages, or the
        // page limit above would prove little.
        EXPECT_GT(FileSize(large + "/scores.db"), 500 * 4096);
    }
}

// A scores.db as the builds before the known names made it: its schema,
// word for word, and a few rows.
bool WriteStoreOfTheEarlierSchema(const std::string& dir) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/scores.db").c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must still be closed;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    const char* sql =
        "PRAGMA journal_mode=WAL;"
        "CREATE TABLE IF NOT EXISTS accounts("
        " name TEXT PRIMARY KEY NOT NULL, hash TEXT NOT NULL) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS scores("
        " game TEXT NOT NULL, tbl TEXT NOT NULL, name TEXT NOT NULL, score REAL NOT NULL,"
        " PRIMARY KEY(game, tbl, name)) WITHOUT ROWID;"
        "CREATE INDEX IF NOT EXISTS scores_by_value ON scores(game, tbl, score);"
        "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"
        " WITHOUT ROWID;"
        "INSERT INTO meta VALUES('text_import', 'done');"
        "INSERT INTO accounts VALUES('alice', '$y$hash-a'), ('bob', '$y$hash-b');"
        "INSERT INTO scores VALUES('Vortaxe', 'Score', 'alice', 1234.0),"
        " ('Vortaxe', 'Score', 'bob', 99.5);";
    bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    // The close comes first in the condition so that the handle is released even when the SQL
    // failed.
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// Flattens each entry to "address name time" in the given order, so comparing the result checks
// the sort order as well as the contents.
std::vector<std::string> Names(const std::vector<ScoreStore::Known>& known) {
    std::vector<std::string> out;
    for (const auto& k : known)
        out.push_back(k.address + " " + k.name + " " + std::to_string(k.lastMs));
    return out;
}

// A store of the earlier schema opens with its accounts and scores (and its
// text import not run again: a later "accounts" file stays unread), and
// keeps known names from then on.
TEST_F(ScoreStoreTest, AStoreOfTheEarlierSchemaKeepsItsAccountsAndScoresAndGainsKnownNames) {
    ASSERT_TRUE(WriteStoreOfTheEarlierSchema(dir_));
    ASSERT_TRUE(vtxtest::WriteFile(dir_ + "/accounts", "carol\t$y$hash-c\n"));
    std::string why;
    {
        // Both connections stay open on one database, so the reader's checks run while the store
        // also holds it.
        ScoreStore store, reader;
        ASSERT_TRUE(store.Open(dir_, &why)) << why;
        ASSERT_TRUE(reader.Open(dir_, &why)) << why; // the service's second connection
        EXPECT_EQ(store.FindAccount("alice").hash, "$y$hash-a");
        EXPECT_EQ(reader.FindAccount("bob").hash, "$y$hash-b");
        EXPECT_FALSE(store.FindAccount("carol").exists);
        // Alice's 1234 is above bob's 99.5, so bob ranks second.
        EXPECT_EQ(reader.Rank("Vortaxe", "Score", "bob").rank, 2u);
        std::vector<ScoreStore::Known> known;
        ASSERT_TRUE(store.LoadKnown(0, &known));
        EXPECT_TRUE(known.empty());
        ASSERT_TRUE(store.SaveKnown({{"10.0.0.1", "alice", 5000}}, {}));
    }
    ScoreStore store;
    ASSERT_TRUE(store.Open(dir_, &why)) << why;
    std::vector<ScoreStore::Known> known;
    ASSERT_TRUE(store.LoadKnown(0, &known));
    EXPECT_EQ(Names(known), std::vector<std::string>{"10.0.0.1 alice 5000"});
    EXPECT_EQ(store.Score("Vortaxe", "Score", "alice").score, 1234.0);
    // Still under its own name, not renamed to accounts.imported, which shows the import was
    // skipped on both openings.
    EXPECT_TRUE(vtxtest::FileExists(dir_ + "/accounts"));
}

// Known names survive a close, come back least recent first, take their
// latest time, and go when dropped or once older than asked for.
TEST_F(ScoreStoreTest, KnownNamesAreKeptDroppedAndForgottenByTheirTime) {
    std::string why;
    {
        ScoreStore store;
        ASSERT_TRUE(store.Open(dir_, &why)) << why;
        ASSERT_TRUE(store.SaveKnown({{"10.0.0.1", "ada", 300},
                                     {"10.0.0.1", "bob", 100},
                                     {"10.0.0.2", "ada", 200},
                                     {"10.0.0.3", "old", 50}},
                                    {}));
        ASSERT_TRUE(store.SaveKnown({{"10.0.0.1", "bob", 400}}, {{"10.0.0.2", "ada"}, {"x", "y"}}));
    }
    ScoreStore store;
    ASSERT_TRUE(store.Open(dir_, &why)) << why;
    std::vector<ScoreStore::Known> known;
    // The limit of 60 excludes "old", last seen at 50, while 300 and 400 stay.
    ASSERT_TRUE(store.LoadKnown(60, &known));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(Names(known), (std::vector<std::string>{"10.0.0.1 ada 300", "10.0.0.1 bob 400"}));
    ASSERT_TRUE(store.LoadKnown(0, &known));
    // The vector still held two entries before this call, so a size of 2 also shows that LoadKnown
    // replaces its contents instead of appending.
    EXPECT_EQ(known.size(), 2u); // "old" was deleted by the first look
}

} // namespace
