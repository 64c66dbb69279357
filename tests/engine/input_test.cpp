/*
 * Checks the input object at three levels: frames built by hand and passed to Apply, real X events
 * made by xdotool, and SDL events pushed into the queue. In the last two, PumpEvents drains the
 * queue into the object that g_Input points at, and Update then turns what arrived into one frame
 * of state. Key states, hit latches and untaken presses carry over from frame to frame, so the
 * order and number of frames and KeyHit calls in a test are part of what it checks. The tests also
 * touch the globals g_Input, g_Language, g_IniPath and the quit latch, and put them back to their
 * idle values for the tests that follow.
 */
#include "engine/input.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/quit_request.h"
#include "shell/shutdown.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"
#include "tools/level_editor.h"

// The event pump ends the program when the window is closed; no test closes it.
void ShutDown(int code) {
    // The failure is recorded first because std::exit does not return: the rest of the run is
    // lost, and this message tells why.
    ADD_FAILURE() << "ShutDown(" << code << ")";
    std::exit(code);
}

namespace {

// Builds poll frames for CPZInput::Apply.
struct Poll {
    // The frame points into this array, so the Poll must outlive the Apply call, and a copied Poll
    // would still point at the keys of the one it was copied from.
    uint8_t keys[SDLK_LAST] = {};
    CPZInputFrame frame;
    Poll() {
        frame.keys = keys;
        frame.keyCount = SDLK_LAST;
    }
    // The code indexes the array directly and must lie in 0 to SDLK_LAST - 1. Mouse and joystick
    // buttons travel in other fields of the frame.
    Poll& Down(int code) {
        keys[code] = 1;
        return *this;
    }
};

// Applies one frame in which exactly the listed keys are down. A key is released by leaving it out
// of the next call, so an empty list lets go of everything.
void ApplyKeys(CPZInput& in, std::initializer_list<int> down, uint32_t ticks = 0) {
    Poll p;
    for (int c : down)
        p.Down(c);
    p.frame.ticks = ticks;
    in.Apply(p.frame);
}

TEST(InputTest, CodeStatesFollowPressHoldRelease) {
    // Each row: is the key down in this frame, and the state it must read after it.
    struct Step {
        bool down;
        int state;
    };
    // A release shows for one frame as released before the key reads up, and a press shows for one
    // frame as pressed before it reads held.
    const std::vector<Step> steps = {
        {true, kKeyPressed},
        {true, kKeyHeld},
        {true, kKeyHeld},
        {false, kKeyReleased},
        {false, kKeyUp},
        {true, kKeyPressed},
        {false, kKeyReleased},
        {true, kKeyPressed}, // pressed right after a release goes straight
                             // to pressed
        {false, kKeyReleased},
        {false, kKeyUp},
    };
    CPZInput in;
    for (size_t i = 0; i < steps.size(); i++) {
        SCOPED_TRACE(i);
        Poll p;
        if (steps[i].down)
            p.Down('x');
        // Each frame has its own time, so press_time tells which one stamped it. The presses are
        // rows 0, 5 and 7, so 1000 + 7 must remain at the end, untouched by the two frames after
        // it.
        p.frame.ticks = 1000 + (uint32_t)i;
        in.Apply(p.frame);
        EXPECT_EQ(in.GetKeyState('x'), steps[i].state);
        // raw follows the frame directly and has no released stage.
        EXPECT_EQ(in.raw['x'], steps[i].down ? 1 : 0);
    }
    EXPECT_EQ(in.press_time['x'], 1007u) << "time of the last press";
    // kInputCodeCount is the first code past the end. Codes outside the range must read as 0 and
    // not index the state tables.
    for (int bad : {-1, INT_MIN, kInputCodeCount, INT_MAX})
        EXPECT_EQ(in.GetKeyState(bad), 0);
}

TEST(InputTest, KeyHitFiresOncePerPress) {
    CPZInput in;
    // A key held when polling begins is not a press until it was seen up.
    ApplyKeys(in, {'a'});
    EXPECT_FALSE(in.KeyHit('a', false));
    ApplyKeys(in, {'a'});
    EXPECT_FALSE(in.KeyHit('a', false));
    // One empty frame is not enough: the first reads released and only the second reads up, which
    // is the state that arms the latch.
    ApplyKeys(in, {});
    ApplyKeys(in, {}); // fully up
    EXPECT_FALSE(in.KeyHit('a', false)) << "seeing it up only arms the latch";
    ApplyKeys(in, {'a'});
    EXPECT_TRUE(in.KeyHit('a', false));
    // The hit is used up by the call that reports it, even when it is asked for again in the same
    // frame.
    EXPECT_FALSE(in.KeyHit('a', false));
    ApplyKeys(in, {'a'});
    EXPECT_FALSE(in.KeyHit('a', false)) << "held: no second report";
    // Released frame (state 1) is not up: the latch stays disarmed.
    ApplyKeys(in, {});
    EXPECT_FALSE(in.KeyHit('a', false));
    ApplyKeys(in, {'a'});
    EXPECT_FALSE(in.KeyHit('a', false)) << "never seen in state 0 between the presses";

    for (int bad : {-1, INT_MIN, kInputCodeCount})
        EXPECT_FALSE(in.KeyHit(bad, false));
}

// With true as its second argument, KeyHit reports nothing until Alt is fully up, yet leaves the
// latch armed. Return stays down for four frames while Alt reads pressed, held, released and up,
// so the hit comes in the fourth.
TEST(InputTest, AltGuardLeavesThePressForLater) {
    for (int alt : {kInputLeftAlt, kInputRightAlt}) {
        SCOPED_TRACE(alt);
        CPZInput in;
        ApplyKeys(in, {});
        EXPECT_FALSE(in.KeyHit(SDLK_RETURN, true)); // arms
        ApplyKeys(in, {alt, SDLK_RETURN});
        EXPECT_FALSE(in.KeyHit(SDLK_RETURN, true));
        ApplyKeys(in, {alt, SDLK_RETURN});
        EXPECT_FALSE(in.KeyHit(SDLK_RETURN, true));
        ApplyKeys(in, {SDLK_RETURN}); // Alt released: 1, not yet up
        EXPECT_FALSE(in.KeyHit(SDLK_RETURN, true));
        ApplyKeys(in, {SDLK_RETURN});
        EXPECT_TRUE(in.KeyHit(SDLK_RETURN, true)) << "the press survived the guard";
    }
}

TEST(InputTest, SetLatchesAndMouseHit) {
    CPZInput in;
    // The arguments switch the mouse, the keyboard and the joystick, in that order.
    in.Enable(true, true, false);
    CPZInputFrame up;
    in.Apply(up);
    // Asking for each button while it is up makes sure the three latches are armed before the
    // first case.
    for (int c : {kInputMouseLeft, kInputMouseRight, kInputMouseMiddle})
        in.KeyHit(c, false);
    EXPECT_EQ(in.MouseHit(), 0);
    // SDL's button mask: bit 0 left, bit 1 middle, bit 2 right.
    struct Case {
        uint32_t mask;
        int hit;
    };
    // MouseHit has its own numbering: 1 left, 2 right, 3 middle, while SDL counts the middle
    // button as 2 and the right one as 3. SDL_BUTTON(3) is the mask 4 and must give 2. With left
    // and right down together, left wins.
    for (Case c : {Case{SDL_BUTTON(1), 1}, Case{SDL_BUTTON(3), 2}, Case{SDL_BUTTON(2), 3},
                   Case{SDL_BUTTON(1) | SDL_BUTTON(3), 1}}) {
        SCOPED_TRACE(c.mask);
        CPZInputFrame f;
        f.mouseButtons = c.mask;
        in.Apply(f);
        EXPECT_EQ(in.MouseHit(), c.hit);
        // Two frames again, to pass through released to up before the next case presses.
        in.Apply(up);
        in.Apply(up);
        // An armed latch alone is no hit: with the buttons up, MouseHit stays 0.
        in.SetLatches(1);
        EXPECT_EQ(in.MouseHit(), 0);
        in.SetLatches(1);
    }
    // SetLatches(0) while a key is held: no press until it has been seen up.
    ApplyKeys(in, {});
    in.KeyHit('q', false);
    ApplyKeys(in, {'q'});
    // The press is already in but not yet reported, so clearing the latches here discards it. The
    // two empty frames below bring the key to up, and the next press counts again.
    in.SetLatches(0);
    EXPECT_FALSE(in.KeyHit('q', false));
    ApplyKeys(in, {});
    ApplyKeys(in, {});
    EXPECT_FALSE(in.KeyHit('q', false));
    ApplyKeys(in, {'q'});
    EXPECT_TRUE(in.KeyHit('q', false));
}

TEST(InputTest, MouseCursorClampsWhileRawAccumulates) {
    CPZInput in;
    in.Enable(true, true, false);
    // The rectangle is stored with the smaller corner first. Its right and bottom edges lie
    // outside the cursor's range, so x runs from 0 to 799 and y from 0 to 599.
    in.SetMouseRect(800, 600, 0, 0); // corners in any order
    EXPECT_EQ(in.mouse_rect[0], 0);
    EXPECT_EQ(in.mouse_rect[3], 600);
    in.SetMousePos(400, 300);
    struct Step {
        int dx, dy, wheel;
        int x, y;   // clamped cursor after the step
        int rx, ry; // raw position after the step
    };
    // The cursor moves on from its clamped place, not from where the motion would have led. In row
    // 2, 410 + 5000 stops at 799 while raw x goes to 5010; row 3 takes raw x to -3990 and the
    // cursor to 0; in row 4 a step of 1 moves the cursor to 1 at once.
    const Step steps[] = {
        {10, -20, 0, 410, 280, 10, -20},
        {5000, 5000, 1, 799, 599, 5010, 4980},
        {-9000, -9000, -2, 0, 0, -3990, -4020},
        {1, 1, 0, 1, 1, -3989, -4019},
    };
    int wheel = 0;
    for (const Step& s : steps) {
        // Set by hand in place of the event pump. Apply moves it into mouse_delta[2], adds it to
        // mouse_pos[2] and zeroes it, so no step counts twice. The total has no lower limit at 0:
        // here it runs 0, 1, -1, -1.
        in.wheel_pending = s.wheel;
        wheel += s.wheel;
        CPZInputFrame f;
        f.mouseDX = s.dx;
        f.mouseDY = s.dy;
        in.Apply(f);
        int x, y;
        in.GetMousePos(x, y);
        EXPECT_EQ(x, s.x);
        EXPECT_EQ(y, s.y);
        in.GetMouseRaw(x, y);
        EXPECT_EQ(x, s.rx);
        EXPECT_EQ(y, s.ry);
        // The delta is the full motion of the frame, even where the cursor was stopped at an edge.
        in.GetMouseDelta(x, y);
        EXPECT_EQ(x, s.dx);
        EXPECT_EQ(y, s.dy);
        EXPECT_EQ(in.mouse_delta[2], s.wheel);
        EXPECT_EQ(in.mouse_pos[2], wheel);
        EXPECT_EQ(in.wheel_pending, 0);
    }
    // A press records the raw mouse position.
    CPZInputFrame f;
    // The frame carries no motion, so the recorded position is the raw one left by the last step.
    f.mouseButtons = SDL_BUTTON(1);
    in.Apply(f);
    EXPECT_EQ(in.press_pos[kInputMouseLeft][0], -3989);
    EXPECT_EQ(in.press_pos[kInputMouseLeft][1], -4019);

    // Setting a position at or left of the edge places it one inside.
    in.SetMousePos(0, -50);
    int x, y;
    in.GetMousePos(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // The jump made by SetMousePos does not count as motion.
    in.GetMouseDelta(x, y);
    EXPECT_EQ(x, 0);

    // Disabled mouse: nothing moves.
    in.Enable(false, true, false);
    f = CPZInputFrame();
    f.mouseDX = 50;
    in.Apply(f);
    in.GetMousePos(x, y);
    EXPECT_EQ(x, 1);
}

TEST(InputTest, JoystickCalibratesItsDeadZone) {
    CPZInput in;
    in.Enable(true, true, true);
    in.SetJoystickRect(-1000, -1000, 1000, 1000);
    in.SetJoystickSpeed(0.01f);
    auto poll = [&](int ax, int ay, std::initializer_list<int> buttons = {}) {
        CPZInputFrame f;
        f.joystickPresent = true;
        f.axisX = ax;
        f.axisY = ay;
        f.joyButtonCount = 12; // only ten are read
        for (int b : buttons)
            f.joyButtons[b] = 1;
        in.Apply(f);
    };
    // Pushing both axes to their ends first sets the largest magnitude seen, from which the dead
    // zone is worked out. The maximum is kept as a magnitude, so -32768 is stored as 32768.
    poll(32767, -32768);
    EXPECT_EQ(in.joy_max_x, 32767);
    EXPECT_EQ(in.joy_max_y, 32768);
    int x, y;
    // At speed 0.01 the moves are 327.67 and -327.68, and both are cut toward zero.
    in.GetJoystickPos(x, y);
    EXPECT_EQ(x, 327);
    EXPECT_EQ(y, -327);
    // Threshold 32767 * 5 / 100 = 1638: smaller magnitudes read as rest.
    struct Case {
        int ax, ay, dx, dy;
    };
    // The threshold itself already counts as movement: 1637 gives 0, while 1638 gives 16.38, cut
    // to 16. The sign does not matter to the dead zone, so -1700 gives -17.
    for (Case c : {Case{1637, -1637, 0, 0}, Case{1638, 0, 16, 0}, Case{-1700, 1700, -17, 17}}) {
        poll(c.ax, c.ay);
        in.GetJoystickDelta(x, y);
        EXPECT_EQ(x, c.dx) << c.ax;
        EXPECT_EQ(y, c.dy) << c.ay;
    }
    // Cursor clamps to the rectangle.
    in.SetJoystickSpeed(1.0f);
    // As with the mouse, the far edge is excluded: the rectangle ends at 1000 and the cursor stops
    // at 999.
    poll(30000, 30000);
    in.GetJoystickPos(x, y);
    EXPECT_EQ(x, 999);
    EXPECT_EQ(y, 999);
    // A negative speed is stored as 0, so it cannot reverse the stick.
    in.SetJoystickSpeed(-2.0f);
    EXPECT_EQ(in.GetJoystickSpeed(), 0.0f);

    // With buttons 0 and 9 both down, GetJoystickButton names the lower one.
    poll(0, 0, {0, 9});
    EXPECT_EQ(in.GetKeyState(kInputJoyButton0), kKeyPressed);
    EXPECT_EQ(in.GetKeyState(kInputJoyButton0 + 9), kKeyPressed);
    EXPECT_EQ(in.GetJoystickButton(), kInputJoyButton0);
    // Button 0 is left out, so it reads released, which is not up yet and still wins over the held
    // button 9. One frame later it is up and 9 is returned.
    poll(0, 0, {9});
    EXPECT_EQ(in.GetJoystickButton(), kInputJoyButton0) << "released this frame still counts";
    poll(0, 0, {9});
    EXPECT_EQ(in.GetJoystickButton(), kInputJoyButton0 + 9);

    // No dead zone at 0 percent.
    CPZInput raw;
    raw.Enable(false, false, true);
    raw.joy_threshold_percentage = 0;
    CPZInputFrame f;
    f.joystickPresent = true;
    // Full deflection comes first again, so that at 5 percent the threshold would be 1638. At 0
    // percent an axis value of 3 must come through unchanged.
    f.axisX = 32767;
    raw.Apply(f);
    f.axisX = 3;
    raw.Apply(f);
    raw.GetJoystickDelta(x, y);
    EXPECT_EQ(x, 3);
}

TEST(InputTest, ThresholdSettingIsClamped) {
    std::string dir = vtxtest::MakeTempDir("input_cfg");
    struct Case {
        const char* line;
        int want;
    };
    int n = 0;
    // Values are limited to 0 to 100. The last row does not name the setting, so the default of 5
    // stays.
    for (Case c :
         {Case{"joy_threshold_percentage 150\n", 100}, Case{"joy_threshold_percentage -3\n", 0},
          Case{"joy_threshold_percentage 12\n", 12}, Case{"other 1\n", 5}}) {
        SCOPED_TRACE(c.line);
        // Each case has a file of its own, so none can read the line of another.
        std::string path = dir + "/game" + std::to_string(n++) + ".cfg";
        ASSERT_TRUE(vtxtest::WriteFile(path, c.line));
        snprintf(g_IniPath, sizeof g_IniPath, "%s", path.c_str());
        CPZInput in;
        // Init reads the file that g_IniPath names, and also switches the mouse and the keyboard
        // on.
        EXPECT_EQ(in.Init(), 0);
        EXPECT_EQ(in.joy_threshold_percentage, c.want);
        EXPECT_EQ(in.mouse_enabled, 1);
        EXPECT_EQ(in.keyboard_enabled, 1);
    }
    // The path is global and the directory is about to go, so it is cleared before a later test
    // could open a file that no longer exists.
    g_IniPath[0] = 0;
    vtxtest::RemoveTree(dir);
}

TEST(InputTest, LastKeyTakesEachNewPressInOrder) {
    CPZInput in;
    ApplyKeys(in, {'b', 'z'});
    // Each call takes one waiting press. Of two keys that go down in the same frame, 'b' comes
    // before 'z'; across frames the order of pressing decides, so 'a' comes last although its code
    // is the lowest.
    in.UpdateLastKey(true);
    EXPECT_EQ(in.GetLastKey(), 'b');
    ApplyKeys(in, {'a', 'b', 'z'});
    in.UpdateLastKey(false);
    EXPECT_EQ(in.GetLastKey(), 'z') << "still held and not yet taken";
    in.UpdateLastKey(false);
    EXPECT_EQ(in.GetLastKey(), 'a');
    ApplyKeys(in, {'a', 'b', 'z'});
    // The argument decides what happens when no press is waiting: false keeps the old key, true
    // resets it to 0.
    in.UpdateLastKey(false);
    EXPECT_EQ(in.GetLastKey(), 'a') << "nothing new keeps the old value";
    in.UpdateLastKey(true);
    EXPECT_EQ(in.GetLastKey(), 0);
    ApplyKeys(in, {SDLK_KP5});
    ApplyKeys(in, {});
    ApplyKeys(in, {});
    in.UpdateLastKey(true);
    EXPECT_EQ(in.GetLastKey(), 0) << "a press let go before an earlier frame is gone";
    ApplyKeys(in, {SDLK_KP5, 'q'});
    // DropPresses discards waiting presses even though their keys are still down.
    in.DropPresses();
    in.UpdateLastKey(true);
    EXPECT_EQ(in.GetLastKey(), 0) << "dropped";
}

TEST(InputTest, TextEntryConversions) {
    struct VK {
        int key, vk;
    };
    // Codes 256 to 265 are the keypad digits, and VKToDigit must turn each result back into its
    // digit: 261 gives 12, and 12 gives '5'. Letters fold to upper case. 127 is the last code
    // passed through as it is; 128, and the codes tested above the keypad digits, give 0.
    const VK vks[] = {{256, 45},  {257, 35},  {258, 40},  {259, 34}, {260, 37},  {261, 12},
                      {262, 39},  {263, 36},  {264, 38},  {265, 33}, {'-', -67}, {'a', 'A'},
                      {'z', 'Z'}, {'5', '5'}, {' ', ' '}, {8, 8},    {127, 127}, {128, 0},
                      {266, 0},   {273, 0},   {337, 0}};
    for (VK c : vks) {
        CPZInput in;
        in.last_key = c.key;
        EXPECT_EQ(in.GetLastKeyVK(), c.vk) << c.key;
        if (c.key >= 256 && c.key <= 265) {
            EXPECT_EQ(CPZInput::VKToDigit(c.vk), '0' + c.key - 256);
        }
    }
    EXPECT_EQ(CPZInput::VKToDigit('A'), 'A');

    struct Loc {
        int language, in, out;
    };
    // The same code can give different characters by language: 0xBC is 0xC1 in language 2 and ','
    // in language 0. Negative inputs are the same codes held in a signed char: -68 is 0xBC - 256
    // and must map as 0xBC does, and -66 as 0xBE. A code without an entry comes back unchanged.
    const Loc locs[] = {{2, 'A', 0xD4},  {2, 'Z', 0xDF}, {2, 'Q', 0xC9},  {2, 0xBA, 0xC6},
                        {2, 0xBC, 0xC1}, {2, 0xBF, '.'}, {2, 0xDE, 0xDD}, {2, -68, 0xC1},
                        {2, '1', '1'},   {0, 0xBC, ','}, {0, 0xBE, '.'},  {1, 'A', 'A'},
                        {0, -66, '.'},   {1, 0xBF, 0xBF}};
    for (Loc c : locs) {
        g_Language = c.language;
        EXPECT_EQ(CPZInput::LocalizeChar(c.in), c.out) << c.language << " " << c.in;
    }
    // The language is global, so it goes back to 0 for the tests that follow.
    g_Language = 0;

    CPZInput in;
    // The two strings pair up by position, such as ';' with ':' in tenth place, and must stay
    // equally long because the loop stops only at the end of the first.
    const char* from = "az19-=[]\\;',./`0";
    const char* to = "AZ!(_+{}|:\"<>?~)";
    for (int i = 0; from[i]; i++)
        EXPECT_EQ(in.GetShiftedChar(from[i]), to[i]) << from[i];
    // Codes with no shifted form come back unchanged, negative ones included.
    EXPECT_EQ(in.GetShiftedChar(SDLK_F1), SDLK_F1);
    EXPECT_EQ(in.GetShiftedChar(-4), -4);
}

TEST(InputTest, KeyNamesCoverEveryDevice) {
    // SDL fills its key names when video starts; the dummy driver needs no display.
    const vtxtest::ScopedEnv env({{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {{0, ""},
                          {'a', "a"},
                          {SDLK_RETURN, "return"},
                          {SDLK_UP, "up"},
                          {SDLK_F1, "f1"},
                          {SDLK_LSHIFT, "left shift"},
                          {SDLK_KP0, "[0]"},
                          {kInputMouseLeft, "mouse left"},
                          {kInputMouseRight, "mouse right"},
                          {kInputMouseMiddle, "mouse middle"},
                          {kInputMouse4, "mouse 4"},
                          {kInputJoyButton0, "joy butn 0"},
                          {kInputCodeCount - 1, "joy butn 9"},
                          {kInputCodeCount, ""},
                          {-7, ""},
                          {INT_MIN, ""}};
    CPZInput in;
    for (const Case& c : cases) {
        char buf[32];
        // Filling the buffer first shows a missing terminator, and shows that an unknown code
        // really writes an empty string and does not just leave the buffer alone.
        memset(buf, 'x', sizeof buf);
        EXPECT_EQ(in.GetKeyName(c.code, buf, sizeof buf), 1);
        EXPECT_STREQ(buf, c.name) << c.code;
    }
    char buf[8];
    memset(buf, 'x', sizeof buf);
    // Six bytes hold the five letters of "mouse" and the terminator, so buf[6] is the first byte
    // that must stay untouched.
    EXPECT_EQ(in.GetKeyName(kInputMouseMiddle, buf, 6), 1);
    EXPECT_STREQ(buf, "mouse") << "cut to size - 1 and terminated";
    EXPECT_EQ(buf[6], 'x');
    memset(buf, 'x', sizeof buf);
    for (int size : {0, -1, INT_MIN}) {
        EXPECT_EQ(in.GetKeyName(kInputMouseLeft, buf, size), 1);
        EXPECT_EQ(buf[0], 'x') << "nothing written for size " << size;
    }
    EXPECT_EQ(in.GetKeyName(kInputMouseLeft, nullptr, 10), -1);
    // The buffer still holds 'x' from above, so an empty string proves that the call wrote the
    // terminator.
    in.GetScanKeyName(30, buf);
    EXPECT_STREQ(buf, "");
    SDL_Quit();
}

} // namespace

namespace {

// Real X events through xdotool into an SDL window on a private Xvfb.
class InputXTest : public ::testing::Test {
protected:
    // One server serves the whole suite. The display must be set for the process before a test
    // calls SDL_Init, which connects to it.
    static void SetUpTestSuite() {
        xvfb_ = new vtxtest::XvfbServer();
        if (!xvfb_->Start(640, 480))
            return;
        xvfb_->UseInThisProcess();
    }
    static void TearDownTestSuite() {
        delete xvfb_;
        xvfb_ = nullptr;
    }
    void SetUp() override {
        // A failed start in SetUpTestSuite shows up here as an empty display name, so each test
        // fails with a reason before it touches SDL.
        ASSERT_FALSE(xvfb_->Display().empty()) << "Xvfb did not start";
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(320, 240, 0, 0), nullptr) << SDL_GetError();
        // The grab confines the pointer to the window and directs the keyboard to it, so the
        // events made by xdotool arrive here.
        SDL_WM_GrabInput(SDL_GRAB_ON);
        in_.Enable(true, true, false);
        // PumpEvents reaches the input object through this pointer, so it must be set before the
        // first Frame. That frame also clears the events that opening the window caused.
        g_Input = &in_;
        Frame();
    }
    void TearDown() override {
        // in_ goes away with the fixture, so the global pointer must not outlive it.
        g_Input = nullptr;
        SDL_Quit();
    }

    // The assertion leaves only this helper: the test is marked as failed but goes on to its next
    // statement.
    static void Xdo(const std::vector<std::string>& args) {
        const vtxtest::ProcessResult r = vtxtest::RunXdoTool(xvfb_->Display(), args, 10);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // One frame of the main loop: drain the queue, then poll.
    void Frame() {
        PumpEvents();
        in_.Update();
    }
    // Polls until the code leaves the state it had, returning the states seen
    // on the way (at most limit frames).
    // The X server delivers events in order, so the wait is bounded only by a
    // generous deadline: a loaded machine may take long to pass them on.
    static constexpr Uint32 kWaitMs = 10000;
    // Frames until pred holds or the deadline passes.
    template <class Pred> void FramesUntil(Pred pred) {
        // pred runs before the first frame and again after each one, so a predicate may count
        // things once per frame. Running out of time is not reported here; the checks after the
        // call must notice it. The unsigned difference stays right when the tick counter wraps.
        for (Uint32 t0 = SDL_GetTicks(); !pred() && SDL_GetTicks() - t0 < kWaitMs;) {
            SDL_Delay(2);
            Frame();
        }
    }
    // Every event xdotool caused so far has reached the input state once a
    // later key press and release came through.
    void Settle() {
        // The tests here do not press Scroll_Lock themselves, so a change in its state can only
        // come from this call.
        Xdo({"keydown", "Scroll_Lock"});
        PollUntilChange(SDLK_SCROLLOCK);
        Xdo({"keyup", "Scroll_Lock"});
        PollUntilChange(SDLK_SCROLLOCK);
    }
    // Returns the new state and the state one frame later: pressed and held for a press, released
    // and up for a release, or an empty list when time runs out. The starting state is read before
    // the first frame, so no Frame may run between the xdotool call and this one, or the change
    // could be missed.
    std::vector<int> PollUntilChange(int code, Uint32 limitMs = kWaitMs) {
        std::vector<int> seen;
        int start = in_.GetKeyState(code);
        for (Uint32 t0 = SDL_GetTicks(); SDL_GetTicks() - t0 < limitMs;) {
            SDL_Delay(2);
            Frame();
            int s = in_.GetKeyState(code);
            if (s != start) {
                seen.push_back(s);
                Frame();
                seen.push_back(in_.GetKeyState(code));
                break;
            }
        }
        return seen;
    }

    static vtxtest::XvfbServer* xvfb_;
    CPZInput in_;
};

vtxtest::XvfbServer* InputXTest::xvfb_ = nullptr;

TEST_F(InputXTest, KeyboardAndMouseButtonsReachTheirCodes) {
    struct Case {
        std::vector<std::string> press, release;
        int code;
    };
    // X numbers the buttons 1 left, 2 middle, 3 right.
    const Case cases[] = {
        {{"keydown", "a"}, {"keyup", "a"}, 'a'},
        {{"keydown", "Return"}, {"keyup", "Return"}, SDLK_RETURN},
        {{"keydown", "Up"}, {"keyup", "Up"}, SDLK_UP},
        {{"keydown", "F1"}, {"keyup", "F1"}, SDLK_F1},
        {{"keydown", "Shift_L"}, {"keyup", "Shift_L"}, SDLK_LSHIFT},
        {{"keydown", "Control_R"}, {"keyup", "Control_R"}, SDLK_RCTRL},
        {{"keydown", "KP_Add"}, {"keyup", "KP_Add"}, SDLK_KP_PLUS},
        {{"mousedown", "1"}, {"mouseup", "1"}, kInputMouseLeft},
        {{"mousedown", "3"}, {"mouseup", "3"}, kInputMouseRight},
        {{"mousedown", "2"}, {"mouseup", "2"}, kInputMouseMiddle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_FALSE(in_.KeyHit(c.code, false)); // seen up: arms the latch
        in_.UpdateLastKey(true);
        Xdo(c.press);
        EXPECT_EQ(PollUntilChange(c.code), (std::vector<int>{kKeyPressed, kKeyHeld}));
        // PollUntilChange has already moved on to the held frame, yet the hit is still waiting for
        // whoever asks first.
        EXPECT_TRUE(in_.KeyHit(c.code, false));
        Frame();
        EXPECT_FALSE(in_.KeyHit(c.code, false));
        // Only the keyboard feeds the last-key capture (xdotool may press a
        // modifier's twin with it).
        std::vector<int> typed;
        // Each call takes one press and gives 0 once none is left, so the loop empties the
        // capture.
        for (in_.UpdateLastKey(true); in_.GetLastKey() != 0; in_.UpdateLastKey(true))
            typed.push_back(in_.GetLastKey());
        const int times = static_cast<int>(std::count(typed.begin(), typed.end(), c.code));
        // Codes below kInputMouseLeft belong to the keyboard and must be captured exactly once;
        // mouse buttons must not be captured at all.
        EXPECT_EQ(times, c.code < kInputMouseLeft ? 1 : 0);
        in_.UpdateLastKey(true);
        EXPECT_EQ(in_.GetLastKey(), 0) << "taken by the previous capture";
        Xdo(c.release);
        EXPECT_EQ(PollUntilChange(c.code), (std::vector<int>{kKeyReleased, kKeyUp}));
        EXPECT_FALSE(in_.KeyHit(c.code, false));
    }
}

TEST_F(InputXTest, LatchesFireOncePerPressAndLastKeyCapturesIt) {
    int hits = 0;
    in_.KeyHit('k', false);
    in_.UpdateLastKey(true);
    for (int press = 0; press < 3; press++) {
        Xdo({"keydown", "k"});
        // The predicate also counts hits, so each frame spent waiting is asked once and a second
        // report would show in the total.
        FramesUntil([&] {
            hits += in_.KeyHit('k', false);
            return in_.GetKeyState('k') == kKeyHeld;
        });
        for (int i = 0; i < 10; i++) {
            Frame();
            hits += in_.KeyHit('k', false);
        }
        in_.UpdateLastKey(true);
        EXPECT_EQ(in_.GetLastKey(), 'k') << "every press is captured once";
        // Emptied only in the first round. Round two then starts from 0 and round three from a 'k'
        // that is still stored, and both must capture 'k' anew.
        if (press == 0)
            in_.UpdateLastKey(true);
        Xdo({"keyup", "k"});
        FramesUntil([&] {
            hits += in_.KeyHit('k', false);
            return in_.GetKeyState('k') == kKeyUp;
        });
        for (int i = 0; i < 10; i++) {
            Frame();
            hits += in_.KeyHit('k', false);
        }
        // By now the key has been asked for in ten more held and ten more up frames, so a repeated
        // hit would push the sum past one per press.
        EXPECT_EQ(hits, press + 1);
    }
}

TEST_F(InputXTest, RelativeMotionMovesTheClampedCursor) {
    in_.SetMouseRect(0, 0, 100, 100);
    in_.SetMousePos(50, 50);
    Xdo({"mousemove", "160", "120"});
    // The absolute move shifts the cursor as well, so its events must be through before the
    // position is set to 50, 50 again.
    Settle();
    in_.SetMousePos(50, 50);
    int rx0, ry0;
    // The raw position adds up all motion so far, so only the difference from this point means
    // anything.
    in_.GetMouseRaw(rx0, ry0);
    Xdo({"mousemove_relative", "--", "30", "-20"});
    int rx = rx0, ry = ry0;
    FramesUntil([&] {
        in_.GetMouseRaw(rx, ry);
        return rx != rx0 && ry != ry0;
    });
    // The wait above ends at the first change on both axes. Settling makes sure the rest of the
    // motion is in before exact sums are compared.
    Settle();
    in_.GetMouseRaw(rx, ry);
    EXPECT_EQ(rx - rx0, 30);
    EXPECT_EQ(ry - ry0, -20);
    int x, y;
    in_.GetMousePos(x, y);
    // 50 + 30 and 50 - 20. The next move would lead to 140 and -30, which the rectangle limits to
    // 99 and 0.
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 30);
    Xdo({"mousemove_relative", "--", "60", "-60"});
    Settle();
    in_.GetMousePos(x, y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 0);
}

TEST_F(InputXTest, WheelStepsReachTheMouseDelta) {
    struct Case {
        const char* button;
        int step;
    };
    int wheel = in_.mouse_pos[2];
    // X reports the wheel as clicks of button 4 for up and button 5 for down.
    for (Case c : {Case{"4", 1}, Case{"5", -1}, Case{"5", -1}}) {
        SCOPED_TRACE(c.button);
        Xdo({"click", c.button});
        int delta = 0;
        FramesUntil([&] {
            // The step stays in the delta for a single frame, so it is copied in the frame where
            // it appears.
            delta = in_.mouse_delta[2];
            return delta != 0;
        });
        EXPECT_EQ(delta, c.step);
        wheel += c.step;
        EXPECT_EQ(in_.mouse_pos[2], wheel);
        Frame();
        EXPECT_EQ(in_.mouse_delta[2], 0) << "one step per click";
        EXPECT_EQ(in_.GetKeyState(kInputMouseMiddle), 0) << "the wheel is no button";
    }
}

} // namespace

namespace {

// Events pushed into SDL's queue (dummy video driver), drained by the game's
// event pump into the real input object, one Update per frame.
class InputEventTest : public ::testing::Test {
protected:
    struct Ev {
        bool down;
    };
    void SetUp() override {
        driver_.reset(new vtxtest::ScopedEnv({{"SDL_VIDEODRIVER", "dummy"}}));
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_NE(SDL_SetVideoMode(64, 64, 0, 0), nullptr) << SDL_GetError();
        in_.Enable(true, true, false);
        g_Input = &in_;
        // The pump latches quit keys in global state, so each test starts and ends with the latch
        // cleared.
        tfp_quit_reset();
    }
    void TearDown() override {
        g_Input = nullptr;
        tfp_quit_reset();
        tfp_quit_set_escape(false);
        SDL_Quit();
        // The driver variable is put back only after SDL has shut down.
        driver_.reset();
    }
    static void Push(int code, bool down) {
        SDL_Event e;
        memset(&e, 0, sizeof e);
        // Codes from kInputMouseLeft up become button events. Only left and right are told apart
        // there; any other such code is sent as the middle button.
        if (code >= kInputMouseLeft) {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = code == kInputMouseLeft    ? SDL_BUTTON_LEFT
                              : code == kInputMouseRight ? SDL_BUTTON_RIGHT
                                                         : SDL_BUTTON_MIDDLE;
            e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        } else {
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.sym = static_cast<SDLKey>(code);
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        }
        // SDL copies the event into its queue, so the local one may go out of scope.
        ASSERT_EQ(SDL_PushEvent(&e), 0);
    }
    void Frame() {
        PumpEvents();
        in_.Update();
    }
    // Takes all waiting presses and leaves none behind. Codes above 255 are cut to one byte: the
    // length still counts presses, but such a key can only be compared after the same cast.
    std::string Typed() {
        std::string s;
        for (in_.UpdateLastKey(true); in_.GetLastKey() != 0; in_.UpdateLastKey(true))
            s += static_cast<char>(in_.GetLastKey());
        return s;
    }
    std::unique_ptr<vtxtest::ScopedEnv> driver_;
    CPZInput in_;
};

// A press and release that arrive together still show as pressed for one frame, and the release
// follows in the next, so a reader that looks once per frame misses neither.
TEST_F(InputEventTest, EveryQueuedPressCountsOnceAndStatesFollow) {
    constexpr bool D = true, U = false;
    struct Step {
        std::vector<bool> events; // queued before this frame's update
        int state;                // read after it
        bool hit;                 // KeyHit in this frame
        int presses;              // presses the last-key capture takes in this frame
    };
    struct Case {
        const char* name;
        int code;
        std::vector<Step> steps;
    };
    // Each case opens with an empty frame to show that the key starts up. Here a press in the
    // frame after a release is a new hit, unlike the hand-built frames of KeyHitFiresOncePerPress,
    // where the latch must first see the key in state 0. Several presses in one frame give one hit
    // but are all kept as typed keys, and clicks are not typed.
    const Case cases[] = {
        {"a tap between two updates is one hit, then released",
         'h',
         {{{}, kKeyUp, false, 0},
          {{D, U}, kKeyPressed, true, 1},
          {{}, kKeyReleased, false, 0},
          {{}, kKeyUp, false, 0}}},
        {"a press released three frames later: one hit and three held frames",
         SDLK_F10,
         {{{}, kKeyUp, false, 0},
          {{D}, kKeyPressed, true, 1},
          {{}, kKeyHeld, false, 0},
          {{}, kKeyHeld, false, 0},
          {{}, kKeyHeld, false, 0},
          {{U}, kKeyReleased, false, 0},
          {{}, kKeyUp, false, 0}}},
        {"two taps between frames: one hit, two typed presses",
         'l',
         {{{}, kKeyUp, false, 0},
          {{D, U, D, U}, kKeyPressed, true, 2},
          {{}, kKeyReleased, false, 0},
          {{}, kKeyUp, false, 0}}},
        {"let go and pressed again while held: a new press",
         SDLK_LCTRL,
         {{{}, kKeyUp, false, 0},
          {{D}, kKeyPressed, true, 1},
          {{}, kKeyHeld, false, 0},
          {{U, D}, kKeyPressed, true, 1},
          {{}, kKeyHeld, false, 0},
          {{U}, kKeyReleased, false, 0}}},
        {"pressed again in the frame after the release",
         'p',
         {{{}, kKeyUp, false, 0},
          {{D}, kKeyPressed, true, 1},
          {{U}, kKeyReleased, false, 0},
          {{D}, kKeyPressed, true, 1},
          {{U}, kKeyReleased, false, 0},
          {{}, kKeyUp, false, 0}}},
        {"a click between two updates",
         kInputMouseLeft,
         {{{}, kKeyUp, false, 0},
          {{D, U}, kKeyPressed, true, 0},
          {{}, kKeyReleased, false, 0},
          {{}, kKeyUp, false, 0}}},
        {"a right button held two frames",
         kInputMouseRight,
         {{{}, kKeyUp, false, 0},
          {{D}, kKeyPressed, true, 0},
          {{}, kKeyHeld, false, 0},
          {{U}, kKeyReleased, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one input object, and some end with the key only just released, so its
        // state is wiped between them.
        in_.Clear();
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE("frame " + std::to_string(i));
            const Step& step = c.steps[i];
            for (bool down : step.events)
                Push(c.code, down);
            Frame();
            EXPECT_EQ(in_.GetKeyState(c.code), step.state);
            EXPECT_EQ(in_.KeyHit(c.code, false), step.hit);
            EXPECT_FALSE(in_.KeyHit(c.code, false)) << "a press reports once";
            // Typed empties the capture in every frame, so the count belongs to this frame alone.
            EXPECT_EQ(Typed().size(), static_cast<size_t>(step.presses));
        }
    }
}

TEST_F(InputEventTest, APressCountsWhenNoFrameAskedForTheKeyBefore) {
    // A key that only a newly opened page asks for, pressed before that
    // page's first frame: one hit; held on, no second one.
    Frame();
    Frame();
    Push(SDLK_DELETE, true);
    Frame();
    EXPECT_TRUE(in_.KeyHit(SDLK_DELETE, false));
    Frame();
    EXPECT_FALSE(in_.KeyHit(SDLK_DELETE, false)) << "held: no second hit";
    // A key held while the latches are cleared (a menu opening) stays no
    // press until it goes down again.
    in_.SetLatches(0);
    Frame();
    EXPECT_FALSE(in_.KeyHit(SDLK_DELETE, false));
    // One frame with the release and one with the new press are enough to make it count again.
    Push(SDLK_DELETE, false);
    Frame();
    Push(SDLK_DELETE, true);
    Frame();
    EXPECT_TRUE(in_.KeyHit(SDLK_DELETE, false));
}

TEST_F(InputEventTest, TypingFasterThanTheFrameRateLosesNoKey) {
    // 20 keys a second at 5 frames a second: four keys a frame, each key
    // going down before the one before it is let go.
    const std::string text = "help level_2 x9";
    std::string typed;
    size_t next = 0;
    int frames = 0;
    while (next < text.size() && frames < 100) {
        // The press of each key goes in before the release of the one before it, so two keys
        // overlap at each step. The 15 characters make frames of 4, 4, 4 and 3, which is why four
        // frames are expected.
        for (int k = 0; k < 4 && next < text.size(); k++, next++) {
            Push(text[next], true);
            if (next > 0)
                Push(text[next - 1], false);
        }
        Frame();
        typed += Typed();
        frames++;
    }
    // The loop releases only earlier keys, so the last one is let go here and must not be typed a
    // second time.
    Push(text.back(), false);
    Frame();
    typed += Typed();
    EXPECT_EQ(typed, text);
    EXPECT_EQ(frames, 4);
    for (char ch : text)
        EXPECT_NE(in_.GetKeyState(ch), kKeyPressed) << ch;
}

TEST_F(InputEventTest, PressesLeftUntakenDoNotPileUp) {
    // Keys pressed in flight are no typed text for a text field opened later.
    for (char ch : std::string("wasd")) {
        Push(ch, true);
        Push(ch, false);
        Frame();
    }
    Push(SDLK_RIGHT, true);
    Frame();
    // After this second frame the last letter has expired too, while the arrow key is still down
    // and can still be taken.
    Frame();
    EXPECT_EQ(Typed(), std::string(1, static_cast<char>(SDLK_RIGHT))) << "only the key still held";
    Push('`', true);
    Push('h', true);
    Frame();
    // Takes the '`' out and leaves the 'h' pressed after it. The second call below finds nothing
    // and says so.
    EXPECT_TRUE(in_.SkipPressesThrough('`'));
    EXPECT_EQ(Typed(), "h");
    EXPECT_FALSE(in_.SkipPressesThrough('`'));
}

// Keys held for one reader read as up to the others and keep their hits and
// presses for that reader, which reads them once the hold ends; the mouse
// reads on. The typed hold keeps back only the letters and digits, and a
// scope restores the hold it found.
TEST_F(InputEventTest, HeldKeysWaitForTheReaderThatHoldsThem) {
    // Lets the keys be seen up first, so the presses that follow count as hits.
    Frame();
    for (int code : {int('a'), int('7'), int(SDLK_KP3), int(SDLK_F5), int(SDLK_LEFTBRACKET)})
        Push(code, true);
    // 'a' goes down and up within one frame, so its hit must survive the hold although the key is
    // no longer down.
    Push('a', false);
    Push(kInputMouseLeft, true);
    Frame();
    {
        const CPZKeyHoldScope typed(CPZInput::kHoldTyped);
        EXPECT_FALSE(in_.KeyHit('a', false));
        EXPECT_FALSE(in_.KeyHit('7', false));
        EXPECT_FALSE(in_.KeyHit(SDLK_KP3, false));
        EXPECT_EQ(in_.GetKeyState('7'), kKeyUp);
        // The three ways of dealing with typed presses are tried under the hold: taking, dropping
        // and skipping. None may touch the ones held back, as the "a7" after the scope proves.
        in_.UpdateLastKey(true);
        EXPECT_EQ(in_.GetLastKey(), 0);
        in_.DropPresses();
        EXPECT_FALSE(in_.SkipPressesThrough('7'));
        EXPECT_TRUE(in_.KeyHit(SDLK_F5, false)) << "a key that types nothing";
        EXPECT_TRUE(in_.KeyHit(kInputMouseLeft, false));
        EXPECT_EQ(in_.GetKeyState(kInputMouseLeft), kKeyPressed);
        {
            // Asking for no hold inside the scope must not lift the outer one: '7' stays back,
            // while the bracket, neither letter nor digit, was free all along.
            const CPZKeyHoldScope none(CPZInput::kHoldNone);
            EXPECT_FALSE(in_.KeyHit('7', false)) << "an inner scope only adds to the hold";
            EXPECT_TRUE(in_.KeyHit(SDLK_LEFTBRACKET, false));
        }
        EXPECT_EQ(in_.HeldKeys(), CPZInput::kHoldTyped);
    }
    EXPECT_EQ(in_.HeldKeys(), CPZInput::kHoldNone);
    // Only the first two characters are compared, since later keys such as SDLK_KP3 have codes
    // that do not fit in a char.
    EXPECT_EQ(Typed().substr(0, 2), "a7") << "the typed presses waited";
    EXPECT_TRUE(in_.KeyHit('7', false)) << "the held key's hit waited";
    EXPECT_TRUE(in_.KeyHit(SDLK_KP3, false));
    EXPECT_TRUE(in_.KeyHit('a', false)) << "pressed and let go in the frame";
}

TEST_F(InputEventTest, QuitKeysAreLatchedByThePump) {
    struct Case {
        int key;
        bool escapeQuits;
        int pending;
    };
    // F10 asks to quit whatever the switch says, Escape only while the switch is on, and F9 not
    // even then.
    const Case cases[] = {
        {SDLK_F10, false, TFP_QUIT_KEY},
        {SDLK_ESCAPE, false, TFP_QUIT_NONE},
        {SDLK_ESCAPE, true, TFP_QUIT_KEY},
        {SDLK_F9, true, TFP_QUIT_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        tfp_quit_reset();
        tfp_quit_set_escape(c.escapeQuits);
        Push(c.key, true);
        Push(c.key, false);
        // The pending state is read before Update runs, so the pump alone must have latched it.
        PumpEvents();
        EXPECT_EQ(tfp_quit_pending(), c.pending);
        in_.Update();
        EXPECT_EQ(in_.GetKeyState(c.key), kKeyPressed) << "the input sees the key too";
    }
}

} // namespace
