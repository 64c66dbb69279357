// The level transition machine and the game-flow commands, stepped with a
// fixed frame time over recording services of loading, starting and drawing:
// pictures of their own sizes tell which loading picture a command loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "game/level/level_hooks.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_settings.h"
#include "game/level/profile_save.h"
#include "game/level/save_game_info.h"
#include "game/level/statistics.h"
#include "game/state/frontend_state.h"
#include "game/state/game_settings.h"
#include "platform/tfp_gl.h"
#include "tests/engine/image_fixtures.h"
#include "tests/game/level/save_fixture.h"

namespace {

// The result of unlink is dropped: a name that is not there leaves the picture just as missing,
// which is what the failure cases want.
void Remove(const std::string& path) {
    unlink(path.c_str());
}

// Carries the exit code from the shut-down hook up to ShutDownCodeOf, which catches it.
struct ShutDownCode {
    int code;
};

// Throwing leaves the command or the machine at the very point of its failure, as ending the
// program would, so no later step of it runs. The globals stay half changed, which is why the
// failure cases rebuild the fixture between runs.
[[noreturn]] void ThrowShutDown(int code) {
    throw ShutDownCode{code};
}

// Stands in for the GL call, so pictures load without a GL context. Names count up from 1 across
// all tests, since GL keeps 0 for "no texture".
void FakeGenTextures(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// What the recording services saw, and how they shall answer. The defaults let loads and starts
// succeed; assigning a new FlowRecord both empties the record and takes back a failure a test had
// set.
struct FlowRecord {
    std::vector<std::string> calls;
    std::vector<std::pair<CPZTexture*, int>> draws;
    // Level paths whose load fails, compared as whole strings: "m1" fails m1 alone.
    std::vector<std::string> failLoads;
    int failStart = 0;
    int loadedLevelType = -1; // the level type a load leaves, -1 unchanged
    std::vector<int> pages;
    std::vector<std::pair<int, std::string>> menuSaves;
};
FlowRecord g_Record;

// The call is noted before the outcome is chosen, so a failed load shows in the record too. The
// level type changes after a successful load alone.
int RecordLoadLevel(const char* path) {
    g_Record.calls.push_back(std::string("LoadLevel ") + path);
    for (const std::string& f : g_Record.failLoads)
        if (f == path)
            return PZ_FAIL;
    if (g_Record.loadedLevelType >= 0)
        g_LevelType = g_Record.loadedLevelType;
    return 0;
}
int RecordStartLevel() {
    g_Record.calls.push_back("StartLevel");
    return g_Record.failStart ? PZ_FAIL : 0;
}
void RecordStartSounds() {
    g_Record.calls.push_back("StartLevelSounds");
}
// A new game's hero: no score, the first ship model.
int RecordLoadHero(CHero* hero, int slot, bool checkpoint) {
    // The checkpoint flag becomes the suffix " cp": slot 0 reads as "LoadHero 0", or as "LoadHero
    // 0 cp" when the checkpoint is asked for.
    g_Record.calls.push_back("LoadHero " + std::to_string(slot) + (checkpoint ? " cp" : ""));
    // Any other slot leaves the hero as it is; a test that expects loaded values must get them
    // from the code under test, not from this service.
    if (slot == -1 && hero) {
        hero->score = 0;
        hero->model = g_HeroModels->items[0];
    }
    return 0;
}
// Keeps the pointer, not the picture: tests compare addresses, and the picture may be gone by the
// time the record is read.
void RecordDraw(CPZTexture* picture, int alpha) {
    g_Record.draws.push_back({picture, alpha});
}
void RecordPage(int page) {
    g_Record.pages.push_back(page);
}

// Width of the picture each list entry names: level n 100 + n, bonus n 200 + n.
int LevelWidth(int n) {
    return 100 + n;
}
int BonusWidth(int n) {
    return 200 + n;
}

// Runs the real commands and the real transition machine over the recording services, in a
// directory of its own holding two small game definitions and their pictures. A test sets the
// level globals, issues a command, then steps UpdateLevelTransition by hand or with RunToRest and
// reads g_Record. Nearly all the state is global, so SetUp sets it and TearDown puts the hooks and
// services back.
class LevelFlow : public savetest::SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        // getcwd returns its buffer on success and null on failure, hence the comparison with
        // cwd_. It has to come before the chdir below, as TearDown returns to this directory.
        ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
        // The lists name their pictures relative to dir_, which links to the
        // checkout's data for "loading1.jpg" of the sample content.
        ASSERT_EQ(symlink(VTX_SOURCE_DIR "/data", (dir_ + "/data").c_str()), 0);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        glGenTextures = FakeGenTextures;
        // The hook, the services and the menu hooks are kept before they are replaced, for
        // TearDown to restore.
        savedHook_ = g_ShutDownHook;
        g_ShutDownHook = ThrowShutDown;
        savedServices_ = g_LevelFlowServices;
        g_LevelFlowServices = {RecordLoadLevel, RecordStartLevel, RecordStartSounds, RecordLoadHero,
                               RecordDraw};
        savedMenuHooks_ = g_LevelMenuHooks;
        g_LevelMenuHooks.setPage = RecordPage;
        g_Record = FlowRecord();
        screen_.frameTime = 0.0625f; // exact in binary: 8 frames per half second
        screen_.width = 800;
        screen_.height = 600;
        g_Screen = &screen_;
        g_Input = &input_;
        input_.SetLatches(1);
        input_.Enable(true, true, true);

        // Definition 0: title, hangar, two missions, two bonus levels;
        // definition 1: three levels and bonus levels without pictures.
        std::string pictures;
        // Gives l0 to l3 widths 100 to 103 and b0 and b1 widths 200 and 201, so a width names
        // exactly one of these pictures.
        for (int n = 0; n < 4; ++n)
            Picture("l" + std::to_string(n), LevelWidth(n));
        for (int n = 0; n < 2; ++n)
            Picture("b" + std::to_string(n), BonusWidth(n));
        // A screen line belongs to the level line before it. The indices count from 0: title 0,
        // hangar 1, m1 2, m2 3, so level 3 is the last one.
        WriteDef("g0.txt", "level = title\nscreen = l0.tga\nlevel = hangar\nscreen = l1.tga\n"
                           "level = m1\nscreen = l2.tga\nlevel = m2\nscreen = l3.tga\n"
                           "bonus_level = b0\nbonus_screen = b0.tga\n"
                           "bonus_level = b1\nbonus_screen = b1.tga\n");
        WriteDef("g1.txt", "level = title1\nscreen = l0.tga\nlevel = n1\nscreen = l1.tga\n"
                           "level = n2\nscreen = l2.tga\nbonus_level = nb0\nbonus_level = nb1\n");
        // The position in this list is the number SelectGameDef takes: 0 for g0.txt, 1 for g1.txt.
        g_GameDefPaths->DeleteAll();
        g_GameDefPaths->Add(new CPZString((dir_ + "/g0.txt").c_str()));
        g_GameDefPaths->Add(new CPZString((dir_ + "/g1.txt").c_str()));
        ASSERT_EQ(SelectGameDef(0), 0);
        g_Heroes[0] = hero_ = Fresh();
        // These globals outlive a test, so each one starts from rest: no transition, no briefing,
        // and -1 for "no bonus level is being played".
        g_LevelType = 0;
        g_BriefingKey = 0;
        g_TransitionState = 0;
        g_TransitionDelay = 0.0f;
        g_GamePhase = 0;
        g_Freeze = 0;
        g_HeroLoadSlot = 0;
        g_BonusIndex = -1;
        // Fills g_LevelMenuData.saveSlots, which tests read and change, one of them without a
        // refresh of its own.
        RefreshSaveSlots();
    }

