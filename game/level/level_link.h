// Completing and freeing a level: FreeLevel deletes everything of the
// level; the level-list look-ups of the game definition.
#pragma once

// Deletes the live objects, then every table, layer and list of the level;
// each global it frees becomes null or 0. Safe to call twice, with nothing
// loaded, after a failed load and after SoundShutdown.
void FreeLevel();
// Position of the first entry equal to name (no regard to case) in the
// level list; -1 when none or the list is absent.
int FindLevelIndex(const char* name);
