// The daily treaty upkeep and the settlement of the trade agreements carried over land.
#include "rules/Global.h"

#include "country/Country.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "military/Unit.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Works through the global treaty list in two passes that share the countries' relation flags and
// stocks. ResetCountryNeighbourFlags clears what the countries hold about trade and
// non-aggression, sets it again from the treaties that still stand and deletes the others.
// CheckDiplomaticPaths settles the trades: a barred one is put up for cancelling by an event, an
// oversea one is left alone, and one over land moves its goods in full or not at all. The
// settlement skips a treaty with a missing country, so it counts on the reset having run first.
constexpr int kActionCancelTradeAgreement = 22;
constexpr int kStatusCancelRequest = 3;
constexpr CVQID kDiplomacyServer{kIdTypeServer, 7};

// A country's stock of the resource (index 0 oil .. 5 supplies).
float& Stock(CVQCountry& country, int resource) {
    // The pointer is used unchecked, so the index must stay within 0 to 5, as in the loops over
    // m_amounts.
    return *country.StockOf(resource);
}

// Goes to all servers and carries only the convoy's identity; the caller checks beforehand that
// the identity still leads to a convoy.
void PostConvoyCancel(const CVQID& convoy) {
    CVQIdentityEventData record;
    record.header.type = _CVQEVT_CONVOY_CANCEL_;
    record.header.addressee = g_allServersID;
    record.object = convoy;
    CVQEvent::PostRequest(std::make_unique<CVQConvoyEvent>(record));
}

// The treaty stays in the list and untouched here. Its identity travels in the created field, with
// its first country as the actor and its second as the target.
void PostCancelRequest(const CVQTreaty& treaty) {
    CVQDiplomaticEventData record;
    record.header.type = _CVQEVT_DIPLOMATIC_EVENT_;
    record.header.addressee = kDiplomacyServer;
    record.action = kActionCancelTradeAgreement;
    record.status = kStatusCancelRequest;
    record.actor = treaty.m_country1;
    record.target = treaty.m_country2;
    record.answer = 0;
    record.created = treaty.GetID();
    CVQEvent::PostRequest(std::make_unique<CVQDiplomaticEvent>(record));
}

}  // namespace

void CVQGlobal::ResetCountryNeighbourFlags() {
    std::vector<CVQCountry*> existing;
    for (int a = 0; a < kCountryCount; ++a)
        if (CVQCountry* country = GetCountry(a)) existing.push_back(country);
    // Every pair of existing countries is cleared both ways, so one direction per entry does.
    for (CVQCountry* country : existing) {
        // Emptied before the second pass deletes treaties: only the trades that are kept go back
        // in, so no country's list is left holding a deleted one.
        country->treaties.RemoveAll();
        for (CVQCountry* other : existing) {
            CVQDipRelation& relation = country->GetRelation(other->GetIndex());
            relation.trade = relation.nonAggression = 0;
        }
    }
    for (auto* node = treaties.GetHeadNode(); node;) {
        // Taken before the body runs, because the node may be removed from the list further down.
        auto* next = node->next;
        CVQTreaty* treaty = node->value;
        node = next;
        if (!treaty) continue;
        CVQCountry* first = GetCountry(treaty->m_country1);
        CVQCountry* second = GetCountry(treaty->m_country2);
        bool keep = true;
        if (first && second) {
            CVQDipRelation& forward = first->GetRelation(treaty->m_country2);
            CVQDipRelation& backward = second->GetRelation(treaty->m_country1);
            if (treaty->m_type == CVQTreaty::kTrade) {
                forward.trade = backward.trade = 1;
                first->treaties.AddTail(treaty);
                second->treaties.AddTail(treaty);
            } else if (treaty->m_type == CVQTreaty::kNonAggression) {
                // A pact sets the flags on both sides but is not entered in the countries' treaty
                // lists; those take trades only.
                forward.nonAggression = backward.nonAggression = 1;
            } else {
                // A treaty of any other type lasts only while the first country's relation shows
                // no war with the second.
                keep = !forward.war;
            }
        } else {
            // With a party gone the treaty is dropped, but an oversea trade may still have its
            // convoy. The cancel is posted now, while the treaty can still tell the convoy's
            // identity.
            if (treaty->m_type == CVQTreaty::kTrade && treaty->m_isOversea &&
                dynamic_cast<CConvoy*>(LookupDynamicObject(treaty->m_tradeConvoyId)))
                PostConvoyCancel(treaty->m_tradeConvoyId);
            keep = false;
        }
        if (!keep) {
            treaties.Remove(treaty);
            delete treaty;
        }
    }
}