    // Also called in the middle of a test by the failure cases, so it has to leave a state from
    // which SetUp can begin again.
    void TearDown() override {
        FreeLevelMenuData();
        delete g_LoadingPicture;
        // The pointer is cleared along with the picture: LoadingASaveSlot expects no picture
        // before its first successful command, and a second TearDown would otherwise delete it
        // twice.
        g_LoadingPicture = nullptr;
        FreeGameDefLists();
        g_Heroes[0] = nullptr;
        // g_Screen and g_Input point at members of the fixture and must not outlive it.
        g_Screen = nullptr;
        g_Input = nullptr;
        g_TransitionState = 0;
        g_GamePhase = 0;
        g_Freeze = 0;
        g_BriefingKey = 0;
        g_LevelMenuHooks = savedMenuHooks_;
        g_LevelFlowServices = savedServices_;
        g_ShutDownHook = savedHook_;
        glGenTextures = nullptr;
        // Leaves dir_ before the base class takes its world down.
        ASSERT_EQ(chdir(cwd_), 0);
        SaveWorld::TearDown();
    }

    // Writes a plain grey picture four pixels high; its width is the one thing the tests look at.
    void Picture(const std::string& name, int width) {
        vtxtest::WriteFile(dir_ + "/" + name + ".tga",
                           vtxtest::MakeTga32(width, 4, [](int, int) { return 0xFF808080u; }));
    }
    void WriteDef(const std::string& name, const std::string& text) {
        vtxtest::WriteFile(dir_ + "/" + name, text);
    }
    // Gives -1 without a picture, a width no picture can have, so a missing one fails the
    // comparison instead of crashing.
    static int PictureWidth() { return g_LoadingPicture ? g_LoadingPicture->imageW : -1; }
    // Positions count the definition's bonus levels, while index counts within this list. ({1, 0},
    // 0) therefore means bonus level 1 is being played and bonus level 0 comes next.
    static void OpenBonusLevels(std::initializer_list<int> positions, int index) {
        delete g_BonusLevels;
        g_BonusLevels = new CPZIList();
        for (int p : positions)
            g_BonusLevels->Add(p);
        g_BonusIndex = index;
    }
    // Frames until the machine rests (state 0) or waits for the briefing
    // key; the frame count.
    static int RunToRest(int limit = 200) {
        // State -1 ends the loop only while a briefing key is awaited; without one the next frame
        // moves on to the fade out. The limit of 200 frames, 12.5 seconds of game time, keeps a
        // stuck machine from hanging the test. No input is applied here, so a key stays as the
        // last Apply left it.
        int frames = 0;
        while (g_TransitionState != 0 && frames < limit) {
            UpdateLevelTransition();
            ++frames;
            if (g_TransitionState == -1 && g_BriefingKey)
                break;
        }
        return frames;
    }
    // Gives 0 when run returns without a shut-down, which then fails the comparison with the
    // expected exit code. It takes a plain function pointer, so the cases must be lambdas without
    // captures.
    static int ShutDownCodeOf(void (*run)()) {
        try {
            run();
        } catch (const ShutDownCode& c) {
            return c.code;
        }
        return 0;
    }
    // What the machine did after a command: the service calls, in order.
    static std::vector<std::string> Calls() { return g_Record.calls; }

