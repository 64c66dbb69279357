/*
 * Gathers platform helpers that mostly stand alone: a modal message box over the GTK table, a
 * sectioned key=value store, the display mode list, frame counting, and a few timing and process
 * calls. The store is parsed into vectors in file order, changed in memory and written to disk
 * only by tfp_ini_save. The mode list merges SDL's modes, an X configuration file and five
 * standard sizes, then filters them by size. The frame counters, the measured CPU speed and the
 * result buffers of the store's getters are file-wide state shared by all callers.
 */
#include "platform/tfp_misc.h"

#include "platform/atomic_file.h"
#include "platform/platform_log.h"
#include "platform/quit_request.h"
#include "platform/tfp_gtk.h"
#include "platform/tfp_utils.h"

#include <SDL/SDL.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/select.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif
#include <time.h>

#include <algorithm>
#include <ctype.h>
#include <set>
#include <string>
#include <vector>

namespace {

// ---- message box

bool g_gtkTried = false;
bool g_gtkReady = false;

// Ends the gtk_main of tfp_message_box. loopRunning points to that function's local flag, which
// lets gtk_main_quit run once only, whether OK, the window manager or a signal destroyed the
// dialog.
void OnDialogDestroyed(GtkWidget*, gpointer loopRunning) {
    bool* running = static_cast<bool*>(loopRunning);
    if (*running) {
        *running = false;
        g_Gtk.gtk_main_quit();
    }
}

void OnOkClicked(GtkWidget*, gpointer dialog) {
    tfp_message_box_close(dialog);
}

// How often the box looks for SIGTERM and SIGINT.
constexpr unsigned kQuitPollMilliseconds = 50;

bool g_quitPollEnded = false;

// A signal's wish to end the game ends the box as OK does.
gboolean PollQuitSignal(gpointer dialog) {
    if (tfp_quit_pending() != TFP_QUIT_SIGNAL)
        return TRUE;
    // Returning FALSE makes GLib drop the timer, so this flag tells tfp_message_box not to remove
    // it a second time.
    g_quitPollEnded = true;
    tfp_message_box_close(dialog);
    return FALSE;
}

// ---- sectioned store

struct Entry {
    std::string key;
    std::string value;
};

struct Section {
    std::string name;
    std::vector<Entry> entries;
};

// Separate buffers let one result of tfp_ini_get and one of tfp_ini_get_nocase be held together;
// the next hit of the same getter overwrites its own.
char g_iniBuf[1024];
char g_iniBufNocase[1024];

// ---- frame statistics

struct FpsState {
    long ticks = 0;
    struct timeval start = {0, 0};
    // counters[0] belongs to the second held in the field below, counters[1] to the one before it,
    // and so on for ten seconds.
    int counters[10] = {0};
    bool haveSecond = false;
    long second = 0;
    struct timeval previous = {0, 0};
};

FpsState g_fps;
void (*g_fpsClock)(struct timeval*) = nullptr;

void Now(struct timeval* tv) {
    if (g_fpsClock)
        g_fpsClock(tv);
    else
        gettimeofday(tv, nullptr);
}

double g_cpuMhz = -1;

// Outside x86 the count is in nanoseconds, so tfp_cpu_mhz then comes out near 1000 whatever the
// processor.
unsigned long long CycleCount() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<unsigned long long>(ts.tv_sec) * 1000000000ull + ts.tv_nsec;
#endif
}

const char* const kStandardModes[] = {"640x480", "800x600", "1024x768", "1280x1024", "1600x1200"};

// The list ends with a null pointer, which the extra zeroed slot supplies. The array and its
// strings are separate C allocations, to be released with free by whoever takes the list.
char** NewList(const std::vector<std::string>& names) {
    char** list = static_cast<char**>(calloc(names.size() + 1, sizeof(char*)));
    if (!list)
        return nullptr;
    for (size_t i = 0; i < names.size(); ++i)
        list[i] = strdup(names[i].c_str());
    return list;
}

