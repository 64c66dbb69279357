/*
 * Checks names and converts scores; parsing and printing share one C locale object, so the decimal
 * point is a dot whatever locale the process has set.
 */
#include "vtxscores/score_text.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

} // namespace

bool PlainText(const std::string& s) {
    if (s.empty() || s.size() > kMaxNameLength)
        return false;
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7f)
            return false;
    return true;
}

bool ParseScore(const std::string& text, double& out) {
    if (text.empty() || text.size() > 64)
        return false;
    char* end = nullptr;
    double v = strtod_l(text.c_str(), &end, CLocale());
    // The end test refuses trailing text such as "1.5x"; v != v catches NaN and the bounds catch
    // infinity.
    if (end != text.c_str() + text.size() || v != v || v > 1e300 || v < -1e300)
        return false;
    out = v;
    return true;
}

std::string FormatScore(double v) {
    char buf[512]; // room for "%.3f" of any finite double
    // uselocale switches the calling thread alone.
    locale_t old = uselocale(CLocale());
    snprintf(buf, sizeof buf, "%.3f", v);
    uselocale(old);
    return buf;
}
