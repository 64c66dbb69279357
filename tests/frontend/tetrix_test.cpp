// The Tetrix game without a window: shapes by level, the fit at walls and
// floor, turns both ways, full rows and scoring, level rises, fall times and
// game over, driven by the terminal's key latches and synthetic frame times;
// the terminal's own steps of its game.
#include "frontend/tetrix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "frontend/atarix.h"

namespace {

using Cells = std::set<std::pair<int, int>>; // (column, row) of the box

Cells BoxCells(const int box[kTetrixBox]) {
    Cells out;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (box[3 * c + r])
                out.insert({c, r});
    return out;
}

void SetBox(int box[kTetrixBox], const Cells& cells) {
    memset(box, 0, sizeof(int) * kTetrixBox);
    for (const auto& cell : cells)
        box[3 * cell.first + cell.second] = 1;
}

class TetrixTest : public ::testing::Test {
protected:
    void SetUp() override { srand(7); }

    // A falling piece of these cells at x, y in an empty well.
    void Falling(const Cells& cells, int x, int y, int level = 1) {
        CTetrix fresh;
        game_ = fresh;
        SetBox(game_.piece, cells);
        game_.pieceX = x;
        game_.pieceY = y;
        game_.level = level;
        game_.gameState = TETRIX_FALLING;
        game_.fallTimer = CTetrix::FallTime(level);
    }
    void FillRow(int r, std::initializer_list<int> gaps = {}) { FillRow(game_, r, gaps); }
    static void FillRow(CTetrix& game, int r, std::initializer_list<int> gaps = {}) {
        for (int c = 0; c < kTetrixWellWidth; ++c)
            game.well[kTetrixWellDepth * c + r] = 1;
        for (int c : gaps)
            game.well[kTetrixWellDepth * c + r] = 0;
    }
    // One frame with the keys of these slots pressed.
    bool Step(float dt, std::initializer_list<int> slots = {}) {
        for (int s : slots)
            terminal_.keyLatch[s] = 1;
        return game_.Update(terminal_, dt);
    }

