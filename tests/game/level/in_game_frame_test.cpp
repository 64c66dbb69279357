// The depth order of the in-game frame on a private X server with Mesa's
// software GL: one opaque square per map layer and per actor list (enemy
// lists, particle layers, shot lists, the hero), laid out in the order the
// frame should draw them so that each square overlaps the next; the colour
// seen in each overlap names the one in front. Squares that a case must not
// draw stand alone on a second row over the background. The floating texts'
// lifetimes and the layer positions are checked without a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_config.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "engine/tile_type.h"
#include "game/actors/actor_hooks.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"
#include "game/actors/score_number.h"
#include "game/actors/shot.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "game/state/map_layers.h"
#include "game/state/scroll.h"
#include "tests/game/actors/hero_rig.h"
#include "tests/support/gl_window.h"
#include "tests/support/tile_fixtures.h"

namespace {

constexpr int kSize = 40; // every square
// Being more than half of kSize, this step lets a square overlap its direct neighbours but not the
// one after: squares at 20 and 44 share 44 to 59, and the third begins at 68. Each overlap
// therefore holds just two colours.
constexpr int kStep = 24; // to the next square: a 16-pixel overlap
constexpr int kRowY = 120;
constexpr int kAbsentRowY = 320;
// Has to agree with the bgr_color line given to the screen in SetUp, since 60 is 0x3c. Check takes
// it apart into channels to tell that a place was left empty.
constexpr int kBackground = 0x3c3c3c; // bgr_color 60,60,60

struct Rgb {
    int r, g, b;
};

// Distinct, saturated colours, far apart in every channel pair.
const Rgb kPalette[] = {
    {255, 0, 0},     {0, 255, 0},   {0, 0, 255},     {255, 255, 0},   {255, 0, 255},
    {0, 255, 255},   {255, 128, 0}, {128, 0, 255},   {0, 128, 255},   {255, 0, 128},
    {128, 255, 0},   {0, 255, 128}, {128, 128, 255}, {255, 128, 255}, {128, 255, 255},
    {255, 255, 128}, {128, 0, 0},   {0, 128, 0},     {0, 0, 128},     {128, 128, 0},
    {255, 255, 255}, {0, 128, 128},
};

// Makes a texture of one opaque colour, which belongs to the caller. Full alpha matters: a square
// that let some of the one behind it through would give a mixed colour that names neither.
CPZTexture* SolidTexture(int w, int h, Rgb c) {
    CPZTexture* t = new CPZTexture();
    EXPECT_EQ(t->Create(w, h), 0);
    t->Lock();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->PutPixel(x, y, static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                        static_cast<uint8_t>(c.b), 255, false);
    t->Unlock();
    return t;
}

// Lays the frames side by side in one row, so five frames of 40 pixels need a texture of 200 by
// 40. The sizes and counts are set before BuildFrames, which has to work from them.
CPZSprite* SolidSheet(int w, int h, int frames, Rgb c) {
    CPZSprite* s = new CPZSprite();
    s->texture = SolidTexture(w * frames, h, c);
    s->frameW = w;
    s->frameH = h;
    s->frameCount = frames;
    s->columns = frames;
    s->rows = 1;
    s->BuildFrames();
    return s;
}

// The things a frame draws, by name: "L0".."L4" layers, "E0".."E2" enemy
// lists, "P0".."P4" particle layers, "S0", "S1" shot lists, "H" the hero.
struct Layout {
    int layers = 5;
    // An index into the layers that Build makes, so it must be smaller than their number; the case
    // with one layer has to set it to 0.
    int mainLayer = 2;
    int frontLayer = -1;  // the layer with the front flag, -1 none
    int hiddenLayer = -1; // draw flag 0
    int levelType = 0;
    unsigned char editor = 0;
    int heroVisibility = 1;
    int movieBars = 0;
};

// Each test hands a Layout and two lists of names to Check, which builds the layers, places the
// squares, draws one frame and reads its pixels. SetUp opens the window and makes the global lists
// and type tables that placing and drawing need.
class FrameDepth : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(
            window_.OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 60,60,60\n"));
        // Build may put its own texture hook in here for the movie bars, so the hooks are kept now
        // and put back in TearDown.
        savedMenu_ = g_MenuHooks;
        if (!path_.nodes) {
            path_.nodes = new CPZList<CNode>();
            // Far off: the enemy (still in a frame of no time) never arrives.
            path_.nodes->Add(new CNode(5000, 0));
            path_.nodes->Add(new CNode(5000, 0));
        }
        g_DrawTiles = 1;
        // With the level at 0, a layer stands exactly where its offset puts it, so layer squares
        // can be lined up with actor squares in the same screen coordinates. The rest of the
        // scroll state is cleared to keep them there.
        g_LevelX = g_LevelY = g_ScrollDeltaX = g_ScrollDeltaY = 0.0f;
        g_ScrollSpeed = g_ScrollSpeedTarget = g_ScrollAccel = 0.0f;
        g_ScrollFactor = 1.0f;
        g_Quake = 0.0f;
        for (auto*& list : g_EnemyLists)
            list = new CPZList<CEnemy>();
        for (auto*& list : g_ParticleLayers)
            list = new CPZList<CParticle>();
        for (auto*& list : g_ShotLists)
            list = new CPZList<CShot>();
        g_ScoreNumbers = new CPZList<CScoreNumber>();
        g_LevelTexts = new CPZList<CLevelText>();
        g_EnemyTypes = new CPZArray<CEnemyType>();
        g_ParticleTypes = new CPZArray<CParticleType>();
        g_ShotTypes = new CPZArray<CShotType>();
    }

