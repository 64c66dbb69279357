// The save and load pages end to end: the game program under a private Xvfb
// as a new user, driven by xdotool. A save in the hangar under a typed title,
// its load from the title's load page in a second run, Continue Last after a
// copy of the saves folder, and Continue Last refused on a home without
// saves. Each step presses once and waits for the game's log line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/game/level/save_fixture.h"
#include "tests/support/game_run.h"

namespace {

const char* const kHangar = "- Level file 'DATA\\LEVEL\\HANGAR\\lvl.txt' loaded.\n";
const char* const kTitle = "- Level file 'DATA\\LEVEL\\TITLE\\lvl.txt' loaded.\n";

class MenuSaveRun : public ::testing::Test {
protected:
    MenuSaveRun() : game_("menu_save_run", Options()) {}
    static vtxtest::GameRunOptions Options() {
        vtxtest::GameRunOptions o;
        o.program = VORTAXE_BINARY;
        return o;
    }
    void SetUp() override { ASSERT_TRUE(game_.Ready()); }

    // The plain lines of a save file.
    savetest::Lines Lines(int slot) const {
        return savetest::PlainLines(vtxtest::ReadFile(game_.SavePath(slot)));
    }
    static std::string Line(const savetest::Lines& lines, const std::string& key) {
        const int i = savetest::Find(lines, key + "=");
        return i < 0 ? "" : lines[static_cast<size_t>(i)].substr(key.size() + 1);
    }
    std::function<bool()> Logged(const std::string& text, size_t from) {
        return [this, text, from]() { return game_.Logged(text, from); };
    }
    // Starts the game and waits until its level runs; the log's position then.
    size_t Start() {
        EXPECT_TRUE(game_.Start()) << game_.Log();
        const size_t at = game_.WaitLog("- Level started.", 0, 120);
        EXPECT_NE(at, std::string::npos) << game_.Log();
        // The pointer away from the panel, so that no row glows.
        game_.MoveTo(5, 5);
        return at;
    }
    // F10 once; the exit code.
    int Quit() {
        EXPECT_TRUE(game_.Press(
            "F10", [this]() { return !game_.Running(); }, 90))
            << game_.Log();
        const int code = game_.WaitExit();
        EXPECT_TRUE(game_.SanitizerClean()) << game_.Result().err;
        return code;
    }

    vtxtest::GameRun game_;
};

TEST_F(MenuSaveRun, SaveInTheHangarThenLoadAtTheTitle) {
    // Run 1: the hangar, where a saved game resumes.
    game_.Config("startup_wait 0\nstart_level DATA\\LEVEL\\HANGAR\\lvl.txt\n");
    size_t mark = Start();
    ASSERT_NE(mark, std::string::npos);
    ASSERT_NE(game_.WaitLog("- Menu open.", 0, 90), std::string::npos) << game_.Log();
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("s", Logged("- Menu page 'save slots'.", mark))) << "no save list";
    game_.Keep("save_list");
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("2", Logged("- Menu page 'save'.", mark))) << "no save page";
    game_.Tap("Delete");
    game_.Type("vault two");
    game_.Keep("save_page");
    ASSERT_TRUE(game_.Press("Return", [this]() { return vtxtest::FileExists(game_.SavePath(2)); }))
        << "slot 2 not saved";
    EXPECT_EQ(Quit(), 0) << game_.Result().err;
    const savetest::Lines two = Lines(2);
    EXPECT_EQ(Line(two, "name"), "vault two");
    const std::string level = Line(two, "level");
    const std::string cash = Line(two, "cash");
    EXPECT_FALSE(level.empty());
    const std::string cfg = vtxtest::ReadFile(game_.UserFile("game.cfg"));
    EXPECT_NE(cfg.find("last_save 2"), std::string::npos) << cfg;
    // The quit in the hangar wrote the autosave too.
    EXPECT_TRUE(vtxtest::FileExists(game_.SavePath(0)));

    // Run 2: the title, whose hero is a fresh one at level 0; slot 2 from the
    // load page. The autosave goes first, so that the one the level flow
    // writes after the load shows the loaded game.
    ASSERT_EQ(unlink(game_.SavePath(0).c_str()), 0);
    game_.Config("startup_wait 0\n");
    mark = Start();
    ASSERT_NE(mark, std::string::npos);
    ASSERT_TRUE(game_.Press("Escape", Logged("- Menu open.", mark))) << "no menu at the title";
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("l", Logged("- Menu page 'save slots'.", mark))) << "no load list";
    game_.Keep("load_list");
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("2", Logged("- Menu page 'load'.", mark))) << "no load page";
    game_.Keep("load_page");
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("Return", Logged(kHangar, mark), 120)) << game_.Log();
    const std::string log = game_.Log();
    EXPECT_LT(log.find(kTitle), log.find(kHangar));
    // The level flow keeps the loaded game in slot 0.
    ASSERT_TRUE(game_.WaitFile(game_.SavePath(0), 60));
    EXPECT_EQ(Quit(), 0) << game_.Result().err;
    const savetest::Lines zero = Lines(0);
    EXPECT_EQ(Line(zero, "level"), level);
    EXPECT_NE(level, "0");
    EXPECT_EQ(Line(zero, "cash"), cash);
    EXPECT_NE(game_.Log().find("- Exit code: 0.\n"), std::string::npos) << game_.Log();
}

