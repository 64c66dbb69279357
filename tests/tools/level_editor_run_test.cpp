// The level editor as a level maker uses it, on the game's probe under its
// own Xvfb, driven by xdotool: Ctrl+E opens the editor over the first
// mission, a palette cell is clicked, a run of cells is painted with the left
// button held, Insert adds a column under the mouse, Ctrl+A saves, Ctrl+L
// reloads, Ctrl+A saves again, F10 quits, each one press waited on until its
// effect shows. The saved map and starter file are read back from the
// throw-away home; a screenshot of each step (F11) is kept under
// test-artifacts/level_editor_run_test/.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

#ifndef VORTAXE_PROBE
#error "VORTAXE_PROBE names the probe program"
#endif

namespace {

using Picture = vtxtest::WindowPicture;
using vtxtest::Rgb;

// The palette's panel tint between two of its pictures.
bool Orange(Rgb p) {
    return p.r > 60 && p.r > p.g && p.g > p.b + 20;
}
// The same gap under the frame of the palette's chosen cell; the editor's readout.
bool Yellow(Rgb p) {
    return p.r > 180 && p.g > 180 && p.b < 100;
}
// The same gap under the frame of the cell under the mouse.
bool Blue(Rgb p) {
    return p.b > p.r + 80;
}

// A tile of ground (grass or earth), not the night sky, its stars or the
// starters' red lines.
// A pixel of the ridge's snowy rock (grey with a little blue, darker than
// its sky) or of a green ground.
bool Ground(Rgb p) {
    const int r = p.r, g = p.g, b = p.b;
    return (g > b + 10 && r > b) || (r < 150 && g >= r && b > r && b - r < 32);
}
// The trigger list's red panel, left of the map below the palette.
bool TriggerList(const vtxtest::WindowPicture& p) {
    int red = 0;
    for (int y = 300; y < 470; y += 5)
        for (int x = 45; x < 175; x += 5) {
            const Rgb c = p.Px(x, y);
            red += c.r > c.g + 30 && c.r > c.b + 30;
        }
    return red > 34 * 26 / 2;
}

// The pixels of a rectangle of the picture, row after row.
std::vector<uint32_t> Area(const vtxtest::WindowPicture& p, int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> out;
    for (int y = y0; y < y1 && y < p.h; ++y)
        for (int x = x0; x < x1 && x < p.w; ++x)
            out.push_back(p.At(x, y));
    return out;
}

// A map data file's cells by row and column (-1 empty). The file holds
// blocks of 20 columns, each block row after row.
using Grid = std::vector<std::vector<int>>;

Grid ReadGrid(const std::string& text) {
    int w = 0, h = 0;
    const size_t size = text.find("map_size =");
    const size_t begin = text.find("[MAP = begin]");
    const size_t end = text.find("[MAP = end]");
    if (size == std::string::npos || begin == std::string::npos || end == std::string::npos ||
        sscanf(text.c_str() + size, "map_size = %d, %d", &w, &h) != 2 || w <= 0 || h <= 0)
        return {};
    std::vector<int> values;
    std::istringstream in(text.substr(begin + 13, end - begin - 13));
    std::string cell;
    while (std::getline(in, cell, ',')) {
        std::istringstream lines(cell);
        std::string piece;
        while (lines >> piece)
            values.push_back(atoi(piece.c_str()));
    }
    const int block = std::min(w, 20);
    Grid grid(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w), -1));
    size_t i = 0;
    for (int k = 0; k * 20 < w; ++k)
        for (int r = 0; r < h; ++r)
            for (int j = 0; j < block; ++j, ++i)
                if (k * 20 + j < w && i < values.size())
                    grid[r][k * 20 + j] = values[i];
    return i == values.size() ? grid : Grid{};
}

// Tile numbers of the tile set file in their order, as the palette lists them.
std::vector<int> TileNumbers(const std::string& text) {
    std::map<int, bool> ids;
    size_t at = 0;
    while ((at = text.find("[Tile = ", at)) != std::string::npos) {
        at += 8;
        ids[atoi(text.c_str() + at)] = true;
    }
    std::vector<int> out;
    for (const auto& id : ids)
        out.push_back(id.first);
    return out;
}

