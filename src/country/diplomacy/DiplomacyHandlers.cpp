// The country's diplomatic operations and handlers: joining and leaving alliances and war sides,
// war and peace between two countries, the alliance, war, annexation and peace results that the
// host's diplomacy server publishes, and the diplomatic actions of event 144. They run on every
// machine for the same event; the steps that decide or request something run on the host only.
#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "ai/ministers/AITraderMinister.h"
#include "core/GameClock.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Peace.h"
#include "country/diplomacy/TradeDeal.h"
#include "rules/CountryCreation.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/net/Network.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "shell/GameMessages.h"
#include "world/AreaGraph.h"
#include "world/Province.h"
#include "military/DivisionTemplate.h"
#include "world/Path.h"
#include "military/MiscValues.h"
#include "events/CommandEvents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Relation and frustration both live in -200 to 200. Callers use this bound on purpose: a change
// of 400 in either direction lands on the limit wherever the value stood before.
constexpr float kHandlerRelationLimit = 200.0f;
// Lowest relation a newcomer keeps toward the members of an alliance or war side it joins.
// JoinAlliance lifts lower values to it and leaves higher ones alone, so -180 becomes -145 while
// -100 stays.
constexpr float kJoinFloor = -145.0f;
constexpr int64_t kChargeLimit = 100000;
// A guarantee counts for less than this many whole calendar months, so one of 59 months still
// binds and one of 60 does not. OnTheyDeclareWar compares it with MonthsSinceDate.
constexpr int kGuaranteeMonths = 60;
constexpr CVQID kDiplomacyServer{kIdTypeServer, 7};
// CVQCreateAllianceEvent (201, 64 bytes): the alliance identity, the defensive byte, the exception.
constexpr size_t kCreateAllianceID = 30, kCreateAllianceDefensive = 38, kCreateAllianceException = 39;

// Actions of event 144.
enum EDipAction : int {
    // These numbers are read straight from the event's action field, so they must keep their
    // values. The first four have no case in OnDiplomaticEvent; the alliance and war handlers here
    // use them to price an action through Charge.
    kActDeclareWar = 0,
    kActBringToAlliance = 2,
    kActJoinAlliance = 3,
    kActLeaveAlliance = 4,
    kActInfluence = 6,
    kActCoup = 7,
    kActAssumeControl = 11,
    kActCancelControl = 12,
    kActAnnex = 15,
    kActPuppet = 16,
    kActDemandTerritory = 17,
    kActTrade = 18,
    kActNonAggression = 19,
    kActCancelNonAggression = 20,
    kActTradeAgreement = 21,
    kActCancelTrade = 22,
    kActCancelPeace = 23,
    kActReleasePuppet = 25,
};
// CVQDiplomaticEvent (144, 240 bytes) fields.
constexpr size_t kDipAction = 26, kDipStatus = 30, kDipActor = 34, kDipTarget = 38, kDipResult = 42,
                 kDipObject = 46, kDipTerms = 54, kDipAmounts = 214, kDipFlags = 238;

// An id without a country gives an empty text, so messages can be built for any id without a test
// by the caller. CapitalOf answers 0 in the same case.
std::string HandlerNameOf(int id) {
    const CVQCountry* c = GetCountry(id);
    return c ? c->GetName() : "";
}
int CapitalOf(int id) {
    const CVQCountry* c = GetCountry(id);
    return c ? c->capital : 0;
}

// The ids are copied before the first call, so the callback may add or remove members, or cause
// the side to change, without upsetting the walk. A member taken off during the walk is still
// visited. The callback gets an id, and it has to check for itself that the country exists.
template <class F>
void ForEachAllianceMember(const CVQAlliance& side, F&& function) {
    std::vector<int> ids;
    for (auto* node = side.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) ids.push_back(node->value);
    for (int id : ids) function(id);
}

// A detached copy of the member ids, for loops whose body makes peace, starts wars or moves
// members, and for lists that must outlive the war that owns the side.
std::vector<int> MembersOf(const CVQAlliance& side) {
    std::vector<int> ids;
    ForEachAllianceMember(side, [&](int id) { ids.push_back(id); });
    return ids;
}

// The member names joined by ", ", leaving out up to two ids.
std::string MemberNames(const CVQAlliance& side, int leftOutA = -1, int leftOutB = -1) {
    // The separator is written before a name only once some text exists, so skipped members leave
    // no stray comma: members 3, 7 and 9 with 7 left out give the names of 3 and 9 joined by one
    // ", ".
    std::string text;
    ForEachAllianceMember(side, [&](int id) {
        if (id == leftOutA || id == leftOutB || !GetCountry(id)) return;
        if (!text.empty()) text += ", ";
        text += HandlerNameOf(id);
    });
    return text;
}

// Money := money - cost, nothing charged for a cost above the limit.
void Charge(CVQCountry& payer, int action, int target) {
    // A cost of 100000 is still charged and 100001 is not. A negative cost raises the payer's
    // money. The comparison is made on 64-bit values so that negating the cost can't overflow.
    // Nothing here stops the money from going below zero.
    const int cost = payer.GetDiplomacy().GetActionCost(action, 0, target);
    if (-static_cast<int64_t>(cost) < -kChargeLimit) return;
    payer.money -= static_cast<float>(cost);
}

// Months + 12 x years between the date and now.
int MonthsSinceDate(const CGameDate& date) {
    // Only year and month count; day and hour are ignored. From month 11 of one year to month 1 of
    // the next gives 12 + (1 - 11) = 2, and the last day of a month to the first of the next
    // already gives 1.
    const CGameDate& now = GetCurrentDate();
    return (now.GetYear() - date.GetYear()) * 12 + (now.GetMonth() - date.GetMonth());
}

// Serves as the date of a guarantee that has ended: 120 months is well past kGuaranteeMonths, so a
// relation entry given this date no longer passes the guarantor test in OnTheyDeclareWar.
CGameDate TenYearsAgo() {
    const CGameDate& now = GetCurrentDate();
    return CGameDate(now.GetHour(), now.GetDay(), now.GetMonth(), now.GetYear() - 10);
}

// The second and third identities depend on the event type. The two declaration events carry the
// attackers' side and then the defenders' side. A join event carries the side to be joined in the
// second place and a null identity in the third, with the joining country in the attacker field.
std::unique_ptr<CVQRecordEvent> WarEvent(uint16_t type, int addressee, const CVQID& war, const CVQID& side,
                                         const CVQID& otherSide, int attacker, int defender) {
    auto event = std::make_unique<CVQRecordEvent>(type, CVQID(kIdTypeCountry, addressee));
    event->SetID(Rec::kWarFirst, war)
        .SetID(Rec::kWarSecond, side)
        .SetID(Rec::kWarThird, otherSide)
        .SetI32(Rec::kWarAttacker, attacker)
        .SetI32(Rec::kWarDefender, defender)
        .SetU8(Rec::kWarFlag, 0);
    return event;
}

// The addressee is the country whose handler runs and need not be the country in the second field.
// For a join the addressee is a member already inside and the field names the newcomer; for a
// leave both are the departing country.
std::unique_ptr<CVQRecordEvent> AllianceEvent(uint16_t type, int addressee, const CVQID& alliance, int country,
                                              uint8_t flag = 0) {
    auto event = std::make_unique<CVQRecordEvent>(type, CVQID(kIdTypeCountry, addressee));
    event->SetID(Rec::kAllianceID, alliance).SetI32(Rec::kAllianceSecond, country).SetU8(Rec::kAllianceFlag, flag);
    return event;
}

// The callers here pass status 2, an accepted action. OnDiplomaticEvent charges the actor only for
// status 0, so consequences raised by the rules through this function cost the actor no money. The
// result, object, terms and amounts fields are not set here.
std::unique_ptr<CVQRecordEvent> DiplomaticEvent(int addressee, int action, int status, int actor, int target) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeCountry, addressee));
    event->SetI32(kDipAction, action).SetI32(kDipStatus, status).SetI32(kDipActor, actor).SetI32(kDipTarget, target);
    return event;
}

// Every machine runs the handler that pushes this, so the event stays on this machine.
void PushImmediate(std::unique_ptr<CVQEvent> event) { g_scheduler.Push(std::move(event), true); }

// While a war is set up, the joins of the sides' allies are held here and run at its end.
std::vector<std::unique_ptr<CVQEvent>>* g_heldJoins = nullptr;

// Scope guard for g_heldJoins. While it lives, QueueJoin collects into the given vector, which
// must therefore outlive the guard. The former pointer is put back at the end, so a war set up
// inside another set-up returns to the outer collection.
class CHeldJoins {
public:
    explicit CHeldJoins(std::vector<std::unique_ptr<CVQEvent>>& joins) : m_outer(std::exchange(g_heldJoins, &joins)) {}
    ~CHeldJoins() { g_heldJoins = m_outer; }
    // A copy would restore the pointer a second time, at the wrong moment, so copying is ruled
    // out.
    CHeldJoins(const CHeldJoins&) = delete;
    CHeldJoins& operator=(const CHeldJoins&) = delete;

private:
    std::vector<std::unique_ptr<CVQEvent>>* m_outer;
};

// Takes ownership of the join either way. Inside a CHeldJoins scope it waits in the collection;
// outside one it goes to the scheduler of this machine and runs later.
void QueueJoin(std::unique_ptr<CVQEvent> event) {
    if (g_heldJoins)
        g_heldJoins->push_back(std::move(event));
    else
        PushImmediate(std::move(event));
}

// Accepts null. The offer is deleted with its list entry, so a caller must copy whatever it still
// needs from it first, as OnExecAcceptPeace does with the annexation term.
void RemoveOffer(CVQPeaceOffer* offer) {
    if (offer && g_global) g_global->peaceOffers.RemoveAndDelete(offer);
}

// Accepts null. A war owns its two sides and both score tables, so every reference or pointer to a
// side taken earlier is dead after this call.
void RemoveWar(CVQWar* war) {
    if (war && g_global) g_global->wars.RemoveAndDelete(war);
}

// The identity of the peace treaty between two countries, whichever is named first.
CVQID PeaceTreatyIdentity(int country1, int country2) {
    // Ordering the pair makes the number the same from either end: countries 5 and 12 give 5 x
    // kCountryCount + 12 both times. Since the higher id stays below kCountryCount, two different
    // pairs can't share a number. No counter is drawn, so each machine arrives at the same
    // identity.
    const int low = std::min(country1, country2);
    const int high = std::max(country1, country2);
    return CVQID(kIdTypePeaceTreaty, low * kCountryCount + high);
}

// Answers 0 for the attackers, 1 for the defenders and -1 for neither. It tests the bare member
// lists and not whether the side is active, so it also works while a side is being filled or
// emptied.
int WarSideIndex(const CVQWar& war, int country) {
    if (war.GetAttackers().Holds(country)) return 0;
    if (war.GetDefenders().Holds(country)) return 1;
    return -1;
}

}  // namespace

// MakePeaceWith clears the war byte in the caller's own entry only, so it has to run from both
// ends. The first call adds the peace treaty and the second finds it there, which leaves one
// treaty per pair. The war object's sides are untouched: the caller takes members off or removes
// the war.
void MakeMutualPeace(int a, int b) {
    if (CVQCountry* x = GetCountry(a)) x->MakePeaceWith(b);
    if (CVQCountry* y = GetCountry(b)) y->MakePeaceWith(a);
    NotifyAISubscribers2(AIN_PEACE, &CAIAgent::OnPeace, GetCountry(a), GetCountry(b));
}

// ---- Relation changes -------------------------------------------------------------------------------

namespace {

// Membership decides whose land an army may draw supply through: the controlled land of the
// countries concerned gets its supply area and revolt pressure again, then the area graph.
void RefreshAllianceAreas(const CVQAlliance* side, CVQCountry* also) {
    auto refresh = [](CVQCountry* country) {
        if (!country) return;
        for (int id : country->GetControlledProvinces())
            if (CProvince* province = GetProvince(id); province && province->IsLand() && province->GetController()) {
                province->RecomputeLandArea();
                province->GetRevoltPressure();
            }
    };
    if (side) ForEachAllianceMember(*side, [&](int m) { refresh(GetCountry(m)); });
    // For a country that has just left: it is off the member list by then, so the loop above would
    // miss its land. Null is accepted when nobody has left.
    refresh(also);
    RebuildAreas();
}

}  // namespace

// The new value is worked out from this country's entry and then copied into the other's, so the
// two can't drift apart. With 180 stored, +50 gives 200 and not 230. When the other country
// doesn't exist, this country's entry still changes.
void CVQCountry::ChangeRelation(float delta, int other) {
    if (other < 0 || other >= kCountryCount) return;
    CVQDipRelation& own = GetRelation(other);
    own.relation = std::clamp(own.GetRelation() + delta, -kHandlerRelationLimit, kHandlerRelationLimit);
    if (CVQCountry* country = GetCountry(other)) country->GetRelation(GetIndex()).relation = own.relation;
}

void CVQCountry::ChangeFrustration(float delta, int other) {
    if (other < 0 || other >= kCountryCount) return;
    CVQDipRelation& own = GetRelation(other);
    // The stored value is brought into range before the change is added, so that an excess can't
    // swallow it. A stored 260 with a change of -10 gives 190; a single clamp at the end would
    // have given 200. The result is mirrored like a relation.
    own.frustration = std::clamp(std::clamp(own.frustration, -kHandlerRelationLimit, kHandlerRelationLimit) + delta, -kHandlerRelationLimit,
                                 kHandlerRelationLimit);
    if (CVQCountry* country = GetCountry(other)) country->GetRelation(GetIndex()).frustration = own.frustration;
}

// ---- Membership, war and peace operations ---------------------------------------------------------------