    CTetrix game_;
    CAtarix terminal_;
};

const Cells kRow = {{0, 1}, {1, 1}, {2, 1}};
const Cells kColumn = {{1, 0}, {1, 1}, {1, 2}};
const Cells kTUp = {{0, 1}, {1, 1}, {2, 1}, {1, 0}};

TEST_F(TetrixTest, ShapesAndHowManyEachLevelDrawsFrom) {
    const int sizes[kTetrixShapes] = {1, 4, 4, 4, 3, 5, 5, 5, 3, 3, 5, 7, 5, 1};
    for (int k = 0; k < kTetrixShapes; ++k) {
        int box[kTetrixBox];
        CTetrix::FillShape(k, box);
        EXPECT_EQ(static_cast<size_t>(sizes[k]), BoxCells(box).size()) << k;
    }
    int box[kTetrixBox];
    CTetrix::FillShape(11, box);
    EXPECT_EQ((Cells{{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}), BoxCells(box));

    const struct {
        int level, shapes;
    } bands[] = {{0, 5},  {1, 5},  {2, 6},  {3, 6},  {4, 8},  {5, 8},
                 {6, 10}, {7, 11}, {8, 13}, {9, 14}, {25, 14}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.level);
        EXPECT_EQ(b.shapes, CTetrix::ShapeCount(b.level));
        // The next pieces drawn are exactly the first n shapes (13 repeats 0).
        std::set<Cells> drawn, allowed;
        for (int k = 0; k < b.shapes; ++k) {
            CTetrix::FillShape(k, box);
            allowed.insert(BoxCells(box));
        }
        game_.level = b.level;
        for (int i = 0; i < 400; ++i) {
            const Cells before = BoxCells(game_.next);
            game_.NextPiece();
            EXPECT_EQ(before, BoxCells(game_.piece));
            drawn.insert(BoxCells(game_.next));
        }
        EXPECT_EQ(allowed, drawn);
    }
}

TEST_F(TetrixTest, PieceFitsAtWallsAndFloor) {
    const struct {
        Cells cells;
        int x, y;
        bool fits;
    } cases[] = {
        {kRow, 0, 0, true},       {kRow, -1, 0, false},    {kRow, 6, 0, true},
        {kRow, 7, 0, false},      {kRow, 4, 18, true},     {kRow, 4, 19, false},
        {{{1, 1}}, -1, 18, true}, {{{1, 1}}, 7, 18, true}, {{{1, 1}}, 8, 0, false},
        {kColumn, 4, 17, true},   {kColumn, 4, 18, false}, {kColumn, 4, -1, false},
    };
    for (const auto& c : cases) {
        Falling(c.cells, c.x, c.y);
        EXPECT_EQ(c.fits, game_.PieceFits()) << c.x << ", " << c.y;
    }
    Falling(kRow, 4, 10);
    game_.well[kTetrixWellDepth * 6 + 11] = 1;
    EXPECT_FALSE(game_.PieceFits());
    game_.well[kTetrixWellDepth * 6 + 11] = 0;
    game_.well[kTetrixWellDepth * 6 + 10] = 1; // an empty cell of the box may cover it
    EXPECT_TRUE(game_.PieceFits());
}

TEST_F(TetrixTest, TurnsBothWaysAndBackAtAWall) {
    Falling(kTUp, 3, 5);
    game_.RotatePiece(1);
    EXPECT_EQ((Cells{{1, 0}, {1, 1}, {1, 2}, {2, 1}}), BoxCells(game_.piece)); // points right
    game_.RotatePiece(-1);
    EXPECT_EQ(kTUp, BoxCells(game_.piece));
    game_.RotatePiece(0);
    EXPECT_EQ((Cells{{1, 0}, {1, 1}, {1, 2}, {0, 1}}), BoxCells(game_.piece)); // points left
    for (int i = 0; i < 3; ++i)
        game_.RotatePiece(-1);
    EXPECT_EQ(kTUp, BoxCells(game_.piece));

    // In the game: an upright column against the left wall cannot turn
    // either way; away from the wall it turns.
    for (int slot : {kTetrixSlotClockwise, kTetrixSlotAnticlockwise}) {
        Falling(kColumn, -1, 5);
        Step(0.01f, {slot});
        EXPECT_EQ(kColumn, BoxCells(game_.piece)) << slot;
        Falling(kColumn, 0, 5);
        Step(0.01f, {slot});
        EXPECT_EQ(kRow, BoxCells(game_.piece)) << slot;
    }
    // Left and right stop at the walls.
    Falling(kRow, 0, 5);
    Step(0.01f, {kTetrixSlotLeft});
    EXPECT_EQ(0, game_.pieceX);
    Step(0.01f, {kTetrixSlotRight});
    EXPECT_EQ(1, game_.pieceX);
    game_.pieceX = 6;
    Step(0.01f, {kTetrixSlotRight});
    EXPECT_EQ(6, game_.pieceX);
}

TEST_F(TetrixTest, TwoRowsAtLevelThreeScoreWithTheLandedPiece) {
    Falling(kColumn, 4, 17, 3); // the column fills the gaps at well column 5
    FillRow(18, {5});
    FillRow(19, {5});
    game_.well[kTetrixWellDepth * 0 + 17] = 1;
    game_.score = 0;
    Step(game_.fallTimer);
    EXPECT_EQ(2 * 3 * 40 + 3, game_.score);
    EXPECT_EQ(TETRIX_SPAWN, game_.gameState);
    // The column's top cell and the cell beside it dropped two rows.
    for (int c = 0; c < kTetrixWellWidth; ++c)
        for (int r = 0; r < kTetrixWellDepth; ++r)
            EXPECT_EQ((c == 5 || c == 0) && r == 19 ? 1 : 0, game_.Cell(c, r)) << c << ", " << r;

    game_.well[kTetrixWellDepth * 5 + 19] = 0;
    game_.well[0 * kTetrixWellDepth + 19] = 0;
    FillRow(0);
    FillRow(7);
    game_.level = 2;
    game_.score = 0;
    EXPECT_EQ(2, game_.ClearFullRows());
    EXPECT_EQ(160, game_.score);
    for (int r = 0; r < kTetrixWellDepth; ++r)
        EXPECT_EQ(0, game_.Cell(3, r)) << r;
}

TEST_F(TetrixTest, TheLevelRisesAfterItsPieces) {
    // At level L the level rises when piece 5 L + 26 since the last rise lands.
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        CTetrix fresh;
        game_ = fresh;
        game_.gameState = TETRIX_START;
        Step(0.0f);
        game_.level = level;
        const int needed = 5 * level + 26;
        int landed = 0;
        while (game_.level == level && landed < 100) {
            const int spawned = game_.piecesThisLevel;
            // Drop straight down, clearing the well under it so nothing piles up.
            memset(game_.well, 0, sizeof game_.well);
            while (game_.gameState == TETRIX_FALLING && game_.piecesThisLevel == spawned)
                Step(10.0f);
            ++landed;
            if (game_.gameState == TETRIX_SPAWN)
                Step(0.0f);
        }
        EXPECT_EQ(level + 1, game_.level);
        EXPECT_EQ(needed, landed);
        EXPECT_EQ(1, game_.piecesThisLevel); // the next piece is the first of the new level
    }
}

