/*
 * Makes short movies with ffmpeg, plays them and checks what reached the screen, the sound output
 * and the process. Two tests call tfp_mpeg_play in this process under SDL's dummy video driver;
 * the others start the MOVIE_PROBE program against an Xvfb server of their own. For those a runner
 * thread blocks until the probe exits while the test's thread reads pixels or grabs the window,
 * and the findings are judged after the join. Sound is judged from the WAV file that OpenAL Soft's
 * wave driver writes. Fixture tests keep their files in one temporary directory, which stays
 * behind when a test fails.
 */
#include "platform/tfp_mpeg.h"
#include "tests/support/test_env.h"
#include "tests/support/x_window.h"

#include <SDL/SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>
// Xlib after gtest: its macros (None, Bool) clash with gtest's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using namespace vtxtest;

namespace {

// Three one-second pictures, red, green and blue; the sound is a 440 Hz tone
// during the green second only.
const char* kRgbFilter =
    "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v];[4:a]aformat=channel_layouts=stereo[t];"
    "[3:a][t][5:a]concat=n=3:v=0:a=1[a]";

// kRgbFilter names the inputs by number, so the order of the -i options matters: 0 to 2 are the
// pictures, 3 to 5 the sounds. The green is "lime" because ffmpeg's "green" is only half bright
// (0,128,0) and Classify wants more than 180.
bool MakeRgbMovie(const std::string& path) {
    ProcessResult r = RunProcess({"/usr/bin/ffmpeg",
                                  "-hide_banner",
                                  "-loglevel",
                                  "error",
                                  "-y",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "color=c=red:s=320x240:r=25:d=1",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "color=c=lime:s=320x240:r=25:d=1",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "color=c=blue:s=320x240:r=25:d=1",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "anullsrc=r=44100:cl=stereo:d=1",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=f=440:r=44100:d=1",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "anullsrc=r=44100:cl=stereo:d=1",
                                  "-filter_complex",
                                  kRgbFilter,
                                  "-map",
                                  "[v]",
                                  "-map",
                                  "[a]",
                                  "-c:v",
                                  "mpeg1video",
                                  "-q:v",
                                  "2",
                                  "-c:a",
                                  "mp2",
                                  "-b:a",
                                  "128k",
                                  "-f",
                                  "mpeg",
                                  path},
                                 {}, "", 120);
    // A zero exit status alone does not show that the movie is where the test expects it, so the
    // file is looked for too.
    return r.status == 0 && FileExists(path);
}

// Eight seconds, so that a run which ends in under seven cannot have played to the end. Yellow is
// the colour PlayAndWatch waits for before it sends its key.
bool MakeLongMovie(const std::string& path) {
    ProcessResult r = RunProcess({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                  "-f", "lavfi", "-i", "color=c=yellow:s=320x240:r=25:d=8", "-c:v",
                                  "mpeg2video", "-f", "mpeg", path},
                                 {}, "", 120);
    return r.status == 0 && FileExists(path);
}

// One second of grey, without sound.
bool MakeSilentMovie(const std::string& path) {
    ProcessResult r = RunProcess({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
                                  "-f", "lavfi", "-i", "color=c=gray:s=64x48:r=25:d=1", "-c:v",
                                  "mpeg1video", "-f", "mpeg", path},
                                 {}, "", 120);
    return r.status == 0 && FileExists(path);
}

// Threads of this process.
int ThreadCount() {
    // Linux lists each thread as a numbered entry in this directory; skipping names with a leading
    // dot drops "." and "..". The calling thread is counted, and 0 comes back only if the
    // directory cannot be opened.
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++n;
        closedir(d);
    }
    return n;
}

// kOther takes whatever fits no test colour, such as a desktop grey or a blend of two pictures.
enum Colour { kOther, kBlack, kRed, kGreen, kBlue, kYellow };

