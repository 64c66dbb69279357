/*
 * Makes one filesystem object of each unusual kind at a given path, and puts what is at a path
 * into words. The makers sit in a table as plain function pointers, so a test can loop over the
 * kinds, make each at an unused path and compare DescribePath's text before and after an
 * operation.
 */
#include "tests/support/file_kinds.h"

#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace vtxtest {

namespace {

bool MakeDevice(const std::string& path) {
    if (geteuid() == 0)
        return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    return symlink("/dev/null", path.c_str()) == 0;
}

bool MakeFifo(const std::string& path) {
    return mkfifo(path.c_str(), 0600) == 0;
}

// A listening socket's name; the socket itself is closed, the name stays.
bool MakeSocket(const std::string& path) {
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    // The name and its closing null must both fit in sun_path: with 108 bytes there, as on Linux,
    // a path of 107 characters passes and one of 108 is refused.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool ok = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

bool MakeDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0;
}

// For path P the object is made at P.target and P becomes the link. A relative link text is
// resolved from the link's own folder, so pass an absolute path.
template <bool (*Make)(const std::string&)> bool MakeLinkTo(const std::string& path) {
    const std::string target = path + ".target";
    return Make(target) && symlink(target.c_str(), path.c_str()) == 0;
}

std::string Describe(const struct stat& st) {
    if (S_ISREG(st.st_mode))
        return "regular " + std::to_string(st.st_size) + " bytes";
    if (S_ISDIR(st.st_mode))
        return "directory";
    if (S_ISFIFO(st.st_mode))
        return "FIFO";
    if (S_ISSOCK(st.st_mode))
        return "socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "device " + std::to_string(major(st.st_rdev)) + "," +
               std::to_string(minor(st.st_rdev));
    return "other";
}

} // namespace

const std::vector<FileKind>& UnusualFileKinds() {
    static const std::vector<FileKind> kinds = {
        {"a device", "it is a device", MakeDevice},
        {"a link to a device", "it is a device", MakeLinkTo<MakeDevice>},
        {"a FIFO", "it is a FIFO", MakeFifo},
        {"a link to a FIFO", "it is a FIFO", MakeLinkTo<MakeFifo>},
        {"a socket", "it is a socket", MakeSocket},
        {"a directory", "it is a directory", MakeDirectory},
        {"a link to a directory", "it is a directory", MakeLinkTo<MakeDirectory>},
    };
    return kinds;
}

std::string DescribePath(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "nothing";
    if (!S_ISLNK(st.st_mode))
        return Describe(st);
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    // readlink writes no closing null, hence the byte held back above; a failure gives -1 and so
    // an empty target.
    target[n < 0 ? 0 : n] = '\0';
    struct stat to;
    // stat follows the link where lstat did not, so a dangling link ends in "(nothing)".
    return std::string("link to ") + target + " (" +
           (stat(path.c_str(), &to) == 0 ? Describe(to) : std::string("nothing")) + ")";
}

} // namespace vtxtest
