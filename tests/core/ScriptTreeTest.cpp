/*
 * Checks who owns what in a script tree, and how nodes are cloned, replaced and read. Nodes are
 * reference counted: a new one has count 0, a symbol or list adds a reference to what it holds,
 * and the release that leaves no reference deletes the node. Counted node types raise and lower
 * one global counter, which the fixture resets before a test and expects back at 0 afterwards, so
 * a leaked counted node shows up. The last tests turn identities and points into nodes or text and
 * read identity blocks.
 */
#include "core/ScriptTree.h"

#include "core/Geometry.h"
#include "persistence/ScriptReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Nodes that count how many of them are alive, so that a test sees who deleted what.
int g_liveNodes = 0;

// The override on the destructor proves that the base one is virtual, so a release through a base
// pointer is counted too.
struct CountedInteger : CLInteger {
    explicit CountedInteger(int32_t value) : CLInteger(value) { ++g_liveNodes; }
    ~CountedInteger() override { --g_liveNodes; }
};

struct CountedList : CLSList {
    CountedList() { ++g_liveNodes; }
    ~CountedList() override { --g_liveNodes; }
};

// Borrowed pointers in list order: no references are added, so they are valid only while something
// else holds the nodes.
std::vector<CLScript*> Elements(CLSList& list) {
    std::vector<CLScript*> out;
    for (auto* node = list.GetHeadNode(); node; node = node->next) out.push_back(node->value);
    return out;
}

class ScriptTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildKeywordMap();
        g_liveNodes = 0;
    }
    // Runs after the test body has ended, so lists and nodes on its stack are already gone when
    // the count is checked.
    void TearDown() override { EXPECT_EQ(g_liveNodes, 0) << "nodes left alive"; }
};

TEST_F(ScriptTreeTest, SymbolOwnsItsKeyAndValue) {
    auto* value = new CountedInteger(5);
    EXPECT_EQ(value->GetRefCount(), 0);
    auto* symbol = new CLSymbol(kKeywordX, value);
    EXPECT_EQ(value->GetRefCount(), 1);
    EXPECT_EQ(symbol->GetIdentifier()->GetRefCount(), 1);
    EXPECT_EQ(symbol->GetTokenId(), kKeywordX);
    EXPECT_EQ(symbol->GetIdentifier()->GetText(), nullptr);  // a keyword key has no own text
    EXPECT_EQ(symbol->GetValue(), value);
    EXPECT_EQ(symbol->GetValue()->GetInteger(), 5);
    CLScript::Release(symbol);  // count 0: releasing deletes it, and with it key and value
    EXPECT_EQ(g_liveNodes, 0);
}

TEST_F(ScriptTreeTest, AppendMovesElementsAndDeletesTheEmptiedList) {
    CLSList target;
    auto* first = new CountedInteger(0);
    target.Add(first);
    auto* source = new CountedList;
    std::vector<CLScript*> moved;
    for (int32_t key : {kKeywordX, kKeywordY, kKeywordName}) {
        moved.push_back(new CLSymbol(key, new CountedInteger(key)));
        source->Add(moved.back());
    }
    target.Append(source);  // source is deleted here: it held no other reference
    // The first integer plus the three values in the moved symbols. The symbols themselves are not
    // counted, and a surviving source would make it 5.
    EXPECT_EQ(g_liveNodes, 4);
    const std::vector<CLScript*> expected = {first, moved[0], moved[1], moved[2]};
    EXPECT_EQ(Elements(target), expected);
    // Count 1 shows that the target's reference took the place of the source's one.
    for (CLScript* node : moved) EXPECT_EQ(node->GetRefCount(), 1);
}

TEST_F(ScriptTreeTest, AppendKeepsAListSomeoneElseHolds) {
    CLSList target;
    auto* source = new CountedList;
    // With this reference Append can empty the source but not delete it, so the checks after it
    // may still read it.
    CLScript::AddRef(source);
    source->Add(new CountedInteger(1));
    target.Append(source);
    EXPECT_EQ(source->GetCount(), 0);
    EXPECT_EQ(source->GetRefCount(), 1);
    EXPECT_EQ(target.GetCount(), 1);
    CLScript::Release(source);

    // Anything that is not a list is added as one element; null and the list itself are ignored.
    auto* single = new CountedInteger(2);
    target.Append(single);
    target.Append(nullptr);
    target.Append(&target);
    EXPECT_EQ(target.GetCount(), 2);
    EXPECT_EQ(single->GetRefCount(), 1);
}

