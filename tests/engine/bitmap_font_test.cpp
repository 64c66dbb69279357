#include "engine/bitmap_font.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include <map>
#include <string>

#include "engine/external_text.h"
#include "engine/game_config.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_string.h"
#include "engine/screen.h"
#include "game/state/game_state.h"
#include "game/state/level_state.h"
#include "platform/pkio.h"
#include "platform/platform_init.h"
#include "platform/tfp_gl.h"
#include "tests/engine/image_fixtures.h"
#include "tests/support/gl_window.h"
#include "tests/support/test_env.h"
#include "tools/level_editor.h"

namespace {

// The glyph code of every character code that a language moves, as listed
// for the fonts; codes not listed stay.
const std::map<int, int> kDefaultMoves = {
    {138, 138}, {140, 152}, {141, 142}, {142, 137}, {143, 153}, {154, 170}, {156, 184}, {157, 174},
    {158, 169}, {159, 185}, {163, 150}, {165, 147}, {175, 154}, {179, 182}, {185, 179}, {191, 186},
    {193, 129}, {196, 144}, {198, 148}, {200, 139}, {201, 130}, {202, 149}, {204, 131}, {205, 132},
    {207, 141}, {209, 151}, {210, 143}, {211, 133}, {214, 145}, {216, 140}, {217, 135}, {218, 134},
    {220, 146}, {221, 136}, {223, 91},  {225, 161}, {228, 176}, {230, 180}, {232, 171}, {233, 162},
    {234, 181}, {236, 163}, {237, 164}, {239, 173}, {241, 183}, {242, 175}, {243, 165}, {246, 177},
    {248, 172}, {249, 167}, {250, 166}, {252, 178}, {253, 168},
};
// Language 1 has a complete table of its own, not additions to the default one: 200 goes to 157
// here but to 139 there, while 201 goes to 130 in both. A code missing here is expected to stay,
// even if the default table moves it.
const std::map<int, int> kFrenchMoves = {
    {192, 155}, {194, 96},  {199, 156}, {200, 157}, {201, 130}, {202, 158}, {206, 159}, {219, 160},
    {224, 187}, {226, 128}, {231, 188}, {232, 189}, {233, 162}, {234, 190}, {238, 191}, {251, 192},
};

// Gives each test a fresh directory for its definition files and pictures, and takes it away
// afterwards.
class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = vtxtest::MakeTempDir("bitmap_font"); }
    void TearDown() override {
        // The language is a global that MapChar reads, so a test that stops early must not leave
        // its own behind.
        g_Language = 0;
        vtxtest::RemoveTree(dir_);
    }
    // Returns the full path even if writing failed. The failure is recorded without stopping the
    // test, so a load error may follow from it.
    std::string Write(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        EXPECT_TRUE(vtxtest::WriteFile(path, content));
        return path;
    }
    std::string dir_;
};

TEST_F(BitmapFontTest, LanguagesMapTheirCharacters) {
    struct Lang {
        int language;
        const std::map<int, int>* moves;
    };
    // A map silently drops a repeated key, so the sizes catch a code that was listed twice by
    // mistake.
    ASSERT_EQ(kDefaultMoves.size(), 53u);
    ASSERT_EQ(kFrenchMoves.size(), 16u);
    for (Lang l : {Lang{0, &kDefaultMoves}, Lang{1, &kFrenchMoves}, Lang{3, &kDefaultMoves}}) {
        g_Language = l.language;
        for (int c = 0; c < 256; c++) {
            // A code without an entry must come back unchanged, so all 256 codes are checked and
            // not just the moved ones.
            auto it = l.moves->find(c);
            int want = it == l.moves->end() ? c : it->second;
            ASSERT_EQ(CPZBitmapFont::MapChar((unsigned char)c), (unsigned)want)
                << "language " << l.language << " code " << c;
        }
    }
    g_Language = 2;
    // Language 2 is a plain shift instead of a table: 191 stays 191, 192 becomes 129 and 255
    // becomes 192.
    for (int c = 0; c < 256; c++)
        ASSERT_EQ(CPZBitmapFont::MapChar((unsigned char)c), (unsigned)(c >= 192 ? c - 63 : c)) << c;
}

