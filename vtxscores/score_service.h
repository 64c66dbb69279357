// The online score service: a directory and a lobby over TLS, served by one
// thread that never waits for a client. Sockets are non-blocking; what a
// client is sent waits in its link's bounded buffer, and a client that does
// not read is dropped when the buffer is full. Lobby connections that have
// not logged in are capped per address (logged-in players only by the user
// limit); one over the cap is told so at its login. When the
// table is full the oldest connection that has not logged in makes room. One
// that has not sent its login within the login deadline is dropped. Wrong
// passwords slow further logins of their account and address before any hash
// is made (login_guard.h); such a login is told how long to wait. Password hashes run in a small
// pool, the store's transactions on a thread of their own and its look-ups on another (with a
// connection of their own, so that they do not wait for a commit's sync); a
// client's next request waits until its last one is answered, so its
// requests are answered in order and each sees its own changes. Each turn of
// the loop serves first the connections whose login is of a name known at
// their address (the login guard's known names), and the others (whose
// handshakes a flood of guessers makes many) for a bounded share of the turn,
// looking at the first again after each, so that a player's login does not
// wait behind strangers' handshakes. Until its login is read a connection is
// served first when it comes from an address where a name is known and no
// login of another name came from lately (LoginGuard::TrustedAddress): a
// guesser's own account does not put its guesses ahead of her. The first
// ones, and the finished jobs, wait in an epoll of their own. The known names
// are kept in the store and read back at start.
#pragma once

#include <signal.h>
#include <stddef.h>
#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/tether_frame.h"
#include "platform/tether_link.h"
#include "vtxscores/login_guard.h"
#include "vtxscores/password.h"
#include "vtxscores/score_store.h"
#include "vtxscores/work_pool.h"

// Lobby error kinds (the id of a lobby error record).
enum LobbyErrorKind {
    kLobbyBadVersion = 1,
    kLobbyFull = 2,
    kLobbyClosed = 3,
    kLobbyWrongPassword = 4,
    kLobbyNameInUse = 5,
    kLobbyTooManyConnections = 6, // from this address, not logged in
    kLobbyTooManyGuesses = 7,     // word 0: seconds until a login may be tried again
};

struct ScoreServiceOptions {
    std::string address, cert, key, data;
    int directoryPort = 0, lobbyPort = 0;
    std::string lobbyHost;
    std::vector<std::string> games;
    std::string lobbyVersion = "1.0";
    size_t maxUsers = 1024; // logged in at once
    bool closed = false;
    size_t maxConnections = 4096; // lowered to what the descriptor limit allows
    size_t perAddress = 512;      // lobby connections not logged in, from one address
    int loginDeadlineMs = 5000;
    size_t hashThreads = 0; // 0: one per processor, 2 to 16
    LoginGuardOptions guard;
};

class ScoreService {
public:
    explicit ScoreService(const ScoreServiceOptions& o);
    ~ScoreService();
    // Opens the store and both ports and prints them; false with a line on stderr.
    bool Start();
    // Serves until *stop is set.
    void Run(volatile sig_atomic_t* stop);

private:
    struct Conn {
        uint64_t serial = 0;
        std::unique_ptr<TetherLink> link;
        std::string address;
        bool lobby = false;
        int64_t since = 0;
        bool loginSent = false; // the login deadline no longer applies
        bool counted = false;   // in perAddress_ (not logged in)
        int refusal = 0;        // a lobby error kind its login is answered with
        bool busy = false;      // a job of its request runs: its next frames wait
        bool dead = false;      // to be reaped
        bool trusted = false;   // served first (in trustedFd_): see the top of the file
        uint32_t events = 0;    // epoll interest registered
        int user = 0;           // lobby id once logged in
        std::string name, game;
        int room = -1;
    };
    struct Room {
        std::string name, password;
        std::set<int> members;
    };
    struct Game {
        int room = -1, owner = 0;
        std::string description, address;
        uint32_t session = 0, maxUsers = 0, port = 0, protocol = 1, passworded = 0;
    };