void CVQCountry::JoinAlliance(int countryId, const CVQID& id) {
    // The joining country is the argument, not the object the method is called on. The same
    // routine fills ordinary alliances and war sides. New members go to the tail, so the first to
    // join an empty list becomes its leader. The country's own alliance pointer isn't set to the
    // joined alliance here: for a war side it must not be.
    CVQAlliance* alliance = FindAlliance(id);
    CVQCountry* country = GetCountry(countryId);
    if (!alliance || !country) return;
    if (country->alliance == alliance)
        country->alliance = nullptr;  // the join handler sets it again
    else if (country->alliance && !alliance->m_warSide)
        return;
    // Keeps the member list free of duplicates, so a repeated join changes neither the order nor
    // the count.
    if (alliance->Holds(countryId)) return;
    alliance->GetMembers().AddTail(countryId);
    // The floor is applied to the newcomer's entries toward the members, and these entries are
    // written directly, without passing through ChangeRelation.
    ForEachAllianceMember(*alliance, [&](int member) {
        CVQDipRelation& entry = country->GetRelation(member);
        if (entry.GetRelation() < kJoinFloor) entry.relation = kJoinFloor;
    });
}

// Takes the country off the list and rebuilds the relation bytes, nothing more: the country's
// alliance pointer and the choice of a new leader stay with the caller. An unknown alliance is
// ignored.
void CVQCountry::LeaveAlliance(int countryId, const CVQID& id) {
    CVQAlliance* alliance = FindAlliance(id);
    if (!alliance) return;
    alliance->GetMembers().Remove(countryId);
    RecomputeRelationFlags();
}

// One end of a peace: it writes this country's dates, war byte and at-war flag. MakeMutualPeace
// calls it for both countries.
void CVQCountry::MakePeaceWith(int other) {
    if (other < 0 || other >= kCountryCount) return;
    wardates[other] = GetCurrentDate();
    lastpeace = GetCurrentDate();
    if (GetCountry(other) && g_global) {
        // The treaty may have been made from the other end, so both orders of the pair are tested.
        // This lets the second half of a mutual peace, or a repeated peace, reuse the existing
        // treaty and not add another under the same identity.
        bool found = false;
        for (auto* node = g_global->treaties.GetHeadNode(); node && !found; node = node->next) {
            const CVQTreaty* t = node->value;
            found = !node->removed && t && t->m_type == CVQTreaty::kOther &&
                    ((t->m_country1 == GetIndex() && t->m_country2 == other) ||
                     (t->m_country1 == other && t->m_country2 == GetIndex()));
        }
        if (!found) {
            auto* treaty = new CVQTreaty(CVQTreaty::kOther, PeaceTreatyIdentity(GetIndex(), other));
            treaty->m_country1 = GetIndex();
            treaty->m_country2 = other;
            g_global->treaties.AddTail(treaty);
        }
    }
    // The byte is cleared first because the flag for being at war with anyone is then refreshed
    // from the entries.
    GetRelation(other).war = 0;
    m_diplomacy->UpdateAtWarFlag();
}

// One end of a war. Access, guarantees and treaties are ended for both countries, but the war byte
// is set only in this country's entry, so the enemy needs its own call. OnWeDeclareWar and
// OnTheyDeclareWar each make one, and OnJoinWar makes both.
void CVQCountry::StartWarWith(int other) {
    if (other < 0 || other >= kCountryCount) return;
    const int own = GetIndex();
    CVQCountry* enemy = GetCountry(other);
    GetRelation(other).access = 0;
    GetRelation(other).SetGuaranteedDate(TenYearsAgo());
    if (enemy) {
        enemy->GetRelation(own).access = 0;
        enemy->GetRelation(own).SetGuaranteedDate(TenYearsAgo());
    }
    // Every treaty between the two ends, not only the first: a peace treaty left between countries
    // at war would be deleted by the next flag rebuild, wherever that runs.
    std::vector<CVQTreaty*> between;
    // Treaties are gathered first and deleted afterwards, because deleting while walking would
    // pull the node from under the loop. Without a rules object the vector stays empty, so the
    // deletion loop below doesn't run either.
    if (g_global)
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
            CVQTreaty* t = node->value;
            if (node->removed || !t) continue;
            if ((t->m_country1 == own && t->m_country2 == other) || (t->m_country1 == other && t->m_country2 == own))
                between.push_back(t);
        }
    for (CVQTreaty* t : between) {
        if (enemy && t->m_type == CVQTreaty::kTrade) {
            GetRelation(other).trade = 0;
            enemy->GetRelation(own).trade = 0;
            // The request copies the convoy's identity out of the treaty, which is deleted a few
            // lines further on. A trade that goes over land has no convoy identity and needs no
            // request.
            if (!t->m_tradeConvoyId.IsNull()) {
                CVQIdentityEventData record;
                record.header.type = _CVQEVT_CONVOY_CANCEL_;
                record.header.addressee = g_allServersID;
                record.object = t->m_tradeConvoyId;
                CVQEvent::PostRequest(std::make_unique<CVQConvoyEvent>(record));
            }
        }
        // A non-aggression pact is left standing here. Ending it belongs to the cancel action of
        // event 144, which has to find the treaty in order to lower the relation and raise the
        // dissent of the country that broke it. OnJoinWar sends that action before it calls this
        // method.
        if (t->m_type == CVQTreaty::kNonAggression) continue;
        // The countries' own trade lists must not keep the deleted treaty.
        treaties.Remove(t);
        if (enemy) enemy->treaties.Remove(t);
        g_global->treaties.RemoveAndDelete(t);
    }
    // Two members of one alliance can't be at war with each other, so the shared alliance is
    // broken up. The host alone asks for it, and the request is processed at once, not queued.
    if (IsAuthoritative() && alliance && alliance->Holds(other)) {
        auto request = std::make_unique<CVQRecordEvent>(_CVQEVT_REQ_DESTROY_ALLIANCE_, kDiplomacyServer);
        request->SetI32(Rec::kAllianceFirst, own)
            .SetID(Rec::kAllianceID, alliance->GetID())
            .SetI32(Rec::kAllianceSecond, own)
            .SetU8(Rec::kAllianceFlag, 1);
        CVQEvent::ProcessRequestNow(std::move(request));
    }
    if (enemy && !IsSameRegularCountry(other)) {
        // Units standing on the new enemy's ground lose their organisation; control of them
        // returns to their owner on the host.
        auto onEnemyGround = [&](CVQUnit* unit) {
            const CProvince* p = unit ? GetProvince(unit->GetLocation()) : nullptr;
            return p && p->GetOwner() == enemy;
        };
        std::vector<CVQUnit*> collected;
        // Two lists under two tests: the enemy's units are looked at only when the enemy is human,
        // this country's only when it is human itself. In both cases a unit counts when this
        // country controls it and it stands on land the enemy owns. A war between two computer
        // countries takes no organisation here.
        if (IsHumanCountry(other))
            for (auto* node = enemy->GetUnitList().GetHeadNode(); node; node = node->next)
                if (!node->removed && onEnemyGround(node->value) && node->value->m_controller == own)
                    collected.push_back(node->value);
        if (IsHumanCountry(own))
            for (auto* node = m_units.GetHeadNode(); node; node = node->next)
                if (!node->removed && onEnemyGround(node->value) && node->value->m_controller == own)
                    collected.push_back(node->value);
        for (CVQUnit* unit : collected)
            for (auto& division : unit->m_divisions)
                if (division) division->m_organisation = 0.0f;
    }
    GetRelation(other).war = 1;
    m_diplomacy->UpdateAtWarFlag();
    // A puppet at war with its overlord is no longer its puppet, and this country gives up any
    // control it had over the enemy.
    if (overlord == other) overlord = 0;
    control[other] = false;
}

// Land owned by the first country and held by the second becomes the second's property. The
// direction matters: callers who want each side to keep what it holds call it twice with the ids
// swapped. An annexed receiver gets nothing.
void CVQCountry::CedeOccupiedProvinces(int from, int to) {
    CVQCountry* a = GetCountry(from);
    CVQCountry* b = GetCountry(to);
    if (!a || !b || b->annexed) return;
    // A copy, because changing a province's owner alters the list being walked.
    const std::vector<int> owned = a->ownedprovinces;
    for (int id : owned)
        if (CProvince* p = GetProvince(id); p && p->GetController() == b) p->SetOwner(b, true);
}

// The reverse of ceding: land the occupier holds but the second country owns goes back under its
// owner's control, with ownership unchanged.
void CVQCountry::ReturnOccupiedProvinces(int occupier, int ownerId) {
    CVQCountry* a = GetCountry(occupier);
    CVQCountry* b = GetCountry(ownerId);
    if (!a || !b || a->annexed) return;
    const std::vector<int> owned = b->ownedprovinces;
    for (int id : owned)
        if (CProvince* p = GetProvince(id); p && p->GetController() == a) p->SetController(b, false);
}

// Takes this country out of its war with the other, making peace with every enemy on the opposing
// side. As loser it gives up what the enemies hold and returns what it holds. With status quo both
// keep what they hold. With neither flag there is peace and no land passes. The loser flag wins
// when both are set.
void CVQCountry::LeaveWar(int other, bool statusQuo, bool loser) {
    CVQWar* war = m_diplomacy->FindWarWith(other);
    if (!war) return;
    const int own = GetIndex();
    const int index = WarSideIndex(*war, own);
    auto settle = [&](int m) {
        MakeMutualPeace(own, m);
        if (loser) {
            CedeOccupiedProvinces(own, m);
            ReturnOccupiedProvinces(own, m);
        } else if (statusQuo) {
            CedeOccupiedProvinces(own, m);
            CedeOccupiedProvinces(m, own);
        }
    };
    // The war was found but this country stands on neither side, so there is no side to leave.
    // Peace is settled with the named country and the whole war goes.
    if (index < 0) {
        settle(other);
        RemoveWar(war);
        MakeMutualPeace(own, other);
        return;
    }
    CVQAlliance& side = index == 0 ? war->GetAttackers() : war->GetDefenders();
    CVQAlliance& opposing = index == 0 ? war->GetDefenders() : war->GetAttackers();
    for (int m : MembersOf(opposing)) settle(m);
    war->m_declarations.Remove(own);
    // Leadership has to be read before the removal, since the next member moves to the head by
    // itself. A human member is looked for only when the leader is the one who left.
    const bool ledSide = side.GetLeader() == own;
    side.GetMembers().Remove(own);
    if (ledSide) side.PromoteHumanLeader();
    // Must stay last: removing the war destroys both sides, and the references above point into
    // it.
    if (side.GetMemberCount() == 0) RemoveWar(war);
}

// A separate peace of one country with a whole side, both keeping the land they hold. The war
// itself is left in place even when the side ends up empty; OnExecAcceptPeace follows with
// RecomputeRelationFlags, which deletes such a war.
void CVQCountry::EndWarSide(SWarSideRecord& own, SWarSideRecord& opposing) {
    CVQCountry* country = GetCountry(own.country);
    if (!country || !own.side || !opposing.side) return;
    for (int m : MembersOf(*opposing.side)) {
        MakeMutualPeace(own.country, m);
        CedeOccupiedProvinces(own.country, m);
        CedeOccupiedProvinces(m, own.country);
    }
    if (opposing.table && own.country >= 0 && own.country < kCountryCount) opposing.table->rows[own.country].Clear();
    const bool ledSide = own.side->GetLeader() == own.country;
    own.side->GetMembers().Remove(own.country);
    if (ledSide) own.side->PromoteHumanLeader();
}

// ---- Provinces and battles --------------------------------------------------------------------------------

int CVQCountry::OnProvChangeControl(CVQEvent* event) {
    CProvince* p = GetProvince(FieldI32(*event, Rec::kProvEventProvince));
    if (!p || p->GetIndex() == 0) return kEventConsumed;
    CVQCountry* previous = p->GetController();
    // The war's end date moves forward with each province taken and each battle won, so while the
    // war lasts it holds the date of the latest action.
    if (previous)
        if (CVQWar* war = m_diplomacy->FindWarWith(previous->GetIndex())) war->m_endDate = GetCurrentDate();
    // Rebels take a province back for its owner when someone else holds it.
    CVQCountry* taker = this;
    if (GetIndex() == kRebelCountry && p->GetOwner() && p->GetOwner() != previous) taker = p->GetOwner();
    // Posted before control changes, and only when this machine's player is the one losing the
    // province. It is left out when the province ends up with the country that already held it.
    if (previous && IsLocalPlayerCountry(previous->GetIndex()) && taker != previous)
        PostMessageWithSubjectAnd2ArgsAt(117, previous->GetIndex(), "", p->GetName(), GetName(), p->GetIndex());
    ChangeProvinceControl(taker, *event);
    NotifyAISubscribers2(AIN_CONTROL_CHANGED, &CAIAgent::OnProvinceControlChanged, this, p);
    return kEventConsumed;
}

int CVQCountry::OnProvChangeOwner(CVQEvent* event) {
    CProvince* p = GetProvince(FieldI32(*event, Rec::kProvEventProvince));
    // Leaving early for the present owner matters: otherwise a repeated event would wipe the
    // revolt risk and control date of a province that hasn't changed hands.
    if (!p || p->GetOwner() == this) return kEventConsumed;
    // A new owner starts without the former occupation.
    p->revoltRisk = 0.0f;
    p->controlDate = CGameDate();
    p->SetOwner(this, false);
    return kEventConsumed;
}

