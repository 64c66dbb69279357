// The level editor's frame: its keys, map and starter editing, the windows,
// the toolbar, the status and help lines and the preview enemy.
#include <stdio.h>

#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/tile_map.h"
#include "game/actors/enemy.h"
#include "game/level/level_run.h"
#include "game/level/triggers.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "tools/editor_ui.h"
#include "tools/level_editor.h"
#include "tools/level_reload.h"
#include "tools/tile_block.h"

using namespace editor_ui;

namespace {

// The windows' switches, the scroll stop, save and reload, a new starter and
// the palette's pages.
void DoSwitchKeys(CLevelEditor& e) {
    const int W = ScreenW();
    const bool ctrl = Ctrl();
    const float mx = MouseX(), my = MouseY();
    const bool space = Hit(' ');
    const bool middle = Hit(kInputMouseMiddle);
    if (space || middle)
        e.paletteShown = !e.paletteShown;
    if (Hit('i'))
        e.showInfo = !e.showInfo;
    // The press is read once because two actions use it: the list switch here and, with Ctrl, the
    // reload further down.
    const bool l = Hit('l');
    if (l)
        e.showTriggerList = !e.showTriggerList;
    if (Hit('x') && ctrl)
        e.showSideArrows = !e.showSideArrows;
    if (Hit('s') && ctrl) {
        // A speed of 0 counts as held. Entering editor mode holds the scroll, so the first Ctrl+S
        // there lets it run again.
        if (g_ScrollSpeed == 0.0f)
            e.ResumeScroll();
        else
            e.HoldScroll();
    }
    if (Hit('a') && ctrl)
        SaveLevelData();
    if (Hit('g') && ctrl) {
        e.showGroup = !e.showGroup;
        // The two filters exclude each other: switching either one clears the other, though both
        // can be off. The palette restarts at type 0 because the set of listed types has changed.
        e.showAll = 0;
        e.BuildPalette(0);
    }
    if (Hit('v') && ctrl) {
        e.showAll = !e.showAll;
        e.showGroup = 0;
        e.BuildPalette(0);
    }
    if (Hit('c') && ctrl)
        e.showCollision = !e.showCollision;
    if (Hit('t')) {
        // With Ctrl the starter goes to the right edge of the screen, otherwise under the mouse.
        // With g_LevelX at 1200 and a screen 800 wide that is x 2000, against 1500 for a mouse at
        // 300. The height follows the mouse in both cases.
        if (ctrl)
            e.AddTrigger(e.currentTrigger, static_cast<int>(W + g_LevelX),
                         static_cast<int>(g_LevelY + my));
        else
            e.AddTrigger(e.currentTrigger, static_cast<int>(g_LevelX + mx),
                         static_cast<int>(g_LevelY + my));
    }
    if (l && ctrl)
        ReloadLevelData();
    if (Hit(kKeyPageUp))
        e.ScrollPalette(-1);
    else if (Hit(kKeyPageDown))
        e.ScrollPalette(1);
}

// The level scrolls under the arrows (Shift: four times as fast).
void DoScrollKeys(CLevelEditor& e) {
    const bool ctrl = Ctrl(), shift = Shift();
    const float t = FrameTime();
    // Scaled by the frame time so that the speed does not depend on the frame rate: with 512
    // pixels per second a frame of 0.02 seconds moves 10.24 pixels, or 40.96 with Shift.
    const float step = static_cast<float>(e.scrollStep) * t * (shift ? 4.0f : 1.0f);
    // Ctrl is excluded because Ctrl+S and Ctrl+A are the scroll stop and the save.
    if ((Held(kKeyArrowRight) || Held('s')) && !ctrl)
        AdvanceScroll(step);
    if ((Held(kKeyArrowLeft) || Held('a')) && !ctrl)
        AdvanceScroll(-step);
    if (Held(kKeyArrowDown))
        ClampVerticalScroll(step);
    else if (Held(kKeyArrowUp))
        ClampVerticalScroll(-step);
}

// The edited layer's offsets, the main layer's base and the layer choice.
void DoLayerKeys(CLevelEditor& e) {
    const int H = ScreenH();
    const bool ctrl = Ctrl(), shift = Shift();
    const int nudge = shift ? 10 : 1;
    const int th = g_MainLayer ? g_MainLayer->TileHeight() : 0;
    if (Hit(kKeyHome)) {
        // Ctrl moves the main layer's base by a whole tile, whichever layer is edited; without it
        // the edited layer is nudged by 1 pixel, or 10 with Shift.
        if (ctrl) {
            if (g_MainLayer)
                g_MainLayer->base = g_MainLayer->base - th < 0 ? 0 : g_MainLayer->base - th;
        } else {
            e.ShiftLayerOffsetY(e.layer, -nudge);
        }
    } else if (Hit(kKeyEnd)) {
        if (ctrl) {
            if (g_MainLayer)
                g_MainLayer->base = g_MainLayer->base + th > H ? H : g_MainLayer->base + th;
        } else {
            e.ShiftLayerOffsetY(e.layer, nudge);
        }
    }
    if (Hit(',')) {
        if (e.layer)
            e.layer->offsetX -= nudge;
    } else if (Hit('.')) {
        if (e.layer)
            e.layer->offsetX += nudge;
    }
    // Shift+3 chooses the layer at index 2. A digit without a layer is ignored, and the lowest
    // digit wins if several are hit in one frame.
    if (shift) {
        CPZTileMap* chosen = nullptr;
        for (int d = 1; d <= 9; ++d) {
            CPZTileMap* map = g_Layers ? g_Layers->GetAt(d - 1) : nullptr;
            if (Hit('0' + d) && map && !chosen)
                chosen = map;
        }
        if (chosen)
            SelectEditedLayer(e, chosen);
    }
}

// The brush steps through the listed tile types.
void StepBrush(CLevelEditor& e) {
    const int wheel = WheelDelta();
    const bool next = Hit('=');
    const bool previous = Hit('-');
    // Stepping starts from an existing brush, so nothing happens without one.
    if (e.selectedTile && e.selectedTile->type && e.layer && e.layer->types) {
        // The type's id serves as its index in the layer's type list. It is copied out here
        // because the brush is deleted before the new one is made.
        const int from = e.selectedTile->type->id;
        int found = -1;
        if (wheel < 0 || next) {
            // Types hidden by the filter are skipped: from 4, with 5 and 6 hidden, the brush goes
            // to 7. There is no wrap, so at either end found stays -1 and the brush is kept.
            for (int i = from + 1; i < e.layer->types->count && found < 0; ++i)
                if (e.IsTileListed(i))
                    found = i;
        } else if (wheel > 0 || previous) {
            for (int i = from - 1; i >= 0 && found < 0; --i)
                if (e.IsTileListed(i))
                    found = i;
        }
        if (found >= 0) {
            delete e.selectedTile;
            e.selectedTile = new CPZTile(e.layer->types->items[found], e.layer->sheet, nullptr);
        }
    }
}

// The keypad shifts the starters; with Ctrl only beyond the mouse.
void ShiftStartersByKeypad(CLevelEditor& e) {
    const int d = Shift() ? 10 : 1;
    const bool ctrl = Ctrl();
    // ShiftTriggers takes 0 as no limit. With g_LevelX at 1000 and the mouse at 200 the limit is
    // 1200, so Ctrl and keypad 6 move only the starters from x 1200 on.
    const int xLimit = ctrl ? static_cast<int>(g_LevelX + MouseX()) : 0;
    const int yLimit = ctrl ? static_cast<int>(g_LevelY + MouseY()) : 0;
    if (Hit(kKeyKeypad4))
        e.ShiftTriggers(-d, 0, xLimit, 0);
    if (Hit(kKeyKeypad6))
        e.ShiftTriggers(d, 0, xLimit, 0);
    if (Hit(kKeyKeypad8))
        e.ShiftTriggers(0, -d, 0, yLimit);
    if (Hit(kKeyKeypad5))
        e.ShiftTriggers(0, d, 0, yLimit);
}

// The status line fades out.
void FadeStatusLine(CLevelEditor& e) {
    if (e.statusAlpha > 0.0f) {
        e.statusAlpha -= 200.0f * FrameTime();
        // Stopping at exactly 0 keeps the alpha from going negative and ends the drawing from the
        // next frame on.
        if (e.statusAlpha < 0.0f)
            e.statusAlpha = 0.0f;
        Text(e, 2, 19, e.statusText, Rgba(20, 255, 20, static_cast<int>(e.statusAlpha)));
    }
}

// The nine stored blocks: a click picks one for pasting (and its layer).
void DrawBlockButtons(CLevelEditor& e) {
    char text[16];
    for (int i = 0; i < kTileBlockSlots; ++i) {
        // The buttons start at 60, 80 and so on to 220; the last ends at 236, short of the palette
        // button at 260.
        const int x = 60 + 20 * i;
        CTileBlock* block = e.blocks[i];
        // Brightness shows the slot's state: 50 empty, 100 filled, 200 held for pasting, 255 under
        // the mouse.
        int alpha = 50;
        if (block) {
            alpha = block == e.pasteBlock ? 200 : 100;
            if (e.mouseState == kMouseIdle && MouseOnButton(x, 2)) {
                alpha = 255;
                // Takes the mouse, so that Update does not edit the map beneath the button in the
                // next frame.
                e.mouseFree = 0;
                block->Draw(x, 20, e.panelTexture, Rgba(0, 150, 255, 200));
                snprintf(e.hint, sizeof e.hint, "Choose stored tile block #%i (1 - 9)", i + 1);
                if (LeftClick()) {
                    // A block is pasted into the layer it was copied from, so that layer becomes
                    // the edited one and the palette is refilled with its types.
                    if (block->source && block->source != e.layer) {
                        e.layer = block->source;
                        e.BuildPalette(0);
                    }
                    e.pasteBlock = block;
                }
            }
        }
        // Tested after the click, so choosing a block from another layer changes its colour in the
        // same frame.
        const bool foreign = block && block->source != e.layer;
        Button(e, x, 2, kFramePlain,
               foreign ? Rgba(240, 110, 50, alpha) : Rgba(200, 150, 10, alpha));
        snprintf(text, sizeof text, "%i", i + 1);
        Text(e, x + 5, 6, text, Rgba(250, 200, 120, alpha));
    }
}

} // namespace