class LevelEditorRun : public ::testing::Test {
protected:
    void SetUp() override {
        vtxtest::GameRunOptions o;
        o.program = VORTAXE_PROBE;
        o.emptyWorkDir = true;
        game_.reset(new vtxtest::GameRun("level_editor_run_test", o));
        ASSERT_TRUE(game_->Ready());
        user_ = game_->User();
        work_ = game_->Work();
    }
    void TearDown() override {
        // The step screenshots stay whatever the outcome.
        vtxtest::RunProcess({"/bin/sh", "-c",
                             "cp -r '" + user_ + "/screenshots' '" + user_ + "/game.log' '" +
                                 game_->Artifacts() + "/' 2>/dev/null"});
        game_.reset();
    }

    std::string Log() const { return game_->Log(); }

    // Starts the probe in the working directory and waits until its first
    // level has faded in (the keys wait for it).
    void Start() {
        ASSERT_TRUE(game_->Start()) << Log();
        ASSERT_NE(game_->WaitLog("- Level started.", 0, 120), std::string::npos) << Log();
    }
    vtxtest::ProcessResult Finish() {
        game_->WaitExit();
        const vtxtest::ProcessResult r = game_->Result();
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(game_->SanitizerClean()) << r.err;
        return r;
    }
    // One press of the keys ("ctrl+e"), held until done holds.
    bool Hold(const std::string& keys, const std::function<bool()>& done, int seconds = 90) {
        return game_->Press(keys, done, seconds);
    }
    void MouseTo(int x, int y) {
        game_->Xdo(
            {"mousemove", "--window", game_->Window(), std::to_string(x), std::to_string(y)});
    }
    bool Grab(Picture& pic) const { return game_->Grab(pic); }
    // Whether the window's picture now holds the test.
    template <class F> bool Shows(F holds) const {
        Picture pic;
        return Grab(pic) && holds(pic);
    }
    template <class F> bool WaitForPicture(F holds, int seconds = 90) {
        return game_->WaitFor([&] { return Shows(holds); }, seconds);
    }
    // Waits until the game has drawn n more frames (the stars behind the
    // map twinkle, so each frame differs from the one before).
    bool FramesPass(int n) {
        Picture last;
        if (!Grab(last))
            return false;
        for (int i = 0; i < n; ++i) {
            Picture now;
            if (!game_->WaitFor([&] { return Grab(now) && now.px != last.px; }, 30))
                return false;
            last = now;
        }
        return true;
    }
    // The editor's readout at the top right: the mouse's place and state, drawn
    // while the mouse is over the map.
    // Its text only: the stars behind it twinkle.
    std::vector<uint32_t> Readout() const {
        Picture pic;
        if (!Grab(pic))
            return {};
        std::vector<uint32_t> text = Area(pic, 480, 12, 800, 44); // below the frame rate
        for (uint32_t& p : text)
            p = Yellow(vtxtest::RgbOf(p));
        return text;
    }
    // Waits until the readout differs from before: a frame has seen the mouse's
    // new place or button.
    bool ReadoutLeaves(const std::vector<uint32_t>& before) {
        return game_->WaitFor(
            [&] {
                const std::vector<uint32_t> now = Readout();
                return !now.empty() && now != before;
            },
            90);
    }
    // Moves the mouse over the map and waits until a frame has seen it there.
    void MouseOverMapTo(int x, int y) {
        const std::vector<uint32_t> before = Readout();
        MouseTo(x, y);
        EXPECT_TRUE(ReadoutLeaves(before))
            << "the mouse's move to " << x << ", " << y << " was not seen";
    }
    // One F10 ends the probe.
    void Quit() {
        EXPECT_TRUE(Hold("F10", [&] { return !game_->Running(); })) << "F10 did not quit";
    }
    // F11: the next screenshot in the user directory's screenshots folder.
    void Shot() {
        const std::string file = user_ + "/screenshots/sshot_" +
                                 std::string(4 - std::to_string(shots_).size(), '0') +
                                 std::to_string(shots_) + ".tga";
        EXPECT_TRUE(Hold("F11", [&] { return vtxtest::FileExists(file); })) << file;
        ++shots_;
    }
    // Waits until the file exists and reads the same twice in a row; its text.
    std::string WaitForFile(const std::string& path) {
        std::string last, now;
        game_->WaitFor(
            [&] {
                now = vtxtest::ReadFile(path);
                const bool still = !now.empty() && now == last;
                last = now;
                return still;
            },
            60);
        return now;
    }

