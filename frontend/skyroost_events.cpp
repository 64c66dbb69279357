/*
 * Lobby messages enter through skyroost_translate, which turns each into at most one
 * heap-allocated skyroost_event, disposes the message, and gives the event to the callback or,
 * with none set, to its caller. Payloads of user messages go through the codec's parser first,
 * while lobby errors set the client's error code and yield no event. In the other direction the
 * senders build bytes with the codec and pass them through Send. The remaining functions forward
 * to the lobby client in g_SkyroostClient. Module state links some calls: user message 5 stores
 * the address and port that skyroost_game_join later uses.
 */
#include "frontend/skyroost_events.h"

#include <stdlib.h>
#include <string.h>
#include <sys/random.h>

#include "frontend/skyroost_client.h"
#include "frontend/skyroost_codec.h"

namespace {

// Chooses the delivery path: while it is null, skyroost_translate returns events; once set, events
// go to it and skyroost_next_event has none to return.
skyroost_callback g_callback = nullptr;
void* g_callbackUser = nullptr;
// Written by user message 5 together with g_natPort. Until one arrives the address is empty and
// the port 0.
std::string g_natAddress;
int g_natPort = 0;
// Owned here, at most one at a time; skyroost_register_dummy_game releases the old one before
// making another.
tether_server* g_dummyServer = nullptr;

// Allocates with malloc because skyroost_free_event releases text with free. Zero bytes inside s
// are copied too, so a C string reader would stop at the first; a failed allocation gives null.
char* CopyText(const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    if (p) {
        memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
    }
    return p;
}

// Empty input gives null without an allocation, so callers take the event's size from whether a
// buffer came back.
void* CopyData(const std::string& s) {
    if (s.empty())
        return nullptr;
    void* p = malloc(s.size());
    if (p)
        memcpy(p, s.data(), s.size());
    return p;
}

// The size goes along explicitly because the big-endian integers contain zero bytes; type 1, for
// example, starts with 0, 0, 0, 1.
int Send(const std::string& bytes) {
    return tether_lobbyclient_message_send(g_SkyroostClient, bytes.data(), bytes.size());
}

// Takes the message's text or data over into the event.
char* TakeText(tether_lobbymessage* m) {
    char* t = m->text;
    // Clearing the field leaves the event as sole owner before the message is disposed. The event
    // later releases the buffer with free.
    m->text = nullptr;
    return t;
}

void* TakeData(tether_lobbymessage* m) {
    void* d = m->data;
    m->data = nullptr;
    return d;
}

int CurrentRoom() {
    return tether_lobbyclient_room_current_get(g_SkyroostClient);
}

// Room 0 cannot be addressed itself. The result may be -1 when there is no current room, which
// skyroost_game_list tests for.
int RoomOrCurrent(int room) {
    return room == 0 ? CurrentRoom() : room;
}

} // namespace

// The callback runs synchronously inside skyroost_translate and must free each event it gets.
// Passing null returns to polling with skyroost_next_event.
void SkyroostSetEventCallback(skyroost_callback callback, void* user) {
    g_callback = callback;
    g_callbackUser = user;
}

skyroost_callback SkyroostEventCallback() {
    return g_callback;
}

skyroost_event* skyroost_new_event() {
    return new skyroost_event();
}

// Mixes two allocators on purpose: the buffers are malloc memory, whether copied or taken over,
// while the record comes from new in skyroost_new_event. Null is accepted.
int skyroost_free_event(skyroost_event* e) {
    if (e) {
        free(e->text);
        free(e->data);
        delete e;
    }
    return 0;
}

