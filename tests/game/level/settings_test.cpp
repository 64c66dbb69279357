// Settings of "game.cfg": the keys read at start-up, the control slots and
// the writers of the options and controls, on a temporary settings file.
#include "game/level/settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "game/actors/particle.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "platform/profile.h"
#include "tests/support/test_env.h"

namespace {

// Drives the settings code in both directions through one temporary file. For reading, Put writes
// a "game.cfg", LoadGameSettings runs, and the globals it filled are compared; for writing, the
// globals are set, SaveControls or SaveOptions runs, and the file's lines are compared. The
// globals outlive a load, so most tests first give them values that a correct load must change.
// The profile reader caches the file, so a new text has to go through Put, which drops the cache.
// The list holds the built-in keys of slots 0 to 39.
const std::vector<int> kDefaults = {273, 113, 264, 274, 97,  258, 276, 111, 260, 275,
                                    108, 262, 306, 32,  328, 305, 324, 308, 98,  329,
                                    307, 325, 304, 110, 330, 303, 326, 49,  50,  51,
                                    52,  53,  44,  122, 332, 46,  120, 333, 116, 118};

// A copy of all the slots, so that it can be kept and compared after g_Controls has changed.
std::vector<int> Controls() {
    return std::vector<int>(g_Controls, g_Controls + kControlCount);
}

// Splits at newlines. A last line without a newline still counts, and a newline at the very end
// adds no empty line, but empty lines in the middle are kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = vtxtest::MakeTempDir("settings");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/game.cfg";
        snprintf(g_IniPath, sizeof g_IniPath, "%s", path_.c_str());
        // A mark that is in none of the key lists used here: a slot that still holds 999 after a
        // load was not written by it.
        for (int& c : g_Controls)
            c = 999;
    }
    void TearDown() override {
        // The cache is dropped so that the next test does not read this one's settings.
        ProfileCacheFree();
        delete g_Screen;
        g_Screen = nullptr;
        delete g_LevelBaseDir;
        g_LevelBaseDir = nullptr;
        delete g_DefaultKeys;
        g_DefaultKeys = nullptr;
        g_IniPath[0] = '\0';
        vtxtest::RemoveTree(dir_);
    }
    void Put(const std::string& text) {
        // Without this the next load could still answer from the text read before. It must come
        // before the load, as LoadGameSettings is not relied on to notice a changed file.
        ProfileCacheFree();
        ASSERT_TRUE(vtxtest::WriteFile(path_, text));
    }
    std::string Read() const { return vtxtest::ReadFile(path_); }

    std::string dir_, path_;
};

TEST_F(Settings, ControlsValueFillsTheSlots) {
    std::vector<int> three(kControlCount, 0);
    three[0] = 7;
    three[1] = 8;
    three[2] = 9;
    std::vector<int> first41;
    std::string list45;
    // The list runs from 1000 to 1044. Slots 0 to 40 take 1000 to 1040 and the last four numbers
    // are ignored.
    for (int i = 0; i < 45; ++i) {
        list45 += (i ? "," : "") + std::to_string(1000 + i);
        if (i < kControlCount)
            first41.push_back(1000 + i);
    }
    std::vector<int> defaults = kDefaults;
    defaults.push_back(0); // slot 40 has no default key and stays unbound

    struct Case {
        const char* name;
        std::string file;
        std::vector<int> expected;
    } cases[] = {
        {"no controls key: the default list", "MISC\nShow_rects 1\n", defaults},
        {"empty controls value: the default list", "controls\n", defaults},
        {"a single 0 unbinds every slot", "controls 0\n", std::vector<int>(kControlCount, 0)},
        {"three numbers, the rest unbound", "controls 7, 8\t9\n", three},
        {"45 numbers: the first 41", "controls " + list45 + "\n", first41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.file);
        // Slot 40 needs this: the default list does not reach it, so after a load of the defaults
        // it still holds what stood there before.
        for (int& slot : g_Controls)
            slot = 0;
        LoadGameSettings();
        EXPECT_EQ(Controls(), c.expected);
    }
}