TEST_F(TetrixTest, FallTimesAndTheStepDown) {
    const struct {
        int level;
        float seconds;
    } cases[] = {{1, 1.4f}, {5, 1.0f}, {14, 0.1f}, {15, 0.025f}, {40, 0.025f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.seconds, CTetrix::FallTime(c.level)) << c.level;

    game_.gameState = TETRIX_START;
    Step(0.0f);
    ASSERT_EQ(TETRIX_FALLING, game_.gameState);
    EXPECT_EQ(4, game_.pieceX);
    EXPECT_EQ(0, game_.pieceY);
    EXPECT_EQ(1, game_.totalPieces);
    EXPECT_FLOAT_EQ(1.4f, game_.fallTimer);
    constexpr float dt = 1.0f / 64.0f;
    for (int i = 0; i < 89; ++i)
        Step(dt);
    EXPECT_EQ(0, game_.pieceY); // 89 / 64 s < 1.4 s
    Step(dt);
    EXPECT_EQ(1, game_.pieceY);
    EXPECT_FLOAT_EQ(1.4f, game_.fallTimer);

    // The drop key cuts the wait to 0.02 s.
    Step(dt, {kTetrixSlotDrop});
    EXPECT_FLOAT_EQ(0.02f - dt, game_.fallTimer);
    Step(dt);
    EXPECT_EQ(2, game_.pieceY);
}

TEST_F(TetrixTest, NoRoomAtSpawnEndsTheGameAndKeepsTheWell) {
    game_.gameState = TETRIX_START;
    Step(0.0f);
    for (int c = 0; c < kTetrixWellWidth; ++c)
        for (int r = 0; r < 3; ++r)
            game_.well[kTetrixWellDepth * c + r] = 1;
    int before[kTetrixWellWidth * kTetrixWellDepth];
    memcpy(before, game_.well, sizeof before);
    game_.gameState = TETRIX_SPAWN;
    Step(0.01f);
    EXPECT_EQ(TETRIX_GAME_OVER, game_.gameState);
    EXPECT_EQ(0, memcmp(before, game_.well, sizeof before));
    Step(0.01f, {kTetrixSlotDrop, kTetrixSlotLeft});
    EXPECT_EQ(TETRIX_GAME_OVER, game_.gameState);

    // The return key leaves in every state; a start empties the well.
    EXPECT_TRUE(Step(0.01f, {kTetrixSlotReturn}));
    EXPECT_FALSE(terminal_.keyLatch[kTetrixSlotReturn]);
    game_.gameState = TETRIX_START;
    EXPECT_FALSE(Step(0.01f));
    EXPECT_EQ(0, game_.score);
    EXPECT_EQ(1, game_.level);
    for (int r = 1; r < kTetrixWellDepth; ++r)
        EXPECT_EQ(0, game_.Cell(0, r)) << r;
    EXPECT_TRUE(Step(0.01f, {kTetrixSlotReturn}));
}

// The terminal's own steps of its game: each on the terminal's well and
// pieces, with the game's meaning.
TEST_F(TetrixTest, TheTerminalsStepsWorkItsGame) {
    CTetrix& t = terminal_.tetrix;
    t.level = 1;
    SetBox(t.next, kTUp);
    terminal_.NextPiece();
    EXPECT_EQ(kTUp, BoxCells(t.piece));
    int box[kTetrixBox];
    std::set<Cells> allowed;
    for (int k = 0; k < CTetrix::ShapeCount(1); ++k) {
        CTetrix::FillShape(k, box);
        allowed.insert(BoxCells(box));
    }
    EXPECT_EQ(1u, allowed.count(BoxCells(t.next)));

    SetBox(t.piece, kRow);
    t.pieceY = 0;
    const struct {
        int x;
        bool fits;
    } places[] = {{-1, false}, {0, true}, {6, true}, {7, false}};
    for (const auto& p : places) {
        t.pieceX = p.x;
        EXPECT_EQ(p.fits, terminal_.PieceFits()) << p.x;
    }
    t.pieceX = 3;
    t.well[kTetrixWellDepth * 4 + 1] = 1;
    EXPECT_FALSE(terminal_.PieceFits());
    t.well[kTetrixWellDepth * 4 + 1] = 0;

    terminal_.RotatePiece(1);
    EXPECT_EQ(kColumn, BoxCells(t.piece));
    SetBox(t.piece, {{0, 0}});
    terminal_.RotatePiece(1); // the top-left corner turns to the top-right
    EXPECT_EQ((Cells{{2, 0}}), BoxCells(t.piece));
    terminal_.RotatePiece(-1);
    EXPECT_EQ((Cells{{0, 0}}), BoxCells(t.piece));

    FillRow(t, 19);
    FillRow(t, 18, {2});
    FillRow(t, 17);
    t.level = 3;
    t.score = 10;
    terminal_.ClearFullRows();
    EXPECT_EQ(10 + 2 * 3 * 40, t.score);
    for (int c = 0; c < kTetrixWellWidth; ++c)
        for (int r = 0; r < kTetrixWellDepth; ++r)
            EXPECT_EQ(r == 19 && c != 2 ? 1 : 0, t.Cell(c, r)) << c << ", " << r;
}

} // namespace
