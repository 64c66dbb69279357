#include "platform/atomic_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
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

// A temporary's name is the target's name, this marker and mkstemp's six
// characters: no player's file is named so, and nothing else is ever taken
// for one ("save_0.sav.backup" is the player's own).
constexpr const char kTempMarker[] = ".vtx-tmp-";
constexpr size_t kTempMarkerLength = sizeof kTempMarker - 1;
constexpr size_t kTempRandomLength = 6;

bool IsTempSuffix(const char* suffix) {
    if (strncmp(suffix, kTempMarker, kTempMarkerLength) != 0)
        return false;
    const char* p = suffix + kTempMarkerLength;
    if (strlen(p) != kTempRandomLength)
        return false;
    for (; *p; ++p) {
        const char c = *p;
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The directory as the system names it, for comparing two of them.
std::string RealDirectory(const std::string& dir) {
    std::string out = dir;
    if (char* real = realpath(dir.c_str(), nullptr)) {
        out = real;
        free(real);
    }
    return out;
}

// Removes the temporary files of target's name in its directory that a
// killed writer left: regular files of this process's user, named as the
// writer names them, held by no writer (a writer holds a lock on its file
// while it works; the open does not wait on a FIFO of that name).
void RemoveStaleTemporaries(const std::string& dir, const std::string& name) {
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    while (const dirent* e = readdir(d)) {
        if (strncmp(e->d_name, name.c_str(), name.size()) != 0 ||
            !IsTempSuffix(e->d_name + name.size()))
            continue;
        const std::string path = dir + "/" + e->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(d);
}

// Makes the rename itself durable. File systems that cannot sync a
// directory say EINVAL; that is no failure of the write.
int SyncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    return err;
}

} // namespace

const char* tfp_file_kind(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

bool tfp_write_file_atomic(const char* path, const void* data, size_t size, std::string* error) {
    auto fail = [&](int err) {
        if (error)
            *error = strerror(err);
        return false;
    };
    if (!path || !*path || (size > 0 && !data))
        return fail(EINVAL);

    // Only a regular file, or the one a link names, is replaced: a rename
    // over a device, FIFO, socket or directory would put a file in its place.
    // A link that names nothing is replaced itself, beside its own name.
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        if (error)
            *error = std::string("it is ") + tfp_file_kind(st.st_mode);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }

    std::string target = path;
    if (char* real = realpath(path, nullptr)) {
        target = real;
        free(real);
    }
    const std::string dir = DirectoryOf(target);
    // Stale temporaries are looked for only in the folder the given name is
    // in: through a link to another folder, nothing there is touched.
    if (RealDirectory(DirectoryOf(path)) == RealDirectory(dir)) {
        const size_t slash = target.rfind('/');
        RemoveStaleTemporaries(dir, slash == std::string::npos ? target : target.substr(slash + 1));
    }

    std::string tmp = target + kTempMarker + "XXXXXX";
    int fd = mkostemp(&tmp[0], O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // Held until the rename, so that no other writer's clean-up takes the file.
    const int lockFd = dup(fd);
    if (lockFd >= 0)
        flock(lockFd, LOCK_EX);

    mode_t mode = exists ? (st.st_mode & 07777) : (0644 & ~CurrentUmask());
    int err = 0;
    if (fchmod(fd, mode) != 0)
        err = errno;
    if (!err && !WriteAll(fd, static_cast<const char*>(data), size))
        err = errno;
    if (!err && fsync(fd) != 0)
        err = errno;
    if (close(fd) != 0 && !err)
        err = errno;
    // The target may have been swapped for something else meanwhile.
    struct stat now;
    if (!err && stat(target.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        if (error)
            *error = std::string("it is ") + tfp_file_kind(now.st_mode);
        unlink(tmp.c_str());
        if (lockFd >= 0)
            close(lockFd);
        errno = EINVAL;
        return false;
    }
    if (!err && rename(tmp.c_str(), target.c_str()) != 0)
        err = errno;
    if (err)
        unlink(tmp.c_str());
    if (lockFd >= 0)
        close(lockFd);
    if (err)
        return fail(err);
    if (const int dirErr = SyncDirectory(dir))
        return fail(dirErr);
    return true;
}
