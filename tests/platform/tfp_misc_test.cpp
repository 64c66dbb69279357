/*
 * Tests the platform helpers: the sectioned key store, the display mode lists, small utilities,
 * the frame rate counters, fork tracking and the message box. Most call the helper directly with
 * tables of input and expected output. The frame counters read a fake clock that the test moves by
 * hand, so their results are exact. The message box blocks until closed and loads GTK, so it runs
 * in a probe program whose output, exit status and window are examined from here.
 */
#include "platform/tfp_misc.h"

#include "platform/tfp_utils.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Takes over a null-terminated list: the strings are copied, then each one and the list itself are
// freed, so the caller must not use the list again. A null list gives an empty vector.
std::vector<std::string> ToVector(char** list) {
    std::vector<std::string> v;
    for (char** p = list; p && *p; ++p)
        v.push_back(*p);
    for (char** p = list; p && *p; ++p)
        free(*p);
    free(list);
    return v;
}

// ---- sectioned store

class IniStore : public ::testing::Test {
protected:
    // A new folder for each test, so no store file carries over.
    void SetUp() override { dir_ = vtxtest::MakeTempDir("ini"); }
    void TearDown() override { vtxtest::RemoveTree(dir_); }
    std::string dir_;
};

TEST_F(IniStore, LoadKeepsKeysAndValuesAsWritten) {
    std::string path = dir_ + "/store.ini";
    // Lines split at the first equals sign, and spaces around it are kept: "x = 1" has the key "x
    // " and the value " 1", while "z=a=b" gives "a=b". Leading spaces and a carriage return at the
    // end are dropped. "[broken" lacks its bracket and opens no section, so w still lands in a.
    vtxtest::WriteFile(path, "orphan=1\n"
                             "[a]\n"
                             "x = 1\n"
                             "   ; comment\n"
                             "# comment\n"
                             "  y=2\r\n"
                             "no equals sign\n"
                             "z=a=b\n"
                             "[broken\n"
                             "w=3\n"
                             "[b]\n"
                             "n=-17xyz\n"
                             "e=\n");
    tfp_ini* ini = tfp_ini_load(path.c_str());
    struct Case {
        const char* section;
        const char* key;
        const char* want; // null: absent
    } cases[] = {
        {"a", "x", nullptr}, {"a", "x ", " 1"},        {"a", "y", "2"},
        {"a", "z", "a=b"},   {"a", "w", "3"},          {"b", "n", "-17xyz"},
        {"b", "e", ""},      {"a", "orphan", nullptr}, {"b", "orphan", nullptr},
        {"A", "y", nullptr}, {"c", "x", nullptr},
    };
    for (const Case& c : cases) {
        const char* got = tfp_ini_get(ini, c.section, c.key);
        if (!c.want)
            EXPECT_EQ(got, nullptr) << c.section << "/" << c.key;
        else
            EXPECT_STREQ(got, c.want) << c.section << "/" << c.key;
    }
    // The plain lookup above found nothing for section "A"; this one ignores case in both section
    // and key.
    EXPECT_STREQ(tfp_ini_get_nocase(ini, "A", "Y"), "2");
    // Reading stops at the first character that is not part of the number, so "-17xyz" gives -17.
    // An empty value and a missing key both give 0 and can't be told apart this way.
    EXPECT_EQ(tfp_ini_get_int(ini, "b", "n"), -17);
    EXPECT_EQ(tfp_ini_get_int(ini, "b", "e"), 0);
    EXPECT_EQ(tfp_ini_get_int(ini, "b", "missing"), 0);
    tfp_ini_free(ini);
}

