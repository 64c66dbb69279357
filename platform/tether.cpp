/*
 * Runs the client side of a game connection and of a lobby over TetherLink, and holds the
 * description of a hosted game. Callers set host, port and trust first, then start, which opens
 * the link that later calls use. Nothing here runs in the background: frames are taken in when a
 * pull or a lobby request pumps the link. Lobby requests block until their answer comes and leave
 * other frames in a queue shared with tether_lobbyclient_message_pull. Joining a lobby game copies
 * its address into a tether_client, which is then started separately.
 */
#include "platform/tether.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <memory>

#include "platform/quit_request.h"
#include "platform/tether_frame.h"
#include "platform/tether_link.h"

struct tether_client {
    std::string game, version, host, trust;
    int port = 0;
    int protocol = 1;
    int notified = 0;
    int timeoutMs = kTetherDefaultTimeoutMs;
    std::string natAddress;
    int natPort = 0;
    // Null until tether_client_start succeeds and again after tether_client_stop.
    std::unique_ptr<TetherLink> link;
};

struct tether_lobbyclient {
    std::string game, version, host, name, password, trust;
    int port = 0;
    int timeoutMs = kTetherDefaultTimeoutMs;
    tether_lobby_callback callback = nullptr;
    void* user = nullptr;
    std::unique_ptr<TetherLink> link;
    std::deque<TetherFrame> waiting; // frames read but not yet pulled
    // Keeps the lost-connection message from being repeated on each later pull.
    bool lostReported = false;
    int error = kTetherErrorNone;
    // Set by an accepted login; non-zero is also what allows a lost connection to be reported.
    int id = 0;
    // -1 outside a room. It follows the answers to this client's own create, enter and leave
    // requests, not messages the server sends unasked.
    int currentRoom = -1;
};

// Settings of a hosted game, kept to be sent by tether_lobbyclient_game_register; no socket
// belongs to it.
struct tether_server {
    std::string game, version, address, password;
    int port = 0;
    int protocol = 1;
    int session = 0;
    int maxUsers = 0;
    bool started = false;
};

