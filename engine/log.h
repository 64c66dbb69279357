// The program's diagnostic channel: printf-style information, section and
// error lines into "game.log", copied to the debug console once it exists and
// to stderr on request. Errors are counted and the last one is kept for the
// fatal-error box of the shut-down sequence.
#pragma once

#include "platform/platform_log.h"

// The one failure result of every operation that logs its cause.
constexpr int PZ_FAIL = static_cast<int>(0x80004005u);

// 0 off; 1 console and stderr only; 2 or more: also the log file.
extern int g_LogLevel;
// Text of the last error line (without its frame); "Unknown error." at first.
extern char g_LastError[256];

// Keeps a copy of path (at most 1023 characters). Above level 1 the file is
// created anew with the banner lines. 1 on success; 0 when the file cannot be
// created (the level stays, the reason becomes the last error).
int StartLog(const char* path, int level);
// Level 0 when no log path was given; otherwise logs "Log level = %i" at
// level 1 and then takes the new level.
void SetLogLevel(int level);
// Appends the closing lines with the error count and turns the log off.
void StopLog();

// "- message." information line.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same line into the log file only, not copied to the console (what the
// console itself does).
void LogFileOnly(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "[message]" section line, preceded by an empty line in the file.
void LogSection(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "! message !" error line: counted, kept as the last error, always on stderr
// (unless the log file cannot be opened).
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies at most 255 characters into g_LastError.
void SetLastError(const char* text);

// Number of LogError calls since the start of the process.
int GetLogErrorCount();
// The path StartLog was given; empty before.
const char* GetLogFilePath();

// The debug console, through g_ConsoleHooks (engine/engine_hooks.h); without
// one nothing is printed.
// Formats one line (cut to 255 characters) and appends it to the console, if any.
void ConsolePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
