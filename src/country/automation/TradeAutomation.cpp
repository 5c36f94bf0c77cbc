// The player's automatic trade: what the country wants to buy or can spare each day, the
// cancellation of the agreement that serves it worst, one import agreement proposed to the best
// partner, and surplus offered to alliance members that lack it. Proposals go out as ordinary
// diplomatic actions and are answered like any other.
#include "country/Country.h"
#include "country/OrderLimits.h"

#include "ai/Preferences.h"
#include "core/GameDate.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/economy/ProductionCosts.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/economy/CommandedUnits.h"
#include "country/diplomacy/Treaty.h"
#include "events/CommandEvents.h"
#include "rules/Global.h"
#include "world/Path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// This number prices an offer in ActionCost and is sent with each proposal made here, so the
// affordability check and the action itself refer to the same thing.
constexpr int kOfferTradeAgreement = 21;
constexpr int kCancelTradeAgreement = 22;
constexpr int kStatusCancel = 3;
constexpr int kRawResources = 4;      // oil, energy, metal, rare materials
constexpr int kTradedResources = 5;   // and money
// A skipped partner whose counter starts at 0 is refused ten times; the eleventh question in
// IsImportPartnerOpen removes the entry and lets it through.
constexpr int kSkipRounds = 10;
constexpr int kHumanCooldownHours = 14 * 24;
// Economy value 78: the weight of a long sea route in the partner's score.
constexpr int kSeaRouteWeight = 78;
// Economy value 1: supplies per IC.
constexpr int kSuppliesPerIc = 1;

// A country without preferences embargoes nobody.
bool Embargoes(const CVQCountry& country, int other) {
    const CVQPreferences* preferences = country.ai.get();
    return preferences && preferences->trade.IsEmbargoed(other);
}

// What came in through convoys, trade and the overlord-vassal transfers: that part of a surplus
// only passes through and is not the country's to sell.
float PassedThroughIncome(const CVQCountry& country, int resource) {
    return country.resConvoyIn[resource] + country.resTradeIn[resource] + country.resPuppet[resource];
}

// Income minus the expense trade planning sees (oil: minus the oil need).
float DailyBalance(const CVQCountry& country, int resource) {
    // Oil has its own formula because its need also covers usage and the building and free-trade
    // deficits that GetTradeOilNeed adds up.
    const float expense =
        resource == kResourceOil ? country.GetTradeOilNeed() : country.GetResourceExpenseWithTransfers(resource);
    return country.GetResourceIncome(resource) - expense;
}

int ActionCost(const CVQCountry& country, int target) {
    return country.GetDiplomacy().GetActionCost(kOfferTradeAgreement, 0, target);
}

bool CanPayOffer(const CVQCountry& country, int target) {
    return country.money >= static_cast<float>(ActionCost(country, target));
}

// The country's convoy port toward the partner, from its capital.
int PortToward(const CVQCountry& country, int partner) {
    return country.FindConvoyPort(country.GetCapitalProvince(), partner);
}

bool JoinedByLand(int from, int to) {
    CVQLandPath path;
    return path.FindWithoutUnit(from, to);
}

float Weight(const CVQCountry& country, int resource) {
    return country.GetResourceWeight(resource);
}

// The pool holds more than twice the volume and 5 ships; only then are the legs worth counting.
bool HasPoolForVolume(float transportPool, float volume) {
    // The pool is cut to whole transports before the comparison: a volume of 10 asks for more than
    // 30, so 30.9 fails and 31 passes.
    return static_cast<float>(static_cast<int>(transportPool)) > 2.0f * (volume + 5.0f);
}

// Legs and volume simply add up, and the fraction is dropped: 3 legs with a volume of 10.7 make a
// load of 13.
int RouteLoad(float volume, int legs) {
    return static_cast<int>(static_cast<float>(legs) + volume);
}

}  // namespace

// Both tests must hold. A pool of 40 with volume 10 passes the first (40 > 30); with 10 legs it
// also covers twice the load (40), with 12 legs it does not (44).
bool HasTransportsForTradeRoute(float transportPool, float volume, int legs) {
    return HasPoolForVolume(transportPool, volume) &&
           static_cast<int>(transportPool) >= 2 * RouteLoad(volume, legs);
}