namespace {

// Building a std::string from a null pointer is undefined, so null becomes the empty string here.
std::string Text(const char* s) {
    return s ? s : "";
}

// Zeroes the characters before clearing, because clear() alone leaves them in the buffer;
// explicit_bzero is not optimised away as a plain memset could be.
void Wipe(std::string& s) {
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
    s.clear();
}

// Uses malloc because the dispose functions release these buffers with free. The added zero byte
// is not counted in the sizes that callers store, so binary data keeps its true length. Null when
// memory runs out.
char* CopyTerminated(const std::string& s) {
    char* p = static_cast<char*>(malloc(s.size() + 1));
    if (p) {
        memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
    }
    return p;
}

std::vector<int> UnpackIds(const std::string& s) {
    std::vector<int> ids;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    // Writing the test as i + 4 <= size avoids unsigned underflow on short input and drops an
    // incomplete tail: 10 bytes give the ids at offsets 0 and 4, and the last 2 bytes are ignored.
    for (size_t i = 0; i + 4 <= s.size(); i += 4)
        ids.push_back(static_cast<int>(TetherGetU32(p + i)));
    return ids;
}

// Moves what the link has received into the waiting queue in arrival order. It does not ask
// whether the link is still ready, so frames that came before a disconnect are kept.
void Drain(tether_lobbyclient* c) {
    if (!c->link)
        return;
    c->link->Pump();
    TetherFrame f;
    while (c->link->Next(f))
        c->waiting.push_back(std::move(f));
}

bool Connected(tether_lobbyclient* c) {
    return c->link && c->link->Ready();
}

// A wait's end: its time limit passed, or the game is to end.
bool WaitOver(int64_t deadline) {
    return TetherNowMs() >= deadline || tfp_quit_pending() != TFP_QUIT_NONE;
}

void WaitReadable(TetherLink* link, int64_t deadline) {
    // A negative poll timeout would block without limit, so a passed deadline returns before the
    // call.
    int64_t left = deadline - TetherNowMs();
    if (!link || link->Fd() < 0 || left <= 0)
        return;
    struct pollfd p = {link->Fd(), POLLIN, 0};
    // Sleeps at most 10 ms, so that the calling loop soon looks at the quit request again: with
    // 250 ms left it polls for 10, with 4 left for 4. The result is not needed, since the caller
    // drains the link and checks the time either way.
    poll(&p, 1, left < 10 ? static_cast<int>(left) : 10);
}

// Sends a request and waits for its answer; other frames stay waiting.
bool Request(tether_lobbyclient* c, uint32_t kind, const TetherRecord& request,
             TetherRecord& reply) {
    if (!Connected(c) || !c->link->Send(kind, TetherEncodeRecord(request), c->timeoutMs)) {
        c->error = kTetherErrorConnect;
        return false;
    }
    // The time limit for the answer starts after the send has finished.
    int64_t deadline = TetherNowMs() + c->timeoutMs;
    for (;;) {
        Drain(c);
        for (auto it = c->waiting.begin(); it != c->waiting.end(); ++it) {
            // An answer is recognised by its kind alone, so the first waiting frame of that kind
            // is taken. Callers that need the answer for a particular room or game compare the id
            // themselves.
            if (it->kind != kind + kTetherReplyOffset)
                continue;
            // Decoding has to come before the erase, which destroys the payload and invalidates
            // the iterator.
            bool ok = TetherDecodeRecord(it->payload.data(), it->payload.size(), reply);
            c->waiting.erase(it);
            return ok;
        }
        // Checked after the queue, so an answer that arrived just before the connection ended is
        // still used.
        if (!Connected(c)) {
            c->error = kTetherErrorConnect;
            return false;
        }
        // A pending quit request also ends the wait and is reported as a timeout. Coming last in
        // the loop, this test lets even a zero timeout look once at what has already arrived.
        if (WaitOver(deadline)) {
            c->error = kTetherErrorTimeout;
            return false;
        }
        WaitReadable(c->link.get(), deadline);
    }
}

TetherRecord IdRecord(int id) {
    TetherRecord r;
    r.id = id;
    return r;
}

// The id must match because Request would also accept a late answer about another game.
bool GameInfo(tether_lobbyclient* c, int game, TetherRecord& info) {
    return Request(c, kTetherFrameGameInfo, IdRecord(game), info) && info.id == game;
}

// A lobby message made from a frame of the lobby server, or null.
tether_lobbymessage* MessageFrom(const TetherFrame& f) {
    // Kinds from kTetherFrameLogin upwards are not lobby messages; a pull that meets one, such as
    // an answer nobody waits for any more, discards it.
    if (f.kind >= kTetherFrameLogin)
        return nullptr;
    TetherRecord r;
    if (!TetherDecodeRecord(f.payload.data(), f.payload.size(), r))
        return nullptr;
    auto* m = new tether_lobbymessage();
    m->kind = static_cast<int>(f.kind);
    m->id = r.id;
    if (r.strings.size() > 0) {
        m->text = CopyTerminated(r.strings[0]);
        m->size = static_cast<uint32_t>(r.strings[0].size());
    }
    if (r.strings.size() > 1) {
        m->data = CopyTerminated(r.strings[1]);
        m->dataSize = static_cast<uint32_t>(r.strings[1].size());
    }
    for (size_t i = 0; i < 4; ++i)
        m->words[i] = static_cast<int32_t>(r.Word(i));
    return m;
}

} // namespace

tether_client* tether_client_init(const char* game, const char* version) {
    auto* c = new tether_client();
    c->game = Text(game);
    c->version = Text(version);
    return c;
}

void tether_client_address_set(tether_client* c, const char* host) {
    c->host = Text(host);
}
void tether_client_port_set(tether_client* c, int port) {
    c->port = port;
}
void tether_client_protocol_set(tether_client* c, int protocol) {
    c->protocol = protocol;
}
int tether_client_protocol_get(tether_client* c) {
    return c ? c->protocol : 0;
}
void tether_client_notified_set(tether_client* c, int flag) {
    c->notified = flag;
}
void tether_client_encryption_enable(tether_client* c, const char* trust) {
    c->trust = Text(trust);
}
void tether_client_timeout_set(tether_client* c, int ms) {
    c->timeoutMs = ms > 0 ? ms : 0;
}
std::string tether_client_address_get(tether_client* c) {
    return c ? c->host : "";
}
int tether_client_port_get(tether_client* c) {
    return c ? c->port : 0;
}

