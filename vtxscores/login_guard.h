// Slows the guessing of passwords, before any hash is made. Wrong passwords
// are counted per account and per address; past a few free ones, each
// further wrong password shuts its account (or address) for a delay that
// doubles with every one, up to a cap. A login that arrives while it is shut
// is refused with the time left, and no hash is made for it. Beyond the free
// ones an account takes one attempt at a time, so that a burst of parallel
// guesses cannot get past the delay. A right password clears its account's
// count. The address count is not cleared by a success (one good account
// would clear it for every guess). A name that logged in rightly from an
// address is known there: its logins from that address pass both the
// account's and the address's counts and are slowed by a count of their own
// alone, so that guesses from elsewhere shut out the guessers and not the
// player; every wrong password for the name from that address, whoever gives
// it, goes into that count, and a right password of a known name clears only
// that count. Counts are forgotten a while after
// their last wrong password, a known name weeks after its last right one.
// The known names are bounded per address and in all; when full, the least
// recently used one (with no login in flight) makes room, at its own address
// first, so that a flood of right logins from a few addresses pushes out
// only its own. What changes in them is handed out (TakeKnownChanges) for the
// service to keep in its store, and read back at start (Restore).
// Thread-safe: the hashing pool settles the attempts it checked.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct LoginGuardOptions {
    int accountFree = 5;    // wrong passwords per account answered without delay
    int addressFree = 50;   // and per address
    int64_t delayMs = 1000; // the first delay; doubles with each further one
    int64_t maxDelayMs = 60000;
    int64_t forgetMs = 15 * 60 * 1000; // a count is dropped this long after its last failure
    // How long a right login exempts its name from its address: weeks, for a
    // player who plays now and then.
    int64_t knownMs = int64_t{28} * 24 * 60 * 60 * 1000;
    size_t knownMax = 131072;     // known names held in all
    size_t knownPerAddress = 256; // and at one address
};

class LoginGuard {
public:
    // One admitted login attempt; given up (not counted) unless settled.
    class Ticket {
    public:
        Ticket(LoginGuard* guard, std::string name, std::string address, bool known)
            : guard_(guard), name_(std::move(name)), address_(std::move(address)),
              knownHere_(known) {}
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        // The password was checked against the account: right or wrong.
        void Settle(bool right, int64_t nowMs);

    private:
        LoginGuard* guard_;
        std::string name_, address_;
        bool knownHere_; // admitted on the count of its name at its address
        bool settled_ = false;
    };
    using TicketPtr = std::shared_ptr<Ticket>;

    explicit LoginGuard(const LoginGuardOptions& o) : opt_(o) {}

    // A ticket when a login of name from address may have its password
    // checked now; null with *waitMs (>= 1) the time until it may.
    TicketPtr Admit(const std::string& name, const std::string& address, int64_t nowMs,
                    int64_t* waitMs);
    // Whether a connection from address is served first before its login
    // is read: a name is known there, and no login of a name not known there
    // came from it for forgetMs.
    bool TrustedAddress(const std::string& address, int64_t nowMs) const;
    // Whether the login of name from address is of a name known there; one
    // that is not takes the address's head start away (TrustedAddress).
    bool KnownLogin(const std::string& name, const std::string& address, int64_t nowMs);

    // A name known at an address since its last right login (on the guard's clock).
    struct KnownName {
        std::string address, name;
        int64_t lastMs = 0;
    };
    // The known names remembered or refreshed since the last call (kept) and
    // those the bounds or their lifetime dropped (dropped: lastMs unused).
    struct KnownChanges {
        std::vector<KnownName> kept, dropped;
        bool Empty() const { return kept.empty() && dropped.empty(); }
    };
    KnownChanges TakeKnownChanges();
    // Known names read back from the store, least recently used first; those
    // the bounds leave out are handed out as dropped.
    void Restore(const std::vector<KnownName>& names);
    // Drops the counts and exemptions that have run out.
    void Forget(int64_t nowMs);
    // Counts and exemptions held (for bounds in tests).
    size_t Size() const;
    // The delay after the given number of wrong passwords with free ones free.
    int64_t DelayAfter(int failures, int free) const;

private:
    struct Count {
        int failures = 0, pending = 0;
        int64_t last = 0, until = 0; // last failure; shut until
    };
    using Key = std::pair<std::string, std::string>; // (address, name)
    using Order = std::list<const Key*>;             // least recently used first
    struct Known {
        int64_t last = 0;          // the last right login
        Count count;               // wrong passwords of the name from the address
        Order::iterator all, here; // its places in lru_ and in its address's list
    };
    struct Place {
        Order names;              // known here, least recently used first
        bool stranger = false;    // a login of a name not known here came
        int64_t strangerLast = 0; // the last one
    };
    void Settle(const std::string& name, const std::string& address, bool known, bool checked,
                bool right, int64_t nowMs);
    // Marks name as known at address after a right login; clears its count there.
    void Remember(const std::string& name, const std::string& address, int64_t nowMs);
    // Known at address since lastMs; false when the bounds leave no room.
    bool Insert(const std::string& name, const std::string& address, int64_t lastMs);
    // Drops the least recently used of order with no login in flight; false if none.
    bool DropLeastRecent(Order& order);
    void Erase(std::map<Key, Known>::iterator it);
    // Whether an attempt may start on this count now; else *waitMs.
    bool Open(const Count& c, int free, bool serial, int64_t nowMs, int64_t* waitMs) const;
    void Fail(Count& c, int free, int64_t nowMs);

    LoginGuardOptions opt_;
    mutable std::mutex lock_;
    std::map<std::string, Count> accounts_, addresses_;
    std::map<Key, Known> known_;
    Order lru_;
    std::map<std::string, Place> places_;
    std::map<Key, bool> changed_; // since TakeKnownChanges: true kept, false dropped
};
