// A scene on a private X server with Mesa's software GL, from the sample
// files under data/level/scene: three drones spawn as a trigger's enemy
// command places them, fly their paths, fire from their guns, take hits from
// the player's bolts and one explodes into sparks. Screenshots at fixed frame
// times are checked where the simulation says things are.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/engine_hooks.h"
#include "engine/game_config.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/tga.h"
#include "game/actors/behavior.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/explosion.h"
#include "game/actors/particle.h"
#include "game/actors/path.h"
#include "game/actors/score_number.h"
#include "game/actors/shot.h"
#include "game/actors/sprite_types.h"
#include "game/level/statistics.h"
#include "game/level/triggers.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/scroll.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/tfp_gl.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"
#include "tools/console.h"
#include "tools/level_editor.h"

namespace {

constexpr float kDt = 0.02f;

using Picture = vtxtest::Screenshot;

using vtxtest::Rgb;

Rgb ColourAt(const Picture& pic, float x, float y) {
    return pic.Px(static_cast<int>(x), static_cast<int>(y));
}

bool Near(Rgb c, int r, int g, int b, int tolerance = 40) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

::testing::AssertionResult Looks(const Picture& pic, float x, float y, int r, int g, int b,
                                 const char* what) {
    const Rgb c = ColourAt(pic, x, y);
    if (Near(c, r, g, b))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << what << " at " << x << "," << y << ": got " << c.r << "," << c.g << "," << c.b
           << " want " << r << "," << g << "," << b;
}

float HotX(const CPZSpriteObject* s) {
    return s->x + static_cast<int>(s->hotX * s->scaleX);
}
float HotY(const CPZSpriteObject* s) {
    return s->y + static_cast<int>(s->hotY * s->scaleY);
}

class EnemyScene : public vtxtest::GlWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(
            window_.OpenScreen("Grab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n"));
        srand(5);
    }

    void TearDown() override {
        FreeEnemyData();
        for (auto*& list : g_ShotLists) {
            if (list)
                list->Clear(true);
            delete list;
            list = nullptr;
        }
        for (auto*& layer : g_ParticleLayers) {
            if (layer)
                layer->Clear(true);
            delete layer;
            layer = nullptr;
        }
        if (g_ScoreNumbers)
            g_ScoreNumbers->Clear(true);
        delete g_ScoreNumbers;
        g_ScoreNumbers = nullptr;
        auto drop = [](auto*& table) {
            if (table) {
                table->DeleteAll();
                delete table;
                table = nullptr;
            }
        };
        drop(g_Paths);
        drop(g_ShotTypes);
        drop(g_ExplosionTypes);
        drop(g_ParticleTypes);
        drop(g_SpriteTypes);
        window_.End();
    }

    static std::string Data(const char* name) {
        return std::string(VTX_SOURCE_DIR) + "/data/level/scene/" + name;
    }

    void Sheet(const char* name, const char* file, int frames, float frameTime) {
        CPZSprite* s = new CPZSprite();
        ASSERT_EQ(s->Load(Data(file).c_str(), frames, -1, -1), 0) << file;
        snprintf(s->name, sizeof s->name, "%s", name);
        s->frameTimeMin = s->frameTimeMax = frameTime;
        g_SpriteTypes->Add(s);
    }

    // Loads the scene's files in the order a level file names them.
    void LoadScene() {
        g_SpriteTypes = new CPZArray<CPZSprite>();
        Sheet("SCENE_DRONE_SHEET", "scene_drone.bmp", 2, 0.2f);
        Sheet("SCENE_GUN_SHEET", "scene_gun.bmp", 1, 1.0f);
        Sheet("SCENE_BULLET_SHEET", "scene_bullet.bmp", 1, 1.0f);
        Sheet("SCENE_BOLT_SHEET", "scene_bolt.bmp", 1, 1.0f);
        Sheet("SCENE_SPARK_SHEET", "scene_spark.bmp", 4, 0.1f);
        ASSERT_EQ(LoadParticleTypes(Data("scene_pt.txt").c_str()), 0);
        ASSERT_EQ(LoadExplosions(Data("scene_x.txt").c_str()), 0);
        ASSERT_EQ(LoadShotTypes(Data("scene_s.txt").c_str()), 0);
        ASSERT_EQ(LoadEnemyTypes(Data("scene_e.txt").c_str()), 0);
        ASSERT_EQ(LoadPaths(Data("scene_p.txt").c_str()), 0);
        ASSERT_EQ(LoadBehavior(Data("scene_b.txt").c_str()), 0);
        for (auto*& list : g_EnemyLists)
            list = new CPZList<CEnemy>();
        for (auto*& list : g_ShotLists)
            list = new CPZList<CShot>();
        for (auto*& layer : g_ParticleLayers)
            layer = new CPZList<CParticle>();
        g_ScoreNumbers = new CPZList<CScoreNumber>();
    }

    // What a trigger's enemy command does: spawn, place, path, behaviour.
    CEnemy* Place(float x, float y, const char* pathName) {
        CEnemy* e = SpawnEnemy(FindEnemyType("SCENE_DRONE"), true, 0);
        if (!e)
            return nullptr;
        e->SetPosition(x, y);
        e->SetPath(g_Paths->GetAt(FindPathByName(pathName)));
        e->SetBehavior(g_Behaviors->GetAt(FindBehaviorByName("SCENE_GUNNER")));
        return e;
    }

    void Bolt(float x, float y) {
        CShot* s =
            FireShot(g_ShotLists[1], FindShotType("SCENE_BOLT"), x, y, 900.0f, 0.0f, 1.0f, 1.0f);
        ASSERT_NE(s, nullptr);
        s->hits_enemies = 1;
        s->power = 35;
        s->collision_mode = 0;
    }

    void Frame() {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        for (int l = 2; l >= 0; --l)
            UpdateEnemyList(g_EnemyLists[l]);
        UpdateShots(g_ShotLists[0]);
        for (auto* layer : g_ParticleLayers)
            UpdateParticleLayer(layer);
        UpdateShots(g_ShotLists[1]);
    }

    Picture Screenshot(int number) { return window_.Shot(number); }

    static int Live() {
        int n = 0;
        for (auto* list : g_EnemyLists)
            n += list->count;
        return n;
    }

    vtxtest::GlWindow window_{"Vortaxe enemy scene"};
};