// Text after the second number is ignored, so "1024x768_60" gives 1024 by 768. The upper bound
// keeps both casts within 16 bits; r is untouched on failure.
bool ParseMode(const std::string& name, tfp_mode_rect& r) {
    int w = 0, h = 0;
    if (sscanf(name.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 || w > 65535 || h > 65535)
        return false;
    r.w = static_cast<uint16_t>(w);
    r.h = static_cast<uint16_t>(h);
    return true;
}

std::string StripQuotes(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    return s;
}

std::string SkipBlanks(const std::string& s, size_t from) {
    while (from < s.size() && isspace(static_cast<unsigned char>(s[from])))
        ++from;
    return s.substr(std::min(from, s.size()));
}

struct ConfRecord {
    std::string name;
    std::string modes;
};

// Mode names of the screen that the newest server layout refers to; empty
// when the file gives none.
std::vector<std::string> ConfiguredModes(FILE* f) {
    // Both lists run from the last section in the file to the first, so front() and the search
    // below prefer later sections. Lines are lowercased on reading, which makes names match
    // without regard to case.
    std::vector<ConfRecord> layouts, screens;
    ConfRecord* current = nullptr;
    bool inSection = false;
    char buf[1024];
    while (fgets(buf, sizeof buf, f)) {
        std::string line = buf;
        for (char& c : line)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        line = SkipBlanks(line, 0);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (!inSection) {
            if (line.compare(0, 7, "section") == 0) {
                inSection = true;
                std::string name = StripQuotes(SkipBlanks(line, 7));
                while (!name.empty() && isspace(static_cast<unsigned char>(name.back())))
                    name.pop_back();
                current = nullptr;
                if (name == "serverlayout") {
                    // Inserting moves the older records, but current is set anew right after, so
                    // it does not point at a moved one.
                    layouts.insert(layouts.begin(), ConfRecord());
                    current = &layouts.front();
                } else if (name == "screen") {
                    screens.insert(screens.begin(), ConfRecord());
                    current = &screens.front();
                }
            }
            continue;
        }
        if (line.compare(0, 10, "endsection") == 0) {
            inSection = false;
            current = nullptr;
        } else if (current) {
            // In a layout the Identifier and Screen lines share the name field, and the later of
            // them wins.
            if (line.compare(0, 10, "identifier") == 0)
                current->name = StripQuotes(SkipBlanks(line, 10));
            else if (line.compare(0, 6, "screen") == 0)
                current->name = SkipBlanks(line, 6);
            else if (line.compare(0, 5, "modes") == 0) {
                if (!current->modes.empty())
                    current->modes += ' ';
                current->modes += SkipBlanks(line, 5);
            }
        }
    }
    if (layouts.empty())
        return {};
    // What follows the Screen keyword may look like 0 "screen0" 0 0, where the quoted part is the
    // name. Without quotes, the text from the first letter to the next blank is taken, so 0
    // screen0 gives screen0.
    const std::string& ref = layouts.front().name;
    std::string screenName;
    size_t q1 = ref.find('"');
    size_t q2 = q1 == std::string::npos ? q1 : ref.find('"', q1 + 1);
    if (q2 != std::string::npos) {
        screenName = ref.substr(q1 + 1, q2 - q1 - 1);
    } else {
        size_t start = 0;
        while (start < ref.size() && !isalpha(static_cast<unsigned char>(ref[start])))
            ++start;
        size_t end = start;
        while (end < ref.size() && !isspace(static_cast<unsigned char>(ref[end])))
            ++end;
        screenName = ref.substr(start, end - start);
    }
    if (screenName.empty())
        return {};
    const ConfRecord* screen = nullptr;
    for (const ConfRecord& s : screens) {
        std::string id = s.name;
        while (!id.empty() && isspace(static_cast<unsigned char>(id.back())))
            id.pop_back();
        if (id == screenName) {
            screen = &s;
            break;
        }
    }
    if (!screen || screen->modes.empty())
        return {};
    std::vector<std::string> names;
    std::string word;
    auto flush = [&]() {
        if (!word.empty() && std::find(names.begin(), names.end(), word) == names.end())
            names.push_back(word);
        word.clear();
    };
    for (char c : screen->modes) {
        if (c == '"')
            continue;
        if (c == ' ' || iscntrl(static_cast<unsigned char>(c)))
            flush();
        else
            word += c;
    }
    flush();
    return names;
}

} // namespace

