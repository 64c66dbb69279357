// Reading a picture's pixels in tests: the colour at a point, whether a box
// holds a colour, how many of its pixels pass a test, where lit columns
// begin. Screenshot (screenshot.h) and WindowPicture (x_window.h) take these
// as members; a picture is anything with w, h and At(x, y) from the top left.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <string>
#include <type_traits>

namespace vtxtest {

struct Rgb {
    int r, g, b;
};

inline Rgb RgbOf(uint32_t c) {
    return {static_cast<int>(c >> 16 & 0xff), static_cast<int>(c >> 8 & 0xff),
            static_cast<int>(c & 0xff)};
}

template <class Picture> class PixelReads {
public:
    Rgb Px(int x, int y) const { return RgbOf(Self().At(x, y)); }

    // Whether a pixel of the box [x0, x1] x [y0, y1] (both ends in, held to
    // the picture) passes the test.
    template <class Test> bool Any(int x0, int y0, int x1, int y1, const Test& test) const {
        const Picture& p = Self();
        for (int y = std::max(0, y0); y <= std::min(p.h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(p.w - 1, x1); ++x)
                if (Passes(test, x, y))
                    return true;
        return false;
    }
    // The same within r pixels of (x, y).
    template <class Test> bool Near(int x, int y, const Test& test, int r = 1) const {
        return Any(x - r, y - r, x + r, y + r, test);
    }
    // The pixels of the box [x0, x1) x [y0, y1) (the far ends out, held to
    // the picture) that pass the test.
    template <class Test> int Count(int x0, int y0, int x1, int y1, const Test& test) const {
        const Picture& p = Self();
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x)
                n += Passes(test, x, y) ? 1 : 0;
        return n;
    }
    // The box [x0, x1] x [y0, y1]'s leftmost (rightmost) column with a pixel
    // brighter than level; -1 when none.
    int LeftmostLit(int x0, int y0, int x1, int y1, int level = 40) const {
        for (int x = x0; x <= x1; ++x)
            if (Lit(x, y0, y1, level))
                return x;
        return -1;
    }
    int RightmostLit(int x0, int y0, int x1, int y1, int level = 40) const {
        for (int x = x1; x >= x0; --x)
            if (Lit(x, y0, y1, level))
                return x;
        return -1;
    }
    // "(x,y)=r,g,b", for messages.
    std::string Dump(int x, int y) const {
        const Rgb p = Px(x, y);
        return "(" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(p.r) +
               "," + std::to_string(p.g) + "," + std::to_string(p.b);
    }

private:
    const Picture& Self() const { return static_cast<const Picture&>(*this); }
    // A test takes an Rgb, or the pixel's 0xRRGGBB value.
    template <class Test> bool Passes(const Test& test, int x, int y) const {
        if constexpr (std::is_invocable_r_v<bool, const Test&, Rgb>)
            return test(Px(x, y));
        else
            return test(Self().At(x, y));
    }
    bool Lit(int x, int y0, int y1, int level) const {
        for (int y = y0; y <= y1; ++y) {
            const Rgb p = Px(x, y);
            if (std::max({p.r, p.g, p.b}) > level)
                return true;
        }
        return false;
    }
};

} // namespace vtxtest
