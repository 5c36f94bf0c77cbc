// Whether a country may take a diplomatic, espionage or policy action now: the politics window
// greys its buttons with these tests, the AI and the host's servers consult them. Nothing here
// changes state or draws a random number.
#include "country/Country.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"
#include "country/diplomacy/Treaty.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "shell/CheatSwitches.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "world/Province.h"

#include <algorithm>
#include <array>

namespace {

// A guarantee may be given again once the stored guarantee date lies at least this many months
// back; at 59 it is still refused, at 60 it passes.
constexpr int kRuleGuaranteeMonths = 60;
// Action types run from 0 to 27; anything outside that range is refused before the cost lookup and
// the switch.
constexpr int kActionCount = 28;
// This type is answered ahead of the other tests, because liberation is judged from the country's
// own list and needs no valid target.
constexpr int kLiberateAction = 26;
// The comparison is strict: with 99 spies in a country another may be sent, with 100 none.
constexpr int kSpyMissionLimit = 100;
// Combat value 48: the most divisions a merge may put into one air group.
constexpr int kCombatAirMergeLimit = 48;

// The months between two dates by their total hours, as the calendar counts them.
int MonthsBetween(const CGameDate& earlier, const CGameDate& later) {
    // The elapsed time is itself held as a date, so the calendar splits it into years and months.
    // An elapsed date reading 5 years and 0 months gives 12 * 5 + 0 = 60.
    CGameDate elapsed;
    elapsed.SetFromHours(static_cast<int64_t>(later.GetTotalHours()) - earlier.GetTotalHours());
    return 12 * elapsed.GetYear() + elapsed.GetMonth();
}

// Interventionism 4 counts as cautious and 5 does not. A democracy without a policy object is
// treated as not cautious, so the null test must stay ahead of the read.
bool IsCautiousGovernment(const CVQCountry& country) {
    return IsDemocraticGovernment(country.GetGovernmentType()) && country.policy &&
           country.policy->interventionism < 5;
}

const CVQCountry* InPlay(int id) { return GetCountry(id); }

// A null alliance counts as not fixed, which lets callers pass the alliance of an unallied country
// directly.
bool IsFixed(const CVQAlliance* alliance) { return alliance && alliance->IsFixedAlliance(); }

// Members that cannot be looked up are skipped and do not block anything.
bool AnyMemberAtWarWith(const CVQAlliance& alliance, int countryId) {
    for (auto it = alliance.GetMembers().Begin(); it.IsValid(); it.Next())
        if (const CVQCountry* member = GetCountry(it.Get()); member && member->IsAtWarWith(countryId)) return true;
    return false;
}

// The freedom and free-market ranges by government type 0-9.
struct SPolicyRange {
    // Both ends belong to the range.
    int low, high;
};
// The first index is the government type, the second is 0 for freedom and 1 for free market. Type
// 4, for example, allows freedom 7 to 9 and free market 5 to 9.
constexpr std::array<std::array<SPolicyRange, 2>, 10> kPolicyRanges = {{
    {{{0, 1}, {0, 5}}}, {{{0, 2}, {0, 5}}}, {{{0, 4}, {1, 5}}}, {{{2, 7}, {2, 8}}}, {{{7, 9}, {5, 9}}},
    {{{7, 9}, {3, 7}}}, {{{4, 8}, {0, 5}}}, {{{0, 5}, {0, 5}}}, {{{0, 2}, {0, 3}}}, {{{0, 1}, {0, 1}}},
}};

// Adds up the points of the provinces the country controls. With byOwnSide set, it also adds to
// *ownSide the points of those owned by side or its allies, so the pointer must then be valid and
// the caller must have set the value to zero.
float SumControlledPoints(const CVQCountry& country, bool byOwnSide, const CVQCountry& side, float* ownSide) {
    float total = 0.0f;
    for (int id : country.controlledprovinces) {
        const CProvince* province = GetProvince(id);
        if (!province) continue;
        const auto points = static_cast<float>(province->GetPoints());
        total += points;
        if (!byOwnSide) continue;
        const CVQCountry* owner = province->GetOwner();
        // The test for side.alliance is needed because two unallied countries both hold a null
        // alliance and would otherwise compare as allies.
        if (owner == &side || (owner && side.alliance && owner->alliance == side.alliance)) *ownSide += points;
    }
    return total;
}

// Divisions are counted, not units, and only those in armies; fleets, air units and list nodes
// marked as removed are left out.
int CountLandDivisions(const CVQCountry& country) {
    int count = 0;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy())
            count += static_cast<int>(node->value->m_divisions.size());
    return count;
}

}  // namespace

