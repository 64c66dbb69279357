/*
 * Gives the editor's controls short calls for input, screen size and drawing, with a fallback
 * where an engine object is missing. Panels, buttons and texts are drawn with pictures and a font
 * held by the editor passed in, and are skipped while those are null. The calls keep no state
 * between frames; SelectEditedLayer is the one that changes the editor's tile state.
 */
#include "tools/editor_ui.h"

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace editor_ui {

uint32_t WithAlpha(uint32_t colour, int alpha) {
    // 300 becomes 255 and -5 becomes 0, so the shift below cannot spill into the colour bits.
    const uint32_t a = alpha < 0 ? 0u : alpha > 255 ? 255u : static_cast<uint32_t>(alpha);
    return (colour & 0x00FFFFFFu) | a << 24;
}

int ScreenW() {
    return g_Screen ? g_Screen->width : 800;
}

int ScreenH() {
    return g_Screen ? g_Screen->height : 600;
}

float MouseX() {
    // Without a cursor the position lies far outside the screen, so no button on it tests as hit.
    return g_Cursor ? g_Cursor->x : -1.0e9f;
}

float MouseY() {
    return g_Cursor ? g_Cursor->y : -1.0e9f;
}

bool MouseOnButton(int x, int y) {
    const float mx = MouseX(), my = MouseY();
    // A button at x 60 covers 60 up to but not including 76.
    return mx >= x && mx < x + kButtonSize && my >= y && my < y + kButtonSize;
}

bool MouseIn(float left, float top, float right, float bottom) {
    return g_Cursor && g_Cursor->IsIn(left, top, right, bottom);
}

bool Hit(int code) {
    return InputHit(code);
}

bool Held(int code) {
    return InputHeld(code);
}

bool Ctrl() {
    return Held(kKeyRightCtrl) || Held(kKeyLeftCtrl);
}

bool Shift() {
    return Held(kKeyRightShift) || Held(kKeyLeftShift);
}

bool LeftClick() {
    return Hit(kInputMouseLeft);
}

bool RightClick() {
    return Hit(kInputMouseRight);
}

bool LeftDown() {
    return Held(kInputMouseLeft);
}

bool RightDown() {
    return Held(kInputMouseRight);
}

int WheelDelta() {
    return g_Input ? g_Input->mouse_delta[2] : 0;
}

void MouseMotion(int& dx, int& dy) {
    dx = dy = 0;
    if (g_Input)
        g_Input->GetMouseDelta(dx, dy);
}

bool ConsoleOpen() {
    return g_Console && g_Console->visible;
}

void Panel(const CLevelEditor& e, int left, int top, int right, int bottom, uint32_t colour) {
    if (!e.panelTexture)
        return;
    const int box[4] = {left, top, right, bottom};
    e.panelTexture->Blt(box, nullptr, colour, 0);
}

void Button(const CLevelEditor& e, int x, int y, int frame, uint32_t colour) {
    if (!e.buttons)
        return;
    // One sprite serves all the buttons, so position and colour are set anew before each draw.
    e.buttons->x = static_cast<float>(x);
    e.buttons->y = static_cast<float>(y);
    e.buttons->colour = colour;
    e.buttons->Draw(frame);
}

void Text(const CLevelEditor& e, int x, int y, const char* text, uint32_t colour, int align) {
    if (e.font && text)
        e.font->Print(x, y, text, colour, align);
}

void MoveWindow(float& x, float& y) {
    int dx = 0, dy = 0;
    MouseMotion(dx, dy);
    const float w = static_cast<float>(ScreenW()), h = static_cast<float>(ScreenH());
    x += static_cast<float>(dx);
    y += static_cast<float>(dy);
    // At 800 x 600 x stays within 0 to 780 and y within 20 to 580, which keeps a corner in reach
    // and the window below the toolbar buttons, which end at y 18.
    x = x < 0.0f ? 0.0f : x > w - 20.0f ? w - 20.0f : x;
    y = y < 20.0f ? 20.0f : y > h - 20.0f ? h - 20.0f : y;
}

void SelectEditedLayer(CLevelEditor& e, CPZTileMap* map) {
    // The layer is set first because BuildPalette lists the types of the edited layer.
    e.layer = map;
    e.BuildPalette(0);
    CPZTileType* first = nullptr;
    for (int row = 0; row < kPaletteRows && !first; ++row)
        for (int column = 0; column < kPaletteColumns && !first; ++column)
            if (e.palette[column][row] && e.palette[column][row]->type)
                first = e.palette[column][row]->type;
    delete e.selectedTile;
    // The brush is a tile of its own, not the palette's cell, because both are deleted separately.
    e.selectedTile = first && map ? new CPZTile(first, map->sheet, nullptr) : nullptr;
    e.pasteBlock = nullptr;
}

} // namespace editor_ui
