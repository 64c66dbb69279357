/*
 * Serves a directory port and a lobby port from one epoll loop, whose thread owns the tables of
 * connections, users, rooms and games. Hashing, lookups and store writes run as jobs on worker
 * pools, and each hands back a completion that the loop thread runs; the connection is marked busy
 * meanwhile and found again by its serial, as it may have gone. Drop merely marks a connection
 * dead, and Reap frees it once no caller holds a reference. Start must have succeeded before Run
 * is called.
 */
#include "vtxscores/score_service.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <tuple>

#include "vtxscores/score_text.h"

namespace {

// These keys share their number space with the serials that mark connections in epoll, so no
// connection may get a serial of 1 to 4.
constexpr uint64_t kDirectoryKey = 1, kLobbyKey = 2, kWakeKey = 3, kTrustedKey = 4;
// A client's share of one turn of the loop: what is read of it stays close
// to what is answered, so that a busy client's turn stays short.
constexpr size_t kReadBudget = 4096;
constexpr int kFramesPerTurn = 16;
constexpr int kAcceptsPerTurn = 256;
constexpr int kDescriptorReserve = 64;
// Connections beyond the table, held only to tell a login that the service
// is full when every connection in the table is logged in.
constexpr size_t kRefusalReserve = 32;
constexpr int64_t kForgetEveryMs = 10000;
// What one turn of the loop spends on connections from addresses no name
// logged in from; the rest wait for the next turn (at least one is served).
constexpr int64_t kStrangerTurnMs = 2;
// The store thread's queue of the known names' batches (no client's address).
const char* const kKnownSource = "known names";

// Milliseconds of the wall clock: the store keeps the known names' times
// across restarts, which the monotonic clock does not count.
int64_t WallNowMs() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string U32(uint32_t v) {
    std::string s;
    TetherPutU32(s, v);
    return s;
}

std::string PackIds(const std::vector<int>& ids) {
    std::string s;
    for (int id : ids)
        TetherPutU32(s, static_cast<uint32_t>(id));
    return s;
}

// format must be a literal with at most three %s; printf ignores the arguments it does not use.
void Say(const char* format, const std::string& a, const std::string& b = "",
         const std::string& c = "") {
    printf(format, a.c_str(), b.c_str(), c.c_str());
    fflush(stdout);
}

// The descriptors this process may hold, raised to the hard limit.
size_t RaiseDescriptorLimit() {
    struct rlimit rl;
    if (getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return 1024;
    if (rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
        getrlimit(RLIMIT_NOFILE, &rl);
    }
    return rl.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<size_t>(rl.rlim_cur);
}

} // namespace

ScoreService::ScoreService(const ScoreServiceOptions& o) : opt_(o), guard_(o.guard) {}

// The pools go first, since their jobs use the stores, the guard and wakeFd_; the descriptors are
// closed when no job and no connection needs them any more.
ScoreService::~ScoreService() {
    hashes_.reset();
    storeJobs_.reset();
    lookups_.reset();
    conns_.clear();
    for (int fd : {dirFd_, lobbyFd_, epollFd_, trustedFd_, wakeFd_})
        if (fd >= 0)
            close(fd);
}

bool ScoreService::Serves(const std::string& game) const {
    return std::find(opt_.games.begin(), opt_.games.end(), game) != opt_.games.end();
}

ScoreService::Conn* ScoreService::Find(uint64_t serial) {
    auto it = conns_.find(serial);
    return it == conns_.end() ? nullptr : it->second.get();
}

// Ends the busy state after a connection's last job. It goes into ready_ because frames that
// queued up during the job raise no new epoll event. On null the connection has gone or its link
// has closed, and the completion must stop. Steps that go on to a further job use Find and leave
// busy set.
ScoreService::Conn* ScoreService::Resume(uint64_t serial) {
    Conn* c = Find(serial);
    if (!c)
        return nullptr;
    c->busy = false;
    if (c->dead || !c->link->Ready()) {
        Drop(*c);
        return nullptr;
    }
    ready_.insert(serial);
    return c;
}

// Users are found through their connection's serial, so one that was dropped but not yet reaped
// counts as offline. Id 0 stands for no user and gives null.
ScoreService::Conn* ScoreService::User(int id) {
    auto it = users_.find(id);
    if (id == 0 || it == users_.end())
        return nullptr;
    Conn* c = Find(it->second);
    return c && !c->dead && c->link->Ready() ? c : nullptr;
}

bool ScoreService::Start() {
    std::string why;
    if (!store_.Open(opt_.data, &why) || !reader_.Open(opt_.data, &why)) {
        fprintf(stderr, "vtxscores: cannot open the score store: %s\n", why.c_str());
        return false;
    }
    if (!RestoreKnown()) {
        fprintf(stderr, "vtxscores: cannot read the known names from %s\n", store_.Path().c_str());
        return false;
    }
    if (!creds_.Load(opt_.cert, opt_.key, &why)) {
        fprintf(stderr, "vtxscores: cannot load the certificate: %s\n", why.c_str());
        return false;
    }
    size_t limit = RaiseDescriptorLimit();
    // Connections get what the limit leaves after both reserves: with a limit of 1024 and
    // maxConnections at 2000, 1024 - 64 - 32 = 928. A limit of 160 or less falls back to 64.
    if (limit < opt_.maxConnections + kDescriptorReserve + kRefusalReserve)
        opt_.maxConnections = limit > 2 * kDescriptorReserve + kRefusalReserve
                                  ? limit - kDescriptorReserve - kRefusalReserve
                                  : 64;
    int dirPort = 0, lobbyPort = 0;
    dirFd_ = TetherListen(opt_.address, opt_.directoryPort, &dirPort, &why);
    if (dirFd_ >= 0)
        lobbyFd_ = TetherListen(opt_.address, opt_.lobbyPort, &lobbyPort, &why);
    if (dirFd_ < 0 || lobbyFd_ < 0) {
        fprintf(stderr, "vtxscores: cannot listen on %s: %s\n", opt_.address.c_str(), why.c_str());
        return false;
    }
    // Replaces the port asked for with the one TetherListen reported, because Directory tells
    // clients this value.
    opt_.lobbyPort = lobbyPort;
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    trustedFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || trustedFd_ < 0 || wakeFd_ < 0) {
        fprintf(stderr, "vtxscores: %s\n", strerror(errno));
        return false;
    }
    // The finished jobs and the trusted connections wait in an epoll of their
    // own, itself one of the main one's descriptors.
    for (auto [epoll, fd, key] : {std::tuple<int, int, uint64_t>{epollFd_, dirFd_, kDirectoryKey},
                                  {epollFd_, lobbyFd_, kLobbyKey},
                                  {epollFd_, trustedFd_, kTrustedKey},
                                  {trustedFd_, wakeFd_, kWakeKey}}) {
        // Level-triggered, so whatever is left unhandled is reported by the next wait. The trusted
        // epoll counts as readable while one of its own descriptors is ready, which is how a
        // finished job or a trusted client ends the wait in Run.
        struct epoll_event ev = {};
        ev.events = EPOLLIN;
        ev.data.u64 = key;
        epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    // Without a setting there are as many hashing threads as cores, held between 2 and 16: 8 cores
    // give 8, 32 give 16, and an unknown count, reported as 0, gives 2.
    size_t threads = opt_.hashThreads;
    if (threads == 0)
        threads = std::min<size_t>(16, std::max<size_t>(2, std::thread::hardware_concurrency()));
    hashes_ = std::make_unique<WorkPool>(threads, wakeFd_);
    // One thread each: after Start, store_ is used on the store thread alone until Run has ended
    // the pools, and reader_ on the lookup thread alone.
    storeJobs_ = std::make_unique<WorkPool>(1, wakeFd_);
    lookups_ = std::make_unique<WorkPool>(1, wakeFd_);
    printf("directory port %d\nlobby port %d\n", dirPort, lobbyPort);
    fflush(stdout);
    return true;
}

void ScoreService::Accept(int fd, bool lobby) {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
        std::unique_ptr<TetherLink> link = TetherLink::Accept(fd, creds_);
        if (!link)
            return;
        const std::string& address = link->PeerAddress();
        int refusal = 0;
        bool full = false;
        // Each success of Evict frees at least one place, so the loop ends. With maxConnections
        // 100 and 103 held, it takes up to four evictions to get to 99.
        while (conns_.size() >= opt_.maxConnections && !full)
            full = !Evict();
        if (full) {
            // Every connection is a player: a login is told the service is
            // full; the directory's short answer is still given.
            if (conns_.size() >= opt_.maxConnections + kRefusalReserve)
                continue; // the link closes as it goes
            if (lobby)
                refusal = kLobbyFull;
        }
        // perAddress_ counts the lobby connections that have not logged in yet; LoginAccepted
        // gives the place back. Refused ones are left out of the count.
        auto n = perAddress_.find(address);
        if (lobby && !refusal && n != perAddress_.end() && n->second >= opt_.perAddress)
            refusal = kLobbyTooManyConnections;
        auto c = std::make_unique<Conn>();
        c->serial = nextSerial_++;
        c->address = address;
        c->lobby = lobby;
        c->since = TetherNowMs();
        c->link = std::move(link);
        c->trusted = guard_.TrustedAddress(address, c->since);
        struct epoll_event ev = {};
        ev.events = EPOLLIN;
        ev.data.u64 = c->serial;
        if (epoll_ctl(EpollOf(*c), EPOLL_CTL_ADD, c->link->Fd(), &ev) != 0)
            continue;
        c->events = EPOLLIN;
        // Only noted here: Login sends it once the client's login has arrived.
        c->refusal = refusal;
        if (lobby && !refusal) {
            c->counted = true;
            ++perAddress_[address];
        }
        idle_.insert(c->serial);
        conns_[c->serial] = std::move(c);
    }
}