// Runs input first, then editing, then the windows. The editing therefore uses the mouseFree left
// by the windows of the frame before; it starts at 0, so the map is not edited until the windows
// have been drawn once.
void CLevelEditor::Update() {
    // The hint is made anew each frame; a click's action ends once the
    // button is up.
    hint[0] = '\0';
    if (mouseState == kMouseActionTaken && !LeftDown())
        mouseState = kMouseIdle;
    // Only the blocked state ends here; erasing, state 7, is left as it is.
    if (rightButtonState == 1 && !RightDown())
        rightButtonState = 0;
    if (!ConsoleOpen()) {
        DoSwitchKeys(*this);
        DoScrollKeys(*this);
        DoLayerKeys(*this);
        StepBrush(*this);
    }
    ShiftStartersByKeypad(*this);
    // Editing under the mouse.
    if (mouseFree && !starterMode)
        EditMap();
    if (startersShown)
        EditStarters();
    DrawWindows();
    FadeStatusLine(*this);
    // The enemy held for placing, and the hint line.
    if (heldEnemy)
        heldEnemy->Update();
    // Drawn last because the windows and buttons above fill in the hint during this frame.
    Text(*this, ScreenW() / 2, ScreenH() - 36, hint, Rgba(255, 255, 200, 200), 2);
}