// The keys the game reads itself whatever the controls say: a default
// binding on one of them would act twice (P moving right and pausing).
TEST_F(Settings, NoDefaultControlSharesAFixedGameKey) {
    struct Fixed {
        int code;
        const char* role;
    };
    std::vector<Fixed> fixed = {{112, "pause (p)"}, {27, "menu (Escape)"}, {96, "console (`)"}};
    // The function keys have the codes 282 to 296.
    for (int f = 1; f <= 15; ++f)
        fixed.push_back({281 + f, "function key"});
    Put("MISC\nShow_rects 0\n");
    for (int& c : g_Controls)
        c = 0;
    LoadGameSettings();
    for (int slot = 0; slot < kControlCount; ++slot) {
        for (const Fixed& key : fixed)
            EXPECT_NE(g_Controls[slot], key.code)
                << "control " << slot << " is bound to the " << key.role;
    }
    // Guards the loop above, which would also pass if the load had left every slot at 0.
    EXPECT_EQ(Controls(), [] {
        std::vector<int> d = kDefaults;
        d.push_back(0);
        return d;
    }()) << "the defaults were read";
}

TEST_F(Settings, ResetControlsKeepsSlotsPastTheDefaultList) {
    Put("default 5,6, 7\n");
    LoadGameSettings();
    ASSERT_EQ(g_DefaultKeys->count, 3);
    // Three default keys fill slots 0 to 2; the others keep the 999 from SetUp, as a short list
    // does not clear the rest.
    std::vector<int> expected(kControlCount, 999);
    expected[0] = 5;
    expected[1] = 6;
    expected[2] = 7;
    EXPECT_EQ(Controls(), expected);

    for (int& slot : g_Controls)
        slot = 1;
    // A key in the one slot that has no default. It has to survive both the load and the reset
    // that follow.
    g_Controls[40] = 77;
    Put("");
    LoadGameSettings();
    // An empty file brings back the built-in list of 40 keys in place of the three from before.
    EXPECT_EQ(g_DefaultKeys->count, 40);
    // Changed after the load, so that ResetControls has something to restore: the slot must return
    // to 273.
    g_Controls[0] = 1;
    ResetControls();
    std::vector<int> withSlot40 = kDefaults;
    withSlot40.push_back(77);
    EXPECT_EQ(Controls(), withSlot40);
}

TEST_F(Settings, SaveControlsWritesOneCommaList) {
    Put("VIDEO\nwidth 800\n[INPUT]\ncontrols 1,2\n");
    for (int i = 0; i < kControlCount; ++i)
        g_Controls[i] = i * 3;
    // 65541 does not fit in 16 bits; cut to them it would be written as 5.
    g_Controls[40] = 0x10005;
    SaveControls();
    std::string expected = "controls ";
    for (int i = 0; i < kControlCount; ++i)
        expected += (i ? "," : "") + std::to_string(i == 40 ? 0x10005 : i * 3);
    // The old "controls" line is replaced where it stands, and the other lines keep their text and
    // order.
    EXPECT_EQ(Lines(Read()), (std::vector<std::string>{"VIDEO", "width 800", "[INPUT]", expected}));

    // Read back, the slots come out as they went in.
    std::vector<int> saved = Controls();
    // Cleared first, so that the values compared can only have come from the file.
    for (int& slot : g_Controls)
        slot = 0;
    LoadGameSettings();
    EXPECT_EQ(Controls(), saved);
}

TEST_F(Settings, StartupKeysDefaultsAndValues) {
    // Set to non-zero values so that the zeros expected below prove the load resets debug flags
    // that the file does not name.
    g_DebugFlags.superdetector = 5;
    g_DebugFlags.shopShowAll = 1;
    Put("");
    LoadGameSettings();
    EXPECT_EQ(g_ShowRects, 0);
    EXPECT_EQ(g_EscQuit, 0);
    EXPECT_EQ(g_DetailLevel, 4);
    // The setting is stored multiplied by 20, so the default of 50 becomes 1000.
    EXPECT_EQ(g_MouseSensitivity, 50 * 20);
    EXPECT_EQ(g_BloodDisabled, 0);
    EXPECT_EQ(g_DebugFlags.superdetector, 0);
    EXPECT_EQ(g_DebugFlags.shopShowAll, 0);
    EXPECT_STREQ(g_LevelBaseDir->text, "DATA\\LEVEL");
    // The start-up cap is 200 for each detail level plus 100: 200 x 4 + 100.
    EXPECT_EQ(g_ParticleLayerCap, 900);

    Put("[MISC]\nShow_rects 2\nESC_Quit 1\n[OPTIONS]\ndetail_level 2\nmouse_sensitivity 7\n"
        "blood_disabled 1\n[DEBUG]\ndebuger 3\nmaster_of_universe 1\nimmortal 1\n"
        "finish_count 6\nlevel_base_dir data\\my levels\n");
    LoadGameSettings();
    EXPECT_EQ(g_ShowRects, 2);
    EXPECT_EQ(g_EscQuit, 1);
    EXPECT_EQ(g_DetailLevel, 2);
    EXPECT_EQ(g_MouseSensitivity, 140);
    EXPECT_EQ(g_BloodDisabled, 1);
    EXPECT_EQ(g_DebugFlags.debuger, 3);
    EXPECT_EQ(g_DebugFlags.masterOfUniverse, 1);
    EXPECT_EQ(g_DebugFlags.immortal, 1);
    EXPECT_EQ(g_DebugFlags.finishCount, 6);
    // The value runs to the end of the line, so a folder name may contain a space.
    EXPECT_STREQ(g_LevelBaseDir->text, "data\\my levels");
    EXPECT_EQ(g_ParticleLayerCap, 500); // 200 x 2 + 100 at start-up

    // A level folder outside the data is refused for the default.
    for (const char* dir : {"/home/x/levels", "DATA\\..\\..\\levels"}) {
        Put(std::string("[DEBUG]\nlevel_base_dir ") + dir + "\n");
        LoadGameSettings();
        EXPECT_STREQ(g_LevelBaseDir->text, "DATA\\LEVEL") << dir;
    }
}

