// The HUD's state at a fixed frame time, without a window: the pictures it
// loads and frees, the hull warning with its wave, the kill combo's rewards
// and pop-up, the remote-control brackets and the typewriter's counters. A
// HUD without pictures or fonts draws nothing, so the steps run headless.
#include "game/level/hud.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/bitmap_font.h"
#include "engine/external_text.h"
#include "engine/log.h"
#include "engine/pz_list.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_object.h"
#include "engine/texture.h"
#include "game/actors/enemy.h"
#include "game/actors/enemy_part.h"
#include "game/actors/enemy_type.h"
#include "game/actors/hero.h"
#include "game/actors/shop_item.h"
#include "game/level/level_settings.h"
#include "game/level/typewriter_text.h"
#include "game/state/game_fonts.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "game/state/level_texts.h"
#include "platform/tfp_gl.h"
#include "tests/support/test_env.h"

namespace {

// The frame counts in the tests rest on this step: a 0.5 s timer runs out in about 50 frames, and
// a slide of 750 pixels a second moves 7.5 pixels a frame. The typewriter tests set a finer step
// of their own.
constexpr float kDt = 0.01f;

// The HUD pictures in the order CHud::Load makes them.
const char* const kPictures[] = {
    "clocks.bmp",         "shine.bmp",           "warning_wave.bmp",
    "angle_circle.bmp",   "switchbgr.bmp",       "bomb_meter.bmp",
    "bomb_meter_bar.bmp", "bomb_meter_bomb.bmp", "diodeflare.bmp",
    "remconmeter.bmp",    "arrow.tga",           "switchnumbers.bmp",
    "hud_diode.tga",      "angle_arrow.tga",     "pirate_bgr.bmp",
    "pirate_line.bmp",    "pirate_circle.bmp",   "cheaticons.bmp",
    "remconlock.bmp",     "bossdetector.bmp",    "bossdetectorframe.bmp",
};
// The missing-picture test uses this count to index the vector from Pictures() too, so a picture
// added to one list must be added to the other at the same place, or names and pointers no longer
// match.
constexpr int kPictureCount = sizeof kPictures / sizeof kPictures[0];

// Pictures get GL names without a window; nothing is drawn with them.
void FakeGenTextures(GLsizei n, GLuint* names) {
    // Names start at 1 because GL keeps 0 for "no texture". The counter is static and runs on from
    // one test to the next, so no two textures of a run share a name.
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// The HUD's picture fields in the same order.
std::vector<const void*> Pictures(const CHud& h) {
    // The fields have different pointer types, so they are returned as plain addresses, fit only
    // for null checks. The vector is a copy of the moment: after a Load or Free it has to be
    // fetched again.
    return {h.clocks,
            h.shine,
            h.warningWave,
            h.angleCircle,
            h.weaponSetBackground,
            h.bombMeter,
            h.bombMeterBar,
            h.bombIcon,
            h.diodeFlare,
            h.remconMeter,
            h.needle,
            h.weaponSetNumbers,
            h.diode,
            h.angleArrow,
            h.pirateBackground,
            h.pirateLine,
            h.pirateCircle,
            h.cheatIcon,
            h.remconLock,
            h.bossBar,
            h.bossBarFrame};
}

// SetUp swaps in the fake GL call and a bare screen, moves to the source directory and puts the
// shared globals into a known state; TearDown undoes this. hud_ stays without pictures unless a
// test calls Load, which is what lets the drawing steps run with no window.
class Hud : public testing::Test {
protected:
    void SetUp() override {
        savedGen_ = glGenTextures;
        glGenTextures = FakeGenTextures;
        savedScreen_ = g_Screen;
        g_Screen = &screen_;
        screen_.frameTime = kDt;
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        // The definition file and the pictures are opened by relative paths, so the working
        // directory has to be the source tree before the texts are loaded. TearDown goes back to
        // the directory kept in cwd_.
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        ASSERT_EQ(LoadExternalStrings("data\\defs\\text_en.txt"), 0);
        ASSERT_EQ(BindFixedTexts(), 0);
        // Each device slot gets a real item with a count of zero, so HUD code that looks into a
        // slot finds an object that the hero has none of, not a null pointer.
        for (CShopItem*& d : hero_.devices) {
            d = new CShopItem();
            d->count = 0;
        }
        hero_.max_hull = 100;
        hero_.hull = 100.0f;
        hero_.max_heat = 100;
        hud_.hero = &hero_;
        // The stats, the pop-up and editor mode are globals that outlive a test. Without the
        // reset, a reward or pop-up left by one test would show in the figures of the next.
        for (int& s : g_LevelStats)
            s = 0;
        g_ComboPopupTimer = 0.0f;
        g_ComboPopupKind = 0;
        g_EditorMode = 0;
    }
    void TearDown() override {
        // The list may come from the test itself or from the HUD, which makes one when it has a
        // message to show and finds none. Either way it is freed here and the pointer cleared, so
        // the next test starts without a list.
        if (g_LevelTexts) {
            g_LevelTexts->Clear(true);
            delete g_LevelTexts;
            g_LevelTexts = nullptr;
        }
        for (CExternalText*& t : g_LocationTexts) {
            delete t;
            t = nullptr;
        }
        g_EditorMode = 0;
        FreeExternalStrings();
        g_Screen = savedScreen_;
        glGenTextures = savedGen_;
        if (chdir(cwd_) != 0)
            ADD_FAILURE() << "cannot return to " << cwd_;
    }

    // Replaces the text of one typewriter line. A null text leaves the slot empty, which stands
    // for an absent line; deleting a slot that is already null does nothing.
    static void SetLocationText(int i, const char* text) {
        delete g_LocationTexts[i];
        g_LocationTexts[i] = nullptr;
        if (text) {
            g_LocationTexts[i] = new CExternalText();
            g_LocationTexts[i]->Set(text);
        }
    }

    CPZScreen screen_;
    CPZScreen* savedScreen_ = nullptr;
    void (*savedGen_)(GLsizei, GLuint*) = nullptr;
    char cwd_[4096];
    CHero hero_;
    CHud hud_;
};

TEST_F(Hud, LoadCutsThePicturesAndFreeIsSafeTwice) {
    CPZBitmapFont hudFontObject;
    CPZBitmapFont* const hudFont = &hudFontObject;
    // Load takes the HUD's font from this table, so the entry must be filled before the call. It
    // is cleared straight afterwards because the font object is local to this test and the table
    // would keep its address.
    g_Fonts[kFontBig] = hudFont;
    ASSERT_EQ(hud_.Load(&hero_), 0) << g_LastError;
    g_Fonts[kFontBig] = nullptr;
    EXPECT_EQ(hud_.hero, &hero_);
    EXPECT_EQ(hud_.font, hudFont);
    for (const void* p : Pictures(hud_))
        EXPECT_NE(p, nullptr);
    struct Sheet {
        const char* what;
        const CPZSpriteObject* object;
        int frames, w, h;
    };
    const Sheet sheets[] = {
        {"clocks", hud_.clocks, 2, 48, 48},
        {"weapon-set numbers", hud_.weaponSetNumbers, 5, 10, 12},
        {"angle arrow", hud_.angleArrow, 1, 12, 9},
        {"diode", hud_.diode, 2, 8, 6},
        {"cheat icon", hud_.cheatIcon, 1, 16, 16},
        {"remote-control lock", hud_.remconLock, 2, 16, 16},
        {"pirate background", hud_.pirateBackground, 4, 64, 64},
        {"pirate line", hud_.pirateLine, 1, 64, 64},
        {"pirate circle", hud_.pirateCircle, 1, 64, 64},
    };
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.what);
        ASSERT_NE(s.object->sheet, nullptr);
        EXPECT_EQ(s.object->sheet->frameCount, s.frames);
        EXPECT_EQ(s.object->sheet->frameW, s.w);
        EXPECT_EQ(s.object->sheet->frameH, s.h);
    }
    EXPECT_EQ(hud_.angleArrow->hotX, -25);
    EXPECT_EQ(hud_.angleArrow->hotY, 4);
    EXPECT_EQ(hud_.remconLock->colour, 0xbeffffffu);
    for (const CPZSpriteObject* o : {hud_.pirateBackground, hud_.pirateLine, hud_.pirateCircle})
        EXPECT_EQ(o->sheet->blendMode, 1);
    EXPECT_EQ(hud_.clocks->sheet->blendMode, 0);
    EXPECT_FLOAT_EQ(hud_.pirateBackground->frameTime, 0.075f);
    // The needle turns about a point two pixels in from its right edge at half its height. The
    // expected pivot is worked out from the loaded picture, so a needle of another size still
    // fits.
    EXPECT_EQ(hud_.needlePivotX, hud_.needle->imageW - 2);
    EXPECT_EQ(hud_.needlePivotY, hud_.needle->imageH / 2);
    // The warning wave is scaled about its centre from 64 pixels.
    EXPECT_EQ(hud_.warningWave->imageW, 128);
    EXPECT_EQ(hud_.warningWave->imageH, 128);