// A manual save in the hangar, then the next mission and F10 there; the
// saves folder copied (cp -r), the copy's autosave a second older than its
// slot 2 as a copy in folder order may leave it. Continue Last in the next
// run goes on with the mission the autosave holds, not the hangar.
TEST_F(MenuSaveRun, ContinueAfterACopiedSavesFolder) {
    game_.Config("startup_wait 0\nstart_level DATA\\LEVEL\\HANGAR\\lvl.txt\n");
    size_t mark = Start();
    ASSERT_NE(mark, std::string::npos);
    ASSERT_NE(game_.WaitLog("- Menu open.", 0, 90), std::string::npos) << game_.Log();
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("s", Logged("- Menu page 'save slots'.", mark))) << "no save list";
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("2", Logged("- Menu page 'save'.", mark))) << "no save page";
    ASSERT_TRUE(game_.Press("Return", [this]() { return vtxtest::FileExists(game_.SavePath(2)); }))
        << "slot 2 not saved";
    // The next level from the hangar page; the level flow's autosave, then F10's.
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("n", Logged("- Level file '", mark), 120)) << game_.Log();
    const size_t from = game_.Log().find("- Level file '", mark);
    const std::string mission = game_.Log().substr(from, game_.Log().find('\n', from) - from + 1);
    ASSERT_EQ(mission.find("HANGAR"), std::string::npos) << mission;
    ASSERT_NE(game_.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game_.Log();
    EXPECT_EQ(Quit(), 0) << game_.Result().err;
    const std::string manual = Line(Lines(2), "level"), autosave = Line(Lines(0), "level");
    ASSERT_NE(manual, autosave);
    EXPECT_NE(vtxtest::ReadFile(game_.UserFile("game.cfg")).find("last_save 2"), std::string::npos);

    // The copy in place of the folder.
    const std::string saves = game_.User() + "/saves", old = saves + ".before";
    ASSERT_EQ(rename(saves.c_str(), old.c_str()), 0);
    const vtxtest::ProcessResult copy = vtxtest::RunProcess({"/bin/cp", "-r", old, saves});
    ASSERT_EQ(copy.status, 0) << copy.err;
    struct stat two;
    ASSERT_EQ(stat(game_.SavePath(2).c_str(), &two), 0);
    const struct timespec older[2] = {{two.st_mtim.tv_sec - 1, 0}, {two.st_mtim.tv_sec - 1, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, game_.SavePath(0).c_str(), older, 0), 0);

    game_.Config("startup_wait 0\nlast_save 2\n");
    mark = Start();
    ASSERT_NE(mark, std::string::npos);
    ASSERT_TRUE(game_.Press("Escape", Logged("- Menu open.", mark))) << "no menu at the title";
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("c", Logged("- Level file '", mark), 120)) << game_.Log();
    // The mission waits for a key; the hangar asks for none.
    ASSERT_TRUE(game_.WaitFor(
        [&]() {
            return game_.Logged("- Briefing shown.", mark) ||
                   game_.Logged("- Level started.", mark);
        },
        120))
        << game_.Log();
    EXPECT_TRUE(game_.Logged(mission, mark)) << mission << game_.Log().substr(mark);
    EXPECT_FALSE(game_.Logged(kHangar, mark)) << game_.Log().substr(mark);
    EXPECT_EQ(Quit(), 0) << game_.Result().err;
    EXPECT_EQ(Line(Lines(0), "level"), autosave);
    EXPECT_EQ(Line(Lines(2), "level"), manual) << "the manual save stays";
}

TEST_F(MenuSaveRun, ContinueLastOnAHomeWithoutSavesIsRefused) {
    game_.Config("startup_wait 0\nlast_save 3\n");
    size_t mark = Start();
    ASSERT_NE(mark, std::string::npos);
    ASSERT_TRUE(game_.Press("Escape", Logged("- Menu open.", mark))) << "no menu at the title";
    // The red line above the help bar; the menu stays open.
    mark = game_.LogMark();
    ASSERT_TRUE(game_.Press("c", Logged("- Menu message: This slot holds no saved game.", mark)))
        << "no refusal";
    game_.Keep("refused");
    EXPECT_FALSE(game_.Logged("- Menu closed.", mark)) << game_.Log();
    EXPECT_EQ(Quit(), 0) << game_.Result().err;
    EXPECT_EQ(game_.Log().find(kHangar), std::string::npos) << game_.Log();
    // The title's quit writes no autosave.
    EXPECT_FALSE(vtxtest::FileExists(game_.SavePath(0)));
}

} // namespace
