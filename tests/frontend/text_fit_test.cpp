// Every page and screen that prints the game's texts, drawn with the game's
// own fonts, bundle and pictures, with the longest values it can show: no
// line leaves its panel and no two lines overprint; the location lines and
// the save slots' keys read against what lies behind them. The lines are seen
// through the fonts' line observer (their measured glyph advances and cell
// height); each screen's picture is kept under test-artifacts/text_fit_test/.
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/cursor.h"
#include "engine/external_text.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/pz_array.h"
#include "engine/pz_list.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/sound.h"
#include "engine/texture.h"
#include "engine/tile_map.h"
#include "frontend/atarix.h"
#include "frontend/menu.h"
#include "game/actors/hero.h"
#include "game/actors/hero_model.h"
#include "game/actors/shop_item.h"
#include "game/actors/shop_item_type.h"
#include "game/level/in_game_frame.h"
#include "game/level/level_menu_data.h"
#include "game/level/level_run.h"
#include "game/level/level_settings.h"
#include "game/level/money_format.h"
#include "game/level/statistics.h"
#include "game/level/typewriter_text.h"
#include "game/state/game_fonts.h"
#include "game/state/game_settings.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/map_layers.h"
#include "platform/tfp_gl.h"
#include "tests/support/gl_window.h"
#include "tests/support/level_setup.h"
#include "tests/support/menu_world.h"
#include "tests/support/test_env.h"

namespace {

struct Line {
    std::string text;
    int box[4]; // the ink's left, top, right, bottom
    uint32_t colour;
    int joinGap;   // the narrowest ink gap at a "|" joining two parts, or -1
    int spaceWide; // the font's blank, as drawn
};

std::vector<Line> g_Lines;

// The ink spans measured so far, by font, glyph and direction; emptied
// whenever a test's fonts are loaded, as a new font may take a freed one's
// address.
std::map<std::tuple<const CPZBitmapFont*, unsigned, bool>, std::pair<int, int>> g_InkSpans;

// The rows (or columns) of a glyph's cell that hold ink (alpha above 0):
// first and one past the last, or {0, 0} for a blank.
std::pair<int, int> InkSpan(const CPZBitmapFont& font, unsigned index, bool columns) {
    auto& cache = g_InkSpans;
    const auto key = std::make_tuple(&font, index, columns);
    const auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    std::pair<int, int> span{0, 0};
    if (index < 256 && font.texture && font.texture->EnsurePixels()) {
        const int* g = font.glyphs[index];
        int first = -1, last = -1;
        const int n = columns ? g[2] - g[0] : g[3] - g[1];
        const int m = columns ? g[3] - g[1] : g[2] - g[0];
        for (int a = 0; a < n; a++)
            for (int b = 0; b < m; b++) {
                const int x = g[0] + (columns ? a : b), y = g[1] + (columns ? b : a);
                if (font.texture->GetPixel(x, y, true) >> 24) {
                    if (first < 0)
                        first = a;
                    last = a;
                    break;
                }
            }
        if (first >= 0)
            span = {first, last + 1};
    }
    cache[key] = span;
    return span;
}

// A line's box: the columns and rows its glyphs ink, as the font places and
// scales them; and the gaps its "|" blanks leave between the parts they join.
void RecordLine(const CPZBitmapFont& font, const int box[4], const char* text, uint32_t colour) {
    int top = 1 << 20, bottom = -1;
    float left = 1e9f, right = -1e9f, pen = static_cast<float>(box[0]);
    float lastInk = -1e9f, joinGap = -1.0f;
    bool joining = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        const unsigned index = font.GlyphIndex(*p);
        const std::pair<int, int> rows = InkSpan(font, index, false);
        const std::pair<int, int> cols = InkSpan(font, index, true);
        if (rows.second > rows.first && cols.second > cols.first) {
            top = std::min(top, rows.first);
            bottom = std::max(bottom, rows.second);
            const float l = pen + cols.first * font.scaleX, r = pen + cols.second * font.scaleX;
            if (joining) {
                joinGap = joinGap < 0.0f ? l - lastInk : std::min(joinGap, l - lastInk);
                joining = false;
            }
            left = std::min(left, l);
            right = std::max(right, r);
            lastInk = r;
        } else if (*p == '|' && lastInk > -1e9f) {
            joining = true;
        }
        pen += font.GlyphWidth(index) * font.scaleX;
    }
    if (bottom < 0)
        return; // blanks only
    // The rows and columns whose pixel centres the scaled glyphs cover.
    const int y0 = box[1] + static_cast<int>(std::lround(top * font.scaleY));
    const int y1 = box[1] + static_cast<int>(std::lround(bottom * font.scaleY));
    g_Lines.push_back(
        {text,
         {static_cast<int>(std::lround(left)), y0, static_cast<int>(std::lround(right)), y1},
         colour,
         joinGap < 0.0f ? -1 : static_cast<int>(std::lround(joinGap)),
         static_cast<int>(std::lround(font.spaceWidth * font.scaleX))});
}

struct Rect {
    int left, top, right, bottom;
};

// The menu panel's plate (menubgr.jpg at the right edge) inside its rails,
// above the help bar (16 rows at the screen's bottom).
constexpr Rect kMenuPlate = {562, 10, 794, 584};
// The separator lines the item and shop pages copy from the plate over
// their shade: the cash panel's (row 500 of an 800 x 600 screen) and, on a
// weapon's page, the one under its statistics (row 318).
const std::vector<Rect> kCashSeparator = {{566, 500, 790, 502}};
const std::vector<Rect> kSeparators = {{566, 318, 790, 320}, {566, 500, 790, 502}};

std::string Describe(const Line& l) {
    std::ostringstream s;
    s << '"' << l.text << "\" at " << l.box[0] << "," << l.box[1] << "-" << l.box[2] << ","
      << l.box[3];
    return s.str();
}

// Every line lies inside the panel and off the art that covers parts of it
// (the separators of the pages that draw them); lines of the same text at
// the same place (glows drawn twice) aside, no two lines share pixels; a "|"
// that joins a label and its number leaves a blank as wide as the font's.
void ExpectFits(const std::vector<Line>& lines, const Rect& panel, const char* screen,
                std::vector<Rect> covered = {}) {
    ASSERT_FALSE(lines.empty()) << screen << " printed nothing";
    for (const Line& l : lines) {
        EXPECT_TRUE(l.box[0] >= panel.left && l.box[2] <= panel.right && l.box[1] >= panel.top &&
                    l.box[3] <= panel.bottom)
            << screen << ": " << Describe(l) << " leaves the panel " << panel.left << ","
            << panel.top << "-" << panel.right << "," << panel.bottom;
        for (const Rect& c : covered)
            EXPECT_TRUE(l.box[2] <= c.left || c.right <= l.box[0] || l.box[3] <= c.top ||
                        c.bottom <= l.box[1])
                << screen << ": " << Describe(l) << " lies under the art at " << c.left << ","
                << c.top << "-" << c.right << "," << c.bottom;
        EXPECT_TRUE(l.joinGap < 0 || l.joinGap >= l.spaceWide)
            << screen << ": " << Describe(l) << " joins its parts " << l.joinGap
            << " pixels apart, a blank is " << l.spaceWide;
    }
    for (size_t i = 0; i < lines.size(); i++)
        for (size_t j = i + 1; j < lines.size(); j++) {
            const Line &a = lines[i], &b = lines[j];
            if (a.text == b.text && memcmp(a.box, b.box, sizeof a.box) == 0)
                continue;
            const bool apart = a.box[2] <= b.box[0] || b.box[2] <= a.box[0] ||
                               a.box[3] <= b.box[1] || b.box[3] <= a.box[1];
            EXPECT_TRUE(apart) << screen << ": " << Describe(a) << " overprints " << Describe(b);
        }
}

