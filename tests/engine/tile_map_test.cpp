// Tile map layers: the tile set and map data readers with every failure
// message (over tests/fixtures/tiles), SaveMap round trips in a throw-away
// user directory, and the run time: look-ups, the visible range and its stop
// rules, drawing by detail level, collision queries, segment tests, row and
// column editing with the level's starters, and the push-out of sprite objects.
#include "engine/tile_map.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/input.h"
#include "engine/level_factors.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "game/actors/emitter.h"
#include "game/actors/explosion.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_utils.h"
#include "tests/game/actors/definition_log.h"
#include "tests/support/test_env.h"
#include "tests/support/tile_fixtures.h"
#include "tests/support/tile_service_doubles.h"
#include "tests/support/trigger_fixtures.h"
#include "tools/console.h"
#include "tools/level_editor.h"

using namespace vtxtest;

namespace {

// Tile edge, in pixels, of the maps built in memory. The expectations of the run time tests hang
// on it: the tile of column c is expected at pixelX c * 40. The file tests don't use it, since
// their tile set has 16-pixel tiles.
constexpr int kTile = 40;

// Creates the global screen on the first call and reuses it later, while size and frame time are
// set again on each call. The 800 x 600 size is part of the expected numbers, such as the visible
// range of 800 / 40 + 2 columns and the vertical scroll limit.
void SetScreen(float frameTime = 0.1f) {
    if (!g_Screen)
        g_Screen = new CPZScreen();
    g_Screen->width = 800;
    g_Screen->height = 600;
    g_Screen->frameTime = frameTime;
}

// ---------------------------------------------------------------------------
// Files. Everything that reads or writes files runs in a child copy of this
// program whose user has a throw-away home (nss_wrapper); its data directory
// is the fixture folder.

bool InChild() {
    // The variable is unset in a normal run, where getenv gives null, so the pointer is tested
    // before its first character.
    const char* c = getenv("VTX_TILE_CHILD");
    return c && *c == '1';
}

// Path of the running program, so that it can be started again as the child. readlink writes no
// terminating zero, hence the string is built from the returned length. A failed call gives an
// empty string.
std::string SelfExe() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Callback for tfp_utils_init that answers 1 whatever it is asked, so its answer can't be what
// makes the set-up in SetUp fail.
int AcceptAny(const char*) {
    return 1;
}

// The file tests load tile pictures without a window: texture names come
// from a counter instead of a GL context, and nothing is drawn.
void APIENTRY CountTextureNames(GLsizei n, GLuint* names) {
    // Starts at 1 because OpenGL keeps texture name 0 for the default texture. Being static, the
    // counter goes on from test to test, so two pictures loaded in one process don't share a name
    // until it wraps.
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// Needs a user directory that is already set up, since a std::string can't be made from null.
// SetUp asserts that before a test body gets here.
std::string UserFile(const std::string& name) {
    return std::string(tfp_get_user_dir()) + "/" + name;
}

// Fixture for the tests that touch files. Process-wide set-up happens once, while the lookup
// tables, the triggers and the layer are made anew for each test and released in TearDown.
class TileFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // In the parent process the tests of this fixture end here as skipped. GoogleTest still
        // calls TearDown after a skip, which is why FreeTable has to cope with tables that were
        // not made.
        if (!InChild())
            GTEST_SKIP() << "runs inside TileMapFiles.InThrowAwayHome";
        // Set at the end of the block, after the assertions. If one of them fails, SetUp returns
        // with the flag still false, and the next test tries the set-up again instead of running
        // on a half-made environment.
        static bool ready = false;
        if (!ready) {
            ASSERT_EQ(tfp_utils_init("tile_map_test", "vort", "vort", "VTX_TILE_DATA", AcceptAny),
                      1);
            const char* home = getenv("VTX_TILE_HOME");
            ASSERT_TRUE(home && tfp_get_user_dir());
            // The tests write files into the user directory, so it must be proven to lie in the
            // throw-away home before the first of them runs. Otherwise they would write into the
            // home of whoever runs the tests.
            ASSERT_EQ(std::string(tfp_get_user_dir()), std::string(home) + "/.tfp/vort");
            // Must be replaced before the first tile set is loaded, as loading a picture asks for
            // a texture name and there is no GL context that could give one.
            glGenTextures = CountTextureNames;
            ready = true;
        }
        // The screen has to exist before a map is read: ReLoadMap works out the vertical scroll
        // limit from the screen height of 600.
        SetScreen();
        vtxtest::RecordTriggerRuns();
        vtxtest::MakeTriggerTable({"START", "BOOM"});
        // The explosion and emitter tables the tile set keys look names up in.
        NamedTable(g_ExplosionTypes, {"EXPL_BIG", "EXPL_SMALL"});
        // A name is resolved to its position in the table, so the order matters here and in the
        // tables above: TileSetKeys expects index 1 for the emitter, the trigger and two explosion
        // slots.
        NamedTable(g_EmitorTypes, {"FIRE", "SMOKE", "SPARK"});
        map.reset(new CPZTileMap());
    }

    // The layer goes first, while the tables its tile types refer to by index still exist. The
    // tables are global and would otherwise reach the next test.
    void TearDown() override {
        map.reset();
        FreeTable(g_ExplosionTypes);
        FreeTable(g_EmitorTypes);
        FreeTriggers();
    }

    template <class T>
    static void NamedTable(CPZArray<T>*& table, std::initializer_list<const char*> names) {
        // The old pointer is overwritten, not freed, so FreeTable must have run for an earlier
        // table. Entries keep the order of the list, which makes a name's place in the list its
        // index.
        table = new CPZArray<T>();
        for (const char* name : names) {
            T* entry = new T();
            // snprintf ends the text within the buffer even if the name is too long, so a long
            // name would be cut and no longer match its key.
            snprintf(entry->name, sizeof entry->name, "%s", name);
            table->Add(entry);
        }
    }

    // Empties the table before deleting it and resets the caller's pointer, so a second call, or
    // one for a table that was not made, does nothing: deleting null is allowed.
    template <class T> static void FreeTable(CPZArray<T>*& table) {
        if (table)
            table->DeleteAll();
        delete table;
        table = nullptr;
    }

    // The last error line, or "" when none was logged since Mark().
    void Mark() { SetLastError(""); }
    std::string LastError() { return g_LastError; }

    std::unique_ptr<CPZTileMap> map;
};