    char cwd_[1024] = {};
    void (*savedHook_)(int) = nullptr;
    LevelFlowServices savedServices_{};
    LevelMenuHooks savedMenuHooks_{};
    CPZScreen screen_;
    CPZInput input_;
    CHero* hero_ = nullptr;
};

// Each row sets the level and the bonus list, issues one command and checks it twice: what the
// command decides at once, and what the machine has called and left once it rests.
TEST_F(LevelFlow, CommandsLoadTheLevelTheMachineGoesTo) {
    struct Case {
        const char* what;
        // The bare command numbers: 0 previous level, 1 next level, 2 new game, 4 restart.
        int command;
        int level;
        std::vector<int> bonus; // open bonus levels, empty for none
        int bonusIndex;
        // The state straight after the command, before a frame has run: 1 for next level and new
        // game, 2 for restart, 3 for previous level.
        int state;
        // The slot the hero is to be read from: -1 makes a new game's hero, the other rows re-read
        // slot 0.
        int heroSlot;
        int picture; // width of the loading picture
        std::vector<std::string> calls;
        // Stepping through bonus levels moves the bonus index and leaves the level alone. With
        // level 2 and the list {1, 0}, "next" goes from index -1 to 0 (b1), then to 1 (b0), then
        // back to -1 with level 3.
        int levelAfter, bonusIndexAfter;
    };
    const std::vector<Case> cases = {
        {"next level",
         1,
         2,
         {},
         -1,
         1,
         0,
         LevelWidth(3),
         {"LoadLevel m2", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         3,
         -1},
        {"next: the first open bonus level",
         1,
         2,
         {1, 0},
         -1,
         1,
         0,
         BonusWidth(1),
         {"LoadLevel b1", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         2,
         0},
        {"next: the second open bonus level",
         1,
         2,
         {1, 0},
         0,
         1,
         0,
         BonusWidth(0),
         {"LoadLevel b0", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         2,
         1},
        {"next after the bonus levels: the level after theirs",
         1,
         2,
         {1, 0},
         1,
         1,
         0,
         LevelWidth(3),
         {"LoadLevel m2", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         3,
         -1},
        {"restart",
         4,
         2,
         {},
         -1,
         2,
         0,
         LevelWidth(2),
         {"LoadLevel m1", "LoadHero 0 cp", "StartLevel", "StartLevelSounds"},
         2,
         -1},
        {"restart the first bonus level",
         4,
         2,
         {1, 0},
         0,
         2,
         0,
         BonusWidth(1),
         {"LoadLevel b1", "LoadHero 0 cp", "StartLevel", "StartLevelSounds"},
         2,
         0},
        {"previous level",
         0,
         3,
         {},
         -1,
         3,
         0,
         LevelWidth(2),
         {"LoadLevel m1", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         2,
         -1},
        {"previous from level 1 stays at 1",
         0,
         1,
         {},
         -1,
         3,
         0,
         LevelWidth(1),
         {"LoadLevel hangar", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         1,
         -1},
        {"previous from the second bonus level",
         0,
         2,
         {1, 0},
         1,
         3,
         0,
         BonusWidth(1),
         {"LoadLevel b1", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         2,
         0},
        {"previous from the first bonus level: its level",
         0,
         2,
         {1, 0},
         0,
         3,
         0,
         LevelWidth(2),
         {"LoadLevel m1", "LoadHero 0", "StartLevel", "StartLevelSounds"},
         2,
         -1},
        {"new game",
         2,
         3,
         {1},
         0,
         1,
         -1,
         LevelWidth(1),
         {"LoadLevel hangar", "LoadHero -1", "StartLevel", "StartLevelSounds"},
         1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Record = FlowRecord();
        // Rows without bonus levels get a null list, not an empty one, and the list of the row
        // before is freed here.
        delete g_BonusLevels;
        g_BonusLevels = nullptr;
        if (!c.bonus.empty()) {
            g_BonusLevels = new CPZIList();
            for (int b : c.bonus)
                g_BonusLevels->Add(b);
        }
        g_BonusIndex = c.bonusIndex;
        g_LevelIndex = c.level;
        // Starts from 0 so that the 1.0 checked below can only come from the command.
        g_TransitionDelay = 0.0f;
        ASSERT_EQ(RunGameFlowCommand(c.command, 0), 0);
        // State, delay, slot and picture are checked before the machine runs, because the run
        // brings the state back to 0.
        EXPECT_EQ(g_TransitionState, c.state);
        EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
        EXPECT_EQ(g_HeroLoadSlot, c.heroSlot);
        EXPECT_EQ(PictureWidth(), c.picture);
        RunToRest();
        EXPECT_EQ(g_TransitionState, 0);
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(g_LevelIndex, c.levelAfter);
        EXPECT_EQ(g_BonusIndex, c.bonusIndexAfter);
    }
    // An unknown command only resets the delay.
    g_TransitionDelay = 0.25f;
    g_Record = FlowRecord();
    // It counts as success, not as PZ_FAIL, and starts no transition.
    EXPECT_EQ(RunGameFlowCommand(7, 0), 0);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
    EXPECT_EQ(g_TransitionState, 0);
    EXPECT_TRUE(Calls().empty());
}

// At 0.0625 seconds a frame, half a second is eight frames, so each frame moves the fade by one
// eighth.
TEST_F(LevelFlow, FadesTakeHalfASecondEachWay) {
    g_LevelIndex = 1;
    ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
    CPZTexture* picture = g_LoadingPicture;
    // Fade in: eight frames, the alpha rising; the load in the eighth.
    std::vector<int> alphas;
    for (int f = 0; f < 7; ++f) {
        UpdateLevelTransition();
        ASSERT_EQ(g_Record.draws.size(), static_cast<size_t>(f + 1));
        EXPECT_EQ(g_Record.draws.back().first, picture);
        alphas.push_back(g_Record.draws.back().second);
    }
    // One eighth of 255 is 31.875, cut to 31; seven eighths are 223.125, cut to 223.
    EXPECT_EQ(alphas.front(), 31);
    EXPECT_EQ(alphas.back(), 223);
    EXPECT_TRUE(Calls().empty());
    UpdateLevelTransition();
    // Load, hero and start all fall in the one frame that ends the fade in. The sounds are not
    // among them: they wait for the frame that leaves state -1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadLevel m1", "LoadHero 0", "StartLevel"}));
    EXPECT_EQ(g_TransitionState, -1);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 0.0f);
    EXPECT_EQ(g_Freeze, 1);
    // State -1 without a briefing key: opaque, then the fade out of eight frames.
    g_Record.draws.clear();
    UpdateLevelTransition();
    EXPECT_EQ(g_TransitionState, -2);
    // The game is frozen from the load until this frame, so it does not run on under the opaque
    // picture.
    EXPECT_EQ(g_Freeze, 0);
    EXPECT_EQ(Calls().back(), "StartLevelSounds");
    EXPECT_EQ(g_Record.draws.back().second, 255);
    int frames = 0;
    // The limit turns a fade that never ends into a wrong count instead of an endless loop.
    while (g_TransitionState != 0 && frames < 50) {
        UpdateLevelTransition();
        ++frames;
    }
    EXPECT_EQ(frames, 8);
    // The last picture drawn has the same one eighth of opacity the fade in began with.
    EXPECT_EQ(g_Record.draws.back().second, 31);
}

TEST_F(LevelFlow, TheBriefingWaitsForAKeyAClickOrAJoystickButton) {
    enum Input { kKey, kClick, kJoystick };
    // The three passes share one fixture, so each must end at rest with its input released, or the
    // next would begin with a key or button already down.
    for (Input in : {kKey, kClick, kJoystick}) {
        SCOPED_TRACE(in);
        g_Record = FlowRecord();
        g_BriefingKey = 1;
        // Set again for each pass, because the command before has moved the level on to 2.
        g_LevelIndex = 1;
        ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
        RunToRest();
        ASSERT_EQ(g_TransitionState, -1);
        CPZInputFrame idle;
        uint8_t keys[kInputCodeCount] = {};
        idle.keys = keys;
        // The frame holds a pointer to the array, and its copy below shares it: a change to keys
        // reaches idle and press alike at their next Apply.
        idle.keyCount = 323;
        // Forty frames are 2.5 seconds, well past the time the prompt takes to fade in.
        for (int f = 0; f < 40; ++f) {
            input_.Apply(idle);
            UpdateLevelTransition();
        }
        EXPECT_EQ(g_TransitionState, -1); // nothing pressed: the game stays frozen
        EXPECT_EQ(g_Freeze, 1);
        EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f); // the prompt has faded in
        CPZInputFrame press = idle;
        if (in == kKey)
            keys['a'] = 1;
        else if (in == kClick)
            press.mouseButtons = 1;
        else {
            // Presses the second of two buttons, so that a look at button 0 alone would not do.
            press.joystickPresent = true;
            press.joyButtonCount = 2;
            press.joyButtons[1] = 1;
        }
        input_.Apply(press);
        UpdateLevelTransition();
        EXPECT_EQ(g_TransitionState, -2);
        EXPECT_EQ(g_Freeze, 0);
        // Lets go before the fade out runs, since RunToRest applies no input of its own.
        keys['a'] = 0;
        input_.Apply(idle);
        RunToRest();
    }
}

// A key held down from before the briefing (the "r" that restarted the
// level) does not begin it; let go and pressed again, it does.
TEST_F(LevelFlow, TheBriefingTakesOnlyAKeyPressedAfterItShows) {
    g_BriefingKey = 1;
    g_LevelIndex = 1;
    uint8_t keys[kInputCodeCount] = {};
    CPZInputFrame frame;
    frame.keys = keys;
    frame.keyCount = 323;
    // A frame with nothing down comes first, so the "r" after it is a fresh press, made before the
    // restart.
    input_.Apply(frame);
    keys['r'] = 1;
    input_.Apply(frame);
    ASSERT_EQ(RunGameFlowCommand(kGameFlowRestart, 0), 0);
    // RunToRest would not do here: the held key has to be applied in each frame, as a player's
    // finger would keep it down.
    for (int f = 0; f < 200 && g_TransitionState != -1; ++f) {
        input_.Apply(frame);
        UpdateLevelTransition();
    }
    ASSERT_EQ(g_TransitionState, -1);
    for (int f = 0; f < 10; ++f) {
        input_.Apply(frame);
        UpdateLevelTransition();
    }
    EXPECT_EQ(g_TransitionState, -1) << "the held key began the level";
    // The release is a change of the key too, and has to be told from a press.
    keys['r'] = 0;
    input_.Apply(frame);
    UpdateLevelTransition();
    EXPECT_EQ(g_TransitionState, -1) << "letting go began the level";
    keys['r'] = 1;
    input_.Apply(frame);
    UpdateLevelTransition();
    EXPECT_EQ(g_TransitionState, -2) << "the new press";
    keys['r'] = 0;
    input_.Apply(frame);
    RunToRest();
}

// A key typed into the shown console is the console's: the briefing waits
// on, the press stays queued for the console's line; a click begins.
TEST_F(LevelFlow, TheBriefingLeavesTheKeysTypedIntoTheShownConsole) {
    g_BriefingKey = 1;
    g_LevelIndex = 1;
    ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
    RunToRest();
    ASSERT_EQ(g_TransitionState, -1);
    uint8_t keys[kInputCodeCount] = {};
    CPZInputFrame frame;
    frame.keys = keys;
    frame.keyCount = 323;
    // One frame without keys while the briefing waits, so the "a" below is a new press that would
    // begin the level if the console were not shown.
    input_.Apply(frame);
    UpdateLevelTransition();
    // The bit is all that marks the console as shown here. It lives in a global that the fixture's
    // TearDown does not reset, so the test clears it again itself.
    g_FrontEnd.keyCatchers |= kCatchConsole;
    keys['a'] = 1;
    input_.Apply(frame);
    UpdateLevelTransition();
    EXPECT_EQ(g_TransitionState, -1) << "a key typed into the console began the level";
    // Asks for the queued key after the machine's frame: had the briefing consumed the press, the
    // 'a' would be gone.
    input_.UpdateLastKey(true);
    EXPECT_EQ(input_.GetLastKey(), 'a') << "the console's typed key was taken";
    keys['a'] = 0;
    // The console is still shown at this click, which proves that it keeps the keys to itself but
    // not the mouse.
    frame.mouseButtons = 1;
    input_.Apply(frame);
    UpdateLevelTransition();
    g_FrontEnd.keyCatchers &= ~kCatchConsole;
    EXPECT_EQ(g_TransitionState, -2) << "the click";
    frame.mouseButtons = 0;
    input_.Apply(frame);
    RunToRest();
}

TEST_F(LevelFlow, ThePicturesOfTheScreensAndTheirWork) {
    // Empty textures serve as markers: the record keeps addresses, so it is enough that the two
    // differ. They are locals, so the globals that point at them are cleared before the test ends.
    CPZTexture stats, failed;
    g_StatsPicture = &stats;
    g_FailedPicture = &failed;
    g_Record = FlowRecord();
    BeginLevelEnd(2.0f);
    EXPECT_EQ(g_TransitionState, 21);
    EXPECT_FLOAT_EQ(g_ScreenSlideSpeed, 1500.0f);
    BeginLevelEnd(5.0f); // a transition runs: nothing
    EXPECT_FLOAT_EQ(g_TransitionDelay, 2.0f);
    // The game runs on for half a second before the picture fades in.
    for (int f = 0; f < 7; ++f)
        UpdateLevelTransition();
    // The delay of 2.0 falls by an eighth a frame and stands at 1.125 after seven, still above the
    // 1.0 from which a fade starts.
    EXPECT_TRUE(g_Record.draws.empty());
    // Seven frames and these nine make the sixteen that a delay of 2.0 lasts.
    for (int f = 0; f < 9 && g_TransitionState != 0; ++f)
        UpdateLevelTransition();
    EXPECT_EQ(g_TransitionState, 0);
    EXPECT_EQ(g_GamePhase, -1);
    ASSERT_FALSE(g_Record.draws.empty());
    EXPECT_EQ(g_Record.draws.back().first, &failed);

    // A failed picture of its own only for 21-29; 10, 20 and above 39 fail too.
    ASSERT_EQ(LoadLoadingScreen(1, false), 0);
    // State 12 shows the statistics picture and ends in phase 1. The other three end in phase -1
    // under the loading picture, which is why one has to be loaded before the loop.
    for (int state : {10, 20, 40, 12}) {
        g_Record = FlowRecord();
        g_GamePhase = 0;
        g_TransitionState = state;
        // Starts at 1.0, skipping the half second in which the game runs on, so the first frame
        // already draws.
        g_TransitionDelay = 1.0f;
        RunToRest();
        EXPECT_EQ(g_GamePhase, state == 12 ? 1 : -1) << state;
        EXPECT_EQ(g_Record.draws.front().first, state == 12 ? &stats : g_LoadingPicture) << state;
    }
    g_StatsPicture = g_FailedPicture = nullptr;
    g_GamePhase = 0;
}

// The state is set by hand, as a restart would set it. Without a picture the draw service is not
// called at all, yet the timing and the order of the calls stay the same.
TEST_F(LevelFlow, WithoutAPictureTheMachineStillAdvances) {
    delete g_LoadingPicture;
    g_LoadingPicture = nullptr;
    g_LevelIndex = 1;
    g_TransitionState = 2; // a restart whose picture failed
    g_TransitionDelay = 1.0f;
    RunToRest();
    EXPECT_EQ(g_TransitionState, 0);
    EXPECT_TRUE(g_Record.draws.empty());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadLevel hangar", "LoadHero 0 cp", "StartLevel",
                                                 "StartLevelSounds"}));
}

TEST_F(LevelFlow, BonusListsWithoutPicturesAndEntriesOfNoLevel) {
    ASSERT_EQ(SelectGameDef(1), 0); // no bonus_screen lines
    g_LevelIndex = 1;
    // "Next" tries index 0, finds 7 beyond the two bonus levels of the definition, and goes on to
    // index 1, which is nb1.
    OpenBonusLevels({7, 1}, -1); // 7 names no bonus level
    ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
    EXPECT_EQ(g_BonusIndex, 1);
    EXPECT_EQ(PictureWidth(), 800); // "loading1.jpg"
    RunToRest();
    EXPECT_EQ(Calls().front(), "LoadLevel nb1");
    // Both played: the level after the one that opened them; the list is gone.
    g_Record = FlowRecord();
    ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
    // The used-up list is deleted, not just left behind, and level 1 becomes level 2.
    EXPECT_EQ(g_BonusLevels, nullptr);
    EXPECT_EQ(g_LevelIndex, 2);
    RunToRest();
    EXPECT_EQ(Calls().front(), "LoadLevel n2");
}

TEST_F(LevelFlow, PastTheLastLevelTheNextPassBegins) {
    struct Case {
        int difficulty;
        // Finishing the pass at difficulty 1 earns medal 10 and at difficulty 3 medal 11; at
        // difficulty 0 there is none.
        int medal; // -1 none
        int gameLoop;
        const char* level; // level 1 of the pass's definition
    };
    for (const Case& c : {Case{1, 10, 0, "n1"}, Case{3, 11, 0, "n1"}, Case{0, -1, 1, "n1"}}) {
        SCOPED_TRACE(c.difficulty);
        // The case before has left the second definition selected, whose last level is 2 and not
        // 3.
        ASSERT_EQ(SelectGameDef(0), 0);
        g_Record = FlowRecord();
        memset(hero_->medals, 0, sizeof hero_->medals);
        // The hero keeps the items of earlier cases, so the check is for growth by one, not for a
        // fixed count.
        const int items = hero_->items->count;
        // Medal n is item type 2 + n here, so medal 10 is sold as type 12.
        g_MedalTypeIndex = 2; // medals from item type 2 on
        g_Difficulty = c.difficulty;
        g_GameLoop = c.gameLoop;
        g_LevelIndex = 3;
        ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
        EXPECT_EQ(g_Difficulty, c.difficulty + 1);
        // With two definitions a loop count of 2 names no third one; the last definition is used
        // again, hence "n1" in the third case too.
        EXPECT_EQ(g_GameLoop, c.gameLoop + 1); // the last definition past the list
        EXPECT_EQ(g_LevelIndex, 1);
        EXPECT_EQ(hero_->items->count, items + (c.medal >= 0 ? 1 : 0));
        if (c.medal >= 0) {
            EXPECT_EQ(hero_->medals[c.medal], 1);
            EXPECT_EQ(hero_->items->tail->type, g_ShopItemTypes->items[2 + c.medal]);
        }
        RunToRest();
        EXPECT_EQ(Calls().front(), std::string("LoadLevel ") + c.level);
    }
    // The fixture's TearDown leaves this global alone, so the test puts it back.
    g_MedalTypeIndex = -1;
}

TEST_F(LevelFlow, FinishingALevelSavesSlotZeroAndTheCheckpointFirst) {
    g_LevelIndex = 1;
    hero_->score = 4242;
    ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
    RunToRest();
    // Call 1 is the hero's, after the level load: slot 0 is read back right after it was saved.
    EXPECT_EQ(Calls()[1], "LoadHero 0");
    ASSERT_TRUE(vtxtest::FileExists(Slot(0)));
    EXPECT_EQ(Plain(kCheckPointSaveSlot)[0], "name=CANCELED CHECKPOINT");
    // The menu's slot table shows the new score although the test asked for no refresh: the
    // command brings it up to date.
    EXPECT_EQ(g_LevelMenuData.saveSlots[0]->score, 4242);
    EXPECT_EQ(g_LevelMenuData.saveSlots[0]->valid, 1);

    // A save that fails: the hero stays as it is, never re-read from the stale file.
    g_Record = FlowRecord();
    // A directory that does not exist makes the write fail, while slot 0 in the old directory
    // still holds the earlier, now stale, save.
    snprintf(g_SavesDir, sizeof g_SavesDir, "%s", (dir_ + "/missing").c_str());
    ASSERT_EQ(RunGameFlowCommand(kGameFlowNextLevel, 0), 0);
    RunToRest();
    // Slot -2 tells the hero service to keep the hero in memory.
    EXPECT_EQ(Calls()[1], "LoadHero -2");
}

// A new game, at the title or in a mission of an earlier campaign: slot 0
// and the checkpoint get the new game's hero once it is made, never the hero
// before it, and a restart of the first level re-reads that start.
TEST_F(LevelFlow, ANewGameSavesItsOwnStartForTheRestart) {
    // The new game starts once from level type 2 and once from a mission, type 0.
    for (int levelType : {2, 0}) {
        SCOPED_TRACE(levelType);
        // The earlier campaign: its hero in memory and in both files.
        hero_->score = 4040;
        // Score 4040, ship model 1 and level 3 all differ from a new game's 0, 0 and 1, so a file
        // that kept the old hero cannot pass the checks below.
        hero_->model = g_HeroModels->items[1];
        g_LevelIndex = 3;
        ASSERT_EQ(SaveHeroToSlot(hero_, 0, "Earlier"), 0);
        ASSERT_EQ(SaveHeroProfile(hero_, kCheckPointSaveSlot, "CHECK_POINT", -1, -1), 0);
        g_LevelType = levelType;
        g_Record = FlowRecord();
        // The recorded load sets this level type, so the type changes during the transition as it
        // does with a real load.
        g_Record.loadedLevelType = 0; // the first level, a mission

        ASSERT_EQ(RunGameFlowCommand(kGameFlowNewGame, 0), 0);
        RunToRest();
        EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadLevel hangar", "LoadHero -1",
                                                     "StartLevel", "StartLevelSounds"}));
        for (int slot : {0, kCheckPointSaveSlot}) {
            SCOPED_TRACE(slot);
            const savetest::Lines lines = Plain(slot);
            // Find gives -1 when no line matches.
            EXPECT_NE(savetest::Find(lines, "score=0"), -1);
            EXPECT_NE(savetest::Find(lines, "ship_model=0"), -1);
            EXPECT_NE(savetest::Find(lines, "level=1"), -1);
        }
        EXPECT_EQ(Plain(0)[0], "name=Earlier"); // slot 0's title stays
        EXPECT_EQ(Plain(kCheckPointSaveSlot)[0], "name=CANCELED CHECKPOINT");
        EXPECT_EQ(g_LevelMenuData.saveSlots[0]->score, 0);

        hero_->score = 370; // the failed attempt's points
        g_Record = FlowRecord();
        ASSERT_EQ(RunGameFlowCommand(kGameFlowRestart, 0), 0);
        RunToRest();
        EXPECT_EQ(Calls()[1], "LoadHero 0 cp");
        // The restart must not save the failed attempt: the checkpoint still has score 0, not 370.
        EXPECT_NE(savetest::Find(Plain(kCheckPointSaveSlot), "score=0"), -1);
    }
}

