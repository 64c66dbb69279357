/*
 * Reaches the score service in two stages and talks to it by polling. Connect reads the settings,
 * asks the directory for a host and port, logs in to that lobby and leaves the connection in
 * g_SkyroostClient. SubmitScore builds on it: it fetches the stored score, sends the new one if
 * better, asks for the rank and disconnects. Failures leave a code in g_error, and g_timeoutMs,
 * set by Connect, limits the waits of both stages. The online name is separate, in a file with a
 * copy in memory.
 */
#include "frontend/skyroost_client.h"

#include <errno.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <vector>

#include "engine/external_text.h"
#include "engine/log.h"
#include "platform/atomic_file.h"
#include "platform/platform_init.h"
#include "platform/profile.h"
#include "platform/quit_request.h"
#include "platform/tether_link.h"
#include "platform/tfp_utils.h"

tether_lobbyclient* g_SkyroostClient = nullptr;

namespace {

constexpr size_t kNameBufferSize = 160;
constexpr size_t kNameReadChars = 127;
constexpr size_t kDirectoryAnswerChars = 256;
// At 10 ms a pass, 300 passes sleep about 3 seconds, so a long online_timeout does not hold up a
// refused login.
constexpr int kLoginErrorPasses = 300;
constexpr int kServerOnlyAttempts = 5;

int g_error = kSkyroostNoError;
int g_retrySeconds = 0;
std::string g_key1, g_key2;
bool g_haveKeys = false;
int g_timeoutMs = 10000;

struct NameFile {
    bool looked = false;
    bool usable = false;
    std::string dir, path;
    char name[kNameBufferSize] = "";
} g_nameFile;

// Takes waits below 1000 ms only, because the whole wait goes into the nanoseconds field: 10 ms
// gives 10,000,000. A signal ends nanosleep early with the remainder in ts, and the loop sleeps
// that rest.
void Sleep(int ms) {
    struct timespec ts = {0, static_cast<long>(ms) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::string Setting(const char* key, const char* def) {
    char buf[1024];
    GetPrivateProfileString("MISC", key, def, buf, sizeof buf, g_ConfigPath);
    return buf;
}

// A bundle text by id, or the fallback when the bundle lacks it.
const char* BundleText(const char* id, const char* fallback) {
    const CExternalText* t = FindExternalText(id);
    return t && t->text && t->text[0] ? t->text : fallback;
}

// The game is to end (SIGTERM, SIGINT): every wait gives up at once.
bool QuitPending() {
    return tfp_quit_pending() != TFP_QUIT_NONE;
}

bool Empty(const char* s) {
    return !s || !s[0];
}

bool AllDigits(const std::string& s) {
    if (s.empty())
        return false;
    for (char ch : s)
        if (ch < '0' || ch > '9')
            return false;
    return true;
}

} // namespace

// host and port are written only when the whole answer holds, so a caller keeps its values on
// false. Because the split is at the last colon, "::1:1999" gives host "::1" and port 1999.
bool SkyroostSplitDirectoryAnswer(const std::string& answer, std::string& host, int& port) {
    if (answer.size() > kDirectoryAnswerChars)
        return false;
    size_t colon = answer.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string digits = answer.substr(colon + 1);
    if (!AllDigits(digits) || digits.size() > 5)
        return false;
    int p = atoi(digits.c_str());
    if (p < 1 || p > 65535)
        return false;
    host = answer.substr(0, colon);
    port = p;
    return true;
}

namespace {

std::string RandomLetters(size_t n, bool digits) {
    std::string out;
    std::vector<unsigned char> bytes(n);
    if (getrandom(bytes.data(), n, 0) != static_cast<ssize_t>(n))
        return out;
    for (unsigned char b : bytes)
        out += digits && b % 2 ? static_cast<char>('0' + b % 10) : static_cast<char>('a' + b % 26);
    // The characters were derived from these bytes, so they are wiped before the vector frees
    // them; explicit_bzero is not optimised away as a plain memset could be.
    explicit_bzero(bytes.data(), n);
    return out;
}

// Joins the clock in seconds and microseconds with the first local address, so that a retry gets a
// different name. At 1700000000 s and 123456789 ns it starts with "serveronly1700000000123456".
std::string ServerOnlyName() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    char buf[96];
    snprintf(buf, sizeof buf, "serveronly%ld%ld", static_cast<long>(ts.tv_sec),
             static_cast<long>(ts.tv_nsec / 1000));
    std::string name = buf;
    std::vector<std::string> addresses = tether_local_addresses_get();
    if (!addresses.empty()) {
        const std::string& a = addresses[0];
        size_t start = 0;
        while (start <= a.size()) {
            size_t dot = a.find('.', start);
            if (dot == std::string::npos)
                dot = a.size();
            long n = atol(a.substr(start, dot - start).c_str());
            name += static_cast<char>('a' + (n / 26) % 26);
            name += static_cast<char>('a' + n % 26);
            start = dot + 1;
        }
    }
    return name;
}

// Which lobby serves the game: 0 with host and port, else the error code.
int AskDirectory(const SkyroostSettings& s, const char* game_id, std::string& host, int& port) {
    tether_client* c = tether_client_init("skyroost", "1");
    tether_client_address_set(c, s.host.c_str());
    tether_client_port_set(c, s.port);
    tether_client_protocol_set(c, 1);
    tether_client_notified_set(c, 0);
    tether_client_encryption_enable(c, g_haveKeys ? g_key1.c_str() : "");
    tether_client_timeout_set(c, g_timeoutMs);
    if (tether_client_start(c, 4) == -1) {
        Log("Online: the score directory %s:%d cannot be reached", s.host.c_str(), s.port);
        tether_client_destroy(c);
        return kSkyroostConnectionFailed;
    }
    tether_client_send(c, 1, 4, game_id, strlen(game_id) + 1);
    int64_t deadline = TetherNowMs() + g_timeoutMs;
    bool answered = false, timedOut = false;
    std::string answer;
    while (!answered) {
        // Messages are drained before the connection is looked at, so an answer that came just
        // before the directory hung up is still used.
        tether_message* m = tether_client_message_pull(c);
        if (m) {
            if (m->kind == kTetherMessageData) {
                // strnlen stops at a NUL if there is one and otherwise at the message size, so the
                // text need not be terminated.
                answer.assign(m->data, strnlen(m->data, m->size));
                answered = true;
            }
            tether_message_dispose(m);
            continue;
        }
        if (!tether_client_connected(c))
            break;
        if (TetherNowMs() >= deadline || QuitPending()) {
            timedOut = true;
            break;
        }
        Sleep(kSkyroostPollMs);
    }
    tether_client_stop(c);
    tether_client_destroy(c);
    // A timeout or a pending quit counts as a failed connection; a directory that hung up without
    // an answer, or sent one that cannot be split, counts as not knowing the game.
    if (timedOut)
        return kSkyroostConnectionFailed;
    if (!answered || !SkyroostSplitDirectoryAnswer(answer, host, port))
        return kSkyroostServerUnknown;
    return kSkyroostNoError;
}

// Returns 0 when logged in, -1 with the error code set, and 1 only for serverOnly when the name is
// in use. Arguments are checked first, so a bad call leaves an existing connection alone.
int Connect(const char* game_id, const char* name, const char* password, skyroost_callback callback,
            void* user, bool serverOnly) {
    if (Empty(game_id)) {
        skyroost_set_error(kSkyroostServerUnknown);
        return -1;
    }
    if (Empty(name)) {
        skyroost_set_error(kSkyroostInvalidUsername);
        return -1;
    }
    if (!serverOnly && Empty(password)) {
        skyroost_set_error(kSkyroostIncorrectPassword);
        return -1;
    }
    if (g_SkyroostClient) {
        if (tether_lobbyclient_connected(g_SkyroostClient)) {
            skyroost_set_error(kSkyroostAlreadyConnected);
            return -1;
        }
        tether_lobbyclient_destroy(g_SkyroostClient);
        g_SkyroostClient = nullptr;
    }
    SkyroostSettings s = SkyroostReadSettings();
    // Set before AskDirectory, which already waits by it. The settings allow 9999 s at most, so
    // the product, 9,999,000, fits an int.
    g_timeoutMs = s.timeoutSec * 1000;
    std::string host;
    int port = 0;
    int code = AskDirectory(s, game_id, host, port);
    if (code != kSkyroostNoError) {
        skyroost_set_error(code);
        return -1;
    }
    SkyroostSetEventCallback(callback, user);
    g_SkyroostClient = tether_lobbyclient_init(game_id, "1.0");
    tether_lobbyclient_address_set(g_SkyroostClient, host.c_str());
    tether_lobbyclient_port_set(g_SkyroostClient, port);
    tether_lobbyclient_name_set(g_SkyroostClient, name);
    tether_lobbyclient_password_set(g_SkyroostClient, password);
    tether_lobbyclient_timeout_set(g_SkyroostClient, g_timeoutMs);
    if (callback)
        tether_lobbyclient_callback_setall(g_SkyroostClient, skyroost_lobby_callback, nullptr);
    if (g_haveKeys)
        tether_lobbyclient_encryption_enable(g_SkyroostClient, g_key1.c_str(), 0, g_key2.c_str(),
                                             0);
    // Clears a code left from earlier, so that one seen in the loop below belongs to this login.
    // It must come before the start, during which an error may already arrive.
    g_error = kSkyroostNoError;
    if (tether_lobbyclient_start(g_SkyroostClient) == 1)
        return 0;
    int lobbyError = tether_lobbyclient_error_get(g_SkyroostClient);
    if (lobbyError == kTetherErrorNameInUse) {
        tether_lobbyclient_destroy(g_SkyroostClient);
        g_SkyroostClient = nullptr;
        if (serverOnly)
            return 1; // the caller tries again with a new name
        skyroost_set_error(kSkyroostUserConnected);
        return -1;
    }
    // A lobby error message may have come before the end of the login.
    int64_t deadline = TetherNowMs() + g_timeoutMs;
    // Waits for the reason of a refused login. The events are pulled only to be freed; the loop
    // ends once g_error holds a code, the connection is gone, time is up or a quit is pending.
    for (int pass = 0; pass < kLoginErrorPasses && g_error == kSkyroostNoError; ++pass) {
        while (skyroost_event* e = skyroost_next_event())
            skyroost_free_event(e);
        if (g_error != kSkyroostNoError || TetherNowMs() >= deadline || QuitPending() ||
            !tether_lobbyclient_connected(g_SkyroostClient))
            break;
        Sleep(kSkyroostPollMs);
    }
    tether_lobbyclient_destroy(g_SkyroostClient);
    g_SkyroostClient = nullptr;
    // No reason arrived, so a general code stands in and the -1 below comes with an error set.
    if (g_error == kSkyroostNoError)
        g_error = kSkyroostConnectionFailed;
    Log("Online: the login to the score lobby %s:%d failed (%s)", host.c_str(), port,
        skyroost_error_text(g_error));
    return -1;
}

enum WaitEnd { kAnswered, kLost, kTimedOut };

// Takes events until one answers; the others are dropped.
template <class Answer> WaitEnd WaitFor(Answer answers) {
    int64_t deadline = TetherNowMs() + g_timeoutMs;
    for (;;) {
        // The queue is emptied before the connection and the clock are checked, so an answer
        // already received counts even if the connection has just ended. The predicate must copy
        // what it needs, because the event is freed right after it.
        if (skyroost_event* e = skyroost_next_event()) {
            bool done = answers(e);
            skyroost_free_event(e);
            if (done)
                return kAnswered;
            continue;
        }
        if (!skyroost_connected())
            return kLost;
        if (TetherNowMs() >= deadline || QuitPending())
            return kTimedOut;
        Sleep(kSkyroostPollMs);
    }
}

// An answer must carry the exact table name and belong to this player, by id 0 or the player's own
// id; WaitFor drops events about others.
bool OfTable(const skyroost_event* e, int type, const char* table) {
    return e->type == type && e->text && strcmp(e->text, table) == 0 &&
           (e->id == 0 || e->id == skyroost_my_id());
}

int FailSubmission() {
    skyroost_disconnect();
    skyroost_set_error(kSkyroostConnectionFailed);
    return -1;
}

} // namespace

SkyroostSettings SkyroostReadSettings() {
    SkyroostSettings s;
    s.host = Setting("online_host", s.host.c_str());
    std::string port = Setting("online_port", "1999");
    // A value that is not a port falls back to 1999, for example "70000" or "12a"; the length test
    // keeps atoi in range.
    int p = AllDigits(port) && port.size() <= 5 ? atoi(port.c_str()) : 0;
    s.port = p >= 1 && p <= 65535 ? p : 1999;
    s.trustFile = Setting("online_trust_file", "");
    std::string timeout = Setting("online_timeout", "10");
    // Four digits at most, so 9999 s is the longest limit. "0", "10000" and text that is no number
    // give the default of 10 s.
    int t = AllDigits(timeout) && timeout.size() <= 4 ? atoi(timeout.c_str()) : 0;
    s.timeoutSec = t >= 1 ? t : 10;
    s.gamePassword = Setting("online_game_password", "");
    return s;
}

std::string SkyroostReadTrustText() {
    std::string path = SkyroostReadSettings().trustFile;
    if (path.empty())
        return "";
    FILE* f = tfp_fopen_regular(path.c_str(), "rb");
    if (!f) {
        Log("Online: the trust file %s cannot be read: %s", path.c_str(), strerror(errno));
        return "";
    }
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (1u << 20))
        text.append(buf, n);
    fclose(f);
    return text;
}

