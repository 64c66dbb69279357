#include "platform/crash_handler.h"
#include <unistd.h>

void tfp_install_crash_handler() {
    
}

void tfp_crash_handler(int sig) {
    _exit(128 + sig);
}

void tfp_write_crash_report(FILE* stream, const char* message) {
    
}

void PrintCrashBanner(FILE* stream, int sig) {
    
}

void PrintStackDump(FILE* stream) {
    
}

void CrashSignalHandler(int sig) {
    _exit(128 + sig);
}