// The lines drawn on the menu panel (the terminal slides out left of it).
std::vector<Line> OnPanel(const std::vector<Line>& lines, float panelX) {
    std::vector<Line> out;
    for (const Line& l : lines)
        if (l.box[0] >= static_cast<int>(panelX))
            out.push_back(l);
    return out;
}

const Line* Find(const std::vector<Line>& lines, const std::string& text) {
    for (const Line& l : lines)
        if (l.text == text)
            return &l;
    return nullptr;
}

// The screen pixels a line's glyphs cover with (nearly) opaque ink, as the
// font places them unscaled, with the line's text and alpha.
struct InkLine {
    std::string text;
    int y; // the row it is printed on
    int alpha;
    std::vector<std::pair<int, int>> ink;
};
std::vector<InkLine> g_InkLines;

void RecordInk(const CPZBitmapFont& font, const int box[4], const char* text, uint32_t colour) {
    InkLine line{text, box[1], static_cast<int>(colour >> 24), {}};
    int pen = box[0];
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        const unsigned index = font.GlyphIndex(*p);
        if (index < 256 && font.texture && font.texture->EnsurePixels()) {
            const int* g = font.glyphs[index];
            for (int y = g[1]; y < g[3]; y++)
                for (int x = g[0]; x < g[2]; x++)
                    if ((font.texture->GetPixel(x, y, true) >> 24) >= 200)
                        line.ink.emplace_back(pen + x - g[0], box[1] + y - g[1]);
        }
        pen += font.GlyphWidth(index);
    }
    g_InkLines.push_back(line);
}

// The screen as drawn so far, by logical pixel from the top left (RGB).
struct ScreenPixels {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    void Read() {
        w = g_Screen->viewW;
        h = g_Screen->viewH;
        rgba.assign(size_t(w) * h * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(g_Screen->viewX, g_Screen->viewY, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
    }
    // Relative luminance (0 black .. 1 white) of the pixel at (x, y).
    double Luminance(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(h - 1 - y) * w + x) * 4];
        const auto linear = [](uint8_t v) {
            const double c = v / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
    }
};

// Text reads when its ink stands out from what lies behind it at least as
// far as the usual measure for body text asks (a luminance contrast ratio of
// 4.5 : 1), over nearly all of its ink.
constexpr double kReadableContrast = 4.5;
constexpr double kReadableShare = 0.9;
// A location line may fall under kReadableShare in at most this share of its
// frames (something passing behind it), and never under kPassingShare.
constexpr double kDimFrameShare = 0.05;
constexpr double kPassingShare = 0.6;

// Both records of a line: its box and its ink.
void RecordLineAndInk(const CPZBitmapFont& font, const int box[4], const char* text,
                      uint32_t colour) {
    RecordLine(font, box, text, colour);
    RecordInk(font, box, text, colour);
}

// The luminance contrast ratio of two luminances, 1 : 1 to 21 : 1.
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

constexpr float kDt = 0.05f;

class TextFit : public vtxtest::MenuWorld {
protected:
    TextFit() : MenuWorld("text_fit_test") {}

    void SetUp() override {
        g_InkSpans.clear();
        ASSERT_NO_FATAL_FAILURE(OpenWorld());
        MakeHero({0, 19});
        hero_->cash = 2000000000;
        hero_->score = 99999999;
        // The longest name the name field takes (15 characters) of letters
        // as wide as a name's usually are.
        snprintf(hero_->name, sizeof hero_->name, "%s", "Maximilian Hawk");
        ASSERT_NO_FATAL_FAILURE(MakeMenu(true));
        for (CShopItem** item : {&g_LevelMenuData.menuItemSave, &g_LevelMenuData.menuItemLoad,
                                 &g_LevelMenuData.menuItemNewGame}) {
            const char* name = item == &g_LevelMenuData.menuItemSave   ? "MENU_SAVE"
                               : item == &g_LevelMenuData.menuItemLoad ? "MENU_LOAD"
                                                                       : "MENU_NEW_GAME";
            *item = new CShopItem();
            ASSERT_GE((*item)->SetType(Type(name)), 0) << name;
        }
        g_TextLineObserver = RecordLine;
    }

    void TearDown() override {
        g_TextLineObserver = nullptr;
        g_Menu = nullptr;
        delete menu_;
        menu_ = nullptr;
        for (CShopItem** item : {&g_LevelMenuData.menuItemSave, &g_LevelMenuData.menuItemLoad,
                                 &g_LevelMenuData.menuItemNewGame}) {
            delete *item;
            *item = nullptr;
        }
        CloseWorld();
    }

    // The picture of every screen the test checks stays for a look, whether
    // or not the test fails.
    void Keep(const std::string& name) {
        const std::string dir = std::string(VTX_BINARY_DIR) + "/test-artifacts/text_fit_pages";
        mkdir(dir.c_str(), 0755);
        char shot[64];
        snprintf(shot, sizeof shot, "/screenshots/sshot_%04d.tga", shots_ - 1);
        std::ifstream in(window_.Dir() + shot, std::ios::binary);
        std::ofstream out(dir + "/" + name + ".tga", std::ios::binary);
        out << in.rdbuf();
    }

    // Frames of draw until slides and fades have settled; the lines of the
    // last one. A named screen's picture is kept (Keep).
    std::vector<Line> Settled(const std::string& name, const std::function<void()>& draw,
                              int frames = 60) {
        for (int i = 0; i < frames; i++) {
            g_Screen->BeginFrame();
            g_Screen->frameTime = kDt;
            g_Lines.clear();
            draw();
            if (i < frames - 1)
                g_Screen->Flip();
        }
        if (!name.empty()) {
            window_.Shot(shots_++);
            Keep(name);
        }
        g_Screen->Flip();
        return g_Lines;
    }