void CVQGlobal::CheckDiplomaticPaths() {
    // The iterator moves on at Next(), so each continue below goes on to the following treaty.
    for (auto it = treaties.Begin(); it.IsValid();) {
        CVQTreaty* treaty = it.Next().Get();
        if (!treaty || treaty->m_type != CVQTreaty::kTrade) continue;
        const int a = treaty->m_country1;
        const int b = treaty->m_country2;
        CVQCountry* first = GetCountry(a);
        CVQCountry* second = GetCountry(b);
        // The upkeep drops treaties of countries that are gone before the settlement runs.
        if (!first || !second) continue;
        const CVQDipRelation& relation = first->GetRelation(b);
        // War bars a trade only while no non-aggression flag is set; a rebel party bars it in
        // either case. A treaty of a country with itself is never cancelled here.
        if (a != b &&
            (a == kRebelCountry || b == kRebelCountry || (relation.war && !relation.nonAggression))) {
            PostCancelRequest(*treaty);
            continue;
        }
        if (treaty->m_isOversea) continue;
        first->GetRelation(b).trade = 1;
        second->GetRelation(a).trade = 1;
        // The sign tells who gives: below 0 the first country, above 0 the second. An amount of -5
        // needs a stock of at least 5 in the first country, and exactly 5 is enough. One resource
        // that falls short stops the whole treaty for the day. Stocks change from treaty to
        // treaty, so those earlier in the list draw first.
        bool feasible = true;
        for (int i = 0; i < 6; ++i) {
            const float x = treaty->m_amounts[i];
            if (x < 0 && std::fabs(x) > Stock(*first, i)) feasible = false;
            if (x > 0 && x > Stock(*second, i)) feasible = false;
        }
        if (!feasible) {
            treaty->m_active = false;
            // The wanted amounts are still booked as outgoing trade of the giver, though no stock
            // moves and nothing counts as received or shipped.
            for (int i = 0; i < 6; ++i) {
                const float x = treaty->m_amounts[i];
                if (x < 0) first->resTradeOut[i] += std::fabs(x);
                if (x > 0) second->resTradeOut[i] += x;
            }
            continue;
        }
        treaty->m_active = true;
        // The mean of the two countries' factors for each other: 0.8 and 0.6 give 0.7.
        treaty->m_efficiency = (second->pairFactor[a] + first->pairFactor[b]) * 0.5f;
        const float e = treaty->m_efficiency;
        for (int i = 0; i < 6; ++i) {
            const float x = treaty->m_amounts[i];
            CVQCountry* giver = x < 0 ? first : second;
            CVQCountry* taker = x < 0 ? second : first;
            const float amount = std::fabs(x);
            if (x == 0) continue;
            // The giver pays the full amount and the taker receives it times the efficiency. With
            // -10 at 0.7 the first country loses 10 and the second gains 7; 10 is booked as out
            // and shipped, 7 as in.
            Stock(*giver, i) -= amount;
            giver->resTradeOut[i] += amount;
            Stock(*taker, i) += e * amount;
            taker->resTradeIn[i] += e * amount;
            giver->resTradeShipped[i] += amount;
        }
    }
}
