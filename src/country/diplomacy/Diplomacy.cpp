/*
 * Holds each country's standing toward the others, together with alliances, wars and peace offers,
 * and converts all of them to and from script. The Read methods fill the objects;
 * LinkAllianceMembers then points countries at their alliances, and RecomputeRelationFlags turns
 * alliances, war sides and offers into flag bytes on the relation entries. Linking must come
 * first, because the allied flags are taken from the countries' alliance pointers. The flags are
 * derived, so they are only current after a recompute that follows the last change. The shared
 * state is g_countries and the lists in g_global.
 */
#include "country/diplomacy/Diplomacy.h"

#include "persistence/ScenarioInformation.h"
#include "core/Diagnostics.h"
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/NewIdentity.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Treaty.h"
#include "events/VQEvent.h"
#include "persistence/ScriptPair.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "rules/ModifierDescriptions.h"
#include "rules/Modifiers.h"
#include "world/Province.h"
#include "shell/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Bounds both relation and frustration, in either direction. The stored fields may lie outside
// after a read; clamping happens when they are used or drifted.
constexpr float kRelationLimit = 200.0f;
constexpr int kDiplomaticCostKind = 44;  // "diplomatic_cost_mod"
constexpr int kForeignMinister = 2;
// Relations drift only when the day number divides evenly by this: day 12 passes, day 13 does not.
constexpr int kDriftEveryDays = 6;

// Indexed by the action type, the same number that indexes g_diplomaticActionCosts, so the order
// must not change. The size is repeated as the bound in GetDiplomaticActionName.
constexpr const char* kActionNames[28] = {
    "DIP_DECLARE_WAR",          "DIP_OFFER_ALLIANCE",         "DIP_BRING_TO_ALLIANCE",
    "DIP_JOIN_ALLIANCE",        "DIP_LEAVE_ALLIANCE",         "DIP_BAN_FROM_ALLIANCE",
    "DIP_INFLUENCE_NATION",     "DIP_COUP_NATION",            "DIP_ASK_FOR_MILITARY_ACCESS",
    "DIP_CANCEL_MILITARY_ACCESS", "DIP_REVOKE_MILITARY_ACCESS", "DIP_ASSUME_MILITARY_CONTROL",
    "DIP_CANCEL_MILITARY_CONTROL", "DIP_SEND_EXPEDITIONARY_FORCE", "DIP_GUARANTEE_INDEPENDENCE",
    "DIP_ANNEX_NATION",         "DIP_PUPPET_REGIME",          "DIP_DEMAND_TERRITORY",
    "DIP_TRADE",                "DIP_OFFER_NON_AGGRESSION",   "DIP_CANCEL_NA",
    "DIP_OFFER_TA",             "DIP_CANCEL_TA",              "DIP_CANCEL_PT",
    "DIP_SUE_FOR_PEACE",        "DIP_RELEASE_PUPPET",         "LIBERATE_NATION",
    "DONTSENDFORCES"};
// Indexed by the spy mission type. Entry 0 has a second use: GetSpyMissionName returns it for type
// 14 when its flag is false.
constexpr const char* kSpyMissionNames[17] = {
    "SPY_CHANGE_MODE_SLEEP", "SPY_STEAL_TECH",        "SPY_MINISTER_ASSASSINATION",
    "SPY_INCREASE_INTELLIGENCE_FOUNDING", "SPY_SMEAR_CAMPAIGN", "SPY_COUP",
    "SPY_SABOTAGE_INDUSTRY", "SPY_NUCLEAR_SABOTAGE",  "SPY_FOUND_PARTISANS",
    "SPY_DESTROY_AA",        "SPY_DESTROY_FLEET_BASE", "SPY_DESTROY_AIR_BASE",
    "SPY_MASSMEDIA",         "SPY_DISRUPT_TECHTEAM",  "SPY_CHANGE_MODE",
    "SPY_COUNTER_ESPIONAGE", "SPY_NAVAL_INTELLIGENCE"};

float Clamp200(float value) { return std::clamp(value, -kRelationLimit, kRelationLimit); }

// The range test comes first so that any integer may be passed, including ids taken from scripts.
// Index 0 is accepted if a country sits there.
bool Exists(int id) { return id >= 0 && id < kCountryCount && g_countries[id] != nullptr; }

// A new identity from the generator, as the readers give objects read without one.
void TakeNewIdentity(CVQDynamicObject& object) {
    object.SetID(CVQID(kIdTypeFirstDynamic, ::TakeNewIdentity().id));
}

void RequireBlock(CScriptReader& reader, const char* message) {
    if (!reader.GetValue().Is(kTokenOpenBrace)) reader.Fail(message);
}

// Text without leading digits gives 0, and reading stops at the first character that is not a
// digit, so "12abc" gives 12.
int IntOf(const CToken& token) { return static_cast<int>(std::strtol(token.GetText(), nullptr, 10)); }

CLID* TagNode(int countryId) { return new CLID(CVQID(kIdTypeCountry, static_cast<uint16_t>(countryId))); }

// Walks the members in list order and passes over nodes marked as removed. Callers that want to
// drop members collect the ids first and remove them after the walk, so the list does not change
// under the loop.
template <class F>
void ForEachMember(const CVQAlliance& side, F&& function) {
    for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) function(node->value);
}

// A country without a policy counts as slider 4, one step off the neutral 5 of the formulas here.
// It therefore drifts at 1.2 instead of 1.0 and pays 1.1 times the base cost of an action.
int PolicySlider(const CVQCountry& country, int slider) {
    return country.policy ? country.policy->GetSlider(slider) : 4;
}

// Folds government types into three groups: up to 2, 3 to 6, and 7 or more. GetActionCost compares
// groups, so types 3 and 6 count as alike while 2 and 3 do not.
int GovernmentGroup(int type) { return type <= 2 ? 0 : type <= 6 ? 1 : 2; }

int CurrentDayOfMonth() { return g_gameClock ? g_gameClock->GetDate().GetDay() : GetCurrentDate().GetDay(); }

// The pairs of a score block up to its "}": each key must be a country tag.
template <class F>
void ForEachTagKey(CScriptReader& reader, F&& function) {
    // Only the key is checked here; the callback must consume the value, which may be a number or
    // a whole nested block. Id 0 is refused along with out-of-range ids, since it is no real tag
    // in a score block.
    while (reader.NextPair()) {
        const int id = CountryIdFromTag(reader.GetKey().GetText());
        if (id <= 0 || id >= kCountryCount) reader.Fail("illegal tag");
        function(id);
    }
}

