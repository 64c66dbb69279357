/*
 * Runs the terminal as a small state machine driven once per frame by Update, which returns at
 * once until an owner is set; ShowItem sets it for a crackable item. Update ages the key latches,
 * moves the panel, reads mouse and keyboard into OnKey and then draws the view that state, mode
 * and row select. OnKey only records a manual guess: DrawBoard judges the submitted rows while
 * drawing them, so the drawing pass also ends a crack. CrackSucceeded and CrackFailed change the
 * hero's inventory and the menu's item pointers together, because both refer to the same items.
 */
#include "frontend/atarix.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "frontend/menu.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/hud.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"

namespace {

constexpr const char* kPictureFiles[2] = {"data\\menu\\atarix\\atarix.bmp",
                                          "data\\menu\\atarix\\tetris_brick.bmp"};
constexpr const char* kTextNames[kAtarixTextCount] = {
    "ATARIX_CRACK_CAPTION", "ATARIX_INPUT", "ATARIX_RESULT", "ATARIX_CRACKED", "ATARIX_FAILED"};
constexpr float kSlideSpeed = 1000.0f;    // fade units per second
constexpr float kSlideWidth = 0.7763975f; // pixels per fade unit
constexpr int kItemPage = 2;
constexpr float kPi = 3.14159265f;
constexpr int kGuiSheet = kMenuTextureHelpBar;

// Keyboard keys beside the keypad's own: input code, value, slot.
struct ExtraKey {
    int code, value, slot;
};
// Each slot is 9 - value, as on the keypad, so an arrow and its digit key share one latch, one
// repeat timer and one glow.
constexpr ExtraKey kArrowKeys[] = {{276, 4, 5}, {275, 6, 3}, {273, 8, 1}, {274, 2, 7}};
constexpr ExtraKey kBackspace = {8, kAtarixKeyDelete, kAtarixSlotDelete};
constexpr ExtraKey kEnter = {13, kAtarixKeyEnter, kAtarixSlotEnter};
constexpr ExtraKey kSpace = {32, 0, 9};

// The pulsing alpha of the result texts and the cursor.
unsigned Pulse(float phase) {
    // The sine swings the result between 55 and 255, which stays inside the range of an alpha
    // byte.
    return static_cast<unsigned>(static_cast<int>(std::sin(phase) * 100.0f + 155.0f));
}

// Value of the keypad key in row r, column c; its slot is 9 - value for the
// digits, then 10 and 11 for delete and enter.
int KeyValue(int r, int c) {
    // The top row gives 7, 8, 9 and the third 1, 2, 3; the last row gives 0, -1 (delete) and -2
    // (enter).
    if (r < 3)
        return 7 - 3 * r + c;
    return c == 0 ? 0 : -c;
}

int KeySlot(int value) {
    return 9 - value;
}

void Print(int x, int y, const char* text, uint32_t colour, int align) {
    if (g_Fonts[kFontMenu] && text)
        g_Fonts[kFontMenu]->Print(x, y, text, colour, align);
}

const char* TextOf(const CExternalText* text) {
    return text ? text->text : nullptr;
}

} // namespace

CAtarix::CAtarix()
    : owner(nullptr), state(ATARIX_CLOSED), maxRows(kAtarixRows), row(-1), column(0), keySound(-1),
      mode(ATARIX_MODE_MENU), fade(0.0f), messageTimer(0.0f), phase(0.0f),
      crackable(0), pictures{}, texts{}, originX(0), originY(0) {
    memset(pressed, 0, sizeof pressed);
    memset(board, 0, sizeof board);
    memset(code, 0, sizeof code);
    memset(glow, 0, sizeof glow);
    memset(repeatTimer, 0, sizeof repeatTimer);
    memset(keyLatch, 0, sizeof keyLatch);
}

CAtarix::~CAtarix() {
    for (CPZTexture*& picture : pictures) {
        delete picture;
        picture = nullptr;
    }
}

bool CAtarix::Init() {
    for (int i = 0; i < 2; ++i) {
        // Deleting the old picture first lets Init run again without leaking. A picture that fails
        // to load ends Init before the sound and texts are looked up, whereas a missing text only
        // turns the result false and the loop goes on.
        delete pictures[i];
        pictures[i] = new CPZTexture();
        if (pictures[i]->Load(kPictureFiles[i], PZ_COLOUR_KEY) != 0)
            return false;
    }
    keySound = FindSound("ATARIX_KEY");
    bool found = true;
    for (int i = 0; i < kAtarixTextCount; ++i) {
        texts[i] = GetBundleText(kTextNames[i]);
        found = found && texts[i];
    }
    return found;
}

