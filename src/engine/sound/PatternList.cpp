#include "engine/sound/PatternList.h"

#include "engine/sound/Sound.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// A play step of a built-in program: one of the sounds, then wait the given units.
constexpr SPatternStep Play(int32_t units, int32_t a, int32_t b, int32_t c, int8_t choices) {
    return {kPatternPlay, units, 0, {a, b, c}, 128, 128, choices, {}};
}
constexpr SPatternStep Jump(int32_t target) {
    return {kPatternJump, target, 0, {}, 0, 0, 0, {}};
}

// Slot numbers are those of the start-up sound table; 35 is the silent wave "EMPTY", so the
// artillery is heard only now and then.
constexpr SPatternStep kLandProgram[] = {
    Play(8, 6, 11, 8, 3),  Play(7, 7, 8, 6, 3),
    Play(6, 6, 9, 7, 3),   Play(14, 7, 6, 9, 3),
    Play(8, 6, 11, 10, 3), Play(8, 11, 10, 11, 3),
    Play(7, 8, 7, 6, 3),   Play(7, 10, 9, 10, 3),
    Play(14, 6, 6, 8, 3),  Jump(0),
};
constexpr SPatternStep kNavalProgram[] = {
    Play(16, 3, 4, 3, 3), Play(17, 3, 4, 4, 3), Play(16, 3, 4, 3, 3), Play(18, 3, 4, 4, 3), Jump(1),
};
constexpr SPatternStep kAirProgram[] = {
    Play(16, 17, 18, 17, 3),
    Play(17, 17, 18, 18, 3),
    Play(16, 17, 18, 17, 3),
    Play(18, 17, 18, 18, 3),
    Jump(1),
};
constexpr SPatternStep kBombardmentProgram[] = {
    Play(33, 0, 1, 2, 3),
    Play(30, 0, 1, 2, 3),
    Play(32, 0, 1, 2, 3),
    Jump(1),
};
constexpr SPatternStep kArtilleryProgram[] = {
    Play(16, 34, 35, 0, 2),  Play(16, 34, 35, 35, 3), Play(16, 34, 35, 0, 2),
    Play(16, 34, 35, 35, 3), Play(16, 34, 35, 0, 2),  Jump(1),
};

// Combat types and their programs.
struct SBattleProgram {
    int combatType;
    EPatternProgram program;
};
constexpr SBattleProgram kBattlePrograms[] = {
    {1, EPatternProgram::kLand},         {2, EPatternProgram::kNaval},
    {3, EPatternProgram::kAir},          {4, EPatternProgram::kBombardment},
    {5, EPatternProgram::kBombardment},  {6, EPatternProgram::kBombardment},
    {7, EPatternProgram::kBombardment},  {8, EPatternProgram::kBombardment},
    {9, EPatternProgram::kArtillery},    {10, EPatternProgram::kBombardment},
    {11, EPatternProgram::kBombardment},
};

// The listening point, x in the high half and y in the low half, so that the timer thread
// never sees a new x with an old y.
std::atomic<uint64_t> g_listeningPoint{0};

// Takes every node of the pattern out of the list. On a locked list the nodes are only marked;
// when the pattern is about to be deleted their values are cleared as well, so that nobody
// reaches it through them before the list is unlocked.
void RemovePatternNodes(CPatternList& list, CPattern* pattern, bool deleting) {
    for (auto* node = list.GetHeadNode(); node;) {
        auto* next = node->next;
        if (node->value == pattern && !node->removed) {
            const bool locked = list.IsLocked();
            list.RemoveAt(node);
            if (locked && deleting) node->value = nullptr;
        }
        node = next;
    }
}

bool IsListed(const CPatternList& list, const CPattern* pattern) {
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (node->value == pattern && !node->removed) return true;
    return false;
}

}  // namespace

CPatternList g_patternList;

std::span<const SPatternStep> GetPatternProgram(EPatternProgram program) {
    switch (program) {
        case EPatternProgram::kLand:
            return kLandProgram;
        case EPatternProgram::kNaval:
            return kNavalProgram;
        case EPatternProgram::kAir:
            return kAirProgram;
        case EPatternProgram::kBombardment:
            return kBombardmentProgram;
        case EPatternProgram::kArtillery:
            return kArtilleryProgram;
    }
    return {};
}

bool GetBattlePatternProgram(int combatType, EPatternProgram& program) {
    const auto* entry =
        std::find_if(std::begin(kBattlePrograms), std::end(kBattlePrograms),
                     [combatType](const SBattleProgram& e) { return e.combatType == combatType; });
    if (entry == std::end(kBattlePrograms)) return false;
    program = entry->program;
    return true;
}

// ---------------------------------------------------------------------------------------------
// CPattern

CPattern::CPattern(std::span<const SPatternStep> program, int x, int y) : m_steps(program), m_x(x), m_y(y) {}

