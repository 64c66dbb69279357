#include "engine/cursor.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/tfp_gl.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"
#include "tools/level_editor.h"

namespace {

TEST(CursorTest, HitTestsIncludeEveryEdge) {
    struct Case {
        float x, y;
        bool in;
    };
    // Rectangle 10, 20 .. 30, 40.
    const Case cases[] = {
        {10, 20, true},      {30, 40, true},     {20, 30, true},      {30, 20, true},
        {10, 40, true},      {9.99f, 30, false}, {30.01f, 30, false}, {20, 19.9f, false},
        {20, 40.01f, false}, {-20, -30, false},
    };
    CCursor c;
    const int rect[4] = {10, 20, 30, 40};
    for (const Case& k : cases) {
        c.x = k.x;
        c.y = k.y;
        EXPECT_EQ(c.IsIn(10.0f, 20.0f, 30.0f, 40.0f), k.in) << k.x << "," << k.y;
        EXPECT_EQ(c.IsIn(10, 20, 30, 40), k.in) << k.x << "," << k.y;
        EXPECT_EQ(c.IsIn(rect), k.in) << k.x << "," << k.y;
    }
}

TEST(CursorTest, MissingBitmapFailsWithItsLine) {
    CCursor c;
    EXPECT_EQ(c.Init("DATA\\GUI\\no_such_cursor.bmp", 1), PZ_FAIL);
    EXPECT_STREQ(g_LastError, "CCursor::Init: Unable to load cursor bitmap.");
}

// The pointer on a private Xvfb, moved by xdotool, over a full-screen window
// wider than the logical screen.
class CursorXTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(1280, 600); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    // A full-screen window wider than the logical screen; start-up starts SDL
    // video before the screen reads the desktop size, as Begin does.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(
            window_.OpenScreen("Width 800\nHeight 600\nWindowed 0\nSwitch_Mode 0\nGrab_Input 0\n"));
    }
    void TearDown() override { window_.End(); }

    static void Xdo(const std::vector<std::string>& args) {
        const vtxtest::ProcessResult r =
            vtxtest::RunXdoTool(vtxtest::GlWindow::Server()->Display(), args, 10);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    static void Settle() {
        for (int i = 0; i < 4; i++) {
            SDL_Delay(10);
            SDL_PumpEvents();
        }
    }
    // A full-screen SDL window grabs the pointer and tracks it from relative
    // motion only, so the pointer is brought to the centre first, SDL's idea
    // of it is set there, and then real X motion moves it to the target.
    static void MovePointer(int x, int y) {
        const int cx = 640, cy = 300;
        Xdo({"mousemove", std::to_string(cx), std::to_string(cy)});
        Settle();
        SDL_WarpMouse(cx, cy);
        Settle();
        if (x != cx || y != cy)
            Xdo({"mousemove_relative", "--", std::to_string(x - cx), std::to_string(y - cy)});
        for (int i = 0; i < 200; i++) {
            SDL_PumpEvents();
            int mx, my;
            SDL_GetMouseState(&mx, &my);
            if (mx == x && my == y)
                return;
            SDL_Delay(5);
        }
        int mx, my;
        SDL_GetMouseState(&mx, &my);
        ADD_FAILURE() << "pointer at " << mx << "," << my << ", not " << x << "," << y;
    }

    vtxtest::GlWindow window_{"cursor test"};
};

TEST_F(CursorXTest, FollowsThePointerInLogicalPixels) {
    ASSERT_EQ(g_Screen->viewX, 240)
        << "desktop " << g_Screen->desktopW << " x " << g_Screen->desktopH;
    ASSERT_EQ(g_Screen->viewW, 800);
    ASSERT_EQ(g_Screen->viewH, 600);

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
    CCursor cursor;
    int r = cursor.Init("DATA\\GUI\\CursEdit.bmp", 1);
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(r, 0) << g_LastError;
    ASSERT_NE(cursor.sheet, nullptr);
    EXPECT_EQ(cursor.sheet->frameW, 24);
    EXPECT_EQ(cursor.gravity, 0);

    struct Case {
        int wx, wy; // window pixels (away from the edges, where SDL re-centres a grabbed pointer)
        float x, y; // logical pixels
        bool onButton; // the logical button 390, 290 .. 410, 310
    };
    const Case cases[] = {
        {240, 20, 0, 20, false},     {640, 300, 400, 300, true},   {650, 310, 410, 310, true},
        {651, 300, 411, 300, false}, {1039, 580, 799, 580, false}, {100, 50, -140, 50, false},
        {239, 20, -1, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wx << "," << c.wy);
        MovePointer(c.wx, c.wy);
        g_Screen->frameTime = 0.1f;
        EXPECT_EQ(cursor.Update(), 0);
        EXPECT_FLOAT_EQ(cursor.x, c.x);
        EXPECT_FLOAT_EQ(cursor.y, c.y);
        EXPECT_EQ(cursor.IsIn(390, 290, 410, 310), c.onButton);
        cursor.Update();
        EXPECT_FLOAT_EQ(cursor.y, c.y) << "no gravity drift";
    }

    // A window of the logical size maps one to one.
    ASSERT_TRUE(g_Screen->SetVideoMode(800, 600, 0, true));
    EXPECT_EQ(g_Screen->viewX, 0);
    MovePointer(123, 456);
    cursor.Update();
    EXPECT_FLOAT_EQ(cursor.x, 123);
    EXPECT_FLOAT_EQ(cursor.y, 456);
}

