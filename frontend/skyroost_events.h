// The online score client's messages and events: the user messages it sends,
// the event records it makes from what the lobby client hands back, and the
// further lobby operations (rooms, chat, listed games, game registration)
// that the game does not call. Free functions over the client's module state
// (skyroost_client.h).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/tether.h"

// Event types made from lobby messages and user messages.
enum SkyroostEventType {
    kSkyroostEventChat = 0,          // lobby kind 13
    kSkyroostEventLost = 1,          // lobby kind 2
    kSkyroostEventLoggedIn = 2,      // lobby kind 1
    kSkyroostEventUserEntered = 3,   // lobby kind 3
    kSkyroostEventUserLeft = 4,      // lobby kind 4
    kSkyroostEventRoomText = 5,      // lobby kind 15
    kSkyroostEventRoomPointer = 6,   // lobby kind 5
    kSkyroostEventGameListed = 7,    // lobby kind 7
    kSkyroostEventGameRemoved = 8,   // lobby kind 8
    kSkyroostEventScore = 9,         // user message 3
    kSkyroostEventRank = 10,         // user message 4
    kSkyroostEventGameValue6 = 11,   // lobby kind 10
    kSkyroostEventGameValue5 = 12,   // lobby kind 9
    kSkyroostEventGameValue8 = 13,   // lobby kind 11
    kSkyroostEventUser6 = 14,        // user message 6
    kSkyroostEventRoomsChanged = 15, // lobby kind 6
    kSkyroostEventValue = 16,        // user message 7
    kSkyroostEventUser8 = 17,        // user message 8
    kSkyroostEventLobby18 = 18,      // lobby kind 18
    kSkyroostEventData = 19,         // user message 10
    kSkyroostEventUser11 = 20,       // user message 11
    kSkyroostEventTaggedData = 21,   // user message 13
    kSkyroostEventUser14 = 22,       // user message 14
    kSkyroostEventNatAddress = 23,   // user message 5
};

// One event; fields not set are zero. It owns at most one buffer (text or
// data), freed by skyroost_free_event.
struct skyroost_event {
    int type = 0;
    int id = 0;
    char* text = nullptr; // terminated: a chat or room text, a table, a value name
    void* data = nullptr; // user data (19, 21) or the lobby message's second field (3, 18)
    uint32_t size = 0;    // bytes at data (19, 21)
    double score = 0.0;   // 9: the score; 16: the value
    int rank = 0;         // 10
    int32_t words[4] = {0, 0, 0, 0}; // lobby values: 7 all four; 11 [1]; 12 [0]; 13 [3]
    int32_t word8 = 0;               // 18: the lobby message's first value
};

typedef void (*skyroost_callback)(skyroost_event* event, void* user);

skyroost_event* skyroost_new_event();
int skyroost_free_event(skyroost_event* event);
// Translates one lobby message and disposes it. With the event callback set
// the event goes to the callback (which owns it) and the result is null.
skyroost_event* skyroost_translate(tether_lobbymessage* message);
// The two halves of skyroost_translate; neither disposes the message.
skyroost_event* skyroost_translate_user_message(tether_lobbymessage* message);
skyroost_event* skyroost_translate_lobby_error(tether_lobbymessage* message);
// The lobby client's message callback: skyroost_translate; 0.
int skyroost_lobby_callback(tether_lobbymessage* message, void* user);
// The next event from the waiting lobby messages, or null; the caller frees it.
skyroost_event* skyroost_next_event();

// Senders: 1, except the two requests (0) and skyroost_send_pair (0 when it
// sends nothing).
int skyroost_set_score(const char* table, double score);
int skyroost_send_score_kind2(const char* table, double score);
int skyroost_request_score(int id, const char* table);
int skyroost_request_rank(int id, const char* table);
int skyroost_send_score_kind6(const char* table, double score);
int skyroost_send_text(int id, const char* text);
int skyroost_send_pair(const char* name, const char* value);
int skyroost_send_data(const void* data, size_t size);
int skyroost_send_value(uint32_t value);
int skyroost_send_tagged_data(int id, const void* data, size_t size, const char* text);
int skyroost_send_text13(int id, const char* text);

// Further operations on the lobby client of the connection.
int skyroost_my_id();
std::string skyroost_user_name(int id);
std::vector<int> skyroost_room_list();
// Empty when there is no current room.
std::vector<int> skyroost_room_users();
// Room 0 means the current room.
std::string skyroost_room_name(int room);
int skyroost_room_password_needed(int room);
// 0, or -1.
int skyroost_room_create(const char* name, const char* password);
// 0 entered; -1 with error 5 (wrong password) or 10 (no such room).
int skyroost_room_enter(int room, const char* password);
int skyroost_room_leave();
int skyroost_chat(const char* text);
// Room 0 means the current room; empty when there is none.
std::vector<int> skyroost_game_list(int room);
int skyroost_game_session(int game);
int skyroost_game_max_users(int game);
int skyroost_game_current_users(int game);
int skyroost_game_closed(int game);
int skyroost_game_description(int game, char* buffer, int size);
int skyroost_game_join(tether_client* game_client, int game);
// 1 when the lobby listed the game, else 0.
int skyroost_register_game(tether_server* server);
// Starts a placeholder game server and registers it. Its password, when the
// flag is set, is the setting online_game_password, or five random lower-case
// letters when that is empty.
int skyroost_register_dummy_game(int session, const char* ip, int port, int protocol, int max_users,
                                 int password_flag);
const char* skyroost_nat_address();
int skyroost_nat_port();

// Where events go instead of skyroost_next_event (set by skyroost_connect).
void SkyroostSetEventCallback(skyroost_callback callback, void* user);
skyroost_callback SkyroostEventCallback();
// Forgets the placeholder game server of skyroost_register_dummy_game.
void SkyroostReleaseDummyServer();