// The two min terms are zero or negative, so subtracting them adds only deficits to the need; a
// positive building or free amount does not lower it. What resMaster holds is taken off.
float CVQCountry::GetTradeOilNeed() const {
    const int r = kResourceOil;
    return resTradeOut[r] + resConvoyOut[r] - resMaster[r] - std::min(0.0f, GetBuildingResourceTotal(r)) -
           std::min(0.0f, free.GetAmount(r)) + oilUsage + alliedOilUsage;
}

// ---- Needs

void CVQCountry::ComputeTradeNeeds() {
    // Fills tradeAutomationAmounts, which the other steps read: positive is wanted per day,
    // negative can be spared. The weighted totals of both sides then decide whether money is
    // bought and whether exports are wanted.
    tradeExportWanted = 0;
    float wanted = 0.0f, spare = 0.0f;
    for (int i = 0; i < kResourceCount; ++i) {
        // Income counts at 99 percent, which leaves a small margin on the side of wanting more.
        const float b = 0.99f * GetResourceIncome(i);
        float c = 0.0f;
        if (i == kResourceSupplies) {
            c = dailySupplyUse - b;
        } else if (i == kResourceOil) {
            const float g = GetTradeOilNeed();
            // A large oil stock lowers the want: with a need of 20 and 10000 in stock, 0.3 percent
            // of the stock is 30, so 10 is taken off. A stock below that ratio changes nothing.
            c = g - b + std::min(g - 0.003f * oil, 0.0f);
        } else {
            c = GetResourceExpenseWithTransfers(i) - b;
        }
        // The focus value is added as daily units, so it can turn a surplus into a want.
        float d = FocusImportValue[i] + c;
        // The passed-through part shrinks a surplus to zero at most: of a surplus of 10 with 4
        // passing through, 6 remain; with 15 passing through, nothing does.
        if (d < 0.0f) d += std::min(std::max(0.0f, PassedThroughIncome(*this, i)), -d);
        if (d > 0.0f) {
            d *= 1.1f;
        } else {
            // Spare amounts are cut by a tenth and small ones dropped: a surplus of 10 becomes 9,
            // but one of 4 becomes 3.6 and is zeroed.
            d *= 0.9f;
            if (d > -4.0f) d = 0.0f;
        }
        const float stock = GetStockpile(i);
        if (i == kResourceSupplies) {
            // The limits are days of the daily want: wanting 10 with 200 in stock is above 15
            // days, so 2.5 remains. For a surplus the product is negative, so a stock of zero or
            // more clears it and supplies are not counted as spare.
            if (stock > 60.0f * d)
                d = 0.0f;
            else if (stock > 15.0f * d)
                d *= 0.25f;
            else if (stock > 7.0f * d)
                d *= 0.5f;
        } else if (i != kResourceOil && i != kResourceMoney && d > 0.0f) {
            // These tests run one after the other on the value as changed so far. A want of 2 with
            // 1500 in stock exceeds 640 days and is halved to 1; with 50 in stock it is below 30
            // days and doubles to 4.
            if (stock > 1080.0f * d) d = 0.0f;
            if (stock > 640.0f * d) d *= 0.5f;
            if (stock < 30.0f * d) d *= 2.0f;
        }
        // A block clears only its own direction: a blocked export still lets the resource be
        // imported, and the reverse.
        if ((d < 0.0f && blocked_export[i] != 0.0f) || (d > 0.0f && blocked_import[i] != 0.0f)) d = 0.0f;
        tradeAutomationAmounts[i] = d;
        if (d > 0.0f) {
            tradeImportWanted = 1;
            wanted += d * Weight(*this, i);
        } else if (d < 0.0f && i != kResourceMoney) {
            spare -= d * Weight(*this, i);
        }
    }
    // Spare goods beyond what is wanted buy money; without a supplies weight they buy nothing.
    const float suppliesWeight = Weight(*this, kResourceSupplies);
    // The weight is a divisor below, hence the test. With 300 spare, 100 wanted and a supplies
    // weight of 2, the money wanted is 200 / 2 / 10 = 10.
    if (spare > wanted && suppliesWeight > 0.0f) {
        tradeAutomationAmounts[kResourceMoney] = (spare - wanted) / suppliesWeight / 10.0f;
        tradeImportWanted = 1;
    }
    // Exports need a clear excess, more than four times the weighted wants; with nothing wanted,
    // whatever is spare is enough.
    if (spare > 4.0f * wanted) tradeExportWanted = 1;
}

