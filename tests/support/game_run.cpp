/*
 * Runs the game as a child process in a throwaway home, on a virtual X display when a window is
 * wanted, and drives it with xdotool as a player would. Start forks the program; input methods
 * first make sure of the window, and waiting methods poll through WaitFor, which calls Running and
 * so Reap. Reap is the one place that collects the exit status and output and enforces the run's
 * deadline. pid_ is above zero exactly while a started child has not been collected. Logs,
 * pictures and stderr are kept under the artifacts folder.
 */
#include "tests/support/game_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "engine/ini_file.h"

namespace vtxtest {

namespace {

using Clock = std::chrono::steady_clock;

std::string TestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? info->name() : "run";
}

bool Shell(const std::string& command) {
    return RunProcess({"/bin/sh", "-c", command}, {}, "", 120).status == 0;
}

// Single quotes stop the shell from expanding anything; a quote inside closes the string, adds an
// escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// "ctrl+shift+e" as its keys, modifiers first.
std::vector<std::string> Chord(const std::string& keys) {
    std::vector<std::string> out;
    // For "ctrl++" the first round finds the plus at 4 and takes "ctrl"; the second starts at 5 on
    // a plus, searches on from 6, finds none and takes "+" as the key.
    size_t at = 0;
    while (at <= keys.size()) {
        size_t plus = keys.find('+', at);
        // A lone "+" (or one at the end) is the key itself.
        if (plus == at)
            plus = keys.find('+', at + 1);
        out.push_back(keys.substr(at, plus == std::string::npos ? std::string::npos : plus - at));
        if (plus == std::string::npos)
            break;
        at = plus + 1;
    }
    return out;
}

// xdotool commands that put the chord's keys down: the modifiers first, held
// for a while before the key, since the game asks for some keys only while
// a frame has seen their modifier down.
std::vector<std::string> ChordDown(const std::vector<std::string>& chord, double hold) {
    std::vector<std::string> c;
    for (size_t i = 0; i < chord.size(); ++i) {
        // The pause comes only before the last key and only if a modifier precedes it: shift+a
        // with 0.4 gives keydown shift, sleep 0.400000, keydown a, while a alone gives no sleep.
        if (i + 1 == chord.size() && i > 0)
            c.insert(c.end(), {"sleep", std::to_string(hold)});
        c.insert(c.end(), {"keydown", chord[i]});
    }
    return c;
}

} // namespace

GameRun::GameRun(const std::string& artifacts, GameRunOptions options)
    : options_(std::move(options)) {
    std::string tag = artifacts;
    for (char& c : tag)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    base_ = MakeTempDir(tag);
    if (base_.empty())
        return;
    home_ = base_ + "/home";
    user_ = home_ + "/.tfp/vort";
    data_ = base_ + "/gamedata";
    work_ = options_.emptyWorkDir ? base_ + "/work" : base_;
    artifacts_ = BinaryDir() + "/test-artifacts/" + artifacts + "/" + TestName();
    // The user directory is left to the program (or to Config and PutFile).
    ready_ = Shell("rm -rf " + Quoted(artifacts_) + " && mkdir -p " + Quoted(artifacts_) + " " +
                   Quoted(home_) + " " + Quoted(work_));
    // A private copy of the archive and music, so that a test may damage or remove data without
    // touching the source tree.
    if (ready_ && options_.data == GameData::kArchiveCopy) {
        const std::string src = SourceDir();
        ready_ = Shell("mkdir -p " + Quoted(data_ + "/data/music") + " && cp " +
                       Quoted(src + "/data/vtx.dat") + " " + Quoted(data_ + "/data/") + " && cp " +
                       Quoted(src + "/data/music") + "/*.ogg " + Quoted(data_ + "/data/music/"));
    }
    if (ready_ && options_.window)
        ready_ = xvfb_.Start(options_.width, options_.height);
}

// The order matters: the game is killed first so that its stderr is complete, failure files are
// copied while base_ still exists, and the display goes only after its client.
GameRun::~GameRun() {
    if (pid_ > 0) {
        Kill();
        KeepFailure();
    } else if (::testing::Test::HasFailure()) {
        KeepFailure();
    }
    xvfb_.Stop();
    RemoveTree(base_);
}

