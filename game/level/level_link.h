// Completing and freeing a level: LinkLevelDefinitions resolves what the
// level's definition files name of each other once all are read, builds the
// menu items and fresh live lists; FreeLevel deletes everything of the level;
// the level-list look-ups of the game definition.
#pragma once

class CPZIniFile;

// Checks the behaviours, completes the weapon levels, resolves the forward
// names, rebuilds the menu items, empties (or creates) the live lists and
// computes a missing mission length. reader names the file in messages. 0,
// or 0x80004005 after the cause was logged (what was done so far stays).
int LinkLevelDefinitions(CPZIniFile* reader);
// The name resolution alone (behaviours checked, weapon levels completed,
// trigger behaviours, shot sprites, explosion, trigger and emitter names),
// as the debug reload runs it again. 0 or 0x80004005.
int LinkLevelNames(CPZIniFile* reader);
// Deletes every live enemy, particle and shot (the lists stay).
void ClearObjectLists();
// Deletes the live objects, then every table, layer and list of the level;
// each global it frees becomes null or 0. Safe to call twice, with nothing
// loaded, after a failed load and after SoundShutdown.
void FreeLevel();
// Position of the first entry equal to name (no regard to case) in the
// level list / bonus level list; -1 when none or the list is absent.
int FindLevelIndex(const char* name);
int FindBonusLevelIndex(const char* name);
