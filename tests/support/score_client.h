// A small blocking client of the score service for tests and benchmarks:
// one TLS link (from a chosen loopback source address), the directory
// request, the lobby login and the score requests of the game's protocol,
// each waiting for its answer with a deadline. Many may run on threads at
// once.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "platform/tether_link.h"

namespace vtxtest {

class ScoreClient {
public:
    // Connects to 127.0.0.1:port from source (empty: any) within timeoutMs.
    bool Connect(int port, const std::string& trustPem, const std::string& source, int timeoutMs);
    // Directory: the lobby's "host:port" answer for game, or "" on failure.
    std::string Directory(const std::string& game, int timeoutMs);
    // Login result: the frame kind answered (101 accepted, 102 refused, 14
    // lobby error) with its code and first value, or 0 when the link ended
    // or time ran out.
    struct Answer {
        uint32_t kind = 0;
        int32_t code = 0;
        uint32_t word = 0;
    };
    Answer Login(const std::string& name, const std::string& password, int timeoutMs,
                 const std::string& game = "Vortaxe", const std::string& version = "1.0");
    // Login in two steps: the login frame sent, then its answer waited for.
    bool SendLogin(const std::string& name, const std::string& password, int timeoutMs);
    Answer LoginAnswer(int timeoutMs);
    // Waits (at most timeoutMs) until the peer's system took every byte sent
    // (none is left unacknowledged), whether or not the peer's program runs.
    bool Delivered(int timeoutMs);
    // Score requests of the user's own table row; false when no answer came.
    bool StoredScore(const std::string& table, double& score, int timeoutMs);
    bool SetScore(const std::string& table, double score, int timeoutMs);
    bool Rank(const std::string& table, uint32_t& rank, int timeoutMs);
    // Sends a frame without waiting for anything back.
    bool SendFrame(uint32_t kind, const std::string& payload, int timeoutMs);
    TetherLink* Link() { return link_.get(); }
    void Close() { link_.reset(); }

private:
    // The next frame, within the deadline; false when none came.
    bool NextFrame(TetherFrame& f, int64_t deadline);
    // The next user message's payload of the given type.
    bool NextUser(uint32_t type, std::string& payload, int64_t deadline);

    std::unique_ptr<TetherLink> link_;
};

// Login, stored score, upload and rank of one player on a fresh client, as
// the game's Save does after its directory request; true when each step was
// answered. Sets elapsedMs to the whole round trip's time.
bool ScoreRoundTrip(int directoryPort, int lobbyPort, const std::string& trustPem,
                    const std::string& source, const std::string& name, const std::string& password,
                    double score, int timeoutMs, double& elapsedMs);

} // namespace vtxtest
