// vtxscores: the online score service for the game, a single-threaded TLS
// server with two ports. The directory answers a game id it serves with the
// lobby's "host:port" and closes on any other. The lobby logs users in (the
// first login of a name creates its account; passwords are kept as crypt(3)
// yescrypt hashes), keeps score tables per game and table, and holds rooms,
// chat and listed games. Accounts and scores live in the data directory and
// are replaced atomically; passwords are never printed or stored in clear.

#include <crypt.h>
#include <errno.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/tether_frame.h"
#include "platform/tether_link.h"

namespace {

constexpr int kSendTimeoutMs = 5000;
constexpr int64_t kLoginIdleMs = 30000;
constexpr size_t kMaxNameLength = 64;
constexpr size_t kMaxConnections = 512;

volatile sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

struct Options {
    std::string address, cert, key, data;
    int directoryPort = 0, lobbyPort = 0;
    std::string lobbyHost;
    std::vector<std::string> games;
    std::string lobbyVersion = "1.0";
    size_t maxUsers = 64;
    bool closed = false;
};

void Usage(FILE* out) {
    fprintf(out,
            "usage: vtxscores [--game ID]... [--lobby-host NAME] [--lobby-version V]\n"
            "                 [--max-users N] [--closed]\n"
            "                 ADDRESS DIRECTORY_PORT LOBBY_PORT CERTIFICATE KEY DATA_DIRECTORY\n"
            "Serves the directory and the lobby on ADDRESS (port 0 picks one; the ports are\n"
            "printed). --game adds a game id the directory answers (default Vortaxe);\n"
            "--lobby-host is the host name the directory gives out (default ADDRESS).\n");
}

bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 10);
    if (errno || end == text || *end || v < 0 || v > 65535)
        return false;
    port = static_cast<int>(v);
    return true;
}

locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

bool ParseScore(const std::string& text, double& out) {
    if (text.empty() || text.size() > 64)
        return false;
    std::string t = text;
    char* end = nullptr;
    double v = strtod_l(t.c_str(), &end, CLocale());
    if (end != t.c_str() + t.size() || v != v || v > 1e300 || v < -1e300)
        return false;
    out = v;
    return true;
}

std::string FormatScore(double v) {
    char buf[512]; // room for "%.3f" of any finite double
    locale_t old = uselocale(CLocale());
    snprintf(buf, sizeof buf, "%.3f", v);
    uselocale(old);
    return buf;
}

// Names, game ids and tables go into tab-separated files.
bool PlainText(const std::string& s) {
    if (s.empty() || s.size() > kMaxNameLength)
        return false;
    for (unsigned char ch : s)
        if (ch < 0x20 || ch == 0x7f)
            return false;
    return true;
}

