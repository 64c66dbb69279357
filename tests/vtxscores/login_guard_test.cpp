// The guard against password guessing on a clock of the test's own.
#include "vtxscores/login_guard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

LoginGuardOptions Options() {
    LoginGuardOptions o;
    o.accountFree = 3;
    o.addressFree = 6;
    o.delayMs = 1000;
    o.maxDelayMs = 8000;
    o.forgetMs = 60000;
    o.knownMs = 120000;
    return o;
}

// One checked attempt; false when the guard refused it (wait in *waitMs).
bool Try(LoginGuard& g, const std::string& name, const std::string& address, bool right,
         int64_t now, int64_t* waitMs = nullptr) {
    int64_t wait = 0;
    LoginGuard::TicketPtr t = g.Admit(name, address, now, &wait);
    if (waitMs)
        *waitMs = wait;
    if (t)
        t->Settle(right, now);
    return t != nullptr;
}

TEST(LoginGuard, WrongPasswordsPastTheFreeOnesShutTheAccountForADoublingCappedDelay) {
    LoginGuard g(Options());
    int64_t now = 1000;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Try(g, "alice", "10.0.0." + std::to_string(i), false, now)) << i;
    // The third wrong one shut the account: 1 s, then 2, 4, 8, 8 s after each.
    int64_t wait = 0;
    for (int64_t delay : {1000, 2000, 4000, 8000, 8000}) {
        EXPECT_FALSE(Try(g, "alice", "10.0.1.1", false, now, &wait));
        EXPECT_EQ(wait, delay);
        EXPECT_FALSE(Try(g, "alice", "10.0.1.2", true, now + delay - 1, &wait)) << delay;
        EXPECT_EQ(wait, 1);
        now += delay;
        ASSERT_TRUE(Try(g, "alice", "10.0.1.3", false, now)) << delay;
    }
    // Another account, from the same addresses, is not held up.
    EXPECT_TRUE(Try(g, "bob", "10.0.1.1", true, now));
    // After the delay the right password gets in and clears the count.
    now += 8000;
    EXPECT_TRUE(Try(g, "alice", "10.0.2.1", true, now));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Try(g, "alice", "10.0.2.1", false, now)) << i;
    EXPECT_FALSE(Try(g, "alice", "10.0.2.1", true, now));
}

TEST(LoginGuard, ParallelGuessesPastTheFreeOnesWaitForTheOneInFlight) {
    LoginGuard g(Options());
    int64_t wait = 0;
    std::vector<LoginGuard::TicketPtr> inFlight;
    for (int i = 0; i < 10; ++i)
        if (auto t = g.Admit("alice", "10.0.0." + std::to_string(i), 0, &wait))
            inFlight.push_back(t);
    EXPECT_EQ(inFlight.size(), 3u);
    EXPECT_EQ(wait, 1000);
    // An attempt that ends without a check (the connection went) counts nothing.
    inFlight.pop_back();
    EXPECT_TRUE(g.Admit("alice", "10.0.0.9", 0, &wait) != nullptr);
    for (auto& t : inFlight)
        t->Settle(false, 0);
    EXPECT_TRUE(Try(g, "alice", "10.0.0.9", false, 0)); // the third wrong one
    EXPECT_FALSE(Try(g, "alice", "10.0.0.9", true, 0, &wait));
    EXPECT_EQ(wait, 1000);
}

TEST(LoginGuard, AnAddressGuessingManyAccountsIsShutButNotForItsKnownPlayers) {
    LoginGuard g(Options());
    const std::string nat = "192.0.2.1";
    ASSERT_TRUE(Try(g, "carol", nat, true, 0)); // a player behind the same address
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(Try(g, "victim" + std::to_string(i), nat, false, 0)) << i;
    int64_t wait = 0;
    EXPECT_FALSE(Try(g, "victim9", nat, false, 10, &wait));
    EXPECT_EQ(wait, 990);
    EXPECT_FALSE(Try(g, "dave", nat, true, 10)); // new here: shut with the address
    EXPECT_TRUE(Try(g, "carol", nat, true, 10));
    EXPECT_TRUE(Try(g, "victim9", "198.51.100.1", true, 10)); // elsewhere: open
    // A success from the address does not clear the address's count.
    EXPECT_FALSE(Try(g, "victim9", nat, false, 20));
}

// A stranger's guesses keep the account shut for strangers, and not for its
// player where she logged in rightly before, whose logins there are slowed by
// their own count alone and do not open the account to the guesser.
TEST(LoginGuard, AKnownNameLogsInFromItsAddressWhateverTheAccountsLock) {
    LoginGuard g(Options());
    const std::string home = "10.0.0.1", laptop = "10.0.0.2", stranger = "10.9.0.1";
    ASSERT_TRUE(Try(g, "alice", home, true, 0));
    ASSERT_TRUE(Try(g, "alice", laptop, true, 0));
    int64_t now = 1000, wait = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Try(g, "alice", stranger, false, now)) << i;
    EXPECT_FALSE(Try(g, "alice", "10.9.0.2", true, now, &wait));
    EXPECT_EQ(wait, 1000);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Try(g, "alice", home, true, now + i)) << i;
    // Her logins did not clear the account's count: still shut, and the next
    // wrong guess doubles the delay.
    EXPECT_FALSE(Try(g, "alice", "10.9.0.2", true, now + 10, &wait));
    EXPECT_EQ(wait, 990);
    now += 1000;
    ASSERT_TRUE(Try(g, "alice", stranger, false, now));
    EXPECT_FALSE(Try(g, "alice", stranger, false, now, &wait));
    EXPECT_EQ(wait, 2000);
    // A guess in flight, which shuts strangers out, does not hold her up.
    now += 2000;
    LoginGuard::TicketPtr guess = g.Admit("alice", stranger, now, &wait);
    ASSERT_TRUE(guess != nullptr);
    EXPECT_FALSE(Try(g, "alice", "10.9.0.3", true, now, &wait));
    EXPECT_TRUE(Try(g, "alice", home, true, now));
    guess->Settle(false, now);
    // Wrong passwords from her home shut her home alone, for its own delays;
    // her laptop is not held up, nor is the account opened to strangers.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Try(g, "alice", home, false, now)) << i;
    EXPECT_FALSE(Try(g, "alice", home, true, now, &wait));
    EXPECT_EQ(wait, 1000);
    EXPECT_TRUE(Try(g, "alice", laptop, true, now));
    EXPECT_FALSE(Try(g, "alice", "10.9.0.3", true, now, &wait));
    EXPECT_EQ(wait, 4000);
    // A known name is forgotten a while after its last right login.
    g.Forget(now + 120000);
    EXPECT_TRUE(Try(g, "alice", home, false, now + 120000));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Try(g, "alice", "10.9.0.4", false, now + 120000)) << i;
    EXPECT_FALSE(Try(g, "alice", home, true, now + 120000));
}

TEST(LoginGuard, CountsAreForgottenAfterTheirLastFailure) {
    LoginGuard g(Options());
    for (int i = 0; i < 3; ++i)
        Try(g, "alice", "10.0.0.1", false, 0);
    Try(g, "bob", "10.0.0.2", true, 0);
    EXPECT_GT(g.Size(), 0u);
    g.Forget(59999);
    EXPECT_FALSE(Try(g, "alice", "10.0.0.3", true, 500));
    g.Forget(120000);
    EXPECT_EQ(g.Size(), 0u);
    EXPECT_TRUE(Try(g, "alice", "10.0.0.3", false, 120000));
}

} // namespace
