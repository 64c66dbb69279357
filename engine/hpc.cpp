/*
 * Measures elapsed milliseconds as SDL's tick count less a stored start.
 */
#include "engine/hpc.h"

#include <SDL/SDL.h>

CPZHPC::CPZHPC() : start(0) {}

CPZHPC::~CPZHPC() = default;

int CPZHPC::Start() {
    start = SDL_GetTicks();
    return 0;
}

unsigned int CPZHPC::GetTime() const {
    // Unsigned subtraction survives a wrap of the counter: start 4294967290 and ticks 4 give 10.
    return SDL_GetTicks() - start;
}

unsigned int CPZHPC::WaitUntil(unsigned int ms) const {
    unsigned int now = GetTime();
    while (now < ms) {
        SDL_Delay(1);
        now = GetTime();
    }
    return now;
}

void CPZHPC::Reset() {
    start = 0;
}

void CPZHPC::SetStart(unsigned int ticks) {
    start = ticks;
}
