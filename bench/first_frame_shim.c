/* Preloaded into the game by bench/game_start.sh: writes the wall-clock time
 * of the first buffer swap (the first frame shown) to $VTX_FIRST_FRAME_FILE,
 * then swaps as SDL would. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

void SDL_GL_SwapBuffers(void) {
    static void (*real)(void);
    static int seen;
    if (!real)
        real = (void (*)(void))dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    if (real)
        real();
    if (seen)
        return;
    seen = 1;
    const char* path = getenv("VTX_FIRST_FRAME_FILE");
    FILE* f = path ? fopen(path, "w") : NULL;
    if (!f)
        return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    fprintf(f, "%lld.%09ld\n", (long long)ts.tv_sec, ts.tv_nsec);
    fclose(f);
}
