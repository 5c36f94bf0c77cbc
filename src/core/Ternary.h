// CTernary<T,0>: the dictionary from text keys to values, keys compared without regard to
// letter case, behind the text tables, fonts, palettes and flag sets. While locked for a bulk
// load, insertions are queued and happen at Unlock, median first, so the tree stays balanced.
// Values are pointers; the tree does not free them unless an owning instantiation overrides
// DeleteValue (a replaced value is handed to it).
#pragma once

#include "core/List.h"

#include <algorithm>
#include <string>
#include <vector>

// ASCII letters fold to lower case; every other byte compares as itself.
inline unsigned char TernaryFoldCase(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

template <class T, int Variant = 0>
class CTernary {
public:
    struct LockData {
        T value;
        std::string key;  // the tree's own copy
        bool inserted = false;
    };

    CTernary() = default;
    CTernary(const CTernary&) = delete;
    CTernary& operator=(const CTernary&) = delete;
    virtual ~CTernary() {
        FreeNodes();
        FreePending();
    }

    // Frees one value; the base owns none.
    virtual void DeleteValue(T) {}

    // The value stored under the key, or null; queued keys are not seen until Unlock.
    T Find(const char* key) const {
        if (!key || !*key) return T{};
        const Node* node = m_root;
        while (node) {
            const unsigned char k = TernaryFoldCase(*key);
            const unsigned char n = TernaryFoldCase(node->character);
            if (k == n) {
                if (!*++key) return node->value;
                node = node->equal;
            } else {
                node = k < n ? node->lower : node->higher;
            }
        }
        return T{};
    }
    T Get(const char* key) const { return Find(key); }

    // Stores the value under the key, replacing an older value; queued while locked.
    void Insert(const char* key, T value) {
        if (!key || !*key) return;
        if (m_locked)
            QueueInsert(key, value);
        else
            InsertNode(key, value);
    }

    void Lock() { m_locked = true; }
    bool IsLocked() const { return m_locked; }

    // Performs the queued insertions, middle key first, and clears the locked flag.
    void Unlock() {
        const int n = m_pending.GetCount();
        m_locked = false;
        std::vector<LockData*> sorted;
        sorted.reserve(static_cast<size_t>(n));
        for (auto it = m_pending.Begin(); it.IsValid();) sorted.push_back(it.Next().Get());
        std::sort(sorted.begin(), sorted.end(),
                  [](const LockData* a, const LockData* b) { return CompareKeys(a->key, b->key) < 0; });
        for (int a = n / 2, b = (n + 1) / 2; b > 0;) {
            for (int i = a; i < n; i += b) InsertPending(*sorted[static_cast<size_t>(i)]);
            a /= 2;
            b = b > 2 ? (b + 1) / 2 : b / 2;
        }
        for (LockData* entry : sorted) InsertPending(*entry);
        FreePending();
    }

    // Insertions performed (a replacement counts again).
    int GetCount() const { return m_count; }
    int GetPendingCount() const { return m_pending.GetCount(); }

    // Calls the function with every stored value (for owners that free their values).
    template <class F>
    void ForEachValue(F&& function) const {
        std::vector<const Node*> stack;
        if (m_root) stack.push_back(m_root);
        while (!stack.empty()) {
            const Node* node = stack.back();
            stack.pop_back();
            if (node->value) function(node->value);
            for (const Node* child : {node->lower, node->equal, node->higher})
                if (child) stack.push_back(child);
        }
    }

protected:
    struct Node {
        T value{};
        char character = 0;
        Node* lower = nullptr;
        Node* higher = nullptr;
        Node* equal = nullptr;
    };

    const Node* GetRoot() const { return m_root; }

    // The node that ends the key, or null; queued keys are not seen until Unlock. A node lives as
    // long as the tree.
    Node* FindNode(const char* key) {
        if (!key || !*key) return nullptr;
        Node* node = m_root;
        while (node) {
            const unsigned char k = TernaryFoldCase(*key);
            const unsigned char n = TernaryFoldCase(node->character);
            if (k == n) {
                if (!*++key) return node;
                node = node->equal;
            } else {
                node = k < n ? node->lower : node->higher;
            }
        }
        return nullptr;
    }

    // Stores the value in a node of the tree, as an insertion of its key does.
    void ReplaceValue(Node* node, T value) {
        T old = node->value;
        node->value = value;
        ++m_count;
        if (old && old != value) DeleteValue(old);
    }

    // Frees the nodes (not the values) and leaves the tree empty.
    void FreeNodes() {
        std::vector<Node*> stack;
        if (m_root) stack.push_back(m_root);
        while (!stack.empty()) {
            Node* node = stack.back();
            stack.pop_back();
            for (Node* child : {node->lower, node->equal, node->higher})
                if (child) stack.push_back(child);
            delete node;
        }
        m_root = nullptr;
    }

private:
    static int CompareKeys(const std::string& a, const std::string& b) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const unsigned char x = TernaryFoldCase(a[i]);
            const unsigned char y = TernaryFoldCase(b[i]);
            if (x != y) return x < y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }

    void InsertNode(const char* key, T value) {
        Node** link = &m_root;
        for (;;) {
            if (!*link) {
                *link = new Node;
                (*link)->character = *key;
            }
            Node* node = *link;
            const unsigned char k = TernaryFoldCase(*key);
            const unsigned char n = TernaryFoldCase(node->character);
            if (k == n) {
                if (!key[1]) {
                    ReplaceValue(node, value);
                    return;
                }
                ++key;
                link = &node->equal;
            } else {
                link = k < n ? &node->lower : &node->higher;
            }
        }
    }

    void QueueInsert(const char* key, T value) { m_pending.AddTail(new LockData{value, key, false}); }

    void InsertPending(LockData& entry) {
        if (entry.inserted) return;
        entry.inserted = true;
        InsertNode(entry.key.c_str(), entry.value);
    }

    void FreePending() {
        for (auto it = m_pending.Begin(); it.IsValid();) delete it.Next().Get();
        m_pending.RemoveAll();
    }

    Node* m_root = nullptr;
    bool m_locked = false;
    int m_count = 0;
    CList<LockData*> m_pending;
};