// ---- Cancelling

void CVQCountry::AutoCancelTradeDeal() {
    // Scores this country's trade agreements by how badly they fit tradeAutomationAmounts and
    // cancels at most one per call, so ComputeTradeNeeds has to have run before.
    if (!g_global) return;
    const int self = GetIndex();
    const CVQTreaty* worst = nullptr;
    int worstPartner = 0;
    // An agreement whose goods never arrive (efficiency 0) ranks above every finite score.
    bool worstUnbounded = false;
    float worstScore = 0.0f;
    for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
        const CVQTreaty* treaty = node->value;
        if (node->removed || !treaty || treaty->m_type != CVQTreaty::kTrade) continue;
        const bool first = treaty->m_country1 == self;
        if (!first && treaty->m_country2 != self) continue;
        const int partner = first ? treaty->m_country2 : treaty->m_country1;
        // An agreement is considered only if its m_cancel flag is set or the two countries are at
        // war.
        if (!IsAtWarWith(partner) && !treaty->m_cancel) continue;
        // Amounts count from the first country's side; turned to this country's, positive is given.
        const float sign = first ? -1.0f : 1.0f;
        // A higher value means a worse agreement. Giving away what is wanted raises it, receiving
        // goods that are not in surplus lowers it at 1.75 times their weight. Giving 5 where 3 are
        // wanted at weight 2 adds 6; receiving 2 at weight 1 takes off 3.5, leaving 2.5.
        float value = 0.0f;
        bool gives = false, receives = false;
        for (int i = 0; i < kResourceCount; ++i) {
            const float h = treaty->m_amounts[i] * sign;
            const float need = tradeAutomationAmounts[i];
            gives = gives || h > 0.0f;
            receives = receives || h < 0.0f;
            if (need > 0.0f && h > 0.0f && i != kResourceSupplies)
                value += std::min(h, need) * Weight(*this, i);
            else if (need >= 0.0f && h < 0.0f && i != kResourceMoney)
                value += 1.75f * Weight(*this, i) * h;
        }
        // One-sided agreements are left alone, whichever way the goods flow.
        if (!gives || !receives) continue;
        if (!first) value *= 0.5f;
        if (alliance && IsAlliedWith(partner)) value *= 0.5f;
        const float rated = RateTradeDealSide(partner, true, false) * value;
        // Written as a negated comparison so that a result that is not a number is skipped too.
        if (!(rated > 0.0f)) continue;
        const bool unbounded = !(treaty->m_efficiency > 0.0f);
        // Poor efficiency multiplies the score: 1.0 gives a factor of 1, 0.8 gives 2 and 0.5 gives
        // 5. Efficiency 0 cannot be divided by and is carried by the flag instead.
        const float score = unbounded ? 0.0f : ((1.0f / treaty->m_efficiency - 1.0f) * 4.0f + 1.0f) * rated;
        if (!unbounded && !(score > 0.0f)) continue;
        // Once an unbounded agreement is found it stays the choice, and among finite scores a tie
        // keeps the earlier one in the list.
        if (worstUnbounded || (!unbounded && worst && !(score > worstScore))) continue;
        worst = treaty;
        worstPartner = partner;
        worstUnbounded = unbounded;
        worstScore = score;
    }
    if (!worst) return;
    PerformDiplomaticAction(kCancelTradeAgreement, kStatusCancel, worstPartner, 0, worst->GetID());
    // The amounts were worked out while the cancelled agreement was still in force, so they are
    // cleared and wait for ComputeTradeNeeds to fill them again. Without a cancellation they stay.
    std::fill(std::begin(tradeAutomationAmounts), std::end(tradeAutomationAmounts), 0.0f);
    tradeImportWanted = 0;
}

// ---- Importing

