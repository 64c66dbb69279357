// The way engine and actor code ask the program to end: the shell installs
// its shut-down sequence as the hook; without it the process simply exits.
#pragma once

extern void (*g_ShutDownHook)(int code);

// Runs the shut-down hook with code; exits with code if the hook returns or
// none is installed.
[[noreturn]] void RequestShutDown(int code);
