// Crash reports: on SIGSEGV, SIGFPE, SIGABRT or SIGQUIT the handler writes the
// call stack to "backtrace.txt" in the user directory and to stderr, then
// ends the process with 128 + the signal number. Runs in signal context, so
// it writes with plain descriptors and never returns to the crashed code.
#pragma once

#include <stdio.h>

// Where players send crash reports.
constexpr const char* TFP_SUPPORT_URL = "https://support.vortaxe.example/";

// Installs tfp_crash_handler for the four crash signals and loads the
// stack-trace machinery now, so a crash never has to.
void tfp_install_crash_handler();
[[noreturn]] void tfp_crash_handler(int sig);
// Writes one report (header, message, note, stack dump) to stream (null: stderr).
void tfp_write_crash_report(FILE* stream, const char* message);

// The start-up module's simpler reporter that appends to the log and aborts.
// Never installed beside tfp_crash_handler: its abort would re-enter it.
void PrintCrashBanner(FILE* stream, int sig);
void PrintStackDump(FILE* stream);
[[noreturn]] void CrashSignalHandler(int sig);