int SkyroostTimeoutMs() {
    return g_timeoutMs;
}

int skyroost_connect(const char* game_id, const char* name, const char* password,
                     skyroost_callback callback, void* user) {
    return Connect(game_id, name, password, callback, user, false);
}

// Only the result 1, a name in use, leads to another round with a fresh name and password; success
// and other failures return at once. Each round asks the directory again.
int skyroost_connect_server(const char* game_id, skyroost_callback callback, void* user) {
    for (int attempt = 0; attempt < kServerOnlyAttempts; ++attempt) {
        std::string password = RandomLetters(16, true);
        if (password.empty()) {
            skyroost_set_error(kSkyroostConnectionFailed);
            return -1;
        }
        int r = Connect(game_id, ServerOnlyName().c_str(), password.c_str(), callback, user, true);
        explicit_bzero(&password[0], password.size());
        if (r != 1)
            return r;
    }
    skyroost_set_error(kSkyroostUserConnected);
    return -1;
}

int skyroost_disconnect() {
    if (g_SkyroostClient) {
        // Destroying and clearing go together: the other functions take a non-null pointer for a
        // usable client.
        tether_lobbyclient_destroy(g_SkyroostClient);
        g_SkyroostClient = nullptr;
    }
    return 0;
}

int skyroost_connected() {
    return g_SkyroostClient && tether_lobbyclient_connected(g_SkyroostClient) ? 1 : 0;
}