// Two cases. An occupied province passes in control only and keeps its owner. One held by its
// owner passes in ownership. If the receiver already owns and holds it, nothing changes. The risk
// is read before the transfer because settle writes it back, or sets it to 0, afterwards.
int CVQCountry::OnProvGiven(CVQEvent* event) {
    CProvince* p = GetProvince(FieldI32(*event, Rec::kProvEventProvince));
    if (!p) return kEventConsumed;
    const float occupation = p->revoltRisk;
    // The occupation ends only where the province is the receiver's own national province.
    const auto settle = [&] {
        const auto& national = nationalprovinces;
        const bool own = std::find(national.begin(), national.end(), p->GetIndex()) != national.end();
        p->revoltRisk = own ? 0.0f : occupation;
    };
    if (p->GetController() != p->GetOwner()) {
        p->SetController(this, false);
        settle();
    } else if (p->GetOwner() != this) {
        // Saved and restored around the change of owner, so the province keeps the control date it
        // had before it was given.
        const CGameDate controlled = p->controlDate;
        p->SetOwner(this, true);
        p->controlDate = controlled;
        settle();
    }
    return kEventConsumed;
}

int CVQCountry::OnProvBattleWon(CVQEvent* event) {
    CVQBattleWonEventData record;
    if (!DecodeRecord(event->GetData(), record)) return kEventConsumed;
    for (int32_t loser : record.losers) {
        CVQWar* war = m_diplomacy->FindWarWith(loser);
        if (!war || loser < 0 || loser >= kCountryCount) continue;
        war->m_endDate = GetCurrentDate();
        uint8_t& counter = war->GetScoreRow(GetIndex()).counters[loser];
        // A won battle adds 3 to the winner's counter against that loser, up to 95: 93 becomes 95,
        // not 96. The sum is made as an int, so it can't wrap around the byte before the cap
        // applies. A loser the winner is not at war with is skipped.
        counter = static_cast<uint8_t>(std::min(counter + 3, kWarScoreCap));
    }
    return kEventConsumed;
}

// ---- Alliances --------------------------------------------------------------------------------------------

int CVQCountry::OnCreateAlliance(CVQEvent* event) {
    if (!g_global) return kEventConsumed;
    // The identity comes from the event, so each machine builds the alliance under the same one.
    auto alliance = CVQAlliance::ConstructWithId(FieldID(*event, kCreateAllianceID), false);
    alliance->m_defensive = FieldU8(*event, kCreateAllianceDefensive) != 0;
    alliance->m_exception = FieldI32(*event, kCreateAllianceException);
    CVQAlliance* made = alliance.release();
    // The list takes ownership, and the alliance must be on it before JoinAlliance looks it up by
    // identity. The founder is its first member and so its leader, but its own alliance pointer is
    // set later, by OnExecJoinAlliance.
    g_global->alliances.AddTail(made);
    JoinAlliance(GetIndex(), made->GetID());
    // With one member the alliance would not count as active. The offer that is out keeps it alive
    // until it is answered and OnAllianceSubOffer takes the count down again.
    ++made->m_pendingOffers;
    RecomputeRelationFlags();
    return kEventConsumed;
}

int CVQCountry::OnAllianceAddOffer(CVQEvent* event) {
    if (CVQAlliance* a = FindAlliance(FieldID(*event, Rec::kAllianceID))) ++a->m_pendingOffers;
    return kEventConsumed;
}

int CVQCountry::OnAllianceSubOffer(CVQEvent* event) {
    if (CVQAlliance* a = FindAlliance(FieldID(*event, Rec::kAllianceID))) --a->m_pendingOffers;
    return kEventConsumed;
}

// Runs on the country that was approached, while the payment and the cleared invitation byte
// belong to the sender. It serves two events and tells them apart by type, since inviting a
// country and asking to join have separate prices.
int CVQCountry::OnExecInviteAlliance(CVQEvent* event) {
    CVQCountry* sender = GetCountry(FieldI32(*event, Rec::kAllianceSecond));
    if (!sender) return kEventConsumed;
    sender->GetRelation(GetIndex()).invited = 0;
    Charge(*sender, event->GetType() == _CVQEVT_EXEC_INVITE_ALLIANCE_ ? kActBringToAlliance : kActJoinAlliance,
           GetIndex());
    return kEventConsumed;
}

int CVQCountry::OnExecAskJoinAlliance(CVQEvent* event) { return CVQCountry::OnExecInviteAlliance(event); }

int CVQCountry::OnExecDeclineAllianceOffer(CVQEvent* event) {
    const int other = FieldI32(*event, Rec::kAllianceSecond);
    ChangeRelation(-10.0f, other);
    if (IsLocalPlayerCountry(GetIndex()))
        PostMessageWithSubjectAnd1ArgAt(27, other, "", HandlerNameOf(other), CapitalOf(other));
    return kEventConsumed;
}

// Unlike a declined invitation, which lowers the relation by 10, a declined request to join leaves
// relations as they are.
int CVQCountry::OnExecDeclineAllianceJoin(CVQEvent* event) {
    const int other = FieldI32(*event, Rec::kAllianceSecond);
    if (IsLocalPlayerCountry(GetIndex()))
        PostMessageWithSubjectAnd1ArgAt(27, GetIndex(), "", HandlerNameOf(other), CapitalOf(other));
    return kEventConsumed;
}

// The country running this is a member of the alliance and the newcomer is named in the event. The
// order is: member list, both alliance pointers, spy flags, relation bytes, message, then the
// newcomer's puppets and the wars they are drawn into. Puppets run through this same handler, so
// their own puppets follow as well.
int CVQCountry::OnExecJoinAlliance(CVQEvent* event) {
    const CVQID id = FieldID(*event, Rec::kAllianceID);
    const int j = FieldI32(*event, Rec::kAllianceSecond);
    JoinAlliance(j, id);
    CVQAlliance* a = FindAlliance(id);
    CVQCountry* joining = GetCountry(j);
    if (!a || !joining) return kEventConsumed;
    alliance = a;
    joining->alliance = a;
    // Marks every member as friendly for this country and for the newcomer. The arrays of the
    // other members are not touched. The range test guards the fixed arrays against a member id
    // outside them.
    ForEachAllianceMember(*a, [&](int m) {
        if (m >= 0 && m < kCountryCount) spyFriendly[m] = joining->spyFriendly[m] = true;
    });
    // The allied bytes follow the member lists only when rebuilt: without this the newcomer
    // counts as no one's ally until some later change rebuilds them (and could attack its allies).
    RecomputeRelationFlags();
    if (IsLocalPlayerCountry(GetIndex())) {
        // A non-zero flag in the event keeps the message from the local player. With exactly two
        // members the short text is used; with more, the text also names the others, leaving out
        // this country and the newcomer.
        if (FieldU8(*event, Rec::kAllianceFlag) == 0) {
            if (a->GetMemberCount() == 2)
                PostMessageWithSubjectAnd1ArgAt(26, j, "", HandlerNameOf(j), CapitalOf(j));
            else
                PostMessageWithSubjectAnd1ArgAt(29, j, HandlerNameOf(j), MemberNames(*a, GetIndex(), j), CapitalOf(j));
        }
    } else {
        PostMessageWithSubjectAnd2ArgsAt(43, GetIndex(), GetName(), HandlerNameOf(j), MemberNames(*a, j), capital);
    }
    ChangeRelation(20.0f, j);
    NotifyAISubscribersCountry(AIN_ALLIANCE_JOINED, this, joining);
    // Puppets of the joining country follow it, and are drawn into their new allies' wars. Their
    // joins run before this handler returns, as on a machine that runs it from the host's packet:
    // pushed, they would wait on the host behind whatever it had queued before.
    std::vector<std::unique_ptr<CVQEvent>> joins;
    for (CVQCountry* p : g_countries) {
        // The comparison with this alliance ends the recursion: a puppet that has already followed
        // is passed over, even if the chain of puppets leads back to it.
        if (!p || p->overlord != j || p->alliance == alliance || p == joining) continue;
        CVQEvent::ProcessNow(AllianceEvent(_CVQEVT_EXEC_JOIN_ALLIANCE_, GetIndex(), id, p->GetIndex()));
        if (!g_global) continue;
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
            CVQWar* war = node->value;
            if (node->removed || !war || war->GetAttackers().GetMemberCount() == 0 ||
                war->GetDefenders().GetMemberCount() == 0)
                continue;
            // Only wars this country fights in matter, and only when the puppet isn't on either
            // side yet. The puppet is to join the same side as this country.
            const int own = WarSideIndex(*war, GetIndex());
            if (own < 0 || WarSideIndex(*war, p->GetIndex()) >= 0) continue;
            CVQAlliance& side = own == 0 ? war->GetAttackers() : war->GetDefenders();
            CVQAlliance& other = own == 0 ? war->GetDefenders() : war->GetAttackers();
            // A puppet already at war with any country on either side isn't drawn in: it would end
            // up fighting a member of its own side, or join a war against someone it already
            // fights.
            bool atWar = false;
            for (int m : MembersOf(side)) atWar = atWar || p->GetRelation(m).war;
            for (int m : MembersOf(other)) atWar = atWar || p->GetRelation(m).war;
            if (!atWar)
                joins.push_back(WarEvent(_CVQEVT_JOIN_WAR_, p->GetIndex(), war->GetID(), side.GetID(), CVQID(),
                                         p->GetIndex(), other.GetLeader()));
        }
    }
    RefreshAllianceAreas(a, nullptr);
    // Within a war's set-up they wait with that war's joins.
    for (std::unique_ptr<CVQEvent>& join : joins) {
        if (g_heldJoins)
            g_heldJoins->push_back(std::move(join));
        else
            CVQEvent::ProcessNow(std::move(join));
    }
    return kEventConsumed;
}

// The departing country runs this. Membership and puppets are dealt with first, then the relation
// and cost, then the bytes, and the separate peace last. The event's flag set to 1 asks for that
// peace.
int CVQCountry::OnExecLeaveAlliance(CVQEvent* event) {
    const CVQID id = FieldID(*event, Rec::kAllianceID);
    CVQAlliance* a = FindAlliance(id);
    if (!a) return kEventConsumed;
    const int own = GetIndex();
    // Read before the removal, after which the head of the list is already someone else.
    const bool wasLeader = a->GetLeader() == own;
    a->GetMembers().Remove(own);
    alliance = nullptr;
    std::fill(std::begin(control), std::end(control), false);
    // Puppets leave along with their overlord. Their events carry flag 0, so they don't make a
    // separate peace of their own in this handler.
    for (CVQCountry* p : g_countries)
        if (p && p->overlord == own && p->alliance == a)
            CVQEvent::ProcessNow(AllianceEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, p->GetIndex(), id, p->GetIndex()));
    // Zero means nobody is left in the alliance. In that case there is no relation penalty, no
    // message, no cost and no separate peace.
    int leader = 0;
    if (a->GetMemberCount() > 0) {
        if (wasLeader) a->PromoteHumanLeader();
        leader = a->GetLeader();
        CVQDipRelation& entry = GetRelation(leader);
        // The penalty falls on the relation with the leader alone, not with every former ally: 30
        // becomes -70, and -150 stops at -200. The result is mirrored into the leader's entry.
        entry.relation = std::clamp(entry.GetRelation() - 100.0f, -kHandlerRelationLimit, kHandlerRelationLimit);
        if (CVQCountry* n = GetCountry(leader)) n->GetRelation(own).relation = entry.relation;
        PostMessageWithSubjectAnd1ArgAt(48, own, GetName(), MemberNames(*a), capital);
        Charge(*this, kActLeaveAlliance, own);
    }
    RecomputeRelationFlags();
    NotifyAISubscribersCountry(AIN_ALLIANCE_LEFT, this, GetCountry(leader));
    if (GetWarSummary() && FieldU8(*event, Rec::kAllianceFlag) == 1 && leader != 0 && g_global) {
        // A peace may end its war and delete it: the enemies are gathered before any is made.
        std::vector<int> enemies;
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
            const CVQWar* war = node->value;
            if (node->removed || !war) continue;
            const int mine = WarSideIndex(*war, own);
            // Only wars in which this country and the former alliance's leader fight on the same
            // side are left. A war the country fights without that leader goes on.
            if (mine < 0 || WarSideIndex(*war, leader) != mine) continue;
            enemies.push_back((mine == 0 ? war->GetDefenders() : war->GetAttackers()).GetLeader());
        }
        for (int enemy : enemies) {
            // The other country, then the flag that this country alone makes peace.
            auto peace = std::make_unique<CVQRecordEvent>(_CVQEVT_PEACE_, GetID());
            peace->SetI32(Rec::kFirstCountry, enemy).SetU8(Rec::kFirstCountry + 4, 1);
            CVQEvent::ProcessNow(std::move(peace));
        }
    }
    RefreshAllianceAreas(a, this);
    return kEventConsumed;
}

// The country running this is the one being expelled, and the event names the one who expelled it.
// An alliance of one has nobody to expel it, so nothing happens there.
int CVQCountry::OnExecBannedFromAlliance(CVQEvent* event) {
    CVQAlliance* a = FindAlliance(FieldID(*event, Rec::kAllianceID));
    if (!a || a->GetMemberCount() <= 1) return kEventConsumed;
    const int own = GetIndex();
    const int k = FieldI32(*event, Rec::kAllianceSecond);
    ChangeRelation(-100.0f, k);
    const int leader = a->GetLeader();
    PostMessageWithSubjectAnd2ArgsAt(44, leader, HandlerNameOf(leader), GetName(), HandlerNameOf(leader), CapitalOf(leader));
    a->GetMembers().Remove(own);
    alliance = nullptr;
    std::fill(std::begin(control), std::end(control), false);
    for (CVQCountry* p : g_countries)
        if (p && p->overlord == own && p->alliance == a)
            CVQEvent::ProcessNow(AllianceEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, p->GetIndex(), a->GetID(), p->GetIndex()));
    if (CVQCountry* banner = GetCountry(k))
        ForEachAllianceMember(*a, [&](int m) {
            if (m == k) return;
            CVQDipRelation& entry = banner->GetRelation(m);
            entry.relation = std::clamp(entry.GetRelation() - 10.0f, -kHandlerRelationLimit, kHandlerRelationLimit);
            if (CVQCountry* member = GetCountry(m)) member->GetRelation(k).relation = entry.relation;
        });
    RecomputeRelationFlags();
    RefreshAllianceAreas(a, this);
    return kEventConsumed;
}

