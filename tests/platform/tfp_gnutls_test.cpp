#include "platform/tfp_gnutls.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_env.h"

namespace {

TEST(TfpGnuTls, TheFirstLoadFillsEveryEntryPoint) {
    std::string why;
    ASSERT_TRUE(tfp_gnutls_load(&why)) << why;
    EXPECT_TRUE(tfp_gnutls_loaded());
#define TFP_GNUTLS_CHECK(ret, name, params) EXPECT_NE(g_GnuTLS.name, nullptr) << #name;
    TFP_GNUTLS_FUNCS(TFP_GNUTLS_CHECK)
#undef TFP_GNUTLS_CHECK
    EXPECT_NE(g_GnuTLS.freeMemory, nullptr);
    // The table works: a session is made and let go through it.
    gnutls_session_t s;
    ASSERT_EQ(g_GnuTLS.gnutls_init(&s, GNUTLS_CLIENT), GNUTLS_E_SUCCESS);
    g_GnuTLS.gnutls_deinit(s);
    EXPECT_STREQ(g_GnuTLS.gnutls_strerror(GNUTLS_E_AGAIN),
                 "Resource temporarily unavailable, try again.");
    EXPECT_TRUE(tfp_gnutls_load(nullptr));
}

// The game reaches GnuTLS only through the table: its program does not name
// the library among the ones it needs.
TEST(TfpGnuTls, TheGameDoesNotLinkGnuTls) {
    std::string game = vtxtest::BinaryDir() + "/vortaxe";
    vtxtest::ProcessResult r = vtxtest::RunProcess({"/usr/bin/readelf", "-d", game}, {}, "", 60);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(r.out.find("(NEEDED)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libgnutls"), std::string::npos) << r.out;
}

} // namespace
