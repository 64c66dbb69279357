/*
 * Tests the console at three depths: its line list, slide and word splitter alone; typing, Enter
 * and the history through made-up key frames; and set-up and drawing by the pixels of a GL window.
 * In the input tests Settings writes the ini file and reloads the history, Press and Type build
 * key arrays, and ApplyKeys feeds each one to the input object and then to the console. Lines,
 * Texts and Typed read the outcome back. The tests change process-wide state (g_Input, g_IniPath,
 * g_DebugFlags, the working directory), which has to be put back before the next test runs.
 */
#include "tools/console.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "game/state/game_settings.h"
#include "platform/profile.h"
#include "tests/support/gl_window.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

namespace {

// A null list reads as an empty one and a null text as an empty string, so a check that must tell
// the two apart has to look at the pointer itself.
std::vector<std::string> Texts(const CPZList<CPZString>* list) {
    std::vector<std::string> out;
    for (CPZString* s = list ? list->head : nullptr; s; s = s->next)
        out.push_back(s->text ? s->text : "");
    return out;
}

std::vector<std::string> Lines(const CConsole& console) {
    return Texts(console.lines);
}

// maxLines is a sliding window: with a limit of 3, printing 1 to 4 drops 1 and keeps 2, 3 and 4. A
// console that was not set up has a limit of 1 and so holds just the last line.
TEST(ConsoleTest, PrintKeepsTheNewestLinesCutTo255) {
    struct Case {
        const char* name;
        int maxLines;
        std::vector<std::string> printed;
        std::vector<std::string> want;
    };
    const std::string longLine(300, 'q');
    const Case cases[] = {
        {"before set-up only the last line", 1, {"a", "b", "c"}, {"c"}},
        {"one line more drops the oldest", 3, {"1", "2", "3", "4"}, {"2", "3", "4"}},
        {"under the limit", 5, {"x", "y"}, {"x", "y"}},
        {"long line cut", 2, {longLine}, {std::string(255, 'q')}},
        {"no split at line breaks", 2, {"two\nlines"}, {"two\nlines"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CConsole console;
        console.maxLines = c.maxLines;
        // The list does not exist until something is printed.
        EXPECT_EQ(console.lines, nullptr);
        for (const std::string& text : c.printed)
            console.Print("%s", text.c_str());
        EXPECT_EQ(Lines(console), c.want);
    }

    CConsole console;
    console.maxLines = 10;
    const char* empty = "";
    // A null format still adds a line, an empty one. In the third call the %s inside the argument
    // must come out as written, since only the format is expanded.
    console.Print(nullptr);
    console.Print(empty);
    console.Print("%d%% at %s", 50, "%s");
    EXPECT_EQ(Lines(console), (std::vector<std::string>{"", "", "50% at %s"}));
}

// The panel moves 4000 pixels a second: 0.05 s takes top from -360 to -160, and another 0.05 s
// would reach 40 but stops at 0. slide is 1 going in, -1 going out and 0 at rest; visible stays 1
// while the panel closes and falls to 0 once top is back at -360.
TEST(ConsoleTest, ToggleAndSlideOverFrameTimes) {
    // Each step: an optional toggle, then the slide over t seconds.
    struct Step {
        bool toggle;
        float t;
        float top;
        int slide;
        int visible;
    };
    const Step steps[] = {
        {true, 0.05f, -160.0f, 1, 1},  // opens, 200 px of 360
        {true, 0.0f, -160.0f, 1, 1},   // a toggle while sliding in changes nothing
        {false, 0.05f, 0.0f, 0, 1},    // arrives at the top edge
        {false, 0.05f, 0.0f, 0, 1},    // at rest
        {true, 0.05f, -200.0f, -1, 1}, // starts closing
        {true, 0.05f, -360.0f, 0, 0},  // a toggle while sliding out keeps it sliding out
        {false, 0.05f, -360.0f, 0, 0}, // hidden
        {true, 0.1f, -0.0f, 0, 1},     // 0.1 s is enough for the whole way
    };
    CConsole console;
    // Set by hand because Init is not called; top at minus the height is the fully hidden
    // position.
    console.height = 360;
    console.top = -360.0f;
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        if (s.toggle)
            console.Toggle();
        console.Slide(s.t);
        EXPECT_FLOAT_EQ(console.top, s.top);
        EXPECT_EQ(console.slide, s.slide);
        EXPECT_EQ(console.visible, s.visible);
    }
}

// The console over a private input object, driven by frames of held keys.
class ConsoleInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = g_Input;
        // The global must be put back in TearDown, because input_ dies with the fixture and
        // g_Input would be left pointing at it.
        g_Input = &input_;
        input_.SetLatches(1);
        dir_ = vtxtest::MakeTempDir("console");
        strcpy(g_IniPath, (dir_ + "/game.cfg").c_str());
        // Init is not called in these tests, so the line limit and the input line it would set up
        // are made here.
        console_.maxLines = 50;
        console_.input = new CPZString("");
    }
    void TearDown() override {
        g_Input = saved_;
        g_IniPath[0] = 0;
        g_DebugFlags.masterOfUniverse = 0;
        ProfileCacheFree();
        vtxtest::RemoveTree(dir_);
    }