    // The menu open on a page of a level of the type (0 mission, 1 hangar with
    // a shop, 2 title, 3 skip level), the pointer away from the panel; the
    // item pages show `item`.
    void OpenPage(int levelType, int page, int subTab = 0, CShopItem* item = nullptr) {
        g_LevelType = levelType;
        g_ShopType = levelType == 1 ? 1 : 0;
        menu_->context = levelType == 1   ? kMenuContextHangar
                         : levelType == 0 ? kMenuContextMission
                                          : kMenuContextTitle;
        menu_->Open();
        for (int i = 0; i < 100 && menu_->panelFade < 255; i++)
            Settled(
                "", [this] { menu_->Draw(); }, 1);
        if (item) {
            if (item->state != ITEM_STATE_DEVICE && item->state != ITEM_STATE_SHOP)
                hero_->items->Add(item);
            menu_->shownItem = item;
        }
        menu_->SetMenu(page, subTab);
        menu_->cursor->x = 100.0f;
        menu_->cursor->y = 100.0f;
    }
    static CShopItem* CargoItem(const char* type) {
        CShopItem* item = new CShopItem();
        item->SetType(Type(type));
        item->state = ITEM_STATE_CARGO;
        return item;
    }

    // One more frame of the page: each one-character key's ink against the
    // pixels of its box that the ink leaves (the icon under it) reads at
    // kReadableContrast, median against median.
    void ExpectKeysRead(const char* screen) {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        g_Lines.clear();
        g_InkLines.clear();
        g_TextLineObserver = RecordLineAndInk;
        menu_->Draw();
        ScreenPixels drawn;
        drawn.Read();
        g_TextLineObserver = RecordLine;
        g_Screen->Flip();
        int keys = 0;
        for (const InkLine& k : g_InkLines) {
            if (k.text.size() != 1 || k.ink.empty())
                continue;
            keys++;
            std::set<std::pair<int, int>> ink(k.ink.begin(), k.ink.end());
            int box[4] = {drawn.w, drawn.h, 0, 0}; // the ink's, one pixel wider all round
            for (const auto& [x, y] : k.ink) {
                box[0] = std::min(box[0], x - 1);
                box[1] = std::min(box[1], y - 1);
                box[2] = std::max(box[2], x + 1);
                box[3] = std::max(box[3], y + 1);
            }
            std::vector<double> on, off;
            for (int y = box[1]; y <= box[3]; y++)
                for (int x = box[0]; x <= box[2]; x++)
                    (ink.count({x, y}) ? on : off).push_back(drawn.Luminance(x, y));
            ASSERT_FALSE(on.empty());
            ASSERT_FALSE(off.empty());
            std::nth_element(on.begin(), on.begin() + on.size() / 2, on.end());
            std::nth_element(off.begin(), off.begin() + off.size() / 2, off.end());
            const double ratio = Contrast(on[on.size() / 2], off[off.size() / 2]);
            EXPECT_GE(ratio, kReadableContrast)
                << screen << ": key \"" << k.text << "\" at " << box[0] << "," << box[1]
                << " stands " << ratio << " : 1 off the icon under it";
        }
        EXPECT_GT(keys, 0) << screen;
    }

    // Rank, name and difficulty on the light plate under the face of the
    // pilot's file (the picture of the new-game page and the base device).
    void ExpectCardFits(const std::vector<Line>& lines) {
        const Line* name = Find(lines, hero_->name);
        ASSERT_NE(name, nullptr);
        const int S = static_cast<int>(menu_->panelX);
        const Rect card = {S + 14 + 8, 62 + 98, S + 14 + 108, 62 + 144};
        std::vector<Line> onCard;
        for (const Line& l : lines)
            if (l.box[1] >= name->box[1] - 16 && l.box[3] <= name->box[3] + 16 &&
                l.box[0] < S + 14 + 120)
                onCard.push_back(l);
        ASSERT_EQ(onCard.size(), 3u) << "rank, name and difficulty";
        ExpectFits(onCard, card, "pilot card");
    }

    // Each button of a button page selected in turn (drawn larger).
    void ExpectButtonPageFits(int levelType, int page, const char* screen) {
        OpenPage(levelType, page);
        const int count = menu_->buttons ? menu_->buttons->count : 0;
        ASSERT_GT(count, 0) << screen;
        for (int i = 0; i < count; i++) {
            menu_->selected = i;
            ExpectFits(
                Settled(std::string(screen) + "_" + std::to_string(i), [this] { menu_->Draw(); }),
                kMenuPlate, screen);
        }
    }

