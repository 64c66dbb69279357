/*
 * Sends requests to the score service and waits for their answers over a single TetherLink. Each
 * request turns its timeout into an absolute deadline, sends through SendFrame and then reads
 * through NextFrame. LoginAnswer filters what arrives by frame kind, and NextUser also by the
 * message type at the front of the payload. Frames that do not match are dropped, not kept, so a
 * client must have one request under way at a time. Connect comes first: without a link the
 * requests report failure at once.
 */
#include "tests/support/score_client.h"

#include <linux/sockios.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/tether_frame.h"

namespace vtxtest {

namespace {

// Builds the 4-byte integer fields from which the score requests are put together.
std::string U32(uint32_t v) {
    std::string s;
    TetherPutU32(s, v);
    return s;
}

} // namespace

bool ScoreClient::Connect(int port, const std::string& trustPem, const std::string& source,
                          int timeoutMs) {
    std::string why;
    link_ = TetherLink::Connect("127.0.0.1", port, trustPem, timeoutMs, &why, source);
    return link_ != nullptr;
}

bool ScoreClient::SendFrame(uint32_t kind, const std::string& payload, int timeoutMs) {
    return link_ && link_->Send(kind, payload, timeoutMs);
}

// Frames already received are handed out before the link's end or the deadline is looked at, so an
// answer that came just before the peer hung up still counts, and a deadline already past still
// yields a waiting frame.
bool ScoreClient::NextFrame(TetherFrame& f, int64_t deadline) {
    while (link_) {
        if (link_->Next(f))
            return true;
        if (link_->Closed())
            return false;
        int64_t left = deadline - TetherNowMs();
        if (left <= 0)
            return false;
        // One wait lasts at most 50 ms and never runs past the deadline: with 30 ms left it waits
        // 30. Pump runs after each wait, even when poll reported nothing.
        struct pollfd p = {link_->Fd(), POLLIN, 0};
        poll(&p, 1, static_cast<int>(left < 50 ? left : 50));
        link_->Pump();
    }
    return false;
}

std::string ScoreClient::Directory(const std::string& game, int timeoutMs) {
    int64_t deadline = TetherNowMs() + timeoutMs;
    // The name goes out with a terminating zero byte. It is appended as a one-character string
    // because adding the literal "\0" would add nothing.
    if (!SendFrame(kTetherFrameData, game + std::string(1, '\0'), timeoutMs))
        return "";
    TetherFrame f;
    while (NextFrame(f, deadline))
        if (f.kind == kTetherFrameData)
            return f.payload;
    return "";
}

ScoreClient::Answer ScoreClient::Login(const std::string& name, const std::string& password,
                                       int timeoutMs, const std::string& game,
                                       const std::string& version) {
    // One deadline covers sending and waiting. With a timeout of 5000 ms and 1200 ms spent on the
    // send, LoginAnswer gets 3800; the lower bound of 0 keeps a slow send from passing on a
    // negative time.
    int64_t deadline = TetherNowMs() + timeoutMs;
    TetherRecord r;
    r.strings = {game, version, name, password};
    if (!SendFrame(kTetherFrameLogin, TetherEncodeRecord(r), timeoutMs))
        return Answer();
    return LoginAnswer(static_cast<int>(std::max<int64_t>(0, deadline - TetherNowMs())));
}

bool ScoreClient::SendLogin(const std::string& name, const std::string& password, int timeoutMs) {
    TetherRecord r;
    r.strings = {"Vortaxe", "1.0", name, password};
    return SendFrame(kTetherFrameLogin, TetherEncodeRecord(r), timeoutMs);
}

// Takes the first frame of one of the three login kinds and skips others. The Answer stays all
// zero when none comes, so kind 0 means no answer.
ScoreClient::Answer ScoreClient::LoginAnswer(int timeoutMs) {
    int64_t deadline = TetherNowMs() + timeoutMs;
    Answer a;
    TetherFrame f;
    while (NextFrame(f, deadline)) {
        if (f.kind == kTetherFrameLoginOk || f.kind == kTetherFrameLoginFail ||
            f.kind == kTetherFrameLobbyError) {
            TetherRecord answer;
            TetherDecodeRecord(f.payload.data(), f.payload.size(), answer);
            a.kind = f.kind;
            a.code = answer.id;
            a.word = answer.Word(0);
            return a;
        }
    }
    return a;
}

// SIOCOUTQ gives the bytes in the socket's send queue that the peer's TCP has not acknowledged.
// The kernel acknowledges them, so this also works while ScoreServer::Pause holds the server. The
// queue is read before the deadline is checked, so a timeout of 0 still makes one look.
bool ScoreClient::Delivered(int timeoutMs) {
    int64_t deadline = TetherNowMs() + timeoutMs;
    while (link_) {
        int unacknowledged = 0;
        if (ioctl(link_->Fd(), SIOCOUTQ, &unacknowledged) != 0)
            return false;
        if (unacknowledged == 0)
            return true;
        if (TetherNowMs() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool ScoreClient::NextUser(uint32_t type, std::string& payload, int64_t deadline) {
    TetherFrame f;
    while (NextFrame(f, deadline)) {
        TetherRecord r;
        // A user message is a record whose first string starts with its 4-byte type. The size
        // check comes before the type is read, and the type stays in the payload, so the callers'
        // offsets count from it.
        if (f.kind != kTetherFrameUser ||
            !TetherDecodeRecord(f.payload.data(), f.payload.size(), r) || r.String(0).size() < 4)
            continue;
        const std::string& p = r.String(0);
        if (TetherGetU32(reinterpret_cast<const unsigned char*>(p.data())) == type) {
            payload = p;
            return true;
        }
    }
    return false;
}

// The answer holds the type in bytes 0 to 3, a length n at byte 8, n bytes from byte 12 and then
// the score as text. With n = 5 the number starts at byte 17. On failure score is left as it was.
bool ScoreClient::StoredScore(const std::string& table, double& score, int timeoutMs) {
    int64_t deadline = TetherNowMs() + timeoutMs;
    std::string p;
    if (!SendFrame(kTetherFrameUser, U32(3) + U32(0) + table, timeoutMs) ||
        !NextUser(3, p, deadline) || p.size() < 12)
        return false;
    uint32_t n = TetherGetU32(reinterpret_cast<const unsigned char*>(p.data()) + 8);
    // Comparing n with the bytes that remain, instead of adding 12 to it, cannot overflow; the
    // size check above keeps the subtraction from going below zero.
    if (n > p.size() - 12)
        return false;
    score = strtod(p.c_str() + 12 + n, nullptr);
    return true;
}

// The table's length is sent because the score text follows the name directly. The reply is of
// type 3, as for StoredScore, and counts as success only when it ends in the very text sent:
// 1234.5 goes out as "1234.500" and must come back so.
bool ScoreClient::SetScore(const std::string& table, double score, int timeoutMs) {
    int64_t deadline = TetherNowMs() + timeoutMs;
    char text[64];
    snprintf(text, sizeof text, "%.3f", score);
    std::string p;
    return SendFrame(kTetherFrameUser,
                     U32(1) + U32(static_cast<uint32_t>(table.size())) + table + text, timeoutMs) &&
           NextUser(3, p, deadline) && p.size() >= 12 && p.substr(p.size() - strlen(text)) == text;
}

// The rank is the 4-byte number at byte 8, hence the minimum of 12 bytes. On failure rank is left
// as it was.
bool ScoreClient::Rank(const std::string& table, uint32_t& rank, int timeoutMs) {
    int64_t deadline = TetherNowMs() + timeoutMs;
    std::string p;
    if (!SendFrame(kTetherFrameUser, U32(4) + U32(0) + table, timeoutMs) ||
        !NextUser(4, p, deadline) || p.size() < 12)
        return false;
    rank = TetherGetU32(reinterpret_cast<const unsigned char*>(p.data()) + 8);
    return true;
}

bool ScoreRoundTrip(int directoryPort, int lobbyPort, const std::string& trustPem,
                    const std::string& source, const std::string& name, const std::string& password,
                    double score, int timeoutMs, double& elapsedMs) {
    auto start = std::chrono::steady_clock::now();
    bool ok = true;
    // A directory port of 0 or less leaves the directory request out. Its client lives only in
    // this block, so that link is closed before the lobby is contacted.
    if (directoryPort > 0) {
        ScoreClient d;
        ok = d.Connect(directoryPort, trustPem, source, timeoutMs) &&
             !d.Directory("Vortaxe", timeoutMs).empty();
    }
    ScoreClient c;
    double stored = 0;
    uint32_t rank = 0;
    // The steps run in order and the first failure skips the rest. The elapsed time is set in
    // either case, so it means a full round trip only when the result is true.
    ok = ok && c.Connect(lobbyPort, trustPem, source, timeoutMs) &&
         c.Login(name, password, timeoutMs).kind == kTetherFrameLoginOk &&
         c.StoredScore("Score", stored, timeoutMs) && c.SetScore("Score", score, timeoutMs) &&
         c.Rank("Score", rank, timeoutMs) && rank >= 1;
    elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ok;
}

} // namespace vtxtest