// Null is stored as an empty text. The keys stay in use for later logins too, and key1 also serves
// the directory connection.
int skyroost_set_encryption(const char* key1, const char* key2) {
    g_key1 = key1 ? key1 : "";
    g_key2 = key2 ? key2 : "";
    g_haveKeys = true;
    return 1;
}

namespace {

// Each step waits for its answer before the next request goes out, so the rank is asked for only
// after a new score was confirmed. Answers are matched by type, table and player alone, so two
// requests of one kind must not overlap.
int SubmitScore(const char* game_id, const char* name, const char* password, const char* table,
                double score, int mode) {
    if (skyroost_connect(game_id, name, password, nullptr, nullptr) == -1)
        return -1;
    const char* t = table ? table : "";
    double stored = 0.0;
    skyroost_request_score(0, t);
    WaitEnd end = WaitFor([&](skyroost_event* e) {
        if (!OfTable(e, kSkyroostEventScore, t))
            return false;
        stored = e->score;
        return true;
    });
    if (end != kAnswered)
        return FailSubmission();
    // In mode 0, 400 against a stored 500 is not sent, while in mode 1 it is. An equal score is
    // not sent in any mode, but the rank is still fetched.
    bool notBetter =
        (mode == 0 && stored > score) || (mode == 1 && stored < score) || stored == score;
    if (!notBetter) {
        skyroost_set_score(t, score);
        if (WaitFor([&](skyroost_event* e) { return OfTable(e, kSkyroostEventScore, t); }) !=
            kAnswered)
            return FailSubmission();
    }
    skyroost_request_rank(0, t);
    int rank = 0;
    end = WaitFor([&](skyroost_event* e) {
        if (!OfTable(e, kSkyroostEventRank, t))
            return false;
        rank = e->rank;
        return true;
    });
    // A connection lost here is not a failure: the score has been dealt with by now, so the result
    // is the 0 that rank started with.
    if (end == kTimedOut)
        return FailSubmission();
    skyroost_disconnect();
    return rank;
}

} // namespace