    int shots_ = 0;
};

TEST_F(TextFit, ButtonPagesKeepEveryLabelOnThePlate) {
    menu_->lastSave = 3; // Continue last game is offered
    ExpectButtonPageFits(2, kPageMain, "title_menu");
    ExpectButtonPageFits(1, kPageHangar, "hangar_menu");
    ExpectButtonPageFits(0, kPagePause, "pause_menu");
    ExpectButtonPageFits(3, kPageSkip, "skip_menu");
}

TEST_F(TextFit, OptionControlSlotDialogAndOnlinePagesStayOnThePlate) {
    const struct {
        int levelType, page;
        const char* name;
    } pages[] = {
        {2, kPageOptions, "options"},          {2, kPageControls, "controls"},
        {1, kPageSaveSlots, "save_slots"},     {1, kPageOnlineLogin, "online_login"},
        {1, kPageOnlineSaved, "online_saved"}, {1, kPageOnlineError, "online_error"},
    };
    for (const auto& p : pages) {
        OpenPage(p.levelType, p.page);
        ExpectFits(OnPanel(Settled(p.name, [this] { menu_->Draw(); }), menu_->panelX), kMenuPlate,
                   p.name);
    }
    for (int kind : {1, 2}) {
        OpenPage(1, kPageHangar);
        menu_->OpenConfirmDialog(kind);
        const std::string name = "confirm_" + std::to_string(kind);
        ExpectFits(OnPanel(Settled(name, [this] { menu_->Draw(); }), menu_->panelX), kMenuPlate,
                   name.c_str());
    }
}

TEST_F(TextFit, PilotCardHoldsRankNameAndDifficulty) {
    OpenPage(2, kPageNewGame);
    const std::vector<Line> lines = Settled("pilot_card", [this] { menu_->Draw(); });
    ExpectFits(lines, kMenuPlate, "new-game page");
    ExpectCardFits(lines);
}

TEST_F(TextFit, PilotProfileTableFitsThePanel) {
    hero_->secrets[0] = hero_->secrets[1] = 999;
    for (int& t : hero_->totals)
        t = 999999;
    OpenPage(1, kPageItem, 2, hero_->devices[DEV_BASE]);
    const std::vector<Line> lines = Settled("pilot_profile", [this] { menu_->Draw(); });
    ASSERT_NE(Find(lines, FindExternalText("MENU_MIA")->text), nullptr);
    ExpectFits(OnPanel(lines, menu_->panelX), kMenuPlate, "pilot's profile", kCashSeparator);
    ExpectCardFits(lines);
}

// The price line of the picture pages follows the rule of every item page:
// it shows a price that is not negative. The shipped pictures carry a
// negative one, so their pages show none; a picture priced 0 would read
// "Buy for 0 $" on the save page, where the line stands on every item page.
TEST_F(TextFit, PicturePagesShowThePriceLineOnlyForAPriceNotNegative) {
    const std::string buyFor = FindExternalText("MENU_BUY_FOR")->text;
    for (int page : {kPageNewGame, kPageSaveConfirm, kPageLoadConfirm}) {
        OpenPage(page == kPageNewGame ? 2 : 1, page);
        ASSERT_NE(menu_->shownItem, nullptr) << "page " << page;
        EXPECT_LT(menu_->shownItem->GetSellPrice(), 0) << "page " << page;
        const std::vector<Line> lines =
            Settled("page_" + std::to_string(page), [this] { menu_->Draw(); });
        ExpectFits(lines, kMenuPlate, "picture page");
        for (const Line& l : lines)
            EXPECT_EQ(l.text.find(buyFor), std::string::npos) << "page " << page << ": " << l.text;
    }
    CShopItemType* save = Type("MENU_SAVE");
    const int price = save->price[0];
    save->price[0] = 0;
    OpenPage(1, kPageSaveConfirm);
    const std::vector<Line> lines = Settled("page_4_priced_0", [this] { menu_->Draw(); });
    save->price[0] = price;
    char line[64];
    FormatMoney(0, line, sizeof line, buyFor.c_str());
    const Line* priced = Find(lines, line);
    ASSERT_NE(priced, nullptr) << "no \"" << line << "\" on the save page";
    EXPECT_GE(priced->box[1], 600 - 85) << "the price line's row";
    EXPECT_LT(priced->box[1], 600 - 85 + g_Fonts[kFontShop]->cellH);
    ExpectFits(lines, kMenuPlate, "save page priced 0");
}

TEST_F(TextFit, AMedalThatIsNotForSaleShowsItsSellRed) {
    OpenPage(1, kPageItem, 2, CargoItem("MEDAL_2"));
    menu_->actionFocus = 1;
    const std::vector<Line> lines = Settled("medal_item_page", [this] { menu_->Draw(); });
    ExpectFits(OnPanel(lines, menu_->panelX), kMenuPlate, "medal's item page", kCashSeparator);
    EXPECT_NE(Find(lines, FindExternalText("MENU_NOT_FOR_SALE")->text), nullptr);
    const Line* sell = Find(lines, FindExternalText("BTN_SELL")->text);
    ASSERT_NE(sell, nullptr);
    // A blocked action is red: (g, 0, 0, g) with the slot's glow g.
    const uint32_t c = sell->colour;
    EXPECT_TRUE((c & 0xff) > 0 && (c >> 8 & 0xff) == 0 && (c >> 16 & 0xff) == 0 &&
                (c >> 24) == (c & 0xff))
        << "an item that cannot be sold shows a red Sell: " << std::hex << c;
}

TEST_F(TextFit, BountyActionsStandApart) {
    CShopItem* gold = CargoItem("BOUNTY_GOLD");
    const int price = gold->GetSellPrice();
    OpenPage(1, kPageItem, 4, gold);
    const std::vector<Line> lines = Settled("bounty_page", [this] { menu_->Draw(); });
    ASSERT_NE(Find(lines, FindExternalText("BTN_BRIBE")->text), nullptr);
    ASSERT_NE(Find(lines, FindExternalText("BTN_EXTRADITE")->text), nullptr);
    // Both actions pay the player: the price line says what turning it in gets.
    char reward[64];
    FormatMoney(price, reward, sizeof reward, "Reward:|");
    EXPECT_NE(Find(lines, reward), nullptr) << reward;
    ExpectFits(OnPanel(lines, menu_->panelX), kMenuPlate, "bounty page", kCashSeparator);
}

TEST_F(TextFit, TerminalMenuStaysOnItsScreen) {
    hero_->atarix = 100; // the auto crack's chance at its most: 100 %
    OpenPage(1, kPageItem, 2, CargoItem("BOUNTY_SCRAP"));
    CAtarix* t = menu_->atarix;
    ASSERT_NE(t, nullptr);
    const std::vector<Line> lines = Settled("terminal_menu", [this] { menu_->Draw(); });
    std::vector<Line> terminal;
    for (const Line& l : lines)
        if (l.box[1] >= t->originY && l.box[0] < menu_->panelX)
            terminal.push_back(l);
    ASSERT_NE(Find(terminal, "0 - Auto crack (100 %)"), nullptr) << [&] {
        std::string all;
        for (const Line& l : lines)
            all += Describe(l) + "\n";
        return all;
    }();
    // The screen of the terminal's picture, as far as it shows left of the panel.
    const Rect screen = {t->originX + 66, t->originY + 8, static_cast<int>(menu_->panelX),
                         t->originY + 158};
    ExpectFits(terminal, screen, "terminal menu");
}

// The keeper's lines of the hangar between missions and of the hangar at
// the campaign's end.
class ShopKeeperLines : public TextFit,
                        public ::testing::WithParamInterface<std::vector<const char*>> {};

TEST_P(ShopKeeperLines, ShopKeeperTalksInsideHisTv) {
    const std::vector<const char*>& keys = GetParam();
    ASSERT_EQ(keys.size(), static_cast<size_t>(kShopTextCount));
    for (int i = 0; i < kShopTextCount; i++) {
        g_LevelMenuData.shopTexts[i] = FindExternalText(keys[i]);
        ASSERT_NE(g_LevelMenuData.shopTexts[i], nullptr) << keys[i];
    }
    OpenPage(1, kPageShop, 0);
    // Typed out a character a frame, then left standing.
    for (int i = 0; i < 400 && menu_->typingLine < kShopTextCount; i++)
        Settled(
            "", [this] { menu_->Draw(); }, 1);
    std::vector<Line> lines = Settled("shop_keeper_tv", [this] { menu_->Draw(); });
    for (const CExternalText* t : g_LevelMenuData.shopTexts)
        EXPECT_NE(Find(lines, t->text), nullptr) << t->text << " not typed out";
    std::vector<Line> tv;
    const int top = 57, x = static_cast<int>(menu_->panelX + 126.0f);
    for (const Line& l : lines)
        if (l.box[1] >= top && l.box[1] < top + 16 * kShopTextCount && l.box[0] >= x)
            tv.push_back(l);
    // The screen of tv2.bmp (128 x 100 at panel + 112, tab height + 12).
    const int tabs = 30;
    const Rect screen = {static_cast<int>(menu_->panelX) + 118, tabs + 12 + 6,
                         static_cast<int>(menu_->panelX) + 234, tabs + 12 + 94};
    ExpectFits(tv, screen, "shop keeper's TV");
    for (CExternalText*& t : g_LevelMenuData.shopTexts)
        t = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Hangars, ShopKeeperLines,
    ::testing::Values(std::vector<const char*>{"SHOP_KEEPER_HELLO", "SHOP_KEEPER_BUY",
                                               "SHOP_KEEPER_SHIPS", "SHOP_KEEPER_ATARIX",
                                               "SHOP_KEEPER_LUCK"},
                      std::vector<const char*>{"SHOP_KEEPER_PASS_DONE", "SHOP_KEEPER_PASS_COMPLETE",
                                               "SHOP_KEEPER_PASS_PAY", "SHOP_KEEPER_PASS_NEXT",
                                               "SHOP_KEEPER_LUCK"}),
    [](const ::testing::TestParamInfo<std::vector<const char*>>& info) {
        return info.index == 0 ? std::string("BetweenMissions") : std::string("CampaignEnd");
    });

TEST_F(TextFit, StatisticsLinesStayOnTheirPanel) {
    g_StatsPicture = new CPZTexture();
    ASSERT_EQ(g_StatsPicture->Load("DATA\\MENU\\stats.jpg", PZ_COLOUR_KEY), 0);
    const char* keys[kStatsLineCount] = {
        "STATS_MONEY",      "STATS_LEVEL_BEST",   "STATS_KILLS_AIR",
        "STATS_LEVEL_BEST", "STATS_KILLS_GROUND", "STATS_LEVEL_BEST",
        "STATS_BODY_COUNT", "STATS_SECRETS",      "STATS_SHOTS"};
    // The largest counts a long campaign run gives, each above its level best.
    const int values[kStatsLineCount] = {99999999, 0, 9999, 0, 9999, 0, 99999, 99, 999999};
    for (int i = 0; i < kStatsLineCount; i++) {
        g_StatsLines[i].label = FindExternalText(keys[i]);
        g_StatsLines[i].value = g_StatsLines[i].shownValue = values[i];
        g_StatsLines[i].x = 310.0f;
    }
    g_StatsPromptFade = 255.0f;
    // Three medals earned in the level, revealed by the time it settles.
    const int earned[] = {3, 14, 20};
    for (int m : earned)
        hero_->level_medals[m] = 1;
    g_MedalRevealCount = 0;
    g_MedalRevealTimer = 0.0f;
    std::vector<Line> lines = Settled("statistics", [] { UpdateStatsScreen(); });
    std::vector<Line> panel, prompt;
    for (const Line& l : lines)
        (l.box[1] < 396 ? panel : prompt).push_back(l);
    ExpectFits(panel, {100, 90, 700, 396}, "statistics panel");

    // Medal m is cell 120 + m of the medal sheet (3 cells of 24 x 8 a row),
    // drawn in the row from (120, 442) at 42 pixels a place: each inner pixel
    // of the cell (one its eight neighbours share, away from blended edges)
    // is on the screen.
    SDL_Surface* sheet = SDL_LoadBMP((vtxtest::SourceDir() + "/data/menu/medals.bmp").c_str());
    ASSERT_NE(sheet, nullptr);
    const auto cellPixel = [sheet](int cell, int x, int y) {
        const int sx = cell % 3 * 24 + x, sy = cell / 3 * 8 + y;
        const Uint8* at = static_cast<const Uint8*>(sheet->pixels) + sy * sheet->pitch +
                          sx * sheet->format->BytesPerPixel;
        Uint32 v = 0;
        memcpy(&v, at, sheet->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(v, sheet->format, &r, &g, &b);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    };
    ASSERT_EQ(sheet->w, 72);
    ASSERT_GE(sheet->h, 48 * 8);
    vtxtest::Screenshot shot;
    char name[64];
    snprintf(name, sizeof name, "/screenshots/sshot_%04d.tga", shots_ - 1);
    ASSERT_TRUE(vtxtest::ReadScreenshot(window_.Dir() + name, shot));
    for (int place = 0; place < 3; place++) {
        const int m = earned[place], cell = 120 + m;
        int inner = 0, shown = 0;
        for (int y = 1; y < 7; y++)
            for (int x = 1; x < 23; x++) {
                const uint32_t c = cellPixel(cell, x, y);
                bool flat = c != 0xff00ffu;
                for (int dy = -1; dy <= 1 && flat; dy++)
                    for (int dx = -1; dx <= 1 && flat; dx++)
                        flat = cellPixel(cell, x + dx, y + dy) == c;
                if (!flat)
                    continue;
                ++inner;
                const uint32_t on = shot.At(120 + place * 42 + x, 442 + y) & 0xffffffu;
                const auto near = [](uint32_t a, uint32_t b, int shift) {
                    return std::abs(static_cast<int>((a >> shift) & 0xff) -
                                    static_cast<int>((b >> shift) & 0xff)) <= 8;
                };
                if (near(on, c, 16) && near(on, c, 8) && near(on, c, 0))
                    ++shown;
            }
        EXPECT_GT(inner, 20) << "medal " << m;
        EXPECT_EQ(shown, inner) << "medal " << m << " is not drawn at place " << place;
    }
    SDL_FreeSurface(sheet);
    for (int m : earned)
        hero_->level_medals[m] = 0;
    delete g_StatsPicture;
    g_StatsPicture = nullptr;
    for (CStatsLine& l : g_StatsLines)
        l = CStatsLine();
}

TEST_F(TextFit, FailedScreenPromptsRestOnScreen) {
    g_FailedPicture = new CPZTexture();
    ASSERT_EQ(g_FailedPicture->Load("DATA\\MENU\\failed.jpg", PZ_COLOUR_KEY), 0);
    g_ScreenSlidePos = 0.0f;
    g_ScreenSlideSpeed = 800.0f;
    CPZInput* input = g_Input;
    g_Input = nullptr; // no key leaves the screen
    const std::vector<Line> lines = Settled("failed", [] { UpdateFailedScreen(); });
    g_Input = input;
    EXPECT_EQ(lines.size(), 2u);
    ExpectFits(lines, {0, 0, 800, 600}, "failed screen");
    delete g_FailedPicture;
    g_FailedPicture = nullptr;
}

// A shop item's page: its price joined to "Buy for", each action of the row
// as it grows under the pointer, off the art of the panel.
TEST_F(TextFit, ItemPageActionsStayAboveTheHelpBar) {
    CShopItem stock;
    stock.SetType(Type("LASER"));
    stock.state = ITEM_STATE_SHOP;
    OpenPage(1, kPageItem, 1, &stock);
    const int S = static_cast<int>(menu_->panelX);
    for (int focus = 0; focus < 3; focus++) {
        menu_->actionFocus = focus;
        menu_->cursor->x = static_cast<float>(S + 30 + 80 * focus);
        menu_->cursor->y = 572.0f;
        const std::string name = "item_page_" + std::to_string(focus);
        ExpectFits(OnPanel(Settled(name, [this] { menu_->Draw(); }), menu_->panelX), kMenuPlate,
                   name.c_str(), kSeparators);
    }
    menu_->shownItem = nullptr;
}

// A ship's page in the ships tab: its trade price joined to its wording and
// its Change action, on the plate between the rails.
// A change that costs and one that pays back (the price line's negative
// money text), each on the plate.
TEST_F(TextFit, ShipPageOffersTheChangeOnThePlate) {
    ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0) << g_LastError;
    // Ships and their models linked both ways, as the level loader links them.
    for (const char* ship : {"Hawk", "Falcon"}) {
        const int model = FindHeroModel(ship);
        CShopItemType* type = Type(("SHIP_" + std::string(ship)).c_str());
        type->modelIndex = model;
        g_HeroModels->GetAt(model)->ship_item = type;
    }
    const struct {
        const char *flown, *offered, *line;
        int sign;
    } cases[] = {
        {"Hawk", "SHIP_FALCON", "MENU_CHANGE_SHIP_AND_PAY", 1},
        {"Falcon", "SHIP_HAWK", "MENU_CHANGE_SHIP_AND_GET", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        hero_->model = g_HeroModels->GetAt(FindHeroModel(c.flown));
        CShopItem stock;
        stock.SetType(Type(c.offered));
        stock.state = ITEM_STATE_SHOP;
        OpenPage(1, kPageItem, 1, &stock);
        const std::vector<Line> lines =
            Settled(std::string("ship_page_") + c.offered, [this] { menu_->Draw(); });
        ASSERT_NE(Find(lines, FindExternalText("BTN_CHANGE")->text), nullptr);
        EXPECT_EQ(stock.GetSellPrice() > 0 ? 1 : -1, c.sign) << stock.GetSellPrice();
        char line[64];
        FormatMoney(stock.GetSellPrice(), line, sizeof line, FindExternalText(c.line)->text);
        EXPECT_NE(Find(lines, line), nullptr) << "no \"" << line << "\"";
        ExpectFits(OnPanel(lines, menu_->panelX), kMenuPlate, "ship page", kCashSeparator);
        menu_->shownItem = nullptr;
    }
    hero_->model = nullptr;
    FreeHeroModels();
}

// Every item page the shipped content shows, with the Hawk's device limits:
// each device owned and not, every weapon of the shop's stock (a bonus
// offer's too) and in the cargo bay with the missiles' gift, a medal and the
// bounties. A price line to buy stands over a Buy, one to sell over a Sell
// that sells, and "not for sale" over no Sell that does; a stock item's page
// offers its Buy.
TEST_F(TextFit, ItemPagesOfferWhatTheirPriceLinesSay) {
    ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0) << g_LastError;
    hero_->model = g_HeroModels->GetAt(FindHeroModel("Hawk"));
    ASSERT_EQ(menu_->LoadHeroShipBitmaps(), 0) << g_LastError;
    auto prefix = [](const char* id) {
        const std::string t = FindExternalText(id)->text;
        return t.substr(0, t.find('|'));
    };
    const std::string buyFor = prefix("MENU_BUY_FOR"), sellFor = prefix("MENU_SELL_FOR"),
                      notForSale = FindExternalText("MENU_NOT_FOR_SALE")->text,
                      buy = FindExternalText("BTN_BUY")->text,
                      sell = FindExternalText("BTN_SELL")->text;
    auto expectOffers = [&](const std::string& page, CShopItem* item, int subTab) {
        SCOPED_TRACE(page);
        OpenPage(1, kPageItem, subTab, item);
        menu_->actionFocus = 1;
        const std::vector<Line> lines = Settled("", [this] { menu_->Draw(); });
        const Line* buyButton = Find(lines, buy);
        const Line* sellButton = Find(lines, sell);
        EXPECT_TRUE(item->state != ITEM_STATE_SHOP || buyButton) << "stock without a " << buy;
        // A blocked action is red: no green in its colour.
        const bool sells = sellButton && (sellButton->colour >> 8 & 0xff) != 0;
        for (const Line& l : lines) {
            const bool buying = l.text.rfind(buyFor, 0) == 0;
            const bool selling = l.text.rfind(sellFor, 0) == 0;
            EXPECT_TRUE(!buying || buyButton) << "\"" << l.text << "\" and no " << buy;
            EXPECT_TRUE(!selling || sells) << "\"" << l.text << "\" and no " << sell;
            EXPECT_TRUE(l.text != notForSale || !sells) << "\"" << l.text << "\" over a " << sell;
        }
        menu_->shownItem = nullptr;
    };
    for (int d = 0; d < kHeroDevices; d++) {
        CShopItem* device = hero_->devices[d];
        if (hero_->model->DeviceLevels(d) <= 0 || !device)
            continue;
        for (int owned : {0, 1}) {
            device->count = owned;
            device->level = 0;
            // The devices panel's pick: buy one not owned, the paint's
            // level control, else back and sell.
            const int subTab = !owned ? 1 : d == 20 && device->type->essential != -1 ? 3 : 2;
            expectOffers("D" + std::to_string(d) + (owned ? " owned" : ""), device, subTab);
        }
    }
    int stock = 0;
    for (CPZArray<CShopItem>* list : {menu_->shopWeapons, menu_->shopOrdnance})
        for (int i = 0; list && i < list->count; i++, stock++)
            expectOffers(std::string(list->GetAt(i)->type->name->text) + " in stock",
                         list->GetAt(i), 1);
    EXPECT_GE(stock, 6);
    for (const char* weapon :
         {"DAISYCUTTER", "LASER", "TAIL_GUN", "BOMBS", "MISSILES", "LASER_TRIAL"})
        expectOffers(weapon, CargoItem(weapon), 2);
    expectOffers("MEDAL_0", CargoItem("MEDAL_0"), 2);
    for (const char* bounty : {"BOUNTY_GOLD", "BOUNTY_SCRAP"})
        expectOffers(bounty, CargoItem(bounty), 4);
    hero_->model = nullptr;
    FreeHeroModels();
}

// A text drawn larger samples the picture one texel beyond each glyph's
// rectangle: those texels are blank in every game font, so no glyph shows
// specks of its neighbours.
TEST_F(TextFit, GlyphsLeaveTheEdgesOfTheirCellsBlank) {
    for (int f = 0; f < kGameFontCount; f++) {
        const CPZBitmapFont* font = g_Fonts[f];
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->texture && font->texture->EnsurePixels());
        std::string specks;
        for (int c = font->firstChar; c < 256; c++) {
            const unsigned index = font->GlyphIndex(static_cast<unsigned char>(c));
            if (index > 255)
                continue;
            const int* g = font->glyphs[index];
            const auto inked = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < font->texture->imageW && y < font->texture->imageH &&
                       (font->texture->GetPixel(x, y, true) >> 24) != 0;
            };
            bool beside = false;
            for (int x = g[0] - 1; x <= g[2]; x++)
                beside = beside || inked(x, g[1] - 1) || inked(x, g[3]);
            for (int y = g[1]; y < g[3]; y++)
                beside = beside || inked(g[0] - 1, y) || inked(g[2], y);
            if (beside)
                specks += " " + std::to_string(c);
        }
        EXPECT_EQ(specks, "") << "font " << f << ": ink beside the glyphs of codes" << specks;
    }
}