bool CAtarix::OwnsTerminal() const {
    const CShopItem* device = owner ? owner->devices[DEV_ATARIX] : nullptr;
    // A device whose count is 0 does not count as owned.
    return device && device->count != 0;
}

bool CAtarix::IsOwnDevice(const CShopItem* item) const {
    return item && owner && item == owner->devices[DEV_ATARIX];
}

bool CAtarix::InInventory(const CShopItem* item) const {
    if (!item || !owner || !owner->items)
        return false;
    for (const CShopItem* it = owner->items->head; it; it = it->next)
        if (it == item)
            return true;
    return false;
}

bool CAtarix::IsCrackable(const CHero* hero, const CShopItem* item) {
    if (!item)
        return false;
    // The hero's own device passes without a crack list, so that its page can open the terminal;
    // CrackSucceeded and CrackFailed both refuse it as a target.
    if (hero && item == hero->devices[DEV_ATARIX])
        return true;
    return item->state == ITEM_STATE_CARGO && item->type && item->type->atarixList &&
           item->type->atarixList->count > 0;
}

void CAtarix::ShowItem(CHero* hero, CShopItem* item) {
    if (IsCrackable(hero, item)) {
        owner = hero;
        if (mode == ATARIX_MODE_MANUAL) {
            // The running crack is failed before crackItem is overwritten below, because
            // CrackFailed destroys the item that pointer names.
            CrackFailed(false);
            row = -1;
            mode = ATARIX_MODE_MENU;
        }
        // Set after CrackFailed, which may have left the state at ATARIX_FAILURE.
        state = ATARIX_OPEN;
        if (g_Menu)
            g_Menu->crackItem = item;
    } else if (mode == ATARIX_MODE_MANUAL) {
        CrackFailed(false);
        row = -1;
    }
}

int CAtarix::GetAutoCrackChance() const {
    // Without an owner the chance is 10. A counter of 18 gives 10 + 90 = 100, and the cap holds
    // for higher ones.
    const int chance = 10 + 5 * (owner ? owner->atarix : 0);
    return chance < 100 ? chance : 100;
}

void CAtarix::StartManualCrack() {
    for (auto& position : board)
        for (int& cell : position)
            cell = -1;
    row = 0;
    // No cell is filled yet; OnKey raises column before it stores, so the first digit lands in
    // position 0.
    column = -1;
    phase = 0.0f;
    for (int i = 0; i < kAtarixDigits; ++i) {
        bool taken;
        // Digit i is redrawn until it differs from those before it. With 7 already in code[0], a 7
        // drawn for code[1] is thrown away and only code[1] is drawn again.
        do {
            code[i] = rand() % 10;
            taken = false;
            for (int j = 0; j < i; ++j)
                taken = taken || code[j] == code[i];
        } while (taken);
    }
}

int CAtarix::Mark(int position, int r) const {
    const int digit = board[position][r];
    if (digit == code[position])
        return 0;
    // Digits are not counted off: against the code 1234, the entry 1111 gives one green and three
    // yellows. An empty cell holds -1, which equals no code digit, and so ends as 2.
    for (int j = 0; j < kAtarixDigits; ++j)
        if (digit == code[j])
            return 1;
    return 2;
}

// Callers check InInventory first, since owner and owner->items are used here without a null test.
void CAtarix::DestroyItem(CShopItem* item) {
    const CWeaponSet* current = owner->curr_ws >= 0 && owner->curr_ws < kHeroWeaponSets
                                    ? owner->weapon_sets[owner->curr_ws]
                                    : nullptr;
    // Looked up before the item leaves the weapon sets, because afterwards the current set no
    // longer tells whether it held the item.
    bool mounted = false;
    for (int i = 0; current && i < current->slots.count; ++i)
        mounted = mounted || current->slots.items[i] == item;
    owner->RemoveItemFromWeaponSets(item);
    if (mounted)
        owner->ReBuildWeaponsByWeaponSet();
    if (g_Menu)
        g_Menu->ForgetItem(item);
    // Comes last because it deletes the item, which the steps above still use.
    owner->items->Remove(item, true);
}