    void Settings(const std::string& text) {
        ASSERT_TRUE(vtxtest::WriteFile(g_IniPath, text));
        // The cache is dropped between the write and the read, so that ReadHistory sees the new
        // text and not that of an earlier Settings call.
        ProfileCacheFree();
        console_.ReadHistory();
    }
    // A press and a release of the code (modifiers held through both), and a
    // frame after the release in which the key is seen up.
    void Press(int code, std::initializer_list<int> held = {}) {
        std::vector<int> both(held);
        both.push_back(code);
        uint8_t keys[kInputCodeCount] = {};
        for (int c : both)
            keys[c] = 1;
        // Key and modifiers go down in the same frame. The held keys are set again for the release
        // frames and are still down when Press returns; the next Press starts from a zeroed array
        // and so lets them go.
        ApplyKeys(keys);
        for (int c : both)
            keys[c] = 0;
        for (int c : held)
            keys[c] = 1;
        ApplyKeys(keys);
        ApplyKeys(keys);
    }
    // Each character is used as its own key code, so this suits only keys whose code equals the
    // character; Shift is not involved.
    void Type(const std::string& text) {
        for (char c : text)
            Press(static_cast<unsigned char>(c));
    }
    // The array must have kInputCodeCount entries. Apply comes before ProcessInput, so the console
    // works on this frame's keys and not on those of the frame before.
    void ApplyKeys(const uint8_t* keys) {
        CPZInputFrame frame;
        frame.keys = keys;
        frame.keyCount = kInputCodeCount;
        input_.Apply(frame);
        console_.ProcessInput();
    }
    std::string Typed() const { return console_.input->text ? console_.input->text : ""; }

    CPZInput input_;
    CPZInput* saved_ = nullptr;
    CConsole console_;
    std::string dir_;
};

// Indexes into the key array of a frame. The keypad digits follow one another from 256, so
// kKeypad0 + 7 is the keypad's 7.
constexpr int kShift = 304, kLeftCtrl = 306, kMinus = 45, kKeypad0 = 256, kDelete = 127,
              kBackspace = 8, kEnter = 13, kUp = 273, kDown = 274;

