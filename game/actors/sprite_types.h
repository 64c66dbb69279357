// The level's named sprite sheets, read from its sprite files; enemy part,
// shot, particle and weapon loaders find their sheets here by name.
#pragma once

template <class T> class CPZArray;
class CPZSprite;

extern CPZArray<CPZSprite>* g_SpriteTypes; // owns its sheets; null while none are loaded

// The first sheet named name (no regard to case); null when none.
CPZSprite* FindSpriteTypeByName(const char* name);
