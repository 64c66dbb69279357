/*
 * Runs a falling-blocks game as a small state machine, advanced once per frame by Update.
 * TETRIX_START resets the game, TETRIX_SPAWN promotes the next piece, and TETRIX_FALLING applies
 * keys and gravity until the piece lands and the state returns to spawning, or a new piece has no
 * room and the game is over. Nothing in the class sets TETRIX_START, so its owner begins or
 * restarts a game by writing gameState. Each move is made first, tested with PieceFits and undone
 * if it fails, so the falling piece stays on free cells.
 */
#include "frontend/tetrix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "frontend/atarix.h"
#include "game/state/game_fonts.h"

namespace {

// Filled cells (column, row) of each shape; -1 ends a list.
const int kShapeCells[kTetrixShapes][8][2] = {
    {{1, 1}, {-1, -1}},                                                 // single block
    {{0, 1}, {1, 1}, {2, 1}, {1, 0}, {-1, -1}},                         // T pointing up
    {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {-1, -1}},                         // row, top-left corner
    {{0, 1}, {1, 1}, {2, 1}, {2, 2}, {-1, -1}},                         // row, bottom-right corner
    {{0, 1}, {1, 1}, {2, 1}, {-1, -1}},                                 // row of three
    {{0, 1}, {1, 1}, {2, 1}, {1, 0}, {1, 2}, {-1, -1}},                 // plus
    {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {2, 2}, {-1, -1}},                 // row, two corners
    {{0, 1}, {1, 1}, {2, 1}, {2, 0}, {0, 2}, {-1, -1}},                 // row, other corners
    {{0, 0}, {1, 1}, {2, 2}, {-1, -1}},                                 // diagonal
    {{2, 0}, {1, 1}, {0, 2}, {-1, -1}},                                 // other diagonal
    {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {-1, -1}},                 // large corner
    {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {-1, -1}}, // H
    {{0, 0}, {0, 2}, {1, 2}, {2, 0}, {2, 2}, {-1, -1}},                 // cup
    {{1, 1}, {-1, -1}},                                                 // single block again
};

// Skips drawing when the menu font or the text is missing, so callers need no checks.
void Print(int x, int y, const char* text, uint32_t colour) {
    if (g_Fonts[kFontMenu] && text)
        g_Fonts[kFontMenu]->Print(x, y, text, colour, 2);
}

void PrintNumber(int x, int y, int value, uint32_t colour) {
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    Print(x, y, text, colour);
}

// Needs a non-null brick, which Draw checks beforehand.
void DrawBox(CPZTexture* brick, const int box[kTetrixBox], int x, int y) {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (box[3 * c + r])
                brick->BltAt(x + kTetrixCell * c, y + kTetrixCell * r, nullptr, 0xffffffffu, 0);
}

} // namespace

CTetrix::CTetrix()
    : score(0), level(1), gameState(TETRIX_NEVER_STARTED), totalPieces(0), piecesThisLevel(0),
      fallTimer(0.0f), pieceX(0), pieceY(0) {
    memset(piece, 0, sizeof piece);
    memset(next, 0, sizeof next);
    memset(well, 0, sizeof well);
}

// Level 1 gives 1.4 s per row and level 14 gives 0.1 s. From level 15 the floor applies, without
// which the time would reach zero and then go negative.
float CTetrix::FallTime(int level) {
    const float t = 1.5f - 0.1f * static_cast<float>(level);
    return t > 0.025f ? t : 0.025f;
}

// Counts take shapes from the front of kShapeCells, so reordering that table changes what each
// level offers. A count must not exceed kTetrixShapes, or FillShape would leave an empty box.
int CTetrix::ShapeCount(int level) {
    if (level <= 1)
        return 5;
    if (level <= 3)
        return 6;
    if (level <= 5)
        return 8;
    if (level == 6)
        return 10;
    if (level == 7)
        return 11;
    if (level == 8)
        return 13;
    return 14;
}