    std::unique_ptr<vtxtest::GameRun> game_;
    std::string user_, work_;
    int shots_ = 0;
};

// Every step waits for its effect before the next one: a slow frame must not
// lose a press or a mouse move.
TEST_F(LevelEditorRun, PaintInsertSaveReloadSave) {
    const std::string level = "start_level DATA\\LEVEL\\RIDGE\\lvl.txt\n";
    const std::string window = "windowed 1\nGrab_Input 0\n";
    // The profile that master_of_universe loads: slot 0, saved by the game
    // itself at the end of a first run.
    game_->Config("startup_wait 0\n" + window + level);
    ASSERT_NO_FATAL_FAILURE(Start());
    Quit();
    vtxtest::ProcessResult r = Finish();
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(vtxtest::FileExists(user_ + "/saves/save_0.sav")) << Log();

    game_->Config("[MISC]\nstartup_wait 0\n" + window + level + "[DEBUG]\nmaster_of_universe 1\n");
    const std::string ini = work_ + "/Editor.ini";
    vtxtest::WriteFile(ini, "");
    ASSERT_NO_FATAL_FAILURE(Start());
    MouseTo(700, 300);
    Shot();

    // 1. Left Ctrl+E: the editor with its palette at 40, 40.
    ASSERT_TRUE(Hold("Control_L+e", [&] {
        return Shows([](const Picture& p) { return Orange(p.Px(72, 60)); });
    })) << "no palette";
    Shot();

    // 2. The palette's second cell becomes the brush: framed blue under the
    // mouse (the frame that asks for its click), yellow once chosen and the
    // mouse is away. The button stays down until two frames have seen it.
    const int rowY = 300, fromX = 420, toX = 620;
    MouseTo(40 + 33 + 16, 56);
    ASSERT_TRUE(WaitForPicture([](const Picture& p) { return Blue(p.Px(72, 60)); }))
        << "the palette's cell is not framed under the mouse";
    game_->Xdo({"mousedown", "1"});
    EXPECT_TRUE(FramesPass(2));
    game_->Xdo({"mouseup", "1"});
    MouseTo(fromX, rowY);
    ASSERT_TRUE(WaitForPicture([](const Picture& p) { return Yellow(p.Px(72, 60)); }))
        << "no brush chosen";
    Shot();

    // 3. A run of cells of one row, left button held, in the empty sky: each
    // step waits for a frame that saw the button or the mouse's new place
    // (steps of half a cell, so that every cell of the run is seen).
    MouseOverMapTo(fromX - 1, rowY);
    std::vector<uint32_t> seen = Readout();
    game_->Xdo({"mousedown", "1"});
    EXPECT_TRUE(ReadoutLeaves(seen)) << "the press was not seen";
    for (int x = fromX; x <= toX; x += 20)
        MouseOverMapTo(x, rowY);
    seen = Readout();
    game_->Xdo({"mouseup", "1"});
    EXPECT_TRUE(ReadoutLeaves(seen)) << "the release was not seen";
    Shot();

    // 4. Insert: an empty column under the mouse, left of the painted run,
    // which moves right by a cell.
    // The first column of the run's row that is ground most of the way down.
    const auto runStart = [&](const Picture& p) {
        for (int x = fromX - 60; x < 800; ++x) {
            int ground = 0;
            for (int y = rowY - 15; y <= rowY + 15; ++y)
                ground += Ground(p.Px(x, y));
            if (ground > 20)
                return x;
        }
        return 800;
    };
    MouseOverMapTo(200, 200);
    Picture before;
    ASSERT_TRUE(Grab(before));
    const int start = runStart(before);
    ASSERT_LT(start, toX) << "no painted run";
    EXPECT_TRUE(Hold("Insert", [&] {
        return Shows([&](const Picture& p) { return runStart(p) > start + 20; });
    })) << "no column inserted";
    Shot();

    // 5. Ctrl+A saves, Ctrl+L reloads, Ctrl+A saves again.
    const std::string mapFile = user_ + "/data/level/ridge/main_map.txt";
    const std::string starterFile = user_ + "/data/level/ridge/ridge_st.txt";
    const auto written = [&] {
        return vtxtest::FileExists(mapFile) && vtxtest::FileExists(starterFile);
    };
    EXPECT_TRUE(Hold("Control_L+a", written)) << "no save";
    const std::string map1 = WaitForFile(mapFile);
    const std::string starters1 = WaitForFile(starterFile);
    ASSERT_FALSE(map1.empty()) << Log();
    ASSERT_FALSE(starters1.empty()) << Log();
    Shot();
    // L also shows or hides the trigger list, in the frame of the reload.
    ASSERT_TRUE(Grab(before));
    const bool listShown = TriggerList(before);
    ASSERT_TRUE(Hold("Control_L+l", [&] {
        return Shows([&](const Picture& p) { return TriggerList(p) != listShown; });
    })) << "no reload";
    Shot(); // the frame after the reload
    // The reload has read the saved files; the next save writes them anew.
    ASSERT_EQ(rename(mapFile.c_str(), (mapFile + ".first").c_str()), 0);
    ASSERT_EQ(rename(starterFile.c_str(), (starterFile + ".first").c_str()), 0);
    EXPECT_TRUE(Hold("Control_L+a", written)) << "no second save";
    const std::string map2 = WaitForFile(mapFile);
    const std::string starters2 = WaitForFile(starterFile);
    Shot();

    // 6. F10 quits.
    Quit();
    r = Finish();
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string log = Log();
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;

    EXPECT_EQ(map2, map1);
    EXPECT_EQ(starters2, starters1);
    EXPECT_NE(starters1.find("t.WAVE_A = 1100, 0, 0\n"), std::string::npos) << starters1;

    // One empty column more than the shipped map, and the painted run.
    const Grid shipped =
        ReadGrid(vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/ridge/main_map.txt"));
    const Grid saved = ReadGrid(map1);
    ASSERT_FALSE(shipped.empty());
    ASSERT_EQ(saved.size(), shipped.size());
    ASSERT_EQ(saved[0].size(), shipped[0].size() + 1);
    const std::vector<int> ids = TileNumbers(
        vtxtest::ReadFile(vtxtest::SourceDir() + "/data/level/campaign/ground_ridge.txt"));
    ASSERT_GE(ids.size(), 2u);
    const int brush = ids[1];
    int inserted = -1;
    for (size_t c = 0; c < saved[0].size() && inserted < 0; ++c) {
        bool empty = true;
        for (const std::vector<int>& row : saved)
            empty = empty && row[c] == -1;
        bool matchesLeft = true; // the columns before it as shipped
        for (size_t k = 0; k < c && matchesLeft; ++k)
            for (size_t r = 0; r < saved.size() && matchesLeft; ++r)
                matchesLeft = saved[r][k] == shipped[r][k] || saved[r][k] == brush;
        if (empty && matchesLeft)
            inserted = static_cast<int>(c);
    }
    ASSERT_GE(inserted, 0) << map1;
    int painted = 0, paintedRow = -1;
    for (size_t r = 0; r < saved.size(); ++r)
        for (size_t c = 0; c < saved[r].size(); ++c) {
            if (static_cast<int>(c) == inserted)
                continue;
            const int was = shipped[r][c - (static_cast<int>(c) > inserted ? 1 : 0)];
            if (saved[r][c] == was)
                continue;
            EXPECT_EQ(saved[r][c], brush) << r << ", " << c;
            EXPECT_TRUE(paintedRow < 0 || paintedRow == static_cast<int>(r)) << r;
            paintedRow = static_cast<int>(r);
            ++painted;
        }
    EXPECT_GE(painted, 4) << map1; // 200 pixels of 40-pixel cells

    // The editor's settings, written back at the end: its 16 keys.
    const std::string settings = vtxtest::ReadFile(ini);
    int keys = 0;
    for (const char* key :
         {"tilepal_X", "tilepal_Y", "tilepal_W", "tilepal_H", "tile_pal", "info_X", "info_Y",
          "trigger_list_X", "trigger_list_Y", "triggers_in_list", "show_info", "show_all",
          "show_group", "show_starters", "triggers_enabled", "current_trigger"})
        keys += settings.find(std::string(key) + " ") != std::string::npos;
    EXPECT_EQ(keys, 16) << settings;
}

} // namespace
