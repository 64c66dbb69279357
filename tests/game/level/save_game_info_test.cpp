// Save-slot summaries: read from the files the hero's writer makes, empty
// and damaged slots told apart, and the summary of a save just made.
#include <gtest/gtest.h>

#include <string>

#include "engine/external_text.h"
#include "game/level/level_menu_data.h"
#include "game/level/save_game_info.h"
#include "tests/game/actors/definition_log.h"
#include "tests/game/level/save_fixture.h"

namespace {

using savetest::Find;
using savetest::Lines;
using savetest::PlainLines;
using savetest::Scrambled;

// Checks the slot summaries against real save files. Save has the game write a slot and may then
// alter one line of it, after which the tests load a summary from the file, refresh the whole slot
// list, or compare the summary kept in the menu data with one read back. The base class makes the
// world first, because SetUp here overwrites the game definition that it wrote. TearDown frees the
// menu data and the texts before the base class takes the world down.
class SaveSlots : public savetest::SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        // Ten bonus levels, so that any bonus entry of the cases is known.
        std::string def = "level = title\nscreen = s\nlevel = hangar\nscreen = s\n";
        // Entries 0 to 9 now exist, so the 9 used below is the last one known. Only two levels
        // remain, 0 and 1, which is why Save uses level 1.
        for (int b = 0; b < 10; ++b)
            def += "bonus_level = b" + std::to_string(b) + "\n";
        vtxtest::WriteFile(g_GameDefPaths->items[0]->text, def);
    }
    void TearDown() override {
        FreeLevelMenuData();
        FreeExternalStrings();
        SaveWorld::TearDown();
    }
    // A save of slot by the writer, its level 1, with one line edited.
    void Save(int slot, const char* name, const std::string& prefix = "",
              const std::string& line = "") {
        CHero* h = Fresh();
        // Score and cash depend on the slot, so a summary read from the wrong file is noticed:
        // slot 3 has 301 points and 3002 in cash.
        h->score = 100 * slot + 1;
        h->cash = 1000 * slot + 2;
        g_LevelIndex = 1;
        ASSERT_EQ(SaveHeroProfile(h, slot, name, -1, -1), 0);
        if (prefix.empty())
            return;
        // Replaces the first line with the prefix. If there is none, the new line goes in before
        // the last two, so that the writer's closing lines stay at the end. Put then renews the
        // check values.
        Lines lines = Plain(slot);
        const int at = Find(lines, prefix);
        if (at >= 0)
            lines[at] = line;
        else
            lines.insert(lines.end() - 2, line);
        Put(slot, lines);
    }
};

TEST_F(SaveSlots, ASummaryStartsAsAnEmptySlot) {
    // The empty slot's text is fetched when a summary is made, so this one, made before the texts
    // are loaded, has no name.
    CSaveGameInfo bare;
    EXPECT_STREQ(bare.name, "") << "no bundle, no text";
    ASSERT_EQ(LoadExternalStrings((vtxtest::SourceDir() + "/data/defs/text_en.txt").c_str()), 0);
    CSaveGameInfo info;
    EXPECT_EQ(info.slot, -1);
    EXPECT_EQ(info.level, -1);
    EXPECT_EQ(info.bonusLevel, -1);
    EXPECT_EQ(info.score, 0);
    EXPECT_EQ(info.cash, 0);
    EXPECT_STREQ(info.name, "- empty -");
    EXPECT_EQ(info.valid, 0);
    EXPECT_EQ(info.damaged, 0);
}

