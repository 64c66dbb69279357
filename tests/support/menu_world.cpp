/*
 * Sets up a window, texts, fonts and input around a real menu and drives it frame by frame.
 * OpenWorld comes first, then MakeHero where a hero is wanted, then MakeMenu, which attaches that
 * hero; CloseWorld takes it all down. Between them a test points the cursor, feeds key frames and
 * reads the help line or a screenshot. Flags and saved pointers note how far the setup got, so
 * CloseWorld can also follow a failed one.
 */
#include "tests/support/menu_world.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/level_settings.h"
#include "game/state/frontend_state.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "tests/support/test_env.h"

namespace vtxtest {

void ShowConsole(bool shown) {
    if (shown)
        g_FrontEnd.keyCatchers |= kCatchConsole;
    else
        g_FrontEnd.keyCatchers &= ~kCatchConsole;
}

namespace {

// Throwing leaves the calling code at once, so nothing after the shutdown call runs, and it
// carries the exit code to the test.
void ThrowingShutDown(int code) {
    throw ShutDownCalled{code};
}

} // namespace

void MenuWorld::SetUpTestSuite() {
    // The null driver lets sound start on a machine with no audio device, and the empty
    // configuration keeps local settings out.
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("ALSOFT_CONF", "/dev/null", 1);
    GlWindow::StartServer(1024, 768);
}

void MenuWorld::TearDownTestSuite() {
    GlWindow::StopServer();
}

void MenuWorld::OpenWorld(const MenuWorldSetup& setup) {
    ASSERT_NO_FATAL_FAILURE(window_.Begin());
    // Set as soon as the window has begun, so CloseWorld ends it even if a later step fails.
    open_ = true;
    ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
        "Width 800\nHeight 600\nWindowed 1\nGrab_Input 0\nClear_Backbuf 1\nbgr_color 0,0,0\n",
        true));
    // The old directory is kept before the change, for CloseWorld to return to.
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(SourceDir().c_str()), 0);
    if (setup.texts.empty()) {
        bundle_ = "data\\defs\\text_en.txt";
    } else {
        WriteBundle(setup.texts);
    }
    ASSERT_EQ(LoadExternalStrings(bundle_.c_str()), 0);
    ASSERT_EQ(BindFixedTexts(), 0);
    ASSERT_EQ(LoadGameFonts(), 0) << g_LastError;
    if (setup.itemTypes) {
        itemTypes_ = true;
        ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0) << g_LastError;
    }
    if (setup.sounds) {
        sounds_ = true;
        ASSERT_EQ(InitSound(), 0);
        ASSERT_EQ(LoadSounds("DATA\\DEFS\\sound_full.txt"), 0) << g_LastError;
    }
    savedInput_ = g_Input;
    g_Input = &input_;
    input_.Enable(true, true, true);
    savedConsole_ = g_ConsoleHooks;
    ShowConsole(false);
    savedShutDown_ = g_ShutDownHook;
    g_ShutDownHook = ThrowingShutDown;
}

std::vector<int> MenuWorld::AllDevices() {
    std::vector<int> all;
    for (int d = 0; d < kHeroDevices; d++)
        all.push_back(d);
    return all;
}

void MenuWorld::MakeHero(const std::vector<int>& owned) {
    hero_ = new CHero();
    hero_->items = new CPZList<CShopItem>();
    for (int d = 0; d < kHeroDevices; d++) {
        CShopItem* item = new CShopItem();
        item->SetType(Type(("D" + std::to_string(d)).c_str()));
        item->state = ITEM_STATE_DEVICE;
        // A device listed twice still counts once: owned {2, 2} gives device 2 a count of 1 and
        // the others 0.
        item->count = std::count(owned.begin(), owned.end(), d) ? 1 : 0;
        hero_->devices[d] = item;
    }
    for (CWeaponSet*& set : hero_->weapon_sets)
        set = new CWeaponSet();
    hero_->curr_ws = 0;
    savedHero_ = g_Heroes[0];
    g_Heroes[0] = hero_;
}

void MenuWorld::MakeMenu(bool init) {
    menu_ = new CMenu();
    if (init) {
        ASSERT_EQ(menu_->Init(), 0) << g_LastError;
    } else {
        // Without Init the menu is put straight into an open hangar state, for tests that don't
        // need what Init loads.
        menu_->visibility = kMenuOpen;
        menu_->context = kMenuContextHangar;
    }
    g_Menu = menu_;
    if (hero_)
        menu_->hero = hero_;
}