int CVQCountry::OnExecDestroyAlliance(CVQEvent* event) {
    CVQAlliance* a = FindAlliance(FieldID(*event, Rec::kAllianceID));
    if (!a || !g_global) return kEventConsumed;
    // Every member's pointer is cleared before the alliance is deleted, so that none is left
    // pointing at freed memory.
    ForEachAllianceMember(*a, [&](int m) {
        if (CVQCountry* c = GetCountry(m); c && c->alliance == a) c->alliance = nullptr;
    });
    // A fixed alliance is renewed under the old one's identity: every machine runs this, so a
    // fresh identity from the local counter would differ between them.
    const CVQID id = a->GetID();
    // Has to be worked out before the next lines put the fresh object in the rules object's
    // pointer; after that the comparison would fail and the old alliance would not be deleted when
    // it isn't on the list.
    const bool fixed = a == g_global->axis || a == g_global->allies || a == g_global->comintern;
    CVQAlliance* fresh = nullptr;
    if (a->IsAxis() || a == g_global->axis) fresh = g_global->axis = new CAxis;
    else if (a->IsAllies() || a == g_global->allies) fresh = g_global->allies = new CAllies;
    else if (a->IsComintern() || a == g_global->comintern) fresh = g_global->comintern = new CComintern;
    if (g_global->alliances.Contains(a))
        g_global->alliances.RemoveAndDelete(a);
    else if (fixed)
        delete a;  // the rules object owned it and now holds the fresh one
    // The fresh alliance starts empty and enters the list after the old one has left it, so the
    // two never stand there under one identity.
    if (fresh) {
        fresh->SetID(id);
        g_global->alliances.AddTail(fresh);
    }
    RecomputeRelationFlags();
    return kEventConsumed;
}

// ---- Annexation -------------------------------------------------------------------------------------------

int CVQCountry::OnOfferAnnexation(CVQEvent*) { return kEventConsumed; }

int CVQCountry::OnExecSetAnnexation(CVQEvent* event) {
    const int t = FieldI32(*event, Rec::kSecondCountry);
    const CVQCountry* annexed = GetCountry(t);
    if (!annexed) return kEventConsumed;
    const int own = GetIndex();
    if (IsLocalPlayerCountry(own))
        PostMessageWithSubjectAnd1ArgAt(33, t, HandlerNameOf(t), HandlerNameOf(t), CapitalOf(t));
    else
        PostMessageWithSubjectAnd2ArgsAt(42, own, GetName(), GetName(), HandlerNameOf(t), CapitalOf(t));
    // Every country is asked how it felt about the annexed one: above 150 costs 100 points, above
    // 100 costs 50, above 50 costs 25. A neighbour of the annexed country adds 40, otherwise a
    // neighbour of the annexer adds 25. A bordering friend at 120 thus takes off 50 + 40 = 90.
    for (int i = 0; i < kCountryCount; ++i) {
        const CVQCountry* c = GetCountry(i);
        if (!c) continue;
        const float v = c->GetRelation(t).GetRelation();
        if (v > 150.0f)
            ChangeRelation(-100.0f, i);
        else if (v > 100.0f)
            ChangeRelation(-50.0f, i);
        else if (v > 50.0f)
            ChangeRelation(-25.0f, i);
        if (c->neighbours[t])
            ChangeRelation(-40.0f, i);
        else if (c->neighbours[own])
            ChangeRelation(-25.0f, i);
    }
    // Comes last because the loop reads the annexed country's relations and neighbours, and the
    // message its name and capital.
    AnnexCountry(t, FieldU8(*event, Rec::kTwoCountryBytes) != 0, FieldU8(*event, Rec::kTwoCountryBytes + 1) != 0);
    return kEventConsumed;
}

int CVQCountry::OnExecDeclineAnnexation(CVQEvent* event) {
    const int t = FieldI32(*event, Rec::kSecondCountry);
    if (IsLocalPlayerCountry(GetIndex())) PostMessageWithSubjectAnd1ArgAt(34, t, "", HandlerNameOf(t), CapitalOf(t));
    ChangeRelation(-50.0f, t);
    return kEventConsumed;
}

// ---- War --------------------------------------------------------------------------------------------------

int CVQCountry::OnExecSetupWar(CVQEvent* event) {
    const int a = GetIndex();
    const int d = FieldI32(*event, Rec::kWarDefender);
    if (GetRelation(d).war || !GetCountry(d) || !g_global) return kEventConsumed;
    const CVQID warId = FieldID(*event, Rec::kWarFirst);
    const CVQID attackers = FieldID(*event, Rec::kWarSecond);
    const CVQID defenders = FieldID(*event, Rec::kWarThird);
    auto* war = new CVQWar(warId);
    g_global->wars.AddTail(war);
    war->GetAttackers().SetID(attackers);
    war->GetDefenders().SetID(defenders);
    JoinAlliance(a, attackers);
    JoinAlliance(d, defenders);
    war->SetDates(GetCurrentDate());
    war->GetAttackerTable().Clear();
    war->GetDefenderTable().Clear();
    // The allies join before anything else runs. On the host a second declaration may follow at
    // once, while another machine runs what this one queued before it hears of the second: with
    // the joins still queued the host would find an ally of the defender not yet at war.
    std::vector<std::unique_ptr<CVQEvent>> joins;
    {
        // The inner braces matter: the guard must end before the joins run. A further join queued
        // by one of them would otherwise be appended to the vector while the loop below walks it.
        const CHeldJoins hold(joins);
        CVQEvent::ProcessNow(WarEvent(_CVQEVT_WE_DECLARE_WAR_, a, warId, attackers, defenders, a, d));
        CVQEvent::ProcessNow(WarEvent(_CVQEVT_THEY_DECLARE_WAR_, d, warId, attackers, defenders, a, d));
    }
    for (std::unique_ptr<CVQEvent>& join : joins) CVQEvent::ProcessNow(std::move(join));
    return kEventConsumed;
}

// The attacker's half of a declaration: its relations, belligerence and the call to its allies.
// The declaration's price and the dissent are applied in the defender's half, OnTheyDeclareWar.
int CVQCountry::OnWeDeclareWar(CVQEvent* event) {
    const int a = GetIndex();
    const int d = FieldI32(*event, Rec::kWarDefender);
    CVQCountry* defender = GetCountry(d);
    // From any value in range, a change of -400 ends at -200.
    ChangeRelation(-400.0f, d);
    AddWarBelligerence(d);
    const int government = GetGovernmentType();
    for (int x = 0; x < kCountryCount; ++x) {
        const CVQCountry* other = GetCountry(x);
        if (!other || x == a || x == d) continue;
        // The world's displeasure grows with the distance between government types: types 2 and 6
        // differ by 4, which costs 12 points, or 24 with a neighbour. Countries of the same type
        // don't mind.
        float g = static_cast<float>(std::abs(government - other->GetGovernmentType()) * 3);
        if (neighbours[x]) g *= 2.0f;
        ChangeRelation(-std::round(g), x);
    }
    if (overlord == d) overlord = 0;
    GetRelation(d).warDeclared = 0;
    CVQWar* war = FindWar(FieldID(*event, Rec::kWarFirst));
    if (war && !war->m_declarations.Contains(a)) war->m_declarations.AddTail(a);
    if (alliance && defender)
        ForEachAllianceMember(*alliance, [&](int m) {
            // An ally already at war with the defender needs no join, and the attacker itself is
            // on the list too.
            if (m == a || defender->GetRelation(m).war) return;
            QueueJoin(WarEvent(_CVQEVT_JOIN_WAR_, m, FieldID(*event, Rec::kWarFirst), FieldID(*event, Rec::kWarSecond),
                                   CVQID(), m, d));
        });
    // Follows the call to the allies because it may have the alliance destroyed, namely when the
    // defender is one of its members.
    StartWarWith(d);
    return kEventConsumed;
}

// The defender's half of a declaration. Charging the attacker here means it happens once per
// declaration, as the war has one declared defender. Allies and the overlord are called to the
// defenders' side.
int CVQCountry::OnTheyDeclareWar(CVQEvent* event) {
    const int d = GetIndex();
    const int a = FieldI32(*event, Rec::kWarAttacker);
    CVQWar* war = FindWar(FieldID(*event, Rec::kWarFirst));
    CVQCountry* attacker = GetCountry(a);
    if (!war || !attacker) return kEventConsumed;
    Charge(*attacker, kActDeclareWar, d);
    if (!war->m_declarations.Contains(d)) war->m_declarations.AddTail(d);
    attacker->SetDissent(std::clamp(attacker->dissent + GetWarDeclarationDissent(a), 0.0f, 100.0f));
    // Being attacked makes the defender look less aggressive: 12.5 points when the attacker is in
    // the fixed set of nations, 5 otherwise, and nothing between countries that share a regular
    // country. Belligerence stops at 0, so 8 less 12.5 gives 0.
    const float relief =
        attacker->IsSameRegularCountry(d) ? 0.0f : IsInFixedNationSet(a) ? 12.5f : 5.0f;
    belligerence = std::max(0.0f, belligerence - relief);
    const CVQID defenders = FieldID(*event, Rec::kWarThird);
    // The fighting starts, and the allies are called, only when the event names an attackers'
    // side. The belligerence relief above and the guarantors below don't depend on it.
    if (!FieldID(*event, Rec::kWarSecond).IsNull()) {
        StartWarWith(a);
        GetRelation(a).warDeclared = 0;
        NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, attacker, this);
        if (alliance)
            ForEachAllianceMember(*alliance, [&](int m) {
                if (m != d) QueueJoin(WarEvent(_CVQEVT_JOIN_WAR_, m, war->GetID(), defenders, CVQID(), m, a));
            });
    }
    // Guarantors on the defender's continent grow more interventionist.
    const CProvince* home = GetProvince(capital);
    for (int x = 0; x < kCountryCount; ++x) {
        CVQCountry* other = GetCountry(x);
        if (!other || x == a || x == d || other->GetRelation(d).war) continue;
        const CVQDipRelation& entry = other->GetRelation(d);
        // A year of 0 or less marks a guarantee that was never given, so it is tested before the
        // age in months is worked out.
        if (entry.guaranteed.GetYear() <= 0 || MonthsSinceDate(entry.guaranteed) >= kGuaranteeMonths) continue;
        const CProvince* theirs = GetProvince(other->capital);
        if (!home || !theirs || home->continent != theirs->continent || !other->policy) continue;
        other->policy->SetSlider(kSliderInterventionism,
                                 std::clamp(other->policy->interventionism + 2, 0, 9));
    }
    // An overlord that is itself the attacker loses its puppet. Any other overlord is called to
    // the puppet's defence, unless it already fights the attacker. The order of the two tests
    // keeps an attacker from being called to the side it attacks.
    if (overlord == a) overlord = 0;
    if (overlord != 0 && !attacker->GetRelation(overlord).war)
        QueueJoin(WarEvent(_CVQEVT_JOIN_WAR_, overlord, war->GetID(), defenders, CVQID(), overlord, a));
    if (IsLocalPlayerCountry(d)) {
        // The insult is chosen from the game hour: a draw here would move the shared generator on
        // one machine only.
        const std::string key = "MESS_BADWORDS" + std::to_string(GetCurrentDate().GetTotalHours() % 4 + 1);
        PostMessageWithSubjectAnd1ArgAt(21, a, "", g_text.Lookup(key.c_str()), CapitalOf(a));
    } else {
        PostMessageWithSubjectAnd2ArgsAt(45, a, HandlerNameOf(a), MemberNames(war->GetAttackers()),
                                         MemberNames(war->GetDefenders()), CapitalOf(a));
    }
    return kEventConsumed;
}

// Runs on the joining country. It enters the side first, then war is started pairwise with each
// member of the other side. The side's identity must belong to the named war, otherwise nothing
// but the entry into the list and the rebuild of the bytes takes place.
int CVQCountry::OnJoinWar(CVQEvent* event) {
    const int j = GetIndex();
    const CVQID sideId = FieldID(*event, Rec::kWarSecond);
    JoinAlliance(j, sideId);
    CVQWar* war = FindWar(FieldID(*event, Rec::kWarFirst));
    CVQAlliance* side = FindAlliance(sideId);
    if (war && side && (side == &war->GetAttackers() || side == &war->GetDefenders())) {
        const int leader = side->GetLeader();
        // A newcomer takes over the side when it leads the ordinary alliance to which the side's
        // present leader belongs. A minor ally that declared the war thus hands the lead to its
        // alliance's leader once that one joins.
        if (alliance && GetRelation(leader).allied && alliance->Holds(leader) && alliance->GetLeader() == j)
            side->MakeLeader(j);
        CVQAlliance& other = side == &war->GetAttackers() ? war->GetDefenders() : war->GetAttackers();
        PostMessageWithSubjectAnd2ArgsAt(47, j, GetName(), MemberNames(*side, j), MemberNames(other, j), capital);
        // Attackers who come in at the hour the war starts share the guilt of the declaration;
        // those who join at a later hour don't.
        if (side == &war->GetAttackers() && GetCurrentDate().GetTotalHours() <= war->m_startDate.GetTotalHours())
            AddWarBelligerence(war->GetDefenders().GetLeader());
        CVQWarScoreDB& table = side == &war->GetAttackers() ? war->GetAttackerTable() : war->GetDefenderTable();
        table.rows[j].Clear();
        for (CVQWarScore& row : table.rows) row.counters[j] = 0;
        for (int e : MembersOf(other)) {
            CVQCountry* enemy = GetCountry(e);
            if (!enemy) continue;
            // The host announces the end of a pact with each enemy as the joiner's doing.
            // StartWarWith leaves pacts alone, so without this the treaty would outlast the peace.
            if (IsAuthoritative() && GetRelation(e).nonAggression)
                CVQEvent::PostBroadcast(DiplomaticEvent(e, kActCancelNonAggression, 2, j, e));
            // Both ends are needed, as each call sets the war byte of one country only.
            StartWarWith(e);
            enemy->StartWarWith(j);
            NotifyAISubscribers2(AIN_WAR, &CAIAgent::OnWar, this, enemy);
        }
        if (!war->m_declarations.Contains(j)) war->m_declarations.AddTail(j);
    }
    RecomputeRelationFlags();
    return kEventConsumed;
}