    void Accept(int fd, bool lobby);
    // Moves c to the epoll of the connections served first, or out of it.
    void SetTrusted(Conn& c, bool trusted);
    // The guard's known names that changed, as the store keeps them: by
    // (address, name), to keep (with the wall-clock time) or to delete.
    using KnownKey = std::pair<std::string, std::string>;
    struct KnownWrite {
        bool keep = false;
        int64_t wallMs = 0;
    };
    using KnownBatch = std::map<KnownKey, KnownWrite>;
    // Reads the known names back from the store into the guard.
    bool RestoreKnown();
    void TakeKnown(KnownBatch& into);
    static bool WriteKnown(ScoreStore& store, const KnownBatch& batch);
    // Hands the store thread what changed, one batch at a time.
    void SaveKnown();
    // The finished jobs and the trusted connections that wait, without waiting.
    void ServeTrusted();
    int EpollOf(const Conn& c) const { return c.trusted ? trustedFd_ : epollFd_; }
    void Serve(Conn& c, uint32_t events);
    void Interest(Conn& c);
    void Directory(Conn& c, const TetherFrame& f);
    void Login(Conn& c, const TetherFrame& f);
    void LoginLookup(uint64_t serial, const std::string& name, const std::string& game,
                     const SharedSecret& secret, const LoginGuard::TicketPtr& ticket, int attempt);
    void LoginFound(uint64_t serial, const std::string& name, const std::string& game,
                    const SharedSecret& secret, const LoginGuard::TicketPtr& ticket, int attempt,
                    const ScoreStore::Account& a);
    void LoginCreate(uint64_t serial, const std::string& name, const std::string& game,
                     const SharedSecret& secret, const LoginGuard::TicketPtr& ticket, int attempt,
                     const std::string& hash);
    void LoginAccepted(Conn& c, const std::string& name, const std::string& game);
    void LobbyFrame(Conn& c, const TetherFrame& f);
    void CreateOrEnterRoom(Conn& c, bool create, const TetherRecord& q, TetherRecord& a);
    void RegisterGame(Conn& c, const TetherRecord& q, TetherRecord& a);
    void UserMessage(Conn& c, const std::string& p);
    void Refuse(Conn& c, uint32_t frameKind, int code, uint32_t word = 0);
    // Makes room for one more connection: false when every one is logged in.
    bool Evict();
    void Uncount(Conn& c);
    void Drop(Conn& c);
    void Reap();
    void Logout(Conn& c);
    void Expire(int64_t now);
    Conn* Find(uint64_t serial);
    // The connection of a job that ended, when it is still there to answer.
    Conn* Resume(uint64_t serial);
    void SendRecord(Conn& c, uint32_t kind, const TetherRecord& r);
    void SendUser(Conn& c, int from, const std::string& payload);
    void ToRoom(int room, uint32_t kind, const TetherRecord& r);
    void LeaveRoom(Conn& c);
    Conn* User(int id);
    bool Serves(const std::string& game) const;

    ScoreServiceOptions opt_;
    LoginGuard guard_; // outlives the pools, whose jobs hold its tickets
    TetherServerCredentials creds_;
    ScoreStore store_, reader_; // used only by storeJobs_ and lookups_
    int dirFd_ = -1, lobbyFd_ = -1, epollFd_ = -1, wakeFd_ = -1;
    int trustedFd_ = -1; // the epoll of the trusted connections and the finished jobs
    std::unique_ptr<WorkPool> hashes_, storeJobs_, lookups_;
    std::unordered_map<uint64_t, std::unique_ptr<Conn>> conns_;
    std::unordered_map<std::string, size_t> perAddress_; // not logged in
    std::set<uint64_t> idle_;          // not logged in and no login sent, oldest first
    std::map<int, uint64_t> users_;    // lobby id -> connection
    std::map<std::string, int> names_; // logged-in name -> lobby id
    std::vector<uint64_t> dead_;
    std::set<uint64_t> ready_; // frames or decrypted bytes wait inside the link
    KnownBatch knownWriting_;  // the batch on the store thread
    bool knownSaving_ = false;
    std::map<int, Room> rooms_;
    std::map<int, Game> games_;
    uint64_t nextSerial_ = 16;
    int nextUser_ = 1, nextRoom_ = 1, nextGame_ = 1;
};
