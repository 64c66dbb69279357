// The big ship picture's parts, the device limits, the ship change behind
// the fade, and the devices panel.
#include <stdio.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "engine/pz_ilist.h"
#include "tests/frontend/hangar_fixture.h"

namespace hangartest {
namespace {

// A 24-bit picture of w x 2 pixels, grey.
void WriteBmp(const std::string& path, int w) {
    const int h = 2;
    // BMP rows are padded to a multiple of four bytes: width 20 needs 60 bytes and stays at 60,
    // width 21 needs 63 and takes 64.
    const int row = (w * 3 + 3) & ~3;
    const int size = 54 + row * h;
    std::string b(static_cast<size_t>(size), '\0');
    // BMP header fields are little-endian, so the value goes in lowest byte first, whatever the
    // byte order of the machine.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; i++)
            b[static_cast<size_t>(at + i)] = static_cast<char>(v >> (8 * i) & 0xff);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    // Pixel data begins at 54, after the 14-byte file header and the 40-byte info header. Fields
    // not written here stay zero, and a zero compression field means plain uncompressed pixels.
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, row * h);
    for (int i = 54; i < size; i++)
        b[static_cast<size_t>(i)] = static_cast<char>(0x80);
    std::ofstream(path, std::ios::binary) << b;
}

// Gives the hero a model whose pictures can be told apart by width alone, so a test reads from
// imageW which file was loaded. The fixture owns the model; the hero only borrows it.
class ShipPictures : public HangarPanel {
protected:
    void SetUp() override {
        HangarPanel::SetUp();
        dir_ = vtxtest::MakeTempDir("ships");
        // Widths name the files: body 100 + 10 x paint + wings, nose 20 +
        // level, engine 40 + level.
        for (int paint = 0; paint < 3; paint++)
            for (int wings = 0; wings < 3; wings++)
                WriteBmp(Base("body") + "_" + std::to_string(paint) + "_" + std::to_string(wings) +
                             ".bmp",
                         100 + 10 * paint + wings);
        // Parts exist for levels 0 to 2 only; a test that needs a missing file asks for a higher
        // level.
        for (int l = 0; l < 3; l++) {
            WriteBmp(Base("nose") + "_" + std::to_string(l) + ".bmp", 20 + l);
            WriteBmp(Base("engine") + "_" + std::to_string(l) + ".bmp", 40 + l);
        }
        model_.reset(new CHeroModel());
        model_->name = new CPZString("Probe");
        // Only the common stem is stored. The loader has to add the level suffixes and ".bmp" to
        // reach the files written above.
        model_->bitmap_big = new CPZString(Base("body").c_str());
        model_->nose_bitmap_big = new CPZString(Base("nose").c_str());
        model_->engine_bitmap_big = new CPZString(Base("engine").c_str());
        model_->device_state = new CPZIList();
        // A nonzero state means the model has the device, and the number is its level limit. Tests
        // set single entries to 0 to take a device away.
        for (int d = 0; d < kHeroDevices; d++)
            model_->device_state->Add(3);
        hero_->model = model_.get();
    }
    void TearDown() override {
        // The hero drops its borrowed pointer before the base class tears down, and the model is
        // freed last, so the hero never points at a deleted model.
        hero_->model = nullptr;
        HangarPanel::TearDown();
        model_.reset();
    }
    std::string Base(const char* part) const { return dir_ + "/" + part; }
    void Level(int device, int level) {
        hero_->devices[device]->count = 1;
        hero_->devices[device]->level = level;
    }
    int Width(int picture) const {
        // -1 stands for no picture and cannot be mistaken for a generated width, the smallest of
        // which is 20.
        return menu_->modelPictures[picture] ? menu_->modelPictures[picture]->imageW : -1;
    }
    std::string dir_;
    std::unique_ptr<CHeroModel> model_;
};

TEST_F(ShipPictures, FileNamesFollowTheDeviceLevels) {
    // These levels give a body of 100 + 10 x 2 + 0 = 120, a nose of 20 + 1 = 21 and an engine of
    // 40 + 2 = 42.
    Level(DEV_NOSE, 1);
    Level(DEV_ENGINE, 2);
    Level(DEV_WINGS, 0);
    Level(DEV_FRAME, 2);
    ASSERT_EQ(menu_->LoadHeroShipBitmaps(), 0);
    EXPECT_EQ(Width(0), 120) << "body: paint (device 20) 2, then wings (device 4) 0";
    EXPECT_EQ(Width(1), 21);
    EXPECT_EQ(Width(2), 42);

    // Raising device 4 or device 20 changes the body's name.
    Level(DEV_WINGS, 1);
    ASSERT_EQ(menu_->LoadShipPicture(), 0);
    EXPECT_EQ(Width(0), 121);
    Level(DEV_FRAME, 0);
    ASSERT_EQ(menu_->LoadShipPicture(), 0);
    EXPECT_EQ(Width(0), 101);

    // A model without devices 20 and 4 takes level 0 for both.
    model_->device_state->SetAt(DEV_FRAME, 0);
    model_->device_state->SetAt(DEV_WINGS, 0);
    // Both levels are 2, which would give width 122 if the loader looked at the levels alone. The
    // zero states must win and give 100.
    Level(DEV_WINGS, 2);
    Level(DEV_FRAME, 2);
    ASSERT_EQ(menu_->LoadHeroShipBitmaps(), 0);
    EXPECT_EQ(Width(0), 100);
}

TEST_F(ShipPictures, AModelWithoutANoseNameFailsWithItsName) {
    delete model_->nose_bitmap_big;
    // The pointer is cleared after the delete so that the loader sees an absent name and not freed
    // memory. The nose state is still 3, so a nose picture is required.
    model_->nose_bitmap_big = nullptr;
    EXPECT_EQ(menu_->LoadHeroShipBitmaps(), PZ_FAIL);
    const std::string log = window_.Log();
    EXPECT_NE(log.find("Undefined key nose_bitmap_big in hero [model = Probe]"), std::string::npos)
        << log;
}

TEST_F(ShipPictures, NoDeviceTwoDeletesTheOldNoseAndNoDeviceThreeTheEngine) {
    ASSERT_EQ(menu_->LoadHeroShipBitmaps(), 0);
    ASSERT_NE(menu_->modelPictures[1], nullptr);
    ASSERT_NE(menu_->modelPictures[2], nullptr);
    // With state 0 the part is not wanted: the load still succeeds, but the pictures from the
    // first load must go, or the old nose and engine would stay on the new ship.
    model_->device_state->SetAt(DEV_NOSE, 0);
    model_->device_state->SetAt(DEV_ENGINE, 0);
    EXPECT_EQ(menu_->LoadHeroShipBitmaps(), 0);
    EXPECT_EQ(menu_->modelPictures[1], nullptr);
    EXPECT_EQ(menu_->modelPictures[2], nullptr);
    // A missing part picture fails; the body loaded before stays.
    Level(DEV_WINGS, 2);
    Level(DEV_FRAME, 2);
    ASSERT_EQ(menu_->LoadHeroShipBitmaps(), 0);
    // The nose is wanted again, but SetUp wrote no file for level 7. The body's 122 is 100 + 10 x
    // 2 + 2.
    model_->device_state->SetAt(DEV_NOSE, 3);
    Level(DEV_NOSE, 7);
    EXPECT_EQ(menu_->LoadHeroShipBitmaps(), PZ_FAIL);
    EXPECT_EQ(Width(0), 122);
}

// Loading the pictures also writes the model's limits into the device types: 2 is copied, 12 is
// held to 10, and 0 leaves the type's own limit alone.
TEST_F(ShipPictures, DeviceLimitsBecomeTheDeviceTypesLevelsWithinTen) {
    model_->device_state->SetAt(DEV_HULL, 2);
    model_->device_state->SetAt(DEV_SHIELD, 12);
    model_->device_state->SetAt(DEV_NANO, 0);
    // Read before the load, because the load writes to these same type objects.
    const int nanoBefore = hero_->devices[DEV_NANO]->type->max_level;
    menu_->LoadHeroShipBitmaps();
    EXPECT_EQ(hero_->devices[DEV_HULL]->type->max_level, 2);
    EXPECT_EQ(hero_->devices[DEV_SHIELD]->type->max_level, 10);
    EXPECT_EQ(hero_->devices[DEV_NANO]->type->max_level, nanoBefore);
}

using ShipChange = HangarPanel;

TEST_F(ShipChange, FadesOutChangesTheModelAndFadesIn) {
    // The Hawk's nose at level 4, its hull with 5 levels; the Falcon has three
    // of each and no engine part.
    hero_->devices[DEV_NOSE]->count = 1;
    // Level 4 is above the Falcon's limit of 3, so the nose picture loaded after the change has to
    // follow the new limit.
    hero_->devices[DEV_NOSE]->level = 4;
    ASSERT_EQ(menu_->LoadHeroShipBitmaps(), 0);
    EXPECT_EQ(hero_->devices[DEV_HULL]->type->max_level, 5);
    ASSERT_NE(menu_->modelPictures[2], nullptr);
    CHeroModel* falcon = Model("Falcon");
    // A change is requested through three fields: modelState holds the model to come, modelSlide
    // -1 fades out, and modelPos 255 is the fully shown picture. DrawHeroShip does the rest.
    menu_->modelState = falcon;
    menu_->modelSlide = -1;
    menu_->modelPos = 255.0f;
    // Five draws take off 100, which is 20 a draw. The hero must keep the old model while its
    // picture is still visible.
    Run(5, [&] { menu_->DrawHeroShip(); });
    EXPECT_FLOAT_EQ(menu_->modelPos, 155.0f);
    EXPECT_EQ(hero_->model, Model("Hawk"));
    // The remaining 155 need 7.75 steps, so the eighth draw reaches 0. That same draw swaps the
    // model, clears the request and turns the slide round.
    Run(8, [&] { menu_->DrawHeroShip(); });
    EXPECT_EQ(hero_->model, falcon);
    EXPECT_EQ(menu_->modelState, nullptr);
    EXPECT_EQ(menu_->modelSlide, 1);
    EXPECT_EQ(menu_->modelPos, 0.0f);
    // The Falcon's limits, then its pictures: the nose of the new level, no engine.
    EXPECT_EQ(hero_->devices[DEV_HULL]->type->max_level, 3);
    EXPECT_EQ(hero_->devices[DEV_NOSE]->type->max_level, 3);
    EXPECT_EQ(hero_->devices[DEV_NANO]->type->max_level, 2);
    ASSERT_NE(menu_->modelPictures[1], nullptr);
    EXPECT_TRUE(menu_->modelPictures[1]->Loaded());
    EXPECT_EQ(menu_->modelPictures[2], nullptr);
    // Fading in takes 255 / 20 = 12.75 steps, so the thirteenth draw would overshoot. The position
    // is held at 255 and the slide stops.
    Run(13, [&] { menu_->DrawHeroShip(); });
    EXPECT_EQ(menu_->modelPos, 255.0f);
    EXPECT_EQ(menu_->modelSlide, 0);
    // The Falcon's slots are the ones drawn now.
    EXPECT_EQ(hero_->model->slots.count, falcon->slots.count);
}

TEST_F(ShipChange, WithoutABodyPictureTheChangeRunsAtOnce) {
    menu_->modelState = Model("Falcon");
    menu_->modelSlide = -1;
    menu_->modelPos = 255.0f;
    // No pictures were loaded in this test, so there is nothing to fade out: one draw does the
    // swap, loads the new body and starts the fade in from 0.
    menu_->DrawHeroShip();
    EXPECT_EQ(hero_->model, Model("Falcon"));
    EXPECT_EQ(menu_->modelPos, 0.0f);
    EXPECT_EQ(menu_->modelSlide, 1);
    ASSERT_NE(menu_->modelPictures[0], nullptr);
}

TEST_F(ShipChange, ThePictureHangsHigherWhileFadingIn) {
    ASSERT_EQ(menu_->LoadHeroShipBitmaps(), 0);
    const CHeroModel* hawk = hero_->model;
    const int H = menu_->modelPictures[0]->imageH;
    // A slide of 0 keeps modelPos where the test puts it, so both frames are drawn at exact
    // positions.
    menu_->modelSlide = 0;
    menu_->modelPos = 255.0f;
    const vtxtest::Screenshot full = Frame([&] { menu_->DrawHeroShip(); });
    menu_->modelPos = 127.5f;
    const vtxtest::Screenshot half = Frame([&] { menu_->DrawHeroShip(); });
    // The lowest drawn row rises by half the picture's height.
    auto lowest = [&](const vtxtest::Screenshot& s) {
        // Scans upwards from the bottom, so the first pixel that is not black lies on the lowest
        // drawn row. A blank frame gives -1.
        for (int y = kScreenH - 1; y >= 0; y--)
            for (int x = 0; x < 500; x++) {
                const Rgb c = Px(s, x, y);
                if (c.r + c.g + c.b > 0)
                    return y;
            }
        return -1;
    };
    const int a = lowest(full), b = lowest(half);
    // Rules out a blank frame, whose -1 would make the difference below meaningless.
    ASSERT_GT(a, hawk->big_pos[1]);
    // Half of 255 is missing, so the picture hangs half its height higher; y grows downwards,
    // which makes a - b positive. Two rows are allowed for rounding and dark edge pixels.
    EXPECT_NEAR(a - b, H / 2, 2);
}

using DevicesPanel = HangarPanel;

// A model carrying the first count devices.
std::unique_ptr<CHeroModel> Carrying(int count) {
    // Just the name and the device states are filled in. The list gets an entry for every device,
    // so Carrying(9) holds 2 for devices 0 to 8 and 0 for the rest.
    std::unique_ptr<CHeroModel> m(new CHeroModel());
    m->name = new CPZString("Probe");
    m->device_state = new CPZIList();
    for (int d = 0; d < kHeroDevices; d++)
        m->device_state->Add(d < count ? 2 : 0);
    return m;
}

TEST_F(DevicesPanel, LayoutsOfNineElevenAndTwentyOneDevices) {
    struct Case {
        int count;
        std::vector<std::pair<int, int>> cells; // device: cell's left, top
    };
    // The expected lefts fit rows of 43-pixel cells centred on 278 for a single row and on 280 for
    // two. Nine cells start at 278 - 9 x 21.5 = 84.5, cut to 84; a second row of eleven starts at
    // 280 - 11 x 21.5 = 43.5, cut to 43.
    const Case cases[] = {
        {9, {{0, 84}, {8, 84 + 8 * 43}}},
        {11, {{0, 65}, {9, 65 + 9 * 43}, {10, 258}}},
        {21, {{0, 65}, {9, 65 + 9 * 43}, {10, 43}, {20, 43 + 10 * 43}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::unique_ptr<CHeroModel> m = Carrying(c.count);
        hero_->model = m.get();
        for (const auto& cell : c.cells) {
            const int d = cell.first;
            // The first row ends with device 9; device 10 starts the second row, one cell height
            // of 43 lower.
            const int y = d < 10 || c.count < 10 ? 309 : 352;
            // Points near both sides of the cell, so a row shifted by a few pixels would name a
            // neighbour or nothing.
            for (int dx : {1, 40}) {
                Point(cell.second + dx, y + 20);
                ClearHelp();
                Input();
                menu_->DoDevicesPanel();
                const CShopItem* D = hero_->devices[d];
                EXPECT_EQ(Help(), "DEVICE " + LongName(D))
                    << "device " << d << " at x " << cell.second + dx;
            }
        }
        // The Hawk goes back before m is destroyed at the end of this pass.
        hero_->model = Model("Hawk");
    }
    // Hidden while the ship picture is at most 50.
    menu_->modelPos = 50.0f;
    // This point lies in device 0's cell, which gave a help text in the 21-device case, so an
    // empty text shows that the panel is hidden. The limit itself, 50, still counts as hidden.
    ClearHelp();
    Point(65 + 1, 329);
    menu_->DoDevicesPanel();
    EXPECT_EQ(Help(), "");
}

TEST_F(DevicesPanel, AnUndefinedIconShowsFrameFifteen) {
    std::unique_ptr<CHeroModel> m = Carrying(1);
    hero_->model = m.get();
    CShopItem* D = hero_->devices[0];
    CShopItemType* type = D->type;
    int saved[kShopItemLevels];
    // The type is shared data, so its frames are saved and put back right after the one frame that
    // needs them. Filling every level with -1 makes the icon undefined whatever level the device
    // has.
    std::copy(type->iconFrames, type->iconFrames + kShopItemLevels, saved);
    std::fill(type->iconFrames, type->iconFrames + kShopItemLevels, -1);
    // A single cell is centred on 278: 278 - 21.5 = 256.5, cut to 256.
    const int x = static_cast<int>(278 - 21.5f), y = 309;
    const vtxtest::Screenshot panel = Frame([&] { menu_->DoDevicesPanel(); });
    std::copy(saved, saved + kShopItemLevels, type->iconFrames);
    CPZSpriteObject* icons = menu_->itemIcons->GetAt(type->iconSheet);
    // The reference is drawn by hand: the cell's frame, then icon 15 set in by one pixel. The
    // panel must match it.
    const vtxtest::Screenshot direct = Frame([&] {
        menu_->itemFrame->BltAt(x, y, nullptr, 0xcdffffffu, 0);
        icons->x = static_cast<float>(x + 1);
        icons->y = static_cast<float>(y + 1);
        icons->colour = 0xffffffffu;
        icons->Draw(15);
    });
    int differing = 0;
    // Compares the inside of the cell and leaves out its border. A pixel counts as different when
    // its three channel differences add up to more than 6.
    for (int py = y + 2; py < y + 40; py++)
        for (int px = x + 2; px < x + 40; px++) {
            const Rgb a = Px(panel, px, py), b = Px(direct, px, py);
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 6;
        }
    EXPECT_EQ(differing, 0);
}

TEST_F(DevicesPanel, CtrlClickSellsBuysAndKeepsEssentialDevices) {
    // The Hawk carries all 21: the first row from x = 65 at y = 309.
    auto at = [&](int d) { Point(65 + 43 * d + 5, 309 + 5); };
    // Device 0 is owned and essential.
    hero_->devices[0]->type->essential = 1;
    at(0);
    input_.SetLatches(1);
    // The press and release are fed separately here so that the red refusal can be checked while
    // the button is still down.
    Input({kCtrl, kInputMouseLeft});
    menu_->DoDevicesPanel();
    EXPECT_TRUE(HelpRed());
    EXPECT_EQ(Help(), "NO SALE");
    // Ctrl stays held while the button comes up, so the release is still part of a Ctrl+click. The
    // count afterwards shows that it sold nothing either.
    Input({kCtrl});
    menu_->DoDevicesPanel();
    Input();
    EXPECT_EQ(hero_->devices[0]->count, 1);

    // Device 1, not owned: bought, picked, its item page opened.
    at(1);
    Press({kCtrl, kInputMouseLeft}, [&] { menu_->DoDevicesPanel(); });
    EXPECT_EQ(hero_->devices[1]->count, 1);
    EXPECT_EQ(menu_->shownItem, hero_->devices[1]);
    EXPECT_EQ(Calls("SetMenu(2, 2)"), 1);

    // Now owned and not essential: sold.
    hero_->devices[1]->type->essential = 0;
    Press({kCtrl, kInputMouseLeft}, [&] { menu_->DoDevicesPanel(); });
    EXPECT_EQ(hero_->devices[1]->count, 0);

    // Without Ctrl a click picks: a device not owned opens the shop's page.
    at(2);
    Press({kInputMouseLeft}, [&] { menu_->DoDevicesPanel(); });
    EXPECT_EQ(menu_->shownItem, hero_->devices[2]);
    EXPECT_EQ(Calls("SetMenu(2, 1)"), 1);
    // Not while the terminal is out.
    TerminalOut();
    at(3);
    Press({kInputMouseLeft}, [&] { menu_->DoDevicesPanel(); });
    // Still device 2 from the click before, so the click on device 3 was ignored.
    EXPECT_EQ(menu_->shownItem, hero_->devices[2]);
}

} // namespace
} // namespace hangartest
