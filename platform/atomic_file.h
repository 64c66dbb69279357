// One way to replace a file's contents safely: every save, record, map,
// starter and settings writer goes through it. The data is written to a
// temporary file beside the target, each write and the close are checked,
// the file is synced and renamed over the target, and the directory is synced
// so that the rename lasts. On failure the old file stays as it was and the
// temporary file is removed. The temporary is named "NAME.vtx-tmp-XXXXXX";
// before each write, those of the same target that a killed writer left (held
// by no writer) are removed, only ones so named and only in the folder of the
// name given: a player's "NAME.backup" stays, and through a link into
// another folder nothing there is removed.
#pragma once

#include <stddef.h>
#include <sys/types.h>

#include <string>

// Writes size bytes of data as the whole new contents of path. A symbolic
// link to a regular file is followed (the file it points at is replaced), a
// link to nothing is replaced by the file, and an existing file keeps its
// permission bits; a new one gets 0644 less the umask. A path that is, or
// links to, anything but a regular file (device, FIFO, socket, directory) is
// refused and left as it is. Returns true on success; on failure returns
// false and, when error is given, stores the reason ("it is a device", or
// the system's strerror text).
bool tfp_write_file_atomic(const char* path, const void* data, size_t size,
                           std::string* error = nullptr);

// What a path that is there but no regular file is, for a refusal: "a
// directory", "a FIFO", "a device", "a socket" or "not a regular file".
const char* tfp_file_kind(mode_t mode);

inline bool tfp_write_file_atomic(const char* path, const std::string& data,
                                  std::string* error = nullptr) {
    return tfp_write_file_atomic(path, data.data(), data.size(), error);
}