namespace {

// The partner's daily position per resource (positive: it can spare), as the deal is made up.
// The host takes from any machine only the amounts the offer dialog could set: the automation's
// proposals keep to the same bands. False when nothing is left to offer.
bool KeepWithinTradeBands(const CVQCountry& country, int partner, CTradeDeal& deal) {
    // Changes the deal in place. Negative amounts are asked for and positive ones given, so a
    // request of -12 against a band from -8 to 20 becomes -8. The clamp needs mostAsked to be no
    // greater than mostGiven.
    bool any = false;
    for (int i = 0; i < kResourceCount; ++i) {
        const STradeBand band = GetTradeOfferBand(country, partner, i);
        const float amount = std::clamp(deal.GetAmount(i), band.mostAsked, band.mostGiven);
        deal.SetAmount(amount, i);
        any = any || amount != 0.0f;
    }
    return any;
}

void PartnerPositions(const CVQCountry& partner, float (&h)[kTradedResources]) {
    for (int i = 0; i < kTradedResources; ++i) {
        float balance = DailyBalance(partner, i);
        if (balance > 0.0f) {
            // Only what the partner does not merely pass on counts, less a tenth: a balance of 20
            // with 5 passing through gives 13.5.
            balance -= std::min(std::max(0.0f, PassedThroughIncome(partner, i)), balance);
            balance = std::max(0.0f, balance) * 0.9f;
        } else if (balance < 0.0f && i != kResourceMoney) {
            const float expense = i == kResourceOil ? partner.GetTradeOilNeed()
                                                    : partner.GetResourceExpenseWithTransfers(i);
            // One percent of the expense is forgiven before a shortage counts: -3 at an expense of
            // 100 becomes -2, and -0.5 becomes 0. A money shortage keeps its full size.
            balance = std::min(0.0f, balance + 0.01f * expense);
        }
        if (balance > 0.0f && partner.blocked_export[i] != 0.0f) balance = 0.0f;
        if (balance < 0.0f && partner.blocked_import[i] != 0.0f) balance = 0.0f;
        h[i] = balance;
    }
}

}  // namespace

// Not a pure query: for a partner on the skip list each call that gets past the other checks
// advances the counter or removes the entry. Calling it more than once a round would shorten the
// wait.
bool CVQCountry::IsImportPartnerOpen(int p) {
    const int self = GetIndex();
    const CVQCountry* partner = GetCountry(p);
    if (!partner || p == self || p == kRebelCountry || self == kRebelCountry) return false;
    if (IsAtWarWith(p) && !GetRelation(p).nonAggression) return false;
    if (Embargoes(*partner, self) || !CanPayOffer(*this, p)) return false;
    if (partner->overlord != 0 && partner->overlord != self) return false;
    // A country with an overlord may deal only with that overlord, and only when neighbours[p] is
    // not set for it.
    if (overlord != 0 && (overlord != p || neighbours[p])) return false;
    if (!IsDiplomacyAllowedWith(p)) return false;
    auto skipped = std::find_if(skippedTradePartners.begin(), skippedTradePartners.end(),
                                [p](const STradeSkip& skip) { return skip.country == p; });
    if (skipped == skippedTradePartners.end()) return true;
    if (skipped->counter < kSkipRounds) {
        ++skipped->counter;
        return false;
    }
    skippedTradePartners.erase(skipped);
    return true;
}

