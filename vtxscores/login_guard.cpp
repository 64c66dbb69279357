/*
 * Slows down repeated login failures by counting them per account name, per address and, once a
 * login has succeeded, per pair of address and name. Admit checks the counts, marks an attempt as
 * pending and hands out a ticket; settling or destroying the ticket takes the mark back and
 * records the result. Known pairs are also held in recency lists, from which the oldest are
 * evicted, and changes to them gather until TakeKnownChanges collects them. One mutex guards all
 * of this: the public calls take it, while Open, Fail, Insert, Remember, Erase and DropLeastRecent
 * expect it held.
 */
#include "vtxscores/login_guard.h"

#include <algorithm>

// An attempt abandoned without a result only gives back its pending mark. It counts neither as
// right nor wrong, so the time 0 is not used.
LoginGuard::Ticket::~Ticket() {
    if (!settled_)
        guard_->Settle(name_, address_, knownHere_, false, false, 0);
}

void LoginGuard::Ticket::Settle(bool right, int64_t nowMs) {
    if (settled_)
        return;
    settled_ = true;
    guard_->Settle(name_, address_, knownHere_, true, right, nowMs);
}

// The delay doubles with each failure from the free-th on, up to the cap. With free 3, delayMs
// 1000 and maxDelayMs 5000, failures 3, 4, 5 and 6 give 1000, 2000, 4000 and 5000. Options below 1
// count as 1 ms.
int64_t LoginGuard::DelayAfter(int failures, int free) const {
    if (failures < free)
        return 0;
    int64_t d = std::max<int64_t>(1, opt_.delayMs);
    for (int i = free; i < failures && d < opt_.maxDelayMs; ++i)
        d *= 2;
    return std::min(d, std::max<int64_t>(1, opt_.maxDelayMs));
}

bool LoginGuard::Open(const Count& c, int free, bool serial, int64_t nowMs, int64_t* waitMs) const {
    // With serial set, attempts in flight count as if they had failed, so parallel tries cannot
    // exceed the free ones. With free 5 and 3 failures, one pending attempt still lets another in
    // (4 < 5), but two do not.
    if (c.failures + (serial ? c.pending : 0) < free)
        return true;
    if (c.failures >= free && nowMs < c.until) {
        *waitMs = c.until - nowMs;
        return false;
    }
    if (serial && c.pending > 0) {
        // The attempt in flight may shut the account: for the delay it would set.
        *waitMs = DelayAfter(std::max(c.failures + 1, free), free);
        return false;
    }
    // The delay has run out and nothing is in flight: one more attempt may go ahead.
    return true;
}

// Returns null and a wait of at least 1 ms on refusal, leaving the counts unchanged. The ticket
// calls back into this guard, so the guard must outlive it.
LoginGuard::TicketPtr LoginGuard::Admit(const std::string& name, const std::string& address,
                                        int64_t nowMs, int64_t* waitMs) {
    std::lock_guard<std::mutex> g(lock_);
    int64_t wait = 0;
    auto known = known_.find({address, name});
    if (known != known_.end()) {
        // Its own count alone: what strangers did to the account and the
        // address does not hold up the player where she logged in before.
        Count& c = known->second.count;
        if (!Open(c, opt_.accountFree, true, nowMs, &wait)) {
            *waitMs = std::max<int64_t>(1, wait);
            return nullptr;
        }
        ++c.pending;
        return std::make_shared<Ticket>(this, name, address, true);
    }
    auto acc = accounts_.find(name);
    if (acc != accounts_.end() && !Open(acc->second, opt_.accountFree, true, nowMs, &wait)) {
        *waitMs = std::max<int64_t>(1, wait);
        return nullptr;
    }
    auto adr = addresses_.find(address);
    // Pending attempts are ignored for addresses, so logins to different accounts from one address
    // can overlap.
    if (adr != addresses_.end() && !Open(adr->second, opt_.addressFree, false, nowMs, &wait)) {
        *waitMs = std::max<int64_t>(1, wait);
        return nullptr;
    }
    ++accounts_[name].pending;
    ++addresses_[address].pending;
    return std::make_shared<Ticket>(this, name, address, false);
}

void LoginGuard::Fail(Count& c, int free, int64_t nowMs) {
    ++c.failures;
    c.last = nowMs;
    if (c.failures >= free)
        c.until = nowMs + DelayAfter(c.failures, free);
}

// Walks from the oldest entry and passes over pairs with an attempt in flight, whose count is
// still needed. Returns false when every pair is busy.
bool LoginGuard::DropLeastRecent(Order& order) {
    for (const Key* key : order) {
        auto it = known_.find(*key);
        if (it->second.count.pending == 0) {
            // Noted before Erase, which destroys the key.
            changed_[it->first] = false;
            Erase(it);
            return true;
        }
    }
    return false;
}

// The lists hold pointers to the map's keys, so the list nodes go first and the map entry last. A
// place without names is removed along with its stranger mark.
void LoginGuard::Erase(std::map<Key, Known>::iterator it) {
    auto place = places_.find(it->first.first);
    place->second.names.erase(it->second.here);
    if (place->second.names.empty())
        places_.erase(place);
    lru_.erase(it->second.all);
    known_.erase(it);
}

