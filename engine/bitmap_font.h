// Bitmap fonts: a picture of glyphs in a grid of equal cells, described by a
// small definition file, drawn one glyph quad per character. Character codes
// are bytes mapped by the text language before the glyph lookup.
#pragma once

#include <cstdint>

class CPZTexture;
class CPZBitmapFont;

// Told of every line Print draws, with its box on the screen (left, top,
// right, bottom: the advances and the cell height, scaled) and colour. Null
// in the game; a test sets it for its own scope to see where a page puts its
// text.
using TextLineObserver = void (*)(const CPZBitmapFont& font, const int box[4], const char* text,
                                  uint32_t colour);
extern TextLineObserver g_TextLineObserver;

class CPZBitmapFont {
public:
    CPZBitmapFont();
    ~CPZBitmapFont();
    CPZBitmapFont(const CPZBitmapFont&) = delete;
    CPZBitmapFont& operator=(const CPZBitmapFont&) = delete;

    void Reset();
    // Reads the definition file; 0 or 0x80004005.
    int Load(const char* path);

    // The character code after the language mapping of g_Language.
    static unsigned MapChar(unsigned char c);
    // MapChar(c) - firstChar as an unsigned number (above 255: no glyph).
    unsigned GlyphIndex(unsigned char c) const;
    // Advance of a glyph index, unscaled.
    int GlyphWidth(unsigned index) const;
    // Sum of the advances, unscaled; 0 for a null text.
    int GetTextWidth(const char* text) const;
    // Draws the text; align 0 left, 1 right edge at x, 2 centred on x.
    // Returns the drawn width; a null text draws nothing and gives 0.
    int Print(int x, int y, const char* text, uint32_t colour, int align);

    float scaleX, scaleY;
    bool additive;
    CPZTexture* texture;
    int glyphs[256][4]; // left, top, right, bottom in the picture
    int cellW, cellH;
    int columns, rows;
    int firstChar;
    int defaultWidth;
    int spaceWidth;
};
