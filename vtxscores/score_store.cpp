/*
 * Keeps accounts, scores and known names in one SQLite file, through statements compiled once when
 * the store opens. Open must succeed first: it makes the tables, takes over older tab-separated
 * text files once, then prepares the statements that the other methods bind, step and reset.
 * Close, or a failed Open, leaves those statements null, and the methods then report failure
 * instead of touching the database. Reads tell "no such row" apart from "could not read", and
 * writes of several steps run in one transaction that is rolled back on error.
 */
#include "vtxscores/score_store.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <sqlite3.h>

#include <vector>

#include "platform/tfp_utils.h"
#include "vtxscores/score_text.h"

namespace {

// Run at each opening, so every statement has to be harmless on a store that already has its
// tables. The primary keys carry rules that the upserts rely on: one hash per name, one score per
// game, table and name, and one time per address and name. scores_by_value lets Rank count higher
// scores without reading the whole table, and known_by_last serves LoadKnown's removal of old rows
// and its ordering.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS accounts("
    " name TEXT PRIMARY KEY NOT NULL, hash TEXT NOT NULL) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS scores("
    " game TEXT NOT NULL, tbl TEXT NOT NULL, name TEXT NOT NULL, score REAL NOT NULL,"
    " PRIMARY KEY(game, tbl, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS scores_by_value ON scores(game, tbl, score);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"
    " WITHOUT ROWID;"
    // Added to stores made without it when they are opened.
    "CREATE TABLE IF NOT EXISTS known("
    " address TEXT NOT NULL, name TEXT NOT NULL, last INTEGER NOT NULL,"
    " PRIMARY KEY(address, name)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS known_by_last ON known(last);";

// A missing file is not a failure: the result is true with exists false and out empty. False means
// the file could not be opened for another reason or broke off while being read.
bool ReadWhole(const std::string& path, std::string& out, bool& exists) {
    out.clear();
    FILE* f = tfp_fopen_regular(path.c_str(), "rb");
    exists = f != nullptr;
    if (!f)
        return errno == ENOENT;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    // fread returns 0 both at the end of the file and on an error, so only ferror can tell a whole
    // file from a partial one.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// A final newline adds no empty line, but an empty line in the middle is kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// There is one more field than there are tabs, and empty fields are kept: "a\t" gives "a" and "",
// and an empty line gives one empty field. The importer's checks of the field count depend on
// this.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == '\t')
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

// SQLite takes its own copy of the text (SQLITE_TRANSIENT), so the string may go away before the
// step. Parameters count from 1, while the columns read by Column count from 0.
void Bind(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its length, since fetching may convert the value and change its byte
// count. NULL becomes an empty string.
std::string Column(sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(s, i)))
             : std::string();
}

// Resets a statement when the scope ends, whatever the path.
struct Reset {
    // Must not be null and is not owned. A look-up that stops at its first row would otherwise
    // keep its read transaction open until the statement's next use.
    sqlite3_stmt* s;
    ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

} // namespace

ScoreStore::~ScoreStore() {
    Close();
}

void ScoreStore::Close() {
    // Statements go before the connection, because sqlite3_close refuses while any are left.
    // Finalizing null does nothing, so Close may be called repeatedly or after a half-finished
    // Open.
    for (sqlite3_stmt** s : {&findAccount_, &createAccount_, &score_, &rankAbove_, &setScore_,
                             &keepKnown_, &dropKnown_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

// Prints the error of the latest SQLite call on this connection, so it has to be called before a
// ROLLBACK or other call replaces it.
void ScoreStore::Fail(const char* what) {
    fprintf(stderr, "vtxscores: %s: %s\n", what, db_ ? sqlite3_errmsg(db_) : "no database");
}

bool ScoreStore::Exec(const char* sql, std::string* why) {
    char* err = nullptr;
    // Runs every statement in sql in turn and stops at the first that fails. The message is
    // SQLite's memory, so it is copied before it is freed.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK)
        return true;
    if (why)
        *why = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    return false;
}

sqlite3_stmt* ScoreStore::Prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        return nullptr;
    return s;
}

bool ScoreStore::Open(const std::string& directory, std::string* why) {
    Close();
    // Makes only the last level of the path, open to its owner alone. A directory that already
    // exists keeps its permissions.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        if (why)
            *why = "cannot make " + directory + ": " + strerror(errno);
        return false;
    }
    path_ = directory + "/scores.db";
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's lock on the connection, so one store must not be
    // used by two threads at once. A failed open can still give a handle, which holds the message
    // and has to be closed.
    if (sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        if (why)
            *why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        Close();
        return false;
    }
    // Waits up to 5 seconds for a lock held by another connection to the same file before giving
    // up.
    sqlite3_busy_timeout(db_, 5000);
    std::string reason;
    // A commit reaches the disk before the client hears of it.
    bool ok = Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", &reason) &&
              Exec(kSchema, &reason) && ImportTextFiles(directory, &reason);
    // Preparing comes after the schema, since SQLite can compile a statement only when its tables
    // exist.
    if (ok) {
        findAccount_ = Prepare("SELECT hash FROM accounts WHERE name = ?1");
        createAccount_ = Prepare("INSERT INTO accounts(name, hash) VALUES(?1, ?2)"
                                 " ON CONFLICT(name) DO NOTHING");
        score_ = Prepare("SELECT score FROM scores WHERE game = ?1 AND tbl = ?2 AND name = ?3");
        rankAbove_ =
            Prepare("SELECT count(*) FROM scores WHERE game = ?1 AND tbl = ?2 AND score > ?3");
        setScore_ = Prepare("INSERT INTO scores(game, tbl, name, score) VALUES(?1, ?2, ?3, ?4)"
                            " ON CONFLICT(game, tbl, name) DO UPDATE SET score = excluded.score");
        keepKnown_ = Prepare("INSERT INTO known(address, name, last) VALUES(?1, ?2, ?3)"
                             " ON CONFLICT(address, name) DO UPDATE SET last = excluded.last");
        dropKnown_ = Prepare("DELETE FROM known WHERE address = ?1 AND name = ?2");
        ok = findAccount_ && createAccount_ && score_ && rankAbove_ && setScore_ && keepKnown_ &&
             dropKnown_;
        if (!ok)
            reason = sqlite3_errmsg(db_);
    }
    if (!ok) {
        if (why)
            *why = path_ + ": " + reason;
        Close();
    }
    return ok;
}

bool ScoreStore::ImportTextFiles(const std::string& directory, std::string* why) {
    sqlite3_stmt* done = Prepare("SELECT 1 FROM meta WHERE key = 'text_import'");
    if (!done)
        return false;
    // The marker row decides, not the presence of the files, so a file that could not be renamed
    // after its import is not read again over newer data.
    bool imported = sqlite3_step(done) == SQLITE_ROW;
    sqlite3_finalize(done);
    if (imported)
        return true;
    std::string accounts, scores;
    bool hasAccounts = false, hasScores = false;
    if (!ReadWhole(directory + "/accounts", accounts, hasAccounts) ||
        !ReadWhole(directory + "/scores", scores, hasScores)) {
        *why = "cannot read the old account or score file";
        return false;
    }
    if (!Exec("BEGIN IMMEDIATE", why))
        return false;
    sqlite3_stmt* a = Prepare("INSERT OR REPLACE INTO accounts(name, hash) VALUES(?1, ?2)");
    sqlite3_stmt* s = Prepare("INSERT OR REPLACE INTO scores(game, tbl, name, score)"
                              " VALUES(?1, ?2, ?3, ?4)");
    bool ok = a && s;
    size_t accountCount = 0, scoreCount = 0;
    for (const auto& line : Lines(accounts)) {
        auto f = SplitTabs(line);
        // Malformed lines are skipped without failing the import. After a failed prepare or step,
        // ok is false and the remaining lines are passed over, so a null statement is never bound.
        // When a name appears twice, the later line wins.
        if (!ok || f.size() != 2 || !PlainText(f[0]) || f[1].empty())
            continue;
        Bind(a, 1, f[0]);
        Bind(a, 2, f[1]);
        ok = sqlite3_step(a) == SQLITE_DONE;
        sqlite3_reset(a);
        ++accountCount;
    }
    for (const auto& line : Lines(scores)) {
        auto f = SplitTabs(line);
        double v;
        if (!ok || f.size() != 4 || !PlainText(f[0]) || !PlainText(f[1]) || !PlainText(f[2]) ||
            !ParseScore(f[3], v))
            continue;
        for (int i = 0; i < 3; ++i)
            Bind(s, i + 1, f[i]);
        sqlite3_bind_double(s, 4, v);
        ok = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
        ++scoreCount;
    }
    sqlite3_finalize(a);
    sqlite3_finalize(s);
    // The marker commits together with the rows, so a crash leaves either both or neither. It is
    // written even when there were no files, so text files put there later are not imported.
    ok = ok && Exec("INSERT INTO meta(key, value) VALUES('text_import', 'done')", why);
    if (!ok || !Exec("COMMIT", why)) {
        if (why->empty())
            *why = sqlite3_errmsg(db_);
        Exec("ROLLBACK", nullptr);
        return false;
    }
    // The import lands in the database file itself.
    Exec("PRAGMA wal_checkpoint(TRUNCATE)", nullptr);
    // Renaming waits for the commit: before it, the text files are the only lasting copy. A failed
    // rename is reported but does not fail the opening.
    for (const char* name : {"accounts", "scores"}) {
        std::string from = directory + "/" + name;
        if ((name[0] == 'a' ? hasAccounts : hasScores) &&
            rename(from.c_str(), (from + ".imported").c_str()) != 0)
            fprintf(stderr, "vtxscores: cannot rename %s: %s\n", from.c_str(), strerror(errno));
    }
    if (hasAccounts || hasScores)
        printf("imported %zu accounts and %zu scores\n", accountCount, scoreCount);
    return true;
}

ScoreStore::Account ScoreStore::FindAccount(const std::string& name) {
    Account out;
    if (!findAccount_)
        return out;
    Reset r{findAccount_};
    Bind(findAccount_, 1, name);
    int rc = sqlite3_step(findAccount_);
    if (rc == SQLITE_ROW) {
        out.exists = true;
        out.hash = Column(findAccount_, 0);
    } else if (rc != SQLITE_DONE) {
        Fail("cannot read the accounts");
        return out;
    }
    // Set for a missing name too: ok with exists false means there is no such account, while ok
    // unset means the read failed.
    out.ok = true;
    return out;
}

ScoreStore::Created ScoreStore::CreateAccount(const std::string& name, const std::string& hash) {
    if (!createAccount_)
        return Created::kFailed;
    Reset r{createAccount_};
    Bind(createAccount_, 1, name);
    Bind(createAccount_, 2, hash);
    if (sqlite3_step(createAccount_) != SQLITE_DONE) {
        Fail("cannot write the accounts");
        return Created::kFailed;
    }
    // On a name already taken the insert does nothing and still ends in SQLITE_DONE, so the count
    // of changed rows tells the cases apart. The existing hash stays, and of two attempts to
    // create one name only the first gets kCreated.
    return sqlite3_changes(db_) == 1 ? Created::kCreated : Created::kExists;
}

ScoreStore::Stored ScoreStore::Score(const std::string& game, const std::string& table,
                                     const std::string& name) {
    Stored out;
    if (!score_)
        return out;
    Reset r{score_};
    Bind(score_, 1, game);
    Bind(score_, 2, table);
    Bind(score_, 3, name);
    int rc = sqlite3_step(score_);
    if (rc == SQLITE_ROW) {
        out.has = true;
        out.score = sqlite3_column_double(score_, 0);
    } else if (rc != SQLITE_DONE) {
        Fail("cannot read the scores");
        return out;
    }
    out.ok = true;
    return out;
}

ScoreStore::Stored ScoreStore::Rank(const std::string& game, const std::string& table,
                                    const std::string& name) {
    // A name without a score comes back with ok set and has unset, and no rank is worked out.
    Stored out = Score(game, table, name);
    if (!out.ok || !out.has)
        return out;
    Reset r{rankAbove_};
    Bind(rankAbove_, 1, game);
    Bind(rankAbove_, 2, table);
    sqlite3_bind_double(rankAbove_, 3, out.score);
    if (sqlite3_step(rankAbove_) != SQLITE_ROW) {
        Fail("cannot rank the scores");
        out.ok = false;
        return out;
    }
    // Counts only strictly higher scores, so equal scores share a rank. With 90, 80, 80 and 70,
    // both 80s have one score above them and rank 2, and 70 has three above and ranks 4.
    out.rank = static_cast<uint32_t>(sqlite3_column_int64(rankAbove_, 0)) + 1;
    return out;
}

bool ScoreStore::SetScore(const std::string& game, const std::string& table,
                          const std::string& name, double score) {
    if (!setScore_)
        return false;
    // Takes the write lock at once, so a wait for another writer happens here and not halfway
    // through the transaction.
    if (!Exec("BEGIN IMMEDIATE", nullptr)) {
        Fail("cannot begin a score transaction");
        return false;
    }
    bool ok;
    {
        // The inner scope resets the statement before COMMIT or ROLLBACK runs.
        Reset r{setScore_};
        Bind(setScore_, 1, game);
        Bind(setScore_, 2, table);
        Bind(setScore_, 3, name);
        sqlite3_bind_double(setScore_, 4, score);
        ok = sqlite3_step(setScore_) == SQLITE_DONE;
    }
    if (!ok || !Exec("COMMIT", nullptr)) {
        Fail("cannot write the scores");
        Exec("ROLLBACK", nullptr);
        return false;
    }
    return true;
}

// Deletes the names last seen before sinceMs, then returns the rest, oldest first; a row exactly
// at sinceMs stays. On failure out is empty, never a partial list.
bool ScoreStore::LoadKnown(int64_t sinceMs, std::vector<Known>* out) {
    out->clear();
    if (!db_)
        return false;
    sqlite3_stmt* old = Prepare("DELETE FROM known WHERE last < ?1");
    bool ok = old != nullptr;
    if (ok) {
        sqlite3_bind_int64(old, 1, sinceMs);
        ok = sqlite3_step(old) == SQLITE_DONE;
        sqlite3_finalize(old);
    }
    sqlite3_stmt* read = ok ? Prepare("SELECT address, name, last FROM known"
                                      " ORDER BY last, address, name")
                            : nullptr;
    ok = read != nullptr;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(read)) == SQLITE_ROW)
        out->push_back(Known{Column(read, 0), Column(read, 1), sqlite3_column_int64(read, 2)});
    sqlite3_finalize(read);
    if (!ok || rc != SQLITE_DONE) {
        Fail("cannot read the known names");
        out->clear();
        return false;
    }
    return true;
}