template <class T>
T* FindOnList(CList<T*>& list, const CVQID& id) {
    // Without this test a null id would match the first object that has no identity yet.
    if (id.IsNull()) return nullptr;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->GetID() == id) return node->value;
    return nullptr;
}

}  // namespace

// ---- Relation entries ---------------------------------------------------------------------------

float CVQDipRelation::GetRelation() const { return Clamp200(relation); }

// Copies what belongs to the entry itself. The owner and the derived flags (war, allied, sameSide,
// peaceOffer) stay as they are in the destination, so reading a block does not disturb them.
void CVQDipRelation::CopyFrom(const CVQDipRelation& other) {
    tag = other.tag;
    warned = other.warned;
    guaranteed = other.guaranteed;
    frustration = other.frustration;
    relation = other.relation;
    refuseTrade = other.refuseTrade;
    trade = other.trade;
    nonAggression = other.nonAggression;
    access = other.access;
}

// Fills one entry from its block. Keys that do not appear leave their field alone, so the caller
// should pass a fresh entry. The relation is stored as written, and GetRelation clamps it later.
int CVQDipRelation::Read(CScriptReader* reader) {
    while (reader->NextPair()) {
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        switch (key) {
            case kKeywordTag:
                tag = CountryIdFromTag(value.GetText());
                break;
            case 367:  // "value"
                if (value.Is(kTokenNumber)) relation = ParseScriptFloat(value.GetText());
                break;
            case 597:  // "frustration"
                if (value.Is(kTokenNumber)) frustration = ParseScriptFloat(value.GetText());
                break;
            case 385:  // "refusetrade"
                // Only "yes" changes the field and anything but yes or no is an error, unlike the
                // trade and access keys below, where every other value simply means false.
                if (value.Is(kKeywordYes))
                    refuseTrade = 1;
                else if (!value.Is(kKeywordNo))
                    reader->Fail("Illegal argument");
                break;
            case 354:  // "trade"
                trade = value.Is(kKeywordYes);
                break;
            case 736:  // "access"
                access = value.Is(kKeywordYes);
                break;
            case 737:  // "warned"
                RequireBlock(*reader, "Relation : Unexpected field");
                warned.Read(*reader);
                break;
            case 738: {  // "guaranteed": a guarantee given after the file's date cannot hold yet
                RequireBlock(*reader, "Relation : Unexpected field");
                CGameDate date;
                date.Read(*reader);
                if (!g_global || date.GetTotalHours() <= g_global->GetStartDate().GetTotalHours()) guaranteed = date;
                break;
            }
            case 1469:  // "dont_want_exp_forces": a table of the owner country
                // Uses the tag read so far, so this key must come after the tag key in the block;
                // ToScript writes them in that order. The value goes straight into the owner's
                // table, not into this entry.
                if (owner && tag >= 0 && tag < kCountryCount) owner->dontWantExpForces[tag] = value.Is(kKeywordYes);
                break;
            case 365:  // "non_aggression": derived from the treaties
                if (value.Is(kTokenOpenBrace)) reader->SkipBlock();
                break;
            default:
                reader->Fail("Relation : Unexpected field");
        }
    }
    return 0;
}

// The tag goes first because Read needs it for the last key. Flags are written only when set, and
// a date only when its year is above 0, which is how an unset date is told apart.
CLSList* CVQDipRelation::ToScript() const {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordTag, TagNode(tag)));
    list->Add(new CLSymbol(367, new CLFloat(relation)));
    list->Add(new CLSymbol(597, new CLFloat(frustration)));
    if (refuseTrade) list->Add(new CLSymbol(385, new CLIdentifier(kKeywordYes)));
    if (trade) list->Add(new CLSymbol(354, new CLIdentifier(kKeywordYes)));
    if (access) list->Add(new CLSymbol(736, new CLIdentifier(kKeywordYes)));
    if (warned.GetYear() > 0) list->Add(new CLSymbol(737, warned.ToScript()));
    if (guaranteed.GetYear() > 0) list->Add(new CLSymbol(738, guaranteed.ToScript()));
    const bool dont = owner && tag >= 0 && tag < kCountryCount && owner->dontWantExpForces[tag];
    list->Add(new CLSymbol(1469, YesNo(dont)));
    return list;
}

// ---- Diplomatic record ----------------------------------------------------------------------------

CVQDiplomacy::CVQDiplomacy(CVQCountry* country)
    : relations(nullptr), owner(country), m_entries(std::make_unique<CVQDipRelation[]>(kCountryCount)) {
    // A plain pointer into the array that m_entries owns; it stays valid as long as this record
    // lives and must not be deleted.
    relations = m_entries.get();
    InitRelations();
}

// Sets up the rule the rest relies on: the entry at index i has tag i and the record's own owner.
// Assigning a fresh entry first also wipes the derived flags.
void CVQDiplomacy::InitRelations() {
    for (int i = 0; i < kCountryCount; ++i) {
        relations[i] = CVQDipRelation();
        relations[i].tag = i;
        relations[i].owner = owner;
    }
}

// Looks for the first war flag toward a country that still exists, so a flag left toward a
// vanished country does not count. It reads the flags that RecomputeRelationFlags sets, so it is
// only as fresh as that call.
void CVQDiplomacy::UpdateAtWarFlag() {
    bool atWar = false;
    for (int i = 0; i < kCountryCount && !atWar; ++i) atWar = relations[i].war && Exists(i);
    if (owner) owner->SetWarSummary(atWar ? 1 : 0);
}

