// The editor's tile palette: filter, paging and the palette window.
#include <stdio.h>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "tools/editor_ui.h"
#include "tools/level_editor.h"

namespace {

constexpr int kCell = 32;  // a palette picture
// The picture's 32 pixels and a gap of one.
constexpr int kPitch = 33; // cell to cell
constexpr int kButton = 16;

enum ButtonFrame {
    kFrameClose = 0,
    kFrameThumb = 1,
    kFrameResize = 3,
    kFrameShowAll = 6,
    kFrameShowGroup = 7,
    kFrameCollision = 11,
    kFrameSideArrows = 12,
};

const CPZTileType* TypeAt(const CPZTileMap* map, int i) {
    if (!map || !map->types || i < 0 || i >= map->types->count)
        return nullptr;
    return map->types->items[i];
}

int TypeCount(const CPZTileMap* map) {
    return map && map->types ? map->types->count : 0;
}

// Without a cursor the mouse is placed far off to the upper left, so that no button test can
// succeed.
float MouseX() {
    return g_Cursor ? g_Cursor->x : -1.0e9f;
}
float MouseY() {
    return g_Cursor ? g_Cursor->y : -1.0e9f;
}

bool LeftClick() {
    return g_Input && g_Input->KeyHit(kInputMouseLeft, false);
}

// Without input the button counts as up, which ends a resize or a move instead of leaving it
// stuck.
bool LeftUp() {
    const int s = g_Input ? g_Input->GetKeyState(kInputMouseLeft) : kKeyUp;
    return s == kKeyUp || s == kKeyReleased;
}

bool MouseIn(float left, float top, float right, float bottom) {
    return g_Cursor && g_Cursor->IsIn(left, top, right, bottom);
}

int Clamp(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

float ClampF(float v, float low, float high) {
    return v < low ? low : v > high ? high : v;
}

} // namespace

bool CLevelEditor::IsTileListed(int i) const {
    const CPZTileType* type = TypeAt(layer, i);
    if (!type)
        return false;
    // The group filter needs a brush to take the group from. With showGroup set and no brush this
    // test is passed over, and the last line then lists every type.
    if (showGroup && selectedTile && selectedTile->type &&
        type->setGroup != selectedTile->type->setGroup)
        return false;
    // With neither switch on, the types of set group 0 are left out.
    return showAll || showGroup || type->setGroup != 0;
}

int CLevelEditor::CountListedTiles() const {
    int n = 0;
    for (int i = 0; i < TypeCount(layer); ++i)
        if (IsTileListed(i))
            ++n;
    return n;
}

// Fills the window row by row with the listed types from index first on. The tiles are new objects
// owned by the palette, so a pointer to one must not be kept across a call. With 4 columns the
// fifth listed type goes to column 0 of row 1.
void CLevelEditor::BuildPalette(int first) {
    if (!layer)
        return;
    paletteFirst = first;
    DeletePalette();
    int column = 0, row = 0;
    for (int i = first < 0 ? 0 : first; i < TypeCount(layer); ++i) {
        if (!IsTileListed(i))
            continue;
        if (column >= paletteColumns) {
            column = 0;
            ++row;
        }
        // The window's size ends the page, and the array's bounds do so even if the window's size
        // were larger.
        if (row >= paletteRows || row >= kPaletteRows || column >= kPaletteColumns)
            break;
        palette[column][row] = new CPZTile(layer->types->items[i], layer->sheet, nullptr);
        ++column;
    }
    // Counts the listed types of the whole set, not just those on this page.
    listedCount = CountListedTiles();
}

// Moves the first tile by one row of listed types, down for a positive direction, else up. The
// start itself is counted, so the type reached is paletteColumns listed ones away: with 4 columns
// and everything listed, 8 becomes 12 or 4. When too few are left that way, the first tile stays.
void CLevelEditor::ScrollPalette(int direction) {
    const int count = TypeCount(layer);
    int seen = 0;
    if (direction > 0) {
        for (int i = paletteFirst < 0 ? 0 : paletteFirst; i < count; ++i) {
            if (!IsTileListed(i))
                continue;
            if (seen == paletteColumns) {
                paletteFirst = i;
                break;
            }
            ++seen;
        }
    } else {
        // A first index past the end, as after a change to a smaller tile set, starts from the
        // last type; with no types the loop does not run.
        for (int i = paletteFirst < count ? paletteFirst : count - 1; i >= 0; --i) {
            if (!IsTileListed(i))
                continue;
            if (seen == paletteColumns) {
                paletteFirst = i;
                break;
            }
            ++seen;
        }
    }
    if (paletteFirst < 0)
        paletteFirst = 0;
    BuildPalette(paletteFirst);
}

namespace {

// The palette window's place and size as the frame began, and the mouse.
struct PaletteLayout {
    float X = 0.0f, Y = 0.0f;
    int C = 0, R = 0;
    int right = 0, bottom = 0;
    int xi = 0, yi = 0;
    float mx = 0.0f, my = 0.0f;
};

// Taken once per frame, so that all parts are laid out alike even when a resize changes the
// editor's fields in between; the new size shows in the next frame. With X at 100 and 4 columns,
// right is 100 + 33 * 4 = 232.
PaletteLayout LayOutPalette(const CLevelEditor& e) {
    PaletteLayout p;
    p.X = e.paletteX;
    p.Y = e.paletteY;
    p.C = e.paletteColumns;
    p.R = e.paletteRows;
    p.right = static_cast<int>(p.X + kPitch * p.C);
    p.bottom = static_cast<int>(p.Y + kPitch * p.R);
    p.xi = static_cast<int>(p.X);
    p.yi = static_cast<int>(p.Y);
    p.mx = MouseX();
    p.my = MouseY();
    return p;
}

// Answers only in the idle state, so that a drag passing over a button does not light or press it.
// The right and bottom edges are outside.
bool ButtonUnderMouse(const CLevelEditor& e, const PaletteLayout& p, int bx, int by) {
    return e.mouseState == kMouseIdle && p.mx >= bx && p.mx < bx + kButton && p.my >= by &&
           p.my < by + kButton;
}

// The panel, and the resize button over the bottom bar.
void DoPaletteResize(CLevelEditor& e, const PaletteLayout& p) {
    // This panel is the background of the cells and has to be drawn before them.
    editor_ui::Panel(e, p.xi, p.yi, p.right, p.bottom, Rgba(200, 150, 10, 160));
    const int resizeX = p.right + 1, resizeY = p.bottom + 1;
    uint32_t resizeColour = Rgba(200, 150, 10, 100);
    // During a resize the button stays lit even when the mouse has left it.
    if (e.mouseState == kMouseResizePalette || ButtonUnderMouse(e, p, resizeX, resizeY)) {
        resizeColour = Rgba(220, 170, 30, 255);
        e.mouseFree = 0;
        if (e.mouseState == kMouseIdle && LeftClick())
            e.mouseState = kMouseResizePalette;
        snprintf(e.hint, sizeof e.hint, "Resize tile set window");
    }
    if (e.mouseState == kMouseResizePalette) {
        if (LeftUp()) {
            // Not idle yet: the buttons, title bar and cells handled later in this frame test for
            // idle and so ignore the release.
            e.mouseState = kMouseActionTaken;
        } else {
            // Whole cells between the window's corner and the mouse: 100 pixels give 100 / 32 = 3
            // columns. The lower limits also keep the column count from becoming 0, by which the
            // scroll bar divides.
            e.paletteColumns = Clamp(static_cast<int>((p.mx - p.X) / kCell), 2, kPaletteColumns);
            e.paletteRows = Clamp(static_cast<int>((p.my - p.Y) / kCell), 1, kPaletteRows);
            // The page holds as many tiles as the window has cells, so it is filled again from the
            // same first tile.
            e.BuildPalette(e.paletteFirst);
        }
    }
    editor_ui::Panel(e, p.xi, p.bottom, p.right + 18, p.bottom + 18, Rgba(100, 80, 0, 140));
    editor_ui::Button(e, resizeX, resizeY, kFrameResize, resizeColour);
}

// The display switches of the bottom bar.
enum PaletteSwitch { kSwitchAll, kSwitchGroup, kSwitchSideArrows, kSwitchCollision };

void ShowSwitchHint(CLevelEditor& e, int which) {
    switch (which) {
    case kSwitchAll:
        snprintf(e.hint, sizeof e.hint, "Toggle view all tiles (Ctrl + V)");
        break;
    case kSwitchGroup:
        if (e.selectedTile && e.selectedTile->type)
            snprintf(e.hint, sizeof e.hint, "Toggle view only current tile group %i (Ctrl + G)",
                     e.selectedTile->type->setGroup);
        else
            snprintf(e.hint, sizeof e.hint, "Toggle view only current tile group (Ctrl + G)");
        break;
    case kSwitchSideArrows:
        snprintf(e.hint, sizeof e.hint, "Toggle view side explosion arrows (Ctrl+X).");
        break;
    default:
        snprintf(e.hint, sizeof e.hint, "Toggle view colli rects (Ctrl+C).");
        break;
    }
}

// The two filters exclude each other: switching one on switches the other off. They change which
// types are listed, so the palette is rebuilt; the other two switches only change what is drawn
// over the tiles.
void FlipSwitch(CLevelEditor& e, int which) {
    switch (which) {
    case kSwitchAll:
        e.showAll = !e.showAll;
        if (e.showAll)
            e.showGroup = 0;
        e.BuildPalette(e.paletteFirst);
        break;
    case kSwitchGroup:
        e.showGroup = !e.showGroup;
        if (e.showGroup)
            e.showAll = 0;
        e.BuildPalette(e.paletteFirst);
        break;
    case kSwitchSideArrows:
        e.showSideArrows = !e.showSideArrows;
        break;
    default:
        e.showCollision = !e.showCollision;
        break;
    }
}

void DoPaletteSwitches(CLevelEditor& e, const PaletteLayout& p) {
    struct Switch {
        int dx;
        int frame;
        int which;
    };
    // Each entry gives the distance from the window's left edge, the button's frame and the
    // switch. The second pair stands a little apart from the first.
    const Switch switches[] = {
        {1, kFrameShowAll, kSwitchAll},
        {18, kFrameShowGroup, kSwitchGroup},
        {37, kFrameSideArrows, kSwitchSideArrows},
        {54, kFrameCollision, kSwitchCollision},
    };
    for (const Switch& s : switches) {
        const int bx = p.xi + s.dx, by = p.bottom + 1;
        const bool on = s.which == kSwitchAll          ? e.showAll != 0
                        : s.which == kSwitchGroup      ? e.showGroup != 0
                        : s.which == kSwitchSideArrows ? e.showSideArrows != 0
                                                       : e.showCollision != 0;
        uint32_t colour = on ? Rgba(210, 160, 20, 190) : Rgba(200, 150, 10, 100);
        if (ButtonUnderMouse(e, p, bx, by)) {
            colour = Rgba(220, 170, 30, 255);
            e.mouseFree = 0;
            ShowSwitchHint(e, s.which);
            if (LeftClick())
                FlipSwitch(e, s.which);
        }
        editor_ui::Button(e, bx, by, s.frame, colour);
    }
}

// The title bar that moves the window, and the close button over it.
void DoPaletteTitleBar(CLevelEditor& e, const PaletteLayout& p) {
    const int closeX = p.right + 1, closeY = p.yi - 18;
    uint32_t closeColour = Rgba(200, 150, 10, 140);
    // The close button lies inside the title bar's area, so it is tested first: its click changes
    // the mouse state, and the same click then cannot start a move below.
    if (ButtonUnderMouse(e, p, closeX, closeY)) {
        closeColour = Rgba(200, 150, 10, 255);
        e.mouseFree = 0;
        snprintf(e.hint, sizeof e.hint, "Close tile set window");
        if (LeftClick()) {
            e.paletteShown = 0;
            e.mouseState = kMouseActionTaken;
        }
    }
    uint32_t barColour = Rgba(140, 100, 0, 120);
    if (e.mouseState == kMouseMovePalette ||
        (e.mouseState == kMouseIdle && MouseIn(p.X, p.Y - 20, p.right + 18, p.Y))) {
        barColour = Rgba(140, 100, 0, 220);
        e.mouseFree = 0;
        if (e.mouseState == kMouseIdle && LeftClick())
            e.mouseState = kMouseMovePalette;
        // Over the close button its own hint is already set and is kept.
        if (!e.hint[0])
            snprintf(e.hint, sizeof e.hint, "Move tile set window (visible tiles: %i / %i)",
                     e.listedCount, e.layer && e.layer->sheet ? e.layer->sheet->frameCount : 0);
    }
    editor_ui::Panel(e, p.xi, p.yi - 20, p.right + 18, p.yi, barColour);
    editor_ui::Text(e, p.xi + 3, p.yi - 20, "Tile set", Rgba(230, 200, 150, 200));
    // Drawn after the bar, which would cover it otherwise.
    editor_ui::Button(e, closeX, closeY, kFrameClose, closeColour);
}

void DrawPaletteScrollBar(CLevelEditor& e, const PaletteLayout& p) {
    // Rows are counted over all types, whatever the filter hides, and a last partial row is not
    // counted. The column count must not be 0.
    const int rows = TypeCount(e.layer) / p.C;
    const int firstRow = e.paletteFirst / p.C;
    uint32_t scrollColour = Rgba(210, 170, 10, 100);
    if (e.mouseState == kMouseIdle && MouseIn(p.right, p.Y, p.right + 18, p.Y + kPitch * p.R)) {
        scrollColour = Rgba(210, 170, 10, 190);
        e.mouseFree = 0;
        snprintf(e.hint, sizeof e.hint, "First row: %i / %i - scroll PgUp/PgDown", firstRow, rows);
    }
    editor_ui::Panel(e, p.right, p.yi, p.right + 18, static_cast<int>(p.Y + kPitch * p.R),
                     scrollColour);
    int thumbY = p.yi;
    // With fewer types than one row holds, the thumb rests at the top.
    if (rows > 0) {
        // The step per row is in whole pixels: 6 window rows leave 33 * 6 - 16 = 182 for the
        // thumb, and 25 rows of types make that 7 each, so first row 10 puts it 70 below the top.
        thumbY = static_cast<int>(p.Y + ((kPitch * p.R - kButton) / rows) * firstRow);
        const int lowest = static_cast<int>(p.Y + kPitch * p.R - kButton);
        if (thumbY > lowest)
            thumbY = lowest;
    }
    editor_ui::Button(e, p.right + 1, thumbY, kFrameThumb, Rgba(220, 170, 30, 255));
}

// One cell: a click under the mouse makes its tile the brush.
void DoPaletteCell(CLevelEditor& e, CPZTile* tile, int x, int y) {
    char label[16];
    // The tile must have a type; DoPaletteCells passes on no others.
    snprintf(label, sizeof label, "#%i", tile->type->id);
    if (e.mouseState == kMouseIdle && MouseIn(x, y, x + kCell, y + kCell)) {
        e.mouseFree = 0;
        editor_ui::Panel(e, x - 1, y - 1, x + 33, y + 33, Rgba(20, 150, 255, 210));
        if (LeftClick() && e.layer) {
            delete e.selectedTile;
            // The brush is a tile of its own, since the palette's tiles are deleted at the next
            // rebuild. Picking it also drops the block to paste and leaves starter mode.
            e.selectedTile = new CPZTile(tile->type, e.layer->sheet, nullptr);
            e.pasteBlock = nullptr;
            e.starterMode = 0;
        }
        editor_ui::Text(e, x - 1, y + 35, label, Rgba(250, 210, 200, 250));
        snprintf(e.hint, sizeof e.hint, "Pick tile #%i", tile->type->id);
    } else if (e.selectedTile && e.selectedTile->type == tile->type) {
        // The brush's cell stays marked while the mouse is elsewhere. It is matched by type
        // because brush and palette tile are different objects.
        editor_ui::Panel(e, x - 1, y - 1, x + 33, y + 33, Rgba(255, 250, 10, 210));
        editor_ui::Text(e, x - 1, y + 35, label, Rgba(250, 210, 200, 250));
    }
    // Scales the frame to the 32 pixel cell in each direction by itself: a frame 64 wide and 32
    // high gets 0.5 and 1. Without a sheet or a size the scale is 1, which avoids dividing by 0.
    const float sx = tile->sheet && tile->sheet->frameW > 0
                         ? static_cast<float>(kCell) / tile->sheet->frameW
                         : 1.0f;
    const float sy = tile->sheet && tile->sheet->frameH > 0
                         ? static_cast<float>(kCell) / tile->sheet->frameH
                         : 1.0f;
    tile->x = static_cast<float>(x);
    tile->y = static_cast<float>(y);
    tile->scaleX = sx;
    tile->scaleY = sy;
    tile->Animate();
    tile->DrawScaled(sx, sy, -1);
    if (e.showCollision)
        tile->DrawCollision(sx, sy);
    if (e.showSideArrows)
        tile->DrawEditorMarks(e.sideArrows);
}

// The cells, bottom row first.
void DoPaletteCells(CLevelEditor& e, const PaletteLayout& p) {
    // A cell's label starts 35 pixels below its top, inside the row beneath, which starts at 33.
    // Going upwards draws it over that row's tiles instead of under them.
    for (int row = p.R - 1; row >= 0; --row) {
        for (int column = 0; column < p.C; ++column) {
            // Read from the editor at this point, as a resize or a switch earlier in the frame may
            // have replaced the tiles.
            CPZTile* tile =
                column < kPaletteColumns && row < kPaletteRows ? e.palette[column][row] : nullptr;
            if (tile && tile->type)
                DoPaletteCell(e, tile, p.xi + kPitch * column, p.yi + kPitch * row);
        }
    }
}

// Adds the mouse's movement since the last reading to the window's place, so the bar keeps its
// distance to the mouse until a limit is reached.
void MovePaletteWindow(CLevelEditor& e) {
    if (e.mouseState != kMouseMovePalette)
        return;
    if (LeftUp()) {
        e.mouseState = kMouseIdle;
    } else if (g_Input) {
        int dx = 0, dy = 0;
        g_Input->GetMouseDelta(dx, dy);
        const float w = static_cast<float>(g_Screen ? g_Screen->width : 800);
        const float h = static_cast<float>(g_Screen ? g_Screen->height : 600);
        // At least 20 pixels stay on the screen to the right and below. The upper limit of 20
        // leaves room for the title bar, which stands above paletteY.
        e.paletteX = ClampF(e.paletteX + dx, 0.0f, w - 20.0f);
        e.paletteY = ClampF(e.paletteY + dy, 20.0f, h - 20.0f);
    }
}

} // namespace

void CLevelEditor::DrawTilePalette() {
    if (!layer)
        return; // no level attached: nothing to show
    const PaletteLayout p = LayOutPalette(*this);
    // The order matters: the background comes first, and a part that takes a click changes the
    // mouse state, which keeps the later parts from taking it too. The move comes last and shows
    // in the next frame.
    DoPaletteResize(*this, p);
    DoPaletteSwitches(*this, p);
    DoPaletteTitleBar(*this, p);
    DrawPaletteScrollBar(*this, p);
    DoPaletteCells(*this, p);
    MovePaletteWindow(*this);
}
