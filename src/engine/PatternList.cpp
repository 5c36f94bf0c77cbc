#include "engine/PatternList.h"

namespace {

std::atomic<int> g_listenX{0};
std::atomic<int> g_listenY{0};

}  // namespace

CPatternList g_patternList;

int CPattern::Tick(int, int) { return 1; }

CPatternList::CPatternList() : m_mutex(CreateNamedMutex(kPatternMutexName)) {}

CPatternList::~CPatternList() {
    std::lock_guard lock(*m_mutex);
    for (Node* node = GetHeadNode(); node;) {
        Node* next = node->next;
        // A marked node was taken out by the pattern's owner, who keeps the pattern.
        if (!node->removed) {
            CPattern* pattern = node->value;
            RemoveAt(node);
            delete pattern;
        }
        node = next;
    }
}

void SetAmbientListeningPoint(int x, int y) {
    g_listenX.store(x);
    g_listenY.store(y);
}

void TickAmbientPatterns() {
    std::lock_guard lock(*g_patternList.GetMutex());
    const int x = g_listenX.load();
    const int y = g_listenY.load();
    for (auto* node = g_patternList.GetHeadNode(); node;) {
        auto* next = node->next;
        CPattern* pattern = node->value;
        if (!node->removed && pattern && pattern->Tick(x, y) == 0) {
            // On a locked list the node is only marked; its value is cleared so that nobody
            // reaches the deleted pattern through it before the list is unlocked.
            if (g_patternList.IsLocked()) node->value = nullptr;
            g_patternList.RemoveAt(node);
            delete pattern;
        }
        node = next;
    }
}
