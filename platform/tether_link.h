// One TLS connection over TCP that carries transport frames. A client link
// checks during the handshake that the server's certificate chains to the
// trust text (PEM; empty: the system's store) and names the host, so nothing
// is sent to an unverified peer. Server links come from a listener and finish
// their handshake as data arrives and never wait: what they send is held in
// the link's own output buffer until the socket takes it (Flush). Sockets
// are non-blocking; no thread is started: every wait of a client link is a
// poll bounded by the caller's time limit, and ends early when a quit was
// requested (platform/quit_request.h).
#pragma once

#include <stdint.h>
#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/tether_frame.h"

// The longest poll of a client's wait between looks at the quit latch.
constexpr int kTetherQuitPollMs = 50;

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

// Output a server link holds for a peer that does not read before it drops it.
constexpr size_t kTetherMaxUnsent = 256 * 1024;

// Milliseconds of a monotonic clock.
int64_t TetherNowMs();

class TetherLink {
public:
    ~TetherLink();
    TetherLink(const TetherLink&) = delete;
    TetherLink& operator=(const TetherLink&) = delete;

    // Connects to host:port and completes a verified handshake within
    // timeoutMs. Null on failure, with the reason in why. A local address
    // other than "" is bound first (the source address of the connection).
    static std::unique_ptr<TetherLink> Connect(const std::string& host, int port,
                                               const std::string& trustPem, int timeoutMs,
                                               std::string* why,
                                               const std::string& localAddress = "");
    // Takes one waiting connection of a listener; null when none waits.
    static std::unique_ptr<TetherLink> Accept(int listenFd, const TetherServerCredentials& creds);

    int Fd() const { return fd_; }
    // Handshake done and the connection not closed.
    bool Ready() const { return handshaken_ && !closed_; }
    bool Closed() const { return closed_; }
    // Reads what waits without blocking, at most maxBytes of the socket (a
    // server link first finishes its handshake); whole frames then come from
    // Next. A broken stream or a peer that closed makes the link closed;
    // frames already read stay. A server link first flushes its output.
    void Pump(size_t maxBytes = SIZE_MAX);
    bool Next(TetherFrame& out);
    // Whole frames read and not yet taken.
    size_t Queued() const { return reader_.Pending(); }
    // Decrypted bytes or whole frames wait inside the link (Pump stopped at
    // its limit): the socket will not show them.
    bool HasPending() const;
    // Sends one frame, waiting at most timeoutMs for room; false (and the
    // link closed) on failure. A server link queues the frame instead and
    // never waits: it is closed when more than kTetherMaxUnsent bytes would
    // be waiting for its peer.
    bool Send(uint32_t kind, const std::string& payload, int timeoutMs);
    // Server links: hands the socket what it takes of the output buffer;
    // false (and the link closed) when the socket failed.
    bool Flush();
    size_t Unsent() const { return out_.size(); }
    // A server link tries once, without waiting, to hand its peer what is
    // still queued (a refusal's record, the end of the session).
    void Close();

    const std::string& PeerAddress() const { return peerAddress_; }
    int PeerPort() const { return peerPort_; }

private:
    TetherLink() = default;
    bool HandshakeStep(int* result);
    static ssize_t BufferedPush(void* link, const void* data, size_t size);
    static ssize_t BufferedPull(void* link, void* data, size_t size);

    int fd_ = -1;
    void* session_ = nullptr;
    void* clientCred_ = nullptr; // owned by client links
    bool handshaken_ = false;
    bool closed_ = false;
    TetherFrameReader reader_;
    std::string peerAddress_;
    int peerPort_ = 0;
    bool buffered_ = false; // server link: output through out_
    std::string out_;
};
