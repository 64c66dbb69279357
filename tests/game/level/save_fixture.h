// The world of the save-file tests: item types D0..D20 and four weapons, two
// ship models, a game definition of four levels and three bonus levels, a
// saves directory of its own and the checkpoint record; heroes with their
// device items, and the plain lines of a save file through the scrambler.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/text_utils.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/state/checkpoint.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/platform_init.h"
#include "tests/support/test_env.h"

namespace savetest {

using Lines = std::vector<std::string>;

// Builds the small game world in which save files are written, edited and read back, and compares
// the heroes that come out. SaveWorld::SetUp fills the game's globals and TearDown puts them back;
// in between, a test gets a hero from Fresh or Filled, has the game save it, and reads or alters
// the file through Plain and Put. Globals::Now and Globals::Scramble serve the values kept outside
// the hero, and ExpectSameHero judges the hero itself. The four constants are positions in
// g_ShopItemTypes and hold only while the 21 device types are added first.
constexpr int kGunA = 21, kGunB = 22, kDaisy = 23, kBig = 24;

// The plain lines of a save file, unscrambled one by one.
inline Lines PlainLines(const std::string& raw) {
    Lines out;
    std::string piece;
    for (char c : raw) {
        // Either the marker or a plain newline ends a line, and neither becomes part of it. Bytes
        // after the last terminator are dropped, so an unterminated tail yields no line.
        if (c == static_cast<char>(SCRAMBLE_MARKER) || c == '\n') {
            std::vector<char> plain(piece.size() + 1);
            ScrambleLine(piece.c_str(), plain.data(), true);
            out.emplace_back(plain.data());
            piece.clear();
        } else {
            piece += c;
        }
    }
    return out;
}

// The file bytes of plain lines as they are, scrambled line by line.
inline std::string ScrambledAsIs(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) {
        // The newline is scrambled together with its line. The output is as long as the input, and
        // the extra byte in the buffer is for the closing zero, which is not appended to the file
        // bytes.
        const std::string withEnd = l + "\n";
        std::vector<char> s(withEnd.size() + 1);
        ScrambleLine(withEnd.c_str(), s.data(), false);
        out.append(s.data(), withEnd.size());
    }
    return out;
}

// The file bytes of plain lines as the writer makes them: the "chsm" line,
// when there is one, holds the check values of the lines as they now are.
inline std::string Scrambled(Lines lines) {
    // The lines come in by value, so the caller's copy keeps its old check line. SaveCheckLine
    // runs while the old "chsm" line is still in the list, and only the first such line is
    // replaced. Without one the lines go out unchanged, which lets a test write a save that has no
    // check values.
    for (std::string& l : lines) {
        if (l.compare(0, 5, "chsm=") == 0) {
            l = SaveCheckLine(lines);
            break;
        }
    }
    return ScrambledAsIs(lines);
}

// The first line that begins with the prefix, or -1. The match is at the start of the line, so
// "level=" does not find a "bonus_level" line.
inline int Find(const Lines& lines, const std::string& prefix) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0)
            return static_cast<int>(i);
    return -1;
}

// Positions of the inventory items mounted in a set's slots, -1 empty; a
// missing set reads as a set with nothing mounted.
inline std::vector<int> Mounted(const CHero& h, int set) {
    std::vector<int> out;
    const CWeaponSet* ws = h.weapon_sets[set];
    for (int j = 0; ws && j < ws->slots.count; ++j) {
        // Items are matched by address, not by type, so two guns of one type stay distinct. A slot
        // whose item is not in the inventory list reads as -1, just like an empty one.
        int index = -1, k = 0;
        for (const CShopItem* it = h.items->head; it; it = it->next, ++k)
            if (ws->slots.items[j] && it == ws->slots.items[j])
                index = k;
        out.push_back(index);
    }
    // Empty slots at the end are cut, so sets that differ only in their number of trailing empty
    // slots compare equal: 0, -1, 2, -1 becomes 0, -1, 2. Gaps before a mounted item stay, as they
    // tell which slot it is in.
    while (!out.empty() && out.back() == -1)
        out.pop_back();
    return out;
}

