/*
 * Moves frames over TLS on non-blocking TCP sockets, in two styles. An outgoing link finishes the
 * TCP connection, certificate check and handshake inside Connect, and its sends wait for the
 * socket under a deadline. An accepted link does not wait: Accept only prepares the session,
 * repeated Pump calls carry the handshake on, and encrypted output collects in out_ until Flush
 * gets it into the socket. In both styles Pump decrypts into reader_ and Next hands out the whole
 * frames. Socket failures and broken streams end in Close, after which frames already cut can
 * still be taken.
 */
#include "platform/tether_link.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/quit_request.h"
#include "platform/tfp_gnutls.h"

namespace {

ssize_t PushFn(gnutls_transport_ptr_t ptr, const void* data, size_t size) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(ptr));
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // could end the process.
    return send(fd, data, size, MSG_NOSIGNAL);
}

ssize_t PullFn(gnutls_transport_ptr_t ptr, void* data, size_t size) {
    int fd = static_cast<int>(reinterpret_cast<intptr_t>(ptr));
    return recv(fd, data, size, 0);
}

void SetTransport(gnutls_session_t s, int fd) {
    // The descriptor itself travels in the pointer value, so PushFn and PullFn cast it back and
    // nothing has to be allocated or freed.
    g_GnuTLS.gnutls_transport_set_ptr(
        s, reinterpret_cast<gnutls_transport_ptr_t>(static_cast<intptr_t>(fd)));
    g_GnuTLS.gnutls_transport_set_push_function(s, PushFn);
    g_GnuTLS.gnutls_transport_set_pull_function(s, PullFn);
}

