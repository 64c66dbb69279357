#include "platform/profile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/atomic_file.h"
#include "platform/platform_log.h"
#include "platform/tfp_utils.h"

namespace {

struct ProfileCache {
    std::string text;
    std::string path;
    bool valid = false;
};

ProfileCache g_cache;
// Files found but refused (too long, no regular file): said once, when read.
std::set<std::string> g_refused;
// Files whose new text would pass the reader's cap: said once until a write
// of them fits again.
std::set<std::string> g_overCap;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// One line of the cached text split into its parts. A setting line has a key
// and a non-empty value; every other line only has begin/end.
struct Line {
    const char* begin;
    const char* end; // the line break, or the end of the text
    bool setting;
    const char* key;
    size_t keyLen;
    const char* value;
    size_t valueLen;
};

// Lines run to the next '\n' or the end of the text; a zero byte inside the
// file is an ordinary byte of its line, so a rewrite keeps it and what follows.
Line ParseLine(const char* p, const char* textEnd) {
    Line l{};
    l.begin = p;
    l.end = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(textEnd - p)));
    if (!l.end)
        l.end = textEnd;
    const char* q = p;
    while (q < l.end && IsBlank(*q))
        ++q;
    l.key = q;
    while (q < l.end && !IsBlank(*q))
        ++q;
    l.keyLen = q - l.key;
    if (l.keyLen == 0 || q == l.end)
        return l;
    const char* v = q;
    while (v < l.end && IsBlank(*v))
        ++v;
    const char* e = l.end;
    while (e > v && IsBlank(e[-1]))
        --e;
    if (e == v)
        return l;
    l.setting = true;
    l.value = v;
    l.valueLen = e - v;
    return l;
}

bool KeyMatches(const Line& l, const char* key) {
    return l.setting && strlen(key) == l.keyLen && strncasecmp(l.key, key, l.keyLen) == 0;
}

} // namespace

int ProfileCacheLoad(const char* path) {
    if (!path)
        return 0;
    if (g_cache.valid && g_cache.path == path)
        return 1;
    if (g_refused.count(path)) {
        struct stat st;
        if (stat(path, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > PROFILE_MAX_FILE_SIZE))
            return 0;
        g_refused.erase(path);
    }
    ProfileCacheFree();
    FILE* f = tfp_fopen_regular(path, "rb");
    if (!f) {
        if (errno != ENOENT)
            g_refused.insert(path); // a FIFO, a directory or a device: logged by the open
        return 0;
    }
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    if (size > PROFILE_MAX_FILE_SIZE && g_refused.insert(path).second)
        tfp_log_error("Settings file '%s' not read: it is over %ld bytes long", path,
                      PROFILE_MAX_FILE_SIZE);
    if (size < 0 || size > PROFILE_MAX_FILE_SIZE || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return 0;
    }
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && fread(&text[0], 1, text.size(), f) != text.size()) {
        fclose(f);
        return 0;
    }
    fclose(f);
    g_cache.text = std::move(text);
    g_cache.path = path;
    g_cache.valid = true;
    return 1;
}

