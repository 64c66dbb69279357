// The broad phase of the hit tests against enemies (shots, enemy missiles,
// falling wrecks): a uniform grid over the play field holding the box of each
// live enemy's alive parts. A test visits only the enemies whose box meets the
// object's, in the order of the live lists, so it finds the hits the walk over
// every enemy finds, in the same order. The grid is rebuilt at the start of
// each frame and whenever the lists change; an enemy that moves in its update,
// is placed or takes a hit has its box renewed, and one that leaves its list
// is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/pz_list.h"
#include "game/actors/enemy.h"

class CEnemyPart;
class CPZSpriteObject;

// Counts of the hit tests, for the benchmarks.
struct EnemyHitStats {
    uint64_t pairsTested = 0; // enemies handed to a hit test's narrow phase
    uint64_t hits = 0;        // parts that collided in CEnemy::HitTest
    uint64_t rebuilds = 0;
};

class CEnemyIndex {
public:
    // Calls visit(enemy) for each enemy of g_EnemyLists that object's
    // collision rectangles may touch, lists 0..2 in list order, until visit
    // returns true. Enemies that a visit adds to the lists are visited as the
    // walk over the lists would reach them.
    template <class Visit> void ForEach(const CPZSpriteObject* object, Visit visit);

    // Forgets the grid; the next test rebuilds it.
    void Invalidate() { built_ = false; }
    // After enemy moved or changed its parts: its box anew, when the grid is
    // up to date apart from that.
    void Refresh(CEnemy* enemy);
    // Before enemy leaves its list: drops its box, keeping the grid.
    void Forget(CEnemy* enemy);
    // After the list change announced by Forget.
    void AcceptListChange();
    // Called by CEnemy::HitTest for every part that collided.
    void NoteHit(const CPZSpriteObject* object, const CEnemy* enemy, const CEnemyPart* part);

    // True: the grid (false: every enemy, the pairwise walk).
    bool enabled = true;
    EnemyHitStats stats;
    // Told about every hit in order; null in the game.
    void (*hitObserver)(const CPZSpriteObject* object, const CEnemy* enemy,
                        const CEnemyPart* part) = nullptr;

private:
    struct Box {
        float left, top, right, bottom;
        bool whole; // not finite: meets everything
    };
    struct Entry {
        CEnemy* enemy;
        int order;
        bool live;
        Box box;
    };
    struct Candidate {
        int order;
        CEnemy* enemy;
    };

    bool UpToDate() const;
    void Build();
    void Insert(CEnemy* enemy, int order);
    void CellRange(const Box& box, int& c0, int& r0, int& c1, int& r1) const;
    // Candidates of box with an order above after, sorted.
    void Collect(const Box& box, int after, std::vector<Candidate>& out);
    static bool ObjectBox(const CPZSpriteObject* object, Box& box);
    static bool EnemyBox(const CEnemy* enemy, Box& box);
    static bool Meets(const Box& a, const Box& b);

    bool built_ = false;
    uint64_t version_ = 0; // grows with every change of the grid
    bool forgetPending_ = false;
    unsigned long listChanges_ = 0; // CPZList<CEnemy>::Changes() at the build
    unsigned long expectedChanges_ = 0;
    int fieldW_ = 0, fieldH_ = 0;
    int columns_ = 0, rows_ = 0;
    float perCellW_ = 1.0f, perCellH_ = 1.0f; // cells per pixel
    // A box as a cell holds it, so that a test reads one cell's memory.
    struct Item {
        Box box;
        int slot; // in entries_
        int order;
        bool several; // the box lies in more than this cell
    };
    int Column(float x) const;
    int Row(float y) const;
    // A new entry for enemy's box; false when it has none.
    bool AddEntry(CEnemy* enemy, int order);
    // The build's boxes, cell by cell in one array (cell n from starts_[n]
    // to starts_[n + 1]); boxes renewed since then in extra_.
    std::vector<Item> items_;
    std::vector<size_t> starts_, fill_;
    std::vector<std::vector<Item>> extra_;
    std::vector<size_t> touched_; // cells whose extra_ is not empty
    std::vector<Entry> entries_;
    std::deque<std::vector<Candidate>> pools_; // one per nesting depth; a deque keeps them in place
    int depth_ = 0;
};

extern CEnemyIndex g_EnemyIndex;

template <class Visit> void CEnemyIndex::ForEach(const CPZSpriteObject* object, Visit visit) {
    if (!enabled) {
        for (CPZList<CEnemy>* list : g_EnemyLists) {
            if (!list)
                continue;
            for (CEnemy* e = list->head; e; e = e->next) {
                ++stats.pairsTested;
                if (visit(e))
                    return;
            }
        }
        return;
    }
    Box box;
    if (!ObjectBox(object, box))
        return; // no rectangle, no hit
    if (!UpToDate())
        Build();
    // Visits may hit (and change) enemies, or test again: each nested walk
    // keeps its candidates in a list of its own.
    struct Depth {
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
        int& depth;
    } depth(depth_);
    if (static_cast<size_t>(depth_) > pools_.size())
        pools_.emplace_back();
    std::vector<Candidate>& candidates = pools_[depth_ - 1];
    Collect(box, -1, candidates);
    for (size_t i = 0; i < candidates.size(); ++i) {
        CEnemy* e = candidates[i].enemy;
        const uint64_t hitsBefore = stats.hits, versionBefore = version_;
        ++stats.pairsTested;
        if (visit(e))
            return;
        const bool upToDate = UpToDate();
        if (!upToDate || version_ != versionBefore) {
            // The visit changed the lists or placed enemies (a test inside it
            // may have seen to the grid already): go on after e anew.
            if (!upToDate)
                Build();
            Collect(box, e->indexOrder, candidates);
            i = static_cast<size_t>(-1);
        } else if (stats.hits != hitsBefore) {
            Refresh(e);
        }
    }
}