TEST_F(LevelFlow, LoadingASaveSlot) {
    // Slot 3 holds a game on level 2 playing bonus level 1.
    hero_->score = 777;
    g_LevelIndex = 2;
    OpenBonusLevels({0, 1}, 1);
    ASSERT_EQ(SaveHeroProfile(hero_, 3, "Third", -1, -1), 0);
    // Everything the file holds is wiped from memory, so the values checked later must come from
    // the slot.
    g_LevelIndex = 0;
    delete g_BonusLevels;
    g_BonusLevels = nullptr;
    g_BonusIndex = -1;
    hero_->score = 0;
    RefreshSaveSlots();
    ASSERT_EQ(g_LevelMenuData.saveSlots[3]->valid, 1);

    // An empty slot is refused before anything changes.
    EXPECT_EQ(RunGameFlowCommand(kGameFlowLoadSlot, 5), PZ_FAIL);
    EXPECT_EQ(g_TransitionState, 0);
    // The refusal comes before a picture is loaded, so the screen has nothing to fade to.
    EXPECT_EQ(g_LoadingPicture, nullptr);
    // So is a damaged one.
    vtxtest::WriteFile(Slot(6), savetest::Scrambled({"name=Broken"}));
    RefreshSaveSlots();
    EXPECT_EQ(RunGameFlowCommand(kGameFlowLoadSlot, 6), PZ_FAIL);
    EXPECT_EQ(g_TransitionState, 0);

    ASSERT_EQ(RunGameFlowCommand(kGameFlowLoadSlot, 3), 0);
    // Loading slot n runs as state 30 + n, so slot 3 gives 33.
    EXPECT_EQ(g_TransitionState, 33);
    // The command itself reads the hero, before the first frame. The machine then calls the hero
    // service with -2, so the hero just read is not replaced.
    EXPECT_EQ(hero_->score, 777);
    EXPECT_EQ(PictureWidth(), BonusWidth(1)); // the bonus level it will load
    RunToRest();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadLevel b1", "LoadHero -2", "StartLevel",
                                                 "StartLevelSounds"}));
    EXPECT_EQ(g_Record.pages, std::vector<int>{1});
    // Restart, abort and the previous level re-read the game just loaded.
    EXPECT_EQ(savetest::Find(Plain(0), "score=777"), savetest::Find(Plain(0), "score="));
    EXPECT_EQ(Plain(kCheckPointSaveSlot)[0], "name=CANCELED CHECKPOINT");
    EXPECT_NE(savetest::Find(Plain(kCheckPointSaveSlot), "score=777"), -1);
}

