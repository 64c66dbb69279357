/*
 * Turns the tables read from a level's files into a playable level, and later takes that level
 * apart. Definitions may name explosions, triggers and emitters that are read after them, so such
 * names are kept as text and turned into table indices here; a name that is not found is reported
 * and stops the link. The menu items and the empty live lists follow only once the names are
 * resolved. Freeing starts with the live objects and goes on to the tables they point into.
 */
#include "game/level/level_link.h"

#include <strings.h>

#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/sprite.h"
#include "engine/tile_map.h"
#include "game/actors/behavior.h"
#include "game/actors/emitter.h"
#include "game/actors/enemy.h"
#include "game/actors/explosion.h"
#include "game/actors/particle.h"
#include "game/actors/particle_field.h"
#include "game/actors/path.h"
#include "game/actors/score_number.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/actors/weapon.h"
#include "game/level/game_defs.h"
#include "game/level/level_hooks.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_settings.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"

namespace {

// The pointer comes by reference so that the global itself becomes null, which makes a second call
// do nothing.
template <class T> void DeleteList(CPZList<T>*& list) {
    if (!list)
        return;
    list->Clear(true);
    delete list;
    list = nullptr;
}

// An existing list is emptied with its objects, a missing one created.
template <class T> void RenewList(CPZList<T>*& list) {
    // The list object is kept, so pointers to the list itself stay valid; only its entries are
    // deleted.
    if (list)
        list->Clear(true);
    else
        list = new CPZList<T>();
}

template <class T> int CountOf(const CPZArray<T>* table) {
    return table ? table->count : 0;
}

int LinkBehaviors(CPZIniFile* ini) {
    if (!g_Behaviors) {
        ini->FileError("No behavior loaded");
        return PZ_FAIL;
    }
    for (int i = 0; i < g_Behaviors->count; ++i) {
        CBehavior* b = g_Behaviors->items[i];
        // An entry can be in the table by name alone. One that is still not defined at this point
        // was only referred to, and the link stops at the first such entry.
        if (b && !b->defined) {
            ini->FileError("Try to use undefined [behavior = %s]. May be wrong ID in command "
                           "'behavior = ID' ?",
                           b->name);
            return PZ_FAIL;
        }
    }
    return 0;
}

int LinkExplosionNames(CPZIniFile* ini) {
    for (int i = 0; i < CountOf(g_ParticleTypes); ++i) {
        CParticleType* p = g_ParticleTypes->items[i];
        if (!p || !p->explosionName)
            continue;
        p->explosion = FindExplosionType(p->explosionName->text);
        if (p->explosion < 0) {
            ini->FileError("Unable to set 'explosion = %s' for [partcile = %s]",
                           p->explosionName->text, p->name);
            return PZ_FAIL;
        }
        // The name is deleted once it is resolved, so a repeated link skips this type and keeps
        // the index found here. After a failure the unresolved names are still there for the next
        // attempt.
        delete p->explosionName;
        p->explosionName = nullptr;
    }
    if (!g_ExplosionTypes)
        return 0;
    for (int i = 0; i < g_ExplosionTypes->count; ++i) {
        CExplosionType* e = g_ExplosionTypes->items[i];
        if (!e || !e->triggerName)
            continue;
        e->trigger = FindTriggerByName(e->triggerName->text);
        if (e->trigger < 0) {
            ini->FileError("Unable to set trigger = %s for [explosion = %s]", e->triggerName->text,
                           e->name);
            return PZ_FAIL;
        }
        delete e->triggerName;
        e->triggerName = nullptr;
    }
    for (int i = 0; i < CountOf(g_ShotTypes); ++i) {
        CShotType* s = g_ShotTypes->items[i];
        if (!s)
            continue;
        // Shot types keep their names, unlike the two tables above, so their indices are looked up
        // afresh by each link. An empty name is valid and gives -1, no explosion; a name that is
        // given but not found is an error. The emitter below follows the same rule, with a null
        // name for none.
        s->explosion = s->explosion_name[0] ? FindExplosionType(s->explosion_name) : -1;
        if (s->explosion_name[0] && s->explosion < 0) {
            ini->FileError("Unable to set 'explosion = %s' for [shot = %s]", s->explosion_name,
                           s->name);
            return PZ_FAIL;
        }
        s->emitorType = s->emitor_name ? FindEmitorType(s->emitor_name->text) : -1;
        if (s->emitor_name && s->emitorType < 0) {
            ini->FileError("Unable to set 'emitor = %s' for [shot = %s]", s->emitor_name->text,
                           s->name);
            return PZ_FAIL;
        }
    }
    return 0;
}

int LinkMenuItems(CPZIniFile* ini) {
    // Pairs each fixed item name with the address of the pointer it fills, so one loop can replace
    // all of them. The shop item types must be loaded before this, as the items are made from
    // them.
    const struct {
        const char* name;
        CShopItem** member;
    } items[] = {
        {"MENU_SAVE", &g_LevelMenuData.menuItemSave},
        {"MENU_LOAD", &g_LevelMenuData.menuItemLoad},
        {"MENU_NEW_GAME", &g_LevelMenuData.menuItemNewGame},
    };
    for (const auto& item : items) {
        const int index = FindShopItemTypeIndex(item.name);
        if (index < 0) {
            ini->FileError("Unable to find [item = %s] for menu", item.name);
            return PZ_FAIL;
        }
        // An item from an earlier link is replaced here; on the first link the pointer is null and
        // the delete does nothing.
        delete *item.member;
        *item.member = new CShopItem();
        if ((*item.member)->SetType(g_ShopItemTypes->items[index]) < 0) {
            // Without the reset to null, the next link would delete the same item a second time.
            delete *item.member;
            *item.member = nullptr;
            ini->Error("Unable to init [item = %s] in menu", item.name);
            return PZ_FAIL;
        }
    }
    return 0;
}

// Afterwards the lists named here exist and are empty, whether this is the first level or follows
// another.
void RenewLiveLists() {
    for (CPZList<CEnemy>*& list : g_EnemyLists)
        RenewList(list);
    RenewList(g_ScoreNumbers);
    RenewList(g_ShotLists[1]);
    RenewList(g_ShotLists[0]);
    for (CPZList<CParticle>*& layer : g_ParticleLayers)
        RenewList(layer);
}

// The result is a position counted from 0, and the first match wins: in a list of A, B, b the name
// "b" gives 1. Entries without text never match but are still counted.
int FindInList(const CPZList<CPZString>* list, const char* name) {
    if (!list || !name)
        return -1;
    int index = 0;
    for (const CPZString* s = list->head; s; s = s->next, ++index)
        if (s->text && strcasecmp(s->text, name) == 0)
            return index;
    return -1;
}

} // namespace