TEST_F(ConsoleInputTest, TypingMapsKeysToTheLine) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<int>>> presses; // code, held modifiers
        int master;
        std::string want;
    };
    // Fills the line to its limit of 32 typed characters: a to z, then a to f for i from 26 to 31.
    // The 33rd press is a keypad digit here and a letter in manyMain, so both kinds of key are
    // held to the limit.
    std::vector<std::pair<int, std::vector<int>>> many;
    for (int i = 0; i < 33; i++)
        many.push_back({i == 32 ? kKeypad0 + 7 : 'a' + i % 26, {}});
    std::vector<std::pair<int, std::vector<int>>> manyMain(many);
    manyMain.back().first = 'z';
    const Case cases[] = {
        {"letters with Shift held stay lower case",
         {{'a', {kShift}}, {'b', {kShift}}, {'c', {}}},
         0,
         "abc"},
        {"minus types an underscore", {{'x', {}}, {kMinus, {}}, {'y', {}}}, 0, "x_y"},
        {"keypad digits", {{kKeypad0 + 7, {}}, {kKeypad0, {}}, {kKeypad0 + 9, {}}}, 0, "709"},
        {"blank and digits of the main keys", {{'1', {}}, {' ', {}}, {'2', {}}}, 0, "1 2"},
        {"a 33rd keypad digit is ignored", many, 0,
         std::string("abcdefghijklmnopqrstuvwxyzabcdef")},
        {"a 33rd letter is ignored", manyMain, 0, std::string("abcdefghijklmnopqrstuvwxyzabcdef")},
        {"backspace removes the last character", {{'a', {}}, {'b', {}}, {kBackspace, {}}}, 0, "a"},
        {"backspace on an empty line", {{kBackspace, {}}, {'q', {}}}, 0, "q"},
        {"delete clears the line", {{'a', {}}, {'b', {}}, {kDelete, {}}, {'c', {}}}, 0, "c"},
        {"keys outside text entry do nothing",
         {{'a', {}}, {282, {}}, {kUp, {}}, {271, {}}},
         0,
         "a"},
        {"Ctrl+L with master_of_universe", {{'a', {}}, {'l', {kLeftCtrl}}}, 1, "level level_"},
        {"Ctrl+L without it, no key is read with Ctrl",
         {{'a', {}}, {'l', {kLeftCtrl}}, {'b', {kLeftCtrl}}},
         0,
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_DebugFlags.masterOfUniverse = c.master;
        // The cases share one console, so the flag and the typed line are set anew for each. No
        // history is loaded in this test, so Up has nothing to recall.
        console_.input->Set("");
        for (const auto& p : c.presses) {
            std::vector<int> held = p.second;
            std::vector<int> both(held);
            both.push_back(p.first);
            uint8_t keys[kInputCodeCount] = {};
            for (int k : held)
                keys[k] = 1;
            ApplyKeys(keys); // modifiers first, alone
            for (int k : both)
                keys[k] = 1;
            ApplyKeys(keys);
            // Unlike in Press, the modifiers are let go together with the key.
            for (int k : both)
                keys[k] = 0;
            ApplyKeys(keys);
            ApplyKeys(keys);
        }
        EXPECT_EQ(Typed(), c.want);
    }
}

TEST_F(ConsoleInputTest, EnterEchoesRepliesAndKeepsTheLineInTheHistory) {
    Settings("max_history 10\n");
    Type("hello");
    Press(kEnter);
    EXPECT_EQ(Lines(console_), (std::vector<std::string>{"> hello", "! hello - unknown command."}));
    EXPECT_EQ(Texts(console_.history), (std::vector<std::string>{"hello"}));
    EXPECT_EQ(Typed(), "");
    EXPECT_EQ(console_.historyCursor, nullptr);

    // A line of blanks has no words: no echo, no reply, but a history entry;
    // an empty line likewise. Words are taken without regard to their spacing.
    Type("  ");
    Press(kEnter);
    // This second Enter submits the empty line, which gives the "" entry in the history.
    Press(kEnter);
    Type("\tfoo  bar ");
    // The tab is not taken into the line. The echo keeps the double and the trailing blank, while
    // the reply names just the first word.
    Press(kEnter);
    EXPECT_EQ(Lines(console_),
              (std::vector<std::string>{"> hello", "! hello - unknown command.", "> foo  bar ",
                                        "! foo - unknown command."}));
    EXPECT_EQ(Texts(console_.history), (std::vector<std::string>{"hello", "  ", "", "foo  bar "}));
}

TEST_F(ConsoleInputTest, UpAndDownWalkTheHistory) {
    Settings("max_history 10\nhistory_0 first\nhistory_1 second\nhistory_2 third\n");
    ASSERT_EQ(Texts(console_.history), (std::vector<std::string>{"first", "second", "third"}));
    const char* wantUp[] = {"third", "second", "first", "first"};
    // Entries are stored oldest first. The first Up starts at the newest, and a fourth Up on three
    // entries stays on the oldest.
    for (const char* want : wantUp) {
        Press(kUp);
        EXPECT_EQ(Typed(), want);
    }
    Press(kDown);
    EXPECT_EQ(Typed(), "second");

    // Down right after a command starts again at the oldest.
    Press(kEnter);
    // A repeated line is appended again, not merged with its earlier entry.
    EXPECT_EQ(Texts(console_.history),
              (std::vector<std::string>{"first", "second", "third", "second"}));
    Press(kDown);
    EXPECT_EQ(Typed(), "first");
    Press(kDown);
    EXPECT_EQ(Typed(), "second");
}

