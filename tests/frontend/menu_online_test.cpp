// The online score pages on the sample menu pictures: the error page's word
// wrap, the lines of the saved and error pages, and the login page's Save
// against the score server on 127.0.0.1. The Save cases write the name file,
// so they run in a child copy of this program whose user database
// (nss_wrapper) gives a throw-away home.
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/pz_array.h"
#include "frontend/menu_button.h"
#include "frontend/skyroost_client.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "tests/frontend/menu_widgets_fixture.h"
#include "tests/support/score_server.h"
#include "tests/support/test_env.h"

namespace {

constexpr const char* kChildVar = "VTX_MENU_ONLINE_CHILD";
constexpr const char* kHomeVar = "VTX_MENU_ONLINE_HOME";

bool InChild() {
    return getenv(kChildVar) != nullptr;
}

TEST(MenuOnlineLines, ErrorTextWrap) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"Incorrect lobby version detected", {"Incorrect lobby version", "detected"}},
        {"12345678901234567890", {"12345678901234567890"}},
        {"123456789012345678901", {"123456789012345678901"}},
        // No blank from the 21st character on: one line, however long.
        {"Server unknown in database", {"Server unknown in database"}},
        {"Incorrect Password", {"Incorrect Password"}},
        // The blank at the 21st character breaks; blanks after a break are skipped.
        {"12345678901234567890 \t  next", {"12345678901234567890", "next"}},
        {"one two three four five six seven eight nine ten eleven",
         {"one two three four five", "six seven eight nine", "ten eleven"}},
        {"123456789012345678901   ", {"123456789012345678901"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMenu::OnlineErrorLines(c.text), c.lines) << c.text;
    EXPECT_TRUE(CMenu::OnlineErrorLines(nullptr).empty());
}

// The panel's pixels of one drawn frame.
class MenuOnlinePages : public menutest::MenuPageTest {
protected:
    std::vector<uint32_t> Panel(void (*draw)(CMenu&, int S)) {
        g_Screen->BeginFrame();
        SetDt();
        draw(*menu_, S());
        vtxtest::Screenshot shot = window_.Shot(shots_++);
        g_Screen->Flip();
        std::vector<uint32_t> px;
        for (int y = 300; y < 420; y++)
            for (int x = S(); x < 800; x++)
                px.push_back(shot.At(x, y));
        return px;
    }
    static void Line(int S, int y, const char* text) {
        g_Fonts[3]->Print(S + 16, y, text, 0xffc8ffffu, 0);
    }
    // The page's frame, then the frame of its expected lines.
    void ExpectSame(void (*page)(CMenu&, int S), void (*lines)(CMenu&, int S)) {
        const std::vector<uint32_t> shown = Panel(page);
        EXPECT_EQ(shown, Panel(lines));
    }
    int shots_ = 0;
};

TEST_F(MenuOnlinePages, ErrorAndSavedPagesPrintTheirLines) {
    if (InChild())
        GTEST_SKIP();
    const std::vector<uint32_t> empty = Panel([](CMenu&, int) {});

    strcpy(menu_->onlineError, "Incorrect lobby version detected");
    ExpectSame([](CMenu& m, int) { m.DrawOnlineError(); },
               [](CMenu&, int S) {
                   Line(S, 315, "Incorrect lobby version");
                   Line(S, 333, "detected");
               });
    strcpy(menu_->onlineError, "Incorrect Password");
    ExpectSame([](CMenu& m, int) { m.DrawOnlineError(); },
               [](CMenu&, int S) { Line(S, 315, "Incorrect Password"); });

    menu_->onlineRank = 3;
    ExpectSame([](CMenu& m, int) { m.DrawOnlineSaved(); },
               [](CMenu&, int S) {
                   Line(S, 315, "Score Saved");
                   Line(S, 350, "You are now at position");
                   Line(S, 368, "3 on the highscore");
                   Line(S, 386, "table");
               });
    EXPECT_NE(Panel([](CMenu& m, int) { m.DrawOnlineSaved(); }), empty);
    // The login page: its four lines, then the label, ":" and the hero's score.
    hero_->score = 73125;
    Cursor(0.0f, 0.0f);
    ExpectSame([](CMenu& m, int) { m.DrawOnlineLogin(1); },
               [](CMenu& m, int S) {
                   Line(S, 315, "If you do not have a");
                   Line(S, 333, "Skyroost account, one");
                   Line(S, 351, "will be created using the");
                   Line(S, 369, "details you enter here");
                   const char* label = GetText(MENU_SCORE);
                   const int w = g_Fonts[3]->GetTextWidth(label);
                   g_Fonts[3]->Print(S + 16, 400, label, 0xff14ffffu, 0);
                   g_Fonts[3]->Print(S + 16 + w + 10, 400, ":", 0xff14ffffu, 0);
                   g_Fonts[3]->Print(S + 16 + w + 25, 400, "73125", 0xffc8ffffu, 0);
                   m.DoEditField(2, false, false);
                   m.DoEditField(3, false, true);
               });
    // Rank 0: the rank answer did not come; no position lines.
    menu_->onlineRank = 0;
    ExpectSame([](CMenu& m, int) { m.DrawOnlineSaved(); },
               [](CMenu&, int S) { Line(S, 315, "Score Saved"); });
}