// The game values a save holds besides the hero, to reset between save and load.
struct Globals {
    int cheater, difficulty, gameLoop, level, bonusIndex;
    int offers[kBonusOfferCount];
    std::vector<int> bonusLevels;

    static Globals Now() {
        // The values stand in the order the fields are declared. The two empty braces are for the
        // offers and the bonus levels, which are copied below.
        Globals g{g_Cheater, g_Difficulty, g_GameLoop, g_LevelIndex, g_BonusIndex, {}, {}};
        memcpy(g.offers, g_BonusOffers, sizeof g.offers);
        // No list at all and an empty list both give an empty vector, so a comparison does not
        // tell them apart.
        if (g_BonusLevels)
            g.bonusLevels.assign(g_BonusLevels->data, g_BonusLevels->data + g_BonusLevels->count);
        return g;
    }
    // Puts odd values into the globals, so that a value the load fails to set shows up; it has
    // nothing to do with the scrambling of lines. Call Now before it, since the old values are
    // lost here.
    static void Scramble() {
        g_Cheater = 9;
        g_Difficulty = 9;
        g_GameLoop = 9;
        g_LevelIndex = 99;
        g_BonusIndex = 5;
        for (int& o : g_BonusOffers)
            o = 77;
        // The global owns its list: the old one is freed before the new one takes its place, and
        // TearDown frees the last.
        delete g_BonusLevels;
        g_BonusLevels = new CPZIList();
        g_BonusLevels->Add(42);
    }
};

