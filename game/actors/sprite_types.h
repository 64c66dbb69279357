// The level's named sprite sheets, read from its sprite files; enemy part,
// shot, particle and weapon loaders find their sheets here by name.
#pragma once

template <class T> class CPZArray;
class CPZSprite;

constexpr int kSpriteCrectMax = 3;

extern CPZArray<CPZSprite>* g_SpriteTypes; // owns its sheets; null while none are loaded

// Appends the [sprite = NAME] sheets of a sprite file to g_SpriteTypes
// (created when absent). 0, or 0x80004005 after the cause was logged; the
// sheets read so far stay.
int LoadSpriteTypes(const char* path);
// The first sheet named name (no regard to case); null when none.
CPZSprite* FindSpriteTypeByName(const char* name);
// Deletes every sheet and the table.
void FreeSpriteTypes();