// Blocks until the dialog is gone and answers 0 in every case. GTK is set up by the first call
// only, and a failure is remembered too, so later boxes go straight to stderr.
int tfp_message_box(const char* title, const char* text) {
    if (!title)
        title = "";
    if (!text)
        text = "";
    // A grab would keep mouse and keyboard with the game's window, out of the dialog's reach.
    if (SDL_WasInit(SDL_INIT_EVERYTHING))
        SDL_WM_GrabInput(SDL_GRAB_OFF);
    if (!g_gtkTried) {
        g_gtkTried = true;
        if (tfp_gtk_load()) {
            // GTK must not switch the process locale: definition files parse with '.'.
            g_Gtk.gtk_disable_setlocale();
            // Unlike gtk_init, this reports a missing display instead of ending the program, which
            // leaves the way to stderr open.
            g_gtkReady = g_Gtk.gtk_init_check(nullptr, nullptr);
        }
    }
    if (!g_gtkReady) {
        fprintf(stderr, "%s: %s\n", title, text);
        return 0;
    }

    // GTK's checked casts would call into GTK by name; the types are known here.
    bool running = true;
    GtkWidget* dialog = g_Gtk.gtk_dialog_new();
    GtkWindow* window = reinterpret_cast<GtkWindow*>(dialog);
    GtkDialog* asDialog = reinterpret_cast<GtkDialog*>(dialog);
    g_Gtk.gtk_window_set_title(window, title);
    g_Gtk.gtk_window_set_position(window, GTK_WIN_POS_CENTER_ALWAYS);
    GtkWidget* label = g_Gtk.gtk_label_new(text);
    g_Gtk.gtk_widget_set_margin_start(label, 16);
    g_Gtk.gtk_widget_set_margin_end(label, 16);
    g_Gtk.gtk_widget_set_margin_top(label, 16);
    g_Gtk.gtk_widget_set_margin_bottom(label, 16);
    g_Gtk.gtk_box_pack_start(reinterpret_cast<GtkBox*>(g_Gtk.gtk_dialog_get_content_area(asDialog)),
                             label, TRUE, TRUE, 0);
    GtkWidget* ok = g_Gtk.gtk_dialog_add_button(asDialog, "OK", GTK_RESPONSE_OK);
    g_Gtk.g_signal_connect_data(ok, "clicked", G_CALLBACK(OnOkClicked), dialog, nullptr,
                                GConnectFlags(0));
    // Closing the window through the window manager destroys it, which ends the box too.
    g_Gtk.g_signal_connect_data(dialog, "destroy", G_CALLBACK(OnDialogDestroyed), &running, nullptr,
                                GConnectFlags(0));
    g_Gtk.gtk_widget_show_all(dialog);
    g_Gtk.gtk_widget_grab_focus(ok);
    g_quitPollEnded = false;
    // The timer carries the dialog pointer, so it must not outlive this box.
    const guint poll = g_Gtk.g_timeout_add(kQuitPollMilliseconds, PollQuitSignal, dialog);
    g_Gtk.gtk_main();
    if (!g_quitPollEnded)
        g_Gtk.g_source_remove(poll);
    // Works off what the destroyed window left queued, as gtk_main has already ended.
    while (g_Gtk.gtk_events_pending())
        g_Gtk.gtk_main_iteration();
    return 0;
}

// Does nothing while the table is empty. The destroy signal leads on to OnDialogDestroyed, which
// ends the loop.
void tfp_message_box_close(void* dialog) {
    if (dialog && g_Gtk.gtk_widget_destroy)
        g_Gtk.gtk_widget_destroy(static_cast<GtkWidget*>(dialog));
}

struct tfp_ini {
    std::string path;
    std::vector<Section> sections;
};

