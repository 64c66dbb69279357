/*
 * Opens the OpenGL and GLU libraries, fills g_GL with their entry points and reads the driver's
 * capabilities through a throw-away X window and context. Two ways lead in: tfp_gl_load opens the
 * libraries itself, tfp_gl_load_sdl lets SDL do it; both end in tfp_gl_resolve, which fills the
 * table and runs Probe. What Probe learns is kept in g_state for the getters, so the library path
 * must be set before a load and the getters read after one. The name map is off here because it
 * would turn g_GL.glBegin into g_GL.(g_GL.glBegin), which does not compile.
 */
#define TFP_GL_NO_NAME_MAP
#include "platform/tfp_gl.h"

#include "platform/tfp_library.h"
#include "platform/tfp_misc.h"
#include "platform/tfp_utils.h"

#include <GL/glx.h>
#include <SDL/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

TfpGlTable g_GL;

namespace {

#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

// The char pointers are owned strdup copies, released with free.
struct GlState {
    char* library = nullptr;
    void* glHandle = nullptr;
    void* gluHandle = nullptr;
    int sdlState = 0;
    char* renderer = nullptr;
    char* vendor = nullptr;
    char* extensions = nullptr;
    int maxSamples = 0;
    int maxAnisotropy = 0;
    // -1 means the logs were not looked at yet; 0 is a finished search without a result.
    int videoRam = -1;
};

GlState g_state;

// The slot's declared type is deduced, so one helper serves every signature in the table.
template <typename T> void Assign(T& slot, void* address) {
    slot = reinterpret_cast<T>(address);
}

// Nulling the pointers lets a later probe or unload call this again without a double free.
void FreeTexts() {
    free(g_state.renderer);
    free(g_state.vendor);
    free(g_state.extensions);
    g_state.renderer = g_state.vendor = g_state.extensions = nullptr;
}

// The copy outlives the context it was read from; a null reply becomes an empty text.
char* CopyGlString(GLenum name) {
    const GLubyte* s = g_GL.glGetString ? g_GL.glGetString(name) : nullptr;
    return strdup(s ? reinterpret_cast<const char*>(s) : "");
}

bool IsDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The --withgl option names a library file rather than a directory.
bool OptionNamesFile(const char* option) {
    // "/opt/gl/libGL.so.1" counts as a file, but a directory called "/opt/libGL" stays a
    // directory. A path that does not exist counts as a file when it contains "libGL".
    return strstr(option, "libGL") && !IsDirectory(option);
}

// "/opt/gl/libGL.so.1" gives "/opt/gl", "/libGL.so.1" gives "/" and a bare "libGL.so.1" gives ".".
std::string DirectoryOf(const char* path) {
    const char* slash = strrchr(path, '/');
    if (!slash)
        return ".";
    if (slash == path)
        return "/";
    return std::string(path, slash - path);
}

// Path of the OpenGL library the option leads to, or null.
const char* FindGlLibrary(const char* option) {
    if (option && OptionNamesFile(option)) {
        // Static because the caller gets a pointer into it; the next call with a file option
        // overwrites it.
        static char file[TFP_LIB_PATH_MAX];
        snprintf(file, sizeof file, "%s", option);
        if (tfp_test_library(file))
            return file;
        // The named file did not pass the test, so its folder is searched instead.
        return tfp_find_library(0, DirectoryOf(option).c_str(), "GL", 1);
    }
    return tfp_find_library(0, option, "GL", 1);
}

int g_xError = 0;
// An Xlib error handler gets no user pointer, so it reports through g_xError.
int RecordXError(Display*, XErrorEvent*) {
    g_xError = 1;
    return 0;
}

typedef XVisualInfo* (*ChooseVisualFn)(Display*, int, int*);
typedef GLXContext (*CreateContextFn)(Display*, XVisualInfo*, GLXContext, Bool);
typedef Bool (*MakeCurrentFn)(Display*, GLXDrawable, GLXContext);
typedef void (*DestroyContextFn)(Display*, GLXContext);
typedef GLXFBConfig* (*GetFBConfigsFn)(Display*, int, int*);
typedef int (*GetFBConfigAttribFn)(Display*, GLXFBConfig, int, int*);

// Reads the capabilities through a hidden 1 x 1 window; false when any step fails.
bool Probe() {
    auto chooseVisual = reinterpret_cast<ChooseVisualFn>(g_GL.glXChooseVisual);
    auto createContext = reinterpret_cast<CreateContextFn>(g_GL.glXCreateContext);
    auto makeCurrent = reinterpret_cast<MakeCurrentFn>(g_GL.glXMakeCurrent);
    auto destroyContext = reinterpret_cast<DestroyContextFn>(g_GL.glXDestroyContext);
    auto getFBConfigs = reinterpret_cast<GetFBConfigsFn>(g_GL.glXGetFBConfigs);
    auto getFBConfigAttrib = reinterpret_cast<GetFBConfigAttribFn>(g_GL.glXGetFBConfigAttrib);
    // The two FBConfig calls are not required: without them only the sample count stays 0.
    if (!chooseVisual || !createContext || !makeCurrent || !destroyContext)
        return false;

    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return false;
    // GLX_RGBA and GLX_DOUBLEBUFFER are flags without a value. A list without GLX_DOUBLEBUFFER
    // matches single-buffered visuals only, hence the second list.
    int single[] = {GLX_RGBA, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1, None};
    int doubled[] = {GLX_RGBA, GLX_RED_SIZE,     1,   GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE,
                     1,        GLX_DOUBLEBUFFER, None};
    // X errors during the probe (a refused context, say) must not end the process.
    g_xError = 0;
    XErrorHandler oldHandler = XSetErrorHandler(RecordXError);
    XVisualInfo* vi = chooseVisual(dpy, 0, single);
    if (!vi)
        vi = chooseVisual(dpy, 0, doubled);
    if (!vi) {
        XSetErrorHandler(oldHandler);
        XCloseDisplay(dpy);
        return false;
    }

    Window root = RootWindow(dpy, vi->screen);
    // A window whose visual differs from its parent's needs its own colormap and border pixel, or
    // the server answers BadMatch.
    Colormap cmap = XCreateColormap(dpy, root, vi->visual, AllocNone);
    XSetWindowAttributes attrs;
    memset(&attrs, 0, sizeof attrs);
    attrs.background_pixel = 0;
    attrs.border_pixel = 0;
    attrs.colormap = cmap;
    attrs.event_mask = StructureNotifyMask;
    Window win = XCreateWindow(dpy, root, 0, 0, 1, 1, 0, vi->depth, InputOutput, vi->visual,
                               CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attrs);
    // Requests are sent asynchronously; only after XSync has every earlier error reached the
    // handler, so g_xError is tested behind one.
    XSync(dpy, False);
    if (!win || g_xError) {
        if (win)
            XDestroyWindow(dpy, win);
        XFreeColormap(dpy, cmap);
        XFree(vi);
        XSync(dpy, False);
        XSetErrorHandler(oldHandler);
        XCloseDisplay(dpy);
        return false;
    }

    // A direct context: current X servers refuse indirect ones.
    GLXContext ctx = createContext(dpy, vi, nullptr, True);
    XSync(dpy, False);
    bool current = ctx && !g_xError && makeCurrent(dpy, win, ctx);
    XSync(dpy, False);
    bool ok = current && !g_xError;
    if (ok) {
        // The old texts are dropped only here, once a context is current to read new ones from.
        FreeTexts();
        g_state.renderer = CopyGlString(GL_RENDERER);
        g_state.vendor = CopyGlString(GL_VENDOR);
        g_state.extensions = CopyGlString(GL_EXTENSIONS);

        g_state.maxSamples = 0;
        int count = 0;
        GLXFBConfig* configs =
            getFBConfigs ? getFBConfigs(dpy, DefaultScreen(dpy), &count) : nullptr;
        if (configs && getFBConfigAttrib) {
            for (int i = 0; i < count; ++i) {
                int buffers = 0, samples = 0;
                getFBConfigAttrib(dpy, configs[i], GLX_SAMPLE_BUFFERS, &buffers);
                getFBConfigAttrib(dpy, configs[i], GLX_SAMPLES, &samples);
                // Configurations offering 0, 4 and 8 samples give 8; one without sample buffers is
                // ignored.
                if (buffers && samples > g_state.maxSamples)
                    g_state.maxSamples = samples;
            }
        }
        g_state.maxAnisotropy = 0;
        if (tfp_has_word(g_state.extensions, "GL_EXT_texture_filter_anisotropic") &&
            g_GL.glGetFloatv) {
            GLfloat value = 0;
            g_GL.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &value);
            g_state.maxAnisotropy = static_cast<int>(value);
        }
        if (configs)
            XFree(configs);
    }
    // The context is released before it and its window are destroyed, which also leaves none
    // current for the caller.
    if (current)
        makeCurrent(dpy, None, nullptr);
    if (ctx)
        destroyContext(dpy, ctx);
    XDestroyWindow(dpy, win);
    XFreeColormap(dpy, cmap);
    XFree(vi);
    // Collects errors of the clean-up while RecordXError is still installed; the default handler
    // would end the process.
    XSync(dpy, False);
    ok = ok && !g_xError;
    XSetErrorHandler(oldHandler);
    XCloseDisplay(dpy);
    return ok;
}