int CPattern::Loudness(int listenX, int listenY) const {
    if (m_x == kNotPlaced && m_y == kNotPlaced) {
        const bool inside = m_stepIndex >= 0 && static_cast<size_t>(m_stepIndex) < m_steps.size();
        return inside ? m_steps[static_cast<size_t>(m_stepIndex)].loudness : 0;
    }
    // Squares in 64 bits: a listening point far off the map must not overflow them.
    const int64_t dx = static_cast<int64_t>(listenX) - m_x;
    const int64_t dy = static_cast<int64_t>(listenY) - m_y;
    const float distance = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const int64_t t = static_cast<int64_t>(distance * 0.5f) >> 2;
    return kMaxLoudness - static_cast<int>(std::min<int64_t>(t, kMaxLoudness));
}

int CPattern::Tick(int listenX, int listenY, CSound* sound, CRandomGenerator& random) {
    if (--m_countdown != 0) return 1;
    const int loudness = Loudness(listenX, listenY);
    m_countdown = m_unitTicks;
    if (--m_wait != 0) return 1;

    // Each step can run at most once before a wait: a program that runs more steps than it
    // holds without one has come back to a step and would loop for ever.
    for (size_t run = 0; m_wait == 0; ++run) {
        if (m_stepIndex < 0 || static_cast<size_t>(m_stepIndex) >= m_steps.size() || run >= m_steps.size())
            return 0;
        const SPatternStep& step = m_steps[static_cast<size_t>(m_stepIndex)];
        switch (step.op) {
            case kPatternEnd:
                return 0;  // the index stays on the end step
            case kPatternJump:
                m_stepIndex = step.argument & 0xFF;
                break;
            case kPatternPause:
                m_wait = step.argument & 0xFF;
                ++m_stepIndex;
                break;
            default: {
                // Only three sounds exist, whatever the count says.
                const int choices = std::min(std::abs(static_cast<int>(step.choiceCount)), 3);
                const int choice = choices != 0 ? random.Next() % choices : 0;
                m_lastSound = step.sounds[choice];
                if (loudness > 0 && sound)
                    sound->Play(m_lastSound, 0, sound->GetVolume(), CSound::kDefaultPan);
                m_wait = step.argument & 0xFF;
                ++m_stepIndex;
                break;
            }
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// CPatternList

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

void CPatternList::TickPatterns(int listenX, int listenY, CSound* sound) {
    for (Node* node = GetHeadNode(); node;) {
        Node* next = node->next;
        CPattern* pattern = node->value;
        if (!node->removed && pattern && pattern->Tick(listenX, listenY, sound, m_random) == 0) {
            // On a locked list the node is only marked; its value is cleared so that nobody
            // reaches the deleted pattern through it before the list is unlocked.
            if (IsLocked()) node->value = nullptr;
            RemoveAt(node);
            delete pattern;
        }
        node = next;
    }
}

// ---------------------------------------------------------------------------------------------
// The timer thread's walk

void SetAmbientListeningPoint(int x, int y) {
    g_listeningPoint.store(static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(y));
}

void GetAmbientListeningPoint(int& x, int& y) {
    const uint64_t point = g_listeningPoint.load();
    x = static_cast<int>(static_cast<uint32_t>(point >> 32));
    y = static_cast<int>(static_cast<uint32_t>(point));
}

void TickAmbientPatterns() {
    std::lock_guard lock(*g_patternList.GetMutex());
    int x = 0;
    int y = 0;
    GetAmbientListeningPoint(x, y);
    // g_sound is taken away under this mutex, so it stays valid for the whole walk.
    g_patternList.TickPatterns(x, y, g_sound);
}

// ---------------------------------------------------------------------------------------------
// Battles and the battle window

std::unique_ptr<CPattern> CreateBattlePattern(int combatType, int mapX, int mapY) {
    EPatternProgram program{};
    if (!GetBattlePatternProgram(combatType, program)) return nullptr;
    return std::make_unique<CPattern>(GetPatternProgram(program), mapX, mapY);
}

void DeleteBattlePattern(std::unique_ptr<CPattern> pattern) {
    if (!pattern) return;
    {
        std::lock_guard lock(*g_patternList.GetMutex());
        RemovePatternNodes(g_patternList, pattern.get(), true);
    }
    pattern.reset();
}

void ShowBattlePattern(CPattern* previous, CPattern* shown) {
    std::lock_guard lock(*g_patternList.GetMutex());
    if (previous) RemovePatternNodes(g_patternList, previous, false);
    if (shown && !IsListed(g_patternList, shown)) g_patternList.AddTail(shown);
}

void HideBattlePattern(CPattern* shown) {
    if (!shown) return;
    std::lock_guard lock(*g_patternList.GetMutex());
    RemovePatternNodes(g_patternList, shown, false);
}