// Fills the glyph table directly, so indexing and measuring are checked apart from loading.
TEST_F(BitmapFontTest, GlyphIndexAndWidthsWithoutAPicture) {
    CPZBitmapFont f;
    EXPECT_EQ(f.columns, 16);
    EXPECT_EQ(f.rows, 6);
    EXPECT_EQ(f.firstChar, 32);
    EXPECT_EQ(f.defaultWidth, 12);
    f.spaceWidth = 5;
    // Glyph i gets a left edge of i * 20 and a width of 7, 8 or 9 by i % 3. The widths differ
    // between neighbours, so an index that is off by one shows up in the measured text.
    for (int i = 0; i < 256; i++) {
        f.glyphs[i][0] = i * 20;
        f.glyphs[i][2] = i * 20 + 7 + i % 3;
    }
    // Signed characters on this platform: codes above 127 must still find their glyph.
    const char accented[] = {(char)225, 0};
    g_Language = 0;
    // By default 225 moves to 161, and 161 - 32 gives glyph 129. Without the cast the character
    // would be negative on this platform.
    EXPECT_EQ(f.GlyphIndex((unsigned char)accented[0]), 129u);
    g_Language = 2;
    // Another code reaches the same glyph in language 2: 224 - 63 = 161, and again 161 - 32 = 129.
    EXPECT_EQ(f.GlyphIndex(224), 129u);
    g_Language = 0;
    // The index is unsigned, so 9 - 32 wraps to a huge number instead of going negative. One
    // comparison with 255 therefore covers codes on both sides of the table.
    EXPECT_GT(f.GlyphIndex('\t'), 255u) << "below firstChar";
    struct Case {
        const char* text;
        int width;
    };
    // The two-letter case adds up to 7 + 5 + 7 = 19. The accented one is glyph 129, whose width is
    // 7 + 0.
    const Case cases[] = {
        {"", 0},
        {" ", 5},          // the blank's own advance
        {"A", 7 + 33 % 3}, // index 33
        {"\t", 12},        // no glyph: default advance
        {"A A", 2 * (7 + 33 % 3) + 5},
        {accented, 7 + 129 % 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.GetTextWidth(c.text), c.width) << c.text;
    EXPECT_EQ(f.GetTextWidth(nullptr), 0);
    // Glyph 0 is the blank here because firstChar is 32. Its table entry is 7 wide, so a result of
    // 5 shows that spaceWidth takes precedence.
    EXPECT_EQ(f.GlyphWidth(0), 5);
    // 256 is the first index past the table, and the next line tries the largest one. Both must
    // give the default width without reading the table.
    EXPECT_EQ(f.GlyphWidth(256), 12);
    EXPECT_EQ(f.GlyphWidth(0xFFFFFFFFu), 12);
    EXPECT_EQ(f.Print(0, 0, nullptr, 0xFFFFFFFF, 0), 0);
}

// Each broken definition must make Load fail with a message that gives the key as the file spells
// it, and the line where it stands.
TEST_F(BitmapFontTest, DefinitionErrorsNameTheirCause) {
    struct Case {
        const char* name;
        const char* file;
        std::string error; // expected start of the last error line
    };
    // The upper number in a range message is the first code plus 256, and that code is itself
    // refused: with a first code of 40, 296 would be glyph 256, one past the last. For 2147483647
    // the sum no longer fits an int, so the message must show it computed in a wider type.
    const Case cases[] = {
        {"no bitmap", "default_width = 10\nspace_width = 4\n",
         "CPZBitmapFont::Load: Not specified key 'Bitmap' at line"},
        {"delta below the range", "Delta_W = 31, -3\n",
         "CPZBitmapFont::Load: Wrong char number (31 <> [32 - 288]) in key 'Delta_W' at line 1"},
        {"delta above the range", "char_set = 40, 16, 6\ndelta_w = 296, 1\n",
         "CPZBitmapFont::Load: Wrong char number (296 <> [40 - 296]) in key 'delta_w' at line 2"},
        {"delta needs two values", "Delta_W = 65\n",
         "CPZBitmapFont::Load: Wrong param count in key 'Delta_W' (1 <> 2) at line 1"},
        {"char_set needs three values", "char_set = 32, 16\n",
         "CPZBitmapFont::Load: Wrong param count in key 'char_set' (2 <> 3) at line 1"},
        {"grid without cells", "char_set = 32, 0, 6\n",
         "CPZBitmapFont::Load: Wrong char_set grid (0 x 6) in key 'char_set' at line 1"},
        // The range of a first code at the end of the int range does not wrap.
        {"first code at the end of the int range", "char_set = 2147483647, 16, 6\nDelta_W = 5, 1\n",
         "CPZBitmapFont::Load: Wrong char number (5 <> [2147483647 - 2147483903]) in key "
         "'Delta_W' at line 2"},
        {"missing picture", "BITMAP = no\\such\\picture.png\n",
         "CPZBitmapFont::Load: Unable to load bitmap \"no\\such\\picture.png\" at line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPZBitmapFont f;
        std::string path = Write("font.txt", c.file);
        EXPECT_EQ(f.Load(path.c_str()), PZ_FAIL);
        // Only the start is compared, because some expected texts stop before the end of the
        // message, such as the line number for the missing bitmap key.
        EXPECT_EQ(std::string(g_LastError).substr(0, c.error.size()), c.error);
        EXPECT_EQ(f.texture, nullptr);
    }
    CPZBitmapFont f;
    EXPECT_EQ(f.Load((dir_ + "/none.txt").c_str()), PZ_FAIL);
    EXPECT_NE(std::string(g_LastError).find("Unable to open file"), std::string::npos);
}

// Takes the place of glGenTextures where no GL window is open. The counter starts at 1 because GL
// reserves texture name 0, and it runs on across calls so that names don't repeat.
void CountNames(GLsizei n, GLuint* names) {
    static GLuint next = 1;
    for (GLsizei i = 0; i < n; ++i)
        names[i] = next++;
}

// Widths at the ends of the int range are limited as they are read, so that
// the glyph table and the text widths built from them cannot wrap.
TEST_F(BitmapFontTest, ExtremeWidthsAreLimited) {
    glGenTextures = CountNames;
    // 32 x 12 pixels in a grid of 16 columns and 6 rows make cells of 2 x 2, so the expected
    // widths come from the keys and not from the picture.
    const std::string bmp = vtxtest::MakeBmp(32, 12, [](int, int) -> uint32_t { return 0xffffff; });
    Write("cells.bmp", bmp);
    // The width of 'A' is the limited default width plus one limited delta, which makes twice the
    // limit; the repeated delta line for code 65 does not add a third share. The blank ignores
    // default_width: it measures 0 without a space_width key and the limit with a huge one.
    struct Case {
        const char* keys;
        int widthOfA, widthOfBlank;
    } cases[] = {
        {"default_width = 2147483647\ndelta_w = 65, 2147483647\ndelta_w = 65, 2147483647\n",
         2 * kIniSpanLimit, 0},
        {"default_width = -2147483648\ndelta_w = 65, -2147483648\nspace_width = 2147483647\n",
         -2 * kIniSpanLimit, kIniSpanLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CPZBitmapFont f;
        // The font names its picture relative to the working directory.
        const std::string font = std::string("BITMAP = cells.bmp\nchar_set = 32, 16, 6\n") + c.keys;
        const std::string path = Write("font.txt", font);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        const int loaded = f.Load(path.c_str());
        // The old directory comes back before the load result is checked, since a failed ASSERT
        // leaves the test at once and would strand later tests in a directory that gets removed.
        ASSERT_EQ(chdir(cwd), 0);
        ASSERT_EQ(loaded, 0) << g_LastError;
        EXPECT_EQ(f.GetTextWidth("A"), c.widthOfA);
        EXPECT_EQ(f.GetTextWidth(" "), c.widthOfBlank);
    }
    glGenTextures = nullptr;
}

// A first code is kept as the file gives it, whatever its value: the glyph
// of a character is the one its distance from that code names, a character
// with no glyph in the table draws nothing and advances by the default
// width, and drawing any byte stays within the glyph table.
TEST_F(BitmapFontTest, UnusualFirstCodesAreKeptAsRead) {
    glGenTextures = CountNames;
    const std::string bmp = vtxtest::MakeBmp(32, 12, [](int, int) -> uint32_t { return 0xffffff; });
    Write("cells.bmp", bmp);
    // The delta codes name glyphs 5, 0, 255, 255, 0 and 255, so both ends of the table are
    // covered. The last first code puts the whole range among negative codes.
    struct Case {
        int first;
        long long deltaCode; // a code of the range, 3 pixels narrower
    } cases[] = {
        {-10, -5}, {0, 0}, {200, 455}, {300, 555}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN + 255LL},
    };
    g_Language = 0;
    std::string every;
    // Starts at 1 because a zero byte would end the string that Print and GetTextWidth read.
    for (int c = 1; c < 256; c++)
        every += static_cast<char>(c);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string font =
            "BITMAP = cells.bmp\nchar_set = " + std::to_string(c.first) +
            ", 16, 6\nDEFAULT_WIDTH = 12\nDelta_W = " + std::to_string(c.deltaCode) + ", -3\n";
        const std::string path = Write("font.txt", font);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        CPZBitmapFont f;
        const int loaded = f.Load(path.c_str());
        ASSERT_EQ(chdir(cwd), 0);
        ASSERT_EQ(loaded, 0) << g_LastError;
        EXPECT_EQ(f.firstChar, c.first);
        const unsigned k = static_cast<unsigned>(c.deltaCode - c.first);
        // 12 - 3 = 9. This also holds where k is 0, because glyph 0 is the blank only when the
        // first code is 32.
        EXPECT_EQ(f.GlyphWidth(k), 9) << "glyph " << k;
        // Unsigned arithmetic wraps without undefined behaviour, as the index must. First code -10
        // gives 75 and 0 gives 65; 200 gives 4294967161, which is far outside the table, so 'A'
        // then takes the default width of 12.
        const unsigned a = 65u - static_cast<unsigned>(c.first);
        EXPECT_EQ(f.GlyphIndex('A'), a);
        EXPECT_EQ(f.GetTextWidth("A"), a == k ? 9 : 12);
        // Only an index inside the table has a cell to check. Cells are 2 pixels wide and high, so
        // glyph 75 lies in column 11, row 4, with its corner at 22, 8.
        if (a < 256) {
            EXPECT_EQ(f.glyphs[a][0], static_cast<int>(a % 16) * 2);
            EXPECT_EQ(f.glyphs[a][1], static_cast<int>(a / 16) * 2);
        }
        // Print must advance exactly as far as GetTextWidth measures, for bytes with a glyph and
        // for bytes without one.
        EXPECT_EQ(f.Print(0, 0, every.c_str(), 0xFFFFFFFF, 0), f.GetTextWidth(every.c_str()));
    }
    glGenTextures = nullptr;
}

// Fonts drawn on a real GL screen under a private Xvfb, checked on a screenshot.
class FontScreenTest : public vtxtest::GlWindowTest {
protected:
    // A fatal failure inside a helper only ends that helper, so each step is wrapped to stop SetUp
    // as well. The directory pointer is set last and stays null if the window did not open.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(window_.Begin());
        ASSERT_NO_FATAL_FAILURE(window_.OpenScreen(
            "Width 400\nHeight 160\nWindowed 1\nClear_Backbuf 1\nbgr_color 0,0,0\n", true));
        dir_ = &window_.Dir();
    }
    void TearDown() override { window_.End(); }

    // Loads a font of the sample data (its picture path is relative to the data directory).
    static int LoadSample(CPZBitmapFont& f, const std::string& path) {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || chdir(vtxtest::SourceDir().c_str()) != 0)
            return -1;
        // The result is held until the old directory is back. Zero therefore means that the font
        // loaded and the working directory was restored; -1 stands for a directory that could not
        // be changed.
        int r = f.Load(path.c_str());
        if (chdir(cwd) != 0)
            return -1;
        return r;
    }

    // One screenshot as rows of 0xAARRGGBB, top row first.
    struct Shot {
        // An empty shot with zero size means that the screenshot failed. At does no range check,
        // so callers first assert the size and then keep x and y inside it.
        int w = 0, h = 0;
        std::vector<uint32_t> px;
        uint32_t At(int x, int y) const { return px[(size_t)y * w + x]; }
    };
    // Saves the current frame through the screen's own screenshot function, then finds the file by
    // the number it returned: 7 gives sshot_0007.tga. The pixels are copied out before the file is
    // deleted.
    Shot TakeShot() {
        Shot s;
        int n = g_Screen->SaveScreenshot();
        if (n < 0)
            return s;
        char name[64];
        snprintf(name, sizeof name, "/screenshots/sshot_%04d.tga", n);
        vtxtest::Screenshot shot;
        if (!vtxtest::ReadScreenshot(*dir_ + name, shot))
            return s;
        s.w = shot.w;
        s.h = shot.h;
        s.px.resize((size_t)s.w * s.h);
        for (int y = 0; y < s.h; y++)
            for (int x = 0; x < s.w; x++)
                s.px[(size_t)y * s.w + x] = shot.At(x, y);
        unlink((*dir_ + name).c_str());
        return s;
    }

    vtxtest::GlWindow window_{"font test"};
    const std::string* dir_ = nullptr; // the window's artifacts directory
};