// Kilobytes from the first marker found in line; 0 when absent or mis-formed.
int ParseVideoRam(const char* line) {
    // Units are compared as prefixes, so " kByte" accepts " kBytes" too.
    static const struct {
        const char* marker;
        const char* unit;
    } markers[] = {{"Memory: ", " kBytes"},
                   {"VideoRAM: ", " kByte"},
                   {"VideoRam: ", " KB"},
                   {"Detected total video RAM=", "K, "}};
    for (const auto& m : markers) {
        const char* p = strstr(line, m.marker);
        if (!p)
            continue;
        p += strlen(m.marker);
        const char* digits = p;
        long value = 0;
        while (*p >= '0' && *p <= '9') {
            // Digits are dropped once value reaches 214748364, so the largest result is 2147483639
            // and the cast to int cannot overflow.
            if (value < 0x7fffffffL / 10)
                value = value * 10 + (*p - '0');
            ++p;
        }
        // A marker without digits or with another unit ends the search; later markers are not
        // tried.
        if (p == digits || strncmp(p, m.unit, strlen(m.unit)) != 0)
            return 0;
        return static_cast<int>(value);
    }
    return 0;
}

} // namespace

void tfp_gl_set_library(const char* path) {
    free(g_state.library);
    g_state.library = path ? strdup(path) : nullptr;
}

