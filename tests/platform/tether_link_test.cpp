// TLS links of the score service's transport on 127.0.0.1: the certificate
// must chain to the trust text and name the host, and every wait ends at its
// time limit.

#include "platform/tether_link.h"

#include <gnutls/gnutls.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/support/score_server.h"
#include "tests/support/test_env.h"

namespace {

class TetherLinkTest : public ::testing::Test {
protected:
    // The certificates are made once for the whole suite. otherCa_ is a second authority that did
    // not sign the server's certificate, for the case where trust has to fail.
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
        // The path is read from the object, so the directory goes before the object is deleted.
        vtxtest::RemoveTree(otherCa_->dir);
        delete otherCa_;
    }

    // A server thread that accepts one link and echoes its frames.
    void StartEcho() {
        // The credentials and the listening socket must be ready before the thread starts, as it
        // uses both. Port 0 lets the system choose a free port, which comes back in port_.
        ASSERT_TRUE(creds_.Load(certs_->Cert("srv"), certs_->Key("srv"), nullptr));
        listen_ = TetherListen("127.0.0.1", 0, &port_, nullptr);
        ASSERT_GE(listen_, 0);
        thread_ = std::thread([this] {
            std::unique_ptr<TetherLink> link;
            int64_t end = TetherNowMs() + 20000;
            // The limit of 20 seconds ends the loop even if stop_ is not set.
            while (!stop_ && TetherNowMs() < end) {
                // Waits on the link when there is one and on the listening socket otherwise, so
                // one client is served at a time. The 20 ms timeout brings the loop back to look
                // at stop_ when nothing arrives.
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
                // Dropping the closed link sends the loop back to accepting, which the test that
                // connects under two host names needs.
                if (link->Closed())
                    link.reset();
            }
        });
    }
    // The thread is stopped and joined before the socket it polls is closed; destroying a thread
    // that is still joinable would end the program. One test uses neither the thread nor listen_,
    // hence the two checks.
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
        // A payload at the limit is larger than one TLS record can carry, so it arrives in several
        // pieces that the link has to put together.
        std::string big(kTetherMaxPayload, 'z');
        ASSERT_TRUE(link->Send(12, "ping", 2000));
        ASSERT_TRUE(link->Send(4, big, 2000));
        TetherFrame f;
        std::vector<TetherFrame> got;
        int64_t end = TetherNowMs() + 5000;
        // One Pump may bring part of a frame or more than one, so frames are collected until both
        // echoes are in or 5 seconds have passed.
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
    // Each attempt has to fail and leave a reason in why. Trust text that does not parse counts as
    // trusting nobody, not as a request to skip the check.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(TetherLink::Connect(c.host, port_, c.trust, 5000, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// A peer that writes raw bytes over TLS: a good frame, then the header of
// one above the payload limit.
TEST_F(TetherLinkTest, OversizedFrameDropsTheConnection) {
    ASSERT_TRUE(creds_.Load(certs_->Cert("srv"), certs_->Key("srv"), nullptr));
    listen_ = TetherListen("127.0.0.1", 0, &port_, nullptr);
    ASSERT_GE(listen_, 0);
    thread_ = std::thread([this] {
        struct pollfd p = {listen_, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0)
            return;
        int fd = accept(listen_, nullptr, nullptr);
        if (fd < 0)
            return;
        // The peer uses GnuTLS directly because Send on a TetherLink refuses a payload above the
        // limit. Its certificate is the valid one, so the handshake succeeds and the frame is what
        // the client has to object to.
        gnutls_session_t s;
        gnutls_init(&s, GNUTLS_SERVER);
        gnutls_set_default_priority(s);
        gnutls_credentials_set(s, GNUTLS_CRD_CERTIFICATE, creds_.Handle());
        gnutls_transport_set_int(s, fd);
        gnutls_handshake_set_timeout(s, 10000);
        if (gnutls_handshake(s) == 0) {
            // The bytes are a 10-byte frame with "ok", an 8-byte header whose length stands for a
            // payload one byte above the limit, and 1000 bytes of filler. These 1018 bytes fit in
            // one TLS record, so the good and the bad frame reach the client together.
            std::string bytes = TetherEncodeFrame(4, "ok", 2);
            TetherPutU32(bytes, static_cast<uint32_t>(kTetherMaxPayload + 5));
            TetherPutU32(bytes, 4);
            bytes += std::string(1000, 'x');
            gnutls_record_send(s, bytes.data(), bytes.size());
            // Stay until the client has gone.
            char buf[64];
            struct pollfd q = {fd, POLLIN, 0};
            // Closing the socket early would also end the client's link, and Closed() would then
            // say nothing about the length check. The loop ends when the client closes, on an
            // error, or after 10 seconds of silence.
            while (poll(&q, 1, 10000) > 0 && gnutls_record_recv(s, buf, sizeof buf) > 0) {
            }
        }
        gnutls_deinit(s);
        close(fd);
    });
    std::string why;
    auto link = TetherLink::Connect("127.0.0.1", port_, certs_->caText, 5000, &why);
    ASSERT_TRUE(link) << why;
    int64_t end = TetherNowMs() + 10000;
    while (!link->Closed() && TetherNowMs() < end) {
        struct pollfd p = {link->Fd(), POLLIN, 0};
        poll(&p, 1, 20);
        link->Pump();
    }
    EXPECT_TRUE(link->Closed());
    TetherFrame f;
    // Frames completed before the link closed can still be taken from it, so a caller should empty
    // Next before letting go of a closed link.
    ASSERT_TRUE(link->Next(f)); // the frame before the broken one stays
    EXPECT_EQ(f.payload, "ok");
    EXPECT_FALSE(link->Next(f));
}

TEST_F(TetherLinkTest, SilentPeerTimesOut) {
    // Listens, but nobody ever accepts or answers the handshake.
    int port = 0;
    // The kernel completes the TCP connection from the listen backlog without an accept, so
    // Connect gets as far as the TLS handshake and runs into its 1500 ms limit there.
    int fd = TetherListen("127.0.0.1", 0, &port, nullptr);
    ASSERT_GE(fd, 0);
    std::string why;
    int64_t start = TetherNowMs();
    EXPECT_FALSE(TetherLink::Connect("127.0.0.1", port, certs_->caText, 1500, &why));
    int64_t took = TetherNowMs() - start;
    EXPECT_GE(took, 1400); // a wait that ignored its timeout would not end at all
    EXPECT_EQ(why, "handshake timed out");
    close(fd);
    EXPECT_FALSE(TetherLink::Connect("127.0.0.1", port, certs_->caText, 1500, &why)); // closed port
}

} // namespace