void CAtarix::CrackSucceeded(bool counted) {
    CShopItem* crack = g_Menu ? g_Menu->crackItem : nullptr;
    if (!owner || IsOwnDevice(crack))
        return;
    // Only a cargo item of the hero is turned; stock and devices never are.
    CShopItem* shown = g_Menu ? g_Menu->shownItem : nullptr;
    if (!shown || shown->state != ITEM_STATE_CARGO || !InInventory(shown))
        return;

    const CPZIList* list = shown->type ? shown->type->atarixList : nullptr;
    // Picks one list entry at random: with three entries and a rand() of 8, 8 % 3 = 2 takes the
    // third. The entry is an index into g_ShopItemTypes and is range-checked before use.
    const int index = list && list->count > 0 ? list->data[rand() % list->count] : 0;
    CShopItemType* type = g_ShopItemTypes && index >= 0 && index < g_ShopItemTypes->count
                              ? g_ShopItemTypes->items[index]
                              : nullptr;
    CShopItem* item = new CShopItem();
    // The new item is given its type before the shown one is touched, so a failing SetType costs
    // the hero nothing.
    if (item->SetType(type) != 0) {
        delete item;
    } else {
        item->state = ITEM_STATE_CARGO;
        // Counts the items ahead of the shown one so that the replacement goes in at the same
        // index; a third item has position 2.
        int position = 0;
        for (const CShopItem* it = owner->items->head; it && it != shown; it = it->next)
            ++position;
        owner->items->Insert(item, position);
        // Compared before DestroyItem, which drops the menu's pointers to the shown item and
        // deletes it.
        const bool cargoView = g_Menu->cargoItem == shown;
        DestroyItem(shown);
        g_Menu->shownItem = item;
        if (cargoView)
            g_Menu->cargoItem = item;
        // With no item under crack, the CrackFailed that Update calls while sliding the terminal
        // away after a manual crack returns without destroying anything.
        g_Menu->crackItem = nullptr;
        // Through the menu's hook: the shop installs its picture loader there.
        g_MenuHooks.loadItemPicture(1);
        state = ATARIX_SUCCESS;
        Log("ATARIX: crack succeeded");
        messageTimer = kAtarixMessageTime;
        phase = kPi;
    }
    if (counted)
        ++owner->atarix;
}

void CAtarix::CrackFailed(bool withMessage) {
    CShopItem* crack = g_Menu ? g_Menu->crackItem : nullptr;
    if (!crack || !owner || IsOwnDevice(crack))
        return;
    // The item may have left the inventory since the crack began. InInventory compares addresses
    // without reading the item, and here only the menu's pointer is dropped.
    if (!InInventory(crack)) {
        g_Menu->crackItem = nullptr;
        return;
    }
    if (state != ATARIX_FAILURE)
        Log("ATARIX: crack failed");
    state = ATARIX_FAILURE;
    // Without a message the timer is not started; if it stands at 0, Update sees no result to show
    // and slides the terminal away.
    if (withMessage) {
        messageTimer = kAtarixMessageTime;
        phase = kPi;
    }
    DestroyItem(crack);
}

bool CAtarix::TakeKey(int slot) {
    if (slot < 0 || slot >= kAtarixKeys || !keyLatch[slot])
        return false;
    // Clearing the latch makes a press count once: while the slot's repeat timer still runs, OnKey
    // does not set the latch again, even if the key stays held.
    keyLatch[slot] = 0;
    return true;
}

