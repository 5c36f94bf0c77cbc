// The diplomacy server {2, 7}: on the host it checks each diplomatic request against the world,
// rolls the host's chances (a coup, the influence on a nation) and publishes the executions every
// peer runs, with the seven-day waiting periods between requests to the same country.
#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "core/NewIdentity.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/servers/OpenOffers.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/CountryCreation.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>

namespace {

// Seven days of 24 hours. The game clock counts in hours, so the period is kept in hours as well.
constexpr int kWaitingHours = 168;
// The action numbers are compared with the field at offset 26 of a diplomatic event.
constexpr int kActionCoup = 7;
constexpr int kActionInfluence = 6;
constexpr int kActionPuppet = 16;
constexpr int kActionTrade = 18;
constexpr int kActionTradeAgreement = 21;
// This request stands apart from the other two-country requests: its execution lies 16 above it
// (226 + 16 = 242), while theirs lie 8 above. OnTwoCountryRequest tests for it for that reason.
constexpr uint16_t kGuaranteeRequest = 226;
constexpr int kCountryVichy = 47;
// A country with this index is left out of the rule in OnSetupWar that moves an attacked neutral
// into the opposing alliance.
constexpr int kCountryNoWarTarget = 163;
constexpr int kModifierInfluence = 6;

CVQID NewIdentity() { return TakeNewIdentity(); }

CVQID CountryID(int id) { return CVQID(kIdTypeCountry, id); }


CGameDate WaitingPeriodEnd() {
    CGameDate date = GetCurrentDate();
    date.AddHours(kWaitingHours);
    return date;
}

// A waiting period for X toward Y: X may send to Y again from then on.
void QueueWaitingPeriod(int x, int y) {
    // The event is addressed to the country that must wait and carries the other one as target, so
    // swapping x and y would block the wrong side.
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_SEND_DATE_, CountryID(x));
    event->SetI32(Rec::kSendDateTarget, y).SetDate(Rec::kSendDateDate, WaitingPeriodEnd());
    CVQEvent::PostBroadcast(std::move(event));
}

// Ownership of the event passes to the sender's SetDiplomacyCooldown together with the target.
// Handlers that use this do not publish the same event themselves.
void SendWithCooldown(CVQCountry& sender, std::unique_ptr<CVQEvent> event, int target) {
    sender.SetDiplomacyCooldown(std::move(event), target);
}

// The addressee goes into the event's header and the other country into the second-country field.
// Handlers pass a request's two countries through these two places, so the order of the arguments
// decides who is told about whom.
std::unique_ptr<CVQRecordEvent> AllianceEvent(uint16_t type, int addressee, const CVQAlliance& alliance, int country,
                                              uint8_t flag = 0) {
    auto event = std::make_unique<CVQRecordEvent>(type, CountryID(addressee));
    event->SetID(Rec::kAllianceID, alliance.GetID()).SetI32(Rec::kAllianceSecond, country).SetU8(Rec::kAllianceFlag, flag);
    return event;
}

void Publish(std::unique_ptr<CVQEvent> event) { CVQEvent::ProcessBroadcastNow(std::move(event)); }

