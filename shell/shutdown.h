// The one way the program ends: saves, frees and closes everything in order,
// shows the fatal-error box for a non-zero code and exits with the code.
#pragma once

// Never returns. With code 0 the options are saved and, unless the title
// level is loaded, hero 0 is saved to slot 0 as "AUTOSAVE". The process exit
// status is the code's low byte, or 1 for a non-zero code whose low byte is 0.
[[noreturn]] void ShutDown(int code);

// The process exit status of a shut-down code.
constexpr int ExitStatusOf(int code) {
    return code != 0 && (code & 0xFF) == 0 ? 1 : (code & 0xFF);
}

// The program's message box: the platform's modal box with the title, the
// text and an OK button; owner and style are not used. Returns 0.
int MessageBox(void* owner, const char* text, const char* title, unsigned style);
