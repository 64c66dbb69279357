// A hero without pictures for the flight, damage and drawing tests: an 80 x 40
// ship sheet, a default model, 21 device items of five levels, a screen
// object with a fixed frame time and an input object whose states the test
// sets; plus an in-memory tile layer for the collision cases.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/particle.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "tests/support/tile_fixtures.h"
#include "tools/level_editor.h"

namespace herotest {

// Builds a small world in which a hero can be updated without loading files: the rig fills the
// global screen, input and collision objects, then hangs a sheet, a model and devices on a new
// hero. Tests change its state with Hold and Press and step it with Frames. TileLayer and
// ActorTables set further globals for tests that need them and take them away again on
// destruction.
constexpr int kShipW = 80;
constexpr int kShipH = 40;

// An existing screen object is reused, so the new time holds for whoever reads g_Screen until the
// next call; width and height are reset as well.
inline void SetFrameTime(float dt) {
    if (!g_Screen)
        g_Screen = new CPZScreen();
    g_Screen->width = 800;
    g_Screen->height = 600;
    g_Screen->frameTime = dt;
}

class HeroRig {
public:
    explicit HeroRig(float dt = 0.01f) {
        SetFrameTime(dt);
        if (!g_Input)
            g_Input = new CPZInput();
        memset(g_Input->states, 0, sizeof g_Input->states);
        memset(g_Input->latches, 1, sizeof g_Input->latches);
        memset(g_Input->mouse_delta, 0, sizeof g_Input->mouse_delta);
        memset(g_Input->joy_delta_xy, 0, sizeof g_Input->joy_delta_xy);
        g_Input->joy_delta = 300;
        if (!g_CollisionQuery)
            g_CollisionQuery = new CPZTileCollision();
        g_HeroControl = 1;
        g_MouseSteerX = g_MouseSteerY = 0.0f;
        g_Heroes[0] = nullptr;

        hero = new CHero();
        if (!hero->items)
            hero->items = new CPZList<CShopItem>();
        // The sheet has sizes but no texture, so the hero can move and be hit, yet has no picture
        // until a test paints one.
        CPZSprite* sheet = new CPZSprite();
        sheet->frameW = kShipW;
        sheet->frameH = kShipH;
        sheet->frameCount = 5;
        // Edges are inclusive: 80 x 40 pixels run from 0 to 79 and from 0 to 39.
        sheet->collRects[0] = {0, 0, kShipW - 1, kShipH - 1};
        sheet->collCount = 1;
        sheet->hotX = kShipW / 2;
        sheet->hotY = kShipH / 2;
        hero->ship_sprite = sheet;
        hero->SetSprite(sheet, false);
        hero->model = &model;
        model.crect[0] = 0;
        model.crect[1] = 0;
        model.crect[2] = kShipW - 1;
        model.crect[3] = kShipH - 1;
        model.device_state = new CPZIList();
        for (int i = 0; i < kHeroDevices; ++i) {
            // Each type lives in its own allocation, so the pointer given to the device below
            // stays valid when the vector grows.
            types.emplace_back(new CShopItemType());
            types.back()->max_level = 5;
            model.device_state->Add(5);
            CShopItem* d = new CShopItem();
            d->type = types.back().get();
            // Not carried until Hold sets the count to 1.
            d->count = 0;
            d->level = 0;
            hero->devices[i] = d;
        }
        hero->state = 0;
        hero->frame = 2;
        hero->x = 200.0f;
        hero->y = 200.0f;
    }
    // The hero goes while its model and the item types still exist, since members are destroyed
    // after this body. The model is a member and not the hero's to free, so that link is cut
    // first. A g_Heroes slot that holds another hero is left alone.
    ~HeroRig() {
        hero->model = nullptr;
        if (g_Heroes[0] == hero)
            g_Heroes[0] = nullptr;
        delete hero;
        g_CollisionLayers = nullptr;
    }
    HeroRig(const HeroRig&) = delete;
    HeroRig& operator=(const HeroRig&) = delete;

    // Levels run from 0 to 4, as each device has five; nothing here checks the range.
    void Hold(int device, int level) {
        hero->devices[device]->count = 1;
        hero->devices[device]->level = level;
    }
    // Holds (or lets go of) the key of a control slot.
    static void Press(int slot, bool down = true) {
        // The low 16 bits of a control entry are the index into the input states; the rest is
        // masked off. This writes to g_Input, so a rig must have been built first.
        g_Input->states[g_Controls[slot] & 0xFFFF] = down ? kKeyHeld : kKeyUp;
    }
    // Steps only the hero: 10 frames at the default 0.01 pass 0.1 s, while tiles need
    // TileLayer::Frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            hero->Update();
    }

