// The window of a benchmark that draws with GL: the tests' window fixture on
// the program's private Xvfb (Mesa's software GL), opened once and closed
// when the benchmarks are done.
#pragma once

#include <string>

namespace vtxbench {

// Starts the X server and opens g_Screen with the settings (game.cfg lines);
// whether the screen opened.
bool OpenBenchWindow(const std::string& caption, const std::string& settings);
// Closes the screen and SDL, then the X server.
void CloseBenchWindow();

} // namespace vtxbench
