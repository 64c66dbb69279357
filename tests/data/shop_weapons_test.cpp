// Every weapon the shop sells, fired in the first mission over the shipped
// content (the packed archive: item file, weapon file, shot types, sprites):
// each weapon type of the item file at each level the shop upgrades it to,
// mounted alone on each of the Hawk's slots that the hangar lets it into, the
// bomb or fire key held. Its shots must fly off the ship, each with a power to
// hit with. The level stands still and spawns nothing, so that no enemy or
// scrolling ground takes a shot before it has flown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/shot.h"
#include "game/actors/weapon.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_run.h"
#include "game/level/starters.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "tests/support/gl_window.h"
#include "tests/support/level_setup.h"

namespace {

constexpr float kDt = 0.04f;
constexpr int kBombKey = 104;       // bound to the first bomb control
constexpr float kFlown = 150.0f;    // a shot this far from its mount has left the ship
constexpr float kMaxSeconds = 8.0f; // the slowest first round: 3 s of reload

class ShopWeapons : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(level_.Load(window_, {"DATA\\LEVEL\\RIDGE\\lvl.txt", 11, true}));
        g_Controls[kControlBomb] = kBombKey;
        ASSERT_EQ(StartLevel(), 0) << window_.Log();
        // Held where it starts, with nothing to spawn.
        SetScrollSpeed(0.0f);
        g_StarterCursor = g_Starters ? g_Starters->count : 0;
        // The fly-in, unarmed.
        for (int i = 0; i < 200 && g_Heroes[0]->state != 0; ++i)
            ASSERT_NO_FATAL_FAILURE(Frame(false, false));
        ASSERT_EQ(g_Heroes[0]->state, 0) << "the ship did not fly in";
        // Mid-screen, so that a rear gun's shots have room to fly too.
        g_Heroes[0]->x = 350.0f;
    }
    void TearDown() override {
        g_Controls[kControlBomb] = 0;
        level_.Free(window_);
    }

    // One pass of the play phase with the fire or bomb key held.
    void Frame(bool fire, bool bomb) {
        g_Screen->BeginFrame();
        g_Input->states[vtxtest::kLevelFireKey] = fire ? kKeyHeld : kKeyUp;
        g_Input->states[kBombKey] = bomb ? kKeyHeld : kKeyUp;
        g_Screen->frameTime = kDt;
        ASSERT_EQ(UpdateGameFrame(), 0);
    }

    static void ClearShots() {
        for (CPZList<CShot>* list : g_ShotLists)
            if (list)
                list->Clear(true);
    }

    // The item alone on slot index of the current set, the weapons rebuilt.
    static void MountAlone(CHero* hero, CShopItem* item, int index) {
        CWeaponSet* set = hero->weapon_sets[hero->curr_ws];
        for (int i = 0; i < set->slots.count; ++i)
            set->slots.items[i] = nullptr;
        set->slots.SetAt(index, item);
        set->Count();
        hero->SelectWeaponSet(hero->curr_ws, true, false, false);
        hero->heat = 0.0f;
        hero->overheated = 0;
    }

    vtxtest::GlWindow window_{"Vortaxe shop weapons"};
    vtxtest::LevelStart level_;
};

// What one weapon did: the farthest any of its shots flew from the mount, and
// how many of its shots (counted once a frame) carried no power.
struct Flight {
    float farthest = 0.0f;
    int shots = 0;
    int powerless = 0;
};

TEST_F(ShopWeapons, EveryWeaponOnSaleFiresAtEveryLevelFromEverySlotItFits) {
    CHero* hero = g_Heroes[0];
    ASSERT_EQ(hero->model, g_HeroModels->GetAt(FindHeroModel("Hawk")));
    std::vector<std::string> flown;
    for (int t = 0; t < g_ShopItemTypes->count; ++t) {
        CShopItemType* type = g_ShopItemTypes->items[t];
        // The shop's weapon and ordnance tabs: front, rear, bomb and missile items.
        if (!type || type->type < ITEM_KIND_FRONT_REAR || type->type > ITEM_KIND_MISSILE)
            continue;
        for (int level = 0; level < type->max_level; ++level) {
            for (int s = 0; s < hero->model->slots.count; ++s) {
                const CHeroModelSlot* slot = hero->model->slots.items[s];
                CShopItem* item = new CShopItem();
                ASSERT_EQ(item->SetType(type), 0);
                item->level = level;
                item->state = ITEM_STATE_CARGO;
                if (CMenu::CanInstallInSlot(item, slot->kind) != 1) {
                    delete item;
                    continue;
                }
                const std::string name = std::string(type->name->text) + " level " +
                                         std::to_string(level) + " slot " + std::to_string(s);
                SCOPED_TRACE(name);
                hero->items->Add(item, true);
                MountAlone(hero, item, s);
                ASSERT_EQ(hero->weapons->count, 1);
                const CWeapon* weapon = hero->weapons->items[0];
                ClearShots();
                const int firedBefore = g_LevelStats[kStatShotsFired];
                const bool bomb = slot->kind == SLOT_BOMBS;
                Flight f;
                for (float clock = 0.0f; clock < kMaxSeconds && f.farthest < kFlown; clock += kDt) {
                    ASSERT_NO_FATAL_FAILURE(Frame(!bomb, bomb));
                    const float mx = hero->x + weapon->offset_x;
                    const float my = hero->y + weapon->offset_y;
                    for (CPZList<CShot>* list : g_ShotLists)
                        for (CShot* shot = list ? list->head : nullptr; shot; shot = shot->next) {
                            if (!shot->hits_enemies)
                                continue;
                            const float cx = shot->x + (shot->sheet ? shot->sheet->frameW : 0) *
                                                           shot->scaleX / 2.0f;
                            const float cy = shot->y + (shot->sheet ? shot->sheet->frameH : 0) *
                                                           shot->scaleY / 2.0f;
                            f.farthest = std::max(f.farthest, std::hypot(cx - mx, cy - my));
                            ++f.shots;
                            if (shot->power <= 0)
                                ++f.powerless;
                        }
                }
                EXPECT_GE(f.farthest, kFlown)
                    << "no shot left the ship (" << g_LevelStats[kStatShotsFired] - firedBefore
                    << " counted as fired)";
                EXPECT_EQ(f.powerless, 0) << "of " << f.shots;
                flown.push_back(name);
                hero->RemoveItemFromWeaponSets(item);
                CShopItem* unlink = item;
                hero->items->Remove(unlink, true);
            }
        }
    }
    // The five weapons and the lent laser, on the slots of their kinds.
    EXPECT_EQ(flown.size(), 5u * 4 + 5u * 3 + 3 + 5 + 5 + 5) << ::testing::PrintToString(flown);
}

} // namespace