void CAtarix::OnKey(int value, int slot) {
    if (slot >= 0 && slot < kAtarixKeys) {
        // The timer holds back only the latch and the sound. The entries further down are made on
        // each call, so callers test keyLatch first, as ReadKeypad and ReadKeys do.
        if (repeatTimer[slot] <= 0.0f) {
            repeatTimer[slot] =
                value == 0 && mode == ATARIX_MODE_TETRIX ? kAtarixDropRepeat : kAtarixKeyRepeat;
            keyLatch[slot] = 1;
            PlaySound(keySound, false, -1, -1);
        }
        pressed[slot] = 1;
    }

    if (mode == ATARIX_MODE_MANUAL) {
        // Only an open terminal's running crack takes entries, and never past
        // the last row.
        if (state != ATARIX_OPEN || row < 0 || row >= maxRows)
            return;
        if (value >= 0 && value <= 9) {
            // Column stops at 3, so a fifth digit is ignored until one is deleted or the row is
            // entered.
            if (column < kAtarixDigits - 1)
                board[++column][row] = value;
        } else if (value == kAtarixKeyDelete) {
            if (column >= 0)
                board[column--][row] = -1;
        } else if (value == kAtarixKeyEnter) {
            // Enter accepts a short row too; its empty cells stay -1 and are marked red. The
            // seventh enter makes row 7, which blocks further entries until DrawBoard gives the
            // verdict.
            column = -1;
            ++row;
        }
    } else if (mode == ATARIX_MODE_MENU) {
        if (value == 2) {
            Log("ATARIX: Tetrix started");
            mode = ATARIX_MODE_TETRIX;
            tetrix.gameState = TETRIX_START;
        } else if (crackable && value == 0) {
            if (IsOwnDevice(g_Menu ? g_Menu->crackItem : nullptr))
                return;
            if (rand() % 100 > GetAutoCrackChance())
                CrackFailed(true);
            else
                CrackSucceeded(false);
        } else if (crackable && value == 1) {
            Log("ATARIX: manual crack started");
            mode = ATARIX_MODE_MANUAL;
            // The latch set above keeps this press of 1 from also being entered as the first digit
            // until its repeat time has passed.
            StartManualCrack();
        }
    }
}

void CAtarix::ReadKeypad(float dt) {
    const bool keys = !g_FrontEnd.Shows(kCatchConsole);
    const CCursor* cursor = g_Menu ? g_Menu->cursor : nullptr;
    CPZTexture* sheet = g_Menu ? g_Menu->textures[kGuiSheet] : nullptr;
    const CPZRect cell = {17, 0, 34, 17};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const int v = KeyValue(r, c), s = KeySlot(v);
            // For a digit slot '9' - s is the digit's own character: slot 5 tests '4' and enters
            // the value 4. The latch test keeps a held key from entering on every frame.
            if (keys && (InputHeld(265 - s) || InputHeld('9' - s)) && !keyLatch[s])
                OnKey(v, s);

            // Keys are 17 pixels square on an 18 pixel grid: the 5 (r = 1, c = 1) covers x 25 to
            // 42 and y 97 to 114 from the origin.
            const CPZRect box = {originX + 7 + 18 * c, originY + 79 + 18 * r, originX + 24 + 18 * c,
                                 originY + 96 + 18 * r};
            const bool in = cursor && cursor->IsIn(box.left, box.top, box.right, box.bottom);
            // A pressed key climbs to 170, turns to releasing (-1), falls to 70 and becomes idle
            // again; an idle key settles at 90 under the cursor and at 0 elsewhere. From 0 the
            // climb at 800 per second takes about 0.21 s.
            if ((in && pressed[s] >= 0) || pressed[s] > 0) {
                glow[s] += 800.0f * dt;
                if (glow[s] > 90.0f && pressed[s] == 0)
                    glow[s] = 90.0f;
                if (pressed[s] == 1 && glow[s] > 170.0f) {
                    glow[s] = 170.0f;
                    pressed[s] = -1;
                }
                if (InputHeld(kInputMouseLeft) && !keyLatch[s])
                    OnKey(v, s);
            } else {
                glow[s] -= 1000.0f * dt;
                if (pressed[s] == 0 && glow[s] < 0.0f)
                    glow[s] = 0.0f;
                if (pressed[s] == -1 && glow[s] < 70.0f) {
                    glow[s] = 70.0f;
                    pressed[s] = 0;
                }
            }
            if (sheet)
                sheet->Blt(&box, &cell, Rgba(0, 0, 0, static_cast<unsigned>(glow[s])), 0);
        }
}

void CAtarix::ReadKeys() {
    if (g_FrontEnd.Shows(kCatchConsole))
        return;
    const auto feed = [this](const ExtraKey& key) {
        if (InputHeld(key.code) && !keyLatch[key.slot]) {
            OnKey(key.value, key.slot);
            return true;
        }
        return false;
    };
    for (const ExtraKey& key : kArrowKeys)
        feed(key);
    // Backspace wins when both keys are held, so one frame cannot both delete a digit and submit
    // the row through these two.
    if (!feed(kBackspace))
        feed(kEnter);
    // Space carries the value 0, which a manual crack would take as a digit.
    if (mode != ATARIX_MODE_MANUAL)
        feed(kSpace);
}