const char* tfp_gl_get_library() {
    return g_state.library;
}

void* tfp_gl_load() {
    if (g_state.glHandle)
        return g_state.glHandle;
    const char* option = g_state.library;
    if (!option) {
        g_state.glHandle = dlopen("libGL.so.1", RTLD_LAZY);
        g_state.gluHandle = dlopen("libGLU.so.1", RTLD_LAZY);
    } else {
        // RTLD_GLOBAL lets libraries opened afterwards, GLU among them, bind their OpenGL symbols
        // to this copy.
        if (const char* gl = FindGlLibrary(option))
            g_state.glHandle = dlopen(gl, RTLD_LAZY | RTLD_GLOBAL);
        std::string gluDir = OptionNamesFile(option) ? DirectoryOf(option) : std::string(option);
        if (const char* glu = tfp_find_library(0, gluDir.c_str(), "GLU", 1))
            g_state.gluHandle = dlopen(glu, RTLD_LAZY);
    }
    // The result of the probe is not looked at: the handle is returned even when no capabilities
    // could be read.
    if (g_state.glHandle)
        tfp_gl_resolve(0, g_state.glHandle, g_state.gluHandle);
    return g_state.glHandle;
}

int tfp_gl_load_sdl() {
    if (g_state.sdlState != 0)
        return g_state.sdlState;
    const char* path = FindGlLibrary(g_state.library);
    if (!path || SDL_GL_LoadLibrary(path) != 0) {
        g_state.sdlState = -1;
        return -1;
    }
    g_state.sdlState = 1;
    tfp_gl_resolve(1, nullptr, nullptr);
    return 1;
}