void GameRun::KeepFailure() {
    if (!::testing::Test::HasFailure() || artifacts_.empty())
        return;
    Shell("cp -r " + Quoted(user_) + " " + Quoted(artifacts_ + "/user") + " 2>/dev/null");
    // If no stderr was collected and no child is left, the file itself is read, which covers a run
    // whose output never reached result_.
    WriteFile(artifacts_ + "/stderr.txt",
              result_.err.empty() && pid_ <= 0 ? ReadFile(base_ + "/stderr.txt") : result_.err);
}

bool GameRun::Config(const std::string& text) const {
    // Reading the file back turns a failed write into false, since PutFile returns the path
    // whether or not the write worked.
    return !PutFile(user_, "game.cfg", text).empty() && ReadFile(user_ + "/game.cfg") == text;
}

std::string GameRun::PutFile(const std::string& dir, const std::string& name,
                             const std::string& text) const {
    const std::string path = dir + "/" + name;
    // The parent is cut from the joined path, so name may hold folders of its own: "saves/a.sav"
    // also creates saves under dir.
    const std::string parent = path.substr(0, path.rfind('/'));
    Shell("mkdir -p " + Quoted(parent));
    WriteFile(path, text);
    return path;
}

std::string GameRun::SavePath(int slot) const {
    return user_ + "/saves/save_" + std::to_string(slot) + ".sav";
}

bool GameRun::Start(const std::vector<std::string>& args, int seconds) {
    // One child at a time: a finished run must have been noticed by Running, WaitExit or Kill
    // before the next Start is accepted.
    if (!ready_ || pid_ > 0)
        return false;
    // The previous run's log moves away so that searches see only the new run. starts_ is not yet
    // raised, so the log gets the same number as that run's stderr file.
    if (FileExists(user_ + "/game.log"))
        rename((user_ + "/game.log").c_str(),
               (artifacts_ + "/game_run" + std::to_string(starts_) + ".log").c_str());
    ++starts_;
    window_.clear();
    result_ = ProcessResult();

    std::vector<std::string> extra = xvfb_.Env();
    if (!options_.window)
        extra = {"DISPLAY="};
    for (const std::string& e : FakeUserEnv(home_))
        extra.push_back(e);
    for (const std::string& e : NullAudioEnv())
        extra.push_back(e);
    if (options_.data == GameData::kArchiveCopy)
        extra.push_back("VORT_DATA=" + data_);
    else if (options_.data == GameData::kSourceTree)
        extra.push_back("VORT_DATA=" + SourceDir());
    for (const std::string& e : options_.env)
        extra.push_back(e);
    const std::vector<std::string> env = MergedEnvironment(extra);

    std::vector<std::string> argv = {options_.program};
    const std::vector<std::string>& given = args.empty() ? options_.args : args;
    argv.insert(argv.end(), given.begin(), given.end());
    // These arrays point into the strings of argv and env, which must stay unchanged until execve.
    // They are built before the fork so that the child need not allocate memory.
    std::vector<char*> cargv, cenv;
    for (const std::string& a : argv)
        cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    for (const std::string& e : env)
        cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    const std::string out = base_ + "/stdout.txt", err = base_ + "/stderr.txt";
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The child leads its own process group, so a kill of -pid_ also reaches processes it has
        // started.
        setpgid(0, 0);
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // _exit skips the exit handlers and buffered output copied from the test process. 126
        // means the working folder could not be entered, 127 that the program could not be
        // executed.
        if (chdir(work_.c_str()) != 0)
            _exit(126);
        execve(cargv[0], cargv.data(), cenv.data());
        _exit(127);
    }
    pid_ = pid;
    // The limit is for the whole run but is checked only when Reap is called, so a test that does
    // not poll will not trigger it.
    deadline_ = Clock::now() + std::chrono::seconds(options_.runSeconds);
    if (!options_.window || seconds <= 0)
        return true;
    // False means no window appeared in time; the child may still be running and remains this
    // object's to stop.
    return !FindWindow("^Vortaxe", seconds).empty();
}

