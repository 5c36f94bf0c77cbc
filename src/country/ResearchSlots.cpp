// The research slots' count and their hourly tidying.
#include "country/ResearchSlots.h"

#include "country/Country.h"
#include "military/MiscValues.h"
#include "rules/TechnologyTeam.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxSlotsValue = 8;  // research value: the maximum number of slots
constexpr int kIcPerSlotValue = 9; // research value: IC needed per further slot
// Far above any slot array, so a huge IC or rules value converts to int safely.
constexpr float kSlotCeiling = 1000.0f;

int SlotArraySize(const CVQCountry& country) { return static_cast<int>(country.team_slots.size()); }

// A slot whose identity finds no team counts as not researching, which lets the tidying fill it.
bool IsResearching(const CVQID& slot) {
    const CTechnologyTeam* team = FindTeam(slot);
    return team && team->IsBusy();
}

}  // namespace

int ResearchSlotLimit() {
    const float limit = MiscResearch(kMaxSlotsValue) + 0.5f;
    // The negated test also turns a value that is not a number into 0.
    if (!(limit > 0.0f)) return 0;
    return static_cast<int>(std::min(limit, kSlotCeiling));
}

int ActiveResearchSlots(const CVQCountry& country) {
    const int limit = ResearchSlotLimit();
    const float perSlot = MiscResearch(kIcPerSlotValue);
    int byIc = limit;
    if (perSlot > 0.0f) {
        // With 20 IC per slot, a base of 70 gives 4.5, cut to 4 slots.
        const float n = static_cast<float>(country.icBaseRounded) / perSlot + 1.0f;
        byIc = std::isfinite(n) ? static_cast<int>(std::clamp(n, -kSlotCeiling, kSlotCeiling)) : limit;
    }
    // The limit is applied again last, so a limit of 0 wins over the minimum of 1.
    return std::min(std::max(std::min(limit, byIc), 1), limit);
}

bool TidyResearchSlots(CVQCountry& country) {
    const int size = SlotArraySize(country);
    const int active = std::min(ActiveResearchSlots(country), size);
    const int last = std::min(ResearchSlotLimit(), size);
    bool changed = false;
    // Slots at or past the rules' limit are left as they are, even if the array is longer.
    for (int j = std::max(active, 0); j < last; ++j) {
        CVQID& slot = country.team_slots[static_cast<size_t>(j)];
        if (!FindTeam(slot)) continue;
        if (!IsResearching(slot)) {
            slot = CVQID();
            changed = true;
            continue;
        }
        // The first slot without research takes the team, replacing an idle team there. If all are
        // researching, the team stays where it is and nothing counts as changed.
        for (int k = 0; k < active; ++k) {
            CVQID& free = country.team_slots[static_cast<size_t>(k)];
            if (IsResearching(free)) continue;
            free = slot;
            slot = CVQID();
            changed = true;
            break;
        }
    }
    return changed;
}
