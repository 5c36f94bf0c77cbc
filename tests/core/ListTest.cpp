/*
 * Tests of CList, centred on its lock. Unlocked, a removal takes effect at once; between Lock and
 * Unlock it only marks the node, which keeps its place and still counts until Unlock purges it.
 * LockedWalk runs a callback over a list under that protocol, and Values copies out what remains
 * for comparison. Later tests cover element equality, and who deletes the elements of pointer
 * lists.
 */
#include "core/List.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

std::vector<int> Values(const CList<int>& list) {
    std::vector<int> out;
    for (auto it = list.Begin(); it.IsValid();) out.push_back(it.Next().Get());
    return out;
}

// The walking protocol: refuse when locked, lock, walk reading next first, unlock.
template <class T, class F>
bool LockedWalk(CList<T>& list, F&& work) {
    // A refused walk never calls work, and must not reach Unlock, which would end the lock of the
    // walk already running.
    if (list.IsLocked()) return false;
    list.Lock();
    for (auto it = list.Begin(); it.IsValid();) work(it.Next());
    list.Unlock();
    return true;
}

TEST(ListTest, AddAndRemoveKeepHeadTailAndCount) {
    CList<int> list;
    // The add calls return the new count.
    EXPECT_EQ(list.AddTail(1), 1);
    EXPECT_EQ(list.GetHeadNode(), list.GetTailNode());
    EXPECT_EQ(list.AddTail(2), 2);
    EXPECT_EQ(list.AddHead(0), 3);
    // Inserting before the tail gives 0, 1, 5, 2; inserting before the head must then move the
    // head to -1.
    list.InsertBefore(5, list.Find(2));
    list.InsertBefore(-1, list.GetHeadNode());
    EXPECT_EQ(Values(list), (std::vector<int>{-1, 0, 1, 5, 2}));
    EXPECT_EQ(list.GetAtIndex(3), 5);
    EXPECT_EQ(list.GetHead(), -1);

    EXPECT_FALSE(list.RemoveAt(nullptr));
    EXPECT_FALSE(list.Remove(42));
    EXPECT_TRUE(list.Remove(2));  // the tail
    // Removing the tail must step the tail back to its predecessor, 5.
    EXPECT_EQ(list.GetTailNode()->value, 5);
    EXPECT_TRUE(list.RemoveHead());
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 5}));

    CList<int> single;
    single.AddTail(7);
    EXPECT_TRUE(single.Remove(7));
    // Removing the only element must clear both ends, or the tail would point to a freed node.
    EXPECT_EQ(single.GetHeadNode(), nullptr);
    EXPECT_EQ(single.GetTailNode(), nullptr);
    EXPECT_TRUE(single.IsEmpty());
    EXPECT_FALSE(single.RemoveHead());
}