TEST_F(SaveSlots, LoadReadsTheSlotsFileAndTellsEmptyFromDamaged) {
    // Longer than the name field: 31 letters come back from the 40.
    const std::string longName(40, 'L');
    Save(1, "Hangar, day two");
    Save(2, longName.c_str());
    // The second number is the bonus level, so 7,9 gives 9. With a single number there is no bonus
    // level, yet the save still counts as valid.
    Save(3, "bonus", "bonus_level", "bonus_level.1=7,9");
    Save(4, "one value", "bonus_level", "bonus_level.1=7");
    // No level 999 is defined, so the file reads as damaged although its check values are right.
    Save(5, "broken", "level=", "level=999");
    // A file of no bytes is damaged, while slot 7, which has no file, is merely empty.
    vtxtest::WriteFile(Slot(6), "");

    struct Case {
        int slot;
        int result;
        int valid, damaged;
        std::string name;
        int score, cash, level, bonus;
    };
    const Case cases[] = {
        {1, 0, 1, 0, "Hangar, day two", 101, 1002, 1, -1},
        {2, 0, 1, 0, std::string(31, 'L'), 201, 2002, 1, -1},
        {3, 0, 1, 0, "bonus", 301, 3002, 1, 9},
        {4, 0, 1, 0, "one value", 401, 4002, 1, -1},
        {5, PZ_FAIL, 0, 1, "before", 0, 0, -1, -1},
        {6, PZ_FAIL, 0, 1, "before", 0, 0, -1, -1},
        {7, PZ_FAIL, 0, 0, "before", 0, 0, -1, -1}, // no file: quietly empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        deftest::GameLog log;
        CSaveGameInfo info;
        // Set beforehand to show what Load resets: on failure the bonus level goes back to -1, but
        // the name is left as it was.
        snprintf(info.name, sizeof info.name, "%s", "before");
        info.bonusLevel = 5;
        EXPECT_EQ(info.Load(c.slot), c.result);
        EXPECT_EQ(info.slot, c.slot);
        EXPECT_EQ(info.valid, c.valid);
        EXPECT_EQ(info.damaged, c.damaged);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.score, c.score);
        EXPECT_EQ(info.cash, c.cash);
        EXPECT_EQ(info.level, c.level);
        EXPECT_EQ(info.bonusLevel, c.bonus);
        // A damaged slot logs exactly one error line; valid and empty slots log none.
        EXPECT_EQ(log.ErrorLines(), c.damaged) << log.Text();
    }

    CSaveGameInfo info;
    // Slots run from 0 to 9, so these are the nearest numbers outside. They are refused before the
    // summary's own slot number is touched.
    for (int outside : {-1, 10}) {
        info.slot = 4;
        EXPECT_EQ(info.Load(outside), PZ_FAIL);
        EXPECT_EQ(info.slot, 4) << "nothing changed";
    }

    // The level load makes all ten afresh in the menu data.
    RefreshSaveSlots();
    CSaveGameInfo* const* slots = g_LevelMenuData.saveSlots;
    for (int n = 0; n < kSaveSlotCount; ++n) {
        ASSERT_NE(slots[n], nullptr);
        EXPECT_EQ(slots[n]->slot, n);
        // Slots 0 and 7 to 9 have no file and are neither valid nor damaged.
        EXPECT_EQ(slots[n]->valid, n >= 1 && n <= 4) << n;
        EXPECT_EQ(slots[n]->damaged, n == 5 || n == 6) << n;
    }
    EXPECT_STREQ(slots[1]->name, "Hangar, day two");
}

TEST_F(SaveSlots, ASavedSlotsSummaryMatchesWhatItsFileReadsBack) {
    struct Case {
        int index; // g_BonusIndex
        int bonus;
    };
    // The list below holds 4 and 6, so index 0 means bonus level 4 and index 1 means 6. Index 2 is
    // past the end and, like -1, gives no bonus level.
    const Case cases[] = {{-1, -1}, {0, 4}, {1, 6}, {2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CHero* h = Fresh(); // clears the bonus levels
        delete g_BonusLevels;
        g_BonusLevels = new CPZIList();
        g_BonusLevels->Add(4);
        g_BonusLevels->Add(6);
        g_BonusIndex = c.index;
        g_LevelIndex = 1;
        h->score = 5;
        h->cash = 6;
        // Made in the first round only. Later rounds reuse it, so the last case also shows that
        // the 6 from the round before is replaced by -1.
        if (!g_LevelMenuData.saveSlots[8])
            g_LevelMenuData.saveSlots[8] = new CSaveGameInfo();
        ASSERT_EQ(SaveHeroToSlot(h, 8, "made now"), 0);
        CSaveGameInfo* saved = g_LevelMenuData.saveSlots[8];
        CSaveGameInfo read;
        ASSERT_EQ(read.Load(8), 0);
        // The order value must be the same in the menu data as in the file, or the slot just saved
        // would rank differently after the next refresh.
        EXPECT_GT(read.order, 0);
        EXPECT_EQ(saved->order, read.order);
        for (const CSaveGameInfo* info : {saved, &read}) {
            EXPECT_EQ(info->slot, 8);
            EXPECT_EQ(info->level, 1);
            EXPECT_EQ(info->bonusLevel, c.bonus);
            EXPECT_EQ(info->score, 5);
            EXPECT_EQ(info->cash, 6);
            EXPECT_STREQ(info->name, "made now");
            EXPECT_EQ(info->valid, 1);
        }
    }
}

} // namespace