// Opens the link with the settings made so far; later changes to host, port or trust need another
// start. An earlier link is released once the new attempt has returned, even if that attempt
// failed. The second argument is ignored.
int tether_client_start(tether_client* c, int) {
    if (!c)
        return -1;
    c->link = TetherLink::Connect(c->host, c->port, c->trust, c->timeoutMs, nullptr);
    return c->link ? 0 : -1;
}

int tether_client_send(tether_client* c, int, int, const void* data, size_t size) {
    if (!c || !c->link || !c->link->Ready())
        return -1;
    // With null data the size is ignored and an empty frame is sent.
    std::string payload(static_cast<const char*>(data), data ? size : 0);
    return c->link->Send(kTetherFrameData, payload, c->timeoutMs) ? 0 : -1;
}

// Returns the next data frame, or null when there is none; the caller frees it with
// tether_message_dispose. Frames of other kinds are discarded on the way. Readiness is not tested,
// so data received before a disconnect can still be pulled.
tether_message* tether_client_message_pull(tether_client* c) {
    if (!c || !c->link)
        return nullptr;
    c->link->Pump();
    TetherFrame f;
    while (c->link->Next(f)) {
        if (f.kind != kTetherFrameData)
            continue;
        auto* m = new tether_message();
        m->kind = kTetherMessageData;
        m->data = CopyTerminated(f.payload);
        m->size = static_cast<uint32_t>(f.payload.size());
        return m;
    }
    return nullptr;
}

void tether_message_dispose(tether_message* m) {
    if (!m)
        return;
    // The data came from malloc and the struct from new, so each needs its own way of release.
    free(m->data);
    delete m;
}

int tether_client_connected(tether_client* c) {
    return c && c->link && c->link->Ready() ? 1 : 0;
}

void tether_client_nattrav_address(tether_client* c, const char* address, int port) {
    if (!c)
        return;
    c->natAddress = Text(address);
    c->natPort = port;
}

// Drops the link but keeps the settings, so the same client can be started again.
void tether_client_stop(tether_client* c) {
    if (c)
        c->link.reset();
}

void tether_client_destroy(tether_client* c) {
    delete c;
}

tether_lobbyclient* tether_lobbyclient_init(const char* game, const char* version) {
    auto* c = new tether_lobbyclient();
    c->game = Text(game);
    c->version = Text(version);
    return c;
}

void tether_lobbyclient_address_set(tether_lobbyclient* c, const char* host) {
    c->host = Text(host);
}
void tether_lobbyclient_port_set(tether_lobbyclient* c, int port) {
    c->port = port;
}
void tether_lobbyclient_name_set(tether_lobbyclient* c, const char* name) {
    c->name = Text(name);
}

void tether_lobbyclient_password_set(tether_lobbyclient* c, const char* password) {
    // Cleared first, because a plain assignment may leave characters of the old password in
    // memory.
    Wipe(c->password);
    c->password = Text(password);
}

void tether_lobbyclient_callback_setall(tether_lobbyclient* c, tether_lobby_callback fn,
                                        void* user) {
    c->callback = fn;
    c->user = user;
}

// Stores the first key as the trust text that the next connect uses; the other arguments are
// ignored and the result is 1 in each case.
int tether_lobbyclient_encryption_enable(tether_lobbyclient* c, const char* key1, int, const char*,
                                         int) {
    c->trust = Text(key1);
    return 1;
}

void tether_lobbyclient_timeout_set(tether_lobbyclient* c, int ms) {
    c->timeoutMs = ms > 0 ? ms : 0;
}