// Expects a pixel laid out as 0xRRGGBB. The wide limits absorb what YUV conversion and MPEG
// compression do to pure colours: 0xF20A05 gives r=242, g=10, b=5 and is still red, while 0x808080
// meets no test and is kOther.
Colour Classify(unsigned long px) {
    int r = int((px >> 16) & 0xFF), g = int((px >> 8) & 0xFF), b = int(px & 0xFF);
    if (r < 40 && g < 40 && b < 40)
        return kBlack;
    if (r > 180 && g < 70 && b < 70)
        return kRed;
    if (g > 180 && r < 70 && b < 70)
        return kGreen;
    if (b > 180 && r < 70 && g < 70)
        return kBlue;
    if (r > 180 && g > 180 && b < 70)
        return kYellow;
    return kOther;
}

struct Sample {
    // Seconds since just before the probe was started, so its start-up time is included;
    // differences between samples are more exact than the values themselves.
    double t;
    Colour c;
};

// Runs the probe while sampling the middle of the screen (one pixel of the
// root every 20 ms, too often for a whole window's picture); the samples.
std::vector<Sample> PlayAndWatch(XvfbServer& x, const std::vector<std::string>& args,
                                 const std::vector<std::string>& env, ProcessResult& result,
                                 double& wallSeconds, const std::string& keyOnColourOf = "") {
    std::vector<Sample> samples;
    Display* dpy = XOpenDisplay(x.Display().c_str());
    // Without a display the probe is not run at all: result and wallSeconds keep what the caller
    // put there, and no samples come back.
    if (!dpy)
        return samples;
    bool done = false;
    auto t0 = std::chrono::steady_clock::now();
    // RunProcess returns only when the probe has ended, so it needs a thread of its own. The
    // thread writes the caller's result, which may be read only after the join below.
    std::thread runner([&] {
        result = RunProcess(args, env, "", 60);
        done = true;
    });
    bool keySent = false;
    Window root = DefaultRootWindow(dpy);
    while (!done) {
        // (320, 240) is the centre of the 640x480 screens that the callers start; a smaller screen
        // would put this point outside the root window.
        XImage* img = XGetImage(dpy, root, 320, 240, 1, 1, AllPlanes, ZPixmap);
        // Read after the grab, so t is never earlier than the moment the pixel was on the screen.
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (img) {
            Colour c = Classify(XGetPixel(img, 0, 0));
            samples.push_back({t, c});
            // The image belongs to the caller of XGetImage; at up to 50 a second, unfreed ones
            // would pile up.
            XDestroyImage(img);
            // Yellow on the screen shows that the movie is running, so the key does not come
            // before there is a player to receive it. keySent keeps it to one press, although
            // yellow stays for many samples.
            if (!keyOnColourOf.empty() && !keySent && c == kYellow && t > 0.0) {
                keySent = true;
                // The pointer is put over the picture first, which matters where the keyboard
                // focus follows the pointer.
                RunXdoTool(x.Display(), {"mousemove", "320", "240", "key", keyOnColourOf});
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner.join();
    // Taken after the join, so it covers the probe's whole run plus at most the last sampling
    // round.
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    XCloseDisplay(dpy);
    return samples;
}

// Gives -1 for a colour that was not seen. The callers build on that: a missing red fails "red >=
// 0", and a missing green fails "green > red".
double FirstTime(const std::vector<Sample>& s, Colour c) {
    for (const auto& x : s)
        if (x.c == c)
            return x.t;
    return -1;
}

// Start and end (seconds) of the loud stretch of a 16-bit stereo WAV file.
bool ToneSpan(const std::string& wav, double& on, double& off, int& rate) {
    std::string d = ReadFile(wav);
    // The RIFF tag, the file size and the WAVE tag take the first 12 bytes; the chunks follow.
    // Data of fewer than 20 bytes holds no chunk header, so the loop is not entered and the answer
    // is false.
    size_t pos = 12;
    uint16_t channels = 0, bits = 0;
    rate = 0;
    while (pos + 8 <= d.size()) {
        std::string id = d.substr(pos, 4);
        uint32_t len;
        memcpy(&len, d.data() + pos + 4, 4);
        if (id == "fmt ") {
            // Offsets count from the chunk's start, 8 bytes before its body: channels at body byte
            // 2, rate at 4, bits at 14. memcpy is used because nothing aligns these fields in the
            // string.
            memcpy(&channels, d.data() + pos + 10, 2);
            memcpy(&rate, d.data() + pos + 12, 4);
            memcpy(&bits, d.data() + pos + 22, 2);
        } else if (id == "data") {
            // The format chunk must have come before the data; if it has not, bits is still 0 and
            // the file is refused here.
            if (bits != 16 || channels == 0 || rate <= 0)
                return false;
            // Capped at the end of the file, since a header may state more data than was written.
            size_t end = std::min(d.size(), pos + 8 + size_t(len));
            const int16_t* pcm = reinterpret_cast<const int16_t*>(d.data() + pos + 8);
            // A frame is one 16-bit sample for each channel, so 4 bytes in stereo.
            size_t frames = (end - pos - 8) / (2 * channels);
            // Windows of 20 ms: 882 frames at 44100 Hz, nearly nine periods of a 440 Hz tone,
            // enough for a steady level.
            size_t win = size_t(rate) / 50;
            on = off = -1;
            // A last stretch shorter than a window is left out. With a tone from 1.0 to 2.0 s,
            // windows 50 to 99 are loud, which gives on = 50 * 882 / 44100 = 1.0 and off = 100 *
            // 882 / 44100 = 2.0.
            for (size_t f = 0; f + win <= frames; f += win) {
                double sum = 0;
                // Only the first channel is measured.
                for (size_t i = f; i < f + win; ++i)
                    sum += double(pcm[i * channels]) * pcm[i * channels];
                double rms = std::sqrt(sum / double(win));
                // A sine's rms is its peak divided by the square root of 2, so a tone counts once
                // its peak passes about 1414 of 32767.
                if (rms > 1000) {
                    if (on < 0)
                        on = double(f) / rate;
                    // Moved on by each loud window, so a quiet gap inside the tone does not end
                    // the span.
                    off = double(f + win) / rate;
                }
            }
            return on >= 0;
        }
        // RIFF pads odd chunks to an even length: a body of 5 bytes advances by 8 + 5 + 1 = 14.
        // Without the pad byte the next tag would be read one byte early.
        pos += 8 + len + (len & 1);
    }
    return false;
}

class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = MakeTempDir("movie");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // After a failure the movie and the WAV file stay for a look at what went wrong.
        if (!HasFailure())
            RemoveTree(dir_);
    }
    // Points OpenAL Soft at its wave writer, so that playing needs no sound card and leaves a file
    // to measure. The int16 sample type is needed by ToneSpan, which refuses other widths.
    std::vector<std::string> Env(XvfbServer& x, const std::string& wav) {
        std::vector<std::string> env = x.Env();
        std::string conf = dir_ + "/alsoft.conf";
        WriteFile(conf, "[general]\nsample-type=int16\nchannels=stereo\nfrequency=44100\n"
                        "[wave]\nfile=" +
                            wav + "\n");
        env.push_back("ALSOFT_DRIVERS=wave");
        env.push_back("ALSOFT_CONF=" + conf);
        for (const auto& e : FakeUserEnv(dir_ + "/home"))
            env.push_back(e);
        return env;
    }
    std::string dir_;
};

} // namespace

