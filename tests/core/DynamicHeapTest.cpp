/*
 * Checks a binary min-heap of element pointers: the results, the tree shape and the order in which
 * equal keys leave. Elements stay owned by the tests, and the heap finds their keys through
 * CHeapKey specialisations. Small fixed cases pin down the empty heap and the ties. Random
 * sequences then compare the heap with a std::multiset for key order, and with
 * CLinkedHeapReference for the identity of the elements and their preorder. The mark checked
 * throughout is the highest power of two not above the count, or 0 when empty.
 */
#include "core/DynamicHeap.h"

#include "LinkedHeapReference.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
// The key orders the heap; the name tells elements with equal keys apart.
struct Item {
    int key;
    char name;
};
}  // namespace

// A specialisation must be declared in a namespace enclosing the primary template, so the unnamed
// namespace is closed around it and opened again.
template <>
struct CHeapKey<Item> {
    static int Get(const Item& item) { return item.key; }
};

namespace {
// The path search's kind of key: a float cost.
struct Costed {
    float cost;
};
}  // namespace

template <>
struct CHeapKey<Costed> {
    static float Get(const Costed& item) { return item.cost; }
};

namespace {

// Empties the heap and answers the names in the order popped.
std::string PopAll(CDynamicHeap<Item>& heap) {
    std::string out;
    while (Item* item = heap.Pop()) out += item->name;
    return out;
}

TEST(DynamicHeapTest, EmptyHeapAnswersNull) {
    CDynamicHeap<Item> heap;
    EXPECT_EQ(heap.Top(), nullptr);
    EXPECT_EQ(heap.Pop(), nullptr);
    EXPECT_EQ(heap.RemoveLast(), nullptr);
    Item a{1, 'a'};
    // With no top to replace, the argument comes straight back and is not stored: after the Push
    // below the count is 1, not 2.
    EXPECT_EQ(heap.ReplaceTop(&a), &a);
    EXPECT_EQ(heap.ReplaceTop(nullptr), nullptr);
    heap.Push(&a);
    EXPECT_EQ(heap.GetCount(), 1u);
    EXPECT_EQ(heap.GetMark(), 1u);
    EXPECT_EQ(heap.Pop(), &a);
    EXPECT_TRUE(heap.IsEmpty());
    EXPECT_EQ(heap.GetMark(), 0u);
}

TEST(DynamicHeapTest, ShapeFollowsTheBitsOfTheCount) {
    CDynamicHeap<Item> heap;
    Item items[4] = {{1, 'a'}, {2, 'b'}, {3, 'c'}, {4, 'd'}};
    // The keys rise, so nothing sifts up and each item stays where the count placed it.
    for (Item& i : items) heap.Push(&i);
    EXPECT_EQ(heap.GetMark(), 4u);
    std::string order;
    heap.ForEachDo([&](Item* i) { order += i->name; });
    EXPECT_EQ(order, "abdc");  // root, left subtree (b with its left child d), right subtree
    EXPECT_EQ(heap.RemoveLast(), &items[3]);
    // Three elements are left, and the highest power of two not above 3 is 2.
    EXPECT_EQ(heap.GetMark(), 2u);
}

TEST(DynamicHeapTest, EqualKeysLeaveInTheOrderOfTheTreeShape) {
    struct Case {
        std::vector<Item> pushed;
        const char* popped;
    };
    // After a pop the last leaf moves to the root and stays there on a tie. With A, B, C the first
    // pop takes A, C becomes the root and leaves before B. With a fourth item, D is the last leaf
    // and leaves second, then C, then B.
    const Case cases[] = {
        {{{5, 'A'}, {5, 'B'}, {5, 'C'}}, "ACB"},
        {{{5, 'A'}, {5, 'B'}, {5, 'C'}, {5, 'D'}}, "ADCB"},
        // Ties go left when sifting down: the sifted 9 meets two 2s and goes into the left.
        {{{1, 'r'}, {2, 'L'}, {2, 'R'}, {9, 'x'}}, "rLRx"},
    };
    for (const Case& c : cases) {
        std::vector<Item> items = c.pushed;
        CDynamicHeap<Item> heap;
        for (Item& i : items) heap.Push(&i);
        EXPECT_EQ(PopAll(heap), c.popped);
    }
}

TEST(DynamicHeapTest, RandomisedAgainstMultiset) {
    std::mt19937 rng(1234);
    // The heap holds bare pointers. Separate allocations keep them valid while the vector grows.
    std::vector<std::unique_ptr<Item>> storage;
    CDynamicHeap<Item> heap;
    std::multiset<int> model;
    for (int step = 0; step < 20000; ++step) {
        const int action = rng() % 10;
        // Out of ten values, five push, three pop, one removes the last leaf and one replaces the
        // top. An empty model forces a push, so the other branches have an element to work on.
        if (action < 5 || model.empty()) {
            storage.push_back(std::make_unique<Item>(Item{static_cast<int>(rng() % 200), 'x'}));
            heap.Push(storage.back().get());
            model.insert(storage.back()->key);
        } else if (action < 8) {
            Item* top = heap.Pop();
            ASSERT_NE(top, nullptr);
            ASSERT_EQ(top->key, *model.begin());
            model.erase(model.begin());
        } else if (action < 9) {
            Item* last = heap.RemoveLast();
            ASSERT_NE(last, nullptr);
            // Erasing by iterator removes one copy; erasing by key would remove all equal ones.
            model.erase(model.find(last->key));
            // What remains is still a heap only if the last leaf was taken: push it back.
            heap.Push(last);
            model.insert(last->key);
        } else {
            storage.push_back(std::make_unique<Item>(Item{static_cast<int>(rng() % 200), 'y'}));
            Item* old = heap.ReplaceTop(storage.back().get());
            ASSERT_EQ(old->key, *model.begin());
            model.erase(model.begin());
            model.insert(storage.back()->key);
        }
        ASSERT_EQ(heap.GetCount(), model.size());
        if (model.empty()) {
            ASSERT_EQ(heap.Top(), nullptr);
            // The checks below read through Top(), which is null here.
            continue;
        }
        ASSERT_EQ(heap.Top()->key, *model.begin());
        uint32_t mark = 1;
        while (mark * 2 <= heap.GetCount()) mark *= 2;
        ASSERT_EQ(heap.GetMark(), mark);
    }
    // Below the smallest possible key, 0, so the first pop passes.
    int previous = -1;
    while (Item* item = heap.Pop()) {
        ASSERT_GE(item->key, previous);
        previous = item->key;
    }
}

// T cannot be deduced from the argument, so callers name it; Heap is deduced.
template <class T, class Heap>
std::vector<T*> PreorderOf(const Heap& heap) {
    std::vector<T*> order;
    heap.ForEachDo([&](T* element) { order.push_back(element); });
    return order;
}

struct SequenceCase {
    const char* label;
    uint32_t seed;
    int operations;
    uint32_t keyRange;  // small ranges make many equal keys
    // Relative weights of the operations.
    int push;
    int pop;
    int removeLast;
    int replaceTop;
};

// A weight of 0 switches an operation off, and a key range of 1 makes every key 0.
const SequenceCase kSequences[] = {
    {"few operations, all keys equal", 1, 40, 1, 3, 2, 1, 1},
    {"many ties, growing", 2, 5000, 3, 6, 3, 1, 1},
    {"many ties, shrinking to empty and back", 3, 5000, 4, 4, 5, 2, 1},
    {"distinct keys, growing", 4, 5000, 1000000, 6, 3, 1, 1},
    {"mid range, pops only after a fill", 5, 5000, 50, 5, 5, 0, 0},
    {"last leaves taken often", 6, 5000, 10, 5, 1, 4, 0},
    {"roots replaced often", 7, 5000, 20, 3, 1, 0, 4},
};

// Drives the array heap and the linked reference through the same random sequence and requires
// the same element out of every operation, and the same count, mark and preorder after it.
// make(key) answers a new element with that key.
template <class T, class Make>
void ExpectSameAsLinkedReference(const SequenceCase& c, Make make) {
    SCOPED_TRACE(c.label);
    std::mt19937 rng(c.seed);
    std::vector<std::unique_ptr<T>> storage;
    // Storage keeps each element alive until the function ends, also after it has left both heaps.
    auto fresh = [&] {
        storage.push_back(std::make_unique<T>(make(rng() % c.keyRange)));
        return storage.back().get();
    };
    CDynamicHeap<T> heap;
    CLinkedHeapReference<T> reference;
    const int total = c.push + c.pop + c.removeLast + c.replaceTop;
    for (int step = 0; step < c.operations; ++step) {
        int pick = static_cast<int>(rng() % static_cast<uint32_t>(total));
        // Each weight is subtracted until the pick turns negative. With weights 6, 3, 1, 1 a pick
        // of 7 becomes 1, then -2, and selects the pop. Nothing here guards against an empty heap,
        // so both sides must also agree on their answers when empty.
        if ((pick -= c.push) < 0) {
            T* element = fresh();
            heap.Push(element);
            reference.Push(element);
        } else if ((pick -= c.pop) < 0) {
            ASSERT_EQ(heap.Pop(), reference.Pop()) << "step " << step;
        } else if ((pick -= c.removeLast) < 0) {
            ASSERT_EQ(heap.RemoveLast(), reference.RemoveLast()) << "step " << step;
        } else {
            T* element = fresh();
            ASSERT_EQ(heap.ReplaceTop(element), reference.ReplaceTop(element)) << "step " << step;
        }
        ASSERT_EQ(heap.GetCount(), reference.GetCount()) << "step " << step;
        ASSERT_EQ(heap.GetMark(), reference.GetMark()) << "step " << step;
        ASSERT_EQ(heap.Top(), reference.Top()) << "step " << step;
        ASSERT_EQ(PreorderOf<T>(heap), PreorderOf<T>(reference)) << "step " << step;
    }
    // Emptied by pops, both give out the rest in the same order.
    while (T* element = reference.Pop()) ASSERT_EQ(heap.Pop(), element);
    // The loop ends when the reference is empty, so this catches elements left over in the array
    // heap.
    EXPECT_TRUE(heap.IsEmpty());
}

TEST(DynamicHeapTest, PopsAndPreorderEqualTheLinkedTree) {
    for (const SequenceCase& c : kSequences)
        ExpectSameAsLinkedReference<Item>(c, [](uint32_t key) { return Item{static_cast<int>(key), 'x'}; });
}

TEST(DynamicHeapTest, FloatCostsPopAndWalkAsTheLinkedTree) {
    // Keys below 1000000 times 0.25 are exact in a float, so distinct keys stay distinct and the
    // ties match those of the int run.
    for (const SequenceCase& c : kSequences)
        ExpectSameAsLinkedReference<Costed>(
            c, [](uint32_t key) { return Costed{static_cast<float>(key) * 0.25f}; });
}

// The items sit in a local array, so a heap that deleted its elements would fail here.
TEST(DynamicHeapTest, RemoveAllKeepsElements) {
    Item items[5] = {{3, 'a'}, {1, 'b'}, {4, 'c'}, {1, 'd'}, {5, 'e'}};
    CDynamicHeap<Item> heap;
    for (Item& i : items) heap.Push(&i);
    heap.RemoveAll();
    EXPECT_EQ(heap.GetCount(), 0u);
    EXPECT_EQ(heap.GetMark(), 0u);
    EXPECT_EQ(heap.Top(), nullptr);
    EXPECT_EQ(items[4].key, 5);  // untouched, not freed (ASan would tell)
}

}  // namespace
