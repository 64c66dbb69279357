// The score service's accounts and score tables in one SQLite database
// ("scores.db" in the data directory, WAL journal, every commit synced):
// each change is one small transaction, so a change costs the same however
// many accounts there are, and what was committed survives a kill of the
// process. Beside the accounts it keeps the names known at each address (the
// login guard's, with the wall-clock time of their last right login). All of the service's SQL
// lives in this module. Names, game ids and tables compare byte for byte. A store is used from one
// thread at a time.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class ScoreStore {
public:
    ScoreStore() = default;
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // Opens (or makes) the database in directory. The first open of a
    // directory that holds the text files of earlier builds ("accounts",
    // "scores") imports them in one transaction and renames them to
    // "accounts.imported" and "scores.imported"; they are not read again.
    // False with the reason in why.
    bool Open(const std::string& directory, std::string* why);
    void Close();

    struct Account {
        bool ok = false;     // the look-up ran
        bool exists = false; // the name has an account
        std::string hash;
    };
    Account FindAccount(const std::string& name);

    enum class Created { kCreated, kExists, kFailed };
    Created CreateAccount(const std::string& name, const std::string& hash);

    struct Stored {
        bool ok = false;  // the look-up ran
        bool has = false; // the name has a score in the table
        double score = 0.0;
        uint32_t rank = 0; // 1 + the scores above it; 0 without a score
    };
    Stored Score(const std::string& game, const std::string& table, const std::string& name);
    Stored Rank(const std::string& game, const std::string& table, const std::string& name);
    // Stores (replaces) the name's score in one transaction; true once committed.
    bool SetScore(const std::string& game, const std::string& table, const std::string& name,
                  double score);

    // A name known at an address, with its last right login (wall-clock ms).
    struct Known {
        std::string address, name;
        int64_t lastMs = 0;
    };
    // Deletes the known names whose last right login came before sinceMs
    // and reads the others into out, least recent first. False on failure.
    bool LoadKnown(int64_t sinceMs, std::vector<Known>* out);
    // In one transaction: stores kept (replacing their times)
    // and deletes dropped (address, name); true once committed.
    bool SaveKnown(const std::vector<Known>& kept,
                   const std::vector<std::pair<std::string, std::string>>& dropped);

    // The database file's path.
    const std::string& Path() const { return path_; }

private:
    bool Exec(const char* sql, std::string* why);
    sqlite3_stmt* Prepare(const char* sql);
    bool ImportTextFiles(const std::string& directory, std::string* why);
    void Fail(const char* what);

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* findAccount_ = nullptr;
    sqlite3_stmt* createAccount_ = nullptr;
    sqlite3_stmt* score_ = nullptr;
    sqlite3_stmt* rankAbove_ = nullptr;
    sqlite3_stmt* setScore_ = nullptr;
    sqlite3_stmt* keepKnown_ = nullptr;
    sqlite3_stmt* dropKnown_ = nullptr;
};
