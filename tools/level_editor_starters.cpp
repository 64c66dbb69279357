// Starter editing in the level editor, where starters are called placed
// triggers: drawing, picking, dragging, deleting and grading them, adding new
// ones for the current trigger, keeping them in rising x, shifting them all,
// and choosing the current trigger.
#include <stdio.h>

#include <utility>

#include "engine/log.h"
#include "engine/pz_array.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/scroll.h"
#include "tools/editor_ui.h"
#include "tools/level_editor.h"

using namespace editor_ui;

namespace {

bool Listed(int i) {
    const CTrigger* t = g_Triggers ? g_Triggers->GetAt(i) : nullptr;
    return t && t->inEditor;
}

int TriggerCount() {
    return g_Triggers ? g_Triggers->count : 0;
}

// The index of the starter's trigger found by its name, 0 when none.
int TriggerOf(const CStarter* s) {
    const int i = FindTriggerByName(s->name);
    return i < 0 ? 0 : i;
}

// Counting listed triggers from `from` (itself included) one step at a time,
// the (count + 1)-th, or the last one counted when there are fewer; `from`
// when none is listed.
int PageFrom(int from, int step, int count) {
    int last = from, seen = 0;
    for (int i = from; i >= 0 && i < TriggerCount(); i += step) {
        if (!Listed(i))
            continue;
        last = i;
        if (seen++ == count)
            return i;
    }
    return last;
}

// The dragged starter follows the mouse (Shift keeps its x, Ctrl its y); a
// click places it, a right click puts it back. Its alpha.
int DragStarter(CLevelEditor& e, CStarter* s, int i) {
    const int W = ScreenW();
    const float LX = g_LevelX, LY = g_LevelY;
    const float mx = MouseX(), my = MouseY();
    if (e.heldEnemy)
        e.PreviewTriggerEnemy(s);
    if (!Shift())
        s->x = static_cast<int>(e.dragOffsetX + LX + mx);
    if (!Ctrl())
        s->y = static_cast<int>(e.dragOffsetY + LY + my);
    if (static_cast<float>(s->x) >= LX + W)
        s->x = static_cast<int>(LX + W - 1);
    if (LeftClick()) {
        e.SortTriggers(i);
        e.draggedStarter = nullptr;
        e.hoveredStarter = -1;
        e.mouseState = kMouseActionTaken;
    } else if (RightClick()) {
        s->x = e.dragOriginX;
        s->y = e.dragOriginY;
        e.draggedStarter = nullptr;
        e.hoveredStarter = -1;
        e.mouseState = kMouseIdle;
        e.rightButtonState = 1;
    }
    snprintf(e.hint, sizeof e.hint, "Cklick to place starter #%i at position %i, %i",
             s->triggerIndex, s->x, s->y);
    return 220;
}

// A starter under the mouse: the difficulty keys grade it, a click drags it,
// a right click makes its trigger the current one. Its alpha.
int HoverStarter(CLevelEditor& e, CStarter* s, int i, int alpha) {
    const float LX = g_LevelX, LY = g_LevelY;
    const float mx = MouseX(), my = MouseY();
    const int left = static_cast<int>(s->x - LX) + 1;
    const int top = static_cast<int>(s->y - LY) + 1;
    const bool overList =
        e.showTriggerList && MouseIn(e.triggerListX, e.triggerListY, e.triggerListX + 140,
                                     e.triggerListY + 20 + 14 * e.triggerListRows);
    const bool overPalette = e.paletteShown && MouseIn(e.paletteX, e.paletteY - 16,
                                                       e.paletteX + 33 * e.paletteColumns + 16,
                                                       e.paletteY + 33 * e.paletteRows + 16);
    if ((e.mouseState == kMouseIdle || e.mouseState == kMouseOverStarter) &&
        MouseIn(left, top, left + 32, top + 32) && !overList && !overPalette) {
        alpha = 180;
        e.hoveredStarter = i;
        if (s->trigger)
            e.PreviewTriggerEnemy(s);
        // A digit typed into the shown console is no difficulty.
        for (int d = 0; d <= 9 && !ConsoleOpen(); ++d)
            if (Hit('0' + d))
                s->minDifficulty = d;
        if (LeftClick()) {
            e.draggedStarter = s;
            e.dragOriginX = s->x;
            e.dragOriginY = s->y;
            // Starter minus mouse in level pixels: a drop without a move
            // puts the starter back where it was.
            e.dragOffsetX = s->x - static_cast<int>(LX + mx);
            e.dragOffsetY = s->y - static_cast<int>(LY + my);
            e.mouseState = kMouseDragStarter;
            e.starterMode = 1;
            e.currentTrigger = TriggerOf(s);
        } else if (s->trigger && RightClick()) {
            e.currentTrigger = TriggerOf(s);
        } else {
            e.mouseState = kMouseOverStarter;
        }
        snprintf(e.hint, sizeof e.hint, "Pick trigger #%i [%s], (%i / %i) from position %i, %i",
                 s->triggerIndex, s->name, i + 1, g_Starters->count, s->x, s->y);
    } else if (e.mouseState == kMouseOverStarter && e.hoveredStarter == -1) {
        e.mouseState = kMouseIdle;
    }
    return alpha;
}

void DrawStarter(CLevelEditor& e, const CStarter* s, int alpha) {
    const int H = ScreenH();
    const float LX = g_LevelX, LY = g_LevelY;
    const int left = static_cast<int>(s->x - LX) + 1;
    const int top = static_cast<int>(s->y - LY) + 1;
    const uint32_t colour =
        s->trigger ? WithAlpha(s->trigger->editorColor, alpha) : Rgba(250, 20, 250, alpha);
    Panel(e, left, top, left + 32, top + 32, colour);
    char text[32];
    snprintf(text, sizeof text, "%i", s->triggerIndex);
    Text(e, left + 8, top + 4, text, Rgba(255, 200, 200, alpha + 30), 2);
    snprintf(text, sizeof text, "%i", s->minDifficulty);
    Text(e, left + 26, top + 22, text, Rgba(200, 200, 255, alpha + 30), 2);
    // The trigger's name under the square; the names of starters that stand
    // close together may overprint.
    if (s->trigger)
        Text(e, left + 16, top + 34, s->trigger->name, Rgba(255, 200, 200, alpha + 30), 2);
    else
        Text(e, left + 16, top + 34, "UNKNOWN", Rgba(255, 100, 100, alpha + 30), 2);
    const int lineX = static_cast<int>(s->x - LX);
    Panel(e, lineX, 0, lineX + 1, H, colour);
}

// Delete removes the starter under the mouse; under the shown console it
// empties the console's line.
void DeleteHoveredStarter(CLevelEditor& e) {
    if (e.hoveredStarter >= 0 && g_Starters && e.hoveredStarter < g_Starters->count &&
        !ConsoleOpen() && Hit(kKeyDelete)) {
        delete g_Starters->items[e.hoveredStarter];
        for (int j = e.hoveredStarter; j + 1 < g_Starters->count; ++j)
            g_Starters->items[j] = g_Starters->items[j + 1];
        --g_Starters->count;
        e.mouseState = kMouseIdle;
        e.hoveredStarter = -1;
        e.draggedStarter = nullptr;
    }
}

// The current trigger and the trigger list's first row.
void StepCurrentTrigger(CLevelEditor& e) {
    const int N = e.triggerListRows;
    const int wheel = e.paletteShown ? 0 : WheelDelta();
    const bool minus = Hit(kKeyKeypadMinus);
    const bool plus = Hit(kKeyKeypadPlus);
    if (minus || wheel > 0) {
        if (!Ctrl()) {
            for (int i = e.currentTrigger - 1; i >= 0; --i)
                if (Listed(i)) {
                    e.currentTrigger = i;
                    break;
                }
            if (e.currentTrigger < e.triggerListFirst)
                e.triggerListFirst = e.currentTrigger;
        } else {
            e.triggerListFirst = PageFrom(e.triggerListFirst, -1, N);
        }
    } else if (plus || wheel < 0) {
        if (!Ctrl()) {
            for (int i = e.currentTrigger + 1; i < TriggerCount(); ++i)
                if (Listed(i)) {
                    e.currentTrigger = i;
                    break;
                }
            // Keep the current trigger in view, as the last row at most.
            int seen = 0;
            for (int i = e.currentTrigger; i >= 0; --i) {
                if (i == e.triggerListFirst)
                    break;
                if (Listed(i) && ++seen == N) {
                    e.triggerListFirst = i;
                    break;
                }
            }
        } else {
            e.triggerListFirst = PageFrom(e.triggerListFirst, 1, N);
        }
    }
}

} // namespace

