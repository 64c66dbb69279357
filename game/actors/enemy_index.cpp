/*
 * Sorts the boxes around the enemies' alive parts into a grid of screen cells, so that a collision
 * query looks at the enemies near an object instead of walking the live lists. Build reads the
 * lists into packed per-cell arrays, and Collect returns the entries whose box meets a given one,
 * in list order, which Touches then narrows by rectangle. Refresh replaces one enemy's entry
 * between builds by marking the old one dead and adding a new one beside the packed arrays. Forget
 * before an unlink and AcceptListChange after it keep the grid usable; other list changes or a new
 * screen size make UpToDate fail.
 */
#include "game/actors/enemy_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/pz_array.h"
#include "engine/screen.h"
#include "game/actors/enemy_part.h"

CEnemyIndex g_EnemyIndex;

namespace {

constexpr float kCellSize = 64.0f;
constexpr int kMaxCellsPerAxis = 512;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr CPZWorldRect kEverywhere = {-kInf, -kInf, kInf, kInf};

// Outside the field a coordinate falls into the border cells: clamping keeps
// two boxes that meet in a cell they share. One function places both boxes,
// so a product in place of the quotient changes no outcome.
int CellOf(float v, float perCell, int count) {
    // Written as a negation so that NaN lands in cell 0 together with zero and negative values.
    if (!(v > 0.0f))
        return 0;
    const float f = v * perCell;
    // Compared as float before the cast, because converting infinity or a value too large for int
    // is undefined.
    if (f >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int>(f);
}

void Grow(CPZWorldRect& box, const CPZWorldRect& other) {
    box.left = std::min(box.left, other.left);
    box.top = std::min(box.top, other.top);
    box.right = std::max(box.right, other.right);
    box.bottom = std::max(box.bottom, other.bottom);
}

bool Same(const CPZWorldRect& a, const CPZWorldRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// Leaves box unwritten when it returns false, so callers must test the result first.
bool CEnemyIndex::ObjectBox(const CPZSpriteObject* object, Box& box) {
    if (!object || object->collCount <= 0)
        return false;
    const int n = std::min(object->collCount, PZ_SPRITE_MAX_RECTS);
    for (int i = 0; i < n; ++i) {
        const CPZWorldRect r = object->WorldRect(i);
        if (!std::isfinite(r.left) || !std::isfinite(r.right) || !std::isfinite(r.top) ||
            !std::isfinite(r.bottom)) {
            box = kEverywhere; // cannot be placed: meets everything, Collide decides
            return true;
        }
        // In either order: a negative scale turns a rectangle around.
        const Box sorted = {std::min(r.left, r.right), std::min(r.top, r.bottom),
                            std::max(r.left, r.right), std::max(r.top, r.bottom)};
        if (i == 0)
            box = sorted;
        else
            Grow(box, sorted);
    }
    return true;
}

// Appends the rectangles to rects without clearing it; the caller notes the size beforehand to
// know where this enemy's begin. The box is written only when the result is true.
bool CEnemyIndex::EnemyBox(const CEnemy* enemy, Box& box, std::vector<CPZWorldRect>& rects,
                           bool& exact) {
    bool any = false;
    exact = true;
    const CPZArray<CEnemyPart>* parts = enemy->parts;
    for (int i = 0; parts && i < parts->count; ++i) {
        const CEnemyPart* p = parts->items[i];
        // The parts CEnemy::HitTest looks at.
        if (!p || p->state != PART_ALIVE || !p->sprite)
            continue;
        const CPZSpriteObject* sprite = p->sprite;
        Box part;
        if (!ObjectBox(sprite, part))
            continue;
        // The list is cut at the limit here, so a miss against it proves nothing and Touches has
        // to answer yes.
        if (sprite->collCount > PZ_SPRITE_MAX_RECTS)
            exact = false;
        const int n = std::min(sprite->collCount, PZ_SPRITE_MAX_RECTS);
        for (int r = 0; r < n; ++r)
            rects.push_back(sprite->WorldRect(r));
        if (!any)
            box = part;
        else
            Grow(box, part);
        any = true;
    }
    return any;
}

// The caller's array needs room for PZ_SPRITE_MAX_RECTS entries. False means the object has more
// rectangles than that and count stays 0, which must not be read as an object that touches
// nothing.
bool CEnemyIndex::ObjectRects(const CPZSpriteObject* object, CPZWorldRect* rects, int& count) {
    count = 0;
    if (object->collCount > PZ_SPRITE_MAX_RECTS)
        return false;
    for (int i = 0; i < object->collCount; ++i)
        rects[count++] = object->WorldRect(i);
    return true;
}

// Errs toward true: an entry with an incomplete rectangle list counts as touched, leaving the
// decision to the real collision test.
bool CEnemyIndex::Touches(const Candidate& c, const CPZWorldRect* rects, int count) const {
    if (c.boxIsRect) {
        for (int j = 0; j < count; ++j)
            if (CPZSpriteObject::Overlap(c.box, rects[j]))
                return true;
        return false;
    }
    const Entry& entry = entries_[c.slot];
    if (!entry.exact)
        return true;
    const CPZWorldRect* own = rects_.data() + entry.firstRect;
    for (int i = 0; i < entry.rectCount; ++i)
        for (int j = 0; j < count; ++j)
            if (CPZSpriteObject::Overlap(own[i], rects[j]))
                return true;
    return false;
}

bool CEnemyIndex::UpToDate() const {
    if (!built_ || CPZList<CEnemy>::Changes() != listChanges_)
        return false;
    // Columns, rows and scales were derived from this size. The 800 by 600 fallback has to match
    // the one in Build, or a grid built without a screen would never count as current.
    const int w = g_Screen ? g_Screen->width : 800;
    const int h = g_Screen ? g_Screen->height : 600;
    return w == fieldW_ && h == fieldH_;
}

int CEnemyIndex::Column(float x) const {
    return CellOf(x, perCellW_, columns_);
}

int CEnemyIndex::Row(float y) const {
    return CellOf(y, perCellH_, rows_);
}

// Both ends are inclusive. With a width of 800 there are 13 columns and a scale of 13/800, so a
// box from x 50 to 130 gives 0.81 and 2.11, columns 0 to 2.
void CEnemyIndex::CellRange(const Box& box, int& c0, int& r0, int& c1, int& r1) const {
    c0 = Column(box.left);
    c1 = Column(box.right);
    r0 = Row(box.top);
    r1 = Row(box.bottom);
}

// Works only while this enemy's rectangles are the last in rects_, since it takes the count from
// the array's end. A true result lets Touches answer from the candidate's box alone, without
// looking up the entry.
bool CEnemyIndex::BoxIsRect(const Box& box, size_t first, bool exact) const {
    return exact && rects_.size() == first + 1 && Same(box, rects_[first]);
}

bool CEnemyIndex::AddEntry(CEnemy* enemy, int order, bool any, size_t first, bool exact) {
    ++version_;
    enemy->indexOrder = order;
    enemy->indexSlot = -1;
    if (!any) {
        rects_.resize(first);
        return false; // no alive part with a rectangle: nothing to hit
    }
    enemy->indexSlot = static_cast<int>(entries_.size());
    entries_.push_back(
        {enemy, order, static_cast<int>(first), static_cast<int>(rects_.size() - first), exact});
    live_.push_back(1);
    return true;
}

// The packed items_ array has no gaps to insert into, so later boxes go to a separate vector per
// cell. touched_ records which of these were used, and the next Build clears just those.
void CEnemyIndex::Insert(int slot, const Box& box, bool boxIsRect) {
    const Item item = {box, entries_[slot].order, static_cast<uint32_t>(slot), boxIsRect};
    int c0, r0, c1, r1;
    CellRange(box, c0, r0, c1, r1);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = static_cast<size_t>(r) * columns_ + c;
            if (!hasExtra_[cell]) {
                hasExtra_[cell] = 1;
                touched_.push_back(cell);
            }
            extra_[cell].push_back(item);
        }
    }
}

void CEnemyIndex::Build() {
    ++stats.rebuilds;
    fieldW_ = g_Screen ? g_Screen->width : 800;
    fieldH_ = g_Screen ? g_Screen->height : 600;
    // A size of zero would otherwise divide by zero in the scales below.
    const int w = std::max(fieldW_, 1), h = std::max(fieldH_, 1);
    // 800 by 600 gives 12.5 and 9.375, rounded up to 13 columns and 10 rows. Beyond 512 cells the
    // cells grow wider instead of more numerous.
    columns_ = std::min(kMaxCellsPerAxis, std::max(1, static_cast<int>(std::ceil(w / kCellSize))));
    rows_ = std::min(kMaxCellsPerAxis, std::max(1, static_cast<int>(std::ceil(h / kCellSize))));
    perCellW_ = static_cast<float>(columns_) / static_cast<float>(w);
    perCellH_ = static_cast<float>(rows_) / static_cast<float>(h);
    const size_t cellCount = static_cast<size_t>(columns_) * rows_;
    for (size_t cell : touched_)
        if (cell < extra_.size())
            extra_[cell].clear();
    touched_.clear();
    extra_.resize(cellCount);
    hasExtra_.assign(cellCount, 0);
    entries_.clear();
    boxes_.clear();
    live_.clear();
    rects_.clear();
    boxIsRect_.clear();
    // One pass over the enemies: their boxes and rectangles.
    int order = 0;
    for (CPZList<CEnemy>* list : g_EnemyLists) {
        if (!list)
            continue;
        for (CEnemy* e = list->head; e; e = e->next) {
            const size_t first = rects_.size();
            Box box;
            bool exact = true;
            const bool any = EnemyBox(e, box, rects_, exact);
            // Boxes are pushed exactly when AddEntry makes an entry, which keeps boxes_,
            // boxIsRect_ and entries_ on the same slot numbers. The order counts enemies without a
            // box too, so Refresh can place them correctly once they have one.
            if (any) {
                boxes_.push_back(box);
                boxIsRect_.push_back(BoxIsRect(box, first, exact));
            }
            AddEntry(e, order++, any, first, exact);
        }
    }
    // Every cell's boxes side by side in one array (counted, then placed).
    starts_.assign(cellCount + 1, 0);
    for (const Box& box : boxes_) {
        int c0, r0, c1, r1;
        CellRange(box, c0, r0, c1, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++starts_[static_cast<size_t>(r) * columns_ + c + 1];
    }
    // Counts were stored one place up, so the running sum turns them into start positions. Counts
    // of 2, 0 and 3 become 0, 2, 2, 5: cell 2 owns items 2 to 4.
    for (size_t cell = 0; cell < cellCount; ++cell)
        starts_[cell + 1] += starts_[cell];
    items_.resize(starts_[cellCount]);
    // A separate write cursor per cell, because starts_ must survive unchanged for Collect.
    fill_.assign(starts_.begin(), starts_.end() - 1);
    for (size_t slot = 0; slot < entries_.size(); ++slot) {
        const Box& box = boxes_[slot];
        const Item item = {box, entries_[slot].order, static_cast<uint32_t>(slot),
                           boxIsRect_[slot] != 0};
        int c0, r0, c1, r1;
        CellRange(box, c0, r0, c1, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                items_[fill_[static_cast<size_t>(r) * columns_ + c]++] = item;
    }
    listChanges_ = CPZList<CEnemy>::Changes();
    built_ = true;
}

// Takes only enemies whose order is greater than after, so a caller can resume a walk behind the
// last one handled; -1 starts at the head. It doesn't check that the grid is current.
void CEnemyIndex::Collect(const Box& box, int after, std::vector<Candidate>& out) {
    out.clear();
    int c0, r0, c1, r1;
    CellRange(box, c0, r0, c1, r1);
    auto take = [&](const Item& item) {
        // Replaced and forgotten entries stay in their cells until the next build; live_ is what
        // keeps them out.
        if (item.order > after && Meets(item.box, box) && live_[item.slot])
            out.push_back({item.order, static_cast<int>(item.slot), item.boxIsRect != 0, item.box});
    };
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = static_cast<size_t>(r) * columns_ + c;
            for (size_t i = starts_[cell], end = starts_[cell + 1]; i < end; ++i)
                take(items_[i]);
            if (hasExtra_[cell])
                for (const Item& item : extra_[cell])
                    take(item); // boxes renewed since the build
        }
    }
    if (out.size() < 2)
        return;
    // A box met in several cells was taken in each.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
        // The slot as second key puts copies of one entry side by side, which std::unique needs.
        return a.order != b.order ? a.order < b.order : a.slot < b.slot;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Candidate& a, const Candidate& b) { return a.slot == b.slot; }),
              out.end());
}

