/*
 * Gives the tests their surroundings: paths, temporary directories, environments, child processes
 * and a private X server. The environment helpers return "NAME=value" lists, which RunProcess lays
 * over the current environment for a child, while ScopedEnv and XvfbServer::UseInThisProcess
 * change this process itself. Temporary paths share one list guarded by a mutex, and an exit
 * handler removes those that the exiting process made.
 */
#include "tests/support/test_env.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ftw.h>
#include <grp.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vtxtest {

// A variable that is set but empty counts as not set.
static std::string EnvOr(const char* name, const char* fallback) {
    const char* v = getenv(name);
    return (v && *v) ? v : fallback;
}

// The environment wins over the path built in at compile time; without either it is the current
// directory.
std::string SourceDir() {
#ifdef VTX_SOURCE_DIR
    return EnvOr("VTX_SOURCE_DIR", VTX_SOURCE_DIR);
#else
    return EnvOr("VTX_SOURCE_DIR", ".");
#endif
}

std::string BinaryDir() {
#ifdef VTX_BINARY_DIR
    return EnvOr("VTX_BINARY_DIR", VTX_BINARY_DIR);
#else
    return EnvOr("VTX_BINARY_DIR", ".");
#endif
}

// A result other than 0 ends the walk, so removal stops at the first entry that cannot be removed.
static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

// FTW_DEPTH visits a directory after its contents, since remove takes only empty directories.
// FTW_PHYS does not follow symbolic links, so a link is removed and its target is left alone. A
// plain file works as well, as the account files of AccountUserEnv need.
void RemoveTree(const std::string& path) {
    if (!path.empty())
        nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Temporary paths and the process that made each, removed when that process
// exits (a forked child inherits the list and the handler, not the paths).
// Runs make their directories from several threads at once.
static std::mutex g_TempPathsLock;
// Allocated on first use and never freed, so the exit handler does not depend on the order in
// which static objects are destroyed.
static std::vector<std::pair<pid_t, std::string>>* g_TempPaths = nullptr;
// The process that registered the handler. It differs from getpid() in a forked child, which is
// how RemoveTempPaths tells the two apart.
static pid_t g_TempPathsOwner = 0;

static void RemoveTempPaths() {
    // A child forked while another thread held the lock must not wait for it.
    std::unique_lock<std::mutex> hold(g_TempPathsLock, std::defer_lock);
    // The owner can wait, because its other threads will release the lock. In a child the holding
    // thread does not exist, so a lock that is taken there means giving up the removal.
    if (getpid() == g_TempPathsOwner)
        hold.lock();
    else if (!hold.try_lock())
        return;
    for (const auto& made : *g_TempPaths)
        if (made.first == getpid())
            RemoveTree(made.second);
}

// The first path creates the list and registers the handler. A child forked later inherits both,
// and adds its own paths under its own process id.
static void RemoveAtExit(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_TempPathsLock);
    if (!g_TempPaths) {
        g_TempPaths = new std::vector<std::pair<pid_t, std::string>>;
        g_TempPathsOwner = getpid();
        atexit(RemoveTempPaths);
    }
    g_TempPaths->emplace_back(getpid(), path);
}

std::string MakeTempDir(const std::string& tag) {
    std::string tmpl = EnvOr("TMPDIR", "/tmp") + "/vtx_" + tag + "_XXXXXX";
    // mkdtemp writes the chosen name over the six X characters, so it needs a buffer it may
    // change, with the closing zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // No empty path back: callers build paths on it, and "" + "/etc/..." is
    // the real system's (a full disk was seen to do that).
    if (!mkdtemp(buf.data())) {
        fprintf(stderr, "cannot make a temporary directory %s: %s\n", tmpl.c_str(),
                strerror(errno));
        abort();
    }
    RemoveAtExit(buf.data());
    return buf.data();
}

// The home lies one level below the temporary directory, so the account files that AccountUserEnv
// puts beside it still fall inside that directory.
std::string MakeFakeHome(const std::string& tag) {
    std::string root = MakeTempDir(tag);
    if (mkdir((root + "/home").c_str(), 0700) != 0) {
        fprintf(stderr, "cannot make %s/home: %s\n", root.c_str(), strerror(errno));
        abort();
    }
    return root + "/home";
}

// Splits at the first '=', so "a=b=c" gives "b=c" for "a". Lines without one are skipped, and a
// repeated key keeps its last value.
std::map<std::string, std::string> ParseKeyValueLines(const std::string& text) {
    std::map<std::string, std::string> kv;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos)
            kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return kv;
}

// A file that cannot be opened gives "", the same as an empty one; callers that must tell them
// apart need FileExists.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    return bool(out);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A null value removes the variable. Whether it existed is kept apart from its old value, so that
// an empty variable is restored as empty and a missing one is removed again. The change holds for
// the whole process, not just the calling thread.
ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> changes) {
    for (const auto& c : changes) {
        Saved s;
        s.name = c.first;
        const char* old = getenv(c.first);
        s.had = old != nullptr;
        s.value = old ? old : "";
        saved_.push_back(s);
        if (c.second)
            setenv(c.first, c.second, 1);
        else
            unsetenv(c.first);
    }
}