// Moves a connection between the two epolls. It must be taken out before c.trusted changes,
// because EpollOf chooses by that flag, and it keeps the events it waited for. The connection may
// be dropped here, so the caller has to look at c.dead afterwards.
void ScoreService::SetTrusted(Conn& c, bool trusted) {
    if (c.trusted == trusted || c.dead)
        return;
    struct epoll_event ev = {};
    ev.events = c.events;
    ev.data.u64 = c.serial;
    epoll_ctl(EpollOf(c), EPOLL_CTL_DEL, c.link->Fd(), nullptr);
    c.trusted = trusted;
    if (epoll_ctl(EpollOf(c), EPOLL_CTL_ADD, c.link->Fd(), &ev) != 0)
        Drop(c);
}

bool ScoreService::RestoreKnown() {
    std::vector<ScoreStore::Known> rows;
    int64_t wall = WallNowMs(), now = TetherNowMs();
    if (!store_.LoadKnown(wall - opt_.guard.knownMs, &rows))
        return false;
    std::vector<LoginGuard::KnownName> names;
    names.reserve(rows.size());
    // Turns each row's wall time into the guard's monotonic time by its age: a login 5000 ms ago
    // becomes now - 5000. A time in the future, as after the wall clock was set back, counts as
    // age 0. The order of the rows is kept, as Restore wants the least recently used first.
    for (ScoreStore::Known& r : rows)
        names.push_back(
            {std::move(r.address), std::move(r.name), now - std::max<int64_t>(0, wall - r.lastMs)});
    guard_.Restore(names);
    return true;
}