    // The second call finds the fields the first one cleared. Only after both are the pointers
    // read again, so the check covers the state that a repeated Free leaves.
    hud_.Free();
    hud_.Free();
    for (const void* p : Pictures(hud_))
        EXPECT_EQ(p, nullptr);
    // A second load over a loaded HUD frees the old pictures first (the
    // sanitizer build reports a leak otherwise); the destructor frees the rest.
    CHud* other = new CHud();
    ASSERT_EQ(other->Load(&hero_), 0);
    ASSERT_EQ(other->Load(&hero_), 0);
    other->Free();
    delete other;
}

TEST_F(Hud, LoadStopsAtTheFirstMissingPicture) {
    const std::string dir = vtxtest::MakeTempDir("hudpictures");
    ASSERT_EQ(system(("mkdir -p '" + dir + "/data/hud'").c_str()), 0);
    // Each pass empties the directory, copies the full set and removes one file, so exactly one
    // picture is missing and the removals of earlier passes do not add up.
    for (int missing = 0; missing < kPictureCount; ++missing) {
        SCOPED_TRACE(kPictures[missing]);
        ASSERT_EQ(system(("rm -f '" + dir + "/data/hud/'*; cp '" + vtxtest::SourceDir() +
                          "/data/hud/'* '" + dir + "/data/hud/' && rm '" + dir + "/data/hud/" +
                          kPictures[missing] + "'")
                             .c_str()),
                  0);
        // Load reads from the current directory, so the test stands in the temporary one just for
        // this call. It goes back before the checks, which also means that the tree removed at the
        // end is not the working directory.
        ASSERT_EQ(chdir(dir.c_str()), 0);
        CHud h;
        EXPECT_EQ(h.Load(&hero_), PZ_FAIL);
        ASSERT_EQ(chdir(vtxtest::SourceDir().c_str()), 0);
        const std::vector<const void*> made = Pictures(h);
        for (int i = 0; i < kPictureCount; ++i) {
            // What was made before stays; the failed one is there but empty.
            if (i < missing) {
                EXPECT_NE(made[i], nullptr) << kPictures[i];
            } else if (i > missing) {
                EXPECT_EQ(made[i], nullptr) << kPictures[i];
            }
        }
        EXPECT_EQ(h.font, nullptr);
        // Free has to cope with a HUD that is only partly loaded: when the first picture is
        // missing, every field after it is still null.
        h.Free();
    }
    vtxtest::RemoveTree(dir);
}

