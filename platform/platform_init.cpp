/*
 * Takes the process from its raw command line to a state the game can run in. PlatformInit drives
 * the work in a fixed order: the data directory is found first, options are then read into
 * globals, OpenGL is loaded, and the per-user paths are built before the files and directories
 * that need them. A failed check ends the sequence at once with -1, leaving earlier effects in
 * place. Other code receives the outcome through the globals, whose paths are complete only after
 * a return of 1.
 */
#include "platform/platform_init.h"

#include "platform/atomic_file.h"
#include "platform/bass.h"
#include "platform/platform_log.h"
#include "platform/tfp_gl.h"
#include "platform/tfp_utils.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// The parser only ever sets these to 1 and does not settle conflicts: "-w -f" leaves both display
// flags set, so the code reading them has to choose.
uint8_t g_OptWindowed = 0;
uint8_t g_OptFullscreen = 0;
uint8_t g_OptNoSound = 0;
uint8_t g_OptSound = 0;
// Empty strings until PlatformInit reaches its path step; they stay empty when help or version
// ends it early.
char g_ConfigPath[PLATFORM_PATH_SIZE];
char g_SavesDir[PLATFORM_PATH_SIZE];
char g_ScreenshotsDir[PLATFORM_PATH_SIZE];
char g_LogPath[PLATFORM_PATH_SIZE];

namespace {

const char* const kGameId = "vort";

// False, with buf empty, when the path does not fit in 1023 characters: a cut
// path would name another file.
bool SetPath(char* buf, const char* dir, const char* name) {
    // snprintf returns the length the whole path needs, not what was written. With a size of 1024,
    // a result of 1023 fits together with its terminator, while 1024 means the last character was
    // cut.
    int n = snprintf(buf, PLATFORM_PATH_SIZE - 1, "%s/%s", dir, name);
    if (n < 0 || n >= PLATFORM_PATH_SIZE - 1) {
        buf[0] = '\0';
        return false;
    }
    return true;
}

// Creates path as an empty file unless it can already be written; an existing
// file is never truncated. Failures are silent.
void CreateIfNotWritable(const char* path) {
    if (!path || access(path, W_OK) == 0)
        return;
    // O_EXCL makes the open fail if the file exists, which covers a file that is present but not
    // writable and one created since the access check.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0)
        close(fd);
}

void WriteDataIni(const char* dataDir) {
    const char* target = tfp_user_write_path("Data.ini");
    if (!target)
        return;
    // Copied at once, so the later steps do not depend on the storage behind the returned pointer.
    const std::string path = target;
    const std::string text = std::string("data_file = ") + dataDir + "/data/vtx.dat";
    std::string error;
    if (!tfp_write_file_atomic(path.c_str(), text, &error))
        tfp_log_error("Unable to write file '%s' (%s)", path.c_str(), error.c_str());
}

bool Readable(const std::string& path) {
    return access(path.c_str(), R_OK) == 0;
}

enum class Opt { Windowed, Fullscreen, NoSound, Sound, Stderr, Help, Version, WithGl, Home };

struct OptionRow {
    const char* shortName;
    const char* longName;
    Opt opt;
    bool takesValue;
};

// Arguments are compared whole, so "--withgl=x" matches no row; the value must be the next
// argument.
const OptionRow kOptions[] = {
    {"-w", "--windowed", Opt::Windowed, false}, {"-f", "--fullscreen", Opt::Fullscreen, false},
    {"-s", "--nosound", Opt::NoSound, false},   {"+s", "--sound", Opt::Sound, false},
    {nullptr, "--stderr", Opt::Stderr, false},  {"-h", "--help", Opt::Help, false},
    {"-v", "--version", Opt::Version, false},   {"-g", "--withgl", Opt::WithGl, true},
    {nullptr, "--home", Opt::Home, true},
};

// Case is ignored, so "-W" equals "-w", while "-s" and "+s" stay distinct. Null means unknown; a
// returned row is static and stays valid.
const OptionRow* FindOption(const char* arg) {
    for (const OptionRow& row : kOptions)
        if ((row.shortName && strcasecmp(arg, row.shortName) == 0) ||
            strcasecmp(arg, row.longName) == 0)
            return &row;
    return nullptr;
}

} // namespace

// Handed to tfp_utils_init as a callback. It tests only that both files can be read, not what they
// contain.
int IsDataDirectory(const char* dir) {
    if (!dir)
        return 0;
    std::string base = dir;
    return Readable(base + "/data/vtx.dat") && Readable(base + "/data/music/krvtx - drumvortex.ogg")
               ? 1
               : 0;
}

void PrintUsage(const char* progName) {
    fprintf(stderr,
            "\n"
            "%s %s (Linux version) by Hollowmere\n"
            "https://www.hollowmere.example/\n"
            "\n"
            "Published by Tallowfen Publishing\n"
            "https://www.tallowfen.example/\n"
            "Support: https://support.tallowfen.example/\n"
            "         e-mail: support@tallowfen.example\n"
            "\n"
            "Usage: %s [options]\n"
            "     [-h | --help]         Display this help message\n"
            "     [-v | --version]      Display the game version\n"
            "     [-w | --windowed]     Run the game windowed\n"
            "     [-f | --fullscreen]   Run the game fullscreen\n"
            "     [-s | --nosound]      Do not access the sound card\n"
            "     [+s | --sound]        Enable sound\n"
            "     [-g | --withgl] [x]   Use [x] instead of /usr/lib/libGL.so.1 for OpenGL\n",
            VTX_GAME_TITLE, VTX_GAME_VERSION, progName ? progName : "");
}