std::string GameRun::FindWindow(const std::string& pattern, int seconds) {
    std::string id;
    WaitFor(
        [&]() {
            id = Xdo({"search", "--onlyvisible", "--name", pattern}, 10);
            return !id.empty();
        },
        seconds);
    // Only the game's own window is remembered. Another pattern, such as the error box, leaves
    // window_ alone, so later keys still go to the game.
    if (pattern == "^Vortaxe")
        window_ = id;
    return id;
}

void GameRun::Reap(bool block) {
    if (pid_ <= 0)
        return;
    // Past the deadline the whole group is killed and the wait turns blocking, so the child is
    // collected in this same call.
    if (!block && Clock::now() >= deadline_) {
        kill(-pid_, SIGKILL);
        result_.timedOut = true;
        block = true;
    }
    int status = 0;
    const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    // Zero means the child is still running; pid_ stays set and the next poll tries again.
    if (r != pid_)
        return;
    pid_ = -1;
    // A death by signal is reported as a shell does it, 128 plus the number: SIGABRT, 6, gives
    // 134.
    if (WIFEXITED(status))
        result_.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result_.status = 128 + WTERMSIG(status);
    result_.out = ReadFile(base_ + "/stdout.txt");
    result_.err = ReadFile(base_ + "/stderr.txt");
    // What a failed run printed stays with its artifacts.
    WriteFile(artifacts_ + "/stderr_run" + std::to_string(starts_) + ".txt", result_.err);
}

// Not a plain query: it collects a child that has ended and kills one past its deadline, so
// result_ may be filled by this call.
bool GameRun::Running() {
    Reap(false);
    return pid_ > 0;
}

bool GameRun::Signal(int signal) {
    // Goes to the game process alone, not its group, and only after Running has confirmed that
    // pid_ has not been collected.
    return Running() && kill(pid_, signal) == 0;
}

// Returns -1 both when the wait runs out, with the game still running, and when the run's deadline
// killed it; result_.timedOut tells the second case.
int GameRun::WaitExit(int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Running()) {
        if (Clock::now() >= end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    window_.clear();
    return result_.timedOut ? -1 : result_.status;
}

bool GameRun::SanitizerClean() const {
    // Searches the stderr stored by Reap, so ask after the exit: during a run the text is still
    // empty. "runtime error" is how UndefinedBehaviorSanitizer words its reports.
    return result_.err.find("AddressSanitizer") == std::string::npos &&
           result_.err.find("LeakSanitizer") == std::string::npos &&
           result_.err.find("runtime error") == std::string::npos;
}

void GameRun::Kill() {
    if (pid_ <= 0)
        return;
    // The blocking Reap after the kill leaves no zombie and makes the output files ready to read;
    // unlike a missed deadline, this does not set timedOut.
    kill(-pid_, SIGKILL);
    Reap(true);
    window_.clear();
}

std::string GameRun::Xdo(const std::vector<std::string>& args, int timeout) const {
    return XdoTool(xvfb_.Display(), args, timeout);
}

double GameRun::HoldSeconds() {
    const char* v = getenv("VTX_HOLD_SECONDS");
    // atof gives 0 for text that is no number, so "abc", "0" and "-1" all fall back to 0.4, while
    // "1.5" slows input down for a loaded machine.
    const double s = v ? atof(v) : 0.0;
    return s > 0 ? s : 0.4;
}

std::string GameRun::Title() const {
    return window_.empty() ? "" : Xdo({"getwindowname", window_}, 10);
}

// The game's window as it is now: SDL may make its window anew when it sets
// the game's video mode after the intro, so a cached id that no longer names
// a window is looked up again before keys or the pointer go to it.
void GameRun::EnsureWindow() {
    if (!options_.window || pid_ <= 0)
        return;
    if (window_.empty() || Xdo({"getwindowname", window_}, 10).empty())
        FindWindow("^Vortaxe", 10);
}

void GameRun::KeyDown(const std::string& key) {
    EnsureWindow();
    RestFrom({key});
    Xdo({"windowfocus", "--sync", window_, "keydown", key});
}

void GameRun::KeyUp(const std::string& key) {
    // Without the window: it may be gone, and a key left down would reach the next program.
    Xdo({"keyup", key});
    Released({key});
}

// Makes sure a key has been up for the hold time before it goes down again, or the game may miss
// the release between two frames. Released 0.1 s ago with a hold of 0.4, a key waits about 0.3 s
// more; one not released before passes at once.
void GameRun::RestFrom(const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        const auto up = released_.find(k);
        if (up == released_.end())
            continue;
        const auto ready =
            up->second + std::chrono::milliseconds(static_cast<int>(HoldSeconds() * 1000));
        if (Clock::now() < ready)
            std::this_thread::sleep_until(ready);
    }
}

