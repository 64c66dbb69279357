// End-to-end runs of the start-up and shut-down sequence: the probe program
// (the game's own main sequence with recording doubles of the services not
// built yet) on the sample data, as a new user under a private Xvfb.
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

namespace {

using vtxtest::WindowPicture;

std::vector<std::string> Records(const std::string& out) {
    std::vector<std::string> records;
    const std::string tag = "vtxtest: ";
    for (size_t at = out.find(tag); at != std::string::npos; at = out.find(tag, at + 1)) {
        const size_t end = out.find('\n', at);
        records.push_back(out.substr(at + tag.size(), end - at - tag.size()));
    }
    return records;
}

bool HasRecord(const std::vector<std::string>& records, const std::string& prefix) {
    for (const std::string& r : records)
        if (r.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// The number of StartLevel's record: the screen timer's milliseconds.
long StartLevelMs(const std::vector<std::string>& records) {
    for (const std::string& r : records)
        if (r.compare(0, 11, "StartLevel(") == 0)
            return strtol(r.c_str() + 11, nullptr, 10);
    return -1;
}

// Where the texts occur in order in text; empty when all do.
std::string MissingInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos)
            return line;
        at = found + line.size();
    }
    return "";
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using vtxtest::Rgb;

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        vtxtest::GameRunOptions o;
        o.program = VORTAXE_PROBE;
        o.args = {};                       // each run gives its own
        o.data = vtxtest::GameData::kNone; // VORT_DATA names data_, given per run
        o.runSeconds = 150;
        game_.reset(new vtxtest::GameRun("startup", o));
        ASSERT_TRUE(game_->Ready()) << "no home or no Xvfb";
        base_ = game_->Base();
        home_ = game_->Home();
        user_ = game_->User();
        UseData(vtxtest::SourceDir() + "/data/vtx.dat");
        Config("startup_wait 0\n");
    }
    void TearDown() override { game_.reset(); }

    // A data directory whose archive is the given one.
    void UseData(const std::string& archive) {
        data_ = base_ + "/gamedata" + std::to_string(++dataDirs_);
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", data_ + "/data/music"}).status, 0);
        ASSERT_EQ(vtxtest::RunProcess({"/bin/cp", archive, data_ + "/data/vtx.dat"}).status, 0);
        ASSERT_EQ(vtxtest::RunProcess({"/bin/sh", "-c",
                                       "cp '" + vtxtest::SourceDir() + "/data/music/'*.ogg '" +
                                           data_ + "/data/music/'"})
                      .status,
                  0);
    }
    // Packs the sample data without the excluded files, with data_id.txt
    // replaced when dataId is given, and uses that archive.
    void UsePackedData(const std::vector<std::string>& excludes, const std::string& dataId = "") {
        std::string tree = vtxtest::SourceDir() + "/data";
        if (!dataId.empty()) {
            tree = base_ + "/tree";
            ASSERT_EQ(
                vtxtest::RunProcess({"/bin/cp", "-r", vtxtest::SourceDir() + "/data", tree}).status,
                0);
            vtxtest::WriteFile(tree + "/data_id.txt", "id = " + dataId + "\n");
        }
        std::vector<std::string> argv = {VTXPACK,   "--prefix",  "data",          "--exclude",
                                         "vtx.dat", "--exclude", "CMakeLists.txt"};
        for (const std::string& e : excludes) {
            argv.push_back("--exclude");
            argv.push_back(e);
        }
        const std::string archive = base_ + "/packed.dat";
        argv.push_back(tree);
        argv.push_back(archive);
        vtxtest::ProcessResult r = vtxtest::RunProcess(argv, {}, "", 120);
        ASSERT_EQ(r.status, 0) << r.err;
        UseData(archive);
    }
    void Config(const std::string& text) { ASSERT_TRUE(game_->Config(text)); }
    // A loose level of type 3 (no HUD) whose one layer is empty, so that its
    // frames show only the cleared screen; gives the config line starting it.
    std::string BlankLevel() {
        const std::string dir = data_ + "/data/level/blank";
        EXPECT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", dir}).status, 0);
        std::string map = "map_size = 20, 15\noffset = 0, 0\nbase = 0\n\n[MAP = begin]\n";
        for (int r = 0; r < 15; ++r) {
            for (int c = 0; c < 20; ++c)
                map += c ? ", -1" : " -1";
            map += "\n";
        }
        map += "[MAP = end]";
        vtxtest::WriteFile(dir + "/map.txt", map);
        std::string level = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/title/lvl.txt");
        const std::string type = "level_type = 2", back = "map = DATA\\LEVEL\\TITLE\\back_map.txt";
        EXPECT_NE(level.find(type), std::string::npos);
        EXPECT_NE(level.find(back), std::string::npos);
        level.replace(level.find(type), type.size(), "level_type = 3");
        level.replace(level.find(back), back.size(), "map = DATA\\LEVEL\\BLANK\\map.txt");
        vtxtest::WriteFile(dir + "/lvl.txt", level);
        return "start_level DATA\\LEVEL\\BLANK\\lvl.txt\n";
    }
    std::string Log() const { return vtxtest::ReadFile(user_ + "/game.log"); }

    // Starts the probe with the arguments, the environment entries and a
    // display or none; false when it could not start.
    bool Launch(const std::vector<std::string>& args, const std::vector<std::string>& extra,
                bool display) {
        game_->Options().window = display;
        game_->Options().env = extra;
        game_->Options().env.push_back("VORT_DATA=" + data_);
        return game_->Start(args, 0);
    }
    // Waits for the probe's end; what it printed.
    vtxtest::ProcessResult Finish(int seconds = 90) {
        if (game_->WaitExit(seconds) == -1 && game_->Running()) {
            ADD_FAILURE() << "the probe did not end";
            game_->Kill();
        }
        const vtxtest::ProcessResult r = game_->Result();
        EXPECT_FALSE(r.timedOut);
        ExpectClean(r);
        return r;
    }
    vtxtest::ProcessResult Run(const std::vector<std::string>& args = {"-s"},
                               const std::vector<std::string>& extra = {}, bool display = true) {
        EXPECT_TRUE(Launch(args, extra, display));
        if (display)
            QuitFromMainLoop();
        return Finish();
    }
    // Once the main loop runs, one F10 ends the program (a run that ends
    // before its main loop needs nothing).
    void QuitFromMainLoop() {
        if (game_->WaitLog("[Main loop]", 0, 90) == std::string::npos)
            return;
        if (game_->FindWindow("^Vortaxe", 30).empty())
            return;
        EXPECT_TRUE(game_->Press(
            "F10", [this]() { return !game_->Running(); }, 90))
            << Log();
    }
    // Runs the probe to a fatal error and closes the error box it shows.
    vtxtest::ProcessResult RunToFatalBox(const std::vector<std::string>& args,
                                         const std::vector<std::string>& extra) {
        EXPECT_TRUE(Launch(args, extra, true));
        const std::string box = game_->FindWindow("^Application fatal error!$", 60);
        EXPECT_FALSE(box.empty()) << "no error box";
        if (!box.empty()) {
            EXPECT_TRUE(game_->Running()) << "the program went on before the box was closed";
            game_->Xdo({"windowfocus", "--sync", box, "key", "Return"});
        }
        return Finish();
    }
    static void ExpectClean(const vtxtest::ProcessResult& r) {
        EXPECT_EQ(r.err.find("AddressSanitizer"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    }

    std::unique_ptr<vtxtest::GameRun> game_;
    std::string base_, home_, user_, data_;
    int dataDirs_ = 0;
};

TEST_F(Startup, SampleDataStartsPlaysAndShutsDown) {
    vtxtest::ProcessResult r = Run({}); // sound on, through the null backend
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = Log();
    const std::vector<std::string> lines = {
        "- App name: Vortaxe.\n",
        "- Version : 1.222 opal.\n",
        "- Language : EN.\n",
        "- Current directory: ..\n",
        "- Ini file path    : " + user_ + "/game.cfg.\n",
        "\n[Data files]\n",
        "- Data file '" + data_ + "/data/vtx.dat' opened.\n",
        "- Check data id: fen.\n",
        "\n[Init Misc]\n",
        "- Debug console initialized.\n",
        "\n[Init Input]\n",
        "- Joystick not detected.\n",
        "- Direct input initialized.\n",
        "\n[Preload]\n",
        "- HUD initialized.\n",
        "- Level editor initialized.\n",
        "- Loaded 1 game def paths from file 'DATA\\DEFS\\GAME\\game_list_full.txt'.\n",
        "- Global game defs loaded (lc: 8, blc: 1).\n",
        "- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.\n",
        "\n[Main loop]\n",
        "\n[Shut down sequence]\n",
        "- Sound system deinitialized.\n",
        "- All other objects deleted.\n",
        "- Exit code: 0.\n",
    };
    EXPECT_EQ(MissingInOrder(log, lines), "") << log;
    EXPECT_TRUE(EndsWith(log, "- Exit code: 0.\n\n- Logging stopped.\n- Error(s): 0\n")) << log;
    EXPECT_EQ(log.find("Last error"), std::string::npos);

    const std::vector<std::string> records = Records(r.out);
    // The title level is where a new user starts: F10 there saves nothing.
    const std::vector<std::string> expected = {
        "StartLevel(" + std::to_string(StartLevelMs(records)) + ")",
    };
    EXPECT_EQ(records, expected) << r.out;

    const std::string cfg = vtxtest::ReadFile(user_ + "/game.cfg");
    EXPECT_EQ(MissingInOrder(cfg, {"startup_wait 0\n", "windowed 1\n", "Grab_Input 1\n",
                                   "Volume 60, 70\n", "detail_level 4\n", "blood_disabled 0\n"}),
              "")
        << cfg;
}

TEST_F(Startup, DebugSettingsChooseTheFirstLevelAndTheProfile) {
    const std::string save0 = user_ + "/saves/save_0.sav";
    const std::string title = "- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.\n";
    // A level of the game definition, so that the autosave names its place.
    const std::string mission = "- Level file 'DATA\\LEVEL\\RIDGE\\lvl.txt' loaded.\n";
    struct Case {
        const char* name;
        std::string cfg;
        std::string present, absent;
        bool saved; // slot 0 holds a save afterwards
    } cases[] = {
        {"the title level saves no autosave", "startup_wait 0\n", title, mission, false},
        {"start_level loads that level, the end saves slot 0",
         "startup_wait 0\nstart_level DATA\\LEVEL\\RIDGE\\lvl.txt\n", mission, title, true},
        // Runs after the save above.
        {"master_of_universe loads slot 0",
         "startup_wait 0\nmaster_of_universe 1\nfinish_count 4\n", title, mission, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Config(c.cfg);
        vtxtest::ProcessResult r = Run({"-s"});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string log = Log();
        EXPECT_NE(log.find(c.present), std::string::npos) << log;
        EXPECT_EQ(log.find(c.absent), std::string::npos) << log;
        EXPECT_EQ(vtxtest::FileExists(save0), c.saved);
        // The options are saved on every normal end.
        EXPECT_NE(vtxtest::ReadFile(user_ + "/game.cfg").find("blood_disabled 0\n"),
                  std::string::npos);
        EXPECT_TRUE(EndsWith(log, "- Error(s): 0\n")) << log;
    }

    // Without a slot-0 save master_of_universe has no profile to load.
    ASSERT_EQ(unlink(save0.c_str()), 0);
    Config("startup_wait 0\nmaster_of_universe 1\n");
    vtxtest::ProcessResult r = RunToFatalBox({"-s"}, {});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(Log().find("- Last error ("), std::string::npos) << Log();
}

TEST_F(Startup, TheStartupWaitHoldsTheFirstLevelUntilAKey) {
    Config("startup_wait 1500\n");
    vtxtest::ProcessResult r = Run();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GE(StartLevelMs(Records(r.out)), 1400) << r.out;

    // A long wait (ten minutes, beyond every wait of the test) ends at a key
    // press once the window is there.
    Config("startup_wait 600000\n");
    ASSERT_TRUE(Launch({"-s"}, {}, true));
    // Keys pressed before the wait begins are not new presses: one once it has begun.
    ASSERT_NE(game_->WaitLog("- Start-up wait: 600000 ms or a key.", 0, 60), std::string::npos)
        << Log();
    ASSERT_FALSE(game_->FindWindow("^Vortaxe ver", 60).empty());
    ASSERT_TRUE(game_->Press("space", [this]() { return game_->Logged("[Main loop]"); })) << Log();
    QuitFromMainLoop();
    r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    const long ms = StartLevelMs(Records(r.out));
    EXPECT_GE(ms, 0) << r.out;
    EXPECT_LT(ms, 600000) << r.out; // the key ended it, not the wait
}

// One failing start-up step: what the sample data lacks (or its data id),
// the arguments and environment of the run, whether the first level is the
// fixture whose shots lack the remote control's, the exit code and a text of
// the last error.
struct Failure {
    const char* name;
    std::vector<std::string> excludes;
    std::string dataId;
    std::vector<std::string> args, env;
    bool levelWithoutRemcon;
    int code;
    std::string error;
};

void PrintTo(const Failure& failure, std::ostream* out) {
    *out << failure.name;
}

const Failure kFailures[] = {
    {"DataId", {}, "other", {"-s"}, {}, false, 11, "Wrong data id (other <> fen)!"},
    {"TextBundle", {"defs/text_en.txt"}, "", {"-s"}, {}, false, 101, "text_EN.txt"},
    {"Font", {"fonts/font_mgb.txt"}, "", {"-s"}, {}, false, 112, "font_mgb.txt"},
    {"Cursor", {"gui/cursedit.bmp"}, "", {"-s"}, {}, false, 2, ""},
    {"GlobalSound", {"sounds/explo.wav"}, "", {"+s"}, {}, false, 3, "explo.wav"},
    {"StatisticsPicture", {"menu/stats.jpg"}, "", {"-s"}, {}, false, 555, "stats.jpg"},
    {"FirstLevelStart",
     {},
     "",
     {"-s"},
     {},
     true,
     -111,
     "Undefined [shot = SHOT_REMCON] for hero remcon device"},
};

class StartupFailure : public Startup, public ::testing::WithParamInterface<Failure> {};

TEST_P(StartupFailure, EndsWithItsCodeAfterTheErrorBox) {
    const Failure& c = GetParam();
    if (!c.excludes.empty() || !c.dataId.empty())
        UsePackedData(c.excludes, c.dataId);
    if (c.levelWithoutRemcon) {
        // A loose copy of the title level whose shot file lacks SHOT_REMCON.
        std::string shots =
            vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/common/common_t.txt");
        const size_t from = shots.find("[Shot = SHOT_REMCON]");
        ASSERT_NE(from, std::string::npos);
        const size_t to = shots.find("\n[", from);
        shots.erase(from, to == std::string::npos ? std::string::npos : to + 1 - from);
        std::string level = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/title/lvl.txt");
        const std::string common = "shot_file = DATA\\LEVEL\\COMMON\\common_t.txt";
        ASSERT_NE(level.find(common), std::string::npos);
        level.replace(level.find(common), common.size(),
                      "shot_file = DATA\\LEVEL\\NOREMCON\\shots.txt");
        const std::string dir = data_ + "/data/level/noremcon";
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", dir}).status, 0);
        vtxtest::WriteFile(dir + "/lvl.txt", level);
        vtxtest::WriteFile(dir + "/shots.txt", shots);
        Config("startup_wait 0\nstart_level DATA\\LEVEL\\NOREMCON\\lvl.txt\n");
    }
    vtxtest::ProcessResult r = RunToFatalBox(c.args, c.env);
    EXPECT_EQ(r.status, c.code & 0xFF) << r.err;
    const std::string log = Log();
    const std::string code = std::to_string(c.code);
    EXPECT_EQ(
        MissingInOrder(log, {"\n[Shut down sequence]\n", "- All other objects deleted.\n",
                             "- Exit code: " + code + ".\n", "- Last error (" + code + "): - "}),
        "")
        << log;
    EXPECT_NE(log.find(c.error), std::string::npos) << log;
    EXPECT_TRUE(
        EndsWith(log, "\n- Logging stopped.\n- Error(s): " + log.substr(log.rfind(' ') + 1)))
        << log;
    // No autosave and no options on a failure.
    EXPECT_FALSE(HasRecord(Records(r.out), "CHero::SaveProfile")) << r.out;
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/game.cfg").find("blood_disabled"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Steps, StartupFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Startup, AMissingOrCapitalDataIdPasses) {
    struct Case {
        const char* name;
        std::vector<std::string> excludes;
        std::string dataId;
    } cases[] = {
        {"no data_id.txt", {"data_id.txt"}, ""}, {"FEN_OPAL", {}, "FEN_OPAL"}, {"FEN", {}, "FEN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsePackedData(c.excludes, c.dataId);
        vtxtest::ProcessResult r = Run();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(Log().find("- Exit code: 0.\n"), std::string::npos) << Log();
        vtxtest::RemoveTree(base_ + "/tree");
    }
}

// A damaged archive is refused with one line that says which and why.
TEST_F(Startup, ADamagedArchiveIsNamedWithItsReason) {
    std::string bytes = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/vtx.dat");
    ASSERT_GT(bytes.size(), 16u);
    bytes[5] = static_cast<char>(bytes[5] ^ 0x10); // the entry count, under the header's check
    const std::string damaged = base_ + "/damaged.dat";
    vtxtest::WriteFile(damaged, bytes);
    UseData(damaged);
    // Without the archive the text bundle is missing: the fatal box, then 101.
    vtxtest::ProcessResult r = RunToFatalBox({"-s"}, {});
    EXPECT_EQ(r.status, 101) << r.err;
    const std::string log = Log();
    const std::string line = "! InitDataFiles: Data file '" + data_ +
                             "/data/vtx.dat' refused: the header's check value does not match !\n";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged once";
    EXPECT_EQ(log.find("Data file '" + data_ + "/data/vtx.dat' opened"), std::string::npos);
    // The fatal error (the box's text) blames the missing bundle on the
    // refused archive.
    const std::string cause = "Data file '" + data_ +
                              "/data/vtx.dat' refused: the header's check value does not match, "
                              "so LoadExternalStrings: Unable to open file 'data\\defs\\text_";
    EXPECT_NE(log.find("- Last error (101): - " + cause), std::string::npos) << log;
}

TEST_F(Startup, ConsoleAndEditorFailures) {
    // A failed console ends main at once, without the shut-down sequence.
    UsePackedData({"gui/console.bmp"});
    vtxtest::ProcessResult r = Run({"-s"});
    EXPECT_EQ(r.status, 5) << r.err;
    std::string log = Log();
    EXPECT_EQ(MissingInOrder(log, {"! CConsole::Init: Unable to load console texture !\n",
                                   "! Init console failed !\n"}),
              "")
        << log;
    EXPECT_EQ(log.find("[Shut down sequence]"), std::string::npos) << log;
    EXPECT_EQ(log.find("- HUD initialized."), std::string::npos) << log;

    // The game runs on without its editor.
    UsePackedData({"gui/buttons.bmp"});
    r = Run({"-s"});
    EXPECT_EQ(r.status, 0) << r.err;
    log = Log();
    EXPECT_EQ(MissingInOrder(log, {"! Editor init failed. Unable to load buttons sprite !\n",
                                   "! Init Editor failed !\n", "- Exit code: 0.\n"}),
              "")
        << log;
    EXPECT_EQ(log.find("Level editor initialized"), std::string::npos);
    EXPECT_TRUE(EndsWith(log, "- Error(s): 3\n")) << log; // the picture loader's line, ours
    EXPECT_NE(log.find("- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.\n"), std::string::npos)
        << log;
}

TEST_F(Startup, WithoutADisplaySdlFailsWithCodeOne) {
    vtxtest::ProcessResult r = Run({"-s"}, {"SDL_VIDEODRIVER=x11"}, false);
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string log = Log();
    // SDL's reason, the display it could not open and the display's name.
    const std::string why = "SDL's reason: No available video device; Couldn't open X11 display";
    EXPECT_EQ(MissingInOrder(log, {"! SDL init failed. !\n! " + why + " (display \"",
                                   "- Exit code: 1.\n", "- Last error (1): - " + why}),
              "")
        << log;
    EXPECT_NE(r.err.find("Application fatal error!: " + why), std::string::npos) << r.err;
}

TEST_F(Startup, HelpEndsBeforeAnyObjectExists) {
    vtxtest::ProcessResult r = Run({"--version"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Records(r.out), std::vector<std::string>{});
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/game.cfg"), "startup_wait 0\n");
}

} // namespace

namespace {

// The main loop on the probe: the console slides in over the game's picture,
// takes a typed line and its history, slides out; F11 and F10; a window close.
class MainLoopRun : public Startup {
protected:
    void Start(const std::vector<std::string>& extra) {
        ASSERT_TRUE(Launch({"-s"}, extra, true));
        ASSERT_NE(game_->WaitLog("[Main loop]", 0, 90), std::string::npos) << Log();
        id_ = game_->FindWindow("^Vortaxe", 30);
        ASSERT_FALSE(id_.empty()) << Log();
    }
    // One press of a key, held until done holds.
    bool Hold(const std::string& key, const std::function<bool()>& done, int seconds = 90) {
        return game_->Press(key, done, seconds);
    }
    // Whether the window's picture, read into pic, holds the test.
    template <class F> bool Shows(WindowPicture& pic, F holds) {
        return game_->Grab(pic) && holds(pic);
    }
    // Holds a key until the window's picture holds the test; pic is that picture.
    template <class F> bool HoldUntilPicture(const std::string& key, WindowPicture& pic, F holds) {
        return Hold(key, [&] { return Shows(pic, holds); });
    }
    // Polls the window's picture until the test holds, for up to a minute.
    template <class F> bool WaitForPicture(WindowPicture& pic, F holds, int seconds = 60) {
        return game_->WaitFor([&] { return Shows(pic, holds); }, seconds);
    }
    bool Exited() { return !game_->Running(); }
    // One F10 ends the probe.
    void Quit() {
        EXPECT_TRUE(Hold(
            "F10", [&] { return Exited(); }, 120))
            << "F10 did not end the probe";
    }
    // The right edge of the console's cursor block in its input row (-1 when
    // none shows): the rightmost column that is brighter than the row's panel
    // all the way down. It moves on with each character typed, a blank too.
    static int CursorEnd(const WindowPicture& p) {
        const auto sum = [](uint32_t c) { return (c >> 16 & 0xff) + (c >> 8 & 0xff) + (c & 0xff); };
        for (int x = 699; x >= 0; --x) {
            bool solid = true;
            for (int y = 346; y < 356 && solid; ++y)
                solid = sum(p.At(x, y)) > sum(p.At(700, y)) + 30;
            if (solid)
                return x;
        }
        return -1;
    }
    // Types into the console one key at a time, each held until the cursor has
    // moved on, then released until two more frames were drawn (the second was
    // read after the release), so that a repeated letter is a new press.
    void TypeInConsole(const std::string& text) {
        WindowPicture pic;
        // The cursor where it rests: the same in two frames in a row (the
        // panel slides in first).
        int seen = -2;
        ASSERT_TRUE(WaitForPicture(pic, [&](const WindowPicture& p) {
            const int now = CursorEnd(p);
            const bool still = now >= 0 && now == seen;
            seen = now;
            return still;
        })) << "no cursor";
        for (char c : text) {
            const int end = CursorEnd(pic);
            const std::string key = c == ' ' ? "space" : std::string(1, c);
            ASSERT_TRUE(HoldUntilPicture(
                key, pic, [&](const WindowPicture& p) { return CursorEnd(p) > end; }))
                << "'" << c << "' of '" << text << "' was not typed";
            for (int frame = 0; frame < 2; ++frame) {
                const std::vector<uint32_t> last = pic.px;
                ASSERT_TRUE(WaitForPicture(pic, [&](const WindowPicture& p) {
                    return p.px != last;
                })) << "no new frame";
            }
        }
    }
    std::string id_;
};

bool Tinted(Rgb p) {
    return p.b > p.r + 40 && p.b > p.g;
}
bool Cyan(Rgb p) {
    return p.r < 90 && p.g > 170 && p.b > 170;
}
bool Yellow(Rgb p) {
    return p.r > 170 && p.g > 170 && p.b < 110;
}
bool White(Rgb p) {
    return p.r > 170 && p.g > 170 && p.b > 170;
}
bool Reddish(Rgb p) {
    return p.r > 170 && p.g < 90 && p.b < 130;
}

TEST_F(MainLoopRun, ConsoleTypingScreenshotAndQuit) {
    Config("startup_wait 0\nhistory_0 cshow\nClear_Backbuf 1\nbgr_color 0,0,0\n" + BlankLevel());
    // Level type 3: no HUD over the picture. The level is outside the game
    // list, so F10 keeps slot 0 as it was (its index -1 does not load).
    ASSERT_NO_FATAL_FAILURE(Start({}));
    WindowPicture before, open, pic;
    // The frames clear to black (the level's one layer is empty).
    ASSERT_TRUE(WaitForPicture(
        before, [](const WindowPicture& p) { return p.At(400, 200) == 0 && p.At(400, 450) == 0; }));

    // The panel at rest: its last row is in (a frame of the slide can reach
    // row 350 and not yet 355).
    ASSERT_TRUE(HoldUntilPicture("grave", open, [](const WindowPicture& p) {
        return Tinted(p.Px(400, 200)) && Tinted(p.Px(790, 359));
    })) << "no console panel";
    // The panel is 360 rows; the rows below it are as before.
    EXPECT_TRUE(Tinted(open.Px(400, 355)));
    for (int y : {362, 400, 599})
        for (int x : {0, 400, 799})
            EXPECT_EQ(open.At(x, y), before.At(x, y)) << x << "," << y;
    // Log lines in their colours: the section lines cyan, the others yellow.
    EXPECT_GT(open.Count(0, 0, 800, 340, Cyan), 20);
    EXPECT_GT(open.Count(0, 0, 800, 340, Yellow), 100);
    const int redBefore = open.Count(0, 0, 800, 340, Reddish);

    ASSERT_NO_FATAL_FAILURE(TypeInConsole("hello"));
    // The echo in white and the reply in red join the lines.
    EXPECT_TRUE(HoldUntilPicture("Return", pic, [&](const WindowPicture& p) {
        return p.Count(0, 0, 800, 340, Reddish) > redBefore + 30;
    })) << "no reply line";
    // The input row: "- " alone, then the recalled line.
    const int rowTop = 360 - 2 - 20, rowBottom = 359;
    const int emptyRow = pic.Count(0, rowTop, 400, rowBottom, White);
    EXPECT_TRUE(HoldUntilPicture("Up", pic, [&](const WindowPicture& p) {
        return p.Count(0, rowTop, 400, rowBottom, White) > emptyRow + 30;
    })) << "Up recalled nothing";

    EXPECT_TRUE(HoldUntilPicture("Escape", pic, [&](const WindowPicture& p) {
        return p.At(400, 200) == before.At(400, 200);
    })) << "the console did not slide out";

    const std::string shot = user_ + "/screenshots/sshot_0000.tga";
    EXPECT_TRUE(Hold("F11", [&] { return vtxtest::FileExists(shot); })) << "no screenshot";
    vtxtest::Screenshot tga;
    EXPECT_TRUE(vtxtest::ReadScreenshot(shot, tga)) << shot;
    EXPECT_EQ(tga.w, 800);
    EXPECT_EQ(tga.h, 600);

    Quit();
    vtxtest::ProcessResult r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(vtxtest::FileExists(user_ + "/saves/save_0.sav"));
    EXPECT_NE(Log().find("- Exit code: 0.\n"), std::string::npos) << Log();
}

// Over a mission with its HUD the panel slides in the same way.
TEST_F(MainLoopRun, TheConsoleShowsOverAMission) {
    Config("startup_wait 0\nstart_level DATA\\LEVEL\\SAMPLE\\lvl.txt\n");
    ASSERT_NO_FATAL_FAILURE(Start({}));
    WindowPicture open;
    const size_t mark = game_->LogMark();
    ASSERT_TRUE(Hold("grave", [&] { return game_->Logged("- Console opened.", mark); }))
        << "the console's key did not act";
    EXPECT_TRUE(WaitForPicture(open, [](const WindowPicture& p) {
        return Tinted(p.Px(400, 200)) && Tinted(p.Px(790, 350)) &&
               p.Count(0, 0, 800, 340, Yellow) > 100;
    })) << "no console panel";
    Quit();
    vtxtest::ProcessResult r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(EndsWith(Log(), "- Error(s): 0\n")) << Log();
}

bool GreenText(Rgb p) {
    return p.r < 90 && p.g > 170 && p.b < 90;
}

// A command typed into the console: level 1 loads entry 1 of the level list
// and starts it with the hero carried over through the autosave, and the
// console shows the progress line in green.
TEST_F(MainLoopRun, ConsoleLevelCommandLoadsAndStartsALevel) {
    Config("startup_wait 0\nClear_Backbuf 1\nbgr_color 0,0,0\n" + BlankLevel());
    ASSERT_NO_FATAL_FAILURE(Start({}));
    WindowPicture open, pic;
    const size_t mark = game_->LogMark();
    ASSERT_TRUE(Hold("grave", [&] { return game_->Logged("- Console opened.", mark); }))
        << "the console's key did not act";
    ASSERT_TRUE(WaitForPicture(open, [](const WindowPicture& p) {
        return Tinted(p.Px(400, 200)) && Tinted(p.Px(790, 350));
    })) << "no console panel";
    const int greenBefore = open.Count(0, 0, 800, 340, GreenText);
    ASSERT_NO_FATAL_FAILURE(TypeInConsole("level 1"));
    // Entry 1 of the game definition's level list.
    std::vector<std::string> levels;
    const std::string def =
        vtxtest::ReadFile(vtxtest::SourceDir() + "/data/defs/game/game_full.txt");
    for (size_t at = def.find("\nlevel = "); at != std::string::npos;
         at = def.find("\nlevel = ", at + 1))
        levels.push_back(def.substr(at + 9, def.find_first_of("\r\n", at + 9) - at - 9));
    ASSERT_GE(levels.size(), 2u) << def;
    const std::string loaded = "- Level file '" + levels[1] + "' loaded.\n";
    EXPECT_TRUE(Hold(
        "Return", [&] { return Log().find(loaded) != std::string::npos; }, 120))
        << Log();
    EXPECT_TRUE(WaitForPicture(pic, [&](const WindowPicture& p) {
        return p.Count(0, 0, 800, 340, GreenText) > greenBefore + 30;
    })) << "no progress line";
    Quit();
    vtxtest::ProcessResult r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = Log();
    EXPECT_EQ(MissingInOrder(log, {"- Level file 'DATA\\LEVEL\\BLANK\\lvl.txt' loaded.\n", loaded,
                                   "- Exit code: 0.\n"}),
              "")
        << log;
    EXPECT_TRUE(EndsWith(log, "- Error(s): 0\n")) << log;
    int starts = 0;
    for (const std::string& record : Records(r.out))
        starts += record.compare(0, 11, "StartLevel(") == 0;
    EXPECT_EQ(starts, 2) << r.out;
    EXPECT_TRUE(vtxtest::FileExists(user_ + "/saves/save_0.sav"));
}

TEST_F(MainLoopRun, AWindowCloseEndsWithZeroAndNoBox) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_TRUE(vtxtest::SendDeleteWindow(game_->Display(), id_));
    vtxtest::ProcessResult r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(Log().find("- Exit code: 0.\n"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Last error"), std::string::npos) << Log();
}

// The level flow on the probe with a game definition of its own: a mission
// whose trigger wins it shows the statistics screen; a key leads to the next
// mission's loading picture and briefing prompt; that mission is lost: the
// failed screen, Space restarts it, Esc aborts to the mission before.
class LevelFlowRun : public MainLoopRun {
protected:
    // A mission of the title's scenery whose one starter runs trigger FLOW.
    void Mission(const std::string& name, const std::string& id, const std::string& trigger,
                 bool briefing) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const std::string dir = data_ + "/data/level/" + lower; // names on disk are small
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", dir}).status, 0);
        std::string level = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/title/lvl.txt");
        const auto replace = [&](const std::string& from, const std::string& to) {
            const size_t at = level.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            level.replace(at, from.size(), to);
        };
        replace("id = TITLE", "id = " + id);
        replace("level_type = 2", std::string("level_type = 0\nsecret_count = 1\nbriefing_key = ") +
                                      (briefing ? "1" : "0"));
        const std::string upper = "DATA\\LEVEL\\" + name;
        replace("trigger_file = DATA\\LEVEL\\TITLE\\title_t.txt",
                "trigger_file = " + upper + "\\flow_t.txt");
        replace("starter_file = DATA\\LEVEL\\TITLE\\title_st.txt",
                "starter_file = " + upper + "\\flow_st.txt");
        vtxtest::WriteFile(dir + "/lvl.txt", level);
        vtxtest::WriteFile(dir + "/flow_t.txt",
                           "[trigger = GO]\n<scroll_speed = 300>\nspeed = 1000\n"
                           "[trigger = FLOW]\n" +
                               trigger);
        // The scroll starts at once; FLOW runs two seconds later, once the
        // level has started and its fade is over.
        vtxtest::WriteFile(dir + "/flow_st.txt", "t.GO = 0, 0\nt.FLOW = 1400, 0\n");
    }
    void SetUpGame() {
        ASSERT_NO_FATAL_FAILURE(UsePackedData({"defs/game/game_list_full.txt"}));
        const std::string defs = data_ + "/data/defs/game";
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", defs}).status, 0);
        vtxtest::WriteFile(defs + "/game_list_full.txt", "game_def = DATA\\DEFS\\GAME\\flow.txt\n");
        vtxtest::WriteFile(defs + "/flow.txt", "level = DATA\\LEVEL\\TITLE\\lvl.txt\n"
                                               "screen = DATA\\MENU\\SCREEN\\loading1.jpg\n"
                                               "level = DATA\\LEVEL\\WON\\lvl.txt\n"
                                               "screen = DATA\\MENU\\SCREEN\\loading2.jpg\n"
                                               "level = DATA\\LEVEL\\LOST\\lvl.txt\n"
                                               "screen = DATA\\MENU\\SCREEN\\loading3.jpg\n");
        // Won at once, with the level's secret found (medal 9).
        ASSERT_NO_FATAL_FAILURE(
            Mission("WON", "FLOWWON", "<secret = 1>\n<end_level = 2>\ntimer = 1000\n", false));
        // Lost at once, after its briefing key.
        ASSERT_NO_FATAL_FAILURE(
            Mission("LOST", "FLOWLOST", "<end_level = 0>\ntimer = 1000\n", true));
        // A record below anything this run makes: every line beats it.
        ASSERT_EQ(vtxtest::RunProcess({"/bin/mkdir", "-p", user_ + "/saves"}).status, 0);
        vtxtest::WriteFile(user_ + "/saves/best.txt", "lvl.FLOWWON=-5, -1, -1, 0\n");
        Config("startup_wait 0\nstart_level DATA\\LEVEL\\WON\\lvl.txt\n");
    }
    // Keeps the window's picture in the test's artifacts.
    void Keep(const WindowPicture& pic, const std::string& name) {
        vtxtest::WritePpm(game_->Artifacts() + "/" + name + ".ppm", pic);
    }
    std::function<bool()> Logged(const std::string& text, size_t from) {
        return [this, text, from]() { return game_->Logged(text, from); };
    }
    static std::string Loaded(const std::string& name) {
        return "- Level file 'DATA\\LEVEL\\" + name + "\\lvl.txt' loaded.\n";
    }
};

bool PaleYellow(Rgb p) {
    return p.r > 215 && p.g > 215 && p.b > 150 && p.b < 235;
}
bool PureRed(Rgb p) {
    return p.r > 190 && p.g < 70 && p.b < 70;
}

TEST_F(LevelFlowRun, WonLostRestartAndAbort) {
    ASSERT_NO_FATAL_FAILURE(SetUpGame());
    ASSERT_NO_FATAL_FAILURE(Start({}));
    WindowPicture stats, prompt, failed, pic;
    // The statistics screen once it waits for a key: its lines, the record
    // marks and the medal row's label.
    size_t mark = game_->WaitLog("- Statistics screen shown.", 0, 90);
    ASSERT_NE(mark, std::string::npos) << Log();
    const bool shown = WaitForPicture(
        stats,
        [](const WindowPicture& p) {
            return p.Count(0, 95, 311, 390, PaleYellow) > 300 &&
                   p.Count(340, 95, 800, 290, PureRed) > 30 &&
                   p.Count(110, 410, 300, 440, PaleYellow) > 20;
        },
        30);
    Keep(stats, "statistics");
    EXPECT_TRUE(shown) << "the statistics screen without its lines, record marks or medals: labels "
                       << stats.Count(0, 95, 311, 390, PaleYellow) << ", marks "
                       << stats.Count(340, 95, 800, 290, PureRed) << ", medals "
                       << stats.Count(110, 410, 300, 440, PaleYellow);

    // Space: the next mission's loading picture with the briefing prompt in white.
    ASSERT_TRUE(Hold("space", Logged("- Statistics screen left.", mark))) << Log();
    ASSERT_NE(mark = game_->WaitLog("- Briefing shown.", mark, 120), std::string::npos) << Log();
    EXPECT_TRUE(game_->Logged(Loaded("LOST")));
    // The prompt fades in over frames drawn after Space went up.
    ASSERT_TRUE(WaitForPicture(prompt, [](const WindowPicture& p) {
        return p.Count(250, 565, 550, 598, White) > 50;
    })) << "no briefing prompt";
    Keep(prompt, "briefing");
    // The record was kept: this run's money beat it.
    const std::string record = "lvl.FLOWWON=0, 0, 0, ";
    EXPECT_EQ(vtxtest::ReadFile(user_ + "/saves/best.txt").compare(0, record.size(), record), 0)
        << vtxtest::ReadFile(user_ + "/saves/best.txt");
    EXPECT_TRUE(vtxtest::FileExists(user_ + "/saves/save_0.sav"));
    EXPECT_TRUE(vtxtest::FileExists(user_ + "/saves/save_chp.sav"));

    // Return ends the briefing; the mission is lost: the failed screen, both
    // texts sliding in to the middle.
    ASSERT_TRUE(Hold("Return", Logged("- Level started.", mark))) << Log();
    ASSERT_NE(mark = game_->WaitLog("- Failed screen shown.", mark, 120), std::string::npos)
        << Log();
    ASSERT_TRUE(WaitForPicture(failed, [](const WindowPicture& p) {
        return p.Count(200, 540, 600, 580, White) > 50;
    })) << "no failed screen texts";
    Keep(failed, "failed");

    // Space restarts: the mission again, with its prompt.
    ASSERT_TRUE(Hold("space", Logged("- Failed screen left: restart.", mark))) << Log();
    ASSERT_NE(mark = game_->WaitLog("- Briefing shown.", mark, 120), std::string::npos) << Log();
    EXPECT_NE(game_->Log().find(Loaded("LOST"), game_->Log().find(Loaded("LOST")) + 1),
              std::string::npos)
        << "the mission was not loaded again";
    ASSERT_TRUE(Hold("Return", Logged("- Level started.", mark))) << Log();
    ASSERT_NE(mark = game_->WaitLog("- Failed screen shown.", mark, 120), std::string::npos)
        << Log();
    // Once the texts are in, Escape aborts: back to the won mission, which
    // shows its statistics again.
    ASSERT_TRUE(WaitForPicture(pic, [](const WindowPicture& p) {
        return p.Count(200, 540, 600, 580, White) > 50;
    })) << "no failed screen texts";
    ASSERT_TRUE(Hold("Escape", Logged("- Failed screen left: abort.", mark))) << Log();
    ASSERT_NE(mark = game_->WaitLog(Loaded("WON"), mark, 120), std::string::npos) << Log();
    ASSERT_NE(game_->WaitLog("- Statistics screen shown.", mark, 120), std::string::npos) << Log();

    Quit();
    vtxtest::ProcessResult r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(EndsWith(Log(), "- Error(s): 0\n")) << Log();
}

} // namespace