// Leaves with peace alone: no land changes owner or controller. The last member of a side takes
// the whole war with it, so no empty side is left behind.
int CVQCountry::OnLeaveWar(CVQEvent* event) {
    CVQWar* war = FindWar(FieldID(*event, Rec::kLeaveWarWar));
    if (!war) return kEventConsumed;
    const int own = GetIndex();
    const int index = WarSideIndex(*war, own);
    if (index < 0) return kEventConsumed;
    CVQAlliance& side = index == 0 ? war->GetAttackers() : war->GetDefenders();
    CVQAlliance& opposing = index == 0 ? war->GetDefenders() : war->GetAttackers();
    for (int m : MembersOf(opposing)) MakeMutualPeace(own, m);
    if (side.GetMemberCount() > 1)
        side.GetMembers().Remove(own);
    else
        RemoveWar(war);
    return kEventConsumed;
}

// Two opponents make peace and the rest fight on. Take A and B against C and D, with A and C
// separating: the old war keeps B against D, and two new ones set A against D and C against B. All
// identities come from the event, so they agree on each machine.
int CVQCountry::OnSplitWar(CVQEvent* event) {
    CVQWar* old = FindWar(FieldID(*event, 26));
    const int x = FieldI32(*event, Rec::kSplitWarValues);
    const int y = FieldI32(*event, Rec::kSplitWarValues + 4);
    if (!old || !g_global) return kEventConsumed;
    // The event names the two in either order; from here on p is the one on the attackers' side
    // and q the one on the defenders'.
    const bool xAttacks = old->GetAttackers().Holds(x);
    const int p = xAttacks ? x : y;
    const int q = xAttacks ? y : x;
    if (GetCountry(x) && GetCountry(y)) MakeMutualPeace(x, y);
    // Both must be off the old sides before the new wars are built. Those wars copy the remaining
    // members, and p would otherwise find q, with whom it has just made peace, among its enemies.
    for (auto [side, who] : {std::pair{&old->GetAttackers(), p}, std::pair{&old->GetDefenders(), q}}) {
        const bool led = side->GetLeader() == who;
        side->GetMembers().Remove(who);
        if (led) side->PromoteHumanLeader();
    }
    // A new war of one separating country against the old war's remaining other side; the
    // counters between them come along, capped.
    auto split = [&](size_t warAt, size_t attackersAt, size_t defendersAt, int joining, CVQAlliance& enemies,
                     CVQWarScoreDB& ownTable, CVQWarScoreDB& enemyTable) {
        auto* war = new CVQWar(FieldID(*event, warAt));
        // SetDates writes both dates, so the end date is set again afterwards. The new war keeps
        // the old one's start and counts today as its latest action.
        war->SetDates(old->m_startDate);
        war->m_endDate = GetCurrentDate();
        g_global->wars.AddTail(war);
        war->GetAttackers().SetID(FieldID(*event, attackersAt));
        war->GetDefenders().SetID(FieldID(*event, defendersAt));
        war->GetAttackers().GetMembers().AddTail(joining);
        war->GetAttackerTable().Clear();
        war->GetDefenderTable().Clear();
        for (int e : MembersOf(enemies)) {
            war->GetDefenders().GetMembers().AddTail(e);
            // An id outside the tables still takes its place on the side; only its counters are
            // left out.
            if (joining < 0 || joining >= kCountryCount || e < 0 || e >= kCountryCount) continue;
            war->GetAttackerTable().rows[joining].counters[e] =
                static_cast<uint8_t>(std::min<int>(ownTable.rows[joining].counters[e], kWarScoreCap));
            war->GetDefenderTable().rows[e].counters[joining] =
                static_cast<uint8_t>(std::min<int>(enemyTable.rows[e].counters[joining], kWarScoreCap));
        }
    };
    // In each new war the separating country is the attacker, even q, who defended before. For
    // that reason the second call swaps the tables: q's own counters lie in the old defender
    // table.
    split(34, 50, 58, p, old->GetDefenders(), old->GetAttackerTable(), old->GetDefenderTable());
    split(42, 66, 74, q, old->GetAttackers(), old->GetDefenderTable(), old->GetAttackerTable());
    // Also deletes the old war when the separation has left one of its sides empty.
    RecomputeRelationFlags();
    return kEventConsumed;
}

// ---- Peace ------------------------------------------------------------------------------------------------

int CVQCountry::OnOfferPeace(CVQEvent* event) {
    if (CVQPeaceOffer* offer = FindPeaceOffer(FieldID(*event, Rec::kPeaceAnswerOffer))) ++offer->m_offered;
    return kEventConsumed;
}

int CVQCountry::OnExecCreatePeaceOffer(CVQEvent* event) {
    CVQCreatePeaceOfferEventData record;
    // The offer's arrays hold at most 10,000 provinces; a record claiming more is refused.
    if (!g_global || !DecodeRecord(event->GetData(), record) || record.pairs.size() > kPeaceOfferProvinces)
        return kEventConsumed;
    auto* offer = new CVQPeaceOffer;
    offer->SetID(record.peaceOffer);
    offer->m_war = record.war;
    offer->m_from = record.proposer;
    offer->m_to = record.otherParty;
    offer->m_value = static_cast<float>(record.value);
    offer->m_type = record.terms[0];
    offer->m_extra = record.terms[1];
    offer->m_separateFrom = record.proposerSwitch != 0;
    offer->m_separateTo = record.otherSwitch != 0;
    offer->m_demanding = record.thirdSwitch != 0;
    offer->m_total = record.termValues[0];
    offer->m_continent = record.termValues[1];
    offer->m_annexation = record.termSwitches[0] != 0;
    offer->m_puppet = record.termSwitches[1] != 0;
    offer->m_access = record.termSwitches[2] != 0;
    offer->m_disarm = record.termSwitches[3] != 0;
    // Provinces and new owners are parallel lists: entry n of one belongs to entry n of the other.
    // An owner of 0 is read later as the taking country.
    for (const SValuePair& pair : record.pairs) {
        offer->m_provinces.push_back(pair.first);
        offer->m_newOwners.push_back(pair.second);
    }
    // The list owns the offer from here on. The relation bytes also record open peace offers,
    // hence the rebuild.
    g_global->peaceOffers.AddTail(offer);
    RecomputeRelationFlags();
    return kEventConsumed;
}

int CVQCountry::OnExecDeclinePeace(CVQEvent* event) {
    CVQPeaceOffer* offer = FindPeaceOffer(FieldID(*event, Rec::kPeaceAnswerOffer));
    if (!offer) return kEventConsumed;
    if (IsLocalPlayerCountry(GetIndex()))
        PostMessageWithSubjectAnd1ArgAt(24, offer->m_to, "", HandlerNameOf(offer->m_to), CapitalOf(offer->m_to));
    ++offer->m_declined;
    // The offer stays until as many answers have come as were asked for. With two asked, one
    // refusal waits; the second answer removes it, whichever way it goes.
    if (offer->m_offered <= offer->m_accepted + offer->m_declined) {
        RemoveOffer(offer);
        RecomputeRelationFlags();
    }
    return kEventConsumed;
}

namespace {

// The text of the terms for the message seen by others.
std::string PeaceTermsText(const CVQPeaceOffer& offer, const SWarSideRecord& giver, const SWarSideRecord& taker,
                           int takerRep) {
    // Fills the first two "%s" of a localised text in order. A text with fewer places keeps what
    // it has and the remaining name is dropped.
    auto format1 = [](const char* key, const std::string& a, const std::string& b) {
        std::string text = g_text.Lookup(key);
        for (const std::string* arg : {&a, &b}) {
            const size_t at = text.find("%s");
            if (at == std::string::npos) break;
            text.replace(at, 2, *arg);
        }
        return text;
    };
    // Annexation makes the other terms pointless, so it is the whole text.
    if (offer.m_annexation) return format1("PEACETERM_ANNEX", HandlerNameOf(giver.country), HandlerNameOf(taker.country));
    std::string text;
    if (offer.m_provinces.empty()) {
        text = g_text.Lookup("PEACETERM_QUO");
    } else {
        const int giverLeader = giver.side ? giver.side->GetLeader() : 0;
        // The list is walked from its end, so index 0 is written last and gets the " & ".
        // Provinces 0, 1 and 2 read as "2, 1 & 0. ".
        for (size_t n = offer.m_provinces.size(); n-- > 0;) {
            const CProvince* p = GetProvince(offer.m_provinces[n]);
            if (!p) continue;
            const CVQCountry* owner = p->GetOwner();
            std::string label = p->GetName();
            // In a peace for the whole side the land may belong to a minor ally, so an owner other
            // than the side's leader is named in brackets.
            if (owner && owner->GetIndex() != giverLeader && !giver.separate)
                label += " (" + std::string(owner->GetName()) + ")";
            const int newOwner = n < offer.m_newOwners.size() && offer.m_newOwners[n] ? offer.m_newOwners[n] : taker.country;
            if (!text.empty()) text += n == 0 ? " & " : ", ";
            text += format1("PEACETERM_PROV", label, HandlerNameOf(newOwner));
        }
        text += ". ";
    }
    if (offer.m_access) text += format1("PEACETERM_ACCESS", HandlerNameOf(giver.country), HandlerNameOf(takerRep));
    if (offer.m_puppet) text += format1("PEACETERM_PUPPET", HandlerNameOf(giver.country), HandlerNameOf(takerRep));
    if (offer.m_disarm) text += format1("PEACETERM_DISARM", HandlerNameOf(giver.country), HandlerNameOf(takerRep));
    return text;
}

// The countries a peace binds: one for a separate peace, otherwise the whole side, as a copy that
// stays valid once the war is gone.
std::vector<int> Participants(const SWarSideRecord& r) {
    if (r.separate || !r.side) return {r.country};
    return MembersOf(*r.side);
}

}  // namespace