ScopedEnv::~ScopedEnv() {
    // Last change first, so that a name given twice ends as it began.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->had)
            setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            unsetenv(it->name.c_str());
    }
}

// A later entry replaces an earlier one of the same name but keeps its place in the order. Extra
// entries come after the process's own and so override them, except for ASAN_OPTIONS, which is
// joined.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
    std::map<std::string, std::string> vars;
    std::vector<std::string> order;
    auto put = [&](const std::string& kv) {
        std::string key = kv.substr(0, kv.find('='));
        if (!vars.count(key))
            order.push_back(key);
        vars[key] = kv;
    };
    for (char** e = environ; *e; ++e)
        put(*e);
    for (const auto& kv : extra) {
        // Sanitizer options given by several helpers add up.
        if (kv.rfind("ASAN_OPTIONS=", 0) == 0 && vars.count("ASAN_OPTIONS")) {
            std::string old = vars["ASAN_OPTIONS"];
            // 13 is the length of "ASAN_OPTIONS=", so a longer entry already holds a value and
            // needs a colon: values "a" and "b" become "ASAN_OPTIONS=a:b", while an empty old
            // value adds none.
            put(old + (old.size() > 13 ? ":" : "") + kv.substr(13));
            continue;
        }
        put(kv);
    }
    std::vector<std::string> out;
    for (const auto& k : order)
        out.push_back(vars[k]);
    return out;
}

// Runs a program to its end and collects its output and error text separately. The status is the
// exit code, or 128 plus the signal number, so a child killed at the timeout normally shows 137.
// argv[0] must be a path, since execve does not search PATH.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnv, const std::string& cwd,
                         int timeoutSec) {
    ProcessResult res;
    if (argv.empty())
        return res;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0)
        return res;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return res;
    }
    // The environment and both pointer arrays are built before the fork. In a child of a threaded
    // process another thread's lock may stay held for good, so allocating there could hang.
    std::vector<std::string> env = MergedEnvironment(extraEnv);
    std::vector<char*> cargv, cenv;
    for (const auto& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const auto& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0)
        return res;
    if (pid == 0) {
        // A process group of its own lets the timeout's kill(-pid) reach programs the child has
        // started too.
        setpgid(0, 0);
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // 126 stands for a working directory that could not be entered, 127 for a program that
        // could not be started.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    // The parent must give up its write ends, or its reads would never see the end of the output.
    close(outPipe[1]);
    close(errPipe[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSec);
    struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open_fds = 2;
    char buf[4096];
    // Both pipes are drained together, because a child blocked on a full pipe would never finish.
    // The loop ends at the end of both streams, not at the child's exit, so a grandchild that
    // keeps one open holds it until the timeout.
    while (open_fds > 0) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           deadline - std::chrono::steady_clock::now())
                           .count());
        if (left <= 0) {
            res.timedOut = true;
            kill(-pid, SIGKILL);
            break;
        }
        int n = poll(fds, 2, left);
        if (n < 0 && errno == EINTR)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t r = read(fds[i].fd, buf, sizeof buf);
                if (r > 0) {
                    (i == 0 ? res.out : res.err).append(buf, size_t(r));
                } else {
                    close(fds[i].fd);
                    // poll ignores negative descriptors, so a finished stream stays in the array
                    // without waking it again.
                    fds[i].fd = -1;
                    --open_fds;
                }
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        res.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        res.status = 128 + WTERMSIG(status);
    return res;
}

// An empty result means the library was not found, and AccountUserEnv then leaves out the preload.
static std::string FindNssWrapper() {
    const char* candidates[] = {"/usr/lib/x86_64-linux-gnu/libnss_wrapper.so",
                                "/usr/lib/aarch64-linux-gnu/libnss_wrapper.so",
                                "/usr/lib/libnss_wrapper.so", "/usr/lib64/libnss_wrapper.so"};
    for (const char* c : candidates)
        if (FileExists(c))
            return c;
    return "";
}

// Describes an account "vtxtest" with this process's own user and group ids and the given home,
// for programs that look up the home through the password database instead of HOME.
std::vector<std::string> AccountUserEnv(const std::string& home) {
    std::string base = home;
    // Without this, "/x/home/" would put the account file inside the home as "/x/home/.passwd"
    // instead of beside it as "/x/home.passwd".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    // Files of their own per home, so tests running side by side do not share them.
    std::string passwd = base + ".passwd";
    std::string group = base + ".group";
    unsigned uid = getuid(), gid = getgid();
    WriteFile(passwd, "vtxtest:x:" + std::to_string(uid) + ":" + std::to_string(gid) +
                          ":Vortaxe Test:" + home + ":/bin/sh\n");
    WriteFile(group, "vtxtest:x:" + std::to_string(gid) + ":\n");
    RemoveAtExit(passwd);
    RemoveAtExit(group);
    std::vector<std::string> env = {"HOME=" + home, "NSS_WRAPPER_PASSWD=" + passwd,
                                    "NSS_WRAPPER_GROUP=" + group, "USER=vtxtest",
                                    "LOGNAME=vtxtest"};
    std::string lib = FindNssWrapper();
    if (!lib.empty()) {
        env.push_back("LD_PRELOAD=" + lib);
        // Sanitizer runtimes refuse libraries that nss_wrapper opens with RTLD_DEEPBIND.
        env.push_back("NSS_WRAPPER_DISABLE_DEEPBIND=1");
        // The preloaded library comes ahead of the sanitizer's runtime, which would otherwise
        // refuse to start over the link order.
        env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    }
    // Not the support's home, whatever this program's own environment says.
    env.push_back(std::string(kSupportHomeVar) + "=");
    return env;
}

