/*
 * Looks for a shared library by building candidate paths and testing them with tfp_test_library,
 * which tries the exact path and then its versioned siblings. IsUsable decides on a file, and
 * tfp_find_library runs the search stages in order and stops at the first hit. Results point into
 * g_candidate or g_confResult, so a caller must copy a path it wants to keep past the next search.
 * The root prefix and the class override are shared state and must be set before searching.
 */
#include "platform/tfp_library.h"

#include "platform/tfp_utils.h"

#include <dlfcn.h>
#include <glob.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <ctype.h>
#include <string>
#include <vector>

namespace {

char g_candidate[TFP_LIB_PATH_MAX];
char g_confResult[TFP_LIB_PATH_MAX];
std::string g_root;
int g_classOverride = 0;

// Multiarch directory name of the build's target, empty when unknown.
const char* Triplet() {
#if defined(__x86_64__) && defined(__ILP32__)
    return "x86_64-linux-gnux32";
#elif defined(__x86_64__)
    return "x86_64-linux-gnu";
#elif defined(__i386__)
    return "i386-linux-gnu";
#elif defined(__aarch64__)
    return "aarch64-linux-gnu";
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
    return "arm-linux-gnueabihf";
#elif defined(__arm__)
    return "arm-linux-gnueabi";
#elif defined(__powerpc64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return "powerpc64le-linux-gnu";
#elif defined(__s390x__)
    return "s390x-linux-gnu";
#elif defined(__riscv) && __riscv_xlen == 64
    return "riscv64-linux-gnu";
#else
    return "";
#endif
}

int ProgramClass() {
    return g_classOverride ? g_classOverride : tfp_get_exe_class();
}

// The checks run from cheap to costly: a file of the wrong class is turned down after a five-byte
// read, and only then does dlopen load the file with its dependencies. The handle is closed again,
// since only the answer is wanted.
bool IsUsable(const char* path) {
    if (access(path, R_OK) != 0)
        return false;
    if (tfp_get_elf_class(path) != ProgramClass())
        return false;
    void* handle = dlopen(path, RTLD_LAZY);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// dst must hold TFP_LIB_PATH_MAX bytes; a longer path is cut to 4095 characters so that the
// terminator fits.
void Copy(char* dst, const std::string& src) {
    size_t n = std::min(src.size(), static_cast<size_t>(TFP_LIB_PATH_MAX - 1));
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Tests path as a candidate; the result points into g_candidate.
const char* TestCandidate(const std::string& path) {
    Copy(g_candidate, path);
    return tfp_test_library(g_candidate) ? g_candidate : nullptr;
}

const char* SearchConf(const std::string& libFile) {
    return tfp_search_ld_conf((g_root + "/etc/ld.so.conf").c_str(), libFile.c_str(), 0);
}

// The fixed library directories, multiarch ones first, under the root prefix.
std::vector<std::string> FixedDirs() {
    std::vector<std::string> dirs;
    std::string triplet = Triplet();
    if (!triplet.empty()) {
        dirs.push_back(g_root + "/usr/lib/" + triplet);
        dirs.push_back(g_root + "/lib/" + triplet);
    }
    for (const char* d : {"/usr/lib", "/lib", "/usr/lib32", "/lib32"})
        dirs.push_back(g_root + d);
    return dirs;
}

// Position right after the ".so" that follows the last '/', or npos.
size_t VersionStart(const char* path) {
    // Starting at the last '/' keeps a ".so" in a directory name from matching. In
    // "/usr/lib/libz.so.1" the ".so" sits at 13, so the result is 16, the index of the '.' before
    // the 1.
    const char* slash = strrchr(path, '/');
    if (!slash)
        return std::string::npos;
    const char* so = strstr(slash, ".so");
    if (!so)
        return std::string::npos;
    return static_cast<size_t>(so + 3 - path);
}

// Reads the number at *p (after an optional '.'); false when there is none.
bool NextNumber(const char*& p, long& value) {
    const char* q = p;
    if (*q == '.')
        ++q;
    if (!isdigit(static_cast<unsigned char>(*q)))
        return false;
    char* end;
    value = strtol(q, &end, 10);
    p = end;
    return true;
}

} // namespace

// A file shorter than five bytes also gives -1. The first four bytes are not compared with the ELF
// magic here; a file of another kind still has to get past dlopen in IsUsable.
int tfp_get_elf_class(const char* path) {
    FILE* f = tfp_fopen_regular(path, "rb");
    if (!f)
        return -1;
    unsigned char head[5];
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    return n == sizeof head ? head[4] : -1;
}

// Numbers are compared by value: for ".so.10" against ".so.2", 10 > 2 gives -1, so .10 comes
// first, where descending text order would put .2 ahead. When one version runs out of numbers the
// longer one goes first, so ".so.1.2" precedes ".so.1".
int tfp_compare_library_versions(const void* pa, const void* pb) {
    const char* a = pa ? *static_cast<const char* const*>(pa) : nullptr;
    const char* b = pb ? *static_cast<const char* const*>(pb) : nullptr;
    if (!a || !b)
        return 0;
    size_t start = VersionStart(a);
    if (start == std::string::npos)
        return 0;
    if (a[start] == '\0')
        return 1;
    if (strlen(b) <= start)
        return -1;
    const char* pa2 = a + start;
    // The offset found in a is used for b too, so both paths must agree up to and including ".so".
    // The matches in tfp_test_library do, as they extend one common path.
    const char* pb2 = b + start;
    for (;;) {
        long na = 0, nb = 0;
        bool hasA = NextNumber(pa2, na);
        bool hasB = NextNumber(pb2, nb);
        if (!hasA)
            return 1;
        if (!hasB)
            return -1;
        if (na < nb)
            return 1;
        if (na > nb)
            return -1;
        const char* peekA = pa2;
        const char* peekB = pb2;
        long dummy;
        if (!NextNumber(peekA, dummy))
            return 1;
        if (!NextNumber(peekB, dummy))
            return -1;
    }
}

int tfp_test_library(char* buf) {
    if (IsUsable(buf))
        return 1;
    std::string pattern = std::string(buf) + ".*";
    glob_t g;
    memset(&g, 0, sizeof g);
    if (glob(pattern.c_str(), 0, nullptr, &g) != 0) {
        globfree(&g);
        return 0;
    }
    std::vector<const char*> matches(g.gl_pathv, g.gl_pathv + g.gl_pathc);
    // A stable merge sort stays within bounds even though the order is not strict.
    if (matches.size() > 1)
        std::stable_sort(matches.begin(), matches.end(), [](const char* x, const char* y) {
            return tfp_compare_library_versions(&x, &y) < 0;
        });
    int found = 0;
    for (const char* m : matches) {
        if (IsUsable(m)) {
            // m points into g, so the name has to be copied before globfree.
            Copy(buf, m);
            found = 1;
            break;
        }
    }
    globfree(&g);
    return found;
}

// Reads the file line by line up to the first hit. The depth limit ends files that include each
// other in a circle. A hit inside an include is already in g_confResult when the recursion
// returns, so the pointer is passed on as it is.
const char* tfp_search_ld_conf(const char* file, const char* libFile, int depth) {
    if (depth > 10 || !file || !libFile)
        return nullptr;
    FILE* f = tfp_fopen_regular(file, "r");
    if (!f)
        return nullptr;
    std::string fileDir = file;
    size_t slash = fileDir.rfind('/');
    fileDir = slash == std::string::npos ? std::string(".") : fileDir.substr(0, slash);

    const char* result = nullptr;
    std::vector<char> line(TFP_LIB_PATH_MAX);
    while (!result && fgets(line.data(), static_cast<int>(line.size()), f)) {
        line[strcspn(line.data(), "\r\n")] = '\0';
        const char* text = line.data();
        if (!*text)
            continue;
        if (text[0] == '/') {
            // tfp_test_library may rewrite its buffer with a versioned name, so it gets a local
            // one; g_confResult is written on a hit only.
            char candidate[TFP_LIB_PATH_MAX];
            Copy(candidate, std::string(text) + "/" + libFile);
            if (tfp_test_library(candidate)) {
                Copy(g_confResult, candidate);
                result = g_confResult;
            }
        } else if (strncmp(text, "include", 7) == 0) {
            const char* pattern = text + 7;
            while (*pattern == ' ' || *pattern == '\t')
                ++pattern;
            if (!*pattern)
                continue;
            // Absolute patterns stand as written; relative ones start at this file's folder.
            std::string full = pattern[0] == '/' ? std::string(pattern) : fileDir + "/" + pattern;
            glob_t g;
            memset(&g, 0, sizeof g);
            if (glob(full.c_str(), 0, nullptr, &g) == 0) {
                for (size_t i = 0; i < g.gl_pathc && !result; ++i)
                    result = tfp_search_ld_conf(g.gl_pathv[i], libFile, depth + 1);
            }
            globfree(&g);
        }
    }
    fclose(f);
    return result;
}

// With a dir, only that directory is tested, and version plays no part. Otherwise the stages are
// the loader's own search, LD_LIBRARY_PATH, then the configuration file and the fixed directories.
// For name "z" and version 1, versioned is "libz.so.1" and base is "libz.so".
const char* tfp_find_library(int loadByName, const char* dir, const char* name, int version) {
    if (!name)
        return nullptr;
    std::string base = std::string("lib") + name + ".so";
    std::string versioned = base + "." + std::to_string(version);
    if (dir)
        return TestCandidate(std::string(dir) + "/" + base);

    if (loadByName) {
        for (const std::string& bare : {versioned, base, std::string("lib") + name}) {
            void* handle = dlopen(bare.c_str(), RTLD_LAZY);
            if (handle) {
                dlclose(handle);
                // The result is the bare name, not a path, as dlopen does not tell where it found
                // the file.
                Copy(g_candidate, bare);
                return g_candidate;
            }
        }
    }

    const char* env = getenv("LD_LIBRARY_PATH");
    if (env && *env) {
        std::string paths = env;
        size_t pos = 0;
        // For "a:b" pos takes the values 0, 2 and then 4, which is past the size of 3 and ends the
        // loop. Empty elements, as in "a::b", are skipped.
        while (pos <= paths.size()) {
            size_t end = paths.find(':', pos);
            if (end == std::string::npos)
                end = paths.size();
            std::string element = paths.substr(pos, end - pos);
            if (!element.empty())
                if (const char* r = TestCandidate(element + "/" + base))
                    return r;
            pos = end + 1;
        }
    }

    std::vector<std::string> dirs = FixedDirs();
    // The versioned name goes through the configuration file and all fixed directories before the
    // plain one gets a turn, so "libz.so.1" in a late directory beats "libz.so" in an early one.
    for (const std::string& file : {versioned, base}) {
        if (const char* r = SearchConf(file))
            return r;
        for (const std::string& d : dirs)
            if (const char* r = TestCandidate(d + "/" + file))
                return r;
    }
    return nullptr;
}

// Trailing slashes go, since the fixed paths bring their own; "/" thus ends up as the empty
// prefix.
void tfp_library_set_root(const char* root) {
    g_root = root ? root : "";
    while (!g_root.empty() && g_root.back() == '/')
        g_root.pop_back();
}

void tfp_library_set_class(int elfClass) {
    g_classOverride = elfClass;
}
