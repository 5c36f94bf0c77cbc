// The host's decisions on military access, guarantees of independence and the ends of a puppet
// relation, carried out alike on every machine. They change relation entries, overlords,
// military-control bytes and money, and tell the local player.
#include "country/Country.h"

#include "core/GameClock.h"
#include "country/CountryTagTable.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/CommandEvents.h"
#include "events/VQEvent.h"
#include "events/servers/ServerEvents.h"
#include "shell/GameMessages.h"

#include <algorithm>

namespace {

// A diplomatic action costing more than this is not charged.
constexpr int kFreeActionCost = 100000;
constexpr int kAskAccessAction = 8;
constexpr int kCancelAccessAction = 9;
constexpr int kRevokeAccessAction = 10;
constexpr int kGuaranteeAction = 14;
// A broken guarantee is dated this many years back, so it no longer counts as recent.
constexpr int kBrokenGuaranteeYears = 10;

// Game message kinds.
constexpr int kMessageAccessGrantedToUs = 100, kMessageAccessDeclinedToUs = 101, kMessageAccessGranted = 102,
              kMessageAccessCancelledToUs = 103, kMessageAccessCancelled = 104, kMessageAccessRevokedToUs = 105,
              kMessageAccessRevoked = 106, kMessageGuaranteedUs = 98, kMessageWeGuarantee = 99;

bool IsPlayedHere(int country) { return country >= 0 && country < kCountryCount && g_humanPlayerFlags[country] == 1; }
std::string NameOf(int country) { return CountryNameFromId(country); }

// The payer pays the action's price toward the other country, unless it is beyond charging.
void PayActionCost(CVQCountry& payer, int action, int other) {
    const int cost = payer.GetDiplomacy().GetActionCost(action, 0, other);
    if (cost <= kFreeActionCost) payer.money -= static_cast<float>(cost);
}

// The acting country of a two-country record, when it is a country id.
int ActingCountry(const CVQEvent& event) {
    const int actor = DecodeEvent<CVQTwoCountryEventData>(event).actor;
    return actor >= 0 && actor < kCountryCount ? actor : -1;
}

// The access of `country` through `other` becomes the value; the country is told when played
// here, the local player when neither is human; the country pays the action. The revocation's
// message to the others starts with an empty text, the grant's does not.
void SetOwnAccess(CVQCountry& country, int other, uint8_t access, int messageToUs, int messageToOthers, int action) {
    if (other < 0) return;
    country.GetRelation(other).access = access;
    if (IsPlayedHere(country.GetIndex()))
        PostMessageWithSubjectAnd1ArgAt(messageToUs, other, "", NameOf(other), 0);
    else if (!IsPlayedHere(other) && access == 0)
        PostMessageWithSubjectAnd2ArgsAt(messageToOthers, other, "", NameOf(other), NameOf(country.GetIndex()), 0);
    else if (!IsPlayedHere(other))
        PostMessageWithSubjectAnd1ArgAt(messageToOthers, other, NameOf(other), NameOf(country.GetIndex()), 0);
    PayActionCost(country, action, other);
}

}  // namespace

int CVQCountry::OnExecAcceptMilitaryAccess(CVQEvent* event) {
    SetOwnAccess(*this, ActingCountry(*event), 1, kMessageAccessGrantedToUs, kMessageAccessGranted, kAskAccessAction);
    return kEventConsumed;
}

int CVQCountry::OnExecDeclineMilitaryAccess(CVQEvent* event) {
    const int refuser = ActingCountry(*event);
    if (refuser < 0) return kEventConsumed;
    if (IsPlayedHere(GetIndex()))
        PostMessageWithSubjectAnd1ArgAt(kMessageAccessDeclinedToUs, refuser, "", NameOf(refuser), 0);
    PayActionCost(*this, kAskAccessAction, refuser);
    return kEventConsumed;
}

int CVQCountry::OnExecCancelMilitaryAccess(CVQEvent* event) {
    CVQCountry* giver = GetCountry(ActingCountry(*event));
    if (!giver) return kEventConsumed;
    const int actor = giver->GetIndex();
    giver->GetRelation(GetIndex()).access = 0;
    if (IsPlayedHere(GetIndex()))
        PostMessageWithSubjectAnd1ArgAt(kMessageAccessCancelledToUs, actor, "", NameOf(actor), 0);
    else if (!IsPlayedHere(actor))
        PostMessageWithSubjectAnd1ArgAt(kMessageAccessCancelled, actor, NameOf(actor), NameOf(GetIndex()), 0);
    PayActionCost(*giver, kCancelAccessAction, GetIndex());
    return kEventConsumed;
}

int CVQCountry::OnExecRevokeMilitaryAccess(CVQEvent* event) {
    SetOwnAccess(*this, ActingCountry(*event), 0, kMessageAccessRevokedToUs, kMessageAccessRevoked, kRevokeAccessAction);
    return kEventConsumed;
}

int CVQCountry::OnExecGuarantee(CVQEvent* event) {
    CVQCountry* guarantor = GetCountry(ActingCountry(*event));
    if (!guarantor) return kEventConsumed;
    const int actor = guarantor->GetIndex();
    guarantor->GetRelation(GetIndex()).SetGuaranteedDate(GetCurrentDate());
    if (IsPlayedHere(GetIndex()))
        PostMessageWithSubjectAnd1ArgAt(kMessageGuaranteedUs, actor, "", NameOf(actor), 0);
    else if (IsPlayedHere(actor))
        PostMessageWithSubjectAnd1ArgAt(kMessageWeGuarantee, actor, "", NameOf(GetIndex()), 0);
    PayActionCost(*guarantor, kGuaranteeAction, GetIndex());
    return kEventConsumed;
}

int CVQCountry::OnBreakGuarantee(CVQEvent* event) {
    const int guaranteed = FieldI32(*event, Rec::kPayload);
    if (guaranteed < 0 || guaranteed >= kCountryCount) return kEventConsumed;
    const CGameDate now = GetCurrentDate();
    GetRelation(guaranteed).SetGuaranteedDate(
        CGameDate(now.GetHour(), now.GetDay(), now.GetMonth(), now.GetYear() - kBrokenGuaranteeYears));
    return kEventConsumed;
}

int CVQCountry::OnEndPuppet(CVQEvent*) {
    overlord = 0;
    std::fill(std::begin(control), std::end(control), false);
    return kEventConsumed;
}

int CVQCountry::OnEndMastery(CVQEvent* event) {
    CVQCountry* puppet = GetCountry(FieldI32(*event, Rec::kPayload));
    if (!puppet) return kEventConsumed;
    puppet->overlord = 0;
    puppet->control[GetIndex()] = false;
    return kEventConsumed;
}
