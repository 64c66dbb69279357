// Stored tile blocks and the palette's filter and paging over a fixture tile
// set of 19 types in groups 1, 3 and 0 (type 12 missing), on a 30 x 20 map
// built by hand. No window: the sheets load, nothing is drawn.
#include "tools/tile_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/tile_map.h"
#include "platform/tfp_gl.h"
#include "tests/support/test_env.h"
#include "tests/support/tile_fixtures.h"
#include "tools/level_editor.h"

namespace {

// Tile edge in pixels. Pasted tiles are checked against it, so a tile at column 28 must have
// pixelX 28 * 16 = 448.
constexpr int kTile = 16;
constexpr int kW = 30, kH = 20;

// Stands in for the GL call, as there is no context to load sheets into. The counter is static and
// starts at 1, so names stay unique across tests and 0, which GL reserves for no texture, is never
// handed out.
void APIENTRY CountTextureNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

class Blocks : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture path below is relative, so the working directory must be the source root
        // before Load runs.
        ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0);
        // glGenTextures is a function pointer here and must be set before Load, which brings in
        // the sheets.
        glGenTextures = CountTextureNames;
        map_.reset(new CPZTileMap());
        ASSERT_EQ(map_->Load("tests/fixtures/editor/palette_tiles.txt"), 0) << g_LastError;
        // The count is of slots, not types: ids run from 0 to 19 and the slot of the missing type
        // 12 is null.
        ASSERT_EQ(map_->types->count, 20);
        map_->width = kW;
        map_->height = kH;
        // Type (c + r) % 10 everywhere but on the diagonal, which stays empty.
        for (int c = 0; c < kW; ++c)
            for (int r = 0; r < kH; ++r)
                if (c != r)
                    vtxtest::PlaceTile(*map_, (c + r) % 10, c, r, kTile);
    }
    void TearDown() override {
        map_.reset();
        glGenTextures = nullptr;
    }

    // The map's type ids in a rectangle, -1 for an empty cell.
    static int IdAt(const CPZTileMap& m, int c, int r) {
        const CPZTile* t = m.GetTile(c, r);
        return t && t->type ? t->type->id : -1;
    }

    std::unique_ptr<CPZTileMap> map_;
};

TEST_F(Blocks, ACopyKeepsAtMost19By14AndOnlyWhatLiesInsideTheMap) {
    CTileBlock block;
    // Both corners are inclusive. Rows 3 to 19 leave 17 inside the map, so the limit of 14 decides
    // the height, while 25 columns are cut to 19.
    ASSERT_EQ(block.CopyFrom(map_.get(), 2, 3, 26, 22), 0); // 25 x 20 asked, rows end at 19
    EXPECT_EQ(block.source, map_.get());
    EXPECT_EQ(block.width, 19);
    EXPECT_EQ(block.height, 14);
    for (int c = 0; c < kBlockCellColumns; ++c)
        for (int r = 0; r < kBlockCellRows; ++r) {
            // The whole array is walked, not just the filled part, to show that cells outside
            // width and height are null.
            const CPZTile* t = block.cells[c][r];
            if (c >= 19 || r >= 14) {
                EXPECT_EQ(t, nullptr) << c << "," << r;
                continue;
            }
            // The map's empty diagonal must survive as null cells: block cell (1, 0) comes from
            // map cell (3, 3).
            const int want = IdAt(*map_, 2 + c, 3 + r);
            EXPECT_EQ(t ? t->type->id : -1, want) << c << "," << r;
            if (t) {
                EXPECT_EQ(t->map, nullptr) << "a stored tile is in no map";
                EXPECT_EQ(t->sheet, map_->sheet);
            }
        }

    // The last cells beyond the map: only the part inside is stored.
    ASSERT_EQ(block.CopyFrom(map_.get(), 27, -4, 40, 2), 0);
    EXPECT_EQ(block.width, 3);
    EXPECT_EQ(block.height, 3);
    EXPECT_EQ(block.cells[0][0]->type->id, (27 + 0) % 10);
    // The first copy had map cell (5, 3), type 8, here, so a null shows that a smaller copy clears
    // what it doesn't overwrite.
    EXPECT_EQ(block.cells[3][0], nullptr) << "the old, larger copy is gone";

    // Nothing left after clamping: refused, the block unchanged.
    for (const std::vector<int>& rect :
         {std::vector<int>{5, 5, 4, 9}, {30, 0, 35, 3}, {0, 20, 3, 25}, {-9, -9, -1, 4}}) {
        EXPECT_EQ(block.CopyFrom(map_.get(), rect[0], rect[1], rect[2], rect[3]), PZ_FAIL);
        EXPECT_EQ(block.width, 3);
        EXPECT_NE(block.cells[0][0], nullptr);
    }
}

