// CList<T>: the game's doubly linked list, its one general collection. While a list is
// locked, removals only mark nodes and Unlock drops them, so a walk may remove elements.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

// How a list compares two stored values. Types with their own equality specialise this
// (or a derived list overrides IsEqual).
template <class T>
struct CListEquality {
    static bool Equal(const T& a, const T& b) { return a == b; }
};

// A list of references stores pointers; every other element is stored by value.
template <class T>
struct CListStorage {
    using Stored = T;
    static Stored Store(T v) { return v; }
    static T Load(const Stored& v) { return v; }
};
template <class T>
struct CListStorage<T&> {
    using Stored = T*;
    static Stored Store(T& v) { return &v; }
    static T& Load(Stored v) { return *v; }
};

template <class T>
class CList {
public:
    using Storage = CListStorage<T>;
    using Stored = typename Storage::Stored;

    struct Node {
        Stored value;
        Node* previous;
        Node* next;
        bool removed;
    };

    class Iterator {
    public:
        explicit Iterator(Node* node = nullptr) : m_node(node) {}
        bool IsValid() const { return m_node != nullptr; }
        T Get() const { return Storage::Load(m_node->value); }
        Node* GetNode() const { return m_node; }
        // Post-increment: the answer stands on the current node, this one moves on.
        Iterator Next() {
            Iterator current = *this;
            m_node = m_node->next;
            return current;
        }
        Iterator Prev() {
            Iterator current = *this;
            m_node = m_node->previous;
            return current;
        }

    private:
        Node* m_node;
    };

    CList() = default;
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    // Slots 0..11 of every list, in this order.
    virtual ~CList() { RemoveAll(); }
    virtual int GetCount() const { return m_count; }
    // Grows whenever an element joins or leaves the list: a walker may keep what it found while
    // the count stays the same.
    uint32_t GetChangeCount() const { return m_changes; }
    virtual bool IsEmpty() const { return m_count == 0; }
    virtual bool IsEqual(T element, T searched) const {
        if constexpr (std::is_reference_v<T>)
            return CListEquality<std::remove_reference_t<T>>::Equal(element, searched);
        else
            return CListEquality<T>::Equal(element, searched);
    }
    virtual void RemoveAll() {
        for (Node* node = m_head; node;) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
        m_hasMarked = false;
        ++m_changes;
    }
    virtual void Clear() { RemoveAll(); }
    virtual bool Remove(T value) { return RemoveAt(Find(value)); }
    virtual bool RemoveAt(Node* node) {
        if (!node) return false;
        ++m_changes;
        if (m_locked) {
            node->removed = true;
            m_hasMarked = true;
            return true;
        }
        if (node->previous)
            node->previous->next = node->next;
        else
            m_head = node->next;
        if (node->next)
            node->next->previous = node->previous;
        else
            m_tail = node->previous;
        delete node;
        --m_count;
        return true;
    }
    virtual void ForEach(void (*function)(T)) { ForEachDo(function); }
    virtual bool Contains(T value) const { return FindFrom(m_head, value) != nullptr; }
    virtual Node* Find(T value) const { return FindFrom(m_head, value); }
    virtual Node* FindFrom(Node* start, T value) const {
        for (Node* node = start; node; node = node->next)
            if (IsEqual(Storage::Load(node->value), value)) return node;
        return nullptr;
    }

    // Calls the function with every element from head to tail; it may remove the current one.
    template <class F>
    void ForEachDo(F&& function) {
        for (Node* node = m_head; node;) {
            Node* next = node->next;
            function(Storage::Load(node->value));
            node = next;
        }
    }

    int AddTail(T value) {
        Node* node = new Node{Storage::Store(value), m_tail, nullptr, false};
        if (m_tail)
            m_tail->next = node;
        else
            m_head = node;
        m_tail = node;
        ++m_changes;
        return ++m_count;
    }
    int AddHead(T value) {
        Node* node = new Node{Storage::Store(value), nullptr, m_head, false};
        if (m_head)
            m_head->previous = node;
        else
            m_tail = node;
        m_head = node;
        ++m_changes;
        return ++m_count;
    }
    void InsertBefore(T value, Node* before) {
        if (before == m_head) {
            AddHead(value);
            return;
        }
        Node* node = new Node{Storage::Store(value), before->previous, before, false};
        before->previous->next = node;
        before->previous = node;
        ++m_changes;
        ++m_count;
    }
    void AppendList(const CList& other) {
        for (Node* node = other.m_head; node; node = node->next) AddTail(Storage::Load(node->value));
    }
    T GetHead() const { return Storage::Load(m_head->value); }
    T GetAtIndex(int n) const {
        Node* node = m_head;
        while (n-- > 0) node = node->next;
        return Storage::Load(node->value);
    }
    bool RemoveHead() {
        if (!m_head) return false;
        return RemoveAt(m_head);
    }

    bool IsLocked() const { return m_locked; }
    // Walkers set the flag themselves; a walker that finds it set must not walk.
    void Lock() { m_locked = true; }
    // Most walks remove nothing: only a marked node makes the purge walk the list.
    void Unlock() {
        m_locked = false;
        if (!m_hasMarked) return;
        m_hasMarked = false;
        for (Node* node = m_head; node;) {
            Node* next = node->next;
            if (node->removed) RemoveAt(node);
            node = next;
        }
    }

    // Deletes every element (pointer lists) and frees every node, whatever the flag. Each node
    // leaves the list before its element is deleted, and the list stays locked meanwhile: an
    // element whose destructor removes itself (a window leaving the window list) finds only
    // live nodes and marks instead of freeing.
    void DeleteAll() {
        const bool wasLocked = m_locked;
        m_locked = true;
        while (Node* node = m_head) {
            m_head = node->next;
            if (m_head)
                m_head->previous = nullptr;
            else
                m_tail = nullptr;
            --m_count;
            Stored value = node->value;
            delete node;
            if constexpr (std::is_pointer_v<Stored> && !std::is_reference_v<T>) delete value;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
        m_hasMarked = false;
        ++m_changes;
        m_locked = wasLocked;
    }

    // Removes the element and deletes it, found or not. On a locked list the marked node
    // stays until Unlock, so its value is cleared: later readers see null, never the
    // deleted object.
    void RemoveAndDelete(T element)
        requires std::is_pointer_v<T>
    {
        Node* node = Find(element);
        if (node && m_locked) node->value = nullptr;
        RemoveAt(node);
        delete element;
    }

    Iterator Begin() const { return Iterator(m_head); }
    Iterator RBegin() const { return Iterator(m_tail); }
    Node* GetHeadNode() const { return m_head; }
    Node* GetTailNode() const { return m_tail; }

private:
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    int m_count = 0;
    uint32_t m_changes = 0;
    bool m_locked = false;
    // A node was marked removed since the last purge.
    bool m_hasMarked = false;
};

template <>
struct CListEquality<float> {
    static bool Equal(float a, float b) { return a == b; }  // a NaN equals nothing
};