int LinkLevelNames(CPZIniFile* reader) {
    // Stands in for a missing reader, so the steps below can report errors without testing for
    // null.
    CPZIniFile noFile;
    CPZIniFile* ini = reader ? reader : &noFile;
    if (LinkBehaviors(ini) < 0)
        return PZ_FAIL;
    for (int i = 0; i < CountOf(g_WeaponDefs); ++i)
        if (CWeaponDef* def = g_WeaponDefs->items[i])
            def->CompleteLevels();
    if (ResolveTriggerBehaviors() < 0)
        return PZ_FAIL;
    // Runs before the explosion names are touched, so a shot type without a sprite stops the link
    // with those names still unresolved.
    for (int i = 0; i < CountOf(g_ShotTypes); ++i) {
        CShotType* s = g_ShotTypes->items[i];
        if (s && !s->sprite) {
            ini->FileError("Undefined sprite for [Shot = %s]", s->name);
            return PZ_FAIL;
        }
    }
    return LinkExplosionNames(ini) < 0 ? PZ_FAIL : 0;
}

int LinkLevelDefinitions(CPZIniFile* reader) {
    CPZIniFile noFile;
    CPZIniFile* ini = reader ? reader : &noFile;
    if (LinkLevelNames(ini) < 0)
        return PZ_FAIL;
    if (LinkMenuItems(ini) < 0)
        return PZ_FAIL;
    // Reached only when the names and menu items are complete; a link that fails earlier leaves
    // the live lists untouched.
    RenewLiveLists();
    // A length given by the level file wins. Otherwise it is the distance until the main layer's
    // right edge meets the screen's: 100 tiles of 32 pixels on a screen 800 wide give 3200 - 800 =
    // 2400. Without a screen nothing is subtracted.
    if (g_MissionLength <= 0 && g_MainLayer)
        g_MissionLength =
            g_MainLayer->TileWidth() * g_MainLayer->width - (g_Screen ? g_Screen->width : 0);
    return 0;
}

// Score numbers and level texts are left alone, as are the types the deleted objects pointed into.
void ClearObjectLists() {
    for (CPZList<CEnemy>* list : g_EnemyLists)
        if (list)
            list->Clear(true);
    for (CPZList<CParticle>* layer : g_ParticleLayers)
        if (layer)
            layer->Clear(true);
    for (CPZList<CShot>* list : g_ShotLists)
        if (list)
            list->Clear(true);
}

void FreeLevel() {
    // The editor lets go of its tiles, blocks and preview enemy first.
    g_LevelEditorHooks.detachLevel();
    // Live objects first: none may outlive a type, sheet or emitter it points into.
    for (CPZList<CEnemy>*& list : g_EnemyLists)
        DeleteList(list);
    DeleteList(g_ScoreNumbers);
    DeleteList(g_ShotLists[1]);
    DeleteList(g_ShotLists[0]);
    DeleteList(g_LevelTexts);
    for (CPZList<CParticle>*& layer : g_ParticleLayers)
        DeleteList(layer);

    FreeMapLayers();
    DeleteTable(g_Paths);
    FreeTriggers();
    FreeStarters();
    FreeParticleFields();
    FreeSpriteTypes();
    DeleteTable(g_EmitorTypes);
    DeleteTable(g_ExplosionTypes);
    DeleteTable(g_ParticleTypes);
    DeleteTable(g_ShotTypes);
    FreeAllWeaponDefs();
    ResetLevelSettings(kLevelSettingsOwned);
    FreeCollisionLayers();
    FreeEnemyData();
    SoundFreeLevelSounds();
    if (g_MusicStream)
        SoundStreamFree(g_MusicStream);
    // The loader takes a handle other than 0 as a music key already read, so it has to be cleared
    // for the next level.
    g_MusicStream = 0;
}

int FindLevelIndex(const char* name) {
    return FindInList(g_LevelList, name);
}

int FindBonusLevelIndex(const char* name) {
    return FindInList(g_BonusLevelList, name);
}