void CAtarix::DrawResult(bool success, float dt) {
    const uint32_t colour = Rgba(0, 0, 0, Pulse(phase));
    Print(originX + 130, originY + 66,
          TextOf(texts[success ? ATARIX_TEXT_CRACKED : ATARIX_TEXT_FAILED]), colour, 2);
    Print(originX + 130, originY + 80, success ? ";-)" : ";-(", colour, 2);
    // The timer runs only while the result is drawn. Once it reaches 0, Update starts the slide
    // out, and the text stays on the terminal until that ends because the state is kept.
    messageTimer -= dt;
    phase += 20.0f * dt;
}

void CAtarix::DrawMenu() {
    const int x = originX, y = originY;
    Print(x + 130, y + 17, "ATARIX MENU", Rgba(40, 50, 40, 255), 2);
    char line[48];
    snprintf(line, sizeof line, "0 - Auto crack (%i %%)", GetAutoCrackChance());
    // The crack lines are dimmed while OnKey would ignore 0 and 1.
    const uint32_t cracks = Rgba(10, 20, 10, crackable ? 255 : 100);
    const uint32_t plain = Rgba(10, 20, 10, 255);
    Print(x + 80, y + 29, line, cracks, 0);
    Print(x + 80, y + 41, "1 - Manual crack", cracks, 0);
    Print(x + 80, y + 57, "2 - Tetrix", plain, 0);
    Print(x + 80, y + 143, "BACK - Close", plain, 0);
}

bool CAtarix::DrawBoard() {
    // Rows before row are submitted and get marks, row itself shows the digits typed so far, and i
    // reaches maxRows only after the last try was submitted.
    for (int i = 0; i <= row; ++i) {
        const int y = originY + 48 + 10 * i;
        int greens = 0;
        if (i < maxRows) {
            if (i < row)
                for (int c = 0; c < kAtarixDigits; ++c) {
                    // Ordered by the result of Mark: green, yellow, red.
                    static const uint32_t kMarks[3] = {Rgba(0, 255, 0, 255), Rgba(255, 255, 0, 255),
                                                       Rgba(255, 0, 0, 255)};
                    const int mark = Mark(c, i);
                    greens += mark == 0;
                    Print(originX + 130 + 9 * c, y, "#", kMarks[mark], 0);
                }
            for (int c = 0; c < kAtarixDigits && (i < row || c <= column); ++c)
                if (board[c][i] >= 0) {
                    char digit[12];
                    snprintf(digit, sizeof digit, "%i", board[c][i]);
                    Print(originX + 80 + 9 * c, y, digit, Rgba(0, 0, 0, 255), 0);
                }
        }
        // Once a crack has ended the rows are only drawn, so it is not judged a second time.
        if (state != ATARIX_OPEN)
            continue;
        // Tested before the row limit, so a correct seventh try (i = 6) wins before i = 7 can fail
        // the crack.
        if (greens == kAtarixDigits) {
            CrackSucceeded(true);
            return false;
        }
        if (i >= maxRows) {
            CrackFailed(true);
            return false;
        }
    }
    return true;
}

void CAtarix::DrawManualCrack(float dt) {
    const int x = originX, y = originY;
    CPZTexture* flare = g_Hud ? g_Hud->diodeFlare : nullptr;
    if (flare) {
        CPZScreen::SetBlendAdditive();
        flare->BltScaledXY(x + 150, y - 5, nullptr, 1.5f, 0.75f, Rgba(255, 0, 0, 150), 0);
        // Back to alpha blending before the board and texts are drawn.
        CPZScreen::SetBlendAlpha();
    }
    // The crack ended during this call, so the headings and cursor are left out; DrawResult takes
    // over in the next frame when a result was set.
    if (!DrawBoard())
        return;
    Print(x + 130, y + 19, TextOf(texts[ATARIX_TEXT_CAPTION]), Rgba(20, 30, 20, 255), 2);
    const uint32_t heading = Rgba(40, 60, 40, 255);
    Print(x + 78, y + 33, TextOf(texts[ATARIX_TEXT_INPUT]), heading, 0);
    Print(x + 130, y + 33, TextOf(texts[ATARIX_TEXT_RESULT]), heading, 0);
    phase += 5.0f * dt;
    // The cursor stands one cell after the last digit: column -1 puts it at x + 80, where the
    // first digit goes, and column 1 at x + 98, the third.
    Print(x + 89 + 9 * column, y + 48 + 10 * row, ":", Rgba(0, 0, 0, Pulse(phase)), 0);
}

