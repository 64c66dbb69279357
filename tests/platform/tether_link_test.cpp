// TLS links of the score service's transport on 127.0.0.1: the certificate
// must chain to the trust text and name the host, and every wait ends at its
// time limit.

#include "platform/tether_link.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/support/score_server.h"
#include "tests/support/test_env.h"

namespace {

class TetherLinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = vtxtest::MakeTempDir("tether_link");
        certs_ = new vtxtest::TestCertificates();
        ASSERT_TRUE(certs_->Make(dir_) && certs_->MakeServer("srv", {"localhost"}, {"127.0.0.1"}));
        otherCa_ = new vtxtest::TestCertificates();
        ASSERT_TRUE(otherCa_->Make(vtxtest::MakeTempDir("tether_link_ca")));
    }
    static void TearDownTestSuite() {
        delete certs_;
        vtxtest::RemoveTree(dir_);
        vtxtest::RemoveTree(otherCa_->dir);
        delete otherCa_;
    }

    // A server thread that accepts one link and echoes its frames.
    void StartEcho() {
        ASSERT_TRUE(creds_.Load(certs_->Cert("srv"), certs_->Key("srv"), nullptr));
        listen_ = TetherListen("127.0.0.1", 0, &port_, nullptr);
        ASSERT_GE(listen_, 0);
        thread_ = std::thread([this] {
            std::unique_ptr<TetherLink> link;
            int64_t end = TetherNowMs() + 20000;
            while (!stop_ && TetherNowMs() < end) {
                struct pollfd p = {link ? link->Fd() : listen_, POLLIN, 0};
                poll(&p, 1, 20);
                if (!link) {
                    link = TetherLink::Accept(listen_, creds_);
                    continue;
                }
                link->Pump();
                TetherFrame f;
                while (link->Ready() && link->Next(f))
                    link->Send(f.kind, f.payload, 2000);
                if (link->Closed())
                    link.reset();
            }
        });
    }
    void TearDown() override {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listen_ >= 0)
            close(listen_);
    }

    static std::string dir_;
    static vtxtest::TestCertificates* certs_;
    static vtxtest::TestCertificates* otherCa_;
    TetherServerCredentials creds_;
    int listen_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string TetherLinkTest::dir_;
vtxtest::TestCertificates* TetherLinkTest::certs_ = nullptr;
vtxtest::TestCertificates* TetherLinkTest::otherCa_ = nullptr;

TEST_F(TetherLinkTest, VerifiedLinkCarriesFrames) {
    StartEcho();
    std::string why;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        auto link = TetherLink::Connect(host, port_, certs_->caText, 5000, &why);
        ASSERT_TRUE(link) << host << ": " << why;
        std::string big(kTetherMaxPayload, 'z');
        ASSERT_TRUE(link->Send(12, "ping", 2000));
        ASSERT_TRUE(link->Send(4, big, 2000));
        TetherFrame f;
        std::vector<TetherFrame> got;
        int64_t end = TetherNowMs() + 5000;
        while (got.size() < 2 && TetherNowMs() < end) {
            link->Pump();
            while (link->Next(f))
                got.push_back(f);
        }
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].payload, "ping");
        EXPECT_EQ(got[1].payload.size(), big.size());
        EXPECT_FALSE(link->Send(4, big + "!", 2000)); // too large to send
    }
}

TEST_F(TetherLinkTest, UntrustedOrMisnamedServersAreRefused) {
    StartEcho();
    struct Case {
        const char* what;
        std::string host, trust;
    } cases[] = {{"another CA", "127.0.0.1", otherCa_->caText},
                 {"no trust text that parses", "127.0.0.1", "not a certificate"},
                 {"a name the certificate does not carry", "127.0.0.2", certs_->caText}};
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(TetherLink::Connect(c.host, port_, c.trust, 5000, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST_F(TetherLinkTest, SilentPeerTimesOut) {
    // Listens, but nobody ever accepts or answers the handshake.
    int port = 0;
    int fd = TetherListen("127.0.0.1", 0, &port, nullptr);
    ASSERT_GE(fd, 0);
    std::string why;
    int64_t start = TetherNowMs();
    EXPECT_FALSE(TetherLink::Connect("127.0.0.1", port, certs_->caText, 1500, &why));
    int64_t took = TetherNowMs() - start;
    EXPECT_GE(took, 1400);
    EXPECT_LT(took, 6000);
    EXPECT_EQ(why, "handshake timed out");
    close(fd);
    EXPECT_FALSE(TetherLink::Connect("127.0.0.1", port, certs_->caText, 1500, &why)); // closed port
}

} // namespace
