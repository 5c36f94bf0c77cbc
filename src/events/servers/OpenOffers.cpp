#include "events/servers/OpenOffers.h"

#include "events/EventBytes.h"
#include "events/EventRecords.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets of the diplomatic action record.
constexpr size_t kAction = 26, kStatus = 30, kActor = 34, kTarget = 38, kTermsFirst = 54, kTermsEnd = 240;
constexpr int kMilitaryControl = 11, kDemandTerritory = 17, kTrade = 18, kNonAggression = 19,
              kTradeAgreement = 21;

std::vector<SOpenOffer> g_openOffers;

// Accepting or declining an offer of annexation (212, 213) or a request for access (268, 269).
bool IsTwoCountryAnswer(uint16_t type) { return type == 212 || type == 213 || type == 268 || type == 269; }

bool SameTerms(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() < kTermsEnd || b.size() < kTermsEnd) return false;
    return std::memcmp(a.data() + kTermsFirst, b.data() + kTermsFirst, kTermsEnd - kTermsFirst) == 0;
}

}  // namespace

void RecordOpenOffer(SOpenOffer offer) { g_openOffers.push_back(std::move(offer)); }

const SOpenOffer* FindOpenOffer(EOpenOffer kind, int from, int to, const CVQID& object) {
    for (const SOpenOffer& offer : g_openOffers)
        if (offer.kind == kind && offer.from == from && offer.to == to && offer.object == object) return &offer;
    return nullptr;
}

const SOpenOffer* FindAnsweredProposal(std::span<const uint8_t> answer) {
    if (answer.size() < kTermsEnd) return nullptr;
    const int action = EventBytes::ReadI32(answer, kAction);
    const int status = EventBytes::ReadI32(answer, kStatus);
    if (status != 1 && status != 2) return nullptr;
    // Military control and territory answers name the answering country first, the others the
    // proposer first.
    const bool answererFirst = action == kMilitaryControl || action == kDemandTerritory;
    const int proposer = EventBytes::ReadI32(answer, answererFirst ? kTarget : kActor);
    const int answerer = EventBytes::ReadI32(answer, answererFirst ? kActor : kTarget);
    for (const SOpenOffer& offer : g_openOffers) {
        if (offer.kind != EOpenOffer::kProposal || offer.from != proposer || offer.to != answerer) continue;
        const int asked = EventBytes::ReadI32(offer.record, kAction);
        switch (action) {
            case kMilitaryControl:
            case kDemandTerritory:
            case kNonAggression:
                if (asked == action) return &offer;
                break;
            // A trade agreement is answered as a trade with both agreement flags; the terms are
            // the offered ones, byte for byte.
            case kTrade:
                if ((asked == kTrade || asked == kTradeAgreement) && SameTerms(offer.record, answer)) return &offer;
                break;
            default: break;
        }
    }
    return nullptr;
}

const SOpenOffer* FindOfferAnswered(uint16_t type, std::span<const uint8_t> data) {
    // The alliance records: first country at 26, the alliance at 30, second country at 38; the
    // peace answer: the proposer at 26, the offer at 30, the answering country at 38.
    constexpr size_t kFirst = 26, kObject = 30, kSecond = 38;
    // The annexation and access answers: the country answered at 26, the answering one at 30.
    constexpr size_t kAnswered = 26, kAnswering = 30;
    if (IsTwoCountryAnswer(type)) {
        if (data.size() < kAnswering + 4) return nullptr;
        const EOpenOffer kind = type == 212 || type == 213 ? EOpenOffer::kAnnexation : EOpenOffer::kAccess;
        return FindOpenOffer(kind, EventBytes::ReadI32(data, kAnswered), EventBytes::ReadI32(data, kAnswering), CVQID());
    }
    if (data.size() < kSecond + 4) return nullptr;
    const int first = EventBytes::ReadI32(data, kFirst);
    const int second = EventBytes::ReadI32(data, kSecond);
    const CVQID object = ReadIdentity(data, kObject);
    switch (type) {
        case 215:
            // The invited country (second) joins its inviter's alliance, or the leader (first)
            // lets in the country (second) that asked.
            if (const SOpenOffer* invitation = FindOpenOffer(EOpenOffer::kInvitation, first, second, object))
                return invitation;
            return FindOpenOffer(EOpenOffer::kJoinRequest, second, first, object);
        // A decline: the country answered (the inviter, or the country that asked) first, the
        // declining country second.
        case 220: return FindOpenOffer(EOpenOffer::kInvitation, first, second, object);
        case 221: return FindOpenOffer(EOpenOffer::kJoinRequest, first, second, object);
        case 222:
        case 223: return FindOpenOffer(EOpenOffer::kPeace, first, second, object);
        case 144: return FindAnsweredProposal(data);
        default: return nullptr;
    }
}

bool IsOfferAnswer(uint16_t type, std::span<const uint8_t> data) {
    if (type == 144) return data.size() >= kStatus + 4 && EventBytes::ReadI32(data, kStatus) != 0;
    return type == 215 || (type >= 220 && type <= 223) || IsTwoCountryAnswer(type);
}

void TakeOpenOffer(const SOpenOffer* offer) {
    std::erase_if(g_openOffers, [offer](const SOpenOffer& open) { return &open == offer; });
}

void ClearOpenOffers() { g_openOffers.clear(); }

size_t OpenOfferCount() { return g_openOffers.size(); }
