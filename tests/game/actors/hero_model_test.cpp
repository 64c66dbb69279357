// The ship model file and the ship sheet composed from a model's part
// pictures and the hero's device levels.
#include "game/actors/hero_model.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ini_file.h"
#include "engine/pz_ilist.h"
#include "engine/pz_string.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "tests/engine/image_fixtures.h"
#include "tests/game/actors/definition_log.h"
#include "tests/game/actors/hero_service_doubles.h"
#include "tests/support/test_env.h"

namespace {

// Checks the loader of the ship model file and the composing of ship sheets from part pictures.
// The loader fills the global table g_HeroModels, so its tests write small files into a private
// folder, load them and read the table or the log. The picture tests do without the table: they
// join a hand-built model and a hero, generate tiny BMP parts and read back single pixels.
// TearDown drops the table, which would otherwise carry over into the next test.
class HeroModelTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = vtxtest::MakeTempDir("models"); }
    void TearDown() override {
        FreeHeroModels();
        vtxtest::RemoveTree(dir_);
    }
    std::string Write(const std::string& text) {
        const std::string path = dir_ + "/m" + std::to_string(files_++) + ".txt";
        vtxtest::WriteFile(path, text);
        return path;
    }
    std::string dir_;
    int files_ = 0;
};

std::string Slots(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "<slot = 0>\n";
    return s;
}

