// The score service's networking calls: a plain client that exchanges data
// messages (the directory), a lobby client that logs in and carries user
// messages, rooms, chat and listed games, and the record of a placeholder
// game server. Every connection is TLS; the server's certificate must chain
// to the trust text (PEM; empty: the system's store) and name the host.
// Nothing runs on a thread of its own: a lobby client's callback runs inside
// tether_lobbyclient_message_pull on the caller's thread, and every wait ends
// at the client's time limit, or sooner when a quit was requested
// (platform/quit_request.h: SIGTERM, SIGINT).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

constexpr int kTetherMessageData = 4;       // kind of a plain client's data message
constexpr int kTetherLobbyUserMessage = 12; // lobby message: text and size hold the payload
constexpr int kTetherLobbyError = 14;       // lobby message: id holds the error kind
constexpr int kTetherLobbyLost = 2;         // lobby message made when the connection ends
constexpr int kTetherDefaultTimeoutMs = 10000;

// Lobby client errors (tether_lobbyclient_error_get).
enum TetherLobbyError {
    kTetherErrorNone = 0,
    kTetherErrorConnect = 1,    // no verified connection, or it was lost
    kTetherErrorRefused = 2,    // the login was refused
    kTetherErrorTimeout = 3,    // no answer within the time limit
    kTetherErrorNameInUse = 10, // the name is logged in already
    kTetherErrorRoomPassword = 16,
    kTetherErrorNoRoom = 17,
};

struct tether_message {
    int kind = 0;
    char* data = nullptr; // terminated copy of the payload
    uint32_t size = 0;    // payload bytes, the terminator not counted
};

// A lobby message. Owned pointers are freed by tether_lobbymessage_dispose
// unless set to null by whoever took them over.
struct tether_lobbymessage {
    int kind = 0;
    int id = 0;
    char* text = nullptr; // terminated; a user message's payload
    uint32_t size = 0;    // bytes of text, the terminator not counted
    void* data = nullptr; // terminated second field (a user's or room's name, an address)
    uint32_t dataSize = 0;
    int32_t words[4] = {0, 0, 0, 0}; // further values of the kind
};

struct tether_client;
struct tether_lobbyclient;
struct tether_server;

typedef int (*tether_lobby_callback)(tether_lobbymessage* message, void* user);

// Plain client.
tether_client* tether_client_init(const char* game, const char* version);
void tether_client_address_set(tether_client* c, const char* host);
void tether_client_port_set(tether_client* c, int port);
void tether_client_protocol_set(tether_client* c, int protocol);
int tether_client_protocol_get(tether_client* c);
void tether_client_notified_set(tether_client* c, int flag);
void tether_client_encryption_enable(tether_client* c, const char* trust);
void tether_client_timeout_set(tether_client* c, int ms);
// Connects; 0, or -1 on failure.
int tether_client_start(tether_client* c, int flags);
// 0 sent, -1 not.
int tether_client_send(tether_client* c, int target, int flags, const void* data, size_t size);
// The next data message, or null when none waits.
tether_message* tether_client_message_pull(tether_client* c);
void tether_message_dispose(tether_message* m);
int tether_client_connected(tether_client* c);
void tether_client_nattrav_address(tether_client* c, const char* address, int port);
void tether_client_stop(tether_client* c);
void tether_client_destroy(tether_client* c);
// The client's host and port as set or as a game join set them.
std::string tether_client_address_get(tether_client* c);
int tether_client_port_get(tether_client* c);

// Lobby client.
tether_lobbyclient* tether_lobbyclient_init(const char* game, const char* version);
void tether_lobbyclient_address_set(tether_lobbyclient* c, const char* host);
void tether_lobbyclient_port_set(tether_lobbyclient* c, int port);
void tether_lobbyclient_name_set(tether_lobbyclient* c, const char* name);
void tether_lobbyclient_password_set(tether_lobbyclient* c, const char* password);
void tether_lobbyclient_callback_setall(tether_lobbyclient* c, tether_lobby_callback fn,
                                        void* user);
