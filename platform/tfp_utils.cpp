/*
 * Locates the program, its data directory and a per-user directory, and opens files by names
 * relative to them. tfp_utils_init must run first, since it fills g_state, which the lookups and
 * openers read. Reads look in the user directory, then the data directory, then at the name as
 * given; writes go to the user directory, after a copy of the shipped file when its contents must
 * be kept. Backslashes become slashes, and lower-case twins of names are tried. Opens end in
 * OpenRegularFd, which accepts regular files alone.
 */
#include "platform/tfp_utils.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/crash_handler.h"
#include "platform/platform_log.h"

namespace {

const std::string kDefaultReportNote =
    std::string("This is a BUG, please report it to ") + TFP_SUPPORT_URL + "\n";
const char kDefaultCrashText[] = "Going down hard...";
constexpr int kErrorTextSize = 2048;

// State shared by the whole module. The has flags tell a known path from an unknown one, and the
// getters return null while a flag is false. The char pointers own malloc memory and are replaced
// through SetText.
struct UtilsState {
    std::string dataDir;
    std::string userDir;
    std::string exePath;
    bool hasDataDir = false;
    bool hasUserDir = false;
    bool hasExePath = false;
    int exeClass = 1;
    int error = TFP_ERR_NONE;
    char* errorText = nullptr;
    char* appName = nullptr;
    char* appVersion = nullptr;
    char* buildTarget = nullptr;
    char* reportNote = nullptr;
    char* crashText = nullptr;
    int forkDepth = 0;
};

UtilsState g_state;
// Holds the home directory once found; g_homeKnown is set on success alone, so a failed lookup is
// tried again.
char g_homeDir[TFP_PATH_MAX];
bool g_homeKnown = false;
// Result buffer shared by tfp_find_path and tfp_user_write_path: a call of either overwrites the
// path the other returned.
char g_findPath[TFP_PATH_MAX];

// Replaces an owned text by a copy, or clears it for null. The copy is made before the old text is
// freed, so text may be the field's current value. Pointers to the old text become invalid.
const char* SetText(char*& field, const char* text) {
    char* copy = text ? strdup(text) : nullptr;
    free(field);
    field = copy;
    return copy;
}

// Turns the backslashes in names from data files into slashes: "maps\\a.tga" becomes "maps/a.tga".
// The checks for ".." and for absolute names rely on this having been done. name must not be null.
std::string MendSlashes(const char* name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Lowers the whole path, directories included. The cast is needed because tolower is undefined for
// negative char values.
std::string Lower(const std::string& s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return r;
}

bool HasUpper(const std::string& s) {
    for (char c : s)
        if (isupper(static_cast<unsigned char>(c)))
            return true;
    return false;
}

std::string Join(const std::string& dir, const std::string& name) {
    return dir + "/" + name;
}

// The path up to its last slash: "a/b/c" gives "a/b", "c" gives "." and "/c" gives "/".
std::string DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Resolves links and dots to an absolute path. Fails when the path does not exist, and then leaves
// out unchanged.
bool RealPath(const std::string& path, std::string& out) {
    char* r = realpath(path.c_str(), nullptr);
    if (!r)
        return false;
    out = r;
    free(r);
    return true;
}

// The directories of PATH in order; none when it is not set.
std::vector<std::string> PathElements() {
    std::vector<std::string> out;
    const char* path = getenv("PATH");
    if (!path)
        return out;
    std::string s(path);
    size_t start = 0;
    for (;;) {
        size_t colon = s.find(':', start);
        out.push_back(
            s.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return out;
}

// The real path of prog found in the directories of PATH, as the shell would run it.
bool FindInPath(const std::string& prog, std::string& out) {
    for (const std::string& dir : PathElements()) {
        std::string cand = Join(dir, prog);
        if (access(cand.c_str(), X_OK) == 0 && RealPath(cand, out))
            return true;
    }
    return false;
}

// Finds the running program from the name it was started with. An absolute name is taken alone,
// one with a slash is tried from the current directory and then in PATH, a bare one in PATH.
// Relative names need the current directory the program was started in.
void FindExePath(const char* prog) {
    g_state.hasExePath = false;
    g_state.exePath.clear();
    if (!prog || !*prog)
        return;
    std::string p(prog), real;
    if (p[0] == '/') {
        g_state.hasExePath = RealPath(p, real);
    } else if (p.find('/') != std::string::npos && RealPath(p, real)) {
        g_state.hasExePath = true;
    } else {
        g_state.hasExePath = FindInPath(p, real);
    }
    if (g_state.hasExePath)
        g_state.exePath = real;
}

// The fifth byte of the executable, which in an ELF file is 1 for 32-bit and 2 for 64-bit. A zero
// byte or an unknown program path gives 1, a file that cannot be read that far gives -1.
int ReadExeClass() {
    if (!g_state.hasExePath)
        return 1;
    FILE* f = tfp_fopen_regular(g_state.exePath.c_str(), "rb");
    if (!f)
        return -1;
    unsigned char head[5];
    size_t n = fread(head, 1, sizeof head, f);
    fclose(f);
    if (n != sizeof head)
        return -1;
    return head[4] ? head[4] : 1;
}

// Stores dir as the data directory if the caller's test accepts it; a refused one leaves the state
// as it was.
bool TryDataDir(const std::string& dir, int (*isDataDir)(const char*)) {
    if (!isDataDir(dir.c_str()))
        return false;
    g_state.dataDir = dir;
    g_state.hasDataDir = true;
    return true;
}

// Tries places in a fixed order and stops at the first that isDataDir accepts: the environment
// variable, the program's directory, the current directory, then /usr/local/games under both ids.
// installId and userId must not be null here; tfp_utils_init sees to that.
void FindDataDir(const char* prog, const char* installId, const char* userId, const char* dataEnv,
                 int (*isDataDir)(const char*)) {
    g_state.hasDataDir = false;
    g_state.dataDir.clear();
    // Without a test nothing can be told apart, so the current directory is taken.
    if (!isDataDir) {
        g_state.dataDir = ".";
        g_state.hasDataDir = true;
        return;
    }
    // Without a given variable name one is built from the install id: "Game" leads to GAME_DATA. A
    // name passed in dataEnv is used as it stands.
    std::string envName = dataEnv ? dataEnv : Lower(installId) + "_data";
    if (!dataEnv)
        for (char& c : envName)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    const char* env = getenv(envName.c_str());
    if (env && *env) {
        // A variable that is set decides alone: if its directory is refused, that is an error and
        // no other place is tried.
        if (!TryDataDir(env, isDataDir))
            g_state.error = TFP_ERR_NO_DATA_DIR;
        return;
    }
    std::string p(prog ? prog : ""), real;
    if (p.find('/') != std::string::npos) {
        if (RealPath(p, real) && TryDataDir(DirOf(real), isDataDir))
            return;
        if (TryDataDir(".", isDataDir))
            return;
    } else {
        if (!p.empty()) {
            // Goes on after a program whose directory is refused, so a copy or link earlier in
            // PATH does not hide the real installation.
            for (const std::string& dir : PathElements()) {
                std::string cand = Join(dir, p);
                if (access(cand.c_str(), X_OK) == 0 && RealPath(cand, real) &&
                    TryDataDir(DirOf(real), isDataDir))
                    return;
            }
        }
        if (TryDataDir("./", isDataDir))
            return;
    }
    if (TryDataDir(std::string("/usr/local/games/") + installId, isDataDir))
        return;
    if (TryDataDir(std::string("/usr/local/games/") + userId, isDataDir))
        return;
    g_state.error = TFP_ERR_NO_DATA_DIR;
}

// Makes .tfp/userId in the home directory, or in the current one when no home is known, readable
// by the user alone. One mkdir for each level, as mkdir creates no parents. The path is recorded
// even if creation failed; opening files in it fails then.
void MakeUserDir(const char* userId) {
    const char* home = tfp_get_home_dir();
    std::string tfp = Join(home ? home : ".", ".tfp");
    if (access(tfp.c_str(), W_OK) != 0)
        mkdir(tfp.c_str(), 0700);
    std::string user = Join(tfp, userId);
    if (access(user.c_str(), W_OK) != 0)
        mkdir(user.c_str(), 0700);
    g_state.userDir = user;
    g_state.hasUserDir = true;
}

// Places a read looks at, in order: user directory, data directory, as given.
std::vector<std::string> ReadCandidates(const std::string& name, const std::string& lower) {
    std::vector<std::string> out;
    if (g_state.hasUserDir) {
        out.push_back(Join(g_state.userDir, name));
        out.push_back(Join(g_state.userDir, lower));
    }
    if (g_state.hasDataDir) {
        out.push_back(Join(g_state.dataDir, name));
        out.push_back(Join(g_state.dataDir, lower));
    }
    out.push_back(name);
    out.push_back(lower);
    return out;
}

// True when a relative name climbs out of the directory it is joined to.
// Write names can come from data files, which must not reach outside the
// user directory ("..\\..\\.profile").
bool EscapesRoot(const std::string& name) {
    // Counts how deep the name has gone: "a/../b" runs 1, 0, 1 and stays inside, "a/../../b"
    // reaches -1 and escapes. Empty parts and "." do not count, and a leading slash goes
    // unnoticed, so callers deal with absolute names themselves.
    int depth = 0;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            if (--depth < 0)
                return true;
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return false;
}

// One refusal line at a time: the log itself opens its file through here.
bool g_inRefusal = false;

// Says why path is not opened, once at a time.
void RefuseKind(const std::string& path, mode_t mode, int why) {
    // Logging can open the log file through this module, and a refusal there would come back here
    // without end.
    if (g_inRefusal)
        return;
    g_inRefusal = true;
    // A mode of 0 means the kind is unknown, and the text of the error code is given instead.
    tfp_log_error("File '%s' not opened: it is %s", path.c_str(),
                  mode ? tfp_file_kind(mode) : strerror(why));
    g_inRefusal = false;
}

// open of one path that opens only a regular file, without waiting: a FIFO
// would block the open until a writer comes, and a device is never opened at
// all. refused tells a path that is there but is no regular file (one error
// line) from one that does not open. O_TRUNC empties the file only once it
// is known to be a regular one.
int OpenRegularFd(const std::string& path, int flags, mode_t perm, bool* refused) {
    *refused = false;
    // Looked at before the open, because opening a device can already have effects.
    struct stat st = {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *refused = true;
        RefuseKind(path, st.st_mode, 0);
        // Set after the log line, which may itself change errno.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // O_TRUNC is held back until the descriptor is checked, and O_NONBLOCK keeps a FIFO that has
    // just taken the name from blocking.
    const int fd = open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK, perm);
    if (fd < 0) {
        // Something else took the name between the look and the open.
        const int why = errno;
        // A nonblocking open of a FIFO for writing fails when nobody reads it, so the path is
        // looked at again to report it as refused.
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            *refused = true;
            RefuseKind(path, st.st_mode, why);
        }
        errno = why;
        return -1;
    }
    st = {};
    // The descriptor settles what was really opened, whatever the name pointed to a moment ago. st
    // was zeroed first, so a failed fstat is logged with its error text and not with a stale kind.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = errno;
        close(fd);
        *refused = true;
        RefuseKind(path, st.st_mode, why);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    // Now that the file is known to be regular, the caller's wishes are applied: blocking mode
    // unless O_NONBLOCK was asked for, and the truncation. If either fails the descriptor is
    // closed and errno kept from the failing call.
    if (((flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) ||
        ((flags & O_TRUNC) && ftruncate(fd, 0) != 0)) {
        const int why = errno;
        close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

// The same for a stdio mode.
FILE* OpenRegular(const std::string& path, const char* mode, bool* refused) {
    // Translates the mode into open flags: "r" is read only, "r+" reads and writes, "w" writes,
    // creates and empties, "a+" reads, writes, creates and appends.
    int flags;
    if (strchr(mode, '+'))
        flags = O_RDWR;
    else
        flags = strpbrk(mode, "wa") ? O_WRONLY : O_RDONLY;
    if (strpbrk(mode, "wa"))
        flags |= O_CREAT;
    if (strchr(mode, 'w'))
        flags |= O_TRUNC;
    if (strchr(mode, 'a'))
        flags |= O_APPEND;
    if (strchr(mode, 'x'))
        flags |= O_EXCL;
    if (strchr(mode, 'e'))
        flags |= O_CLOEXEC;
    const int fd = OpenRegularFd(path, flags, 0666, refused);
    if (fd < 0)
        return nullptr;
    // fdopen does not empty the file, so "w" depends on the O_TRUNC above. When it fails the
    // descriptor is still ours to close.
    FILE* f = fdopen(fd, mode);
    if (!f)
        close(fd);
    return f;
}

// For callers that need not tell a refused path from one that does not open.
FILE* OpenRegular(const std::string& path, const char* mode) {
    bool refused;
    return OpenRegular(path, mode, &refused);
}

// A relative read name that climbs out of the directories it is joined to
// reaches files the game does not own: refused with one error line.
bool RefusedClimb(const std::string& name) {
    if (!EscapesRoot(name))
        return false;
    tfp_log_error("File name '%s' refused: it climbs out of its directory", name.c_str());
    // Set after logging, so the caller sees this value.
    errno = EACCES;
    return true;
}

// Makes dir with its parents when it is missing. The result is not reported; the open or copy that
// follows fails if it did not work.
void EnsureDir(const std::string& dir) {
    if (access(dir.c_str(), X_OK) != 0)
        tfp_mkdir_p(dir.c_str(), 0700);
}

// Copies src to dst through a temporary file renamed on success, so a failed
// copy never leaves a partial file that would shadow the original.
bool CopyFile(const std::string& src, const std::string& dst) {
    bool refused;
    int in = OpenRegularFd(src, O_RDONLY, 0, &refused);
    if (in < 0)
        return false;
    std::string tmp;
    int out = -1;
    // The process id and a counter name the temporary file, and O_EXCL keeps it from reusing a
    // file that is there. A taken name moves on to the next number, up to 100; another error ends
    // the search.
    for (int i = 0; i < 100 && out < 0; ++i) {
        tmp = dst + "." + std::to_string(getpid()) + "." + std::to_string(i) + ".tmp";
        // Created beside dst, so the rename stays within one file system. The source's permissions
        // are not copied: a read-only shipped file still yields a copy that can be written.
        out = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = true;
    char buf[4096];
    for (;;) {
        ssize_t n = read(in, buf, sizeof buf);
        // An interrupted read has moved no data and is repeated; 0 is the end of the file.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // write may take fewer bytes than offered, so the rest is offered again.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    // A write error can show up as late as the close, so it counts before the rename.
    if (close(out) != 0)
        ok = false;
    if (ok && rename(tmp.c_str(), dst.c_str()) != 0)
        ok = false;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

// Copy on write for a mode that keeps the contents. Picks the user-directory
// file to open in target; false when a copy was needed and failed.
bool PrepareUserCopy(const std::string& name, const std::string& lower, std::string& target) {
    target = Join(g_state.userDir, name);
    // A writable copy in the user directory is used as it is, so earlier changes are kept.
    if (access(target.c_str(), W_OK) == 0)
        return true;
    if (!g_state.hasDataDir)
        return true;
    std::string src = Join(g_state.dataDir, name);
    std::string dst = target;
    if (access(src.c_str(), R_OK) != 0) {
        // A user copy made earlier under the lower-case name holds the player's
        // changes: it is the file to open, never to overwrite with the original.
        std::string lowerTarget = Join(g_state.userDir, lower);
        if (access(lowerTarget.c_str(), W_OK) == 0) {
            target = lowerTarget;
            return true;
        }
        src = Join(g_state.dataDir, lower);
        dst = lowerTarget;
    }
    // With nothing shipped under either name there is nothing to copy, and target stays the name
    // as given for the open to create or fail on.
    if (access(src.c_str(), R_OK) != 0)
        return true;
    // The copy may lie in a subdirectory that exists so far in the data directory alone.
    EnsureDir(DirOf(dst));
    if (!CopyFile(src, dst))
        return false;
    target = dst;
    return true;
}

} // namespace

// Sets up the module and returns 1, or 0 when no data directory was found; the user directory is
// set up in both cases. A null userId takes the install id, a null installId counts as empty.
// Calling it again searches afresh.
int tfp_utils_init(const char* progName, const char* installId, const char* userId,
                   const char* dataEnv, int (*isDataDir)(const char* dir)) {
    g_state.error = TFP_ERR_NONE;
    if (!installId)
        installId = "";
    if (!userId)
        userId = installId;
    FindExePath(progName);
    // Reads the file that FindExePath has just located.
    g_state.exeClass = ReadExeClass();
    // A name set before init is kept, while the report note and crash text are replaced below, so
    // a program sets its own after this call.
    if (!g_state.appName)
        tfp_set_app_name(userId);
    tfp_set_report_note(kDefaultReportNote.c_str());
    tfp_set_crash_text(kDefaultCrashText);
    tfp_install_crash_handler();
    // The last argument 0 leaves a value alone that the user has already put in the environment.
    setenv("SDL_VIDEO_YUV_HWACCEL", "0", 0);
    setenv("SDL_VIDEO_X11_DGAMOUSE", "0", 0);
    FindDataDir(progName, installId, userId, dataEnv, isDataDir);
    MakeUserDir(userId);
    return g_state.error == TFP_ERR_NONE ? 1 : 0;
}

// Frees the texts and forgets both directories, after which relative writes are refused. Pointers
// returned by the text and directory getters are invalid from here on. The program path, the error
// and the home directory stay.
void tfp_utils_cleanup() {
    free(g_state.errorText);
    g_state.errorText = nullptr;
    SetText(g_state.appName, nullptr);
    SetText(g_state.appVersion, nullptr);
    SetText(g_state.buildTarget, nullptr);
    SetText(g_state.reportNote, nullptr);
    SetText(g_state.crashText, nullptr);
    g_state.dataDir.clear();
    g_state.hasDataDir = false;
    g_state.userDir.clear();
    g_state.hasUserDir = false;
}

int tfp_get_error() {
    return g_state.error;
}

// The text for the current error, in a buffer allocated once and rewritten by each call until the
// cleanup frees it. Null when there is no memory for it.
const char* tfp_get_error_text() {
    if (!g_state.errorText) {
        g_state.errorText = static_cast<char*>(malloc(kErrorTextSize));
        if (!g_state.errorText)
            return nullptr;
    }
    const char* text;
    switch (g_state.error) {
    case TFP_ERR_NONE:
        text = "No error\n";
        break;
    case TFP_ERR_NO_DATA_DIR:
        text = "The data directory for the game could not be located\n";
        break;
    default:
        text = "An unknown error occurred within tfp_utils()\n";
        break;
    }
    snprintf(g_state.errorText, kErrorTextSize, "%s", text);
    return g_state.errorText;
}

// The home directory from the password entry of the effective user, with HOME used only when that
// gives none. Null when neither is set or the path does not fit.
const char* tfp_get_home_dir() {
    if (g_homeKnown)
        return g_homeDir;
    const char* home = nullptr;
    struct passwd* pw = getpwuid(geteuid());
    if (pw && pw->pw_dir && *pw->pw_dir)
        home = pw->pw_dir;
    if (!home) {
        const char* env = getenv("HOME");
        if (env && *env)
            home = env;
    }
    // A length equal to the buffer size is refused too, as the terminator needs one byte.
    if (!home || strlen(home) >= sizeof g_homeDir)
        return nullptr;
    strcpy(g_homeDir, home);
    g_homeKnown = true;
    return g_homeDir;
}

// Opens name by the module's rules. An absolute name is opened where it stands, a relative read
// goes through ReadCandidates, and a mode that can write, "r+" included, ends in the user
// directory. Returns null on failure; climbing names are refused.
FILE* tfp_fopen(const char* name, const char* mode) {
    if (!name || !mode)
        return nullptr;
    std::string n = MendSlashes(name);
    std::string lower = Lower(n);
    bool write = strpbrk(mode, "wa+") != nullptr;
    bool truncate = strchr(mode, 'w') != nullptr;
    // Only opening may fall back to the lower-case twin; creating it instead
    // of the asked-for file would write somewhere else entirely.
    bool creates = strpbrk(mode, "wa") != nullptr;

    bool refused = false;
    if (!n.empty() && n[0] == '/') {
        FILE* f = OpenRegular(n, mode, &refused);
        if (!f && !creates && !refused)
            f = OpenRegular(lower, mode);
        return f;
    }
    if (!write) {
        if (RefusedClimb(n))
            return nullptr;
        // A candidate that is there but is no regular file ends the search:
        // the player's copy would otherwise be passed over for the shipped one.
        for (const std::string& cand : ReadCandidates(n, lower)) {
            // The first candidate that opens wins, so the order of the list decides which copy is
            // read.
            if (FILE* f = OpenRegular(cand, mode, &refused))
                return f;
            if (refused)
                return nullptr;
        }
        return nullptr;
    }
    if (!g_state.hasUserDir || EscapesRoot(n))
        return nullptr;
    // Directories are made in lower case. For "Save/A.dat" this makes "save"; if no "Save" exists
    // the first open below fails and the last one creates "save/a.dat".
    if (n.find('/') != std::string::npos)
        EnsureDir(DirOf(Join(g_state.userDir, lower)));
    std::string target = Join(g_state.userDir, n);
    // Modes such as "a" and "r+" keep the old contents, so the shipped file must be copied first;
    // "w" would empty the copy at once. The call may change target to the lower-case file.
    if (!truncate && !PrepareUserCopy(n, lower, target))
        return nullptr;
    if (FILE* f = OpenRegular(target, mode, &refused))
        return f;
    return refused ? nullptr : OpenRegular(Join(g_state.userDir, lower), mode);
}

// Says why a relative name cannot be used, as constant text to follow a message, or null when
// nothing is wrong. It logs nothing and does not look at the disk; an empty name passes.
const char* tfp_given_name_fault(const char* name) {
    if (!name)
        return "it is no name";
    const std::string n = MendSlashes(name);
    if (!n.empty() && n[0] == '/')
        return "it is an absolute name";
    if (EscapesRoot(n))
        return "it climbs out of its directory";
    return nullptr;
}

// Opens exactly this path: no slashes are mended and no directories searched, so it works before
// the module is set up.
FILE* tfp_fopen_regular(const char* path, const char* mode) {
    return path && mode ? OpenRegular(path, mode) : nullptr;
}

// The counterpart of tfp_fopen for descriptors. A write here opens one target and does not fall
// back to the lower-case name, though PrepareUserCopy may still choose a lower-case copy.
int tfp_open(const char* name, int flags, mode_t perm) {
    if (!name)
        return -1;
    std::string n = MendSlashes(name);
    std::string lower = Lower(n);
    // O_RDONLY is 0 and cannot be tested as a bit, so reading is the absence of these flags.
    bool write = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
    bool truncate = (flags & O_TRUNC) != 0;
    bool absolute = !n.empty() && n[0] == '/';

    bool refused = false;
    if (absolute) {
        int fd = OpenRegularFd(n, flags, perm, &refused);
        if (fd >= 0 || write || refused)
            return fd;
        // A failed absolute read goes on to the candidates, where the name is also tried beneath
        // the user and data directories. This keeps its case unchanged there.
        lower = n;
    }
    if (!write) {
        if (RefusedClimb(n))
            return -1;
        for (const std::string& cand : ReadCandidates(n, lower)) {
            int fd = OpenRegularFd(cand, flags, perm, &refused);
            if (fd >= 0 || refused)
                return fd;
        }
        return -1;
    }
    if (!g_state.hasUserDir || EscapesRoot(n))
        return -1;
    std::string target = Join(g_state.userDir, n);
    if (!truncate && !PrepareUserCopy(n, lower, target))
        return -1;
    // Done after the copy step, which may have moved target, and in the case of the name as given.
    EnsureDir(DirOf(target));
    return OpenRegularFd(target, flags, perm, &refused);
}

// The path in the user directory where a file of this name would be written, for code that opens
// it by itself. Makes missing directories but not the file. Null for empty, absolute or climbing
// names, without a user directory, or when the path is too long. The result lasts until the next
// call that uses g_findPath.
const char* tfp_user_write_path(const char* name) {
    if (!name)
        return nullptr;
    std::string n = MendSlashes(name);
    if (n.empty() || n[0] == '/' || !g_state.hasUserDir || EscapesRoot(n))
        return nullptr;
    std::string lower = Lower(n);
    if (n.find('/') != std::string::npos)
        EnsureDir(DirOf(Join(g_state.userDir, lower)));
    // As tfp_fopen: the name as given where its directories exist, else the
    // lower-case twin that the directory creation made.
    std::string target = Join(g_state.userDir, n);
    if (access(DirOf(target).c_str(), W_OK) != 0)
        target = Join(g_state.userDir, lower);
    if (target.size() >= sizeof g_findPath)
        return nullptr;
    strcpy(g_findPath, target.c_str());
    return g_findPath;
}

// Tells whether the user directory holds a regular file under the name or its lower-case form. The
// data directory is not asked, so a shipped file alone gives false.
bool tfp_user_file_exists(const char* name) {
    if (!name || !g_state.hasUserDir)
        return false;
    std::string n = MendSlashes(name);
    if (n.empty() || n[0] == '/' || EscapesRoot(n))
        return false;
    struct stat st;
    for (const std::string& candidate : {Join(g_state.userDir, n), Join(g_state.userDir, Lower(n))})
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return true;
    return false;
}

// Finds a path without opening it, and returns it in g_findPath or null. mode selects whether a
// writable file is wanted and whether a path in the user directory is made up when nothing is
// found.
const char* tfp_find_path(const char* name, int mode) {
    if (!name)
        return nullptr;
    std::string n = MendSlashes(name);
    bool upper = HasUpper(n);
    std::string lower = Lower(n);
    int want = (mode & TFP_FIND_WRITABLE) ? W_OK : R_OK;
    std::string found;
    bool have = false;

    auto passes = [&](const std::string& p) { return access(p.c_str(), want) == 0; };
    auto search = [&](const std::string& nm) {
        if (g_state.hasUserDir && passes(Join(g_state.userDir, nm))) {
            found = Join(g_state.userDir, nm);
            return true;
        }
        // The data directory is left out when the caller means to write, so that the path of a
        // shipped file is not handed out for that.
        if (!(mode & (TFP_FIND_DEFAULT_USER | TFP_FIND_WRITABLE)) && g_state.hasDataDir &&
            access(Join(g_state.dataDir, nm).c_str(), R_OK) == 0) {
            found = Join(g_state.dataDir, nm);
            return true;
        }
        if (passes(nm)) {
            found = nm;
            return true;
        }
        return false;
    };

    if (!n.empty() && n[0] == '/') {
        if (passes(n)) {
            found = n;
            have = true;
        } else if (upper) {
            // The lower-case form is returned without a test, so the caller's own open finds out
            // whether it exists.
            found = lower;
            have = true;
        } else if (mode & TFP_FIND_DEFAULT_USER) {
            found = n;
            have = true;
        }
    }
    if (!have)
        have = search(n) || (upper && search(lower));
    if (!have) {
        if (!(mode & TFP_FIND_DEFAULT_USER) || !g_state.hasUserDir)
            return nullptr;
        // Nothing exists yet, so this names the place where the file would be created, in lower
        // case if the flag asks for it.
        found = Join(g_state.userDir, upper && (mode & TFP_FIND_LOWER_DEFAULT) ? lower : n);
        if (upper && (mode & TFP_FIND_MAKE_DIR))
            EnsureDir(DirOf(found));
    }
    if (found.size() >= sizeof g_findPath)
        return nullptr;
    strcpy(g_findPath, found.c_str());
    return g_findPath;
}

// Runs glob in the user and data directories and gathers the matches in result, user files first;
// the caller frees it with globfree. The same file name can appear from both. Returns 0 when
// something matched, otherwise the last result of glob.
int tfp_glob(const char* pattern, int flags, int (*errfunc)(const char* epath, int eerrno),
             glob_t* result) {
    if (!pattern || !result)
        return GLOB_ABORTED;
    std::string p = MendSlashes(pattern);
    bool matched = false;
    bool used = (flags & GLOB_APPEND) != 0;
    // Stays the answer when neither directory is known and no glob is run.
    int last = GLOB_NOMATCH;

    auto attempt = [&](const std::string& pat) {
        // A result left by an attempt that matched nothing is dropped before a fresh glob.
        if (!matched && used && !(flags & GLOB_APPEND))
            globfree(result);
        // Appends only after a match, since GLOB_APPEND needs a result that an earlier glob has
        // filled.
        int f = flags | (matched ? GLOB_APPEND : 0);
        last = glob(pat.c_str(), f, errfunc, result);
        used = true;
        if (last == 0)
            matched = true;
    };

    if (!p.empty() && p[0] == '/') {
        attempt(p);
        if (matched)
            return 0;
    }
    std::vector<std::string> pats{p};
    // The lower-case pattern is tried only if the pattern as given matched in neither directory.
    if (HasUpper(p))
        pats.push_back(Lower(p));
    for (const std::string& pat : pats) {
        if (g_state.hasUserDir)
            attempt(Join(g_state.userDir, pat));
        if (g_state.hasDataDir)
            attempt(Join(g_state.dataDir, pat));
        if (matched)
            break;
    }
    return matched ? 0 : last;
}

namespace {

// Tries the path itself first and makes the parents only when one is missing. With /u present,
// "/u/a/b" fails at first, "/u/a" is made, then the retry succeeds. A directory that already
// exists gives -1.
int MakeDirs(const std::string& path, mode_t perm) {
    if (mkdir(path.c_str(), perm) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    std::string trimmed = path;
    // Without this the parent of "a/b/" would come out as "a/b", the same directory again.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return -1;
    // The result is not needed: if a parent could not be made, the mkdir below fails as well.
    MakeDirs(trimmed.substr(0, slash), perm);
    return mkdir(path.c_str(), perm) == 0 ? 0 : -1;
}

} // namespace

// Makes a directory with its parents; a relative path lies beneath the user directory and is
// refused when there is none. As -1 also stands for a directory that exists, EnsureDir tests for
// it beforehand.
int tfp_mkdir_p(const char* path, mode_t perm) {
    if (!path || !*path)
        return -1;
    std::string p = MendSlashes(path);
    if (p[0] != '/') {
        if (!g_state.hasUserDir)
            return -1;
        p = Join(g_state.userDir, p);
    }
    return MakeDirs(p, perm);
}

// The setters keep a copy and return it, null after a null text. The returned pointer holds until
// the same text is set again or the module is cleaned up.
const char* tfp_set_app_name(const char* text) {
    return SetText(g_state.appName, text);
}
const char* tfp_set_app_version(const char* text) {
    return SetText(g_state.appVersion, text);
}
const char* tfp_set_build_target(const char* text) {
    return SetText(g_state.buildTarget, text);
}
const char* tfp_set_report_note(const char* text) {
    return SetText(g_state.reportNote, text);
}
const char* tfp_set_crash_text(const char* text) {
    return SetText(g_state.crashText, text);
}
const char* tfp_get_app_name() {
    return g_state.appName;
}
const char* tfp_get_app_version() {
    return g_state.appVersion;
}
const char* tfp_get_build_target() {
    return g_state.buildTarget;
}
const char* tfp_get_report_note() {
    return g_state.reportNote;
}
const char* tfp_get_crash_text() {
    return g_state.crashText;
}
// Null until a directory was accepted. The pointer belongs to g_state and must not be kept across
// another init or the cleanup.
const char* tfp_get_data_dir() {
    return g_state.hasDataDir ? g_state.dataDir.c_str() : nullptr;
}
const char* tfp_get_user_dir() {
    return g_state.hasUserDir ? g_state.userDir.c_str() : nullptr;
}
const char* tfp_get_exe_path() {
    return g_state.hasExePath ? g_state.exePath.c_str() : nullptr;
}
int tfp_get_exe_class() {
    return g_state.exeClass;
}

int tfp_get_fork_depth() {
    return g_state.forkDepth;
}
// Meant for the child after a fork: the counter is ordinary memory, so the parent's value does not
// change.
void tfp_raise_fork_depth() {
    ++g_state.forkDepth;
}

FILE* tfp_fdopen(int fd, const char* mode) {
    return fdopen(fd, mode);
}
// Takes the path as it stands: no mended slashes, no search and no test for a regular file, unlike
// tfp_fopen.
FILE* tfp_freopen(const char* path, const char* mode, FILE* stream) {
    return freopen(path, mode, stream);
}
// Buffered output may be written only now, so a failed write can first show in this result.
int tfp_fclose(FILE* stream) {
    return fclose(stream);
}
size_t tfp_fread(void* ptr, size_t size, size_t n, FILE* stream) {
    return fread(ptr, size, n, stream);
}
size_t tfp_fwrite(const void* ptr, size_t size, size_t n, FILE* stream) {
    return fwrite(ptr, size, n, stream);
}
int tfp_fseek(FILE* stream, long offset, int whence) {
    return fseek(stream, offset, whence);
}
long tfp_ftell(FILE* stream) {
    return ftell(stream);
}
void tfp_rewind(FILE* stream) {
    rewind(stream);
}
int tfp_fgetpos(FILE* stream, fpos_t* pos) {
    return fgetpos(stream, pos);
}
int tfp_fsetpos(FILE* stream, const fpos_t* pos) {
    return fsetpos(stream, pos);
}
int tfp_fflush(FILE* stream) {
    return fflush(stream);
}
void tfp_clearerr(FILE* stream) {
    clearerr(stream);
}
int tfp_feof(FILE* stream) {
    return feof(stream);
}
int tfp_ferror(FILE* stream) {
    return ferror(stream);
}
int tfp_fileno(FILE* stream) {
    return fileno(stream);
}
// May return fewer bytes than asked for, or -1 with EINTR, exactly as read does; repeating the
// call is up to the caller.
ssize_t tfp_read(int fd, void* buf, size_t n) {
    return read(fd, buf, n);
}
ssize_t tfp_write(int fd, const void* buf, size_t n) {
    return write(fd, buf, n);
}
int tfp_close(int fd) {
    return close(fd);
}