TEST_F(Hud, HullWarningComesOncePerFallBelowASeventh) {
    g_EditorMode = 1; // the warning steps run in editor mode too, and nothing else
    g_LevelTexts = new CPZList<CLevelText>();
    // Two older messages are put in first, so the count of 1 at the end shows that the warning
    // removes other texts and is not just added to them.
    g_LevelTexts->Add(new CLevelText(nullptr));
    g_LevelTexts->Add(new CLevelText(nullptr));
    // The steps run one after another on the same HUD. The frame that starts the wave leaves its
    // scale at 0.2; 40 more frames make 0.40 s and 255 - 20 x 12.2 = 11 of alpha is left, so the
    // wave still runs. Two more make 0.42 s, the value falls below 0 and the state becomes shown.
    // Neither 3.0 nor 14.0 warns again; only 14.5, above the line, arms it for the next fall.
    struct Step {
        float hull;
        int frames;
        int state; // after the frames
        int texts; // messages shown so far
    };
    // 100 / 7 = 14: the line is 14, not 14.28.
    const Step steps[] = {
        {100.0f, 1, kHudWarningArmed, 0}, {14.2f, 1, kHudWarningArmed, 0},
        {14.0f, 1, kHudWarningWave, 1},   {14.0f, 40, kHudWarningWave, 1},
        {14.0f, 2, kHudWarningShown, 1},  {3.0f, 30, kHudWarningShown, 1},
        {14.0f, 1, kHudWarningShown, 1},  {14.5f, 1, kHudWarningArmed, 1},
        {10.0f, 1, kHudWarningWave, 2},
    };
    int shown = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hull);
        hero_.hull = s.hull;
        for (int f = 0; f < s.frames; ++f) {
            hud_.Draw(&hero_);
            // Nothing updates the texts here: a fresh message still has its
            // 3 seconds; the seen one is marked.
            CLevelText* head = g_LevelTexts->head;
            if (head && head->timer == 3.0f) {
                ++shown;
                head->timer = 2.5f;
            }
        }
        EXPECT_EQ(hud_.warningState, s.state);
        EXPECT_EQ(shown, s.texts);
    }
    // The message replaces every other text.
    ASSERT_EQ(g_LevelTexts->count, 1);
    const CLevelText* t = g_LevelTexts->head;
    ASSERT_NE(t->text, nullptr);
    EXPECT_STREQ(t->text->text, "HULL INTEGRITY CRITICAL");
    EXPECT_EQ(t->font, g_Fonts[kFontMessage]);
    EXPECT_FLOAT_EQ(t->y, 260.0f);
    EXPECT_EQ(t->mode, 1);
    EXPECT_EQ(t->red, 255);
    EXPECT_EQ(t->green, 50);
    EXPECT_EQ(t->blue, 50);
    EXPECT_EQ(t->fadeSpeed, 2000);
    // The last step drew a single frame of the second wave, so the scale still has its starting
    // value. It also shows that a new warning sets the scale back after the first wave had grown
    // it.
    EXPECT_FLOAT_EQ(hud_.waveScale, 0.2f);
}