void ProfileCacheFree() {
    g_cache.text.clear();
    g_cache.text.shrink_to_fit();
    g_cache.path.clear();
    g_cache.valid = false;
}

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                            int size, const char* file) {
    if (!section || !key || !ProfileCacheLoad(file))
        return lstrcpyn(buf, def, size);
    int count = 0;
    const char* p = g_cache.text.data();
    const char* textEnd = p + g_cache.text.size();
    for (;;) {
        Line l = ParseLine(p, textEnd);
        if (KeyMatches(l, key)) {
            std::string value(l.value, l.valueLen);
            count = lstrcpyn(buf, value.c_str(), size);
        }
        if (l.end == textEnd)
            break;
        p = l.end + 1;
    }
    if (count > 0)
        return count;
    return lstrcpyn(buf, def, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    char buf[64];
    if (GetPrivateProfileString(section, key, "", buf, sizeof buf, file) == 0)
        return def;
    errno = 0;
    long v = strtol(buf, nullptr, 10);
    if (v > 2147483647L)
        return 2147483647;
    if (v < -2147483647L - 1)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

int WritePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file) {
    (void)section;
    if (!key || !value || !file)
        return 0;
    if (!ProfileCacheLoad(file)) {
        if (g_refused.count(file))
            return 0; // said when it was read
        // A file that is not there is not created (an optional settings
        // file); one that is there but cannot be read loses the value.
        struct stat st;
        if (stat(file, &st) != 0 && errno == ENOENT)
            tfp_log("Can't save '%s' config value because the file '%s' was not found.", key, file);
        else
            tfp_log_error("Can't save '%s' config value because the file '%s' cannot be read.", key,
                          file);
        return 0;
    }

    std::string out;
    out.reserve(g_cache.text.size() + strlen(key) + strlen(value) + 3);
    bool matched = false;
    const char* p = g_cache.text.data();
    const char* textEnd = p + g_cache.text.size();
    for (;;) {
        Line l = ParseLine(p, textEnd);
        bool last = l.end == textEnd;
        if (KeyMatches(l, key)) {
            out.append(key).append(" ").append(value).append("\n");
            matched = true;
        } else {
            if (l.setting) {
                size_t keyEnd = (l.key - l.begin) + l.keyLen;
                out.append(l.begin, keyEnd).append(" ");
                out.append(l.begin + keyEnd + 1, l.end);
            } else {
                out.append(l.begin, l.end);
            }
            if (!last)
                out.append("\n");
        }
        if (last)
            break;
        p = l.end + 1;
    }
    if (!matched) {
        // A last line without its break must not swallow the new one.
        if (!out.empty() && out.back() != '\n')
            out.append("\n");
        out.append(key).append(" ").append(value).append("\n");
    }

    // A file the next read would refuse is never written: the old one stays.
    if (out.size() > static_cast<size_t>(PROFILE_MAX_FILE_SIZE)) {
        if (g_overCap.insert(file).second)
            tfp_log_error("Can't save '%s' config value into the file '%s': it would be over %ld "
                          "bytes long; the file is kept as it was.",
                          key, file, PROFILE_MAX_FILE_SIZE);
        return EOF;
    }
    g_overCap.erase(file);

    // A failed write keeps the old file; a linked settings file stays a link.
    std::string error;
    if (!tfp_write_file_atomic(file, out, &error)) {
        tfp_log_error("Can't save '%s' config value into the file '%s' (%s).", key, file,
                      error.c_str());
        return EOF;
    }
    ProfileCacheFree();
    return 0;
}

int lstrcpyn(char* dst, const char* src, int size) {
    if (!dst || size < 1)
        return 0;
    if (!src) {
        dst[0] = '\0';
        return 0;
    }
    int n = 0;
    while (n < size - 1 && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = '\0';
    return n;
}

int _snprintf(char* buf, int size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n;
    if (!buf || size < 1) {
        n = vsnprintf(nullptr, 0, fmt, ap);
    } else if (size == 1) {
        buf[0] = '\0';
        n = vsnprintf(nullptr, 0, fmt, ap);
    } else {
        n = vsnprintf(buf, static_cast<size_t>(size - 1), fmt, ap);
        if (n < 0)
            buf[size - 1] = '\0';
    }
    va_end(ap);
    return n;
}

char* GetKeyNameText(int key, char* buf, int size) {
    (void)key;
    if (buf && size > 0)
        buf[0] = '\0';
    return buf;
}

int GetCurrentDirectory(int size, char* buf) {
    lstrcpyn(buf, ".", size);
    return 1;
}

void ConvertPathSeparators(char* text) {
    if (!text)
        return;
    for (; *text; ++text)
        if (*text == '\\')
            *text = '/';
}

int IsRegularFile(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}
