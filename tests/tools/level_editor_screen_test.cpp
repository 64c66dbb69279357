// The level editor drawn on a private X server with Mesa's software GL, with
// its own pictures and the game fonts, over the sample mission's main layer
// with two starters: screenshots are checked at known pixels for the toolbar,
// the trigger layer button, the layer panel, the palette, the tile info
// window, the trigger list, the scroll bars, the starters with their lines,
// the preview enemy and the help and position lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/game_config.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/tile_map.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/path.h"
#include "game/level/starters.h"
#include "game/level/triggers.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"
#include "tests/support/trigger_fixtures.h"
#include "tools/level_editor.h"

namespace {

using vtxtest::Rgb;
using Shot = vtxtest::Screenshot;

bool Orange(Rgb p) {
    return p.r > 60 && p.g > 30 && p.b < p.g && p.r > p.g && p.r > p.b + 40;
}
bool Red(Rgb p) {
    return p.r > 60 && p.g < 30 && p.b < 30;
}
bool Blue(Rgb p) {
    return p.b > 60 && p.r < 30 && p.g < 30;
}
bool Green(Rgb p) {
    return p.g > 40 && p.g > p.r + 20 && p.g > p.b + 20;
}
bool Pink(Rgb p) {
    return p.r > 80 && p.r > p.g + 40 && p.r > p.b + 40 && p.b > 10;
}
bool GreyBlue(Rgb p) {
    return p.b > 60 && p.b > p.r + 15 && p.r > 30;
}
bool Lit(Rgb p) {
    return std::max({p.r, p.g, p.b}) > 60;
}
bool Yellow(Rgb p) {
    return p.r > 150 && p.g > 150 && p.b < 100;
}
bool Dark(Rgb p) {
    return std::max({p.r, p.g, p.b}) < 12;
}

constexpr int kStarterX = 330, kStarterY = 250; // trigger 0, blue, spawns the drone
constexpr int kOtherX = 560, kOtherY = 280;     // trigger 1, red
constexpr int kEnemyDX = 150, kEnemyDY = 40;    // the drone from its starter

class EditorScreen : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 800\nHeight 600\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;

        main_ = new CPZTileMap();
        ASSERT_EQ(main_->Load("DATA\\LEVEL\\SAMPLE\\main_tiles.txt"), 0) << g_LastError;
        ASSERT_EQ(main_->ReLoadMap("DATA\\LEVEL\\SAMPLE\\main_map.txt"), 0) << g_LastError;
        g_Layers = new CPZArray<CPZTileMap>();
        g_Layers->Add(main_);
        g_MainLayer = main_;

        vtxtest::MakeTriggerTable({"WAVE_1", "TANK_PATROL"});
        g_Triggers->items[0]->inEditor = g_Triggers->items[1]->inEditor = 1;
        g_Triggers->items[0]->editorColor = 0xffff0000u; // blue
        g_Triggers->items[1]->editorColor = 0xff0000ffu; // red
        CTriggerCommand* spawn = g_Triggers->items[0]->AddCommand(TRIG_ENEMY);
        spawn->value = 0;
        spawn->behaviorIndex = -1;
        spawn->SetParam(PARAM_POS, kEnemyDX);
        spawn->SetParam(PARAM_POS + 1, kEnemyDY);
        spawn->SetParam(PARAM_PATH, 0);
        g_Paths = new CPZArray<CPath>();
        CPath* hold = new CPath();
        hold->nodes = new CPZList<CNode>();
        for (int i = 0; i < 3; ++i) // a long, slow drift to the right
            hold->nodes->Add(new CNode(400 * i, 0), true);
        g_Paths->Add(hold);

        drone_ = new CPZSprite();
        ASSERT_EQ(drone_->Load("data/level/sample/drone.bmp", 2, 48, 32), 0) << g_LastError;
        g_EnemyTypes = new CPZArray<CEnemyType>();
        CEnemyType* type = new CEnemyType();
        snprintf(type->name, sizeof type->name, "DRONE");
        type->parts = new CPZArray<CEnemyPartType>();
        CEnemyPartType* part = new CEnemyPartType();
        part->number = 0;
        part->sprite = drone_;
        part->hp = 100;
        part->main = part->fatal = 1;
        type->parts->SetAt(0, part);
        type->validated = true;
        g_EnemyTypes->Add(type);

        g_Starters = new CPZArray<CStarter>();
        g_Starters->Add(new CStarter(0, kStarterX, kStarterY));
        g_Starters->Add(new CStarter(1, kOtherX, kOtherY));

        savedInput_ = g_Input;
        g_Input = &input_;
        input_.Enable(true, true, false);
        g_Cursor = &cursor_;
        g_LevelX = g_LevelY = 0.0f;
        g_EditorMode = 1;
        g_DrawTiles = 1;