// Drives the file tests: starts this same program with a fake user environment and a filter for
// the TileFiles fixture, then judges the child by its status and its output. A failure in any file
// test shows up in the parent run as a failure of this one, with the child's output attached.
TEST(TileMapFiles, InThrowAwayHome) {
    // The filter given to the child already leaves this test out. The check also covers a child
    // started by hand without the filter, which would otherwise start a child of its own.
    if (InChild())
        GTEST_SKIP();
    std::string home = MakeTempDir("tile_home");
    std::string cwd = MakeTempDir("tile_cwd");
    std::vector<std::string> env = FakeUserEnv(home);
    env.push_back("VTX_TILE_CHILD=1");
    env.push_back("VTX_TILE_HOME=" + home);
    // SetUp hands the name of this variable to tfp_utils_init, and so the bare file names in the
    // tests, such as good.txt, are found in the fixture folder although the child works in an
    // empty temporary directory.
    env.push_back("VTX_TILE_DATA=" + SourceDir() + "/tests/fixtures/tiles");
    ProcessResult r = RunProcess({SelfExe(), "--gtest_filter=TileFiles.*"}, env, cwd, 120);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // Exit status 0 is not enough, because a run in which the tests were skipped also ends with 0.
    // If the child variable got lost, SetUp would skip them, so the output must name passed tests
    // and no skipped ones.
    EXPECT_NE(r.out.find("[  PASSED  ]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[  SKIPPED ]"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("FAILED"), std::string::npos) << r.out;
    RemoveTree(home);
    RemoveTree(cwd);
}

TEST_F(TileFiles, TileSetKeys) {
    // The factors are applied while the file is read, so they are set before Load and put back to
    // 1 right after it. They are globals, and later tests in this process expect unscaled hit
    // points and hit power.
    g_TileHpFactor = 2.0f;
    g_TileHitFactor = 0.5f;
    ASSERT_EQ(map->Load("good.txt"), 0) << g_LastError;
    g_TileHpFactor = g_TileHitFactor = 1.0f;
    EXPECT_STREQ(map->tileSetFile, "good.txt");
    ASSERT_TRUE(map->sheet);
    EXPECT_EQ(map->TileWidth(), 16);
    // A tile's id is its index in the array, which therefore spans ids 0 to 9999 even though the
    // file defines a few of them. Ids without a definition hold null.
    ASSERT_EQ(map->types->count, 10000);

    const CPZTileType* t0 = map->types->GetAt(0);
    ASSERT_TRUE(t0);
    EXPECT_EQ(t0->solid, 0);
    ASSERT_EQ(t0->crectCount, 1);
    // Rectangle edges include the last pixel: a whole 16-pixel tile runs from 0 to 15.
    EXPECT_EQ(t0->crects[0].right, 15);
    EXPECT_EQ(t0->crects[0].bottom, 15);
    EXPECT_EQ(t0->layer, 1);

    const CPZTileType* t = map->types->GetAt(1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->id, 1);
    ASSERT_TRUE(t->frames);
    ASSERT_EQ(t->frames->count, 2);
    EXPECT_EQ(t->frames->data[1], 2);
    EXPECT_EQ(t->animDelayMin, 100);
    EXPECT_EQ(t->animDelayMax, 200);
    EXPECT_DOUBLE_EQ(t->sideDelay[kTileUp], 0.1);
    // Right has to be below zero and left exactly zero, so the reader must keep a negative delay
    // apart from a delay of 0 and may not clamp one to the other.
    EXPECT_LT(t->sideDelay[kTileRight], 0.0);
    EXPECT_DOUBLE_EQ(t->sideDelay[kTileDown], 0.25);
    EXPECT_DOUBLE_EQ(t->sideDelay[kTileLeft], 0.0);
    ASSERT_EQ(t->crectCount, 2);
    EXPECT_EQ(t->crects[1].left, 8);
    EXPECT_EQ(t->crects[1].bottom, 15);
    EXPECT_EQ(t->frameSourceX, -1);
    EXPECT_EQ(t->frameSourceY, 0);
    // The second byte is the cut one: 300 - 256 = 44, which is 0x2C.
    EXPECT_EQ(t->colour, 0x402C80FFu); // 300 cut to its low byte
    EXPECT_EQ(t->hp, 100);
    EXPECT_EQ(t->hitPower, 15);
    EXPECT_EQ(t->quake, 4);
    EXPECT_EQ(t->flip, 6);
    EXPECT_EQ(t->trigger, 1);
    EXPECT_EQ(t->triggerX, 3);
    EXPECT_EQ(t->triggerY, -2);
    EXPECT_EQ(t->explosions[0], 1);
    EXPECT_EQ(t->explosions[1], -1);
    EXPECT_EQ(t->solid, 2); // the explosion keys set 0, the later solid key 2
    EXPECT_EQ(t->heroHit, 0);
    EXPECT_EQ(t->totalUp, 1);
    EXPECT_EQ(t->ignoreUp, 1);
    EXPECT_EQ(t->setGroup, 5);
    EXPECT_EQ(t->emitorType, 1);
    EXPECT_EQ(t->x, 1);
    EXPECT_EQ(t->y, 2);
    EXPECT_EQ(t->w, 3);
    EXPECT_EQ(t->h, 4);
    EXPECT_EQ(t->layer, 2);
    EXPECT_EQ(t->score, 100);
    EXPECT_EQ(t->changeTo, 2);

    const CPZTileType* t2 = map->types->GetAt(2);
    ASSERT_TRUE(t2);
    EXPECT_EQ(t2->animDelayMin, 40);
    EXPECT_EQ(t2->animDelayMax, 40);
    EXPECT_EQ(t2->explosions[2], 1);
    EXPECT_EQ(t2->solid, 0);
    // Half of 16 is 8, so the first quarter covers 0 to 7 in both directions and the last one 8 to
    // 15. The quarters marked 0 add no rectangle, which leaves two.
    ASSERT_EQ(t2->crectCount, 2); // cbox 1, 0, 0, 1: two opposite quarters
    EXPECT_EQ(t2->crects[0].right, 7);
    EXPECT_EQ(t2->crects[0].bottom, 7);
    EXPECT_EQ(t2->crects[1].left, 8);
    EXPECT_EQ(t2->crects[1].top, 8);
    EXPECT_EQ(t2->crects[1].right, 15);

    EXPECT_EQ(map->types->GetAt(3), nullptr); // gaps stay empty
    ASSERT_TRUE(map->types->GetAt(9999));
    EXPECT_EQ(map->types->GetAt(9999)->crectCount, 0); // crect 1 then crect -1
}

// Values at the ends of the int range are limited as they are read: the
// animation source, the base line, the rectangle edges and the factored hit
// points never wrap in the arithmetic that uses them.
TEST_F(TileFiles, ExtremeValuesAreLimited) {
    // Factors above 1 are the point here: a value already at the limit would pass it once
    // multiplied by 1.5. The hit points and hit power expected below show that the product is held
    // too, not just the number in the file.
    g_TileHpFactor = 1.5f;
    g_TileHitFactor = 1.5f;
    ASSERT_EQ(map->Load("extreme.txt"), 0) << g_LastError;
    g_TileHpFactor = g_TileHitFactor = 1.0f;
    const CPZTileType* t = map->types->GetAt(0);
    ASSERT_TRUE(t);
    // Both coordinates are held to the map's width limit, the larger of the two map limits (1064
    // against 128).
    EXPECT_EQ(t->frameSourceX, kMapMaxWidth);
    EXPECT_EQ(t->frameSourceY, kMapMaxWidth);
    ASSERT_EQ(t->crectCount, 1);
    EXPECT_EQ(t->crects[0].left, -kIniSpanLimit);
    EXPECT_EQ(t->crects[0].bottom, kIniSpanLimit);
    EXPECT_EQ(t->hp, kIniAmountLimit);
    EXPECT_EQ(t->hitPower, -kIniAmountLimit);
    EXPECT_EQ(t->score, kIniAmountLimit);
    EXPECT_EQ(t->triggerX, kIniSpanLimit);
    EXPECT_EQ(t->triggerY, -kIniSpanLimit);

    ASSERT_EQ(map->ReLoadMap("map_extreme.txt"), 0) << g_LastError;
    // The base line is given in rows and stored in pixels, so the row number is limited before the
    // multiplication: 1064 * 16 = 17024.
    EXPECT_EQ(map->base, kMapMaxWidth * 16);
    CPZTile* tile = map->GetTile(1, 1);
    ASSERT_TRUE(tile);
    EXPECT_NE(tile->Animate(), 6) << "no cell lies that far away";
    CPZSpriteObject probe;
    probe.collCount = 1;
    probe.collRects[0] = {0, 0, 3, 3};
    probe.x = probe.y = 5.0f;
    EXPECT_EQ(probe.HitTileRect(tile, 0), 0);
}

// Each number key of a tile type and of the map data held to its row's
// range with one line naming it; flip maps its held number to mirror flags.
TEST_F(TileFiles, KeysHeldToTheirRanges) {
    deftest::GameLog log;
    g_TileHpFactor = g_TileHitFactor = 1.0f;
    const int span = kIniSpanLimit, amount = kIniAmountLimit;
    // Looks the type up anew at each use. The map is replaced between values, and a pointer kept
    // from an earlier load would point into a deleted map.
    auto type = [&] { return map->types->GetAt(0); };
    // Side delays are stored as seconds in a double while the file gives milliseconds. Rounding,
    // not truncating, brings back the whole number even if the product lands just below it.
    auto ms = [](double seconds) { return std::llround(seconds * 1000.0); };
    // A row holds the line to write, with {} where the tested number goes, the key named in the
    // log line, the two limits, and a getter for the value that ended up in the type.
    const std::vector<deftest::HeldKey> tileRows = {
        {"frames = 1, {}", "frames", -span, span, [&] { return type()->frames->data[1]; }},
        {"anim_delay = {}", "anim_delay", -span, span, [&] { return type()->animDelayMin; }},
        {"side_explosion = 0, 0, {}, 0", "side_explosion", -span, span,
         [&] { return ms(type()->sideDelay[kTileDown]); }},
        {"hp = {}", "hp", -amount, amount, [&] { return type()->hp; }},
        {"hit_power = {}", "hit_power", -amount, amount, [&] { return type()->hitPower; }},
        {"emitor_pos = {}, 0, 0, 0", "emitor_pos", -span, span, [&] { return type()->x; }},
        {"emitor_pos = 0, 0, 0, 0, {}", "emitor_pos", -span, span, [&] { return type()->layer; }},
    };
    // Smallest tile set that loads. The tested line is put after it and so belongs to tile 0, the
    // one the type getter reads.
    const std::string head = "bitmap = tiles.bmp\ntile_set = 4, 16, 16\n[Tile = 0]\n";
    auto loadTiles = [&](const std::string& path) { return map->Load(path.c_str()); };
    // A new layer for the next value, so that nothing read for the previous one can pass for the
    // result.
    auto fresh = [&] { map.reset(new CPZTileMap()); };
    deftest::ExpectKeysHeldToTheirRanges(log, "CPZTileMap::Load", head, tileRows, loadTiles, fresh);

    // The tested key needs a complete map around it, here a single cell of tile 0, which good.txt
    // defines.
    const std::vector<deftest::HeldKey> mapRows = {
        {"offset = {}, 0\n[MAP = begin]\n  0\n[MAP = end]", "offset", -span, span,
         [&] { return map->offsetX; }},
        {"offset = 0, {}\n[MAP = begin]\n  0\n[MAP = end]", "offset", -span, span,
         [&] { return map->offsetY; }},
    };
    auto loadMap = [&](const std::string& path) { return map->ReLoadMap(path.c_str()); };
    // A new layer has no tile set, and ReLoadMap refuses to read a map without one, so good.txt is
    // loaded first. The lambda returns nothing, as ASSERT_EQ requires of the function it stands
    // in.
    auto withTileSet = [&] {
        fresh();
        ASSERT_EQ(map->Load("good.txt"), 0);
    };
    deftest::ExpectKeysHeldToTheirRanges(log, "CPZTileMap::ReLoadMap", "map_size = 1, 1\n", mapRows,
                                         loadMap, withTileSet);

    // flip: 1, 2 and 3 are the mirror flags 2, 4 and 6; any other number none.
    const struct {
        // Wider than int for the sake of the last two rows. 1 << 40 has zero in its low 32 bits: a
        // reader that cut it to int would see a plain 0 and log nothing, so the expected line
        // shows that the range is checked on the full number. The value span itself is in range
        // and gives no line, span + 1 gives one.
        long long value;
        int flags, lines;
    } flips[] = {{3, 6, 0}, {4, 0, 0}, {span, 0, 0}, {span + 1LL, 0, 1}, {1LL << 40, 0, 1}};
    const std::string dir = MakeTempDir("flip");
    for (const auto& c : flips) {
        SCOPED_TRACE(c.value);
        const std::string path = dir + "/flip.txt";
        WriteFile(path, head + "flip = " + std::to_string(c.value) + "\n");
        fresh();
        // The log keeps growing over the whole test, so the part added by this load is cut out by
        // the length it had before. Without that, a line from an earlier value could satisfy the
        // check.
        const std::string before = log.Text();
        ASSERT_EQ(map->Load(path.c_str()), 0);
        EXPECT_EQ(type()->flip, c.flags);
        const std::string added = log.Text().substr(before.size());
        EXPECT_EQ(added.find("Key flip = " + std::to_string(c.value) + " is out of range (-" +
                             std::to_string(span) + " - " + std::to_string(span) + ")") !=
                      std::string::npos,
                  c.lines == 1)
            << added;
    }
    RemoveTree(dir);
}

// Goes through a table of faulty tile sets and compares the result and the complete message. The
// first row differs from the rest: a second bitmap key is reported, yet the load succeeds with 0.
TEST_F(TileFiles, EveryTileSetFailure) {
    struct Case {
        const char* file;
        int result;
        const char* error;
    };
    const Case cases[] = {
        {"bad_bitmap_twice.txt", 0, "Bitmap key is already defined at line 2"},
        {"bad_no_bitmap.txt", PZ_FAIL, "Undefined 'bitmap' key at line 1"},
        {"bad_picture.txt", PZ_FAIL,
         "Unable to load tile bitmap 'missing.bmp' (4, 16x16) at line 2"},
        {"bad_tile_set_count.txt", PZ_FAIL,
         "Wrong param count in key 'tile_set' (2 <> 3) at line 2"},
        {"bad_tile_high.txt", PZ_FAIL, "[Tile = 10000] is out of range (0 < n < 10000) at line 4"},
        {"bad_tile_low.txt", PZ_FAIL, "[Tile = -1] is out of range (0 < n < 10000) at line 3"},
        {"bad_tile_twice.txt", PZ_FAIL, "[Tile = 3] already defined at line 5"},
        {"bad_nine_crects.txt", PZ_FAIL, "Too many coli rects. Maximum count is 8 at line 12"},
        {"bad_crect_count.txt", PZ_FAIL,
         "Wrong crect param count (2). Use left, top, riht, bottom or 1 or -1 at line 4"},
        {"bad_crect_early.txt", PZ_FAIL,
         "Whole-frame crect needs the tile bitmap (keys bitmap and tile_set) at line 3"},
        {"bad_trigger.txt", PZ_FAIL, "Unable to set trigger = NOPE for [tile = 6] at line 4"},
        {"bad_explosion_twice.txt", PZ_FAIL,
         "Key 'explosion.1' already defined for [tile = 2] at line 6"},
        {"bad_explosion_slot.txt", PZ_FAIL,
         "Unable to set explosion.3 = EXPL_SMALL. Explosion number must be in range <0 - 2> at "
         "line 4"},
        {"bad_explosion_name.txt", PZ_FAIL, "Unable to set explosion = EXPL_NOPE. at line 4"},
        {"bad_emitor.txt", PZ_FAIL, "Unable to set emitor = NOPE in [Tile = 4] at line 4"},
        {"bad_frames_twice.txt", PZ_FAIL, "frames key already defined at line 5"},
        {"bad_side_count.txt", PZ_FAIL,
         "Wrong param count in key 'side_explosion' (3 <> 4) at line 4"},
        {"bad_no_sheet.txt", PZ_FAIL,
         "Tile bitmap not specified (keys bitmap and tile_set) at line 3"},
        {"bad_no_tiles.txt", PZ_FAIL, "No [Tile] specified at line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new layer per file, so that a tile set left from one case can't change the outcome of
        // the next.
        CPZTileMap layer;
        // Clears the last error first. Otherwise a load that logged nothing could be judged by the
        // message of the case before.
        Mark();
        EXPECT_EQ(layer.Load(c.file), c.result);
        EXPECT_EQ(LastError(),
                  std::string("CPZTileMap::Load: ") + c.error + " in file '" + c.file + "'");
    }
    // Kept out of the table because its message has another form: with no file opened there is no
    // line to name.
    CPZTileMap layer;
    EXPECT_EQ(layer.Load("no_such_tiles.txt"), PZ_FAIL);
    EXPECT_EQ(LastError(), "CPZTileMap::Load: Unable to open file 'no_such_tiles.txt'");
}

// The tile picture is opened at the tile_set line: a name that leaves the
// data is refused at its own bitmap line, even where it leads to a picture.
TEST_F(TileFiles, APictureNameThatLeavesTheDataIsRefusedAtItsLine) {
    // Both names lead to a real picture. The data directory is the tiles folder itself, so the
    // second one climbs out of it and comes straight back in, written with backslashes to show
    // that they count as separators too.
    const std::string picture = SourceDir() + "/tests/fixtures/tiles/tiles.bmp";
    for (const std::string& name : {picture, std::string("..\\tiles\\tiles.bmp")}) {
        SCOPED_TRACE(name);
        // Written to the user directory but loaded by its bare name, which works because reading
        // looks there as well as in the data directory.
        ASSERT_TRUE(WriteFile(UserFile("named_tiles.txt"),
                              "bitmap = " + name + "\ntile_set = 4, 16, 16\n[Tile = 0]\n"));
        CPZTileMap layer;
        Mark();
        EXPECT_EQ(layer.Load("named_tiles.txt"), PZ_FAIL);
        // Compares the message up to the colon, since the reason that follows depends on how the
        // name leaves the data.
        EXPECT_NE(
            LastError().find("CPZTileMap::Load: File name '" + name + "' of key bitmap refused: "),
            std::string::npos)
            << LastError();
        EXPECT_NE(LastError().find(" at line 1 in file "), std::string::npos) << LastError();
    }
}

TEST_F(TileFiles, EveryMapFailure) {
    struct Case {
        const char* file;
        const char* error;
    };
    // The size rows lie just past the limits, 1065 against 1064 and 129 against 128. The entry
    // number in the undefined tile message counts from 0: entry #2 is the third cell, which is why
    // cells 0 and 1 of the row are expected to be filled further down.
    const Case cases[] = {
        {"map_too_wide.txt", "CPZTileMap::ReLoadMap: Map size out of range [1065, 10] > [1064, "
                             "128] at line 1 in file 'map_too_wide.txt'"},
        {"map_too_high.txt", "CPZTileMap::ReLoadMap: Map size out of range [10, 129] > [1064, 128] "
                             "at line 1 in file 'map_too_high.txt'"},
        {"map_negative.txt", "CPZTileMap::ReLoadMap: Map size out of range [4, -1] > [1064, 128] "
                             "at line 1 in file 'map_negative.txt'"},
        {"map_size_count.txt", "CPZTileMap::ReLoadMap: Wrong param count in key 'map_size' (1 <> "
                               "2) at line 1 in file 'map_size_count.txt'"},
        {"map_undefined.txt", "CPZTileMap::ReLoadMap: Undefined tile type (value 7, entry #2) at "
                              "line 6 in file 'map_undefined.txt'"},
        {"no_such_map.txt", "CPZTileMap::ReLoadMap: Unable to open file 'no_such_map.txt'"},
    };
    // Loaded once for the whole table: a failed ReLoadMap leaves the tile set in place, so the
    // next case can use it.
    ASSERT_EQ(map->Load("good.txt"), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Mark();
        EXPECT_EQ(map->ReLoadMap(c.file), PZ_FAIL);
        EXPECT_EQ(LastError(), c.error);
    }
    // The tiles read before an undefined one stay.
    EXPECT_EQ(map->ReLoadMap("map_undefined.txt"), PZ_FAIL);
    EXPECT_TRUE(map->GetTile(0, 0) && map->GetTile(1, 0));
    EXPECT_FALSE(map->GetTile(2, 0));

    CPZTileMap fresh;
    Mark();
    // A layer that has read no map has no name to fall back on, so null is an error here.
    EXPECT_EQ(fresh.ReLoadMap(nullptr), PZ_FAIL);
    EXPECT_EQ(LastError(), "CPZTileMap::ReLoadMap: Map file not specified");
    Mark();
    EXPECT_EQ(fresh.ReLoadMap("map_2x2.txt"),
              PZ_FAIL); // no tile set: nothing reads a missing sheet
    EXPECT_EQ(LastError(), "CPZTileMap::ReLoadMap: Tile set not loaded for map 'map_2x2.txt'");
}

// What the grid holds: one line per row, the ids or '.' for empty cells.
std::string Grid(const CPZTileMap& m) {
    std::string s;
    for (int r = 0; r < m.height; ++r) {
        for (int c = 0; c < m.width; ++c) {
            const CPZTile* t = m.GetTile(c, r);
            s += t ? std::to_string(t->type->id) : ".";
            s += ' ';
        }
        s += '\n';
    }
    return s;
}

// Runs file, memory, file, memory, file. Comparing the first save with the fixture catches a loss
// in reading or writing. Reading the saved file back and saving again shows that the written form
// is itself read in full.
TEST_F(TileFiles, SaveLoadSaveIsByteIdentical) {
    for (const char* file : {"map_2x2.txt", "map_25.txt", "map_base3.txt"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(map->Load("good.txt"), 0);
        ASSERT_EQ(map->ReLoadMap(file), 0) << g_LastError;
        std::string grid = Grid(*map);
        // The test doesn't create the folder "saved", so SaveMap has to make the folders on the
        // way to the file.
        std::string first = std::string("saved/first_") + file;
        std::string second = std::string("saved/second_") + file;
        ASSERT_EQ(map->SaveMap(first.c_str()), 0) << g_LastError;
        std::string written = ReadFile(UserFile(first));
        // The fixtures are in the written form, so the first save repeats them.
        EXPECT_EQ(written, ReadFile(SourceDir() + "/tests/fixtures/tiles/" + file));
        ASSERT_EQ(map->ReLoadMap(first.c_str()), 0);
        EXPECT_STREQ(map->mapFile, first.c_str());
        EXPECT_EQ(Grid(*map), grid);
        ASSERT_EQ(map->SaveMap(second.c_str()), 0);
        EXPECT_EQ(ReadFile(UserFile(second)), written);
    }
}

TEST_F(TileFiles, MapContents) {
    ASSERT_EQ(map->Load("good.txt"), 0);
    ASSERT_EQ(map->ReLoadMap("map_2x2.txt"), 0);
    EXPECT_EQ(Grid(*map), "1 . \n. . \n");
    CPZTile* t = map->GetTile(0, 0);
    EXPECT_EQ(t->column, 0);
    EXPECT_EQ(t->pixelX, 0);
    EXPECT_EQ(map->maxScrollY, 0); // 16 x 2 + 0 - 600 - 1 is below 0

    ASSERT_EQ(map->ReLoadMap("map_25.txt"), 0);
    EXPECT_EQ(map->width, 25);
    EXPECT_EQ(map->GetTile(24, 1)->type->id, 9999);
    EXPECT_EQ(map->GetTile(24, 1)->pixelX, 24 * 16);
    EXPECT_EQ(map->GetTile(24, 1)->pixelY, 16);
    EXPECT_EQ(map->offsetY, 40);
    EXPECT_EQ(map->base, 16); // one row

    CPZTileMap based;
    ASSERT_EQ(based.Load("good.txt"), 0);
    // Set before the map is read. A map read into a layer without a limit computes one, as the
    // first case above does, while a value that is already there must survive.
    based.maxScrollY = 77; // a limit set by the level stays
    ASSERT_EQ(based.ReLoadMap("map_base3.txt"), 0);
    EXPECT_EQ(based.base, 48);
    EXPECT_EQ(based.offsetX, 12);
    EXPECT_EQ(based.offsetY, -8);
    EXPECT_EQ(based.maxScrollY, 77);

    // Nothing outside width x height is placed.
    ASSERT_EQ(map->ReLoadMap("map_height0.txt"), 0);
    EXPECT_EQ(map->height, 0);
    for (int c = 0; c < kMapMaxWidth; ++c)
        for (int r = 0; r < kMapMaxHeight; ++r) {
            // The array is stored column by column with a fixed stride of kMapMaxHeight, whatever
            // the map's own height: column 24, row 1 is element 24 * 128 + 1 = 3073. Reading the
            // array instead of calling GetTile shows the cells beyond the map's size too.
            ASSERT_EQ(map->grid[c * kMapMaxHeight + r], nullptr) << c << ", " << r;
        }
    ASSERT_EQ(map->ReLoadMap("map_overflow.txt"), 0);
    EXPECT_EQ(Grid(*map), "0 1 2 \n1 1 1 \n");
    for (int c = 0; c < kMapMaxWidth; ++c)
        for (int r = 0; r < kMapMaxHeight; ++r)
            if (c >= 3 || r >= 2) {
                ASSERT_EQ(map->grid[c * kMapMaxHeight + r], nullptr) << c << ", " << r;
            }
}

// Builds the text of a map of the greatest size in exactly the form SaveMap writes, so that the
// saved copy can be compared byte by byte.
TEST_F(TileFiles, LargestMapReadsAndWrites) {
    std::string text = "map_size = 1064, 128\noffset = 0, 0\nbase = 0\n\n[MAP = begin]\n";
    // The data comes in blocks of 20 columns, with an empty line between two blocks. 1064 columns
    // need 54 of them: 53 full ones end at column 1059, and the last holds columns 1060 to 1063.
    for (int k = 0; k < 54; ++k) {
        if (k)
            text += "\n";
        for (int r = 0; r < 128; ++r) {
            for (int j = 0; j < 20; ++j) {
                int c = k * 20 + j;
                text += j ? "," : "";
                // The last block is filled up to 20 entries with -1, the value of an empty cell.
                // The real cells alternate between ids 0 and 2 by (c + r) % 3, so a shift by one
                // column or row would show. In the last cell 1063 + 127 = 1190 leaves 2, hence id
                // 0.
                text += c < 1064 ? ((c + r) % 3 ? "  0" : "  2") : " -1";
            }
            text += "\n";
        }
    }
    // No line break follows the end mark. SaveMap writes none either, and the comparison below
    // would fail over it.
    text += "[MAP = end]";
    ASSERT_TRUE(WriteFile(UserFile("big_map.txt"), text));
    ASSERT_EQ(map->Load("good.txt"), 0);
    ASSERT_EQ(map->ReLoadMap("big_map.txt"), 0) << g_LastError;
    EXPECT_EQ(map->GetTile(1063, 127)->type->id, (1063 + 127) % 3 ? 0 : 2);
    EXPECT_EQ(map->GetTile(1063, 127)->pixelX, 1063 * 16);
    ASSERT_EQ(map->SaveMap("big_again.txt"), 0);
    EXPECT_EQ(ReadFile(UserFile("big_again.txt")), text);
}

TEST_F(TileFiles, SaveStaysInTheUserDirectory) {
    ASSERT_EQ(map->Load("good.txt"), 0);
    ASSERT_EQ(map->ReLoadMap("map_2x2.txt"), 0);
    std::string outside = MakeTempDir("tile_outside");
    // An absolute path, a plain climb, a climb hidden behind a folder (one step down, two up), a
    // climb with backslashes, and no name. Each must be refused with the same message as a file
    // that can't be opened.
    const std::string refused[] = {outside + "/abs.txt", "../up.txt", "a/../../up.txt",
                                   "..\\up.txt", ""};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        Mark();
        EXPECT_EQ(map->SaveMap(name.c_str()), PZ_FAIL);
        EXPECT_EQ(LastError(), "CPZTileMap::SaveMap: Unable to open file '" + name + "'");
    }
    // The return value alone would not show a file that was created before the refusal, so the
    // places outside the user directory are looked at as well.
    EXPECT_FALSE(FileExists(outside + "/abs.txt"));
    EXPECT_FALSE(FileExists(std::string(tfp_get_user_dir()) + "/../up.txt"));
    RemoveTree(outside);

    // A name that only looks like it climbs is a plain name.
    EXPECT_EQ(map->SaveMap("maps/..hidden.txt"), 0);
    EXPECT_TRUE(FileExists(UserFile("maps/..hidden.txt")));

    // Null saves to the layer's own map file (read from the data directory,
    // written into the user directory) and says so on the console.
    g_Console = new CConsole();
    g_Console->maxLines = 10;
    // The name used is still map_2x2.txt, although the layer was just saved as maps/..hidden.txt:
    // saving under another name doesn't change the layer's own map file.
    EXPECT_EQ(map->SaveMap(nullptr), 0);
    ASSERT_TRUE(g_Console->lines && g_Console->lines->tail);
    EXPECT_STREQ(g_Console->lines->tail->text, "~ Map data saved to \"map_2x2.txt\".");
    delete g_Console;
    g_Console = nullptr;
    EXPECT_TRUE(FileExists(UserFile("map_2x2.txt")));
}

TEST_F(TileFiles, TileSetReloadKeepsAndRereadsTheMap) {
    ASSERT_EQ(map->Load("good.txt"), 0);
    ASSERT_EQ(map->ReLoadMap("map_25.txt"), 0);
    std::string grid = Grid(*map);
    map->scrollX = 120.0f;
    // Null means the tile set file already named in the layer. The load replaces the types the
    // placed tiles point to, so the map has to be read again from mapFile, and the scroll position
    // has to outlive both steps.
    ASSERT_EQ(map->Load(nullptr), 0); // the editor's reload of the tile set
    EXPECT_STREQ(map->mapFile, "map_25.txt");
    EXPECT_EQ(Grid(*map), grid);
    EXPECT_FLOAT_EQ(map->scrollX, 120.0f);
    ASSERT_EQ(map->SaveMap("reloaded.txt"), 0);
    EXPECT_EQ(ReadFile(UserFile("reloaded.txt")),
              ReadFile(SourceDir() + "/tests/fixtures/tiles/map_25.txt"));

    // A failed tile set load leaves no map name behind that a save could empty.
    strcpy(map->tileSetFile, "bad_no_tiles.txt");
    EXPECT_EQ(map->Load(nullptr), PZ_FAIL);
    EXPECT_STREQ(map->mapFile, "");
    EXPECT_EQ(map->SaveMap(nullptr), PZ_FAIL);

    map->Free();
    // Free drops the contents and the size but keeps the tile set name, so the layer can still be
    // reloaded by it.
    EXPECT_STREQ(map->tileSetFile, "bad_no_tiles.txt");
    EXPECT_EQ(map->width, 0);
}

TEST_F(TileFiles, SampleLevelLayersLoad) {
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    // The sample files are named from the source root, so the working directory moves there for
    // the four loads. They are checked with EXPECT, which doesn't leave the test, so the way back
    // below is reached even if a load fails.
    ASSERT_EQ(chdir(SourceDir().c_str()), 0);
    CPZTileMap back;
    EXPECT_EQ(back.Load("data/level/sample/back_tiles.txt"), 0) << g_LastError;
    EXPECT_EQ(back.ReLoadMap("data/level/sample/back_map.txt"), 0) << g_LastError;
    EXPECT_EQ(map->Load("data/level/sample/main_tiles.txt"), 0) << g_LastError;
    EXPECT_EQ(map->ReLoadMap("data/level/sample/main_map.txt"), 0) << g_LastError;
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(map->width, 60);
    EXPECT_EQ(map->height, 15);
    ASSERT_TRUE(map->GetTile(24, 12));
    const CPZTileType* crate = map->GetTile(24, 12)->type;
    EXPECT_EQ(crate->solid, 2);
    EXPECT_EQ(crate->changeTo, 3);
    EXPECT_EQ(map->GetTile(40, 12)->type->solid, 3);
    EXPECT_EQ(map->GetTile(0, 13)->type->id, 1);
}

// ---------------------------------------------------------------------------
// Run time, on maps built in memory (40 x 40 tiles, no picture).

class Layer {
public:
    // Builds a layer that can be updated and collided with but has no picture: the sheet supplies
    // the tile size and nothing else that these tests read. Having collision class equal to type
    // id lets a test choose a class by the id it places.
    Layer() {
        SetScreen();
        vtxtest::RecordTriggerRuns();
        map.reset(new CPZTileMap());
        map->sheet = new CPZSprite();
        map->sheet->frameW = kTile;
        map->sheet->frameH = kTile;
        map->sheet->frameCount = 8;
        map->types = new CPZArray<CPZTileType>();
        for (int id = 0; id < 5; ++id) {
            CPZTileType* t = new CPZTileType();
            t->id = id;
            t->solid = id; // type n has collision class n
            t->changeTo = -1;
            t->hp = 100;
            // Edges include the last pixel, so the box of a whole tile ends at 39.
            t->crects[0] = {0, 0, kTile - 1, kTile - 1};
            t->crectCount = 1;
            map->types->SetAt(id, t);
        }
        // 30 x 15 tiles of 40 pixels make 1200 x 600 pixels: wider than the screen and exactly as
        // high. Tests that need other limits change the size before they place tiles.
        map->width = 30;
        map->height = 15;
    }

    CPZTile* Place(int id, int c, int r) { return vtxtest::PlaceTile(*map, id, c, r, kTile); }

    // Update walks the range that UpdateVisibleRange has just set from the scroll position, so the
    // order can't be swapped. It also gives the tiles their screen positions, and therefore the
    // collision tests call this after placing tiles and before asking.
    void Frame() {
        map->UpdateVisibleRange();
        map->Update();
    }

    std::unique_ptr<CPZTileMap> map;
};

TEST(TileMapRunTime, TileAtTruncatesTowardZero) {
    Layer l;
    CPZTile* a = l.Place(0, 0, 0);
    CPZTile* b = l.Place(0, 1, 0);
    CPZTile* edge = l.Place(0, 29, 14);
    struct Case {
        float scroll, x, y;
        CPZTile* expect;
    };
    // Scroll is added before the division. -0.5 / 40 truncates to column 0 and still finds the
    // first tile, whereas -41 / 40 gives -1 and finds none. With scroll 50, x = 0 is map pixel 50
    // in column 1, and x = -11 is pixel 39 in column 0. 1199 / 40 is 29, the last column; 1200 /
    // 40 is 30 and outside.
    const Case cases[] = {
        {0, -0.5f, 5, a},     {0, -41, 5, nullptr},    {0, 39.9f, 0, a},     {0, 40, 0, b},
        {0, 5, -0.5f, a},     {0, 5, -40.5f, nullptr}, {50, 0, 0, b},        {50, -11, 0, a},
        {0, 1199, 599, edge}, {0, 1200, 599, nullptr}, {0, 5, 600, nullptr},
    };
    for (const Case& c : cases) {
        l.map->scrollX = c.scroll;
        EXPECT_EQ(l.map->TileAt(c.x, c.y), c.expect) << c.scroll << ": " << c.x << ", " << c.y;
    }
    l.map->scrollX = 0;
    // State 0 marks a dead tile. It still sits in the grid until an update removes it, but
    // look-ups by position must already pass over it.
    b->state = 0;
    EXPECT_EQ(l.map->TileAt(45, 5), nullptr);
}

TEST(TileMapRunTime, VisibleRangeAndUpdateStopRules) {
    Layer l;
    l.map->width = 40;
    l.map->height = 20;
    CPZTile* inside = l.Place(0, 3, 2);
    CPZTile* lastOnScreen = l.Place(0, 22, 2); // pixel x 880 - 85 < 800
    CPZTile* pastRight = l.Place(0, 23, 2);   // 920 - 85 >= 800: the rest of the row is passed over
    CPZTile* outOfRange = l.Place(0, 24, 2);  // beyond the visible range
    CPZTile* belowScreen = l.Place(0, 5, 16); // pixel y 640 >= 600 ends the pass
    CPZTile* afterBelow = l.Place(0, 6, 17);
    CPZTile* dead = l.Place(0, 4, 2);
    dead->state = 0;
    // -1 is a mark that no position computed here equals, so a tile that still holds it after the
    // frame was not reached by Update.
    for (CPZTile* t : {inside, lastOnScreen, pastRight, outOfRange, belowScreen, afterBelow})
        t->x = t->y = -1.0f;
    l.map->scrollX = 85.0f;
    l.map->scrollY = 0.0f;
    l.Frame();
    EXPECT_EQ(l.map->firstColumn, 2);
    // 85 / 40 gives first column 2, and the end is one past the last column: 2 + 20 + 2 = 24.
    // Column 23 is thus in range, and it's Update's own test of the pixel position that leaves it
    // out.
    EXPECT_EQ(l.map->endColumn, 2 + 800 / 40 + 2);
    EXPECT_EQ(l.map->firstRow, 0);
    // The row range reaches down to the map's height, so row 16 lies within it. What stops the
    // pass there is its pixel y of 640, past the screen height of 600.
    EXPECT_EQ(l.map->endRow, 20);
    EXPECT_FLOAT_EQ(inside->x, 120.0f - 85.0f);
    EXPECT_FLOAT_EQ(inside->y, 80.0f);
    EXPECT_FLOAT_EQ(lastOnScreen->x, 795.0f);
    EXPECT_FLOAT_EQ(pastRight->x, -1.0f);
    EXPECT_FLOAT_EQ(outOfRange->x, -1.0f);
    EXPECT_FLOAT_EQ(belowScreen->x, -1.0f);
    EXPECT_FLOAT_EQ(afterBelow->x, -1.0f);
    // Asks the grid by position, because the pointer held in dead may not be followed once the
    // update has deleted the tile.
    EXPECT_EQ(l.map->GetTile(4, 2), nullptr); // the dead tile is deleted

    // Scrolled far past the map, the end of the range must stay at the map's width, or the loops
    // over it would leave the grid.
    l.map->scrollX = 1000000.0f;
    l.Frame();
    EXPECT_EQ(l.map->endColumn, 40);
}

TEST(TileMapRunTime, DrawSkipsByDetailLevelAndTileDrawing) {
    struct Case {
        int layerDetail, gameDetail, drawTiles, frame;
        bool runs;
    };
    // Draw needs no picture to be observed here. The tile's destroy timer of 0.05 is shorter than
    // the frame time of 0.1, so a single animation step sets its state to 0. A state that stays
    // unchanged shows that Draw passed the tile over.
    const Case cases[] = {
        {3, 2, 1, 0, false}, // layer above the game's detail level: not drawn, nothing animates
        {2, 2, 1, 0, true},
        {0, 4, 0, 0, false},  // tile drawing off (F5)
        {0, 4, 1, -1, false}, // a negative frame is neither updated nor drawn
    };
    for (const Case& c : cases) {
        Layer l;
        l.map->detailLevel = c.layerDetail;
        g_DetailLevel = c.gameDetail;
        g_DrawTiles = c.drawTiles;
        CPZTile* t = l.Place(1, 2, 2);
        t->frame = c.frame;
        t->destroyTimer = 0.05f; // one update destroys it
        l.Frame();
        l.map->Draw();
        EXPECT_EQ(t->state == 0, c.runs)
            << c.layerDetail << " " << c.gameDetail << " " << c.drawTiles;
        // Holds in the skipped cases too: Update positions the tile at 2 * 40 whatever the detail
        // level or drawing switch says, so collision works on layers that aren't drawn.
        EXPECT_FLOAT_EQ(t->x, 80.0f);
    }
    // Both are globals that the cases have changed, and the tests that follow must not depend on
    // the last row of the table.
    g_DetailLevel = 4;
    g_DrawTiles = 0;
}

// A 10 x 10 object box at the top-left corner of the probe position.
struct Probe {
    Probe(float px, float py, int w = 10, int h = 10) {
        sheet.frameW = w;
        sheet.frameH = h;
        // The far edges are w and h, not w - 1. A 20-high object at y 180 therefore ends at 200
        // and merely touches a tile that starts there, which the push-out test counts as no
        // collision.
        sheet.collRects[0] = {0, 0, w, h};
        sheet.collCount = 1;
        object.reset(new CPZSpriteObject(&sheet));
        object->collRects[0] = {0, 0, w, h};
        object->collCount = 1;
        object->x = px;
        object->y = py;
    }
    // Declared before the object that is built on it. Members are destroyed in reverse order, so
    // the object goes while its sheet still exists.
    CPZSprite sheet;
    std::unique_ptr<CPZSpriteObject> object;
};

TEST(TileMapRunTime, CollideModeFilter) {
    // Row per mode, column per solid class: 1 = the tile is hit.
    const char* hits[5] = {"10011", "01101", "11111", "10111", "10111"};
    // Runs the 50 combinations of mode, class and filter, each on a new layer, since a hit takes
    // hit points from the tile and could alter the next answer.
    for (int mode = 0; mode < 5; ++mode)
        for (int solid = 0; solid < 5; ++solid)
            for (int filter = 0; filter < 2; ++filter) {
                Layer l;
                // Together with heroFilter this switches the tile off: with the filter on, no mode
                // and no class may report a hit, and without it the flag must make no difference.
                l.map->types->GetAt(solid)->heroHit = 0;
                l.Place(solid, 2, 2);
                l.Frame();
                // The box from 85 to 95 lies wholly inside the tile, which covers 80 to 119, so
                // the mode and the filter alone decide the outcome.
                Probe p(85, 85);
                CPZTileCollision q;
                q.mode = mode;
                q.heroFilter = static_cast<uint8_t>(filter);
                q.hitPower = 1;
                int expect = (hits[mode][solid] == '1' && !filter) ? 1 : 0;
                EXPECT_EQ(l.map->Collide(p.object.get(), &q), expect)
                    << "mode " << mode << " solid " << solid;
                EXPECT_EQ(q.hitTile != nullptr, expect == 1);
            }
}

TEST(TileMapRunTime, CollideCountsAndDamage) {
    struct Case {
        const char* name;
        const char* row; // types of columns 0.. in row 1, '.' empty
        float x;
        int width; // of the object box
        int mode, firstOnly, hitPower;
        int count;
        int allDestroyed;
        int maxHp;
        int lastHitColumn;
    };
    // The box is sampled in steps of one tile, with the last sample clamped to its far edge. From
    // x 5 with width 100 the samples are 5, 45, 85 and 105, in columns 0, 1, 2 and 2. Mode 1
    // counts three tiles; mode 2 counts all four samples at the box's top (y 45) and bottom (y
    // 55), which makes 8. From x 0 the second sample is 40, the edge of the tile just hit, and the
    // row ends with one.
    const Case cases[] = {
        {"first only", "222", 5, 100, 2, 1, 10, 1, 0, 100, 0},
        {"first only passes over what the mode skips", "022", 5, 100, 1, 1, 10, 1, 0, 100, 1},
        {"every tile once, the clamped edge sample not twice", "222", 5, 100, 1, 0, 10, 3, 0, 100,
         2},
        {"mode 2 counts every sample of both rows", "222", 5, 100, 2, 0, 10, 8, 0, 100, 2},
        {"a sample on the edge of the last hit tile ends the row", "222", 0, 100, 1, 0, 10, 1, 0,
         100, 0},
        {"all destroyed", "22", 5, 50, 1, 0, 500, 2, 1, 100, 1},
        {"nothing there", "...", 5, 100, 1, 0, 10, 0, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l;
        l.map->types->GetAt(2)->hp = 100;
        for (int col = 0; c.row[col]; ++col)
            if (c.row[col] != '.')
                l.Place(c.row[col] - '0', col, 1);
        l.Frame();
        Probe p(c.x, 45, c.width, 10);
        CPZTileCollision q;
        q.mode = c.mode;
        q.firstOnly = static_cast<uint8_t>(c.firstOnly);
        q.hitPower = c.hitPower;
        // Preset by the caller, because a query that meets no tile must leave it at 1. A tile that
        // survives its hit clears it, so a caller has to read it together with the count.
        q.allDestroyed = 1;
        EXPECT_EQ(l.map->Collide(p.object.get(), &q), c.count);
        EXPECT_EQ(q.allDestroyed, c.allDestroyed);
        // Stays 100 even where a hit of 500 destroys both tiles, so it is not what the hit leaves
        // over.
        EXPECT_EQ(q.maxHp, c.maxHp);
        EXPECT_EQ(q.hitTile ? q.hitTile->column : -1, c.lastHitColumn);
        if (c.lastHitColumn >= 0) {
            EXPECT_EQ(q.hitTile->hitRect, 0);
        }
    }
}

TEST(TileMapRunTime, CollideSegment) {
    struct Case {
        const char* name;
        // The expected points fit steps of 4 pixels from the start. Backwards from 400, the first
        // point inside column 5 (200 to 239) is 400 - 41 * 4 = 236. From 270 the points are 270,
        // 274, 278 and 282, so a tile starting at 280 is found although the segment ends at 281.
        // Without a hit, the end point is returned.
        float ax, ay, bx, by;
        bool filter;
        int hitColumn; // -1 none
        float outX, outY;
    };
    // Row 0: column 3 solid 0, column 5 solid 3, column 7 solid 2 (lower half only).
    const Case cases[] = {
        {"first tile met", 0, 20, 400, 20, false, 3, 120, 20},
        {"filter passes solid 0 and 3", 0, 10, 400, 10, true, -1, 400, 10},
        {"filter, lower half", 0, 30, 400, 30, true, 7, 280, 30},
        {"backwards", 400, 10, 0, 10, false, 5, 236, 10},
        {"nothing on the way", 0, 100, 400, 100, false, -1, 400, 100},
        {"length 0 inside a tile", 130, 10, 130, 10, false, 3, 130, 10},
        {"length 0 in the empty", 90, 10, 90, 10, false, -1, 90, 10},
        {"past the end by less than a step", 270, 30, 281, 30, false, 7, 282, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l;
        l.Place(0, 3, 0);
        l.Place(3, 5, 0);
        CPZTile* half = l.Place(2, 7, 0);
        // A type of its own for the half tile, so that type 2 keeps its full box. Its rectangle
        // starts at y 20, which lets a segment at y 10 pass above it and one at y 30 hit. The id
        // lies past the five types of the layer, so SetAt has to extend the array.
        CPZTileType* lower = new CPZTileType();
        lower->id = 9;
        lower->solid = 2;
        lower->crects[0] = {0, 20, 39, 39};
        lower->crectCount = 1;
        l.map->types->SetAt(9, lower);
        half->SetType(lower);
        l.Frame();
        // Starts from values no case expects, which shows that both outputs are written when
        // nothing is hit as well.
        float ox = -1, oy = -1;
        CPZTile* t = l.map->CollideSegment(c.ax, c.ay, c.bx, c.by, &ox, &oy, c.filter);
        EXPECT_EQ(t ? t->column : -1, c.hitColumn);
        EXPECT_FLOAT_EQ(ox, c.outX);
        EXPECT_FLOAT_EQ(oy, c.outY);
        if (t) {
            EXPECT_EQ(t->hitRect, 0);
        }
    }
}

TEST(TileMapRunTime, ColumnAndRowEditing) {
    struct Case {
        const char* name;
        char op; // 'C' insert column, 'c' delete column, 'R' insert row, 'r' delete row
        int at;
        bool ctrl;
        int result, width, height, maxScrollY;
        std::vector<int> starters; // x after the edit, from 0, 100, 200, 400
        int movedColumn, movedRow; // where the tile from (7, 3) went, -1 deleted
    };
    // Positions outside the map are clamped: 99 inserts at column 10, the width, and 50 deletes
    // column 9. With Ctrl held, starters at or right of the edited column move by one tile. Column
    // 5 begins at pixel 200, so 200 and 400 become 240 and 440 while 100 stays. A starter at 0
    // isn't pushed below 0. Row edits leave starters alone and change the scroll limit by 40.
    const Case cases[] = {
        {"insert column", 'C', 5, false, 1, 11, 6, 100, {0, 100, 200, 400}, 8, 3},
        {"insert column, Ctrl moves starters right of it",
         'C',
         5,
         true,
         1,
         11,
         6,
         100,
         {0, 100, 240, 440},
         8,
         3},
        {"insert column past the end appends",
         'C',
         99,
         true,
         1,
         11,
         6,
         100,
         {0, 100, 200, 440},
         7,
         3},
        {"insert column before 0 inserts at 0",
         'C',
         -3,
         true,
         1,
         11,
         6,
         100,
         {40, 140, 240, 440},
         8,
         3},
        {"delete column", 'c', 2, false, 1, 9, 6, 100, {0, 100, 200, 400}, 6, 3},
        {"delete column, Ctrl moves starters left, not below 0",
         'c',
         0,
         true,
         1,
         9,
         6,
         100,
         {0, 60, 160, 360},
         6,
         3},
        {"delete the tile's own column", 'c', 7, true, 1, 9, 6, 100, {0, 100, 200, 360}, -1, -1},
        {"delete column past the end takes the last",
         'c',
         50,
         false,
         1,
         9,
         6,
         100,
         {0, 100, 200, 400},
         7,
         3},
        {"insert row", 'R', 1, true, 1, 10, 7, 140, {0, 100, 200, 400}, 7, 4},
        {"insert row below the tile", 'R', 4, false, 1, 10, 7, 140, {0, 100, 200, 400}, 7, 3},
        {"delete row", 'r', 0, true, 1, 10, 5, 60, {0, 100, 200, 400}, 7, 2},
        {"delete the tile's row", 'r', 3, false, 1, 10, 5, 60, {0, 100, 200, 400}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l;
        l.map->width = 10;
        l.map->height = 6;
        l.map->maxScrollY = 100;
        // This pointer identifies the tile after the edit. The two other tiles occupy the first
        // and last cells, so edits at the borders also have something to move or delete.
        CPZTile* tile = l.Place(1, 7, 3);
        l.Place(1, 0, 0);
        l.Place(1, 9, 5);
        CPZArray<CStarter> starters;
        for (int x : {0, 100, 200, 400})
            starters.Add(new CStarter(0, x, 10));
        // Points to a local array, so it has to be null again before the array goes out of scope
        // at the end of this pass. The input object below is replaced for each case, so a pressed
        // key doesn't carry over.
        g_Starters = &starters;
        g_Input = new CPZInput();
        if (c.ctrl)
            g_Input->UpdateKeyState(306, true, 0);
        int result = 0;
        switch (c.op) {
        case 'C':
            result = l.map->InsertColumn(c.at);
            break;
        case 'c':
            result = l.map->DeleteColumn(c.at);
            break;
        case 'R':
            result = l.map->InsertRow(c.at);
            break;
        default:
            result = l.map->DeleteRow(c.at);
            break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(l.map->width, c.width);
        EXPECT_EQ(l.map->height, c.height);
        EXPECT_EQ(l.map->maxScrollY, c.maxScrollY);
        for (size_t i = 0; i < c.starters.size(); ++i) {
            EXPECT_EQ(starters.items[i]->x, c.starters[i]) << "starter " << i;
        }
        int foundC = -1, foundR = -1;
        // Searches the whole array, not just the map's size, so a tile left behind beyond the new
        // width or height would be noticed. It compares addresses without following them, as the
        // tile may have been deleted.
        for (int col = 0; col < kMapMaxWidth; ++col)
            for (int row = 0; row < kMapMaxHeight; ++row)
                if (l.map->grid[col * kMapMaxHeight + row] == tile) {
                    foundC = col;
                    foundR = row;
                }
        EXPECT_EQ(foundC, c.movedColumn);
        EXPECT_EQ(foundR, c.movedRow);
        if (foundC >= 0) {
            // The tile stores its own cell and pixel position besides its place in the grid. An
            // edit has to update them together, or drawing and collision would use the old place.
            EXPECT_EQ(tile->column, foundC);
            EXPECT_EQ(tile->row, foundR);
            EXPECT_EQ(tile->pixelX, foundC * kTile);
            EXPECT_EQ(tile->pixelY, foundR * kTile);
        }
        starters.DeleteAll();
        g_Starters = nullptr;
        delete g_Input;
        g_Input = nullptr;
    }
}

TEST(TileMapRunTime, EditingAtTheLimits) {
    Layer l;
    l.map->width = kMapMaxWidth;
    l.map->height = kMapMaxHeight;
    l.Place(1, kMapMaxWidth - 1, kMapMaxHeight - 1);
    // At full size there is no free column or row to shift into. The call must refuse with 0 and
    // change nothing, because going on would push the last tile out of the array.
    EXPECT_EQ(l.map->InsertColumn(3), 0);
    EXPECT_EQ(l.map->InsertRow(3), 0);
    EXPECT_EQ(l.map->width, kMapMaxWidth);
    EXPECT_EQ(l.map->GetTile(kMapMaxWidth - 1, kMapMaxHeight - 1)->column, kMapMaxWidth - 1);
    EXPECT_EQ(l.map->DeleteColumn(0), 1);
    EXPECT_EQ(l.map->width, kMapMaxWidth - 1);
    EXPECT_EQ(l.map->GetTile(kMapMaxWidth - 2, kMapMaxHeight - 1)->pixelX,
              (kMapMaxWidth - 2) * kTile);
    // The cell the tile came from must be cleared. Otherwise the same tile would stand in two
    // cells and could be deleted twice.
    EXPECT_EQ(l.map->grid[(kMapMaxWidth - 1) * kMapMaxHeight + kMapMaxHeight - 1], nullptr);
    EXPECT_EQ(l.map->DeleteRow(kMapMaxHeight + 5), 1); // clamped to the last row: the tile goes
    // Row 126 is checked because a tile shifted up instead of deleted would now be there.
    EXPECT_EQ(l.map->GetTile(kMapMaxWidth - 2, kMapMaxHeight - 2), nullptr);

    Layer empty;
    empty.map->width = 0;
    empty.map->height = 0;
    // With no column or row left there is no last one to clamp to, so the result is 0 and the size
    // can't turn negative.
    EXPECT_EQ(empty.map->DeleteColumn(0), 0);
    EXPECT_EQ(empty.map->DeleteRow(0), 0);
}

TEST(TileMapRunTime, CollideWithMapPushesOut) {
    struct Case {
        const char* name;
        float x, y, vx, vy;
        int result;
        float xAfter, yAfter, vxAfter, vyAfter;
        bool tile;
    };
    // Floor: row 5 (y 200..239) from column 0 to 9. Wall: column 12, rows 0..5.
    const Case cases[] = {
        {"resting 2 px deep in the floor", 100, 182, 30, 50, 2, 100, 180, 30, 0, true},
        {"touching the floor", 100, 180, 30, 50, 0, 100, 180, 30, 50, false},
        {"3 px into the wall", 463, 100, 60, 10, 1, 460, 100, 0, 10, true},
        {"in the open", 300, 20, 5, 5, 0, 300, 20, 5, 5, false},
    };
    // Worked through for the floor: the 20-high box at y 182 ends at 202, 2 pixels below the
    // floor's top at 200, so y becomes 180, vy becomes 0 and vx is kept. For the wall, 463 + 20 =
    // 483 is 3 past 480, so x becomes 460 and vx becomes 0. The result tells the axis: 1 for x, 2
    // for y, 0 for no push.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer l;
        for (int col = 0; col < 10; ++col)
            l.Place(2, col, 5);
        for (int row = 0; row < 6; ++row)
            l.Place(2, 12, row);
        l.Frame();
        // The list borrows the layer, which is owned by the unique_ptr in Layer. That's why
        // DeleteAll isn't called on it, unlike the list of starters above.
        CPZArray<CPZTileMap> layers;
        layers.Add(l.map.get());
        g_CollisionLayers = &layers;
        Probe p(c.x, c.y, 20, 20);
        p.object->vx = c.vx;
        p.object->vy = c.vy;
        // Begins at a value that isn't expected, so the 0 of the cases without a push must have
        // been written by the call.
        int result = -1;
        CPZTile* t = p.object->CollideWithMap(2, &result, 1);
        g_CollisionLayers = nullptr;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(t != nullptr, c.tile);
        EXPECT_FLOAT_EQ(p.object->x, c.xAfter);
        EXPECT_FLOAT_EQ(p.object->y, c.yAfter);
        EXPECT_FLOAT_EQ(p.object->vx, c.vxAfter);
        EXPECT_FLOAT_EQ(p.object->vy, c.vyAfter);
    }
}

TEST(TileMapRunTime, CollideWithMapGivesUpAfterFivePushes) {
    // A 40-wide object in a 31-pixel gap between two tiles: each push out of
    // one wall drives it into the other.
    Layer l;
    // A wall 10 pixels wide, so its right edge at 209 and the next tile's left edge at 240 form
    // the gap. At x 205 the object spans 205 to 245 and overlaps both from the start.
    CPZTileType* leftWall = new CPZTileType();
    leftWall->id = 7;
    leftWall->solid = 2;
    leftWall->crects[0] = {0, 0, 9, 39}; // x 200..209
    leftWall->crectCount = 1;
    l.map->types->SetAt(7, leftWall);
    // The walls reach from y 0 to 199 and the object from 100 to 120, so no upper or lower end is
    // near that could offer a way out along y.
    for (int row = 0; row < 5; ++row) {
        l.Place(7, 5, row);
        l.Place(2, 6, row); // x 240..279
    }
    l.Frame();
    CPZArray<CPZTileMap> layers;
    layers.Add(l.map.get());
    g_CollisionLayers = &layers;
    Probe p(205, 100, 40, 20);
    p.object->vx = 10;
    int result = -1;
    EXPECT_NE(p.object->CollideWithMap(1, &result, 0), nullptr);
    g_CollisionLayers = nullptr;
    // A result of its own for a stuck object, apart from the 1 and 2 of a push along one axis, so
    // a caller can tell that the position was not resolved.
    EXPECT_EQ(result, 3);
    EXPECT_FLOAT_EQ(p.object->vx, 10.0f); // a stuck object keeps its speed
}

} // namespace
