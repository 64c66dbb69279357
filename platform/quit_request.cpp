/*
 * Keeps one quit request for the program to poll. The signal handler sets just a flag, and
 * tfp_quit_pending turns that flag into a request outside signal context.
 */
#include "platform/quit_request.h"

#include <signal.h>

namespace {

volatile sig_atomic_t g_signalled = 0;
int g_request = TFP_QUIT_NONE;
bool g_escapeQuits = false;

constexpr int kKeyEscape = 27;
constexpr int kKeyF10 = 291;

extern "C" void OnQuitSignal(int) {
    g_signalled = 1;
}

} // namespace

void tfp_quit_install_signal_handlers() {
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void tfp_quit_request(int kind) {
    if (g_request == TFP_QUIT_NONE)
        g_request = kind;
}

int tfp_quit_pending() {
    // A key or close request latched before this poll wins over the signal.
    if (g_signalled)
        tfp_quit_request(TFP_QUIT_SIGNAL);
    return g_request;
}

void tfp_quit_reset() {
    g_signalled = 0;
    g_request = TFP_QUIT_NONE;
}

void tfp_quit_set_escape(bool quits) {
    g_escapeQuits = quits;
}

bool tfp_quit_is_quit_key(int sdlKey) {
    return sdlKey == kKeyF10 || (g_escapeQuits && sdlKey == kKeyEscape);
}