// Coverage of the glyph picture, read straight from the picture file.
struct Picture {
    // Owned by this object and freed in its destructor, so a Picture must not be copied. It stays
    // null if the file could not be loaded, which the tests check before they compare pixels.
    SDL_Surface* s = nullptr;
    explicit Picture(const std::string& path) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (!raw)
            return;
        // Asks for 32-bit pixels with red in the lowest byte and alpha in the highest. On a
        // little-endian machine alpha is then byte 3 of each pixel, which is where Alpha reads it.
        SDL_PixelFormat fmt = {};
        fmt.BitsPerPixel = 32;
        fmt.BytesPerPixel = 4;
        fmt.Rmask = 0xff;
        fmt.Gmask = 0xff00;
        fmt.Bmask = 0xff0000;
        fmt.Amask = 0xff000000;
        fmt.Gshift = 8;
        fmt.Bshift = 16;
        fmt.Ashift = 24;
        s = SDL_ConvertSurface(raw, &fmt, SDL_SWSURFACE);
        SDL_FreeSurface(raw);
    }
    ~Picture() { SDL_FreeSurface(s); }
    int Alpha(int x, int y) const {
        // Points outside the picture count as uncovered, so a caller may run past its edge.
        if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h)
            return 0;
        // Rows are stepped by pitch, which is in bytes and may be larger than the width times 4.
        return ((const uint8_t*)s->pixels)[y * s->pitch + x * 4 + 3];
    }
};

