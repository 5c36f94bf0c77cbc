// Test-only: the heap as it was when it kept a linked node per element, walking from the root
// along the bits of the count. The array heap must pop and walk in exactly its order, since the
// order of equal game hours decides the order of events in every game.
#pragma once

#include "core/DynamicHeap.h"

#include <cstdint>

// A binary min-heap of borrowed pointers, ordered by CHeapKey, in which position p has its
// children at 2p and 2p+1. Push adds a leaf at the new count and lets it rise. Pop takes the last
// leaf off through RemoveLast and hands it to ReplaceTop, which sinks it from the root. Both find
// their leaf from m_count and m_mark, so these must be in step with the tree before each descent.
// Nodes belong to the heap, elements to the caller.
template <class T>
class CLinkedHeapReference {
public:
    struct Node {
        T* value;
        Node* left;
        Node* right;
    };

    CLinkedHeapReference() = default;
    // A copy would share the nodes, and both destructors would delete them.
    CLinkedHeapReference(const CLinkedHeapReference&) = delete;
    CLinkedHeapReference& operator=(const CLinkedHeapReference&) = delete;
    ~CLinkedHeapReference() { RemoveAll(); }

    T* Top() const { return m_root ? m_root->value : nullptr; }
    uint32_t GetCount() const { return m_count; }
    T* Pop() {
        if (!m_root) return nullptr;
        // With a single element RemoveLast empties the heap, and ReplaceTop then returns that
        // element as it is.
        return ReplaceTop(RemoveLast());
    }
    void RemoveAll() {
        while (RemoveLast()) {
        }
    }

    template <class F>
    void ForEachDo(F&& function) const {
        Preorder(m_root, function);
    }

    void Push(T* element) {
        if (!m_root) {
            m_root = new Node{element, nullptr, nullptr};
            m_count = 1;
            m_mark = 1;
            return;
        }
        ++m_count;
        // The mark is the highest power of two not above the count, the first position of the
        // deepest level: the fourth push raises it from 2 to 4.
        if (m_count >= 2 * m_mark) m_mark *= 2;
        PushBelow(m_root, m_mark, m_mark, element);
    }

    T* RemoveLast() {
        if (!m_root) return nullptr;
        T* element;
        if (m_count == 1) {
            element = m_root->value;
            delete m_root;
            m_root = nullptr;
        } else {
            Node* parent = ParentOf(m_count);
            const bool right = (m_count & 1) != 0;
            // A reference to the parent's own link, so clearing it below detaches the leaf.
            Node*& leaf = right ? parent->right : parent->left;
            element = leaf->value;
            delete leaf;
            leaf = nullptr;
        }
        --m_count;
        // Going from 4 elements to 3 halves the mark to 2; removing the last one leaves 0, which
        // Push resets to 1.
        if (m_count < m_mark) m_mark /= 2;
        return element;
    }

    T* ReplaceTop(T* element) {
        if (!element) return nullptr;
        if (!m_root) return element;
        T* top = m_root->value;
        SiftDown(m_root, element);
        return top;
    }

    uint32_t GetMark() const { return m_mark; }

private:
    static auto Key(const T* element) { return CHeapKey<T>::Get(*element); }

    void SiftDown(Node* node, T* element) {
        const auto key = Key(element);
        for (;;) {
            Node* left = node->left;
            Node* right = node->right;
            Node* child = nullptr;
            if (left && right) {
                // Only strictly smaller keys rise: for children 3 and 3 under 5 the left one moves
                // up, and a child equal to the element stays below.
                if (!(Key(right->value) < Key(left->value)) && Key(left->value) < key)
                    child = left;  // ties go left
                else if (Key(right->value) < key)
                    child = right;
            } else if (Node* only = left ? left : right) {
                if (Key(only->value) < key) child = only;
            }
            if (!child) {
                node->value = element;
                return;
            }
            node->value = child->value;
            node = child;
        }
    }

    void PushBelow(Node* node, uint32_t lo, uint32_t span, T* element) {
        span /= 2;
        // For count 5, lo 4 and span 2 give mid 6, so left; then mid 5, so right.
        const uint32_t mid = lo + span;
        const bool goRight = m_count >= mid;
        if (goRight) lo = mid;
        Node*& childLink = goRight ? node->right : node->left;
        if (span == 1) {
            childLink = new Node{element, nullptr, nullptr};
        } else {
            PushBelow(childLink, lo, span, element);
        }
        // Runs as the recursion unwinds, from the new leaf up to the root; equal keys do not swap.
        if (Key(childLink->value) < Key(node->value)) {
            T* swap = node->value;
            node->value = childLink->value;
            childLink->value = swap;
        }
    }

    Node* ParentOf(uint32_t position) const {
        Node* node = m_root;
        uint32_t lo = m_mark;
        // Stops one level early, at the parent; the lowest bit of the position then picks the
        // child.
        for (uint32_t span = m_mark / 2; span > 1; span /= 2) {
            const uint32_t mid = lo + span;
            if (position < mid) {
                node = node->left;
            } else {
                node = node->right;
                lo = mid;
            }
        }
        return node;
    }

    template <class F>
    static void Preorder(Node* node, F& function) {
        while (node) {
            function(node->value);
            Preorder(node->left, function);
            node = node->right;
        }
    }

    Node* m_root = nullptr;
    uint32_t m_count = 0;
    uint32_t m_mark = 0;
};