// Rounds to the nearest whole number with halves away from zero, so a chance of 12.5 becomes 13
// and not 12.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// Adds up a percentage chance for a to influence b and sets how many answers a success can draw
// from. With dissent 3, belligerence 10, industry 100 against 50, the same government type and all
// other terms neutral, it gives 5 - 10 + 10 + 40 = 45. The sum is not clamped: zero or less never
// succeeds, 100 or more always does.
double InfluenceScore(const CVQCountry& a, const CVQCountry& b, int& range) {
    double score = b.dissent + 2.0;
    score += 100.0 * (GetDifficultyModifier(a.GetIndex(), kDifficultyDiplomacy) -
                      GetDifficultyModifier(b.GetIndex(), kDifficultyDiplomacy));
    score -= a.belligerence;
    score += (a.ic - b.ic) / 5;
    // Only one of the two penalties applies: a war with a itself costs 85, and a war with somebody
    // else costs 10.
    if (b.GetRelation(a.GetIndex()).war)
        score -= 85.0;
    else if (b.m_atWarWithAnyone)
        score -= 10.0;
    // Sharing an alliance helps, while membership of another one nearly rules success out. Its
    // leader loses 150 points, an ordinary member 99.
    if (b.alliance) {
        if (a.alliance == b.alliance)
            score += 20.0;
        else
            score -= b.alliance->GetLeader() == b.GetIndex() ? 150.0 : 99.0;
    }
    // Equal government types give k = 4 and 40 points. A difference of 4 gives nothing, and a
    // difference of 6 gives k = -2, which takes 20 points away.
    const int k = 4 - std::abs(a.policy->GetGovernmentType() - b.policy->GetGovernmentType());
    score += 10.0 * k;
    // A negative k also narrows the result of a successful roll to 0 or 1, where otherwise 0 to 4
    // are possible.
    range = k >= 0 ? 5 : 2;
    // A factor of 1.0 is neutral; 1.2 adds 20 points and 0.9 takes 10 away.
    score += 100.0 * (a.GetRelationModifierFactor(kModifierInfluence, b.GetIndex()) - 1.0);
    // Resistance counts only for a country the computer plays, and only when its AI object exists.
    if (!IsHumanCountry(b.GetIndex()) && b.ai) score -= 9.0 * b.ai->GetResistanceValue(a.GetIndex());
    return score;
}

// Actions that wait for the other country's answer.
bool IsAnsweredAction(int action) {
    return action == 11 || action == 17 || action == kActionTrade || action == 19 || action == kActionTradeAgreement;
}

// An answer uses up the offer it answers, whoever sent it.
void TakeAnsweredOffer(const CVQEvent& request) {
    if (IsOfferAnswer(request.GetType(), request.GetData()))
        TakeOpenOffer(FindOfferAnswered(request.GetType(), request.GetData()));
}

// A human-played country answers from its own machine: the host keeps what it waits for.
void RecordOffer(EOpenOffer kind, int from, int to, const CVQID& object, std::span<const uint8_t> record = {}) {
    // Offers to computer-played countries are not stored, so callers can call this without testing
    // who plays the addressee.
    if (!IsHumanCountry(to)) return;
    SOpenOffer offer;
    offer.kind = kind;
    offer.from = from;
    offer.to = to;
    offer.object = object;
    // The bytes are copied into the offer, so it stays valid after the event they came from has
    // been handed on or destroyed.
    offer.record.assign(record.begin(), record.end());
    RecordOpenOffer(std::move(offer));
}

// Settles the answer on the host and sends it inside the execution, so the peers need no roll of
// their own. Offset 34 holds the sending country, 38 the receiving one, 26 the action and 42 the
// answer.
void OnProposal(const CVQEvent& request) {
    const CVQCountry* a = GetCountry(FieldI32(request, 34));
    const CVQCountry* b = GetCountry(FieldI32(request, 38));
    if (!a || !b) return;
    const int action = FieldI32(request, 26);
    // A starting value from 1 to 5. The coup and influence branches replace it when they are
    // taken.
    int answer = VQRand() % 5 + 1;
    if (action == kActionCoup && a->money > 0.0f) {
        const int chance = Round(a->GetCoupChance(b->GetIndex()));
        // The roll runs from 0 to 99, so a chance of 30 succeeds on 0 to 29. A chance of 0 can't
        // succeed and 100 can't fail.
        answer = VQRand() % 100 < chance ? 1 : 0;
        if (g_aiAlwaysAccepts && IsHumanCountry(a->GetIndex())) answer = 1;
    } else if (action == kActionInfluence && a->money > 0.0f) {
        int range = 5;
        const double score = InfluenceScore(*a, *b, range);
        // With the switch on, a computer-played target answers 5 without a roll. A successful roll
        // reaches 4 at the most.
        if (g_aiAlwaysAccepts && !IsHumanCountry(b->GetIndex())) {
            answer = 5;
        } else if (VQRand() % 100 < Round(score)) {
            // The first roll decided on success; this second one picks a value from 0 to range -
            // 1.
            answer = VQRand() % range;
        } else {
            answer = 1;
        }
    }
    // The period starts whatever the roll gave, so a failed attempt can't be repeated at once.
    QueueWaitingPeriod(a->GetIndex(), b->GetIndex());
    // The execution keeps the request's type and starts from its data; the lines below then set
    // the answer fields.
    auto execution = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, b->GetID(), request.GetData());
    if (action == kActionTrade || action == kActionTradeAgreement) {
        // Both trade actions leave the answer at 0, because the other country has yet to give it.
        // The new identity is drawn here and travels in the record, so all peers get the same one.
        execution->SetI32(42, 0).SetID(46, NewIdentity());
    } else {
        execution->SetI32(42, answer);
        // The short form: no deal, so bytes 54 to 239 are zero, the two flag bytes at the end too.
        for (size_t at = 54; at < 238; at += 4) execution->SetI32(at, 0);
        // The loop makes 46 writes of four bytes and ends at 54 + 46 * 4 = 238. The last two bytes
        // therefore need writes of their own.
        execution->SetU8(238, 0).SetU8(239, 0);
    }
    // The offer must be recorded before Publish, since the move there leaves execution empty and
    // its data out of reach. Only a record with 0 at offset 30 is kept as an open offer.
    if (FieldI32(request, 30) == 0 && IsAnsweredAction(action))
        RecordOffer(EOpenOffer::kProposal, a->GetIndex(), b->GetIndex(), CVQID(), execution->GetData());
    Publish(std::move(execution));
}

