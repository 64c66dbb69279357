/*
 * Splits the name at either slash and rejects a component of exactly two dots: "a/../b" fails,
 * "a..b" passes.
 */
#include "engine/write_name.h"

bool IsSafeWriteName(const char* name) {
    if (!name || !*name || name[0] == '/' || name[0] == '\\')
        return false;
    const char* p = name;
    while (*p) {
        const char* end = p;
        while (*end && *end != '/' && *end != '\\')
            ++end;
        if (end - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *end ? end + 1 : end;
    }
    return true;
}
