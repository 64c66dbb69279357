// A level for the editor's tests, built in memory: three map layers of
// 32-pixel tiles (the second, 40 x 15, is the main layer and shorter than
// the 800 x 600 screen), a trigger table with in-editor triggers (one of them
// spawns an enemy), starters at x 100, 200 and 300, a console for the
// replies, and the editor over it without pictures or font. Each Frame is one
// input poll of a private input object followed by CLevelEditor::Update,
// with the editor cursor put where the test says.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/cursor.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/tile_map.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "tests/support/trigger_fixtures.h"
#include "tools/console.h"
#include "tools/level_editor.h"
#include "tools/tile_block.h"

namespace editortest {

constexpr int kTile = 32;
// kKeyDelete (127) is the engine's (engine/input.h).
constexpr int kKeypad4 = 256 + 4, kKeypad5 = 256 + 5, kKeypad6 = 256 + 6, kKeypad8 = 256 + 8,
              kKeypadPeriod = 266, kKeypadMinus = 269, kKeypadPlus = 270, kUp = 273, kDown = 274,
              kRight = 275, kLeft = 276, kInsert = 277, kHome = 278, kEnd = 279, kPageUp = 280,
              kPageDown = 281, kRightShift = 303, kLeftShift = 304, kRightCtrl = 305,
              kLeftCtrl = 306;

struct Mouse {
    float x = 400.0f, y = 300.0f;
    bool left = false, right = false, middle = false;
    int wheel = 0;
    int dx = 0, dy = 0;
};

class EditorTest : public ::testing::Test {
public:
    void SetUp() override {
        if (!g_Screen)
            g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.1f;
        savedInput_ = g_Input;
        g_Input = &input_;
        input_.Enable(true, true, false);
        input_.SetLatches(1);
        g_Cursor = &cursor_;
        g_Console = &console_;
        console_.maxLines = 200;
        g_LevelX = g_LevelY = 0.0f;
        g_ScrollSpeed = g_ScrollAccel = 0.0f;
        g_EditorMode = 1;
        g_LevelEditor = &editor_;

        g_Layers = new CPZArray<CPZTileMap>();
        const int sizes[3][2] = {{30, 10}, {40, 15}, {20, 5}};
        for (int i = 0; i < 3; ++i) {
            CPZTileMap* map = new CPZTileMap();
            map->sheet = new CPZSprite();
            map->sheet->frameW = map->sheet->frameH = kTile;
            map->sheet->frameCount = 8;
            map->types = new CPZArray<CPZTileType>();
            // Layer 3 has no type 0: its first palette cell is type 1.
            for (int id = i == 2 ? 1 : 0; id < 6; ++id) {
                CPZTileType* t = new CPZTileType();
                t->id = id;
                t->setGroup = 1;
                map->types->SetAt(id, t);
            }
            map->width = sizes[i][0];
            map->height = sizes[i][1];
            g_Layers->Add(map);
            layers_[i] = map;
        }
        g_MainLayer = layers_[1];

        // Twelve triggers, all listed in the trigger list but "hidden" (7);
        // "wave_a" (1) spawns enemy type 0 at (20, -10) from its starter,
        // "text" (2) has a command but no enemy.

        vtxtest::MakeTriggerTable({"intro", "wave_a", "text", "boss", "bonus", "tail_a", "tail_b",
                                   "hidden", "end_a", "end_b", "end_c", "last"});
        for (int i = 0; i < g_Triggers->count; ++i) {
            g_Triggers->items[i]->inEditor = i == 7 ? 0 : 1;
            g_Triggers->items[i]->editorColor = 0xff20c020u;
        }
        CTriggerCommand* spawn = g_Triggers->items[1]->AddCommand(TRIG_ENEMY);
        spawn->value = 0;
        spawn->behaviorIndex = -1;
        spawn->SetParam(PARAM_POS, 20);
        spawn->SetParam(PARAM_POS + 1, -10);
        g_Triggers->items[2]->AddCommand(TRIG_TEXT);

        enemySheet_.frameW = enemySheet_.frameH = 24;
        enemySheet_.frameCount = 1;
        g_EnemyTypes = new CPZArray<CEnemyType>();
        CEnemyType* type = new CEnemyType();
        snprintf(type->name, sizeof type->name, "drone");
        type->parts = new CPZArray<CEnemyPartType>();
        CEnemyPartType* part = new CEnemyPartType();
        part->number = 0;
        part->sprite = &enemySheet_;
        part->hp = 100;
        part->main = part->fatal = 1;
        type->parts->SetAt(0, part);
        type->validated = true;
        g_EnemyTypes->Add(type);

        g_Starters = new CPZArray<CStarter>();
        AddStarter(0, 100, 400);
        AddStarter(1, 200, 400);
        AddStarter(3, 300, 400);

        editor_.paletteShown = 0;
        editor_.showInfo = 0;
        editor_.showTriggerList = 0;
        editor_.startersShown = 1;
        editor_.AttachLevel();
        Brush(2);
    }