int MakeDirectoryPath(const char* path) {
    if (!path || !*path)
        return 1;
    std::string copy = path;
    // Each pass creates one longer prefix: "a/b" gives "a", then "a/b" when i reaches the size.
    // Starting at 1 keeps a leading slash from producing an empty prefix.
    for (size_t i = 1; i <= copy.size(); ++i) {
        if (i < copy.size() && copy[i] != '/' && copy[i] != '\\')
            continue;
        std::string part = copy.substr(0, i);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return 0;
    }
    return 1;
}

int SoundSystemFree() {
    return BASS_Free();
}

int PlatformInit(int argc, char** argv) {
    const char* progName = argc > 0 && argv ? argv[0] : "";
    // The crash report's header names the game, its version and its build.
    tfp_set_app_name(VTX_GAME_TITLE);
    tfp_set_app_version(VTX_GAME_VERSION);
    tfp_set_build_target(VTX_BUILD_TARGET);
    if (!tfp_utils_init(progName, kGameId, kGameId, "VORT_DATA", IsDataDirectory)) {
        const char* text = tfp_get_error_text();
        fprintf(stderr, "Error: %s", text ? text : "\n");
        // The fatal-error box of the shut-down sequence shows the same reason.
        std::string reason = text ? text : "";
        // The text printed above brings its own line end; the hook gets the reason without it.
        while (!reason.empty() && reason.back() == '\n')
            reason.pop_back();
        g_PlatformLogHooks.setLastError(reason.c_str());
        return -1;
    }
    const char* homePath = tfp_get_data_dir();
    WriteDataIni(homePath);
    CreateIfNotWritable(tfp_find_path("saves/best.txt", TFP_FIND_DEFAULT_USER | TFP_FIND_WRITABLE));

    bool quit = false;
    const char* glLibrary = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const OptionRow* row = FindOption(arg);
        if (!row) {
            fprintf(stderr, "Unrecognized option '%s' - ignoring\n", arg);
            continue;
        }
        const char* value = nullptr;
        if (row->takesValue) {
            if (i + 1 >= argc) {
                tfp_log_error("Missing argument to option '%s'", arg);
                return -1;
            }
            // The next argument is taken whatever it looks like: "-g -w" names "-w" as the library
            // and leaves windowed mode unset.
            value = argv[++i];
        }
        switch (row->opt) {
        case Opt::Windowed:
            g_OptWindowed = 1;
            break;
        case Opt::Fullscreen:
            g_OptFullscreen = 1;
            break;
        case Opt::NoSound:
            g_OptNoSound = 1;
            break;
        case Opt::Sound:
            g_OptSound = 1;
            break;
        case Opt::Stderr:
            g_LogToStderr = true;
            break;
        case Opt::Help:
            PrintUsage(progName);
            quit = true;
            break;
        case Opt::Version:
            fprintf(stderr, "%s %s\n", VTX_GAME_TITLE, VTX_GAME_VERSION);
            quit = true;
            break;
        case Opt::WithGl:
            glLibrary = value;
            break;
        case Opt::Home:
            homePath = value;
            break;
        }
    }
    // Tested after the loop, so the remaining options are still parsed: "-h -g" prints the usage,
    // then returns -1 for the missing value.
    if (quit)
        return 0;
    if (!homePath || !*homePath) {
        tfp_log_error("Missing vtx home path option");
        PrintUsage(progName);
        return -1;
    }
    // The library name has to be set before the load below.
    if (glLibrary)
        tfp_gl_set_library(glLibrary);
    tfp_gl_load();

    const char* userDir = tfp_get_user_dir();
    if (!SetPath(g_ConfigPath, userDir, "game.cfg") || !SetPath(g_SavesDir, userDir, "saves") ||
        !SetPath(g_ScreenshotsDir, userDir, "screenshots") ||
        !SetPath(g_LogPath, userDir, "game.log")) {
        // The checks stop at the first path that does not fit, so earlier ones may already be
        // filled; clearing all four avoids a partial set.
        g_ConfigPath[0] = g_SavesDir[0] = g_ScreenshotsDir[0] = g_LogPath[0] = '\0';
        // The limit comes from the longest suffix, "/screenshots" with 12 characters: 1025 - 2 -
        // 12 = 1011.
        tfp_log_error("The user directory path is too long (%d characters allowed): %s",
                      PLATFORM_PATH_SIZE - 2 - static_cast<int>(strlen("/screenshots")), userDir);
        return -1;
    }
    CreateIfNotWritable(g_ConfigPath);
    tfp_mkdir_p(g_SavesDir, 0700);
    tfp_mkdir_p(g_ScreenshotsDir, 0700);

    if (!bass_enum_devices()) {
        tfp_log_error("Can't initialize OpenAL");
        return -1;
    }
    return 1;
}
