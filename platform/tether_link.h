// One TLS connection over TCP that carries transport frames. A client link
// checks during the handshake that the server's certificate chains to the
// trust text (PEM; empty: the system's store) and names the host, so nothing
// is sent to an unverified peer. Server links come from a listener and finish
// their handshake as data arrives. Sockets are non-blocking; no thread is
// started: every wait is a poll bounded by the caller's time limit.
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "platform/tether_frame.h"

// The certificate and key a server presents.
class TetherServerCredentials {
public:
    TetherServerCredentials() = default;
    ~TetherServerCredentials();
    TetherServerCredentials(const TetherServerCredentials&) = delete;
    TetherServerCredentials& operator=(const TetherServerCredentials&) = delete;

    // PEM files; false with the reason in why.
    bool Load(const std::string& certFile, const std::string& keyFile, std::string* why);
    void* Handle() const { return cred_; }

private:
    void* cred_ = nullptr;
};

// A listening TCP socket (non-blocking) on address:port; port 0 picks one,
// stored in boundPort. -1 on failure with the reason in why.
int TetherListen(const std::string& address, int port, int* boundPort, std::string* why);

// Milliseconds of a monotonic clock.
int64_t TetherNowMs();

class TetherLink {
public:
    ~TetherLink();
    TetherLink(const TetherLink&) = delete;
    TetherLink& operator=(const TetherLink&) = delete;

    // Connects to host:port and completes a verified handshake within
    // timeoutMs. Null on failure, with the reason in why.
    static std::unique_ptr<TetherLink> Connect(const std::string& host, int port,
                                               const std::string& trustPem, int timeoutMs,
                                               std::string* why);
    // Takes one waiting connection of a listener; null when none waits.
    static std::unique_ptr<TetherLink> Accept(int listenFd, const TetherServerCredentials& creds);

    int Fd() const { return fd_; }
    // Handshake done and the connection not closed.
    bool Ready() const { return handshaken_ && !closed_; }
    bool Closed() const { return closed_; }
    // Reads whatever waits without blocking (a server link first finishes
    // its handshake); whole frames then come from Next. A broken stream or
    // a peer that closed makes the link closed; frames already read stay.
    void Pump();
    bool Next(TetherFrame& out);
    // Sends one frame, waiting at most timeoutMs for room; false (and the
    // link closed) on failure.
    bool Send(uint32_t kind, const std::string& payload, int timeoutMs);
    void Close();

    const std::string& PeerAddress() const { return peerAddress_; }
    int PeerPort() const { return peerPort_; }

private:
    TetherLink() = default;
    bool HandshakeStep(int* result);

    int fd_ = -1;
    void* session_ = nullptr;
    void* clientCred_ = nullptr; // owned by client links
    bool handshaken_ = false;
    bool closed_ = false;
    TetherFrameReader reader_;
    std::string peerAddress_;
    int peerPort_ = 0;
};
