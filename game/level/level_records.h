// The player's best results per level, kept in "best.txt" in the saves
// directory: per level name the money, air kills and ground kills of the run
// with the most money. The records belong to the installation, not to a save.
#pragma once

template <class T> class CPZArray;
class CPZString;

class CLevelRecord {
public:
    CLevelRecord() = default;
    ~CLevelRecord();
    CLevelRecord(const CLevelRecord&) = delete;
    CLevelRecord& operator=(const CLevelRecord&) = delete;

    CPZString* name = nullptr; // the level's id; owned
    int money = 0;
    int airKills = 0;
    int groundKills = 0;
};

// The records in file order, then in order of creation; null while the game
// has no records table (the file existed but could not be read).
extern CPZArray<CLevelRecord>* g_LevelRecords;

// Replaces the table by the records of the file. A missing file gives an
// empty table (the first run's records are kept) and 0; a file that exists
// but cannot be opened leaves the table as it was and gives 0x80004005. A
// line that cannot be read is reported and skipped.
int LoadLevelRecords(const char* path);
// The first record of that name without regard to case, or null.
CLevelRecord* FindLevelRecord(const char* name);
// The record of that name, appended with zero values when missing; null
// without a table or a name.
CLevelRecord* FindOrAddLevelRecord(const char* name);
// Writes every named record as "lvl.NAME=money, air, ground, check" through
// the atomic writer. A name holding "=" or a line break, or too long for a
// line, is left out (logged). 0, or 0x80004005 after the path and the
// system's reason were logged; the old file then stays.
int SaveLevelRecords(const char* path);
// The check value written after the money: changes whenever the money does.
int LevelRecordCheckValue(int money);
// Deletes every record and the table.
void FreeLevelRecords();
