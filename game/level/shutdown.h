// The one way the program ends: saves, frees and closes everything in order,
// shows the fatal-error box for a non-zero code and exits with the code.
#pragma once

[[noreturn]] void ShutDown(int code);