skyroost_event* skyroost_translate_user_message(tether_lobbymessage* m) {
    SkyroostPayload p;
    // The payload lies in the message's text field with its length in size. A null text is parsed
    // as zero bytes, too short for even the type, so it yields no event.
    if (!m || !SkyroostParsePayload(m->text, m->text ? m->size : 0, p))
        return nullptr;
    skyroost_event* e = skyroost_new_event();
    e->id = p.id;
    // There is no default: a type accepted by the parser but without a case here would leave event
    // type 0, which is kSkyroostEventChat. A new received type therefore needs changes in both
    // places.
    switch (p.type) {
    case 3:
        e->type = kSkyroostEventScore;
        e->text = CopyText(p.text);
        e->score = p.number;
        break;
    case 4:
        e->type = kSkyroostEventRank;
        e->text = CopyText(p.text);
        e->rank = p.rank;
        break;
    case 5:
        e->type = kSkyroostEventNatAddress;
        e->id = 0;
        // Cuts the address at its first zero byte, so "abc\0de" is stored as "abc"; without one,
        // find gives npos and substr keeps it all. The event carries only its type, and readers
        // fetch the address with skyroost_nat_address.
        g_natAddress = p.text.substr(0, p.text.find('\0'));
        g_natPort = p.port;
        break;
    case 6:
        e->type = kSkyroostEventUser6;
        break;
    case 7:
        e->type = kSkyroostEventValue;
        e->text = CopyText(p.text);
        e->score = p.number;
        break;
    case 8:
        e->type = kSkyroostEventUser8;
        break;
    case 10:
        e->type = kSkyroostEventData;
        e->data = CopyData(p.data);
        // Stays 0 when the copy is empty or failed, so size never promises bytes that data does
        // not hold.
        e->size = e->data ? static_cast<uint32_t>(p.data.size()) : 0;
        break;
    case 11:
        e->type = kSkyroostEventUser11;
        break;
    case 13:
        e->type = kSkyroostEventTaggedData;
        e->data = CopyData(p.data);
        e->size = e->data ? static_cast<uint32_t>(p.data.size()) : 0;
        break;
    case 14:
        e->type = kSkyroostEventUser14;
        break;
    }
    return e;
}

skyroost_event* skyroost_translate_lobby_error(tether_lobbymessage* m) {
    static const int kCodes[] = {kSkyroostBadLobbyVersion,      kSkyroostLobbyFull,
                                 kSkyroostLobbyClosed,          kSkyroostIncorrectPassword,
                                 kSkyroostUserConnected,        kSkyroostTooManyConnections,
                                 kSkyroostTooManyWrongPasswords};
    constexpr int kKinds = static_cast<int>(sizeof kCodes / sizeof kCodes[0]);
    // Ids count from 1, so id 4 reads entry 3, kSkyroostIncorrectPassword. Ids outside 1 to 7
    // leave the stored error untouched.
    if (m && m->id >= 1 && m->id <= kKinds) {
        skyroost_set_error(kCodes[m->id - 1]);
        // Kind 7 carries the seconds until a login may be tried again.
        if (kCodes[m->id - 1] == kSkyroostTooManyWrongPasswords)
            SkyroostSetRetrySeconds(m->words[0]);
    }
    return nullptr;
}

skyroost_event* skyroost_translate(tether_lobbymessage* m) {
    if (!m)
        return nullptr;
    skyroost_event* e = nullptr;
    // Copies the message id by default; the cases for kinds 1, 2 and 6 set it back to 0
    // afterwards.
    auto make = [&](int type) {
        e = skyroost_new_event();
        e->type = type;
        e->id = m->id;
    };
    switch (m->kind) {
    case 13:
        make(kSkyroostEventChat);
        e->text = TakeText(m);
        break;
    case 2:
        make(kSkyroostEventLost);
        e->id = 0;
        break;
    case 1:
        make(kSkyroostEventLoggedIn);
        e->id = 0;
        break;
    case 3:
        make(kSkyroostEventUserEntered);
        e->data = TakeData(m);
        break;
    case 4:
        make(kSkyroostEventUserLeft);
        break;
    case 15:
        make(kSkyroostEventRoomText);
        e->text = TakeText(m);
        break;
    case 5:
        make(kSkyroostEventRoomPointer);
        // This kind's data pointer lands in the event's text, not its data. Ownership still holds,
        // as skyroost_free_event frees both fields alike.
        e->text = static_cast<char*>(TakeData(m));
        break;
    case 7:
        make(kSkyroostEventGameListed);
        e->text = TakeText(m);
        for (int i = 0; i < 4; ++i)
            e->words[i] = m->words[i];
        break;
    case 8:
        make(kSkyroostEventGameRemoved);
        break;
    case kTetherLobbyUserMessage:
        e = skyroost_translate_user_message(m);
        break;
    case 10:
        make(kSkyroostEventGameValue6);
        // Kinds 9, 10 and 11 each copy a single word, at index 0, 1 and 3, and leave the others
        // zero. Readers must choose the index by event type and not take those zeros for values.
        e->words[1] = m->words[1];
        break;
    case 9:
        make(kSkyroostEventGameValue5);
        e->words[0] = m->words[0];
        break;
    case 11:
        make(kSkyroostEventGameValue8);
        e->words[3] = m->words[3];
        break;
    case 6:
        make(kSkyroostEventRoomsChanged);
        e->id = 0;
        break;
    case 18:
        make(kSkyroostEventLobby18);
        e->data = TakeData(m);
        e->word8 = m->words[0];
        break;
    case kTetherLobbyError:
        skyroost_translate_lobby_error(m);
        break;
    default:
        break;
    }
    // Has to follow the switch, which still reads the message, and can precede the callback
    // because the event holds only taken-over buffers and copied values.
    tether_lobbymessage_dispose(m);
    if (e && g_callback) {
        g_callback(e, g_callbackUser);
        return nullptr;
    }
    return e;
}

