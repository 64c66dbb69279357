// Tetrix: the falling-blocks game of the ATARIX terminal, drawn inside the
// terminal's screen. Pieces of up to seven cells in a 3 x 3 box fall into a
// well 9 cells wide and 20 deep; full rows vanish and score; the fall speeds
// up with the level and higher levels bring more shapes. The terminal holds
// one and feeds it its keypad latches; nothing of it is saved.
#pragma once

class CAtarix;
class CPZTexture;

constexpr int kTetrixWellWidth = 9;
constexpr int kTetrixWellDepth = 20;
constexpr int kTetrixBox = 9; // cell k = 3 x column + row
constexpr int kTetrixShapes = 14;
constexpr int kTetrixCell = 7; // pixels

// Keypad slots of the game's keys.
constexpr int kTetrixSlotLeft = 5;
constexpr int kTetrixSlotRight = 3;
constexpr int kTetrixSlotClockwise = 1;
constexpr int kTetrixSlotAnticlockwise = 7;
constexpr int kTetrixSlotDrop = 9;
constexpr int kTetrixSlotReturn = 11;

enum TetrixState {
    TETRIX_NEVER_STARTED = -1,
    TETRIX_START = 0,
    TETRIX_SPAWN = 1,
    TETRIX_FALLING = 2,
    TETRIX_GAME_OVER = 3,
};

class CTetrix {
public:
    CTetrix();

    // The next piece becomes the falling piece; a new next piece is drawn
    // from the shapes the level allows.
    void NextPiece();
    // Every filled cell of the piece at (pieceX + column, pieceY + row) lies
    // inside the well on an empty cell.
    bool PieceFits() const;
    // direction > 0 turns the box clockwise on screen, else anticlockwise.
    void RotatePiece(int direction);
    // Removes the full rows and scores rows x level x 40; the rows removed.
    int ClearFullRows();
    // One frame: the state machine with the terminal's key latches, then the
    // drawing at the terminal's origin. True when the return key was taken.
    bool Update(CAtarix& terminal, float dt);
    // Draws the well, the pieces and the texts, or the game-over screen.
    void Draw(int x, int y, CPZTexture* brick) const;

    int Cell(int c, int r) const { return well[kTetrixWellDepth * c + r]; }

    // max(1.5 - 0.1 level, 0.025) seconds.
    static float FallTime(int level);
    // Shapes drawn from at a level: 5, 6, 8, 10, 11, 13 or 14.
    static int ShapeCount(int level);
    // The cells of shape number (0..13) into box.
    static void FillShape(int shape, int box[kTetrixBox]);

    int piece[kTetrixBox];
    int next[kTetrixBox];
    int score;
    int level;
    int gameState; // TetrixState
    int totalPieces;
    int piecesThisLevel;
    int well[kTetrixWellWidth * kTetrixWellDepth]; // cell (c, r) at 20 c + r, row 0 on top
    float fallTimer;
    int pieceX, pieceY;

private:
    void Start();
    void Spawn();
    void Fall(CAtarix& terminal, float dt);
    void Land();
};
