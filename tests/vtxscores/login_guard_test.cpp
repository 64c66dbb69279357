// The guard against password guessing on a clock of the test's own.
#include "vtxscores/login_guard.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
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

constexpr int64_t kDayMs = 24 * 60 * 60 * 1000;

// Shuts name's account for strangers with wrong passwords from another address.
void ShutForStrangers(LoginGuard& g, const std::string& name, int free, int64_t now) {
    for (int i = 0; i < free; ++i)
        Try(g, name, "198.51.100." + std::to_string(1 + i), false, now);
    ASSERT_FALSE(Try(g, name, "198.51.100.99", true, now)) << "the account is not shut";
}

// With the service's own lifetime and bounds: a player who plays now and
// then is still known where she played weeks ago.
TEST(LoginGuard, AKnownNameIsKeptForWeeksAfterItsLastRightLogin) {
    struct Case {
        int64_t days;
        bool known;
    } cases[] = {{1, true}, {7, true}, {27, true}, {29, false}};
    for (const Case& c : cases) {
        LoginGuardOptions o; // the service's defaults
        LoginGuard g(o);
        ASSERT_TRUE(Try(g, "ada", "10.0.0.1", true, 0));
        int64_t now = c.days * kDayMs;
        g.Forget(now);
        ShutForStrangers(g, "ada", o.accountFree, now);
        EXPECT_EQ(Try(g, "ada", "10.0.0.1", true, now), c.known) << c.days << " days";
    }
}

// 66,000 new accounts logging in rightly from 250 addresses, through the
// service's own table and bounds, after the player logged in from hers: her
// name is still known there, and each flooding address holds only its
// newest names.
TEST(LoginGuard, AFloodOfRightLoginsFromAFewAddressesPushesOutOnlyItsOwn) {
    constexpr int kAddresses = 250, kLogins = 66000;
    LoginGuardOptions o;
    LoginGuard g(o);
    // Her address sorts before the flood's: a table that drops the entry
    // that sorts first drops hers.
    ASSERT_TRUE(Try(g, "ada", "10.0.0.1", true, 0));
    int64_t now = kDayMs;
    for (int i = 0; i < kLogins; ++i)
        ASSERT_TRUE(Try(g, "flood" + std::to_string(i), "10.1.0." + std::to_string(i % kAddresses),
                        true, now + i))
            << i;
    now += kLogins;
    g.Forget(now);
    size_t perAddress = std::min<size_t>(o.knownPerAddress, kLogins / kAddresses);
    EXPECT_EQ(g.Size(), 1 + kAddresses * perAddress);
    ShutForStrangers(g, "ada", o.accountFree, now);
    EXPECT_TRUE(Try(g, "ada", "10.0.0.1", true, now));
    // The newest name of a flooding address is known there, its oldest not.
    ShutForStrangers(g, "flood0", o.accountFree, now);
    ShutForStrangers(g, "flood65999", o.accountFree, now);
    EXPECT_FALSE(Try(g, "flood0", "10.1.0.0", true, now));
    EXPECT_TRUE(Try(g, "flood65999", "10.1.0.249", true, now));
}

LoginGuardOptions SmallTable() {
    LoginGuardOptions o = Options();
    o.knownPerAddress = 3;
    o.knownMax = 5;
    return o;
}

bool Known(LoginGuard& g, const std::string& name, const std::string& address) {
    return g.KnownLogin(name, address, 0);
}

// The bounds push out the least recently used name (with no login in
// flight): at its own address first, then in the whole table; the order the
// names sort in plays no part.
TEST(LoginGuard, TheFullTableDropsTheLeastRecentlyUsedName) {
    LoginGuard g(SmallTable());
    const std::string nat = "192.0.2.1";
    int64_t t = 0;
    ASSERT_TRUE(Try(g, "zed", "203.0.113.9", true, ++t)); // least recent, sorts last
    for (const char* name : {"carol", "dave", "erin"})
        ASSERT_TRUE(Try(g, name, nat, true, ++t));
    ASSERT_TRUE(Try(g, "carol", nat, true, ++t)); // carol again: dave is now the oldest here
    ASSERT_TRUE(Try(g, "frank", nat, true, ++t));
    EXPECT_TRUE(Known(g, "carol", nat));
    EXPECT_FALSE(Known(g, "dave", nat));
    EXPECT_TRUE(Known(g, "erin", nat));
    EXPECT_TRUE(Known(g, "zed", "203.0.113.9")); // another address's name is left be
    // The whole table: zed, the least recent, goes, not "aa" that sorts first.
    ASSERT_TRUE(Try(g, "aa", "192.0.2.0", true, ++t));
    ASSERT_TRUE(Try(g, "bob", "198.51.100.1", true, ++t));
    EXPECT_FALSE(Known(g, "zed", "203.0.113.9"));
    EXPECT_TRUE(Known(g, "aa", "192.0.2.0"));
    EXPECT_TRUE(Known(g, "bob", "198.51.100.1"));
    // A name whose login is in flight is not pushed out: the next one goes.
    int64_t wait = 0;
    LoginGuard::TicketPtr inFlight = g.Admit("erin", nat, ++t, &wait);
    ASSERT_TRUE(inFlight != nullptr);
    ASSERT_TRUE(Try(g, "gina", nat, true, ++t));
    EXPECT_TRUE(Known(g, "erin", nat));
    EXPECT_FALSE(Known(g, "carol", nat));
    inFlight->Settle(false, t);
}

