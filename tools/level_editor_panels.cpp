// The level editor's small windows: the map scroll bars, the trigger list,
// the tile info window, the trigger layer button, the map layer panel, and
// the preview enemy of a starter.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "engine/pz_array.h"
#include "engine/pz_ilist.h"
#include "engine/pz_list.h"
#include "engine/tile_map.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/path.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "tools/editor_ui.h"
#include "tools/level_editor.h"

using namespace editor_ui;

namespace {

// A ratio that counts as 0 when its denominator is 0 or less.
float Ratio(float value, float denominator) {
    return denominator > 0.0f ? value / denominator : 0.0f;
}

// Null stands for a trigger that is absent or not flagged inEditor, so the list loop needs one
// test to skip both.
const CTrigger* ListedTrigger(int i) {
    const CTrigger* t = g_Triggers ? g_Triggers->GetAt(i) : nullptr;
    return t && t->inEditor ? t : nullptr;
}

} // namespace

// Each bar works in two steps: a click on the strip while the mouse is idle sets its drag state,
// and that state, not the mouse position, keeps the drag going until the left button is up. The
// drag may therefore leave the strip.
void CLevelEditor::DrawScrollBars() {
    const int W = ScreenW(), H = ScreenH();
    const float mx = MouseX(), my = MouseY();
    const CPZTileMap* main = g_MainLayer;
    const float Lw = main ? static_cast<float>(main->TileWidth() * main->width) : 0.0f;
    // The vertical range is the map height less one screen: 100 rows of 32 on a 600 high screen
    // give 2600. A map shorter than the screen gives a negative range, which Ratio turns into 0
    // and the drag below ignores.
    const float Lh = main ? static_cast<float>(main->TileHeight() * main->height - H) : 0.0f;
    // Taken before the drags change g_LevelX and g_LevelY, so a thumb shows the position from
    // before this call's move.
    const float rx = Ratio(g_LevelX, Lw), ry = Ratio(g_LevelY, Lh);

    // The horizontal scroll bar along the bottom edge.
    bool active = false;
    if (mouseState == kMouseIdle && my >= H - 16) {
        active = true;
        mouseFree = 0;
        if (LeftClick())
            mouseState = kMouseScrollX;
        snprintf(hint, sizeof hint, "Scroll map horizontaly");
    }
    // Tested after the click above, so the drag starts in the same call. With W = 808 and a map
    // 3200 wide, the mouse at 200 gives 3200 * 200 / 800 = 800.
    if (mouseState == kMouseScrollX) {
        active = true;
        mouseFree = 0;
        if (!LeftDown())
            mouseState = kMouseIdle;
        else if (Lw > 0.0f)
            g_LevelX = Lw * mx / static_cast<float>(W - 8);
    }
    int alpha = active ? 200 : 100;
    Panel(*this, 0, H - 16, W, H, Rgba(200, 150, 10, alpha));
    Button(*this, static_cast<int>(rx * (W - 16)), H - 16, kFrameThumbH,
           Rgba(200, 150, 10, alpha + 55));

    // The vertical scroll bar along the right edge.
    active = false;
    // In the corner shared by both strips the horizontal bar wins a click, because mouseState is
    // no longer idle by the time it is tested here.
    if (mouseState == kMouseIdle && mx >= W - 16) {
        active = true;
        mouseFree = 0;
        if (LeftClick())
            mouseState = kMouseScrollY;
        snprintf(hint, sizeof hint, "Scroll map verticaly");
    }
    if (mouseState == kMouseScrollY) {
        active = true;
        mouseFree = 0;
        if (!LeftDown()) {
            mouseState = kMouseIdle;
        } else if (Lh > 0.0f) {
            // With H = 632 and a range of 2600, the mouse at 300 gives 300 / 600 * 2600 = 1300.
            // Below H - 32 the quotient passes 1, so the result has to be clamped to the range.
            const float y = my / static_cast<float>(H - 32) * Lh;
            g_LevelY = y < 0.0f ? 0.0f : y > Lh ? Lh : y;
        }
    }
    alpha = active ? 200 : 100;
    Panel(*this, W - 16, 0, W, H, Rgba(200, 150, 10, alpha));
    // The thumb travels over the same H - 32 pixels that the drag divides by, so its top follows
    // the mouse.
    Button(*this, W - 16, static_cast<int>((H - 32) * ry), kFrameThumbV,
           Rgba(200, 150, 10, alpha + 55));
}