bool IsRegularCountryId(int id) { return id != 0 && id != kPseudoCountry && id != kRebelCountry; }

// The waiting date is kept per target, and the action opens again in the very hour it names. The
// checks on the target come first because the target is used as an array index.
bool CVQCountry::IsDiplomacyAllowedWith(int target) const {
    if (!IsRegularCountryId(target) || target == GetIndex() || !InPlay(target)) return false;
    return GetCurrentDate().GetTotalHours() >= diplomaticdates[target].GetTotalHours();
}

bool CVQCountry::HasGivenMilitaryControl() const {
    return std::any_of(std::begin(control), std::end(control), [](bool set) { return set; });
}

// Ids of countries not in play are passed over, so an empty list or one of vanished countries
// answers false.
bool CVQCountry::IsAtWarWithAnyOf(const std::vector<int>& countries) const {
    return std::any_of(countries.begin(), countries.end(),
                       [this](int id) { return InPlay(id) && IsAtWarWith(id); });
}

// Only a cautious democracy has conditions: it must have a war summary other than zero and must
// not already sit in a fixed alliance.
bool CVQCountry::IsWillingToAlly() const {
    if (!IsCautiousGovernment(*this)) return true;
    if (!GetWarSummary()) return false;
    return !IsFixed(alliance);
}

// Works down from hard obstacles to softer ones. The range test has to stand before GetRelation,
// which is called with the raw target.
bool CVQCountry::CanDeclareWarOn(int target, bool skipNonAggression) const {
    if (target == 0 || target == kRebelCountry || target < 0 || target >= kCountryCount) return false;
    const CVQDipRelation& entry = GetRelation(target);
    if (entry.allied || entry.access) return false;
    if (target == GetIndex()) return false;
    if (entry.war || entry.warDeclared || entry.sameSide) return false;
    // This early answer skips more than the non-aggression pact: the target being in play, its
    // being a puppet of this country and the belligerence rule for democracies go untested too.
    if (skipNonAggression) return true;
    if (entry.nonAggression) return false;
    const CVQCountry* other = InPlay(target);
    if (!other || other->overlord == GetIndex()) return false;
    if (!GetDemocraticWarSetting() && IsDemocraticGovernment(GetGovernmentType()) && policy) {
        // The required belligerence is cut to a whole number first, so a requirement of 7.9 is met
        // by a target at 7.0.
        const auto threshold = static_cast<float>(static_cast<int>(policy->GetRequiredBelligerence(0)));
        if (other->belligerence < threshold) return false;
    }
    return true;
}

// Judges both sides: the target must be willing, and this country must either lead its alliance
// or, when unallied, be free to found one.
bool CVQCountry::CanOfferAlliance(int target) const {
    const CVQCountry* other = InPlay(target);
    if (!other || (overlord != 0 && overlord == target) || IsAtWarWith(target) || !other->IsWillingToAlly())
        return false;
    // A target that already has an alliance can be won over only by a fixed alliance, and only out
    // of one that is not fixed. The same rule returns in CanInviteToAlliance and CanJoinAlliance
    // and should be changed in all three together.
    if (other->alliance && (!IsFixed(alliance) || IsFixed(other->alliance))) return false;
    if (alliance) {
        if (alliance->GetLeader() != GetIndex() || alliance->Holds(target) || AnyMemberAtWarWith(*alliance, target))
            return false;
    } else if (IsCautiousGovernment(*this) && !GetWarSummary()) {
        // An unallied cautious democracy faces the wartime condition itself, as it would when
        // asked to join.
        return false;
    }
    return true;
}

