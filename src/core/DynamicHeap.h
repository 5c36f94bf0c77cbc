// CDynamicHeap<T>: a binary min-heap of element pointers; the scheduler's dated queue and the path
// search's open list. It never owns its elements.
//
// The tree is complete and addressed by position: the root is 1 and position p has its children
// at 2p and 2p + 1, so the last position is the count and its path from the root is read from the
// count's bits. The tree lives in two growing arrays indexed by position (0 unused), the keys and
// the elements: no allocation per element, comparisons never go to the elements, and a pass
// down a large heap reads a line of keys per level, in which two children always lie together.
// An element's key is read once, when it enters; it changes only through UpdateKeys.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// The key of an element; each element type used in a heap specialises this.
template <class T>
struct CHeapKey;

template <class T>
class CDynamicHeap {
public:
    using Key = std::remove_cvref_t<decltype(CHeapKey<T>::Get(std::declval<const T&>()))>;

    CDynamicHeap() = default;
    CDynamicHeap(const CDynamicHeap&) = delete;
    CDynamicHeap& operator=(const CDynamicHeap&) = delete;
    ~CDynamicHeap() = default;

    T* Top() const { return m_count ? m_values[1] : nullptr; }
    // The root's key, kept beside it: asking whether the root is due reads no element. The heap
    // must not be empty.
    Key TopKey() const { return m_keys[1]; }
    uint32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    // The root goes; the last leaf is taken out and sifted down from the root. This is
    // ReplaceTop(RemoveLast()) with the leaf's key taken from beside it.
    T* Pop() {
        if (m_count == 0) return nullptr;
        T* top = m_values[1];
        const Key lastKey = m_keys[m_count];
        T* last = m_values[m_count];
        --m_count;
        if (m_count < m_mark) m_mark /= 2;
        if (m_count) SiftKeyDown(1, lastKey, last);
        return top;
    }
    // Takes out every element; none is deleted. The arrays keep their room for the next fill.
    void RemoveAll() {
        m_count = 0;
        m_mark = 0;
    }
    // Root first, then the whole left subtree, then the whole right subtree.
    void ForEach(void (*function)(T*)) const { ForEachDo(function); }

    template <class F>
    void ForEachDo(F&& function) const {
        Preorder(1, function);
    }

    // A new leaf at position count + 1, moved up while its key is strictly less than its
    // parent's: an element whose key equals its parent's stays below it.
    void Push(T* element) {
        const Key key = CHeapKey<T>::Get(*element);
        if (m_count + 1 >= m_capacity) Grow();
        ++m_count;
        if (m_count >= 2 * m_mark) m_mark = m_mark ? 2 * m_mark : 1;
        Key* keys = m_keys.get();
        T** values = m_values.get();
        size_t position = m_count;
        while (position > 1) {
            const size_t parent = position / 2;
            if (!(key < keys[parent])) break;
            keys[position] = keys[parent];
            values[position] = values[parent];
            position = parent;
        }
        keys[position] = key;
        values[position] = element;
    }

    // Detaches the element at the last position; null when empty.
    T* RemoveLast() {
        if (m_count == 0) return nullptr;
        T* element = m_values[m_count];
        --m_count;
        if (m_count < m_mark) m_mark /= 2;
        return element;
    }

    // Puts the element at the root, sifts it down and answers the former root; a null element
    // answers null, and on an empty heap the element is answered back.
    T* ReplaceTop(T* element) {
        if (!element) return nullptr;
        if (m_count == 0) return element;
        T* top = m_values[1];
        SiftDown(1, element);
        return top;
    }

    // Moves the element down from the position while a child's key is strictly less than its
    // own, taking the smaller child each time; of two equal children the left one.
    void SiftDown(size_t position, T* element) {
        if (position == 0 || position > m_count || !element) return;
        SiftKeyDown(position, CHeapKey<T>::Get(*element), element);
    }

    // Lets the function change each held key where it lies, (key, element) in position order. The
    // elements are not moved: a key changed so that it no longer orders its place is the caller's
    // to put right (by emptying and filling the heap again).
    template <class F>
    void UpdateKeys(F&& update) {
        for (size_t position = 1; position <= m_count; ++position) update(m_keys[position], *m_values[position]);
    }

    // The largest power of two not above the count (0 when empty): the weight of the count's
    // highest bit, where every path from the root starts.
    uint32_t GetMark() const { return m_mark; }

private:
    void SiftKeyDown(size_t position, Key key, T* element) {
        Key* keys = m_keys.get();
        T** values = m_values.get();
        const size_t count = m_count;
        for (;;) {
            size_t child = 2 * position;
            if (child > count) break;
            if (child < count && keys[child + 1] < keys[child]) ++child;
            if (!(keys[child] < key)) break;
            keys[position] = keys[child];
            values[position] = values[child];
            position = child;
        }
        keys[position] = key;
        values[position] = element;
    }

    // Doubles the room of both arrays, keeping positions 1 to count.
    void Grow() {
        const size_t capacity = m_capacity ? 2 * m_capacity : 16;
        KeyArray keys(static_cast<Key*>(::operator new[](capacity * sizeof(Key), kKeyAlignment)));
        auto values = std::make_unique_for_overwrite<T*[]>(capacity);
        if (m_count) {
            std::copy_n(m_keys.get() + 1, m_count, keys.get() + 1);
            std::copy_n(m_values.get() + 1, m_count, values.get() + 1);
        }
        m_keys = std::move(keys);
        m_values = std::move(values);
        m_capacity = capacity;
    }

    template <class F>
    void Preorder(size_t position, F& function) const {
        while (position <= m_count) {
            function(m_values[position]);
            Preorder(2 * position, function);
            position = 2 * position + 1;
        }
    }

    // The keys start on a cache line, so two children's keys of up to 32 bytes each, at positions
    // 2p and 2p + 1, lie in one line.
    static constexpr std::align_val_t kKeyAlignment{64};
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_destructible_v<Key>);
    struct SKeyDelete {
        void operator()(Key* keys) const { ::operator delete[](keys, kKeyAlignment); }
    };
    using KeyArray = std::unique_ptr<Key[], SKeyDelete>;

    // Position p at index p; index 0 is unused. Room for m_capacity - 1 positions.
    KeyArray m_keys;
    std::unique_ptr<T*[]> m_values;
    size_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_mark = 0;
};