// Publishes the split of a war for one attacker and one defender, with all the identities it needs
// drawn on the host.
void OnSplitWar(const CVQEvent& request) {
    // The cast gives null for an identity that belongs to some other kind of object, so the check
    // below drops such a request too.
    auto* war = dynamic_cast<CVQWar*>(LookupDynamicObject(FieldID(request, Rec::kSplitRequestWar)));
    const int a = FieldI32(request, Rec::kSplitRequestFirst);
    const int b = FieldI32(request, Rec::kSplitRequestSecond);
    if (!war || !war->GetAttackers().IsMember(a) || !war->GetDefenders().IsMember(b)) return;
    CVQID fresh[6];
    for (CVQID& id : fresh) id = NewIdentity();
    auto split = std::make_unique<CVQRecordEvent>(_CVQEVT_SPLIT_WAR_, CountryID(a));
    split->SetID(26, war->GetID());
    // The identities are not stored in the order they are drawn. The first three go to 34, 50 and
    // 66 and the last three to 42, 58 and 74, which together fill offsets 34 to 81 without a gap.
    // The table has to match the record's layout.
    constexpr size_t kFreshOffsets[6] = {34, 50, 66, 42, 58, 74};
    for (int i = 0; i < 6; ++i) split->SetID(kFreshOffsets[i], fresh[i]);
    split->SetI32(Rec::kSplitWarValues, a).SetI32(Rec::kSplitWarValues + 4, b);
    Publish(std::move(split));
}

void OnAnnexation(const CVQEvent& request, uint16_t type) {
    const CVQCountry* x = GetCountry(FieldI32(request, Rec::kFirstCountry));
    const CVQCountry* y = GetCountry(FieldI32(request, Rec::kSecondCountry));
    if (!x || !y) return;
    // Declining needs no right to annex, so only the other two requests are held to
    // CanOfferAnnexation.
    if (type != _CVQEVT_REQ_DECLINE_ANNEXATION_ && !x->CanOfferAnnexation(y->GetIndex())) return;
    if (type == _CVQEVT_REQ_OFFER_ANNEXATION_) RecordOffer(EOpenOffer::kAnnexation, x->GetIndex(), y->GetIndex(), CVQID());
    // Each annexation execution is numbered 16 above its request. Renumbering one group in the
    // event catalogue without the other would publish the wrong event.
    const uint16_t execution = static_cast<uint16_t>(type + 16);
    // An offer goes to the country that is to be annexed; the other two executions go to the first
    // country.
    auto event = std::make_unique<CVQRecordEvent>(execution, type == _CVQEVT_REQ_OFFER_ANNEXATION_ ? y->GetID() : x->GetID());
    event->SetI32(Rec::kFirstCountry, x->GetIndex()).SetI32(Rec::kSecondCountry, y->GetIndex());
    Publish(std::move(event));
}