// Adds the guard's changes to a batch, the newer one replacing an older one for the same address
// and name. Times go back to the wall clock by their age, the reverse of RestoreKnown.
void ScoreService::TakeKnown(KnownBatch& into) {
    LoginGuard::KnownChanges changes = guard_.TakeKnownChanges();
    int64_t wall = WallNowMs(), now = TetherNowMs();
    for (const auto& k : changes.kept)
        into[{k.address, k.name}] = KnownWrite{true, wall - (now - k.lastMs)};
    for (const auto& k : changes.dropped)
        into[{k.address, k.name}] = KnownWrite{false, 0};
}

bool ScoreService::WriteKnown(ScoreStore& store, const KnownBatch& batch) {
    std::vector<ScoreStore::Known> kept;
    std::vector<KnownKey> dropped;
    for (const auto& w : batch) {
        if (w.second.keep)
            kept.push_back({w.first.first, w.first.second, w.second.wallMs});
        else
            dropped.push_back(w.first);
    }
    return store.SaveKnown(kept, dropped);
}

// One batch is under way at a time; changes made meanwhile stay in the guard until a later turn.
void ScoreService::SaveKnown() {
    if (knownSaving_)
        return;
    TakeKnown(knownWriting_);
    if (knownWriting_.empty())
        return;
    knownSaving_ = true;
    // The job gets a copy, and knownWriting_ stays filled until the completion has run, so that
    // Run can write the batch again if it stops before that.
    KnownBatch batch = knownWriting_;
    storeJobs_->Post(kKnownSource, [this, batch]() -> WorkPool::Completion {
        // Lost when the store fails (the names stay known until a restart),
        // as a login's account is.
        WriteKnown(store_, batch);
        return [this] {
            knownSaving_ = false;
            knownWriting_.clear();
        };
    });
}

// Picks first a connection that has sent no login, clearing idle_ of entries that no longer
// qualify, then a login in progress. Logged-in users are spared: false means that no other
// connection can give way. It reaps at once, since Accept counts on conns_ having shrunk, so the
// caller must hold no Conn.
bool ScoreService::Evict() {
    Conn* victim = nullptr;
    for (auto it = idle_.begin(); it != idle_.end() && !victim;) {
        Conn* c = Find(*it);
        if (c && !c->dead && c->user == 0)
            victim = c;
        else
            it = idle_.erase(it);
    }
    if (!victim) {
        // A login in progress, the oldest.
        for (auto& entry : conns_) {
            Conn& c = *entry.second;
            if (!c.dead && c.user == 0 && (!victim || c.serial < victim->serial))
                victim = &c;
        }
    }
    if (!victim)
        return false;
    if (victim->lobby && victim->link->Ready()) {
        TetherRecord r;
        r.id = kLobbyFull;
        victim->link->Send(kTetherFrameLobbyError, TetherEncodeRecord(r), 0);
    }
    Drop(*victim);
    Reap();
    return true;
}

// Called both when a login succeeds and when the connection is reaped; the counted flag makes the
// second call do nothing. Entries that reach zero are erased, so the table does not grow with
// every address seen.
void ScoreService::Uncount(Conn& c) {
    if (!c.counted)
        return;
    c.counted = false;
    auto n = perAddress_.find(c.address);
    if (n != perAddress_.end() && --n->second == 0)
        perAddress_.erase(n);
}

// Asks epoll for what the connection can use now. A busy one is not read, and if EPOLLIN stayed
// set its unread bytes would be reported on every wait. EPOLLOUT is wanted only while unsent bytes
// remain, as a socket with room would otherwise report it each time.
void ScoreService::Interest(Conn& c) {
    if (c.dead || c.link->Fd() < 0)
        return;
    uint32_t want = (c.busy ? 0u : static_cast<uint32_t>(EPOLLIN)) |
                    (c.link->Unsent() > 0 ? static_cast<uint32_t>(EPOLLOUT) : 0u);
    if (want == c.events)
        return;
    struct epoll_event ev = {};
    ev.events = want;
    ev.data.u64 = c.serial;
    epoll_ctl(EpollOf(c), EPOLL_CTL_MOD, c.link->Fd(), &ev);
    c.events = want;
}

// A failed send drops the connection, so it may be dead when this returns; the reference itself
// stays valid until Reap.
void ScoreService::SendRecord(Conn& c, uint32_t kind, const TetherRecord& r) {
    if (c.dead)
        return;
    if (!c.link->Send(kind, TetherEncodeRecord(r), 0))
        Drop(c);
    else
        Interest(c);
}