void CLevelEditor::DrawTriggerList() {
    const float X = triggerListX, Y = triggerListY;
    const int xi = static_cast<int>(X), yi = static_cast<int>(Y);
    const int N = triggerListRows;

    // Title bar and body.
    uint32_t bar = Rgba(150, 50, 50, 200);
    // The drag state alone keeps the bar lit, even when a fast mouse gets ahead of the window.
    if (mouseState == kMouseMoveTriggerList ||
        (mouseState == kMouseIdle && MouseIn(X, Y, X + 140, Y + 20))) {
        bar = Rgba(180, 60, 60, 220);
        mouseFree = 0;
        if (mouseState == kMouseIdle && LeftClick())
            mouseState = kMouseMoveTriggerList;
    }
    Panel(*this, xi, yi, xi + 140, yi + 20, bar);
    Text(*this, xi + 2, yi + 4, "TRIGGER LIST", Rgba(255, 150, 150, 255));
    Panel(*this, xi, yi + 20, xi + 140, yi + 20 + 14 * N, Rgba(150, 50, 50, 150));

    // The listed triggers from the first row on.
    int rowNumber = 0;
    // The index i runs over g_Triggers, while rowNumber counts drawn rows. An unlisted trigger
    // uses up no row: starting at 4 with trigger 5 unlisted, the rows show 4, 6, 7.
    // triggerListFirst is thus a trigger index, not a row count.
    for (int i = triggerListFirst < 0 ? 0 : triggerListFirst;
         g_Triggers && i < g_Triggers->count && rowNumber < N; ++i) {
        const CTrigger* t = ListedTrigger(i);
        if (!t)
            continue;
        // Rows are 14 pixels apart below the 20 pixel title bar: with yi = 100 the third row lies
        // at 100 + 20 + 28 = 148. The increment must come after the skip above, or unlisted
        // triggers would leave gaps.
        const int y = yi + 20 + 14 * rowNumber++;
        const bool current = i == currentTrigger;
        uint32_t colour;
        if (MouseIn(X, static_cast<float>(y), X + 140, static_cast<float>(y + 13))) {
            mouseFree = 0;
            Panel(*this, xi, y - 1, xi + 140, y + 12, Rgba(150, 100, 0, 100));
            colour = current ? Rgba(255, 200, 80, 255) : Rgba(255, 255, 100, 255);
            if (LeftClick())
                currentTrigger = i;
        } else {
            colour = current ? Rgba(255, 255, 255, 255) : t->editorColor;
        }
        char number[16];
        snprintf(number, sizeof number, "%i.", i);
        Text(*this, xi + 2, y + 2, number, colour);
        Text(*this, xi + 20, y + 2, t->name, colour);
    }

    // Moving the window.
    if (mouseState == kMouseMoveTriggerList) {
        if (!LeftDown())
            mouseState = kMouseIdle;
        else
            MoveWindow(triggerListX, triggerListY);
    }
}