void CTetrix::FillShape(int shape, int box[kTetrixBox]) {
    // The size is spelled out because box is a pointer here, and its sizeof would not be that of
    // the array.
    memset(box, 0, sizeof(int) * kTetrixBox);
    if (shape < 0 || shape >= kTetrixShapes)
        return;
    for (const auto& cell : kShapeCells[shape]) {
        // The end marker is essential: unused table entries are zero and would otherwise fill cell
        // (0, 0). Column 2, row 1 sets box[7].
        if (cell[0] < 0)
            break;
        box[3 * cell[0] + cell[1]] = 1;
    }
}

void CTetrix::NextPiece() {
    memcpy(piece, next, sizeof piece);
    // Draws by the level at this moment. After a level-up the first piece to fall was therefore
    // still chosen from the previous level's shapes.
    FillShape(rand() % ShapeCount(level), next);
}

bool CTetrix::PieceFits() const {
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            if (!piece[3 * c + r])
                continue;
            const int wc = pieceX + c, wr = pieceY + r;
            // The bounds test must come before Cell, which does none. Only filled cells count, so
            // pieceX may be -1 when the box's left column is empty, as with the single block.
            if (wc < 0 || wc >= kTetrixWellWidth || wr < 0 || wr >= kTetrixWellDepth)
                return false;
            if (Cell(wc, wr))
                return false;
        }
    return true;
}

void CTetrix::RotatePiece(int direction) {
    int old[kTetrixBox];
    memcpy(old, piece, sizeof old);
    // Reads from a copy because each cell's source would otherwise be overwritten. Clockwise, the
    // top-left cell (0, 0) moves to (2, 0); the two directions are exact inverses, which Fall uses
    // to undo a turn.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            piece[3 * c + r] = direction > 0 ? old[3 * r + (2 - c)] : old[3 * (2 - r) + c];
}

int CTetrix::ClearFullRows() {
    int removed = 0;
    // Going from top to bottom works in one pass, since the row shifted into r was already found
    // not full.
    for (int r = 0; r < kTetrixWellDepth; ++r) {
        bool full = true;
        for (int c = 0; c < kTetrixWellWidth && full; ++c)
            full = Cell(c, r) != 0;
        if (!full)
            continue;
        for (int c = 0; c < kTetrixWellWidth; ++c) {
            int* column = well + kTetrixWellDepth * c;
            // Cells of a column lie together, so moving r integers lowers all rows above r by one.
            // For r = 0 nothing moves and the row is just cleared.
            memmove(column + 1, column, sizeof(int) * r);
            column[0] = 0;
        }
        ++removed;
    }
    // Two rows at level 2 score 2 x 2 x 40 = 160.
    score += removed * level * 40;
    return removed;
}

void CTetrix::Start() {
    score = 0;
    piecesThisLevel = 0;
    totalPieces = 0;
    level = 1;
    pieceX = 0;
    pieceY = 0;
    memset(well, 0, sizeof well);
    // Only fills next; Spawn, later in the same Update, calls NextPiece again and makes that shape
    // the falling piece.
    NextPiece();
    gameState = TETRIX_SPAWN;
}

void CTetrix::Spawn() {
    fallTimer = FallTime(level);
    pieceX = 4;
    pieceY = 0;
    ++piecesThisLevel;
    ++totalPieces;
    NextPiece();
    // A new piece that overlaps filled cells at column 4, row 0 ends the game.
    gameState = PieceFits() ? TETRIX_FALLING : TETRIX_GAME_OVER;
}

void CTetrix::Land() {
    // Writes without bounds checks, relying on Fall having put the piece back at its last fitting
    // position.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (piece[3 * c + r])
                well[kTetrixWellDepth * (pieceX + c) + pieceY + r] = 1;
    ClearFullRows();
    score += level;
    // Runs after scoring, so the landing piece counts at the old level. Level 1 ends when piece 31
    // lands, level 2 after another 36.
    if (piecesThisLevel > 5 * level + 25) {
        piecesThisLevel = 0;
        ++level;
    }
    gameState = TETRIX_SPAWN;
}

