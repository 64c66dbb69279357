/*
 * Opens GTK 3 with dlopen and fills g_Gtk through dlsym, all entries or none. The outcome is kept
 * in g_state, so a directory has an effect only when it is set before the first load. Callers may
 * use the table once a load has answered 1.
 */
#include "platform/tfp_gtk.h"

#include "platform/platform_log.h"

#include <dlfcn.h>

#include <string>

TfpGtkTable g_Gtk;

namespace {

constexpr const char* kGtkLibrary = "libgtk-3.so.0";

int g_state = 0; // 0 not tried, 1 loaded, -1 failed
void* g_handle = nullptr;
std::string g_directory;

template <typename T> void Assign(T& slot, void* address) {
    slot = reinterpret_cast<T>(address);
}

} // namespace

int tfp_gtk_load() {
    if (g_state != 0)
        return g_state > 0 ? 1 : 0;
    // Marked failed up front, so the early returns below need no bookkeeping of their own.
    g_state = -1;
    const std::string path = g_directory.empty() ? kGtkLibrary : g_directory + "/" + kGtkLibrary;
    g_handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!g_handle) {
        const char* why = dlerror();
        tfp_log("GTK library %s not loaded: %s", kGtkLibrary, why ? why : "not found");
        return 0;
    }
    const char* missing = nullptr;
    // GObject's functions come with GTK's own dependencies.
#define TFP_GTK_RESOLVE(name)                                                                      \
    Assign(g_Gtk.name, dlsym(g_handle, #name));                                                    \
    if (!g_Gtk.name && !missing)                                                                   \
        missing = #name;
    TFP_GTK_FUNCS(TFP_GTK_RESOLVE)
#undef TFP_GTK_RESOLVE
    if (missing) {
        tfp_log("GTK entry point %s not found", missing);
        // The table is emptied before dlclose, as pointers into an unloaded library would dangle.
        g_Gtk = TfpGtkTable();
        dlclose(g_handle);
        g_handle = nullptr;
        return 0;
    }
    g_state = 1;
    return 1;
}

void tfp_gtk_set_directory(const char* dir) {
    g_directory = dir ? dir : "";
    // A lone "/" is kept, since an empty directory selects the system search.
    while (g_directory.size() > 1 && g_directory.back() == '/')
        g_directory.pop_back();
}