// Never answers null: with a missing file the store is empty but keeps the path, so tfp_ini_save
// can create the file. Comments and sections without keys are not kept, so a later save writes the
// file without them.
tfp_ini* tfp_ini_load(const char* path) {
    tfp_ini* ini = new tfp_ini;
    ini->path = path ? path : "";
    FILE* f = path ? tfp_fopen(path, "r") : nullptr;
    if (!f)
        return ini;
    std::string section;
    bool haveSection = false;
    char buf[1024];
    while (fgets(buf, sizeof buf, f)) {
        buf[strcspn(buf, "\n")] = '\0';
        buf[strcspn(buf, "\r")] = '\0';
        const char* line = buf;
        while (*line == ' ' || *line == '\t')
            ++line;
        if (!*line || *line == ';' || *line == '#')
            continue;
        if (*line == '[') {
            // A '[' line without ']' is passed over, and the section before it stays current.
            const char* end = strchr(line, ']');
            if (end) {
                section.assign(line + 1, end - line - 1);
                haveSection = true;
            }
            continue;
        }
        const char* eq = strchr(line, '=');
        // Keys before the first section line belong to no section and are skipped.
        if (!eq || !haveSection)
            continue;
        // Splitting at the first '=' leaves others in the value: "a=b=c" stores "b=c" under "a".
        // Blanks around '=' stay part of key and value. Through tfp_ini_set a repeated key takes
        // the last value at its first position, and repeated sections merge.
        std::string key(line, eq - line);
        tfp_ini_set(ini, section.c_str(), key.c_str(), eq + 1);
    }
    tfp_fclose(f);
    return ini;
}

// Section and key are matched with exact case and added at the end when absent. The answer is 1
// even when a null argument made the call do nothing.
int tfp_ini_set(tfp_ini* ini, const char* section, const char* key, const char* value) {
    if (!ini || !section || !key)
        return 1;
    if (!value)
        value = "";
    for (Section& s : ini->sections) {
        if (s.name != section)
            continue;
        for (Entry& e : s.entries) {
            if (e.key == key) {
                e.value = value;
                return 1;
            }
        }
        s.entries.push_back({key, value});
        return 1;
    }
    ini->sections.push_back({section, {{key, value}}});
    return 1;
}

int tfp_ini_set_int(tfp_ini* ini, const char* section, const char* key, int value) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", value);
    return tfp_ini_set(ini, section, key, buf);
}

// out must hold 1024 bytes; longer values are cut to 1023 characters. Only the first matching
// section is searched: without regard to case, "[Video]" hides a later "[VIDEO]" even for keys it
// lacks.
static const char* IniGet(tfp_ini* ini, const char* section, const char* key, bool nocase,
                          char* out) {
    if (!ini || !section || !key)
        return nullptr;
    auto same = [nocase](const std::string& a, const char* b) {
        return nocase ? strcasecmp(a.c_str(), b) == 0 : a == b;
    };
    for (const Section& s : ini->sections) {
        if (!same(s.name, section))
            continue;
        for (const Entry& e : s.entries) {
            if (same(e.key, key)) {
                snprintf(out, 1024, "%s", e.value.c_str());
                return out;
            }
        }
        return nullptr;
    }
    return nullptr;
}

const char* tfp_ini_get(tfp_ini* ini, const char* section, const char* key) {
    return IniGet(ini, section, key, false, g_iniBuf);
}

const char* tfp_ini_get_nocase(tfp_ini* ini, const char* section, const char* key) {
    return IniGet(ini, section, key, true, g_iniBufNocase);
}

// A missing key, an empty value and text that does not start with a number give 0, so they cannot
// be told from a stored 0; "12px" gives 12.
int tfp_ini_get_int(tfp_ini* ini, const char* section, const char* key) {
    const char* v = tfp_ini_get(ini, section, key);
    if (!v || !*v)
        return 0;
    return static_cast<int>(strtol(v, nullptr, 10));
}

int tfp_ini_remove(tfp_ini* ini, const char* section, const char* key) {
    if (!ini || !section || !key)
        return 1;
    for (Section& s : ini->sections) {
        if (s.name != section)
            continue;
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->key == key) {
                // erase invalidates the iterator, so the loop has to end here. A section that
                // loses its last key stays and is still saved.
                s.entries.erase(it);
                return 1;
            }
        }
    }
    return 1;
}