// Looks up the alliance and both countries once, and each case then checks the ones it uses, as
// either country may be null here. Which country acts depends on the request: the second one
// joins, leaves, invites or bans, while the first one asks to join.
void OnAllianceRequest(const CVQEvent& request, uint16_t type) {
    auto* alliance = dynamic_cast<CVQAlliance*>(LookupDynamicObject(FieldID(request, Rec::kAllianceID)));
    if (!alliance) return;
    const int firstId = FieldI32(request, Rec::kAllianceFirst);
    const int secondId = FieldI32(request, Rec::kAllianceSecond);
    CVQCountry* first = GetCountry(firstId);
    CVQCountry* second = GetCountry(secondId);
    const int members = alliance->GetMemberCount();
    const int leaderId = alliance->GetLeader();
    switch (type) {
        case _CVQEVT_REQ_DESTROY_ALLIANCE_:
            // Only the leader can dissolve the alliance, so the requesting country must be the one
            // that leads it.
            if (members < 1 || leaderId != secondId || !second) return;
            SendWithCooldown(*second, AllianceEvent(_CVQEVT_EXEC_DESTROY_ALLIANCE_, secondId, *alliance, secondId), secondId);
            return;
        case _CVQEVT_REQ_LEAVE_ALLIANCE_:
            // Leaving needs at least one other member to stay behind; a single member has to use
            // the destroy request. The waiting period is set toward the leader, and the flag byte
            // of the request is passed on unchanged.
            if (members < 2 || !second || !second->CanLeaveAlliance(alliance)) return;
            SendWithCooldown(*second,
                             AllianceEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, secondId, *alliance, secondId,
                                           FieldU8(request, Rec::kAllianceFlag)),
                             leaderId);
            return;
        case _CVQEVT_REQ_JOIN_ALLIANCE_:
            if (members < 1 || !first || !second || !second->CanJoinAlliance(alliance)) return;
            // The old alliance is left before the new one is joined, so that the country is not a
            // member of both at once.
            if (second->alliance)
                Publish(AllianceEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, secondId, *second->alliance,
                                      second->alliance->GetLeader()));
            Publish(AllianceEvent(_CVQEVT_EXEC_JOIN_ALLIANCE_, firstId, *alliance, secondId));
            Publish(AllianceEvent(_CVQEVT_ALLIANCE_SUB_OFFER_, firstId, *alliance, secondId));
            // Runs after the join has been published, because the new member takes on its allies'
            // wars as a member.
            BringIntoAlliesWars(secondId, firstId, true);
            return;
        case _CVQEVT_REQ_INVITE_ALLIANCE_:
            if (!first) return;
            if (members >= 1 && second && first->CanJoinAlliance(alliance)) {
                // The mark is set on the sender's own relation toward the invited country. The
                // request to join below does the same toward the leader.
                second->GetRelation(firstId).invited = 1;
                // The offer is kept for an answer only when the inviting country belongs to the
                // alliance it invites to.
                if (second->alliance == alliance) RecordOffer(EOpenOffer::kInvitation, secondId, firstId, alliance->GetID());
                SendWithCooldown(*second, AllianceEvent(_CVQEVT_EXEC_INVITE_ALLIANCE_, firstId, *alliance, secondId), firstId);
                Publish(AllianceEvent(_CVQEVT_ALLIANCE_ADD_OFFER_, firstId, *alliance, secondId));
            }
            if (members < 2) Publish(AllianceEvent(_CVQEVT_ALLIANCE_SUB_OFFER_, firstId, *alliance, secondId));
            return;
        case _CVQEVT_REQ_ASKJOIN_ALLIANCE_:
            if (!first || members < 1 || !first->CanJoinAlliance(alliance)) return;
            first->GetRelation(leaderId).invited = 1;
            RecordOffer(EOpenOffer::kJoinRequest, firstId, leaderId, alliance->GetID());
            SendWithCooldown(*first, AllianceEvent(_CVQEVT_EXEC_ASKJOIN_ALLIANCE_, leaderId, *alliance, firstId), leaderId);
            // The asking country stands in both country fields. A declined request to join
            // publishes the matching removal with the same two values, so the two must change
            // together.
            Publish(AllianceEvent(_CVQEVT_ALLIANCE_ADD_OFFER_, firstId, *alliance, firstId));
            // This is the one alliance case that also queues the seven-day period.
            QueueWaitingPeriod(firstId, leaderId);
            return;
        case _CVQEVT_REQ_BANNED_FROM_ALLIANCE_:
            // Banning needs two members at least, and CanBanFromAlliance decides whether the
            // second country may remove the first.
            if (members < 2 || !first || !second || !second->CanBanFromAlliance(alliance, firstId)) return;
            SendWithCooldown(*second, AllianceEvent(_CVQEVT_EXEC_BANNED_FROM_ALLIANCE_, firstId, *alliance, secondId), firstId);
            return;
        case _CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_:
            if (members < 1 || !first || !second || !second->CanJoinAlliance(alliance)) return;
            Publish(AllianceEvent(_CVQEVT_EXEC_DECLINE_ALLIANCE_OFFER_, firstId, *alliance, secondId));
            Publish(AllianceEvent(_CVQEVT_ALLIANCE_SUB_OFFER_, firstId, *alliance, secondId));
            return;
        case _CVQEVT_REQ_DECLINE_ALLIANCE_JOIN_:
            // The country turned away is the first one. The refusal is sent in the name of the
            // alliance's current leader, whatever second country the request holds.
            if (members < 1 || !first) return;
            Publish(AllianceEvent(_CVQEVT_EXEC_DECLINE_ALLIANCE_JOIN_, firstId, *alliance, leaderId));
            Publish(AllianceEvent(_CVQEVT_ALLIANCE_SUB_OFFER_, firstId, *alliance, firstId));
            return;
        default:
            return;
    }
}