    void TearDown() override {
        // The order follows who points to whom: the actors go first, then the types they were made
        // from, then the sheets those types draw with.
        for (auto*& list : g_EnemyLists) {
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        for (auto*& list : g_ParticleLayers) {
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        for (auto*& list : g_ShotLists) {
            list->Clear(true);
            delete list;
            list = nullptr;
        }
        g_ScoreNumbers->Clear(true);
        delete g_ScoreNumbers;
        g_ScoreNumbers = nullptr;
        g_LevelTexts->Clear(true);
        delete g_LevelTexts;
        g_LevelTexts = nullptr;
        for (auto** table : {&g_EnemyTypes}) {
            (*table)->DeleteAll();
            delete *table;
            *table = nullptr;
        }
        g_ParticleTypes->DeleteAll();
        delete g_ParticleTypes;
        g_ParticleTypes = nullptr;
        g_ShotTypes->DeleteAll();
        delete g_ShotTypes;
        g_ShotTypes = nullptr;
        // Only Build makes the layers, so the pointer is still null when a test ends before it.
        if (g_Layers) {
            g_Layers->DeleteAll();
            delete g_Layers;
            g_Layers = nullptr;
        }
        // This pointed into the layers just deleted, so it must not keep its value for the next
        // test.
        g_MainLayer = nullptr;
        rig_.reset();
        // The sheets are dropped before window_.End(), while the GL context that their textures
        // were made in still exists.
        sheets_.clear();
        g_MenuHooks = savedMenu_;
        g_EditorMode = 0;
        g_LevelType = 0;
        g_HeroVisibility = 1;
        g_MovieBarState = 0;
        g_MovieBarHeight = 0.0f;
        window_.End();
    }

    // The first request for a name takes the next palette entry and later ones return the same, so
    // Check can ask again for the colour that Build or Place used. The largest case has 16 names
    // and the palette 22 entries, so no colour is given out twice.
    Rgb Colour(const std::string& name) {
        auto it = colours_.find(name);
        if (it != colours_.end())
            return it->second;
        const Rgb c = kPalette[colours_.size() % (sizeof kPalette / sizeof kPalette[0])];
        colours_[name] = c;
        return c;
    }

    // The type that uses the sheet only gets a plain pointer; sheets_ owns it until TearDown.
    // Growing the vector moves the owners, not the sheets, so pointers handed out earlier stay
    // good.
    CPZSprite* Sheet(const std::string& name, int frames = 1) {
        sheets_.emplace_back(SolidSheet(kSize, kSize, frames, Colour(name)));
        return sheets_.back().get();
    }

    // Puts the square of name with its top-left corner at (x, y).
    void Place(const std::string& name, int x, int y, const Layout& layout) {
        const char kind = name[0];
        // The digit picks the layer or list. "H" has no digit and gets 0.
        const int n = name.size() > 1 ? name[1] - '0' : 0;
        if (kind == 'L') {
            // Build has already made the layer with a single tile, so moving the whole layer by
            // its offset moves its one square.
            CPZTileMap* layer = g_Layers->items[n];
            layer->offsetX = x;
            layer->offsetY = y;
        } else if (kind == 'P') {
            // Particles and shots are placed by their centre, layers, enemies and the hero by
            // their top-left corner. Half a square is therefore added: a square meant for x = 20
            // is made at 40.
            CParticleType* t = new CParticleType();
            t->sprite = Sheet(name);
            g_ParticleTypes->Add(t);
            CParticle* p = AddParticle(n, g_ParticleTypes->count - 1, x + kSize / 2.0f,
                                       y + kSize / 2.0f, 0, 0, 1, 1, true);
            ASSERT_NE(p, nullptr);
        } else if (kind == 'S') {
            // Each square gets a type of its own because the sprite hangs on the type. The index
            // count - 1 is the type added just before, so Add has to come first.
            CShotType* t = new CShotType();
            t->sprite = Sheet(name);
            t->colli_type = 3;
            g_ShotTypes->Add(t);
            ASSERT_NE(
                FireShot(n, g_ShotTypes->count - 1, x + kSize / 2.0f, y + kSize / 2.0f, 0, 0, 1, 1),
                nullptr);
        } else if (kind == 'E') {
            // The smallest enemy that can be drawn: a single part, number 0, at place 0 of the
            // list and marked as the main one. Here n is the enemy list that the spawned enemy
            // joins.
            CEnemyType* t = new CEnemyType();
            snprintf(t->name, sizeof t->name, "%s", name.c_str());
            t->parts = new CPZArray<CEnemyPartType>();
            CEnemyPartType* part = new CEnemyPartType();
            part->number = 0;
            part->sprite = Sheet(name);
            part->animFrom = part->animTo = 0;
            part->hp = 100;
            part->main = part->fatal = 1;
            part->hitPart = 0;
            t->parts->SetAt(0, part);
            t->validated = true;
            g_EnemyTypes->Add(t);
            CEnemy* e = SpawnEnemy(g_EnemyTypes->count - 1, true, n);
            ASSERT_NE(e, nullptr);
            e->SetPath(&path_); // a mover without a path leaves its list
            e->SetPosition(static_cast<float>(x), static_cast<float>(y));
        } else if (kind == 'H') {
            rig_.reset(new herotest::HeroRig(0.0f));
            CHero* hero = rig_->hero;
            // The new sheet goes on before the old one is freed: a sheet made
            // after the free may get its address, and SetSprite keeps the box
            // of what it takes for the sheet it already holds.
            CPZSprite* old = hero->ship_sprite;
            // The sheet has five frames, all of one colour, so whichever frame the hero shows, the
            // square looks the same.
            hero->ship_sprite = SolidSheet(kSize, kSize, 5, Colour(name));
            hero->SetSprite(hero->ship_sprite, false);
            delete old;
            // The shots beside the hero must not reach it.
            ASSERT_EQ(hero->collCount, 1);
            ASSERT_EQ(hero->collRects[0].right, kSize) << "the hero keeps another sheet's box";
            hero->x = static_cast<float>(x);
            hero->y = static_cast<float>(y);
            g_Heroes[0] = hero;
        }
        (void)layout;
    }

    // Makes the level's layers and sets the globals that steer the drawing. It runs before Place,
    // which moves the layers made here. Asking for the layer colours first also gives them the
    // first palette entries.
    void Build(const Layout& layout) {
        g_Layers = new CPZArray<CPZTileMap>();
        for (int i = 0; i < layout.layers; ++i) {
            CPZTileMap* layer = new CPZTileMap();
            layer->sheet = SolidSheet(kSize, kSize, 1, Colour("L" + std::to_string(i)));
            layer->types = new CPZArray<CPZTileType>();
            CPZTileType* type = new CPZTileType();
            type->id = 0;
            layer->types->SetAt(0, type);
            // One tile of type 0 is the whole map, so a layer covers no more than its own square
            // and cannot hide others by accident.
            layer->width = layer->height = 1;
            layer->maxScrollY = 0;
            layer->front = i == layout.frontLayer;
            layer->visible = i == layout.hiddenLayer ? 0 : 1;
            vtxtest::PlaceTile(*layer, 0, 0, 0, kSize);
            g_Layers->Add(layer);
        }
        // Can only be set once the loop has filled the array, because it points to one of its
        // layers.
        g_MainLayer = g_Layers->items[layout.mainLayer];
        g_LevelType = layout.levelType;
        g_EditorMode = layout.editor;
        g_HeroVisibility = layout.heroVisibility;
        if (layout.movieBars) {
            barPatch_.reset(SolidTexture(32, 16, {255, 255, 255}));
            // The hook's function captures nothing, so it cannot reach the fixture's member and
            // gets the patch through this static pointer. It is set anew each time, as the patch
            // belongs to the current fixture.
            static CPZTexture* s_patch;
            s_patch = barPatch_.get();
            g_MenuHooks.texture = [](int index) {
                return index == kMenuTextureHelpBar ? s_patch : nullptr;
            };
            g_MovieBarState = 2;
            // The bars are put at their height directly, so one frame is enough. Check relies on
            // the number: row 63 must be black and row 64 background.
            g_MovieBarHeight = 64.0f;
        }
    }

    vtxtest::Screenshot Frame(int shot) {
        g_Screen->BeginFrame();
        // Set after BeginFrame so that a frame time it may have measured is replaced. With no time
        // passing, every square is still where Place put it when the picture is taken.
        g_Screen->frameTime = 0.0f;
        EXPECT_EQ(UpdateGameFrame(), 0);
        return window_.Shot(shot);
    }

    // Palette channels are 0, 128 or 255, at least 127 apart, so a tolerance of 40 cannot match
    // two palette colours. The background's 60 accepts 20 to 100, which leaves out 0 and 128 and
    // so keeps it apart from the palette and from the black bars.
    static bool Near(uint32_t pixel, Rgb c) {
        const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
        return std::abs(r - c.r) <= 40 && std::abs(g - c.g) <= 40 && std::abs(b - c.b) <= 40;
    }

    // drawn: back to front; absent: must not be seen.
    void Check(const Layout& layout, const std::vector<std::string>& drawn,
               const std::vector<std::string>& absent, int shot, int rowY = kRowY) {
        Build(layout);
        for (size_t k = 0; k < drawn.size(); ++k)
            ASSERT_NO_FATAL_FAILURE(
                Place(drawn[k], 20 + static_cast<int>(k) * kStep, rowY, layout));
        for (size_t k = 0; k < absent.size(); ++k)
            ASSERT_NO_FATAL_FAILURE(
                Place(absent[k], 20 + static_cast<int>(k) * 2 * kSize, kAbsentRowY, layout));
        const vtxtest::Screenshot pic = Frame(shot);
        ASSERT_EQ(pic.w, 800);
        ASSERT_EQ(pic.h, 600);
        // Normally the middle of the row. With movie bars the row starts at 40 and its middle, 60,
        // lies under the bar of 64 rows; ten lower, at 70, the squares are still there and in the
        // open.
        const int y = rowY + kSize / 2 + (layout.movieBars ? 10 : 0);
        for (size_t k = 0; k + 1 < drawn.size(); ++k) {
            // The middle of the overlap: for the first pair 20 + 24 + 8 = 52, between 44 and 59.
            // Each pair proves one step of the order, and the pairs together give the whole chain.
            const int x = 20 + static_cast<int>(k) * kStep + kStep + (kSize - kStep) / 2;
            EXPECT_TRUE(Near(pic.At(x, y), Colour(drawn[k + 1])))
                << drawn[k + 1] << " should cover " << drawn[k] << " at " << x << "," << y << ": 0x"
                << std::hex << pic.At(x, y);
        }
        // The front-most square's own right part.
        const int lastX = 20 + static_cast<int>(drawn.size() - 1) * kStep + kSize - 4;
        // No square follows the last one, so it is read four pixels in from its right edge, past
        // the 16 pixels it shares with its neighbour. This proves that it was drawn at all.
        EXPECT_TRUE(Near(pic.At(lastX, y), Colour(drawn.back()))) << drawn.back();
        for (size_t k = 0; k < absent.size(); ++k) {
            // Absent squares stand 80 pixels apart and do not touch, so each middle would show
            // that square's colour if it were drawn.
            const int x = 20 + static_cast<int>(k) * 2 * kSize + kSize / 2;
            EXPECT_TRUE(Near(pic.At(x, kAbsentRowY + kSize / 2),
                             {kBackground >> 16, (kBackground >> 8) & 0xff, kBackground & 0xff}))
                << absent[k] << " must not be drawn: 0x" << std::hex
                << pic.At(x, kAbsentRowY + kSize / 2);
        }
        if (layout.movieBars) {
            // With the row at 40 this reads (30, 42), inside the first square but under the bar,
            // so black here means that the bar is drawn over the level.
            EXPECT_TRUE(Near(pic.At(30, rowY - 1 > 63 ? 10 : rowY + 2), {0, 0, 0}));
            EXPECT_TRUE(Near(pic.At(400, 590), {0, 0, 0}));
            // At x = 400 the row is already past its last square, which ends at 371 in the title
            // case, so nothing but bar or background can show. The two reads fix the bar's lower
            // edge between rows 63 and 64.
            EXPECT_TRUE(Near(pic.At(400, 63), {0, 0, 0}));
            EXPECT_TRUE(Near(pic.At(400, 64),
                             {kBackground >> 16, (kBackground >> 8) & 0xff, kBackground & 0xff}));
        }
    }

    vtxtest::GlWindow window_{"Vortaxe frame depth"};
    std::map<std::string, Rgb> colours_;
    std::vector<std::unique_ptr<CPZSprite>> sheets_;
    std::unique_ptr<herotest::HeroRig> rig_;
    std::unique_ptr<CPZTexture> barPatch_;
    MenuHooks savedMenu_;
    CPath path_;
};

// The part of the order that stays together, back to front. The tests show it moving as one block:
// it follows L0 when no layer has the front flag and follows the flagged layer when one has.
const std::vector<std::string> kGroup = {"P2", "S0", "E1", "H", "E0", "S1", "P1"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(FrameDepth, FrontFlagsAllClear) {
    Check(Layout(), Join({{"L4", "P4", "L3", "E2", "P3", "L2", "L1", "L0"}, kGroup, {"P0"}}), {},
          0);
}

// The group now comes right after L3, so list E2, layer P3 and the three lower layers are drawn
// over the hero where they were behind before.
TEST_F(FrameDepth, FrontFlagOnLayerThreeOfFive) {
    Layout layout;
    layout.frontLayer = 3;
    Check(layout, Join({{"L4", "P4", "L3"}, kGroup, {"E2", "P3", "L2", "L1", "L0", "P0"}}), {}, 0);
}

// With one layer there is no L4 for P4 to follow, so P4 comes last, in front of even P0, while E2
// and P3 stay directly behind the group.
TEST_F(FrameDepth, OneLayerLevel) {
    Layout layout;
    layout.layers = 1;
    layout.mainLayer = 0;
    Check(layout, Join({{"L0", "E2", "P3"}, kGroup, {"P0", "P4"}}), {}, 0);
}

TEST_F(FrameDepth, EditorModeDrawsNeitherHeroNorEnemyListZero) {
    Layout layout;
    layout.editor = 1;
    Check(layout,
          {"L4", "P4", "L3", "E2", "P3", "L2", "L1", "L0", "P2", "S0", "E1", "S1", "P1", "P0"},
          {"H", "E0"}, 0);
}

// Level type 2 leaves out the same two things as editor mode. The row is moved up to 40 so that
// the squares reach across the bar's edge and can be tested against it.
TEST_F(FrameDepth, TitleLevelWithMovieBars) {
    Layout layout;
    layout.levelType = 2;
    layout.movieBars = 1;
    Check(layout,
          {"L4", "P4", "L3", "E2", "P3", "L2", "L1", "L0", "P2", "S0", "E1", "S1", "P1", "P0"},
          {"H", "E0"}, 0, 40);
}

// Only the hero goes: enemy list 0, which editor mode also drops, is still drawn in its place.
TEST_F(FrameDepth, HeroesInvisible) {
    Layout layout;
    layout.heroVisibility = 0;
    Check(
        layout,
        {"L4", "P4", "L3", "E2", "P3", "L2", "L1", "L0", "P2", "S0", "E1", "E0", "S1", "P1", "P0"},
        {"H"}, 0);
}

// What is tied to the hidden layer is still drawn: E2 and P3 keep their places between P4 and L2
// though L3 itself is gone.
TEST_F(FrameDepth, LayerWithDrawFlagZero) {
    Layout layout;
    layout.hiddenLayer = 3;
    Check(layout, Join({{"L4", "P4", "E2", "P3", "L2", "L1", "L0"}, kGroup, {"P0"}}), {"L3"}, 0);
}

// Without a picture: where the layers stand and which floating texts stay.
class FrameState : public ::testing::Test {
protected:
    // Layer 0 is the one under test and layer 1 serves as the main layer. Only the main layer gets
    // a sheet, which gives the level its width. No time passes and the scroll speeds are zero, so
    // the frame leaves the positions set by a test alone.
    void SetUp() override {
        g_Screen = new CPZScreen();
        g_Screen->width = 800;
        g_Screen->height = 600;
        g_Screen->frameTime = 0.0f;
        g_Layers = new CPZArray<CPZTileMap>();
        for (int i = 0; i < 2; ++i) {
            CPZTileMap* layer = new CPZTileMap();
            layer->width = 100;
            layer->height = 10;
            g_Layers->Add(layer);
        }
        g_MainLayer = g_Layers->items[1];
        g_MainLayer->sheet = new CPZSprite(); // 4000 pixels wide
        g_MainLayer->sheet->frameW = g_MainLayer->sheet->frameH = 40;
        g_ScrollSpeed = g_ScrollSpeedTarget = 0.0f;
        g_EditorMode = 1; // no starters, no hero
    }
    void TearDown() override {
        g_Layers->DeleteAll();
        delete g_Layers;
        g_Layers = nullptr;
        g_MainLayer = nullptr;
        if (g_LevelTexts) {
            g_LevelTexts->Clear(true);
            delete g_LevelTexts;
            g_LevelTexts = nullptr;
        }
        g_EditorMode = 0;
        delete g_Screen;
        g_Screen = nullptr;
    }
};

TEST_F(FrameState, LayerPositionsFollowTheirScrollPercentAndOffset) {
    CPZTileMap* layer = g_Layers->items[0];
    // The position is the level position times the percentage, less the offset. In the second row
    // 10 x 1 - 30 = -20 and 50.5 - 200 = -149.5; in the third 3 x 0.25 + 4 = 4.75, while y gives
    // 1.5 and is cut to 1.
    struct Case {
        float px, py;
        int ox, oy;
        float levelX, levelY;
        float sx, sy;
    } cases[] = {
        {0.5f, 0.5f, 0, 0, 101.0f, 101.0f, 50.5f, 50.0f},     // y is cut, x is not
        {1.0f, 1.0f, 30, 200, 10.0f, 50.5f, -20.0f, -149.5f}, // at or below 0 y stays
        {0.25f, 2.0f, -4, 0, 3.0f, 0.75f, 4.75f, 1.0f},
    };
    for (const Case& c : cases) {
        layer->scrollPercentX = c.px;
        layer->scrollPercentY = c.py;
        layer->offsetX = c.ox;
        layer->offsetY = c.oy;
        g_LevelX = c.levelX;
        g_LevelY = c.levelY;
        EXPECT_EQ(UpdateGameFrame(), 0);
        EXPECT_FLOAT_EQ(layer->scrollX, c.sx);
        EXPECT_FLOAT_EQ(layer->scrollY, c.sy);
    }
    g_LevelX = g_LevelY = 0.0f;
}

TEST_F(FrameState, FloatingTextsLeaveOnceTimerAndAlphaAreSpent) {
    g_LevelTexts = new CPZList<CLevelText>();
    // A text goes only when both values are at or below zero, so either one above zero keeps it:
    // the third case has run out of time but still has alpha to fade. Three of the five stay.
    struct Case {
        float timer, alpha;
        bool stays;
    } cases[] = {{1.0f, 0.0f, true},
                 {0.0f, 0.0f, false},
                 {-1.0f, 100.0f, true},
                 {-1.0f, -5.0f, false},
                 {2.0f, 255.0f, true}};
    for (const Case& c : cases) {
        CLevelText* t = new CLevelText(nullptr);
        t->timer = c.timer;
        t->alpha = c.alpha;
        // With no fading and a frame time of zero the values do not change during the frame, so
        // the decision is made on exactly the numbers in the table.
        t->fadeSpeed = 0;
        g_LevelTexts->Add(t);
    }
    EXPECT_EQ(UpdateGameFrame(), 0);
    int expected = 0;
    for (const Case& c : cases)
        expected += c.stays;
    EXPECT_EQ(g_LevelTexts->count, expected);
    // The count alone would also fit if a wrong text had been removed, so the ones left are looked
    // at too.
    for (CLevelText* t = g_LevelTexts->head; t; t = t->next)
        EXPECT_FALSE(t->timer <= 0.0f && t->alpha <= 0.0f);
}

} // namespace