// Each case removes values at one chosen moment of a locked walk. The walk must still visit all
// the starting elements, and the removals show only after Unlock. In the duplicate case the second
// Remove(4) finds the first 4 again, already marked, and still returns true, so one 4 survives.
TEST(ListTest, RemovalsDuringLockedWalk) {
    struct Case {
        const char* name;
        std::vector<int> start;
        int walkedAt;                 // the element at which the walk removes
        std::vector<int> removed;     // values passed to Remove at that moment
        std::vector<int> seenByWalk;  // every element the walk visits
        std::vector<int> after;       // the list after Unlock
    };
    const Case cases[] = {
        {"current element", {1, 2, 3}, 2, {2}, {1, 2, 3}, {1, 3}},
        {"later element still walked", {1, 2, 3}, 1, {3}, {1, 2, 3}, {1, 2}},
        {"earlier element", {1, 2, 3}, 3, {1}, {1, 2, 3}, {2, 3}},
        {"duplicate removed twice marks the first twice", {4, 4, 5}, 5, {4, 4}, {4, 4, 5}, {4, 5}},
        {"every element", {1, 2, 3}, 1, {1, 2, 3}, {1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CList<int> list;
        for (int v : c.start) list.AddTail(v);
        std::vector<int> seen;
        ASSERT_TRUE(LockedWalk(list, [&](CList<int>::Iterator it) {
            seen.push_back(it.Get());
            if (it.Get() != c.walkedAt) return;
            for (int v : c.removed) {
                EXPECT_TRUE(list.Remove(v));
                // Marked nodes still count and are still found until Unlock.
                EXPECT_EQ(list.GetCount(), static_cast<int>(c.start.size()));
                EXPECT_TRUE(list.Contains(v));
            }
        }));
        EXPECT_EQ(seen, c.seenByWalk);
        EXPECT_FALSE(list.IsLocked());
        EXPECT_EQ(Values(list), c.after);
        EXPECT_EQ(list.GetCount(), static_cast<int>(c.after.size()));
    }
}

TEST(ListTest, NestedWalkIsRefused) {
    CList<int> list;
    list.AddTail(1);
    list.AddTail(2);
    int inner = 0;
    ASSERT_TRUE(LockedWalk(list, [&](CList<int>::Iterator) {
        // The outer walk holds the lock, so the inner one returns false for each element and its
        // callback never runs.
        EXPECT_FALSE(LockedWalk(list, [&](CList<int>::Iterator) { ++inner; }));
    }));
    EXPECT_EQ(inner, 0);
}

// Unlock purges only after a removal: each walk of one list must drop what it removed and
// leave the list as it was when it removed nothing, whatever the walks before it did.
TEST(ListTest, SuccessiveLockedWalksPurgeOnlyTheirRemovals) {
    struct Walk {
        std::vector<int> removed;
        std::vector<int> after;
    };
    // Each row starts from the list the row before it left, so the order of rows matters; walks
    // without removals stand between those with some.
    const Walk walks[] = {
        {{}, {1, 2, 3, 4}},
        {{2}, {1, 3, 4}},
        {{}, {1, 3, 4}},
        {{1, 4}, {3}},
        {{}, {3}},
        {{3}, {}},
    };
    CList<int> list;
    for (int v : {1, 2, 3, 4}) list.AddTail(v);
    int index = 0;
    for (const Walk& walk : walks) {
        SCOPED_TRACE(index++);
        const int before = list.GetCount();
        ASSERT_TRUE(LockedWalk(list, [&](CList<int>::Iterator it) {
            // Removes only once per walk, at the head, which keeps its place even when it is
            // itself marked.
            if (it.GetNode() != list.GetHeadNode()) return;
            for (int v : walk.removed) EXPECT_TRUE(list.Remove(v));
            EXPECT_EQ(list.GetCount(), before);
        }));
        EXPECT_EQ(Values(list), walk.after);
        EXPECT_EQ(list.GetCount(), static_cast<int>(walk.after.size()));
        // Survivors must carry no mark, or a later purge would take them.
        for (auto* node = list.GetHeadNode(); node; node = node->next) EXPECT_FALSE(node->removed);
    }

    // A removal marked before RemoveAll is gone with it; one marked after must still be purged.
    list.AddTail(5);
    list.AddTail(6);
    list.Lock();
    list.Remove(5);
    // Drops 5 and 6 at once along with the mark on 5. The mark set on 7 afterwards must still make
    // Unlock purge, leaving only 8.
    list.RemoveAll();
    list.AddTail(7);
    list.AddTail(8);
    list.Remove(7);
    list.Unlock();
    EXPECT_EQ(Values(list), std::vector<int>{8});
}

// Unlike Remove, RemoveAll does not wait for Unlock: count and head are cleared immediately. The
// lock itself stays, and 3, added under it, must survive the Unlock.
TEST(ListTest, RemoveAllWhileLockedEmptiesAtOnceAndStaysLocked) {
    CList<int> list;
    list.AddTail(1);
    list.AddTail(2);
    list.Lock();
    list.Remove(1);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetHeadNode(), nullptr);
    EXPECT_TRUE(list.IsLocked());
    list.AddTail(3);
    list.Unlock();
    EXPECT_EQ(Values(list), std::vector<int>{3});
}

TEST(ListTest, RemoveHeadWhileLockedMarksTheHead) {
    CList<int> list;
    list.AddTail(1);
    list.AddTail(2);
    list.Lock();
    // Returns true although the head remains 1 and the count 2 until Unlock.
    EXPECT_TRUE(list.RemoveHead());
    EXPECT_EQ(list.GetHead(), 1);
    EXPECT_EQ(list.GetCount(), 2);
    list.Unlock();
    EXPECT_EQ(Values(list), std::vector<int>{2});
}

TEST(ListTest, ForEachMayRemoveTheCurrentElement) {
    // Static so that the lambda can reach the list without a capture.
    static CList<int>* target;
    CList<int> list;
    target = &list;
    for (int v : {1, 2, 3, 4}) list.AddTail(v);
    list.ForEach([](int v) {
        // Removes 2 from the middle and 4 at the tail, so ForEach must also cope with losing its
        // last element.
        if (v % 2 == 0) target->Remove(v);
    });
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
}

TEST(ListTest, IteratorNextIsPostIncrementInBothDirections) {
    CList<int> list;
    for (int v : {1, 2, 3}) list.AddTail(v);
    std::vector<int> backwards;
    // Prev hands out the current position and then steps towards the head, as Next does towards
    // the tail.
    for (auto it = list.RBegin(); it.IsValid();) backwards.push_back(it.Prev().Get());
    EXPECT_EQ(backwards, (std::vector<int>{3, 2, 1}));
    // Removing the current element of an unlocked list is safe in the usual walk.
    for (auto it = list.Begin(); it.IsValid();) list.RemoveAt(it.Next().GetNode());
    EXPECT_TRUE(list.IsEmpty());
}

TEST(ListTest, FloatNaNEqualsNothing) {
    CList<float> list;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    list.AddTail(nan);
    list.AddTail(1.5f);
    // NaN compares unequal even to itself, so a stored NaN can be neither found nor removed by
    // value, and the count stays 2.
    EXPECT_FALSE(list.Contains(nan));
    EXPECT_FALSE(list.Remove(nan));
    EXPECT_TRUE(list.Contains(1.5f));
    EXPECT_EQ(list.GetCount(), 2);

    CList<short> shorts;
    shorts.AddTail(static_cast<short>(-3));
    EXPECT_TRUE(shorts.Contains(static_cast<short>(-3)));
    EXPECT_FALSE(shorts.Contains(static_cast<short>(3)));
}

// Counts destructor calls in a counter owned by the test, which must outlive the object.
struct Tracked {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    virtual ~Tracked() { ++*deaths; }
    int* deaths;
};

TEST(ListTest, RemoveAndDeleteDeletesEvenWhenNotFound) {
    int deaths = 0;
    CList<Tracked*> list;
    list.AddTail(new Tracked(&deaths));
    // This object was never added: it is deleted all the same, while the listed one stays.
    list.RemoveAndDelete(new Tracked(&deaths));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.GetCount(), 1);
    // Null is accepted and leaves the list unchanged.
    list.RemoveAndDelete(nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    list.DeleteAll();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(list.IsEmpty());
}

// Deleting b while the walk stands at a leaves b's node in place but with a null value, so the
// walk sees a, null, c. Callbacks that delete elements must therefore expect null. Unlock then
// drops the node, leaving 2.
TEST(ListTest, ElementDeletedDuringLockedWalkIsNeverHandedOut) {
    int deaths = 0;
    CList<Tracked*> list;
    Tracked* a = new Tracked(&deaths);
    Tracked* b = new Tracked(&deaths);
    Tracked* c = new Tracked(&deaths);
    list.AddTail(a);
    list.AddTail(b);
    list.AddTail(c);
    std::vector<Tracked*> seen;
    ASSERT_TRUE(LockedWalk(list, [&](CList<Tracked*>::Iterator it) {
        seen.push_back(it.Get());
        if (it.Get() == a) list.RemoveAndDelete(b);  // a later element
        if (it.Get()) {
            EXPECT_EQ(it.Get()->deaths, &deaths);  // ASan catches a stale read here
        }
    }));
    EXPECT_EQ(seen, (std::vector<Tracked*>{a, nullptr, c}));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.GetCount(), 2);
    list.DeleteAll();
    EXPECT_EQ(deaths, 3);
}