void CLevelEditor::EditStarters() {
    const int W = ScreenW();
    hoveredStarter = -1;
    for (int i = 0; g_Starters && i < g_Starters->count; ++i) {
        CStarter* s = g_Starters->items[i];
        if (!s)
            continue;
        if (static_cast<float>(s->x) >= g_LevelX + W)
            break;
        int alpha = 120;
        if (s == draggedStarter)
            alpha = DragStarter(*this, s, i);
        if (static_cast<float>(s->x) <= g_LevelX)
            continue;
        alpha = HoverStarter(*this, s, i, alpha);
        DrawStarter(*this, s, alpha);
    }
    // No starter under the mouse any more (also when none is in view).
    if (mouseState == kMouseOverStarter && hoveredStarter == -1)
        mouseState = kMouseIdle;
    DeleteHoveredStarter(*this);
    StepCurrentTrigger(*this);
    // The position line.
    DrawPositionInfo(-1, -1);
}

int CLevelEditor::AddTrigger(int t, int x, int y) {
    if (!g_Triggers || !g_Triggers->GetAt(t)) {
        ConsolePrint("! Unable to add undefined trigger #%i", t);
        return PZ_FAIL;
    }
    CPZArray<CStarter>* table = new CPZArray<CStarter>();
    CStarter* added = new CStarter(t, x, y);
    const int count = g_Starters ? g_Starters->count : 0;
    for (int i = 0; i < count; ++i) {
        CStarter* s = g_Starters->items[i];
        if (added && s && s->x >= x) {
            table->Add(added);
            added = nullptr;
        }
        table->Add(s);
    }
    if (added)
        table->Add(added);
    delete g_Starters;
    g_Starters = table;
    ConsolePrint("~ New trigger %i inserted at pos %i, %i", t, x, y);
    return 0;
}

void CLevelEditor::SortTriggers(int i) {
    if (!g_Starters || i < 0 || i >= g_Starters->count)
        return;
    CStarter** items = g_Starters->items;
    const int n = g_Starters->count;
    auto x = [&](int k) { return items[k] ? items[k]->x : 0; };
    while (i + 1 < n && x(i + 1) < x(i)) {
        std::swap(items[i], items[i + 1]);
        ++i;
    }
    while (i > 0 && x(i - 1) > x(i)) {
        std::swap(items[i], items[i - 1]);
        --i;
    }
}

void CLevelEditor::ShiftTriggers(int dx, int dy, int xLimit, int yLimit) {
    for (int i = 0; g_Starters && i < g_Starters->count; ++i) {
        CStarter* s = g_Starters->items[i];
        if (!s)
            continue;
        if (xLimit != 0 && ((dx > 0 && s->x < xLimit) || (dx < 0 && s->x > xLimit)))
            continue;
        if (yLimit != 0 && ((dy > 0 && s->y < yLimit) || (dy < 0 && s->y > yLimit)))
            continue;
        s->x += dx;
        s->y += dy;
    }
}
