// The checkpoint record's reset: fresh-start values for both hero slots,
// each slot's start hull asked of the heroes through the record's hook.
#include "game/state/checkpoint.h"

#include <gtest/gtest.h>

namespace {

struct Hulls {
    float slot[kCheckPointSlots];
};
// The hook's lambda captures nothing, so it reads the hulls from here; a test sets them before it
// makes or resets a record.
Hulls s_hulls;

class CheckPointReset : public ::testing::Test {
protected:
    void SetUp() override {
        // The hooks are global and a test may swap the whole set, so the old set is kept here and
        // put back in TearDown.
        saved_ = g_CheckPointHooks;
        g_CheckPointHooks.heroMaxHull = [](int slot) {
            // No case uses -7, so a hull asked for a slot out of range fails the comparison
            // instead of passing as "no hero" (-1).
            return slot >= 0 && slot < kCheckPointSlots ? s_hulls.slot[slot] : -7.0f;
        };
    }
    void TearDown() override { g_CheckPointHooks = saved_; }

    // A record holding a resumed checkpoint's values in both slots.
    static void Resume(CCheckPoint& record) {
        // Each value differs from its fresh one (checkY 210 against -1, the flags 1 against 0), so
        // a field the reset skips is noticed.
        for (int i = 0; i < kCheckPointSlots; ++i) {
            record.startHull[i] = 730.0f;
            record.startHeat[i] = 120.0f;
            record.checkX[i] = 5000;
            record.checkY[i] = 210;
            for (int& v : record.levelValues[i])
                v = 42;
            for (int g = 0; g < kCheckPointScriptGlobals; ++g)
                record.scriptGlobals[i][g] = record.changedFlags[i][g] = 1;
        }
    }

    CheckPointHooks saved_;
};

TEST_F(CheckPointReset, EachSlotTakesItsHerosHullAndTheRestStartsFresh) {
    struct Case {
        const char* what;
        Hulls heroes;
    } cases[] = {
        {"a hero in slot 0 only", {{2600.0f, -1.0f}}},
        {"heroes in both slots", {{2600.0f, 1800.0f}}},
        {"no hero at all", {{-1.0f, -1.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_hulls = c.heroes;
        CCheckPoint record;
        // Construction already gives fresh values; without this the checks would pass even if
        // Reset did nothing.
        Resume(record);
        record.Reset();
        for (int i = 0; i < kCheckPointSlots; ++i) {
            EXPECT_EQ(record.startHull[i], c.heroes.slot[i]) << i;
            EXPECT_EQ(record.startHeat[i], 0.0f);
            EXPECT_EQ(record.checkX[i], 0);
            EXPECT_EQ(record.checkY[i], -1);
            for (int v : record.levelValues[i])
                EXPECT_EQ(v, 0);
            for (int g = 0; g < kCheckPointScriptGlobals; ++g) {
                EXPECT_EQ(record.scriptGlobals[i][g], 0);
                EXPECT_EQ(record.changedFlags[i][g], 0);
            }
        }
    }
}

TEST_F(CheckPointReset, ANewRecordIsFreshAndAnEmptyHookReadsAsNoHeroes) {
    s_hulls = {{2600.0f, -1.0f}};
    // Reset is not called here: the hull of 2600 must come from construction asking the hook.
    const CCheckPoint made;
    EXPECT_EQ(made.startHull[0], 2600.0f);
    EXPECT_EQ(made.checkY[0], -1);
    // s_hulls still holds 2600 for slot 0, so the -1 expected below can only come from the default
    // hooks.
    g_CheckPointHooks = kCheckPointHookDefaults;
    CCheckPoint record;
    Resume(record);
    record.Reset();
    EXPECT_EQ(record.startHull[0], -1.0f);
    EXPECT_EQ(record.startHull[1], -1.0f);
    EXPECT_EQ(record.checkX[0], 0);
}

} // namespace
