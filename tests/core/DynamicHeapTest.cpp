#include "core/DynamicHeap.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
struct Item {
    int key;
    char name;
};
}  // namespace

template <>
struct CHeapKey<Item> {
    static int Get(const Item& item) { return item.key; }
};

namespace {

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
    for (Item& i : items) heap.Push(&i);
    EXPECT_EQ(heap.GetMark(), 4u);
    std::string order;
    heap.ForEachDo([&](Item* i) { order += i->name; });
    EXPECT_EQ(order, "abdc");  // root, left subtree (b with its left child d), right subtree
    EXPECT_EQ(heap.RemoveLast(), &items[3]);
    EXPECT_EQ(heap.GetMark(), 2u);
}

TEST(DynamicHeapTest, EqualKeysLeaveInTheOrderOfTheTreeShape) {
    struct Case {
        std::vector<Item> pushed;
        const char* popped;
    };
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
    std::vector<std::unique_ptr<Item>> storage;
    CDynamicHeap<Item> heap;
    std::multiset<int> model;
    for (int step = 0; step < 20000; ++step) {
        const int action = rng() % 10;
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
            continue;
        }
        ASSERT_EQ(heap.Top()->key, *model.begin());
        uint32_t mark = 1;
        while (mark * 2 <= heap.GetCount()) mark *= 2;
        ASSERT_EQ(heap.GetMark(), mark);
    }
    int previous = -1;
    while (Item* item = heap.Pop()) {
        ASSERT_GE(item->key, previous);
        previous = item->key;
    }
}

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
