// The editor's frame: its keys and toolbar as a table of cases, each on a
// fresh fixture level (tests/tools/editor_fixture.h), driven by injected
// input frames with a frame time of 0.1 s.
#include <algorithm>
#include <cmath>
#include <string>

#include "shell/main_loop.h"
#include "tests/support/gl_window.h"
#include "tests/support/main_loop_doubles.h"
#include "tests/tools/editor_fixture.h"

namespace {

using namespace editortest;

// Runs a table of named cases through one parameterized test: each case is a lambda that gets the
// fixture, injects key and mouse frames with Tap, Click and Frame, and then checks the editor's
// fields and the game's globals such as g_LevelX and g_Starters. The class is declared ahead
// because KeyCase points to functions taking it, while the class itself takes KeyCase as its
// parameter. A second fixture sends keys through RunMainLoopFrame in a real window, where the
// console and the editor both see them.
class FrameKeys;

struct KeyCase {
    const char* name;
    // A plain function pointer, so the lambdas of the table cannot capture anything: all they use
    // comes through t or the globals, and the fixture members they touch must be public.
    void (*run)(FrameKeys& t);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameKeys : public EditorTest, public ::testing::WithParamInterface<KeyCase> {
public:
    // Matches whole lines, the leading mark ("~" or "!") included; a line that merely contains the
    // text does not count.
    bool Printed(const std::string& line) const {
        const std::vector<std::string> lines = ConsoleLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

Mouse At(float x, float y, bool left = false) {
    Mouse m;
    m.x = x;
    m.y = y;
    m.left = left;
    return m;
}

const KeyCase kCases[] = {
    {"SpaceAndTheMiddleButtonTogglePalette",
     [](FrameKeys& t) {
         t.Tap(' ');
         EXPECT_EQ(t.editor_.paletteShown, 1);
         // The middle button is up for one frame and down in the next, so the second frame brings
         // a fresh press; it turns off the palette that Space turned on.
         Mouse m;
         t.Frame({}, m);
         m.middle = true;
         t.Frame({}, m);
         EXPECT_EQ(t.editor_.paletteShown, 0);
     }},
    {"IAndTheToolbarToggleTileInfo",
     [](FrameKeys& t) {
         t.Tap('i');
         EXPECT_EQ(t.editor_.showInfo, 1);
         t.Click(285, 8);
         EXPECT_EQ(t.editor_.showInfo, 0);
     }},
    {"LTogglesTheTriggerListOnly",
     [](FrameKeys& t) {
         t.Tap('l');
         EXPECT_EQ(t.editor_.showTriggerList, 1);
         // Without Ctrl the same key must not reload, so neither the reload's console line nor a
         // status text may appear.
         EXPECT_FALSE(t.Printed("~Reloaded 0 map layers."));
         EXPECT_STREQ(t.editor_.statusText, "");
     }},
    {"CtrlLTogglesTheTriggerListAndReloads",
     [](FrameKeys& t) {
         // Without map layers the reload gets through the maps (the
         // fixture's own layers have no map files); without definition
         // files no behaviour is read, so the names fail to link and the
         // reload fails, saying why.
         CPZArray<CPZTileMap>* layers = g_Layers;
         g_Layers = new CPZArray<CPZTileMap>();
         t.Tap('l', {kLeftCtrl});
         delete g_Layers;
         // The delete frees whatever array the global holds by then, so the fixture's own layers
         // must be put back right after it.
         g_Layers = layers;
         EXPECT_EQ(t.editor_.showTriggerList, 1);
         EXPECT_TRUE(t.Printed("~Reloaded 0 map layers."));
         EXPECT_TRUE(t.Printed("! Level data reload failed: LoadLevel: No behavior "
                               "loaded in file ''"));
         EXPECT_STREQ(t.editor_.statusText, "");
     }},
    {"CtrlSTwiceRestoresTheScrollSpeed",
     [](FrameKeys& t) {
         // From 0 the first press brings back the saved 80 and the second returns to 0. From 30
         // the first press stops the scrolling and the second gives 30, not 80, which shows that
         // the first press stored the running speed.
         for (float before : {0.0f, 30.0f}) {
             SCOPED_TRACE(before);
             g_ScrollSpeed = before;
             t.editor_.savedScrollSpeed = 80.0f;
             t.Tap('s', {kLeftCtrl});
             EXPECT_FLOAT_EQ(g_ScrollSpeed, before == 0.0f ? 80.0f : 0.0f);
             t.Tap('s', {kRightCtrl});
             EXPECT_FLOAT_EQ(g_ScrollSpeed, before);
             EXPECT_FLOAT_EQ(g_LevelX, 0.0f); // Ctrl: S does not scroll
         }
     }},
    {"ArrowsAndSAScrollAt512AndShiftFourTimesThat",
     [](FrameKeys& t) {
         struct Step {
             std::vector<int> keys;
             float dx;
         };
         // 512 pixels a second over a 0.1 s frame is 51.2, and four times that is 204.8. The rows
         // with Ctrl expect no movement, whichever Ctrl key is held.
         const Step steps[] = {
             {{kRight}, 51.2f},        {{kRight, kLeftShift}, 204.8f}, {{'s'}, 51.2f},
             {{kLeft}, -51.2f},        {{'a', kRightShift}, -204.8f},  {{kRight, kLeftCtrl}, 0},
             {{kLeft, kRightCtrl}, 0}, {{'s', kLeftCtrl}, 0},
         };
         for (const Step& s : steps) {
             // Starting at 240 leaves room for the longest step left: 240 - 204.8 = 35.2, still
             // above 0.
             g_LevelX = 240.0f;
             t.FrameWith(s.keys, Mouse());
             EXPECT_NEAR(g_LevelX, 240.0f + s.dx, 1e-3) << s.keys[0];
             // A frame with all keys up, so that no key of this step is still held in the next.
             t.FrameWith({}, Mouse());
         }
     }},
    {"DownAndUpScrollWithinTheMainLayer",
     [](FrameKeys& t) {
         g_MainLayer->maxScrollY = 200;
         t.Frame({kDown});
         EXPECT_NEAR(g_LevelY, 51.2f, 1e-3);
         // Four times the speed would lead to 51.2 - 204.8 = -153.6; the view stops at 0.
         t.Frame({kUp, kLeftShift});
         EXPECT_FLOAT_EQ(g_LevelY, 0.0f);
         t.Frame({kDown, kUp}); // Down wins
         EXPECT_NEAR(g_LevelY, 51.2f, 1e-3);
     }},
    {"ShiftDigitPicksALayerThatExists",
     [](FrameKeys& t) {
         t.editor_.layer = t.layers_[2];
         t.Tap('2', {kLeftShift});
         EXPECT_EQ(t.editor_.layer, t.layers_[1]);
         ASSERT_NE(t.editor_.selectedTile, nullptr);
         EXPECT_EQ(t.editor_.selectedTile->type, t.layers_[1]->types->items[0]);
         // The fixture has no fifth layer, so the edited layer stays the second one.
         t.Tap('5', {kRightShift});
         EXPECT_EQ(t.editor_.layer, t.layers_[1]);
         t.Tap('3', {kLeftShift});
         EXPECT_EQ(t.editor_.layer, t.layers_[2]);
         // The brush follows the layer: here it is items[1], the first type the third layer has,
         // where the second layer gave items[0].
         EXPECT_EQ(t.editor_.selectedTile->type, t.layers_[2]->types->items[1]);
     }},
    {"ToolbarTriggerButtonPlacesAtTheRightEdgeAtY140",
     [](FrameKeys& t) {
         t.editor_.currentTrigger = 4;
         // The right edge is the view's left plus the screen's 800: 123.4 + 800 = 923.4, cut to
         // 923 in the hint, the starter and the console line alike.
         g_LevelX = 123.4f;
         t.Frame({}, At(335, 8));
         EXPECT_STREQ(t.editor_.hint, "Place trigger #4 to level at position 923");
         t.Click(335, 8);
         EXPECT_EQ(t.Xs(), (std::vector<int>{100, 200, 300, 923}));
         EXPECT_EQ(g_Starters->items[3]->triggerIndex, 4);
         EXPECT_EQ(g_Starters->items[3]->y, 140);
         EXPECT_TRUE(t.Printed("~ New trigger 4 inserted at pos 923, 140"));
     }},
    {"TAddsAtTheMouseAndCtrlTAtTheRightEdge",
     [](FrameKeys& t) {
         t.editor_.currentTrigger = 3;
         g_LevelX = 10.0f;
         g_LevelY = 5.5f;
         // The mouse's place is added to the view's and cut to whole pixels: 150.5 + 10 gives 160
         // and 250 + 5.5 gives 255. With Ctrl only x changes, to 10 + 800 = 810.
         t.Tap('t', {}, 150.5f, 250.0f);
         t.Tap('t', {kLeftCtrl}, 150.5f, 250.0f);
         EXPECT_EQ(t.Positions(), (std::vector<std::pair<int, int>>{
                                      {100, 400}, {160, 255}, {200, 400}, {300, 400}, {810, 255}}));
     }},
    {"StatusLineFadesAt200PerSecond",
     [](FrameKeys& t) {
         t.editor_.SetStatus("Data saved.");
         t.Frame();
         // Each frame takes 200 * 0.1 = 20 from 255, so the first leaves 235.
         EXPECT_FLOAT_EQ(t.editor_.statusAlpha, 235.0f);
         for (int i = 1; i < 12; ++i)
             t.Frame();
         // Twelve frames in all, the one above included: 255 - 12 * 20 = 15. The next would reach
         // -5 and is held at 0.
         EXPECT_NEAR(t.editor_.statusAlpha, 15.0f, 1e-3);
         t.Frame();
         EXPECT_FLOAT_EQ(t.editor_.statusAlpha, 0.0f);
         t.Frame();
         EXPECT_FLOAT_EQ(t.editor_.statusAlpha, 0.0f);
     }},
    {"KeypadShiftsTheStartersAndCtrlOnlyBeyondTheMouse",
     [](FrameKeys& t) {
         t.Tap(kKeypad6, {}, 250, 300);
         EXPECT_EQ(t.Xs(), (std::vector<int>{101, 201, 301}));
         // Shift makes the step 10 pixels instead of 1.
         t.Tap(kKeypad6, {kLeftShift}, 250, 300);
         EXPECT_EQ(t.Xs(), (std::vector<int>{111, 211, 311}));
         // Ctrl limits the move to the side of the mouse that the key points to: 111 and 211 step
         // left, while 311 lies right of 250 and stays.
         t.Tap(kKeypad4, {kLeftCtrl}, 250, 300); // those at x 250 and before
         EXPECT_EQ(t.Xs(), (std::vector<int>{110, 210, 311}));
         t.Tap(kKeypad8, {kLeftCtrl}, 250, 300); // none at y 300 and above
         // All three starters are at y 400, below the mouse, so the Ctrl press before moved none;
         // this one, without Ctrl, moves each down by 1.
         t.Tap(kKeypad5, {}, 250, 300);
         EXPECT_EQ(t.Positions(),
                   (std::vector<std::pair<int, int>>{{110, 401}, {210, 401}, {311, 401}}));
     }},
    {"HomeEndCommaAndPeriodMoveTheEditedLayer",
     [](FrameKeys& t) {
         CPZTileMap* edited = t.layers_[0];
         t.editor_.layer = edited;
         t.Tap(kHome);
         // Home moves the layer by -1 and Shift+End by +10, which leaves 9; comma and Shift+period
         // do the same for x.
         t.Tap(kEnd, {kLeftShift});
         EXPECT_EQ(edited->offsetY, 9);
         t.Tap(',');
         t.Tap('.', {kRightShift});
         EXPECT_EQ(edited->offsetX, 9);
         // With Ctrl the main layer's base line, one tile at a time, 0 to H.
         t.Tap(kEnd, {kLeftCtrl});
         EXPECT_EQ(g_MainLayer->base, 32);
         t.Tap(kHome, {kLeftCtrl});
         // The second press finds the base at 0 already and must not take it to -32.
         t.Tap(kHome, {kLeftCtrl});
         EXPECT_EQ(g_MainLayer->base, 0);
         // 590 + 32 = 622 is past the screen height of 600, so the base is held there.
         g_MainLayer->base = 590;
         t.Tap(kEnd, {kLeftCtrl});
         EXPECT_EQ(g_MainLayer->base, 600);
         // The edited layer is not the main one, so these two checks show that the Ctrl keys
         // changed the base and no offset.
         EXPECT_EQ(edited->offsetY, 9);
         EXPECT_EQ(g_MainLayer->offsetY, 0);
     }},
    {"EqualsAndMinusStepTheBrushThroughListedTypes",
     [](FrameKeys& t) {
         t.editor_.showAll = 0;
         // The brush starts at type 2; with type 3 unlisted the next step has to land on 4.
         t.layers_[1]->types->items[3]->setGroup = 0; // not listed now
         t.Tap('=');
         EXPECT_EQ(t.editor_.selectedTile->type->id, 4);
         t.Tap('=');
         t.Tap('=');
         EXPECT_EQ(t.editor_.selectedTile->type->id, 5); // the last stays
         // One press more than there are listed types below 5 (4, 2, 1 and 0), so the last one
         // also checks that the brush stays at the first type.
         for (int i = 0; i < 5; ++i)
             t.Tap('-');
         EXPECT_EQ(t.editor_.selectedTile->type->id, 0);
     }},
    {"WheelDownCyclesTheBrushAndTheCurrentTrigger",
     [](FrameKeys& t) {
         Mouse m;
         t.Frame({}, m);
         m.wheel = -1;
         // One turn acts on both at once: the brush goes from type 2 to 3 and the trigger from 0
         // to 1, and the turn the other way takes both back.
         t.Frame({}, m);
         EXPECT_EQ(t.editor_.selectedTile->type->id, 3);
         EXPECT_EQ(t.editor_.currentTrigger, 1);
         m.wheel = 1;
         t.Frame({}, m);
         EXPECT_EQ(t.editor_.selectedTile->type->id, 2);
         EXPECT_EQ(t.editor_.currentTrigger, 0);
     }},
    {"WithTheConsoleOpenOnlyTheLettersStop",
     [](FrameKeys& t) {
         t.console_.visible = 1;
         g_ScrollSpeed = 0.0f;
         // Had Ctrl+S got through, the speed would now be the saved 80 instead of 0.
         t.editor_.savedScrollSpeed = 80.0f;
         t.Tap('i');
         t.Tap('l');
         t.Tap('s', {kLeftCtrl});
         // The right arrow does not scroll under the console either, unlike the keypad and the
         // painting with the mouse, which go on working below.
         t.Frame({kRight});
         EXPECT_EQ(t.editor_.showInfo, 0);
         EXPECT_EQ(t.editor_.showTriggerList, 0);
         EXPECT_FLOAT_EQ(g_ScrollSpeed, 0.0f);
         EXPECT_FLOAT_EQ(g_LevelX, 0.0f);
         t.Tap(kKeypad6);
         EXPECT_EQ(t.Xs(), (std::vector<int>{101, 201, 301}));
         Mouse cell = EditorTest::Cell(8, 4);
         t.Frame({}, cell);
         cell.left = true;
         t.Frame({}, cell);
         EXPECT_EQ(t.TypeAt(8, 4), 2);
     }},
    {"PageKeysPageThePalette",
     [](FrameKeys& t) {
         // A page is as many entries as the palette has columns, so with two columns the first
         // entry goes 0, 2, 4 and back to 2.
         t.editor_.paletteColumns = 2;
         t.Tap(kPageDown);
         EXPECT_EQ(t.editor_.paletteFirst, 2);
         t.Tap(kPageDown);
         EXPECT_EQ(t.editor_.paletteFirst, 4);
         t.Tap(kPageUp);
         EXPECT_EQ(t.editor_.paletteFirst, 2);
     }},
    {"CtrlGVCAndXSwitchTheViews",
     [](FrameKeys& t) {
         t.Tap('g', {kLeftCtrl});
         EXPECT_EQ(t.editor_.showGroup, 1);
         EXPECT_EQ(t.editor_.showAll, 0);
         t.Tap('v', {kLeftCtrl});
         // The two views exclude each other: switching one on switches the other off.
         EXPECT_EQ(t.editor_.showAll, 1);
         EXPECT_EQ(t.editor_.showGroup, 0);
         t.Tap('c', {kRightCtrl});
         t.Tap('x', {kRightCtrl});
         // The same letters without Ctrl must change nothing; if they toggled, the collision view
         // and the side arrows would be off again.
         t.Tap('c');
         t.Tap('x');
         t.Tap('g');
         EXPECT_EQ(t.editor_.showCollision, 1);
         EXPECT_EQ(t.editor_.showSideArrows, 1);
         EXPECT_EQ(t.editor_.showGroup, 0);
     }},
    {"ABlockButtonPicksItsLayerAndHoldsTheBlock",
     [](FrameKeys& t) {
         t.Place(4, 1, 1, 0);
         t.editor_.blocks[4] = new CTileBlock();
         ASSERT_EQ(t.editor_.blocks[4]->CopyFrom(t.layers_[0], 0, 0, 2, 2), 0);
         // Block buttons are 20 pixels apart: slot 0 is hit at x 65 and slot 4 at 65 + 4 * 20 =
         // 145. The hint counts from 1 and so calls slot 4 "#5".
         t.Click(65, 8); // slot 0 is empty
         EXPECT_EQ(t.editor_.pasteBlock, nullptr);
         t.Frame({}, At(145, 8));
         EXPECT_STREQ(t.editor_.hint, "Choose stored tile block #5 (1 - 9)");
         t.Click(145, 8);
         EXPECT_EQ(t.editor_.pasteBlock, t.editor_.blocks[4]);
         // The block was copied from the first layer, so taking it up also makes that layer the
         // edited one.
         EXPECT_EQ(t.editor_.layer, t.layers_[0]);
     }},
};

TEST_P(FrameKeys, Case) {
    Frame(); // the mouse is free from the second frame on
    GetParam().run(*this);
}

// GoogleTest builds the test names from the case names, so these must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EditorFrame, FrameKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// The editor in the frame the game runs, in a window, under the open
// console: the keypad shifts the starters and a letter is the console's.
class EditorInTheGamesFrame : public EditorTest {
protected:
    // The display server is started once for the whole suite, the window anew for each test.
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(800, 600); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen("Width 800\nHeight 600\nWindowed 1\n"));
        // The window and its screen come first; if either fails, the assertion returns before the
        // editor's fixture is set up. TearDown goes the other way round.
        EditorTest::SetUp();
    }
    void TearDown() override {
        console_.SetShown(false);
        EditorTest::TearDown();
        window_.End();
    }
    // One poll with the keys down, then the game's frame.
    void GameFrame(std::initializer_list<int> keys) {
        // Keys not listed are up, so GameFrame({}) releases whatever was held. The frame only
        // points to this array, and each code must be below kInputCodeCount.
        uint8_t down[kInputCodeCount] = {};
        for (int k : keys)
            down[k] = 1;
        CPZInputFrame f;
        f.keys = down;
        f.keyCount = kInputCodeCount;
        input_.Apply(f);
        // A failed assertion leaves only this helper, which is why the callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(RunMainLoopFrame(), 0);
    }
    vtxtest::RecordMainLoopServices services_;
    vtxtest::GlWindow window_{"editor in the frame"};
};

// The keypad's 6 does two things under the open console: it shifts the starters by 1 and is typed
// into the input line. The letter i is only typed, so the tile info stays off.
TEST_F(EditorInTheGamesFrame, UnderTheOpenConsoleTheKeypadShiftsTheStarters) {
    console_.SetShown(true);
    ASSERT_NO_FATAL_FAILURE(GameFrame({}));
    ASSERT_NO_FATAL_FAILURE(GameFrame({kKeypad6}));
    ASSERT_NO_FATAL_FAILURE(GameFrame({}));
    EXPECT_EQ(Xs(), (std::vector<int>{101, 201, 301}));
    ASSERT_NO_FATAL_FAILURE(GameFrame({'i'}));
    ASSERT_NO_FATAL_FAILURE(GameFrame({}));
    EXPECT_EQ(editor_.showInfo, 0);
    ASSERT_NE(console_.input, nullptr);
    EXPECT_STREQ(console_.input->text, "6i") << "the keypad's 6 and the letter typed";
}

} // namespace
