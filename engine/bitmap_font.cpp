/*
 * Reads a bitmap font from a key file and draws text with it as textured quads. Load resets the
 * font, lets one handler per key fill in the picture, grid and widths, and only then computes the
 * source rectangles of 256 glyphs. Measuring and printing share one path: a text byte is mapped to
 * a glyph cell code for the current g_Language, the font's first code is subtracted, and the
 * resulting index selects a rectangle or a fallback width. The language is looked up for each
 * character, so changing it affects the next call without reloading the font.
 */
#include "engine/bitmap_font.h"

#include <cstring>
#include <strings.h>

#include "engine/external_text.h"
#include "engine/ini_file.h"
#include "engine/log.h"
#include "engine/pz_ilist.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "engine/texture.h"

namespace {

constexpr uint32_t kColourKey = 0xff00ff;

struct CodePair {
    unsigned char from, to;
};

// Language 1: the French letters' glyph cells.
const CodePair kFrenchMap[] = {
    {192, 155}, {194, 96},  {199, 156}, {200, 157}, {201, 130}, {202, 158}, {206, 159}, {219, 160},
    {224, 187}, {226, 128}, {231, 188}, {232, 189}, {233, 162}, {234, 190}, {238, 191}, {251, 192},
};

// Default language: the Central European letters' glyph cells.
const CodePair kDefaultMap[] = {
    {138, 138}, {140, 152}, {141, 142}, {142, 137}, {143, 153}, {154, 170}, {156, 184}, {157, 174},
    {158, 169}, {159, 185}, {163, 150}, {165, 147}, {175, 154}, {179, 182}, {185, 179}, {191, 186},
    {193, 129}, {196, 144}, {198, 148}, {200, 139}, {201, 130}, {202, 149}, {204, 131}, {205, 132},
    {207, 141}, {209, 151}, {210, 143}, {211, 133}, {214, 145}, {216, 140}, {217, 135}, {218, 134},
    {220, 146}, {221, 136}, {223, 91},  {225, 161}, {228, 176}, {230, 180}, {232, 171}, {233, 162},
    {234, 181}, {236, 163}, {237, 164}, {239, 173}, {241, 183}, {242, 175}, {243, 165}, {246, 177},
    {248, 172}, {249, 167}, {250, 166}, {252, 178}, {253, 168},
};

// A full 256-entry lookup built from a short pair list. It starts as the identity, so a code
// without a pair keeps its own value, and then the pairs overwrite theirs: in the French table 233
// gives 162 while 65 stays 65.
struct MapTable {
    unsigned char glyph[256];
    template <size_t N> explicit MapTable(const CodePair (&pairs)[N]) {
        for (int i = 0; i < 256; i++)
            glyph[i] = (unsigned char)i;
        for (const CodePair& p : pairs)
            glyph[p.from] = p.to;
    }
};

const MapTable kFrench(kFrenchMap);
const MapTable kDefault(kDefaultMap);

} // namespace

// The texture must be null before Reset runs, because Reset deletes it.
CPZBitmapFont::CPZBitmapFont()
    : scaleX(1.0f), scaleY(1.0f), additive(false), texture(nullptr), spaceWidth(0) {
    Reset();
}

CPZBitmapFont::~CPZBitmapFont() {
    delete texture;
}

// Returns the grid and glyphs to their defaults, so keys absent from the next file do not keep the
// last font's values. Scale and the additive flag are left as the caller set them.
void CPZBitmapFont::Reset() {
    delete texture;
    texture = nullptr;
    cellW = cellH = 0;
    columns = 16;
    rows = 6;
    firstChar = 32;
    defaultWidth = 12;
    std::memset(glyphs, 0, sizeof glyphs);
}