void ScoreService::SendUser(Conn& c, int from, const std::string& payload) {
    TetherRecord r;
    r.id = from;
    r.strings = {payload};
    SendRecord(c, kTetherFrameUser, r);
}

void ScoreService::ToRoom(int room, uint32_t kind, const TetherRecord& r) {
    auto it = rooms_.find(room);
    if (it == rooms_.end())
        return;
    std::vector<int> members(it->second.members.begin(), it->second.members.end());
    for (int id : members)
        if (Conn* m = User(id))
            SendRecord(*m, kind, r);
}

// The user is removed before the notice goes out, so it reaches those who stay. c.user must still
// be set, which is why Logout clears it last.
void ScoreService::LeaveRoom(Conn& c) {
    auto it = rooms_.find(c.room);
    c.room = -1;
    if (it == rooms_.end())
        return;
    it->second.members.erase(c.user);
    TetherRecord left;
    left.id = c.user;
    ToRoom(it->first, 4, left);
}

// May be called more than once: the dead flag keeps the serial from being listed twice. The
// descriptor leaves epoll before Close, while its number is still known. The user's name, room and
// games stay taken until Reap calls Logout.
void ScoreService::Drop(Conn& c) {
    if (c.link->Fd() >= 0)
        epoll_ctl(EpollOf(c), EPOLL_CTL_DEL, c.link->Fd(), nullptr);
    c.link->Close();
    if (!c.dead) {
        c.dead = true;
        dead_.push_back(c.serial);
    }
}

// Games go first, each announced as gone to the room it was offered in, then the room, then the id
// and name. A cleared c.user makes a second call do nothing.
void ScoreService::Logout(Conn& c) {
    if (c.user == 0)
        return;
    Say("logout %s\n", c.name);
    for (auto it = games_.begin(); it != games_.end();) {
        if (it->second.owner != c.user) {
            ++it;
            continue;
        }
        TetherRecord gone;
        gone.id = it->first;
        int room = it->second.room;
        it = games_.erase(it);
        ToRoom(room, 8, gone);
    }
    LeaveRoom(c);
    users_.erase(c.user);
    names_.erase(c.name);
    c.user = 0;
}

void ScoreService::Reap() {
    while (!dead_.empty()) {
        // The serial is taken off the list before the work, because Logout may append to dead_;
        // the loop goes on until those are reaped too.
        uint64_t serial = dead_.back();
        dead_.pop_back();
        auto it = conns_.find(serial);
        if (it == conns_.end())
            continue;
        Conn& c = *it->second;
        Logout(c); // may drop others whose buffers overflow
        Uncount(c);
        idle_.erase(serial);
        ready_.erase(serial);
        conns_.erase(it);
    }
}

// Sends the code and ends the connection. A word is added for the seconds left of a delay; 0
// leaves it out.
void ScoreService::Refuse(Conn& c, uint32_t frameKind, int code, uint32_t word) {
    TetherRecord r;
    r.id = code;
    if (word)
        r.words = {word};
    SendRecord(c, frameKind, r);
    printf("login refused (%s %d)\n", frameKind == kTetherFrameLobbyError ? "lobby error" : "error",
           code);
    fflush(stdout);
    Drop(c);
}

void ScoreService::Directory(Conn& c, const TetherFrame& f) {
    if (f.kind != kTetherFrameData) {
        Drop(c);
        return;
    }
    // The name ends at the first NUL; without one, find gives npos and substr takes the whole
    // payload.
    std::string game = f.payload.substr(0, f.payload.find('\0'));
    if (!Serves(game)) {
        Drop(c);
        return;
    }
    std::string host = opt_.lobbyHost.empty() ? opt_.address : opt_.lobbyHost;
    std::string answer = host + ":" + std::to_string(opt_.lobbyPort);
    if (!c.link->Send(kTetherFrameData, answer, 0))
        Drop(c);
}

// Runs the cheap checks first and asks the guard last, so that a login refused for another reason
// takes up no attempt. LoginLookup then starts a chain of jobs through LoginFound, and LoginCreate
// for a new name, to LoginAccepted or a refusal.
void ScoreService::Login(Conn& c, const TetherFrame& f) {
    TetherRecord r;
    if (f.kind != kTetherFrameLogin || !TetherDecodeRecord(f.payload.data(), f.payload.size(), r) ||
        r.strings.size() != 4) {
        Refuse(c, kTetherFrameLoginFail, 2);
        return;
    }
    std::string game = r.strings[0], version = r.strings[1], name = r.strings[2];
    auto secret = std::make_shared<Secret>();
    secret->text = r.strings[3];
    Wipe(r.strings[3]);
    // From here on Expire leaves the connection alone, and Evict takes it only when no connection
    // without a login is left.
    c.loginSent = true;
    idle_.erase(c.serial);
    // Served first from here on only when the name is known at its address.
    SetTrusted(c, guard_.KnownLogin(name, c.address, TetherNowMs()));
    if (c.dead)
        return;
    int64_t waitMs = 0;
    LoginGuard::TicketPtr ticket;
    if (c.refusal) {
        Refuse(c, kTetherFrameLobbyError, c.refusal);
    } else if (version != opt_.lobbyVersion) {
        Refuse(c, kTetherFrameLobbyError, 1);
    } else if (opt_.closed || !Serves(game)) {
        Refuse(c, kTetherFrameLobbyError, 3);
    } else if (users_.size() >= opt_.maxUsers) {
        Refuse(c, kTetherFrameLobbyError, 2);
    } else if (!PlainText(name) || secret->text.empty()) {
        Refuse(c, kTetherFrameLoginFail, 2);
    } else if (names_.count(name)) {
        Refuse(c, kTetherFrameLoginFail, 10);
    } else if (!(ticket = guard_.Admit(name, c.address, TetherNowMs(), &waitMs))) {
        // Rounded up, so that the client does not come back too early: 1 ms gives 1, 1000 gives 1,
        // 1001 gives 2. waitMs is at least 1, so the result is not the 0 that Refuse leaves out.
        uint32_t seconds = static_cast<uint32_t>((waitMs + 999) / 1000);
        Refuse(c, kTetherFrameLobbyError, kLobbyTooManyGuesses, seconds);
    } else {
        LoginLookup(c.serial, name, game, secret, ticket, 0);
    }
}

