// The hit tests against enemies (shots, enemy missiles, falling wrecks): a
// uniform grid over the play field holding the box of each live enemy's alive
// parts, and beside it, in one array, those parts' collision rectangles as
// placed in the world. A test reads only these: it visits just the enemies of
// which a part overlaps the object (the ones CEnemy::HitTest finds hit), in
// the order of the live lists, so it finds the hits the walk over every enemy
// finds, in the same order, and reads an enemy itself only on a hit. The grid
// is rebuilt at the start of each frame and whenever the lists change; an
// enemy that moves in its update, is placed or takes a hit has its entry
// renewed, and one that leaves its list is dropped.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/pz_list.h"
#include "engine/sprite_object.h"
#include "game/actors/enemy.h"

class CEnemyPart;

// Counts of the hit tests, for the benchmarks.
struct EnemyHitStats {
    uint64_t pairsTested = 0; // enemies whose parts were tested against an object
    uint64_t visits = 0;      // enemies handed to a hit test's visit
    uint64_t hits = 0;        // parts that collided in CEnemy::HitTest
    uint64_t rebuilds = 0;
};

class CEnemyIndex {
public:
    // Calls visit(enemy) for each enemy of g_EnemyLists of which an alive
    // part's collision rectangles overlap object's, lists 0..2 in list order,
    // until visit returns true. Enemies that a visit adds to the lists or
    // places are visited as the walk over the lists would reach them.
    // Disabled, it visits every enemy.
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
    // A box in the world; a box of no finite size reaches from -inf to +inf.
    using Box = CPZWorldRect;
    // What the walk knows of one enemy, by slot.
    struct Entry {
        CEnemy* enemy;
        int order;                // place in the walk over the lists
        int firstRect, rectCount; // its parts' placed rectangles in rects_
        bool exact;               // rects_ hold every rectangle Collide would test
    };
    // A box as a cell holds it, so that a test reads one cell's memory.
    struct Item {
        Box box;
        int order;
        uint32_t slot : 31;
        uint32_t boxIsRect : 1; // the entry's one rectangle is the box itself
    };
    struct Candidate {
        int order;
        int slot;
        bool boxIsRect;
        Box box;
    };

    bool UpToDate() const;
    void Build();
    // Puts entry slot's box into the cells it meets, beside the build's.
    void Insert(int slot, const Box& box, bool boxIsRect);
    // Whether old holds the rectangles at the end of rects_ from first.
    bool SameRects(const Entry& old, size_t first, bool exact) const;
    void CellRange(const Box& box, int& c0, int& r0, int& c1, int& r1) const;
    // Live candidates of box with an order above after, in order, once each.
    void Collect(const Box& box, int after, std::vector<Candidate>& out);
    static bool ObjectBox(const CPZSpriteObject* object, Box& box);
    // The box of enemy's alive parts and their placed rectangles (appended to
    // rects); false when it has none. exact: every rectangle is there.
    static bool EnemyBox(const CEnemy* enemy, Box& box, std::vector<CPZWorldRect>& rects,
                         bool& exact);
    static bool Meets(const Box& a, const Box& b) {
        // Closed intervals: every pair the strict test of Collide accepts meets here.
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    }
    // object's placed rectangles; false when more than fit (Collide decides).
    static bool ObjectRects(const CPZSpriteObject* object, CPZWorldRect* rects, int& count);
    // Whether one of a candidate's rectangles overlaps one of the object's.
    bool Touches(const Candidate& c, const CPZWorldRect* rects, int count) const;
    int Column(float x) const;
    int Row(float y) const;
    // A new entry for enemy from a box and the rectangles at the end of
    // rects_ from first; false (and no entry) when it has none.
    bool AddEntry(CEnemy* enemy, int order, bool any, size_t first, bool exact);
    bool BoxIsRect(const Box& box, size_t first, bool exact) const;

    bool built_ = false;
    uint64_t version_ = 0; // grows with every change of the grid
    bool forgetPending_ = false;
    unsigned long listChanges_ = 0; // CPZList<CEnemy>::Changes() at the build
    unsigned long expectedChanges_ = 0;
    int fieldW_ = 0, fieldH_ = 0;
    int columns_ = 0, rows_ = 0;
    float perCellW_ = 1.0f, perCellH_ = 1.0f; // cells per pixel
    // The build's boxes, cell by cell in one array (cell n from starts_[n]
    // to starts_[n + 1]); boxes renewed since then in extra_.
    std::vector<Item> items_;
    std::vector<uint32_t> starts_, fill_;
    std::vector<std::vector<Item>> extra_;
    std::vector<char> hasExtra_;  // per cell: extra_ is not empty
    std::vector<size_t> touched_; // cells whose extra_ is not empty
    std::vector<Entry> entries_;
    std::vector<Box> boxes_;                   // per entry, while building
    std::vector<char> boxIsRect_;              // per entry, while building
    std::vector<char> live_;                   // per entry: not renewed or dropped since
    std::vector<CPZWorldRect> rects_;          // the entries' rectangles, side by side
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
                ++stats.visits;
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
    CPZWorldRect rects[PZ_SPRITE_MAX_RECTS];
    int rectCount = 0;
    bool exact = ObjectRects(object, rects, rectCount);
    Collect(box, -1, candidates);
    for (size_t i = 0; i < candidates.size(); ++i) {
        ++stats.pairsTested;
        if (exact && !Touches(candidates[i], rects, rectCount))
            continue; // no part is hit: the visit would find nothing
        CEnemy* e = entries_[candidates[i].slot].enemy;
        const uint64_t hitsBefore = stats.hits, versionBefore = version_;
        ++stats.visits;
        if (visit(e))
            return;
        exact = ObjectRects(object, rects, rectCount); // the visit may have moved it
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