// Reacts to event types 25 and 83. Type 83 also refreshes the war summary, and does so before the
// early returns, so that part happens on any day and for saved games too. The drift itself needs a
// matching day.
int CVQDiplomacy::HandleEvent(CVQEvent* event) {
    if (!event || !owner) return kEventNotHandled;
    const uint16_t type = event->GetType();
    if (type == 83) UpdateAtWarFlag();
    if (type != 25 && type != 83) return kEventNotHandled;
    // A saved game's relations already drifted on the day it was saved.
    if (type == 83 && GetScenarioSavedFlag() != 0) return kEventNotHandled;
    if (CurrentDayOfMonth() % kDriftEveryDays != 0) return kEventNotHandled;
    // Speed at which relations climb, set by the interventionism slider: 5 gives 1.0, 1 gives 1.8
    // and 10 gives 0. The two countries' rates are averaged below; if the other one is missing,
    // the owner's rate stands alone.
    auto rate = [](const CVQCountry& c) {
        return 1.0f + static_cast<float>(PolicySlider(c, kSliderInterventionism) - 5) * -20.0f / 100.0f;
    };
    const int ownGovernment = owner->GetGovernmentType();
    for (int i = 1; i < kCountryCount; ++i) {
        if (i == kPseudoCountry || i == kRebelCountry) continue;
        const CVQCountry* other = g_countries[i];
        CVQDipRelation& entry = relations[i];
        // The level relations settle around depends on the distance between government types: the
        // same type gives 80, four apart gives 0 and six apart gives -40. A missing country pulls
        // toward 0.
        const float target =
            other ? static_cast<float>((4 - std::abs(ownGovernment - other->GetGovernmentType())) * 20) : 0.0f;
        float r = rate(*owner);
        if (other) r = (r + rate(*other)) / 2.0f;
        const float v = entry.GetRelation();
        // Falling is a fixed 1 a step, while rising uses the averaged rate. Nothing stops a step
        // exactly at the target: with a rate of 1.2 and a target of 80, 79.5 becomes 80.7 and then
        // 79.7.
        if (v > target)
            entry.relation = Clamp200(v - 1.0f);
        else if (v < target)
            entry.relation = Clamp200(v + r);
        // Positive frustration fades by 3 a step and may pass zero, so 2 becomes -1. At zero or
        // below it grows by 3, but only while the relation is negative, and that test sees the
        // value just drifted above.
        const float f = Clamp200(entry.frustration);
        if (f > 0.0f)
            entry.frustration = Clamp200(f - 3.0f);
        else if (entry.relation < 0.0f)
            entry.frustration = Clamp200(f + 3.0f);
    }
    return kEventNotHandled;
}

// Gives the cost as a negative amount, ready to be added to a balance, or 0 if the owner or target
// is missing. With base 10, slider 10 and no modifiers, the factor is 0.5 and the result -5; a
// computer-run country gets -2.5, which the cast cuts to -2.
int CVQDiplomacy::GetActionCost(int type, int second, int target) const {
    const CVQCountry* g = GetCountry(target);
    if (!g || !owner) return 0;
    // A type beyond the cost table counts as free instead of reading past its end.
    const float base =
        type >= 0 && static_cast<size_t>(type) < g_diplomaticActionCosts.size() ? g_diplomaticActionCosts[type] : 0.0f;
    const bool sameGroup = GovernmentGroup(owner->GetGovernmentType()) == GovernmentGroup(g->GetGovernmentType());
    // The halving is integer division: an owner with 7 provinces sees a target with 3 or fewer as
    // small, and one with a single province only a target with none.
    const bool small = g->ownedprovinces.size() <= owner->ownedprovinces.size() / 2;
    float m = 0.0f;
    // Modifiers count only while the foreign minister post is filled; otherwise m stays 0 and the
    // base is charged unmodified.
    if (!owner->ministers[kForeignMinister].IsNull()) {
        SModifierArgs args;
        args.country = owner->GetIndex();
        args.subValue = type;
        args.flag1 = sameGroup;
        args.flag2 = small;
        m = SumModifierList(g_modifiers.lists[kDiplomaticCostKind], args);
    }
    float result = (1.0f + static_cast<float>(PolicySlider(*owner, kSliderInterventionism) - 5) * -10.0f / 100.0f) *
                   ((m + 1.0f) * -base);
    if (g_humanPlayerFlags[owner->GetIndex()] == 0) {
        // Every caller passes 0: computer-run countries pay half of every action.
        (void)second;
        result *= 0.5f;
    }
    return static_cast<int>(result);
}

// Unlike GetActionCost this returns a positive amount and applies neither modifiers nor the
// discount for computer-run countries. Slider 10 halves the base and slider 5 leaves it as it is,
// which is also the value used without an owner.
float CVQDiplomacy::GetSpyMissionCost(int type) const {
    const float base = type >= 0 && static_cast<size_t>(type) < g_spyMissionCosts.size() ? g_spyMissionCosts[type] : 0.0f;
    const int slider = owner ? PolicySlider(*owner, kSliderInterventionism) : 5;
    return base * (1.0f + static_cast<float>(slider - 5) * -10.0f / 100.0f);
}

// The two countries must stand on opposite sides; being in the same war on the same side is no
// match. If several wars qualify, the first on the global list is returned. The war stays owned by
// that list.
CVQWar* CVQDiplomacy::FindWarWith(int countryId) const {
    if (!g_global || !owner) return nullptr;
    const int own = owner->GetIndex();
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        CVQWar* war = node->value;
        if (node->removed || !war) continue;
        const CVQAlliance& a = war->GetAttackers();
        const CVQAlliance& d = war->GetDefenders();
        if ((a.IsActive() && a.Holds(own) && d.IsActive() && d.Holds(countryId)) ||
            (d.IsActive() && d.Holds(own) && a.IsActive() && a.Holds(countryId)))
            return war;
    }
    return nullptr;
}

CVQID CVQDiplomacy::FindWarIdWith(int countryId) const {
    const CVQWar* war = FindWarWith(countryId);
    return war ? war->GetID() : CVQID();
}

CVQID CVQDiplomacy::GetAllianceId() const { return owner && owner->alliance ? owner->alliance->GetID() : CVQID(); }

// Both countries must be covered: the owner has to point at the alliance and countryId has to be
// on its member list.
CVQAlliance* CVQDiplomacy::GetAllianceIfMember(int countryId) const {
    return owner && owner->alliance && owner->alliance->IsMember(countryId) ? owner->alliance : nullptr;
}