void GameRun::Released(const std::vector<std::string>& keys) {
    for (const std::string& k : keys)
        released_[k] = Clock::now();
}

// Holds the chord until effect is true, so a slow frame cannot miss it. The keys go up whether the
// effect came, time ran out or the game ended, and the result tells only whether it was seen.
bool GameRun::Press(const std::string& keys, const std::function<bool()>& effect, int seconds) {
    EnsureWindow();
    const std::vector<std::string> chord = Chord(keys);
    RestFrom(chord);
    std::vector<std::string> down = {"windowfocus", "--sync", window_};
    for (const std::string& k : ChordDown(chord, HoldSeconds()))
        down.push_back(k);
    Xdo(down);
    const bool shown = WaitFor(effect, seconds);
    std::vector<std::string> up;
    // Released in reverse, the key before its modifiers: ctrl+shift+e goes up as e, shift, ctrl,
    // so e is not left down alone.
    for (auto k = chord.rbegin(); k != chord.rend(); ++k)
        up.insert(up.end(), {"keyup", *k});
    Xdo(up);
    Released(chord);
    return shown;
}

void GameRun::Tap(const std::string& keys) {
    Tap(keys, HoldSeconds());
}

void GameRun::Tap(const std::string& keys, double hold) {
    EnsureWindow();
    const std::vector<std::string> chord = Chord(keys);
    RestFrom(chord);
    // The whole tap is one xdotool call, so its sleeps set the timing, not the start of several
    // processes. The closing sleep gives the keys their rest, which is why Released is not called
    // here.
    std::vector<std::string> c = {"windowfocus", "--sync", window_};
    for (const std::string& k : ChordDown(chord, HoldSeconds()))
        c.push_back(k);
    c.insert(c.end(), {"sleep", std::to_string(hold)});
    for (auto k = chord.rbegin(); k != chord.rend(); ++k)
        c.insert(c.end(), {"keyup", *k});
    // Up long enough for a frame to see the key released before the next press.
    c.insert(c.end(), {"sleep", std::to_string(HoldSeconds())});
    Xdo(c);
}

void GameRun::Type(const std::string& text) {
    // Each character is a full tap: with a hold of 0.4 a small letter takes at least 0.8 s and a
    // capital 1.2 s, as shift is held first. Allow for that in time limits.
    for (char ch : text) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (ch == ' ')
            Tap("space");
        else if (isupper(u))
            Tap("shift+" + std::string(1, static_cast<char>(tolower(u))));
        else
            Tap(std::string(1, ch));
    }
}

void GameRun::MoveTo(int x, int y) {
    EnsureWindow();
    // The first move, beside the target in y only, makes sure the game sees
    // motion; a knob the game still holds follows x and keeps its value.
    Xdo({"windowfocus", "--sync", window_, "mousemove", "--window", window_, std::to_string(x),
         std::to_string(y + 3), "sleep", std::to_string(HoldSeconds() / 2), "mousemove", "--window",
         window_, std::to_string(x), std::to_string(y), "sleep", std::to_string(HoldSeconds())});
}

// Like Press for the mouse: the button stays down until the effect shows or the wait ends, then
// goes up in either case.
bool GameRun::Click(int x, int y, const std::function<bool()>& effect, int button, int seconds) {
    MoveTo(x, y);
    Xdo({"mousedown", std::to_string(button)});
    const bool shown = WaitFor(effect, seconds);
    Xdo({"mouseup", std::to_string(button)});
    return shown;
}

void GameRun::ClickOnce(int x, int y, int button) {
    MoveTo(x, y);
    const std::string b = std::to_string(button), hold = std::to_string(HoldSeconds());
    Xdo({"mousedown", b, "sleep", hold, "mouseup", b, "sleep", hold});
}

