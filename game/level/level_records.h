// The player's best results per level, kept in "best.txt" in the saves
// directory.
#pragma once

// Reads the records file. 0, or 0x80004005 (the game goes on without records).
int LoadLevelRecords(const char* path);
// Deletes every record and the table.
void FreeLevelRecords();
