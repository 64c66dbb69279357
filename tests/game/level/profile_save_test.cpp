// The profile and checkpoint save files: a round trip of every field through
// the scrambled file, the reader's key rules, damaged files that must change
// nothing, and writes that fail without touching the old file.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/text_utils.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/behavior_interpreter.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/actors/weapon.h"
#include "game/level/game_defs.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_progression.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/state/checkpoint.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/pkio_format.h"
#include "platform/platform_init.h"
#include "platform/tfp_gl.h"
#include "tests/engine/image_fixtures.h"
#include "tests/game/actors/definition_log.h"
#include "tests/game/level/save_fixture.h"
#include "tests/support/test_env.h"

namespace {

using savetest::Find;
using savetest::Globals;
using savetest::kBig;
using savetest::kDaisy;
using savetest::kGunA;
using savetest::kGunB;
using savetest::Lines;
using savetest::Mounted;
using savetest::PlainLines;
using savetest::Scrambled;

// Adds nothing to savetest::SaveWorld but a suite name of its own. The tests use its inherited
// helpers: Filled() and Fresh() for heroes, Slot() for a file's path, Plain() for its unscrambled
// lines and Put() to write edited lines. HeroLoad below builds on it in turn.
class ProfileSave : public savetest::SaveWorld {};

// The same hero is saved twice, once to slot 4 with the position -1, -1 and once as the checkpoint
// with 0, 250, so the two files differ in their check lines. Before each of the first two loads
// the globals are scrambled and a fresh hero is taken, so a value that is merely left over cannot
// pass for one that was read.
TEST_F(ProfileSave, EveryFieldComesBackThroughTheScrambledFile) {
    deftest::GameLog log;
    CHero* saved = Filled();
    ASSERT_EQ(SaveHeroProfile(saved, 4, "Before the storm", -1, -1), 0) << log.Text();
    ASSERT_EQ(SaveHeroProfile(saved, kCheckPointSaveSlot, "CHECK_POINT", 0, 250), 0);
    // Taken while the globals still hold what was saved; the scramble further down destroys them,
    // and this copy is what the loaded values are compared with.
    const Globals want = Globals::Now();

    // On disk the file is not plain text; unscrambled it holds the lines in order.
    const std::string raw = vtxtest::ReadFile(Slot(4));
    // The writer puts this key into the file, so finding it in the raw bytes would mean the text
    // was stored readable.
    EXPECT_EQ(raw.find("hero_name"), std::string::npos);
    const Lines slot = Plain(4), chp = Plain(kCheckPointSaveSlot);
    const Lines head = {"name=Before the storm",
                        "hero_name=Ace Pilot",
                        "face=5",
                        "cheater=1",
                        "old_ship_model=1",
                        "ship_model=1",
                        "difficulty=3",
                        "game_loop=2",
                        "level=3",
                        "score=12345",
                        "cash=67890",
                        "totals=11,12,13,14"};
    // The range built on the next line runs head.size() lines into the slot, so a shorter file has
    // to stop the test here.
    ASSERT_GE(slot.size(), head.size());
    EXPECT_EQ(Lines(slot.begin(), slot.begin() + head.size()), head);
    // The check line follows the twelve head lines, at index 12. Its two numbers depend on the
    // rest of the file, so just its shape is tested: the key, and a comma with a space between the
    // values.
    EXPECT_EQ(slot[head.size()].compare(0, 5, "chsm="), 0);
    EXPECT_NE(slot[head.size()].find(", "), std::string::npos);
    // The first number of an item line is the level and the second the trial, so GUN_A is at level
    // 2 with trial 5.
    EXPECT_GE(Find(slot, "item.GUN_A = 2, 5"), 0);
    // The place in a set's list is the weapon slot, the number there is the index of an item line,
    // and -1 is an empty slot. Here slot 0 holds item 0, slot 1 nothing and slot 2 item 2.
    EXPECT_GE(Find(slot, "ws.0=0,-1,2"), 0);
    EXPECT_GE(Find(slot, "ws.1=-1,2,3"), 0);
    EXPECT_GE(Find(slot, "ws.3=-1"), 0);
    // A set with nothing to list still writes its key, with no number after the equals sign.
    EXPECT_EQ(slot[Find(slot, "ws.4")], "ws.4=");
    EXPECT_EQ(slot[Find(slot, "bonus_level.")], "bonus_level.1=2,0");
    // The write order comes last in a numbered slot, behind atarix. TodaysFormat() relies on this
    // place when it takes the last line off.
    EXPECT_EQ(slot[slot.size() - 2], "atarix=7");
    EXPECT_EQ(slot.back(), "save_order=1");
    // The four check lines belong to a save that was given a checkpoint position; slot 4 was saved
    // with -1, -1 and must have none of them.
    for (const char* check : {"check_pos", "check_hero", "check_values", "check_globals"}) {
        EXPECT_EQ(Find(slot, check), -1) << check;
        EXPECT_GE(Find(chp, check), 0) << check;
    }
    EXPECT_EQ(chp[Find(chp, "check_pos")], "check_pos=0,250");
    EXPECT_EQ(chp[Find(chp, "check_hero")], "check_hero=730,120");
    // Counter c holds 100 + c, so the numbers show the file's own order: the second place has
    // counter 3 (103), the fifth counter 8 (108) and the last counter 4 (104).
    EXPECT_EQ(chp[Find(chp, "check_values")], "check_values=100,103,102,101,108,107,106,105,104");
    // Five pairs of a script global and its changed flag: global g has the value 10 * g + 1 and
    // the flag g % 2, so global 3 is written as 31,1.
    EXPECT_EQ(chp[Find(chp, "check_globals")], "check_globals=1,0,11,1,21,0,31,1,41,0");

    // Slot 4 into a fresh hero: everything back, the checkpoint record reset.
    Globals::Scramble();
    // A mark that the load without the checkpoint flag must wipe; the record is expected back at x
    // 0 and y -1, the values CCheckPoint::Reset() gives.
    record_.checkX[0] = 777;
    CHero* loaded = Fresh();
    // The missing-in-action count. The file has 13 in this place, so 99 can be told from a loaded
    // value.
    loaded->totals[2] = 99;
    ASSERT_EQ(LoadHeroProfile(loaded, Slot(4).c_str(), false), 0) << log.Text();
    ExpectSameHero(*saved, *loaded, false);
    const Globals got = Globals::Now();
    EXPECT_EQ(got.cheater, want.cheater);
    EXPECT_EQ(got.difficulty, want.difficulty);
    EXPECT_EQ(got.gameLoop, want.gameLoop);
    EXPECT_EQ(got.level, want.level);
    EXPECT_EQ(got.bonusIndex, want.bonusIndex);
    EXPECT_EQ(got.bonusLevels, want.bonusLevels);
    EXPECT_EQ(0, memcmp(got.offers, want.offers, sizeof got.offers));
    EXPECT_EQ(record_.checkX[0], 0);
    EXPECT_EQ(record_.checkY[0], -1);
    EXPECT_EQ(log.ErrorLines(), 0) << log.Text();

    // The checkpoint file with the flag: the record takes the check lines, the
    // hero keeps its own missing-in-action count.
    Globals::Scramble();
    CHero* resumed = Fresh();
    // The same mark as before, but with the checkpoint flag set the 99 has to survive the load.
    resumed->totals[2] = 99;
    ASSERT_EQ(LoadHeroProfile(resumed, Slot(kCheckPointSaveSlot).c_str(), true), 0) << log.Text();
    ExpectSameHero(*saved, *resumed, true);
    EXPECT_EQ(resumed->totals[2], 99);
    EXPECT_EQ(record_.checkX[0], 0);
    EXPECT_EQ(record_.checkY[0], 250);
    // The check_hero line carries hull and then heat, so 730,120 becomes the start hull 730 and
    // the start heat 120.
    EXPECT_FLOAT_EQ(record_.startHull[0], 730.0f);
    EXPECT_FLOAT_EQ(record_.startHeat[0], 120.0f);
    // Counters, file and record use three orders; each counter comes back to itself.
    for (int c = 0; c < kLevelStatCount; ++c)
        EXPECT_EQ(record_.levelValues[0][CheckPointValueOfCounter(c)], 100 + c) << "counter " << c;
    for (int g = 0; g < kCheckPointScriptGlobals; ++g) {
        EXPECT_EQ(record_.scriptGlobals[0][g], 10 * g + 1);
        EXPECT_EQ(record_.changedFlags[0][g], g % 2);
    }

    // A checkpoint file without check lines keeps the record as it was.
    ASSERT_EQ(SaveHeroProfile(saved, kCheckPointSaveSlot, "CANCELED CHECKPOINT", -1, -1), 0);
    ASSERT_EQ(LoadHeroProfile(Fresh(), Slot(kCheckPointSaveSlot).c_str(), true), 0);
    // The 250 comes from the load before this one. A load that reset the record first would leave
    // -1 here.
    EXPECT_EQ(record_.checkY[0], 250);
}

// The plain lines of a save in the format of the builds before the write
// order: the writer's lines without its last one, under their own check
// values (the check formula is the same).
Lines TodaysFormat(Lines lines) {
    // Holds for numbered slots alone: the checkpoint file has no save_order line. The parameter is
    // a copy, so the caller's lines stay as they were.
    EXPECT_EQ(lines.back().compare(0, 11, "save_order="), 0) << lines.back();
    // The line has to go before the check line is made anew, because the new values must cover the
    // lines that are left and not the dropped one.
    lines.pop_back();
    lines[static_cast<size_t>(Find(lines, "chsm="))] = SaveCheckLine(lines);
    return lines;
}

// Each save of a numbered slot ends with its place in the order of the
// game's writes: one after every save the folder holds whose check values
// cover it. The checkpoint file takes no place; a file without the line
// loads as before and reads as having no place.
TEST_F(ProfileSave, EachNumberedSaveTakesThePlaceAfterEveryOther) {
    deftest::GameLog log;
    CHero* hero = Filled();
    // Gives the place written in a slot's file, or -1 when the save_order line is missing or is
    // not the very last one. The 11 is the length of "save_order=".
    const auto order = [&](int slot) {
        const Lines lines = Plain(slot);
        const int at = Find(lines, "save_order=");
        return at == static_cast<int>(lines.size()) - 1 ? std::stoi(lines[at].substr(11)) : -1;
    };
    // Reads the place the way the slot list does, through CSaveGameInfo, where 0 stands for a file
    // that has none.
    const auto summaryOrder = [](int slot) {
        CSaveGameInfo info;
        EXPECT_EQ(info.Load(slot), 0);
        return info.order;
    };
    ASSERT_EQ(SaveHeroProfile(hero, 3, "a", -1, -1), 0) << log.Text();
    EXPECT_EQ(order(3), 1);
    ASSERT_EQ(SaveHeroProfile(hero, 0, "AUTOSAVE", -1, -1), 0);
    EXPECT_EQ(order(0), 2);
    // Slots 3 and 0 hold the places 1 and 2, so writing slot 3 again gives it 3; a slot does not
    // keep its earlier place.
    ASSERT_EQ(SaveHeroProfile(hero, 3, "a again", -1, -1), 0);
    EXPECT_EQ(order(3), 3);
    EXPECT_EQ(summaryOrder(3), 3);
    ASSERT_EQ(SaveHeroProfile(hero, kCheckPointSaveSlot, "CHECK_POINT", 0, 0), 0);
    EXPECT_EQ(Find(Plain(kCheckPointSaveSlot), "save_order"), -1);
    ASSERT_EQ(SaveHeroProfile(hero, 5, "b", -1, -1), 0);
    EXPECT_EQ(order(5), 4) << "the checkpoint file took no place";

    // A place the check values do not cover counts for nothing; one they
    // cover counts.
    Lines claim = Plain(5);
    // The check line above was made for the old last line, so with this edit the check values no
    // longer cover the file.
    claim.back() = "save_order=1000";
    // ScrambledAsIs() leaves the stale check line in, so the 1000 must be ignored: the highest
    // place that counts is 4 in slot 5, and the next save gets 5.
    ASSERT_TRUE(vtxtest::WriteFile(Slot(7), savetest::ScrambledAsIs(claim)));
    ASSERT_EQ(SaveHeroProfile(hero, 1, "c", -1, -1), 0);
    EXPECT_EQ(order(1), 5);
    // Put() writes the same lines under check values that fit them. Now the 1000 counts and the
    // next save gets 1001.
    Put(7, claim);
    EXPECT_EQ(summaryOrder(7), 1000);
    ASSERT_EQ(SaveHeroProfile(hero, 1, "c", -1, -1), 0);
    EXPECT_EQ(order(1), 1001);

    // A save of today's format loads whole and has no place.
    Put(6, TodaysFormat(Plain(1)));
    EXPECT_EQ(summaryOrder(6), 0);
    Globals::Scramble();
    CHero* loaded = Fresh();
    ASSERT_EQ(LoadHeroProfile(loaded, Slot(6).c_str(), false), 0) << log.Text();
    ExpectSameHero(*hero, *loaded, false);
    EXPECT_EQ(log.ErrorLines(), 0) << log.Text();
}

// Continue Last goes on with the game the game saved last, by the order of
// its own writes, whatever times the files carry: a copied or restored
// folder and a clock set back give them others. A last slot a load refuses
// gives way to a good autosave; of two saves without a place the autosave
// goes on, as loading it rewrites slot 0 with its own game.
TEST_F(ProfileSave, ContinueLastGoesOnWithTheGameWrittenLastWhateverTheFileTimes) {
    deftest::GameLog log;
    CHero* hero = Filled();
    // What a slot holds in a case: no file, a normal save, a save without the write order, or a
    // save whose cash was edited under its old check values.
    enum Kind { kNone, kOrdered, kToday, kDamaged };
    // The old file is removed first, so kNone really leaves the slot empty. Each other kind starts
    // as a real save, which takes the place after the ones already in the folder; kToday and
    // kDamaged then rewrite that file.
    const auto write = [&](int slot, Kind kind) {
        unlink(Slot(slot).c_str());
        if (kind == kNone)
            return;
        ASSERT_EQ(SaveHeroProfile(hero, slot, "S", -1, -1), 0) << log.Text();
        Lines lines = Plain(slot);
        if (kind == kToday)
            Put(slot, TodaysFormat(lines));
        if (kind == kDamaged) {
            // The check line is kept as it was and the file goes out through ScrambledAsIs(), so
            // its values no longer match the changed cash line.
            lines[static_cast<size_t>(Find(lines, "cash="))] = "cash=1";
            ASSERT_TRUE(vtxtest::WriteFile(Slot(slot), savetest::ScrambledAsIs(lines)));
        }
    };
    // Sets a file's access and modification times to a fixed second. A slot without a file is
    // passed over, since utimensat() would fail on it.
    const auto stamp = [&](int slot, time_t when) {
        if (!vtxtest::FileExists(Slot(slot)))
            return;
        const struct timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Slot(slot).c_str(), times, 0), 0);
    };
    // One line of the table: which slot is named as the last save, what it and slot 0 hold, which
    // of the two is written first, how their file times differ, and the slot that must be picked.
    // A last of 0 means there is no manual save to go by.
    struct Case {
        const char* what;
        int last;
        Kind lastKind, autosaveKind;
        bool autosaveFirst; // slot 0 written before the last slot
        // A negative number makes the autosave look newer: with -3600 slot 0 is stamped 103600
        // against 100000 for the last slot, and slot 2 must still win if it was written later.
        int autosaveAge;    // seconds slot 0's time lies before the last slot's
        int want;
    } cases[] = {
        {"a copied folder: the autosave copied first", 2, kOrdered, kOrdered, false, 1, 0},
        {"equal times", 2, kOrdered, kOrdered, false, 0, 0},
        {"the clock set back before the autosave", 2, kOrdered, kOrdered, false, 3600, 0},
        {"the manual save written last, the clock set back", 2, kOrdered, kOrdered, true, -3600, 2},
        {"the manual save written last, equal times", 2, kOrdered, kOrdered, true, 0, 2},
        {"the last slot's file gone", 2, kNone, kOrdered, false, 0, 0},
        {"the last slot damaged", 2, kDamaged, kOrdered, false, 0, 0},
        {"the autosave damaged", 2, kOrdered, kDamaged, false, -10, 2},
        {"no autosave", 2, kOrdered, kNone, false, -10, 2},
        {"an autosave of today's format", 2, kOrdered, kToday, false, -10, 2},
        {"a last save of today's format", 2, kToday, kOrdered, true, 10, 0},
        {"both of today's format", 2, kToday, kToday, true, 10, 0},
        {"no last save", 0, kOrdered, kOrdered, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of these two writes gives the places; the times are stamped afterwards and may
        // contradict it. When c.last is 0 both writes and both stamps go to slot 0.
        const int first = c.autosaveFirst ? 0 : c.last, second = c.autosaveFirst ? c.last : 0;
        ASSERT_NO_FATAL_FAILURE(write(first, first == 0 ? c.autosaveKind : c.lastKind));
        ASSERT_NO_FATAL_FAILURE(write(second, second == 0 ? c.autosaveKind : c.lastKind));
        ASSERT_NO_FATAL_FAILURE(stamp(c.last, 100000));
        ASSERT_NO_FATAL_FAILURE(stamp(0, 100000 - c.autosaveAge));
        // The slot list is read again once the files and their times are final, so the choice does
        // not rest on the case before.
        RefreshSaveSlots();
        EXPECT_EQ(NewestSaveSlot(c.last), c.want);
    }
    FreeLevelMenuData();
}