// Trust text for the server's certificate; the second key is not used by
// this transport. 1.
int tether_lobbyclient_encryption_enable(tether_lobbyclient* c, const char* key1, int size1,
                                         const char* key2, int size2);
void tether_lobbyclient_timeout_set(tether_lobbyclient* c, int ms);
// Connects and logs in within the time limit: 1 logged in, else 0 with the
// reason in tether_lobbyclient_error_get. Messages that came before the end
// stay waiting for the pull. The password is wiped once sent.
int tether_lobbyclient_start(tether_lobbyclient* c);
int tether_lobbyclient_error_get(tether_lobbyclient* c);
// Reads what waits first, so that an ended connection shows at once.
int tether_lobbyclient_connected(tether_lobbyclient* c);
int tether_lobbyclient_id_get(tether_lobbyclient* c);
// The next lobby message or null. With a callback set every waiting message
// goes to the callback and the result is null.
tether_lobbymessage* tether_lobbyclient_message_pull(tether_lobbyclient* c);
void tether_lobbymessage_dispose(tether_lobbymessage* m);
// 0 sent, -1 not.
int tether_lobbyclient_message_send(tether_lobbyclient* c, const void* data, size_t size);
void tether_lobbyclient_destroy(tether_lobbyclient* c);

// Lobby requests: each waits for its answer within the time limit.
std::string tether_lobbyclient_name_get(tether_lobbyclient* c, int id);
std::vector<int> tether_lobbyclient_roomlist_get(tether_lobbyclient* c);
int tether_lobbyclient_room_current_get(tether_lobbyclient* c); // -1: none
std::vector<int> tether_lobbyclient_room_userlist_get(tether_lobbyclient* c, int room);
std::string tether_lobbyclient_room_name_get(tether_lobbyclient* c, int room);
int tether_lobbyclient_room_password_get(tether_lobbyclient* c, int room);
// The new room's id (the creator enters it), or -1.
int tether_lobbyclient_room_create(tether_lobbyclient* c, const char* name, const char* password);
// 1 entered; 0 with error 16 (wrong password) or 17 (no such room).
int tether_lobbyclient_room_enter(tether_lobbyclient* c, int room, const char* password);
int tether_lobbyclient_room_leave(tether_lobbyclient* c);
int tether_lobbyclient_chat(tether_lobbyclient* c, const char* text);
std::vector<int> tether_lobbyclient_gamelist_get(tether_lobbyclient* c, int room);
int tether_lobbyclient_gamesession_get(tether_lobbyclient* c, int game);
int tether_lobbyclient_game_maxusers_get(tether_lobbyclient* c, int game);
int tether_lobbyclient_game_currentusers_get(tether_lobbyclient* c, int game);
int tether_lobbyclient_game_closed_get(tether_lobbyclient* c, int game);
// Copies the description terminated into buffer; its length, or -1.
int tether_lobbyclient_game_description_get(tether_lobbyclient* c, int game, char* buffer,
                                            int size);
// Points the game client at the listed game's address and port; 0, or -1.
int tether_lobbyclient_game_join(tether_lobbyclient* c, tether_client* game_client, int game);
// Lists a started game server in the current room; its id (above 0), or -1.
int tether_lobbyclient_game_register(tether_lobbyclient* c, tether_server* server);

// Placeholder game server: a record the lobby lists; it accepts no players.
tether_server* tether_server_init(const char* game, const char* version);
void tether_server_address_set(tether_server* s, const char* address);
void tether_server_port_set(tether_server* s, int port);
void tether_server_protocol_set(tether_server* s, int protocol);
void tether_server_session_set(tether_server* s, int session);
void tether_server_maxusers_set(tether_server* s, int users);
void tether_server_password_set(tether_server* s, const char* password);
int tether_server_dummystart(tether_server* s); // 0
void tether_server_destroy(tether_server* s);

// The machine's IPv4 addresses as dotted text, in interface order.
std::vector<std::string> tether_local_addresses_get();