TEST_F(ConsoleInputTest, HistoryLimits) {
    struct Case {
        const char* settings;
        int maxHistory;
        std::vector<std::string> loaded;
    };
    // max_history is held between 0 and 100, with 10 when it is not given, and only indexes below
    // it are read: a limit of 2 reads history_0 and history_1, so c and d are left out. An entry
    // without a value or a gap in the numbers is skipped. Each reload replaces the list, as the
    // cases share one console.
    const Case cases[] = {
        {"history_0 a\n", 10, {"a"}},
        {"max_history 2\nhistory_0 a\nhistory_1\nhistory_2 c\nhistory_3 d\n", 2, {"a"}},
        {"max_history 0\nhistory_0 a\n", 0, {}},
        {"max_history -5\nhistory_0 a\n", 0, {}},
        {"max_history 2000000000\nhistory_0 a\nhistory_99 z\nhistory_100 beyond\n",
         100,
         {"a", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        Settings(c.settings);
        EXPECT_EQ(console_.maxHistory, c.maxHistory);
        EXPECT_EQ(Texts(console_.history), c.loaded);
    }

    // max_history 0: the history is empty again after every command.
    Settings("max_history 0\n");
    Type("abc");
    Press(kEnter);
    // With a limit of 0 the list still exists; it is only empty.
    EXPECT_EQ(console_.history->count, 0);
    Press(kUp);
    EXPECT_EQ(Typed(), "");

    // Two entries kept: the third command drops the oldest.
    Settings("max_history 2\n");
    for (const char* line : {"one", "two", "three"}) {
        Type(line);
        Press(kEnter);
    }
    EXPECT_EQ(Texts(console_.history), (std::vector<std::string>{"two", "three"}));
}

TEST_F(ConsoleInputTest, RecalledLinesAreEchoedAsWritten) {
    // 255 characters in all, nearly all percent signs, which would be altered if the line were
    // ever used as a format.
    const std::string longEntry = "x" + std::string(254, '%');
    Settings("history_0 say %s %d %n\nhistory_1 " + longEntry + "\n");
    Press(kUp);
    EXPECT_EQ(Typed(), longEntry); // the whole entry, beyond the 32 typed characters
    // The recalled line is already past 32 characters, so a typed letter is ignored and nothing is
    // cut off.
    Press('a');
    EXPECT_EQ(Typed(), longEntry);
    Press(kEnter);
    // Enter has appended the long entry a second time, so the first two Ups show it twice and the
    // third reaches the oldest entry.
    Press(kUp);
    Press(kUp);
    Press(kUp);
    EXPECT_EQ(Typed(), "say %s %d %n");
    Press(kEnter);
    // The echo takes 252 characters of the line after its prefix, and the reply cuts the command
    // word to 32.
    const std::vector<std::string> want = {
        "> " + longEntry.substr(0, 252),
        "! " + longEntry.substr(0, 32) + " - unknown command.",
        "> say %s %d %n",
        "! say - unknown command.",
    };
    EXPECT_EQ(Lines(console_), want);
}

TEST(ConsoleInitTest, MissingPictureFailsWithTheErrorLine) {
    const std::string dir = vtxtest::MakeTempDir("console_init");
    char here[1024];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // The picture is looked for relative to the working directory, and the new directory is empty,
    // so the load fails.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    CConsole console;
    CPZBitmapFont font;
    font.cellH = 16;
    EXPECT_EQ(console.Init(&font), PZ_FAIL);
    EXPECT_STREQ(g_LastError, "CConsole::Init: Unable to load console texture");
    EXPECT_EQ(console.font, nullptr); // nothing else is set
    EXPECT_EQ(console.history, nullptr);
    EXPECT_EQ(console.maxLines, 1);
    EXPECT_EQ(chdir(here), 0);
    vtxtest::RemoveTree(dir);
}

// The server is started once for the whole suite, while each test gets its own window and screen.
// The settings text also carries the history that Init reads; history_0 is absent on purpose of
// the skip rule, so the list begins with cshow.
class ConsoleWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(800, 600); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nGrab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n"
            "max_history 3\nhistory_1 cshow\n"));
        ASSERT_TRUE(getcwd(here_, sizeof here_));
        // The font and the console picture are found by paths relative to the source directory.
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(here_), 0);
        window_.End();
    }
    vtxtest::GlWindow window_{"console"};
    char here_[1024] = "";
};