TEST_F(Hud, WarningWaveFadesInAboutFortyTwoHundredthsOfASecond) {
    g_EditorMode = 1;
    hud_.ShowMessage();
    ASSERT_NE(g_LevelTexts, nullptr); // made when missing
    EXPECT_EQ(g_LevelTexts->count, 1);
    // ShowMessage has already started the wave. The hull is set below the line of 14 so that the
    // frames which follow do not arm the warning again and end the wave early.
    hero_.hull = 5.0f;
    int frames = 0;
    // The limit of 1000 frames turns a wave that does not end into a failed check and not a
    // hanging test.
    while (hud_.warningState == kHudWarningWave && frames < 1000) {
        hud_.Draw(&hero_);
        ++frames;
    }
    // 255 - 20 x (0.2 + 30 t) reaches 0 at t = 0.418 s.
    EXPECT_NEAR(frames * kDt, 0.42f, 0.015f);
    EXPECT_EQ(hud_.warningState, kHudWarningShown);
}

TEST_F(Hud, KillComboPaysAtItsEnd) {
    // The counts stand on both sides of most steps: 4 and 5, 9 and 10, 19 and 20, 59 and 60. So 9
    // kills must still pay 250 and 10 must pay 500, while 200 shows that nothing is added beyond
    // the step at 60.
    struct Case {
        int kills;
        int reward;
        int kind;
    };
    const Case cases[] = {{4, 0, 0},     {5, 250, 1},   {9, 250, 1},   {10, 500, 2},
                          {19, 500, 2},  {20, 1000, 3}, {30, 2500, 4}, {45, 5000, 5},
                          {59, 5000, 5}, {60, 7500, 6}, {200, 7500, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kills);
        g_ComboPopupTimer = 0.0f;
        g_ComboPopupKind = 0;
        // The two totals start at different values that are not zero, so the checks can tell a
        // reward that is added from one that overwrites, and see that both totals get it.
        g_LevelStats[0] = 100;
        hero_.score = 1000;
        hero_.combo = c.kills;
        hero_.combo_time = 0.5f;
        int frames = 0;
        while (hero_.combo_time > 0.0f && frames < 100) {
            hud_.DrawKillCombo();
            ++frames;
        }
        // 0.5 s at 0.01 s a frame is 50 frames; the subtraction in floats may take one more or
        // fewer to reach zero.
        EXPECT_NEAR(frames, 50, 1);
        EXPECT_EQ(hero_.combo, 0);
        EXPECT_EQ(hero_.score, 1000 + c.reward);
        EXPECT_EQ(g_LevelStats[0], 100 + c.reward);
        EXPECT_EQ(g_ComboPopupKind, c.kind);
        // The frame that pays also counts the pop-up down once, so it stands at 3.99 and not 4.
        // For the same reason the count of shown frames below starts at 1.
        EXPECT_FLOAT_EQ(g_ComboPopupTimer, c.reward ? 4.0f - kDt : 0.0f);
        if (c.reward == 0)
            continue;
        // The pop-up stays 4 seconds, then its kind clears.
        int shown = 1;
        while (g_ComboPopupKind != 0 && shown < 1000) {
            hud_.DrawKillCombo();
            ++shown;
        }
        EXPECT_NEAR(shown * kDt, 4.0f, 0.02f);
    }
    // A running combo pays nothing before its timer ends.
    hero_.combo = 7;
    // Seven kills are worth 250 at the end, so a reward paid too early would also clear the count
    // checked here.
    hero_.combo_time = 0.5f;
    hud_.DrawKillCombo();
    EXPECT_EQ(hero_.combo, 7);
    EXPECT_FLOAT_EQ(hero_.combo_time, 0.5f - kDt);
}