    void TearDown() override {
        editor_.DetachLevel();
        FreeStarters();
        FreeTriggers();
        FreeMapLayers();
        if (g_EnemyTypes) {
            g_EnemyTypes->DeleteAll();
            delete g_EnemyTypes;
            g_EnemyTypes = nullptr;
        }
        g_Input = savedInput_;
        g_Cursor = nullptr;
        g_Console = nullptr;
        g_LevelX = g_LevelY = 0.0f;
        g_ScrollSpeed = g_ScrollAccel = 0.0f;
        g_EditorMode = 0;
        g_LevelEditor = nullptr;
    }

    void AddStarter(int trigger, int x, int y) { g_Starters->Add(new CStarter(trigger, x, y)); }

    void Brush(int type) {
        delete editor_.selectedTile;
        editor_.selectedTile =
            new CPZTile(editor_.layer->types->items[type], editor_.layer->sheet, nullptr);
    }

    // One poll with the keys down and the mouse as given, then the editor's frame.
    void Frame(std::initializer_list<int> keys = {}, const Mouse& m = Mouse()) {
        FrameWith(std::vector<int>(keys), m);
    }
    // The mouse still at (x, y), then a key pressed with the held ones and let go.
    void Tap(int key, const std::vector<int>& held = {}, float x = 400.0f, float y = 300.0f) {
        Mouse m;
        m.x = x;
        m.y = y;
        std::vector<int> both(held);
        both.push_back(key);
        FrameWith(held, m);
        FrameWith(both, m);
        FrameWith(held, m);
    }
    // A left (or right) click at (x, y) with the keys held: up, down, up.
    void Click(float x, float y, const std::vector<int>& held = {}, bool right = false) {
        Mouse m;
        m.x = x;
        m.y = y;
        FrameWith(held, m);
        (right ? m.right : m.left) = true;
        FrameWith(held, m);
        m.left = m.right = false;
        FrameWith(held, m);
    }
    void FrameWith(const std::vector<int>& keys, const Mouse& m) {
        uint8_t down[kInputCodeCount] = {};
        for (int k : keys)
            down[k] = 1;
        CPZInputFrame f;
        f.keys = down;
        f.keyCount = kInputCodeCount;
        f.mouseButtons = (m.left ? 1u : 0u) | (m.middle ? 2u : 0u) | (m.right ? 4u : 0u);
        f.mouseDX = m.dx;
        f.mouseDY = m.dy;
        input_.wheel_pending = m.wheel;
        input_.Apply(f);
        cursor_.x = m.x;
        cursor_.y = m.y;
        editor_.Update();
    }

    // Screen centre of map cell (column, row) of the unscrolled layer.
    static Mouse Cell(int column, int row) {
        Mouse m;
        m.x = column * kTile + kTile / 2.0f;
        m.y = row * kTile + kTile / 2.0f;
        return m;
    }
    CPZTile* At(int column, int row, int layer = 1) const {
        return layers_[layer]->GetTile(column, row);
    }
    int TypeAt(int column, int row, int layer = 1) const {
        const CPZTile* t = At(column, row, layer);
        return t && t->type ? t->type->id : -1;
    }
    CPZTile* Place(int type, int column, int row, int layer = 1) {
        CPZTileMap* map = layers_[layer];
        CPZTile*& cell = map->grid[column * kMapMaxHeight + row];
        delete cell;
        cell = new CPZTile(map->types->items[type], map->sheet, map);
        cell->column = column;
        cell->row = row;
        cell->pixelX = column * kTile;
        cell->pixelY = row * kTile;
        return cell;
    }

    // The starters as (x, y) pairs and their trigger indices, list order.
    std::vector<std::pair<int, int>> Positions() const {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; g_Starters && i < g_Starters->count; ++i)
            out.emplace_back(g_Starters->items[i]->x, g_Starters->items[i]->y);
        return out;
    }
    std::vector<int> Xs() const {
        std::vector<int> out;
        for (int i = 0; g_Starters && i < g_Starters->count; ++i)
            out.push_back(g_Starters->items[i]->x);
        return out;
    }
    std::vector<std::string> ConsoleLines() const {
        std::vector<std::string> out;
        for (CPZString* l = console_.lines ? console_.lines->head : nullptr; l; l = l->next)
            out.push_back(l->text);
        return out;
    }

    CLevelEditor editor_;
    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    CCursor cursor_;
    CConsole console_;
    CPZSprite enemySheet_;
    CPZTileMap* layers_[3] = {};
};

} // namespace editortest
