#include "persistence/SavedRandom.h"

#include "core/NormalRandom.h"
#include "core/Random.h"
#include "core/ScriptTree.h"
#include "persistence/ScriptReader.h"
#include "scripted/Trigger.h"

#include <cstdint>
#include <vector>

namespace {

// Read from the last saved game and not yet put back.
std::vector<int> s_kept;

// The shared generator, the trigger roll and the trigger display, then the research engine.
constexpr size_t kSmallGenerators = 3;

}  // namespace

CLSList* RandomStatesToScript() {
    auto* list = new CLSList;
    // The words are written as signed numbers, which the integer reader takes back bit for bit.
    const auto add = [list](uint32_t word) { list->Add(new CLInteger(static_cast<int32_t>(word))); };
    add(GetSharedRandom().GetState());
    add(GetTriggerRandom().GetState());
    add(GetTriggerDisplayRandom().GetState());
    for (uint32_t word : g_researchRandom.GetState()) add(word);
    return list;
}

void ReadRandomStates(CScriptReader& reader) {
    s_kept.clear();
    reader.ReadIntListPlain(s_kept);
}

bool RestoreKeptRandomStates() {
    std::vector<uint32_t> words(s_kept.begin(), s_kept.end());
    s_kept.clear();
    if (words.size() <= kSmallGenerators) return false;
    const std::vector<uint32_t> research(words.begin() + kSmallGenerators, words.end());
    if (!g_researchRandom.SetState(research)) return false;
    GetSharedRandom().Seed(words[0]);
    GetTriggerRandom().Seed(words[1]);
    GetTriggerDisplayRandom().Seed(words[2]);
    return true;
}

void ForgetKeptRandomStates() { s_kept.clear(); }