bool CEnemyIndex::SameRects(const Entry& old, size_t first, bool exact) const {
    if (exact != old.exact || rects_.size() - first != static_cast<size_t>(old.rectCount))
        return false;
    for (int i = 0; i < old.rectCount; ++i)
        if (!Same(rects_[first + i], rects_[old.firstRect + i]))
            return false;
    return true;
}

// A stale grid is left alone, since the next build reads the enemy afresh. Otherwise the new
// rectangles are appended to rects_ first and cut off again if nothing changed.
void CEnemyIndex::Refresh(CEnemy* enemy) {
    if (!enemy || !UpToDate())
        return;
    const size_t first = rects_.size();
    Box box;
    bool exact = true;
    const bool any = EnemyBox(enemy, box, rects_, exact);
    // The slot number may date from an earlier build, so it counts only if that entry still names
    // this enemy.
    if (enemy->indexSlot >= 0 && enemy->indexSlot < static_cast<int>(entries_.size()) &&
        entries_[enemy->indexSlot].enemy == enemy) {
        if (any && live_[enemy->indexSlot] && SameRects(entries_[enemy->indexSlot], first, exact)) {
            rects_.resize(first);
            return; // where it was: the same rectangles make the same box
        }
        live_[enemy->indexSlot] = 0;
    }
    if (enemy->indexOrder < 0) {
        rects_.resize(first);
        built_ = false; // not in the grid's walk: a build will place it
        return;
    }
    const bool single = any && BoxIsRect(box, first, exact);
    // The enemy keeps its old order with the new slot, so Collect still returns it at its place in
    // the lists.
    if (AddEntry(enemy, enemy->indexOrder, any, first, exact))
        Insert(enemy->indexSlot, box, single);
}