void OnPeaceAnswer(const CVQEvent& request, uint16_t type) {
    const CVQCountry* x = GetCountry(FieldI32(request, 26));
    const int y = FieldI32(request, Rec::kPeaceAnswerCountry);
    // An answer that arrives after the war between the two has ended is dropped here.
    if (!x || !x->GetRelation(y).war) return;
    auto answer = std::make_unique<CVQRecordEvent>(static_cast<uint16_t>(type + 16), x->GetID());
    answer->SetID(Rec::kPeaceAnswerOffer, FieldID(request, Rec::kPeaceAnswerOffer)).SetI32(Rec::kPeaceAnswerCountry, y);
    Publish(std::move(answer));
}

// Decodes the request, corrects it against the war and encodes the same structure again as the
// execution, so the fields not touched here reach the peers as they were sent.
void OnPeaceOffer(const CVQEvent& request) {
    CVQCreatePeaceOfferEventData offer;
    if (!DecodeRecord(request.GetData(), offer)) return;
    const auto* war = dynamic_cast<CVQWar*>(LookupDynamicObject(offer.war));
    // Both parties must exist: the other one gets the notice and the proposer's waiting period.
    if (!war || !GetCountry(offer.proposer) || !GetCountry(offer.otherParty)) return;
    // Decides which side of the war is the proposer's own, so that the two switches below are each
    // tested against the right member count.
    const bool attacker = war->GetAttackers().IsMember(offer.proposer);
    const CVQAlliance& own = attacker ? war->GetAttackers() : war->GetDefenders();
    const CVQAlliance& other = attacker ? war->GetDefenders() : war->GetAttackers();
    // The switches are cleared for a side of one country, where there are no other members they
    // could apply to.
    if (own.GetMemberCount() <= 1) offer.proposerSwitch = 0;
    if (other.GetMemberCount() <= 1) offer.otherSwitch = 0;
    // The header still describes the request. Without these three lines the block would go out
    // under the request's type and addressee.
    offer.header.type = _CVQEVT_EXEC_CREATE_PEACE_OFFER_;
    offer.header.addressee = CountryID(offer.proposer);
    offer.header.date = SDateStamp();
    std::optional<EventBlock> block = EncodeRecord(offer);
    // If encoding fails, nothing has been sent yet, and neither the notice nor the waiting period
    // follows.
    if (!block) return;
    Publish(std::make_unique<CVQEvent>(std::move(*block)));
    // The notice names the peace offer only by its identity, so it goes out after the execution
    // that creates the offer.
    auto notice = std::make_unique<CVQRecordEvent>(_CVQEVT_OFFER_PEACE_, CountryID(offer.otherParty));
    notice->SetID(Rec::kPeaceAnswerOffer, offer.peaceOffer).SetI32(Rec::kPeaceAnswerCountry, offer.proposer);
    CVQEvent::PostBroadcast(std::move(notice));
    RecordOffer(EOpenOffer::kPeace, offer.proposer, offer.otherParty, offer.peaceOffer);
    QueueWaitingPeriod(offer.proposer, offer.otherParty);
}