int tfp_gl_resolve(int throughSDL, void* glHandle, void* gluHandle) {
    g_GL.glBegin = nullptr;
    auto lookup = [&](const char* name) -> void* {
        if (throughSDL)
            return SDL_GL_GetProcAddress(name);
        return glHandle ? dlsym(glHandle, name) : nullptr;
    };
#define TFP_GL_RESOLVE(ret, name, params) Assign(g_GL.name, lookup(#name));
    TFP_GL_FUNCS(TFP_GL_RESOLVE)
    TFP_GLX_FUNCS(TFP_GL_RESOLVE)
#undef TFP_GL_RESOLVE
    if (!throughSDL && gluHandle) {
// GLU names are looked up only in their own handle; through SDL these slots keep what they held.
#define TFP_GLU_RESOLVE(ret, name, params) Assign(g_GL.name, dlsym(gluHandle, #name));
        TFP_GLU_FUNCS(TFP_GLU_RESOLVE)
#undef TFP_GLU_RESOLVE
    }
    if (!g_GL.glBegin)
        return 0;
    return Probe() ? 1 : 0;
}

void tfp_gl_unload() {
    // A library loaded through SDL has no handle here, so the table then stays filled.
    if (!g_state.glHandle)
        return;
    // Every entry point dangles once its library is closed, not only glBegin.
    g_GL = TfpGlTable();
    dlclose(g_state.glHandle);
    g_state.glHandle = nullptr;
    if (g_state.gluHandle) {
        dlclose(g_state.gluHandle);
        g_state.gluHandle = nullptr;
    }
    FreeTexts();
    g_state.maxSamples = 0;
}

void* tfp_gl_get_handle() {
    return g_state.glHandle;
}

int tfp_gl_get_sdl_state() {
    return g_state.sdlState;
}

bool tfp_gl_has_extension(const char* name) {
    return g_state.extensions && name && tfp_has_word(g_state.extensions, name);
}

const char* tfp_gl_get_renderer() {
    return g_state.renderer;
}

const char* tfp_gl_get_vendor() {
    return g_state.vendor;
}

const char* tfp_gl_get_extensions() {
    return g_state.extensions;
}

int tfp_gl_get_max_samples() {
    return g_state.maxSamples;
}

int tfp_gl_get_max_anisotropy() {
    return g_state.maxAnisotropy;
}

int tfp_video_ram_from_line(const char* line) {
    return line ? ParseVideoRam(line) : 0;
}

int tfp_detect_video_ram() {
    if (g_state.videoRam != -1)
        return g_state.videoRam;
    // Set before the logs are opened, so a failed search is not repeated.
    g_state.videoRam = 0;
    FILE* f = tfp_fopen_regular("/var/log/Xorg.0.log", "r");
    if (!f)
        f = tfp_fopen_regular("/var/log/XFree86.0.log", "r");
    if (!f)
        return 0;
    char line[1024];
    int kb = 0;
    while (kb == 0 && fgets(line, sizeof line, f))
        kb = ParseVideoRam(line);
    fclose(f);
    // 262144 kB become 256 MB; anything below 1024 kB becomes 0.
    g_state.videoRam = kb / 1024;
    return g_state.videoRam;
}