// A comma's tail reaches at least two rows below a period's dot in every
// game font, so that the comma key among the controls does not read as the
// period key.
TEST_F(TextFit, ACommaReadsApartFromAPeriod) {
    char name[16] = "";
    g_Input->GetKeyName(',', name, sizeof name);
    ASSERT_STREQ(name, ",");
    for (int f = 0; f < kGameFontCount; f++) {
        const CPZBitmapFont* font = g_Fonts[f];
        ASSERT_NE(font, nullptr);
        ASSERT_TRUE(font->texture && font->texture->EnsurePixels());
        // The last row of a glyph's cell that holds ink, counted from its top.
        auto lastInkRow = [font](char c) {
            const int* g = font->glyphs[font->GlyphIndex(static_cast<unsigned char>(c))];
            int last = -1;
            for (int y = g[1]; y < g[3]; y++)
                for (int x = g[0]; x < g[2]; x++)
                    if ((font->texture->GetPixel(x, y, true) >> 24) != 0)
                        last = y - g[1];
            return last;
        };
        EXPECT_GE(lastInkRow(','), lastInkRow('.') + 2) << "font " << f;
    }
}

// Each ship's weapon slots on the hangar screen: no two frames overlap and
// no slot's label lies under another slot's frame.
TEST_F(TextFit, WeaponSlotFramesAndLabelsStandApart) {
    ASSERT_EQ(LoadHeroModels("DATA\\DEFS\\hero_model.txt"), 0) << g_LastError;
    OpenPage(1, kPageHangar);
    menu_->modelPos = 255.0f;
    for (const char* name : {"Hawk", "Falcon"}) {
        CHeroModel* model = g_HeroModels->GetAt(FindHeroModel(name));
        ASSERT_NE(model, nullptr) << name;
        hero_->model = model;
        std::vector<Rect> frames;
        for (int i = 0; i < model->slots.count; i++) {
            const CHeroModelSlot* slot = model->slots.GetAt(i);
            const int x = slot->offset_big[0] + model->big_pos[0];
            const int y = slot->offset_big[1] + model->big_pos[1];
            for (const Rect& f : frames)
                EXPECT_TRUE(x + 42 <= f.left || f.right <= x || y + 42 <= f.top || f.bottom <= y)
                    << name << ": the frame of slot " << i << " at " << x << "," << y
                    << " overlaps the one at " << f.left << "," << f.top;
            frames.push_back({x, y, x + 42, y + 42});
        }
        const std::vector<Line> labels =
            Settled(std::string("slots_") + name, [this] { menu_->DoWeaponSlots(); });
        if (std::string(name) == "Hawk") {
            EXPECT_NE(Find(labels, FindExternalText("SLOT_DESC_FRONT")->text), nullptr)
                << "the Hawk's front slot is labelled";
        }
        if (!labels.empty())
            ExpectFits(labels, {0, 0, static_cast<int>(menu_->panelX), 300}, name, frames);
    }
    hero_->model = nullptr;
    FreeHeroModels();
}