TEST_F(MenuOnlinePages, PagesAreOfferedWithTheirButtons) {
    if (InChild())
        GTEST_SKIP();
    struct Case {
        int page;
        std::vector<std::string> labels;
    } cases[] = {{kPageOnlineLogin, {"Save", "Back"}},
                 {kPageOnlineSaved, {"OK"}},
                 {kPageOnlineError, {"OK"}}};
    for (const Case& c : cases) {
        EXPECT_TRUE(CMenu::PageOffered(c.page));
        menu_->SetMenu(c.page);
        EXPECT_EQ(menu_->page, c.page);
        std::vector<std::string> labels;
        for (int i = 0; i < menu_->buttons->count; i++)
            labels.push_back(menu_->buttons->GetAt(i)->text);
        EXPECT_EQ(labels, c.labels) << c.page;
    }
    // The hangar's Skyroost Save button leads to the login page, its Back
    // button and the result pages' OK back to the hangar.
    Cursor(10.0f, 10.0f);
    menu_->SetMenu(kPageHangar);
    int skyroost = -1;
    for (int i = 0; i < menu_->buttons->count; i++)
        if (strcmp(menu_->buttons->GetAt(i)->text, "Skyroost Save") == 0)
            skyroost = i;
    ASSERT_GE(skyroost, 0);
    menu_->selected = skyroost;
    Press({13});
    Frame();
    EXPECT_EQ(menu_->page, kPageOnlineLogin);
    menu_->selected = 1;
    Press({13});
    Frame();
    EXPECT_EQ(menu_->page, kPageHangar);
}

// --- the Save step, in the child ---

constexpr const char* kServerVar = "VTX_MENU_ONLINE_SERVER"; // port, CA file, output file

// The score server that the parent started, as the child sees it.
struct ChildServer {
    int port = 0;
    std::string caPem, outPath, dir;
    std::string Output() const { return vtxtest::ReadFile(outPath); }
    bool WaitForOutput(const std::string& text, int timeoutMs) const {
        for (int waited = 0; Output().find(text) == std::string::npos; waited += 50) {
            if (waited >= timeoutMs)
                return false;
            usleep(50000);
        }
        return true;
    }
};
ChildServer* g_server = nullptr;

// The home of the user database, when it is the throw-away one.
std::string ChildHome() {
    const char* want = getenv(kHomeVar);
    struct passwd* pw = getpwuid(geteuid());
    return want && pw && std::string(pw->pw_dir) == want ? want : "";
}

class MenuOnline : public menutest::MenuPageTest {
protected:
    static void SetUpTestSuite() {
        menutest::MenuPageTest::SetUpTestSuite();
        const char* spec = getenv(kServerVar);
        if (!InChild() || !spec)
            return;
        // "port|ca|out"
        const std::string text = spec;
        const size_t a = text.find('|'), b = text.rfind('|');
        if (a == std::string::npos || a == b)
            return;
        g_server = new ChildServer();
        g_server->port = atoi(text.substr(0, a).c_str());
        g_server->caPem = text.substr(a + 1, b - a - 1);
        g_server->outPath = text.substr(b + 1);
        g_server->dir = vtxtest::MakeTempDir("menu_online_cfg");
    }
    static void TearDownTestSuite() {
        if (g_server)
            vtxtest::RemoveTree(g_server->dir);
        delete g_server;
        g_server = nullptr;
        menutest::MenuPageTest::TearDownTestSuite();
    }

