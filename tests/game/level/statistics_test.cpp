// The tally of a won level, the statistics screen's keys, records and medals,
// and the failed screen's abort and restart, with a fixed frame time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/input.h"
#include "engine/pz_array.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "game/level/level_records.h"
#include "game/level/level_settings.h"
#include "game/level/statistics.h"
#include "game/state/frontend_state.h"
#include "platform/tfp_gl.h"
#include "tests/game/level/save_fixture.h"

namespace {

// Checks the tally, the statistics screen and the failed screen by reading the globals they
// change. The fixture builds a small world: a three-level game definition, one hero, a fake
// texture call and a hero loader that logs its calls. A test fills the level counters, tallies
// them, then alternates Frame, which sets the input, with calls of the screen's update.
// g_TransitionState ties the steps together: it must be 0 before a tally or a screen can act, so
// the tests put it back to 0 between steps. Time moves by the fixed frame time, which lets a test
// count the updates a slide needs.
void FakeGenTextures(GLsizei n, GLuint* names) {
    // The counter is static so that names go on rising over calls, and it starts at 1 because
    // OpenGL keeps 0 for no texture.
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// Log of hero reads, one entry a call: "0" is slot 0 without the checkpoint, "0 cp" the same slot
// with it. SetUp empties it, as it outlives a test.
std::vector<std::string> g_HeroLoads;

int RecordLoadHero(CHero*, int slot, bool checkpoint) {
    g_HeroLoads.push_back(std::to_string(slot) + (checkpoint ? " cp" : ""));
    return 0;
}

int NoLoad(const char*) {
    return 0;
}

int NoStart() {
    return 0;
}

// Counters in g_LevelStats order.
struct Counters {
    // The tests fill this by position, so the field order is part of their data: {0, 0, 0, 10, 0,
    // 0, 0, 9, 0} means 10 air enemies and 9 air kills. A field moved here would silently change
    // the meaning of the cases.
    int money, bodies, ground, air, secrets, shots, groundKills, airKills, bodyCount;
    void Set() const {
        // The array has to follow the index order of g_LevelStats, because it is copied over as
        // one block. For example secrets must land at index 4.
        const int v[kLevelStatCount] = {money, bodies,      ground,   air,      secrets,
                                        shots, groundKills, airKills, bodyCount};
        memcpy(g_LevelStats, v, sizeof v);
    }
};

class Statistics : public savetest::SaveWorld {
protected:
    void SetUp() override {
        SaveWorld::SetUp();
        // The working directory belongs to the whole process, so it is kept here and put back in
        // TearDown; otherwise later tests would run from the source directory.
        ASSERT_EQ(getcwd(cwd_, sizeof cwd_), cwd_);
        ASSERT_EQ(chdir(VTX_SOURCE_DIR), 0); // the sample loading pictures
        glGenTextures = FakeGenTextures;
        // Gives level indices 0 to 2. The tests start at 1 or 2, so there is a next level to go on
        // to or a previous one to abort to, each with a picture that can be loaded.
        vtxtest::WriteFile(dir_ + "/g0.txt",
                           "level = title\nscreen = DATA\\MENU\\SCREEN\\loading1.jpg\n"
                           "level = m1\nscreen = DATA\\MENU\\SCREEN\\loading2.jpg\n"
                           "level = m2\nscreen = DATA\\MENU\\SCREEN\\loading3.jpg\n");
        // The list is emptied first so that index 0 is surely the file just written.
        g_GameDefPaths->DeleteAll();
        g_GameDefPaths->Add(new CPZString((dir_ + "/g0.txt").c_str()));
        ASSERT_EQ(SelectGameDef(0), 0);
        savedServices_ = g_LevelFlowServices;
        g_LevelFlowServices = {NoLoad, NoStart, nullptr, RecordLoadHero, nullptr};
        g_HeroLoads.clear();
        // A sixteenth of a second is exact in binary floating point, so adding up frames brings no
        // rounding drift into the frame counts below.
        screen_.frameTime = 0.0625f;
        screen_.width = 800;
        screen_.height = 600;
        g_Screen = &screen_;
        g_Input = &input_;
        input_.SetLatches(1);
        input_.Enable(true, true, true);
        g_Heroes[0] = hero_ = Fresh();
        g_MedalTypeIndex = 0; // medal m is item type m
        g_LevelIndex = 1;
        g_SecretCount = 0;
        g_TransitionState = 0;
        g_LevelName = new CPZString("canyon");
        ASSERT_EQ(LoadLevelRecords((saves_ + "/best.txt").c_str()), 0);
    }
    // Undoes the globals set by SetUp and by the tests, since they outlive the fixture. The
    // console bit matters too: left set, it would make the screens of later tests ignore typed
    // keys.
    void TearDown() override {
        FreeLevelRecords();
        delete g_LevelName;
        g_LevelName = nullptr;
        delete g_LoadingPicture;
        g_LoadingPicture = nullptr;
        FreeGameDefLists();
        g_Heroes[0] = nullptr;
        g_Screen = nullptr;
        g_Input = nullptr;
        g_MedalTypeIndex = -1;
        g_TransitionState = 0;
        g_GamePhase = 0;
        g_SecretCount = 0;
        g_MedalRevealCount = 0;
        g_MedalRevealTimer = 0.0f;
        g_FrontEnd.keyCatchers &= ~kCatchConsole;
        g_LevelFlowServices = savedServices_;
        glGenTextures = nullptr;
        ASSERT_EQ(chdir(cwd_), 0);
        SaveWorld::TearDown();
    }

    // One frame of input: the keys given are down, the rest up.
    void Frame(std::initializer_list<int> down, uint32_t mouse = 0, bool joystick = false) {
        uint8_t keys[kInputCodeCount] = {};
        for (int k : down)
            keys[k] = 1;
        CPZInputFrame f;
        f.keys = keys;
        f.keyCount = 323;
        f.mouseButtons = mouse;
        f.joystickPresent = joystick;
        f.joyButtonCount = joystick ? 1 : 0;
        f.joyButtons[0] = joystick ? 1 : 0;
        input_.Apply(f);
    }
    // Writes the counts out as a sorted list with repeats: a count of 2 for medal 3 gives 3, 3.
    // Expected lists must be in ascending order.
    std::vector<int> Medals() const {
        std::vector<int> out;
        for (int m = 0; m < kHeroMedals; ++m)
            for (int k = 0; k < hero_->level_medals[m]; ++k)
                out.push_back(m);
        return out;
    }
    // Tallies and shows the statistics screen as the transition does.
    void Tally(const Counters& c) {
        c.Set();
        memset(hero_->level_medals, 0, sizeof hero_->level_medals);
        g_TransitionState = 0;
        TallyLevelStatistics(1.0f);
        g_TransitionState = 0;
        g_GamePhase = 1;
    }

    char cwd_[1024] = {};
    LevelFlowServices savedServices_{};
    CPZScreen screen_;
    CPZInput input_;
    CHero* hero_ = nullptr;
};

TEST_F(Statistics, TheTallyAwardsTheLevelsMedals) {
    struct Case {
        const char* what;
        Counters counters;
        int secretCount;
        std::vector<int> owned;
        // Totals from before the level; the tally adds the level's own counts. With 9998 kills,
        // one ground and one air kill make 10000 and earn medal 12.
        int totalKills, totalBodies, score;
        int recordMoney; // -1 no record
        std::vector<int> medals;
    };
    // Kill medals go by share: 9 of 10 gives 20, 7 of 10 gives 19, 5 of 10 gives 18 and 4 of 10
    // none. An enemy or secret count of 0 gives no medal even with kills or finds. Of the
    // total-kill medals one is awarded at a time, the highest not yet owned, while the score
    // medals are awarded independently.
    const std::vector<Case> cases = {
        {"9 of 10 air kills", {0, 0, 0, 10, 0, 0, 0, 9, 0}, 0, {}, 0, 0, 0, -1, {20}},
        {"7 of 10 air kills", {0, 0, 0, 10, 0, 0, 0, 7, 0}, 0, {}, 0, 0, 0, -1, {19}},
        {"5 of 10 air kills", {0, 0, 0, 10, 0, 0, 0, 5, 0}, 0, {}, 0, 0, 0, -1, {18}},
        {"4 of 10 air kills", {0, 0, 0, 10, 0, 0, 0, 4, 0}, 0, {}, 0, 0, 0, -1, {}},
        {"ground kills", {0, 0, 20, 0, 0, 0, 14, 0, 0}, 0, {}, 0, 0, 0, -1, {22}},
        {"all secrets", {0, 0, 0, 0, 3, 0, 0, 0, 0}, 3, {}, 0, 0, 0, -1, {9}},
        {"3 of 5 secrets", {0, 0, 0, 0, 3, 0, 0, 0, 0}, 5, {}, 0, 0, 0, -1, {8}},
        {"3 of 10 secrets", {0, 0, 0, 0, 3, 0, 0, 0, 0}, 10, {}, 0, 0, 0, -1, {7}},
        {"no enemies and no secrets: no medal",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         {},
         0,
         0,
         0,
         -1,
         {}},
        {"kills of nothing: no medal", {0, 0, 0, 0, 2, 0, 3, 4, 0}, 0, {}, 0, 0, 0, -1, {}},
        {"the first run's money", {500, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}, 0, 0, 0, -1, {3}},
        {"money below the record", {500, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}, 0, 0, 0, 900, {}},
        {"money above the record", {901, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {}, 0, 0, 0, 900, {3}},
        {"kills: 14 when 13 is owned",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         {13},
         120000,
         0,
         0,
         -1,
         {14}},
        {"kills: 12 when 14 and 13 are owned",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         {13, 14},
         120000,
         0,
         0,
         -1,
         {12}},
        {"kills counted in this level",
         {0, 0, 1, 1, 0, 0, 1, 1, 0},
         0,
         {},
         9998,
         0,
         0,
         -1,
         {12, 20, 23}},
        {"bodies", {0, 0, 0, 0, 0, 0, 0, 0, 2}, 0, {}, 0, 24998, 0, -1, {5}},
        {"score rungs each by itself",
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         {16},
         0,
         0,
         10000000,
         -1,
         {15, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the case with no records, so that a record money set for one case cannot decide
        // the money medal of the next.
        FreeLevelRecords();
        ASSERT_EQ(LoadLevelRecords((dir_ + "/none.txt").c_str()), 0);
        if (c.recordMoney >= 0)
            FindOrAddLevelRecord("canyon")->money = c.recordMoney;
        // Owned medals change what is awarded, and the tally raises the totals, so both are set
        // anew for each case.
        memset(hero_->medals, 0, sizeof hero_->medals);
        for (int m : c.owned)
            hero_->medals[m] = 1;
        hero_->totals[0] = c.totalKills;
        hero_->totals[1] = c.totalBodies;
        hero_->score = c.score;
        g_SecretCount = c.secretCount;
        Tally(c.counters);
        EXPECT_EQ(Medals(), c.medals);
    }
}

TEST_F(Statistics, TheTallyFillsTheLinesAndPaysTheHero) {
    // Added in capitals and found in small letters: record names are matched without regard to
    // case.
    FindOrAddLevelRecord("CANYON")->money = 800;
    FindLevelRecord("canyon")->airKills = 6;
    FindLevelRecord("canyon")->groundKills = 2;
    hero_->cash = 100;
    hero_->totals[0] = 5;
    hero_->totals[1] = 1;
    hero_->secrets[0] = hero_->secrets[1] = 1;
    g_SecretCount = 4;
    Counters{1000, 3, 7, 8, 2, 55, 4, 6, 9}.Set();
    TallyLevelStatistics(6.2f);
    EXPECT_EQ(g_TransitionState, 11);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 6.2f);
    EXPECT_EQ(g_HeroLoadSlot, 0);
    // Money, air kills and ground kills are each followed by the record's value; then come body
    // count, secrets and shots. The bodies, ground and air counters (3, 7, 8) have no line.
    const int values[kStatsLineCount] = {1000, 800, 6, 6, 4, 2, 9, 2, 55};
    // The record lines, 1, 3 and 5, show their final value at once; the others start at 0 and
    // count up.
    const int shown[kStatsLineCount] = {0, 800, 0, 6, 0, 2, 0, 0, 0};
    for (int i = 0; i < kStatsLineCount; ++i) {
        EXPECT_EQ(g_StatsLines[i].value, values[i]) << i;
        EXPECT_EQ(g_StatsLines[i].shownValue, shown[i]) << i;
        EXPECT_FLOAT_EQ(g_StatsLines[i].x, -50.0f - 50.0f * i) << i;
    }
    EXPECT_EQ(hero_->cash, 1100);
    // 5 kills before plus 4 ground and 6 air kills. The body total is 1 + 9, and the secrets grow
    // by the 4 the level has and the 2 found.
    EXPECT_EQ(hero_->totals[0], 15);
    EXPECT_EQ(hero_->totals[1], 10);
    EXPECT_EQ(hero_->secrets[0], 5);
    EXPECT_EQ(hero_->secrets[1], 3);
    // A second tally while the transition runs does nothing.
    TallyLevelStatistics(1.0f);
    EXPECT_EQ(hero_->cash, 1100);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 6.2f);
}

TEST_F(Statistics, AKeyLeavesOnlyOnceTheLevelBestsAreInPlace) {
    Tally(Counters{2000, 0, 0, 10, 0, 0, 0, 9, 0});
    ASSERT_EQ(Medals(), (std::vector<int>{3, 20}));
    // Taken after the tally, so the later difference of 2 shows that the medals become items on
    // leaving the screen, not when awarded.
    const int items = hero_->items->count;
    // Line 5 starts at x = -300 and stops at 310 after 0.82 s: 14 frames.
    Frame({});
    UpdateStatsScreen();
    Frame({'a'}); // pressed while the lines slide in: nothing
    UpdateStatsScreen();
    Frame({});
    for (int f = 0; f < 11; ++f)
        UpdateStatsScreen();
    EXPECT_LT(g_StatsLines[5].x, 310.0f);
    EXPECT_EQ(g_TransitionState, 0);
    UpdateStatsScreen();
    EXPECT_FLOAT_EQ(g_StatsLines[5].x, 310.0f);
    EXPECT_LT(g_StatsLines[0].shownValue, 2000); // still counting up
    EXPECT_EQ(g_TransitionState, 0);
    Frame({' '});
    UpdateStatsScreen();
    EXPECT_EQ(g_TransitionState, 1);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
    EXPECT_EQ(g_LevelIndex, 2);
    EXPECT_FLOAT_EQ(g_ScreenSlideSpeed, -1.0f);
    // The medals became items and counts; the record was made and written.
    EXPECT_EQ(hero_->items->count, items + 2);
    EXPECT_EQ(hero_->medals[3], 1);
    EXPECT_EQ(hero_->medals[20], 1);
    ASSERT_NE(FindLevelRecord("canyon"), nullptr);
    EXPECT_EQ(FindLevelRecord("canyon")->money, 2000);
    EXPECT_EQ(FindLevelRecord("canyon")->airKills, 9);
    // The line holds the level's name, money, air kills, ground kills and a check value computed
    // from the money.
    EXPECT_EQ(vtxtest::ReadFile(saves_ + "/best.txt"),
              "lvl.canyon=2000, 9, 0, " + std::to_string(LevelRecordCheckValue(2000)) + "\n");
    // Left: further keys do nothing.
    Frame({});
    Frame({'b'});
    UpdateStatsScreen();
    EXPECT_EQ(hero_->items->count, items + 2);
    EXPECT_EQ(g_LevelIndex, 2);
}

// Under the shown console the keys typed are the console's: they leave the
// screen in place and stay queued for the console's line. A click is no
// typed key and leaves it.
TEST_F(Statistics, UnderTheShownConsoleTheTypedKeysLeaveNothing) {
    Tally(Counters{2000, 0, 0, 10, 0, 0, 0, 9, 0});
    Frame({});
    for (int f = 0; f < 14; ++f)
        UpdateStatsScreen();
    ASSERT_FLOAT_EQ(g_StatsLines[5].x, 310.0f);
    g_FrontEnd.keyCatchers |= kCatchConsole;
    Frame({'s'});
    UpdateStatsScreen();
    Frame({});
    Frame({' '});
    UpdateStatsScreen();
    EXPECT_EQ(g_TransitionState, 0) << "a typed key left the screen";
    // Fetches the pending typed key. Getting the space back shows that the screen's updates did
    // not use it up.
    input_.UpdateLastKey(true);
    EXPECT_EQ(input_.GetLastKey(), ' ') << "the console's typed key was taken";
    Frame({}, 1);
    UpdateStatsScreen();
    EXPECT_EQ(g_TransitionState, 1) << "the click";
}

TEST_F(Statistics, TheRecordChangesOnlyOnGreaterMoney) {
    int run = 0;
    for (int money : {2000, 1500, 2000}) {
        SCOPED_TRACE(money);
        g_LevelIndex = 0;
        g_TransitionState = 0;
        // Air kills differ in each run: 20, then 15 + 1 = 16, then 20 + 2 = 22. The third run
        // equals the record's money with more kills, so a record that still says 20 proves that
        // equal money replaces nothing.
        Tally(Counters{money, 0, 0, 0, 0, 0, 0, money / 100 + run++, 0});
        Frame({}); // the last click released
        Frame({}); // and up
        for (int f = 0; f < 14; ++f)
            UpdateStatsScreen();
        Frame({}, 1); // a click
        UpdateStatsScreen();
        ASSERT_EQ(g_TransitionState, 1);
        EXPECT_EQ(FindLevelRecord("canyon")->money, 2000);
        EXPECT_EQ(FindLevelRecord("canyon")->airKills, 20); // from the first run
    }
    EXPECT_TRUE(vtxtest::FileExists(saves_ + "/best.txt"));
}

TEST_F(Statistics, MedalsAreRevealedOneEveryTenthOfASecond) {
    screen_.frameTime = 0.05f;
    for (int m : {1, 4, 7, 9, 12, 20})
        hero_->level_medals[m] = 1;
    g_MedalRevealCount = 0;
    g_MedalRevealTimer = 0.0f;
    std::vector<int> counts;
    // The timer starts at 0, so the first call reveals a medal at once. After that two frames of
    // 0.05 s pass for each further one, and the count rises on calls 1, 3, 5 and so on.
    for (int f = 0; f < 12; ++f) {
        DrawMedalRow();
        counts.push_back(g_MedalRevealCount);
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
    // Past medal 23 the counter rests.
    g_MedalRevealCount = 24;
    g_MedalRevealTimer = 0.0f;
    DrawMedalRow();
    EXPECT_EQ(g_MedalRevealCount, 24);
    EXPECT_FLOAT_EQ(g_MedalRevealTimer, 0.0f);
}

class FailedScreen : public Statistics {
protected:
    // Starts from a lost level 2 with the slide under way. The state goes back to 0 after
    // BeginLevelEnd so that Space and Esc are accepted, and the idle update gives the first key a
    // frame of released keys before it.
    void SetUp() override {
        Statistics::SetUp();
        g_LevelIndex = 2;
        BeginLevelEnd(1.0f);
        g_TransitionState = 0;
        g_GamePhase = -1;
        Frame({});
        UpdateFailedScreen();
    }
};

TEST_F(FailedScreen, TheTextsSlideInAndStopInTheMiddle) {
    for (int f = 0; f < 20; ++f)
        UpdateFailedScreen();
    EXPECT_FLOAT_EQ(g_ScreenSlidePos, 600.0f);
    // A speed of 0 shows that the texts rest at this position and are not just passing it.
    EXPECT_FLOAT_EQ(g_ScreenSlideSpeed, 0.0f);
}

TEST_F(FailedScreen, EscAbortsToThePreviousLevelAndSpaceThenDoesNothing) {
    Frame({27});
    UpdateFailedScreen();
    EXPECT_EQ(g_TransitionState, 3);
    EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
    EXPECT_FLOAT_EQ(g_ScreenSlideSpeed, -1500.0f);
    // A single read of slot 0 without the checkpoint, which would be logged as "0 cp".
    EXPECT_EQ(g_HeroLoads, std::vector<std::string>{"0"});
    EXPECT_EQ(g_LevelIndex, 2); // kept over the re-read
    ASSERT_NE(g_LoadingPicture, nullptr);
    Frame({});
    UpdateFailedScreen();
    Frame({' '});
    UpdateFailedScreen();
    EXPECT_EQ(g_TransitionState, 3);
}

// Space restarts, and Esc (or F1) after it still aborts: only a running
// abort refuses one. Space again does nothing once the screen is left.
TEST_F(FailedScreen, SpaceRestartsAndEscThenAborts) {
    for (int abortKey : {27, 282}) {
        SCOPED_TRACE(abortKey);
        delete g_LoadingPicture;
        g_LoadingPicture = nullptr;
        // The round before ended in a running abort, which would refuse both keys, so the screen
        // is put back to its unleft state.
        g_TransitionState = 0;
        g_ScreenSlideSpeed = 0.0f;
        g_HeroLoads.clear();
        Frame({});
        UpdateFailedScreen();
        Frame({' '});
        UpdateFailedScreen();
        EXPECT_EQ(g_TransitionState, 2);
        EXPECT_FLOAT_EQ(g_ScreenSlideSpeed, -1500.0f);
        EXPECT_TRUE(g_HeroLoads.empty());
        // A second restart would load the loading picture again and set
        // the transition's delay anew.
        delete g_LoadingPicture;
        g_LoadingPicture = nullptr;
        // Differs from the 1.0 that leaving the screen sets, so a second restart would show; the
        // abort below must bring it back to 1.0.
        g_TransitionDelay = 0.5f;
        Frame({}); // released
        UpdateFailedScreen();
        Frame({}); // and seen up
        UpdateFailedScreen();
        Frame({' '});
        UpdateFailedScreen();
        EXPECT_EQ(g_LoadingPicture, nullptr) << "a second restart";
        EXPECT_FLOAT_EQ(g_TransitionDelay, 0.5f) << "a second restart";
        Frame({});
        UpdateFailedScreen();
        // With no picture left from the restart, one found after the abort key must have been
        // loaded by the abort.
        delete g_LoadingPicture;
        g_LoadingPicture = nullptr;
        Frame({abortKey});
        UpdateFailedScreen();
        EXPECT_EQ(g_TransitionState, 3);
        EXPECT_FLOAT_EQ(g_TransitionDelay, 1.0f);
        EXPECT_EQ(g_HeroLoads, std::vector<std::string>{"0"});
        EXPECT_EQ(g_LevelIndex, 2);
        EXPECT_NE(g_LoadingPicture, nullptr) << "the previous level's loading picture";
        // The abort runs: no second one.
        Frame({});
        UpdateFailedScreen();
        Frame({abortKey});
        UpdateFailedScreen();
        EXPECT_EQ(g_HeroLoads, std::vector<std::string>{"0"});
    }
}

// Under the shown console its typed keys are no key of the screen: Space
// restarts nothing, Esc and F1 abort nothing. A joystick button is no typed
// key and restarts; once the console is gone Space restarts too.
TEST_F(FailedScreen, UnderTheShownConsoleItsKeysNeitherRestartNorAbort) {
    g_FrontEnd.keyCatchers |= kCatchConsole;
    for (int key : {int(' '), 27, 282}) {
        SCOPED_TRACE(key);
        // Releases the key of the round before, so that the next one is a new press and is ignored
        // because of the console alone.
        Frame({});
        UpdateFailedScreen();
        Frame({key});
        UpdateFailedScreen();
        EXPECT_EQ(g_TransitionState, 0);
        EXPECT_TRUE(g_HeroLoads.empty());
    }
    Frame({}, 0, true);
    UpdateFailedScreen();
    EXPECT_EQ(g_TransitionState, 2) << "the joystick's restart";
    g_FrontEnd.keyCatchers &= ~kCatchConsole;
    // The joystick's restart left the state at 2, in which Space does nothing, so it is cleared
    // before Space is tried.
    g_TransitionState = 0;
    g_ScreenSlideSpeed = 0.0f;
    Frame({});
    UpdateFailedScreen();
    Frame({' '});
    UpdateFailedScreen();
    EXPECT_EQ(g_TransitionState, 2) << "Space with the console gone";
}

TEST_F(FailedScreen, AJoystickButtonRestarts) {
    // No key is down here, so the restart can come only from the joystick button.
    Frame({}, 0, true);
    UpdateFailedScreen();
    EXPECT_EQ(g_TransitionState, 2);
}

} // namespace