namespace {

// The font being read and the width changes of its glyphs.
struct FontRead {
    // Both members refer to the caller's storage: the font under Load and its local array of 256
    // deltas, so this is valid only during that call.
    CPZBitmapFont& font;
    int* delta;
};

// Called after the picture and after the grid are read, so BITMAP and char_set may come in either
// order. Integer division drops leftover pixels: a picture 260 wide with 16 columns gives cells of
// 16.
void SetCells(CPZBitmapFont& f) {
    if (!f.texture)
        return;
    f.cellW = f.texture->imageW / f.columns;
    f.cellH = f.texture->imageH / f.rows;
}

int ReadBitmap(CPZIniFile& ini, FontRead& r, int, int) {
    CPZBitmapFont& f = r.font;
    delete f.texture;
    f.texture = new CPZTexture();
    if (f.texture->Load(ini.value, kColourKey) != 0) {
        // The pointer is cleared as well as deleted, since Reset and the destructor delete it
        // again.
        delete f.texture;
        f.texture = nullptr;
        ini.Error("Unable to load bitmap \"%s\"", ini.value);
        return PZ_FAIL;
    }
    SetCells(f);
    return 0;
}

int ReadCharSet(CPZIniFile& ini, FontRead& r, int, int) {
    CPZIList values;
    if (ini.GetIntList(ini.key, &values, 3) == -2)
        return PZ_FAIL;
    // A grid without cells would divide by zero and leave no glyph reachable.
    if (values.data[1] < 1 || values.data[2] < 1) {
        ini.Error("Wrong char_set grid (%i x %i) in key '%s'", values.data[1], values.data[2],
                  ini.key);
        return PZ_FAIL;
    }
    // Any first code is kept: a character below it, or 256 or more past it,
    // has no glyph (GlyphIndex gives an index above 255).
    r.font.firstChar = values.data[0];
    r.font.columns = values.data[1];
    r.font.rows = values.data[2];
    SetCells(r.font);
    return 0;
}

// Serves two rows of the key table; the key's name picks the field, and lo and hi come from the
// row.
int ReadWidth(CPZIniFile& ini, FontRead& r, int lo, int hi) {
    (ini.IsKey("DEFAULT_WIDTH") ? r.font.defaultWidth : r.font.spaceWidth) =
        ini.LimitedValue(lo, hi);
    return 0;
}

int ReadDeltaW(CPZIniFile& ini, FontRead& r, int lo, int hi) {
    CPZIList values;
    if (ini.GetIntList(ini.key, &values, 2) == -2)
        return PZ_FAIL;
    // Wide sums: a first code near the end of the int range must not wrap.
    const long long first = r.font.firstChar, code = values.data[0];
    if (code < first || code > first + 255) {
        ini.Error("Wrong char number (%lli <> [%lli - %lli]) in key '%s'", code, first, first + 256,
                  ini.key);
        return PZ_FAIL;
    }
    int& d = r.delta[code - first];
    // Repeated keys for one glyph add up, with the limit applied after each: 3 and then -1 leave
    // 2. The sum is made in long long so that it cannot overflow before it is limited.
    d = ini.Limit(static_cast<long long>(d) + values.data[1], lo, hi);
    return 0;
}

// Glyph sizes lie within the span limit.
const KeyRow<FontRead> kFontKeys[] = {
    {"BITMAP", nullptr, 0, 0, ReadBitmap},
    {"char_set", nullptr, 0, 0, ReadCharSet},
    {"DEFAULT_WIDTH", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadWidth},
    {"SPACE_WIDTH", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadWidth},
    {"Delta_W", nullptr, -kIniSpanLimit, kIniSpanLimit, ReadDeltaW},
};

} // namespace

// Returns 0 or PZ_FAIL. After a failure the glyph rectangles are still the zeros from Reset, as
// they are filled in only at the end.
int CPZBitmapFont::Load(const char* path) {
    Reset();
    int delta[256] = {};
    CPZIniFile ini;
    FontRead read = {*this, delta};
    if (ini.ReadKeys(path, "CPZBitmapFont::Load",
                     [&] { return ini.ApplyKeyRows(kFontKeys, read); }) < 0)
        return PZ_FAIL;
    if (!texture) {
        ini.Error("Not specified key 'Bitmap'");
        return PZ_FAIL;
    }
    // Done after all keys are read, so DEFAULT_WIDTH may follow the Delta_W keys. With 16 columns
    // and 16 x 20 cells, index 33 is column 1, row 2, which gives left 16 and top 40; a default
    // width of 12 and a delta of 2 put the right edge at 30.
    for (int i = 0; i < 256; i++) {
        int left = (i % columns) * cellW;
        int top = (i / columns) * cellH;
        glyphs[i][0] = left;
        glyphs[i][1] = top;
        glyphs[i][2] = left + defaultWidth + delta[i];
        glyphs[i][3] = top + cellH;
    }
    return 0;
}