TEST_F(ScriptTreeTest, RemoveAndContainsGoByNodeIdentity) {
    CLSList list;
    auto* kept = new CountedInteger(7);
    // Same value as the other two, so only a comparison of pointers can tell them apart.
    auto* removed = new CountedInteger(7);
    list.Add(kept);
    list.Add(removed);
    CountedInteger stranger(7);
    EXPECT_TRUE(list.Contains(removed));
    EXPECT_FALSE(list.Contains(&stranger));
    EXPECT_FALSE(list.Remove(&stranger));
    EXPECT_TRUE(list.Remove(removed));  // released: it was held by the list only
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(g_liveNodes, 2);  // kept and the stranger
}

// SetValue answers the node that the symbol holds afterwards. An integer copies the offered value
// into itself and leaves the offered node to the caller; a list cannot, so the offered node takes
// its place and the old one is released.
TEST_F(ScriptTreeTest, SetValueAssignsInPlaceOrReplaces) {
    auto* current = new CountedInteger(1);
    CLSymbol symbol(kKeywordX, current);
    CLScript::AddRef(&symbol);  // held by the test, never released to 0

    auto* offered = new CountedInteger(9);
    EXPECT_EQ(symbol.SetValue(offered), current);
    EXPECT_EQ(symbol.GetValue()->GetInteger(), 9);
    EXPECT_EQ(offered->GetRefCount(), 0);  // the offered node got no reference
    CLScript::Release(offered);

    auto* list = new CountedList;
    symbol.SetValue(list);  // an integer takes the list's integer: 0, still in place
    EXPECT_EQ(symbol.GetValue(), current);
    EXPECT_EQ(current->GetInteger(), 0);
    CLScript::Release(list);

    auto* firstList = new CountedList;
    CLSymbol listSymbol(kKeywordName, firstList);
    auto* secondList = new CountedList;
    EXPECT_EQ(listSymbol.SetValue(secondList), secondList);  // a list takes nothing in place
    EXPECT_EQ(secondList->GetRefCount(), 1);
    EXPECT_EQ(g_liveNodes, 2);  // current and the second list; the first was deleted
    // Releasing the old value before taking the new reference would delete the list here, since
    // both are the same node.
    EXPECT_EQ(listSymbol.SetValue(secondList), secondList);  // set again over itself: survives
    EXPECT_EQ(secondList->GetRefCount(), 1);

    auto* replacement = new CountedInteger(3);
    EXPECT_EQ(listSymbol.SetValue(replacement), replacement);
    EXPECT_EQ(replacement->GetRefCount(), 1);
    EXPECT_EQ(g_liveNodes, 2);  // current and the replacement
}

// Cloning copies the symbol and the list node, but the new list refers to the same elements: their
// count goes from 1 to 2, and falls back to 1 when the original is released.
TEST_F(ScriptTreeTest, CloneOfSymbolSharesListElements) {
    auto* list = new CLSList;
    auto* a = new CountedInteger(1);
    auto* b = new CountedInteger(2);
    list->Add(a);
    list->Add(b);
    auto* symbol = new CLSymbol(kKeywordName, list);
    CLScript* copy = symbol->Clone();
    CLScript::AddRef(copy);
    ASSERT_NE(copy, symbol);
    EXPECT_EQ(copy->GetTokenId(), kKeywordName);
    ASSERT_NE(copy->GetValue(), list);
    CLSList* copiedList = copy->GetValue()->AsSList();
    ASSERT_NE(copiedList, nullptr);
    EXPECT_EQ(Elements(*copiedList), (std::vector<CLScript*>{a, b}));
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(copy->GetValue()->GetRefCount(), 1);
    CLScript::Release(symbol);
    EXPECT_EQ(a->GetRefCount(), 1);
    CLScript::Release(copy);
}

