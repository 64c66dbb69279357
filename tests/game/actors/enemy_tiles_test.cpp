// Enemies against the level's tiles: a main part stuck in the map, wrecks
// that land on tiles they can or cannot break, parts that damage tiles.
#include <stdlib.h>
#include <unistd.h>

#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/state/map_layers.h"
#include "platform/tfp_gl.h"
#include "tests/engine/image_fixtures.h"
#include "tests/game/actors/enemy_fixture.h"
#include "tests/support/test_env.h"

using enemytest::NodeSpec;
using enemytest::Part;
using enemytest::PartSpec;

namespace {

// Tile pictures load without a window: texture names come from a counter
// instead of a GL context, and nothing is drawn.
void APIENTRY CountTextureNames(GLsizei n, GLuint* names) {
    // Starts at 1 because GL reserves the name 0 for "no texture". The counter is static, so names
    // go on rising from one call to the next and two layers loaded in the same run get different
    // ones.
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// Fixture that turns a drawing of the level into a loaded collision layer. A test calls Layer()
// first, then registers a type and places enemies with SpawnOn(), and then either runs Update() or
// calls CheckCollisions() on a part. The fixture owns the layer; g_CollisionLayers refers to the
// same object.
class EnemyTiles : public enemytest::World {
protected:
    void SetUp() override {
        World::SetUp();
        glGenTextures = CountTextureNames;
        dir = vtxtest::MakeTempDir("enemy_tiles");
        g_CollisionQuery = new CPZTileCollision();
        g_CollisionLayers = new CPZArray<CPZTileMap>();
        // With both factors at one the numbers can be followed by hand: a tile written with hp =
        // 10 and hit with power 4 is expected to have 6 left.
        g_TileHpFactor = g_TileHitFactor = 1.0f;
        stay = AddPath("STAY", {NodeSpec{NODE_RELATIVE, 10000, 0}});
    }

    void TearDown() override {
        // The array goes first and the layer is deleted on its own, since deleting the array does
        // not delete what it lists. A test that never called Layer() leaves layer null, and delete
        // accepts that.
        delete g_CollisionLayers;
        g_CollisionLayers = nullptr;
        delete layer;
        delete g_CollisionQuery;
        g_CollisionQuery = nullptr;
        vtxtest::RemoveTree(dir);
        World::TearDown();
    }

    // A collision layer of 16-pixel tiles from rows of '#' (cannot be
    // damaged), 'o' (10 hit points) and '.' (empty), at the screen's origin.
    void Layer(const std::vector<std::string>& rows) {
        // Two 16 x 16 tiles side by side, one plain colour each, to match tile_set = 2, 16, 16
        // below. The helper returns void because the ASSERT_ macros need that; they leave this
        // function and not the test that called it.
        ASSERT_TRUE(vtxtest::WriteFile(dir + "/tiles.bmp",
                                       vtxtest::MakeBmp(32, 16, [](int x, int) -> uint32_t {
                                           return x < 16 ? 0x808080 : 0xa06020;
                                       })));
        // The picture's name is relative, as data gives it: it is read from
        // the working directory, the test's folder while the layer loads.
        ASSERT_TRUE(vtxtest::WriteFile(dir + "/tiles.txt",
                                       "bitmap = tiles.bmp\n"
                                       "tile_set = 2, 16, 16\n"
                                       "[Tile = 0]\nframes = 0\nsolid = 1\ncrect = 1\n"
                                       "[Tile = 1]\nframes = 1\nsolid = 2\nhp = 10\n"
                                       "crect = 1\n"));
        // The width comes from the first row, so rows must not be empty and its strings must have
        // equal lengths. Twelve rows of 20 characters give "map_size = 20, 12".
        std::string map = "map_size = " + std::to_string(rows[0].size()) + ", " +
                          std::to_string(rows.size()) +
                          "\noffset = 0, 0\nbase = 0\n[MAP = begin]\n";
        for (const std::string& r : rows) {
            // A comma goes before every cell but the first. The row "#.o" becomes "0, -1, 1",
            // where 0 and 1 are the tile numbers defined above and -1 is an empty cell.
            for (size_t c = 0; c < r.size(); ++c)
                map += std::string(c ? ", " : "") + (r[c] == '#' ? "0" : r[c] == 'o' ? "1" : "-1");
            map += "\n";
        }
        map += "[MAP = end]\n";
        ASSERT_TRUE(vtxtest::WriteFile(dir + "/map.txt", map));
        layer = new CPZTileMap();
        // With a null buffer getcwd() allocates the string itself, hence the free() below.
        char* here = getcwd(nullptr, 0);
        ASSERT_NE(here, nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        // The result is kept and checked after the working directory is restored. An assertion
        // here would leave the function, and the rest of the test program would run in the
        // temporary folder.
        const int loaded = layer->Load((dir + "/tiles.txt").c_str());
        ASSERT_EQ(chdir(here), 0);
        free(here);
        ASSERT_EQ(loaded, 0) << g_LastError;
        ASSERT_EQ(layer->ReLoadMap((dir + "/map.txt").c_str()), 0) << g_LastError;
        layer->collision = 1;
        g_CollisionLayers->Add(layer);
        Place();
    }

    // Screen positions of the tiles, as the layer's frame update sets them.
    void Place() {
        // The visible range is set before Update() places the tiles. Layer() calls this once too,
        // so a test can check collisions without running a frame.
        layer->UpdateVisibleRange();
        layer->Update();
    }

    CEnemy* SpawnOn(int typeIndex, float x, float y) {
        CEnemy* e = Spawn(typeIndex, x, y);
        e->SetPath(stay);
        e->SetSpeed(0.0f, -1.0f);
        return e;
    }

    // Tiles are placed before the enemies move, so enemies meet the tile positions of the same
    // frame. Enemies in g_EnemyLists[0] are the ones updated.
    void Update(int frames = 1) {
        for (int f = 0; f < frames; ++f) {
            Place();
            UpdateEnemyList(g_EnemyLists[0]);
        }
    }

    std::string dir;
    CPZTileMap* layer = nullptr;
    CPath* stay = nullptr;
};

TEST_F(EnemyTiles, AMainPartStuckInTheMapRemovesTheEnemy) {
    std::vector<std::string> rows(12, std::string(20, '.'));
    // Solid from row 4 down and from column 0 to 11, which is x 0 to 191 and y 64 to 191 at 16
    // pixels a tile. The point 60, 120 lies well inside; 250, 10 lies above and to the right.
    for (int r = 4; r < 12; ++r)
        rows[r] = std::string(12, '#') + std::string(8, '.');
    Layer(rows);
    int index = -1;
    AddType("T", {Part(100, true)}, &index);
    CEnemy* free = SpawnOn(index, 250, 10);
    CEnemy* stuck = SpawnOn(index, 60, 120); // deep inside the block
    // Both enemies get the flag, so their position is the one difference between them.
    for (CEnemy* e : {free, stuck})
        e->flags |= ENEMY_MAP_PUSH;
    Update();
    ASSERT_EQ(g_EnemyLists[0]->count, 1);
    // Compares pointers and does not read through stuck, which has left the list by now.
    EXPECT_EQ(g_EnemyLists[0]->head, free);
}

TEST_F(EnemyTiles, WrecksBreakWeakTilesAndAreCrushedByStrongOnes) {
    struct Case {
        const char* what;
        char floor;
        bool crushed;
        // Expected power after the first contact. The wreck starts with 1000, and breaking a tile
        // costs it the tile's 10 hit points: 1000 - 10 = 990. The value of the crushed case is not
        // compared, as that enemy is gone.
        int wreckPower;
    };
    const Case cases[] = {
        {"a tile that cannot be damaged crushes the wreck", '#', true, 1000},
        {"a weak tile breaks and the wreck falls on", 'o', false, 990},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> rows(12, std::string(20, '.'));
        rows[10] = std::string(20, c.floor);
        // Layer() adds to the array, so the layer of the previous case has to leave it first. The
        // array is replaced before the layer it lists is deleted.
        delete g_CollisionLayers;
        g_CollisionLayers = new CPZArray<CPZTileMap>();
        delete layer;
        Layer(rows);
        int index = -1;
        PartSpec main = Part(10, true);
        main.wreckFrom = main.wreckTo = 1;
        main.explosion = 4;
        AddType("W", {main}, &index);
        g_DefaultGravity = 200;
        Frame(0.02f);
        CEnemy* w = SpawnOn(index, 100, 100);
        w->mainPart->state = PART_DESTROYED;
        vtxtest::RecordTriggerRuns();
        // Stops at the first change of power, or after 60 updates if nothing happens. The list
        // count must be tested before wreckPower: once the enemy is removed, w must not be read.
        for (int f = 0; f < 60 && g_EnemyLists[0]->count > 0 && w->wreckPower == 1000; ++f)
            Update();
        if (c.crushed) {
            EXPECT_EQ(g_EnemyLists[0]->count, 0);
            int blasts = 0;
            for (const auto& b : enemytest::Explosions())
                blasts += b.index == 4;
            EXPECT_EQ(blasts, 2); // broken, then crushed
        } else {
            // Fatal on purpose, because the next two lines read w and need it to be still in the
            // list.
            ASSERT_EQ(g_EnemyLists[0]->count, 1);
            EXPECT_EQ(w->wreckPower, c.wreckPower);
            EXPECT_EQ(w->mainPart->state, PART_WRECK);
        }
        // Removes the surviving wreck, so the next case starts from an empty list.
        g_EnemyLists[0]->Clear(true);
    }
}

TEST_F(EnemyTiles, PartsDamageTilesUntilTheirFirstContact) {
    std::vector<std::string> rows(12, std::string(20, '.'));
    rows[6] = std::string(20, 'o');
    Layer(rows);
    int index = -1;
    AddType("T", {Part(100, true)}, &index);
    CEnemy* e = SpawnOn(index, 100, 84); // its bottom rows overlap row 6
    e->flags |= ENEMY_TILE_DAMAGE;
    e->mainPart->hitPower = 4;
    // Column first, then row. Tile 7, 6 covers x 112 to 127 and y 96 to 111.
    CPZTile* tile = layer->GetTile(7, 6);
    ASSERT_NE(tile, nullptr);
    // Called directly instead of through Update(), so exactly one collision check separates the
    // values before and after: 10 - 4 = 6 hit points.
    EXPECT_EQ(e->mainPart->CheckCollisions(), 0);
    EXPECT_EQ(e->mainPart->hitCount, 1);
    EXPECT_EQ(tile->hp, 6);
    EXPECT_FLOAT_EQ(e->mainPart->contactTimer, 0.2f);
    // Once it has made a contact, tiles are no longer hit.
    e->mainPart->contactTimer = 0.0f;
    e->mainPart->CheckCollisions();
    EXPECT_EQ(tile->hp, 6);
    EXPECT_EQ(e->mainPart->hitCount, 1);
}

TEST_F(EnemyTiles, TileContactWithFlag0x10DestroysAMortalPart) {
    std::vector<std::string> rows(12, std::string(20, '.'));
    rows[6] = std::string(20, '#');
    Layer(rows);
    int index = -1;
    AddType("T", {Part(100, true)}, &index);
    CEnemy* e = SpawnOn(index, 100, 84);
    e->flags |= ENEMY_TILE_HIT;
    e->mainPart->contactTimer = 0.0f; // not yet negative: no contact
    e->mainPart->CheckCollisions();
    EXPECT_EQ(e->mainPart->state, PART_ALIVE);
    // The smallest step past the limit. At 0 the same part on the same tiles stayed alive, so the
    // test is for a timer strictly below zero.
    e->mainPart->contactTimer = -0.01f;
    e->mainPart->CheckCollisions();
    EXPECT_EQ(e->mainPart->state, PART_DESTROYED);
}

} // namespace
