/*
 * Makes short-lived certificates with certtool and runs vtxscores as a child process for the
 * tests. The child's output goes to a file, which Start polls to learn the ports and which Output
 * reads back whole. A ScoreServer owns at most one child: Start ends an earlier one, and the
 * destructor ends the last. TestCertificates::Make has to succeed before MakeServer, which signs
 * with the CA key and certificate that Make leaves in the directory.
 */
#include "tests/support/score_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/test_env.h"

namespace vtxtest {

namespace {

// The program is named by its full path because RunProcess does not search PATH. A run longer than
// 60 seconds counts as failed.
bool Certtool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/usr/bin/certtool"};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult r = RunProcess(argv, {}, "", 60);
    return r.status == 0 && !r.timedOut;
}

} // namespace

// The key is made first, since the self-signed certificate is built from it. Both last two days,
// so they are made anew rather than kept.
bool TestCertificates::Make(const std::string& directory) {
    dir = directory;
    caPem = dir + "/ca.pem";
    if (!WriteFile(dir + "/ca.tmpl",
                   "cn = \"Vortaxe Test CA\"\nca\ncert_signing_key\nexpiration_days = 2\n"))
        return false;
    if (!Certtool({"--generate-privkey", "--key-type", "ecdsa", "--outfile", dir + "/ca.key"}) ||
        !Certtool({"--generate-self-signed", "--load-privkey", dir + "/ca.key", "--template",
                   dir + "/ca.tmpl", "--outfile", caPem}))
        return false;
    caText = ReadFile(caPem);
    return !caText.empty();
}

// The name is also the stem of the template, key and certificate files, so it must differ between
// servers and must not be "ca", which would overwrite the CA's own files.
bool TestCertificates::MakeServer(const std::string& name, const std::vector<std::string>& dnsNames,
                                  const std::vector<std::string>& ipAddresses) {
    std::string tmpl = "cn = \"" + name + "\"\n";
    for (const auto& d : dnsNames)
        tmpl += "dns_name = \"" + d + "\"\n";
    for (const auto& ip : ipAddresses)
        tmpl += "ip_address = \"" + ip + "\"\n";
    tmpl += "tls_www_server\nsigning_key\nencryption_key\nexpiration_days = 2\n";
    std::string t = dir + "/" + name + ".tmpl";
    return WriteFile(t, tmpl) &&
           Certtool({"--generate-privkey", "--key-type", "ecdsa", "--outfile", Key(name)}) &&
           Certtool({"--generate-certificate", "--load-privkey", Key(name), "--load-ca-certificate",
                     caPem, "--load-ca-privkey", dir + "/ca.key", "--template", t, "--outfile",
                     Cert(name)});
}

ScoreServer::~ScoreServer() {
    Stop();
}

bool ScoreServer::Start(const std::string& cert, const std::string& key, const std::string& dataDir,
                        const std::vector<std::string>& extra) {
    Stop();
    outPath_ = dataDir + ".out";
    std::vector<std::string> argv = {BinaryDir() + "/vtxscores/vtxscores"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    for (const char* a : {"127.0.0.1", "0", "0"})
        argv.push_back(a);
    argv.push_back(cert);
    argv.push_back(key);
    argv.push_back(dataDir);
    // These pointers lead into argv's strings, so argv must not change from here until the child
    // has called execv.
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    // Truncating drops an earlier run's lines, whose ports would otherwise be read as this
    // server's. The descriptor closes on exec, but its copies at 1 and 2 stay open for the server.
    int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    close(out);
    if (pid < 0)
        return false;
    // Stored before the wait, so that when a later step fails the child is still known and Stop
    // can end it.
    pid_ = pid;
    if (!WaitForOutput("lobby port ", 15000))
        return false;
    std::string text = Output();
    size_t d = text.find("directory port "), l = text.find("lobby port ");
    if (d == std::string::npos)
        return false;
    // 15 and 11 are the lengths of the two labels: "directory port 4001" gives 4001. The result is
    // false unless both numbers are above 0.
    directoryPort_ = atoi(text.c_str() + d + 15);
    lobbyPort_ = atoi(text.c_str() + l + 11);
    return directoryPort_ > 0 && lobbyPort_ > 0;
}

// WUNTRACED makes waitpid report a stopped child as well as an ended one.
void ScoreServer::Pause() {
    int status = 0;
    if (pid_ > 0 && kill(pid_, SIGSTOP) == 0)
        waitpid(pid_, &status, WUNTRACED); // returns once it stopped
}

void ScoreServer::Resume() {
    if (pid_ > 0)
        kill(pid_, SIGCONT);
}

void ScoreServer::Stop() {
    if (pid_ <= 0)
        return;
    // SIGTERM would stay pending in a stopped process, so without this the wait below would run
    // its full 500 rounds of 10 ms and end in Kill.
    kill(pid_, SIGCONT); // a paused server ends too
    kill(pid_, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Kill();
}

// The check matters because kill with -1 would signal every process the user may signal. waitpid
// then collects the child so that no zombie is left.
void ScoreServer::Kill() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string ScoreServer::Output() const {
    return outPath_.empty() ? "" : ReadFile(outPath_);
}

bool ScoreServer::WaitForOutput(const std::string& text, int timeoutMs) const {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (Output().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A last look after the deadline catches text printed during the final sleep, and gives a
    // timeout of 0 one look.
    return Output().find(text) != std::string::npos;
}

std::string OnlineConfig(const std::string& host, int port, int timeoutSec) {
    return "[MISC]\nonline_host " + host + "\nonline_port " + std::to_string(port) +
           "\nonline_timeout " + std::to_string(timeoutSec) + "\n";
}

} // namespace vtxtest