// serial must belong to a connection that is still there, which both callers have made sure of.
// Busy stays set until the login's last job has ended, so no further frame of the client is
// handled in between. attempt is 0, or 1 after another login made the account first.
void ScoreService::LoginLookup(uint64_t serial, const std::string& name, const std::string& game,
                               const SharedSecret& secret, const LoginGuard::TicketPtr& ticket,
                               int attempt) {
    Conn* c = Find(serial);
    c->busy = true;
    Interest(*c);
    lookups_->Post(c->address, [=]() -> WorkPool::Completion {
        ScoreStore::Account a = reader_.FindAccount(name);
        return [=] { LoginFound(serial, name, game, secret, ticket, attempt, a); };
    });
}

void ScoreService::LoginFound(uint64_t serial, const std::string& name, const std::string& game,
                              const SharedSecret& secret, const LoginGuard::TicketPtr& ticket,
                              int attempt, const ScoreStore::Account& a) {
    Conn* c = Find(serial);
    // The client has gone. The completion's copy of the ticket goes with it, and an unsettled
    // ticket is given up without being counted.
    if (!c || c->dead) {
        if (c)
            c->busy = false;
        return;
    }
    if (!a.ok) {
        c->busy = false;
        Refuse(*c, kTetherFrameLoginFail, 2);
        return;
    }
    if (a.exists) {
        std::string hash = a.hash;
        hashes_->Post(c->address, [=]() -> WorkPool::Completion {
            bool match = CheckPassword(secret->text, hash);
            // Settled on the hashing thread whether or not the client is still connected: hanging
            // up during the check does not keep a wrong password from being counted.
            ticket->Settle(match, TetherNowMs());
            return [=] {
                Conn* c = Resume(serial);
                if (!c)
                    return;
                if (match)
                    LoginAccepted(*c, name, game);
                else
                    Refuse(*c, kTetherFrameLobbyError, kLobbyWrongPassword);
                Interest(*c);
            };
        });
    } else {
        // No such account yet: a login with a new name makes one, with the password given.
        hashes_->Post(c->address, [=]() -> WorkPool::Completion {
            std::string hash = HashPassword(secret->text);
            return [=] { LoginCreate(serial, name, game, secret, ticket, attempt, hash); };
        });
    }
}

void ScoreService::LoginCreate(uint64_t serial, const std::string& name, const std::string& game,
                               const SharedSecret& secret, const LoginGuard::TicketPtr& ticket,
                               int attempt, const std::string& hash) {
    Conn* c = Find(serial);
    if (!c || c->dead) {
        if (c)
            c->busy = false;
        return;
    }
    if (hash.empty()) {
        c->busy = false;
        Refuse(*c, kTetherFrameLoginFail, 2);
        return;
    }
    // Between the lookup and CreateAccount another login may have made the same name. kExists then
    // leads to one more lookup with attempt 1, and a second kExists is refused, so the chain ends.
    // The ticket is still unsettled at that point and serves the second round.
    storeJobs_->Post(c->address, [=]() -> WorkPool::Completion {
        ScoreStore::Created made = store_.CreateAccount(name, hash);
        if (made == ScoreStore::Created::kCreated)
            ticket->Settle(true, TetherNowMs()); // its first login, a right one
        return [=] {
            if (made == ScoreStore::Created::kExists && attempt == 0) {
                // Made by another login meanwhile: check against that one.
                if (Conn* c = Find(serial); c && !c->dead)
                    LoginLookup(serial, name, game, secret, ticket, 1);
                else if (c)
                    c->busy = false;
                return;
            }
            Conn* c = Resume(serial);
            if (!c)
                return;
            if (made == ScoreStore::Created::kCreated)
                LoginAccepted(*c, name, game);
            else
                Refuse(*c, kTetherFrameLoginFail, 2);
            Interest(*c);
        };
    });
}