void CAtarix::UpdateTetrix() {
    if (tetrix.Update(*this, FrameTime()))
        mode = ATARIX_MODE_MENU;
}

void CAtarix::NextPiece() {
    tetrix.NextPiece();
}

bool CAtarix::PieceFits() const {
    return tetrix.PieceFits();
}

void CAtarix::RotatePiece(int direction) {
    tetrix.RotatePiece(direction);
}

void CAtarix::ClearFullRows() {
    tetrix.ClearFullRows();
}

void CAtarix::Update() {
    if (!owner)
        return;
    const float dt = FrameTime();
    CShopItem* shown = g_Menu ? g_Menu->shownItem : nullptr;
    crackable = shown && shown->type && shown->type->atarixList ? 1 : 0;

    // Runs before the keys are read, so a key still held when its time is up counts again in this
    // same frame.
    for (int s = 0; s < kAtarixKeys; ++s) {
        repeatTimer[s] -= dt;
        if (repeatTimer[s] <= 0.0f) {
            repeatTimer[s] = 0.0f;
            keyLatch[s] = 0;
        }
    }

    const int page = g_Menu ? g_Menu->page : -1;
    const bool result = (state == ATARIX_SUCCESS || state == ATARIX_FAILURE) && messageTimer > 0.0f;
    // An open terminal needs the item page, except during Tetrix, which keeps it out on other
    // pages; a result keeps it out on any page until its message time is over.
    const bool wanted = OwnsTerminal() && ((state == ATARIX_OPEN && page == kItemPage) || result ||
                                           (state == ATARIX_OPEN && mode == ATARIX_MODE_TETRIX));
    const bool wasOut = fade > 0.0f;
    if (wanted) {
        const int panelFade = g_Menu ? g_Menu->panelFade : 0;
        // While the menu panel itself is still fading the terminal copies its fade; with the panel
        // fully in it moves at its own speed, 20 units in a frame of 0.02 s.
        if (panelFade > 254)
            fade = fade + kSlideSpeed * dt < 255.0f ? fade + kSlideSpeed * dt : 255.0f;
        else
            fade = static_cast<float>(panelFade);
    } else {
        // Leaving during a manual crack counts as a failure.
        if (row >= 0)
            CrackFailed(false);
        fade -= kSlideSpeed * dt;
    }
    if (fade <= 0.0f) {
        // An open state whose terminal never came out is closed here too; wasOut keeps that out of
        // the log.
        if (state != ATARIX_CLOSED && wasOut)
            Log("ATARIX closed");
        fade = 0.0f;
        state = ATARIX_CLOSED;
        mode = ATARIX_MODE_MENU;
        row = -1;
        messageTimer = 0.0f;
        return;
    }

    const float panelX = g_Menu ? g_Menu->panelX : 0.0f;
    // At full fade the shift is 255 x 0.7764, about 198 pixels: a panel at 400 puts the terminal
    // at 400 - 198 + 2 = 204.
    originX = static_cast<int>(panelX - fade * kSlideWidth + 2.0f);
    originY = kAtarixOriginY;
    if (pictures[0])
        pictures[0]->BltAt(originX, originY, nullptr, 0xffffffffu, 0);

    // Needs this frame's origin for the key boxes, and follows the picture so that the key shading
    // lies over it. Reading before the view is chosen lets a key act on this frame's display.
    ReadKeypad(dt);
    ReadKeys();

    // Tested before mode and row, which still hold the finished crack's values.
    if (state == ATARIX_SUCCESS || state == ATARIX_FAILURE)
        DrawResult(state == ATARIX_SUCCESS, dt);
    else if (mode == ATARIX_MODE_TETRIX)
        UpdateTetrix();
    else if (row < 0 && mode == ATARIX_MODE_MENU)
        DrawMenu();
    else if (row >= 0)
        DrawManualCrack(dt);
}