// Each case provokes one failure and compares the code passed to the shut-down hook. Picture and
// definition failures strike within the command; load, start and slot level failures come during
// the transition, so those cases also run the machine.
TEST_F(LevelFlow, EachFatalFailureEndsWithItsCode) {
    struct Case {
        const char* what;
        void (*run)();
        int code;
    };
    // Static because the lambdas capture nothing: they can name a static local but not the
    // fixture's dir_.
    static std::string dir;
    const std::vector<Case> cases = {
        {"level load",
         [] {
             g_Record.failLoads = {"m1"};
             g_LevelIndex = 1;
             RunGameFlowCommand(kGameFlowNextLevel, 0);
             RunToRest();
         },
         kExitLevelLoad},
        {"bonus level load",
         [] {
             g_Record.failLoads = {"b0"};
             g_LevelIndex = 1;
             OpenBonusLevels({0}, -1);
             RunGameFlowCommand(kGameFlowNextLevel, 0);
             RunToRest();
         },
         kExitBonusLevelLoad},
        {"level start",
         [] {
             g_Record.failStart = 1;
             g_LevelIndex = 1;
             RunGameFlowCommand(kGameFlowNextLevel, 0);
             RunToRest();
         },
         kExitLevelStart},
        {"next level picture",
         [] {
             // Going on from level 1 needs the picture of level 2, which is l2.
             Remove(dir + "/l2.tga");
             g_LevelIndex = 1;
             RunGameFlowCommand(kGameFlowNextLevel, 0);
         },
         kExitNextLevelPicture},
        {"bonus picture",
         [] {
             Remove(dir + "/b0.tga");
             g_LevelIndex = 1;
             OpenBonusLevels({0}, -1);
             RunGameFlowCommand(kGameFlowNextLevel, 0);
         },
         kExitBonusLevelPicture},
        {"new game picture",
         [] {
             Remove(dir + "/l1.tga");
             RunGameFlowCommand(kGameFlowNewGame, 0);
         },
         kExitNewGamePicture},
        {"previous level picture",
         [] {
             Remove(dir + "/l1.tga");
             g_LevelIndex = 2;
             RunGameFlowCommand(kGameFlowPreviousLevel, 0);
         },
         kExitPreviousPicture},
        {"previous bonus picture",
         [] {
             // Stepping back from index 1 leads to list entry 0, bonus level 0, whose picture is
             // b0.
             Remove(dir + "/b0.tga");
             OpenBonusLevels({0, 1}, 1);
             RunGameFlowCommand(kGameFlowPreviousLevel, 0);
         },
         kExitPreviousBonusPicture},
        {"restart bonus picture",
         [] {
             Remove(dir + "/b1.tga");
             OpenBonusLevels({1}, 0);
             RunGameFlowCommand(kGameFlowRestart, 0);
         },
         kExitRestartBonusPicture},
        {"game definition",
         [] {
             // Without definition paths the new game has nothing to select and ends before it
             // looks for a picture.
             g_GameDefPaths->DeleteAll();
             RunGameFlowCommand(kGameFlowNewGame, 0);
         },
         kExitGameDef},
        {"save slot picture",
         [] {
             g_LevelIndex = 2;
             SaveHeroProfile(g_Heroes[0], 3, "Third", -1, -1);
             // The save and the refresh come before the picture is removed: the slot must count as
             // valid, or the command would refuse it without a shut-down.
             RefreshSaveSlots();
             Remove(dir + "/l2.tga");
             RunGameFlowCommand(kGameFlowLoadSlot, 3);
         },
         kExitSlotPicture},
        {"save slot bonus picture",
         [] {
             g_LevelIndex = 2;
             OpenBonusLevels({0, 1}, 1);
             SaveHeroProfile(g_Heroes[0], 3, "Third", -1, -1);
             RefreshSaveSlots();
             Remove(dir + "/b1.tga");
             RunGameFlowCommand(kGameFlowLoadSlot, 3);
         },
         kExitSlotBonusPicture},
        {"save slot level",
         [] {
             // The definition has levels 0 to 3, so 9 names none. State 32, for slot 2, is set by
             // hand because the command would refuse this empty slot.
             g_LevelMenuData.saveSlots[2]->level = 9;
             g_TransitionState = 32;
             g_TransitionDelay = 1.0f;
             RunToRest();
         },
         kExitSaveSlotLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case leaves deleted files and a machine stopped halfway, so the world is rebuilt for
        // the next. TearDown goes first to match the SetUp that the framework has already run, and
        // the framework's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
        // Copied after each SetUp, so the lambdas remove files from the current directory.
        dir = dir_;
        EXPECT_EQ(ShutDownCodeOf(c.run), c.code);
    }
    // The restart ignores a regular level's missing picture and falls back
    // on "loading1.jpg".
    TearDown();
    SetUp();
    Remove(dir_ + "/l2.tga");
    g_LevelIndex = 2;
    // Unlike the bonus restart above, this one succeeds; the width of 800 checked next is that of
    // "loading1.jpg".
    EXPECT_EQ(RunGameFlowCommand(kGameFlowRestart, 0), 0);
    EXPECT_EQ(PictureWidth(), 800);
}

} // namespace