int skyroost_lobby_callback(tether_lobbymessage* m, void*) {
    skyroost_translate(m);
    return 0;
}

// Errors, unknown kinds, refused payloads and events given to the callback all make the loop go on
// to the next message. Null therefore means either that no message was waiting or that 1024 were
// used up without an event to return.
skyroost_event* skyroost_next_event() {
    if (!g_SkyroostClient)
        return nullptr;
    // A bounded number of messages per call, so that a flood cannot hold the caller.
    for (int i = 0; i < 1024; ++i) {
        tether_lobbymessage* m = tether_lobbyclient_message_pull(g_SkyroostClient);
        if (!m)
            return nullptr;
        if (skyroost_event* e = skyroost_translate(m))
            return e;
    }
    return nullptr;
}

int skyroost_set_score(const char* table, double score) {
    Send(SkyroostScoreMessage(1, table, score));
    return 1;
}

int skyroost_send_score_kind2(const char* table, double score) {
    Send(SkyroostScoreMessage(2, table, score));
    return 1;
}

// The score is not in the result: received scores arrive later as user message 3 and become
// kSkyroostEventScore. The cast keeps the id's bits, so -1 travels as 0xffffffff.
int skyroost_request_score(int id, const char* table) {
    Send(SkyroostTableRequest(3, static_cast<uint32_t>(id), table));
    return 0;
}

int skyroost_request_rank(int id, const char* table) {
    Send(SkyroostTableRequest(4, static_cast<uint32_t>(id), table));
    return 0;
}

int skyroost_send_score_kind6(const char* table, double score) {
    Send(SkyroostScoreMessage(6, table, score));
    return 1;
}

int skyroost_send_text(int id, const char* text) {
    Send(SkyroostTextMessage(7, static_cast<uint32_t>(id), text));
    return 1;
}

int skyroost_send_pair(const char* name, const char* value) {
    std::string bytes = SkyroostPairMessage(name, value);
    // The codec returns an empty string for an empty value; stopping here keeps a message without
    // even a type from being sent.
    if (bytes.empty())
        return 0;
    Send(bytes);
    return 1;
}

int skyroost_send_data(const void* data, size_t size) {
    Send(SkyroostDataMessage(data, size));
    return 1;
}

int skyroost_send_value(uint32_t value) {
    Send(SkyroostValueMessage(value));
    return 1;
}

int skyroost_send_tagged_data(int id, const void* data, size_t size, const char* text) {
    // Text precedes the data on the wire although it is the last parameter; its length field marks
    // where the data begins.
    Send(SkyroostTaggedDataMessage(static_cast<uint32_t>(id), data, size, text));
    return 1;
}

int skyroost_send_text13(int id, const char* text) {
    Send(SkyroostTextMessage(13, static_cast<uint32_t>(id), text));
    return 1;
}

int skyroost_my_id() {
    return tether_lobbyclient_id_get(g_SkyroostClient);
}

std::string skyroost_user_name(int id) {
    return tether_lobbyclient_name_get(g_SkyroostClient, id);
}

std::vector<int> skyroost_room_list() {
    return tether_lobbyclient_roomlist_get(g_SkyroostClient);
}

std::vector<int> skyroost_room_users() {
    int room = CurrentRoom();
    if (room == -1)
        return {};
    return tether_lobbyclient_room_userlist_get(g_SkyroostClient, room);
}

std::string skyroost_room_name(int room) {
    return tether_lobbyclient_room_name_get(g_SkyroostClient, RoomOrCurrent(room));
}

int skyroost_room_password_needed(int room) {
    return tether_lobbyclient_room_password_get(g_SkyroostClient, RoomOrCurrent(room));
}

