// Process start-up of the platform layer: the porting utilities, "Data.ini",
// the command line, the GL libraries, the per-user paths and the sound-device
// list. Its globals are read by the log, the screen, the sound manager and the
// game flow.
#pragma once

#include <stdint.h>

constexpr const char* VTX_GAME_TITLE = "Vortaxe";
constexpr const char* VTX_GAME_VERSION = "1.222 opal";
// What the program was built for, in the crash report's header.
#if defined(__x86_64__)
constexpr const char* VTX_BUILD_TARGET = "Linux x86_64";
#elif defined(__aarch64__)
constexpr const char* VTX_BUILD_TARGET = "Linux aarch64";
#elif defined(__i386__)
constexpr const char* VTX_BUILD_TARGET = "Linux i386";
#else
constexpr const char* VTX_BUILD_TARGET = "Linux";
#endif

// Size of the path globals; a path longer than 1023 characters is refused.
constexpr int PLATFORM_PATH_SIZE = 1025;

extern uint8_t g_OptWindowed;
extern uint8_t g_OptFullscreen;
extern uint8_t g_OptNoSound;
extern uint8_t g_OptSound;
extern char g_ConfigPath[PLATFORM_PATH_SIZE];
extern char g_SavesDir[PLATFORM_PATH_SIZE];
extern char g_ScreenshotsDir[PLATFORM_PATH_SIZE];
extern char g_LogPath[PLATFORM_PATH_SIZE];

// 1: go on; 0: help or version shown, end quietly; -1: failure.
int PlatformInit(int argc, char** argv);
// Releases the audio layer; the result of BASS_Free.
int SoundSystemFree();
// 1 when dir holds the readable data files the game needs.
int IsDataDirectory(const char* dir);
// Writes the usage text to stderr.
void PrintUsage(const char* progName);
// Creates every directory along path (mode 0777 less the umask); 1, or 0 on a
// failure other than an existing directory.
int MakeDirectoryPath(const char* path);