TEST_F(IniStore, SetRemoveAndSaveRoundTrip) {
    std::string path = dir_ + "/out.ini";
    tfp_ini* ini = tfp_ini_load(path.c_str()); // missing: empty store for this path
    EXPECT_EQ(tfp_ini_set(ini, "a", "k1", "v1"), 1);
    tfp_ini_set(ini, "a", "k2", "v2");
    tfp_ini_set_int(ini, "b", "n", -5);
    // Setting an existing key changes it in place: k1 stays ahead of k2 in the saved text instead
    // of moving to the end.
    tfp_ini_set(ini, "a", "k1", "changed");
    tfp_ini_set(ini, "a", "gone", "x");
    EXPECT_EQ(tfp_ini_remove(ini, "a", "gone"), 1);
    EXPECT_EQ(tfp_ini_save(ini), 1);
    tfp_ini_free(ini);
    // The exact text also fixes the order of sections, the blank line between them and that the
    // removed key leaves nothing behind.
    EXPECT_EQ(vtxtest::ReadFile(path), "[a]\nk1=changed\nk2=v2\n\n[b]\nn=-5\n");

    tfp_ini* again = tfp_ini_load(path.c_str());
    EXPECT_STREQ(tfp_ini_get(again, "a", "k1"), "changed");
    EXPECT_EQ(tfp_ini_get_int(again, "b", "n"), -5);
    tfp_ini_free(again);

    // Loading from a folder that doesn't exist still gives a usable store. Only saving reports the
    // problem, with 0.
    tfp_ini* bad = tfp_ini_load((dir_ + "/no/such/dir/x.ini").c_str());
    tfp_ini_set(bad, "a", "k", "v");
    EXPECT_EQ(tfp_ini_save(bad), 0);
    tfp_ini_free(bad);
}

TEST_F(IniStore, LongValueIsCutToTheBuffer) {
    tfp_ini* ini = tfp_ini_load((dir_ + "/x.ini").c_str());
    std::string big(3000, 'q');
    tfp_ini_set(ini, "s", "k", big.c_str());
    // 3000 characters are cut to 1023, which with the ending zero makes 1024 bytes.
    EXPECT_EQ(strlen(tfp_ini_get(ini, "s", "k")), 1023u);
    tfp_ini_free(ini);
}

// ---- display modes