// A mouse sensitivity set by hand is kept as it is, times 20, without a line.
TEST_F(Settings, AHandSetMouseSensitivityIsKept) {
    const std::string logPath = dir_ + "/game.log";
    // Values above 100 are allowed as well as the lowest one, 1: 5000 is stored as 100000.
    for (int value : {150, 101, 5000, 1}) {
        SCOPED_TRACE(value);
        Put("[OPTIONS]\nmouse_sensitivity " + std::to_string(value) + "\n");
        ASSERT_EQ(StartLog(logPath.c_str(), 2), 1);
        LoadGameSettings();
        // The log is closed before it is read, so that its lines are in the file.
        StopLog();
        EXPECT_EQ(g_MouseSensitivity, value * 20);
        EXPECT_EQ(vtxtest::ReadFile(logPath).find("mouse_sensitivity"), std::string::npos);
    }
}

// Every integer setting is limited to its range as it is read, before the
// factor and the particle cap use it: at, below and above the range, with
// one log line for each value outside.
TEST_F(Settings, IntegerSettingsAreLimitedToTheirRanges) {
    // The target points to the global that the key fills, and the factor is what the value is
    // multiplied by when stored. The range applies to the number in the file, before the factor.
    struct Case {
        const char* section;
        const char* key;
        int lo, hi;
        const int* target;
        int factor;
    };
    // For the mouse, INT_MAX / 20 is 107374182, whose twentyfold is 2147483640 and still fits in
    // an int. One more would give 2147483660 and overflow.
    const Case cases[] = {
        {"MISC", "Show_rects", 0, 3, &g_ShowRects, 1},
        {"MISC", "ESC_Quit", 0, 1, &g_EscQuit, 1},
        {"OPTIONS", "detail_level", 0, 4, &g_DetailLevel, 1},
        // Any value from 1 whose twentyfold is an int: at 0 or below the
        // steering never returns.
        {"OPTIONS", "mouse_sensitivity", 1, INT_MAX / 20, &g_MouseSensitivity, 20},
        {"OPTIONS", "blood_disabled", 0, 1, &g_BloodDisabled, 1},
        {"DEBUG", "debuger", 0, 3, &g_DebugFlags.debuger, 1},
        {"DEBUG", "master_of_universe", 0, 1, &g_DebugFlags.masterOfUniverse, 1},
        {"DEBUG", "immortal", 0, 1, &g_DebugFlags.immortal, 1},
        {"DEBUG", "finish_count", 0, 1000, &g_DebugFlags.finishCount, 1},
    };
    const std::string logPath = dir_ + "/game.log";
    for (const Case& c : cases) {
        // The text goes into the file and the value is what the reader makes of it. A number too
        // long for 64 bits is read as the largest one that fits. "fast" reads as 0, which is
        // outside only where the range starts at 1, as for the mouse.
        const struct {
            std::string text;
            long long value;
            bool outside;
        } values[] = {{std::to_string(c.lo), c.lo, false},
                      {std::to_string(c.hi), c.hi, false},
                      {std::to_string(c.lo - 1), c.lo - 1, true},
                      {std::to_string(c.hi + 1), c.hi + 1, true},
                      {"2147483647", 2147483647LL, true},
                      {"-2147483648", -2147483648LL, true},
                      {"99999999999999999999", 9223372036854775807LL, true},
                      // No number: read as 0.
                      {"fast", 0, 0 < c.lo}};
        for (const auto& v : values) {
            SCOPED_TRACE(std::string(c.key) + " " + v.text);
            Put(std::string("[") + c.section + "]\n" + c.key + " " + v.text + "\n");
            ASSERT_EQ(StartLog(logPath.c_str(), 2), 1);
            LoadGameSettings();
            StopLog();
            // The limits are applied to the 64-bit value and the cast is reached only inside them,
            // so no large number is cut to a wrong small one. A detail level of 5 becomes 4; a
            // mouse sensitivity of 0 becomes 1, stored as 20.
            const int want = v.value < c.lo   ? c.lo
                             : v.value > c.hi ? c.hi
                                              : static_cast<int>(v.value);
            EXPECT_EQ(*c.target, want * c.factor);
            const std::string log = vtxtest::ReadFile(logPath);
            const std::string line = std::string("Setting ") + c.section + " " + c.key + " = " +
                                     std::to_string(v.value) + " is out of range (" +
                                     std::to_string(c.lo) + " - " + std::to_string(c.hi) + "), " +
                                     std::to_string(want) + " is used";
            // The line must be there for a value outside the range and absent for one inside. It
            // names the value as read and the limited one, both without the factor.
            EXPECT_EQ(log.find(line) != std::string::npos, v.outside) << log;
            // The first and the last place of the words are the same when they occur once, and
            // also when they do not occur at all.
            EXPECT_EQ(log.find(" is out of range") == log.rfind(" is out of range"), true)
                << "one line: " << log;
        }
    }
    // The particle cap follows the limited detail level: never below none.
    Put("[OPTIONS]\ndetail_level -5\n");
    LoadGameSettings();
    // -5 is limited to 0, which gives a cap of 100; used as it is, it would give -900.
    EXPECT_EQ(g_ParticleLayerCap, StartupParticleCap(0));
    Put("[OPTIONS]\ndetail_level 2147483647\n");
    LoadGameSettings();
    EXPECT_EQ(g_ParticleLayerCap, StartupParticleCap(4));
}