int skyroost_room_create(const char* name, const char* password) {
    return tether_lobbyclient_room_create(g_SkyroostClient, name, password) == -1 ? -1 : 0;
}

// Only the password and missing-room failures set an error code. Any other failure also returns -1
// but leaves the earlier error in place.
int skyroost_room_enter(int room, const char* password) {
    if (tether_lobbyclient_room_enter(g_SkyroostClient, room, password) == 1)
        return 0;
    int err = tether_lobbyclient_error_get(g_SkyroostClient);
    if (err == kTetherErrorRoomPassword)
        skyroost_set_error(kSkyroostIncorrectPassword);
    else if (err == kTetherErrorNoRoom)
        skyroost_set_error(kSkyroostBadRoom);
    return -1;
}

int skyroost_room_leave() {
    tether_lobbyclient_room_leave(g_SkyroostClient);
    return 0;
}

int skyroost_chat(const char* text) {
    return tether_lobbyclient_chat(g_SkyroostClient, text);
}

std::vector<int> skyroost_game_list(int room) {
    int r = RoomOrCurrent(room);
    if (r == -1)
        return {};
    return tether_lobbyclient_gamelist_get(g_SkyroostClient, r);
}

int skyroost_game_session(int game) {
    return tether_lobbyclient_gamesession_get(g_SkyroostClient, game);
}

int skyroost_game_max_users(int game) {
    return tether_lobbyclient_game_maxusers_get(g_SkyroostClient, game);
}

int skyroost_game_current_users(int game) {
    return tether_lobbyclient_game_currentusers_get(g_SkyroostClient, game);
}

int skyroost_game_closed(int game) {
    return tether_lobbyclient_game_closed_get(g_SkyroostClient, game);
}

int skyroost_game_description(int game, char* buffer, int size) {
    return tether_lobbyclient_game_description_get(g_SkyroostClient, game, buffer, size);
}

int skyroost_game_join(tether_client* game_client, int game) {
    // Only protocol 2 is given the stored address, so user message 5 should have been translated
    // before joining such a game.
    if (tether_client_protocol_get(game_client) == 2)
        tether_client_nattrav_address(game_client, g_natAddress.c_str(), g_natPort);
    return tether_lobbyclient_game_join(g_SkyroostClient, game_client, game);
}

int skyroost_register_game(tether_server* server) {
    return tether_lobbyclient_game_register(g_SkyroostClient, server) > 0 ? 1 : 0;
}

void SkyroostReleaseDummyServer() {
    tether_server_destroy(g_dummyServer);
    // Without this reset a second release would destroy the same server again.
    g_dummyServer = nullptr;
}

// The server is fully configured before tether_server_dummystart, and registered only after that.
int skyroost_register_dummy_game(int session, const char* ip, int port, int protocol, int max_users,
                                 int password_flag) {
    SkyroostReleaseDummyServer();
    g_dummyServer = tether_server_init("tetherdummy", "1");
    if (ip && ip[0])
        tether_server_address_set(g_dummyServer, ip);
    tether_server_port_set(g_dummyServer, port);
    tether_server_protocol_set(g_dummyServer, protocol == 1 ? 1 : 2);
    tether_server_session_set(g_dummyServer, session);
    // Zero skips the call and leaves the limit tether_server_init gave it.
    if (max_users != 0)
        tether_server_maxusers_set(g_dummyServer, max_users);
    if (password_flag) {
        std::string password = SkyroostReadSettings().gamePassword;
        if (password.empty()) {
            unsigned char bytes[5];
            // A failed or short read ends the call before the server is started or registered. The
            // server object stays in g_dummyServer until the next release.
            if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
                return 0;
            // The bytes must be unsigned, as a negative remainder would fall below 'a'. Byte 27,
            // for example, gives 1 and so 'b'.
            for (unsigned char b : bytes)
                password += static_cast<char>('a' + b % 26);
        }
        tether_server_password_set(g_dummyServer, password.c_str());
        // Wipes this local copy once the server has been given it; unlike a plain memset, the call
        // is not optimised away.
        explicit_bzero(&password[0], password.size());
    }
    tether_server_dummystart(g_dummyServer);
    return skyroost_register_game(g_dummyServer);
}

// The pointer refers to the module's string, so copy it to keep it: the next user message 5 may
// invalidate it.
const char* skyroost_nat_address() {
    return g_natAddress.c_str();
}
int skyroost_nat_port() {
    return g_natPort;
}