TEST(DisplayModes, StandardAndBuiltLists) {
    EXPECT_EQ(
        ToVector(tfp_default_display_modes()),
        (std::vector<std::string>{"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"}));

    // The layout names Screen0, so its modes count and the 1600x1200 of the screen listed before
    // it must be ignored.
    std::string dir = vtxtest::MakeTempDir("modes");
    std::string conf = dir + "/xorg.conf";
    vtxtest::WriteFile(conf, "# generated\n"
                             "Section \"ServerLayout\"\n"
                             "    Identifier \"Layout0\"\n"
                             "    Screen 0 \"Screen0\" 0 0\n"
                             "EndSection\n"
                             "Section \"Screen\"\n"
                             "    Identifier \"Other\"\n"
                             "    Modes \"1600x1200\"\n"
                             "EndSection\n"
                             "Section \"Screen\"\n"
                             "    Identifier \"Screen0\"\n"
                             "    SubSection \"Display\"\n"
                             "        Modes \"1024x768\" \"800x600\"\n"
                             "    EndSubSection\n"
                             "EndSection\n");
    // This layout names a screen that has no section of its own, so the file yields no modes.
    std::string dangling = dir + "/dangling.conf";
    vtxtest::WriteFile(dangling, "Section \"ServerLayout\"\n  Screen \"Nowhere\"\nEndSection\n");
    // The file lists end with a null pointer. The first path in the second list doesn't exist and
    // must be skipped in favour of the next.
    const char* none[] = {nullptr};
    const char* withConf[] = {"/nonexistent/xorg.conf", conf.c_str(), nullptr};
    const char* withDangling[] = {dangling.c_str(), nullptr};

    // Deliberately not in ascending order, and with 640x400, which appears in none of the expected
    // lists.
    std::vector<tfp_mode_rect> sdl = {{1920, 1080}, {1280, 720}, {800, 600}, {640, 400}};
    std::vector<tfp_mode_rect> small = {{1024, 768}};
    // Results are ordered by width, then height, without duplicates: 1280x720 stands before
    // 1280x1024. On a 1280x1024 screen the list ends at 1280x720, but a size of 0 by 0 turns the
    // filter off even when check is 1. Configured modes replace the standard list when check is 0;
    // with check 1 the fitting standard modes, here 640x480, are added. Without an SDL list the
    // standard modes come back unfiltered.
    struct Case {
        const char* name;
        const std::vector<tfp_mode_rect>* modes;
        int check, w, h;
        const char* const* files;
        std::vector<std::string> want;
    } cases[] = {
        {"no SDL list",
         nullptr,
         1,
         1280,
         1024,
         none,
         {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"}},
        {"all modes without a screen",
         &sdl,
         0,
         0,
         0,
         none,
         {"640x480", "800x600", "1024x768", "1280x720", "1280x1024", "1600x1200", "1920x1080"}},
        {"fit to the screen",
         &sdl,
         1,
         1280,
         1024,
         none,
         {"640x480", "800x600", "1024x768", "1280x720"}},
        {"small screen keeps 640x480", &sdl, 1, 640, 480, none, {"640x480"}},
        {"display did not open",
         &sdl,
         1,
         0,
         0,
         none,
         {"640x480", "800x600", "1024x768", "1280x720", "1280x1024", "1600x1200", "1920x1080"}},
        {"configured screen modes", &small, 0, 0, 0, withConf, {"800x600", "1024x768"}},
        {"configured and filled up",
         &small,
         1,
         1280,
         1024,
         withConf,
         {"640x480", "800x600", "1024x768"}},
        {"layout names no screen",
         &small,
         0,
         0,
         0,
         withDangling,
         {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"}},
    };
    for (const Case& c : cases) {
        // No SDL list is passed as a null pointer with a count of 0.
        const tfp_mode_rect* m = c.modes ? c.modes->data() : nullptr;
        int n = c.modes ? static_cast<int>(c.modes->size()) : 0;
        EXPECT_EQ(ToVector(tfp_build_display_modes(m, n, c.check, c.w, c.h, c.files)), c.want)
            << c.name;
    }
    vtxtest::RemoveTree(dir);
}

TEST(DisplayModes, WithoutVideoOrDisplayGivesTheStandardList) {
    const vtxtest::ScopedEnv env({{"DISPLAY", nullptr}});
    // Five is the length of the standard list.
    EXPECT_EQ(ToVector(tfp_get_display_modes(1)).size(), 5u);
}

// ---- small utilities

TEST(Utilities, HasWordReverseAndSleep) {
    // Only whole words between spaces match, so "GL_EXT" is not found in "GL_EXT_abgr". In "xGL_A
    // GL_A" the first hit lies inside another word, and the search must go on to the second. An
    // empty word never matches.
    struct Case {
        const char* list;
        const char* word;
        int want;
    } cases[] = {
        {"GL_ARB_texture GL_EXT_abgr", "GL_EXT_abgr", 1},
        {"GL_ARB_texture GL_EXT_abgr", "GL_EXT", 0},
        {"GL_ARB_texture GL_EXT_abgr", "GL_ARB_texture", 1},
        {"xGL_A GL_A", "GL_A", 1},
        {"GL_AB GL_ABC", "GL_A", 0},
        {"GL_A", "", 0},
        {"", "GL_A", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tfp_has_word(c.list, c.word), c.want) << c.list << " / " << c.word;

    // Only the first len bytes are reversed, in place: "abcde" with 3 gives "cbade", and 0 changes
    // nothing. The returned pointer is the buffer passed in.
    struct Rev {
        std::string in;
        size_t len;
        std::string want;
    } revs[] = {{"abcde", 5, "edcba"},
                {"abcd", 4, "dcba"},
                {"abcde", 3, "cbade"},
                {"a", 1, "a"},
                {"ab", 0, "ab"}};
    for (Rev r : revs) {
        std::string buf = r.in;
        EXPECT_EQ(tfp_reverse_bytes(&buf[0], r.len), static_cast<void*>(&buf[0]));
        EXPECT_EQ(buf, r.want);
    }

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(tfp_usleep(30000), 0);
    // The limit is a millisecond below the 30 asked for, to allow for clock rounding. There is no
    // upper limit, since a busy machine may wake the thread late.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(29));
    EXPECT_GT(tfp_cpu_mhz(), 0.0);
}

// The time every clock reading returns until SetNow changes it.
struct timeval g_fakeNow;
void FakeClock(struct timeval* tv) {
    *tv = g_fakeNow;
}
// Expects ms below 1000, as it fills only the microsecond field and carries nothing over into the
// seconds.
void SetNow(long sec, long ms) {
    g_fakeNow.tv_sec = sec;
    g_fakeNow.tv_usec = ms * 1000;
}

TEST(FrameStatistics, CountersPerSecond) {
    tfp_fps_set_clock(FakeClock);
    EXPECT_EQ(tfp_fps_reset(), 10);
    SetNow(100, 0);
    EXPECT_EQ(tfp_fps(1), 0.0);
    // Thirty frames at 100.00 to 100.29 s all fall into the same second.
    for (int i = 0; i < 30; ++i) {
        SetNow(100, i * 10);
        tfp_fps_tick();
    }
    SetNow(100, 500);
    // The argument is a number of whole-second counters, the current one included. The time
    // divided by is the part of the current second gone by plus the full seconds before it, here
    // 30 / 0.5 = 60.
    EXPECT_DOUBLE_EQ(tfp_fps(1), 60.0);
    SetNow(100, 400);
    // 0 counts the current second just as 1 does, and a negative number gives 0.
    EXPECT_DOUBLE_EQ(tfp_fps(0), 30 / 0.4);
    EXPECT_EQ(tfp_fps(-1), 0.0);

    for (int i = 0; i < 20; ++i) {
        SetNow(101, i * 10);
        tfp_fps_tick();
    }
    SetNow(101, 500);
    // One counter holds the 20 new frames, 20 / 0.5 = 40. Two counters hold all 50 frames over 1.5
    // seconds.
    EXPECT_DOUBLE_EQ(tfp_fps(1), 40.0);
    EXPECT_DOUBLE_EQ(tfp_fps(2), 50 / 1.5);

    SetNow(101, 250);
    // A tick returns the seconds since the previous one: the last frame was at 101.19, so 101.25
    // gives 0.06.
    double dt = tfp_fps_tick();
    EXPECT_NEAR(dt, 0.06, 1e-9);
    SetNow(150, 500);
    tfp_fps_tick(); // a long pause leaves only the newest second
    // Ten counters cover nine full seconds and the current half, so the single frame is divided by
    // 9.5. Older frames still counted would raise the result.
    EXPECT_DOUBLE_EQ(tfp_fps(10), 1 / 9.5);

    tfp_fps_reset();
    EXPECT_EQ(tfp_fps(1), 0.0);
    // The counters are global, so the fake clock must not stay behind for later tests.
    tfp_fps_set_clock(nullptr);
}

TEST(Utilities, ForkMarksTheChild) {
    int depth = tfp_get_fork_depth();
    pid_t pid = tfp_fork();
    // The child reports its depth as exit status. It leaves with _exit, because returning would
    // run the remaining tests a second time and a normal exit would flush output buffers copied
    // from the parent.
    if (pid == 0)
        _exit(tfp_get_fork_depth());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(tfp_get_fork_depth(), depth);
    int status = 0;
    waitpid(pid, &status, 0);
    // The exit status is meaningful only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), depth + 1);
}

// ---- message box

// How many of the picture's pixels are dark.
int DarkPixels(const vtxtest::WindowPicture& pic) {
    int dark = 0;
    // A pixel is dark when its three colour bytes add up to less than 200 of at most 765: 0x404040
    // gives 192 and counts, 0x505050 gives 240 and does not. The comparison yields 0 or 1, which
    // is added to the count.
    for (uint32_t p : pic.px)
        dark += ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 200;
    return dark;
}

// A box that waited for a user would not return: the run's timeout stops it.
TEST(MessageBox, WithoutDisplayWritesToStderrAndReturns) {
    vtxtest::ProcessResult r =
        vtxtest::RunProcess({MESSAGE_BOX_PROBE, "Application fatal error!", "Unknown error."},
                            {"DISPLAY=", "WAYLAND_DISPLAY=", "LC_ALL=C.UTF-8"}, "", 20);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Application fatal error!: Unknown error.\n"), std::string::npos) << r.err;
    // LC_ALL names another locale on purpose: starting GTK normally applies the environment's
    // locale, and the program must still be in "C" afterwards. GTK is loaded here even though no
    // display can be opened.
    EXPECT_EQ(r.out, "returned 0 locale C\ngtk mapped before 0 after 1\n");
}

// GTK is loaded for the first box only; without it (a folder that lacks it)
// the box is the same stderr line as without a display, even with one.
TEST(MessageBox, WithoutGtkWritesToStderrAndReturns) {
    // A working display leaves the missing library as the only reason for the stderr line.
    vtxtest::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start(800, 600));
    std::string dir = vtxtest::MakeTempDir("msgbox_nogtk");
    std::vector<std::string> env = xvfb.Env();
    env.push_back("LC_ALL=C.UTF-8");
    vtxtest::ProcessResult r = vtxtest::RunProcess(
        {MESSAGE_BOX_PROBE, "Application fatal error!", "Unknown error.", dir}, env, "", 20);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Application fatal error!: Unknown error.\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("GTK library libgtk-3.so.0 not loaded"), std::string::npos) << r.err;
    // The 0 after the call shows that GTK did not get loaded from somewhere else.
    EXPECT_EQ(r.out, "returned 0 locale C\ngtk mapped before 0 after 0\n");
    vtxtest::RemoveTree(dir);
}

TEST(MessageBox, ShowsTitleAndTextAndReturnsWhenClosed) {
    vtxtest::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start(800, 600));
    std::string dir = vtxtest::MakeTempDir("msgbox");
    const char* closers[] = {"ok-button", "window-close"};
    for (const char* closer : closers) {
        std::string title = std::string("Box title ") + closer;
        std::vector<std::string> env = xvfb.Env();
        env.push_back("LC_ALL=C.UTF-8");
        // The probe blocks until its box is closed, so it runs on another thread while this one
        // works the window. The lambda refers to title and env, which are declared earlier and so
        // outlive the future. A future from std::async waits for its thread when destroyed, so a
        // failed assertion below still waits for the probe to end.
        std::future<vtxtest::ProcessResult> run = std::async(std::launch::async, [&]() {
            return vtxtest::RunProcess(
                {MESSAGE_BOX_PROBE, title, "Sound device initialization failed."}, env, "", 40);
        });
        // Waits for a visible window with exactly this title. The two rounds use different titles,
        // so one can't pick up the other's box.
        std::string id = vtxtest::XdoTool(
            xvfb.Display(), {"search", "--sync", "--onlyvisible", "--name", "^" + title + "$"});
        // Without a window the probe's own output is the best clue, so it is collected before the
        // test fails.
        if (id.empty()) {
            vtxtest::ProcessResult r = run.get();
            FAIL() << closer << ": no box window; probe said: " << r.out << r.err;
        }
        EXPECT_EQ(vtxtest::XdoTool(xvfb.Display(), {"getwindowname", id}), title);
        // The picture once the box drew its text (the wait stops only a hang).
        vtxtest::WindowPicture pic;
        // A window can be visible before its text is drawn, so it is grabbed again every 50 ms
        // until more than 100 dark pixels show. After 30 seconds the loop ends with the last
        // picture, and the check below it fails.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);;) {
            ASSERT_TRUE(vtxtest::GrabWindow(xvfb.Display(), id, pic)) << closer;
            if (DarkPixels(pic) > 100 || std::chrono::steady_clock::now() > until)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        vtxtest::WritePpm(dir + "/" + closer + ".ppm", pic);
        EXPECT_GT(DarkPixels(pic), 100) << "no text drawn in the box";
        // Still running after 200 ms means that the box waits for the user and has not closed by
        // itself.
        EXPECT_EQ(run.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "the box returned before it was closed";
        // Both ways out must end alike. The first gives the box the keyboard focus before sending
        // Return, as the key goes to the focused window; the second asks the window to close, as a
        // title bar button would.
        if (std::string(closer) == "ok-button")
            vtxtest::XdoTool(xvfb.Display(), {"windowfocus", "--sync", id, "key", "Return"});
        else
            EXPECT_TRUE(vtxtest::SendDeleteWindow(xvfb.Display(), id));
        // Waits for the probe to end, and must come after the box was told to close.
        vtxtest::ProcessResult r = run.get();
        EXPECT_FALSE(r.timedOut) << closer;
        EXPECT_EQ(r.status, 0) << closer;
        EXPECT_EQ(r.out, "returned 0 locale C\ngtk mapped before 0 after 1\n") << closer << r.err;
    }
    vtxtest::RemoveTree(dir);
}

} // namespace
