// The front's measure of itself against the enemy: division counts, the panic request to the
// king, the regroup test and the unit it can spare best.
#include "ai/operations/Front.h"
#include "ai/operations/ListWalks.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// Weighs the front's own divisions against the enemy's and turns the result into three decisions:
// asking the king for help, flagging a regroup and naming a unit to give up. CountEnemyDivisions
// stores its total in enemyDivisions, which TestPanic later compares with a fresh CountDivisions,
// so the enemy count has to be refreshed first. TestPanic also keeps panicArmed between calls. The
// idle counts, which ignore moving and retreating units, decide which provinces count as empty for
// TestRegroup and which units PickUnitToRelease must leave alone.
constexpr int kStrengthDivisionHQ = 10;
constexpr int kMinimumPanicRequest = 2;

bool IsIdleUnit(const CVQUnit& unit) { return !unit.IsMoving() && !unit.m_retreating; }

}  // namespace

int CFront::CountDivisions() const {
    int count = 0;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) { count += DivisionsOf(*unit); });
    // Queued divisions count as own strength, so help already on order lowers the panic ratio.
    ForEachLiveEntry(m_provinces, [&](const CFrontProvince* entry) {
        const CFrontProvince& record = *entry; count += CountQueuedDivisionsFor(record.province); });
    return count;
}

int CFront::CountDivisionsInPlace() const {
    int count = 0;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (FindProvince(unit->GetLocation()) || rearProvinces.Contains(unit->GetLocation())) count += DivisionsOf(*unit);
    });
    return count;
}

void CFront::CountEnemyDivisions() {
    enemyDivisions = 0;
    const int self = m_country->GetIndex();
    ForEachLiveEntry(m_provinces, [&](const CFrontProvince* entry) {
        const CFrontProvince& record = *entry;
        const CProvince* p = GetProvince(record.province);
        if (!p) return;
        ForEachLiveEntry(p->GetUnitList(), [&](CVQUnit* unit) {
            const CVQCountry* owner = ::GetCountry(unit->m_owner);
            if (unit->IsArmy() && owner && m_country->GetRelation(owner->GetIndex()).war != 0)
                enemyDivisions += DivisionsOf(*unit);
        });
        // Neighbours are scanned afresh for each front province, so an enemy stack of 4 bordering
        // three of them adds 12. The panic ratios are measured against this figure.
        for (int i = 0; i < p->GetNeighbourCount(); ++i) {
            const SNeighbour& link = p->GetNeighbour(i);
            const CProvince* n = GetProvince(link.id);
            if (!n || link.kind == kAdjacencyImpassable || !n->GetController() ||
                !m_country->IsAtWarWith(n->GetControllerId()))
                continue;
            ForEachLiveEntry(n->GetUnitList(), [&](CVQUnit* unit) {
                if (unit->IsArmy() && unit->GetControllingCountryId() != self &&
                    m_country->IsAtWarWith(unit->GetControllingCountryId()))
                    enemyDivisions += DivisionsOf(*unit);
            });
        }
    });
}

int CFront::CountIdleUnitsInProvince(int provinceId) const {
    int count = 0;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (IsIdleUnit(*unit) && unit->GetLocation() == provinceId) ++count;
    });
    return count;
}

int CFront::CountIdleDivisionsInProvince(int provinceId) const {
    int count = 0;
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (IsIdleUnit(*unit) && unit->GetLocation() == provinceId) count += DivisionsOf(*unit);
    });
    return count;
}