// Prints one text with each of the three alignments and compares every pixel of each glyph with
// the picture, moving a pen by the same widths that GetTextWidth adds up.
TEST_F(FontScreenTest, DrawnGlyphsSitWhereTheWidthsSay) {
    CPZBitmapFont f;
    ASSERT_EQ(LoadSample(f, "data\\fonts\\font_big.txt"), 0) << g_LastError;
    Picture pic(vtxtest::SourceDir() + "/data/fonts/font_big.png");
    ASSERT_NE(pic.s, nullptr);
    EXPECT_EQ(f.cellW, pic.s->w / 16);
    EXPECT_EQ(f.cellH, pic.s->h / 14);

    const char* text = "HW il.Jg";
    struct Case {
        int x, y, align;
        uint32_t colour; // 0xAABBGGRR
        int start;       // expected left edge of the first glyph, given the width w
    };
    const int w = f.GetTextWidth(text);
    int sum = 0;
    for (const char* p = text; *p; p++)
        sum += f.GlyphWidth(f.GlyphIndex((unsigned char)*p));
    ASSERT_EQ(w, sum);
    // Alignment 0 starts at x, 1 ends there and 2 is centred on it. The centred start is cut to a
    // whole pixel: a width of 75 would give 162.5 and so 162.
    const Case cases[] = {
        {7, 10, 0, 0xFFFFFFFF, 7},
        {390, 60, 1, 0xFF0000FF, 390 - w},
        {200, 110, 2, 0xFF00FF00, (int)(200 - w * 0.5f)},
    };
    g_Screen->BeginFrame();
    for (const Case& c : cases)
        EXPECT_EQ(f.Print(c.x, c.y, text, c.colour, c.align), w);
    Shot shot = TakeShot();
    ASSERT_EQ(shot.w, 400);
    ASSERT_EQ(shot.h, 160);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        // Print takes red in the lowest byte while the shot has it at bit 16, so the red text is
        // read at 16 and the green at 8. White fills every channel, so any would do. At full
        // intensity over a black ground, the channel value equals the glyph's coverage.
        int channelShift = c.colour == 0xFF0000FF ? 16 : c.colour == 0xFF00FF00 ? 8 : 16;
        int pen = c.start;
        int mismatches = 0;
        for (const char* p = text; *p; p++) {
            unsigned g = f.GlyphIndex((unsigned char)*p);
            // The entry holds the left, top, right and bottom edges of the glyph in the picture.
            const int* r = f.glyphs[g];
            int adv = f.GlyphWidth(g);
            for (int dy = 0; dy < r[3] - r[1]; dy++)
                for (int dx = 0; dx < adv; dx++) {
                    // The blank draws its cell, which is empty in the sample picture.
                    int want = dx < r[2] - r[0] ? pic.Alpha(r[0] + dx, r[1] + dy) : 0;
                    int got = (int)(shot.At(pen + dx, c.y + dy) >> channelShift & 0xff);
                    // Coverage below the screen's alpha-test reference is not drawn.
                    bool ok = std::abs(got - want) <= 3 || (want <= 5 && got <= want + 3);
                    // Every mismatch is counted, but only the first five are reported, so that one
                    // shifted glyph does not flood the log.
                    if (!ok && mismatches++ < 5)
                        ADD_FAILURE() << "glyph " << *p << " at " << dx << "," << dy << ": want "
                                      << want << " got " << got;
                }
            pen += adv;
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(pen, c.start + w);
        // Nothing beyond the measured width.
        for (int y = c.y; y < c.y + f.cellH; y++)
            for (int x : {c.start - 2, c.start - 1, c.start + w, c.start + w + 1})
                EXPECT_EQ(shot.At(x, y) & 0xffffff, 0u) << x << "," << y;
    }
}