// A grabbed window with the hidden cursor: SDL follows relative motion only,
// so the pointer that left the window and came back elsewhere must be taken
// where it is.
class CursorReturnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vtxtest::GlWindow::StartServer(1024, 768); }
    static void TearDownTestSuite() { vtxtest::GlWindow::StopServer(); }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(
            window_.OpenScreen(std::string("Width 800\nHeight 600\nWindowed 1\n") +
                               (grab_ ? "Grab_Input 1\n" : "Grab_Input 0\n")));
        input_.Enable(true, true, false);
        g_Input = &input_;
    }
    void TearDown() override {
        g_Input = nullptr;
        window_.End();
    }

    static void Xdo(const std::vector<std::string>& args) {
        const vtxtest::ProcessResult r =
            vtxtest::RunXdoTool(vtxtest::GlWindow::Server()->Display(), args, 10);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void Frames(int n) {
        for (int i = 0; i < n; i++) {
            SDL_Delay(10);
            PumpEvents();
            input_.Update();
            int dx, dy;
            input_.GetMouseDelta(dx, dy);
            biggest_ = std::max(biggest_, std::max(std::abs(dx), std::abs(dy)));
        }
    }
    // The focus away from the window (false) or back to it, as a window
    // manager gives it.
    static void Focus(bool ours) {
        const std::string display = vtxtest::GlWindow::Server()->Display();
        std::string id;
        if (ours) {
            id = vtxtest::XdoTool(display, {"search", "--name", "cursor return test"});
            ASSERT_FALSE(id.empty()) << "no window";
        }
        ASSERT_TRUE(vtxtest::SetInputFocus(display, id));
    }
    // Frames until the pointer sits at x, y in window pixels for SDL.
    bool FramesUntilAt(int x, int y) {
        for (int i = 0; i < 300; i++) {
            Frames(1);
            int mx, my;
            SDL_GetMouseState(&mx, &my);
            if (std::abs(mx - x) <= 1 && std::abs(my - y) <= 1)
                return true;
        }
        return false;
    }

    vtxtest::GlWindow window_{"cursor return test"};
    CPZInput input_;
    int biggest_ = 0;  // the largest motion a frame read
    bool grab_ = true; // the window grabs the pointer
};

// The same window without the grab (Ctrl+G): the pointer leaves it freely.
class UngrabbedCursorReturnTest : public CursorReturnTest {
protected:
    void SetUp() override {
        grab_ = false;
        CursorReturnTest::SetUp();
    }
};

TEST_F(CursorReturnTest, ThePointerBackFromOutsideIsWhereItEntered) {
    Xdo({"mousemove", "400", "300"});
    Frames(10);
    // Grabbed motion moves SDL's mouse away from the real pointer.
    Xdo({"mousemove_relative", "--", "150", "120"});
    Frames(10);
    int mx, my;
    // The pointer out of the window and back elsewhere, while another
    // window has the focus (which lets go of the grab).
    ASSERT_NO_FATAL_FAILURE(Focus(false));
    Frames(5);
    Xdo({"mousemove", "1000", "700"});
    Frames(5);
    Xdo({"mousemove", "200", "500"});
    Frames(5);
    biggest_ = 0;
    ASSERT_NO_FATAL_FAILURE(Focus(true));
    Frames(5);
    SDL_GetMouseState(&mx, &my);
    EXPECT_TRUE(FramesUntilAt(200, 500)) << "SDL's mouse at " << mx << "," << my;
    EXPECT_LT(biggest_, 20) << "the return steered as motion";
    g_Screen->frameTime = 0.1f;
    CCursor cursor;
    cursor.Update();
    EXPECT_NEAR(cursor.x, 200, 1);
    EXPECT_NEAR(cursor.y, 500, 1);

    // Relative motion still reads as motion after the return.
    int dx = 0, dy = 0;
    Xdo({"mousemove_relative", "--", "30", "-20"});
    for (int i = 0; i < 300 && dx == 0; i++) {
        Frames(1);
        input_.GetMouseDelta(dx, dy);
    }
    EXPECT_GT(dx, 0);
    EXPECT_LT(dy, 0);
}

// Without the grab the pointer leaves the window and comes back in at
// another place; SDL counts the way between as one motion when it enters,
// which is no steering. Motion inside reads on, before and after.
TEST_F(UngrabbedCursorReturnTest, ThePointerBackFromOutsideSteersNothing) {
    Xdo({"mousemove", "400", "300"});
    ASSERT_TRUE(FramesUntilAt(400, 300));
    const struct {
        const char* what;
        int x, y;   // where the pointer goes (window and screen pixels)
        int dx, dy; // the motion read on the way
    } moves[] = {
        {"inside", 430, 280, 30, -20},
        {"out past the right and bottom edges", 1000, 700, 0, 0},
        {"back in elsewhere", 200, 500, 0, 0},
        {"inside again", 230, 480, 30, -20},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.what);
        Xdo({"mousemove", std::to_string(m.x), std::to_string(m.y)});
        // Outside the window SDL's mouse stays where the pointer left: ten
        // frames there; inside, until SDL's mouse is there, and three more.
        const bool inside = m.x < 800 && m.y < 600;
        int dx = 0, dy = 0, left = inside ? -1 : 10;
        for (int i = 0; i < 300 && left != 0; i++) {
            Frames(1);
            int fx, fy, mx, my;
            input_.GetMouseDelta(fx, fy);
            dx += fx;
            dy += fy;
            SDL_GetMouseState(&mx, &my);
            if (left < 0 && mx == m.x && my == m.y)
                left = 3;
            else if (left > 0)
                --left;
        }
        EXPECT_EQ(left, 0) << "SDL's mouse never got there";
        EXPECT_EQ(dx, m.dx);
        EXPECT_EQ(dy, m.dy);
    }
}

} // namespace