// Asks again what Login asked, because other logins may have ended during the jobs: two of the
// same name can both pass Login, and the one whose completion runs first gets it while the other
// is refused. users_ and names_ are filled together, as Logout empties them together.
void ScoreService::LoginAccepted(Conn& c, const std::string& name, const std::string& game) {
    if (names_.count(name)) {
        Refuse(c, kTetherFrameLoginFail, 10);
        return;
    }
    if (users_.size() >= opt_.maxUsers) {
        Refuse(c, kTetherFrameLobbyError, kLobbyFull);
        return;
    }
    Uncount(c);
    c.user = nextUser_++;
    c.name = name;
    c.game = game;
    users_[c.user] = c.serial;
    names_[name] = c.user;
    // Printed before the answer, so that whoever saw the login can read it.
    printf("login %s id %d\n", name.c_str(), c.user);
    fflush(stdout);
    TetherRecord accepted;
    accepted.id = c.user;
    SendRecord(c, kTetherFrameLoginOk, accepted);
    // Where the lobby sees this user come from.
    std::string nat = U32(5) + U32(static_cast<uint32_t>(c.link->PeerPort())) + c.address;
    SendUser(c, 0, nat);
}

// The payload starts with a 32-bit type, and the bytes after it depend on that. Messages too short
// for their type or of an unknown type are ignored; a score that does not parse drops the client.
void ScoreService::UserMessage(Conn& c, const std::string& p) {
    if (p.size() < 4)
        return;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p.data());
    uint32_t type = TetherGetU32(b);
    uint64_t serial = c.serial;
    if ((type == 3 || type == 4) && p.size() >= 8) {
        uint32_t id = TetherGetU32(b + 4);
        std::string table = p.substr(8);
        std::string who = c.name;
        // Id 0 and the user's own id both mean the user. Another id must belong to someone online;
        // else who is empty and the answer is a score of 0 or a rank of 0, without asking the
        // store.
        if (id != 0 && static_cast<int>(id) != c.user) {
            Conn* other = User(static_cast<int>(id));
            who = other ? other->name : "";
        }
        std::string game = c.game;
        // Holds back further frames until the answer is sent, which keeps a client's requests in
        // order. Interest need not be called, as Serve does it on its way out.
        c.busy = true;
        lookups_->Post(c.address, [=]() -> WorkPool::Completion {
            ScoreStore::Stored s = who.empty() ? ScoreStore::Stored{true, false, 0.0, 0}
                                   : type == 3 ? reader_.Score(game, table, who)
                                               : reader_.Rank(game, table, who);
            return [=] {
                Conn* c = Resume(serial);
                if (!c)
                    return;
                if (!s.ok) {
                    Drop(*c);
                } else if (type == 3) {
                    SendUser(*c, 0,
                             U32(3) + U32(id) + U32(static_cast<uint32_t>(table.size())) + table +
                                 FormatScore(s.has ? s.score : 0.0));
                } else {
                    SendUser(*c, 0, U32(4) + U32(id) + U32(s.rank) + table);
                }
                Interest(*c);
            };
        });
    } else if (type == 1 && p.size() >= 8) {
        uint32_t n = TetherGetU32(b + 4);
        double v;
        // After n come n bytes of table name and then the score as text: for "laps" and "12.5" n
        // is 4, the payload 16 bytes, and the score starts at 12. The test subtracts from a size
        // known to be at least 8, so a huge n cannot wrap it.
        if (n > p.size() - 8)
            return;
        std::string table = p.substr(8, n);
        if (!PlainText(table) || !ParseScore(p.substr(8 + n), v)) {
            Drop(c);
            return;
        }
        std::string game = c.game, name = c.name;
        int user = c.user;
        c.busy = true;
        storeJobs_->Post(c.address, [=]() -> WorkPool::Completion {
            bool stored = store_.SetScore(game, table, name, v);
            return [=] {
                Conn* c = Resume(serial);
                if (!c)
                    return;
                if (!stored) {
                    // Not stored: the client must not be told it was.
                    Drop(*c);
                    return;
                }
                Say("score %s %s %s\n", name, table, FormatScore(v));
                SendUser(*c, 0,
                         U32(3) + U32(static_cast<uint32_t>(user)) + U32(n) + table +
                             FormatScore(v));
                Interest(*c);
            };
        });
    } else if (type == 8 && p.size() >= 12) {
        uint32_t n = TetherGetU32(b + 4);
        // Two counted strings: type, n, n bytes, m, m bytes. With n = 3, m is read at 11 and its
        // bytes start at 15. This test leaves room for the four bytes of m, the next one for its
        // text.
        if (n > p.size() - 12)
            return;
        uint32_t m = TetherGetU32(b + 8 + n);
        if (m > p.size() - 12 - n)
            return;
        SendUser(c, 0,
                 U32(7) + U32(static_cast<uint32_t>(c.user)) + U32(n) + p.substr(8, n) +
                     p.substr(12 + n, m));
    } else if (type == 9) {
        SendUser(c, 0, U32(10) + U32(static_cast<uint32_t>(c.user)) + p.substr(4));
    } else if (type == 12 && p.size() >= 12) {
        uint32_t to = TetherGetU32(b + 4), n = TetherGetU32(b + 8);
        // The n bytes after the two numbers are skipped and the rest is passed on; if the receiver
        // is not online the message is lost without an answer.
        if (n > p.size() - 12)
            return;
        if (Conn* other = User(static_cast<int>(to)))
            SendUser(*other, c.user,
                     U32(13) + U32(static_cast<uint32_t>(c.user)) + p.substr(12 + n));
    }
}