TEST_F(Hud, ComboPopUpFadesInThenHoldsThenFadesOut) {
    // Both ramps run at 255 a second and are held at 200. At 3.5 the pop-up is 0.5 s old, which
    // gives 127.5; at 3.2 it would be 204 and is cut to 200. Going out, 0.79 still gives 201, so
    // it holds, and 0.5 gives 127. The tolerance of 1 covers the rounding.
    struct Case {
        float timer;
        int alpha;
    };
    const Case cases[] = {{4.0f, 0},    {3.9f, 25},  {3.5f, 128}, {3.2f, 200}, {2.0f, 200},
                          {0.79f, 200}, {0.5f, 127}, {0.1f, 25},  {0.0f, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(CHud::ComboPopupAlpha(c.timer), c.alpha, 1) << c.timer;
}

TEST_F(Hud, RemoteControlBracketsCloseAtSevenHundredFiftyPixelsASecond) {
    CEnemy enemy;
    CEnemyPart part(&enemy);
    part.sprite = new CPZSpriteObject();
    part.sprite->x = 300.0f;
    part.sprite->y = 200.0f;
    enemy.mainPart = &part;
    enemy.remconSlide = 800.0f;
    enemy.remconValue = enemy.remconCount = 10.0f;
    // From 800 one frame gives 792.5, and 59 more take off 442.5 to reach 350. Twenty take off
    // 150, which lands on 200, the edge between the two rules. From 192.5, 26 frames would take
    // off 195 and end at -2.5, so the result is held at 0.
    struct Step {
        int frames;
        float slide;
    };
    // 7.5 pixels a frame; stored as is until within 200, then never below 0.
    const Step steps[] = {{1, 792.5f}, {59, 350.0f}, {20, 200.0f},
                          {1, 192.5f}, {26, 0.0f},   {5, 0.0f}};
    for (const Step& s : steps) {
        for (int f = 0; f < s.frames; ++f)
            hud_.DrawRemconTarget(&enemy);
        EXPECT_NEAR(enemy.remconSlide, s.slide, 0.01f);
    }
    // The part is a local declared after the enemy, so it is destroyed first; the pointer must be
    // cleared before that. The three calls below have nothing to compare and only need to return.
    enemy.mainPart = nullptr;
    hud_.DrawRemconTarget(&enemy); // no main part: nothing
    hud_.DrawPirateMarker(&enemy);
    hud_.DrawPercentBar(nullptr);
}

TEST_F(Hud, TypewriterTypesTheLocationLines) {
    SetLocationText(0, "0123456789");
    SetLocationText(2, "AB");
    DrawTypewriterText(true);
    // This refers to the live state, so every later read sees the newest values. The frozen state
    // further down needs a real copy to compare with.
    const TypewriterState& s = GetTypewriterState();
    EXPECT_FLOAT_EQ(s.timeLeft, 9.0f);
    // At 1 ms a frame one typed character spans 25 frames, fine enough to measure each event to a
    // few thousandths of a second.
    screen_.frameTime = 0.001f;
    // Times of the first typed character, the end of line 0 and the first
    // character of line 2 (line 1 is absent and passed over).
    float firstChar = -1.0f, lineDone = -1.0f, nextFirst = -1.0f, allDone = -1.0f;
    for (int f = 1; f <= 9100; ++f) {
        DrawTypewriterText(false);
        const float t = f * 0.001f;
        if (firstChar < 0.0f && s.line == 0 && s.typed == 1)
            firstChar = t;
        if (lineDone < 0.0f && s.line > 0)
            lineDone = t;
        if (nextFirst < 0.0f && s.line == 2 && s.typed == 1)
            nextFirst = t;
        if (allDone < 0.0f && s.line > 2)
            allDone = t;
    }
    // Nothing in the first second; then a character every 0.025 s.
    EXPECT_NEAR(firstChar, 1.0f, 0.002f);
    // The first of ten characters comes at 1.0 s and the tenth nine steps later, at 1.225 s, which
    // ends the line. "A" then follows 0.1 s later at 1.325 s, and "B", the last, at 1.35 s.
    EXPECT_NEAR(lineDone, 1.0f + 9 * 0.025f, 0.012f);
    EXPECT_NEAR(nextFirst, lineDone + 0.1f, 0.003f);
    EXPECT_NEAR(allDone, nextFirst + 0.025f, 0.003f);
    EXPECT_LE(s.timeLeft, 0.0f);

    // Editor mode freezes it, a reset included.
    DrawTypewriterText(true);
    // 1.5 s of typing brings the time left to about 7.5 s. A reset that took effect in editor mode
    // would put it back to 9 and the line to 0, so the comparison below would notice it.
    for (int f = 0; f < 1500; ++f)
        DrawTypewriterText(false);
    const TypewriterState before = s;
    g_EditorMode = 1;
    DrawTypewriterText(true);
    for (int f = 0; f < 500; ++f)
        DrawTypewriterText(false);
    EXPECT_EQ(s.typed, before.typed);
    EXPECT_EQ(s.line, before.line);
    EXPECT_FLOAT_EQ(s.timeLeft, before.timeLeft);
}

TEST_F(Hud, TypewriterCutsLongLinesAndRunsWithoutTexts) {
    screen_.frameTime = 0.001f;
    const std::string longLine(100, 'x');
    SetLocationText(1, longLine.c_str());
    DrawTypewriterText(true);
    const TypewriterState& s = GetTypewriterState();
    int most = 0;
    for (int f = 0; f < 9100 && s.line <= 1; ++f) {
        DrawTypewriterText(false);
        most = std::max(most, s.typed);
    }
    EXPECT_EQ(s.line, 3);
    EXPECT_EQ(most, kTypewriterLineMax - 1);

    SetLocationText(1, nullptr);
    DrawTypewriterText(true);
    // 2000 frames of 1 ms take 2 s from the 9 s, which leaves 7. With no text at all the line
    // number still runs through to 3 and the clock keeps counting.
    for (int f = 0; f < 2000; ++f)
        DrawTypewriterText(false);
    EXPECT_EQ(s.line, 3);
    EXPECT_NEAR(s.timeLeft, 7.0f, 0.01f);
}

} // namespace
