/*
 * Formats printf-style messages into bounded local buffers, frames them and sends each finished
 * line to the log file, stderr or the console hook. g_LogLevel decides which of these a line
 * reaches, and StartLog must have stored a path before SetLogLevel lets a level above 0 take hold.
 * The file is opened and closed again for every append; when that fails, Log, LogSection and
 * LogError drop the line before it reaches the console. Errors also feed a counter, which StopLog
 * writes out, and the last-error text.
 */
#include "engine/log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "engine/engine_hooks.h"
#include "platform/tfp_utils.h"

int g_LogLevel = 0;
char g_LastError[256] = "Unknown error.";

namespace {

char s_logPath[1024] = "";
int s_errorCount = 0;

// Appends text to the log file, which stays closed between lines so that it
// is complete at any moment. False when the file cannot be opened.
bool AppendToFile(const char* text) {
    // Mode "a+" creates a missing file and writes at its end, so earlier lines are kept.
    FILE* f = tfp_fopen(s_logPath, "a+");
    if (!f)
        return false;
    fputs(text, f);
    fclose(f);
    return true;
}

// Hands a finished line to the console without its line end; the line is
// data, never a format.
void CopyToConsole(const char* text) {
    char shown[300];
    snprintf(shown, sizeof shown, "%s", text);
    size_t n = strlen(shown);
    if (n > 0 && shown[n - 1] == '\n')
        shown[n - 1] = '\0';
    g_ConsoleHooks.print(shown);
}

void FormatMessage(char* out, size_t size, const char* format, va_list args) {
    // A null or empty format leaves an empty string, so callers can frame the buffer in either
    // case.
    out[0] = '\0';
    if (format && format[0])
        vsnprintf(out, size, format, args);
}

} // namespace

int StartLog(const char* path, int level) {
    snprintf(s_logPath, sizeof s_logPath, "%s", path ? path : "");
    // At level 1 or below the file is not touched: an older log stays, and raising the level later
    // appends to it.
    if (level > 1) {
        FILE* f = tfp_fopen(s_logPath, "w");
        if (!f) {
            // The 32 extra bytes hold the words around a path of full length; SetLastError then
            // cuts the whole to 255 characters.
            char reason[sizeof s_logPath + 32];
            snprintf(reason, sizeof reason, "Unable to open log file \"%s\"", s_logPath);
            SetLastError(reason);
            return 0;
        }
        time_t now = time(nullptr);
        char stamp[64];
        // The text of ctime_r ends in a newline, so the fallback carries one too.
        if (!ctime_r(&now, stamp))
            snprintf(stamp, sizeof stamp, "?\n");
        fputs("----------===================   GAME LOG FILE   =====================---------\n",
              f);
        fprintf(f, "- Logging enabled to file \"%s\".\n", s_logPath);
        fprintf(f, "- Time/Date: %s\n", stamp);
        fclose(f);
    }
    SetLogLevel(level);
    return 1;
}

void SetLogLevel(int level) {
    if (s_logPath[0] == '\0') {
        g_LogLevel = 0;
        return;
    }
    // Level 1 lets the next line through to the console but keeps it out of the file, whichever
    // level is being set.
    g_LogLevel = 1;
    Log("Log level = %i", level);
    g_LogLevel = level;
}

void StopLog() {
    if (g_LogLevel > 1) {
        char closing[64];
        snprintf(closing, sizeof closing, "\n- Logging stopped.\n- Error(s): %i\n", s_errorCount);
        if (!AppendToFile(closing))
            return;
    }
    // SetLogLevel still announces "Log level = 0" on the console before the level drops.
    SetLogLevel(0);
}

void Log(const char* format, ...) {
    if (g_LogLevel <= 0)
        return;
    // An empty format leaves this line empty: nothing goes to the file, and the console gets a
    // blank line.
    char line[300] = "";
    if (format && format[0]) {
        char message[256];
        va_list args;
        va_start(args, format);
        FormatMessage(message, sizeof message, format, args);
        va_end(args);
        snprintf(line, sizeof line, "- %s.\n", message);
        if (g_LogLevel > 1 && !AppendToFile(line))
            return;
    }
    if (g_ConsoleHooks.exists()) {
        if (g_LogToStderr)
            fputs(line, stderr);
        CopyToConsole(line);
    }
}

void LogFileOnly(const char* format, ...) {
    if (g_LogLevel <= 1 || !format || !format[0])
        return;
    char message[256];
    va_list args;
    va_start(args, format);
    FormatMessage(message, sizeof message, format, args);
    va_end(args);
    char line[300];
    snprintf(line, sizeof line, "- %s.\n", message);
    AppendToFile(line);
}

void LogSection(const char* format, ...) {
    if (g_LogLevel <= 0)
        return;
    char message[200];
    va_list args;
    va_start(args, format);
    FormatMessage(message, sizeof message, format, args);
    va_end(args);
    // A message of at most 199 characters, two brackets and the terminator need 202 bytes.
    char line[210];
    snprintf(line, sizeof line, "[%s]", message);
    if (g_LogLevel > 1) {
        char inFile[214];
        snprintf(inFile, sizeof inFile, "\n%s\n", line);
        if (!AppendToFile(inFile))
            return;
    }
    if (g_ConsoleHooks.exists()) {
        if (g_LogToStderr)
            fprintf(stderr, "%s\n", line);
        CopyToConsole(line);
    }
}

void LogError(const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    FormatMessage(message, sizeof message, format, args);
    va_end(args);
    // Counting and keeping the text come before any look at the level, so errors are recorded even
    // with the log off.
    ++s_errorCount;
    SetLastError(message);
    char line[300];
    snprintf(line, sizeof line, "! %s !\n", message);
    if (g_LogLevel > 1 && !AppendToFile(line))
        return;
    if (g_ConsoleHooks.exists() && g_LogLevel > 0)
        CopyToConsole(line);
    fputs(line, stderr);
}

void SetLastError(const char* text) {
    snprintf(g_LastError, sizeof g_LastError, "%s", text ? text : "");
}

int GetLogErrorCount() {
    return s_errorCount;
}

const char* GetLogFilePath() {
    return s_logPath;
}

void ConsolePrint(const char* format, ...) {
    // g_LogLevel is not asked here: text for the console is printed even when logging is off.
    if (!g_ConsoleHooks.exists())
        return;
    char text[256];
    va_list args;
    va_start(args, format);
    FormatMessage(text, sizeof text, format, args);
    va_end(args);
    g_ConsoleHooks.print(text);
}