// Stricter than CanOfferAlliance in that a country with any overlord may not invite, but it does
// not ask whether the target is willing. Action 2 therefore requires both tests and the target's
// CanJoinAlliance.
bool CVQCountry::CanInviteToAlliance(const CVQAlliance* invitingAlliance, int target) const {
    if (!invitingAlliance || invitingAlliance->GetLeader() != GetIndex()) return false;
    const CVQCountry* other = InPlay(target);
    if (!other || overlord != 0) return false;
    if (other->alliance && (!IsFixed(invitingAlliance) || IsFixed(other->alliance))) return false;
    if (invitingAlliance->Holds(target)) return false;
    return !AnyMemberAtWarWith(*invitingAlliance, target);
}

// The joiner's view of the same rules: its willingness, its present alliance, a leader that is a
// regular country in play, and no war with any member.
bool CVQCountry::CanJoinAlliance(const CVQAlliance* joined) const {
    if (!joined || !IsWillingToAlly()) return false;
    if (alliance && (!IsFixed(joined) || IsFixed(alliance))) return false;
    if (joined->Holds(GetIndex())) return false;
    const int leader = joined->GetLeader();
    if (!IsRegularCountryId(leader) || leader == GetIndex() || !InPlay(leader)) return false;
    for (auto it = joined->GetMembers().Begin(); it.IsValid(); it.Next())
        if (IsAtWarWith(it.Get())) return false;
    return true;
}

// Nobody leaves during a war. A leader is also held back by a fixed alliance or by pending offers,
// and a puppet stays as long as its overlord is a member.
bool CVQCountry::CanLeaveAlliance(const CVQAlliance* left) const {
    if (!left || GetWarSummary() || !left->Holds(GetIndex())) return false;
    const bool leads = left->GetLeader() == GetIndex();
    if (leads && (left->IsFixedAlliance() || left->m_pendingOffers > 0)) return false;
    return !(overlord != 0 && left->Holds(overlord));
}

bool CVQCountry::CanBanFromAlliance(const CVQAlliance* banning, int target) const {
    if (!banning || !banning->Holds(target) || banning->GetLeader() != GetIndex()) return false;
    return !GetRelation(target).sameSide;
}

bool CVQCountry::CanSendExpeditionaryForce(int target) const {
    const CVQCountry* other = InPlay(target);
    if (!other || !alliance || !alliance->Holds(target)) return false;
    // Allowed between overlord and puppet in either direction, or between two countries without
    // overlords. A puppet of a third country is refused even inside the same alliance.
    return other->overlord == GetIndex() || (other->overlord == 0 && overlord == 0) || overlord == target;
}

// Needs a war, ownership of the enemy capital, and an enemy whose owned provinces add up to less
// than one point. Ownership counts here, not control.
bool CVQCountry::CanAnnexByConquest(int target) const {
    const CVQCountry* other = InPlay(target);
    if (!other || !IsAtWarWith(target)) return false;
    const CProvince* capitalProvince = GetProvince(other->capital);
    if (!capitalProvince || capitalProvince->GetOwner() != this) return false;
    float points = 0.0f;
    for (int id : other->ownedprovinces)
        if (const CProvince* province = GetProvince(id)) points += static_cast<float>(province->GetPoints());
    return points < 1.0f;
}