TEST_F(EnemyScene, DronesFlyShootTakeHitsAndExplode) {
    LoadScene();
    ASSERT_FALSE(HasFailure());
    CEnemy* top = Place(700, 80, "SCENE_WEST");
    CEnemy* middle = Place(720, 260, "SCENE_WEST");
    CEnemy* low = Place(680, 440, "SCENE_DIVE");
    ASSERT_TRUE(top && middle && low);
    EXPECT_EQ(g_LevelStats[3], 3); // three air enemies spawned

    // 0.6 s: all three fly, their first bullets are out, two bolts are on
    // their way to the middle drone.
    for (int f = 1; f <= 30; ++f) {
        if (f == 20 || f == 26)
            Bolt(40, HotY(middle->mainPart->sprite));
        Frame();
    }
    ASSERT_EQ(Live(), 3);
    EXPECT_NEAR(top->mainPart->sprite->x, 700 - 120 * 0.6f, 3.0f);
    EXPECT_NEAR(top->mainPart->sprite->y, 80, 0.5f);
    EXPECT_GT(low->mainPart->sprite->y, 440 + 30); // the dive turns down at once
    ASSERT_GE(g_ShotLists[0]->count, 3);           // a bullet from each gun
    ASSERT_EQ(g_ShotLists[1]->count, 2);
    Picture first = Screenshot(0);
    ASSERT_EQ(first.w, 800);
    ASSERT_EQ(first.h, 600);
    for (CEnemy* e : {top, middle, low}) {
        EXPECT_TRUE(Looks(first, HotX(e->mainPart->sprite) + 4, HotY(e->mainPart->sprite), 0xff,
                          0x20, 0x20, "drone hull"));
        EXPECT_TRUE(Looks(first, HotX(e->GetPart(1)->sprite), HotY(e->GetPart(1)->sprite), 0x20,
                          0xe0, 0x20, "gun"));
    }
    for (CShot* s = g_ShotLists[0]->head; s; s = s->next)
        EXPECT_TRUE(Looks(first, HotX(s), HotY(s), 0xff, 0x90, 0x00, "bullet"));
    for (CShot* s = g_ShotLists[1]->head; s; s = s->next)
        EXPECT_TRUE(Looks(first, HotX(s), HotY(s), 0x00, 0xff, 0xff, "bolt"));
    EXPECT_TRUE(Looks(first, 400, 20, 0, 0, 0, "background"));
    const float middleY = HotY(middle->mainPart->sprite);

    // The two bolts bring the middle drone down; it bursts into sparks.
    float lastX = 0, lastY = 0;
    int frames = 0;
    while (Live() == 3 && frames < 100) {
        lastX = HotX(middle->mainPart->sprite);
        lastY = HotY(middle->mainPart->sprite);
        Frame();
        ++frames;
    }
    ASSERT_EQ(Live(), 2);
    EXPECT_EQ(g_LevelStats[0], 50);
    EXPECT_EQ(g_ShotLists[1]->count, 0); // both bolts hit
    ASSERT_GT(g_ParticleLayers[1]->count, 0);
    for (int f = 0; f < 10; ++f)
        Frame();
    Picture second = Screenshot(1);
    int sparks = 0, lit = 0;
    for (CParticle* p = g_ParticleLayers[1]->head; p; p = p->next, ++sparks)
        lit += Near(ColourAt(second, HotX(p), HotY(p)), 0xff, 0xff, 0x40, 60);
    EXPECT_GT(sparks, 5);
    EXPECT_GE(lit, sparks / 2); // sparks may overlap the others' bullets
    // Nothing is left of the middle drone where it was hit.
    EXPECT_FALSE(Near(ColourAt(second, lastX + 4, lastY), 0xff, 0x20, 0x20));
    EXPECT_NEAR(lastY, middleY, 1.0f);
    for (CEnemy* e : {top, low})
        EXPECT_TRUE(Looks(second, HotX(e->mainPart->sprite) + 4, HotY(e->mainPart->sprite), 0xff,
                          0x20, 0x20, "surviving drone"));

    const std::string log = window_.Log();
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
    EXPECT_EQ(GetLogErrorCount(), 0);
}