bool AtWarWithMemberOf(const CVQCountry& country, const CVQAlliance& alliance) {
    // Removed members can still hang in the list with their flag set, so they have to be skipped.
    // An alliance without members gives false.
    for (auto* node = alliance.GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed && country.GetRelation(node->value).war) return true;
    return false;
}

std::unique_ptr<CVQRecordEvent> WarEvent(uint16_t type, int addressee, int attacker, int defender, const CVQID& first,
                                         const CVQID& second, const CVQID& third) {
    auto war = std::make_unique<CVQRecordEvent>(type, CountryID(addressee));
    war->SetID(Rec::kWarFirst, first)
        .SetID(Rec::kWarSecond, second)
        .SetID(Rec::kWarThird, third)
        .SetI32(Rec::kWarAttacker, attacker)
        .SetI32(Rec::kWarDefender, defender)
        .SetU8(Rec::kWarFlag, 0);
    return war;
}

void OnSetupWar(const CVQEvent& request) {
    CVQCountry* a = GetCountry(FieldI32(request, Rec::kWarAttacker));
    CVQCountry* d = GetCountry(FieldI32(request, Rec::kWarDefender));
    // The request's flag byte only takes part in this check. The war events built below carry 0 in
    // that field.
    if (!a || !d || !a->CanDeclareWarOn(d->GetIndex(), FieldU8(request, Rec::kWarFlag) != 0)) return;
    const int aId = a->GetIndex();
    const int dId = d->GetIndex();
    // A neutral attacked by one side of the great war joins the other side instead.
    if (!d->alliance && dId != kCountryNoWarTarget && g_global &&
        g_global->AreAxisAndAlliesLeadersAtWar() &&
        (g_global->allies->IsMember(aId) || g_global->axis->IsMember(aId))) {
        // Picks the side the attacker is not on: an Axis attacker drives the neutral to the
        // Allies, an Allied one to the Axis.
        CVQAlliance* other = g_global->axis->IsMember(aId) ? g_global->allies : g_global->axis;
        CVQWar* greatWar = g_global->GetAxisAlliesWar();
        // A neutral already at war with a member of that side can't join it, and the attack then
        // goes on as an ordinary war.
        if (greatWar && !AtWarWithMemberOf(*d, *other)) {
            Publish(AllianceEvent(_CVQEVT_EXEC_JOIN_ALLIANCE_, dId, *other, dId, 1));
            BringIntoAlliesWars(dId, other->GetLeader(), true);
            // The declaration carries the identity of the war already running and two empty ones,
            // because no new war is set up.
            CVQEvent::ProcessNow(WarEvent(_CVQEVT_THEY_DECLARE_WAR_, dId, aId, dId, greatWar->GetID(), CVQID(), CVQID()));
            return;
        }
    }
    a->GetRelation(dId).warDeclared = 1;
    // The identities are drawn in separate statements because C++ does not fix the order in which
    // the arguments of a call are evaluated.
    const CVQID first = NewIdentity();
    const CVQID second = NewIdentity();
    const CVQID third = NewIdentity();
    // The record takes them as third, first, second. This differs from the order of drawing and
    // must stay so to fit the fields.
    SendWithCooldown(*a, WarEvent(_CVQEVT_EXEC_SETUP_WAR_, aId, aId, dId, third, first, second), dId);
}

void OnTwoCountryRequest(const CVQEvent& request, uint16_t type) {
    const CVQCountry* x = GetCountry(FieldI32(request, Rec::kFirstCountry));
    if (!x) return;
    // The second country is the one that sent the request, and the first, x, receives the
    // execution.
    const int s = FieldI32(request, Rec::kSecondCountry);
    // The asked country answers from its own machine.
    if (type == _CVQEVT_REQ_OFFER_MILITARY_ACCESS_) RecordOffer(EOpenOffer::kAccess, s, x->GetIndex(), CVQID());
    const uint16_t execution = static_cast<uint16_t>(type == kGuaranteeRequest ? type + 16 : type + 8);
    auto event = std::make_unique<CVQRecordEvent>(execution, x->GetID());
    event->SetI32(Rec::kFirstCountry, x->GetIndex()).SetI32(Rec::kSecondCountry, s).SetU8(Rec::kTwoCountryBytes, 1);
    Publish(std::move(event));
    const bool accessAnswer = type == _CVQEVT_REQ_ACCEPT_MILITARY_ACCESS_ || type == _CVQEVT_REQ_DECLINE_MILITARY_ACCESS_;
    // Accepting or declining access answers a request somebody else made, so it starts no waiting
    // period. The other requests make the sender wait.
    if (!accessAnswer) QueueWaitingPeriod(s, x->GetIndex());
}

