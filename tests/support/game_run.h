// The one end-to-end driver: a game program started in a throw-away home
// (nss_wrapper) under a private Xvfb, its window driven with xdotool and read
// back with XGetImage, and what it writes (game.log, files, the window title,
// its exit code) waited for with deadlines. Each step presses once and waits
// for its own effect; nothing is pressed again until an effect shows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

namespace vtxtest {

// Where the program finds its data (VORT_DATA).
enum class GameData {
    kArchiveCopy, // a copy of data/vtx.dat and the music, in Data()
    kSourceTree,  // the checkout's own data, as the play command gives it
    kNone,        // VORT_DATA unset
};

struct GameRunOptions {
    std::string program; // the program's path
    std::vector<std::string> args = {"-s"};
    GameData data = GameData::kArchiveCopy;
    bool emptyWorkDir = false;      // the working directory is Work() (empty), else Base()
    std::vector<std::string> env;   // "NAME=value" entries added last
    int width = 1024, height = 768; // the X screen
    int runSeconds = 300;           // the program is killed after this long
    bool window = true;             // Start waits for the program's window
};

class GameRun {
public:
    // artifacts names the folder test-artifacts/<artifacts>/<test>/ that the
    // pictures and, on a failure, the log and the user directory go to.
    GameRun(const std::string& artifacts, GameRunOptions options);
    // A program still running is killed; the throw-away home is removed.
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Whether the home, data and X server were made.
    bool Ready() const { return ready_; }
    const std::string& Base() const { return base_; }
    const std::string& Home() const { return home_; }
    const std::string& User() const { return user_; } // the user directory (game.log, game.cfg)
    const std::string& Data() const { return data_; } // VORT_DATA of kArchiveCopy
    const std::string& Work() const { return work_; } // the working directory
    const std::string& Artifacts() const { return artifacts_; }
    const std::string& Display() const { return xvfb_.Display(); }
    GameRunOptions& Options() { return options_; }

    // Writes text into the user directory's "game.cfg" (the directory made
    // if need be; a new home has none until the program or this makes it).
    bool Config(const std::string& text) const;
    // Writes a file under dir (made as needed, with the folders of name); its path.
    std::string PutFile(const std::string& dir, const std::string& name,
                        const std::string& text) const;
    std::string UserFile(const std::string& name) const { return user_ + "/" + name; }
    std::string SavePath(int slot) const;

    // Starts the program (args replace the options' when given) and, with a
    // window wanted and seconds > 0, waits until its window shows; false when
    // the program ended first or no window came. The log of an earlier start
    // is kept in the artifacts as game_run<N>.log.
    bool Start(const std::vector<std::string>& args = {}, int seconds = 180);
    // The first visible window whose name matches the pattern, waited for;
    // empty when none came. The program's own window ("^Vortaxe") becomes Window().
    std::string FindWindow(const std::string& pattern = "^Vortaxe", int seconds = 180);
    bool Running();
    // The running program's process id, -1 when none runs.
    pid_t Pid() const { return pid_; }
    // Sends the signal to the program while it runs; false when it has ended
    // (its pid is then -1, which kill would take for every process).
    bool Signal(int signal);
    // The program's end within seconds; its exit code (128 + signal), -1 on
    // a timeout. Stdout and stderr are in Result() afterwards.
    int WaitExit(int seconds = 90);
    // The finished run: status, stdout, stderr (empty while it runs).
    const ProcessResult& Result() const { return result_; }
    // Stderr holds no sanitizer report.
    bool SanitizerClean() const;
    // Ends a program that is still running: SIGKILL to its process group.
    void Kill();