// Tests derive from this to get the world and its helpers. The state lives in the game's globals,
// so two such worlds cannot exist at once in one process.
class SaveWorld : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("profile_save");
        saves_ = dir_ + "/saves";
        mkdir(saves_.c_str(), 0700);
        snprintf(g_SavesDir, sizeof g_SavesDir, "%s", saves_.c_str());

        // The order of the AddType calls fixes the type numbers: the devices take 0 to 20, and the
        // four weapons after them 21 to 24, as the constants at the top say.
        g_ShopItemTypes = new CPZArray<CShopItemType>();
        for (int d = 0; d < kHeroDevices; ++d)
            AddType(("D" + std::to_string(d)).c_str(), 5);
        AddType("GUN_A", 5);
        AddType("GUN_B", 3);
        AddType("DAISYCUTTER", 5);
        AddType("BIG", 12);
        g_HeroModels = new CPZArray<CHeroModel>();
        for (const char* n : {"Moth", "Hornet"}) {
            CHeroModel* m = new CHeroModel();
            m->name = new CPZString(n);
            g_HeroModels->Add(m);
        }
        // Game definition 0: four levels (title, hangar, two missions), three bonus levels.
        const std::string def = dir_ + "/game0.txt";
        // Levels count from 0, so m2 is level 3, the one Filled plays. Its bonus levels 2 and 0
        // are also within the three defined here.
        vtxtest::WriteFile(def, "level = title\nscreen = s\nlevel = hangar\nscreen = s\n"
                                "level = m1\nscreen = s\nlevel = m2\nscreen = s\n"
                                "bonus_level = b0\nbonus_level = b1\nbonus_level = b2\n");
        g_GameDefPaths = new CPZArray<CPZString>();
        g_GameDefPaths->Add(new CPZString(def.c_str()));
        // The global points to a member of the fixture, not to heap memory, so TearDown clears the
        // pointer and must not delete it.
        g_CheckPoint = &record_;
    }

    void TearDown() override {
        g_CheckPoint = nullptr;
        g_GameDefPaths->DeleteAll();
        delete g_GameDefPaths;
        g_GameDefPaths = nullptr;
        // The heroes go first: they point to the ship models, and their items to the item types,
        // which are freed next.
        heroes_.clear();
        FreeHeroModels();
        FreeShopItemTypes();
        delete g_BonusLevels;
        g_BonusLevels = nullptr;
        // -1 stands for no bonus level, as 0 would be the first entry of the list.
        g_BonusIndex = -1;
        g_Cheater = g_Difficulty = g_GameLoop = g_LevelIndex = 0;
        memset(g_BonusOffers, 0, sizeof g_BonusOffers);
        memset(g_LevelStats, 0, sizeof g_LevelStats);
        g_SavesDir[0] = '\0';
        vtxtest::RemoveTree(dir_);
    }

    static void AddType(const char* name, int maxLevel) {
        CShopItemType* t = new CShopItemType();
        t->name = new CPZString(name);
        t->max_level = maxLevel;
        g_ShopItemTypes->Add(t);
    }

    // A hero with its 21 device items, after the reset of a load.
    CHero* Fresh() {
        // The fixture keeps the hero and the caller only borrows it, until TearDown. A test may
        // ask for several, for example one to save and one to load into.
        heroes_.emplace_back(new CHero());
        CHero* h = heroes_.back().get();
        for (int d = 0; d < kHeroDevices; ++d) {
            h->devices[d] = CreateShopItemByName(("D" + std::to_string(d)).c_str());
            h->devices[d]->state = ITEM_STATE_DEVICE;
        }
        // The resets come after the devices are in place. They also clear the bonus levels, so a
        // caller sets those after Fresh and not before.
        h->ClearInventory();
        h->ResetEquipment(false);
        return h;
    }

    // Adds an item to the hero's inventory without mounting it. The type is a position in
    // g_ShopItemTypes, and the level is stored as given, without a check against the type's
    // highest level.
    static CShopItem* Own(CHero* h, int type, int level, int trial) {
        CShopItem* it = new CShopItem();
        it->SetType(g_ShopItemTypes->items[type]);
        it->level = level;
        it->trial = trial;
        it->state = ITEM_STATE_CARGO;
        h->items->Add(it, true);
        return it;
    }

    // A hero and game state with a value of its own in every saved field.
    CHero* Filled() {
        CHero* h = Fresh();
        snprintf(h->name, sizeof h->name, "%s", "Ace Pilot");
        h->face = 5;
        h->old_ship_model = 1;
        h->model = g_HeroModels->items[1];
        h->score = 12345;
        h->cash = 67890;
        const int totals[4] = {11, 12, 13, 14};
        memcpy(h->totals, totals, sizeof totals);
        h->secrets[0] = 3;
        h->secrets[1] = 2;
        for (int m = 0; m < kHeroMedals; ++m)
            h->medals[m] = m + 1;
        // Devices 0 to 4 get levels 1, 2, 3, 4 and 0. From 5 on, every third one (5, 8, 11, 14,
        // 17, 20) gets -1 and the others go on through 0 to 4, as device 6 with level 2.
        for (int d = 0; d < kHeroDevices; ++d)
            h->SetDevice(d, d > 4 && d % 3 == 2 ? -1 : (d + 1) % 5, 5);
        // Runs through -1, 0, 1, 2 in turn, a different pattern from the current levels, so that a
        // mix-up of the two lists is noticed.
        for (int d = 0; d < kHeroDevices; ++d)
            h->old_devices[d] = d % 4 - 1;
        CShopItem* a = Own(h, kGunA, 2, 5);
        CShopItem* b = Own(h, kGunB, 1, 0);
        CShopItem* daisy = Own(h, kDaisy, 4, 9);
        CShopItem* big = Own(h, kBig, 9, 1);
        // Slots hold pointers to the inventory items, not copies. Set 0 leaves slot 1 empty
        // between two guns, to show that a gap survives the save.
        h->weapon_sets[0]->slots.SetAt(0, a);
        h->weapon_sets[0]->slots.SetAt(2, daisy);
        h->weapon_sets[1]->slots.SetAt(1, daisy); // one item in two sets
        h->weapon_sets[1]->slots.SetAt(2, big);
        h->weapon_sets[2]->slots.SetAt(0, b);
        delete h->weapon_sets[3]; // a missing set
        h->weapon_sets[3] = nullptr;
        // weapon set 4 exists without slots
        h->curr_ws = 2;
        h->atarix = 7;
        h->hull = 730.6f;
        h->heat = 120.2f;
        g_Cheater = 1;
        g_Difficulty = 3;
        g_GameLoop = 2; // past the one definition: plays definition 0
        g_LevelIndex = 3;
        for (int n = 0; n < kBonusOfferCount; ++n)
            g_BonusOffers[n] = 2 * n + 1;
        delete g_BonusLevels;
        g_BonusLevels = new CPZIList();
        // The list is 2, 0 and the index 1, so the bonus level being played is number 0. A reader
        // that confuses the index with the level number gets a different answer.
        g_BonusLevels->Add(2);
        g_BonusLevels->Add(0);
        g_BonusIndex = 1;
        for (int c = 0; c < kLevelStatCount; ++c)
            g_LevelStats[c] = 100 + c;
        for (int g = 0; g < kScriptGlobalCount; ++g) {
            // The values are 1, 11, 21 and so on, and only the odd-numbered globals are marked as
            // changed.
            g_ScriptGlobals[g] = 10 * g + 1;
            g_ScriptGlobalChanged[g] = g % 2;
        }
        return h;
    }

    static void ExpectSameHero(const CHero& want, const CHero& got, bool keptMissing) {
        EXPECT_STREQ(want.name, got.name);
        EXPECT_EQ(want.face, got.face);
        EXPECT_EQ(want.old_ship_model, got.old_ship_model);
        // Ship models are compared by address, so both heroes must have been made in the same
        // world.
        EXPECT_EQ(want.model, got.model);
        EXPECT_EQ(want.score, got.score);
        EXPECT_EQ(want.cash, got.cash);
        for (int i = 0; i < 4; ++i) {
            // With keptMissing set, total 2 is left out of the comparison; the other three are
            // still checked.
            if (i == 2 && keptMissing)
                continue;
            EXPECT_EQ(want.totals[i], got.totals[i]) << "total " << i;
        }
        EXPECT_EQ(want.secrets[0], got.secrets[0]);
        EXPECT_EQ(want.secrets[1], got.secrets[1]);
        for (int m = 0; m < kHeroMedals; ++m)
            EXPECT_EQ(want.medals[m], got.medals[m]) << "medal " << m;
        for (int d = 0; d < kHeroDevices; ++d) {
            EXPECT_EQ(want.devices[d]->count, got.devices[d]->count) << "device " << d;
            // The level is compared only for a device the hero has, so a leftover level on an
            // absent one does not count as a difference.
            if (want.devices[d]->count) {
                EXPECT_EQ(want.devices[d]->level, got.devices[d]->level) << "device " << d;
            }
            EXPECT_EQ(want.old_devices[d], got.old_devices[d]) << "old device " << d;
        }
        // With different counts the walk below would pair the wrong items, so the method stops
        // here. This returns from the helper only, and the calling test goes on.
        ASSERT_EQ(want.items->count, got.items->count);
        for (const CShopItem *w = want.items->head, *g = got.items->head; w && g;
             w = w->next, g = g->next) {
            EXPECT_EQ(w->type, g->type);
            EXPECT_EQ(w->level, g->level);
            EXPECT_EQ(w->trial, g->trial);
            EXPECT_EQ(w->count, g->count);
        }
        // Compares positions in the inventory, since the two heroes own different item objects. A
        // missing set equals an empty one here.
        for (int s = 0; s < kHeroWeaponSets; ++s)
            EXPECT_EQ(Mounted(want, s), Mounted(got, s)) << "weapon set " << s;
        EXPECT_EQ(want.curr_ws, got.curr_ws);
        // Hull and heat, which Filled sets too, are not compared; a test that cares about them
        // checks them itself.
        EXPECT_EQ(want.atarix, got.atarix);
    }

    std::string Slot(int slot) const { return SaveSlotPath(slot); }
    Lines Plain(int slot) const { return PlainLines(vtxtest::ReadFile(Slot(slot))); }
    // The check values are made anew for the lines given, so an edited save is judged by its
    // content and not turned down for a stale "chsm" line. To keep a wrong one, write the output
    // of ScrambledAsIs instead.
    void Put(int slot, const Lines& lines) const {
        vtxtest::WriteFile(Slot(slot), Scrambled(lines));
    }

    std::string dir_, saves_;
    CCheckPoint record_;
    std::vector<std::unique_ptr<CHero>> heroes_;
};

} // namespace savetest