// The windows, which take the mouse for the next frame, over the 800 x 600
// area of a larger screen.
void CLevelEditor::DrawWindows() {
    // Two lines one pixel thick mark the right and lower edge of that area.
    if (ScreenW() > 800) {
        Panel(*this, 800, 0, 801, 600, Rgba(255, 255, 50, 100));
        Panel(*this, 0, 600, 801, 601, Rgba(255, 255, 50, 100));
    }
    // Set before the windows are drawn, because they clear it when they take the mouse; setting it
    // later would undo that.
    mouseFree = 1;
    if (showInfo)
        DrawTileInfo();
    if (paletteShown)
        DrawTilePalette();
    if (showTriggerList)
        DrawTriggerList();
    DrawToolbar();
    DrawScrollBars();
    DrawTriggerLayer();
    DrawLayerPanel();
}

void CLevelEditor::DrawToolbar() {
    // A button that the mouse was over in the last frame lets go of it.
    if (mouseState == kMouseOverToolbar)
        mouseState = kMouseIdle;
    const int W = ScreenW();
    // The screen's right edge as a level coordinate, used for both the hint and the new starter so
    // that they agree.
    const int rightEdge = static_cast<int>(W + g_LevelX);
    const int shownAlpha = paletteShown ? 200 : 150;
    char text[128];

    struct Tool {
        int x, frame, alpha;
    };
    // The order matters: the index selects the hint and the action in the two switches below, with
    // the last entry as their default case.
    const Tool tools[] = {
        {2, kFrameSave, shownAlpha},      {20, kFrameReload, shownAlpha},
        {260, kFramePalette, shownAlpha}, {280, kFrameInfo, showInfo ? 200 : 150},
        {330, kFramePlaceTrigger, 150},
    };
    int triggerAlpha = 150;
    for (int k = 0; k < 5; ++k) {
        const Tool& tool = tools[k];
        int alpha = tool.alpha;
        // Hovering changes mouseState, so at most one button reacts in a frame and a drag begun
        // elsewhere does not set one off.
        if (mouseState == kMouseIdle && MouseOnButton(tool.x, 2)) {
            alpha = 250;
            switch (k) {
            case 0:
                snprintf(hint, sizeof hint, "Save all layers to file (Ctrl+A)");
                break;
            case 1:
                snprintf(hint, sizeof hint, "Reload all level data (F9)");
                break;
            case 2:
                snprintf(hint, sizeof hint, "Toggle tile set window (Space/TAB)");
                break;
            case 3:
                snprintf(hint, sizeof hint, "Toggle tile info window (I)");
                break;
            default:
                snprintf(hint, sizeof hint, "Place trigger #%i to level at position %i",
                         currentTrigger, rightEdge);
                break;
            }
            if (LeftClick()) {
                // This state lasts until the left button is released, which keeps the click from
                // reaching another control meanwhile.
                mouseState = kMouseActionTaken;
                switch (k) {
                case 0:
                    SaveLevelData();
                    break;
                case 1:
                    ReloadLevelData();
                    break;
                case 2:
                    paletteShown = !paletteShown;
                    break;
                case 3:
                    showInfo = !showInfo;
                    break;
                default:
                    AddTrigger(currentTrigger, rightEdge, 140);
                    break;
                }
            } else {
                mouseState = kMouseOverToolbar;
            }
        }
        // Kept for the number and name drawn after the loop, so they brighten together with their
        // button.
        if (k == 4)
            triggerAlpha = alpha;
        Button(*this, tool.x, 2, tool.frame, Rgba(200, 150, 10, alpha));
    }

    // The current trigger beside its button.
    const CTrigger* trigger = g_Triggers ? g_Triggers->GetAt(currentTrigger) : nullptr;
    const uint32_t colour = Rgba(200, 200, 100, triggerAlpha);
    snprintf(text, sizeof text, "%i", currentTrigger);
    Text(*this, 347, 2, text, colour);
    Text(*this, 347, 11, trigger ? trigger->name : "! UNKNOWN !", colour);
    // Drawn after the tools, whose hover or click has already changed mouseState and so keeps the
    // block buttons from reacting too.
    DrawBlockButtons(*this);
}

void CLevelEditor::ShiftLayerOffsetY(CPZTileMap* map, int delta) {
    if (map)
        map->offsetY += delta;
}