// Must run before the enemy is unlinked: it needs a current grid and predicts the change counter
// the unlink will produce.
void CEnemyIndex::Forget(CEnemy* enemy) {
    if (!enemy || !UpToDate()) {
        built_ = false;
        return;
    }
    if (enemy->indexSlot >= 0 && enemy->indexSlot < static_cast<int>(entries_.size()) &&
        entries_[enemy->indexSlot].enemy == enemy)
        live_[enemy->indexSlot] = 0;
    enemy->indexSlot = -1;
    ++version_;
    forgetPending_ = true;
    expectedChanges_ = listChanges_ + 1;
}

// Call after the unlink. If the grid was built at change 41, Forget expects 42; a counter of 43
// means something else changed as well, and the grid is dropped.
void CEnemyIndex::AcceptListChange() {
    // The one unlink announced, and nothing else: the others keep their
    // orders, which stay in list order without the one that left.
    if (built_ && forgetPending_ && CPZList<CEnemy>::Changes() == expectedChanges_)
        listChanges_ = expectedChanges_;
    else
        built_ = false;
    forgetPending_ = false;
}

// The hit is counted whether or not an observer is set.
void CEnemyIndex::NoteHit(const CPZSpriteObject* object, const CEnemy* enemy,
                          const CEnemyPart* part) {
    ++stats.hits;
    if (hitObserver)
        hitObserver(object, enemy, part);
}