        ASSERT_EQ(editor_.Init(), 0) << g_LastError;
        g_LevelEditor = &editor_;
        editor_.AttachLevel();
        editor_.paletteX = 40;
        editor_.paletteY = 80;
        editor_.paletteShown = 1;
        editor_.infoX = 400;
        editor_.infoY = 80;
        editor_.showInfo = 1;
        editor_.triggerListX = 600;
        editor_.triggerListY = 80;
        editor_.triggerListRows = 8;
        editor_.showTriggerList = 1;
        editor_.startersShown = 1;
        editor_.BuildPalette(0);
        ASSERT_NE(editor_.palette[0][0], nullptr);
        editor_.selectedTile = new CPZTile(editor_.palette[0][0]->type, main_->sheet, nullptr);
    }

    void TearDown() override {
        editor_.DetachLevel();
        editor_.Release();
        g_LevelEditor = nullptr;
        FreeStarters();
        FreeTriggers();
        FreeMapLayers();
        if (g_EnemyTypes) {
            g_EnemyTypes->DeleteAll();
            delete g_EnemyTypes;
            g_EnemyTypes = nullptr;
        }
        g_Paths->DeleteAll();
        delete g_Paths;
        g_Paths = nullptr;
        delete drone_;
        ReleaseGameFonts();
        g_Input = savedInput_;
        g_Cursor = nullptr;
        g_EditorMode = 0;
        g_DrawTiles = 0;
        const std::string log = window_.Log();
        EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
        window_.End();
    }

    // One frame with the mouse at (x, y): the layer (unless left out), then
    // the editor.
    Shot Frame(int number, float x, float y, bool map = true) {
        CPZInputFrame f;
        input_.Apply(f);
        cursor_.x = x;
        cursor_.y = y;
        g_Screen->BeginFrame();
        g_Screen->frameTime = 0.01f;
        main_->scrollX = g_LevelX;
        main_->scrollY = g_LevelY;
        main_->UpdateVisibleRange();
        if (map)
            main_->Draw();
        editor_.Update();
        Shot shot;
        window_.Shot(number, shot);
        g_Screen->Flip();
        return shot;
    }

    vtxtest::GlWindow window_{"Vortaxe editor"};
    char cwd_[4096];
    CLevelEditor editor_;
    CPZTileMap* main_ = nullptr; // owned by g_Layers
    CPZSprite* drone_ = nullptr;
    CPZInput input_;
    CPZInput* savedInput_ = nullptr;
    CCursor cursor_;
};

TEST_F(EditorScreen, WindowsStartersAndThePreviewEnemy) {
    const int ex = kStarterX + kEnemyDX, ey = kStarterY + kEnemyDY; // the drone's corner
    Frame(0, 250, 400);
    Shot away = Frame(1, 250, 400);
    ASSERT_EQ(away.w, 800);
    // No preview yet: the drone's place is dark.
    EXPECT_FALSE(away.Any(ex - 24, ey - 16, ex + 24, ey + 16, Lit)) << away.Dump(ex, ey);

    Shot s = Frame(2, kStarterX + 16, kStarterY + 16);
    s = Frame(3, kStarterX + 16, kStarterY + 16);

    // Toolbar, trigger layer button and layer panel down the left edge.
    EXPECT_TRUE(s.Any(2, 2, 17, 17, Orange)) << s.Dump(9, 9);
    EXPECT_TRUE(s.Any(260, 2, 275, 17, Orange)) << s.Dump(267, 9);
    EXPECT_TRUE(s.Any(2, 28, 17, 43, Pink)) << s.Dump(9, 35);
    EXPECT_TRUE(s.Any(2, 52, 17, 67, GreyBlue)) << s.Dump(9, 59); // the main layer
    EXPECT_FALSE(s.Any(2, 72, 17, 87, Lit));                      // no second layer
    // The palette: its panel between the first two pictures, the pictures.
    EXPECT_TRUE(Orange(s.Px(72, 120))) << s.Dump(72, 120);
    EXPECT_TRUE(s.Any(41, 81, 71, 111, Lit)) << s.Dump(56, 96);
    // The tile info window and the trigger list.
    EXPECT_TRUE(Green(s.Px(520, 200))) << s.Dump(520, 200);
    EXPECT_TRUE(s.Any(402, 82, 520, 92, Lit)); // its first line
    EXPECT_TRUE(Red(s.Px(735, 180)) || Pink(s.Px(735, 180))) << s.Dump(735, 180);
    // The scroll bars.
    EXPECT_TRUE(Orange(s.Px(400, 595))) << s.Dump(400, 595);
    EXPECT_TRUE(Orange(s.Px(792, 300))) << s.Dump(792, 300);

    // The starters: squares in their triggers' colours, one pixel right of
    // their vertical lines.
    EXPECT_TRUE(Blue(s.Px(kStarterX + 4, kStarterY + 28))) << s.Dump(kStarterX + 4, kStarterY + 28);
    EXPECT_TRUE(Red(s.Px(kOtherX + 4, kOtherY + 28))) << s.Dump(kOtherX + 4, kOtherY + 28);
    EXPECT_TRUE(Blue(s.Px(kStarterX, 10))) << s.Dump(kStarterX, 10);
    EXPECT_TRUE(Red(s.Px(kOtherX, 400))) << s.Dump(kOtherX, 400);
    EXPECT_TRUE(Dark(s.Px(kOtherX + 2, 400))) << s.Dump(kOtherX + 2, 400);
    // The hovered one is stronger than before.
    EXPECT_GT(s.Px(kStarterX + 4, kStarterY + 28).b, away.Px(kStarterX + 4, kStarterY + 28).b + 30);

    // The preview enemy, the help line and the position readout.
    ASSERT_NE(editor_.heldEnemy, nullptr);
    EXPECT_TRUE(s.Any(ex - 24, ey - 16, ex + 24, ey + 16, Lit)) << s.Dump(ex, ey);
    bool hintDrawn = false; // the help line over the map's bottom rows
    for (int y = 562; y <= 578 && !hintDrawn; ++y)
        for (int x = 250; x <= 550 && !hintDrawn; ++x) {
            const Rgb a = away.Px(x, y), b = s.Px(x, y);
            hintDrawn = b.r > 200 && b.g > 200 && std::abs(b.b - a.b) + std::abs(b.r - a.r) > 60;
        }
    EXPECT_TRUE(hintDrawn);
    EXPECT_TRUE(s.Any(600, 8, 784, 28, Yellow));
    EXPECT_STREQ(editor_.hint, "Pick trigger #0 [WAVE_1], (1 / 2) from position 330, 250");
}