void CTetrix::Fall(CAtarix& terminal, float dt) {
    // Shortens only the current wait to 0.02 s. The timer is reset after the step, so one taken
    // key hurries one row.
    if (terminal.TakeKey(kTetrixSlotDrop) && fallTimer > 0.02f)
        fallTimer = 0.02f;

    // Clockwise wins over anticlockwise, and a turn that does not fit is undone without trying a
    // neighbouring column. Turning comes before moving sideways, so the move is tested with the
    // new orientation.
    if (terminal.TakeKey(kTetrixSlotClockwise)) {
        RotatePiece(1);
        if (!PieceFits())
            RotatePiece(-1);
    } else if (terminal.TakeKey(kTetrixSlotAnticlockwise)) {
        RotatePiece(-1);
        if (!PieceFits())
            RotatePiece(1);
    }

    if (terminal.TakeKey(kTetrixSlotLeft)) {
        --pieceX;
        if (!PieceFits())
            ++pieceX;
    } else if (terminal.TakeKey(kTetrixSlotRight)) {
        ++pieceX;
        if (!PieceFits())
            --pieceX;
    }

    fallTimer -= dt;
    // At most one row per frame, however large dt is; time beyond zero is dropped by the reset.
    if (fallTimer <= 0.0f) {
        fallTimer = FallTime(level);
        ++pieceY;
        if (!PieceFits()) {
            --pieceY;
            Land();
        }
    }
}

bool CTetrix::Update(CAtarix& terminal, float dt) {
    if (gameState == TETRIX_START)
        Start();
    if (gameState == TETRIX_SPAWN)
        Spawn();
    // Remembered before Fall, which may change the state to TETRIX_SPAWN on landing; the frame is
    // then still drawn instead of flickering blank.
    const bool falling = gameState == TETRIX_FALLING;
    if (falling)
        Fall(terminal, dt);
    if (falling || gameState == TETRIX_GAME_OVER)
        Draw(terminal.originX, terminal.originY, terminal.pictures[1]);
    return terminal.TakeKey(kTetrixSlotReturn);
}

void CTetrix::Draw(int x, int y, CPZTexture* brick) const {
    if (gameState == TETRIX_GAME_OVER) {
        const uint32_t title = Rgba(50, 60, 50, 200), choice = Rgba(20, 25, 20, 200);
        Print(x + 127, y + 50, GetText(ATARIX_GAME_OVER), title);
        char line[32];
        snprintf(line, sizeof line, "Score: %i", score);
        Print(x + 127, y + 60, line, title);
        Print(x + 127, y + 72, GetText(ATARIX_BACK_TO_MENU), choice);
        Print(x + 127, y + 84, GetText(ATARIX_RESTART), choice);
        return;
    }
    if (brick) {
        // The well starts at (73, 12) from the origin with 7-pixel cells, so cell (8, 19) is drawn
        // at (129, 145). The falling piece uses the same offsets and must change with them.
        for (int c = 0; c < kTetrixWellWidth; ++c)
            for (int r = 0; r < kTetrixWellDepth; ++r)
                if (Cell(c, r))
                    brick->BltAt(x + 73 + kTetrixCell * c, y + 12 + kTetrixCell * r, nullptr,
                                 0xffffffffu, 0);
        DrawBox(brick, piece, x + 73 + kTetrixCell * pieceX, y + 12 + kTetrixCell * pieceY);
    }
    Print(x + 172, y + 18, "NEXT", Rgba(45, 50, 40, 200));
    if (brick)
        DrawBox(brick, next, x + 160, y + 29);
    const uint32_t label = Rgba(35, 40, 30, 200), value = Rgba(25, 30, 20, 255);
    Print(x + 172, y + 62, GetText(ATARIX_SCORE), label);
    PrintNumber(x + 172, y + 74, score, value);
    Print(x + 172, y + 98, GetText(ATARIX_LEVEL), label);
    PrintNumber(x + 172, y + 110, level, value);
}