unsigned CPZBitmapFont::MapChar(unsigned char c) {
    switch (g_Language) {
    case 1:
        return kFrench.glyph[c];
    case 2:
        // Moves the upper block down by 63, so 192 becomes 129 and 255 becomes 192; lower codes
        // stay as they are.
        return c >= 192 ? c - 63u : c;
    default:
        return kDefault.glyph[c];
    }
}

unsigned CPZBitmapFont::GlyphIndex(unsigned char c) const {
    // The subtraction is unsigned, so a code below firstChar wraps to a huge index. One test
    // against 255 then catches characters on both sides of the table.
    return MapChar(c) - (unsigned)firstChar;
}

int CPZBitmapFont::GlyphWidth(unsigned index) const {
    // The space is recognised by its cell code before the table is consulted, so SPACE_WIDTH sets
    // its advance whatever its rectangle holds. The wide sum avoids int overflow.
    if ((long long)firstChar + index == ' ')
        return spaceWidth;
    if (index > 255)
        return defaultWidth;
    return glyphs[index][2] - glyphs[index][0];
}

// Gives the width in unscaled pixels; Print multiplies it by scaleX itself.
int CPZBitmapFont::GetTextWidth(const char* text) const {
    if (!text)
        return 0;
    int w = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++)
        w += GlyphWidth(GlyphIndex(*p));
    return w;
}

TextLineObserver g_TextLineObserver = nullptr;

// With align 1, x is the right edge of the text, with 2 its centre, and otherwise its left edge.
int CPZBitmapFont::Print(int x, int y, const char* text, uint32_t colour, int align) {
    if (!text)
        return 0;
    float pos = (float)x;
    if (align == 1)
        pos = x - GetTextWidth(text) * scaleX;
    else if (align == 2)
        pos = x - GetTextWidth(text) * scaleX * 0.5f;
    // Runs before the additive branch rewrites the colour, so the observer sees the caller's
    // value. The box is left, top, right and bottom in scaled pixels; empty text is not reported.
    if (g_TextLineObserver && *text) {
        const int box[4] = {(int)pos, y, (int)(pos + GetTextWidth(text) * scaleX),
                            y + (int)(cellH * scaleY)};
        g_TextLineObserver(*this, box, text, colour);
    }

    if (additive) {
        // Scales each colour channel by alpha and keeps alpha itself: a channel of 200 at alpha
        // 128 becomes 200 * 128 / 255 = 100.
        uint32_t a = colour >> 24;
        uint32_t r = (colour & 0xff) * a / 255;
        uint32_t g = (colour >> 8 & 0xff) * a / 255;
        uint32_t b = (colour >> 16 & 0xff) * a / 255;
        colour = a << 24 | b << 16 | g << 8 | r;
        CPZScreen::SetBlendAdditive();
    }
    const bool natural = scaleX == 1.0f && scaleY == 1.0f;
    int drawn = 0;
    CPZQuadBatch::Begin();
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        unsigned index = GlyphIndex(*p);
        // A character without a glyph draws nothing but still advances by the default width.
        if (index < 256 && texture) {
            CPZRect src = {glyphs[index][0], glyphs[index][1], glyphs[index][2], glyphs[index][3]};
            if (natural)
                texture->BltAt((int)pos, y, &src, colour, 0);
            else
                texture->BltScaledXY((int)pos, y, &src, scaleX, scaleY, colour, 0);
        }
        // The pen keeps fractions while the returned total drops them per character. Two glyphs 13
        // wide at scale 0.5 move the pen by 13 but return 12.
        float advance = GlyphWidth(index) * scaleX;
        pos += advance;
        drawn += (int)advance;
    }
    CPZQuadBatch::End();
    if (additive)
        CPZScreen::SetBlendAlpha();
    return drawn;
}