int tfp_ini_save(tfp_ini* ini) {
    if (!ini)
        return 0;
    // Where a write open of the name lands: as given when absolute, else in
    // the user directory.
    const std::string& name = ini->path;
    const char* target = !name.empty() && (name[0] == '/' || name[0] == '\\')
                             ? name.c_str()
                             : tfp_user_write_path(name.c_str());
    if (!target)
        return 0;
    std::string text;
    for (size_t i = 0; i < ini->sections.size(); ++i) {
        if (i > 0)
            text += "\n";
        text += "[" + ini->sections[i].name + "]\n";
        for (const Entry& e : ini->sections[i].entries)
            text += e.key + "=" + e.value + "\n";
    }
    std::string error;
    if (!tfp_write_file_atomic(target, text, &error)) {
        tfp_log_error("Unable to write file '%s' (%s)", target, error.c_str());
        return 0;
    }
    return 1;
}

int tfp_ini_free(tfp_ini* ini) {
    delete ini;
    return 1;
}

char** tfp_default_display_modes() {
    return NewList(std::vector<std::string>(std::begin(kStandardModes), std::end(kStandardModes)));
}

// Ascending by width, then by height; a number that cannot be read counts as 0.
int tfp_compare_mode_names(const void* a, const void* b) {
    const char* na = *static_cast<const char* const*>(a);
    const char* nb = *static_cast<const char* const*>(b);
    int wa = 0, ha = 0, wb = 0, hb = 0;
    sscanf(na, "%dx%d", &wa, &ha);
    sscanf(nb, "%dx%d", &wb, &hb);
    if (wa != wb)
        return wa < wb ? -1 : 1;
    if (ha != hb)
        return ha < hb ? -1 : 1;
    return 0;
}

// The reverse of the name order: largest first, which is why tfp_build_display_modes walks its
// sorted list backwards.
int tfp_compare_mode_rects(const void* a, const void* b) {
    const tfp_mode_rect* ra = static_cast<const tfp_mode_rect*>(a);
    const tfp_mode_rect* rb = static_cast<const tfp_mode_rect*>(b);
    if (ra->w != rb->w)
        return ra->w > rb->w ? -1 : 1;
    if (ra->h != rb->h)
        return ra->h > rb->h ? -1 : 1;
    return 0;
}

// Collects sizes from the standard modes, sdlModes and the first configuration file that opens,
// then sorts, drops repeats and filters. The caller gets a NewList list with the smallest size
// first and nothing under 640x480. A screen size of 0 skips only the screen limit, while null
// sdlModes gives the plain standard list.
char** tfp_build_display_modes(const tfp_mode_rect* sdlModes, int sdlCount, int screenCheck,
                               int screenW, int screenH, const char* const* configFiles) {
    if (!sdlModes)
        return tfp_default_display_modes();
    bool screenKnown = screenCheck && screenW > 0 && screenH > 0;

    auto contains = [](const std::vector<tfp_mode_rect>& v, const tfp_mode_rect& r) {
        for (const tfp_mode_rect& x : v)
            if (x.w == r.w && x.h == r.h)
                return true;
        return false;
    };
    std::vector<tfp_mode_rect> modeRects;
    if (screenCheck) {
        for (const char* n : kStandardModes) {
            tfp_mode_rect r;
            ParseMode(n, r);
            modeRects.push_back(r);
        }
    }
    for (int i = 0; i < sdlCount; ++i)
        if (!screenCheck || !contains(modeRects, sdlModes[i]))
            modeRects.push_back(sdlModes[i]);

    std::vector<std::string> configured;
    FILE* f = nullptr;
    for (const char* const* p = configFiles; p && *p && !f; ++p)
        f = tfp_fopen_regular(*p, "r");
    if (f) {
        configured = ConfiguredModes(f);
        fclose(f);
        if (!configured.empty()) {
            int largest = 0;
            for (const std::string& n : configured)
                largest = std::max(largest, atoi(n.c_str()));
            if (screenCheck) {
                // Each limit is one below the width of the standard mode at the same index, so the
                // modes no wider than the widest configured one are added. With "1152x864" as the
                // only name, largest is 1152, which exceeds 639, 799 and 1023, so three modes are
                // added, 1024x768 being the widest.
                static const int limits[] = {639, 799, 1023, 1279, 1599};
                for (int i = 0; i < 5; ++i)
                    if (largest > limits[i] && std::find(configured.begin(), configured.end(),
                                                         kStandardModes[i]) == configured.end())
                        configured.push_back(kStandardModes[i]);
            }
            std::vector<const char*> ptrs;
            for (const std::string& n : configured)
                ptrs.push_back(n.c_str());
            std::stable_sort(ptrs.begin(), ptrs.end(), [](const char* x, const char* y) {
                return tfp_compare_mode_names(&x, &y) < 0;
            });
            configured.assign(ptrs.begin(), ptrs.end());
        }
    }
    if (configured.empty())
        configured.assign(std::begin(kStandardModes), std::end(kStandardModes));

    std::vector<tfp_mode_rect> rects;
    for (const std::string& n : configured) {
        tfp_mode_rect r;
        if (ParseMode(n, r))
            rects.push_back(r);
    }
    std::vector<tfp_mode_rect> configuredRects = rects;
    for (const tfp_mode_rect& r : modeRects)
        if (!contains(configuredRects, r))
            rects.push_back(r);
    std::stable_sort(rects.begin(), rects.end(),
                     [](const tfp_mode_rect& x, const tfp_mode_rect& y) {
                         return tfp_compare_mode_rects(&x, &y) < 0;
                     });

    if (screenKnown) {
        // The height test below is strict, so a known screen counts as at least 481 high; 480 <
        // 481 then lets 640x480 through on even the smallest screen.
        if (screenH <= 480)
            screenH = 481;
        if (screenW <= 640)
            screenW = 641;
    }
    std::vector<std::string> taken;
    std::string last;
    for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
        char name[32];
        snprintf(name, sizeof name, "%dx%d", it->w, it->h);
        // Equal sizes are neighbours after the sort, so comparing with the last name is enough to
        // drop repeats.
        if (last == name)
            continue;
        last = name;
        if (it->w < 640 || it->h < 480)
            continue;
        if (screenKnown && !(it->w <= screenW && it->h < screenH))
            continue;
        taken.push_back(name);
    }
    return NewList(taken);
}

