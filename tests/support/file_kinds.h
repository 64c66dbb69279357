// Files that are not regular ones, made at a path in a test's own folder,
// and what is at a path, to show that a refused write left it as it was.
// Devices are nodes of the test's folder where the test may make them (as
// root), so that no system device is ever at stake; else links to /dev/null.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

struct FileKind {
    const char* what; // "a link to a device"
    const char* said; // how a refusal names it: "it is a device"
    bool (*make)(const std::string& path);
};

// A device, a link to one, a FIFO, a link to one, a socket, a directory and
// a link to one.
const std::vector<FileKind>& UnusualFileKinds();

// What is at path, not following a link: "regular 12 bytes", "link to
// TARGET (device 1,3)", "FIFO", "socket", "directory", "device 1,3",
// "nothing".
std::string DescribePath(const std::string& path);

} // namespace vtxtest