// The terms are carried out only when every party asked has accepted. Then follow in order:
// message, land, access, puppet and disarmament, the peace itself, removal of the offer,
// annexation, and a last check of the units of those who took part.
int CVQCountry::OnExecAcceptPeace(CVQEvent* event) {
    CVQPeaceOffer* offer = FindPeaceOffer(FieldID(*event, Rec::kPeaceAnswerOffer));
    if (!offer) return kEventConsumed;
    ++offer->m_accepted;
    // With two asked, the first acceptance gives 1 of 2 and the offer waits. If the other had
    // already refused, 1 + 1 answers are in and the offer goes without effect.
    if (offer->m_accepted != offer->m_offered) {
        if (offer->m_offered <= offer->m_accepted + offer->m_declined) RemoveOffer(offer);
        return kEventConsumed;
    }
    const int o = offer->m_from;
    const int y = offer->m_to;
    std::vector<int> participants;
    CVQCountry* from = GetCountry(o);
    CVQWar* war = from ? from->GetDiplomacy().FindWarWith(y) : nullptr;
    // A whole step is skipped when the war has gone or a party stands on neither side: the
    // offer is then removed once, at the end.
    if (war && WarSideIndex(*war, o) >= 0 && WarSideIndex(*war, y) >= 0) {
        SWarSideRecord f{nullptr, nullptr, offer->m_separateFrom, o};
        SWarSideRecord r{nullptr, nullptr, offer->m_separateTo, y};
        FindWarSideOf(f, *war);
        FindWarSideOf(r, *war);
        // A side of one country can't make a separate peace that leaves others fighting, so the
        // switch is dropped and the peace counts as one for the whole side.
        if (f.side->GetMemberCount() < 2) f.separate = offer->m_separateFrom = false;
        if (r.side->GetMemberCount() < 2) r.separate = offer->m_separateTo = false;
        // Gathered now because the sides change, or vanish with the war, before the units are
        // checked at the end.
        for (int id : Participants(f)) participants.push_back(id);
        for (int id : Participants(r)) participants.push_back(id);
        // The proposer normally gives and the other party takes; a demanding offer turns this
        // round. Both names refer to the records, so the changes to the separate switches above
        // are seen here too.
        SWarSideRecord& giver = offer->m_demanding ? r : f;
        SWarSideRecord& taker = offer->m_demanding ? f : r;
        const int g = giver.separate ? giver.country : giver.side->GetLeader();
        const int k = taker.separate ? taker.country : taker.side->GetLeader();
        if (IsLocalPlayerCountry(o))
            PostMessageWithSubjectAnd1ArgAt(23, y, "", HandlerNameOf(y), CapitalOf(y));
        else
            PostMessageWithSubjectAnd2ArgsAt(46, y, HandlerNameOf(y), HandlerNameOf(o), PeaceTermsText(*offer, giver, taker, k),
                                             CapitalOf(y));
        // Terms.
        CVQCountry* receiver = GetCountry(y);
        if (offer->m_annexation && receiver) receiver->annexedByPeace = true;
        if (offer->m_type == 1 && receiver)
            for (int id : std::vector<int>(receiver->nationalprovinces))
                if (CProvince* p = GetProvince(id); p && p->GetOwner() && p->GetOwner()->GetIndex() == o)
                    p->SetOwner(receiver, false);
        for (size_t n = 0; n < offer->m_provinces.size(); ++n) {
            CProvince* p = GetProvince(offer->m_provinces[n]);
            const int listed = n < offer->m_newOwners.size() ? offer->m_newOwners[n] : 0;
            CVQCountry* newOwner = GetCountry(listed ? listed : taker.country);
            // Only the giving side's land passes: terms come from a peer.
            CVQCountry* owner = p ? p->GetOwner() : nullptr;
            // The owner must be a party to the war and the new owner must not stand on the same
            // side. Land of a third country is left alone, and so is a province whose owner has
            // changed since the offer was made to the new owner's own side.
            if (!p || !newOwner || !owner || owner == newOwner || WarSideIndex(*war, owner->GetIndex()) < 0 ||
                WarSideIndex(*war, owner->GetIndex()) == WarSideIndex(*war, newOwner->GetIndex()))
                continue;
            const auto& national = newOwner->nationalprovinces;
            // Gaining land that is not the new owner's national territory adds 0.5 to its
            // belligerence, or 1.5 in all when it stands with the attackers. The loser's falls by
            // 1, not below 0, whatever kind of land it is.
            if (std::find(national.begin(), national.end(), p->GetIndex()) == national.end()) {
                if (war->GetAttackers().IsMember(newOwner->GetIndex())) newOwner->belligerence += 1.0f;
                newOwner->belligerence += 0.5f;
            }
            owner->belligerence = std::max(0.0f, owner->belligerence - 1.0f);
            p->SetOwner(newOwner, false);
        }
        if (offer->m_access)
            if (CVQCountry* rep = GetCountry(k)) rep->GetRelation(g).access = 1;
        if (IsAuthoritative() && offer->m_puppet) CVQEvent::PostBroadcast(DiplomaticEvent(g, kActPuppet, 2, o, g));
        // Every machine runs this handler, so each disarms the giver itself: nothing is drawn.
        if (offer->m_disarm)
            if (CVQCountry* loser = GetCountry(g)) {
                // The identities are collected first, since each removal changes the unit list.
                std::vector<CVQID> units;
                for (auto* node = loser->GetUnitList().GetHeadNode(); node; node = node->next)
                    if (!node->removed && node->value) units.push_back(node->value->GetID());
                for (const CVQID& unit : units) loser->RemoveUnit(unit);
            }
        // Peace.
        if (!giver.separate && !taker.separate) {
            for (int a : Participants(giver))
                for (int b : Participants(taker)) {
                    MakeMutualPeace(a, b);
                    CedeOccupiedProvinces(a, b);
                    CedeOccupiedProvinces(b, a);
                }
            // The war, both side records and their tables are dead after this; what follows uses
            // only the ids and the offer.
            RemoveWar(war);
        } else if (giver.separate != taker.separate) {
            SWarSideRecord& separate = giver.separate ? giver : taker;
            SWarSideRecord& whole = giver.separate ? taker : giver;
            EndWarSide(separate, whole);
        } else {
            // Puts the attacker first, whichever of the two proposed the peace.
            const int a = war->GetAttackers().Holds(o) ? o : y;
            const int d = a == o ? y : o;
            CedeOccupiedProvinces(a, d);
            CedeOccupiedProvinces(d, a);
            MakeMutualPeace(a, d);
            if (IsAuthoritative()) {
                auto request = std::make_unique<CVQRecordEvent>(_CVQEVT_REQUEST_SPLIT_WAR_, kDiplomacyServer);
                request->SetID(Rec::kSplitRequestWar, war->GetID())
                    .SetI32(Rec::kSplitRequestFirst, a)
                    .SetI32(Rec::kSplitRequestSecond, d);
                CVQEvent::ProcessRequestNow(std::move(request));
            }
        }
    }
    // The term has to outlive the offer, because the annexation comes after the peace and after
    // the offer's removal.
    const bool annex = offer->m_annexation;
    RemoveOffer(offer);
    if (annex && from) from->AnnexCountry(y, false, false);
    RecomputeRelationFlags();
    // Done after the bytes are rebuilt, so the units are checked against the new relations. A
    // party may have been annexed by now, which the lookup covers.
    for (int id : participants)
        if (CVQCountry* c = GetCountry(id)) c->CheckUnits();
    return kEventConsumed;
}

// ---- Diplomatic actions ---------------------------------------------------------------------------------------

namespace {

// The event's amounts are in deal order (supplies, oil, energy, rare materials, metal, money);
// the stockpiles by resource index.
constexpr int kDealResource[6] = {kResourceSupplies, kResourceOil, kResourceEnergy,
                                  kResourceRareMaterials, kResourceMetal, kResourceMoney};

int32_t TermAt(const CVQEvent& event, int record, int slot) {
    // The terms are eight records of five 4-byte values. Record 3, slot 2 lies at 54 + 60 + 8 =
    // 122, and the last value ends at 54 + 160 = 214, where the amounts begin.
    return FieldI32(event, kDipTerms + static_cast<size_t>(record) * 20 + static_cast<size_t>(slot) * 4);
}

bool HoldsTechnology(const CVQCountry& country, int32_t id) {
    return country.techapps.Contains(CVQID(kIdTypeTechnology, id));
}

// A province passes only when it is on the map and the giver owns it: trade terms come from a peer.
void GiveProvince(int32_t id, const CVQCountry& giver, CVQCountry& taker) {
    const CProvince* p = id >= 1 ? GetProvince(id) : nullptr;
    if (!p || p->GetOwner() != &giver) return;
    // Sent to the taker as an event and run at once, so a traded province follows the rules of
    // OnProvGiven for occupation and control date.
    auto given = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVGIVEN_, taker.GetID());
    given->SetI32(Rec::kProvEventProvince, id);
    CVQEvent::ProcessNow(std::move(given));
}

void GiveTechnology(int32_t id, const CVQCountry& giver, CVQCountry& taker) {
    // The giver must have the technology and keeps it; the taker must not have it yet, which keeps
    // its list free of duplicates.
    if (id < 1 || !HoldsTechnology(giver, id) || HoldsTechnology(taker, id)) return;
    taker.techapps.AddTail(CVQID(kIdTypeTechnology, id));
}

// A division of the deal passes only from the giver's own units: trade terms come from a peer.
// The taker finds it in its pool, new to it: its model again, no organisation, and a land or air
// division at one hundredth of its strength; the giver keeps the manpower it still had.
void HandOverDivision(int32_t id, int32_t type, CVQCountry& giver, CVQCountry& taker) {
    constexpr int kHandOverDays = 33;    // economy value: days before it may be used
    constexpr int kPoolTravelDays = 30;  // carried by the removal record
    // The type is tested before it is narrowed to 16 bits: 65537 would otherwise turn into 1 and
    // could match another division.
    if (id < 1 || type < 0 || type > 0xFFFF) return;
    const CVQID wanted(static_cast<uint16_t>(type), id);
    CVQUnit* unit = nullptr;
    CDivision* division = nullptr;
    for (auto* node = giver.GetUnitList().GetHeadNode(); node && !division; node = node->next) {
        if (node->removed || !node->value) continue;
        for (const auto& held : node->value->m_divisions)
            if (held && held->GetID() == wanted) {
                unit = node->value;
                division = held.get();
                break;
            }
    }
    if (!division) return;
    // Both are read before the division is taken out, when the unit can still be judged by its
    // size.
    const bool emptiesUnit = unit->m_divisions.size() == 1;
    const CVQID unitId = unit->GetID();
    division->RefreshStats();
    // The giver gets back the share of manpower that matches the remaining strength: 10 manpower
    // at strength 50 of 100 returns 5. The test also keeps a maximum of 0 from being divided by.
    if (division->m_maxStrength > 0.0f)
        giver.AddManpower(division->m_statsManpower * division->m_strength / division->m_maxStrength);
    division->m_owner = &taker;
    CVQAddDivisionEventData record;
    record.header = CommandHeader(_CVQEVT_REMOVE_DIVISION_, taker.GetID());
    record.first = record.second = wanted;
    record.province = 0;
    record.days = kPoolTravelDays;
    auto removal = std::make_unique<CVQAddDivisionEvent>(record);
    // Every machine carries out the trade by itself, so the removal is run on each and not sent.
    // The division pointer is used again right after it.
    removal->SetRunLocally(true);
    CVQEvent::ProcessNow(std::move(removal));
    division->m_country = taker.GetIndex();
    division->m_location = 0;
    CGameDate ready = GetCurrentDate();
    ready.AddDays(static_cast<int64_t>(MiscEconomy(kHandOverDays)));
    division->m_date = ready;
    // Strength, kind and attachments are noted before the model is applied, which sets the
    // division's figures anew.
    const float strength = division->m_strength;
    const bool naval = division->GetKind() == kUnitNaval;
    if (const CDivisionTemplate* model =
            g_global ? g_global->GetDivisionModel(division->m_type, division->m_model) : nullptr) {
        std::vector<std::pair<int, int>> attachments;
        for (int j = 0; j < division->GetBrigadeCount(); ++j)
            attachments.emplace_back(division->GetBrigadeType(j), division->GetBrigadeModel(j));
        const auto [brigade, brigadeModel] = attachments.empty() ? std::pair<int, int>{0, 0} : attachments.front();
        division->ApplyModelAndBrigade(*model, brigade, brigadeModel, false);
        // The model call takes one attachment. Only a naval division gets its further ones back,
        // from the second onward.
        if (naval)
            for (size_t j = 1; j < attachments.size(); ++j)
                division->SetBrigade(attachments[j].first, attachments[j].second);
    }
    // Has to follow the model, as it uses the new maximum. A ship keeps its strength up to that
    // maximum; any other division with a maximum of 100 arrives at 1.
    division->m_strength = naval ? std::min(strength, division->m_maxStrength) : 0.01f * division->m_maxStrength;
    division->m_organisation = 0.0f;
    if (emptiesUnit) giver.RemoveUnit(unitId);
}

// An agreement between countries that no land path joins goes by convoy between their ports; the
// host alone draws the convoy's identity and asks for it.
void ArrangeTradeConvoy(CVQTreaty& treaty, CVQCountry& receiver, CVQCountry& actor) {
    const int receiverPort = ConvoyPortToward(receiver, actor.GetIndex());
    const int actorPort = ConvoyPortToward(actor, receiver.GetIndex());
    // Both countries need a real port. Without one the agreement stands, but no convoy is arranged
    // for it.
    if (receiverPort < 1 || actorPort < 1 || !GetProvince(receiverPort) || !GetProvince(actorPort)) return;
    CVQLandPath land;
    if (land.FindWithoutUnit(receiverPort, actorPort)) return;
    // The mark is set on every machine, while the convoy comes from the host alone. The cancel
    // action tests this mark before it asks for the convoy's end.
    treaty.m_isOversea = true;
    if (IsAuthoritative())
        actor.RequestCreateTradeConvoy(CVQCountry::DrawIdentity(), actorPort, receiverPort, treaty.GetID());
}

}  // namespace