char** tfp_get_display_modes(int screenCheck) {
    // SDL has no mode list (and crashes when asked) before its video part is up.
    SDL_Rect** modes = SDL_WasInit(SDL_INIT_VIDEO)
                           ? SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_HWSURFACE)
                           : nullptr;
    // SDL answers -1 when any size will do and null when there is no mode; neither is a list to
    // walk.
    if (!modes || modes == reinterpret_cast<SDL_Rect**>(-1))
        return tfp_default_display_modes();
    std::vector<tfp_mode_rect> sdl;
    for (int i = 0; modes[i]; ++i)
        sdl.push_back({modes[i]->w, modes[i]->h});
    int screenW = 0, screenH = 0;
    if (screenCheck) {
        // The screen size counts only when the display really opened.
        if (Display* dpy = XOpenDisplay(nullptr)) {
            screenW = DisplayWidth(dpy, DefaultScreen(dpy));
            screenH = DisplayHeight(dpy, DefaultScreen(dpy));
            XCloseDisplay(dpy);
        }
    }
    static const char* const files[] = {"/etc/X11/xorg.conf", "/etc/X11/XF86config-4",
                                        "/etc/X11/XF86config", nullptr};
    return tfp_build_display_modes(sdl.data(), static_cast<int>(sdl.size()), screenCheck, screenW,
                                   screenH, files);
}

int tfp_has_word(const char* list, const char* word) {
    if (!list || !word || !*word)
        return 0;
    size_t n = strlen(word);
    // A hit inside a longer word does not end the search: in "foobar foo" the "foo" at 0 is
    // followed by 'b', and the one at 7 counts. Only spaces and the ends of the list bound a word.
    for (const char* p = strstr(list, word); p; p = strstr(p + 1, word)) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == ' ' || p[n] == '\0';
        if (startOk && endOk)
            return 1;
    }
    return 0;
}

// select without descriptors just waits: it gives 0 after the time is up and -1 when a signal cuts
// the wait short.
int tfp_usleep(long us) {
    struct timeval tv;
    tv.tv_sec = 0;
    tv.tv_usec = us;
    return select(0, nullptr, nullptr, nullptr, &tv);
}

