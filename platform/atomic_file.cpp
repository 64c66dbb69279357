#include "platform/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

mode_t CurrentUmask() {
    mode_t m = umask(0);
    umask(m);
    return m;
}

} // namespace

bool tfp_write_file_atomic(const char* path, const void* data, size_t size, std::string* error) {
    auto fail = [&](int err) {
        if (error)
            *error = strerror(err);
        return false;
    };
    if (!path || !*path || (size > 0 && !data))
        return fail(EINVAL);

    std::string target = path;
    if (char* real = realpath(path, nullptr)) {
        target = real;
        free(real);
    }
    std::string tmp = target + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0)
        return fail(errno);

    struct stat st;
    mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0644 & ~CurrentUmask());
    int err = 0;
    if (fchmod(fd, mode) != 0)
        err = errno;
    if (!err && !WriteAll(fd, static_cast<const char*>(data), size))
        err = errno;
    if (!err && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    if (!err && rename(tmp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err) {
        unlink(tmp.c_str());
        return fail(err);
    }
    return true;
}
