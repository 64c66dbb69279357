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
#include "tools/level_editor.h"

namespace {

constexpr int kCell = 32;  // a palette picture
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

float MouseX() {
    return g_Cursor ? g_Cursor->x : -1.0e9f;
}
float MouseY() {
    return g_Cursor ? g_Cursor->y : -1.0e9f;
}

bool LeftClick() {
    return g_Input && g_Input->KeyHit(kInputMouseLeft, false);
}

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
    if (showGroup && selectedTile && selectedTile->type &&
        type->setGroup != selectedTile->type->setGroup)
        return false;
    return showAll || showGroup || type->setGroup != 0;
}

int CLevelEditor::CountListedTiles() const {
    int n = 0;
    for (int i = 0; i < TypeCount(layer); ++i)
        if (IsTileListed(i))
            ++n;
    return n;
}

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
        if (row >= paletteRows || row >= kPaletteRows || column >= kPaletteColumns)
            break;
        palette[column][row] = new CPZTile(layer->types->items[i], layer->sheet, nullptr);
        ++column;
    }
    listedCount = CountListedTiles();
}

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

void CLevelEditor::DrawTilePalette() {
    if (!layer)
        return; // no level attached: nothing to show
    const float X = paletteX, Y = paletteY;
    const int C = paletteColumns, R = paletteRows;
    const int right = static_cast<int>(X + kPitch * C);
    const int bottom = static_cast<int>(Y + kPitch * R);
    const int xi = static_cast<int>(X), yi = static_cast<int>(Y);
    const float mx = MouseX(), my = MouseY();
    auto buttonUnderMouse = [&](int bx, int by) {
        return mouseState == kMouseIdle && mx >= bx && mx < bx + kButton && my >= by &&
               my < by + kButton;
    };
    auto panel = [&](int l, int t, int r, int b, uint32_t colour) {
        if (panelTexture) {
            const int box[4] = {l, t, r, b};
            panelTexture->Blt(box, nullptr, colour, 0);
        }
    };
    auto button = [&](int bx, int by, int frame, uint32_t colour) {
        if (!buttons)
            return;
        buttons->x = static_cast<float>(bx);
        buttons->y = static_cast<float>(by);
        buttons->colour = colour;
        buttons->Draw(frame);
    };
    auto print = [&](int px, int py, const char* text, uint32_t colour) {
        if (font)
            font->Print(px, py, text, colour, 0);
    };

    // Panel, resize button over the bottom bar.
    panel(xi, yi, right, bottom, Rgba(200, 150, 10, 160));
    const int resizeX = right + 1, resizeY = bottom + 1;
    uint32_t resizeColour = Rgba(200, 150, 10, 100);
    if (mouseState == kMouseResizePalette || buttonUnderMouse(resizeX, resizeY)) {
        resizeColour = Rgba(220, 170, 30, 255);
        mouseFree = 0;
        if (mouseState == kMouseIdle && LeftClick())
            mouseState = kMouseResizePalette;
        snprintf(hint, sizeof hint, "Resize tile set window");
    }
    if (mouseState == kMouseResizePalette) {
        if (LeftUp()) {
            mouseState = kMouseActionTaken;
        } else {
            paletteColumns = Clamp(static_cast<int>((mx - X) / kCell), 2, kPaletteColumns);
            paletteRows = Clamp(static_cast<int>((my - Y) / kCell), 1, kPaletteRows);
            BuildPalette(paletteFirst);
        }
    }
    panel(xi, bottom, right + 18, bottom + 18, Rgba(100, 80, 0, 140));
    button(resizeX, resizeY, kFrameResize, resizeColour);

    // The display switches.
    struct Switch {
        int dx;
        int frame;
        int which;
    };
    const Switch switches[] = {
        {1, kFrameShowAll, 0},
        {18, kFrameShowGroup, 1},
        {37, kFrameSideArrows, 2},
        {54, kFrameCollision, 3},
    };
    for (const Switch& s : switches) {
        const int bx = xi + s.dx, by = bottom + 1;
        bool on = s.which == 0   ? showAll != 0
                  : s.which == 1 ? showGroup != 0
                  : s.which == 2 ? showSideArrows != 0
                                 : showCollision != 0;
        uint32_t colour = on ? Rgba(210, 160, 20, 190) : Rgba(200, 150, 10, 100);
        if (buttonUnderMouse(bx, by)) {
            colour = Rgba(220, 170, 30, 255);
            mouseFree = 0;
            switch (s.which) {
            case 0:
                snprintf(hint, sizeof hint, "Toggle view all tiles (Ctrl + V)");
                break;
            case 1:
                if (selectedTile && selectedTile->type)
                    snprintf(hint, sizeof hint, "Toggle view only current tile group %i (Ctrl + G)",
                             selectedTile->type->setGroup);
                else
                    snprintf(hint, sizeof hint, "Toggle view only current tile group (Ctrl + G)");
                break;
            case 2:
                snprintf(hint, sizeof hint, "Toggle view side explosion arrows (Ctrl+X).");
                break;
            default:
                snprintf(hint, sizeof hint, "Toggle view colli rects (Ctrl+C).");
                break;
            }
            if (LeftClick()) {
                switch (s.which) {
                case 0:
                    showAll = !showAll;
                    if (showAll)
                        showGroup = 0;
                    BuildPalette(paletteFirst);
                    break;
                case 1:
                    showGroup = !showGroup;
                    if (showGroup)
                        showAll = 0;
                    BuildPalette(paletteFirst);
                    break;
                case 2:
                    showSideArrows = !showSideArrows;
                    break;
                default:
                    showCollision = !showCollision;
                    break;
                }
            }
        }
        button(bx, by, s.frame, colour);
    }

    // Close button over the title bar.
    const int closeX = right + 1, closeY = yi - 18;
    uint32_t closeColour = Rgba(200, 150, 10, 140);
    if (buttonUnderMouse(closeX, closeY)) {
        closeColour = Rgba(200, 150, 10, 255);
        mouseFree = 0;
        snprintf(hint, sizeof hint, "Close tile set window");
        if (LeftClick()) {
            paletteShown = 0;
            mouseState = kMouseActionTaken;
        }
    }
    uint32_t barColour = Rgba(140, 100, 0, 120);
    if (mouseState == kMouseMovePalette ||
        (mouseState == kMouseIdle && MouseIn(X, Y - 20, right + 18, Y))) {
        barColour = Rgba(140, 100, 0, 220);
        mouseFree = 0;
        if (mouseState == kMouseIdle && LeftClick())
            mouseState = kMouseMovePalette;
        if (!hint[0])
            snprintf(hint, sizeof hint, "Move tile set window (visible tiles: %i / %i)",
                     listedCount, layer && layer->sheet ? layer->sheet->frameCount : 0);
    }
    panel(xi, yi - 20, right + 18, yi, barColour);
    print(xi + 3, yi - 20, "Tile set", Rgba(230, 200, 150, 200));
    button(closeX, closeY, kFrameClose, closeColour);

    // Scroll bar.
    const int rows = TypeCount(layer) / C;
    const int firstRow = paletteFirst / C;
    uint32_t scrollColour = Rgba(210, 170, 10, 100);
    if (mouseState == kMouseIdle && MouseIn(right, Y, right + 18, Y + kPitch * R)) {
        scrollColour = Rgba(210, 170, 10, 190);
        mouseFree = 0;
        snprintf(hint, sizeof hint, "First row: %i / %i - scroll PgUp/PgDown", firstRow, rows);
    }
    panel(right, yi, right + 18, static_cast<int>(Y + kPitch * R), scrollColour);
    int thumbY = yi;
    if (rows > 0) {
        thumbY = static_cast<int>(Y + ((kPitch * R - kButton) / rows) * firstRow);
        const int lowest = static_cast<int>(Y + kPitch * R - kButton);
        if (thumbY > lowest)
            thumbY = lowest;
    }
    button(right + 1, thumbY, kFrameThumb, Rgba(220, 170, 30, 255));

    // The cells, bottom row first.
    for (int row = R - 1; row >= 0; --row) {
        for (int column = 0; column < C; ++column) {
            CPZTile* tile =
                column < kPaletteColumns && row < kPaletteRows ? palette[column][row] : nullptr;
            if (!tile || !tile->type)
                continue;
            const int x = xi + kPitch * column, y = yi + kPitch * row;
            char label[16];
            snprintf(label, sizeof label, "#%i", tile->type->id);
            if (mouseState == kMouseIdle && MouseIn(x, y, x + kCell, y + kCell)) {
                mouseFree = 0;
                panel(x - 1, y - 1, x + 33, y + 33, Rgba(20, 150, 255, 210));
                if (LeftClick() && layer) {
                    delete selectedTile;
                    selectedTile = new CPZTile(tile->type, layer->sheet, nullptr);
                    pasteBlock = nullptr;
                    starterMode = 0;
                }
                print(x - 1, y + 35, label, Rgba(250, 210, 200, 250));
                snprintf(hint, sizeof hint, "Pick tile #%i", tile->type->id);
            } else if (selectedTile && selectedTile->type == tile->type) {
                panel(x - 1, y - 1, x + 33, y + 33, Rgba(255, 250, 10, 210));
                print(x - 1, y + 35, label, Rgba(250, 210, 200, 250));
            }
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
            if (showCollision)
                tile->DrawCollision(sx, sy);
            if (showSideArrows)
                tile->DrawEditorMarks(sideArrows);
        }
    }

    // Moving the window.
    if (mouseState == kMouseMovePalette) {
        if (LeftUp()) {
            mouseState = kMouseIdle;
        } else if (g_Input) {
            int dx = 0, dy = 0;
            g_Input->GetMouseDelta(dx, dy);
            const float w = static_cast<float>(g_Screen ? g_Screen->width : 800);
            const float h = static_cast<float>(g_Screen ? g_Screen->height : 600);
            paletteX = ClampF(paletteX + dx, 0.0f, w - 20.0f);
            paletteY = ClampF(paletteY + dy, 20.0f, h - 20.0f);
        }
    }
}