// A new room (its name plain text; every user hears of it), or the room
// asked for when it exists and the password fits (else the answer's code);
// then the user moves there.
void ScoreService::CreateOrEnterRoom(Conn& c, bool create, const TetherRecord& q, TetherRecord& a) {
    int room;
    if (create) {
        if (!PlainText(q.String(0)))
            return;
        room = nextRoom_++;
        rooms_[room] = Room{q.String(0), q.String(1), {}};
        TetherRecord changed;
        std::vector<int> online;
        for (const auto& u : users_)
            online.push_back(u.first);
        for (int id : online)
            if (Conn* o = User(id))
                SendRecord(*o, 6, changed);
    } else {
        room = q.id;
        auto r = rooms_.find(room);
        if (r == rooms_.end()) {
            a.id = 0;
            a.words = {17};
            return;
        }
        if (!r->second.password.empty() && !SameSecret(q.String(0), r->second.password)) {
            a.id = 0;
            a.words = {16};
            return;
        }
    }
    // Entering the room one is already in changes nothing. Otherwise the old room is left first,
    // as a user is in one room at most, and the newcomer is added after the notice, so that it
    // goes to the others alone.
    if (c.room != room) {
        LeaveRoom(c);
        TetherRecord entered;
        entered.id = c.user;
        entered.strings = {"", c.name};
        ToRoom(room, 3, entered);
        rooms_[room].members.insert(c.user);
        c.room = room;
    }
    a.id = create ? room : 1;
}

// A game offered in the user's room, listed to the room.
void ScoreService::RegisterGame(Conn& c, const TetherRecord& q, TetherRecord& a) {
    if (c.room < 0)
        return;
    Game g;
    g.room = c.room;
    g.owner = c.user;
    g.session = q.Word(0);
    g.maxUsers = q.Word(1);
    g.port = q.Word(2);
    g.protocol = q.Word(3);
    g.passworded = q.Word(4);
    g.description = q.String(0);
    g.address = q.String(1);
    int id = nextGame_++;
    // The game stays tied to this room when its owner moves to another; Logout removes it.
    games_[id] = g;
    a.id = id;
    TetherRecord listed;
    listed.id = id;
    listed.strings = {g.description};
    listed.words = {g.session, g.maxUsers, 0, 0};
    ToRoom(c.room, 7, listed);
}

void ScoreService::LobbyFrame(Conn& c, const TetherFrame& f) {
    if (f.kind == kTetherFrameUser) {
        UserMessage(c, f.payload);
        return;
    }
    TetherRecord q, a;
    if (!TetherDecodeRecord(f.payload.data(), f.payload.size(), q))
        return;
    // Left as it is when RoomInfo, GameInfo or GameJoin finds nothing, or when a room or game
    // cannot be made.
    a.id = -1;
    switch (f.kind) {
    case kTetherFrameChat:
        if (c.room >= 0) {
            TetherRecord line;
            line.id = c.user;
            line.strings = {q.String(0)};
            ToRoom(c.room, 13, line);
        }
        return;
    case kTetherFrameUserName: {
        Conn* u = User(q.id);
        a.id = q.id;
        a.strings = {u ? u->name : ""};
        break;
    }
    case kTetherFrameRoomList: {
        std::vector<int> ids;
        for (const auto& r : rooms_)
            ids.push_back(r.first);
        a.id = 0;
        a.strings = {PackIds(ids)};
        break;
    }
    case kTetherFrameRoomInfo: {
        auto r = rooms_.find(q.id);
        if (r != rooms_.end()) {
            a.id = q.id;
            a.words = {r->second.password.empty() ? 0u : 1u};
            a.strings = {r->second.name};
        }
        break;
    }
    case kTetherFrameRoomUsers: {
        auto r = rooms_.find(q.id);
        std::vector<int> ids;
        if (r != rooms_.end())
            ids.assign(r->second.members.begin(), r->second.members.end());
        a.id = q.id;
        a.strings = {PackIds(ids)};
        break;
    }
    case kTetherFrameRoomCreate:
    case kTetherFrameRoomEnter:
        CreateOrEnterRoom(c, f.kind == kTetherFrameRoomCreate, q, a);
        break;
    case kTetherFrameRoomLeave:
        LeaveRoom(c);
        a.id = 0;
        break;
    case kTetherFrameGameList: {
        std::vector<int> ids;
        for (const auto& g : games_)
            if (g.second.room == q.id)
                ids.push_back(g.first);
        a.id = q.id;
        a.strings = {PackIds(ids)};
        break;
    }
    case kTetherFrameGameInfo:
    case kTetherFrameGameJoin: {
        auto g = games_.find(q.id);
        if (g != games_.end()) {
            const Game& x = g->second;
            a.id = q.id;
            a.words = {x.session, x.maxUsers, 0, 0, x.port, x.protocol};
            a.strings = {x.description, x.address.empty() ? c.address : x.address};
        }
        break;
    }
    case kTetherFrameGameRegister:
        RegisterGame(c, q, a);
        break;
    default:
        return;
    }
    SendRecord(c, f.kind + kTetherReplyOffset, a);
}