// Scale must change what Print draws and returns, but not what GetTextWidth reports.
TEST_F(FontScreenTest, ScaledCentredTextAndWidthDeltas) {
    CPZBitmapFont f;
    ASSERT_EQ(LoadSample(f, "data\\fonts\\font_sml.txt"), 0) << g_LastError;
    const char* text = "Wide";
    int w = f.GetTextWidth(text);
    f.scaleX = f.scaleY = 2.0f;
    g_Screen->BeginFrame();
    EXPECT_EQ(f.Print(200, 40, text, 0xFFFFFFFF, 2), 2 * w);
    EXPECT_EQ(f.GetTextWidth(text), w) << "unscaled";
    Shot shot = TakeShot();
    ASSERT_EQ(shot.w, 400);
    // The start values are an impossible box, so a frame with nothing bright in it fails the upper
    // check on minX instead of passing.
    int minX = 1 << 30, maxX = -1;
    for (int y = 0; y < shot.h; y++)
        for (int x = 0; x < shot.w; x++)
            if ((shot.At(x, y) & 0xff) > 60) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // At scale 2 the text is 2 * w wide, so centred on 200 it spans 200 - w to 200 + w. The 4
    // pixels of slack leave room for 2 empty picture columns before the first stroke.
    EXPECT_GE(minX, 200 - w);
    EXPECT_LE(minX, 200 - w + 4);
    EXPECT_LT(maxX, 200 + w);

    // A Delta_W line narrows one glyph.
    std::string def = vtxtest::ReadFile(vtxtest::SourceDir() + "/data/fonts/font_sml.txt");
    // LoadSample changes to the source directory before loading, so the path is built from the
    // window's directory and not from the working one.
    std::string path = *dir_ + "/narrow.txt";
    ASSERT_TRUE(vtxtest::WriteFile(path, def + "Delta_W = 65, -3\n"));
    CPZBitmapFont narrow;
    ASSERT_EQ(LoadSample(narrow, path), 0) << g_LastError;
    EXPECT_EQ(narrow.GlyphWidth(narrow.GlyphIndex('A')), f.GlyphWidth(f.GlyphIndex('A')) - 3);
    EXPECT_EQ(narrow.GlyphWidth(narrow.GlyphIndex('B')), f.GlyphWidth(f.GlyphIndex('B')));
}