// Returns the partner's score, or -1 if it is ruled out. volume receives the estimated goods to
// ship, without money, and rate the price factor that ComposeImportDeal later applies to the debt.
float CVQCountry::RateImportPartner(int p, float& volume, float& rate) const {
    const CVQCountry* partner = GetCountry(p);
    volume = 0.0f;
    rate = 1.0f;
    if (!partner) return -1.0f;
    const float* need = tradeAutomationAmounts;
    float buy = 0.0f, sell = 0.0f;
    for (int i = 0; i < kTradedResources; ++i) {
        const float v = partner->GetTradeableAmount(i);
        if (need[i] > 0.0f && v > 0.0f) {
            // The focus value scales the matched amount: wanting 10 from a partner with 6 to spare
            // at focus 50 gives 1.5 * 6 = 9. Money counts a quarter and adds no volume.
            float x = (FocusImportValue[i] / 100.0f + 1.0f) * std::min(need[i], v);
            if (i == kResourceMoney) x *= 0.25f;
            buy += x * Weight(*this, i);
            if (i != kResourceMoney) volume += x;
        } else if (need[i] < 0.0f) {
            const float d = v < 0.0f ? -v : 0.0f;
            const float sp = -need[i];
            // What the partner lacks counts in full and the rest of the surplus at a fifth: 10
            // spare against a shortage of 4 gives 4 + 1.2 = 5.2.
            const float y = std::min(sp, d) + (sp > d ? (sp - d) * 0.2f : 0.0f);
            if (y > 0.1f) {
                sell += y * Weight(*this, i);
                if (i != kResourceMoney) volume += y;
            }
        }
    }
    // Sales count only up to the value bought, so a partner with nothing to sell scores 0 and is
    // not picked by the caller.
    float score = 4.0f * buy + std::min(sell, buy);

    // A focus above 150 on a wanted resource the partner can deliver makes the search urgent: the
    // least pairFactor drops from 0.45 to 0.15 and the price limit of 2 no longer applies.
    bool urgent = false;
    for (int i = 0; i < kResourceCount && !urgent; ++i)
        urgent = FocusImportValue[i] > 150.0f && need[i] > 0.0f && partner->GetTradeableAmount(i) > 0.0f;
    const float factor = pairFactor[p];
    if (factor < (urgent ? 0.15f : 0.45f)) return -1.0f;
    // Nearness and pairFactor add up: a distance of 40 and a factor of 1 give (0.6 + 1) / 3, about
    // 0.53. From 100 on, distance costs nothing further.
    score *= ((100.0f - std::min(100.0f, capitalDistances[p])) / 100.0f + factor) / 3.0f;
    rate = RateTradeDealSide(p, true, false);
    if (rate > 2.0f && !urgent) return -1.0f;
    // A price factor of 0 would make any partner infinitely good: the score stands then.
    if (rate * rate > 0.0f) score /= rate * rate;
    return score;
}

// Rates the open partners, keeps the best and leaves the deal itself to ComposeImportDeal, so at
// most one import proposal goes out per call.
void CVQCountry::AutoProposeImportDeal() {
    const int self = GetIndex();
    int bestPartner = -1;
    float bestScore = 0.0f;
    float bestRate = 1.0f;
    // Rating the partners changes no unit or command: their manpower comes from one walk.
    CCommandedUnitsPass pass;
    for (int p = 0; p < kCountryCount; ++p) {
        if (!IsImportPartnerOpen(p)) continue;
        // A human partner asked recently is given time to answer: no proposal at all today.
        if (IsHumanCountry(p) &&
            GetCurrentDate().GetTotalHours() - diplomaticdates[p].GetTotalHours() < kHumanCooldownHours)
            return;
        float volume = 0.0f, rate = 1.0f;
        float score = RateImportPartner(p, volume, rate);
        // The sea check below can only lower a score, so a partner already beaten needs no search
        // for ports or paths.
        if (!(score > bestScore)) continue;
        const int ownPort = PortToward(*this, p);
        const int theirPort = PortToward(*GetCountry(p), self);
        if (ownPort == 0 || theirPort == 0) {
            score = 0.0f;
        } else if (!JoinedByLand(ownPort, theirPort)) {
            // Counting legs is put off until the pool could carry the volume at all. If it could
            // not, 0 legs do no harm, because HasTransportsForTradeRoute repeats that test and
            // refuses.
            const int legs = HasPoolForVolume(transports, volume) ? CountTradeRouteLegs(ownPort, theirPort) : 0;
            const int load = RouteLoad(volume, legs);
            if (!HasTransportsForTradeRoute(transports, volume, legs))
                score = 0.0f;
            else if (load > 0)
                score = std::min(score, score * static_cast<float>(static_cast<int>(transports)) /
                                            static_cast<float>(load) * MiscEconomy(kSeaRouteWeight));
        }
        if (score > bestScore) {
            bestScore = score;
            bestPartner = p;
            bestRate = rate;
        }
    }
    pass.Close();
    if (bestPartner >= 0) ComposeImportDeal(bestPartner, bestRate);
}