    CHeroModel model;
    std::vector<std::unique_ptr<CShopItemType>> types;
    CHero* hero = nullptr;
};

// One collision layer of 40 x 40 tiles in memory; type 1 is solid (class 1,
// never damaged), type 2 breakable (class 2).
class TileLayer {
public:
    static constexpr int kTile = 40;
    TileLayer() {
        map.reset(new CPZTileMap());
        map->sheet = new CPZSprite();
        map->sheet->frameW = kTile;
        map->sheet->frameH = kTile;
        map->sheet->frameCount = 4;
        map->types = new CPZArray<CPZTileType>();
        for (int id = 0; id < 3; ++id) {
            CPZTileType* t = new CPZTileType();
            t->id = id;
            t->solid = id;
            t->changeTo = -1;
            t->hp = 100000;
            t->hitPower = 300;
            t->crects[0] = {0, 0, kTile - 1, kTile - 1};
            t->crectCount = 1;
            map->types->SetAt(id, t);
        }
        // 30 x 15 tiles of 40 pixels make 1200 x 600, as high as the screen and wider than its
        // 800.
        map->width = 30;
        map->height = 15;
        map->collision = 1;
        layers.Add(map.get());
        g_CollisionLayers = &layers;
    }
    ~TileLayer() {
        // Another layer may have taken the global since; clearing only our own pointer keeps that
        // one in place.
        if (g_CollisionLayers == &layers)
            g_CollisionLayers = nullptr;
    }
    CPZTile* Place(int id, int c, int r) { return vtxtest::PlaceTile(*map, id, c, r, kTile); }
    void Frame() {
        map->UpdateVisibleRange();
        map->Update();
    }

    std::unique_ptr<CPZTileMap> map;
    CPZArray<CPZTileMap> layers;
};

// The level's explosion, emitter and particle tables (those given names),
// filled with named empty types; explosion i runs trigger 100 + i, so the trigger record shows
// which explosions were created.
class ActorTables {
public:
    // An empty list creates no table and leaves its global as it was. A list with names overwrites
    // the global, so that should be null beforehand. With two explosions the triggers are 100 and
    // 101.
    ActorTables(const std::vector<std::string>& explosions, const std::vector<std::string>& emitors,
                const std::vector<std::string>& particles)
        : ownsExplosions(!explosions.empty()), ownsEmitors(!emitors.empty()),
          ownsParticles(!particles.empty()) {
        if (ownsExplosions)
            g_ExplosionTypes = new CPZArray<CExplosionType>();
        for (size_t i = 0; i < explosions.size(); ++i) {
            CExplosionType* t = new CExplosionType();
            snprintf(t->name, sizeof t->name, "%s", explosions[i].c_str());
            t->trigger = 100 + static_cast<int>(i);
            g_ExplosionTypes->Add(t);
        }
        if (ownsEmitors)
            g_EmitorTypes = new CPZArray<CEmitorType>();
        for (const std::string& n : emitors) {
            CEmitorType* t = new CEmitorType();
            snprintf(t->name, sizeof t->name, "%s", n.c_str());
            g_EmitorTypes->Add(t);
        }
        if (ownsParticles)
            g_ParticleTypes = new CPZArray<CParticleType>();
        for (const std::string& n : particles) {
            CParticleType* t = new CParticleType();
            snprintf(t->name, sizeof t->name, "%s", n.c_str());
            g_ParticleTypes->Add(t);
        }
    }
    ~ActorTables() {
        if (ownsExplosions) {
            g_ExplosionTypes->DeleteAll();
            delete g_ExplosionTypes;
            g_ExplosionTypes = nullptr;
        }
        if (ownsEmitors) {
            g_EmitorTypes->DeleteAll();
            delete g_EmitorTypes;
            g_EmitorTypes = nullptr;
        }
        if (ownsParticles) {
            g_ParticleTypes->DeleteAll();
            delete g_ParticleTypes;
            g_ParticleTypes = nullptr;
        }
    }
    ActorTables(const ActorTables&) = delete;
    ActorTables& operator=(const ActorTables&) = delete;

private:
    // Remembered from construction, so the destructor frees only the tables this object made.
    bool ownsExplosions, ownsEmitors, ownsParticles;
};

} // namespace herotest