// An old_ship_model of -1 means the hero has no earlier ship. The writer then leaves out both the
// model line and the old_devices line, and a load of such a file has to give -1 for the model and
// for each old device.
TEST_F(ProfileSave, AHeroWithoutOldModelWritesNeitherOldLine) {
    CHero* h = Fresh();
    h->model = g_HeroModels->items[0];
    h->old_ship_model = -1;
    ASSERT_EQ(SaveHeroProfile(h, 1, "x", -1, -1), 0);
    const Lines lines = Plain(1);
    EXPECT_EQ(Find(lines, "old_ship_model"), -1);
    EXPECT_EQ(Find(lines, "old_devices"), -1);
    // The model is stored as its index in g_HeroModels, so items[0] is written as 0.
    EXPECT_EQ(lines[Find(lines, "ship_model")], "ship_model=0");
    CHero* back = Fresh();
    ASSERT_EQ(LoadHeroProfile(back, Slot(1).c_str(), false), 0);
    EXPECT_EQ(back->old_ship_model, -1);
    for (int d : back->old_devices)
        EXPECT_EQ(d, -1);
}

// The reader's key rules, each on a file the writer made and one line edited.
TEST_F(ProfileSave, ReaderRulesOnEditedLines) {
    // The case with an empty hero name takes "Unknown Hero" from these strings, so they have to be
    // loaded before the table runs; they are freed at the end.
    ASSERT_EQ(LoadExternalStrings((vtxtest::SourceDir() + "/data/defs/text_en.txt").c_str()), 0);
    CHero* source = Filled();
    ASSERT_EQ(SaveHeroProfile(source, 5, "base", -1, -1), 0);
    const Lines base = Plain(5);
    // Makes an edit that swaps the first line with this prefix for another one. Prefix and line
    // are captured by value because the strings made for the call are gone by the time the edit
    // runs.
    auto replace = [](const std::string& prefix, const std::string& line) {
        return [prefix, line](Lines& l) { l[Find(l, prefix)] = line; };
    };
    // An edit of the base lines and what the load must do with it. A message can go with a
    // successful load too, as for a duplicate mount; check runs just for cases that load.
    struct Case {
        const char* what;
        std::function<void(Lines&)> edit;
        bool loads;
        std::string message; // a line of the log, empty for none
        std::function<void(const CHero&)> check;
    };
    const Case cases[] = {
        {"five device values: the rest owned at level 0", replace("devices=", "devices=1,2,3,4,0"),
         true, "",
         [](const CHero& h) {
             // The line lists devices 0 to 4 alone, so index 3 gets 4. The devices from 5 on are
             // missing from it and must come out owned, with count 1 and level 0.
             EXPECT_EQ(h.devices[3]->level, 4);
             for (int d = 5; d < kHeroDevices; ++d) {
                 EXPECT_EQ(h.devices[d]->count, 1) << d;
                 EXPECT_EQ(h.devices[d]->level, 0) << d;
             }
         }},
        {"DAISYCUTTER -3, 7: level 0, count 0, trial 7",
         replace("item.DAISYCUTTER", "item.DAISYCUTTER = -3, 7"), true, "",
         [](const CHero& h) {
             // The hero's list follows the item lines: GUN_A at the head, then GUN_B, then
             // DAISYCUTTER, with BIG at the tail.
             const CShopItem* d = h.items->head->next->next;
             EXPECT_EQ(d->level, 0);
             EXPECT_EQ(d->count, 0);
             EXPECT_EQ(d->trial, 7);
         }},
        {"DAISYCUTTER 2: level 2, trial 0", replace("item.DAISYCUTTER", "item.DAISYCUTTER = 2"),
         true, "",
         [](const CHero& h) {
             EXPECT_EQ(h.items->head->next->next->level, 2);
             EXPECT_EQ(h.items->head->next->next->trial, 0);
         }},
        {"levels past the type's are held to its last level and to 9",
         [](Lines& l) {
             // Two limits are tested at once: GUN_B's 7 comes down to 2, the last level of its
             // type, and BIG's 15 comes down to 9.
             l[Find(l, "item.GUN_B")] = "item.GUN_B = 7, 0";
             l[Find(l, "item.BIG")] = "item.BIG = 15, 0";
         },
         true, "",
         [](const CHero& h) {
             EXPECT_EQ(h.items->head->next->level, 2);
             EXPECT_EQ(h.items->tail->level, 9);
         }},
        {"ws.5 ends the load", [](Lines& l) { l.insert(l.begin() + Find(l, "ws.0"), "ws.5=0"); },
         false, "LoadProfile: Wrong weapon_set.n. Version value is not in range [0 - 5] at line",
         nullptr},
        {"ws.0 = 0, 0 mounts item 0 once", replace("ws.0=", "ws.0=0,0"), true,
         "LoadProfile: Item 0 (GUN_A) is already used in weapon_set.0 at line",
         [](const CHero& h) {
             // The first 0 mounts GUN_A in slot 0. The second is refused with a log line, but the
             // load goes on and the item stays mounted.
             EXPECT_EQ(Mounted(h, 0), std::vector<int>{0});
             EXPECT_EQ(h.items->head->state, ITEM_STATE_MOUNTED);
         }},
        {"a duplicate beyond the fifth slot is refused too",
         replace("ws.0=", "ws.0=-1,-1,-1,-1,-1,-1,1,1"), true,
         "LoadProfile: Item 1 (GUN_B) is already used in weapon_set.0 at line",
         [](const CHero& h) {
             // The places 6 and 7 both name item 1: the first mounts GUN_B in slot 6 and the
             // second is refused, so the list ends after seven entries.
             EXPECT_EQ(Mounted(h, 0), (std::vector<int>{-1, -1, -1, -1, -1, -1, 1}));
         }},
        {"cheater 2 loads as 0", replace("cheater=", "cheater=2"), true, "",
         [](const CHero&) { EXPECT_EQ(g_Cheater, 0); }},
        {"an item whose type is gone is skipped; the sets still find the others",
         replace("item.GUN_A", "item.NOPE = 2, 5"), true,
         "LoadProfile: Unable to add item.NOPE at line",
         [](const CHero& h) {
             // The checks below follow the set slots, so the list must first be known to hold the
             // three items that are left.
             ASSERT_EQ(h.items->count, 3);
             // ws.0 names item lines 0 (gone) and 2 (DAISYCUTTER).
             EXPECT_EQ(h.weapon_sets[0]->slots.GetAt(0), nullptr);
             // Sets name item lines and not list positions: DAISYCUTTER is now the second item in
             // the list but is still found as number 2. The assertion also guards the pointer the
             // next line follows.
             ASSERT_NE(h.weapon_sets[0]->slots.GetAt(2), nullptr);
             EXPECT_EQ(h.weapon_sets[0]->slots.GetAt(2)->type, g_ShopItemTypes->items[kDaisy]);
             EXPECT_EQ(h.weapon_sets[1]->slots.GetAt(2)->type, g_ShopItemTypes->items[kBig]);
         }},
        {"an empty hero name: the bundle's default, cut to 15 characters",
         replace("hero_name=", "hero_name="), true, "",
         [](const CHero& h) { EXPECT_STREQ(h.name, "Unknown Hero"); }},
        {"a long hero name is cut to 15 characters",
         replace("hero_name=", "hero_name=Twenty characters long"), true, "",
         [](const CHero& h) { EXPECT_STREQ(h.name, "Twenty characte"); }},
        {"ship model outside the table: the first", replace("ship_model=", "ship_model=9"), true,
         "", [](const CHero& h) { EXPECT_EQ(h.model, g_HeroModels->items[0]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deftest::GameLog log;
        Lines edited = base;
        c.edit(edited);
        // Put() gives the edited lines check values that fit, so the outcome comes from the
        // reader's rule for the line and not from a failed check.
        Put(6, edited);
        CHero* h = Fresh();
        // The file has the score 12345, so a 4242 that is still there shows that a refused load
        // did not touch the hero.
        h->score = 4242;
        snprintf(h->name, sizeof h->name, "%s", "before");
        const int result = LoadHeroProfile(h, Slot(6).c_str(), false);
        EXPECT_EQ(result == 0, c.loads) << log.Text();
        if (c.message.empty()) {
            EXPECT_EQ(log.ErrorLines(), 0) << log.Text();
        } else {
            EXPECT_TRUE(log.Has(c.message)) << log.Text();
        }
        if (!c.loads) {
            EXPECT_EQ(h->score, 4242) << "a refused file changes nothing";
        }
        if (c.check && c.loads)
            c.check(*h);
    }
    FreeExternalStrings();
}

// Damaged files made from a genuine save: each is refused with its message
// by the loader, listed as damaged by its slot summary, and changes nothing.
TEST_F(ProfileSave, DamagedFilesChangeNothing) {
    CHero* source = Filled();
    ASSERT_EQ(SaveHeroProfile(source, 2, "genuine", -1, -1), 0);
    const std::string genuine = vtxtest::ReadFile(Slot(2));
    const Lines lines = PlainLines(genuine);
    // Each edit works on a copy, so the cases do not build on one another's damage.
    auto edited = [&](const std::function<void(Lines&)>& edit) {
        Lines l = lines;
        edit(l);
        return Scrambled(l);
    };
    std::string random;
    // A fixed formula in place of a random source, so the bytes are the same on every run: they
    // begin with 13 and 151 and stay within 0 to 250.
    for (int i = 0; i < 600; ++i)
        random += static_cast<char>((i * 7919 + 13) % 251);
    std::string unscrambled;
    for (const std::string& l : lines)
        unscrambled += l + "\n";
    // One past the ws.4 line, so the range cut here keeps it as its last line and bonus_offer is
    // the first thing the reader misses.
    const int afterSets = Find(lines, "ws.4") + 1;
    const size_t cutAt = genuine.size() / 2 + 3;
    // A marker byte just before the cut would put the cut at a line's edge and test something
    // else. The cast brings the marker to char, the type of the file's bytes, where a value above
    // 127 may be negative.
    ASSERT_NE(genuine[cutAt - 1], static_cast<char>(SCRAMBLE_MARKER)) << "the cut is inside a line";
    struct Case {
        const char* what;
        std::string bytes;
        // A part of the expected log line. Where the cut decides which key is missing, the text
        // stops before the key's name.
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "Incomplete save file: no 'name' line"},
        {"cut mid-line", genuine.substr(0, cutAt), "Incomplete save file: no '"},
        {"cut after the weapon sets", Scrambled(Lines(lines.begin(), lines.begin() + afterSets)),
         "Incomplete save file: no 'bonus_offer' line"},
        {"unscrambled", unscrambled, "Incomplete save file: no 'name' line"},
        {"random bytes", random, "LoadProfile: "},
        {"ws.7", edited([](Lines& l) { l[Find(l, "ws.4")] = "ws.7=0"; }),
         "Wrong weapon_set.n. Version value is not in range [0 - 5] at line"},
        {"device 0 not owned", edited([](Lines& l) { l[Find(l, "devices=")].replace(8, 1, "-1"); }),
         "Device 0 is not owned at line"},
        {"an over-long line",
         edited([](Lines& l) { l[Find(l, "name=")] += std::string(300, 'x'); }),
         "Line length overflow at line 1"},
        {"level 999", edited([](Lines& l) { l[Find(l, "level=")] = "level=999"; }),
         "Level 999 is not in game definition 0 (4 levels) at line"},
        {"an unknown bonus level",
         edited([](Lines& l) { l[Find(l, "bonus_level.")] = "bonus_level.0=7"; }),
         "Bonus level 7 is not in game definition 0 (3 bonus levels) at line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtxtest::WriteFile(Slot(6), c.bytes);
        // A profile written before the load and after it is the same but
        // for its place in the write order.
        ASSERT_EQ(SaveHeroProfile(source, 7, "witness", -1, -1), 0);
        const Lines before = TodaysFormat(Plain(7));
        {
            deftest::GameLog log;
            // The load goes into the same hero that the witness saves are made from, so a field or
            // global changed by the refused file would show up in the second witness.
            EXPECT_EQ(LoadHeroProfile(source, Slot(6).c_str(), false), PZ_FAIL);
            EXPECT_TRUE(log.Has(c.message)) << log.Text();
        }
        ASSERT_EQ(SaveHeroProfile(source, 7, "witness", -1, -1), 0);
        EXPECT_EQ(TodaysFormat(Plain(7)), before);
        // The block above has closed the loader's log, so this one holds just what the slot
        // summary reports.
        deftest::GameLog log;
        // The slot list shows it as damaged.
        CSaveGameInfo info;
        // A file that is there but refused is marked as damaged as well as not valid, and the list
        // can tell it from a good save.
        EXPECT_EQ(info.Load(6), PZ_FAIL);
        EXPECT_EQ(info.valid, 0);
        EXPECT_EQ(info.damaged, 1);
        EXPECT_TRUE(log.Has("CSaveGameInfo::Load: ")) << log.Text();
    }
    // The genuine file passes and gives its summary.
    SaveFileSummary summary;
    ASSERT_EQ(CheckSaveFile(Slot(2).c_str(), "CSaveGameInfo::Load", &summary), 0);
    EXPECT_EQ(summary.name, "genuine");
    EXPECT_EQ(summary.score, 12345);
    EXPECT_EQ(summary.cash, 67890);
    EXPECT_EQ(summary.level, 3);
    EXPECT_EQ(summary.bonusLevel, 0);

    // Without game definitions no level can be checked.
    {
        deftest::GameLog log;
        CPZArray<CPZString>* definitions = g_GameDefPaths;
        // An empty array takes the place of the definitions for one load. It lives in this block
        // alone, so the pointer is put back before the block ends; the checks in between are
        // EXPECTs, which do not leave the test early.
        CPZArray<CPZString> none;
        g_GameDefPaths = &none;
        EXPECT_EQ(LoadHeroProfile(source, Slot(2).c_str(), false), PZ_FAIL);
        g_GameDefPaths = definitions;
        EXPECT_TRUE(log.Has("LoadProfile: No game definition for game loop 2 in file"))
            << log.Text();
        // One line exactly: the load stops at the missing definition and does not go on to report
        // the level as well.
        EXPECT_EQ(log.ErrorLines(), 1);
    }

    // A missing file changes nothing either.
    deftest::GameLog log;
    CHero* h = Fresh();
    h->score = 31;
    EXPECT_EQ(LoadHeroProfile(h, Slot(8).c_str(), false), PZ_FAIL);
    EXPECT_EQ(h->score, 31);
    EXPECT_TRUE(log.Has("LoadProfile: Unable to open file")) << log.Text();
}

// What a load could change: the hero's saved fields and the game values
// kept beside it, as one text.
std::string Fingerprint(const CHero& h) {
    // The separators keep neighbours apart, so 1 and 23 do not read the same as 12 and 3.
    std::string out = std::string(h.name) + "|" + std::to_string(h.face) + "|" +
                      std::to_string(h.score) + "|" + std::to_string(h.cash) + "|" +
                      std::to_string(h.curr_ws) + "|" + std::to_string(h.atarix) + "|" +
                      std::to_string(h.old_ship_model) + "|";
    for (int v : h.totals)
        out += std::to_string(v) + ",";
    for (int v : h.secrets)
        out += std::to_string(v) + ",";
    for (int v : h.medals)
        out += std::to_string(v) + ",";
    // Level and count go into one number, so level 2 with count 1 gives 21; a missing device is
    // written as -9.
    for (int d = 0; d < kHeroDevices; ++d)
        out += std::to_string(h.devices[d] ? h.devices[d]->level * 10 + h.devices[d]->count : -9) +
               ",";
    // Walks the list from its head, so a changed order of the items shows as well as a changed
    // level, trial or state.
    for (const CShopItem* it = h.items->head; it; it = it->next)
        out += std::string(it->type->name->text) + ":" + std::to_string(it->level) + ":" +
               std::to_string(it->trial) + ":" + std::to_string(it->state) + ",";
    for (int n = 0; n < kHeroWeaponSets; ++n)
        for (int v : Mounted(h, n))
            out += "ws" + std::to_string(n) + ":" + std::to_string(v) + ",";
    // The globals are included because a load sets them beside the hero, and one field of the
    // checkpoint record stands for the record.
    out += "|" + std::to_string(g_Cheater) + "," + std::to_string(g_Difficulty) + "," +
           std::to_string(g_GameLoop) + "," + std::to_string(g_LevelIndex) + "," +
           std::to_string(g_BonusIndex) + "," + std::to_string(g_CheckPoint->checkX[0]);
    for (int v : g_BonusOffers)
        out += "," + std::to_string(v);
    return out;
}

// Every single-bit flip and every cut of a genuine save (the checkpoint file,
// which has every kind of line): each is refused by the slot check, the
// slot list and the menu's load command with a message naming the file, and
// changes neither the hero nor another slot's file.
TEST_F(ProfileSave, EveryFlippedBitAndCutOfARealSaveIsRefused) {
    CHero* source = Filled();
    ASSERT_EQ(SaveHeroProfile(source, kCheckPointSaveSlot, "CHECK_POINT", 0, 250), 0);
    const std::string genuine = vtxtest::ReadFile(Slot(kCheckPointSaveSlot));
    ASSERT_EQ(SaveHeroProfile(source, 2, "other slot", -1, -1), 0);
    const std::string other = vtxtest::ReadFile(Slot(2));

    // A second hero with small values of its own, unlike the 12345 and 67890 in the file, so any
    // field taken from a damaged file changes the fingerprint.
    CHero* hero = Fresh();
    snprintf(hero->name, sizeof hero->name, "%s", "Witness");
    hero->score = 31;
    hero->cash = 41;
    Own(hero, kGunA, 1, 2);
    Globals::Scramble();
    record_.checkX[0] = 555;
    const std::string before = Fingerprint(*hero);
    // The menu command is given a slot but no hero, so the hero is put where the game keeps its
    // own; any change the command makes to it then shows in the fingerprint.
    g_Heroes[0] = hero;
    // A mark as well: a refused load command must leave the state at 7.
    const int stateBefore = g_TransitionState = 7;

    // The flips come first, eight to a byte, and then the cuts. The loop below works out from the
    // index alone which damage a case has.
    std::vector<std::string> damaged;
    for (size_t at = 0; at < genuine.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = genuine;
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
            damaged.push_back(bytes);
        }
    }
    // Runs from the empty file to one byte short of the whole; the full length would be the
    // genuine file.
    for (size_t length = 0; length < genuine.size(); ++length)
        damaged.push_back(genuine.substr(0, length));

    const std::string path = Slot(6);
    // The slot starts with the genuine file and is listed as valid, so the marks checked in the
    // loop really have to change.
    vtxtest::WriteFile(path, genuine);
    RefreshSaveSlots();
    CSaveGameInfo* listed = g_LevelMenuData.saveSlots[6];
    ASSERT_EQ(listed->valid, 1);
    // One log for the whole table, read from where each case began.
    const std::string logPath = dir_ + "/flips.log";
    StartLog(logPath.c_str(), 2);
    size_t logStart = 0;
    // Returns what was logged since the last call and moves the start behind it. It must be called
    // once per case, after all three loads, or lines of one case would be counted for the next.
    auto newLogText = [&] {
        std::ifstream in(logPath, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(logStart));
        std::string fresh((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        logStart += fresh.size();
        return fresh;
    };
    int refused = 0;
    for (size_t n = 0; n < damaged.size(); ++n) {
        vtxtest::WriteFile(path, damaged[n]);
        // Undoes the layout of the table. Number 19 is bit 3 of byte 2; with a file of 100 bytes
        // the flips end at 799 and number 803 is the cut to 3 bytes.
        const bool flip = n < genuine.size() * 8;
        const std::string what =
            flip ? "bit " + std::to_string(n % 8) + " of byte " + std::to_string(n / 8)
                 : "cut to " + std::to_string(n - genuine.size() * 8);
        // The slot list's summary, the menu's load command, the loader.
        const int summary = listed->Load(6);
        const int command = RunGameFlowCommand(kGameFlowLoadSlot, 6);
        const int load = LoadHeroProfile(hero, path.c_str(), true);
        const std::string log = newLogText();
        const std::string inFile = "in file '" + path + "'";
        // Each of the three readers writes under its own name, so a silent refusal by one of them
        // fails the case even when the other two report it.
        const bool named = log.find("! CSaveGameInfo::Load: ") != std::string::npos &&
                           log.find("! RunGameFlowCommand: ") != std::string::npos &&
                           log.find("! LoadProfile: ") != std::string::npos &&
                           log.find(inFile) != std::string::npos;
        const bool ok = summary == PZ_FAIL && listed->damaged == 1 && listed->valid == 0 &&
                        command != 0 && load == PZ_FAIL && named && Fingerprint(*hero) == before &&
                        g_TransitionState == stateBefore && vtxtest::ReadFile(Slot(2)) == other;
        if (ok) {
            ++refused;
            continue;
        }
        ADD_FAILURE() << what << " was not refused cleanly:\n" << log;
        // Stops at the first bad case, as the table has nine entries for each byte of the file.
        // The count after the loop then fails too.
        break;
    }
    StopLog();
    EXPECT_EQ(refused, static_cast<int>(damaged.size()));
    FreeLevelMenuData();
    g_Heroes[0] = nullptr;
    g_TransitionState = 0;

    // The genuine file loads as the checkpoint it is.
    vtxtest::WriteFile(path, genuine);
    deftest::GameLog log;
    // The same path and flag as in the loop, now with whole bytes: the refusals came from the
    // damage and not from the way the file was loaded.
    ASSERT_EQ(LoadHeroProfile(hero, path.c_str(), true), 0) << log.Text();
    EXPECT_STREQ(hero->name, "Ace Pilot");
    EXPECT_EQ(hero->cash, 67890);
    EXPECT_EQ(record_.checkY[0], 250);
}

// A save of an earlier build, whose check values covered only the lines from
// "hero_name" to "totals" and the hero's counts, loads when they are right;
// a file without a "chsm" line or with other values is damaged.
TEST_F(ProfileSave, EarlierBuildsCheckValuesAndFilesWithoutThem) {
    CHero* source = Filled();
    ASSERT_EQ(SaveHeroProfile(source, 2, "earlier", -1, -1), 0);
    Lines lines = Plain(2);
    const int check = Find(lines, "chsm=");
    // The cases below write to this index, and the loop below takes the lines in front of it as
    // the covered ones: the twelve head lines have the indexes 0 to 11.
    ASSERT_EQ(check, 12);
    // The earlier writer: Adler-32 of lines 2 to 12, then a mix of the counts.
    std::string profile;
    // Starts at 1, so the save's name line is not covered. The lines are joined without line ends
    // between them.
    for (int n = 1; n < check; ++n)
        profile += lines[static_cast<size_t>(n)];
    // The start value 1 is the usual one for Adler-32. The result is written as a signed number,
    // so a sum with its top bit set appears as a negative one.
    const int first = static_cast<int>(pkio_adler32(1, profile.data(), profile.size()));
    uint32_t mix = 0x5EED1234u;
    // Score, cash and the four totals come first in the list. Each step depends on the one before,
    // so the order counts, and the unsigned product wraps at 32 bits.
    for (int v : {12345, 67890, 11, 12, 13, 14, 5, 7})
        mix = (mix ^ static_cast<uint32_t>(v)) * 0x01000193u;
    const std::string earlier =
        "chsm=" + std::to_string(first) + ", " + std::to_string(static_cast<int>(mix));
    struct Case {
        const char* what;
        std::function<void(Lines&)> edit;
        bool loads;
    };
    const Case cases[] = {
        {"earlier check values", [&](Lines& l) { l[check] = earlier; }, true},
        {"earlier values, medals edited (not covered by them)",
         [&](Lines& l) {
             // Medals stand neither in the lines in front of the check line nor among the mixed
             // numbers, so the earlier values still match after this edit.
             l[check] = earlier;
             l[Find(l, "medals=")] = "medals=9";
         },
         true},
        {"earlier values, cash edited",
         [&](Lines& l) {
             // Cash is covered twice, by its own line in the sum and by its number in the mix, and
             // this edit changes the line the reader takes both from.
             l[check] = earlier;
             l[Find(l, "cash=")] = "cash=57890";
         },
         false},
        {"earlier values, atarix edited",
         [&](Lines& l) {
             l[check] = earlier;
             l.back() = "atarix=8";
         },
         false},
        {"no chsm line", [&](Lines& l) { l.erase(l.begin() + check); }, false},
        {"chsm values swapped",
         [&](Lines& l) {
             // The 5 is the length of "chsm=" and the 2 that of the comma and space: "chsm=12, 34"
             // becomes "chsm=34, 12".
             const std::string right = SaveCheckLine(l);
             const size_t comma = right.find(", ");
             l[check] = "chsm=" + right.substr(comma + 2) + ", " + right.substr(5, comma - 5);
         },
         false},
        {"right values, other spacing",
         [&](Lines& l) {
             // Drops just the space, so "chsm=12, 34" becomes "chsm=12,34". The right numbers are
             // not enough; the line has to match the writer's text.
             const std::string right = SaveCheckLine(l);
             l[check] = right.substr(0, right.find(", ") + 1) + right.substr(right.find(", ") + 2);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines edited = lines;
        c.edit(edited);
        // ScrambledAsIs() keeps the check line that each case has chosen.
        vtxtest::WriteFile(Slot(6), savetest::ScrambledAsIs(edited));
        deftest::GameLog log;
        CHero* h = Fresh();
        h->score = 4242;
        EXPECT_EQ(LoadHeroProfile(h, Slot(6).c_str(), false) == 0, c.loads) << log.Text();
        if (c.loads) {
            EXPECT_EQ(h->cash, 67890);
            EXPECT_EQ(log.ErrorLines(), 0) << log.Text();
        } else {
            EXPECT_EQ(h->score, 4242);
            // Two messages are possible: the case without a check line is incomplete, the others
            // have values that do not match.
            EXPECT_TRUE(log.Has("LoadProfile: Damaged save file: the check values do not match") ||
                        log.Has("LoadProfile: Incomplete save file: no 'chsm' line"))
                << log.Text();
        }
    }
}

// 1,000 SIGKILLs at varied moments of a process that writes two saves of
// the writer over the slot in turn: the slot always holds one of them whole,
// and the next save of the slot leaves no temporary file beside it.
// Whatever moment a kill lands on, both must hold.
TEST_F(ProfileSave, KillsDuringSavesLeaveTheOldOrTheNewFileAndNoTemporary) {
    CHero* h = Filled();
    // Cash 1 in the first file and 2 in the second makes the two saves differ in content, and the
    // hero keeps the 2 for the later saves of the test.
    h->cash = 1;
    ASSERT_EQ(SaveHeroProfile(h, 3, "kill", -1, -1), 0);
    const std::string first = vtxtest::ReadFile(Slot(3));
    vtxtest::WriteFile(dir_ + "/first.sav", first);
    h->cash = 2;
    ASSERT_EQ(SaveHeroProfile(h, 3, "kill", -1, -1), 0);
    const std::string second = vtxtest::ReadFile(Slot(3));
    vtxtest::WriteFile(dir_ + "/second.sav", second);
    ASSERT_NE(first, second);
    // Counts names that go on after "save_3.sav." with its last dot; the save itself ends before
    // that dot and is not counted.
    auto temporaries = [&] {
        int n = 0;
        if (DIR* d = opendir(saves_.c_str())) {
            while (const dirent* e = readdir(d))
                n += strncmp(e->d_name, "save_3.sav.", 11) == 0;
            closedir(d);
        }
        return n;
    };

    // These strings have to outlive the loop, as argv below holds pointers into them.
    const std::string target = Slot(3), a = dir_ + "/first.sav", b = dir_ + "/second.sav";
    char* const argv[] = {const_cast<char*>(SAVE_WRITE_LOOP), const_cast<char*>(target.c_str()),
                          const_cast<char*>(a.c_str()), const_cast<char*>(b.c_str()), nullptr};
    // The child gets this environment alone and nothing of the test's own.
    char* const env[] = {const_cast<char*>("ASAN_OPTIONS=detect_leaks=0"), nullptr};
    int kills = 0, leftBehind = 0;
    // A save made by the test takes a new place in the write order, so its bytes match neither
    // file. A writer killed before its first write leaves that save in the slot, so it has to be
    // allowed too. Until the first such save this is the second file.
    std::string resaved = second; // the last save of the test's own
    // The wait before each kill is k * 7919 modulo 3000 microseconds: none for k = 0, 1919 for 1,
    // 838 for 2 and never more than 2999. The loop ends at the first failure.
    for (int k = 0; k < 1000 && !HasFailure(); ++k) {
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, SAVE_WRITE_LOOP, nullptr, nullptr, argv, env), 0);
        // Moments spread over a few writes' time, the same on every run.
        usleep(static_cast<useconds_t>((k * 7919) % 3000));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // The child is gone before the file is read, so no write is still under way during the
        // comparison.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A writer that had already ended would mean the signal interrupted nothing, and the case
        // would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself";
        ++kills;
        const std::string now = vtxtest::ReadFile(target);
        EXPECT_TRUE(now == first || now == second || now == resaved)
            << "kill " << k << " left " << now.size() << " bytes of neither save";
        // True after the 100th kill and after every further hundred, so ten times in all. How many
        // temporary files lie there depends on timing, so the number is just recorded.
        if (k % 100 == 99) {
            leftBehind += temporaries();
            // The next save of the slot clears what the killed writers left.
            ASSERT_EQ(SaveHeroProfile(h, 3, "kill", -1, -1), 0);
            EXPECT_EQ(temporaries(), 0) << "after kill " << k;
            resaved = vtxtest::ReadFile(target);
            // The two saves differ in their write order and so in their check values. In the
            // format without the order they must be the same.
            EXPECT_EQ(TodaysFormat(savetest::PlainLines(resaved)),
                      TodaysFormat(savetest::PlainLines(second)));
        }
    }
    EXPECT_EQ(kills, 1000);
    RecordProperty("temporaries_left_by_kills", leftBehind);
    EXPECT_EQ(CheckSaveFile(target.c_str(), "test", nullptr), 0);
}

// The limit is 255 characters for the whole line. "name=" takes 5, so a name of 250 just fits and
// one of 251 makes a line of 256, which must fail the save.
TEST_F(ProfileSave, ALineTooLongFailsTheSaveAndKeepsTheOldFile) {
    deftest::GameLog log;
    CHero* h = Filled();
    ASSERT_EQ(SaveHeroProfile(h, 3, "old", -1, -1), 0);
    const std::string old = vtxtest::ReadFile(Slot(3));
    // "name=" and 250 characters is the longest line the reader takes.
    const std::string longest(250, 'n');
    // Goes to slot 5, so slot 3 still holds the old file when the longer name is tried on it.
    ASSERT_EQ(SaveHeroProfile(h, 5, longest.c_str(), -1, -1), 0);
    SaveFileSummary summary;
    ASSERT_EQ(CheckSaveFile(Slot(5).c_str(), "test", &summary), 0) << log.Text();
    EXPECT_EQ(summary.name, longest);
    const std::string name(251, 'n');
    EXPECT_EQ(SaveHeroProfile(h, 3, name.c_str(), -1, -1), PZ_FAIL);
    EXPECT_EQ(vtxtest::ReadFile(Slot(3)), old);
    EXPECT_TRUE(log.Has("CHero::SaveProfile: Unable to write file " + Slot(3) +
                        " (line 1 is longer than 255 characters)"))
        << log.Text();
}

// Writes that fail on the way keep the old file as it was and leave no
// temporary file behind.
TEST_F(ProfileSave, FailedWritesKeepTheOldFile) {
    CHero* h = Filled();
    ASSERT_EQ(SaveHeroProfile(h, 3, "old", -1, -1), 0);
    const std::string old = vtxtest::ReadFile(Slot(3));
    // Makes the new save differ from the old one, so a file that was replaced after all would be
    // noticed.
    h->score = 1;

    // A child allowed to write only 64 bytes per file.
    int pipeFds[2];
    // Carries the child's error output back, as the message about the failed write appears in the
    // child and not here.
    ASSERT_EQ(pipe(pipeFds), 0);
    // The limit is set in a child because it holds for the whole process and would break later
    // writes of the test.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], 2);
        // The default action of this signal ends the process. When it is ignored, the write itself
        // fails with "File too large", and the save can report it.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Leaves at once, without running the test program's exit handlers a second time. The
        // status is 0 when the save failed as expected.
        _exit(SaveHeroProfile(h, 3, "new", -1, -1) == PZ_FAIL ? 0 : 1);
    }
    // Needed for the loop below to end: read() reports the end of the pipe only when no write end
    // is open any more.
    close(pipeFds[1]);
    std::string err;
    char buffer[512];
    // The pipe is emptied before waitpid(), so a child with much to say cannot block on a full
    // pipe while the parent waits for it.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_NE(err.find("CHero::SaveProfile: Unable to write file " + Slot(3) + " (File too large)"),
              std::string::npos)
        << err;
    EXPECT_EQ(vtxtest::ReadFile(Slot(3)), old);

    // A directory where the file should be.
    deftest::GameLog log;
    const std::string inTheWay = Slot(4);
    mkdir(inTheWay.c_str(), 0700);
    // The file inside shows afterwards that the directory was neither emptied nor replaced.
    vtxtest::WriteFile(inTheWay + "/keep", "k");
    EXPECT_EQ(SaveHeroProfile(h, 4, "new", -1, -1), PZ_FAIL);
    EXPECT_TRUE(
        log.Has("CHero::SaveProfile: Unable to write file " + inTheWay + " (it is a directory)"))
        << log.Text();
    EXPECT_EQ(vtxtest::ReadFile(inTheWay + "/keep"), "k");
    EXPECT_EQ(vtxtest::ReadFile(Slot(3)), old);

    // Nothing but the saves and the directory in the way is left.
    const vtxtest::ProcessResult ls = vtxtest::RunProcess({"/bin/ls", "-A", saves_});
    // With -A the names that begin with a dot are listed too, so a hidden temporary file would be
    // found as well.
    EXPECT_EQ(ls.out, "save_3.sav\nsave_4.sav\n");
}

// The whole load: the hero's definitions, ship picture and jet-pack look-ups
// from a small data set in the working directory, texture names without GL.
class HeroLoad : public ProfileSave {
protected:
    // Stands in for glGenTextures. It starts at 1 because GL gives out no texture named 0, and it
    // counts on across the tests.
    static void GenNames(GLsizei n, GLuint* names) {
        static GLuint next = 1;
        for (GLsizei i = 0; i < n; ++i)
            names[i] = next++;
    }

    // The base set-up comes first, since dir_ and the hero models are used right after it. The old
    // working directory is noted before the change to dir_, so that TearDown() can go back.
    void SetUp() override {
        ProfileSave::SetUp();
        glGenTextures = GenNames;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
        ASSERT_EQ(system(("mkdir -p '" + dir_ + "/DATA/DEFS'").c_str()), 0);
        vtxtest::WriteFile(
            dir_ + "/DATA/DEFS/Hero.txt",
            "explosion = EXPL_OTHER\nexplosion = EXPL_OTHER\nexplosion = EXPL_OTHER\n");
        // Each model gets the path prefix "ship" below, and this is the picture found for it; the
        // tests expect five frames in the sprite made from it.
        vtxtest::WriteFile(dir_ + "/ship_0_0.bmp",
                           vtxtest::MakeBmp(50, 8, [](int, int) { return 0x00ff00u; }));
        for (int m = 0; m < g_HeroModels->count; ++m)
            g_HeroModels->items[m]->bitmap_small = new CPZString((dir_ + "/ship").c_str());
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        g_ExplosionTypes = new CPZArray<CExplosionType>();
        // The two names looked for stand at 1 and 2, behind one that is not wanted, so a look-up
        // that just returned the first entry would be caught. The emitters and weapons are laid
        // out in the same way.
        for (const char* n : {"EXPL_OTHER", "EXPL_MAUL", "EXPL_MAGNETO"}) {
            CExplosionType* t = new CExplosionType();
            snprintf(t->name, sizeof t->name, "%s", n);
            g_ExplosionTypes->Add(t);
        }
        g_EmitorTypes = new CPZArray<CEmitorType>();
        for (const char* n : {"SMOKE", "HERO_JET_PACK"}) {
            CEmitorType* t = new CEmitorType();
            snprintf(t->name, sizeof t->name, "%s", n);
            g_EmitorTypes->Add(t);
        }
        g_WeaponDefs = new CPZArray<CWeaponDef>();
        for (const char* n : {"GUN", "JET_PACK_GUN"}) {
            CWeaponDef* d = new CWeaponDef();
            snprintf(d->name, sizeof d->name, "%s", n);
            g_WeaponDefs->Add(d);
        }
        // With -1 the loads in these tests give a jetpack_mode of 0; one case below sets another
        // level.
        g_JetpackLevel = -1;
    }
    void TearDown() override {
        EXPECT_EQ(chdir(cwd_.c_str()), 0);
        // The heroes go before the definitions, because a loaded hero's jet-pack emitter points to
        // a type that is deleted below.
        heroes_.clear();
        FreeAllWeaponDefs();
        g_EmitorTypes->DeleteAll();
        delete g_EmitorTypes;
        g_EmitorTypes = nullptr;
        g_ExplosionTypes->DeleteAll();
        delete g_ExplosionTypes;
        g_ExplosionTypes = nullptr;
        glGenTextures = nullptr;
        ProfileSave::TearDown();
    }

    // The working directory from before the test.
    std::string cwd_;
};

TEST_F(HeroLoad, MissingInActionRuleAndTheSetUp) {
    deftest::GameLog log;
    CHero* saved = Filled();
    saved->totals[2] = 13;
    for (int slot : {0, 5})
        ASSERT_EQ(SaveHeroProfile(saved, slot, "s", -1, -1), 0);
    ASSERT_EQ(SaveHeroProfile(saved, kCheckPointSaveSlot, "CHECK_POINT", 10, 20), 0);

    // Which file is loaded, with or without the checkpoint flag, and the missing-in-action count
    // that must result. The files hold 13 and the hero starts with 2, so the number shows whose
    // count was kept.
    struct Case {
        const char* what;
        int slot;
        bool checkpoint;
        int missing; // the count after the load; the hero had 2
    };
    const Case cases[] = {
        {"slot 0 keeps the hero's count", 0, false, 2},
        {"slots 1 to 9 take the file's", 5, false, 13},
        {"the checkpoint file keeps the hero's", 5, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHero* h = Fresh();
        // The file names ship model 1, so starting from the first model shows that the load
        // changes it.
        h->model = g_HeroModels->items[0];
        h->totals[2] = 2;
        ASSERT_EQ(LoadHero(h, c.slot, c.checkpoint), 0) << log.Text();
        EXPECT_EQ(h->totals[2], c.missing);
        EXPECT_EQ(h->score, 12345);
        EXPECT_EQ(h->model, g_HeroModels->items[1]);
        ASSERT_NE(h->ship_sprite, nullptr);
        EXPECT_EQ(h->ship_sprite->frameCount, 5);
        // The current set's items are mounted, the others in the cargo bay.
        EXPECT_EQ(h->curr_ws, 2);
        // Set 2 is the current one and holds GUN_B, the second item. GUN_A is listed in set 0 as
        // well, but an item is mounted only by the current set.
        EXPECT_EQ(h->items->head->next->state, ITEM_STATE_MOUNTED);
        EXPECT_EQ(h->items->head->state, ITEM_STATE_CARGO);
        EXPECT_EQ(h->weapon_sets[1]->count, 2);
        EXPECT_EQ(h->jetpack_mode, 0);
        // These three are indexes into the tables made by SetUp(), where the wanted name is not
        // the first.
        EXPECT_EQ(h->jetpack_gun, 1);
        EXPECT_EQ(h->maul_explosion, 1);
        EXPECT_EQ(h->magneto_explosion, 2);
        ASSERT_NE(h->jetpack_emitor, nullptr);
        EXPECT_EQ(h->jetpack_emitor->type, g_EmitorTypes->items[1]);
        EXPECT_EQ(h->jetpack_emitor->x, -32);
        EXPECT_EQ(h->jetpack_emitor->y, -12);
    }
    EXPECT_EQ(log.ErrorLines(), 0) << log.Text();

    // A missing slot fails and leaves the hero as it was: no new game.
    CHero* h = Fresh();
    h->model = g_HeroModels->items[0];
    h->score = 77;
    h->face = 4;
    // No file was ever saved to slot 3 here. The load has to report that and not start over with
    // default values.
    EXPECT_EQ(LoadHero(h, 3, false), PZ_FAIL);
    EXPECT_EQ(h->score, 77);
    EXPECT_EQ(h->face, 4);

    // A level that flies the jet pack.
    g_JetpackLevel = 2;
    // The same file gave a jetpack_mode of 0 in the loop above, so the difference comes from
    // g_JetpackLevel alone.
    EXPECT_EQ(LoadHero(h, 5, false), 0);
    EXPECT_EQ(h->jetpack_mode, 1);
    g_JetpackLevel = -1;
}

TEST_F(HeroLoad, EachMissingLookUpFailsWithItsMessage) {
    struct Case {
        const char* message;
        // Points into the live definition, so writing through it renames the entry the look-up
        // goes by.
        char* name; // renamed for the case
    };
    const Case cases[] = {
        {"Unable to init jet pack weapon for hero", g_WeaponDefs->items[1]->name},
        {"Unable to set hero jet pack emitor", g_EmitorTypes->items[1]->name},
        {"Maul explosion not defined", g_ExplosionTypes->items[1]->name},
        {"Magneto explosion not defined", g_ExplosionTypes->items[2]->name},
    };
    CHero* h = Fresh();
    h->model = g_HeroModels->items[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        deftest::GameLog log;
        const std::string name = c.name;
        // One changed character is enough for the exact look-up to miss, as with "-ET_PACK_GUN".
        // It is put back below, and the load must then succeed, which shows that the name was the
        // sole cause.
        c.name[0] = '-';
        EXPECT_EQ(LoadHero(h, -2, false), PZ_FAIL);
        EXPECT_TRUE(log.Has(std::string("! ") + c.message + " !")) << log.Text();
        c.name[0] = name[0];
        EXPECT_EQ(LoadHero(h, -2, false), 0) << log.Text();
    }
}

// Root writes into a read-only directory: the save runs as an unprivileged
// user.
TEST_F(ProfileSave, AReadOnlySavesDirectoryKeepsTheOldFile) {
    CHero* h = Filled();
    ASSERT_EQ(SaveHeroProfile(h, 3, "old", -1, -1), 0);
    const std::string old = vtxtest::ReadFile(Slot(3));
    // The body returns its findings as text, empty when all went well, and the check on that text
    // is made outside it.
    const std::string failed = vtxtest::RunUnprivileged({dir_, saves_, Slot(3)}, [&] {
        // Without the write permission no file can be created in the directory. The mode is set
        // back to 0700 before the body returns.
        if (chmod(saves_.c_str(), 0500) != 0)
            return std::string("chmod: ") + strerror(errno);
        deftest::GameLog log;
        h->score = 1;
        std::string text;
        if (SaveHeroProfile(h, 3, "new", -1, -1) != PZ_FAIL)
            text += "the save into a read-only directory did not fail; ";
        if (!log.Has("CHero::SaveProfile: Unable to write file " + Slot(3) +
                     " (Permission denied)"))
            text += "no log line: " + log.Text();
        chmod(saves_.c_str(), 0700);
        return text;
    });
    EXPECT_EQ(failed, "");
    EXPECT_EQ(vtxtest::ReadFile(Slot(3)), old);
}

TEST_F(ProfileSave, TheCheckpointHookSavesTheCheckpointFile) {
    CHero* h = Filled();
    // The whole hook table is kept and put back, so later tests find it as it was.
    const LevelFlowHooks saved = g_LevelFlowHooks;
    // The default hook must fail and write nothing, so a game without the save hook does not take
    // a checkpoint for saved.
    g_LevelFlowHooks.saveCheckpoint = kLevelFlowHookDefaults.saveCheckpoint;
    EXPECT_EQ(g_LevelFlowHooks.saveCheckpoint(h, 300, 200), PZ_FAIL) << "not installed: a failure";
    EXPECT_FALSE(vtxtest::FileExists(Slot(kCheckPointSaveSlot))) << "not installed: no save";
    g_LevelFlowHooks.saveCheckpoint = SaveCheckpoint;
    EXPECT_EQ(g_LevelFlowHooks.saveCheckpoint(h, 300, 200), 0);
    g_LevelFlowHooks = saved;
    const Lines lines = Plain(kCheckPointSaveSlot);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "name=CHECK_POINT");
    EXPECT_EQ(lines[Find(lines, "check_pos")], "check_pos=300,200");
}

// Slot 0 has a hero and slot 1 has none, so both sources of the start hull are seen: the hero's
// max_hull and -1.
TEST(CheckPointRecord, ResetGivesFreshValuesPerSlot) {
    CHero hero;
    hero.max_hull = 2400;
    g_Heroes[0] = &hero;
    CCheckPoint record;
    // Spoils fields in both slots before the reset, so values that were fresh from the start
    // cannot hide a field that Reset() forgets.
    record.checkX[1] = 9;
    record.levelValues[0][4] = 3;
    record.scriptGlobals[1][2] = 8;
    record.changedFlags[0][0] = 1;
    record.Reset();
    // The hero is a local of this test, so the global pointer must not outlive it.
    g_Heroes[0] = nullptr;
    EXPECT_FLOAT_EQ(record.startHull[0], 2400.0f);
    EXPECT_FLOAT_EQ(record.startHull[1], -1.0f) << "no hero in slot 1";
    for (int s = 0; s < kCheckPointSlots; ++s) {
        EXPECT_FLOAT_EQ(record.startHeat[s], 0.0f);
        EXPECT_EQ(record.checkX[s], 0);
        EXPECT_EQ(record.checkY[s], -1);
        for (int v : record.levelValues[s])
            EXPECT_EQ(v, 0);
        for (int g = 0; g < kCheckPointScriptGlobals; ++g) {
            EXPECT_EQ(record.scriptGlobals[s][g], 0);
            EXPECT_EQ(record.changedFlags[s][g], 0);
        }
    }
    // The record's order of the level counters.
    EXPECT_EQ(CheckPointValueOfCounter(0), 0);
    // Counter 8 stands second in the record but fifth in the file's check_values line, so an index
    // of one order must not be used for the other.
    EXPECT_EQ(CheckPointValueOfCounter(8), 1);
    EXPECT_EQ(CheckPointValueOfCounter(4), 8);
}

} // namespace