TEST_F(HeroModelTest, LoaderReportsEveryBadEntry) {
    struct Case {
        std::string body;
        std::string message;
        int line; // 0: a file error
    };
    const Case cases[] = {
        {"// nothing\nbitmap_small = x\n<slot = 1>\n", "Not defined any hero model!", 0},
        {"[Model = A]\n[model = a]\n", "[Model = a] already defined", 2},
        {"[Model = A]\n<slot = 6>\n", "<slot = 6> number out of range [0 - 5]", 2},
        {"[Model = A]\n<slot = -1>\n", "<slot = -1> number out of range [0 - 5]", 2},
        {"[Model = A]\n" + Slots(17),
         "Too many weapon slots for [MODEL = A]. Max count of slots is 16", 18},
        {"[Model = A]\ndevice_state = 1, 2\ndevice_state = 1\n",
         "Key device_state already defined for [model = A]", 3},
        {"[Model = A]\nbitmap_small = a\nbitmap_small = b\n", "Key bitmap_small already defined",
         3},
        {"[Model = A]\nbitmap_big = a\nbitmap_big = b\n", "Key bitmap_big already defined", 3},
        {"[Model = A]\nengine_fire_bitmap = a\nengine_fire_bitmap = b\n",
         "Key engine_fire_bitmap already defined", 3},
        {"[Model = A]\nengine_flare_bitmap = a\nengine_flare_bitmap = b\n",
         "Key engine_flare_bitmap already defined", 3},
        {"[Model = A]\nnose_bitmap_big = a\nNose_Bitmap_Big = b\n",
         "Key Nose_Bitmap_Big already defined", 3},
        {"[Model = A]\nengine_bitmap_small = a\nengine_bitmap_small = b\n",
         "Key engine_bitmap_small already defined", 3},
        {"[Model = A]\nengine_fire_pos_x = 1, 2, 3\n",
         "Wrong param count in key 'engine_fire_pos_x' (3 <> 6)", 2},
        {"[Model = A]\ncrect = 1, 2, 3\n", "Wrong param count in key 'crect' (3 <> 4)", 2},
        {"[Model = A]\nhull_factor = 1\n", "Wrong param count in key 'hull_factor' (1 <> 2)", 2},
        {"[Model = A]\n<slot = 0>\noffset_small = 1\n",
         "Wrong param count in key 'offset_small' (1 <> 2)", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        deftest::GameLog log;
        EXPECT_EQ(PZ_FAIL, LoadHeroModels(Write(c.body).c_str()));
        const std::string expected = c.line
                                         ? deftest::LineError("LoadHeroModels", c.message, c.line)
                                         : deftest::FileError("LoadHeroModels", c.message);
        EXPECT_TRUE(log.Has(expected)) << log.Text();
        EXPECT_FALSE(log.Has("hero ship models"));
        // A line error leaves the table in place with model A at index 0, found here as "a"
        // because names ignore case. The file error is left out, as its body defines no model to
        // find.
        if (c.line) {
            // Models read before the error stay.
            ASSERT_NE(nullptr, g_HeroModels);
            EXPECT_EQ(0, FindHeroModel("a"));
        }
    }
    deftest::GameLog log;
    EXPECT_EQ(0, LoadHeroModels(Write("[Model = A]\n" + Slots(16)).c_str()));
    EXPECT_EQ(16, g_HeroModels->items[0]->slots.count);
    // The table from the load above must be gone even though this load fails: a missing file
    // leaves g_HeroModels null, unlike an error on a line.
    EXPECT_EQ(PZ_FAIL, LoadHeroModels((dir_ + "/missing.txt").c_str()));
    EXPECT_EQ(nullptr, g_HeroModels);
}

// Every number of a model and its slots is held to the span limit with its line.
TEST_F(HeroModelTest, ModelAndSlotKeysAreHeldToTheSpan) {
    deftest::GameLog log;
    const int span = kIniSpanLimit;
    // Fetches the model anew on each call, because each row loads other text and a pointer kept
    // from an earlier load would go stale.
    auto model = [] { return g_HeroModels->items[0]; };
    const std::vector<deftest::HeldKey> rows = {
        {"ground_collision = {}", "ground_collision", -span, span,
         [&] { return model()->ground_collision; }},
        {"hull_factor = {}, 500", "hull_factor", -span, span,
         [&] { return model()->hull_factor[0]; }},
        {"nose_factor = 1, 2, 3, {}", "nose_factor", -span, span,
         [&] { return model()->nose_factor[3]; }},
        {"device_state = 1, {}", "device_state", -span, span,
         [&] { return model()->device_state->data[1]; }},
        {"shield_pos = {}, 0, 100, 100", "shield_pos", -span, span,
         [&] { return model()->shield_pos[0]; }},
        {"engine_fire_pos_y = 0, 0, 0, 0, 0, {}", "engine_fire_pos_y", -span, span,
         [&] { return model()->engine_fire_pos[5][1]; }},
        {"<slot = 3>\ndesc_offset = {}", "desc_offset", -span, span,
         [&] { return model()->slots.items[0]->desc_offset; }},
        {"<slot = 3>\noffset_small = 1, {}", "offset_small", -span, span,
         [&] { return model()->slots.items[0]->offset_small[1]; }},
    };
    deftest::ExpectKeysHeldToTheirRanges(
        log, "LoadHeroModels", "[Model = A]\n", rows,
        [](const std::string& path) { return LoadHeroModels(path.c_str()); }, FreeHeroModels);
}

TEST_F(HeroModelTest, BrokenLinesFailTheLoadAtTheirLine) {
    deftest::GameLog log;
    deftest::ExpectBrokenLinesFailTheLoad(
        log, "LoadHeroModels", "[Model = A]\nbig_pos = 1, 2\n", "big_pos = 1",
        "Wrong param count in key 'big_pos' (1 <> 2)",
        [](const std::string& path) { return LoadHeroModels(path.c_str()); }, FreeHeroModels);
}

TEST_F(HeroModelTest, FixtureModelsKeepTheirValuesAndDefaults) {
    deftest::GameLog log;
    ASSERT_EQ(0, LoadHeroModels(deftest::Fixture("hero_models/models.txt").c_str()));
    EXPECT_TRUE(log.Has("- Loaded 2 hero ship models")) << log.Text();
    ASSERT_EQ(2, g_HeroModels->count);
    EXPECT_EQ(0, FindHeroModel("HORNET"));
    EXPECT_EQ(1, FindHeroModel("wasp"));
    EXPECT_EQ(-1, FindHeroModel("moth"));

    const CHeroModel* hornet = g_HeroModels->items[0];
    EXPECT_STREQ("DATA\\HERO\\SHIPS\\hornet", hornet->bitmap_small->text);
    EXPECT_EQ(300, hornet->engine_factor[0]);
    EXPECT_EQ(40, hornet->engine_factor[1]);
    EXPECT_EQ(16, hornet->device_count);
    EXPECT_EQ(3, hornet->DeviceLevels(6));
    // DeviceLevels answers 0 both for a device within the list that has no levels and for one past
    // the 16 listed entries, such as 21, so callers can ask without checking the list first.
    EXPECT_EQ(0, hornet->DeviceLevels(5));
    EXPECT_EQ(0, hornet->DeviceLevels(21));
    EXPECT_EQ(4, hornet->shield_pos[0]);
    EXPECT_FLOAT_EQ(1.5f, hornet->shield_scale[0]);
    EXPECT_FLOAT_EQ(1.2f, hornet->shield_scale[1]);
    EXPECT_EQ(-15, hornet->engine_fire_pos[5][0]);
    EXPECT_EQ(7, hornet->engine_fire_pos[5][1]);
    EXPECT_EQ(80, hornet->anim_mode[1]);
    EXPECT_EQ(60, hornet->crect[2]);
    ASSERT_EQ(3, hornet->slots.count);
    EXPECT_EQ(0, hornet->slots.items[0]->kind);
    EXPECT_NEAR(1.5708f, hornet->slots.items[0]->angle, 1e-4f);
    EXPECT_EQ(12, hornet->slots.items[0]->desc_offset);
    EXPECT_EQ(60, hornet->slots.items[0]->offset_small[0]);
    EXPECT_EQ(100, hornet->slots.items[1]->offset_big[0]);
    EXPECT_EQ(-999, hornet->slots.items[1]->desc_offset);
    EXPECT_EQ(4, hornet->slots.items[2]->kind);

    // Defaults of a model that gives almost nothing.
    const CHeroModel* wasp = g_HeroModels->items[1];
    // Without device levels there is no list at all, so code that reads device_state directly must
    // check for null, while device_count is simply 0.
    EXPECT_EQ(0, wasp->device_count);
    EXPECT_EQ(nullptr, wasp->device_state);
    EXPECT_EQ(-666, wasp->propeller_pos[0]);
    EXPECT_EQ(-1, wasp->wing_lines_pos[0]);
    EXPECT_EQ(60, wasp->remcon_pos[0]);
    EXPECT_EQ(27, wasp->overheat_pos[0]);
    EXPECT_EQ(70, wasp->circulus_pos[2]);
    EXPECT_EQ(1000, wasp->wing_factor[0]);
    EXPECT_EQ(2000, wasp->wing_factor[1]);
    EXPECT_EQ(150, wasp->nose_factor[2]);
    EXPECT_EQ(2000, wasp->hull_factor[0]);
    EXPECT_EQ(1, wasp->ground_collision);
    EXPECT_EQ(100, wasp->anim_mode[1]);
    EXPECT_EQ(5, wasp->slots.items[1]->kind);

    // A new load replaces the table.
    ASSERT_EQ(0, LoadHeroModels(Write("[Model = Moth]\nbitmap_small = m\n").c_str()));
    // From here on hornet and wasp point into the replaced table and must not be read.
    EXPECT_EQ(1, g_HeroModels->count);
    EXPECT_EQ(-1, FindHeroModel("hornet"));
}

// Ship pictures: 5 frames of 10 x 8 built from generated parts.
class ShipPictureTest : public HeroModelTest {
protected:
    // Given as 0xRRGGBB, while Pixel returns the colour bytes the other way round with alpha on
    // top: kRed reads back as 0xff0000ff.
    static constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kKey = 0xff00ff;

    // Paths in the model are stems to which the build adds device levels: with the nose at 3, the
    // engine at 1 and the wings at 2 it reads nose_3.bmp, eng_1.bmp and ship_0_2.bmp. The base
    // SetUp has to run first, because it makes the folder these paths start with.
    void SetUp() override {
        HeroModelTest::SetUp();
        model_.name = new CPZString("Hornet");
        model_.bitmap_small = new CPZString((dir_ + "/ship").c_str());
        model_.engine_bitmap_small = new CPZString((dir_ + "/eng").c_str());
        model_.nose_bitmap_small = new CPZString((dir_ + "/nose").c_str());
        model_.engine_fire_bitmap = new CPZString((dir_ + "/fire").c_str());
        model_.anim_mode[1] = 80;
        model_.crect[0] = 1;
        model_.crect[1] = 2;
        model_.crect[2] = 30;
        model_.crect[3] = 4;
        // D2 is not carried: its level still picks the nose picture.
        model_.device_state = new CPZIList();
        for (int d = 0; d <= 20; ++d)
            model_.device_state->Add(d == 2 ? 0 : 5);
        for (int d = 0; d < kHeroDevices; ++d) {
            hero_.devices[d] = new CShopItem();
            hero_.devices[d]->level = 0;
        }
        hero_.devices[2]->level = 3;
        hero_.devices[3]->level = 1;
        hero_.devices[4]->level = 2;
        hero_.model = &model_;

        Bmp("eng_1.bmp", [](int, int) { return kRed; });
        Bmp("ship_0_2.bmp", [](int x, int) { return x < 25 ? kGreen : kKey; });
        // A single blue pixel at the left edge of the fifth frame; its neighbour at x 41 is keyed
        // out, which tells an overlay from a full copy.
        Bmp("nose_3.bmp", [](int x, int y) { return x == 40 && y == 4 ? kBlue : kKey; });
        Bmp("fire_1.bmp", [](int, int) { return kRed; });
    }
    void TearDown() override {
        // model_ is a member of the fixture and not the hero's to free, so the link is cut before
        // the hero is destroyed.
        hero_.model = nullptr;
        HeroModelTest::TearDown();
    }
    void Bmp(const std::string& file, const vtxtest::PixelFn& fn) {
        vtxtest::WriteFile(dir_ + "/" + file, vtxtest::MakeBmp(50, 8, fn));
    }
    // 0xAABBGGRR of the ship sheet.
    uint32_t Pixel(int x, int y) { return hero_.ship_sprite->texture->GetPixel(x, y, true); }

    // Declared before the hero, so it is built earlier and destroyed later, and GL calls made
    // while the hero drops its textures still meet the fake.
    herotest::FakeGlNames gl_;
    CHeroModel model_;
    CHero hero_;
};

TEST_F(ShipPictureTest, PartsAreLaidOverTheEngineSheet) {
    deftest::GameLog log;
    ASSERT_EQ(0, hero_.BuildShipBitmaps()) << log.Text();
    ASSERT_NE(nullptr, hero_.ship_sprite);
    // Two members point to the same sprite. ownsSheet stays false, so sheet is only a view of what
    // ship_sprite holds.
    EXPECT_EQ(hero_.ship_sprite, hero_.sheet);
    EXPECT_FALSE(hero_.ownsSheet);
    EXPECT_EQ(5, hero_.ship_sprite->frameCount);
    EXPECT_EQ(10, hero_.ship_sprite->frameW);
    struct Probe {
        int x, y;
        uint32_t abgr;
    };
    const Probe probes[] = {
        {5, 4, 0xff00ff00u},  // the ship part's opaque pixel
        {30, 4, 0xff0000ffu}, // keyed out of the ship part: the engine shows
        {40, 4, 0xffff0000u}, // the nose part
        {41, 4, 0xff0000ffu},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(p.abgr, Pixel(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(2, hero_.frame);
    // anim_mode[1] is in milliseconds: 80 becomes 0.08 seconds.
    EXPECT_FLOAT_EQ(0.08f, hero_.frameTime);
    // crect holds a position and a size, so the right edge is 1 + 30 = 31.
    EXPECT_EQ(1, hero_.collRects[0].left);
    EXPECT_EQ(31, hero_.collRects[0].right);
    EXPECT_NE(nullptr, hero_.engine_fire);
    EXPECT_EQ(nullptr, hero_.engine_flare);
}

TEST_F(ShipPictureTest, WithoutEngineTheShipPictureIsTheSheet) {
    delete model_.engine_bitmap_small;
    model_.engine_bitmap_small = nullptr;
    delete model_.nose_bitmap_small;
    model_.nose_bitmap_small = nullptr;
    ASSERT_EQ(0, hero_.BuildShipBitmaps());
    EXPECT_EQ(0xff00ff00u, Pixel(5, 4));
    // The same pixel was red with an engine sheet beneath; here nothing lies below the keyed
    // pixel, so its alpha is 0.
    EXPECT_EQ(0u, Pixel(30, 4) >> 24) << "magenta is the colour key";
}

TEST_F(ShipPictureTest, AMissingPartKeepsTheOldSheet) {
    ASSERT_EQ(0, hero_.BuildShipBitmaps());
    CPZSprite* old = hero_.ship_sprite;
    struct Case {
        const char* remove;
        int deviceChange; // device whose level moves to a missing picture
    };
    // Two cases take away a picture file. In the third the wings go to level 3, which asks for
    // ship_0_3.bmp, a file SetUp never writes.
    const Case cases[] = {{"nose_3.bmp", -1}, {"eng_1.bmp", -1}, {nullptr, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove ? c.remove : "wings level 3");
        std::string removed;
        if (c.remove) {
            // The bytes are kept so the file can be put back below; otherwise the next case would
            // fail because of this one.
            removed = vtxtest::ReadFile(dir_ + "/" + c.remove);
            std::remove((dir_ + "/" + c.remove).c_str());
        } else {
            hero_.devices[c.deviceChange]->level = 3;
        }
        EXPECT_EQ(PZ_FAIL, hero_.BuildShipBitmaps());
        EXPECT_EQ(old, hero_.ship_sprite);
        EXPECT_EQ(old, hero_.sheet);
        EXPECT_EQ(0xff00ff00u, Pixel(5, 4));
        if (c.remove)
            vtxtest::WriteFile(dir_ + "/" + c.remove, removed);
        else
            hero_.devices[c.deviceChange]->level = 2;
    }
    // The engine and nose pictures may be null, but a model cannot do without bitmap_small: the
    // build fails, logs the model's name and still keeps the old sheet.
    deftest::GameLog log;
    delete model_.bitmap_small;
    model_.bitmap_small = nullptr;
    EXPECT_EQ(PZ_FAIL, hero_.BuildShipBitmaps());
    EXPECT_TRUE(log.Has("! Undefined bitmap_small key in hero [model = Hornet] !")) << log.Text();
    EXPECT_EQ(old, hero_.sheet);
}

TEST_F(ShipPictureTest, JetPackSheetStaysCurrent) {
    ASSERT_EQ(0, hero_.BuildShipBitmaps());
    hero_.jetpack_sprite = new CPZSprite();
    ASSERT_EQ(0, hero_.jetpack_sprite->Load((dir_ + "/fire_1.bmp").c_str(), 1, -1, -1));
    hero_.SetSprite(hero_.jetpack_sprite, false);
    hero_.jetpack_mode = 1;
    CPZSprite* old = hero_.ship_sprite;
    ASSERT_EQ(0, hero_.BuildShipBitmaps());
    // The comparison relies on the old sprite being alive while the new one is allocated; if it
    // were freed first, the address could be reused.
    EXPECT_NE(old, hero_.ship_sprite);
    EXPECT_EQ(hero_.jetpack_sprite, hero_.sheet);
    EXPECT_EQ(15, hero_.collRects[0].right);
}

// Every device level a sample model allows has its pictures.
TEST_F(HeroModelTest, SampleModelsComposeAtEveryDeviceLevel) {
    herotest::FakeGlNames gl;
    char cwd[1024];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // The model file and its pictures are reached by paths relative to the source tree. The change
    // of folder holds for the whole process, so it is undone at the end.
    ASSERT_EQ(0, chdir(VTX_SOURCE_DIR));
    ASSERT_EQ(0, LoadHeroModels(HERO_MODEL_FILE));
    EXPECT_GE(FindHeroModel("HAWK"), 0);
    EXPECT_GE(FindHeroModel("FALCON"), 0);
    int built = 0;
    for (int m = 0; m < g_HeroModels->count; ++m) {
        CHeroModel* model = g_HeroModels->items[m];
        CHero hero;
        for (int d = 0; d < kHeroDevices; ++d)
            hero.devices[d] = new CShopItem();
        hero.model = model;
        // A model without levels for a device still has to compose at level 0, so zero levels
        // count as one pass.
        const int l3s = std::max(1, model->DeviceLevels(DEV_ENGINE));
        const int l4s = std::max(1, model->DeviceLevels(DEV_WINGS));
        // The nose runs through five levels whatever device_state says, since its level picks a
        // picture even when the model does not carry the device.
        for (int l2 = 0; l2 < 5; ++l2)
            for (int l3 = 0; l3 < l3s; ++l3)
                for (int l4 = 0; l4 < l4s; ++l4) {
                    hero.devices[DEV_NOSE]->level = l2;
                    hero.devices[DEV_ENGINE]->level = l3;
                    hero.devices[DEV_WINGS]->level = l4;
                    EXPECT_EQ(0, hero.BuildShipBitmaps())
                        << model->name->text << " " << l2 << l3 << l4;
                    EXPECT_EQ(model->engine_fire_bitmap != nullptr, hero.engine_fire != nullptr);
                    EXPECT_EQ(model->engine_flare_bitmap != nullptr, hero.engine_flare != nullptr);
                    ++built;
                }
        hero.model = nullptr;
    }
    // Each model is built at least five times, once per nose level, so this fails only when the
    // loop did not run.
    EXPECT_GT(built, 2);
    ASSERT_EQ(0, chdir(cwd));
}

} // namespace
