// The item statistics and profile panels in this process: the rank
// thresholds, the help lines of each weapon rating, the medals' help lines,
// and the career rows that only the item page shows.
#include "tests/frontend/menu_page_fixture.h"

namespace {

using menutest::MenuPage;

class Panels : public MenuPage {
protected:
    void SetUp() override {
        MenuPage::SetUp();
        menu_->page = kPageItem;
        for (int i = 0; i < kHeroMedals; i++) {
            CExternalText* t = FindExternalText(("MEDAL_DESC_SHORT_" + std::to_string(i)).c_str());
            ASSERT_NE(t, nullptr);
            menu_->medalTexts[i] = t->text;
        }
        menu_->tvZoomX = menu_->tvZoomY = 1.0f;
    }
};

TEST_F(Panels, RankThresholds) {
    const struct {
        int score, rank;
    } cases[] = {{0, 0},          {999999, 0},      {1000000, 1},  {3999999, 1},
                 {4000000, 2},    {80999999, 8},    {81000000, 9}, {99999999, 9},
                 {100000000, 10}, {2147483647, 10}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CMenu::GetHeroRank(c.score), c.rank) << c.score;
}

// Hovering each rating row names the rating: power 2..7 its own text, other
// powers (0 and 1 included) the weakest; heat and speed 0..6 their own, higher
// values the strongest.
TEST_F(Panels, RatingHelpLines) {
    CShopItem* item = Own("LASER", 0);
    menu_->shownItem = item;
    auto text = [](const char* id) { return std::string(FindExternalText(id)->text); };
    for (int v = 0; v <= 9; v++) {
        SCOPED_TRACE(v);
        item->type->params[0][0] = v;
        item->type->params[0][1] = v;
        item->type->params[0][2] = v;
        const std::string power =
            v >= 2 && v <= 7 ? "WEAPON_POWER_" + std::to_string(v) : "WEAPON_POWER_1";
        const std::string heat = v <= 6 ? "WEAPON_HEAT_" + std::to_string(v) : "WEAPON_HEAT_7";
        const std::string speed = v <= 6 ? "WEAPON_SPEED_" + std::to_string(v) : "WEAPON_SPEED_7";
        const std::string expected[3] = {"CAUSES " + text(power.c_str()),
                                         "CAUSES " + text(heat.c_str()),
                                         "FIRES " + text(speed.c_str())};
        for (int row = 0; row < 3; row++) {
            Point(S() + 110, 240 + 25 * row + 4);
            ClearHelp();
            menu_->DrawItemStats();
            EXPECT_EQ(Help(), expected[row]) << "row " << row;
        }
    }
}

TEST_F(Panels, MedalHelpLines) {
    hero_->medals[0] = 0;
    hero_->medals[4] = 3;
    // Medal 0 is the first cell of the first row, medal 4 the second of the second.
    Point(S() + 141 + 5, 85 + 3);
    ClearHelp();
    menu_->DrawProfile();
    char expected[128];
    FormatBundleText(expected, sizeof expected, menu_->medalTexts[0], {0});
    EXPECT_EQ(Help(), expected);
    EXPECT_TRUE(HelpRed());
    Point(S() + 141 + 26 + 5, 95 + 3);
    ClearHelp();
    menu_->DrawProfile();
    FormatBundleText(expected, sizeof expected, menu_->medalTexts[4], {3});
    EXPECT_EQ(Help(), expected);
    EXPECT_FALSE(HelpRed());
}

// The career rows are drawn on the item page only; their values grow with
// the running level's counters.
TEST_F(Panels, CareerRowsOnTheItemPageOnly) {
    hero_->score = 1234;
    hero_->totals[0] = 5;
    g_LevelStats[6] = 111111;
    g_LevelStats[7] = 111111;
    auto rows = [this](const vtxtest::Screenshot& s) {
        return Any(s, S() + 110, 230, S() + 240, 330,
                   [](menutest::Rgb p) { return p.r > 150 && p.g > 150; });
    };
    auto valueRight = [this](const vtxtest::Screenshot& s, int row) {
        int right = -1;
        for (int x = S() + 110; x < S() + 245; x++)
            for (int y = 230 + 17 * row; y < 230 + 17 * row + 12; y++) {
                const menutest::Rgb p = Px(s, x, y);
                if (p.r > 150 && p.g > 150)
                    right = std::max(right, x);
            }
        return right;
    };
    vtxtest::Screenshot shot = Frame(0, [this] { menu_->DrawProfile(); });
    EXPECT_TRUE(rows(shot));
    const int wide = valueRight(shot, 3); // 222227
    g_LevelStats[6] = g_LevelStats[7] = 0;
    shot = Frame(1, [this] { menu_->DrawProfile(); });
    EXPECT_LT(valueRight(shot, 3), wide); // 5
    menu_->page = kPageNewGame;
    shot = Frame(2, [this] { menu_->DrawProfile(); });
    EXPECT_FALSE(rows(shot));
}

} // namespace