std::vector<std::string> FakeUserEnv(const std::string& home) {
    std::vector<std::string> env = AccountUserEnv(home);
    // Relies on AccountUserEnv putting this variable last; an entry added after it there would be
    // overwritten here.
    env.back() = std::string(kSupportHomeVar) + "=" + home;
    return env;
}

// Runs body in a forked child, as nobody when this process is root, and returns its text through a
// pipe. Failures come back as text too, so an empty result means that body had nothing to report
// and the child ended normally. What body changes in memory is lost with the child.
std::string RunUnprivileged(const std::vector<std::string>& paths,
                            const std::function<std::string()>& body) {
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (root)
        for (const std::string& p : paths)
            if (chown(p.c_str(), nobody, nobody) != 0)
                return "cannot hand " + p + " to nobody: " + strerror(errno);
    int fds[2];
    if (pipe(fds) != 0)
        return std::string("no pipe: ") + strerror(errno);
    // Output still buffered here would be copied into the child and could be printed twice.
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return std::string("no child: ") + strerror(errno);
    if (child == 0) {
        close(fds[0]);
        std::string text;
        // The groups go before the user id, because after setuid the process may no longer change
        // them. The next test then makes sure that root is really gone and cannot be taken back
        // before body runs.
        if (root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            text = std::string("cannot become nobody: ") + strerror(errno);
        else if (geteuid() == 0 || setuid(0) == 0)
            text = "still root";
        else
            text = body();
        const ssize_t n = write(fds[1], text.data(), text.size());
        // _exit skips the exit handlers inherited from the parent. Temporary directories that body
        // itself makes are therefore not removed by RemoveTempPaths.
        _exit(n == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (root)
        for (const std::string& p : paths)
            if (chown(p.c_str(), uid, gid) != 0)
                text += "; cannot hand " + p + " back: " + strerror(errno);
    // The number is the raw wait status, not the exit code: an exit with 1 appears as 256.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += "; the child ended with status " + std::to_string(status);
    return text;
}

std::vector<std::string> NullAudioEnv() {
    return {"ALSOFT_DRIVERS=null", "ALSOFT_CONF=/dev/null"};
}

XvfbServer::~XvfbServer() {
    Stop();
}

// With -displayfd the server chooses a free display number and writes it with a newline once it is
// ready, so several can run side by side. "7" and a newline become the display ":7".
bool XvfbServer::Start(int width, int height) {
    Stop();
    int fdPipe[2];
    if (pipe(fdPipe) != 0)
        return false;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        close(fdPipe[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::string fd = std::to_string(fdPipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", "+extension", "GLX", (char*)nullptr);
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 as soon as the child dies or Xvfb is not
    // found, instead of the loop waiting out its 20 seconds.
    close(fdPipe[1]);
    pid_ = pid;
    std::string num;
    struct pollfd pfd = {fdPipe[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char c;
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&pfd, 1, 200) > 0) {
            ssize_t r = read(fdPipe[0], &c, 1);
            if (r <= 0)
                break;
            if (c == '\n')
                break;
            num += c;
        }
    }
    close(fdPipe[0]);
    if (num.empty()) {
        Stop();
        return false;
    }
    display_ = ":" + num;
    return true;
}

// Allows 50 rounds of 50 ms, 2.5 seconds, after SIGTERM before SIGKILL. Start calls this first, so
// with no server running it only clears the state.
void XvfbServer::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
    display_.clear();
}

std::vector<std::string> XvfbServer::Env() const {
    // Mesa and Xlib keep allocations past exit in modules that are unloaded by
    // then, which leak reports cannot name; programs with a window skip them.
    // The shader cache would be written into the real home.
    return {"DISPLAY=" + display_, "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy",
            "MESA_SHADER_CACHE_DISABLE=true", "ASAN_OPTIONS=detect_leaks=0"};
}

// Must run before the process opens its first window, and is not undone when the server stops.
// setenv replaces the values for the whole process, so children started later inherit them.
void XvfbServer::UseInThisProcess() const {
    // As for a child: sanitizer options add up (the throw-away user's
    // nss_wrapper needs its own for the programs this one starts).
    for (const std::string& e : MergedEnvironment(Env())) {
        const size_t eq = e.find('=');
        setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    // An inherited driver choice could keep SDL from using the X display set above.
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_VIDEO_X11_DGAMOUSE", "0", 1);
}

} // namespace vtxtest
