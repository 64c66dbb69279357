// Floating level texts at a fixed frame time: the defaults of SetText, the fade
// in, the hold and the fade out, when the in-game frame may drop them, and the
// stretched print that leaves the font as it found it.
#include "game/state/level_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/bitmap_font.h"
#include "engine/pz_string.h"
#include "engine/screen.h"

namespace {

constexpr float kDt = 0.01f;

class LevelTexts : public testing::Test {
protected:
    void SetUp() override {
        saved_ = g_Screen;
        g_Screen = &screen_;
        screen_.width = 1024;
        screen_.height = 768;
        screen_.frameTime = kDt;
    }
    void TearDown() override { g_Screen = saved_; }

    CPZScreen screen_;
    CPZScreen* saved_ = nullptr;
    CPZBitmapFont font_;
};

TEST_F(LevelTexts, SetTextRestartsWithTheDefaults) {
    CLevelText t(&font_);
    EXPECT_EQ(t.font, &font_);
    EXPECT_EQ(t.text, nullptr);
    EXPECT_EQ(t.fadeSpeed, 0);
    t.SetText("GO");
    t.alpha = 90.0f;
    t.mode = 1;
    t.red = 3;
    t.SetText(nullptr);
    ASSERT_NE(t.text, nullptr);
    EXPECT_STREQ(t.text->text ? t.text->text : "", "");
    EXPECT_FLOAT_EQ(t.x, 512.0f);
    EXPECT_FLOAT_EQ(t.y, 768.0f * 0.33333334f);
    EXPECT_FLOAT_EQ(t.alpha, 0.0f);
    EXPECT_EQ(t.red, 255);
    EXPECT_EQ(t.green, 255);
    EXPECT_EQ(t.blue, 255);
    EXPECT_FLOAT_EQ(t.timer, 4.0f);
    EXPECT_EQ(t.fadeSpeed, 500);
    EXPECT_EQ(t.mode, 0);
}

TEST_F(LevelTexts, FadesInHoldsAndFadesOut) {
    struct Case {
        const char* what;
        float timer;
        int fadeSpeed;
        int fullFrame;   // first frame at alpha 255, -1 never
        int fadingFrame; // first frame whose alpha fell, -1 never
        int doneFrame;   // the in-game frame drops it
    };
    const Case cases[] = {
        // 255 / 500 = 0.51 s in, 4 s to the fade, 0.51 s out.
        {"default message", 4.0f, 500, 51, 401, 451},
        {"hull warning", 3.0f, 2000, 13, 301, 313},
        {"timer 0 never shows", 0.0f, 500, -1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLevelText t(&font_);
        t.SetText("TEXT");
        t.timer = c.timer;
        t.fadeSpeed = c.fadeSpeed;
        int full = -1, fading = -1;
        float peak = 0.0f;
        int done = -1;
        for (int f = 1; f <= 1000 && done < 0; ++f) {
            const float before = t.alpha;
            t.Update();
            peak = std::max(peak, t.alpha);
            if (full < 0 && t.alpha >= 255.0f)
                full = f;
            if (fading < 0 && t.alpha < before)
                fading = f;
            if (t.timer <= 0.0f && t.alpha <= 0.0f)
                done = f;
        }
        EXPECT_NEAR(full, c.fullFrame, 1);
        EXPECT_NEAR(fading, c.fadingFrame, 1);
        EXPECT_NEAR(done, c.doneFrame, 1);
        EXPECT_LE(peak, 255.0f);
        EXPECT_FLOAT_EQ(t.alpha, 0.0f);
        if (c.timer == 0.0f) {
            EXPECT_FLOAT_EQ(peak, 0.0f);
        }
    }
}

TEST_F(LevelTexts, StretchedPrintLeavesTheFontUnscaled) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        CLevelText t(&font_);
        t.SetText("WIDE");
        t.mode = mode;
        font_.scaleX = 1.0f;
        for (int f = 0; f < 30; ++f) {
            t.Update();
            EXPECT_FLOAT_EQ(font_.scaleX, 1.0f);
        }
    }
    // Without a font or text nothing is printed, but the fades still run.
    CLevelText bare(nullptr);
    bare.timer = 1.0f;
    bare.fadeSpeed = 500;
    bare.Update();
    EXPECT_FLOAT_EQ(bare.alpha, 5.0f);
    EXPECT_FLOAT_EQ(bare.timer, 1.0f - kDt);
}

} // namespace