namespace {

// Who is tested for a human player before a message of event 144 is chosen.
enum EDipTest : uint8_t { kActorFirst, kReceiverFirst, kActorOnly, kReceiverOnly };
// The outcome a row stands for: any, or the answer (1 declined, 2 accepted) or coup result.
enum EDipOutcome : uint8_t { kAnyOutcome, kDeclined, kAccepted, kFailed, kSucceeded };

struct SDipMessageRow {
    int action;
    EDipOutcome outcome;
    int actorHuman;     // kind when the actor is human; -1 none
    int receiverHuman;  // kind when the receiver is human; -1 none
    int neither;        // kind when no test holds; -1 none
    EDipTest test;
    bool receiverToActorCapital = false;  // the receiver's message goes to the actor's capital
};

constexpr SDipMessageRow kDipMessages[] = {
    {kActInfluence, kAnyOutcome, 18, 20, 19, kActorFirst, true},
    {kActCoup, kFailed, 57, 58, 59, kActorFirst},
    {kActCoup, kSucceeded, 54, 55, 56, kActorFirst},
    {kActAssumeControl, kAccepted, 73, 75, 74, kReceiverFirst},
    {kActAssumeControl, kDeclined, 76, 78, 77, kReceiverFirst},
    {kActCancelControl, kAnyOutcome, 79, 81, 80, kReceiverFirst},
    {kActAnnex, kAnyOutcome, 33, 42, 42, kActorOnly},
    {kActPuppet, kAnyOutcome, 15, 14, 15, kReceiverOnly, true},
    {kActDemandTerritory, kAccepted, 67, 69, 68, kActorFirst},
    {kActDemandTerritory, kDeclined, 70, 72, 71, kActorFirst},
    {kActTrade, kAccepted, 85, 83, 84, kReceiverFirst},
    {kActTrade, kDeclined, 88, 86, 87, kActorFirst},
    {kActNonAggression, kAccepted, 92, 90, 91, kReceiverFirst},
    {kActNonAggression, kDeclined, 95, 93, 94, kActorFirst},
    {kActCancelNonAggression, kAnyOutcome, -1, 37, -1, kReceiverOnly, true},
    {kActCancelTrade, kAnyOutcome, -1, 36, -1, kReceiverOnly, true},
    {kActCancelPeace, kAnyOutcome, -1, 35, -1, kReceiverOnly, true},
    {kActReleasePuppet, kAnyOutcome, 17, 16, 17, kReceiverOnly, true},
};

enum EDipColumn { kColumnActor, kColumnReceiver, kColumnNeither };

// Posts the row's message: `extra` follows the names; influence has its own argument order.
void PostDiplomaticMessage(int action, EDipOutcome outcome, int a, int r, const std::string& rName, int rCapital,
                           const std::string& extra = "", const std::string& extra2 = "") {
    // A trade agreement has no rows of its own and uses those of a trade. The first row that fits
    // in action and outcome decides, and an action without a row posts nothing. The receiver's
    // name and capital are passed in because it may already have changed tag when this is called.
    const int row = action == kActTradeAgreement ? kActTrade : action;
    for (const SDipMessageRow& m : kDipMessages) {
        if (m.action != row || (m.outcome != kAnyOutcome && m.outcome != outcome)) continue;
        EDipColumn column = kColumnNeither;
        // Human here means the player at this machine, so the same event may pick different texts
        // on different machines.
        const bool actor = IsLocalPlayerCountry(a), receiver = IsLocalPlayerCountry(r);
        switch (m.test) {
            case kActorFirst: column = actor ? kColumnActor : receiver ? kColumnReceiver : kColumnNeither; break;
            case kReceiverFirst: column = receiver ? kColumnReceiver : actor ? kColumnActor : kColumnNeither; break;
            case kActorOnly: column = actor ? kColumnActor : kColumnNeither; break;
            case kReceiverOnly: column = receiver ? kColumnReceiver : kColumnNeither; break;
        }
        const int kind = column == kColumnActor ? m.actorHuman : column == kColumnReceiver ? m.receiverHuman : m.neither;
        if (kind < 0) return;
        const std::string aName = HandlerNameOf(a);
        std::vector<std::string> args;
        // By default the message is about the receiver and points to its capital. When the
        // receiver reads it, the subject becomes the actor, and the row decides whether the place
        // does as well.
        int subject = r;
        int target = rCapital;
        if (column == kColumnReceiver) {
            subject = a;
            if (m.receiverToActorCapital) target = CapitalOf(a);
        }
        // Influence passes five texts to an onlooker and four to a party, with the grade's text
        // and the policy text placed between or after the names.
        if (row == kActInfluence) {
            if (column == kColumnNeither)
                args = {"", rName, extra, aName, extra2};
            else
                args = {column == kColumnActor ? rName : aName, extra, column == kColumnActor ? rName : aName, extra2};
        } else if ((row == kActAnnex || (row == kActTrade && outcome == kAccepted)) && column != kColumnNeither) {
            const std::string& name = column == kColumnActor ? rName : aName;
            args = {name, name};
        } else if (row == kActAnnex) {
            subject = a;
            args = {aName, aName, rName};
        } else {
            args = column == kColumnNeither ? std::vector<std::string>{"", aName, rName}
                                            : std::vector<std::string>{"", column == kColumnActor ? rName : aName};
            if (!extra.empty()) args.push_back(extra);
        }
        // The poster goes by the number of texts after the first.
        if (args.size() == 2)
            PostMessageWithSubjectAnd1ArgAt(kind, subject, args[0], args[1], target);
        else if (args.size() == 3)
            PostMessageWithSubjectAnd2ArgsAt(kind, subject, args[0], args[1], args[2], target);
        else if (args.size() == 4)
            PostMessageWithSubjectAnd3ArgsAt(kind, subject, args[0], args[1], args[2], args[3], target);
        else
            PostMessageWithSubjectAnd4ArgsAt(kind, subject, args[0], args[1], args[2], args[3], args[4], target);
        return;
    }
}

EDipOutcome AnswerOutcome(int status) { return status == 2 ? kAccepted : status == 1 ? kDeclined : kAnyOutcome; }

constexpr const char* kSuccessKeys[6] = {"SUCC_HARDLY", "SUCC_BARELY", "SUCC_OK", "SUCC_GOOD", "SUCC_VGOOD",
                                         "SUCC_EXTREMELY"};
// The slider an influence of grade 2-5 starts its step with.
constexpr int kInfluenceSlider[6] = {-1, -1, kSliderFreeMarket, kSliderFreedom, kSliderProfessionalArmy,
                                     kSliderDefenseLobby};

// The receiver's policy moves one step toward the actor's; answers the policy text.
std::string StepPolicyToward(CVQCountry& receiver, const CVQCountry& actor, int grade) {
    // Grades 0 and 1 move no policy; this test also keeps the index into the slider table within
    // its valid entries 2 to 5.
    if (!receiver.policy || !actor.policy || grade < 2) return "";
    const float threshold = g_global ? g_global->miscEconomy[23] : 0.0f;
    // The actor's industry must reach the receiver's times the threshold. With a threshold of 0.5
    // and a receiver at 100, an actor below 50 changes nothing.
    if (static_cast<float>(actor.ic) < static_cast<float>(receiver.ic) * threshold) return "";
    int slider = kInfluenceSlider[grade];
    // Looks for a slider on which the two differ, starting with the grade's own and going round
    // from the last to the first. The count stops the search when they agree everywhere, and then
    // the step is 0.
    for (int tries = 0; tries < 7 && receiver.policy->GetSlider(slider) == actor.policy->GetSlider(slider); ++tries)
        slider = slider == kSliderInterventionism ? kSliderFreedom : slider + 1;
    const int own = receiver.policy->GetSlider(slider);
    const int theirs = actor.policy->GetSlider(slider);
    // One step per influence, whatever the distance: 3 against 7 gives 4.
    const int value = std::clamp(own + (theirs > own ? 1 : theirs < own ? -1 : 0), 0, 9);
    receiver.policy->SetSlider(slider, value);
    std::string text = g_text.Lookup("EE_SET_DOMESTIC");
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, PolicySliderLeftName(slider));
    if (const size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

// The tag a regime put in by the actor takes: the receiver's own, or a free tag whose regular
// country is the receiver and whose intrinsic government is nearest the actor's.
int ChooseCoupTag(const CVQCountry& receiver, const CVQCountry& actor) {
    const int actorType = actor.GetGovernmentType();
    const bool democracy = actorType >= 3 && actorType <= 6;
    int best = receiver.GetIndex();
    // The receiver's own tag sets the mark. Another tag must be strictly nearer to win, so a tie
    // keeps the country as it is. With actor type 0 and own type 5, a free tag of type 1 wins with
    // 1 against 5.
    int bestDifference = std::abs(actorType - receiver.intrinsic_gov_type);
    for (int d = 1; d < kCountryCount; ++d) {
        // Tags in use are passed over: the country can only take one that no country holds.
        if (GetCountry(d)) continue;
        const CVQCountryCreationInfo* info = GetCountryCreationInfo(d);
        if (!info) continue;
        if (info->regular_id == receiver.GetIndex() && !democracy) {
            if (std::abs(actorType - info->intrinsic_gov_type) < bestDifference)
                best = d, bestDifference = std::abs(actorType - info->intrinsic_gov_type);
        } else if (d == receiver.regular_id) {
            // A democratic actor restores the regular country at once when its tag is free,
            // without comparing governments.
            if (democracy && receiver.regular_id != 0) return d;
            if (std::abs(actorType - info->intrinsic_gov_type) < bestDifference)
                best = d, bestDifference = std::abs(actorType - info->intrinsic_gov_type);
        }
    }
    return best;
}

// A new regime or puppet breaks every tie of the receiver: control, access, guarantees and pacts;
// its puppets leave its former alliance.
void ClearTiesOf(CVQCountry& receiver, CVQAlliance* formerAlliance) {
    const int own = receiver.GetIndex();
    for (int k = 0; k < kCountryCount; ++k) {
        receiver.control[k] = false;
        receiver.GetRelation(k).access = 0;
        CVQCountry* other = GetCountry(k);
        if (!other || other == &receiver) continue;
        other->GetRelation(own).access = 0;
        other->control[own] = false;
        other->GetRelation(own).SetGuaranteedDate(TenYearsAgo());
        // Both ends must record the pact. Its end is queued on this machine and not run inside the
        // loop, and it names the receiver as the one who broke it.
        if (other->GetRelation(own).nonAggression && receiver.GetRelation(k).nonAggression)
            g_scheduler.Push(DiplomaticEvent(k, kActCancelNonAggression, 2, own, k), true);
        if (other->overlord == own && formerAlliance && formerAlliance->Holds(k))
            CVQEvent::ProcessNow(AllianceEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, k, formerAlliance->GetID(), k));
    }
}

void CopySliders(CVQCountry& to, const CVQCountry& from) {
    if (!to.policy || !from.policy) return;
    for (int s = 0; s < kPolicySliderCount; ++s) to.policy->SetSlider(s, std::clamp(from.policy->GetSlider(s), 0, 9));
}

// Step 8 of a puppet regime: areas and units of the receiver pass to its former alliance's leader
// by a draw every machine repeats, seeded by the game hour (32-bit unsigned arithmetic).
void HandOverToFormerLeader(CVQCountry& receiver, const CVQCountry& actor, CVQCountry& leader) {
    uint32_t seed = static_cast<uint32_t>(GetCurrentDate().GetTotalHours());
    const uint32_t day = static_cast<uint32_t>(GetCurrentDate().GetDay());
    const int capitalId = receiver.capital;
    const CProvince* capital = GetProvince(capitalId);
    std::vector<int> marked;
    std::vector<int> areas;
    for (int id : receiver.ownedprovinces)
        if (const CProvince* p = GetProvince(id);
            p && std::find(areas.begin(), areas.end(), p->GetAreaRecordIndex()) == areas.end())
            areas.push_back(p->GetAreaRecordIndex());
    // An area that touches the capital's or another area of the receiver's stays with it: only
    // the lands apart from its own are drawn for.
    const int capitalArea = capital ? capital->GetAreaRecordIndex() : kAreaNone;
    auto touchesOwnArea = [&](int area) {
        for (int id : receiver.ownedprovinces) {
            const CProvince* p = GetProvince(id);
            if (!p || p->GetAreaRecordIndex() != area) continue;
            for (int i = 0; i < p->GetNeighbourCount(); ++i) {
                const CProvince* n = GetProvince(p->GetNeighbourId(i));
                // A neighbour that doesn't exist counts as part of the same area and so as no
                // contact.
                const int other = n ? n->GetAreaRecordIndex() : area;
                if (other == area) continue;
                if ((capital && other == capitalArea) || std::find(areas.begin(), areas.end(), other) != areas.end())
                    return true;
            }
        }
        return false;
    };
    for (int area : areas) {
        if (capital && area == capitalArea) continue;
        if (touchesOwnArea(area)) continue;
        // An even draw from the last two digits: seed 130 leaves 30, below 50, so the area passes.
        // With day 4 the next seed is 130 + 1 + 4 = 135. Areas skipped above don't move the seed
        // on. A seed of 0 never passes anything.
        if (seed != 0 && seed % 100 < 50)
            for (int id : receiver.ownedprovinces)
                if (const CProvince* p = GetProvince(id); p && p->GetAreaRecordIndex() == area)
                    marked.push_back(id);
        seed = seed + seed / 100 + day;
    }
    // The provinces were gathered before any changes hands, because a change of owner alters the
    // list walked above. Where the receiver holds the land, the leader gets control and not
    // ownership; where someone else holds it, that holder becomes the owner.
    for (int id : marked) {
        CProvince* p = GetProvince(id);
        if (!p) continue;
        if (p->GetController() == &receiver)
            p->SetController(&leader, false);
        else if (p->GetController())
            p->SetOwner(p->GetController(), false);
    }
    std::vector<CVQUnit*> passing;
    for (auto* node = receiver.GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->value;
        if (node->removed || !unit) continue;
        const CProvince* p = GetProvince(unit->GetLocation());
        const CVQCountry* controller = p ? p->GetController() : nullptr;
        // Units on ground held by the receiver or the actor stay. This comes after the land was
        // handed over, so units in the passed areas now stand on the leader's ground and are drawn
        // for.
        if (controller == &receiver || controller == &actor) continue;
        const bool naval = unit->m_kind == kUnitNaval;
        // A naval unit passes whenever the leader has a naval base, without a draw; the others
        // pass on an even draw. The seed moves on for both kinds, with the unit's number mixed in.
        if ((naval && leader.navalBaseCount > 0) || (!naval && seed != 0 && seed % 100 < 50)) passing.push_back(unit);
        seed = seed + seed / 100 + day + static_cast<uint32_t>(unit->GetID().id);
    }
    // Moved after the walk, since each transfer changes the receiver's list.
    for (CVQUnit* unit : passing) {
        receiver.GetUnitList().Remove(unit);
        unit->m_owner = leader.GetIndex();
        leader.GetUnitList().AddTail(unit);
    }
}

// A computer proposer's trader passes the refusing country over for its next rounds.
void RecordTradeRefusal(CVQCountry& proposer, int refusing) {
    // Only a computer country has a king with a trader, and the cast below relies on this test.
    // Clients are left out because refusals are noted on the machine that runs the computer
    // players.
    if (!proposer.IsAI() || IsNetworkClient()) return;
    const CAIKing* king = static_cast<CVQAI&>(proposer).king.get();
    if (CAITraderMinister* trader = king ? king->GetTraderMinister() : nullptr) trader->RecordRefusal(refusing);
}

// An accepted trade, carried out on the answering country with the proposer (actor).
void CarryOutTrade(const CVQEvent& event, CVQCountry& actor) {
    CVQCountry& receiver = *GetCountry(FieldI32(event, kDipTarget));
    const int a = actor.GetIndex();
    const int r = receiver.GetIndex();
    PostDiplomaticMessage(kActTrade, kAccepted, a, r, HandlerNameOf(r), CapitalOf(r));
    // The mean of the two countries' factors toward each other: 0.8 and 1.0 give 0.9. It shrinks
    // or swells what arrives, not what is sent.
    const float factor = (receiver.pairFactor[a] + actor.pairFactor[r]) * 0.5f;
    const bool lastingGiven = FieldU8(event, kDipFlags) != 0;
    const bool lastingTaken = FieldU8(event, kDipFlags + 1) != 0;
    float amounts[6];
    for (int i = 0; i < 6; ++i) {
        const float amount = FieldF32(event, kDipAmounts + static_cast<size_t>(i) * 4);
        // A value that is not finite would spoil a stockpile for good, so it counts as nothing.
        amounts[i] = std::isfinite(amount) ? amount : 0.0f;
        const int resource = kDealResource[i];
        // The sign gives the direction: negative amounts are paid by the receiver, positive ones
        // by the actor. With -100 and a factor of 0.9, the receiver loses 100 and the actor gains
        // 90.
        if (amounts[i] < 0.0f) {
            receiver.AddToStockpile(amounts[i], resource);
            actor.AddToStockpile(-amounts[i] * factor, resource);
        } else if (amounts[i] > 0.0f) {
            actor.AddToStockpile(-amounts[i], resource);
            receiver.AddToStockpile(amounts[i] * factor, resource);
        }
    }
    // The transfer above happens once. When a direction is marked as lasting, its amounts are also
    // written into a treaty: positive ones under the first flag, negative ones under the second.
    // The treaty's amounts are by resource index, so they go through the table again.
    if ((lastingGiven || lastingTaken) && g_global) {
        auto* treaty = new CVQTreaty(CVQTreaty::kTrade, FieldID(event, kDipObject));
        treaty->m_country1 = r;
        treaty->m_country2 = a;
        for (int i = 0; i < 6; ++i)
            if ((amounts[i] > 0.0f && lastingGiven) || (amounts[i] < 0.0f && lastingTaken))
                treaty->m_amounts[kDealResource[i]] = amounts[i];
        g_global->treaties.AddTail(treaty);
        receiver.GetRelation(a).trade = actor.GetRelation(r).trade = 1;
        ArrangeTradeConvoy(*treaty, receiver, actor);
    }
    // Records come in pairs, first what the actor gives and then what the receiver gives:
    // provinces in 0 and 1, technologies in 2 and 3, and divisions as number and type in 4 with 5
    // and 6 with 7.
    for (int slot = 0; slot < 5; ++slot) {
        GiveProvince(TermAt(event, 0, slot), actor, receiver);
        GiveProvince(TermAt(event, 1, slot), receiver, actor);
        GiveTechnology(TermAt(event, 2, slot), actor, receiver);
        GiveTechnology(TermAt(event, 3, slot), receiver, actor);
        HandOverDivision(TermAt(event, 4, slot), TermAt(event, 5, slot), actor, receiver);
        HandOverDivision(TermAt(event, 6, slot), TermAt(event, 7, slot), receiver, actor);
    }
}

}  // namespace