int CVQDiplomacy::Read(CScriptReader* reader) {
    while (reader->NextPair()) {
        if (reader->GetKey().GetId() != 336) {  // "relation"; other keys are passed over
            if (reader->GetValue().Is(kTokenOpenBrace)) reader->SkipBlock();
            continue;
        }
        RequireBlock(*reader, "No left curly");
        // Each block is read into a temporary because its tag, and so the slot it belongs in, is
        // known only afterwards. The owner has to be set before reading, since one key writes into
        // the owner's table.
        CVQDipRelation read;
        read.owner = owner;
        read.Read(reader);
        // An unknown or missing tag lands in entry 0.
        const int tag = read.tag >= 0 && read.tag < kCountryCount ? read.tag : 0;
        relations[tag].CopyFrom(read);
        // Restores the rule that tag equals index, which an unknown tag would break, as CopyFrom
        // has just copied that tag over.
        relations[tag].tag = tag;
        relations[tag].owner = owner;
    }
    return 0;
}

CLSList* CVQDiplomacy::ToScript() const {
    auto* list = new CLSList;
    for (int i = 0; i < kCountryCount; ++i) {
        const CVQDipRelation& e = relations[i];
        if (!Exists(i)) continue;
        // These five values alone decide whether an entry is written. An entry that is skipped
        // gets its defaults on loading from InitRelations.
        if (!e.trade && !e.access && !e.refuseTrade && e.relation == 0.0f && e.frustration == 0.0f) continue;
        list->Add(new CLSymbol(336, e.ToScript()));
    }
    return list;
}

// ---- Alliances ------------------------------------------------------------------------------------

CVQAlliance::CVQAlliance(bool warSide) {
    AssignNewID();
    m_warSide = warSide;
}

std::unique_ptr<CVQAlliance> CVQAlliance::ConstructWithId(const CVQID& id, bool warSide) {
    auto alliance = std::make_unique<CVQAlliance>();
    alliance->SetID(id);
    alliance->m_warSide = warSide;
    return alliance;
}

CVQAlliance::~CVQAlliance() { ClearID(); }

// Tells a working alliance from a leftover. War sides and fixed alliances count even when empty;
// any other needs two members or a pending offer. HandleEvent dissolves what fails this, and
// LinkAllianceMembers ignores it.
bool CVQAlliance::IsActive() const {
    return m_warSide || m_pendingOffers != 0 || m_members.GetCount() >= 2 || IsFixedAlliance();
}

// An alliance is fixed either by its own tests or by being one of the three objects g_global
// points at. Fixed ones are not dissolved by HandleEvent and are spared in
// DeleteDiplomaticObjects.
bool CVQAlliance::IsFixedAlliance() const {
    return IsAxis() || IsAllies() || IsComintern() ||
           (g_global && (this == g_global->axis || this == g_global->allies || this == g_global->comintern));
}

// Puts the first human-run member at the head of the list. The strict comparison keeps the
// earliest when there are several, and without any human the order stays untouched.
void CVQAlliance::PromoteHumanLeader() {
    int pick = 0;
    int best = 0;
    ForEachMember(*this, [&](int id) {
        const int score = id >= 0 && id < kCountryCount && g_humanPlayerFlags[id] != 0 ? 100 : 0;
        if (score > best) best = score, pick = id;
    });
    if (best > 0) MakeLeader(pick);
}

// Moves a member to the head while the others keep their order. Remove doubles as the membership
// test, so a country from outside is not let in by this call.
void CVQAlliance::MakeLeader(int countryId) {
    if (!m_members.Remove(countryId)) return;
    m_members.AddHead(countryId);
}

// Drops members whose country is gone, then dissolves the alliance if that leaves it inactive and
// nobody is pending. Any event triggers this check. The delete result tells the caller to dispose
// of the object, so it must not be used after that.
int CVQAlliance::HandleEvent(CVQEvent*) {
    std::vector<int> gone;
    ForEachMember(*this, [&](int id) {
        if (!Exists(id)) gone.push_back(id);
    });
    for (int id : gone) m_members.Remove(id);
    if (IsActive() || !m_pendingCountries.IsEmpty()) return kEventNotHandled;
    // Has to run before the list is emptied, or there would be no members left to unlink. The
    // comparison with this spares a country that has already moved to another alliance.
    ForEachMember(*this, [&](int id) {
        if (CVQCountry* c = GetCountry(id); c && c->alliance == this) c->alliance = nullptr;
    });
    m_members.RemoveAll();
    // Set before the recompute so that RecomputeRelationFlags skips this alliance and the old
    // members lose their allied flags.
    m_dissolved = true;
    RecomputeRelationFlags();
    return kEventHandledDelete;
}

int CVQAlliance::Read(CScriptReader* reader) {
    while (reader->NextPair()) {
        const CToken& value = reader->GetValue();
        switch (reader->GetKey().GetId()) {
            case kKeywordName:
                if (!value.Is(kTokenOpenBrace) && !value.Is(kTokenNumber)) SetName(value.GetText());
                break;
            case 446: {  // "participant"
                RequireBlock(*reader, "No Left Curly");
                std::vector<int> ids;
                reader->ReadCountryTagList(ids);
                for (int id : ids) {
                    if (id <= 0) reader->Fail("Illegal Tag");
                    // Order is kept, since the first member matters for leadership, and a country
                    // named twice is entered once.
                    if (!m_members.Contains(id)) m_members.AddTail(id);
                }
                break;
            }
            case 650:  // "defensive"
                m_defensive = value.Is(kKeywordYes);
                break;
            case 651:  // "exception"
                m_exception = CountryIdFromTag(value.GetText());
                break;
            case kKeywordId: {
                RequireBlock(*reader, "Illegal thingie");
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail("Illegal thingie");
                SetID(id);
                break;
            }
            default:
                reader->Fail("Illegal thingie");
        }
    }
    // Other objects refer to an alliance by id, so one read without an id gets a new one here,
    // after the whole block, as the id key may stand anywhere in it.
    if (GetID().IsNull()) TakeNewIdentity(*this);
    return 0;
}

CLSList* CVQAlliance::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    if (*GetName()) list->Add(new CLSymbol(kKeywordName, new CLString(GetName())));
    list->Add(new CLSymbol(650, YesNo(m_defensive)));
    if (m_exception != 0) list->Add(new CLSymbol(651, TagNode(m_exception)));
    auto* members = new CLSList;
    ForEachMember(*this, [&](int id) { members->Add(TagNode(id)); });
    list->Add(new CLSymbol(446, members));
    return list;
}

// ---- War score --------------------------------------------------------------------------------------