// Connects if needed, logs in and waits for the verdict; 1 on success, else 0 with the reason in
// error. A link that is still ready is reused, so a refused login can be tried again without
// reconnecting.
int tether_lobbyclient_start(tether_lobbyclient* c) {
    if (!c)
        return 0;
    c->error = kTetherErrorNone;
    int64_t deadline = TetherNowMs() + c->timeoutMs;
    if (!Connected(c)) {
        c->link = TetherLink::Connect(c->host, c->port, c->trust, c->timeoutMs, nullptr);
        if (!c->link) {
            c->error = kTetherErrorConnect;
            return 0;
        }
    }
    TetherRecord login;
    login.strings = {c->game, c->version, c->name, c->password};
    std::string payload = TetherEncodeRecord(login);
    Wipe(login.strings[3]);
    // The stored password is gone after this, so another login needs
    // tether_lobbyclient_password_set again.
    Wipe(c->password);
    // The send gets what the connect left of the limit: with 5000 ms allowed and 1200 used, 3800
    // remain. An overrun is raised to 0.
    int left = static_cast<int>(deadline - TetherNowMs());
    bool sent = c->link->Send(kTetherFrameLogin, payload, left > 0 ? left : 0);
    Wipe(payload);
    if (!sent) {
        c->error = kTetherErrorConnect;
        return 0;
    }
    for (;;) {
        Drain(c);
        for (auto it = c->waiting.begin(); it != c->waiting.end(); ++it) {
            if (it->kind != kTetherFrameLoginOk && it->kind != kTetherFrameLoginFail)
                continue;
            TetherRecord r;
            bool ok = TetherDecodeRecord(it->payload.data(), it->payload.size(), r);
            // Read before the erase, which invalidates the iterator.
            bool accepted = it->kind == kTetherFrameLoginOk;
            c->waiting.erase(it);
            if (ok && accepted) {
                c->id = r.id;
                return 1;
            }
            // A positive id in the refusal is the server's own error code: id 3 gives error 3,
            // while id 0 or an undecodable record gives kTetherErrorRefused.
            c->error = ok && r.id > 0 ? r.id : kTetherErrorRefused;
            return 0;
        }
        if (!Connected(c)) {
            c->error = kTetherErrorConnect;
            return 0;
        }
        if (WaitOver(deadline)) {
            c->error = kTetherErrorTimeout;
            return 0;
        }
        WaitReadable(c->link.get(), deadline);
    }
}

// Meaningful right after a failure: a new start resets the code, but a request that succeeds does
// not.
int tether_lobbyclient_error_get(tether_lobbyclient* c) {
    return c ? c->error : 0;
}
int tether_lobbyclient_connected(tether_lobbyclient* c) {
    if (!c)
        return 0;
    Drain(c); // notices a connection that ended; what came before stays waiting
    return Connected(c) ? 1 : 0;
}
int tether_lobbyclient_id_get(tether_lobbyclient* c) {
    return c ? c->id : 0;
}

// Without a callback, returns one message, which the caller must dispose of. With one, hands over
// all waiting messages in order and returns null; they are not freed here, so disposing of them
// falls to the callback. The callback must not destroy the client, because the loop goes on using
// it.
tether_lobbymessage* tether_lobbyclient_message_pull(tether_lobbyclient* c) {
    if (!c)
        return nullptr;
    Drain(c);
    while (!c->waiting.empty()) {
        // The frame leaves the queue before the callback runs, so a callback may make requests
        // that change the queue.
        TetherFrame f = std::move(c->waiting.front());
        c->waiting.pop_front();
        tether_lobbymessage* m = MessageFrom(f);
        if (!m)
            continue;
        if (!c->callback)
            return m;
        c->callback(m, c->user);
    }
    // Reached once the queue is empty, so the loss is reported after the messages that came before
    // it. Without an accepted login there is no such message.
    if (c->link && !c->link->Ready() && c->id != 0 && !c->lostReported) {
        c->lostReported = true;
        auto* m = new tether_lobbymessage();
        m->kind = kTetherLobbyLost;
        if (!c->callback)
            return m;
        c->callback(m, c->user);
    }
    return nullptr;
}

void tether_lobbymessage_dispose(tether_lobbymessage* m) {
    if (!m)
        return;
    free(m->text);
    free(m->data);
    delete m;
}

int tether_lobbyclient_message_send(tether_lobbyclient* c, const void* data, size_t size) {
    if (!c || !Connected(c) || size > kTetherMaxPayload)
        return -1;
    std::string payload(static_cast<const char*>(data), data ? size : 0);
    return c->link->Send(kTetherFrameUser, payload, c->timeoutMs) ? 0 : -1;
}

