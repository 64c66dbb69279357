// vtxscores: the online score service for the game. The directory answers a
// game id it serves with the lobby's "host:port" and closes on any other. The
// lobby logs users in (the first login of a name creates its account;
// passwords are kept as crypt(3) yescrypt hashes), keeps score tables per game
// and table in its store, and holds rooms, chat and listed games. Passwords
// are never printed or stored in clear; wrong ones slow further guesses.

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "vtxscores/score_service.h"

namespace {

// Shared between OnSignal, which sets it, and the running service, which gets its address through
// Run. The language lets a handler write a volatile sig_atomic_t, so the type must stay.
volatile sig_atomic_t g_stop = 0;

// Runs in signal context, where few library calls are allowed, so it does no more than set the
// flag; it serves both SIGTERM and SIGINT.
void OnSignal(int) {
    g_stop = 1;
}

// Takes the stream because --help prints to stdout with status 0, while a wrong command line
// prints to stderr with status 2.
void Usage(FILE* out) {
    fprintf(out,
            "usage: vtxscores [--game ID]... [--lobby-host NAME] [--lobby-version V]\n"
            "                 [--max-users N] [--closed] [--max-connections N]\n"
            "                 [--per-address N] [--login-deadline MS] [--hash-threads N]\n"
            "                 [--guess-free N] [--address-guess-free N] [--guess-delay MS]\n"
            "                 [--guess-max-delay MS]\n"
            "                 ADDRESS DIRECTORY_PORT LOBBY_PORT CERTIFICATE KEY DATA_DIRECTORY\n"
            "Serves the directory and the lobby on ADDRESS (port 0 picks one; the ports are\n"
            "printed). --game adds a game id the directory answers (default Vortaxe);\n"
            "--lobby-host is the host name the directory gives out (default ADDRESS).\n"
            "At most --max-users (1024) are logged in at once. Connections: at most\n"
            "--max-connections (4096) in all, the oldest not logged in making room for a\n"
            "new one when full, and --per-address (512) lobby connections not logged in\n"
            "from one address; one that has not sent its login within --login-deadline\n"
            "milliseconds (5000) is closed. Wrong passwords: past --guess-free (5) for an\n"
            "account, or --address-guess-free (50) from an address, each further one shuts\n"
            "it for --guess-delay milliseconds (1000), doubling up to --guess-max-delay\n"
            "(60000); a right password clears its account's count. A name's logins from\n"
            "an address it logged in from rightly in the last 28 days are slowed by a\n"
            "count of their own there alone. Password hashes run on --hash-threads threads\n"
            "(one per processor, 2 to 16). Accounts, scores and the names known at each\n"
            "address are kept in DATA_DIRECTORY/scores.db.\n");
}

// Reads a whole decimal number within low and high, both included. Empty text leaves end at text
// and "80x" leaves it at the x, so both fail. On failure out keeps its old value.
bool ParseNumber(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would make a good number fail.
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno || end == text || *end || v < low || v > high)
        return false;
    out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    ScoreServiceOptions opt;
    // Arguments that match no option collect here in order, so options may stand before, between
    // or after them.
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. Whatever follows is taken: "--game --closed" gives the game id
        // "--closed". The pointer is into argv and stays valid throughout main.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "vtxscores: %s needs a value\n", name);
                exit(2);
            }
            return argv[++i];
        };
        // Fetches the value through value() and ends the process with status 2 if it is not a
        // number in range. The ranges passed below keep the later casts to int and size_t from
        // losing anything.
        auto number = [&](const char* name, long low, long high) -> long {
            long v = 0;
            if (!ParseNumber(value(name), low, high, v)) {
                fprintf(stderr, "vtxscores: %s takes a number from %ld to %ld\n", name, low, high);
                exit(2);
            }
            return v;
        };
        if (a == "--game") {
            opt.games.push_back(value("--game"));
        } else if (a == "--lobby-host") {
            opt.lobbyHost = value("--lobby-host");
        } else if (a == "--lobby-version") {
            opt.lobbyVersion = value("--lobby-version");
        } else if (a == "--max-users") {
            opt.maxUsers = strtoul(value("--max-users"), nullptr, 10);
        } else if (a == "--closed") {
            opt.closed = true;
        } else if (a == "--max-connections") {
            opt.maxConnections = static_cast<size_t>(number("--max-connections", 1, 1000000));
        } else if (a == "--per-address") {
            opt.perAddress = static_cast<size_t>(number("--per-address", 1, 1000000));
        } else if (a == "--login-deadline") {
            opt.loginDeadlineMs = static_cast<int>(number("--login-deadline", 1, 3600000));
        } else if (a == "--guess-free") {
            opt.guard.accountFree = static_cast<int>(number("--guess-free", 1, 1000000));
        } else if (a == "--address-guess-free") {
            opt.guard.addressFree = static_cast<int>(number("--address-guess-free", 1, 1000000));
        } else if (a == "--guess-delay") {
            opt.guard.delayMs = number("--guess-delay", 1, 3600000);
        } else if (a == "--guess-max-delay") {
            opt.guard.maxDelayMs = number("--guess-max-delay", 1, 86400000);
        } else if (a == "--hash-threads") {
            opt.hashThreads = static_cast<size_t>(number("--hash-threads", 1, 64));
        } else if (a == "--help") {
            // Ends at once, before the positional arguments are checked, so --help works alone. A
            // bad option earlier on the line has already ended the process.
            Usage(stdout);
            return 0;
        } else {
            // An unknown option lands here too: added to the six expected arguments it makes
            // seven, and the count check below prints the usage.
            pos.push_back(a);
        }
    }
    long dirPort = 0, lobbyPort = 0;
    // The count is tested first, so pos[1] and pos[2] are read only when they exist. Port 0 is
    // allowed and asks for a free port.
    if (pos.size() != 6 || !ParseNumber(pos[1].c_str(), 0, 65535, dirPort) ||
        !ParseNumber(pos[2].c_str(), 0, 65535, lobbyPort)) {
        Usage(stderr);
        return 2;
    }
    opt.directoryPort = static_cast<int>(dirPort);
    opt.lobbyPort = static_cast<int>(lobbyPort);
    opt.address = pos[0];
    opt.cert = pos[3];
    opt.key = pos[4];
    opt.data = pos[5];
    // The default applies only when no --game was given: "--game X" alone leaves X as the single
    // id, without the default.
    if (opt.games.empty())
        opt.games.push_back("Vortaxe");
    // Without this, writing to a connection the peer has closed could kill the process by SIGPIPE;
    // ignored, the write fails with EPIPE instead. The handlers are set before Start as well, so a
    // stop signal during startup sets the flag rather than ending the process midway.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    ScoreService service(opt);
    if (!service.Start())
        return 1;
    service.Run(&g_stop);
    return 0;
}
