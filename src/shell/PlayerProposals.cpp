// The human player's side of proposals and leader news: a proposal that reaches the country this
// machine plays becomes an answer pop-up, made through the replaceable creator of
// AnswerPopupFactory.h (or, for military control, a trade agreement under the automatic answer
// and a peace offer to a country without land, an answer at once); the country's own
// bookkeeping runs on every machine as before. Leader news is posted as messages.
#include "shell/Player.h"

#include "core/Random.h"
#include "country/Country.h"
#include "events/servers/ServerEvents.h"
#include "military/Leader.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "screens/AnswerPopups.h"
#include "screens/UnitWindow.h"
#include "shell/AnswerPopupFactory.h"
#include "shell/GameMessages.h"
#include "shell/Settings.h"
#include "world/Province.h"

#include <chrono>

namespace {

// Offsets of the diplomatic record.
constexpr size_t kDipAction = 26, kDipStatus = 30, kDipActor = 34;
constexpr int kProposed = 0;
constexpr int kMilitaryControl = 11, kDemandTerritory = 17, kTradeDeal = 18, kNonAggression = 19,
              kTradeAgreement = 21;
// The offer of annexation names the offering country first, the access offer second.
constexpr size_t kAnnexationOffering = Rec::kFirstCountry, kAccessOffering = Rec::kSecondCountry;
// Leader news waits until the game has run this long.
constexpr int kLeaderNewsHours = 10 * 24;
constexpr int kLeaderDiesKind = 114, kOtherLeaderDiesKind = 115, kLeaderNewKind = 116;

}  // namespace

CRandomGenerator& GetTradeAnswerRandom() {
    static CRandomGenerator generator(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}

int CVQPlayer::OnDiplomaticEvent(CVQEvent* event) {
    CVQCountry::OnDiplomaticEvent(event);
    if (!event || !IsLocalHuman() || FieldI32(*event, kDipStatus) != kProposed) return kEventConsumed;
    const int proposer = FieldI32(*event, kDipActor);
    switch (FieldI32(*event, kDipAction)) {
        case kMilitaryControl: AcceptMilitaryControl(proposer); break;
        case kDemandTerritory: OpenAnswerPopup(*this, AnswerPopupFor(EAnswerPopup::kDemandTerritory, proposer)); break;
        case kTradeDeal: OpenAnswerPopup(*this, TradeAnswerPopupFor(proposer, event->GetData())); break;
        case kNonAggression: OpenAnswerPopup(*this, AnswerPopupFor(EAnswerPopup::kNonAggression, proposer)); break;
        case kTradeAgreement:
            if (g_settings && g_settings->GetRecordInt(kSettingsAutoTradeReply) != 0) {
                // Decided here and sent as an answer the host checks against the open offer; the
                // draw is this machine's, so the peers' shared sequence stays in step.
                const CTradeDeal deal = CVQAnswerTradeWindow::DealFromRecord(event->GetData());
                const CVQCountry* other = GetCountry(proposer);
                const int chance = other ? other->GetTradeDealAcceptChance(GetIndex(), deal) : 0;
                if (GetTradeAnswerRandom().Next() % 100 < chance)
                    AcceptTradeDeal(proposer, deal);
                else
                    DeclineTradeDeal(proposer, deal);
            } else {
                OpenAnswerPopup(*this, TradeAnswerPopupFor(proposer, event->GetData()));
            }
            break;
        default: break;
    }
    return kEventConsumed;
}

int CVQPlayer::OnOfferMilitaryAccess(CVQEvent* event) {
    if (event && IsLocalHuman())
        OpenAnswerPopup(*this, AnswerPopupFor(EAnswerPopup::kMilitaryAccess, FieldI32(*event, kAccessOffering)));
    return kEventConsumed;
}

int CVQPlayer::OnOfferAnnexation(CVQEvent* event) {
    if (event && IsLocalHuman())
        OpenAnswerPopup(*this, AnswerPopupFor(EAnswerPopup::kAnnexation, FieldI32(*event, kAnnexationOffering)));
    return kEventConsumed;
}

int CVQPlayer::OnOfferPeace(CVQEvent* event) {
    if (!event) return kEventConsumed;
    // The offer counts as presented on every machine.
    CVQCountry::OnOfferPeace(event);
    if (!IsLocalHuman()) return kEventConsumed;
    const CVQID offer = FieldID(*event, Rec::kPeaceAnswerOffer);
    const int offering = FieldI32(*event, Rec::kPeaceAnswerCountry);
    if (ownedprovinces.empty())
        AcceptPeace(offering, offer);
    else
        OpenAnswerPopup(*this, AnswerPopupFor(EAnswerPopup::kPeace, offering, offer));
    return kEventConsumed;
}

int CVQPlayer::OnExecInviteAlliance(CVQEvent* event) {
    if (!event) return kEventConsumed;
    if (IsLocalHuman())
        OpenAnswerPopup(*this, AnswerPopupFor(EAnswerPopup::kInvitation, FieldI32(*event, Rec::kAllianceSecond),
                                              FieldID(*event, Rec::kAllianceID)));
    // The inviter's pending mark clears and it pays on every machine.
    CVQCountry::OnExecInviteAlliance(event);
    return kEventConsumed;
}

int CVQPlayer::OnExecAskJoinAlliance(CVQEvent* event) {
    if (!event) return kEventConsumed;
    if (IsLocalHuman())
        OpenAnswerPopup(*this, AnswerPopupFor(EAnswerPopup::kJoin, FieldI32(*event, Rec::kAllianceSecond),
                                              FieldID(*event, Rec::kAllianceID)));
    CVQCountry::OnExecAskJoinAlliance(event);
    return kEventConsumed;
}

int CVQPlayer::OnActivateLeader(CVQEvent* event) {
    if (!event) return kEventConsumed;
    const CVQLeader* leader = FindKnownLeader(FieldID(*event, Rec::kActivateLeader));
    CGameDate newsFrom = g_global ? g_global->GetStartDate() : GetCurrentDate();
    newsFrom.AddHours(kLeaderNewsHours);
    if (leader && IsLocalHuman() && newsFrom.GetTotalHours() <= GetCurrentDate().GetTotalHours()) {
        const CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kActivateUnit));
        const int province = unit && !unit->m_deleted ? unit->GetLocation() : capital;
        const CProvince* place = GetProvince(province);
        PostMessageWithSubjectAnd2ArgsAt(kLeaderNewKind, GetIndex(), "", leader->m_name, place ? place->GetName() : "",
                                         province);
    }
    CVQCountry::OnActivateLeader(event);
    return kEventConsumed;
}

int CVQPlayer::OnKillLeader(CVQEvent* event, int flag) {
    if (!event) return kEventConsumed;
    // Told before the country's handler runs: a death takes the leader out of the game.
    const CVQLeader* leader = FindKnownLeader(FieldID(*event, Rec::kLeaderEventLeader));
    if (leader && GetCountry(leader->m_countryId) && IsLocalHuman()) {
        if (leader->m_countryId == GetIndex()) {
            const CVQID unit = leader->m_unit ? leader->m_unit->GetID() : CVQID();
            PostMessageWith1ArgAtPosition(kLeaderDiesKind, GetIndex(), "", leader->m_name, unit,
                                          CUnitWindow::kWindowNumber);
        } else {
            PostMessageWithSubjectAnd1Arg(kOtherLeaderDiesKind, leader->m_countryId, "", leader->m_name);
        }
    }
    CVQCountry::OnKillLeader(event, flag);
    return kEventConsumed;
}