void MenuWorld::CloseWorld() {
    ShowConsole(false);
    // The global is cleared before the delete so it never points at a freed menu, and the menu
    // goes before the hero it refers to.
    g_Menu = nullptr;
    delete menu_;
    menu_ = nullptr;
    if (hero_) {
        g_Heroes[0] = savedHero_;
        delete hero_;
        hero_ = nullptr;
    }
    // A kept shutdown hook shows that OpenWorld reached its last step; otherwise the input and
    // hooks were not all swapped and stay as they are.
    if (savedShutDown_) {
        g_Input = savedInput_;
        g_ConsoleHooks = savedConsole_;
        g_ShutDownHook = savedShutDown_;
        savedShutDown_ = nullptr;
    }
    g_Freeze = 0;
    g_LevelType = 0;
    g_ShopType = 0;
    if (sounds_)
        SoundShutdown();
    if (itemTypes_)
        FreeShopItemTypes();
    sounds_ = itemTypes_ = false;
    ReleaseGameFonts();
    FreeExternalStrings();
    if (!open_)
        return;
    if (cwd_[0] && chdir(cwd_) != 0)
        ADD_FAILURE() << "cannot return to " << cwd_;
    window_.End();
    open_ = false;
}

// Copies the English texts to a temporary file with chosen lines replaced: the pair A, B turns the
// line starting "t.A =" into "t.A = B". A key the file lacks adds nothing. The source path is
// relative, so the working directory must already be the source tree.
void MenuWorld::WriteBundle(const std::map<std::string, std::string>& texts) {
    bundle_ = MakeTempDir("menutext") + "/text.txt";
    std::ifstream in("data/defs/text_en.txt");
    std::ofstream out(bundle_);
    for (std::string line; std::getline(in, line);) {
        for (const auto& t : texts)
            if (line.rfind("t." + t.first + " =", 0) == 0)
                line = "t." + t.first + " = " + t.second;
        out << line << "\n";
    }
}

// Gives null for an unknown name; the item types must be loaded first.
CShopItemType* MenuWorld::Type(const char* name) {
    const int i = FindShopItemTypeIndex(name);
    return i >= 0 ? g_ShopItemTypes->GetAt(i) : nullptr;
}

CShopItem* MenuWorld::NewItem(const char* type, int level, int state) {
    CShopItem* item = new CShopItem();
    item->SetType(Type(type));
    item->level = level;
    item->state = state;
    return item;
}

void MenuWorld::Point(float x, float y) {
    menu_->cursor->x = x;
    menu_->cursor->y = y;
}

// Each call is a whole input state: a key not listed counts as released, and a code outside 0 to
// 322 that is no mouse button is ignored.
void MenuWorld::Input(std::initializer_list<int> down, int wheel) {
    uint8_t keys[323] = {};
    CPZInputFrame f;
    for (int code : down) {
        if (code == kInputMouseLeft)
            f.mouseButtons |= 1u;
        else if (code == kInputMouseRight)
            f.mouseButtons |= 4u;
        else if (code >= 0 && code < 323)
            keys[code] = 1;
    }
    f.keys = keys;
    f.keyCount = 323;
    // Time moves 20 ticks a call, so the first frame is at 20 and the second at 40.
    f.ticks = ++ticks_ * 20;
    input_.wheel_pending = wheel;
    input_.Apply(f);
    // Written after Apply, so the frame sees exactly this wheel value whatever Apply left there.
    input_.mouse_delta[2] = wheel;
}

// Arms the latches, then runs the frame twice, once with the keys down and once released, so the
// callback must bear being called again.
void MenuWorld::Press(std::initializer_list<int> down, const std::function<void()>& frame) {
    input_.SetLatches(1);
    Input(down);
    frame();
    Input();
    frame();
}

std::string MenuWorld::Help() const {
    return menu_->helpText;
}

bool MenuWorld::HelpRed() const {
    return menu_->helpColour[0] == 255 && menu_->helpColour[1] == 10 && menu_->helpColour[2] == 10;
}

Screenshot MenuWorld::Frame(int number, const std::function<void()>& draw) {
    g_Screen->BeginFrame();
    // Overwrites the time after BeginFrame, so drawing and timers advance by a fixed step.
    g_Screen->frameTime = frameTime_;
    draw();
    Screenshot shot;
    // The picture is taken before Flip, while the frame just drawn is still in the back buffer.
    window_.Shot(number, shot);
    g_Screen->Flip();
    return shot;
}

Rgb MenuWorld::Px(const Screenshot& s, int x, int y) {
    return s.Px(x, y);
}

bool MenuWorld::Any(const Screenshot& s, int x0, int y0, int x1, int y1,
                    const std::function<bool(Rgb)>& test) {
    return s.Any(x0, y0, x1, y1, test);
}

} // namespace vtxtest