void tether_lobbyclient_destroy(tether_lobbyclient* c) {
    if (!c)
        return;
    Wipe(c->password);
    delete c;
}

// An empty result can mean an empty name as well as a failed request.
std::string tether_lobbyclient_name_get(tether_lobbyclient* c, int id) {
    TetherRecord reply;
    return c && Request(c, kTetherFrameUserName, IdRecord(id), reply) ? reply.String(0) : "";
}

// An empty list stands for no rooms and for a failed request alike.
std::vector<int> tether_lobbyclient_roomlist_get(tether_lobbyclient* c) {
    TetherRecord reply;
    return c && Request(c, kTetherFrameRoomList, TetherRecord(), reply) ? UnpackIds(reply.String(0))
                                                                        : std::vector<int>();
}

int tether_lobbyclient_room_current_get(tether_lobbyclient* c) {
    return c ? c->currentRoom : -1;
}

std::vector<int> tether_lobbyclient_room_userlist_get(tether_lobbyclient* c, int room) {
    TetherRecord reply;
    return c && Request(c, kTetherFrameRoomUsers, IdRecord(room), reply)
               ? UnpackIds(reply.String(0))
               : std::vector<int>();
}

std::string tether_lobbyclient_room_name_get(tether_lobbyclient* c, int room) {
    TetherRecord reply;
    return c && Request(c, kTetherFrameRoomInfo, IdRecord(room), reply) && reply.id == room
               ? reply.String(0)
               : "";
}

// Tells whether the first word of the room's record is set, not the password itself: 1 or 0, and
// -1 when the request fails or the answer is for another room.
int tether_lobbyclient_room_password_get(tether_lobbyclient* c, int room) {
    TetherRecord reply;
    if (!c || !Request(c, kTetherFrameRoomInfo, IdRecord(room), reply) || reply.id != room)
        return -1;
    return reply.Word(0) ? 1 : 0;
}

int tether_lobbyclient_room_create(tether_lobbyclient* c, const char* name, const char* password) {
    TetherRecord request, reply;
    request.strings = {Text(name), Text(password)};
    bool ok = c && Request(c, kTetherFrameRoomCreate, request, reply);
    // Done before the result is looked at, so the password copy in the request is cleared on
    // failure too.
    Wipe(request.strings[1]);
    if (!ok || reply.id <= 0)
        return -1;
    c->currentRoom = reply.id;
    return reply.id;
}

int tether_lobbyclient_room_enter(tether_lobbyclient* c, int room, const char* password) {
    TetherRecord request = IdRecord(room), reply;
    request.strings = {Text(password)};
    bool ok = c && Request(c, kTetherFrameRoomEnter, request, reply);
    Wipe(request.strings[0]);
    if (!ok)
        return 0;
    // Here the answer's id is a result flag, 1 for entered, and not a room number; that is why
    // currentRoom is taken from the argument. On refusal the first word carries the error code.
    if (reply.id != 1) {
        c->error = static_cast<int>(reply.Word(0));
        return 0;
    }
    c->currentRoom = room;
    return 1;
}

// Any answer that decodes counts as having left; its contents are not examined.
int tether_lobbyclient_room_leave(tether_lobbyclient* c) {
    TetherRecord reply;
    if (!c || !Request(c, kTetherFrameRoomLeave, TetherRecord(), reply))
        return -1;
    c->currentRoom = -1;
    return 0;
}

// Does not wait for an answer, so 0 means that the line was sent, not that it was accepted.
int tether_lobbyclient_chat(tether_lobbyclient* c, const char* text) {
    TetherRecord r;
    r.strings = {Text(text)};
    return c && Connected(c) && c->link->Send(kTetherFrameChat, TetherEncodeRecord(r), c->timeoutMs)
               ? 0
               : -1;
}

std::vector<int> tether_lobbyclient_gamelist_get(tether_lobbyclient* c, int room) {
    TetherRecord reply;
    return c && Request(c, kTetherFrameGameList, IdRecord(room), reply) ? UnpackIds(reply.String(0))
                                                                        : std::vector<int>();
}

// This and the next three getters each make a full blocking round trip and pick one word of the
// same record: 0 session, 1 maximum users, 2 current users, 3 closed. Failure gives -1.
int tether_lobbyclient_gamesession_get(tether_lobbyclient* c, int game) {
    TetherRecord info;
    return c && GameInfo(c, game, info) ? static_cast<int>(info.Word(0)) : -1;
}