int skyroost_submit_score(const char* game_id, const char* name, const char* password,
                          const char* table, double score, int mode) {
    const int rank = SubmitScore(game_id, name, password, table, score, mode);
    if (rank == -1 && QuitPending())
        Log("Online: the exchange with the score service was given up: the game is ending");
    return rank;
}

void SkyroostSetRetrySeconds(int seconds) {
    g_retrySeconds = seconds > 0 ? seconds : 1;
}

int SkyroostRetrySeconds() {
    return g_retrySeconds;
}

void skyroost_set_error(int code) {
    g_error = code;
}

int skyroost_take_error() {
    int code = g_error;
    g_error = kSkyroostNoError;
    return code;
}

const char* skyroost_error_text(int code) {
    switch (code) {
    case kSkyroostNoError:
        return "No Error";
    case kSkyroostConnectionFailed:
        return "Connection Failed";
    case kSkyroostAlreadyConnected:
        return "Already Connected";
    case kSkyroostServerUnknown:
        return "Server unknown in database";
    case kSkyroostInvalidUsername:
        return "Invalid Username";
    case kSkyroostIncorrectPassword:
        return "Incorrect Password";
    case kSkyroostUserConnected:
        return "Username already connected";
    case kSkyroostBadLobbyVersion:
        return "Incorrect lobby version detected";
    case kSkyroostLobbyFull:
        return "Lobby Full";
    case kSkyroostLobbyClosed:
        return "Lobby Closed";
    case kSkyroostBadRoom:
        return "Bad Room";
    case kSkyroostTooManyConnections:
        return BundleText("ONLINE_TOO_MANY_CONNECTIONS",
                          "Too many connections from your address, try again later");
    case kSkyroostTooManyWrongPasswords: {
        // Static, so that the pointer outlives the call; the next call with this code overwrites
        // the text.
        static char text[160];
        FormatBundleText(
            text, sizeof text,
            BundleText("ONLINE_TOO_MANY_GUESSES", "Too many wrong passwords, try again in %i s"),
            {SkyroostRetrySeconds()});
        return text;
    }
    default:
        return "Unknown Error";
    }
}

