// Starter editing, driven by injected input frames over the fixture level
// (tests/tools/editor_fixture.h); the saved starter file is read back in a
// child process with a throw-away home.
#include <unistd.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/sprite_object.h"
#include "platform/tfp_utils.h"
#include "tests/support/test_env.h"
#include "tests/tools/editor_fixture.h"

namespace {

using namespace editortest;

// Puts the level editor's starter handling through mouse and key gestures, then compares the
// starter list, the editor's state and the console's replies with worked-out values. A click is
// three frames, and the same click picks a starter up or puts down the one in hand, so between
// clicks it follows the mouse with no button pressed. Tests that change the scroll or the list do
// so before the gesture, because hovering is worked out from both. The save test needs a user
// directory of its own, so the test program starts itself again as a child with a marker in its
// environment.
class EditorStarters : public EditorTest {
protected:
    static Mouse At(float x, float y, bool left = false, bool right = false) {
        Mouse m;
        m.x = x;
        m.y = y;
        m.left = left;
        m.right = right;
        return m;
    }
    // Hovers (x, y), presses and lets go: the starter under it is picked up.
    void PickUp(float x, float y, const std::vector<int>& held = {}) {
        // The press comes between two frames with the button up, so the editor sees it go down
        // once and come up again over the same spot. The hover frame first lets it find the
        // starter under the mouse.
        FrameWith(held, At(x, y));
        FrameWith(held, At(x, y, true));
        FrameWith(held, At(x, y));
    }
    // Dropping is the same gesture as picking up; what the click does depends on whether a starter
    // is in hand.
    void Drop(float x, float y, const std::vector<int>& held = {}) { PickUp(x, y, held); }
};

TEST_F(EditorStarters, DraggingTheSecondPastTheThirdSortsOnTheDrop) {
    // The starter stands at 200, 400, so it is gripped 10 pixels in. With the mouse at 360 its x
    // becomes 350, past the third one's 300.
    PickUp(210, 410);
    EXPECT_EQ(editor_.draggedStarter, g_Starters->items[1]);
    EXPECT_EQ(editor_.mouseState, kMouseDragStarter);
    EXPECT_EQ(editor_.starterMode, 1);
    EXPECT_EQ(editor_.currentTrigger, 1);
    Frame({}, At(360, 410));
    // The list may be out of order during a drag, so the dragged starter keeps index 1 until it is
    // put down.
    EXPECT_EQ(Xs(), (std::vector<int>{100, 350, 300})); // sorted only when dropped
    Drop(360, 410);
    EXPECT_EQ(Xs(), (std::vector<int>{100, 300, 350}));
    EXPECT_STREQ(g_Starters->items[2]->name, "wave_a");
    EXPECT_EQ(editor_.draggedStarter, nullptr);
    EXPECT_EQ(editor_.starterMode, 1); // stays on after a drop
}

TEST_F(EditorStarters, APickUpAndDropWithoutAMoveKeepsThePlace) {
    struct Case {
        float levelX, levelY, mouseDX, mouseDY;
    };
    // Fractional scrolls are where rounding could creep in. With levelX 10.5 the starter's 200
    // falls at 189.5, cut to 189, and its square begins at 190; the mouse grips it at 195.7.
    // Turning that back into a level position must give exactly 200.
    const Case cases[] = {{0, 0, 10, 10}, {10.5f, 3.25f, 5.7f, 20.3f}, {37.9f, 0.5f, 31.9f, 0.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelX);
        g_LevelX = c.levelX;
        g_LevelY = c.levelY;
        // The cast cuts the fraction off, and the 1 is added because the square begins one pixel
        // right of the starter's own position.
        const float left = static_cast<int>(200 - c.levelX) + 1;
        const float top = static_cast<int>(400 - c.levelY) + 1;
        PickUp(left + c.mouseDX, top + c.mouseDY);
        ASSERT_EQ(editor_.draggedStarter, g_Starters->items[1]);
        // With the click above this makes four: up, down, up, down. The starter therefore ends out
        // of hand, and an error of one pixel per round would have had two rounds to show. An odd
        // total would leave it in hand for the next case.
        for (int i = 0; i < 3; ++i) // picked up and dropped, three times over
            Drop(left + c.mouseDX, top + c.mouseDY);
        EXPECT_EQ(Positions()[1], std::make_pair(200, 400));
        EXPECT_EQ(editor_.draggedStarter, nullptr);
        // Takes the mouse off the starter before the next case changes the scroll.
        Frame({}, At(600, 200));
    }
}

TEST_F(EditorStarters, ADragPastTheRightEdgeStopsAtTheLastColumn) {
    // The last column is the scroll plus 799, cut to a whole number: 799 with no scroll, and 899
    // from 899.5 with a scroll of 100.5.
    for (float levelX : {0.0f, 100.5f}) {
        SCOPED_TRACE(levelX);
        g_LevelX = levelX;
        FreeStarters();
        g_Starters = new CPZArray<CStarter>();
        AddStarter(3, 300, 400);
        const float left = static_cast<int>(300 - levelX) + 1;
        PickUp(left + 9, 410);
        // Gripped 10 pixels in, the starter would go to 820 on an unscrolled level if nothing held
        // it back.
        Frame({}, At(830, 410)); // the cursor beyond the screen's edge
        EXPECT_EQ(g_Starters->items[0]->x, static_cast<int>(levelX + 800 - 1));
        Drop(830, 410);
        // The drop must keep the limited place and not work it out afresh from the cursor.
        EXPECT_EQ(g_Starters->items[0]->x, static_cast<int>(levelX + 800 - 1));
    }
}

TEST_F(EditorStarters, ShiftKeepsXCtrlKeepsYAndARightClickPutsBack) {
    struct Case {
        std::vector<int> held;
        int x, y;
    };
    // The mouse goes 40 pixels right and 40 down from the grip. Free, that gives 240, 440; Shift
    // leaves x at 200, and Ctrl leaves y at 400.
    const Case cases[] = {{{}, 240, 440}, {{kLeftShift}, 200, 440}, {{kRightCtrl}, 240, 400}};
    for (const Case& c : cases) {
        // No key is held for the pick-up; the modifier joins for the move and the right click.
        PickUp(210, 410);
        ASSERT_EQ(editor_.draggedStarter, g_Starters->items[1]);
        FrameWith(c.held, At(250, 450));
        EXPECT_EQ(Positions()[1], std::make_pair(c.x, c.y));
        // A right click: back to where the drag began.
        FrameWith(c.held, At(250, 450, false, true));
        EXPECT_EQ(Positions()[1], std::make_pair(200, 400));
        EXPECT_EQ(editor_.draggedStarter, nullptr);
        EXPECT_EQ(editor_.rightButtonState, 1);
        // Lets the right button go and leaves the starter, so the next case begins with a fresh
        // press.
        Frame({}, At(600, 200));
    }
}

TEST_F(EditorStarters, DigitsGradeAndDeleteRemovesTheHoveredStarter) {
    Tap('7', {}, 210, 410);
    EXPECT_EQ(g_Starters->items[1]->minDifficulty, 7);
    Tap('0', {}, 210, 410);
    EXPECT_EQ(g_Starters->items[1]->minDifficulty, 0);
    // The starter hovered a moment ago must not take the grade once the mouse has left it.
    Tap('3', {}, 600, 200); // not over a starter
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(g_Starters->items[i]->minDifficulty, 0);
    Tap(kKeyDelete, {}, 600, 200);
    EXPECT_EQ(g_Starters->count, 3);
    Tap(kKeyDelete, {}, 210, 410);
    EXPECT_EQ(Xs(), (std::vector<int>{100, 300}));
    // Deleting index 1 moves the starter at 300 into that index. A hover index left at 1 would now
    // mean this neighbour, so a second Delete could remove it.
    EXPECT_EQ(editor_.hoveredStarter, -1);
    EXPECT_EQ(editor_.mouseState, kMouseIdle);
}

// Under the open console a digit or Delete typed for the console's line
// neither grades nor deletes the starter under the mouse, nor does a digit
// choose a stored block for the mouse to paste; the mouse still drags.
TEST_F(EditorStarters, UnderTheOpenConsoleTypedKeysLeaveTheStarterUnderTheMouse) {
    Place(2, 0, 0);
    // Gives the '1' typed below a stored block it could choose. With no block stored, pasteBlock
    // would stay null whatever the key did, and the check would prove nothing.
    editor_.blocks[0] = new CTileBlock();
    ASSERT_EQ(editor_.blocks[0]->CopyFrom(layers_[1], 0, 0, 1, 1), 0);
    console_.visible = 1;
    Tap('7', {}, 210, 410);
    Tap(kKeyDelete, {}, 210, 410);
    Tap('1', {}, 600, 200);
    EXPECT_EQ(g_Starters->items[1]->minDifficulty, 0);
    EXPECT_EQ(Xs(), (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(editor_.pasteBlock, nullptr);
    PickUp(210, 410);
    EXPECT_EQ(editor_.draggedStarter, g_Starters->items[1]);
    console_.visible = 0;
}

TEST_F(EditorStarters, KeypadAndWheelChooseTheCurrentTriggerAndPageTheList) {
    // Listed: every trigger but 7; three rows.
    struct Case {
        // Used as the trace text, so a failure names its row of the table.
        const char* name;
        int current, first;
        int key; // 0: the wheel
        int wheel;
        bool ctrl, palette;
        int wantCurrent, wantFirst;
    };
    // The list shows triggers 0 to 11 without 7, which takes up no row. Going from 6 to 8 with
    // three rows, the view must end 5, 6, 8, so the first becomes 5. Paging up from 9 passes 8, 6
    // and 5 for the same reason. Paging moves the view and leaves the current trigger alone, even
    // when that puts it out of sight.
    const Case cases[] = {
        {"keypad plus: the next listed", 0, 0, kKeypadPlus, 0, false, false, 1, 0},
        {"keypad plus keeps it in view", 4, 0, kKeypadPlus, 0, false, false, 5, 3},
        {"keypad plus skips the unlisted", 6, 4, kKeypadPlus, 0, false, false, 8, 5},
        {"keypad plus at the last listed", 11, 9, kKeypadPlus, 0, false, false, 11, 9},
        {"keypad minus: the first follows", 8, 8, kKeypadMinus, 0, false, false, 6, 6},
        {"keypad minus at the first listed", 0, 0, kKeypadMinus, 0, false, false, 0, 0},
        {"wheel down", 1, 0, 0, -1, false, false, 2, 0},
        {"wheel up", 3, 0, 0, 1, false, false, 2, 0},
        {"wheel with the palette shown", 1, 0, 0, -1, false, true, 1, 0},
        {"Ctrl+keypad plus pages down", 0, 0, kKeypadPlus, 0, true, false, 0, 3},
        {"Ctrl+keypad plus near the end", 10, 9, kKeypadPlus, 0, true, false, 10, 11},
        {"Ctrl+keypad minus pages up", 9, 9, kKeypadMinus, 0, true, false, 9, 5},
        {"Ctrl+keypad minus near the start", 1, 1, kKeypadMinus, 0, true, false, 1, 0},
        {"Ctrl+wheel down pages down", 0, 0, 0, -1, true, false, 0, 3},
    };
    editor_.triggerListRows = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor_.currentTrigger = c.current;
        editor_.triggerListFirst = c.first;
        editor_.paletteShown = c.palette ? 1 : 0;
        const std::vector<int> held = c.ctrl ? std::vector<int>{kLeftCtrl} : std::vector<int>{};
        Mouse m;
        m.x = 600;
        m.y = 300;
        if (c.key) {
            Tap(c.key, held, m.x, m.y);
        } else {
            FrameWith(held, m);
            // The wheel turns in one frame between two still ones, so a case counts as a single
            // notch.
            m.wheel = c.wheel;
            FrameWith(held, m);
            m.wheel = 0;
            FrameWith(held, m);
        }
        EXPECT_EQ(editor_.currentTrigger, c.wantCurrent);
        EXPECT_EQ(editor_.triggerListFirst, c.wantFirst);
    }
}

TEST_F(EditorStarters, ShiftTriggersLimits) {
    struct Case {
        int dx, dy, xLimit, yLimit;
        std::vector<std::pair<int, int>> want;
    };
    // The sign of the shift picks the side of the limit: dx 1 with limit 500 moves the starters at
    // 500 and 700, while dx -10 moves those at 100 and 500. A limit of 0 means none.
    const Case cases[] = {
        {3, 2, 0, 0, {{103, 402}, {503, 302}, {703, 102}}},     // no limit: all
        {1, 0, 500, 0, {{100, 400}, {501, 300}, {701, 100}}},   // at 500 and beyond
        {-10, 0, 500, 0, {{90, 400}, {490, 300}, {700, 100}}},  // at 500 and before
        {0, 5, 0, 300, {{100, 405}, {500, 305}, {700, 100}}},   // y 300 and below
        {0, -5, 0, 300, {{100, 400}, {500, 295}, {700, 95}}},   // y 300 and above
        {0, 4, 600, 0, {{100, 404}, {500, 304}, {700, 104}}},   // an x limit without dx
        {2, -1, 500, 300, {{100, 400}, {502, 299}, {702, 99}}}, // both limits
        {-1, 0, 50, 0, {{100, 400}, {500, 300}, {700, 100}}},   // none at or before 50
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " / " +
                     std::to_string(c.xLimit) + "," + std::to_string(c.yLimit));
        FreeStarters();
        g_Starters = new CPZArray<CStarter>();
        // As x rises y falls, so a limit applied to the wrong axis would move the wrong starters.
        // The middle one stands exactly on the limits 500 and 300, which shows that they are
        // inclusive.
        AddStarter(0, 100, 400);
        AddStarter(1, 500, 300);
        AddStarter(3, 700, 100);
        editor_.ShiftTriggers(c.dx, c.dy, c.xLimit, c.yLimit);
        EXPECT_EQ(Positions(), c.want);
    }
}

TEST_F(EditorStarters, AddTriggerInsertsBeforeTheFirstAtOrBeyondItsX) {
    struct Case {
        int t, x;
        int result;
        std::vector<int> xs;
        int at; // index of the new starter, -1 none
        const char* reply;
    };
    // A new starter goes in front of one with the same x: 200 lands at index 1, and the old 200
    // moves to index 2. The refused numbers lie past the table's end, below zero, or at an entry
    // emptied for the call; they return PZ_FAIL and leave the list as it was.
    const Case cases[] = {
        {3, 200, 0, {100, 200, 200, 300}, 1, "~ New trigger 3 inserted at pos 200, 140"},
        {4, 50, 0, {50, 100, 200, 300}, 0, "~ New trigger 4 inserted at pos 50, 140"},
        {5, 999, 0, {100, 200, 300, 999}, 3, "~ New trigger 5 inserted at pos 999, 140"},
        {12, 200, PZ_FAIL, {100, 200, 300}, -1, "! Unable to add undefined trigger #12"},
        {-1, 200, PZ_FAIL, {100, 200, 300}, -1, "! Unable to add undefined trigger #-1"},
        {6, 200, PZ_FAIL, {100, 200, 300}, -1, "! Unable to add undefined trigger #6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FreeStarters();
        g_Starters = new CPZArray<CStarter>();
        AddStarter(0, 100, 400);
        AddStarter(1, 200, 400);
        AddStarter(3, 300, 400);
        CTrigger* hole = nullptr;
        if (c.t == 6) { // an empty entry of the table
            hole = g_Triggers->items[6];
            g_Triggers->items[6] = nullptr;
        }
        EXPECT_EQ(editor_.AddTrigger(c.t, c.x, 140), c.result);
        // Put back straight after the call, so the following cases and the tear-down find the
        // table whole.
        if (hole)
            g_Triggers->items[6] = hole;
        EXPECT_EQ(Xs(), c.xs);
        if (c.at >= 0) {
            const CStarter* s = g_Starters->items[c.at];
            EXPECT_EQ(s->triggerIndex, c.t);
            // The starter holds both the index and the pointer, and the two must agree.
            EXPECT_EQ(s->trigger, g_Triggers->items[c.t]);
            EXPECT_EQ(s->y, 140);
            EXPECT_EQ(s->minDifficulty, 0);
        }
        ASSERT_FALSE(ConsoleLines().empty());
        EXPECT_EQ(ConsoleLines().back(), c.reply);
    }
}

TEST_F(EditorStarters, OnlyAnEnemyCommandGivesAPreviewEnemy) {
    AddStarter(2, 400, 400); // "text": a command, no enemy
    Frame({}, At(210, 410)); // "wave_a"
    ASSERT_NE(editor_.heldEnemy, nullptr);
    EXPECT_EQ(editor_.heldEnemy->type, g_EnemyTypes->items[0]);
    Frame({}, At(110, 410)); // "intro": no commands
    EXPECT_EQ(editor_.heldEnemy, nullptr);
    Frame({}, At(210, 410));
    ASSERT_NE(editor_.heldEnemy, nullptr);
    Frame({}, At(410, 410));
    EXPECT_EQ(editor_.heldEnemy, nullptr);
    Frame({}, At(210, 410));
    Frame({}, At(310, 410)); // "boss": no commands
    EXPECT_EQ(editor_.heldEnemy, nullptr);

    // Placed from the starter by the command's offset, in screen pixels.
    g_LevelX = 30.5f;
    g_LevelY = 12.75f;
    editor_.PreviewTriggerEnemy(g_Starters->items[1]);
    ASSERT_NE(editor_.heldEnemy, nullptr);
    ASSERT_NE(editor_.heldEnemy->mainPart, nullptr);
    // The command's offset is 20, -10. The x keeps the scroll's fraction, 200 - 30.5 + 20 = 189.5,
    // while the y takes the scroll of 12.75 as 12, giving 378.
    EXPECT_FLOAT_EQ(editor_.heldEnemy->mainPart->sprite->x, 200 - 30.5f + 20);
    EXPECT_FLOAT_EQ(editor_.heldEnemy->mainPart->sprite->y, 400 - 12 - 10);
    // An enemy type the command cannot name: no preview.
    g_Triggers->items[1]->commands->head->value = 5;
    // The enemy held since the call above has to go too, or the old preview would stand for a
    // command that has none.
    editor_.PreviewTriggerEnemy(g_Starters->items[1]);
    EXPECT_EQ(editor_.heldEnemy, nullptr);
}

// ---------------------------------------------------------------------------
// The saved starter file, in a child process whose home is a throw-away one.

bool InChild() {
    // An unset variable gives null, so the pointer is tested before its first character is read.
    const char* c = getenv("VTX_EDITOR_STARTER_CHILD");
    return c && *c == '1';
}

// Handed to tfp_utils_init as its check, and says yes to whatever it is asked, so the check cannot
// turn the run down.
int AcceptAny(const char*) {
    return 1;
}

class EditorStarterFiles : public EditorStarters {
protected:
    void SetUp() override {
        // The skip comes before any set-up, so an ordinary run does not touch the real user
        // directory from here. GoogleTest still calls TearDown after a skip in SetUp, so that must
        // cope with a fixture that was not set up.
        if (!InChild())
            GTEST_SKIP() << "runs inside EditorStarterSave.InThrowAwayHome";
        ASSERT_EQ(
            tfp_utils_init("level_editor_starters_test", "vort", "vort", "VTX_NO_DATA", AcceptAny),
            1);
        EditorStarters::SetUp();
    }
};

TEST(EditorStarterSave, InThrowAwayHome) {
    // Keeps the child from starting a child of its own if this test is ever selected there.
    if (InChild())
        GTEST_SKIP();
    using namespace vtxtest;
    const std::string home = MakeTempDir("editor_starter_home");
    const std::string cwd = MakeTempDir("editor_starter_cwd");
    std::vector<std::string> env = FakeUserEnv(home);
    env.push_back("VTX_EDITOR_STARTER_CHILD=1");
    char self[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const ProcessResult r = RunProcess(
        {std::string(self, static_cast<size_t>(n)), "--gtest_filter=EditorStarterFiles.*"}, env,
        cwd, 120);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // An exit status of 0 is not enough, as GoogleTest also returns it when the tests were skipped
    // or the filter matched none. The text counts exactly one passed test, so it must change when
    // another EditorStarterFiles test is added.
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    RemoveTree(home);
    RemoveTree(cwd);
}

TEST_F(EditorStarterFiles, CtrlASavesTheDraggedOrder) {
    // Bare file names, so that the saved layers land in the user directory, where they are looked
    // for below.
    for (int i = 0; i < 3; ++i)
        snprintf(layers_[i]->mapFile, sizeof layers_[i]->mapFile, "layer_%i.txt", i);
    snprintf(g_StarterFilePath, sizeof g_StarterFilePath, "%s", "starters.txt");
    PickUp(210, 410);
    Frame({}, At(360, 410));
    Drop(360, 410);
    Tap('a', {kLeftCtrl}, 600, 200);
    const std::string dir = tfp_get_user_dir();
    // The file follows the list's order after the drop: wave_a, dragged from 200 to 350, comes
    // after boss at 300.
    EXPECT_EQ(vtxtest::ReadFile(dir + "/starters.txt"),
              "t.intro = 100, 400, 0\nt.boss = 300, 400, 0\nt.wave_a = 350, 400, 0\n");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(vtxtest::ReadFile(dir + "/layer_" + std::to_string(i) + ".txt").empty()) << i;
    EXPECT_STREQ(editor_.statusText, "Data saved.");
    const std::vector<std::string> lines = ConsoleLines();
    // Looked for among the console's lines at any place, as the save may print others after it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "~Saved 3 map layers."), lines.end());
}

} // namespace