bool CVQCountry::CanImposePuppetRegime(int target) const {
    const CVQCountry* other = InPlay(target);
    if (!other) return false;
    const CProvince* capitalProvince = GetProvince(other->capital);
    if (!capitalProvince || capitalProvince->GetOwner() != this) return false;
    // Whole-number division rounds down: with 5 own divisions the target may have at most 2, and
    // with 1 it may have none.
    if (CountLandDivisions(*other) > CountLandDivisions(*this) / 2) return false;
    float ownSide = 0.0f;
    const float total = SumControlledPoints(*other, true, *this, &ownSide);
    // The target's controlled points must belong by two thirds to this side, written without a
    // division: of 30 points, 20 are enough because 60 >= 60. The minimum of 1 keeps a target
    // without points from passing as 0 >= 0.
    return total >= 1.0f && ownSide * 3.0f >= total * 2.0f;
}

bool CVQCountry::CanOfferAnnexation(int target) const {
    if (!IsRegularCountryId(target)) return false;
    const CVQCountry* other = InPlay(target);
    if (!other || other->GetWarSummary()) return false;
    // The range is tested before the target is used as an index into neighbours.
    return target >= 0 && target < kCountryCount && neighbours[target] && other->alliance != nullptr;
}

// Common tests come first, namely the type, a target in play and the cost; then each type adds its
// own. Most cases also demand the waiting date through allowed, but 0, 1, 2, 12, 13, 15 and 27 do
// not.
bool CVQCountry::IsDiplomaticActionAvailable(int type, int, int target, const CVQID& object) const {
    if (type == kLiberateAction) {
        std::vector<int> liberatable;
        CollectLiberatableCountries(liberatable);
        return !liberatable.empty();
    }
    if (type < 0 || type >= kActionCount) return false;
    const CVQCountry* other = InPlay(target);
    if (!other) return false;
    const int cost = GetDiplomacy().GetActionCost(type, 0, target);
    // Money is cut to a whole number, so 9.9 does not pay a cost of 10. An action costing nothing
    // stays open even to a country in debt.
    if (cost > 0 && cost > static_cast<int>(money)) return false;
    const CVQDipRelation& entry = GetRelation(target);
    const bool allowed = IsDiplomacyAllowedWith(target);
    // The test for a present alliance keeps two unallied countries from matching on null.
    const bool sameAlliance = alliance && alliance == other->alliance;
    switch (type) {
        case 0: return CanDeclareWarOn(target, false);
        case 1: return CanOfferAlliance(target);
        case 2:
            return alliance && CanOfferAlliance(target) && CanInviteToAlliance(alliance, target) &&
                   other->CanJoinAlliance(alliance);
        case 3: return other->alliance && CanJoinAlliance(other->alliance) && allowed;
        case 4: return alliance && CanLeaveAlliance(alliance) && allowed;
        case 5: return alliance && CanBanFromAlliance(alliance, target) && allowed;
        case 6:
        case 7: return allowed;
        case 8: return !entry.access && !entry.war && allowed;
        case 9: {
            if (!entry.access) return false;
            // Access cannot be given up while one of this country's units stands in a province the
            // target controls.
            for (auto* node = m_units.GetHeadNode(); node; node = node->next) {
                const CVQUnit* unit = node->removed ? nullptr : node->value;
                const CProvince* at = unit ? unit->GetProvince() : nullptr;
                if (at && at->GetControllerId() == target) return false;
            }
            return allowed;
        }
        case 10: return other->GetRelation(GetIndex()).access && allowed;
        case 11: return sameAlliance && !other->control[GetIndex()] && allowed;
        case 12: return true;
        case 13: return CanSendExpeditionaryForce(target);
        case 14:
            // All conditions must hold together: no war with the target, the old guarantee date
            // far enough back, and a government that is not cautious.
            return !entry.war && MonthsBetween(entry.guaranteed, GetCurrentDate()) >= kRuleGuaranteeMonths &&
                   !IsCautiousGovernment(*this) && allowed;
        case 15: return CanAnnexByConquest(target);
        case 16: return entry.war && CanImposePuppetRegime(target) && allowed;
        case 17: {
            // At least one national province of this country must be under the target's control;
            // who owns it plays no part.
            const bool holdsCore = std::any_of(nationalprovinces.begin(), nationalprovinces.end(), [&](int id) {
                const CProvince* province = GetProvince(id);
                return province && province->GetControllerId() == target;
            });
            return holdsCore && allowed;
        }
        case 18:
        case 21:
            // Neither country may be the puppet of a third one; an overlord and its own puppet may
            // still deal with each other.
            return !entry.war && (other->overlord == 0 || other->overlord == GetIndex()) &&
                   (overlord == 0 || overlord == target) && allowed;
        case 19: return !entry.nonAggression && !entry.war && allowed;
        case 20: return entry.nonAggression && allowed;
        case 22: return entry.trade && allowed;
        case 23: {
            // The cast gives null when the object is missing or is no treaty, so a stale id simply
            // makes the action unavailable.
            const auto* treaty = dynamic_cast<const CVQTreaty*>(LookupDynamicObject(object));
            return treaty && (treaty->m_country1 == GetIndex() || treaty->m_country2 == GetIndex()) && allowed;
        }
        case 24: return entry.war && allowed;
        case 25: return other->overlord == GetIndex() && allowed;
        case 27: return sameAlliance;
        default: return false;
    }
}

