#include "game/actors/enemy_index.h"

#include <algorithm>
#include <cmath>

#include "engine/pz_array.h"
#include "engine/screen.h"
#include "engine/sprite_object.h"
#include "game/actors/enemy_part.h"

CEnemyIndex g_EnemyIndex;

namespace {

constexpr float kCellSize = 64.0f;
constexpr int kMaxCellsPerAxis = 512;

} // namespace

bool CEnemyIndex::ObjectBox(const CPZSpriteObject* object, Box& box) {
    if (!object || object->collCount <= 0)
        return false;
    box = {0.0f, 0.0f, 0.0f, 0.0f, false};
    bool any = false;
    const int n = std::min(object->collCount, PZ_SPRITE_MAX_RECTS);
    for (int i = 0; i < n; ++i) {
        const CPZRect& r = object->collRects[i];
        // The sums CPZSpriteObject::Collide compares, in either order (a
        // negative scale turns a rectangle around).
        const float a = r.left * object->scaleX + object->x;
        const float b = r.right * object->scaleX + object->x;
        const float c = r.top * object->scaleY + object->y;
        const float d = r.bottom * object->scaleY + object->y;
        if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d)) {
            box.whole = true;
            return true;
        }
        const float left = std::min(a, b), right = std::max(a, b);
        const float top = std::min(c, d), bottom = std::max(c, d);
        if (!any) {
            box.left = left;
            box.right = right;
            box.top = top;
            box.bottom = bottom;
            any = true;
        } else {
            box.left = std::min(box.left, left);
            box.right = std::max(box.right, right);
            box.top = std::min(box.top, top);
            box.bottom = std::max(box.bottom, bottom);
        }
    }
    return any;
}

bool CEnemyIndex::EnemyBox(const CEnemy* enemy, Box& box) {
    bool any = false;
    const CPZArray<CEnemyPart>* parts = enemy->parts;
    for (int i = 0; parts && i < parts->count; ++i) {
        const CEnemyPart* p = parts->items[i];
        // The parts CEnemy::HitTest looks at.
        if (!p || p->state != PART_ALIVE || !p->sprite)
            continue;
        Box part;
        if (!ObjectBox(p->sprite, part))
            continue;
        if (part.whole) {
            box = part;
            return true;
        }
        if (!any) {
            box = part;
            any = true;
        } else {
            box.left = std::min(box.left, part.left);
            box.right = std::max(box.right, part.right);
            box.top = std::min(box.top, part.top);
            box.bottom = std::max(box.bottom, part.bottom);
        }
    }
    return any;
}

bool CEnemyIndex::Meets(const Box& a, const Box& b) {
    // Closed intervals: every pair the strict test of Collide accepts meets here.
    return a.whole || b.whole ||
           (a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom);
}

bool CEnemyIndex::UpToDate() const {
    if (!built_ || CPZList<CEnemy>::Changes() != listChanges_)
        return false;
    const int w = g_Screen ? g_Screen->width : 800;
    const int h = g_Screen ? g_Screen->height : 600;
    return w == fieldW_ && h == fieldH_;
}

namespace {

// Outside the field a coordinate falls into the border cells: clamping keeps
// two boxes that meet in a cell they share. One function places both boxes,
// so a product in place of the quotient changes no outcome.
int CellOf(float v, float perCell, int count) {
    if (!(v > 0.0f))
        return 0;
    const float f = v * perCell;
    if (f >= static_cast<float>(count - 1))
        return count - 1;
    return static_cast<int>(f);
}

} // namespace

int CEnemyIndex::Column(float x) const {
    return CellOf(x, perCellW_, columns_);
}

int CEnemyIndex::Row(float y) const {
    return CellOf(y, perCellH_, rows_);
}

void CEnemyIndex::CellRange(const Box& box, int& c0, int& r0, int& c1, int& r1) const {
    if (box.whole) {
        c0 = r0 = 0;
        c1 = columns_ - 1;
        r1 = rows_ - 1;
        return;
    }
    c0 = Column(box.left);
    c1 = Column(box.right);
    r0 = Row(box.top);
    r1 = Row(box.bottom);
}

bool CEnemyIndex::AddEntry(CEnemy* enemy, int order) {
    ++version_;
    enemy->indexOrder = order;
    enemy->indexSlot = -1;
    Box box;
    if (!EnemyBox(enemy, box))
        return false; // no alive part with a rectangle: nothing to hit
    enemy->indexSlot = static_cast<int>(entries_.size());
    entries_.push_back({enemy, order, true, box});
    return true;
}

void CEnemyIndex::Insert(CEnemy* enemy, int order) {
    if (!AddEntry(enemy, order))
        return;
    const int slot = enemy->indexSlot;
    const Box& box = entries_[slot].box;
    int c0, r0, c1, r1;
    CellRange(box, c0, r0, c1, r1);
    const bool several = c0 != c1 || r0 != r1;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const size_t cell = static_cast<size_t>(r) * columns_ + c;
            if (extra_[cell].empty())
                touched_.push_back(cell);
            extra_[cell].push_back({box, slot, order, several});
        }
    }
}

