// Loads the GL libraries as start-up does (optionally with a --withgl path
// as the first argument) and prints what the loader found, one key=value per line.
#include "platform/tfp_gl.h"
#include "platform/tfp_library.h"
#include "shell/startup.h"

#include <SDL/SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <string.h>

#include <string>

// Pins every loaded library, so that the leak checker can still name the GL
// driver's own allocations after the loader has closed libGL.
int Pin(struct dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0])
        dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

int main(int argc, char** argv) {
    InstallLayerHooks(); // as the game starts
    // Without the porting utilities the program's class is unknown; read our own.
    tfp_library_set_class(tfp_get_elf_class("/proc/self/exe"));
    if (argc > 1 && strcmp(argv[1], "--sdl") == 0) {
        // SDL opens OpenGL itself; the library comes from the system search.
        int video = SDL_Init(SDL_INIT_VIDEO);
        printf("sdl_video=%d\n", video == 0);
        printf("sdl_state=%d\n", tfp_gl_load_sdl());
        printf("sdl_again=%d\n", tfp_gl_load_sdl());
        printf("glBegin=%d\n", glBegin != nullptr);
        printf("renderer=%s\n", tfp_gl_get_renderer() ? tfp_gl_get_renderer() : "(none)");
        dl_iterate_phdr(Pin, nullptr);
        SDL_Quit();
        printf("unloaded=1\n");
        return 0;
    }
    if (argc > 1)
        tfp_gl_set_library(argv[1]);
    void* handle = tfp_gl_load();
    printf("handle=%d\n", handle != nullptr);
    printf("second_same=%d\n", tfp_gl_load() == handle);
    printf("glBegin=%d\n", glBegin != nullptr);
    printf("glXCreateContext=%d\n", g_GL.glXCreateContext != nullptr);
    printf("glBindFramebufferEXT=%d\n", glBindFramebufferEXT != nullptr);
    printf("gluErrorString=%d\n", gluErrorString != nullptr);
    if (gluErrorString)
        printf("glu_text=%s\n", reinterpret_cast<const char*>(gluErrorString(GL_OUT_OF_MEMORY)));
    const char* ext = tfp_gl_get_extensions();
    std::string first = ext ? std::string(ext).substr(0, std::string(ext).find(' ')) : "";
    printf("renderer=%s\n", tfp_gl_get_renderer() ? tfp_gl_get_renderer() : "(none)");
    printf("vendor=%s\n", tfp_gl_get_vendor() ? tfp_gl_get_vendor() : "(none)");
    printf("has_first=%d\n", !first.empty() && tfp_gl_has_extension(first.c_str()));
    printf("has_prefix=%d\n",
           first.size() > 3 && tfp_gl_has_extension(first.substr(0, first.size() - 1).c_str()));
    printf("samples=%d\n", tfp_gl_get_max_samples());
    printf("anisotropy=%d\n", tfp_gl_get_max_anisotropy());
    // Resolving again probes again: the result says whether the probe read
    // the capabilities.
    printf("resolve=%d\n", handle ? tfp_gl_resolve(0, handle, nullptr) : -1);
    dl_iterate_phdr(Pin, nullptr);
    tfp_gl_unload();
    printf("unloaded=%d\n", tfp_gl_get_handle() == nullptr && glBegin == nullptr &&
                                tfp_gl_get_renderer() == nullptr);
    return 0;
}