// What the service keeps in its store: each right login's name and time,
// the names the bounds or the lifetime dropped; read back, the names are
// known again, the bounds applied again.
TEST(LoginGuard, KnownNamesAreHandedOutAndReadBack) {
    LoginGuardOptions o = SmallTable();
    LoginGuard g(o);
    const std::string nat = "192.0.2.1";
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Try(g, "p" + std::to_string(i), nat, true, 10 + i));
    ASSERT_TRUE(Try(g, "p3", nat, false, 20)); // a wrong one changes nothing kept
    // p0 was pushed out by p3 at the bound of the address.
    LoginGuard::KnownChanges c = g.TakeKnownChanges();
    auto names = [](const std::vector<LoginGuard::KnownName>& v) {
        std::vector<std::string> out;
        for (const auto& n : v)
            out.push_back(n.name);
        return out;
    };
    EXPECT_EQ(names(c.kept), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_EQ(c.kept[2].lastMs, 13);
    EXPECT_EQ(c.kept[2].address, nat);
    EXPECT_EQ(names(c.dropped), std::vector<std::string>{"p0"}); // the bound pushed it out
    EXPECT_TRUE(g.TakeKnownChanges().Empty());
    ASSERT_TRUE(Try(g, "p4", nat, true, 30)); // pushes p1 out
    g.Forget(13 + o.knownMs);                 // p2 and p3 run out
    c = g.TakeKnownChanges();
    EXPECT_EQ(names(c.dropped), (std::vector<std::string>{"p1", "p2", "p3"}));
    ASSERT_EQ(names(c.kept), std::vector<std::string>{"p4"});
    EXPECT_EQ(c.kept[0].lastMs, 30);

    LoginGuard back(o);
    back.Restore({{nat, "old", 1}, {nat, "a", 2}, {nat, "b", 3}, {nat, "c", 4}});
    c = back.TakeKnownChanges();
    ASSERT_EQ(c.dropped.size(), 1u);
    EXPECT_EQ(c.dropped[0].name, "old");
    EXPECT_TRUE(c.kept.empty());
    EXPECT_TRUE(Known(back, "c", nat));
    EXPECT_FALSE(Known(back, "old", nat));
}

// A connection from an address is served first before its login is read
// only while no login of a name not known there came from it: a guesser
// that made an account of its own from the address loses the head start
// with its first guess, for the time a count is kept.
TEST(LoginGuard, AnAddressLosesItsHeadStartToALoginOfANameNotKnownThere) {
    LoginGuardOptions o = Options();
    LoginGuard g(o);
    const std::string nat = "192.0.2.1";
    EXPECT_FALSE(g.TrustedAddress(nat, 0));
    ASSERT_TRUE(Try(g, "mallory", nat, true, 0));
    EXPECT_TRUE(g.TrustedAddress(nat, 0));
    EXPECT_TRUE(g.KnownLogin("mallory", nat, 10));
    EXPECT_TRUE(g.TrustedAddress(nat, 10));
    EXPECT_FALSE(g.KnownLogin("ada", nat, 20));
    EXPECT_FALSE(g.TrustedAddress(nat, 20));
    ASSERT_TRUE(Try(g, "mallory", nat, true, 30)); // her own right login does not give it back
    EXPECT_FALSE(g.TrustedAddress(nat, 20 + o.forgetMs - 1));
    EXPECT_TRUE(g.TrustedAddress(nat, 20 + o.forgetMs));
    EXPECT_FALSE(g.TrustedAddress("192.0.2.2", 0)); // no name known there
}

} // namespace