void CVQWarScore::Clear() { std::fill(std::begin(counters), std::end(counters), uint8_t{0}); }

void CVQWarScore::Read(CScriptReader& reader) {
    ForEachTagKey(reader, [&](int id) {
        // Counters are single bytes, so the number is clamped before the cast: 300 is stored as
        // 255 and -5 as 0 instead of wrapping round.
        counters[id] = static_cast<uint8_t>(std::clamp(IntOf(reader.GetValue()), 0, 255));
    });
}

// Zero counters are left out, and Read touches only the countries it finds. The table must
// therefore be clear before reading for the round trip to give the same values.
CLSList* CVQWarScore::ToScript() const {
    auto* list = new CLSList;
    for (int id = 0; id < kCountryCount; ++id)
        if (counters[id] != 0) list->Add(new CLSymbol(new CLIdentifier(CountryTagFromId(id)), new CLInteger(counters[id])));
    return list;
}

void CVQWarScoreDB::Clear() {
    for (CVQWarScore& row : rows) row.Clear();
}

// Makes country a look like b in the table, first as a row and then as a column. The cap applies
// to the column only; apart from its own cell, the copied row keeps b's values. Ids out of range
// change nothing.
void CVQWarScoreDB::CopyCountry(int a, int b) {
    if (a < 0 || a >= kCountryCount || b < 0 || b >= kCountryCount) return;
    rows[a] = rows[b];
    for (CVQWarScore& row : rows)
        row.counters[a] = static_cast<uint8_t>(std::min<int>(row.counters[b], kWarScoreCap));
}

void CVQWarScoreDB::Read(CScriptReader& reader) {
    ForEachTagKey(reader, [&](int id) {
        RequireBlock(reader, "no left curly");
        rows[id].Read(reader);
    });
}

// Writes a row for each member of the side, including rows with no counters set. A table not
// attached to a side gives an empty list; the war constructor makes that link.
CLSList* CVQWarScoreDB::ToScript() const {
    auto* list = new CLSList;
    if (!side) return list;
    ForEachMember(*side, [&](int id) {
        if (id >= 0 && id < kCountryCount)
            list->Add(new CLSymbol(new CLIdentifier(CountryTagFromId(id)), rows[id].ToScript()));
    });
    return list;
}

// ---- Wars -----------------------------------------------------------------------------------------

CVQWar::CVQWar() : CVQWar(CVQID()) {}

// The cleared type steers the constructor past AssignNewID, so no identity is drawn for a war
// about to read its own. Read supplies one if the block has none.
std::unique_ptr<CVQWar> CVQWar::ForReading() {
    auto war = std::make_unique<CVQWar>(CVQID(kIdTypeCleared, 0));
    war->ClearID();
    return war;
}

CVQWar::CVQWar(const CVQID& id)
    : m_attackerTable(std::make_unique<CVQWarScoreDB>()), m_defenderTable(std::make_unique<CVQWarScoreDB>()) {
    // The cleared type stands for "no identity yet" (the reader's war).
    if (id.IsNull())
        AssignNewID();
    else if (id.type != kIdTypeCleared)
        SetID(id);
    // Marks both sides as war sides, which makes IsActive true for them whatever their member
    // count, so a side with one country is still found by the lookups.
    m_attackers.m_warSide = m_defenders.m_warSide = true;
    // Both tables point at sides stored inside this war, so the object has to stay where it was
    // constructed.
    m_attackerTable->side = &m_attackers;
    m_defenderTable->side = &m_defenders;
}

CVQWar::~CVQWar() { ClearID(); }

int CVQWar::Read(CScriptReader* reader) {
    while (reader->NextPair()) {
        const int32_t key = reader->GetKey().GetId();
        switch (key) {
            case 266:  // "date"
                RequireBlock(*reader, "no left curly");
                m_startDate.Read(*reader);
                break;
            case kKeywordEndDate:
                RequireBlock(*reader, "no left curly");
                m_endDate.Read(*reader);
                break;
            case 459:  // "attackers"
            case 460: {  // "defenders"
                RequireBlock(*reader, "no left curly");
                CVQAlliance& side = key == 459 ? m_attackers : m_defenders;
                side.Read(reader);
                (key == 459 ? m_attackersRead : m_defendersRead) = true;
                break;
            }
            case 461:  // "attackerscore"
            case 462:  // "defenderscore"
                // Rows are indexed by country and not by place on the side, so the score blocks
                // may come before or after the blocks that name the members.
                RequireBlock(*reader, "no left curly");
                (key == 461 ? *m_attackerTable : *m_defenderTable).Read(*reader);
                break;
            case kKeywordId: {
                RequireBlock(*reader, "WAR : Unexpected field");
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail("WAR : Unexpected field");
                ClearID();
                SetID(id);
                break;
            }
            default:
                reader->Fail("WAR : Unexpected field");
        }
    }
    if (GetID().IsNull()) TakeNewIdentity(*this);
    if (!HasBothSides()) ShowCriticalError("War specified without both attacker and defender ");
    return 0;
}

CLSList* CVQWar::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    list->Add(new CLSymbol(266, m_startDate.ToScript()));
    list->Add(new CLSymbol(kKeywordEndDate, m_endDate.ToScript()));
    list->Add(new CLSymbol(462, m_defenderTable->ToScript()));
    list->Add(new CLSymbol(461, m_attackerTable->ToScript()));
    list->Add(new CLSymbol(459, m_attackers.ToScript()));
    list->Add(new CLSymbol(460, m_defenders.ToScript()));
    return list;
}

// Always returns a usable row. A country that is not an attacker gets a row in the defenders'
// table, even if it is in neither side, and the index is clamped so that a bad id cannot reach
// past the array.
CVQWarScore& CVQWar::GetScoreRow(int countryId) {
    const int id = std::clamp(countryId, 0, kCountryCount - 1);
    if (m_attackers.IsActive() && m_attackers.Holds(countryId)) return m_attackerTable->rows[id];
    return m_defenderTable->rows[id];
}