// The help line at the bottom of the screen, descenders and all, stays on
// its bar.
TEST_F(TextFit, HelpLineStaysOnItsBar) {
    OpenPage(1, kPageHangar);
    const std::string help = FindExternalText("CURSOR_REMOVE_ALL_TO_CARGO")->text;
    std::vector<Line> bar;
    for (const Line& l : Settled("help_line", [this, &help] {
             menu_->SetCursorText(help.c_str());
             menu_->helpAlpha = 255.0f; // shown, as under a pointer
             menu_->Draw();
         }))
        if (l.text == help)
            bar.push_back(l);
    ASSERT_EQ(bar.size(), 1u) << "no help line";
    ExpectFits(bar, {0, 584, 800, 600}, "help bar");
}

// The help line in the picture: the rows its ink changes on the bar are
// those of its glyphs' ink printed from 14 rows above the screen's edge,
// the descenders' last row included.
TEST_F(TextFit, HelpLineInksItsRowsFrom14AboveTheEdge) {
    OpenPage(1, kPageHangar);
    const std::string help = FindExternalText("CURSOR_REMOVE_ALL_TO_CARGO")->text;
    ASSERT_NE(help.find_first_of("gjpqy"), std::string::npos) << "a line with descenders";
    const auto frame = [this, &help](bool shown) {
        Settled("", [this, &help, shown] {
            if (shown) {
                menu_->SetCursorText(help.c_str());
                menu_->helpAlpha = 255.0f;
            } else {
                menu_->helpAlpha = 0.0f;
            }
            menu_->Draw();
        });
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        if (shown) {
            menu_->SetCursorText(help.c_str());
            menu_->helpAlpha = 255.0f;
        }
        menu_->Draw();
        ScreenPixels drawn;
        drawn.Read();
        g_Screen->Flip();
        return drawn;
    };
    const ScreenPixels without = frame(false), with = frame(true);
    ASSERT_EQ(with.w, 800);
    ASSERT_EQ(with.h, 600);
    int first = -1, last = -1;
    for (int y = 560; y < with.h; y++)
        for (int x = 0; x < with.w; x++)
            if (memcmp(&with.rgba[(size_t(with.h - 1 - y) * with.w + x) * 4],
                       &without.rgba[(size_t(with.h - 1 - y) * with.w + x) * 4], 3) != 0) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
    // The rows of the text's ink in the font's cells.
    const CPZBitmapFont& font = *g_Fonts[kFontShop];
    int top = 1 << 20, bottom = -1;
    for (unsigned char c : help) {
        const std::pair<int, int> rows = InkSpan(font, font.GlyphIndex(c), false);
        if (rows.second > rows.first) {
            top = std::min(top, rows.first);
            bottom = std::max(bottom, rows.second - 1);
        }
    }
    ASSERT_GE(bottom, 0);
    EXPECT_EQ(first, 600 - 14 + top);
    EXPECT_EQ(last, 600 - 14 + bottom);
    EXPECT_LE(600 - 14 + bottom, 599) << "the descenders leave the screen";
}