// Starters side by side: each trigger's name under its own square, at (left
// + 16, top + 34) whoever stands beside it; names of starters that stand
// close together overprint. In the picture (no map under the starters) the
// rows their names ink together are the rows each inks alone.
TEST_F(EditorScreen, NamesOfNeighbouringStartersStayUnderTheirSquares) {
    const std::vector<CStarter*> row = {new CStarter(0, kStarterX, kStarterY),
                                        new CStarter(1, kStarterX + 12, kStarterY),
                                        new CStarter(0, kStarterX + 24, kStarterY + 6)};
    struct Name {
        std::string text;
        int x, y;
    };
    static std::vector<Name> names;
    g_TextLineObserver = [](const CPZBitmapFont&, const int box[4], const char* text, uint32_t) {
        names.push_back({text, box[0], box[1]});
    };
    const CPZBitmapFont* font = g_Fonts[0];
    ASSERT_NE(font, nullptr);
    // The rows below the squares' tops that hold a name's ink (pink, not the
    // blue or red of a square or line, nor the bluish white of a starter's
    // difficulty) in a frame of these starters.
    int number = 0; // of the screenshots, in order
    const auto inkRows = [&](const std::vector<CStarter*>& shown) {
        g_Starters->DeleteAll();
        for (CStarter* s : shown)
            g_Starters->Add(new CStarter(s->triggerIndex, s->x, s->y));
        Frame(number++, 250, 400, false);
        names.clear();
        const Shot shot = Frame(number++, 250, 400, false);
        std::vector<int> rows;
        for (int y = kStarterY + 33; y < kStarterY + 100; y++)
            for (int x = kStarterX - 60; x < kStarterX + 120; x++) {
                const Rgb p = shot.Px(x, y);
                if (p.r > 100 && p.g > 60 && p.r > p.b + 25) {
                    rows.push_back(y);
                    break;
                }
            }
        return rows;
    };
    std::vector<int> alone;
    for (size_t i = 0; i < row.size(); i++) {
        const std::vector<int> rows = inkRows({row[i]});
        ASSERT_FALSE(rows.empty()) << "starter " << i << " shows no name";
        alone.insert(alone.end(), rows.begin(), rows.end());
    }
    std::sort(alone.begin(), alone.end());
    alone.erase(std::unique(alone.begin(), alone.end()), alone.end());
    const std::vector<int> together = inkRows(row);
    g_TextLineObserver = nullptr;
    EXPECT_EQ(together, alone);
    int under = 0;
    for (const Name& n : names)
        for (const CStarter* s : row) {
            const char* trigger = g_Triggers->items[s->triggerIndex]->name;
            const int left = s->x + 1, top = s->y + 1;
            if (n.text == trigger && n.y >= kStarterY + 30 &&
                n.x == static_cast<int>(left + 16 - font->GetTextWidth(trigger) * 0.5f)) {
                EXPECT_EQ(n.y, top + 34) << trigger << " at " << n.x;
                under++;
            }
        }
    EXPECT_EQ(under, 3);
    for (CStarter* s : row)
        delete s;
}

} // namespace
