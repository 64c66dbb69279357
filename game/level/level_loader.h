// The level file loader: LoadLevel replaces the loaded level by the one a
// level file describes - its settings, the definition files it names, its
// map layers and particle fields - and leaves it linked and ready to start.
#pragma once

#include "game/level/level_settings.h"

// The level loader's name in the lines it writes.
constexpr const char kLevelLoaderName[] = "LoadLevel";

// Loads the level file at path. 0, or 0x80004005 after the cause was
// logged. A file that cannot be opened keeps the old level (its settings
// are reset); a failure after that leaves what was read for the next load
// or FreeLevel to free. Needs the menu data; heroes and editor may be absent.
int LoadLevel(const char* path);
// The file of the level LoadLevel loaded last, "" before the first.
const char* LoadedLevelPath();
// The records of the kind its table holds now: paths, triggers or defined
// behaviours; 0 for the other kinds. A file's records are what its load adds.
int LevelDefinitionRecords(LevelFileKind kind);