void CFront::TestPanic() {
    if (tickCount <= 10 || !(evaluatedOnce || facesHuman)) return;
    const QAVFrontPrefs& prefs = GetPrefs();
    const int own = CountDivisions();
    const float ratio = facesHuman ? prefs.panic_ratio_vs_human : prefs.panic_ratio_vs_ai;
    // With no divisions the ratio is undefined, so the check is skipped and the front goes on
    // towards panic.
    if (own > 0 && static_cast<float>(enemyDivisions) / static_cast<float>(own) < ratio) {
        panicArmed = 0;
        return;
    }
    // Asks for a quarter of current strength, at least 2, raised until there is one division per
    // province. With 20 divisions and 30 provinces, 5 becomes 10.
    int wanted = std::max(static_cast<int>(std::lrintf(static_cast<float>(own) * 0.25f)), kMinimumPanicRequest);
    const int provinces = m_provinces.GetCount();
    if (own + wanted < provinces) wanted = provinces - own;
    // Against an AI the first bad reading only arms the panic and a later one sends it; a good
    // reading in between disarms it. Against a human the request goes out at once.
    if (!facesHuman && panicArmed < 1) {
        ++panicArmed;
        return;
    }
    const CFrontProvince* delivery = nullptr;
    float largest = 0.1f;
    ForEachLiveEntry(m_provinces, [&](const CFrontProvince* entry) {
        const CFrontProvince& record = *entry;
        const CProvince* p = GetProvince(record.province);
        const float size = p ? p->GetBuilding(kBuildingTypeInfrastructure).size : 0.0f;
        if (size > largest) delivery = &record, largest = size;
    });
    // Without a province whose infrastructure exceeds 0.1 nothing is sent, and panicArmed stays
    // set so the next call can try again.
    if (!delivery) return;
    AITrace("%s: Front %s, with %d divisions, panics and requests more divisions!", m_country->GetName(), GetName(), own);
    if (CAIKing* king = GetKing()) king->ReinforceFrontUrgently(wanted, this, delivery->province);
    panicArmed = 0;
}

void CFront::TestRegroup(const std::vector<CVQUnit*>& freeUnits) {
    if (freeUnits.empty()) return;
    const int provinces = m_provinces.GetCount();
    int divisions = 0, moving = 0;
    for (CVQUnit* unit : freeUnits) {
        divisions += DivisionsOf(*unit);
        if (unit->IsMoving() && !IsInReserve(unit)) ++moving;
    }
    // The test on provinces also protects the division below from zero.
    if (m_enemyRecords.GetCount() <= 3 || divisions <= provinces + 5 || moving <= 1 || provinces <= 0 ||
        ticksSinceAttack >= 7)
        return;
    int empty = 0;
    ForEachLiveEntry(m_provinces, [&](const CFrontProvince* entry) {
        const CFrontProvince& record = *entry;
        if (CountIdleUnitsInProvince(record.province) == 0) ++empty;
    });
    // Higher recklessness tolerates more gaps: at 2 the limit is about 0.3, so 4 empty provinces
    // out of 10 trigger a regroup and 2 do not. The flag is only raised here, never cleared.
    if (static_cast<float>(empty) / static_cast<float>(provinces) > static_cast<float>(GetPrefs().recklessness) * 0.15f)
        regroup = true;
}

CVQUnit* CFront::PickUnitToRelease() {
    CVQUnit* best = nullptr;
    float bestScore = 0.0f;
    const int self = m_country->GetIndex();
    // The lowest score wins, so bonuses protect a unit and deductions offer it up. The result is
    // null when every unit is ruled out.
    ForEachLiveEntry(m_armies, [&](CVQUnit* unit) {
        if (HasEnemyArmyIn(unit->GetLocation()) || unit->m_retreating) return;
        if (unit->IsStepDue()) return;
        float score;
        if (const CFrontProvince* record = FindProvince(unit->GetLocation())) {
            // Requires two idle units here, so releasing one still leaves another to hold the
            // province.
            if (CountIdleUnitsInProvince(record->province) < 2) return;
            score = record->threat - record->ownStrength -
                    SumDivisionValues(*unit, kFrontSideDefence, false, record->province, false);
        } else {
            // A unit standing off the front starts far below zero, yet the headquarters bonus
            // outweighs that: -1000 + 2000 = 1000.
            score = -1000.0f;
        }
        if (unit->GetControllingCountryId() != self) score -= 500.0f;
        if (unit->CountDivisionsOfType(kStrengthDivisionHQ) > 0) score += 2000.0f;
        score -= 25.0f * unit->GetStrengthLossPercent();
        if (unit->IsMostlyMobile()) score += 500.0f;
        // The null test lets the first candidate in even with a positive score, which the initial
        // 0 would reject. Ties keep the earlier unit.
        if (!best || score < bestScore) best = unit, bestScore = score;
    });
    return best;
}