// Adds the pair or moves it to the recent end, whatever lastMs says; Restore's input order
// therefore decides who is evicted first. Returns false when no room can be made.
bool LoginGuard::Insert(const std::string& name, const std::string& address, int64_t lastMs) {
    Key key(address, name);
    auto it = known_.find(key);
    if (it == known_.end()) {
        if (opt_.knownPerAddress == 0 || opt_.knownMax == 0)
            return false;
        // Room at its own address first, so that names from elsewhere are
        // pushed out only when the whole table is full.
        auto place = places_.find(address);
        if (place != places_.end() && place->second.names.size() >= opt_.knownPerAddress &&
            !DropLeastRecent(place->second.names))
            return false;
        if (known_.size() >= opt_.knownMax && !DropLeastRecent(lru_))
            return false;
        it = known_.emplace(key, Known()).first;
        // Looked up afresh, because either eviction above may have removed the place.
        Place& p = places_[address];
        it->second.here = p.names.insert(p.names.end(), &it->first);
        it->second.all = lru_.insert(lru_.end(), &it->first);
    } else {
        Place& p = places_[address];
        // splice moves the nodes without invalidating the iterators stored in the entry.
        p.names.splice(p.names.end(), p.names, it->second.here);
        lru_.splice(lru_.end(), lru_, it->second.all);
    }
    it->second.last = lastMs;
    return true;
}

void LoginGuard::Remember(const std::string& name, const std::string& address, int64_t nowMs) {
    if (!Insert(name, address, nowMs))
        return;
    Known& k = known_.find({address, name})->second;
    // pending is left alone, as other attempts for this pair may still be running.
    k.count.failures = 0;
    k.count.until = 0;
    changed_[{address, name}] = true;
}

void LoginGuard::Restore(const std::vector<KnownName>& names) {
    std::lock_guard<std::mutex> g(lock_);
    // A name that finds no room is marked as dropped, so the next TakeKnownChanges can report it.
    for (const KnownName& n : names)
        if (!Insert(n.name, n.address, n.lastMs))
            changed_[{n.address, n.name}] = false;
}

LoginGuard::KnownChanges LoginGuard::TakeKnownChanges() {
    std::lock_guard<std::mutex> g(lock_);
    KnownChanges out;
    for (const auto& c : changed_) {
        auto it = known_.find(c.first);
        KnownName n{c.first.first, c.first.second, 0};
        // A change is reported only if it still agrees with the table: true needs the pair
        // present, false needs it gone.
        if (c.second && it != known_.end()) {
            n.lastMs = it->second.last;
            out.kept.push_back(std::move(n));
        } else if (!c.second && it == known_.end()) {
            out.dropped.push_back(std::move(n));
        }
    }
    changed_.clear();
    return out;
}

// known tells which counts Admit raised, so it must be the value from admission even if the pair
// has become known since.
void LoginGuard::Settle(const std::string& name, const std::string& address, bool known,
                        bool checked, bool right, int64_t nowMs) {
    std::lock_guard<std::mutex> g(lock_);
    if (known) {
        auto k = known_.find({address, name});
        if (k != known_.end() && k->second.count.pending > 0)
            --k->second.count.pending;
        if (checked && right)
            Remember(name, address, nowMs);
        else if (checked && k != known_.end())
            Fail(k->second.count, opt_.accountFree, nowMs);
        return;
    }
    auto acc = accounts_.find(name);
    auto adr = addresses_.find(address);
    if (acc != accounts_.end() && acc->second.pending > 0)
        --acc->second.pending;
    if (adr != addresses_.end() && adr->second.pending > 0)
        --adr->second.pending;
    if (checked && right) {
        if (acc != accounts_.end()) {
            // Only the account's failures are cleared. Those of the address stay, so one right
            // login does not wipe out failures against other names.
            acc->second.failures = 0;
            acc->second.until = 0;
        }
        Remember(name, address, nowMs);
    } else if (checked) {
        if (acc != accounts_.end())
            Fail(acc->second, opt_.accountFree, nowMs);
        // If another attempt made the pair known meanwhile, this failure is not charged to the
        // address.
        if (adr != addresses_.end() && !known_.count({address, name}))
            Fail(adr->second, opt_.addressFree, nowMs);
    }
    auto idle = [](const Count& c) { return c.failures == 0 && c.pending == 0; };
    if (acc != accounts_.end() && idle(acc->second))
        accounts_.erase(acc);
    if (adr != addresses_.end() && idle(adr->second))
        addresses_.erase(adr);
}

void LoginGuard::Forget(int64_t nowMs) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto* counts : {&accounts_, &addresses_})
        for (auto it = counts->begin(); it != counts->end();) {
            const Count& c = it->second;
            // Dropped only with nothing in flight, the delay over and the last failure at least
            // forgetMs old.
            bool stale = c.pending == 0 && nowMs >= c.until && nowMs - c.last >= opt_.forgetMs;
            it = stale ? counts->erase(it) : std::next(it);
        }
    for (auto it = known_.begin(); it != known_.end();) {
        const Known& k = it->second;
        // Taken first, since Erase invalidates the current iterator.
        auto next = std::next(it);
        if (k.count.pending == 0 && nowMs - k.last >= opt_.knownMs) {
            changed_[it->first] = false;
            Erase(it);
        }
        it = next;
    }
}

// True when the address has a known name and KnownLogin has marked no unknown one there within the
// last forgetMs.
bool LoginGuard::TrustedAddress(const std::string& address, int64_t nowMs) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = places_.find(address);
    return it != places_.end() &&
           (!it->second.stranger || nowMs - it->second.strangerLast >= opt_.forgetMs);
}

// More than a lookup: an unknown name marks the address, if it has known names, which changes what
// TrustedAddress answers.
bool LoginGuard::KnownLogin(const std::string& name, const std::string& address, int64_t nowMs) {
    std::lock_guard<std::mutex> g(lock_);
    if (known_.count({address, name}))
        return true;
    auto it = places_.find(address);
    if (it != places_.end()) {
        it->second.stranger = true;
        it->second.strangerLast = nowMs;
    }
    return false;
}

size_t LoginGuard::Size() const {
    std::lock_guard<std::mutex> g(lock_);
    return accounts_.size() + addresses_.size() + known_.size();
}
