#include "platform/tfp_ffmpeg.h"

#include "platform/platform_log.h"

#include <dlfcn.h>

#include <string>

TfpFfmpegTable g_FFmpeg;

namespace {

// Dependencies first, so that each library finds those it was linked with.
enum Library { avutil, swresample, swscale, avcodec, avformat, kLibraryCount };

struct LibraryName {
    const char* name;
    int major;
};

const LibraryName kLibraries[kLibraryCount] = {
    {"avutil", LIBAVUTIL_VERSION_MAJOR},     {"swresample", LIBSWRESAMPLE_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},   {"avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"avformat", LIBAVFORMAT_VERSION_MAJOR},
};

void* g_handles[kLibraryCount] = {};
int g_loads = 0;
std::string g_directory;

void CloseAll() {
    g_FFmpeg = TfpFfmpegTable();
    for (int i = kLibraryCount - 1; i >= 0; --i) {
        if (g_handles[i])
            dlclose(g_handles[i]);
        g_handles[i] = nullptr;
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The libraries' dependencies keep blocks from their start-up for good; once
// unmapped, LeakSanitizer can neither see the pointers to them nor name their
// module. Builds with it keep the libraries mapped after the last unload (the
// table is cleared all the same).
constexpr int kOpenFlags = RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kOpenFlags = RTLD_LAZY | RTLD_LOCAL;
#endif

void* Open(const LibraryName& lib) {
    const std::string soname = "lib" + std::string(lib.name) + ".so." + std::to_string(lib.major);
    // From a folder, only the file of the right major version will do.
    const std::string path = g_directory.empty() ? soname : g_directory + "/" + soname;
    return dlopen(path.c_str(), kOpenFlags);
}

template <typename T> void Assign(T& slot, void* address) {
    slot = reinterpret_cast<T>(address);
}

} // namespace

int tfp_ffmpeg_load() {
    if (g_loads > 0) {
        ++g_loads;
        return 1;
    }
    for (int i = 0; i < kLibraryCount; ++i) {
        g_handles[i] = Open(kLibraries[i]);
        if (!g_handles[i]) {
            const char* why = dlerror();
            tfp_log("FFmpeg library lib%s.so.%d not loaded: %s", kLibraries[i].name,
                    kLibraries[i].major, why ? why : "not found");
            CloseAll();
            return 0;
        }
    }
    const char* missing = nullptr;
#define TFP_FFMPEG_RESOLVE(lib, name)                                                              \
    Assign(g_FFmpeg.name, dlsym(g_handles[lib], #name));                                           \
    if (!g_FFmpeg.name && !missing)                                                                \
        missing = #name;
    TFP_FFMPEG_FUNCS(TFP_FFMPEG_RESOLVE)
#undef TFP_FFMPEG_RESOLVE
    if (missing) {
        tfp_log("FFmpeg entry point %s not found", missing);
        CloseAll();
        return 0;
    }
    g_loads = 1;
    return 1;
}

void tfp_ffmpeg_unload() {
    if (g_loads <= 0 || --g_loads > 0)
        return;
    CloseAll();
}

int tfp_ffmpeg_loaded() {
    return g_loads > 0 ? 1 : 0;
}

void tfp_ffmpeg_set_directory(const char* dir) {
    g_directory = dir ? dir : "";
    while (g_directory.size() > 1 && g_directory.back() == '/')
        g_directory.pop_back();
}