// The console picture tinted as a blit tints it: texel x colour (0xAABBGGRR).
Rgb Tinted(uint32_t texel, uint32_t colour) {
    return {int((texel & 0xff) * (colour & 0xff) / 255),
            int((texel >> 8 & 0xff) * (colour >> 8 & 0xff) / 255),
            int((texel >> 16 & 0xff) * (colour >> 16 & 0xff) / 255)};
}

// A drone one node along a path of four: the debug path marks the nodes
// ahead from the target on (numbered from 0, the target's own marker over
// the first), the target ("x"), the drone (the count drawn) and the limit
// rectangle, each with the console's picture in its colour.
TEST_F(EnemyScene, DebugPathMarksTheNodesAheadTheTargetTheDroneAndTheLimits) {
    LoadScene();
    ASSERT_FALSE(HasFailure());
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0);
    CConsole* console = new CConsole();
    struct Restore {
        CConsole* console;
        ~Restore() {
            g_LevelX = g_LevelY = 0;
            g_Console = nullptr;
            delete console;
            ReleaseGameFonts();
        }
    } restore{console};
    const int fonts = LoadGameFonts();
    const int picture = console->Load("data\\gui\\console.bmp", PZ_COLOUR_KEY);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_EQ(fonts, 0);
    ASSERT_EQ(picture, 0);
    g_Console = console;
    CPZBitmapFont* font = g_Fonts[kFontSmall];

    CPath* path = new CPath();
    path->nodes = new CPZList<CNode>();
    for (auto [x, y] : {std::pair{150, -50}, {200, 0}, {0, 200}, {200, 0}})
        path->nodes->Add(new CNode(x, y), true);
    g_Paths->Add(path);
    CEnemy* e = SpawnEnemy(FindEnemyType("SCENE_DRONE"), true, 0);
    ASSERT_NE(e, nullptr);
    e->pathScaleX = e->pathScaleY = 1.0f;
    e->mainPart->sprite->x = 100;
    e->mainPart->sprite->y = 150;
    e->SetPath(path);
    e->NextNode(true); // the drone on (250, 100), heading for (450, 100)
    ASSERT_EQ(e->targetX, 450.0f);
    ASSERT_EQ(e->targetY, 100.0f);
    g_LevelX = 100;
    g_LevelY = 50;
    e->limitLeft = 160;
    e->limitTop = 430;
    e->limitRight = 480;
    e->limitBottom = 610; // on the screen (60, 380) - (380, 560)

    struct Marker {
        int x, y;
        uint32_t colour;
        const char* label;
    };
    const Marker markers[] = {
        {450, 300, 0xffffc864u, "1"},
        {650, 300, 0xffffc864u, "2"},
        {450, 100, 0xff0000ffu, "x"}, // over node 0's marker
        {250, 100, 0xff00ffffu, "3"},
    };
    ASSERT_TRUE(console->EnsurePixels());
    const int tx = 100, ty = 40; // a texel of the picture clear of the labels
    const uint32_t texel = console->GetPixel(tx, ty, true);
    ASSERT_EQ(texel >> 24, 0xffu);

    g_Screen->BeginFrame();
    e->DrawDebugPath();
    const Picture marked = Screenshot(0);
    // The labels alone, where the markers put them, on the cleared screen.
    g_Screen->BeginFrame();
    for (const Marker& m : markers)
        font->Print(m.x + 5, m.y + 4, m.label, 0xff003232u, 0);
    const Picture labels = Screenshot(1);
    e->limitRight = e->limitLeft; // no rectangle
    g_Screen->BeginFrame();
    e->DrawDebugPath();
    const Picture unlimited = Screenshot(2);

    for (const Marker& m : markers) {
        const Rgb want = Tinted(texel, m.colour);
        EXPECT_TRUE(Looks(marked, m.x + tx, m.y + ty, want.r, want.g, want.b, m.label));
        EXPECT_TRUE(Looks(unlimited, m.x + tx, m.y + ty, want.r, want.g, want.b, m.label));
        // The label is the label printed alone, blended over the marker.
        int lit = 0, differ = 0;
        for (int y = m.y; y < m.y + 8 + font->cellH; ++y)
            for (int x = m.x; x < m.x + 10 + font->GetTextWidth(m.label); ++x) {
                const double a = labels.Px(x, y).r / double(0x32); // the glyph's cover
                lit += a > 0.5;
                const Rgb under = Tinted(console->GetPixel(x - m.x, y - m.y, true), m.colour);
                const Rgb got = marked.Px(x, y);
                differ += std::abs(got.r - int(a * 0x32 + (1 - a) * under.r)) > 12 ||
                          std::abs(got.g - int(a * 0x32 + (1 - a) * under.g)) > 12 ||
                          std::abs(got.b - int((1 - a) * under.b)) > 12;
            }
        EXPECT_GT(lit, 4) << m.label;
        EXPECT_LE(differ, 2) << m.label;
    }
    // Only the four markers: node 0's is under the target's, none past node 3.
    EXPECT_TRUE(Looks(marked, 650 + tx, 100 + ty, 0, 0, 0, "beyond the path"));
    EXPECT_TRUE(Looks(marked, 650 + tx, 500 + ty, 0, 0, 0, "beyond the path"));

    // The rectangle: the picture stretched over it, translucent on black.
    const Rgb inside = marked.Px(220, 470);
    EXPECT_GT(inside.r, 90);
    EXPECT_LT(inside.r, 200); // 0x96 of 0xff: blended, not opaque
    EXPECT_GT(inside.r, inside.g + 30);
    EXPECT_GT(inside.g, 20);
    EXPECT_GT(inside.b, 20);
    for (auto [x, y] : {std::pair{62, 382}, {377, 382}, {62, 557}, {377, 557}})
        EXPECT_GT(marked.Px(x, y).r, 60) << "inside corner " << marked.Dump(x, y);
    for (auto [x, y] : {std::pair{57, 470}, {383, 470}, {220, 377}, {220, 563}})
        EXPECT_TRUE(Looks(marked, x, y, 0, 0, 0, "outside the rectangle"));
    EXPECT_TRUE(Looks(unlimited, 220, 470, 0, 0, 0, "no limits"));

    const std::string log = window_.Log();
    EXPECT_EQ(log.find("\n! "), std::string::npos) << log;
}

} // namespace