    void SetUp() override {
        if (!InChild())
            GTEST_SKIP() << "runs in MenuOnlineRun's child";
        ASSERT_FALSE(ChildHome().empty()) << "not the throw-away home; not touching it";
        ASSERT_TRUE(g_server && g_server->port > 0)
            << "no score server: " << (g_server ? g_server->Output() : "");
        began_ = true;
        menutest::MenuPageTest::SetUp();
        snprintf(savedConfig_, sizeof savedConfig_, "%s", g_ConfigPath);
        Configure(g_server->caPem);
        menu_->SetMenu(kPageHangar);
        menu_->SetMenu(kPageOnlineLogin);
        menu_->onlineRank = 77;
        menu_->onlineError[0] = '\0';
    }
    void TearDown() override {
        if (!began_)
            return;
        snprintf(g_ConfigPath, sizeof g_ConfigPath, "%s", savedConfig_);
        ProfileCacheFree();
        menutest::MenuPageTest::TearDown();
    }

    // The online settings point at the server, with this trust file.
    void Configure(const std::string& trustFile) {
        const std::string cfg = g_server->dir + "/online" + std::to_string(++configs_) + ".cfg";
        ASSERT_TRUE(vtxtest::WriteFile(cfg, vtxtest::OnlineConfig("127.0.0.1", g_server->port, 10) +
                                                "online_trust_file " + trustFile + "\n"));
        snprintf(g_ConfigPath, sizeof g_ConfigPath, "%s", cfg.c_str());
        ProfileCacheFree();
    }
    // Types nothing: the fields are filled directly, then Save is clicked.
    void Save(const char* name, const char* password, int score) {
        snprintf(menu_->onlineName, sizeof menu_->onlineName, "%s", name);
        snprintf(menu_->onlinePassword, sizeof menu_->onlinePassword, "%s", password);
        hero_->score = score;
        const int P = menu_->textures[kMenuTexturePanel]->imageW;
        Cursor(static_cast<float>(S() + P / 2), 445.0f);
        Page();
        Press({kInputMouseLeft});
        Page();
        Keys({});
        Page();
    }
    void ClickOk() {
        const int P = menu_->textures[kMenuTexturePanel]->imageW;
        Cursor(static_cast<float>(S() + P - 20), 570.0f);
        Page();
        Press({kInputMouseLeft});
        Page();
        Keys({});
        Page();
    }
    // One pass of the page with the cursor where the test put it.
    void Page() {
        SetDt();
        menu_->ProcessPage();
    }
    std::string NameFile() const { return vtxtest::ReadFile(ChildHome() + "/.skyroost/name.conf"); }

    char savedConfig_[sizeof g_ConfigPath] = {};
    int configs_ = 0;
    bool began_ = false;
};

TEST_F(MenuOnline, SaveWithAFieldEmptyContactsNobody) {
    const size_t before = g_server->Output().size();
    const std::string path = ChildHome() + "/.skyroost/name.conf";
    const bool existed = vtxtest::FileExists(path);
    const std::string name = NameFile();
    struct Case {
        const char* name;
        const char* password;
    } cases[] = {{"nameonly", ""}, {"", "passwordonly"}, {"", ""}};
    for (const Case& c : cases) {
        Save(c.name, c.password, 500);
        EXPECT_EQ(menu_->page, kPageOnlineLogin) << c.name << "/" << c.password;
        EXPECT_EQ(menu_->onlineRank, 77);
    }
    EXPECT_EQ(g_server->Output().substr(before), "");
    EXPECT_EQ(vtxtest::FileExists(path), existed);
    EXPECT_EQ(NameFile(), name);
}

TEST_F(MenuOnline, SpaceTypesABlankAndReturnSaves) {
    // With Save selected, a blank typed into the password field sends nothing.
    snprintf(menu_->onlineName, sizeof menu_->onlineName, "%s", "fox");
    snprintf(menu_->onlinePassword, sizeof menu_->onlinePassword, "%s", "half");
    hero_->score = 10;
    Cursor(static_cast<float>(S() + 100), 295.0f); // the password's box
    Page();
    menu_->selected = 0;
    Press({' '});
    Page();
    Keys({});
    Page();
    EXPECT_EQ(menu_->page, kPageOnlineLogin);
    EXPECT_STREQ(menu_->onlinePassword, "half ");
    EXPECT_EQ(menu_->onlineRank, 77);
    Press({13});
    Page();
    Keys({});
    Page();
    EXPECT_EQ(menu_->page, kPageOnlineSaved) << menu_->onlineError;
    EXPECT_TRUE(g_server->WaitForOutput("score fox Score 10.000", 5000)) << g_server->Output();
}

