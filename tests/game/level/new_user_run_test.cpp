// The whole game as a new user plays it, on the real vortaxe: a throw-away
// home, an empty working directory, the play command's data and OpenAL Soft's
// null backend, under a private Xvfb driven with xdotool. The intro is
// skipped, a new game started from the title's menu, and every mission of
// the campaign flown in real time to its end with fire held (the hero made
// immortal by the settings' DEBUG switch): the ridge, the outpost, the
// canyon and the fortress, whose gunship must be destroyed; each is followed
// by its statistics screen. The title must show the game's name and the
// keys of its menu, each mission the HUD's score and dials. In the first
// hangar an item is bought in the shop, in the second the Falcon, which
// then flies the fortress; after the fortress the hangar of the campaign's
// end, then the campaign starts its next pass with the ridge and the game is
// quit with F10. Each step presses once and waits for the
// game's log line; every step's picture is kept under
// test-artifacts/new_user_run_test/; the saves are read back with the game's
// own reader.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <string.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item_type.h"
#include "game/level/game_defs.h"
#include "game/level/profile_save.h"
#include "platform/pkio.h"
#include "tests/support/game_run.h"

namespace {

using vtxtest::WindowPicture;
using Clock = std::chrono::steady_clock;

// The briefing prompt in white along the loading picture's bottom edge: it
// fades in over frames drawn after the key that led here went up.
bool BriefingPrompt(const WindowPicture& p) {
    return p.Count(250, 565, 550, 598,
                   [](vtxtest::Rgb c) { return c.r > 170 && c.g > 170 && c.b > 170; }) > 50;
}

// Movie bars cover the title's top and bottom 64 rows; what it says must lie
// between them.
constexpr int kBarTop = 64, kBarBottom = 536;

// The title's name, pale blue in the big font, once it has faded in to its
// width, left of the menu panel's place, and the instruction in pale yellow
// where the panel comes, which covers it once the menu is open.
bool TitleNameAndHint(const WindowPicture& p) {
    const auto nameInk = [](vtxtest::Rgb c) {
        return c.b > 200 && c.g > 170 && c.r > 110 && c.r < 220 && c.b > c.r + 30;
    };
    const int name = p.Count(150, kBarTop, 400, 190, nameInk);
    const int beside =
        p.Count(0, kBarTop, 140, 190, nameInk) + p.Count(410, kBarTop, 800, 190, nameInk);
    const int hint = p.Count(550, 190, 800, kBarBottom, [](vtxtest::Rgb c) {
        return c.r > 200 && c.g > 180 && c.b < 190 && c.r > c.b + 50;
    });
    return name > 150 && beside < 20 && hint > 150;
}

// The HUD's two dials as the game's picture of them holds them (two frames
// side by side), loaded once.
struct DialPicture {
    int w = 0, h = 0;
    std::vector<vtxtest::Rgb> px;
};
const DialPicture& Dials() {
    static DialPicture dials = [] {
        DialPicture d;
        SDL_Surface* s = SDL_LoadBMP((vtxtest::SourceDir() + "/data/hud/clocks.bmp").c_str());
        if (!s)
            return d;
        d.w = s->w;
        d.h = s->h;
        for (int y = 0; y < s->h; y++)
            for (int x = 0; x < s->w; x++) {
                const Uint8* at = static_cast<const Uint8*>(s->pixels) + y * s->pitch +
                                  x * s->format->BytesPerPixel;
                Uint32 v = 0;
                memcpy(&v, at, s->format->BytesPerPixel);
                Uint8 r, g, b;
                SDL_GetRGB(v, s->format, &r, &g, &b);
                d.px.push_back({r, g, b});
            }
        SDL_FreeSurface(s);
        return d;
    }();
    return dials;
}

// Whether dial `frame` stands with its top left at (x, y): the HUD adds it
// to what lies below, so each of its lit pixels (ring, ticks, needle zone)
// is at least as bright on the screen.
bool DialAt(const WindowPicture& p, int frame, int x, int y) {
    const DialPicture& d = Dials();
    const int fw = d.w / 2;
    int lit = 0, seen = 0;
    for (int j = 0; j < d.h; j++)
        for (int i = 0; i < fw; i++) {
            const vtxtest::Rgb c = d.px[size_t(j) * d.w + frame * fw + i];
            if (c.r + c.g + c.b < 200 || x + i >= p.w || y + j >= p.h)
                continue;
            ++lit;
            const vtxtest::Rgb s = p.Px(x + i, y + j);
            seen += s.r >= c.r - 24 && s.g >= c.g - 24 && s.b >= c.b - 24;
        }
    return lit > 50 && seen * 4 >= lit * 3;
}

// The HUD a mission shows: the yellow score line at the top left and the
// hull and heat dials at the bottom left (the heat dial 4 pixels further
// right when the ship aims its guns).
struct HudSeen {
    bool score = false, hull = false, heat = false;
    bool All() const { return score && hull && heat; }
};
HudSeen Hud(const WindowPicture& p) {
    const int fw = Dials().w / 2, y = p.h - Dials().h - 4;
    HudSeen seen;
    seen.score = p.Count(2, 2, 140, 22,
                         [](vtxtest::Rgb c) { return c.r > 200 && c.g > 200 && c.b < 120; }) > 40;
    seen.hull = DialAt(p, 0, 4, y);
    seen.heat = DialAt(p, 1, 4 + fw + 1, y) || DialAt(p, 1, 4 + fw + 5, y);
    return seen;
}

// The Falcon's red hull over the hangar's blue wall, where the hangar shows
// the hero's ship (the Hawk is grey).
bool FalconInTheHangar(const WindowPicture& p) {
    return p.Count(60, 80, 330, 160,
                   [](vtxtest::Rgb c) { return c.r > 120 && c.g < 90 && c.b < 90; }) > 800;
}

struct Area {
    int left, top, right, bottom;
};

// Whether the area of the window comes to rest within `seconds`: the same in
// every picture over half a second (slides, glows and counts done).
bool AtRest(vtxtest::GameRun& game, const Area& area, int seconds) {
    WindowPicture first;
    Clock::time_point since;
    bool have = false;
    return game.WaitFor(
        [&]() {
            WindowPicture p;
            if (!game.Grab(p) || p.w < area.right || p.h < area.bottom)
                return false;
            bool same = have;
            for (int y = area.top; same && y < area.bottom; y++)
                for (int x = area.left; same && x < area.right; x++)
                    same = p.At(x, y) == first.At(x, y);
            if (same)
                return Clock::now() - since >= std::chrono::milliseconds(500);
            first = p;
            since = Clock::now();
            have = true;
            return false;
        },
        seconds);
}

// The statistics screen above its prompt, which pulses for as long as it
// waits; the foot of a page with an action row (an item's price line, the
// row's labels), whose glows fade in.
constexpr Area kStatisticsAbovePrompt = {0, 0, 800, 550};
constexpr Area kItemPageFoot = {550, 480, 800, 584};
// The empty plate under the title menu's buttons, still once the panel has
// slid in (and the shade beside it darkened to the panel's edge).
constexpr Area kTitlePlate = {560, 330, 790, 440};
// The hangar's cargo bay, which slides in with the menu, under the shade
// that fades in over the hangar beside the panel.
constexpr Area kCargoBay = {0, 515, 550, 584};

const char* const kEndHangarLoaded = "- Level file 'DATA\\LEVEL\\HANGAR\\end_lvl.txt' loaded.\n";

std::string Loaded(const std::string& level) {
    return "- Level file 'DATA\\LEVEL\\" + level + "\\lvl.txt' loaded.\n";
}

// "item.NAME" lines of a save, counted by name; each value's level.
std::multimap<std::string, int> Items(const std::string& path) {
    std::multimap<std::string, int> items;
    for (const auto& l : vtxtest::SaveLines(path))
        if (l.first.compare(0, 5, "item.") == 0)
            items.emplace(l.first.substr(5), atoi(l.second.c_str()));
    return items;
}

TEST(NewUserRun, EveryMissionToItsEndWithStatisticsHangarShopAndQuit) {
    vtxtest::GameRunOptions options;
    options.program = VORTAXE_BINARY;
    options.args = {};
    options.data = vtxtest::GameData::kSourceTree;
    options.emptyWorkDir = true;
    options.runSeconds = 900;
    vtxtest::GameRun game("new_user_run_test", options);
    ASSERT_TRUE(game.Ready());
    // The game's own debug switch keeps the ship whole through every mission.
    ASSERT_TRUE(game.Config("[DEBUG]\nimmortal 1\n"));
    const auto logged = [&](const std::string& text, size_t from) {
        return [&game, text, from]() { return game.Logged(text, from); };
    };

    // 1. The intro movie plays in the new window; Space skips it.
    ASSERT_TRUE(game.Start()) << game.Log();
    ASSERT_NE(game.WaitLog("Video mode"), std::string::npos) << game.Log();
    game.Keep("01_intro");
    ASSERT_TRUE(game.Press("space", logged("[Main loop]", 0), 120)) << game.Log();
    ASSERT_TRUE(game.Logged(Loaded("TITLE"))) << game.Log();

    // 2. The title, once its scene has faded in; P opens its menu, N goes to
    //    the new-game page, Return is its Go.
    size_t mark = game.WaitLog("- Level started.", 0, 60);
    ASSERT_NE(mark, std::string::npos) << game.Log();
    WindowPicture title;
    EXPECT_TRUE(game.WaitPicture(title, TitleNameAndHint, 30))
        << "no name and menu keys inside the title's picture";
    game.Keep("02_title");
    ASSERT_TRUE(game.Press("p", logged("- Menu open.", mark))) << "no title menu";
    EXPECT_TRUE(AtRest(game, kTitlePlate, 30)) << "the title menu did not come to rest";
    game.Keep("03_title_menu");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged("- Menu page 'new game'.", mark))) << "no new-game page";
    EXPECT_TRUE(AtRest(game, kItemPageFoot, 30)) << "the page did not come to rest";
    game.Keep("04_new_game");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("Return", logged(Loaded("RIDGE"), mark), 120)) << game.Log();

    // 3. A mission: its briefing picture waits for a key; then it is flown
    //    with the first fire key (left Ctrl) held until it ends, well within
    //    its limit, won; a picture halfway. Then its statistics screen, its
    //    picture once it is at rest; Space leaves it.
    int step = 5;
    const auto fly = [&](const std::string& name, int seconds) {
        SCOPED_TRACE(name);
        const auto keep = [&](const std::string& what) {
            char prefix[8];
            snprintf(prefix, sizeof prefix, "%02d_", step++);
            game.Keep(prefix + name + "_" + what);
        };
        ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
        WindowPicture prompt;
        ASSERT_TRUE(game.WaitPicture(prompt, BriefingPrompt, 60)) << "no briefing prompt";
        keep("briefing");
        mark = game.LogMark();
        ASSERT_TRUE(game.Press("Return", logged("- Level started.", mark)))
            << "the briefing stayed";
        game.KeyDown("Control_L");
        const auto flying = Clock::now();
        bool missionShot = false;
        HudSeen hud;
        const bool ended = game.WaitFor(
            [&]() {
                if (!missionShot && Clock::now() - flying > std::chrono::seconds(60)) {
                    keep("mission");
                    missionShot = true;
                }
                if (missionShot && !hud.All()) {
                    WindowPicture p;
                    if (game.Grab(p))
                        hud = Hud(p);
                }
                return game.Logged("- Level won.", mark) || game.Logged("- Level lost.", mark);
            },
            seconds);
        game.KeyUp("Control_L");
        ASSERT_TRUE(ended) << "the mission did not end in " << seconds << " s";
        EXPECT_TRUE(hud.All()) << "the HUD: score " << hud.score << ", hull dial " << hud.hull
                               << ", heat dial " << hud.heat;
        ASSERT_FALSE(game.Logged("- Level lost.", mark)) << "the mission was lost";
        ASSERT_NE(game.WaitLog("- Statistics screen shown.", mark, 90), std::string::npos)
            << game.Log();
        EXPECT_TRUE(AtRest(game, kStatisticsAbovePrompt, 30))
            << "the statistics screen did not come to rest";
        keep("statistics");
        mark = game.LogMark();
        ASSERT_TRUE(game.Press("space", logged("- Statistics screen left.", mark)))
            << "the statistics screen stayed";
    };
    ASSERT_NO_FATAL_FAILURE(fly("ridge", 200));
    ASSERT_NE(game.WaitLog(Loaded("HANGAR"), mark, 120), std::string::npos) << game.Log();

    // 5. The hangar: slot 0 was written on the way; the menu opens itself.
    const std::string save = game.SavePath(0);
    const std::string before = game.Base() + "/save_0_hangar.sav";
    ASSERT_TRUE(vtxtest::FileExists(save));
    ASSERT_TRUE(vtxtest::WriteFile(before, vtxtest::ReadFile(save)));
    ASSERT_NE(game.WaitLog("- Menu open.", mark, 90), std::string::npos) << game.Log();
    EXPECT_TRUE(AtRest(game, kCargoBay, 30)) << "the hangar did not come to rest";
    game.Keep("08_hangar");

    // The shop: F2 opens its first tab, a click on the third row (the tail
    // gun) shows the item, its Buy action buys it and leads back to the list.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F2", logged("- Menu page 'shop'", mark))) << "no shop page";
    EXPECT_TRUE(AtRest(game, kCargoBay, 30)) << "the hangar did not come to rest";
    game.Keep("09_shop");
    mark = game.LogMark();
    ASSERT_TRUE(game.Click(650, 280, logged("- Menu page 'item'.", mark))) << "no item page";
    EXPECT_TRUE(AtRest(game, kItemPageFoot, 30)) << "the page did not come to rest";
    game.Keep("10_item");
    mark = game.LogMark();
    ASSERT_TRUE(game.Click(760, 572, logged("- Menu page 'shop'", mark)))
        << "the Buy action did not lead back to the shop";
    EXPECT_TRUE(AtRest(game, kCargoBay, 30)) << "the hangar did not come to rest";
    game.Keep("11_bought");
    step = 12;

    // 6. Back to the hangar's page; N takes off for the outpost, which
    //    writes slot 0 with the item. Then the outpost, the canyon, the
    //    second hangar and the fortress: the gunship destroyed ends it.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F1", logged("- Menu page 'hangar'.", mark))) << "no hangar page";
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged(Loaded("OUTPOST"), mark), 120)) << game.Log();
    const std::string bought = game.Base() + "/save_0_outpost.sav";
    ASSERT_TRUE(vtxtest::WriteFile(bought, vtxtest::ReadFile(save)));
    ASSERT_NO_FATAL_FAILURE(fly("outpost", 200));
    ASSERT_NE(game.WaitLog(Loaded("CANYON"), mark, 120), std::string::npos) << game.Log();
    ASSERT_NO_FATAL_FAILURE(fly("canyon", 200));
    ASSERT_NE(game.WaitLog(Loaded("HANGAR"), mark, 120), std::string::npos) << game.Log();
    ASSERT_NE(game.WaitLog("- Menu open.", mark, 90), std::string::npos) << game.Log();
    EXPECT_TRUE(AtRest(game, kCargoBay, 30)) << "the hangar did not come to rest";
    game.Keep(std::to_string(step++) + "_hangar");

    // The save page's slot list (S) and, from the cargo bay, the page of the
    // first bounty the missions brought; F1 leads back to the hangar's page.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("s", logged("- Menu page 'save slots'.", mark))) << "no save page";
    EXPECT_TRUE(AtRest(game, kItemPageFoot, 30)) << "the page did not come to rest";
    game.Keep(std::to_string(step++) + "_save");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F1", logged("- Menu page 'hangar'.", mark))) << "no hangar page";
    mark = game.LogMark();
    ASSERT_TRUE(game.Click(63, 561, logged("- Menu page 'item'.", mark))) << "no bounty's page";
    EXPECT_TRUE(AtRest(game, kItemPageFoot, 30)) << "the page did not come to rest";
    game.Keep(std::to_string(step++) + "_bounty");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F1", logged("- Menu page 'hangar'.", mark))) << "no hangar page";

    // The ships tab offers the Falcon in its second row; its Change action
    // trades the Hawk in and leads back to the tab, the Falcon now the ship.
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F4", logged("- Menu page 'shop'", mark))) << "no ships tab";
    EXPECT_TRUE(AtRest(game, kCargoBay, 30)) << "the hangar did not come to rest";
    game.Keep(std::to_string(step++) + "_ships");
    mark = game.LogMark();
    ASSERT_TRUE(game.Click(650, 233, logged("- Menu page 'item'.", mark))) << "no ship's page";
    EXPECT_TRUE(AtRest(game, kItemPageFoot, 30)) << "the page did not come to rest";
    game.Keep(std::to_string(step++) + "_falcon");
    mark = game.LogMark();
    ASSERT_TRUE(game.Click(760, 572, logged("- Hangar: ship Falcon.", mark)))
        << "the Change action did not change the ship";
    ASSERT_NE(game.WaitLog("- Menu page 'shop'", mark, 30), std::string::npos) << game.Log();
    WindowPicture changed;
    EXPECT_TRUE(game.WaitPicture(changed, FalconInTheHangar, 30))
        << "the hangar does not show the red Falcon";
    EXPECT_TRUE(AtRest(game, kCargoBay, 30)) << "the hangar did not come to rest";
    game.Keep(std::to_string(step++) + "_changed");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("F1", logged("- Menu page 'hangar'.", mark))) << "no hangar page";
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged(Loaded("FORTRESS"), mark), 120)) << game.Log();
    ASSERT_NO_FATAL_FAILURE(fly("fortress", 260));

    // 7. The hangar of the campaign's end, where the fortress's pay can be
    //    spent; its keeper says the campaign is complete.
    ASSERT_NE(game.WaitLog(kEndHangarLoaded, mark, 120), std::string::npos) << game.Log();
    ASSERT_NE(game.WaitLog("- Menu open.", mark, 90), std::string::npos) << game.Log();
    EXPECT_TRUE(AtRest(game, kCargoBay, 30)) << "the hangar did not come to rest";
    game.Keep(std::to_string(step++) + "_campaign_end");
    mark = game.LogMark();
    ASSERT_TRUE(game.Press("n", logged(Loaded("RIDGE"), mark), 120)) << game.Log();

    // 8. The campaign's next pass begins with the ridge; F10 quits there and
    //    the game ends well.
    ASSERT_NE(game.WaitLog(Loaded("RIDGE"), mark, 120), std::string::npos) << game.Log();
    ASSERT_NE(game.WaitLog("- Briefing shown.", mark, 120), std::string::npos) << game.Log();
    ASSERT_TRUE(game.Press(
        "F10", [&]() { return !game.Running(); }, 90))
        << game.Log();
    EXPECT_EQ(game.WaitExit(), 0) << game.Result().err;
    EXPECT_TRUE(game.SanitizerClean()) << game.Result().err;
    const std::string log = game.Log();
    EXPECT_NE(log.find("- Exit code: 0.\n"), std::string::npos) << log;
    EXPECT_NE(log.compare(0, 1, "!"), 0) << log;
    EXPECT_EQ(log.find("\n!"), std::string::npos) << log;
    // The saves through the game's reader: the item is in the one written
    // on leaving the hangar, and its price is gone from the cash of the one
    // written before the hangar.
    ASSERT_EQ(pkio_open_archive((vtxtest::SourceDir() + "/data/vtx.dat").c_str(), -1), PKIO_OK);
    ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0); // the item names
    ASSERT_EQ(LoadShopItemTypes(SHOP_ITEM_FILE), 0);
    ASSERT_EQ(LoadGameDefList(kGameDefListFile), 0);
    ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0);
    // The Falcon flew the fortress and is the ship of the last save.
    std::string model;
    for (const auto& l : vtxtest::SaveLines(save))
        if (l.first == "ship_model")
            model = l.second;
    EXPECT_EQ(model, std::to_string(FindHeroModel("Falcon")));
    SaveFileSummary atHangar, atQuit, last;
    EXPECT_EQ(CheckSaveFile(before.c_str(), "NewUserRun", &atHangar), 0);
    EXPECT_EQ(CheckSaveFile(bought.c_str(), "NewUserRun", &atQuit), 0);
    EXPECT_EQ(CheckSaveFile(save.c_str(), "NewUserRun", &last), 0);
    EXPECT_GT(atQuit.level, atHangar.level);
    std::multimap<std::string, int> added = Items(bought);
    for (const auto& had : Items(before)) {
        auto it = added.find(had.first);
        ASSERT_NE(it, added.end()) << "item " << had.first << " was lost";
        added.erase(it);
    }
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.begin()->first, "TAIL_GUN");
    const int type = FindShopItemTypeIndex(added.begin()->first.c_str());
    ASSERT_GE(type, 0);
    const int price = g_ShopItemTypes->items[type]->price[added.begin()->second];
    EXPECT_GT(price, 0);
    EXPECT_EQ(atHangar.cash - atQuit.cash, price)
        << "cash " << atHangar.cash << " before, " << atQuit.cash << " after";
    FreeHeroModels();
    FreeGameDefLists();
    FreeGameDefPaths();
    FreeShopItemTypes();
    FreeExternalStrings();
    pkio_close_all();
}

} // namespace