// The save and load pages' rows: each slot's key on its icon and its title
// beside it; the key reads against the icon (its ink 4.5 : 1 off the icon's
// pixels behind it, as the location lines).
TEST_F(TextFit, SaveSlotKeysReadOnTheirIcons) {
    for (const bool load : {false, true}) {
        OpenPage(1, kPageSaveSlots);
        menu_->loadMode = load ? 1 : 0;
        const int left = static_cast<int>(menu_->panelX) + 14;
        std::vector<Rect> icons;
        for (int slot = load ? 0 : 1; slot < kSaveSlotCount; slot++) {
            const int top = (load ? 86 : 65) + 45 * slot;
            icons.push_back({left + 1, top + 1, left + 41, top + 41});
        }
        const char* name = load ? "load_slots" : "save_slots_icons";
        const std::vector<Line> lines =
            OnPanel(Settled(name, [this] { menu_->Draw(); }), menu_->panelX);
        std::vector<Line> titles;
        int keys = 0;
        for (const Line& l : lines) {
            const bool key = l.text.size() <= 1;
            bool onIcon = false;
            for (const Rect& c : icons)
                onIcon = onIcon || (c.left <= l.box[0] && l.box[2] <= c.right &&
                                    c.top <= l.box[1] && l.box[3] <= c.bottom);
            if (key) {
                EXPECT_TRUE(onIcon) << name << ": key " << Describe(l) << " off its icon";
                keys++;
            } else {
                titles.push_back(l);
            }
        }
        EXPECT_EQ(keys, static_cast<int>(icons.size())) << name;
        ExpectFits(titles, kMenuPlate, name, icons);
        ASSERT_NO_FATAL_FAILURE(ExpectKeysRead(name));
    }
}

