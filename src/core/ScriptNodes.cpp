// Where the nodes of script-value trees live: free lists per node size, so that a save, which
// builds and drops a tree of every object, spends little in the heap. Kept apart from the tree's
// other code so that no caller sees the allocation and the release inlined together.
#include "core/ScriptNodes.h"

#include "core/ScriptTree.h"

#include <array>
#include <cstddef>
#include <new>

namespace {

// Under the address sanitizer every node comes from the global heap, so that a node used after
// its release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledNodes = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooledNodes = false;
#else
constexpr bool kPooledNodes = true;
#endif
#else
constexpr bool kPooledNodes = true;
#endif

constexpr size_t kNodeGrain = 16;    // node sizes are rounded up to this
constexpr size_t kPooledClasses = 8;  // nodes up to 128 bytes are pooled
constexpr size_t kChunkNodes = 256;  // nodes taken from the heap at once

struct SFreeNode {
    SFreeNode* next;
};

// Each thread keeps its own lists; a node released on another thread than it was made on simply
// serves that thread next. The memory is kept for the next tree.
thread_local std::array<SFreeNode*, kPooledClasses> t_freeNodes{};

size_t NodeClass(size_t size) { return (size + kNodeGrain - 1) / kNodeGrain - 1; }

}  // namespace

bool ScriptNodesArePooled() { return kPooledNodes; }

void* CLScript::operator new(size_t size) {
    const size_t sizeClass = NodeClass(size);
    if (!kPooledNodes || sizeClass >= kPooledClasses) return ::operator new(size);
    SFreeNode*& head = t_freeNodes[sizeClass];
    if (!head) {
        const size_t nodeSize = (sizeClass + 1) * kNodeGrain;
        char* chunk = static_cast<char*>(::operator new(nodeSize * kChunkNodes));
        for (size_t i = kChunkNodes; i-- > 0;) {
            auto* node = reinterpret_cast<SFreeNode*>(chunk + i * nodeSize);
            node->next = head;
            head = node;
        }
    }
    SFreeNode* node = head;
    head = node->next;
    return node;
}

void CLScript::operator delete(void* node, size_t size) {
    if (!node) return;
    const size_t sizeClass = NodeClass(size);
    if (!kPooledNodes || sizeClass >= kPooledClasses) {
        ::operator delete(node);
        return;
    }
    auto* freed = static_cast<SFreeNode*>(node);
    freed->next = t_freeNodes[sizeClass];
    t_freeNodes[sizeClass] = freed;
}
