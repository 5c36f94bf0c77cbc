// The free lists of script-tree nodes, run with the lists switched on: nodes of every size stay
// apart through release and reuse, and keep what was written into them.
#include "core/ScriptNodes.h"
#include "core/ScriptTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A node that carries N bytes of its own, so that the test reaches every size of the lists and
// one beyond them.
template <size_t N>
struct SPaddedNode : CLScript {
    explicit SPaddedNode(unsigned char fill) : CLScript(kScriptInteger) { std::memset(bytes, fill, N); }
    bool Holds(unsigned char fill) const {
        return std::all_of(bytes, bytes + N, [fill](unsigned char b) { return b == fill; });
    }
    unsigned char bytes[N];
};

struct SLiveNode {
    CLScript* node;
    size_t size;
    unsigned char fill;
};

// Makes a node of the i-th size (sizes cycle over six: 16-byte steps and past 128 bytes).
SLiveNode MakeNode(int i) {
    const auto fill = static_cast<unsigned char>(i * 7 + 1);
    switch (i % 6) {
        case 0: return {new SPaddedNode<1>(fill), sizeof(SPaddedNode<1>), fill};
        case 1: return {new SPaddedNode<20>(fill), sizeof(SPaddedNode<20>), fill};
        case 2: return {new SPaddedNode<44>(fill), sizeof(SPaddedNode<44>), fill};
        case 3: return {new SPaddedNode<70>(fill), sizeof(SPaddedNode<70>), fill};
        case 4: return {new SPaddedNode<110>(fill), sizeof(SPaddedNode<110>), fill};
        default: return {new SPaddedNode<300>(fill), sizeof(SPaddedNode<300>), fill};
    }
}

bool StillHolds(const SLiveNode& live) {
    switch (live.size) {
        case sizeof(SPaddedNode<1>): return static_cast<SPaddedNode<1>*>(live.node)->Holds(live.fill);
        case sizeof(SPaddedNode<20>): return static_cast<SPaddedNode<20>*>(live.node)->Holds(live.fill);
        case sizeof(SPaddedNode<44>): return static_cast<SPaddedNode<44>*>(live.node)->Holds(live.fill);
        case sizeof(SPaddedNode<70>): return static_cast<SPaddedNode<70>*>(live.node)->Holds(live.fill);
        case sizeof(SPaddedNode<110>): return static_cast<SPaddedNode<110>*>(live.node)->Holds(live.fill);
        default: return static_cast<SPaddedNode<300>*>(live.node)->Holds(live.fill);
    }
}

TEST(ScriptPoolTest, ThisBinaryTakesNodesFromTheFreeLists) {
    ASSERT_TRUE(ScriptNodesArePooled()) << "the pooled allocator must be built without the address sanitizer here";
    // A released node serves the next node of its size.
    CLScript* first = new SPaddedNode<20>(1);
    delete first;
    CLScript* second = new SPaddedNode<20>(2);
    EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    delete second;
}

TEST(ScriptPoolTest, NodesOfEverySizeStayApartThroughReleaseAndReuse) {
    std::vector<SLiveNode> live;
    // More nodes of each size than one chunk holds, then every third released, then more made
    // from the freed places and new chunks.
    for (int i = 0; i < 3000; ++i) live.push_back(MakeNode(i));
    std::vector<SLiveNode> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 3 == 1)
            delete live[i].node;
        else
            kept.push_back(live[i]);
    }
    for (int i = 3000; i < 4500; ++i) kept.push_back(MakeNode(i));

    for (const SLiveNode& node : kept) {
        ASSERT_TRUE(StillHolds(node)) << "a node of " << node.size << " bytes was overwritten";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node.node) % alignof(std::max_align_t), 0u);
    }
    std::sort(kept.begin(), kept.end(), [](const SLiveNode& a, const SLiveNode& b) { return a.node < b.node; });
    for (size_t i = 1; i < kept.size(); ++i) {
        const auto* end = reinterpret_cast<const char*>(kept[i - 1].node) + kept[i - 1].size;
        ASSERT_LE(static_cast<const void*>(end), static_cast<const void*>(kept[i].node)) << "two nodes overlap";
    }
    for (const SLiveNode& node : kept) delete node.node;
}

// A tree built, released through its references and built again comes back the same.
TEST(ScriptPoolTest, ATreeReleasedAndBuiltAgainHoldsItsValues) {
    const auto build = [] {
        auto* list = new CLSList;
        for (int i = 0; i < 2000; ++i) {
            auto* inner = new CLSList;
            inner->Add(new CLInteger(i));
            inner->Add(new CLString(std::string(static_cast<size_t>(i % 40), 'x').c_str()));
            list->Add(new CLSymbol(new CLIdentifier("entry"), inner));
        }
        return list;
    };
    for (int round = 0; round < 3; ++round) {
        CLSList* tree = build();
        int index = 0;
        for (auto* node = tree->GetHeadNode(); node; node = node->next, ++index) {
            CLSList* inner = node->value->GetValue()->AsList();
            ASSERT_NE(inner, nullptr);
            auto* element = inner->GetHeadNode();
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(element->value->GetInteger(), index);
            ASSERT_NE(element->next, nullptr);
            EXPECT_EQ(std::strlen(element->next->value->GetString()), static_cast<size_t>(index % 40));
        }
        EXPECT_EQ(index, 2000);
        CLScript::Release(tree);
    }
}

}  // namespace