const char* skyroost_name_file(const char* name, int write) {
    NameFile& nf = g_nameFile;
    // The search happens once, and later calls reuse its result even when it failed. The user
    // database goes first, and HOME is looked at only if that has no entry for the user.
    if (!nf.looked) {
        nf.looked = true;
        const char* home = nullptr;
        if (struct passwd* pw = getpwuid(geteuid()))
            home = pw->pw_dir;
        else
            home = getenv("HOME");
        if (home && home[0]) {
            nf.usable = true;
            nf.dir = std::string(home) + "/.skyroost";
            nf.path = std::string(home) + "/.skyroost/name.conf";
        }
    }
    if (!nf.usable)
        return nullptr;
    if (write) {
        // The copy in memory is set before the file, so the new name holds for this run even when
        // writing fails. Null stores an empty name.
        snprintf(nf.name, sizeof nf.name, "%s", name ? name : "");
        if (mkdir(nf.dir.c_str(), 0700) != 0 && errno != EEXIST)
            Log("Online: cannot make the directory %s: %s", nf.dir.c_str(), strerror(errno));
        std::string why;
        if (!tfp_write_file_atomic(nf.path.c_str(), nf.name, strlen(nf.name), &why))
            Log("Online: cannot write the name file %s: %s", nf.path.c_str(), why.c_str());
        return nf.name;
    }
    // A name in memory spares reading the file; while it is empty, a read tries the file again.
    if (nf.name[0])
        return nf.name;
    if (FILE* f = tfp_fopen_regular(nf.path.c_str(), "r")) {
        char line[kNameReadChars + 1] = "";
        if (fgets(line, sizeof line, f)) {
            size_t n = strlen(line);
            while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r'))
                line[--n] = '\0';
            snprintf(nf.name, sizeof nf.name, "%s", line);
        }
        fclose(f);
    }
    return nf.name;
}

const char* skyroost_get_name() {
    return skyroost_name_file(nullptr, 0);
}

int skyroost_set_name(const char* name) {
    skyroost_name_file(name, 1);
    return 0;
}