TEST_F(Blocks, APasteWritesTheWholeRectangleInsideTheMapOnly) {
    CTileBlock block;
    ASSERT_EQ(block.CopyFrom(map_.get(), 0, 0, 3, 2), 0); // 4 x 3, empty at (0,0), (1,1), (2,2)
    // Ids are stored column by column, which is why cell (c, r) is looked up below as c * kH + r.
    // The snapshot has to be taken before the paste changes the map.
    const std::vector<int> before = [&] {
        std::vector<int> ids;
        for (int c = 0; c < kW; ++c)
            for (int r = 0; r < kH; ++r)
                ids.push_back(IdAt(*map_, c, r));
        return ids;
    }();
    block.PasteTo(27, 18); // 3 columns and 2 rows fall inside
    for (int c = 0; c < kW; ++c)
        for (int r = 0; r < kH; ++r) {
            SCOPED_TRACE(std::to_string(c) + "," + std::to_string(r));
            // Empty block cells erase what they cover: (27, 18) held type 45 % 10 = 5 and must
            // read -1 after the paste. Cells outside the rectangle must keep their old ids.
            const bool inside = c >= 27 && r >= 18;
            const int want =
                inside ? (c - 27 == r - 18 ? -1 : (c - 27 + r - 18) % 10) : before[c * kH + r];
            EXPECT_EQ(IdAt(*map_, c, r), want);
            if (inside && want >= 0) {
                // Stored tiles belong to no map, so the pasted ones must get the map, cell and
                // pixel position of their new place.
                const CPZTile* t = map_->GetTile(c, r);
                EXPECT_EQ(t->map, map_.get());
                EXPECT_EQ(t->column, c);
                EXPECT_EQ(t->row, r);
                EXPECT_EQ(t->pixelX, c * kTile);
                EXPECT_EQ(t->pixelY, r * kTile);
            }
        }
    // The block keeps its own tiles.
    EXPECT_NE(block.cells[1][0], nullptr);
    // Block cell (1, 0) landed on map cell (28, 18). Different pointers mean the paste made a new
    // tile, so block and map don't share one.
    EXPECT_NE(block.cells[1][0], map_->GetTile(28, 18));

    CTileBlock never;
    never.PasteTo(0, 0); // no source map: nothing happens
    EXPECT_EQ(IdAt(*map_, 1, 0), 1);
}

class Palette : public Blocks {
protected:
    void SetUp() override {
        Blocks::SetUp();
        // The editor refers to the fixture's map without owning it. A page is 8 x 4 cells unless a
        // test changes it.
        editor_.layer = map_.get();
        editor_.paletteColumns = 8;
        editor_.paletteRows = 4;
    }
    void TearDown() override {
        // The editor is released first, while the map its layer points to still exists.
        editor_.Release();
        Blocks::TearDown();
    }
    std::vector<int> Listed() const {
        std::vector<int> ids;
        // The range runs past both ends of the 20 slots, so ids such as -2 and 20 must be
        // rejected, as must the null slot 12.
        for (int i = -2; i < 25; ++i)
            if (editor_.IsTileListed(i))
                ids.push_back(i);
        return ids;
    }
    // The palette cells' type ids, row by row, -1 for an empty cell.
    std::vector<int> Cells(int columns, int rows) const {
        std::vector<int> ids;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const CPZTile* t = editor_.palette[c][r];
                ids.push_back(t ? t->type->id : -1);
            }
        return ids;
    }
    // Makes type id the brush. The editor owns its brush through a raw pointer, so the old one is
    // deleted before it is replaced. The id must name an existing type, so not 12.
    void Select(int id) {
        delete editor_.selectedTile;
        editor_.selectedTile = new CPZTile(map_->types->items[id], map_->sheet, nullptr);
    }
    CLevelEditor editor_;
};