// Builds the deal in stages: a budget from what can be spared, purchases within it, payment in
// goods the partner lacks, then other surplus, and money for the remainder. Amounts asked for are
// negative in the deal.
void CVQCountry::ComposeImportDeal(int q, float rate) {
    const CVQCountry* partner = GetCountry(q);
    if (!partner) return;
    float* need = tradeAutomationAmounts;
    float h[kTradedResources];
    PartnerPositions(*partner, h);

    float budget = 0.0f;
    for (int i = 0; i < kTradedResources; ++i) {
        if (!(need[i] < 0.0f)) continue;
        const float lacking = std::max(-h[i], 0.0f);
        const float rest = -need[i] - lacking;
        // Surplus the partner lacks counts in full, the rest at 60 percent: 10 spare against a
        // shortage of 4 gives 4 + 3.6 = 7.6 units toward the budget.
        const float y = std::min(-need[i], lacking) + (rest > 0.0f ? 0.6f * rest : 0.0f);
        if (y > 0.1f) budget += Weight(*this, i) * y;
    }
    const float supplyScale = GetSupplyOutput(1.0f);
    if (supplyScale > 0.0f) {
        // Supplies the IC left after consumer goods and the own supply need could make.
        const float icCount = static_cast<float>(ic);
        const float spareSupplies = (0.75f - GetFreeIc() - dailySupplyUse / supplyScale) *
                                    MiscEconomy(kSuppliesPerIc) * icCount;
        if (spareSupplies >= 0.0f) budget += 0.6f * Weight(*this, kResourceSupplies) * spareSupplies;
    }
    budget *= pairFactor[q];

    CTradeDeal deal;
    deal.agreement = true;
    bool offer = false;
    float owed = 0.0f;
    for (int i = 0; i < kTradedResources; ++i) {
        if (!(need[i] > 0.0f && h[i] > 0.0f)) continue;
        const float w = Weight(*this, i);
        if (!(w > 0.0f)) continue;
        // The budget is in weighted value and is turned back into units: wanting 10 of 8 available
        // at weight 2 with a budget of 12 gives min(16, 12) / 2 = 6. Lower indices are served
        // first.
        const float y = std::min(std::min(need[i], h[i]) * w, budget) / w;
        if (!(y > 0.1f)) continue;
        deal.SetAmount(deal.GetAmount(i) - y, i);
        if (i != kResourceMoney) offer = true;
        budget -= y * w;
        // Goods are owed at the partner's price factor, money at its plain value.
        owed += i == kResourceMoney ? y * w : y * w * rate;
    }
    for (int i = 0; i < kRawResources; ++i) {
        if (!(need[i] < 0.0f && h[i] < 0.0f)) continue;
        const float w = Weight(*this, i);
        if (!(w > 0.0f)) continue;
        // The payment is held to the smaller of own surplus and partner's shortage, and to the
        // debt: a surplus of 10 against a shortage of 4 pays at most 4 units.
        const float y = std::min(-std::max(need[i], h[i]) * w, owed) / w;
        if (!(y > 0.1f)) continue;
        deal.SetAmount(deal.GetAmount(i) + y, i);
        offer = true;
        owed -= y * w;
        need[i] += y;
    }
    if (owed > 0.0f) {
        // Goods the partner does not lack are credited at 60 percent of their weight. Normally
        // half the computed amount is given and the rest left to money; if money exports are
        // blocked, goods cover all they can. With 10 spare, weight 2 and 6 owed, y is 5, 2.5 units
        // are given and 3 stays owed.
        const float share = blocked_export[kResourceMoney] != 0.0f ? 1.0f : 0.5f;
        for (int i = 0; i < kRawResources; ++i) {
            const float w = Weight(*this, i);
            if (!(need[i] < 0.0f) || h[i] + deal.GetAmount(i) < 0.0f || !(w > 0.0f)) continue;
            const float z = std::min(0.6f * w * -need[i], owed);
            const float y = z / (0.6f * w);
            if (!(y > 0.1f)) continue;
            deal.SetAmount(deal.GetAmount(i) + share * y, i);
            offer = true;
            owed -= share * z;
        }
    }
    deal.money += EvaluateTradeDeal(q, deal) + 0.01f;
    // Money alone makes no proposal. The bands come after the money is set, so the balancing sum
    // is held to its limit as well.
    if (!offer || !KeepWithinTradeBands(*this, q, deal)) return;
    ProposeTradeDeal(q, deal, kOfferTradeAgreement);
    for (int i = 0; i < kResourceCount; ++i) need[i] += deal.GetAmount(i);
}