// Gathers the provinces the new country can get, publishes its creation, then hands over each
// province and, if asked, the units in it.
void OnLiberation(const CVQEvent& request) {
    const int v = FieldI32(request, Rec::kFirstCountry);
    CVQCountry* owner = GetCountry(FieldI32(request, Rec::kSecondCountry));
    // The country to be freed must have a valid index and must not exist yet.
    if (!owner || v < 0 || v >= kCountryCount || GetCountry(v)) return;
    const int o = owner->GetIndex();
    const uint8_t handUnits = FieldU8(request, 34);
    const uint8_t noPuppet = FieldU8(request, 35);
    const uint8_t passedOn = FieldU8(request, 36);
    const CVQCountryCreationInfo* info = GetCountryCreationInfo(v);
    std::vector<int> provinces;
    // Adds a province once at most, and only if the owner holds it and it is neither the owner's
    // capital nor its fallback capital.
    auto consider = [&](int id, bool mustBeHidden) {
        const CProvince* p = GetProvince(id);
        if (!p || p->GetOwnerId() != o || id == owner->capital || id == owner->capitalFallback) return;
        if (mustBeHidden && p->IsVisibleTo(o)) return;
        if (std::find(provinces.begin(), provinces.end(), id) == provinces.end()) provinces.push_back(id);
    };
    if (info) {
        for (int id : info->minimum) consider(id, false);
        // Provinces of the extra list join only when the owner can't see them; those of the
        // minimum list have no such condition.
        for (int id : info->extra) consider(id, true);
    }
    if (!provinces.empty()) {
        // The record's size depends on the number of provinces, so the list has to be complete
        // before the event is made.
        auto create = std::make_unique<CVQRecordEvent>(_CVQEVT_CREATE_COUNTRY_, owner->GetID(), provinces.size());
        create->SetI32(Rec::kCreateNew, v)
            .SetI32(Rec::kCreateOwner, o)
            .SetU8(Rec::kCreateFlag, 1)
            .SetU8(Rec::kCreateSecondFlag, v == kCountryVichy ? 1 : 0)
            .SetU8(Rec::kCreateSwitch36, passedOn)
            .SetU8(Rec::kCreateSwitch35, noPuppet)
            .SetU16(Rec::kCreateCount, static_cast<uint16_t>(provinces.size()))
            .SetU16(Rec::CreateOwnerTypeAt(provinces.size()), owner->GetID().type)
            .SetI32(Rec::CreateOwnerIdAt(provinces.size()), o);
        // Each province takes four bytes, so the third one lies 8 bytes after the first. The owner
        // fields set above have their offsets worked out from the same count.
        for (size_t i = 0; i < provinces.size(); ++i) create->SetI32(Rec::kCreateFirstProvince + 4 * i, provinces[i]);
        // The creation goes out first, as the events after it are addressed to the new country.
        Publish(std::move(create));
        for (int id : provinces) {
            auto control = std::make_unique<CVQRecordEvent>(_CVQEVT_PROVCHANGECONTROL_, CountryID(v));
            control->SetI32(Rec::kProvEventProvince, id).SetU8(Rec::kProvEventByte, 0);
            Publish(std::move(control));
            if (!handUnits) continue;
            // The identities are collected before anything is published, because a change of
            // allegiance could alter the unit list while it is being walked.
            std::vector<CVQID> units;
            for (auto* node = GetProvince(id)->GetUnitList().GetHeadNode(); node; node = node->next) {
                const CVQUnit* unit = node->value;
                if (node->removed || !unit) continue;
                const int country = unit->GetControllingCountryId();
                // Units of other countries standing in the province keep their allegiance.
                if (country == o) units.push_back(unit->GetID());
            }
            for (const CVQID& unit : units) {
                auto allegiance = std::make_unique<CVQRecordEvent>(_CVQEVT_SWITCH_ALLEGIANCE_, CountryID(v));
                allegiance->SetID(Rec::kUnitObject, unit).SetU8(Rec::kUnitFirst, 1);
                Publish(std::move(allegiance));
            }
        }
    }
    if (!noPuppet) {
        auto puppet = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, CountryID(v));
        // Uses the same offsets as OnProposal: the former owner at 34, the new country at 38 and
        // the answer, already 1, at 42.
        puppet->SetI32(26, kActionPuppet).SetI32(30, 2).SetI32(34, o).SetI32(38, v).SetI32(42, 1);
        CVQEvent::PostBroadcast(std::move(puppet));
    }
}

