#include "game/actors/sprite_types.h"

#include "engine/pz_array.h"
#include "engine/sprite.h"

CPZArray<CPZSprite>* g_SpriteTypes = nullptr;

CPZSprite* FindSpriteTypeByName(const char* name) {
    int index = FindByName(g_SpriteTypes, name, [](const CPZSprite& s) { return s.name; });
    return index < 0 ? nullptr : g_SpriteTypes->items[index];
}