TEST(MoviePlayer, MissingOrBrokenFileFailsAtOnceAndLeavesSdlAsItWas) {
    const ScopedEnv env({{"SDL_VIDEODRIVER", "dummy"}});
    std::string dir = MakeTempDir("movie_bad");
    std::string junk = dir + "/junk.mpg";
    // One repeated byte can hold no MPEG start code, which needs the bytes 00 00 01, so this file
    // opens but has nothing to play.
    WriteFile(junk, std::string(4096, '\x5a'));
    for (const std::string& path : {dir + "/missing.mpg", junk}) {
        // SDL answers with the mask of running subsystems. The same mask afterwards means that the
        // failed call stopped whatever it had started.
        unsigned before = SDL_WasInit(SDL_INIT_EVERYTHING);
        EXPECT_EQ(tfp_mpeg_play(path.c_str(), nullptr), TFP_MPEG_FAILED) << path;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), before) << path;
    }
    RemoveTree(dir);
}

// A movie that starts SDL's video itself starts the event thread with it:
// one thread more while the movie plays, none left once it has ended, and
// SDL as it was.
TEST_F(MoviePlayerTest, StartingVideoStartsTheEventThread) {
    const std::string movie = dir_ + "/grey.mpg";
    ASSERT_TRUE(MakeSilentMovie(movie));
    const ScopedEnv env({{"SDL_VIDEODRIVER", "dummy"}});
    // The test needs SDL down at the start: with video already running, the player would not be
    // the one to start the event thread. An earlier test in this process that left SDL up would
    // show here.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
    std::atomic<bool> playing{true};
    std::atomic<int> most{0};
    std::thread watcher([&] {
        while (playing) {
            // Only this thread writes the peak, so reading and then storing it loses no update. At
            // one look every 2 ms, a thread that lives through the one-second movie is seen many
            // times.
            most = std::max(most.load(), ThreadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const int before = ThreadCount(); // the watcher's included
    EXPECT_EQ(tfp_mpeg_play(movie.c_str(), nullptr), TFP_MPEG_ENDED);
    // Counted while the watcher still runs, as the first count was. With only the main thread and
    // the watcher, the numbers are 2 before, 3 at the peak and 2 after.
    const int after = ThreadCount();
    playing = false;
    watcher.join();
    EXPECT_EQ(most.load(), before + 1);
    EXPECT_EQ(after, before);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVERYTHING), 0u);
}

TEST_F(MoviePlayerTest, GlSurfaceShowsPicturesInOrderWithTheToneInStep) {
    std::string movie = dir_ + "/rgb.mpg", wav = dir_ + "/out.wav";
    ASSERT_TRUE(MakeRgbMovie(movie));
    XvfbServer x;
    ASSERT_TRUE(x.Start(640, 480));
    ProcessResult r;
    double wall = 0;
    auto samples = PlayAndWatch(x, {MOVIE_PROBE, movie}, Env(x, wav), r, wall);
    ASSERT_EQ(r.status, 0) << r.err;
    // The result line expected when a movie runs to its end in this mode; the runs cut short by a
    // key expect 3, 4 or 5.
    EXPECT_NE(r.out.find("RESULT 2"), std::string::npos) << r.out << r.err;

    double red = FirstTime(samples, kRed), green = FirstTime(samples, kGreen),
           blue = FirstTime(samples, kBlue);
    ASSERT_GE(red, 0);
    ASSERT_GT(green, red);
    ASSERT_GT(blue, green);
    // The first picture can be late on a loaded machine; the later ones keep time.
    EXPECT_NEAR(blue - green, 1.0, 0.4);

    double on = 0, off = 0;
    int rate = 0;
    ASSERT_TRUE(ToneSpan(wav, on, off, rate)) << "no tone in " << wav;
    // The measured edges are coarse: the windows are 20 ms long and an mp2 frame of 1152 samples
    // lasts 26 ms.
    EXPECT_NEAR(off - on, 1.0, 0.25);
    // The wave file starts with the device, just before the first picture, and
    // the tone belongs to the movie's second second, as the green picture does.
    EXPECT_NEAR(on, 1.0, 0.4);
}

TEST_F(MoviePlayerTest, SoftwareSurfaceUsesTheOverlayAndMutedPlaysTheSameLength) {
    std::string movie = dir_ + "/rgb.mpg", wav = dir_ + "/out.wav";
    ASSERT_TRUE(MakeRgbMovie(movie));
    XvfbServer x;
    ASSERT_TRUE(x.Start(640, 480));
    ProcessResult r;
    double wall = 0;
    auto samples =
        PlayAndWatch(x, {MOVIE_PROBE, movie, "--software", "--mute"}, Env(x, wav), r, wall);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("RESULT 2"), std::string::npos) << r.out << r.err;
    double red = FirstTime(samples, kRed), green = FirstTime(samples, kGreen),
           blue = FirstTime(samples, kBlue);
    ASSERT_GE(red, 0);
    ASSERT_GT(green, red);
    // If blue was never seen it is -1, the difference is negative and this fails as well.
    EXPECT_NEAR(blue - green, 1.0, 0.4);
    double on, off;
    int rate;
    // ToneSpan gives false when no window is loud, so a WAV file full of silence is accepted here.
    EXPECT_FALSE(ToneSpan(wav, on, off, rate)) << "a muted movie was heard";
}

TEST_F(MoviePlayerTest, KeyPressSkipsAndSilentModeOpensNoDevice) {
    std::string movie = dir_ + "/long.mpg", wav = dir_ + "/out.wav";
    ASSERT_TRUE(MakeLongMovie(movie));
    XvfbServer x;
    ASSERT_TRUE(x.Start(640, 480));
    // Each key must end the movie with a result of its own, so a player that treated all keys
    // alike would fail two of the three.
    struct Case {
        const char* key;
        const char* result;
    } cases[] = {{"space", "RESULT 3"}, {"Escape", "RESULT 4"}, {"Return", "RESULT 5"}};
    for (const auto& c : cases) {
        ProcessResult r;
        double wall = 0;
        PlayAndWatch(x, {MOVIE_PROBE, movie, "--silent"}, Env(x, wav), r, wall, c.key);
        EXPECT_NE(r.out.find(c.result), std::string::npos) << c.key << ": " << r.out << r.err;
        // If the key were lost, the eight-second movie would run out and pass this limit.
        EXPECT_LT(wall, 7.0) << c.key;
    }
    // Env gives all three runs the same file name, so one look after the loop covers them.
    EXPECT_FALSE(FileExists(wav)) << "silent mode opened the sound device";
}

namespace {

// The movie's pictures as FFmpeg decodes them, 24-bit RGB, one after another,
// with luma taken as full range, as SDL's software YUV overlay converts it.
std::vector<std::string> DecodeFrames(const std::string& movie, const std::string& raw, int w,
                                      int h) {
    std::vector<std::string> frames;
    // Passthrough writes each decoded picture once, with none doubled or dropped, so an index into
    // the result is a picture number of the movie.
    ProcessResult r =
        RunProcess({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", movie,
                    "-an", "-fps_mode", "passthrough", "-vf", "scale=in_range=pc:out_range=pc",
                    "-f", "rawvideo", "-pix_fmt", "rgb24", raw},
                   {}, "", 120);
    if (r.status != 0)
        return frames;
    const std::string all = ReadFile(raw);
    // w and h must be the movie's own size, as the output is cut by length alone: 320x240 makes
    // slices of 230400 bytes. An incomplete last slice is dropped.
    const size_t size = size_t(w) * h * 3;
    for (size_t at = 0; at + size <= all.size(); at += size)
        frames.push_back(all.substr(at, size));
    return frames;
}

// Mean difference per channel between a window picture and a decoded
// picture of the same size, over every fourth pixel of every fourth row.
double Difference(const WindowPicture& pic, const std::string& frame) {
    // The frame must be as large as the window picture, because pic.w also serves as its row
    // length. Pixel (4, 8) of a 320-wide picture starts at byte (8 * 320 + 4) * 3 = 7692.
    double sum = 0;
    int n = 0;
    for (int y = 0; y < pic.h; y += 4)
        for (int x = 0; x < pic.w; x += 4) {
            const Rgb p = pic.Px(x, y);
            const unsigned char* f =
                reinterpret_cast<const unsigned char*>(frame.data()) + (size_t(y) * pic.w + x) * 3;
            sum += std::abs(p.r - f[0]) + std::abs(p.g - f[1]) + std::abs(p.b - f[2]);
            n += 3;
        }
    // A picture without pixels gets a huge difference, so it can match no frame.
    return n ? sum / n : 1e9;
}

// One non-zero pixel is enough to count as shown. An all-black movie picture is therefore taken
// for an empty window and left out of the comparison.
bool Blank(const WindowPicture& pic) {
    return pic.Count(0, 0, pic.w, pic.h, [](uint32_t c) { return c != 0; }) == 0;
}

// Top-level windows of the server that are mapped.
std::vector<Window> ViewableTopWindows(Display* dpy) {
    std::vector<Window> shown;
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n))
        return shown;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
            shown.push_back(children[i]);
    }
    // The list is allocated by Xlib and is null when the root has no children.
    if (children)
        XFree(children);
    return shown;
}

} // namespace

