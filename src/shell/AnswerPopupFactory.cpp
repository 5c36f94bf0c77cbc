/*
 * Turns a request to answer a diplomatic offer into a pop-up window of the matching kind, or hands
 * it to a replacement creator while one is set. The two builders at the end fill a request, and
 * OpenAnswerPopup then consults the one creator slot shared by all callers.
 */
#include "shell/AnswerPopupFactory.h"

#include "screens/AnswerPopups.h"
#include "shell/Player.h"

#include <utility>

namespace {

void MakeRealPopup(CVQPlayer& player, const SAnswerPopupRequest& request) {
    // Each pop-up joins the player's list in its base constructor.
    switch (request.kind) {
        case EAnswerPopup::kDemandTerritory: new CVQAnswerDemandTerritoryWindow(&player, request.country); break;
        // The trade window is built from the record alone; request.country is not passed on for
        // this kind.
        case EAnswerPopup::kTrade: new CVQAnswerTradeWindow(&player, request.record); break;
        case EAnswerPopup::kNonAggression: new CVQAnswerNonAggressionWindow(&player, request.country); break;
        case EAnswerPopup::kMilitaryAccess: new CVQAnswerOfferMilitaryAccessWindow(&player, request.country); break;
        case EAnswerPopup::kAnnexation: new CVQAnswerOfferAnnexationWindow(&player, request.country); break;
        case EAnswerPopup::kPeace: new CVQAnswerOfferPeaceWindow(&player, request.identity, request.country); break;
        case EAnswerPopup::kInvitation: new CVQAnswerInvitationWindow(&player, request.identity, request.country); break;
        case EAnswerPopup::kJoin: new CVQAnswerJoinWindow(&player, request.identity, request.country); break;
    }
}

// A function-local static is constructed on first use, so the slot is ready even during static
// initialisation elsewhere.
AnswerPopupCreator& Creator() {
    static AnswerPopupCreator creator;
    return creator;
}

}  // namespace

// Returns the creator previously in force so that a caller can put it back; setting an empty one
// brings back the real windows.
AnswerPopupCreator SetAnswerPopupCreator(AnswerPopupCreator creator) {
    return std::exchange(Creator(), std::move(creator));
}

void OpenAnswerPopup(CVQPlayer& player, const SAnswerPopupRequest& request) {
    if (const AnswerPopupCreator& creator = Creator())
        creator(player, request);
    else
        MakeRealPopup(player, request);
}

SAnswerPopupRequest AnswerPopupFor(EAnswerPopup kind, int country, const CVQID& identity) {
    SAnswerPopupRequest request;
    request.kind = kind;
    request.country = country;
    request.identity = identity;
    return request;
}

SAnswerPopupRequest TradeAnswerPopupFor(int country, std::span<const uint8_t> record) {
    SAnswerPopupRequest request = AnswerPopupFor(EAnswerPopup::kTrade, country);
    // Copies the bytes, so the request does not depend on the caller's buffer afterwards.
    request.record.assign(record.begin(), record.end());
    return request;
}