// Both countries must exist. The giver then waits seven days before its next request to the
// receiver.
void OnTechnologyGift(const CVQEvent& request) {
    const CVQCountry* giver = GetCountry(FieldI32(request, Rec::kTechGiver));
    const CVQCountry* receiver = GetCountry(FieldI32(request, Rec::kTechReceiver));
    if (!giver || !receiver) return;
    auto gift = std::make_unique<CVQRecordEvent>(_CVQEVT_GET_TECH_, receiver->GetID());
    gift->SetID(Rec::kTechID, FieldID(request, Rec::kTechID))
        .SetI32(Rec::kTechGiver, giver->GetIndex())
        .SetI32(Rec::kTechReceiver, receiver->GetIndex());
    Publish(std::move(gift));
    QueueWaitingPeriod(giver->GetIndex(), receiver->GetIndex());
}

}  // namespace

int HandleDiplomacyServerEvent(CVQEvent* event) {
    if (!event || !IsAuthoritative()) return kEventNotHandled;
    // This comes before the handlers, so an answer uses up its offer even when its handler then
    // turns the request down.
    TakeAnsweredOffer(*event);
    const uint16_t type = event->GetType();
    switch (type) {
        case _CVQEVT_DIPLOMATIC_EVENT_: OnProposal(*event); break;
        case _CVQEVT_REQUEST_SPLIT_WAR_: OnSplitWar(*event); break;
        case _CVQEVT_REQ_OFFER_ANNEXATION_:
        case _CVQEVT_REQ_SET_ANNEXATION_:
        case _CVQEVT_REQ_DECLINE_ANNEXATION_: OnAnnexation(*event, type); break;
        case _CVQEVT_REQ_ACCEPT_PEACE_:
        case _CVQEVT_REQ_DECLINE_PEACE_: OnPeaceAnswer(*event, type); break;
        case _CVQEVT_REQ_CREATE_PEACE_OFFER_: OnPeaceOffer(*event); break;
        case _CVQEVT_REQ_SETUP_WAR_: OnSetupWar(*event); break;
        case kGuaranteeRequest:
        case _CVQEVT_REQ_INSULT_:
        case _CVQEVT_REQ_CLAIM_THRONE_:
        case _CVQEVT_REQ_OFFER_MILITARY_ACCESS_:
        case _CVQEVT_REQ_ACCEPT_MILITARY_ACCESS_:
        case _CVQEVT_REQ_DECLINE_MILITARY_ACCESS_:
        case _CVQEVT_REQ_CANCEL_MILITARY_ACCESS_:
        case _CVQEVT_REQ_REVOKE_MILITARY_ACCESS_:
        case _CVQEVT_REQ_WARNING_: OnTwoCountryRequest(*event, type); break;
        case _CVQEVT_LIBERATE_VASSAL_: OnLiberation(*event); break;
        case _CVQEVT_GET_TECH_: OnTechnologyGift(*event); break;
        default:
            // The alliance requests are recognised by their range of numbers, so they have to stay
            // consecutive in the catalogue. OnAllianceRequest ignores a number in the range that
            // it has no case for.
            if (type >= _CVQEVT_REQ_DESTROY_ALLIANCE_ && type <= _CVQEVT_REQ_DECLINE_ALLIANCE_JOIN_)
                OnAllianceRequest(*event, type);
            break;
    }
    // The result is the same whether or not a handler ran, so callers can't tell from it that a
    // request was carried out.
    return kEventNotHandled;
}