// The item whose description runs widest, on its page: every line on the
// plate, none on the rail.
TEST_F(TextFit, TheWidestItemDescriptionStaysOnThePlate) {
    const CShopItemType* widest = nullptr;
    int width = 0;
    for (int i = 0; i < g_ShopItemTypes->count; i++) {
        const CShopItemType* t = g_ShopItemTypes->items[i];
        for (int k = 0; t && t->descLines && k < t->descLines->count; k++)
            if (const CPZString* line = t->descLines->GetAt(k)) {
                const int w = g_Fonts[kFontSmall]->GetTextWidth(line->text);
                if (w > width) {
                    width = w;
                    widest = t;
                }
            }
    }
    ASSERT_NE(widest, nullptr);
    CShopItem stock;
    stock.SetType(const_cast<CShopItemType*>(widest));
    stock.state = ITEM_STATE_SHOP;
    OpenPage(1, kPageItem, 1, &stock);
    std::vector<Line> lines = Settled("widest_description", [this] { menu_->Draw(); });
    const bool weapon = widest->type >= ITEM_KIND_FRONT_REAR && widest->type <= ITEM_KIND_MISSILE;
    ExpectFits(OnPanel(lines, menu_->panelX), kMenuPlate, widest->name->text,
               weapon ? kSeparators : kCashSeparator);
    menu_->shownItem = nullptr;
}

// Each mission's location lines, as they are typed and stand over its first
// seconds while the level scrolls under them: wherever they lie, their ink
// reads against what lies behind it (the level and its actors as drawn that
// frame), and no floating text overprints them.
struct Mission {
    const char* name;
    const char* file;
};

void PrintTo(const Mission& m, std::ostream* os) {
    *os << m.name;
}

class LocationLines : public vtxtest::GlWindowTest, public testing::WithParamInterface<Mission> {
protected:
    void SetUp() override {
        g_InkSpans.clear();
        g_DebugFlags.immortal = 1;
        ASSERT_NO_FATAL_FAILURE(level_.Load(window_, {GetParam().file, 1, true}));
        ASSERT_EQ(StartLevel(), 0) << window_.Log();
    }
    void TearDown() override {
        g_TextLineObserver = nullptr;
        level_.Free(window_);
        g_DebugFlags.immortal = 0;
    }

    // The picture of the lines standing, kept for a look beside the pages'.
    void Keep(int shot) {
        window_.Shot(shot);
        const std::string dir = std::string(VTX_BINARY_DIR) + "/test-artifacts/text_fit_pages";
        mkdir(dir.c_str(), 0755);
        char name[64];
        snprintf(name, sizeof name, "/screenshots/sshot_%04d.tga", shot);
        std::ifstream in(window_.Dir() + name, std::ios::binary);
        std::ofstream out(dir + "/location_" + GetParam().name + ".tga", std::ios::binary);
        out << in.rdbuf();
    }

    vtxtest::GlWindow window_{"Vortaxe location lines"};
    vtxtest::LevelStart level_;
};

TEST_P(LocationLines, ReadAgainstWhatLiesBehindThem) {
    ASSERT_EQ(g_Screen->viewW, g_Screen->width);
    ASSERT_EQ(g_Screen->viewH, g_Screen->height);
    // Each line's first fault, by its row and kind.
    std::map<std::pair<int, int>, std::string> faults;
    std::map<std::string, int> seen, measured;
    // By row: frames a line was measured in, and dim in, with the first dim.
    std::map<int, int> frames, dim;
    std::map<int, std::string> firstDim;
    double worst = 1e9;
    int shot = 0;
    ScreenPixels behind, drawn;
    for (float t = 0.0f; t < 9.0f; t += kDt) {
        g_Screen->BeginFrame();
        g_Screen->frameTime = kDt;
        g_Lines.clear();
        g_TextLineObserver = RecordLine; // the level's floating texts
        ASSERT_EQ(UpdateGameFrame(), 0);
        const std::vector<Line> floating = g_Lines;
        behind.Read();
        g_Lines.clear();
        g_InkLines.clear();
        g_TextLineObserver = RecordLineAndInk;
        DrawTypewriterText(false);
        g_TextLineObserver = nullptr;
        drawn.Read();
        for (const Line& l : g_Lines) {
            ++seen[l.text];
            for (const Line& f : floating)
                if (!(l.box[2] <= f.box[0] || f.box[2] <= l.box[0] || l.box[3] <= f.box[1] ||
                      f.box[3] <= l.box[1]))
                    faults.emplace(std::make_pair(l.box[1], 0), Describe(l) + " after " +
                                                                    std::to_string(t) +
                                                                    " s overprints " + Describe(f));
        }
        // The lines at full strength (before their last second's fade).
        for (const InkLine& l : g_InkLines) {
            if (l.alpha < 220 || l.ink.empty())
                continue;
            int readable = 0, inside = 0;
            for (const auto& [x, y] : l.ink) {
                if (x < 0 || y < 0 || x >= drawn.w || y >= drawn.h)
                    continue;
                inside++;
                const double ratio = Contrast(drawn.Luminance(x, y), behind.Luminance(x, y));
                readable += ratio >= kReadableContrast ? 1 : 0;
            }
            ASSERT_EQ(inside, static_cast<int>(l.ink.size())) << l.text << " leaves the screen";
            ++measured[l.text];
            ++frames[l.y];
            const double share = static_cast<double>(readable) / inside;
            worst = std::min(worst, share);
            if (share < kReadableShare) {
                ++dim[l.y];
                std::ostringstream at;
                at << '"' << l.text << "\" after " << t << " s: only " << readable << " of "
                   << inside << " ink pixels stand " << kReadableContrast
                   << " : 1 off what lies behind";
                firstDim.emplace(l.y, at.str());
                if (share < kPassingShare)
                    faults.emplace(std::make_pair(l.y, 1), at.str());
            }
        }
        if (shot == 0 && t > 4.0f)
            Keep(shot++);
        g_Screen->Flip();
    }
    for (int i = 0; i < kLocationTextCount; i++) {
        if (g_LocationTexts[i]) {
            EXPECT_GT(measured[g_LocationTexts[i]->text], 0)
                << GetParam().name << ": line " << i << " never shown whole";
        }
    }
    // A spark or shot passing behind a line dims it for a frame or two; the
    // ground or a wall behind it dims it for good.
    for (const auto& [row, n] : dim)
        if (n > frames[row] * kDimFrameShare)
            ADD_FAILURE() << GetParam().name << ": dim in " << n << " of " << frames[row]
                          << " frames, first " << firstDim[row];
    for (const auto& f : faults)
        ADD_FAILURE() << GetParam().name << ": " << f.second;
    RecordProperty("worst_readable_share", std::to_string(worst));
}

const Mission kMissions[] = {
    {"Ridge", "DATA\\LEVEL\\RIDGE\\lvl.txt"},   {"Outpost", "DATA\\LEVEL\\OUTPOST\\lvl.txt"},
    {"Canyon", "DATA\\LEVEL\\CANYON\\lvl.txt"}, {"Fortress", "DATA\\LEVEL\\FORTRESS\\lvl.txt"},
    {"Vault", "DATA\\LEVEL\\VAULT\\lvl.txt"},
};

INSTANTIATE_TEST_SUITE_P(Campaign, LocationLines, testing::ValuesIn(kMissions),
                         [](const testing::TestParamInfo<Mission>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