void CLevelEditor::DrawTileInfo() {
    const int X = static_cast<int>(infoX), Y = static_cast<int>(infoY);

    // Panel, close button, title bar.
    Panel(*this, X - 1, Y - 1, X + 128, Y + 128, Rgba(20, 100, 10, 150));
    uint32_t close = Rgba(20, 100, 10, 150);
    // The close button lies inside the title bar, so it is tested first. Its click leaves the idle
    // state, which stops the bar test below from starting a move with the same click.
    if (mouseState == kMouseIdle && MouseOnButton(X + 111, Y - 19)) {
        close = Rgba(80, 170, 20, 250);
        mouseFree = 0;
        snprintf(hint, sizeof hint, "Close tile info window");
        if (LeftClick()) {
            showInfo = 0;
            mouseState = kMouseActionTaken;
        }
    }
    uint32_t bar = Rgba(40, 150, 10, 200);
    if (mouseState == kMouseMoveInfo ||
        (mouseState == kMouseIdle && MouseIn(X - 1, Y - 21, X + 128, Y - 1))) {
        bar = Rgba(80, 170, 20, 250);
        mouseFree = 0;
        if (mouseState == kMouseIdle && LeftClick())
            mouseState = kMouseMoveInfo;
        // Over the close button the bar test passes as well; the check for an empty hint keeps the
        // button's text from being overwritten.
        if (!hint[0])
            snprintf(hint, sizeof hint, "Move tile info window");
    }
    Panel(*this, X - 1, Y - 21, X + 128, Y - 1, bar);
    if (mouseState == kMouseMoveInfo) {
        if (!LeftDown())
            mouseState = kMouseIdle;
        else
            MoveWindow(infoX, infoY);
    }

    // Title and close button.
    const CPZTileType* type = selectedTile ? selectedTile->type : nullptr;
    char text[128];
    if (type)
        snprintf(text, sizeof text, "Tile #%i", type->id);
    else
        snprintf(text, sizeof text, "No tile");
    Text(*this, X + 2, Y - 21, text, Rgba(100, 250, 100, 250));
    Button(*this, X + 111, Y - 19, kFrameClose, close);

    // The tile type's keys.
    if (!type)
        return;
    const uint32_t colour = Rgba(150, 255, 150, 250);
    // Lines are 12 pixels apart, so the last one, index 9, starts at Y + 109 and still fits the
    // panel that ends at Y + 128. A further key would need a taller panel.
    auto line = [&](int i, const char* s) { Text(*this, X + 2, Y + 1 + 12 * i, s, colour); };
    snprintf(text, sizeof text, "Group= %i", type->setGroup);
    line(0, text);
    // A string rather than the text buffer, since the number of frames has no bound here.
    std::string frames = "Frmes= ";
    for (int i = 0; type->frames && i < type->frames->count; ++i) {
        if (i)
            frames += ",";
        frames += std::to_string(type->frames->data[i]);
    }
    line(1, frames.c_str());
    snprintf(text, sizeof text, "AnmDl= %i,%i", type->animDelayMin, type->animDelayMax);
    line(2, text);
    snprintf(text, sizeof text, "HP___= %i", type->hp);
    line(3, text);
    snprintf(text, sizeof text, "Expl = NONE");
    // Shows just the first slot in use; a negative entry is an empty slot. Slots -1, 4, 7 print
    // "Expl1=" with the name of type 4, and 7 is not shown. If all three are empty, the NONE
    // written above stays.
    for (int slot = 0; slot < 3; ++slot) {
        const int e = type->explosions[slot];
        if (e < 0)
            continue;
        const CExplosionType* x = g_ExplosionTypes ? g_ExplosionTypes->GetAt(e) : nullptr;
        if (x)
            snprintf(text, sizeof text, "Expl%i= %s", slot, x->name);
        else
            snprintf(text, sizeof text, "Expl%i= UNKNOWN!", slot);
        break;
    }
    line(4, text);
    snprintf(text, sizeof text, "Chng2= %i", type->changeTo);
    line(5, text);
    // The delays are shown in thousandths, so 0.25 reads 250. Rounding avoids losing one to a
    // product that falls just short of a whole number.
    snprintf(text, sizeof text, "SidEx= %i,%i,%i,%i",
             static_cast<int>(lround(type->sideDelay[0] * 1000.0)),
             static_cast<int>(lround(type->sideDelay[1] * 1000.0)),
             static_cast<int>(lround(type->sideDelay[2] * 1000.0)),
             static_cast<int>(lround(type->sideDelay[3] * 1000.0)));
    line(6, text);
    snprintf(text, sizeof text, "FrmSr= %i,%i", type->frameSourceX, type->frameSourceY);
    line(7, text);
    snprintf(text, sizeof text, "Crcts= %i", type->crectCount);
    line(8, text);
    snprintf(text, sizeof text, "Score= %i", type->score);
    line(9, text);
}

void CLevelEditor::DrawTriggerLayer() {
    int alpha = starterMode ? 200 : 100;
    if (mouseState == kMouseIdle && MouseOnButton(2, 28)) {
        snprintf(hint, sizeof hint, "Edit trigger layer (RMB: enable / disable)");
        mouseFree = 0;
        alpha = 255;
        if (LeftClick())
            starterMode = !starterMode;
        if (RightClick()) {
            // The value 1 marks the right press as used, as EditMap does when a right click
            // cancels a block.
            rightButtonState = 1;
            startersShown = !startersShown;
        }
        Panel(*this, 19, 28, 99, 68, Rgba(150, 40, 40, 180));
        const int count = g_Starters ? g_Starters->count : 0;
        // Min and max are read from the two ends of the list, not searched for, so they hold only
        // while the starters are ordered by x. An empty list leaves both pointers null and prints
        // 0.
        const CStarter* first = count ? g_Starters->items[0] : nullptr;
        const CStarter* last = count ? g_Starters->items[count - 1] : nullptr;
        const uint32_t colour = Rgba(255, 200, 200, 250);
        char text[48];
        snprintf(text, sizeof text, "Count = %i", count);
        Text(*this, 24, 30, text, colour);
        snprintf(text, sizeof text, "Min X = %i", first ? first->x : 0);
        Text(*this, 24, 44, text, colour);
        snprintf(text, sizeof text, "Max X = %i", last ? last->x : 0);
        Text(*this, 24, 58, text, colour);
    }
    Button(*this, 2, 28, kFramePlain, Rgba(220, 100, 100, alpha));
    // The letter's colour tells whether the starters are shown; the button's alpha tells whether
    // they are being edited. The two switches are independent.
    Text(*this, 7, 33, "T", startersShown ? Rgba(255, 180, 180, 250) : Rgba(50, 0, 0, 250));
}