bool SameSecret(const std::string& a, const std::string& b) {
    unsigned diff = a.size() != b.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

void Wipe(std::string& s) {
    if (!s.empty())
        explicit_bzero(&s[0], s.size());
    s.clear();
}

std::string HashPassword(const std::string& password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        return "";
    auto data = std::make_unique<struct crypt_data>();
    const char* h = crypt_rn(password.c_str(), setting, data.get(), sizeof(struct crypt_data));
    std::string out = h && h[0] != '*' ? h : "";
    explicit_bzero(data.get(), sizeof(struct crypt_data));
    return out;
}

bool CheckPassword(const std::string& password, const std::string& hash) {
    auto data = std::make_unique<struct crypt_data>();
    const char* h = crypt_rn(password.c_str(), hash.c_str(), data.get(), sizeof(struct crypt_data));
    bool ok = h && h[0] != '*' && SameSecret(h, hash);
    explicit_bzero(data.get(), sizeof(struct crypt_data));
    return ok;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> out(1);
    for (char ch : line) {
        if (ch == '\t')
            out.emplace_back();
        else
            out.back() += ch;
    }
    return out;
}

std::string ReadWhole(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    fclose(f);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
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

struct Conn {
    std::unique_ptr<TetherLink> link;
    bool lobby = false;
    int64_t since = 0;
    int user = 0; // lobby id once logged in
    std::string name;
    std::string game;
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

class Service {
public:
    explicit Service(const Options& o) : opt_(o) {}
    bool Start();
    void Run();

private:
    void Accept(int fd, bool lobby);
    void Serve(Conn& c);
    void Directory(Conn& c, const TetherFrame& f);
    void Login(Conn& c, const TetherFrame& f);
    void LobbyFrame(Conn& c, const TetherFrame& f);
    void UserMessage(Conn& c, const std::string& p);
    void Refuse(Conn& c, uint32_t frameKind, int code);
    void Drop(Conn& c);
    bool SendRecord(Conn& c, uint32_t kind, const TetherRecord& r);
    bool SendUser(Conn& c, int from, const std::string& payload);
    void ToRoom(int room, uint32_t kind, const TetherRecord& r);
    void LeaveRoom(Conn& c);
    bool SaveAccounts();
    bool SaveScores();
    void Load();
    Conn* User(int id);
    bool Serves(const std::string& game) const;

    Options opt_;
    TetherServerCredentials creds_;
    int dirFd_ = -1, lobbyFd_ = -1;
    std::vector<std::unique_ptr<Conn>> conns_;
    std::map<std::string, std::string> accounts_;
    // game, table -> name -> score
    std::map<std::pair<std::string, std::string>, std::map<std::string, double>> scores_;
    std::map<int, Room> rooms_;
    std::map<int, Game> games_;
    int nextUser_ = 1, nextRoom_ = 1, nextGame_ = 1;
};

bool Service::Serves(const std::string& game) const {
    for (const auto& g : opt_.games)
        if (g == game)
            return true;
    return false;
}

Conn* Service::User(int id) {
    for (auto& c : conns_)
        if (c->user == id && id != 0 && c->link && c->link->Ready())
            return c.get();
    return nullptr;
}

void Service::Load() {
    for (const auto& line : Lines(ReadWhole(opt_.data + "/accounts"))) {
        auto f = SplitTabs(line);
        if (f.size() == 2 && PlainText(f[0]) && !f[1].empty())
            accounts_[f[0]] = f[1];
    }
    for (const auto& line : Lines(ReadWhole(opt_.data + "/scores"))) {
        auto f = SplitTabs(line);
        double v;
        if (f.size() == 4 && PlainText(f[0]) && PlainText(f[1]) && PlainText(f[2]) &&
            ParseScore(f[3], v))
            scores_[{f[0], f[1]}][f[2]] = v;
    }
}

bool Service::SaveAccounts() {
    std::string text;
    for (const auto& a : accounts_)
        text += a.first + "\t" + a.second + "\n";
    std::string why;
    if (tfp_write_file_atomic((opt_.data + "/accounts").c_str(), text, &why))
        return true;
    fprintf(stderr, "vtxscores: cannot write the accounts: %s\n", why.c_str());
    return false;
}

bool Service::SaveScores() {
    std::string text;
    for (const auto& t : scores_)
        for (const auto& s : t.second)
            text += t.first.first + "\t" + t.first.second + "\t" + s.first + "\t" +
                    FormatScore(s.second) + "\n";
    std::string why;
    if (tfp_write_file_atomic((opt_.data + "/scores").c_str(), text, &why))
        return true;
    fprintf(stderr, "vtxscores: cannot write the scores: %s\n", why.c_str());
    return false;
}

bool Service::Start() {
    std::string why;
    if (mkdir(opt_.data.c_str(), 0700) != 0 && errno != EEXIST) {
        fprintf(stderr, "vtxscores: cannot make %s: %s\n", opt_.data.c_str(), strerror(errno));
        return false;
    }
    if (!creds_.Load(opt_.cert, opt_.key, &why)) {
        fprintf(stderr, "vtxscores: cannot load the certificate: %s\n", why.c_str());
        return false;
    }
    int dirPort = 0, lobbyPort = 0;
    dirFd_ = TetherListen(opt_.address, opt_.directoryPort, &dirPort, &why);
    if (dirFd_ >= 0)
        lobbyFd_ = TetherListen(opt_.address, opt_.lobbyPort, &lobbyPort, &why);
    if (dirFd_ < 0 || lobbyFd_ < 0) {
        fprintf(stderr, "vtxscores: cannot listen on %s: %s\n", opt_.address.c_str(), why.c_str());
        return false;
    }
    opt_.lobbyPort = lobbyPort;
    Load();
    printf("directory port %d\nlobby port %d\n", dirPort, lobbyPort);
    fflush(stdout);
    return true;
}

void Service::Accept(int fd, bool lobby) {
    for (int i = 0; i < 16; ++i) {
        std::unique_ptr<TetherLink> link = TetherLink::Accept(fd, creds_);
        if (!link)
            return;
        if (conns_.size() >= kMaxConnections)
            continue; // refused: the link closes as it goes
        auto c = std::make_unique<Conn>();
        c->link = std::move(link);
        c->lobby = lobby;
        c->since = TetherNowMs();
        conns_.push_back(std::move(c));
    }
}

bool Service::SendRecord(Conn& c, uint32_t kind, const TetherRecord& r) {
    return c.link->Send(kind, TetherEncodeRecord(r), kSendTimeoutMs);
}

bool Service::SendUser(Conn& c, int from, const std::string& payload) {
    TetherRecord r;
    r.id = from;
    r.strings = {payload};
    return SendRecord(c, kTetherFrameUser, r);
}

void Service::ToRoom(int room, uint32_t kind, const TetherRecord& r) {
    auto it = rooms_.find(room);
    if (it == rooms_.end())
        return;
    for (int id : it->second.members)
        if (Conn* m = User(id))
            SendRecord(*m, kind, r);
}

void Service::LeaveRoom(Conn& c) {
    auto it = rooms_.find(c.room);
    c.room = -1;
    if (it == rooms_.end())
        return;
    it->second.members.erase(c.user);
    TetherRecord left;
    left.id = c.user;
    ToRoom(it->first, 4, left);
}

void Service::Drop(Conn& c) {
    if (c.user != 0) {
        printf("logout %s\n", c.name.c_str());
        fflush(stdout);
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
        c.user = 0;
    }
    c.link->Close();
}

void Service::Refuse(Conn& c, uint32_t frameKind, int code) {
    TetherRecord r;
    r.id = code;
    SendRecord(c, frameKind, r);
    printf("login refused (%s %d)\n", frameKind == kTetherFrameLobbyError ? "lobby error" : "error",
           code);
    fflush(stdout);
    Drop(c);
}

void Service::Directory(Conn& c, const TetherFrame& f) {
    if (f.kind != kTetherFrameData) {
        Drop(c);
        return;
    }
    std::string game = f.payload.substr(0, f.payload.find('\0'));
    if (!Serves(game)) {
        Drop(c);
        return;
    }
    std::string host = opt_.lobbyHost.empty() ? opt_.address : opt_.lobbyHost;
    std::string answer = host + ":" + std::to_string(opt_.lobbyPort);
    if (!c.link->Send(kTetherFrameData, answer, kSendTimeoutMs))
        Drop(c);
}

void Service::Login(Conn& c, const TetherFrame& f) {
    TetherRecord r;
    if (f.kind != kTetherFrameLogin || !TetherDecodeRecord(f.payload.data(), f.payload.size(), r) ||
        r.strings.size() != 4) {
        Refuse(c, kTetherFrameLoginFail, 2);
        return;
    }
    std::string game = r.strings[0], version = r.strings[1], name = r.strings[2];
    std::string password = r.strings[3];
    Wipe(r.strings[3]);
    size_t online = 0;
    for (auto& o : conns_)
        online += o->user != 0;
    if (version != opt_.lobbyVersion) {
        Refuse(c, kTetherFrameLobbyError, 1);
    } else if (opt_.closed || !Serves(game)) {
        Refuse(c, kTetherFrameLobbyError, 3);
    } else if (online >= opt_.maxUsers) {
        Refuse(c, kTetherFrameLobbyError, 2);
    } else if (!PlainText(name) || password.empty()) {
        Refuse(c, kTetherFrameLoginFail, 2);
    } else {
        bool inUse = false;
        for (auto& o : conns_)
            inUse |= o->user != 0 && o->name == name;
        auto acc = accounts_.find(name);
        if (inUse) {
            Refuse(c, kTetherFrameLoginFail, 10);
        } else if (acc != accounts_.end() && !CheckPassword(password, acc->second)) {
            Refuse(c, kTetherFrameLobbyError, 4);
        } else {
            bool ok = true;
            if (acc == accounts_.end()) {
                std::string hash = HashPassword(password);
                accounts_[name] = hash;
                if (hash.empty() || !SaveAccounts()) {
                    accounts_.erase(name);
                    ok = false;
                }
            }
            if (!ok) {
                Refuse(c, kTetherFrameLoginFail, 2);
            } else {
                c.user = nextUser_++;
                c.name = name;
                c.game = game;
                // Printed before the answer, so that whoever saw the login can read it.
                printf("login %s id %d\n", name.c_str(), c.user);
                fflush(stdout);
                TetherRecord accepted;
                accepted.id = c.user;
                SendRecord(c, kTetherFrameLoginOk, accepted);
                // Where the lobby sees this user come from.
                std::string nat =
                    U32(5) + U32(static_cast<uint32_t>(c.link->PeerPort())) + c.link->PeerAddress();
                SendUser(c, 0, nat);
            }
        }
    }
    Wipe(password);
}

void Service::UserMessage(Conn& c, const std::string& p) {
    if (p.size() < 4)
        return;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p.data());
    uint32_t type = TetherGetU32(b);
    if ((type == 3 || type == 4) && p.size() >= 8) {
        uint32_t id = TetherGetU32(b + 4);
        std::string table = p.substr(8);
        std::string who = c.name;
        if (id != 0 && static_cast<int>(id) != c.user) {
            Conn* other = User(static_cast<int>(id));
            who = other ? other->name : "";
        }
        auto t = scores_.find({c.game, table});
        const double* mine = nullptr;
        if (t != scores_.end()) {
            auto s = t->second.find(who);
            if (s != t->second.end())
                mine = &s->second;
        }
        if (type == 3) {
            SendUser(c, 0,
                     U32(3) + U32(id) + U32(static_cast<uint32_t>(table.size())) + table +
                         FormatScore(mine ? *mine : 0.0));
        } else {
            uint32_t rank = 0;
            if (mine) {
                rank = 1;
                for (const auto& s : t->second)
                    rank += s.second > *mine;
            }
            SendUser(c, 0, U32(4) + U32(id) + U32(rank) + table);
        }
    } else if (type == 1 && p.size() >= 8) {
        uint32_t n = TetherGetU32(b + 4);
        double v;
        if (n > p.size() - 8)
            return;
        std::string table = p.substr(8, n);
        if (!PlainText(table) || !ParseScore(p.substr(8 + n), v)) {
            Drop(c);
            return;
        }
        auto& t = scores_[{c.game, table}];
        auto old = t.find(c.name);
        bool had = old != t.end();
        double before = had ? old->second : 0.0;
        t[c.name] = v;
        if (!SaveScores()) {
            // Not stored: the client must not be told it was.
            if (had)
                t[c.name] = before;
            else
                t.erase(c.name);
            Drop(c);
            return;
        }
        printf("score %s %s %s\n", c.name.c_str(), table.c_str(), FormatScore(v).c_str());
        fflush(stdout);
        SendUser(c, 0,
                 U32(3) + U32(static_cast<uint32_t>(c.user)) + U32(n) + table + FormatScore(v));
    } else if (type == 8 && p.size() >= 12) {
        uint32_t n = TetherGetU32(b + 4);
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
        if (n > p.size() - 12)
            return;
        if (Conn* other = User(static_cast<int>(to)))
            SendUser(*other, c.user,
                     U32(13) + U32(static_cast<uint32_t>(c.user)) + p.substr(12 + n));
    }
}

void Service::LobbyFrame(Conn& c, const TetherFrame& f) {
    if (f.kind == kTetherFrameUser) {
        UserMessage(c, f.payload);
        return;
    }
    TetherRecord q, a;
    if (!TetherDecodeRecord(f.payload.data(), f.payload.size(), q))
        return;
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
    case kTetherFrameRoomEnter: {
        int room;
        if (f.kind == kTetherFrameRoomCreate) {
            if (!PlainText(q.String(0)))
                break;
            room = nextRoom_++;
            rooms_[room] = Room{q.String(0), q.String(1), {}};
            TetherRecord changed;
            for (auto& o : conns_)
                if (o->user != 0 && o->link->Ready())
                    SendRecord(*o, 6, changed);
        } else {
            room = q.id;
            auto r = rooms_.find(room);
            if (r == rooms_.end()) {
                a.id = 0;
                a.words = {17};
                break;
            }
            if (!r->second.password.empty() && !SameSecret(q.String(0), r->second.password)) {
                a.id = 0;
                a.words = {16};
                break;
            }
        }
        if (c.room != room) {
            LeaveRoom(c);
            TetherRecord entered;
            entered.id = c.user;
            entered.strings = {"", c.name};
            ToRoom(room, 3, entered);
            rooms_[room].members.insert(c.user);
            c.room = room;
        }
        a.id = f.kind == kTetherFrameRoomCreate ? room : 1;
        break;
    }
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
            a.strings = {x.description, x.address.empty() ? c.link->PeerAddress() : x.address};
        }
        break;
    }
    case kTetherFrameGameRegister: {
        if (c.room < 0)
            break;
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
        games_[id] = g;
        a.id = id;
        TetherRecord listed;
        listed.id = id;
        listed.strings = {g.description};
        listed.words = {g.session, g.maxUsers, 0, 0};
        ToRoom(c.room, 7, listed);
        break;
    }
    default:
        return;
    }
    SendRecord(c, f.kind + kTetherReplyOffset, a);
}