TEST_F(MenuOnline, SaveShowsTheRankOrTheError) {
    Save("bee", "bee-secret", 5000);
    ASSERT_EQ(menu_->page, kPageOnlineSaved) << menu_->onlineError;
    EXPECT_EQ(menu_->onlineRank, 1);
    EXPECT_EQ(NameFile(), "bee");
    EXPECT_TRUE(g_server->WaitForOutput("score bee Score 5000.000", 5000)) << g_server->Output();
    ClickOk();
    EXPECT_EQ(menu_->page, kPageHangar);

    menu_->SetMenu(kPageOnlineLogin);
    Save("cat", "cat-secret", 3000);
    ASSERT_EQ(menu_->page, kPageOnlineSaved) << menu_->onlineError;
    EXPECT_EQ(menu_->onlineRank, 2);

    // A wrong password: the error page with the client's text; the name
    // typed is kept all the same.
    menu_->SetMenu(kPageOnlineLogin);
    Save("bee", "wrong-secret", 6000);
    ASSERT_EQ(menu_->page, kPageOnlineError);
    EXPECT_EQ(menu_->onlineRank, -1);
    EXPECT_STREQ(menu_->onlineError, "Incorrect Password");
    EXPECT_EQ(NameFile(), "bee");
    menu_->SetMenu(kPageOnlineLogin);
    Save("dog", "wrong-secret", 6000);
    EXPECT_EQ(menu_->page, kPageOnlineSaved) << "a new name makes an account";
    menu_->SetMenu(kPageOnlineLogin);
    Save("cat", "bee-secret", 6000);
    EXPECT_STREQ(menu_->onlineError, "Incorrect Password");
    EXPECT_EQ(NameFile(), "cat");
    ClickOk();
    EXPECT_EQ(menu_->page, kPageHangar);

    // The passwords are neither logged nor written.
    const std::string log = window_.Log();
    EXPECT_NE(log.find("Online: score 5000 of 'bee' saved, rank 1"), std::string::npos) << log;
    for (const char* secret : {"bee-secret", "cat-secret", "wrong-secret"}) {
        EXPECT_EQ(log.find(secret), std::string::npos);
        EXPECT_EQ(NameFile().find(secret), std::string::npos);
    }
}

TEST_F(MenuOnline, FirstKeyTextIsReadOncePerRun) {
    Save("eel", "eel-secret", 100);
    ASSERT_EQ(menu_->page, kPageOnlineSaved) << menu_->onlineError;
    // Later Saves keep the trust text of the first one: the setting now
    // names no file, and the service is still trusted.
    Configure(g_server->dir + "/missing.pem");
    ASSERT_EQ(SkyroostReadTrustText(), "");
    menu_->SetMenu(kPageOnlineLogin);
    Save("eel", "eel-secret", 200);
    EXPECT_EQ(menu_->page, kPageOnlineSaved) << menu_->onlineError;
    EXPECT_GE(menu_->onlineRank, 1);
    // A trust text read anew would not have been enough.
    skyroost_set_encryption("", GetLobbyKeyText());
    EXPECT_EQ(skyroost_submit_score("Vortaxe", "eel", "eel-secret", "Score", 300.0, 0), -1);
    EXPECT_EQ(skyroost_take_error(), kSkyroostConnectionFailed);
}

// The parent starts the score server (without the child's nss_wrapper) and
// runs the Save cases in a child whose home is a throw-away one.
TEST(MenuOnlineRun, SaveStepInAThrowAwayHome) {
    if (InChild())
        GTEST_SKIP();
    const std::string dir = vtxtest::MakeTempDir("menu_online_server");
    vtxtest::TestCertificates certs;
    ASSERT_TRUE(certs.Make(dir) && certs.MakeServer("loopback", {"localhost"}, {"127.0.0.1"}))
        << "certtool failed";
    vtxtest::ScoreServer server;
    ASSERT_TRUE(server.Start(certs.Cert("loopback"), certs.Key("loopback"), dir + "/data"))
        << server.Output();

    const std::string home = vtxtest::MakeFakeHome("menu_online_home");
    std::vector<std::string> env = vtxtest::FakeUserEnv(home);
    env.push_back(std::string(kChildVar) + "=1");
    env.push_back(std::string(kHomeVar) + "=" + home);
    env.push_back(std::string(kServerVar) + "=" + std::to_string(server.DirectoryPort()) + "|" +
                  certs.caPem + "|" + dir + "/data.out");
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    vtxtest::ProcessResult r = vtxtest::RunProcess(
        {std::string(self, static_cast<size_t>(n)), "--gtest_filter=MenuOnline.*"}, env, home, 280);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 4 tests"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("SKIPPED"), std::string::npos) << r.out;
    server.Stop();
    vtxtest::RemoveTree(home.substr(0, home.rfind('/')));
    vtxtest::RemoveTree(dir);
}

} // namespace