void CLevelEditor::DrawLayerPanel() {
    for (int i = 0; g_Layers && i < g_Layers->count; ++i) {
        CPZTileMap* map = g_Layers->items[i];
        if (!map)
            continue;
        // The place and the number come from the index, so layer 3 is at 52 + 40 = 92 and a null
        // entry leaves a gap instead of shifting the later buttons.
        const int y = 52 + 20 * i;
        const bool main = map == g_MainLayer;
        // Starter mode and map layer editing exclude each other: no layer is lit in starter mode,
        // and choosing a layer below ends that mode.
        int alpha = map == layer && !starterMode ? 200 : 100;
        if (mouseState == kMouseIdle && MouseOnButton(2, y)) {
            alpha = 255;
            mouseFree = 0;
            if (LeftClick()) {
                SelectEditedLayer(*this, map);
                starterMode = 0;
            }
            if (RightClick()) {
                map->visible = !map->visible;
                rightButtonState = 1;
            }
            snprintf(hint, sizeof hint, "Set active map layer to #%i (RMB: enable / disable)",
                     i + 1);
            Panel(*this, 19, y, 119, y + 58, Rgba(40, 40, 150, 180));
            int lineY = y + 2;
            char text[48];
            // The extra line pushes the other three down by 14; the four then start at 2, 16, 30
            // and 44 within the 58 pixel box.
            if (main) {
                Text(*this, 24, lineY, "Main = 1", Rgba(200, 255, 255, 250));
                lineY += 14;
            }
            const uint32_t colour = Rgba(200, 200, 255, 250);
            snprintf(text, sizeof text, "Map WH = %i, %i", map->width, map->height);
            Text(*this, 24, lineY, text, colour);
            snprintf(text, sizeof text, "TileWH = %i, %i", map->TileWidth(), map->TileHeight());
            Text(*this, 24, lineY + 14, text, colour);
            snprintf(text, sizeof text, "Offset = %i, %i", map->offsetX, map->offsetY);
            Text(*this, 24, lineY + 28, text, colour);
        }
        Button(*this, 2, y, kFramePlain,
               main ? Rgba(150, 150, 200, alpha) : Rgba(200, 150, 10, alpha));
        char label[16];
        snprintf(label, sizeof label, "%i", i + 1);
        Text(*this, 7, y + 4, label,
             map->visible ? Rgba(250, 200, 120, alpha) : Rgba(50, 0, 0, alpha));
    }
}

void CLevelEditor::PreviewTriggerEnemy(const CStarter* starter) {
    // The old preview goes first, so each early return below leaves heldEnemy null rather than
    // showing an enemy of another starter.
    delete heldEnemy;
    heldEnemy = nullptr;
    const CTrigger* trigger = starter ? starter->trigger : nullptr;
    if (!trigger || !trigger->commands)
        return;
    const CTriggerCommand* c = trigger->commands->head;
    // Only the first enemy command is previewed, even when the trigger has several.
    while (c && c->type != TRIG_ENEMY)
        c = c->next;
    if (!c)
        return;
    CEnemy* enemy = new CEnemy();
    // A negative result means failure. The enemy is not yet in heldEnemy, so it must be deleted
    // here.
    if (enemy->Init(g_EnemyTypes ? g_EnemyTypes->GetAt(c->value) : nullptr) < 0) {
        delete enemy;
        return;
    }
    // Turns level coordinates into screen ones and adds the command's offset: x 1500 with the
    // level at 1200 and an offset of 40 gives 340. For y the level position is cut to a whole
    // number first, so only x can carry a fraction.
    enemy->SetPosition(
        static_cast<float>(starter->x) - g_LevelX + static_cast<float>(c->GetParam(PARAM_POS)),
        static_cast<float>(starter->y - static_cast<int>(g_LevelY) + c->GetParam(PARAM_POS + 1)));
    // On the command's path, as the trigger run sets it: the enemy update
    // moves and draws only an enemy with a path to follow.
    const int path = c->GetParam(PARAM_PATH);
    if (path >= 0)
        enemy->SetPath(g_Paths ? g_Paths->GetAt(path) : nullptr);
    enemy->SetBehavior(g_Behaviors ? g_Behaviors->GetAt(c->behaviorIndex) : nullptr);
    heldEnemy = enemy;
}