bool CVQCountry::IsPolicyValueAllowed(int slider, int value) const {
    if (slider < 0 || slider >= kPolicySliderCount || value < 0 || value > 9 || !policy) return false;
    // The cheat lifts both the government range and the IsChangeAllowed test, but not the bounds
    // above.
    if (g_cheatFreedom) return true;
    const int government = GetGovernmentType();
    if ((slider == kSliderFreedom || slider == kSliderFreeMarket) && government >= 0 && government <= 9) {
        const SPolicyRange range = kPolicyRanges[static_cast<size_t>(government)][slider == kSliderFreedom ? 0 : 1];
        const int present = policy->GetSlider(slider);
        // Outside the range only a step back toward it is allowed.
        if (value > range.high && value >= present) return false;
        // With a range of 7 to 9 and the slider at 5, a move to 6 passes although it is still
        // outside, while 5 and 4 are refused.
        if (value < range.low && value <= present) return false;
    }
    return policy->IsChangeAllowed();
}

bool CVQCountry::CanStartSpyMission(int mission, int, int target) const {
    if (target < 0 || target >= kCountryCount) return false;
    const int spies = NumberOfSpies[target];
    const float cost = GetDiplomacy().GetSpyMissionCost(mission);
    // On its own soil a country has two missions only: 3 adds spies and so needs room below the
    // limit, 15 needs at least one spy present. Both need more money than the mission costs, not
    // just the same amount.
    if (target == GetIndex()) {
        if (mission == 3) return money > cost && spies < kSpyMissionLimit;
        if (mission == 15) return money > cost && spies > 0;
        return false;
    }
    const CVQCountry* other = InPlay(target);
    const bool friendly = spyFriendly[target];
    // Abroad the mission cost is not compared; any money above zero is enough here.
    const bool firstGroup = money > 0.0f && !friendly && spies > 0;
    switch (mission) {
        case 0: case 1: case 2: case 4: case 5: case 6: case 12: case 13: case 15: return firstGroup;
        // Mission 3 does not use firstGroup, because that asks for a spy already present and the
        // first one could never be sent.
        case 3: return !friendly && money > 0.0f && spies < kSpyMissionLimit;
        // Open only if the target has at least one unit that reports a nuclear weapon.
        case 7: {
            if (!firstGroup || !other) return false;
            for (auto* node = other->GetUnitList().GetHeadNode(); node; node = node->next)
                if (!node->removed && node->value && node->value->HasNuke()) return true;
            return false;
        }
        case 8: return firstGroup && other && !other->ownedprovinces.empty();
        // These two need nothing but a spy in place, so they also work in a friendly country and
        // without money.
        case 14: case 16: return spies > 0;
        default: return false;
    }
}