// ---- Exporting to the alliance

void CVQCountry::AutoOfferAllianceExports() {
    if (!alliance || alliance->GetMemberCount() < 2) return;
    const int self = GetIndex();
    // The member ids are copied first, so no proposal is made while the alliance's list is being
    // walked.
    std::vector<int> members;
    for (auto* node = alliance->GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed) members.push_back(node->value);
    for (int p : members) {
        const CVQCountry* partner = GetCountry(p);
        if (!partner || p == self) continue;
        // The embargo checked here is this country's own against the member; for imports it is the
        // partner's.
        if (Embargoes(*this, p) || !CanPayOffer(*this, p)) continue;
        if (partner->overlord != 0 && partner->overlord != self) continue;
        if (overlord != 0 && overlord != p) continue;
        if (pairFactor[p] < 0.45f) continue;

        CTradeDeal deal;
        deal.agreement = true;
        float total = 0.0f;
        for (int i = 0; i < kRawResources; ++i) {
            const float q = partner->GetResourceIncome(i) -
                            (i == kResourceOil ? partner->GetOilExpense() : partner->GetResourceExpenseWithTransfers(i));
            // The average over the stored days stands in for today's income, which is used only
            // when there is no history.
            const std::vector<float>& history = incomeHistory[i];
            float recent = GetResourceIncome(i);
            if (!history.empty()) {
                float sum = 0.0f;
                for (float day : history) sum += day;
                recent = sum / static_cast<float>(history.size());
            }
            if (!(q < -0.1f)) continue;
            // Two units of the surplus are held back: with -6 here and a member short by 5, the
            // amount given is 4.
            const float need = tradeAutomationAmounts[i];
            if (need + 2.0f >= -0.1f && !(partner->overlord != 0 && recent > 2.0f * q)) continue;
            // Never ask the member for what it lacks itself.
            const float given = -std::max(q, need + 2.0f);
            if (!(given > 0.0f)) continue;
            deal.SetAmount(given, i);
            total += given;
        }
        if (!(total > 0.0f)) continue;
        const int ownPort = PortToward(*this, p);
        const int theirPort = PortToward(*partner, self);
        if (ownPort == 0 || theirPort == 0) continue;
        // The pool test comes first so that legs are counted only for a volume the pool could
        // carry. Members reached by land need no transports.
        if (!JoinedByLand(ownPort, theirPort) &&
            !(HasPoolForVolume(transports, total) &&
              HasTransportsForTradeRoute(transports, total, CountTradeRouteLegs(ownPort, theirPort))))
            continue;
        if (!KeepWithinTradeBands(*this, p, deal)) continue;
        ProposeTradeDeal(p, deal, kOfferTradeAgreement);
        // What was offered is taken off the surplus at once, so the next member is offered only
        // what is left.
        for (int i = 0; i < kResourceCount; ++i)
            if (deal.GetAmount(i) > 0.0f) tradeAutomationAmounts[i] += deal.GetAmount(i);
    }
}

// ---- Import weights -----------------------------------------------------------------------------

// Only the country's own weights; a value that is not a number leaves the weights as they were,
// the others are held to the panel's range.
int CVQCountry::OnSetImportWeights(CVQEvent* event) {
    const auto record = DecodeEvent<CVQImportWeightsEventData>(*event);
    if (record.country != GetIndex()) return kEventConsumed;
    // All weights are checked before one is stored, so a bad value cannot leave the set half
    // changed.
    for (const float weight : record.weights)
        if (!std::isfinite(weight)) return kEventConsumed;
    // The upper limit of 200 triples a matched amount in RateImportPartner, and values above 150
    // can make a search urgent there.
    for (int i = 0; i < kRawResources; ++i) FocusImportValue[i] = std::clamp(record.weights[i], 0.0f, 200.0f);
    return kEventConsumed;
}