// Scores the war from the view of a's side, from -100 to 100, positive when that side holds more.
// A nonzero b or c narrows the comparison to that one country; 0 takes the whole side. If a is not
// an attacker, it is treated as a defender.
int CVQWar::ComputeScore(int a, int b, int c) const {
    std::vector<int> one;
    std::vector<int> two;
    const bool attacker = m_attackers.IsMember(a);
    const CVQAlliance& own = attacker ? m_attackers : m_defenders;
    const CVQAlliance& other = attacker ? m_defenders : m_attackers;
    if (b != 0)
        one.push_back(b);
    else
        ForEachMember(own, [&](int id) { one.push_back(id); });
    if (c != 0)
        two.push_back(c);
    else
        ForEachMember(other, [&](int id) { two.push_back(id); });

    struct STally {
        double total = 0.0, held = 0.0;
        int count = 0, capitals = 0;
    };
    // What `holders` hold of the provinces of `owners`.
    auto tally = [](const std::vector<int>& owners, const std::vector<int>& holders) {
        STally t;
        for (int x : owners) {
            const CVQCountry* country = GetCountry(x);
            if (!country) continue;
            for (int id : country->ownedprovinces) {
                const CProvince* p = GetProvince(id);
                if (!p) continue;
                // Each province weighs a third of its strategic value to its owner, but at least
                // 1, so worthless land still counts: a value of 12 weighs 4 and a value of 2
                // weighs 1.
                const double w = std::max(1.0, static_cast<double>(p->GetStrategicValue(country)) / 3.0);
                t.total += w;
                const CVQCountry* controller = p->GetController();
                // Only provinces controlled by the opposing list count as held. Those held by the
                // owner or a third country still add to the total and so lower the percentage.
                if (controller && std::find(holders.begin(), holders.end(), controller->GetIndex()) != holders.end()) {
                    t.held += w;
                    ++t.count;
                    if (id == country->capital) ++t.capitals;
                }
            }
        }
        return t;
    };
    const STally ofTwo = tally(two, one);  // total two, held one
    const STally ofOne = tally(one, two);  // total one, held two
    // Takes the better of the weighted percentage held and the lead in provinces; the floor of 1
    // avoids dividing by zero when a side owns nothing. Holding 4 provinces worth 30 out of 120,
    // with none lost, gives max(25, 4) = 25 against max(0, -4) = 0. One captured capital adds 20,
    // making 45.
    const double scoreA = std::max(ofTwo.held * 100.0 / std::max(1.0, ofTwo.total),
                                   static_cast<double>(ofTwo.count - ofOne.count));
    const double scoreB = std::max(ofOne.held * 100.0 / std::max(1.0, ofOne.total),
                                   static_cast<double>(ofOne.count - ofTwo.count));
    const double score = scoreA - scoreB + (ofTwo.capitals - ofOne.capitals) * 20.0;
    return static_cast<int>(std::lround(std::clamp(score, -100.0, 100.0)));
}

// Looks up r.country and fills in the matching side and score table, which belong to the war and
// must not outlive it. As in GetScoreRow, anyone who is not an attacker is taken for a defender.
CVQAlliance* FindWarSideOf(SWarSideRecord& r, CVQWar& war) {
    if (war.GetAttackers().IsActive() && war.GetAttackers().Holds(r.country)) {
        r.side = &war.GetAttackers();
        r.table = &war.GetAttackerTable();
    } else {
        r.side = &war.GetDefenders();
        r.table = &war.GetDefenderTable();
    }
    return r.side;
}

// ---- Peace offers -----------------------------------------------------------------------------------

bool CVQPeaceOffer::ListsProvince(int province) const {
    return std::find(m_provinces.begin(), m_provinces.end(), province) != m_provinces.end();
}

void CVQPeaceOffer::ComputeValue() {
    m_total = 0;
    for (size_t i = 0; i < m_provinces.size(); ++i) {
        const CProvince* p = GetProvince(m_provinces[i]);
        if (!p) continue;
        // The value is seen by the country concerned: the present owner when land is demanded, the
        // new owner when it is offered. Each share is cut to a whole number, so provinces worth 10
        // and 2 add 3 and 1, and with access the total is 24. Entries without such a country add
        // nothing.
        const CVQCountry* receiver = m_demanding ? p->GetOwner() : GetCountry(i < m_newOwners.size() ? m_newOwners[i] : 0);
        if (receiver) m_total += static_cast<int>(std::max(1.0f, p->GetStrategicValue(receiver) / 3.0f));
    }
    if (m_access) m_total += 20;
    if (m_puppet) m_total += 70;
    if (m_disarm) m_total += 50;
}

// Lists what the country could still put on the table: not its capital, nothing already in this
// offer, and nothing named in any live offer on the global list, so that one province is not
// promised twice. The caller owns the list, which is empty if the country is missing.
std::unique_ptr<CList<int>> CVQPeaceOffer::CollectOfferableProvinces(const SWarSideRecord& r) const {
    auto list = std::make_unique<CList<int>>();
    const CVQCountry* country = GetCountry(r.country);
    if (!country) return list;
    for (int id : country->ownedprovinces) {
        const CProvince* p = GetProvince(id);
        const CVQCountry* owner = p ? p->GetOwner() : nullptr;
        if (owner && owner->capital == id) continue;
        if (ListsProvince(id)) continue;
        bool listed = false;
        if (g_global)
            for (auto* node = g_global->peaceOffers.GetHeadNode(); node && !listed; node = node->next)
                if (const auto* offer = dynamic_cast<const CVQPeaceOffer*>(node->value); offer && !node->removed)
                    listed = offer->ListsProvince(id);
        if (!listed) list->AddTail(id);
    }
    return list;
}