TEST_F(FontScreenTest, AdditivePrintScalesByAlphaAndRestoresBlending) {
    CPZBitmapFont f;
    ASSERT_EQ(LoadSample(f, "data\\fonts\\font_big.txt"), 0) << g_LastError;
    Picture pic(vtxtest::SourceDir() + "/data/fonts/font_big.png");
    ASSERT_NE(pic.s, nullptr);
    // A fully covered pixel of the 'H' glyph.
    const int* r = f.glyphs[f.GlyphIndex('H')];
    // Position of the pixel within the cell, so it can be added to the print position. Full
    // coverage matters: the grey level then depends only on the colour's alpha and the blend mode.
    int hx = -1, hy = -1;
    for (int y = r[1]; y < r[3] && hx < 0; y++)
        for (int x = r[0]; x < r[2] && hx < 0; x++)
            if (pic.Alpha(x, y) == 255)
                hx = x - r[0], hy = y - r[1];
    ASSERT_GE(hx, 0);

    struct Case {
        bool additive;
        int prints;
        int want; // grey level of the covered pixel
    };
    // Alpha 0x80 is about one half. Additive prints give 128, then 256 limited to 255; normal ones
    // give 128, then 128 plus half of the 128 below, about 192. The normal cases come last, so
    // additive blending left switched on would turn that 192 into 255.
    const Case cases[] = {{true, 1, 128}, {true, 2, 255}, {false, 1, 128}, {false, 2, 192}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.additive << " x" << c.prints);
        g_Screen->BeginFrame();
        f.additive = c.additive;
        for (int i = 0; i < c.prints; i++)
            f.Print(50, 50, "H", 0x80FFFFFF, 0);
        f.additive = false;
        // Additive prints must leave the normal blend function behind them.
        Shot shot = TakeShot();
        ASSERT_EQ(shot.w, 400);
        int got = (int)(shot.At(50 + hx, 50 + hy) & 0xff);
        EXPECT_NEAR(got, c.want, 3);
    }
}

