// CPZList<T>: intrusive doubly linked list. Elements carry their own `next`
// and `prev` links (the last two fields of T); the list never deletes an
// element unless an operation is asked to, and its destructor only unlinks.
// One counter per element type tells indexes over such lists that one changed.
#pragma once

template <class T> class CPZList {
public:
    CPZList() { ++changes_; }
    virtual ~CPZList() {
        Clear(false);
        ++changes_;
    }

    CPZList(const CPZList&) = delete;
    CPZList& operator=(const CPZList&) = delete;

    // Links item at the tail (atTail) or before the head; null is ignored.
    void Add(T* item, bool atTail = true) {
        if (!item)
            return;
        if (!head) {
            item->next = nullptr;
            item->prev = nullptr;
            head = tail = item;
        } else if (atTail) {
            item->next = nullptr;
            item->prev = tail;
            tail->next = item;
            tail = item;
        } else {
            item->prev = nullptr;
            item->next = head;
            head->prev = item;
            head = item;
        }
        ++count;
        ++changes_;
    }

    // Links item before the element at index; index < 0 counts as 0, index >= count appends.
    void Insert(T* item, int index) {
        if (!item)
            return;
        if (index < 0)
            index = 0;
        if (index >= count) {
            Add(item, true);
            return;
        }
        T* at = GetAt(index);
        item->next = at;
        item->prev = at->prev;
        if (at->prev)
            at->prev->next = item;
        else
            head = item;
        at->prev = item;
        ++count;
        ++changes_;
    }

    // The element at a zero-based position, or null outside 0..count-1.
    T* GetAt(int index) const {
        if (!head || index < 0 || index >= count)
            return nullptr;
        if (index == 0)
            return head;
        if (index == count - 1)
            return tail;
        T* it = head;
        while (index-- > 0 && it)
            it = it->next;
        return it;
    }

    // Unlinks *it (deleting it when del is set), advances it to the element that
    // followed and returns that one. A null element changes nothing.
    T* Remove(T*& it, bool del) {
        T* item = it;
        if (!item)
            return nullptr;
        T* following = item->next;
        if (item->prev)
            item->prev->next = item->next;
        else
            head = item->next;
        if (item->next)
            item->next->prev = item->prev;
        else
            tail = item->prev;
        item->next = nullptr;
        item->prev = nullptr;
        --count;
        ++changes_;
        if (del)
            delete item;
        it = following;
        return following;
    }

    // GetAt followed by Remove; the element that followed, or null.
    T* RemoveAt(int index, bool del) {
        T* it = GetAt(index);
        if (!it)
            return nullptr;
        return Remove(it, del);
    }

    // Unlinks every element, deleting each when del is set.
    void Clear(bool del) {
        T* it = head;
        while (it) {
            T* following = it->next;
            it->next = nullptr;
            it->prev = nullptr;
            if (del)
                delete it;
            it = following;
        }
        head = tail = nullptr;
        count = 0;
        ++changes_;
    }

    // Grows with every link, unlink and clear of any list of T, and with each
    // list made or deleted.
    static unsigned long Changes() { return changes_; }

    T* head = nullptr;
    T* tail = nullptr;
    int count = 0;

private:
    static inline unsigned long changes_ = 0;
};