TEST_F(ConsoleWindowTest, InitSizesThePanelAndUpdateDrawsIt) {
    CConsole console;
    CPZBitmapFont font;
    ASSERT_EQ(font.Load("data/fonts/font_sml.txt"), 0) << g_LastError;
    const int cell = font.cellH;
    // A fixed cell height makes the expected line count independent of the font file: 19 is one
    // less than the 20 rows of 16 + 2 pixels that fill 360. The real height is put back before
    // drawing.
    font.cellH = 16;
    ASSERT_EQ(console.Init(&font), 0) << g_LastError;
    EXPECT_EQ(console.height, 360);
    EXPECT_FLOAT_EQ(console.top, -360.0f);
    EXPECT_EQ(console.maxLines, 19);
    font.cellH = cell;
    EXPECT_EQ(console.maxHistory, 3);
    EXPECT_EQ(Texts(console.history), (std::vector<std::string>{"cshow"}));
    EXPECT_EQ(console.font, &font);
    EXPECT_EQ(console.cursorFadeRate, -4);
    EXPECT_FLOAT_EQ(console.cursorAlpha, 1.0f);
    ASSERT_NE(console.input, nullptr);
    EXPECT_STREQ(console.input->text, "");
    EXPECT_EQ(console.visible, 0);

    console.Print("%s", "! an error");
    console.Print("%s", "~ a reply");
    console.Toggle();
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(g_Screen->BeginFrame(), 0);
        // Set after BeginFrame, so that Update works with this value. At 200 pixels a frame the
        // panel is fully in after two frames, and the third finds it at rest.
        g_Screen->frameTime = 0.05f;
        console.Update();
        g_Screen->Flip();
    }
    EXPECT_EQ(console.slide, 0);
    ASSERT_EQ(g_Screen->BeginFrame(), 0);
    // With no time passing the panel stays where it is, and the shot is taken before a flip.
    g_Screen->frameTime = 0.0f;
    console.Update();
    vtxtest::Screenshot shot = window_.Shot(0);
    ASSERT_EQ(shot.w, 800);
    // Inside the panel the tint shows; below its 360 rows the clear colour.
    const uint32_t inside = shot.At(400, 200), below = shot.At(400, 365);
    // Red is in bits 16 to 23 and blue in the low byte, so this asks for more blue than red.
    EXPECT_GT(inside & 0xff, (inside >> 16) & 0xff) << std::hex << inside;
    EXPECT_EQ(below & 0xffffff, 0u) << std::hex << below;
    // The first line is red, the second green.
    bool red = false, green = false;
    // One matching pixel in the first 80 columns is enough. The second text row starts one cell
    // plus 2 pixels further down.
    for (int y = 0; y < cell; y++)
        for (int x = 0; x < 80; x++) {
            const uint32_t p = shot.At(x, y), q = shot.At(x, y + cell + 2);
            red |= ((p >> 16) & 0xff) > 150 && ((p >> 8) & 0xff) < 80;
            green |= ((q >> 8) & 0xff) > 150 && ((q >> 16) & 0xff) < 80;
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
}

// Of the eleven words the first eight are kept, LEVEL and 1 to 7, and the rest are dropped. A
// single word is cut to 255 characters.
TEST(ConsoleWordsTest, SplitsIntoAtMostEightWords) {
    ConsoleWords words;
    SplitConsoleLine("LEVEL 1 2 3 4 5 6 7 8 9 10", words);
    EXPECT_EQ(words.count, 8);
    EXPECT_STREQ(words.word[0], "LEVEL");
    EXPECT_STREQ(words.word[7], "7");
    SplitConsoleLine(" \t\n", words);
    EXPECT_EQ(words.count, 0);
    // The same object is used again, so the "1" left by the first call must have been cleared.
    EXPECT_STREQ(words.word[1], "");
    SplitConsoleLine(std::string(300, 'w').c_str(), words);
    EXPECT_EQ(words.count, 1);
    EXPECT_EQ(std::string(words.word[0]), std::string(255, 'w'));
}

} // namespace
