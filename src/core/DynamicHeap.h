// CDynamicHeap<T>: a binary min-heap of element pointers; the scheduler's dated queue and the path
// search's open list. It never owns its elements.
//
// The tree is complete and addressed by position: the root is 1 and position p has its children
// at 2p and 2p + 1, so the last position is the count and its path from the root is read from the
// count's bits. The tree lives in one growing array of positions 1 to count, each slot holding the
// element and its key: no allocation per element, and comparisons never go to the elements.
// An element's key is read once, when it enters; it must not change while the element is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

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

    T* Top() const { return m_count ? m_slots[0].value : nullptr; }
    uint32_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    T* Pop() {
        if (m_count == 0) return nullptr;
        return ReplaceTop(RemoveLast());
    }
    // Takes out every element; none is deleted. The array keeps its room for the next fill.
    void RemoveAll() {
        m_slots.clear();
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
        m_slots.push_back({key, element});
        ++m_count;
        if (m_count >= 2 * m_mark) m_mark = m_mark ? 2 * m_mark : 1;
        Slot* slots = m_slots.data();
        size_t position = m_count;
        while (position > 1) {
            const size_t parent = position / 2;
            if (!(key < slots[parent - 1].key)) break;
            slots[position - 1] = slots[parent - 1];
            position = parent;
        }
        slots[position - 1] = {key, element};
    }

    // Detaches the element at the last position; null when empty.
    T* RemoveLast() {
        if (m_count == 0) return nullptr;
        T* element = m_slots.back().value;
        m_slots.pop_back();
        --m_count;
        if (m_count < m_mark) m_mark /= 2;
        return element;
    }

    // Puts the element at the root, sifts it down and answers the former root; a null element
    // answers null, and on an empty heap the element is answered back.
    T* ReplaceTop(T* element) {
        if (!element) return nullptr;
        if (m_count == 0) return element;
        T* top = m_slots[0].value;
        SiftDown(1, element);
        return top;
    }

    // Moves the element down from the position while a child's key is strictly less than its
    // own, taking the smaller child each time; of two equal children the left one.
    void SiftDown(size_t position, T* element) {
        if (position == 0 || position > m_count || !element) return;
        const Key key = CHeapKey<T>::Get(*element);
        Slot* slots = m_slots.data();
        const size_t count = m_count;
        for (;;) {
            size_t child = 2 * position;
            if (child > count) break;
            if (child < count && slots[child].key < slots[child - 1].key) ++child;
            if (!(slots[child - 1].key < key)) break;
            slots[position - 1] = slots[child - 1];
            position = child;
        }
        slots[position - 1] = {key, element};
    }

    // The largest power of two not above the count (0 when empty): the weight of the count's
    // highest bit, where every path from the root starts.
    uint32_t GetMark() const { return m_mark; }

private:
    struct Slot {
        Key key;
        T* value;
    };

    template <class F>
    void Preorder(size_t position, F& function) const {
        while (position <= m_count) {
            function(m_slots[position - 1].value);
            Preorder(2 * position, function);
            position = 2 * position + 1;
        }
    }

    std::vector<Slot> m_slots;  // position p at index p - 1
    uint32_t m_count = 0;
    uint32_t m_mark = 0;
};
