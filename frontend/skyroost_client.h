// The online score client: stores a score in a highscore table of the score
// service and learns the player's rank, over a directory stage (which lobby
// serves this game) and a lobby stage (a login with name and password). Free
// functions over module state, on the caller's thread; every wait ends at the
// setting online_timeout, or at once when the game is to end (SIGTERM,
// SIGINT; platform/quit_request.h). Also keeps the online name in a file
// under the user's home directory.
#pragma once

#include <string>

#include "frontend/skyroost_events.h"
#include "platform/tether.h"

// Error codes (skyroost_take_error, skyroost_error_text).
enum SkyroostError {
    kSkyroostNoError = 0,
    kSkyroostConnectionFailed = 1,
    kSkyroostAlreadyConnected = 2,
    kSkyroostServerUnknown = 3,
    kSkyroostInvalidUsername = 4,
    kSkyroostIncorrectPassword = 5,
    kSkyroostUserConnected = 6,
    kSkyroostBadLobbyVersion = 7,
    kSkyroostLobbyFull = 8,
    kSkyroostLobbyClosed = 9,
    kSkyroostBadRoom = 10,
    kSkyroostTooManyConnections = 11,    // from this address, not logged in
    kSkyroostTooManyWrongPasswords = 12, // try again in SkyroostRetrySeconds()
};

// Settings of "game.cfg" read at each connect.
struct SkyroostSettings {
    std::string host = "scores.vortaxe.example"; // online_host: the directory
    int port = 1999;                             // online_port
    std::string trustFile;    // online_trust_file: PEM, empty for the system's store
    int timeoutSec = 10;      // online_timeout
    std::string gamePassword; // online_game_password
};
SkyroostSettings SkyroostReadSettings();
// The text of the online_trust_file setting's file; empty when unset or unreadable.
std::string SkyroostReadTrustText();

extern tether_lobbyclient* g_SkyroostClient; // 0 when none

// The rank after storing score (when better than the stored one by mode: 0
// higher is better, 1 lower, any other every different score), 0 when the
// rank answer did not come before the connection ended, -1 on failure with
// the error code set.
int skyroost_submit_score(const char* game_id, const char* name, const char* password,
                          const char* table, double score, int mode);
// 0 connected, -1 failed (error code set). A callback receives the events
// instead of skyroost_next_event.
int skyroost_connect(const char* game_id, const char* name, const char* password,
                     skyroost_callback callback, void* user);
// A connection without a user account: a generated name and a password drawn
// at random for this connection.
int skyroost_connect_server(const char* game_id, skyroost_callback callback, void* user);
int skyroost_disconnect();
int skyroost_connected();
// Copies of both key texts for the next login: the first is the trust text
// for the service's certificate (empty: the system's store). 1.
int skyroost_set_encryption(const char* key1, const char* key2);

void skyroost_set_error(int code);
int skyroost_take_error(); // the last error code; resets it to 0
// The texts of codes 11 and 12 are the bundle's ONLINE_TOO_MANY_CONNECTIONS
// and ONLINE_TOO_MANY_GUESSES (the latter filled with the seconds to wait).
const char* skyroost_error_text(int code);
// The wait the service gave with its last refusal for wrong passwords.
void SkyroostSetRetrySeconds(int seconds);
int SkyroostRetrySeconds();

// The online name: read (null without a home directory) and write (0).
const char* skyroost_get_name();
int skyroost_set_name(const char* name);
// "<home>/.skyroost/name.conf", home from the user database, else HOME.
const char* skyroost_name_file(const char* name, int write);

// A directory answer "host:port", split at the last ':': at most 256
// characters, a host, and a port of digits only in 1..65535.
bool SkyroostSplitDirectoryAnswer(const std::string& answer, std::string& host, int& port);

// The wait of one pass of the client's polling loops, in milliseconds.
constexpr int kSkyroostPollMs = 10;
// The time limit in force for this connection, in milliseconds.
int SkyroostTimeoutMs();