// Runs on the country the coup is aimed at. Name and capital are kept from the start, so the
// message still speaks of the old country when the regime has taken another tag.
void CVQCountry::CarryOutCoup(CVQCountry& actor, bool success, bool spyCaught) {
    int own = GetIndex();
    const int actorId = actor.GetIndex();
    const std::string ownName = GetName();
    const int ownCapital = capital;
    if (!success) {
        ChangeRelation(-50.0f, actorId);
        ChangeFrustration(2.0f, actorId);
        // Reached with a true flag, the actor loses one spy in this country, not below 0. A coup
        // that arrives as event 144 passes false and leaves the spies alone.
        if (spyCaught) actor.NumberOfSpies[own] = std::max(0, actor.NumberOfSpies[own] - 1);
        PostDiplomaticMessage(kActCoup, kFailed, actorId, own, ownName, ownCapital);
        return;
    }
    const int tag = ChooseCoupTag(*this, actor);
    if (tag != own) {
        // Every machine runs the coup's result and so changes the tag by itself: sent, a client's
        // copy would be refused by the host and the host's would reach a country already gone.
        auto change = std::make_unique<CVQRecordEvent>(_CVQEVT_CHANGE_TAG_, GetID());
        change->SetI32(26, tag);
        change->SetRunLocally(true);
        CVQEvent::ProcessNow(std::move(change));
        // From here on the regime is the country under its new tag.
        own = GetIndex();
    }
    CopySliders(*this, actor);
    // Kept because the pointer is cleared below, while ClearTiesOf still needs the old alliance to
    // take this country's puppets out of it. Sharing the actor's alliance already means there is
    // nothing to leave.
    CVQAlliance* former = alliance;
    if (alliance && alliance != actor.alliance) {
        alliance->GetMembers().Remove(own);
        LeaveWar(actorId, true, false);
        alliance = nullptr;
    }
    ClearTiesOf(*this, former);
    SetDissent(20.0f);
    // From any value in range this ends at 200: the new regime starts as the actor's best friend.
    ChangeRelation(400.0f, actorId);
    ChangeFrustration(-1.0f, actorId);
    PostDiplomaticMessage(kActCoup, kSucceeded, actorId, own, ownName, ownCapital);
}

// Runs on the target of the action. Status 0 is an action that needs no answer and is the only one
// charged here, 1 is a refusal and 2 an acceptance. An unknown actor, or one that is this country,
// is ignored. Most cases then fall through to the charge and the rebuild of bytes and neighbours
// at the end.
int CVQCountry::OnDiplomaticEvent(CVQEvent* event) {
    const int action = FieldI32(*event, kDipAction);
    const int status = FieldI32(*event, kDipStatus);
    const int actorId = FieldI32(*event, kDipActor);
    const int result = FieldI32(*event, kDipResult);
    CVQCountry* actor = GetCountry(actorId);
    const int own = GetIndex();
    if (!actor || actor == this) return kEventConsumed;
    const std::string ownName = GetName();
    const int ownCapital = capital;
    switch (action) {
        case kActInfluence: {
            // The grade indexes tables of six entries, so it is held to 0 to 5. The relation gain
            // runs from 5 to 30: grade 3 gives 20.
            const int grade = std::clamp(result, 0, 5);
            ChangeRelation(static_cast<float>(5 * grade + 5), actorId);
            const std::string policyText = StepPolicyToward(*this, *actor, grade);
            PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital, g_text.Lookup(kSuccessKeys[grade]),
                                  policyText);
            break;
        }
        case kActCoup:
            CarryOutCoup(*actor, result != 0, false);
            break;
        case kActAssumeControl:
            if (status == 2) {
                // Control is recorded with the actor, under this country's id.
                actor->control[own] = true;
                ChangeRelation(-20.0f, actorId);
            } else if (status == 1) {
                ChangeFrustration(5.0f, actorId);
            }
            if (status != 0) PostDiplomaticMessage(action, AnswerOutcome(status), actorId, own, ownName, ownCapital);
            break;
        case kActCancelControl:
            actor->control[own] = false;
            control[actorId] = false;
            PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital);
            break;
        case kActAnnex:
            // The order matters: the message needs this country while it exists, and its war with
            // the actor ends before the annexation. The case returns at once because the shared
            // steps at the end would work on a country that has been absorbed.
            PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital);
            LeaveWar(actorId, false, false);
            actor->UpdateNeighborCountries();
            actor->AnnexCountry(own, false, false);
            RecomputeRelationFlags();
            return kEventConsumed;
        case kActPuppet: {
            const CProvince* ownCapitalProvince = GetProvince(capital);
            // The puppet must keep a seat. The actor takes back its national provinces, but not
            // this one: the capital while this country owns it, otherwise the fallback.
            const int kept = ownCapitalProvince && ownCapitalProvince->GetOwner() == this ? capital : capitalFallback;
            for (int id : std::vector<int>(actor->nationalprovinces))
                if (CProvince* p = GetProvince(id); p && p->GetController() == this && id != kept)
                    p->SetController(actor, false);
            CVQAlliance* former = alliance;
            if (alliance) alliance->GetMembers().Remove(own);
            if (actor->alliance) {
                // Cleared first, since JoinAlliance refuses a country that still points to another
                // ordinary alliance. The pointer is set by hand afterwards because joining only
                // fills the member list.
                alliance = nullptr;
                RecomputeRelationFlags();
                JoinAlliance(own, actor->alliance->GetID());
                alliance = actor->alliance;
                ForEachAllianceMember(*alliance, [&](int m) {
                    if (m >= 0 && m < kCountryCount) spyFriendly[m] = true;
                });
            } else {
                alliance = nullptr;
            }
            ClearTiesOf(*this, former);
            // Has to come after ClearTiesOf, which wipes access in both directions and would take
            // this away again.
            actor->GetRelation(own).access = 1;
            overlord = actorId;
            if (result < 1) actor->belligerence += 2.5f;
            CopySliders(*this, *actor);
            if (!GetProvince(capital) || GetProvince(capital)->GetController() != this) UpdateCapitalFallback();
            if (former && former->GetMemberCount() > 0)
                if (CVQCountry* leader = GetCountry(former->GetLeader())) HandOverToFormerLeader(*this, *actor, *leader);
            ChangeRelation(400.0f, actorId);
            LeaveWar(actorId, true, false);
            PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital);
            // The war with the actor ended just above with both keeping what they hold. The
            // remaining wars end with this country as the loser. Only then can the host bring it
            // into its new allies' wars, or those would be ended too.
            for (int k = 0; k < kCountryCount; ++k)
                if (k != actorId && GetRelation(k).war && GetCountry(k)) LeaveWar(k, false, true);
            if (IsAuthoritative()) BringIntoAlliesWars(own, actorId, true);
            break;
        }
        case kActDemandTerritory:
            if (status == 2) {
                // Made before control changes, as the text is about provinces the actor still
                // holds.
                const std::string provinces = GetPeaceProvincesText(actorId);
                ChangeRelation(-100.0f, actorId);
                // The provinces are this country's national ones in the actor's hands. Their
                // control passes here; their owner isn't changed. The list is copied because the
                // loop changes who holds the land.
                for (int id : std::vector<int>(nationalprovinces))
                    if (CProvince* p = GetProvince(id); p && p->GetController() == actor) p->SetController(this, false);
                PostDiplomaticMessage(action, kAccepted, actorId, own, ownName, ownCapital, provinces);
            } else if (status == 1) {
                ChangeFrustration(5.0f, actorId);
                ChangeRelation(-20.0f, actorId);
                PostDiplomaticMessage(action, kDeclined, actorId, own, ownName, ownCapital);
            }
            break;
        case kActTrade:
        case kActTradeAgreement:
            if (status == 2) CarryOutTrade(*event, *actor);
            if (status == 1) {
                RecordTradeRefusal(*actor, own);
                PostDiplomaticMessage(action, kDeclined, actorId, own, ownName, ownCapital);
            }
            break;
        case kActNonAggression:
            if (status == 2 && g_global) {
                ChangeRelation(50.0f, actorId);
                auto* treaty = new CVQTreaty(CVQTreaty::kNonAggression, FieldID(*event, kDipObject));
                treaty->m_country1 = own;
                treaty->m_country2 = actorId;
                g_global->treaties.AddTail(treaty);
                GetRelation(actorId).nonAggression = actor->GetRelation(own).nonAggression = 1;
            }
            if (status != 0) PostDiplomaticMessage(action, AnswerOutcome(status), actorId, own, ownName, ownCapital);
            break;
        case kActCancelNonAggression:
            if (g_global)
                for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
                    CVQTreaty* t = node->value;
                    if (node->removed || !t || t->m_type != CVQTreaty::kNonAggression) continue;
                    if (!((t->m_country1 == own && t->m_country2 == actorId) ||
                          (t->m_country1 == actorId && t->m_country2 == own)))
                        continue;
                    // The penalties depend on the pact being found: 50 points of relation, and 5
                    // of dissent for the actor. If none exists, the action has no cost in
                    // relations.
                    ChangeRelation(-50.0f, actorId);
                    GetRelation(actorId).nonAggression = actor->GetRelation(own).nonAggression = 0;
                    PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital);
                    actor->SetDissent(std::clamp(actor->dissent + 5.0f, 0.0f, 100.0f));
                    g_global->treaties.RemoveAndDelete(t);
                    // The node went with the treaty, so the walk must stop here.
                    break;
                }
            if (g_global) g_global->ResetCountryNeighbourFlags();
            break;
        case kActCancelTrade:
        case kActCancelPeace: {
            CVQTreaty* treaty = nullptr;
            const CVQID id = FieldID(*event, kDipObject);
            if (g_global)
                for (auto* node = g_global->treaties.GetHeadNode(); node && !treaty; node = node->next)
                    if (!node->removed && node->value && !id.IsNull() && node->value->GetID() == id) treaty = node->value;
            // A cancelled peace costs relations and shows its message even if its treaty is no
            // longer there. A cancelled trade without a treaty does nothing.
            if (action == kActCancelPeace) {
                ChangeRelation(-50.0f, actorId);
                PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital);
            }
            if (!treaty) break;
            if (action == kActCancelTrade) {
                GetRelation(actorId).trade = actor->GetRelation(own).trade = 0;
                // The deal's description and the convoy's identity are taken from the treaty while
                // it still exists; it is deleted after both branches.
                char deal[512] = {};
                CTradeDeal described;
                treaty->MakeTradeDeal(&described)->Describe(deal, sizeof deal);
                PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital, deal);
                if (treaty->m_isOversea && !treaty->m_tradeConvoyId.IsNull() && IsAuthoritative()) {
                    CVQIdentityEventData record;
                    record.header.type = _CVQEVT_CONVOY_CANCEL_;
                    record.header.addressee = g_allServersID;
                    record.object = treaty->m_tradeConvoyId;
                    CVQEvent::PostRequest(std::make_unique<CVQConvoyEvent>(record));
                }
            }
            g_global->treaties.RemoveAndDelete(treaty);
            break;
        }
        case kActReleasePuppet:
            overlord = 0;
            actor->belligerence = std::max(0.0f, actor->belligerence - 5.0f);
            PostDiplomaticMessage(action, kAnyOutcome, actorId, own, ownName, ownCapital);
            break;
        default:
            break;
    }
    // A coup may have re-tagged this country: the cost is for the country as it now stands.
    if (status == 0) Charge(*actor, action, GetIndex());
    RecomputeRelationFlags();
    UpdateNeighborCountries();
    actor->UpdateNeighborCountries();
    return kEventConsumed;
}