// The archive is opened before the directory changes, and the fonts are then asked for by the
// names the game uses.
TEST_F(FontScreenTest, GameFontsLoadFromThePackedArchive) {
    // The game reads its fonts from data/vtx.dat; run where no loose copy exists.
    ASSERT_EQ(pkio_open_archive((vtxtest::SourceDir() + "/data/vtx.dat").c_str(), -1), PKIO_OK);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The window's own directory has no data folder beside it, so the names can only be found in
    // the archive.
    ASSERT_EQ(chdir(dir_->c_str()), 0);
    for (const char* name :
         {"DATA\\FONTS\\font_sml.txt", "DATA\\FONTS\\font_sml_a.txt", "DATA\\FONTS\\font_big.txt",
          "DATA\\FONTS\\font_shop.txt", "DATA\\FONTS\\font_mgb.txt"}) {
        SCOPED_TRACE(name);
        CPZBitmapFont f;
        EXPECT_EQ(f.Load(name), 0) << g_LastError;
        ASSERT_NE(f.texture, nullptr);
        EXPECT_EQ(f.columns, 16);
        EXPECT_EQ(f.rows, 14);
        EXPECT_GT(f.cellH, 8);
        // Every printable glyph fits its cell and has some width.
        for (int c = 33; c < 127; c++) {
            unsigned g = f.GlyphIndex((unsigned char)c);
            EXPECT_GT(f.GlyphWidth(g), 0) << c;
            EXPECT_LE(f.GlyphWidth(g), f.cellW) << c;
        }
    }
    ASSERT_EQ(chdir(cwd), 0);
    // Open archives are shared by the whole process; closing them keeps later tests from finding
    // files there.
    pkio_close_all();
}

} // namespace
