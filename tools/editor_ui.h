// The level editor's immediate-mode building blocks: colours, tinted panels,
// buttons and texts drawn with the editor's pictures, the mouse and keys as
// the editor reads them, and the switch of the edited layer that several
// controls share.
#pragma once

#include <cstdint>

#include "engine/input.h"
#include "engine/screen.h"

class CLevelEditor;
class CPZTileMap;

namespace editor_ui {

// Frames of the button sprite.
enum ButtonFrame {
    kFrameClose = 0,
    kFrameThumbV = 1,
    kFrameThumbH = 2,
    kFrameSave = 8,
    kFrameReload = 9,
    kFramePalette = 4,
    kFrameInfo = 5,
    kFramePlaceTrigger = 10,
    kFramePlain = 15,
};

constexpr int kButtonSize = 16;

// The colour with another alpha (0..255, clamped).
uint32_t WithAlpha(uint32_t colour, int alpha);

int ScreenW();
int ScreenH();
using ::FrameTime;
using ::Rgba;

// The editor cursor in screen pixels.
float MouseX();
float MouseY();
// [x, x + 16) x [y, y + 16).
bool MouseOnButton(int x, int y);
// Inclusive on all edges.
bool MouseIn(float left, float top, float right, float bottom);

bool Hit(int code); // once per press
bool Held(int code);
bool Ctrl();
bool Shift();
bool LeftClick();
bool RightClick();
bool LeftDown();
bool RightDown();
// The mouse wheel's change this frame: above 0 up, below 0 down.
int WheelDelta();
// The mouse motion of this frame.
void MouseMotion(int& dx, int& dy);
// Whether the console is shown: the keys typed into it are its own.
bool ConsoleOpen();

// The rectangle filled with the editor's panel picture in the colour.
void Panel(const CLevelEditor& e, int left, int top, int right, int bottom, uint32_t colour);
void Button(const CLevelEditor& e, int x, int y, int frame, uint32_t colour);
// align: 0 left, 1 right, 2 centred on x.
void Text(const CLevelEditor& e, int x, int y, const char* text, uint32_t colour, int align = 0);

// A window dragged by this frame's mouse motion, held on the screen.
void MoveWindow(float& x, float& y);

// Makes map the edited layer: the palette from type 0, the brush a new tile
// of the first palette cell's type (none with an empty palette), no paste
// block.
void SelectEditedLayer(CLevelEditor& e, CPZTileMap* map);

} // namespace editor_ui