// The bundled intro played into a plain X window that the test made: the
// window shows the movie's pictures in order, at the movie's pace, and the
// player opens no window of its own.
TEST_F(MoviePlayerTest, IntroPlaysIntoAnExistingWindow) {
    const int w = 320, h = 240;
    const std::string intro = SourceDir() + "/data/tfp.mpg";
    const std::vector<std::string> frames = DecodeFrames(intro, dir_ + "/intro.rgb", w, h);
    ASSERT_GE(frames.size(), 90u) << "the intro did not decode";

    XvfbServer x;
    ASSERT_TRUE(x.Start(640, 480));
    Display* dpy = XOpenDisplay(x.Display().c_str());
    ASSERT_NE(dpy, nullptr);
    const int screen = DefaultScreen(dpy);
    // A black background makes the window blank until the player draws, so any other colour in it
    // comes from the movie.
    const Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 150, 100, w, h, 0,
                                           BlackPixel(dpy, screen), BlackPixel(dpy, screen));
    XMapWindow(dpy, win);
    // The probe uses another connection, so the server must have handled the window's creation and
    // mapping before its id is passed on.
    XSync(dpy, False);
    const std::string id = std::to_string(win);
    WindowPicture before;
    ASSERT_TRUE(GrabWindow(x.Display(), id, before));
    ASSERT_TRUE(Blank(before));

    ProcessResult r;
    bool done = false;
    const auto t0 = std::chrono::steady_clock::now();
    std::thread runner([&] {
        r = RunProcess({MOVIE_PROBE, intro, "--window", id, std::to_string(w), std::to_string(h)},
                       Env(x, dir_ + "/out.wav"), "", 60);
        done = true;
    });
    std::vector<WindowPicture> shown;
    std::vector<Window> topDuringPlay;
    while (!done) {
        WindowPicture pic;
        if (GrabWindow(x.Display(), id, pic) && !Blank(pic)) {
            shown.push_back(pic);
            // Taken once, with the first visible picture, when a window opened by the player would
            // be up beside this one.
            if (topDuringPlay.empty())
                topDuringPlay = ViewableTopWindows(dpy);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    runner.join();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The window has to outlive the probe, which draws into it, hence after the join.
    XDestroyWindow(dpy, win);
    XCloseDisplay(dpy);

    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("RESULT 0"), std::string::npos) << r.out << r.err;
    EXPECT_EQ(topDuringPlay, std::vector<Window>{win}) << "the player showed a window of its own";
    // Four seconds of movie are not shown faster than the clock runs.
    EXPECT_GE(wall, 3.5);
    ASSERT_GE(shown.size(), 5u) << "the window showed no pictures";

    // Each picture the window showed is one of the movie's, and they come in order.
    int first = -1, last = -1;
    // Each grabbed picture is matched to the decoded frame nearest to it, and the frame numbers
    // then tell the order.
    for (size_t i = 0; i < shown.size(); ++i) {
        int best = -1;
        double bestDiff = 1e9;
        for (size_t f = 0; f < frames.size(); ++f) {
            const double d = Difference(shown[i], frames[f]);
            if (d < bestDiff) {
                bestDiff = d;
                best = int(f);
            }
        }
        EXPECT_LT(bestDiff, 2.0) << "picture " << i << " is none of the movie's";
        // One step back is allowed because neighbouring frames can be nearly alike: after frame 40
        // a match with 39 passes and 38 fails.
        EXPECT_GE(best, last - 1) << "picture " << i << " went back in the movie";
        if (first < 0)
            first = best;
        // Keeps the furthest frame, so that small steps back cannot add up: after 40 and 39, a 38
        // still fails.
        last = std::max(last, best);
    }
    // The order check alone would pass for one picture that never changes; a span of 50 frames
    // shows that the movie moved on.
    EXPECT_GE(last - first, 50) << "the pictures did not follow the movie";
}