void Service::Serve(Conn& c) {
    c.link->Pump();
    TetherFrame f;
    while (c.link->Ready() && c.link->Next(f)) {
        if (!c.lobby)
            Directory(c, f);
        else if (c.user == 0)
            Login(c, f);
        else
            LobbyFrame(c, f);
    }
    if (!c.link->Ready() && c.link->Closed())
        Drop(c);
}

void Service::Run() {
    while (!g_stop) {
        std::vector<struct pollfd> fds = {{dirFd_, POLLIN, 0}, {lobbyFd_, POLLIN, 0}};
        for (auto& c : conns_)
            fds.push_back({c->link->Fd(), POLLIN, 0});
        int r = poll(fds.data(), fds.size(), 500);
        if (r < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            Accept(dirFd_, false);
        if (fds[1].revents)
            Accept(lobbyFd_, true);
        size_t count = conns_.size();
        for (size_t i = 0; i < count && i + 2 < fds.size(); ++i)
            if (fds[i + 2].revents)
                Serve(*conns_[i]);
        int64_t now = TetherNowMs();
        for (auto& c : conns_)
            if (c->user == 0 && c->link->Fd() >= 0 && now - c->since > kLoginIdleMs)
                Drop(*c);
        for (size_t i = 0; i < conns_.size();) {
            if (conns_[i]->link->Fd() < 0)
                conns_.erase(conns_.begin() + i);
            else
                ++i;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    std::vector<std::string> pos;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "vtxscores: %s needs a value\n", name);
                exit(2);
            }
            return argv[++i];
        };
        if (a == "--game") {
            opt.games.push_back(value("--game"));
        } else if (a == "--lobby-host") {
            opt.lobbyHost = value("--lobby-host");
        } else if (a == "--lobby-version") {
            opt.lobbyVersion = value("--lobby-version");
        } else if (a == "--max-users") {
            opt.maxUsers = strtoul(value("--max-users"), nullptr, 10);
        } else if (a == "--closed") {
            opt.closed = true;
        } else if (a == "--help") {
            Usage(stdout);
            return 0;
        } else {
            pos.push_back(a);
        }
    }
    if (pos.size() != 6 || !ParsePort(pos[1].c_str(), opt.directoryPort) ||
        !ParsePort(pos[2].c_str(), opt.lobbyPort)) {
        Usage(stderr);
        return 2;
    }
    opt.address = pos[0];
    opt.cert = pos[3];
    opt.key = pos[4];
    opt.data = pos[5];
    if (opt.games.empty())
        opt.games.push_back("Vortaxe");
    signal(SIGPIPE, SIG_IGN);
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    Service service(opt);
    if (!service.Start())
        return 1;
    service.Run();
    return 0;
}