int Remaining(int64_t deadline) {
    int64_t left = deadline - TetherNowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the socket; false when the deadline passed or the game is to end
// (SIGTERM or SIGINT) first.
bool WaitFd(int fd, short events, int64_t deadline) {
    for (;;) {
        int left = Remaining(deadline);
        if (left <= 0 || tfp_quit_pending() != TFP_QUIT_NONE)
            return false;
        struct pollfd p = {fd, events, 0};
        // Waiting in slices of at most kTetherQuitPollMs lets a quit request be noticed long
        // before a distant deadline. A slice that runs out (0) or a signal (EINTR) goes round
        // again and rechecks both conditions.
        int r = poll(&p, 1, std::min(left, kTetherQuitPollMs));
        // Error and hang-up events count as ready too; the caller's next socket call then reports
        // what happened.
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

bool IsAddressLiteral(const std::string& host) {
    // Sized for IPv6, the larger of the two forms, so either conversion fits.
    unsigned char buf[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

void SetReason(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

void PeerOf(int fd, std::string& address, int& port) {
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    // On failure address and port keep the values the caller gave them.
    if (getpeername(fd, reinterpret_cast<struct sockaddr*>(&ss), &len) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = "";
    if (ss.ss_family == AF_INET) {
        auto* in = reinterpret_cast<struct sockaddr_in*>(&ss);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (ss.ss_family == AF_INET6) {
        auto* in = reinterpret_cast<struct sockaddr_in6*>(&ss);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    }
    address = text;
}

// Binds s to the numeric address local (any port); false with the reason.
bool BindLocal(int s, const std::string& local, int family, std::string& reason) {
    struct sockaddr_storage ss;
    memset(&ss, 0, sizeof ss);
    socklen_t len = 0;
    if (family == AF_INET) {
        auto* in = reinterpret_cast<struct sockaddr_in*>(&ss);
        in->sin_family = AF_INET;
        len = sizeof *in;
        // An address of the other family does not parse here. With an IPv4 local address, an IPv6
        // candidate therefore ends as "bad local address" and ConnectTcp goes on to the next one.
        if (inet_pton(AF_INET, local.c_str(), &in->sin_addr) != 1)
            len = 0;
    } else if (family == AF_INET6) {
        auto* in = reinterpret_cast<struct sockaddr_in6*>(&ss);
        in->sin6_family = AF_INET6;
        len = sizeof *in;
        if (inet_pton(AF_INET6, local.c_str(), &in->sin6_addr) != 1)
            len = 0;
    }
    if (len == 0) {
        reason = "bad local address " + local;
        return false;
    }
    if (bind(s, reinterpret_cast<struct sockaddr*>(&ss), len) != 0) {
        reason = strerror(errno);
        return false;
    }
    return true;
}

// A connected non-blocking TCP socket, or -1.
int ConnectTcp(const std::string& host, int port, const std::string& local, int64_t deadline,
               std::string* why) {
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    struct addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    int gai = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (gai != 0) {
        SetReason(why, std::string("cannot resolve the host: ") + gai_strerror(gai));
        return -1;
    }
    int fd = -1;
    std::string reason = "no address";
    // Tries the resolved addresses in order until one connects. They share one deadline, and
    // reason keeps the latest failure, which is reported only when none connects.
    for (struct addrinfo* a = list; a && fd < 0; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            reason = strerror(errno);
            continue;
        }
        if (!local.empty() && !BindLocal(s, local, a->ai_family, reason)) {
            close(s);
            continue;
        }
        int r = connect(s, a->ai_addr, a->ai_addrlen);
        if (r != 0 && errno == EINPROGRESS) {
            // The socket becomes writable when the attempt ends, whether it succeeded or not;
            // SO_ERROR tells which.
            if (WaitFd(s, POLLOUT, deadline)) {
                int err = 0;
                socklen_t len = sizeof err;
                getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
                r = err == 0 ? 0 : -1;
                errno = err;
                if (err)
                    reason = strerror(err);
            } else {
                reason = "connection timed out";
                r = -1;
            }
        } else if (r != 0) {
            reason = strerror(errno);
        }
        if (r == 0) {
            fd = s;
            // Frames are small and answered one by one: no coalescing wait.
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        } else {
            close(s);
        }
    }
    freeaddrinfo(list);
    if (fd < 0)
        SetReason(why, reason);
    return fd;
}

} // namespace

int64_t TetherNowMs() {
    struct timespec ts;
    // The monotonic clock does not jump when the system time is set, so deadlines hold. 12 s and
    // 345678901 ns give 12345.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

TetherServerCredentials::~TetherServerCredentials() {
    if (cred_)
        g_GnuTLS.gnutls_certificate_free_credentials(
            static_cast<gnutls_certificate_credentials_t>(cred_));
}

bool TetherServerCredentials::Load(const std::string& certFile, const std::string& keyFile,
                                   std::string* why) {
    if (!tfp_gnutls_load(why))
        return false;
    gnutls_certificate_credentials_t cred;
    if (g_GnuTLS.gnutls_certificate_allocate_credentials(&cred) < 0) {
        SetReason(why, "out of memory");
        return false;
    }
    int r = g_GnuTLS.gnutls_certificate_set_x509_key_file(cred, certFile.c_str(), keyFile.c_str(),
                                                          GNUTLS_X509_FMT_PEM);
    if (r < 0) {
        SetReason(why, g_GnuTLS.gnutls_strerror(r));
        g_GnuTLS.gnutls_certificate_free_credentials(cred);
        return false;
    }
    // The old credentials are freed only after the new files have loaded, so a failed Load leaves
    // the earlier ones in use.
    if (cred_)
        g_GnuTLS.gnutls_certificate_free_credentials(
            static_cast<gnutls_certificate_credentials_t>(cred_));
    cred_ = cred;
    return true;
}

int TetherListen(const std::string& address, int port, int* boundPort, std::string* why) {
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // AI_NUMERICHOST refuses names, so listening never waits for a name lookup.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    struct addrinfo* list = nullptr;
    std::string service = std::to_string(port);
    int gai = getaddrinfo(address.c_str(), service.c_str(), &hints, &list);
    if (gai != 0) {
        SetReason(why, std::string("bad address: ") + gai_strerror(gai));
        return -1;
    }
    int fd = socket(list->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    // SO_REUSEADDR has to come before bind: it lets a restarted server take its port while old
    // connections are still in TIME_WAIT.
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        bind(fd, list->ai_addr, list->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
        // The text is taken before close, which may change errno.
        SetReason(why, strerror(errno));
        if (fd >= 0)
            close(fd);
        freeaddrinfo(list);
        return -1;
    }
    freeaddrinfo(list);
    struct sockaddr_storage ss;
    socklen_t len = sizeof ss;
    // With port 0 the system picks a free port, and this is how the caller learns which.
    if (boundPort && getsockname(fd, reinterpret_cast<struct sockaddr*>(&ss), &len) == 0)
        *boundPort =
            ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<struct sockaddr_in6*>(&ss)->sin6_port
                                           : reinterpret_cast<struct sockaddr_in*>(&ss)->sin_port);
    return fd;
}

TetherLink::~TetherLink() {
    // Close comes first because its TLS goodbye still needs the session. The credentials go last,
    // since the session refers to them until it is released.
    Close();
    if (session_)
        g_GnuTLS.gnutls_deinit(static_cast<gnutls_session_t>(session_));
    if (clientCred_)
        g_GnuTLS.gnutls_certificate_free_credentials(
            static_cast<gnutls_certificate_credentials_t>(clientCred_));
}

std::unique_ptr<TetherLink> TetherLink::Connect(const std::string& host, int port,
                                                const std::string& trustPem, int timeoutMs,
                                                std::string* why, const std::string& localAddress) {
    if (host.empty() || port < 1 || port > 65535) {
        SetReason(why, "no host or port");
        return nullptr;
    }
    if (!tfp_gnutls_load(why))
        return nullptr;
    // One deadline covers the TCP connection and the handshake: of 10000 ms, a connection that
    // takes 3000 leaves 7000 for the handshake. A negative timeout counts as 0.
    int64_t deadline = TetherNowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    std::unique_ptr<TetherLink> link(new TetherLink());
    gnutls_certificate_credentials_t cred;
    if (g_GnuTLS.gnutls_certificate_allocate_credentials(&cred) < 0) {
        SetReason(why, "out of memory");
        return nullptr;
    }
    // Handing cred to the link at once lets its destructor free it on every early return below.
    link->clientCred_ = cred;
    int trusted;
    if (trustPem.empty()) {
        trusted = g_GnuTLS.gnutls_certificate_set_x509_system_trust(cred);
    } else {
        gnutls_datum_t d = {reinterpret_cast<unsigned char*>(const_cast<char*>(trustPem.data())),
                            static_cast<unsigned int>(trustPem.size())};
        trusted = g_GnuTLS.gnutls_certificate_set_x509_trust_mem(cred, &d, GNUTLS_X509_FMT_PEM);
    }
    // Both calls return the number of certificates loaded, or a negative error. With none loaded
    // no chain could be verified, so 0 fails as well.
    if (trusted <= 0) {
        SetReason(why, "no trusted certificate");
        return nullptr;
    }
    link->fd_ = ConnectTcp(host, port, localAddress, deadline, why);
    if (link->fd_ < 0)
        return nullptr;
    PeerOf(link->fd_, link->peerAddress_, link->peerPort_);
    gnutls_session_t s;
    if (g_GnuTLS.gnutls_init(&s, GNUTLS_CLIENT | GNUTLS_NONBLOCK) < 0) {
        SetReason(why, "out of memory");
        return nullptr;
    }
    link->session_ = s;
    g_GnuTLS.gnutls_set_default_priority(s);
    g_GnuTLS.gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, cred);
    // The TLS server name extension carries DNS names only, so an IP address is left out. The
    // certificate is still checked against host below.
    if (!IsAddressLiteral(host))
        g_GnuTLS.gnutls_server_name_set(s, GNUTLS_NAME_DNS, host.data(), host.size());
    // Chain and host name are checked inside the handshake.
    g_GnuTLS.gnutls_session_set_verify_cert(s, host.c_str(), 0);
    SetTransport(s, link->fd_);
    for (;;) {
        int r = g_GnuTLS.gnutls_handshake(s);
        if (r == GNUTLS_E_SUCCESS)
            break;
        if (g_GnuTLS.gnutls_error_is_fatal(r)) {
            std::string reason = g_GnuTLS.gnutls_strerror(r);
            if (r == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR) {
                gnutls_datum_t out;
                unsigned status = g_GnuTLS.gnutls_session_get_verify_cert_status(s);
                if (g_GnuTLS.gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509,
                                                                          &out, 0) == 0) {
                    // GnuTLS allocates this text, so it is copied and then released with the
                    // library's own function.
                    reason = reinterpret_cast<char*>(out.data);
                    g_GnuTLS.freeMemory(out.data);
                }
            }
            SetReason(why, reason);
            // handshaken_ is still false here, so Close drops the socket without a TLS goodbye.
            link->Close();
            return nullptr;
        }
        // The direction is 1 when GnuTLS was stopped while writing and 0 while reading; waiting
        // for the wrong event could last until the deadline.
        short events = g_GnuTLS.gnutls_record_get_direction(s) ? POLLOUT : POLLIN;
        if (!WaitFd(link->fd_, events, deadline)) {
            SetReason(why, "handshake timed out");
            link->Close();
            return nullptr;
        }
    }
    link->handshaken_ = true;
    return link;
}

std::unique_ptr<TetherLink> TetherLink::Accept(int listenFd, const TetherServerCredentials& creds) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<TetherLink> link(new TetherLink());
    link->fd_ = fd;
    PeerOf(fd, link->peerAddress_, link->peerPort_);
    gnutls_session_t s;
    // Returning here destroys the link, which closes the accepted descriptor.
    if (!creds.Handle() || g_GnuTLS.gnutls_init(&s, GNUTLS_SERVER | GNUTLS_NONBLOCK) < 0)
        return nullptr;
    link->session_ = s;
    link->buffered_ = true;
    // The kernel holds little for a peer that does not read; the rest waits
    // in the link's own bounded buffer.
    int sndbuf = 32 * 1024, one = 1;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    g_GnuTLS.gnutls_set_default_priority(s);
    // The session keeps a reference to the credentials, not a copy, so creds must outlive the
    // link.
    g_GnuTLS.gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, creds.Handle());
    g_GnuTLS.gnutls_certificate_server_set_request(s, GNUTLS_CERT_IGNORE);
    SetTransport(s, fd);
    // The callbacks get the link itself, because they need out_ as well as fd_. The object must
    // therefore stay at this address while the session lives.
    g_GnuTLS.gnutls_transport_set_ptr(s, link.get());
    g_GnuTLS.gnutls_transport_set_push_function(s, BufferedPush);
    g_GnuTLS.gnutls_transport_set_pull_function(s, BufferedPull);
    return link;
}

ssize_t TetherLink::BufferedPush(void* ptr, const void* data, size_t size) {
    auto* link = static_cast<TetherLink*>(ptr);
    // Taking every byte means GnuTLS never sees a full socket on this side. Nothing reaches the
    // peer until Flush runs.
    link->out_.append(static_cast<const char*>(data), size);
    return static_cast<ssize_t>(size);
}

ssize_t TetherLink::BufferedPull(void* ptr, void* data, size_t size) {
    auto* link = static_cast<TetherLink*>(ptr);
    return recv(link->fd_, data, size, 0);
}

// Makes one attempt without waiting. False with the link still open means that more input is
// needed and a later Pump tries again; a fatal error closes the link.
bool TetherLink::HandshakeStep(int* result) {
    int r = g_GnuTLS.gnutls_handshake(static_cast<gnutls_session_t>(session_));
    *result = r;
    if (r == GNUTLS_E_SUCCESS) {
        handshaken_ = true;
        return true;
    }
    if (g_GnuTLS.gnutls_error_is_fatal(r))
        Close();
    return false;
}

void TetherLink::Pump(size_t maxBytes) {
    if (closed_ || !session_)
        return;
    // Older output goes first. Flush is false only when the link has ended; a merely full socket
    // still lets reading go on.
    if (buffered_ && !out_.empty() && !Flush())
        return;
    if (!handshaken_) {
        int r;
        bool done = HandshakeStep(&r);
        // Handshake replies have only reached out_ so far. They must go out even when the
        // handshake is unfinished, or both sides would wait for each other.
        if (buffered_ && !closed_)
            Flush();
        if (!done)
            return;
    }
    gnutls_session_t s = static_cast<gnutls_session_t>(session_);
    char buf[16384];
    size_t taken = 0;
    // maxBytes is tested before each read, so the last read may pass it: with a limit of 20000 and
    // two full reads, 32768 bytes are taken. guard also bounds rounds that bring no data.
    for (int guard = 0; guard < 4096 && taken < maxBytes; ++guard) {
        ssize_t r = g_GnuTLS.gnutls_record_recv(s, buf, sizeof buf);
        if (r > 0) {
            taken += static_cast<size_t>(r);
            if (!reader_.Feed(buf, static_cast<size_t>(r))) {
                Close();
                return;
            }
            continue;
        }
        // 0 is the peer's orderly end of the TLS stream. Frames received before it remain in
        // reader_ for Next.
        if (r == 0) {
            Close();
            return;
        }
        if (r == GNUTLS_E_AGAIN)
            return;
        // Interruptions and non-fatal results, such as a warning alert, leave the session usable,
        // so reading goes on.
        if (r == GNUTLS_E_INTERRUPTED || !g_GnuTLS.gnutls_error_is_fatal(static_cast<int>(r)))
            continue;
        Close();
        return;
    }
}

bool TetherLink::Next(TetherFrame& out) {
    return reader_.Next(out);
}

bool TetherLink::HasPending() const {
    if (reader_.Pending() > 0)
        return true;
    // Bytes GnuTLS has already decrypted no longer make the socket readable. Without this check a
    // caller that only polls the descriptor could leave them lying after Pump stopped at its
    // limit.
    return session_ && handshaken_ && !closed_ &&
           g_GnuTLS.gnutls_record_check_pending(static_cast<gnutls_session_t>(session_)) > 0;
}

bool TetherLink::Flush() {
    size_t off = 0;
    while (off < out_.size() && fd_ >= 0) {
        ssize_t r = send(fd_, out_.data() + off, out_.size() - off, MSG_NOSIGNAL);
        if (r > 0) {
            off += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        // A full socket is no failure. If it takes 60 of 100 bytes, the other 40 stay in out_ for
        // a later Flush and the result is still true.
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Dropped first so that Close does not try to send these bytes again.
        out_.clear();
        Close();
        return false;
    }
    out_.erase(0, off);
    return fd_ >= 0;
}

bool TetherLink::Send(uint32_t kind, const std::string& payload, int timeoutMs) {
    if (!Ready())
        return false;
    std::string frame = TetherEncodeFrame(kind, payload.data(), payload.size());
    // Only a payload above kTetherMaxPayload gives an empty frame; the link stays open.
    if (frame.empty())
        return false;
    gnutls_session_t s = static_cast<gnutls_session_t>(session_);
    // A buffered link does not wait, so timeoutMs plays no part in this branch.
    if (buffered_) {
        // The push function takes every byte: each call sends a whole record.
        for (size_t off = 0; off < frame.size();) {
            ssize_t r = g_GnuTLS.gnutls_record_send(s, frame.data() + off, frame.size() - off);
            if (r <= 0) {
                out_.clear();
                Close();
                return false;
            }
            off += static_cast<size_t>(r);
        }
        // A peer that reads too slowly is cut off once more than kTetherMaxUnsent bytes remain
        // after the flush, which bounds the memory one link can hold.
        if (!Flush() || out_.size() > kTetherMaxUnsent) {
            out_.clear();
            Close();
            return false;
        }
        return true;
    }
    int64_t deadline = TetherNowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    size_t off = 0;
    while (off < frame.size()) {
        ssize_t r = g_GnuTLS.gnutls_record_send(s, frame.data() + off, frame.size() - off);
        if (r > 0) {
            off += static_cast<size_t>(r);
            continue;
        }
        if (r == GNUTLS_E_AGAIN || r == GNUTLS_E_INTERRUPTED) {
            // off has not moved, so the retry passes the same bytes again, as GnuTLS requires
            // after an incomplete send.
            if (WaitFd(fd_, POLLOUT, deadline))
                continue;
        }
        // Part of the frame may already be out. Any later frame would then be read as the rest of
        // this one, so the link cannot go on.
        Close();
        return false;
    }
    return true;
}

void TetherLink::Close() {
    // Makes repeated calls harmless: the descriptor is closed only once.
    if (fd_ < 0) {
        closed_ = true;
        return;
    }
    // The goodbye must come before close(fd_). GNUTLS_SHUT_WR sends it without waiting for the
    // peer's. On a buffered link it lands in out_, which is why the block below comes after it.
    if (session_ && handshaken_ && !closed_)
        g_GnuTLS.gnutls_bye(static_cast<gnutls_session_t>(session_), GNUTLS_SHUT_WR);
    if (buffered_ && !out_.empty()) {
        // One attempt only: what the socket does not take now is dropped, so closing never blocks.
        ssize_t r = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        (void)r;
        out_.clear();
    }
    close(fd_);
    fd_ = -1;
    closed_ = true;
}