void ScoreService::Serve(Conn& c, uint32_t events) {
    if (c.dead)
        return;
    // epoll reports errors and hang-ups even when not asked to. A busy connection is not read, so
    // nothing below would notice them and each wait would return at once.
    if ((events & (EPOLLERR | EPOLLHUP)) && c.busy) {
        Drop(c);
        return;
    }
    if ((events & EPOLLOUT) && !c.link->Flush()) {
        Drop(c);
        return;
    }
    if (!c.busy && c.link->Queued() < static_cast<size_t>(kFramesPerTurn))
        c.link->Pump(kReadBudget);
    TetherFrame f;
    // Ends as soon as a frame starts a job: those behind it wait in the link and are taken up
    // after Resume.
    for (int n = 0; n < kFramesPerTurn && !c.dead && !c.busy && c.link->Ready() && c.link->Next(f);
         ++n) {
        if (!c.lobby)
            Directory(c, f);
        else if (c.user == 0)
            Login(c, f);
        else
            LobbyFrame(c, f);
    }
    if (c.dead)
        return;
    if (c.link->Closed()) {
        Drop(c);
        return;
    }
    // Frames already taken from the socket raise no epoll event, so ready_ has to remember them. A
    // busy connection is taken out, and Resume puts it back.
    if (!c.busy && c.link->HasPending())
        ready_.insert(c.serial);
    else
        ready_.erase(c.serial);
    Interest(c);
}

// Drops connections that sent no login within loginDeadlineMs, directory ones included. Drop does
// not change conns_, so the walk is not disturbed; the caller reaps afterwards.
void ScoreService::Expire(int64_t now) {
    for (auto& entry : conns_) {
        Conn& c = *entry.second;
        if (!c.dead && c.user == 0 && !c.loginSent && now - c.since > opt_.loginDeadlineMs)
            Drop(c);
    }
}

void ScoreService::ServeTrusted() {
    struct epoll_event events[64];
    int n = epoll_wait(trustedFd_, events, 64, 0);
    for (int i = 0; i < n; ++i) {
        uint64_t key = events[i].data.u64;
        if (key == kWakeKey) {
            uint64_t count;
            // Reading sets the eventfd back to zero. It comes before the completions are run, so
            // that a job ending in between raises it again and is not left waiting.
            ssize_t r = read(wakeFd_, &count, sizeof count);
            (void)r;
            hashes_->RunCompletions();
            storeJobs_->RunCompletions();
            lookups_->RunCompletions();
        } else if (Conn* c = Find(key)) {
            Serve(*c, events[i].events);
        }
    }
}

void ScoreService::Run(volatile sig_atomic_t* stop) {
    std::vector<struct epoll_event> events(512);
    std::vector<std::pair<uint64_t, uint32_t>> strangers;
    int64_t lastExpire = TetherNowMs(), lastForget = lastExpire;
    while (!*stop) {
        // Waits 100 ms at most, so that stop, deadlines and saving are looked after without
        // traffic, and not at all while ready_ holds work. After EINTR n is -1 and the loop over
        // the events is skipped.
        int n = epoll_wait(epollFd_, events.data(), static_cast<int>(events.size()),
                           ready_.empty() ? 100 : 0);
        if (n < 0 && errno != EINTR) {
            fprintf(stderr, "vtxscores: %s\n", strerror(errno));
            break;
        }
        // Strangers are kept by serial, as an Accept later in the same round may evict and free
        // one of them.
        strangers.clear();
        for (int i = 0; i < n; ++i) {
            uint64_t key = events[i].data.u64;
            if (key == kDirectoryKey)
                Accept(dirFd_, false);
            else if (key == kLobbyKey)
                Accept(lobbyFd_, true);
            else if (key != kTrustedKey)
                strangers.emplace_back(key, static_cast<uint32_t>(events[i].events));
        }
        ServeTrusted();
        // A copy, because Serve adds to and takes from ready_.
        std::vector<uint64_t> waiting(ready_.begin(), ready_.end());
        for (uint64_t serial : waiting) {
            Conn* c = Find(serial);
            if (!c || c->busy)
                ready_.erase(serial);
            else if (c->trusted)
                Serve(*c, 0);
            else
                strangers.emplace_back(serial, 0);
        }
        // Strangers for a share of the turn, the trusted looked at after each;
        // those left over are reported again by the next wait (or stay ready).
        int64_t end = TetherNowMs() + kStrangerTurnMs;
        for (size_t i = 0; i < strangers.size() && (i == 0 || TetherNowMs() < end); ++i) {
            if (Conn* c = Find(strangers[i].first))
                Serve(*c, strangers[i].second);
            ServeTrusted();
        }
        // No Conn reference is held here any more, so the dead can be freed.
        Reap();
        int64_t now = TetherNowMs();
        if (now - lastExpire >= 100) {
            lastExpire = now;
            Expire(now);
            Reap();
        }
        if (now - lastForget >= kForgetEveryMs) {
            lastForget = now;
            guard_.Forget(now);
        }
        SaveKnown();
    }
    // The pools end first (a batch on the store thread is finished), so that
    // this thread alone uses the store; what is left, and a batch whose
    // completion did not run, is written at once.
    hashes_.reset();
    lookups_.reset();
    storeJobs_.reset();
    // knownWriting_ may still hold the batch whose completion did not run; newer changes replace
    // its entries for the same address and name.
    TakeKnown(knownWriting_);
    if (!knownWriting_.empty())
        WriteKnown(store_, knownWriting_);
}