// Cycles per microsecond are megahertz: 300,000,000 cycles in 100,000 us give 3000. The first call
// blocks for about a tenth of a second; once a value is stored, later calls return it at once. The
// elapsed time is measured, so a sleep that runs long or short is allowed for.
double tfp_cpu_mhz() {
    if (g_cpuMhz > 0)
        return g_cpuMhz;
    struct timeval t0, t1;
    unsigned long long c0 = CycleCount();
    gettimeofday(&t0, nullptr);
    tfp_usleep(100000);
    unsigned long long c1 = CycleCount();
    gettimeofday(&t1, nullptr);
    double us = (t1.tv_sec - t0.tv_sec) * 1e6 + (t1.tv_usec - t0.tv_usec);
    // A wall clock set back meanwhile can make this zero or negative; nothing is stored then, so
    // the next call measures again.
    if (us <= 0)
        return 0;
    g_cpuMhz = static_cast<double>(c1 - c0) / us;
    return g_cpuMhz;
}

void* tfp_reverse_bytes(void* buf, size_t len) {
    unsigned char* p = static_cast<unsigned char*>(buf);
    if (p && len > 1)
        std::reverse(p, p + len);
    return buf;
}

// Counts one frame and answers the seconds since the previous tick, 0 on the very first.
// tfp_fps_reset leaves the previous time alone, so the tick after a reset still spans the gap.
double tfp_fps_tick() {
    struct timeval now;
    Now(&now);
    if (g_fps.ticks == 0)
        g_fps.start = now;
    ++g_fps.ticks;
    if (!g_fps.haveSecond) {
        g_fps.haveSecond = true;
        g_fps.second = now.tv_sec;
        g_fps.previous = now;
    }
    // Cap the shifting: after a long pause all ten counters are simply cleared.
    long gap = now.tv_sec - g_fps.second;
    if (gap > 10) {
        std::fill(std::begin(g_fps.counters), std::end(g_fps.counters), 0);
        g_fps.second = now.tv_sec;
    }
    // One shift per second gone by: from second 100 to 102 the count in counters[0] ends up in
    // counters[2], and the two newer slots are 0. The ranges overlap, so the move has to start
    // from the end.
    while (g_fps.second < now.tv_sec) {
        std::move_backward(g_fps.counters, g_fps.counters + 9, g_fps.counters + 10);
        g_fps.counters[0] = 0;
        ++g_fps.second;
    }
    ++g_fps.counters[0];
    double dt = (now.tv_sec - g_fps.previous.tv_sec) + (now.tv_usec - g_fps.previous.tv_usec) / 1e6;
    g_fps.previous = now;
    return dt;
}

// An n from 1 to 10 gives the rate over the last n seconds, the current one included; 0 or more
// than 10 gives the average since the first tick.
double tfp_fps(int n) {
    if (g_fps.ticks == 0)
        return 0;
    struct timeval now;
    Now(&now);
    if (n >= 1 && n <= 10) {
        long sum = 0;
        for (int i = 0; i < n; ++i)
            sum += g_fps.counters[i];
        // The current second has only partly passed. With n = 2, 500 ms into it and counters of 30
        // and 60, 90 frames over 1.5 s give 60.
        double elapsed = (n - 1) + (now.tv_usec / 1000) / 1000.0;
        return elapsed > 0 ? sum / elapsed : 0;
    }
    if (n < 0)
        return 0;
    long ms = (now.tv_sec - g_fps.start.tv_sec) * 1000 + (now.tv_usec - g_fps.start.tv_usec) / 1000;
    return ms > 0 ? g_fps.ticks / (ms / 1000.0) : 0;
}

// Zero ticks make the next tfp_fps_tick set the start time anew; its tracking of the current
// second carries on.
int tfp_fps_reset() {
    g_fps.ticks = 0;
    std::fill(std::begin(g_fps.counters), std::end(g_fps.counters), 0);
    return 10;
}

void tfp_fps_set_clock(void (*now)(struct timeval* tv)) {
    g_fpsClock = now;
}

// Only the child raises its depth; the parent gets the child's pid, or -1 when fork failed.
pid_t tfp_fork() {
    pid_t pid = fork();
    if (pid == 0)
        tfp_raise_fork_depth();
    return pid;
}

// Stops in an attached debugger; without one, the default action of SIGTRAP ends the process.
void tfp_debug_break() {
    raise(SIGTRAP);
}
