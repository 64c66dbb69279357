/*
 * Opens the GnuTLS shared library on demand and publishes its entry points in one global table.
 * Loading, the loaded query and the library override share one state behind a mutex. That lock
 * does not cover calls made through the table, so a caller needs a true result from
 * tfp_gnutls_load first.
 */
#include "platform/tfp_gnutls.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/platform_log.h"

TfpGnuTlsTable g_GnuTLS;

namespace {

struct LoaderState {
    std::mutex lock;
    bool tried = false;
    bool loaded = false;
    std::string library = kTfpGnuTlsLibrary;
    std::string failure;
};

LoaderState& State() {
    static LoaderState s;
    return s;
}

bool Resolve(void* handle, std::string& failure) {
    // Filled locally and copied out at the end, so a symbol missing halfway leaves g_GnuTLS
    // untouched.
    TfpGnuTlsTable t{};
#define TFP_GNUTLS_RESOLVE(ret, name, params)                                                      \
    t.name = reinterpret_cast<ret(*) params>(dlsym(handle, #name));                                \
    if (!t.name) {                                                                                 \
        failure = "no entry point " #name;                                                         \
        return false;                                                                              \
    }
    TFP_GNUTLS_FUNCS(TFP_GNUTLS_RESOLVE)
#undef TFP_GNUTLS_RESOLVE
    auto* freeVar = static_cast<gnutls_free_function*>(dlsym(handle, "gnutls_free"));
    // dlsym gives the address of the library's variable, so both that address and the function
    // pointer stored there must be non-null.
    if (!freeVar || !*freeVar) {
        failure = "no entry point gnutls_free";
        return false;
    }
    t.freeMemory = *freeVar;
    g_GnuTLS = t;
    return true;
}

} // namespace

bool tfp_gnutls_load(std::string* why) {
    LoaderState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.tried) {
        // Set before the attempt, so a failed load is not retried.
        s.tried = true;
        // Kept open for the rest of the run: sessions and credentials live in it.
        void* handle = dlopen(s.library.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* e = dlerror();
            s.failure = "cannot load " + s.library + ": " + (e ? e : "unknown error");
        } else if (!Resolve(handle, s.failure)) {
            // Yields, for example, "libgnutls.so.30: no entry point gnutls_bye".
            s.failure = s.library + ": " + s.failure;
            dlclose(handle);
        } else {
            s.loaded = true;
            tfp_log("TLS: %s loaded", s.library.c_str());
        }
        if (!s.loaded)
            tfp_log_error("TLS: %s; online scores are not available", s.failure.c_str());
    }
    if (!s.loaded && why)
        *why = s.failure;
    return s.loaded;
}

bool tfp_gnutls_loaded() {
    LoaderState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.loaded;
}

void tfp_gnutls_set_library(const char* path) {
    LoaderState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // An empty path also selects the default; once tried is set, a new name no longer affects
    // loading.
    s.library = path && *path ? path : kTfpGnuTlsLibrary;
}
