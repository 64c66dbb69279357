#include "game/actors/enemy_type.h"

#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/tile_type.h"

CPZArray<CEnemyType>* g_EnemyTypes = nullptr;

CEnemyPartType::CEnemyPartType() = default;
CEnemyPartType::~CEnemyPartType() { delete explodeParts; }
int CEnemyPartType::SetSprite(const char*) { return PZ_FAIL; }

CEnemyType::CEnemyType()
{
    name[0] = '\0';
    for (CEmitorRef*& e : emitors)
        e = nullptr;
}

CEnemyType::~CEnemyType()
{
    for (CEmitorRef*& e : emitors) {
        delete e;
        e = nullptr;
    }
    if (parts) {
        parts->DeleteAll();
        delete parts;
    }
    delete remconTexts;
    delete destroyItems;
}

int DecodeEnemyCollision(int, int, int) { return 0; }
int LoadEnemyTypes(const char*) { return PZ_FAIL; }
int FindEnemyType(const char* name)
{
    return FindByName(g_EnemyTypes, name, [](const CEnemyType& t) { return t.name; });
}