bool CVQCountry::CanMergeSelectedUnits(const std::vector<CVQUnit*>& selection) const {
    if (selection.size() < 2) return false;
    // The first unit sets the province the others must share. A null first unit gives -1 here and
    // is then refused by the loop.
    const int province = selection.front() ? selection.front()->GetLocation() : -1;
    bool hasAir = false, hasMissiles = false;
    int divisions = 0;
    // The first pass gathers facts about the whole selection. They must be complete before the
    // second pass, because a missile unit found last still affects the units before it.
    for (const CVQUnit* unit : selection) {
        if (!unit || unit->IsInCombat() || unit->GetLocation() != province) return false;
        hasAir = hasAir || unit->IsAir();
        hasMissiles = hasMissiles || (unit->IsAir() && unit->HasMissileDivision());
        divisions += unit->GetDivisionCount();
    }
    // One air unit is enough to apply the limit to the sum of all divisions. At a limit of 8,
    // units of 4 and 4 merge, but 4 and 5 do not.
    if (hasAir && static_cast<float>(divisions) > MiscCombat(kCombatAirMergeLimit)) return false;
    for (const CVQUnit* unit : selection) {
        if (unit->IsArmy() && unit->m_carrier) return false;
        if (unit->m_owner != GetIndex()) return false;
        if ((unit->IsFleet() || unit->IsAir()) && !unit->m_carried.empty()) return false;
        // Missiles merge only with missiles: one such unit in the selection requires a missile
        // division in every other.
        if (hasMissiles && !unit->HasMissileDivision()) return false;
        if (unit->HasPath()) return false;
        if (unit->GetControllingCountryId() != GetIndex()) return false;
    }
    return true;
}

// ---- Peace offers -----------------------------------------------------------------------------

bool CVQCountry::CanOfferPeaceTo(int target) const {
    if (target == 0 || !InPlay(target) || !IsAtWarWith(target)) return false;
    const CVQWar* war = GetDiplomacy().FindWarWith(target);
    if (!war) return false;
    // The war knows only attackers and defenders, so the target's side is found first and this
    // country is taken to be on the opposite one.
    const bool targetAttacks = war->GetAttackers().Holds(target);
    const CVQAlliance& targetSide = targetAttacks ? war->GetAttackers() : war->GetDefenders();
    const CVQAlliance& ownSide = targetAttacks ? war->GetDefenders() : war->GetAttackers();
    // The target is not zero here, so the pending test looks only at offers between the two
    // leaders.
    return !IsPeaceOfferPending(GetIndex(), target, &ownSide, &targetSide, war->GetID());
}

// A second country of zero asks about the enemy side as a whole and widens the search to every
// kind of separate offer. Asked on behalf of another country, it answers true, which makes the
// caller hold back.
bool CVQCountry::IsPeaceOfferPending(int first, int second, const CVQAlliance* ownSide, const CVQAlliance* enemySide,
                                     const CVQID& war) const {
    if (first != GetIndex()) return true;
    if (!ownSide || !enemySide) return false;
    if (second != 0) return HasPeaceOfferBetweenLeaders(*ownSide, *enemySide, war);
    // A list holding just this country, so that its own separate offer can be searched with the
    // same function as those of a whole side.
    CVQCountryList alone;
    alone.AddTail(first);
    return HasSeparatePeaceOffer(alone, *enemySide, war) || HasPeaceOfferBetweenLeaders(*ownSide, *enemySide, war) ||
           HasSeparatePeaceOffer(ownSide->GetMembers(), *enemySide, war) ||
           HasSeparatePeaceOffer(enemySide->GetMembers(), *ownSide, war) ||
           HasMutualSeparatePeaceOffer(ownSide->GetMembers(), enemySide->GetMembers(), war);
}
