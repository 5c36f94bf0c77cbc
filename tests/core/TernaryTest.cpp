#include "core/Ternary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int g_values[10];

// Exposes the node structure so that the balance of a bulk load can be checked.
class CInspectableTernary : public CTernary<int*, 0> {
public:
    // The first characters of the keys as the lower/higher tree at the root, level by level.
    std::string FirstLevelBreadthFirst() const {
        std::string out;
        std::vector<const Node*> level{GetRoot()};
        while (!level.empty()) {
            std::vector<const Node*> next;
            for (const Node* node : level) {
                if (!node) continue;
                out += node->character;
                next.push_back(node->lower);
                next.push_back(node->higher);
            }
            if (!next.empty()) out += '|';
            level = next;
        }
        while (!out.empty() && out.back() == '|') out.pop_back();
        return out;
    }
};

TEST(TernaryTest, FindsKeysWithoutRegardToCase) {
    CTernary<int*, 0> tree;
    tree.Insert("Abc", &g_values[0]);
    EXPECT_EQ(tree.GetCount(), 1);
    for (const char* key : {"Abc", "abc", "ABC", "aBc"}) EXPECT_EQ(tree.Find(key), &g_values[0]) << key;
    tree.Insert("ABC", &g_values[1]);
    EXPECT_EQ(tree.GetCount(), 2);  // a replacement counts again
    EXPECT_EQ(tree.Get("abc"), &g_values[1]);
}

TEST(TernaryTest, PrefixesAndExtensionsOfAKeyMiss) {
    CTernary<int*, 0> tree;
    tree.Insert("abc", &g_values[0]);
    tree.Insert("abd", &g_values[1]);
    tree.Insert("b", &g_values[2]);
    struct Case {
        const char* key;
        int* value;
    };
    const Case cases[] = {
        {"ab", nullptr}, {"abcd", nullptr}, {"a", nullptr},       {"abd", &g_values[1]}, {"B", &g_values[2]},
        {"", nullptr},   {nullptr, nullptr}, {"abe", nullptr},    {"c", nullptr},        {"\xE9", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(tree.Find(c.key), c.value) << (c.key ? c.key : "(null)");
    tree.Insert("", &g_values[3]);  // the empty key is never stored
    EXPECT_EQ(tree.GetCount(), 3);
}

TEST(TernaryTest, LockedInsertsAreInvisibleUntilUnlock) {
    CTernary<int*, 0> tree;
    tree.Unlock();  // nothing pending: only clears the flag
    EXPECT_FALSE(tree.IsLocked());
    tree.Lock();
    std::string key = "queued";
    tree.Insert(key.c_str(), &g_values[0]);
    key = "changed";  // the tree keeps its own copy of a queued key
    EXPECT_EQ(tree.Find("queued"), nullptr);
    EXPECT_EQ(tree.GetPendingCount(), 1);
    EXPECT_EQ(tree.GetCount(), 0);
    tree.Unlock();
    EXPECT_FALSE(tree.IsLocked());
    EXPECT_EQ(tree.Find("QUEUED"), &g_values[0]);
    EXPECT_EQ(tree.GetPendingCount(), 0);
    EXPECT_EQ(tree.GetCount(), 1);
}

TEST(TernaryTest, UnlockInsertsTheMiddleKeyFirst) {
    CInspectableTernary tree;
    tree.Lock();
    for (const char* key : {"g", "C", "e", "a", "F", "b", "d"}) tree.Insert(key, &g_values[0]);
    tree.Unlock();
    // Sorted a b C d e F g: inserted as 3, 1, 5, 0, 2, 4, 6.
    EXPECT_EQ(tree.FirstLevelBreadthFirst(), "d|bF|aCeg");
    for (const char* key : {"A", "B", "c", "D", "E", "f", "G"}) EXPECT_NE(tree.Find(key), nullptr) << key;
}

TEST(TernaryTest, DuplicatePendingKeysLeaveOneValue) {
    CTernary<int*, 0> tree;
    tree.Lock();
    tree.Insert("key", &g_values[0]);
    tree.Insert("KEY", &g_values[1]);
    tree.Unlock();
    int* found = tree.Find("Key");
    EXPECT_TRUE(found == &g_values[0] || found == &g_values[1]);
}

// An owning instantiation frees every value it loses.
class COwningTernary : public CTernary<std::string*, 0> {
public:
    ~COwningTernary() override {
        ForEachValue([this](std::string* value) { DeleteValue(value); });
    }
    void DeleteValue(std::string* value) override {
        ++deleted;
        delete value;
    }
    int deleted = 0;
};

TEST(TernaryTest, OwningTreeFreesReplacedValues) {
    COwningTernary tree;
    tree.Insert("a", new std::string("one"));
    tree.Insert("A", new std::string("two"));
    EXPECT_EQ(tree.deleted, 1);
    EXPECT_EQ(*tree.Find("a"), "two");
}

}  // namespace
