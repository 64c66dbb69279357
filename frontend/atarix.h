// The ATARIX terminal: a small computer that slides out to the left of the
// menu panel on the item page when the hero owns device 19 and the shown
// cargo item can be cracked (its type has an atarix_item list), or the shown
// item is the device itself. Its menu offers an automatic crack, a manual
// crack (a four-digit code guessed in seven tries) and the Tetrix game; a
// success turns the item into one of the listed types, a failure destroys it.
// Owned by the menu (CMenu::atarix), which calls Update once per frame.
#pragma once

#include "frontend/tetrix.h"

class CExternalText;
class CHero;
class CPZTexture;
class CShopItem;

constexpr int kAtarixKeys = 12;  // keypad keys: digits by slot 9 - d, delete, enter
constexpr int kAtarixRows = 7;   // tries of a manual crack
constexpr int kAtarixDigits = 4; // digits of the code
constexpr int kAtarixSlotDelete = 10;
constexpr int kAtarixSlotEnter = 11;
constexpr int kAtarixKeyDelete = -1; // keypad values besides the digits
constexpr int kAtarixKeyEnter = -2;
constexpr float kAtarixKeyRepeat = 0.25f;
constexpr float kAtarixDropRepeat = 0.025f; // the 0 key while the game runs
constexpr float kAtarixMessageTime = 2.0f;
constexpr int kAtarixOriginY = 356;

enum AtarixState {
    ATARIX_CLOSED = 0,
    ATARIX_OPEN = 1,
    ATARIX_SUCCESS = 2, // showing a success
    ATARIX_FAILURE = 3, // showing a failure
};

enum AtarixMode {
    ATARIX_MODE_MENU = 0,
    ATARIX_MODE_MANUAL = 1,
    ATARIX_MODE_TETRIX = 2,
};

// Indices of CAtarix::texts.
enum AtarixText {
    ATARIX_TEXT_CAPTION = 0, // ATARIX_CRACK_CAPTION
    ATARIX_TEXT_INPUT,
    ATARIX_TEXT_RESULT,
    ATARIX_TEXT_CRACKED,
    ATARIX_TEXT_FAILED,
    kAtarixTextCount,
};

class CAtarix {
public:
    CAtarix();
    ~CAtarix();
    CAtarix(const CAtarix&) = delete;
    CAtarix& operator=(const CAtarix&) = delete;

    // Loads the two pictures and looks up the key sound and the five texts.
    // False when a picture or a text is missing.
    bool Init();
    // One frame from the menu's draw: slide, keypad, display by state, modes.
    void Update();
    // One keypad key: value 0..9, kAtarixKeyDelete or kAtarixKeyEnter; slot 0..11.
    void OnKey(int value, int slot);
    // min(10 + 5 x the owner's crack counter, 100) percent.
    int GetAutoCrackChance() const;
    // Empties the board, starts at row 0 and draws a code of four different digits.
    void StartManualCrack();
    // Replaces the shown cargo item by a random type of its crack list;
    // counted (a manual crack) raises the owner's crack counter.
    void CrackSucceeded(bool counted);
    // Destroys the item under crack.
    void CrackFailed(bool withMessage);
    // True when the slot's latch is set, clearing it (the game's input).
    bool TakeKey(int slot);
    // One frame of the Tetrix game at the terminal's origin; its return key
    // goes back to the terminal's menu.
    void UpdateTetrix();
    // The Tetrix game's steps, on the terminal's game: the next piece falls
    // and a new next one is drawn; the falling piece lies in the well on
    // empty cells; a turn of its box (direction > 0 clockwise on screen);
    // the full rows removed, scoring rows x level x 40.
    void NextPiece();
    bool PieceFits() const;
    void RotatePiece(int direction);
    void ClearFullRows();

    // The page switch onto the item page showing item (null for none): opens
    // the terminal on a crackable item, failing a manual crack in progress.
    void ShowItem(CHero* hero, CShopItem* item);
    // The page switch's rule: a cargo item whose type lists crack results, or
    // the hero's own ATARIX device.
    static bool IsCrackable(const CHero* hero, const CShopItem* item);
    // The mark of a submitted cell: 0 green (right place), 1 yellow (another
    // digit of the code), 2 red (not in the code, or empty).
    int Mark(int position, int row) const;

    CHero* owner;             // not owned
    int state;                // AtarixState
    int pressed[kAtarixKeys]; // 1 pressed (brightening), -1 releasing, 0 idle
    int maxRows;
    int board[kAtarixDigits][kAtarixRows]; // -1 empty
    int row;                               // row being entered 0..7; -1 when no manual crack runs
    int column;                            // last filled position of the row, -1..3
    int code[kAtarixDigits];
    int keySound;
    int mode;                // AtarixMode
    float glow[kAtarixKeys]; // darkening of the keys, 0..170
    float fade;              // 0..255, how far the terminal is out
    float messageTimer;      // seconds left of a shown result
    float phase;             // of the pulsing texts
    unsigned char crackable;
    CPZTexture* pictures[2];                // owned: the terminal, the game's brick
    CExternalText* texts[kAtarixTextCount]; // bundle texts, not owned
    int originX, originY;                   // top-left corner on screen this frame
    CTetrix tetrix;
    float repeatTimer[kAtarixKeys];
    int keyLatch[kAtarixKeys]; // 1 while the key waits for its repeat

private:
    bool OwnsTerminal() const;
    bool IsOwnDevice(const CShopItem* item) const;
    bool InInventory(const CShopItem* item) const;
    // Takes item out of every weapon set (rebuilding the weapons when the
    // current set held it), drops the menu's pointers to it, then unlinks
    // and deletes it.
    void DestroyItem(CShopItem* item);
    void ReadKeypad(float dt);
    void ReadKeys();
    void DrawResult(bool success, float dt);
    void DrawMenu();
    void DrawManualCrack(float dt);
    // The board's rows; false when the crack ended in this frame.
    bool DrawBoard();
};