    // --- the window ---
    const std::string& Window() const { return window_; }
    std::string Title() const;
    // One press of keys ("Return", "ctrl+e", "shift+a"), each key up for
    // HoldSeconds() first (a key let go and pressed again within one frame
    // reads as held throughout): the keys go down
    // (the modifiers HoldSeconds() before the last key, so that a frame sees
    // them first), stay down until effect() holds (or seconds pass), and come up. The
    // game reads its key states once a frame, so a key held until its effect
    // shows is seen however slow the frame. Whether the effect showed.
    bool Press(const std::string& keys, const std::function<bool()>& effect, int seconds = 60);
    // One press whose effect cannot be read: the keys stay down for
    // HoldSeconds() (several frames of a loaded machine).
    void Tap(const std::string& keys);
    // The same, the keys down for hold seconds: for keys that repeat while held.
    void Tap(const std::string& keys, double hold);
    // Taps each character in turn (capitals with Shift, ' ' as space).
    void Type(const std::string& text);
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    // The pointer onto the window's point (in two moves, the first 3 pixels
    // below it: the menu takes its hover from a pointer that moved), resting
    // there for HoldSeconds().
    void MoveTo(int x, int y);
    // A click at the point: the button stays down until effect() holds.
    bool Click(int x, int y, const std::function<bool()>& effect, int button = 1, int seconds = 60);
    // A click whose effect cannot be read.
    void ClickOnce(int x, int y, int button = 1);
    // The left button pressed at (x, y), dragged to (toX, toY), let go.
    void Drag(int x, int y, int toX, int toY);
    // Runs xdotool on the window's display with the given arguments.
    std::string Xdo(const std::vector<std::string>& args, int timeout = 30) const;
    static double HoldSeconds();

    // --- what the program says ---
    std::string Log() const;
    // The log's length now: a step reads it before it presses, then waits
    // for its line from there.
    size_t LogMark() const { return Log().size(); }
    // Waits until text appears in the log at or after from; the position
    // just past it, or npos when the deadline passed or the program ended
    // without it.
    size_t WaitLog(const std::string& text, size_t from = 0, int seconds = 60);
    bool Logged(const std::string& text, size_t from = 0) const;
    bool WaitFile(const std::string& path, int seconds = 60);
    bool WaitTitle(const std::string& part, int seconds = 60);
    // Polls done() every 50 ms until it holds, the program ends (then done()
    // decides) or seconds pass.
    bool WaitFor(const std::function<bool()>& done, int seconds = 60);

    // --- pictures ---
    // The window's picture (at least 800 x 600).
    bool Grab(WindowPicture& pic) const;
    // Grabs the window and keeps it as <name>.ppm in the artifacts; the
    // picture grabbed, empty when the window could not be read.
    WindowPicture Keep(const std::string& name);
    bool WaitPicture(WindowPicture& pic, const std::function<bool(const WindowPicture&)>& holds,
                     int seconds = 60);

    // The fatal-error box of a failed start: closes it with Return; whether
    // one showed within seconds.
    bool CloseErrorBox(int seconds = 60);

private:
    void EnsureWindow();
    void Reap(bool block);
    // Waits until each of the keys has been up for HoldSeconds(): a key let go
    // and pressed again within one long frame would read as held throughout.
    void RestFrom(const std::vector<std::string>& keys);
    void Released(const std::vector<std::string>& keys);
    void KeepFailure();

    GameRunOptions options_;
    XvfbServer xvfb_;
    bool ready_ = false;
    std::string base_, home_, user_, data_, work_, artifacts_, window_;
    pid_t pid_ = -1;
    std::chrono::steady_clock::time_point deadline_;
    std::map<std::string, std::chrono::steady_clock::time_point> released_;
    int starts_ = 0;
    ProcessResult result_;
};

// The key lines of a save or record file the game wrote, through its
// scrambled-line reader, each as ("key" or "key.suffix", value); none when
// the file does not open.
std::vector<std::pair<std::string, std::string>> SaveLines(const std::string& path);

// The value of key's first line in lines, or "".
std::string SaveValue(const std::vector<std::pair<std::string, std::string>>& lines,
                      const std::string& key);

} // namespace vtxtest
