// The online score server (vtxscores) for tests: certificates made by
// certtool at test time, the server on 127.0.0.1 with ports it picks, its
// printed lines, and a game.cfg that points the client at it.
#pragma once

#include <string>
#include <vector>

namespace vtxtest {

// A test CA and server certificates signed by it, in dir.
struct TestCertificates {
    std::string dir;
    std::string caPem;  // path of the CA certificate (the trust file)
    std::string caText; // its text
    // Makes the CA and a server certificate "<name>.pem"/"<name>.key" for
    // the DNS names and IP addresses given. False when certtool fails.
    bool Make(const std::string& directory);
    bool MakeServer(const std::string& name, const std::vector<std::string>& dnsNames,
                    const std::vector<std::string>& ipAddresses);
    std::string Cert(const std::string& name) const { return dir + "/" + name + ".pem"; }
    std::string Key(const std::string& name) const { return dir + "/" + name + ".key"; }
};

class ScoreServer {
public:
    ScoreServer() = default;
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Starts vtxscores on 127.0.0.1 with ports it picks, waiting at most 15 s
    // for the ports to be printed. extra goes before the positional arguments.
    bool Start(const std::string& cert, const std::string& key, const std::string& dataDir,
               const std::vector<std::string>& extra = {});
    void Stop(); // SIGTERM, then SIGKILL after 5 s
    void Kill(); // SIGKILL
    // Stops the server's process (SIGSTOP) and lets it go on (SIGCONT): what
    // clients send meanwhile waits in the system for its next look.
    void Pause();
    void Resume();
    int DirectoryPort() const { return directoryPort_; }
    int LobbyPort() const { return lobbyPort_; }
    // What the server printed so far.
    std::string Output() const;
    // Waits (at most timeoutMs) until Output() holds text.
    bool WaitForOutput(const std::string& text, int timeoutMs) const;

private:
    int pid_ = -1;
    std::string outPath_;
    int directoryPort_ = 0, lobbyPort_ = 0;
};

// "game.cfg" text for the online client: host, port and timeout.
std::string OnlineConfig(const std::string& host, int port, int timeoutSec);

} // namespace vtxtest