int CVQPeaceOffer::Read(CScriptReader* reader) {
    // Only "yes" changes a flag; "no" leaves the value it had before the read, and any other word
    // is an error.
    auto readFlag = [reader](bool& flag) {
        if (reader->GetValue().Is(kKeywordYes))
            flag = true;
        else if (!reader->GetValue().Is(kKeywordNo))
            reader->Fail("Illegal argument");
    };
    while (reader->NextPair()) {
        const CToken& value = reader->GetValue();
        switch (reader->GetKey().GetId()) {
            case 338:  // "war"
                RequireBlock(*reader, "No left curly");
                if (ReadID(m_war, *reader) != 0) reader->Fail("Peace : Unexpected field");
                break;
            case kKeywordType:
                m_type = IntOf(value);
                break;
            case 367:  // "value"
                m_value = ParseScriptFloat(value.GetText());
                break;
            case 471:  // "continent"
                m_continent = IntOf(value);
                break;
            case 479:  // "from"
                m_from = CountryIdFromTag(value.GetText());
                break;
            case 480:  // "to"
                m_to = CountryIdFromTag(value.GetText());
                break;
            case 481: {  // "provinces"
                RequireBlock(*reader, "No left curly");
                std::vector<int> ids;
                reader->ReadIntListPlain(ids);
                // The limit is exclusive, so with 100 provinces the highest legal id is 99. Before
                // the provinces are loaded the count is 0 and the fixed maximum takes its place.
                const int count = GetProvinceCount() > 0 ? GetProvinceCount() : kPeaceOfferProvinces;
                if (ids.size() > static_cast<size_t>(kPeaceOfferProvinces)) reader->Fail("Illegal province id");
                for (int id : ids)
                    if (id < 1 || id >= count) reader->Fail("Illegal province id");
                m_provinces.assign(ids.begin(), ids.end());
                break;
            }
            case 482: {  // "newowners"
                RequireBlock(*reader, "No left curly");
                std::vector<int> ids;
                reader->ReadCountryTagList(ids);
                if (ids.size() > static_cast<size_t>(kPeaceOfferProvinces)) reader->Fail("Illegal tag");
                for (int id : ids)
                    if (id <= 0) reader->Fail("Illegal tag");
                m_newOwners.assign(ids.begin(), ids.end());
                break;
            }
            case 347: readFlag(m_annexation); break;  // "annexation"
            case 484: readFlag(m_demanding); break;   // "demanding"
            case 239: readFlag(m_puppet); break;      // "puppet"
            case 736: readFlag(m_access); break;      // "access"
            case 485: readFlag(m_separateFrom); break;  // "seperatefrom"
            case 486: readFlag(m_separateTo); break;    // "seperateto"
            default:
                reader->Fail("Peace : Unexpected field");
        }
    }
    // Provinces and new owners are paired by position but read from separate keys in any order, so
    // their lengths are matched only after the loop. Missing owners become 0 and surplus ones are
    // dropped.
    m_newOwners.resize(m_provinces.size());
    m_offered = m_accepted = m_declined = 0;
    return 0;
}

CLSList* CVQPeaceOffer::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(338, m_war.ToScriptNode()));
    list->Add(new CLSymbol(479, TagNode(m_from)));
    list->Add(new CLSymbol(480, TagNode(m_to)));
    list->Add(new CLSymbol(kKeywordType, new CLInteger(m_type)));
    list->Add(new CLSymbol(485, YesNo(m_separateFrom)));
    list->Add(new CLSymbol(486, YesNo(m_separateTo)));
    list->Add(new CLSymbol(367, new CLFloat(m_value)));
    // Both lists are written together and at equal length, so that position i in one still belongs
    // to position i in the other when read back.
    if (!m_provinces.empty()) {
        auto* provinces = new CLSList;
        auto* owners = new CLSList;
        for (size_t i = 0; i < m_provinces.size(); ++i) {
            provinces->Add(new CLInteger(m_provinces[i]));
            owners->Add(TagNode(i < m_newOwners.size() ? m_newOwners[i] : 0));
        }
        list->Add(new CLSymbol(481, provinces));
        list->Add(new CLSymbol(482, owners));
    }
    list->Add(new CLSymbol(347, YesNo(m_annexation)));
    list->Add(new CLSymbol(484, YesNo(m_demanding)));
    list->Add(new CLSymbol(239, YesNo(m_puppet)));
    list->Add(new CLSymbol(736, YesNo(m_access)));
    return list;
}

// ---- Derived flags and queries ----------------------------------------------------------------------

void RecomputeRelationFlags() {
    // Allies and comrades in arms share what they see: the player's fog follows these bytes.
    if (g_player) g_player->InvalidateVisibility();
    // Countries that exist are gathered first, so the pair loop below needs no null checks. At
    // most one entry per slot of g_countries is added, so the array cannot overflow.
    CVQCountry* present[kCountryCount];
    int count = 0;
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        present[count++] = country;
        for (int other = 0; other < kCountryCount; ++other) {
            CVQDipRelation& e = country->GetRelation(other);
            // Clears the flags that are rebuilt below. The war byte is not among them: this
            // function only ever sets it.
            e.allied = e.sameSide = e.peaceOffer = 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        CVQAlliance* alliance = present[i]->alliance;
        if (!alliance || alliance->m_dissolved) continue;
        // Starting at i visits each pair once and sets both directions. It also includes the
        // country itself, so a member is marked as allied on its own entry.
        for (int k = i; k < count; ++k)
            if (present[k]->alliance == alliance) {
                present[i]->GetRelation(present[k]->GetIndex()).allied = 1;
                present[k]->GetRelation(present[i]->GetIndex()).allied = 1;
            }
    }
    if (!g_global) return;
    // Sets the flag in both directions for every pair across the two lists. With sameSide the same
    // list is passed twice, hence the skip for a country meeting itself. Members whose country is
    // missing are passed over.
    auto pairUp = [](const CVQAlliance& x, const CVQAlliance& y, bool sameSide) {
        ForEachMember(x, [&](int a) {
            CVQCountry* first = GetCountry(a);
            if (!first) return;
            ForEachMember(y, [&](int b) {
                if (sameSide && a == b) return;
                CVQCountry* second = GetCountry(b);
                if (!second) return;
                (sameSide ? first->GetRelation(b).sameSide : first->GetRelation(b).war) = 1;
                (sameSide ? second->GetRelation(a).sameSide : second->GetRelation(a).war) = 1;
            });
        });
    };
    // Wars to delete are only noted during the walk, because deleting one would pull the current
    // node out from under the loop.
    std::vector<CVQWar*> emptied;
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        CVQWar* war = node->value;
        if (node->removed || !war) continue;
        pairUp(war->GetAttackers(), war->GetAttackers(), true);
        pairUp(war->GetAttackers(), war->GetDefenders(), false);
        pairUp(war->GetDefenders(), war->GetDefenders(), true);
        // A war without a start date still gets its flags but is exempt from the clean-up, so it
        // survives even with an empty side.
        if (war->m_startDate.GetYear() < 1) continue;
        for (CVQAlliance* side : {&war->GetAttackers(), &war->GetDefenders()}) {
            std::vector<int> gone;
            ForEachMember(*side, [&](int id) {
                if (!Exists(id)) gone.push_back(id);
            });
            for (int id : gone) side->GetMembers().Remove(id);
        }
        if (war->GetAttackers().GetMemberCount() == 0 || war->GetDefenders().GetMemberCount() == 0)
            emptied.push_back(war);
    }
    // Both the list entry and the war object go here, so pointers to a war must not be kept across
    // a call to this function.
    for (CVQWar* war : emptied) g_global->wars.RemoveAndDelete(war);
    for (auto* node = g_global->peaceOffers.GetHeadNode(); node; node = node->next) {
        const auto* offer = dynamic_cast<const CVQPeaceOffer*>(node->value);
        if (node->removed || !offer) continue;
        CVQCountry* from = GetCountry(offer->m_from);
        CVQCountry* to = GetCountry(offer->m_to);
        if (!from || !to) continue;
        from->GetRelation(offer->m_to).peaceOffer = 1;
        to->GetRelation(offer->m_from).peaceOffer = 1;
    }
}