TEST_F(Settings, SaveOptionsWritesFiveLinesInOrder) {
    Put("[MISC]\n");
    LoadGameSettings();
    // No detail level in the file means 4, hence 900. The change to 2 on the next line does not
    // move the cap by itself; saving the options does.
    ASSERT_EQ(g_ParticleLayerCap, 900);
    g_DetailLevel = 2;

    // Without a screen nothing is written and the cap stays.
    SaveOptions();
    EXPECT_EQ(Read(), "[MISC]\n");
    EXPECT_EQ(g_ParticleLayerCap, 900);

    // SaveOptions takes the window and input-grab settings from the screen object, so it needs
    // one. TearDown deletes it.
    g_Screen = new CPZScreen();
    g_Screen->windowed = false;
    g_Screen->grabInput = true;
    g_SfxVolume = 35;
    g_MusicVolume = 80;
    g_BloodDisabled = 1;
    SaveOptions();
    EXPECT_EQ(Lines(Read()),
              (std::vector<std::string>{"[MISC]", "windowed 0", "Grab_Input 1", "Volume 35, 80",
                                        "detail_level 2", "blood_disabled 1"}));
    EXPECT_EQ(g_ParticleLayerCap, 400); // 150 x 2 + 100 once the options were saved

    // A second save replaces the lines where they stand.
    g_Screen->windowed = true;
    g_Screen->grabInput = false;
    g_DetailLevel = 4;
    g_BloodDisabled = 0;
    SaveOptions();
    EXPECT_EQ(Lines(Read()),
              (std::vector<std::string>{"[MISC]", "windowed 1", "Grab_Input 0", "Volume 35, 80",
                                        "detail_level 4", "blood_disabled 0"}));
    // 150 x 4 + 100, so the cap after saving is lower than the 900 that the same detail level
    // gives at start-up.
    EXPECT_EQ(g_ParticleLayerCap, 700);
}

TEST_F(Settings, SaveOptionsToAMissingFileWritesNothing) {
    // With a screen present, the missing file is the only reason left for writing nothing. Put is
    // not called here, so the file does not exist, and SaveOptions must not create it.
    g_Screen = new CPZScreen();
    SaveOptions();
    EXPECT_FALSE(vtxtest::FileExists(path_));
}

} // namespace