void GameRun::Drag(int x, int y, int toX, int toY) {
    MoveTo(x, y);
    const std::string hold = std::to_string(HoldSeconds());
    std::vector<std::string> c = {"mousedown", "1", "sleep", hold};
    // Five steps let the game see motion rather than a jump. Multiplying before dividing makes the
    // last step land exactly on the target: from 100 to 200 the stops are 120, 140, 160, 180 and
    // 200.
    for (int i = 1; i <= 5; ++i)
        c.insert(c.end(), {"mousemove", "--window", window_, std::to_string(x + (toX - x) * i / 5),
                           std::to_string(y + (toY - y) * i / 5), "sleep",
                           std::to_string(HoldSeconds() / 2)});
    c.insert(c.end(), {"sleep", hold, "mouseup", "1", "sleep", hold});
    Xdo(c);
}

std::string GameRun::Log() const {
    return ReadFile(user_ + "/game.log");
}

bool GameRun::Logged(const std::string& text, size_t from) const {
    const std::string log = Log();
    // An offset beyond the end, as when a new run began a shorter log, counts as not found.
    return from <= log.size() && log.find(text, from) != std::string::npos;
}

size_t GameRun::WaitLog(const std::string& text, size_t from, int seconds) {
    size_t at = std::string::npos;
    WaitFor(
        [&]() {
            const std::string log = Log();
            at = from <= log.size() ? log.find(text, from) : std::string::npos;
            return at != std::string::npos;
        },
        seconds);
    // The result is the offset just past the match, to pass as from in the next wait: a 5
    // character text found at 100 gives 105. On failure it is npos, which as from matches nothing.
    return at == std::string::npos ? at : at + text.size();
}

bool GameRun::WaitFile(const std::string& path, int seconds) {
    return WaitFor([&]() { return FileExists(path); }, seconds);
}

bool GameRun::WaitTitle(const std::string& part, int seconds) {
    return WaitFor([&]() { return Title().find(part) != std::string::npos; }, seconds);
}

bool GameRun::WaitFor(const std::function<bool()>& done, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        // The condition is asked once more after the game has ended, since its last log line or
        // file may have come between the previous check and the exit.
        if (!Running())
            return done();
        if (Clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool GameRun::Grab(WindowPicture& pic) const {
    // A window below 800 by 600 does not count as a picture. pic may already be filled when this
    // returns false, so callers must go by the result.
    return !window_.empty() && GrabWindow(xvfb_.Display(), window_, pic) && pic.w >= 800 &&
           pic.h >= 600;
}

WindowPicture GameRun::Keep(const std::string& name) {
    WindowPicture pic;
    if (Grab(pic))
        WritePpm(artifacts_ + "/" + name + ".ppm", pic);
    else
        pic = WindowPicture();
    // On failure an empty picture is returned, not a grab that was rejected for its size.
    return pic;
}

bool GameRun::WaitPicture(WindowPicture& pic,
                          const std::function<bool(const WindowPicture&)>& holds, int seconds) {
    // pic holds the last grab even when the wait fails, so a test can still look at what was on
    // screen.
    return WaitFor([&]() { return Grab(pic) && holds(pic); }, seconds);
}

bool GameRun::CloseErrorBox(int seconds) {
    const std::string box = FindWindow("^Application fatal error!$", seconds);
    if (box.empty())
        return false;
    Xdo({"windowfocus", "--sync", box, "key", "Return"});
    return true;
}

// Reads a save through the engine's own parser, keeping file order and repeated keys; a suffix is
// joined with a dot, so key a with suffix b becomes "a.b". A file that does not open gives the
// same empty list as one without keys.
std::vector<std::pair<std::string, std::string>> SaveLines(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> lines;
    CPZIniFile ini;
    if (ini.Open(path.c_str(), "GameRun") != 0)
        return lines;
    while (ini.ReadKey(true) > 0) {
        std::string key = ini.key;
        if (ini.keySuffix[0])
            key += std::string(".") + ini.keySuffix;
        lines.emplace_back(key, ini.value);
    }
    return lines;
}

std::string SaveValue(const std::vector<std::pair<std::string, std::string>>& lines,
                      const std::string& key) {
    // The first of several equal keys wins, and an absent key looks the same as one with an empty
    // value.
    for (const auto& l : lines)
        if (l.first == key)
            return l.second;
    return "";
}

} // namespace vtxtest