// Writes the whole batch or none of it. Keeping an existing pair only replaces its time, and
// dropping an absent one is no error. Drops run last, so a pair in both lists ends up deleted.
bool ScoreStore::SaveKnown(const std::vector<Known>& kept,
                           const std::vector<std::pair<std::string, std::string>>& dropped) {
    if (!keepKnown_ || !dropKnown_)
        return false;
    if (!Exec("BEGIN IMMEDIATE", nullptr)) {
        Fail("cannot begin a transaction of the known names");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; ok && i < kept.size(); ++i) {
        Reset r{keepKnown_};
        Bind(keepKnown_, 1, kept[i].address);
        Bind(keepKnown_, 2, kept[i].name);
        sqlite3_bind_int64(keepKnown_, 3, kept[i].lastMs);
        ok = sqlite3_step(keepKnown_) == SQLITE_DONE;
    }
    for (size_t i = 0; ok && i < dropped.size(); ++i) {
        Reset r{dropKnown_};
        Bind(dropKnown_, 1, dropped[i].first);
        Bind(dropKnown_, 2, dropped[i].second);
        ok = sqlite3_step(dropKnown_) == SQLITE_DONE;
    }
    if (!ok || !Exec("COMMIT", nullptr)) {
        Fail("cannot write the known names");
        Exec("ROLLBACK", nullptr);
        return false;
    }
    return true;
}
