// The online score pages: the login page (13) with its Save step, the saved
// page (14) with the rank reached and the error page (15) with the client's
// error text, word-wrapped.
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "frontend/menu.h"
#include "frontend/skyroost_client.h"
#include "game/actors/hero.h"
#include "game/state/game_fonts.h"

namespace {

constexpr const char* kGameId = "Vortaxe";
constexpr const char* kScoreTable = "Score";
constexpr int kHigherIsBetter = 0;
// The error page breaks a line at the first blank from this many characters on.
constexpr size_t kWrapColumn = 20;
constexpr int kLineStep = 18;
// The first text row of the login and result pages.
constexpr int kTextTop = 315;

// The first key text: the trust text for the service's certificate, read
// from the online_trust_file setting at the first Save of the run.
std::string g_KeyText;
bool g_KeyTextBuilt = false;

const uint32_t kTextColour = Rgba(255, 255, 200, 255);
const uint32_t kLabelColour = Rgba(255, 255, 20, 255);

void Print(int x, int y, const char* text, uint32_t colour) {
    if (CPZBitmapFont* font = g_Fonts[kFontShop])
        font->Print(x, y, text, colour, 0);
}

bool Blank(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

const char* GetLobbyKeyText() {
    // This transport authenticates the service by the first key text alone.
    static const char kLobbyKeyText[] = "";
    return kLobbyKeyText;
}

std::vector<std::string> CMenu::OnlineErrorLines(const char* text) {
    std::vector<std::string> lines;
    std::string rest = text ? text : "";
    while (!rest.empty()) {
        if (rest.size() <= kWrapColumn) {
            lines.push_back(rest);
            break;
        }
        size_t at = kWrapColumn;
        while (at < rest.size() && !Blank(rest[at]))
            ++at;
        if (at == rest.size()) {
            lines.push_back(rest);
            break;
        }
        lines.push_back(rest.substr(0, at));
        while (at < rest.size() && Blank(rest[at]))
            ++at;
        rest.erase(0, at);
    }
    return lines;
}

void CMenu::SubmitOnlineScore() {
    if (!onlineName[0] || !onlinePassword[0])
        return;
    skyroost_set_name(onlineName);
    if (!g_KeyTextBuilt) {
        g_KeyText = SkyroostReadTrustText();
        g_KeyTextBuilt = true;
    }
    skyroost_set_encryption(g_KeyText.c_str(), GetLobbyKeyText());
    const int score = hero ? hero->score : 0;
    onlineRank = skyroost_submit_score(kGameId, onlineName, onlinePassword, kScoreTable,
                                       static_cast<double>(score), kHigherIsBetter);
    if (onlineRank == -1) {
        snprintf(onlineError, sizeof onlineError, "%s", skyroost_error_text(skyroost_take_error()));
        Log("Online: score %i of '%s' not saved: %s", score, onlineName, onlineError);
        g_MenuServices.setMenu(this, kPageOnlineError, 0);
    } else {
        Log("Online: score %i of '%s' saved, rank %d", score, onlineName, onlineRank);
        g_MenuServices.setMenu(this, kPageOnlineSaved, 0);
    }
}

void CMenu::DrawOnlineLogin(int active) {
    const int x = static_cast<int>(panelX) + 16;
    static const char* const kIntro[] = {"If you do not have a", "Skyroost account, one",
                                         "will be created using the", "details you enter here"};
    for (int i = 0; i < 4; i++)
        Print(x, kTextTop + kLineStep * i, kIntro[i], kTextColour);

    const char* label = GetText(MENU_SCORE);
    if (!label)
        label = "";
    CPZBitmapFont* font = g_Fonts[kFontShop];
    const int w = font ? font->GetTextWidth(label) : 0;
    Print(x, 400, label, kLabelColour);
    Print(x + w + 10, 400, ":", kLabelColour);
    char score[16];
    snprintf(score, sizeof score, "%i", hero ? hero->score : 0);
    Print(x + w + 25, 400, score, kTextColour);

    DoEditField(2, active != 0, false);
    DoEditField(3, active != 0, true);
}

void CMenu::DrawOnlineSaved() {
    const int x = static_cast<int>(panelX) + 16;
    Print(x, kTextTop, "Score Saved", kTextColour);
    if (onlineRank < 1)
        return;
    Print(x, kTextTop + 35, "You are now at position", kTextColour);
    char line[48];
    snprintf(line, sizeof line, "%d on the highscore", onlineRank);
    Print(x, kTextTop + 35 + kLineStep, line, kTextColour);
    Print(x, kTextTop + 35 + 2 * kLineStep, "table", kTextColour);
}

void CMenu::DrawOnlineError() {
    const int x = static_cast<int>(panelX) + 16;
    int y = kTextTop;
    for (const std::string& line : OnlineErrorLines(onlineError)) {
        Print(x, y, line.c_str(), kTextColour);
        y += kLineStep;
    }
}
