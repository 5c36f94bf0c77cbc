// What the game state allows a client to ask for: each rule below is what the game's own sender
// guarantees before it sends the request (an open offer it answers, an action the country may take
// now, a count the convoy holds). The host checks the same before it runs or relays the request.
#include "core/Identity.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/EventBytes.h"
#include "events/EventRecords.h"
#include "events/servers/OpenOffers.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/ServerRequestAuthority.h"
#include "events/servers/Servers.h"
#include "military/Convoy.h"

#include <cmath>

namespace {

constexpr int kActionCancelTrade = 22, kActionCancelPeace = 23, kLastAction = 27;

// 144: a proposal the country may make now (its cost included), or an answer to an open one.
const char* ProposalRefusal(std::span<const uint8_t> data, int country) {
    const int action = EventBytes::ReadI32(data, 26);
    const int status = EventBytes::ReadI32(data, 30);
    if (status != 0) return nullptr;  // answers: the open offer (ClientRequestRefusal)
    const CVQCountry* actor = GetCountry(country);
    const int target = EventBytes::ReadI32(data, 38);
    const CVQID object = ReadIdentity(data, 46);
    if (action < 0 || action > kLastAction) return "field 26: no such action";
    if (!actor || !actor->IsDiplomaticActionAvailable(action, 0, target, object))
        return "field 26: an action the country may not take toward field 38 now";
    // A cancellation names the treaty it ends: one that binds the two countries.
    if (action == kActionCancelTrade || action == kActionCancelPeace) {
        const auto* treaty = dynamic_cast<const CVQTreaty*>(LookupDynamicObject(object));
        const bool binds = treaty && ((treaty->m_country1 == country && treaty->m_country2 == target) ||
                                      (treaty->m_country2 == country && treaty->m_country1 == target));
        if (!binds) return "field 46: not a treaty between the two countries";
    }
    return nullptr;
}

}  // namespace

const char* ClientRequestRefusal(uint16_t type, std::span<const uint8_t> data, int country) {
    if (IsOfferAnswer(type, data)) {
        if (type == _CVQEVT_DIPLOMATIC_EVENT_) {
            const int status = EventBytes::ReadI32(data, 30);
            if (status != 1 && status != 2) return "field 30: no such answer";
        }
        const SOpenOffer* offer = FindOfferAnswered(type, data);
        if (!offer) return "no open offer to the country that it answers";
        if (offer->to != country) return "the offer was made to another country";
        return nullptr;
    }
    switch (type) {
        case _CVQEVT_DIPLOMATIC_EVENT_: return ProposalRefusal(data, country);
        case _CVQEVT_REQ_INVITE_ALLIANCE_: {
            const CVQCountry* inviter = GetCountry(country);
            const CVQID alliance = ReadIdentity(data, Rec::kAllianceID);
            if (!inviter || !inviter->alliance || inviter->alliance->GetID() != alliance)
                return "field 30: not the inviting country's alliance";
            return nullptr;
        }
        case _CVQEVT_ADD_ESCORTS_:
        case _CVQEVT_ADD_TRANSPORTS_:
        case _CVQEVT_REM_ESCORTS_:
        case _CVQEVT_REM_TRANSPORTS_: {
            const auto* convoy = dynamic_cast<const CConvoy*>(LookupDynamicObject(ReadIdentity(data, 26)));
            if (!convoy || !ConvoyRequestPasses(type, *convoy, EventBytes::ReadI32(data, 34)))
                return "field 34: a count below 0 or more than the pool or the convoy holds";
            return nullptr;
        }
        default: return nullptr;
    }
}

void TakeClientAnswer(uint16_t type, std::span<const uint8_t> data) {
    if (IsOfferAnswer(type, data)) TakeOpenOffer(FindOfferAnswered(type, data));
}