// A list counts as a literal here as well: it answers IsLiteral and is its own value, which sets
// it apart from a symbol.
TEST_F(ScriptTreeTest, LiteralsCloneAndAnswerTheirQueries) {
    std::vector<CLScript*> nodes = {new CLInteger(-4),      new CLFloat(2.5f),
                                    new CLBool(true),       new CLString("text"),
                                    new CLIdentifier("free"), new CLIdentifier(kKeywordTag),
                                    new CLID(CVQID(4, 100)), new CLSList};
    for (CLScript* node : nodes) {
        CLScript* copy = node->Clone();
        EXPECT_NE(copy, node);
        EXPECT_EQ(copy->GetKind(), node->GetKind());
        EXPECT_EQ(copy->GetInteger(), node->GetInteger());
        EXPECT_EQ(copy->GetFloat(), node->GetFloat());
        EXPECT_EQ(copy->GetBool(), node->GetBool());
        EXPECT_STREQ(copy->GetString(), node->GetString());
        EXPECT_EQ(copy->GetTokenId(), node->GetTokenId());
        EXPECT_EQ(copy->GetID(), node->GetID());
        EXPECT_TRUE(copy->IsLiteral());
        EXPECT_EQ(copy->GetValue(), copy);  // a literal's value is itself
        CLScript::Release(copy);
    }
    EXPECT_STREQ(nodes[4]->GetText(), "free");
    EXPECT_EQ(nodes[5]->GetText(), nullptr);
    // An identity answers the id keyword as its token, while the integer, which has no identity,
    // answers a null one below.
    EXPECT_EQ(nodes[6]->GetTokenId(), kKeywordId);
    EXPECT_EQ(nodes[6]->GetID(), CVQID(4, 100));
    EXPECT_TRUE(nodes[0]->GetID().IsNull());
    EXPECT_STREQ(nodes[7]->GetText(), "");
    for (CLScript* node : nodes) CLScript::Release(node);
}

TEST_F(ScriptTreeTest, IdentityToNodeAndText) {
    CLScript* node = CVQID(4712, 33).ToScriptNode();
    EXPECT_EQ(node->GetID(), CVQID(4712, 33));
    CLScript::Release(node);
    EXPECT_EQ(FormatID(CVQID(3, 12)), "(type = 3, id = 12)");
    // The id prints unsigned: -1 becomes 2^32 - 1 = 4294967295.
    EXPECT_EQ(FormatID(CVQID(65535, -1)), "(type = 65535, id = 4294967295)");
}

TEST_F(ScriptTreeTest, PointToScriptListsXThenY) {
    for (const CPoint& point : {CPoint(12, -7), CPoint(0, 2147483647)}) {
        CLSList* list = point.ToScript();
        ASSERT_EQ(list->GetCount(), 2);
        const int32_t keys[] = {kKeywordX, kKeywordY};
        const int32_t values[] = {point.x, point.y};
        int i = 0;
        // The index walks the expected keys and values along with the list; the count check above
        // keeps it inside the arrays.
        for (auto* node = list->GetHeadNode(); node; node = node->next, ++i) {
            EXPECT_EQ(node->value->GetKind(), kScriptSymbol);
            EXPECT_EQ(node->value->GetTokenId(), keys[i]);
            ASSERT_NE(node->value->GetValue(), nullptr);
            EXPECT_EQ(node->value->GetValue()->GetKind(), kScriptInteger);
            EXPECT_EQ(node->value->GetValue()->GetInteger(), values[i]);
        }
        CLScript::Release(list);
    }
}

// The input starts behind the opening brace. ReadID answers 0 once the closing brace is read, -2
// at a foreign key and -1 when the input ends first; in both failures the fields read so far stay
// set. For "type = 4 owner = 3 id = 1 }" that gives type 4 and id 0, and the reader stands at
// "id", behind the foreign key's value. A type keeps its low 16 bits, so -1 becomes 65535.
TEST_F(ScriptTreeTest, ReadIDReadsIdentityBlocks) {
    const struct Case {
        const char* name;
        const char* input;
        int answer;
        CVQID id;
        const char* after;  // the token that follows, or "" at the end
    } kCases[] = {
        {"plain", "type = 4 id = 100 } next", 0, CVQID(4, 100), "next"},
        {"id first", "id = 7 type = 3 }", 0, CVQID(3, 7), ""},
        {"illegal type is reported and kept", "type = 65535 id = 5 }", 0, CVQID(65535, 5), ""},
        {"negative type keeps its low bits", "type = -1 id = 2 }", 0, CVQID(65535, 2), ""},
        {"key without = is dropped", "type 9 id = 8 }", 0, CVQID(0, 8), ""},
        {"other key stops", "type = 4 owner = 3 id = 1 }", -2, CVQID(4, 0), "id"},
        {"end of input before }", "type = 4 id = 2", -1, CVQID(4, 2), ""},
        {"empty block", "} x", 0, CVQID(0, 0), "x"},
    };
    for (const Case& c : kCases) {
        CScriptReader reader;
        reader.OpenText(c.input, "ids.txt");
        CVQID id;
        EXPECT_EQ(ReadID(id, reader), c.answer) << c.name;
        EXPECT_EQ(id, c.id) << c.name << ": " << id.type << "," << id.id;
        const CToken& next = reader.GetStream().Peek();
        // The next token shows how far ReadID read; at the end of input an empty text stands for
        // it.
        EXPECT_STREQ(next.Is(kTokenEnd) ? "" : next.GetText(), c.after) << c.name;
    }
}

}  // namespace