TEST_F(Palette, TheFilterFollowsTheSwitchesAndTheBrushGroup) {
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19};
    const std::vector<int> grouped = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14};
    const std::vector<int> group3 = {10, 11, 13, 14};
    struct Case {
        int showAll, showGroup, brush;
        std::vector<int> listed;
    };
    // With showGroup on and a brush chosen, the brush's group decides, even if showAll is on and
    // even for group 0. With showGroup on but no brush, everything is listed. With both off, types
    // in group 0 are hidden.
    const Case cases[] = {
        {1, 0, -1, all},
        {1, 0, 15, all},
        {0, 0, -1, grouped},
        {0, 1, -1, all},
        {0, 1, 11, group3},
        {1, 1, 11, group3},
        {0, 1, 16, {15, 16, 17, 18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.showAll) + std::to_string(c.showGroup) + " " +
                     std::to_string(c.brush));
        editor_.showAll = c.showAll;
        editor_.showGroup = c.showGroup;
        // Each case starts without a brush, so that the -1 cases don't inherit the previous one.
        delete editor_.selectedTile;
        editor_.selectedTile = nullptr;
        if (c.brush >= 0)
            Select(c.brush);
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(editor_.CountListedTiles(), static_cast<int>(c.listed.size()));
    }

    // Every type in group 0, both switches off: an empty palette.
    for (int i = 0; i < map_->types->count; ++i)
        if (CPZTileType* t = map_->types->items[i])
            t->setGroup = 0;
    // The last case leaves type 16 as the brush, which has no effect once showGroup is off.
    editor_.showAll = editor_.showGroup = 0;
    editor_.BuildPalette(0);
    EXPECT_EQ(editor_.listedCount, 0);
    EXPECT_EQ(Cells(18, 12), std::vector<int>(18 * 12, -1));

    CLevelEditor detached; // no layer: nothing is listed and nothing built
    EXPECT_FALSE(detached.IsTileListed(0));
    detached.BuildPalette(0);
    EXPECT_EQ(detached.palette[0][0], nullptr);
}

TEST_F(Palette, BuildAndPageByOneRowOfListedTypes) {
    editor_.showAll = 0; // groups 1 and 3: 0..11, 13, 14
    editor_.paletteRows = 1;
    editor_.BuildPalette(0);
    // Counts the types that pass the filter, not the 8 that fit on the page.
    EXPECT_EQ(editor_.listedCount, 14);
    // The ninth column is read as well, to show that nothing is placed beyond paletteColumns.
    EXPECT_EQ(Cells(9, 1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, -1}));
    editor_.ScrollPalette(1);
    EXPECT_EQ(editor_.paletteFirst, 8) << "the ninth listed type";
    EXPECT_EQ(Cells(8, 1), (std::vector<int>{8, 9, 10, 11, 13, 14, -1, -1}));
    // Only 8, 9, 10, 11, 13 and 14 are left from here, too few to fill a page and start another.
    editor_.ScrollPalette(1);
    EXPECT_EQ(editor_.paletteFirst, 8) << "no ninth type after 8: it stays";
    editor_.ScrollPalette(-1);
    EXPECT_EQ(editor_.paletteFirst, 0);
    EXPECT_EQ(Cells(8, 1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    editor_.ScrollPalette(-1);
    EXPECT_EQ(editor_.paletteFirst, 0) << "paging back past type 0 keeps it";

    // Back over a gap: from 14 the eight listed types down are 14, 13, 11..6.
    editor_.paletteFirst = 14;
    // A page back lands on the ninth listed type counting down from the current first one, which
    // is 5 here. Missing type 12 takes up no place in the count.
    editor_.ScrollPalette(-1);
    EXPECT_EQ(editor_.paletteFirst, 5);

    // Three columns, two rows: the row break and the end of the rows.
    editor_.paletteColumns = 3;
    editor_.paletteRows = 2;
    // Type 12 leaves no hole: 13 follows 11 at the start of the second row. The sixth cell stays
    // empty because 15 is in group 0.
    editor_.BuildPalette(9);
    EXPECT_EQ(Cells(4, 3), (std::vector<int>{9, 10, 11, -1, 13, 14, -1, -1, -1, -1, -1, -1}));
    editor_.showAll = 1;
    // With group 0 listed as well, 15 fills the last cell, and 16 must not spill into a third row.
    editor_.BuildPalette(9);
    EXPECT_EQ(Cells(3, 2), (std::vector<int>{9, 10, 11, 13, 14, 15}));
    EXPECT_EQ(editor_.palette[0][2], nullptr);
}

} // namespace