namespace {

// Visits the live offers belonging to one war and stops as soon as the callback returns true. The
// cast is needed because the list is typed on a base class.
template <class F>
void ForEachOfferOfWar(const CVQID& war, F&& function) {
    if (!g_global) return;
    for (auto* node = g_global->peaceOffers.GetHeadNode(); node; node = node->next) {
        const auto* offer = dynamic_cast<const CVQPeaceOffer*>(node->value);
        if (!node->removed && offer && offer->m_war == war && function(*offer)) return;
    }
}

}  // namespace

// Considers only offers in which neither party acts separately. The two leaders must be the sender
// and the receiver, in either direction.
bool HasPeaceOfferBetweenLeaders(const CVQAlliance& a, const CVQAlliance& b, const CVQID& war) {
    bool found = false;
    ForEachOfferOfWar(war, [&](const CVQPeaceOffer& o) {
        if (o.m_separateFrom || o.m_separateTo) return false;
        const int la = a.GetLeader(), lb = b.GetLeader();
        found = (la == o.m_from && lb == o.m_to) || (la == o.m_to && lb == o.m_from);
        return found;
    });
    return found;
}

// Handles offers where exactly one party acts separately. That party must be in the given
// countries, and the other must be the leader of the side, whichever of them sent the offer.
bool HasSeparatePeaceOffer(const CList<int>& countries, const CVQAlliance& side, const CVQID& war) {
    bool found = false;
    ForEachOfferOfWar(war, [&](const CVQPeaceOffer& o) {
        if (o.m_separateFrom && !o.m_separateTo)
            found = countries.Contains(o.m_from) && side.GetLeader() == o.m_to;
        else if (o.m_separateTo && !o.m_separateFrom)
            found = countries.Contains(o.m_to) && side.GetLeader() == o.m_from;
        return found;
    });
    return found;
}

// Counterpart for offers where both parties act separately, so no leader is involved: one must
// come from each list, in either direction.
bool HasMutualSeparatePeaceOffer(const CList<int>& first, const CList<int>& second, const CVQID& war) {
    bool found = false;
    ForEachOfferOfWar(war, [&](const CVQPeaceOffer& o) {
        if (!o.m_separateFrom || !o.m_separateTo) return false;
        found = (first.Contains(o.m_to) && second.Contains(o.m_from)) ||
                (second.Contains(o.m_to) && first.Contains(o.m_from));
        return found;
    });
    return found;
}

std::string GetDiplomaticActionName(int type) {
    if (type < 0 || type >= 28) return "";
    return g_text.Lookup(kActionNames[type]);
}

std::string GetSpyMissionName(bool flag, int type) {
    if (type < 0 || type >= 17) return "";
    return g_text.Lookup(type == 14 && !flag ? kSpyMissionNames[0] : kSpyMissionNames[type]);
}

// Returns an offer still owned by the global list. The null check keeps offers without an identity
// from matching a null id.
CVQPeaceOffer* FindPeaceOffer(const CVQID& id) {
    if (!g_global || id.IsNull()) return nullptr;
    for (auto* node = g_global->peaceOffers.GetHeadNode(); node; node = node->next)
        if (auto* offer = dynamic_cast<CVQPeaceOffer*>(node->value); !node->removed && offer && offer->GetID() == id)
            return offer;
    return nullptr;
}
CVQWar* FindWar(const CVQID& id) { return g_global ? FindOnList(g_global->wars, id) : nullptr; }
// Goes through the registry of dynamic objects and not the alliance list, so the result need not
// be on that list. An id belonging to another kind of object gives null through the cast.
CVQAlliance* FindAlliance(const CVQID& id) {
    if (id.IsNull()) return nullptr;
    return dynamic_cast<CVQAlliance*>(LookupDynamicObject(id));
}

void LinkAllianceMembers() {
    if (!g_global) return;
    for (auto* node = g_global->alliances.GetHeadNode(); node; node = node->next) {
        CVQAlliance* alliance = node->value;
        // A lone member's alliance without an offer is not yet anyone's.
        if (node->removed || !alliance || alliance->m_warSide || !alliance->IsActive()) continue;
        // A country already linked keeps its alliance, so if it is named in two, the first on the
        // list wins. A second call therefore changes nothing for linked countries.
        ForEachMember(*alliance, [&](int id) {
            if (CVQCountry* c = GetCountry(id); c && !c->alliance) c->alliance = alliance;
        });
    }
}

void DeleteDiplomaticObjects() {
    if (!g_global) return;
    auto deleteAll = [](auto& list) {
        for (auto* node = list.GetHeadNode(); node; node = node->next) delete node->value;
        list.RemoveAll();
    };
    deleteAll(g_global->treaties);
    deleteAll(g_global->wars);
    deleteAll(g_global->peaceOffers);
    // Fixed alliances leave the list but are not deleted. The test compares with the pointers in
    // g_global, so those must still be set when this runs.
    for (auto* node = g_global->alliances.GetHeadNode(); node; node = node->next)
        if (node->value && !node->value->IsFixedAlliance()) delete node->value;
    g_global->alliances.RemoveAll();
    // Done for every country, because the alliances they point at have just been deleted or taken
    // off the list; LinkAllianceMembers can only set a link that is empty.
    for (CVQCountry* country : g_countries)
        if (country) country->alliance = nullptr;
}