int tether_lobbyclient_game_maxusers_get(tether_lobbyclient* c, int game) {
    TetherRecord info;
    return c && GameInfo(c, game, info) ? static_cast<int>(info.Word(1)) : -1;
}

int tether_lobbyclient_game_currentusers_get(tether_lobbyclient* c, int game) {
    TetherRecord info;
    return c && GameInfo(c, game, info) ? static_cast<int>(info.Word(2)) : -1;
}

int tether_lobbyclient_game_closed_get(tether_lobbyclient* c, int game) {
    TetherRecord info;
    return c && GameInfo(c, game, info) ? static_cast<int>(info.Word(3)) : -1;
}

int tether_lobbyclient_game_description_get(tether_lobbyclient* c, int game, char* buffer,
                                            int size) {
    TetherRecord info;
    if (!c || !buffer || size <= 0 || !GameInfo(c, game, info))
        return -1;
    const std::string& d = info.String(0);
    // Leaves room for the terminator: a 12-character description in a buffer of 8 is cut to 7, and
    // 7 is returned.
    size_t n = d.size() < static_cast<size_t>(size - 1) ? d.size() : static_cast<size_t>(size - 1);
    memcpy(buffer, d.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Asks the lobby for the game's host and port and writes them into gc, which stays unchanged on
// failure. It opens no game connection; tether_client_start must follow.
int tether_lobbyclient_game_join(tether_lobbyclient* c, tether_client* gc, int game) {
    TetherRecord info;
    if (!c || !gc || !Request(c, kTetherFrameGameJoin, IdRecord(game), info) || info.id != game)
        return -1;
    gc->host = info.String(1);
    gc->port = static_cast<int>(info.Word(4));
    return 0;
}

// Needs tether_server_dummystart first. Returns the positive id given by the lobby, or -1.
int tether_lobbyclient_game_register(tether_lobbyclient* c, tether_server* s) {
    if (!c || !s || !s->started)
        return -1;
    TetherRecord request, reply;
    // The order of the words is part of the message format. The last one says whether a password
    // is set; the password itself is not sent.
    request.words = {static_cast<uint32_t>(s->session), static_cast<uint32_t>(s->maxUsers),
                     static_cast<uint32_t>(s->port), static_cast<uint32_t>(s->protocol),
                     s->password.empty() ? 0u : 1u};
    request.strings = {s->game, s->address};
    if (!Request(c, kTetherFrameGameRegister, request, reply))
        return -1;
    return reply.id > 0 ? reply.id : -1;
}

tether_server* tether_server_init(const char* game, const char* version) {
    auto* s = new tether_server();
    s->game = Text(game);
    s->version = Text(version);
    return s;
}

void tether_server_address_set(tether_server* s, const char* address) {
    s->address = Text(address);
}
void tether_server_port_set(tether_server* s, int port) {
    s->port = port;
}
void tether_server_protocol_set(tether_server* s, int protocol) {
    s->protocol = protocol;
}
void tether_server_session_set(tether_server* s, int session) {
    s->session = session;
}
void tether_server_maxusers_set(tether_server* s, int users) {
    s->maxUsers = users;
}

void tether_server_password_set(tether_server* s, const char* password) {
    Wipe(s->password);
    s->password = Text(password);
}

// Opens nothing; it just marks the description as ready to be registered.
int tether_server_dummystart(tether_server* s) {
    if (!s)
        return -1;
    s->started = true;
    return 0;
}

void tether_server_destroy(tether_server* s) {
    if (!s)
        return;
    Wipe(s->password);
    delete s;
}

std::vector<std::string> tether_local_addresses_get() {
    std::vector<std::string> out;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (struct ifaddrs* a = list; a; a = a->ifa_next) {
        // Some interfaces have no address, so the pointer is tested before the family. Loopback
        // addresses are not filtered out.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN];
        auto* in = reinterpret_cast<struct sockaddr_in*>(a->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
            out.push_back(text);
    }
    // The texts were copied into out, so the list can be released here.
    freeifaddrs(list);
    return out;
}