TEST(ListTest, AppendListAndDestructorFreeNodesOnly) {
    int deaths = 0;
    // Lives on the stack and outside the inner scope, so a list destructor that deleted its
    // elements would show up in deaths.
    Tracked keep(&deaths);
    {
        CList<Tracked*> a, b;
        a.AddTail(&keep);
        b.AppendList(a);
        // Appending the same list again keeps the duplicate pointer, hence a count of 2.
        b.AppendList(a);
        EXPECT_EQ(b.GetCount(), 2);
    }
    EXPECT_EQ(deaths, 0);
}

struct Province {
    int id;
};
}  // namespace

// Specialised outside the unnamed namespace, because a specialisation must stand in a namespace
// enclosing its template. Province has no operator== of its own.
template <>
struct CListEquality<Province> {
    static bool Equal(const Province& a, const Province& b) { return a.id == b.id; }
};

namespace {
TEST(ListTest, ReferenceListComparesByOwnEquality) {
    Province p1{1}, p2{2}, copyOf2{2};
    CList<Province&> path;
    path.AddTail(p1);
    path.AddTail(p2);
    // copyOf2 is another object but has the id of p2, so it matches and can be used to remove p2.
    EXPECT_TRUE(path.Contains(copyOf2));
    // The same address shows that the list refers to p2 itself and holds no copy.
    EXPECT_EQ(&path.GetAtIndex(1), &p2);
    EXPECT_TRUE(path.Remove(copyOf2));
    EXPECT_EQ(path.GetCount(), 1);
}
}  // namespace