void CEnemyIndex::Build() {
    ++stats.rebuilds;
    fieldW_ = g_Screen ? g_Screen->width : 800;
    fieldH_ = g_Screen ? g_Screen->height : 600;
    const int w = std::max(fieldW_, 1), h = std::max(fieldH_, 1);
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
    entries_.clear();
    int order = 0;
    for (CPZList<CEnemy>* list : g_EnemyLists) {
        if (!list)
            continue;
        for (CEnemy* e = list->head; e; e = e->next)
            AddEntry(e, order++);
    }
    // Every cell's boxes side by side in one array (counted, then placed).
    starts_.assign(cellCount + 1, 0);
    for (const Entry& entry : entries_) {
        int c0, r0, c1, r1;
        CellRange(entry.box, c0, r0, c1, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++starts_[static_cast<size_t>(r) * columns_ + c + 1];
    }
    for (size_t cell = 0; cell < cellCount; ++cell)
        starts_[cell + 1] += starts_[cell];
    items_.resize(starts_[cellCount]);
    fill_.assign(starts_.begin(), starts_.end() - 1);
    for (size_t slot = 0; slot < entries_.size(); ++slot) {
        const Entry& entry = entries_[slot];
        int c0, r0, c1, r1;
        CellRange(entry.box, c0, r0, c1, r1);
        const bool several = c0 != c1 || r0 != r1;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                items_[fill_[static_cast<size_t>(r) * columns_ + c]++] = {
                    entry.box, static_cast<int>(slot), entry.order, several};
    }
    listChanges_ = CPZList<CEnemy>::Changes();
    built_ = true;
}

void CEnemyIndex::Collect(const Box& box, int after, std::vector<Candidate>& out) {
    out.clear();
    int c0, r0, c1, r1;
    CellRange(box, c0, r0, c1, r1);
    const bool oneCell = c0 == c1 && r0 == r1;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            auto take = [&](const Item& item) {
                if (item.order <= after || !Meets(item.box, box))
                    return;
                // A box met in several cells counts once: in the cell of the
                // top left corner of what the two boxes share.
                if (!oneCell && item.several) {
                    int cornerC = 0, cornerR = 0;
                    if (!item.box.whole || !box.whole) {
                        const Box& a = item.box.whole ? box : item.box;
                        const Box& b = box.whole ? item.box : box;
                        cornerC = Column(std::max(a.left, b.left));
                        cornerR = Row(std::max(a.top, b.top));
                    }
                    if (cornerC != c || cornerR != r)
                        return;
                }
                const Entry& entry = entries_[item.slot];
                if (entry.live)
                    out.push_back({item.order, entry.enemy});
            };
            const size_t cell = static_cast<size_t>(r) * columns_ + c;
            for (size_t i = starts_[cell]; i < starts_[cell + 1]; ++i)
                take(items_[i]);
            for (const Item& item : extra_[cell])
                take(item); // boxes renewed since the build
        }
    }
    std::sort(out.begin(), out.end(),
              [](const Candidate& a, const Candidate& b) { return a.order < b.order; });
}

void CEnemyIndex::Refresh(CEnemy* enemy) {
    if (!enemy || !UpToDate())
        return;
    if (enemy->indexSlot >= 0 && enemy->indexSlot < static_cast<int>(entries_.size()) &&
        entries_[enemy->indexSlot].enemy == enemy) {
        Entry& old = entries_[enemy->indexSlot];
        Box box;
        const bool any = EnemyBox(enemy, box);
        if (any && box.whole == old.box.whole && box.left == old.box.left &&
            box.right == old.box.right && box.top == old.box.top && box.bottom == old.box.bottom)
            return; // where it was
        old.live = false;
    }
    if (enemy->indexOrder < 0) {
        built_ = false; // not in the grid's walk: a build will place it
        return;
    }
    Insert(enemy, enemy->indexOrder);
}

void CEnemyIndex::Forget(CEnemy* enemy) {
    if (!enemy || !UpToDate()) {
        built_ = false;
        return;
    }
    if (enemy->indexSlot >= 0 && enemy->indexSlot < static_cast<int>(entries_.size()) &&
        entries_[enemy->indexSlot].enemy == enemy)
        entries_[enemy->indexSlot].live = false;
    enemy->indexSlot = -1;
    ++version_;
    forgetPending_ = true;
    expectedChanges_ = listChanges_ + 1;
}

void CEnemyIndex::AcceptListChange() {
    // The one unlink announced, and nothing else: the others keep their
    // orders, which stay in list order without the one that left.
    if (built_ && forgetPending_ && CPZList<CEnemy>::Changes() == expectedChanges_)
        listChanges_ = expectedChanges_;
    else
        built_ = false;
    forgetPending_ = false;
}

void CEnemyIndex::NoteHit(const CPZSpriteObject* object, const CEnemy* enemy,
                          const CEnemyPart* part) {
    ++stats.hits;
    if (hitObserver)
        hitObserver(object, enemy, part);
}
