// The trader's tick: needs from the daily balances and stockpiles, the cancelling of one
// agreement with an enemy or one marked for cancelling, the partner search with its sea-route
// test, the agreement made up from both sides' positions, and the free supply of allies.
#include "ai/ministers/AITraderMinister.h"

#include "ai/AIKing.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/TradeDeal.h"
#include "country/diplomacy/Treaty.h"
#include "country/economy/CommandedUnits.h"
#include "country/economy/ProductionCosts.h"
#include "events/EventCatalogue.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "world/Path.h"

#include <algorithm>

namespace {

constexpr int kTradedResources = 5;  // supplies are never offered
constexpr int kRawResources = 4;
constexpr int kOfferTradeAgreement = 21;
constexpr int kCancelTradeAgreement = 22;
constexpr int kStatusCancel = 3;
constexpr int kHumanCooldownHours = 14 * 24;
constexpr float kLeastEfficiency = 0.45f;
// Economy values: supplies per IC, and the weight of a long sea route.
constexpr int kTraderSuppliesPerIc = 1;
constexpr int kSeaRouteWeight = 78;

// A resource valued at 0 or less adds nothing to the trader's sums.
float Value(const CVQCountry& country, int resource) {
    return std::max(0.0f, country.GetResourceWeight(resource));
}

bool Embargoes(const CVQCountry& country, int other) {
    return country.ai && country.ai->trade.IsEmbargoed(other);
}

float Expense(const CVQCountry& country, int resource) {
    return resource == kResourceOil ? country.GetOilExpense() : country.GetResourceExpenseWithTransfers(resource);
}

// The part of the income that is the country's own making: the rest came through trade,
// vassals, the base amount and buildings and is not offered again.
float PassedThrough(const CVQCountry& country, int resource, float income) {
    return income - (country.resProduction[resource] + country.resOffshore[resource] + country.resConvoyIn[resource]);
}

// Of a surplus s, what a partner short of p takes; the rest counts at 0.6.
float Absorbed(float surplus, float partnerShort) {
    return std::min(surplus, partnerShort) + (surplus > partnerShort ? 0.6f * (surplus - partnerShort) : 0.0f);
}

bool CanPayOffer(const CVQCountry& country, int target) {
    return static_cast<float>(country.GetDiplomacy().GetActionCost(kOfferTradeAgreement, 0, target)) <= country.money;
}

bool JoinedByLand(int from, int to) {
    return LandPathExists(from, to);
}

// Ports of both capitals toward each other; false when either is missing.
bool FindPorts(CVQCountry& country, CVQCountry& partner, int& own, int& theirs) {
    own = country.FindConvoyPort(country.GetCapitalProvince(), partner.GetIndex());
    theirs = partner.FindConvoyPort(partner.GetCapitalProvince(), country.GetIndex());
    return own != 0 && theirs != 0;
}

}  // namespace

CAITraderMinister::CAITraderMinister(CAIKing* king) : CAIMinister(king ? king->GetCountry() : nullptr, king) {}

CAITraderMinister::~CAITraderMinister() = default;

void CAITraderMinister::Start() {
    m_active = true;
    // Reading a saved game must leave the generator as saved: the first tick then comes after
    // the middle of the two to four days, and the blocks the save holds stand.
    const bool savedGame = GetScenarioSavedFlag() != 0;
    ScheduleTickInDays(savedGame ? 3 : AIRand() % 3 + 2, 0);
    CVQAI* country = GetCountry();
    if (!country || savedGame) return;
    // The trade reserve is left as it stands: no command carries it to the other machines.
    for (int k = 0; k < kResources; ++k) {
        country->RequestExportBlock(k, 0);
        country->RequestImportBlock(k, 0);
    }
    if (country->ai)
        for (int k = 0; k < kResources; ++k)
            if (country->ai->trade.blocks[k] > 0) country->RequestExportBlock(k, 1);
}

void CAITraderMinister::NotifyTick(int) {
    AITrace(" tick for 'trader' in %s.\n", GetCountryId());
    ComputeNeeds();
    CancelTrade();
    if (wantsTrade) SeekTrade();
    if (bigSurplus) SupplyAllies();
    ScheduleTickInDays(AIRand() % 4 + 2, 0);
}

void CAITraderMinister::Stop() {
    CAIAgent::Stop();
    refusedPartners.clear();
}

void CAITraderMinister::RecordRefusal(int partner) {
    for (QAVCountryValue& entry : refusedPartners)
        if (entry.country == partner) {
            entry.value = 0;
            return;
        }
    refusedPartners.push_back({partner, 0});
}

// ---- Needs

void CAITraderMinister::ComputeNeeds() {
    bigSurplus = false;
    const CVQAI* country = GetCountry();
    if (!country) return;
    float buy = 0.0f, sell = 0.0f;
    for (int r = 0; r < kResources; ++r) {
        const float v = Value(*country, r);
        const float inc = 0.99f * country->GetResourceIncome(r);
        const float expense = r == kResourceSupplies ? country->dailySupplyUse : Expense(*country, r);
        float need = expense - inc;
        if (r == kResourceOil && need > 0.0f && country->GetStockpile(r) / need < 200.0f) need *= 1.5f;
        if (need < 0.0f) need += std::min(PassedThrough(*country, r, inc), -need);
        if (need > 0.0f) {
            need *= 1.1f;
        } else {
            need *= 0.9f;
            if (need > -4.0f) need = 0.0f;
        }
        const float stock = country->GetStockpile(r);
        if (r == kResourceSupplies) {
            if (stock > 60.0f * need)
                need = 0.0f;
            else if (stock > 15.0f * need)
                need *= 0.25f;
            else if (stock > 7.0f * need)
                need *= 0.5f;
        } else if (r != kResourceOil && r != kResourceMoney && need > 0.0f) {
            if (stock > 1080.0f * need)
                need = 0.0f;
            else if (stock > 640.0f * need)
                need *= 0.5f;
            else if (stock < 30.0f * need)
                need *= 2.0f;
        }
        if ((need < 0.0f && country->blocked_export[r] != 0.0f) || (need > 0.0f && country->blocked_import[r] != 0.0f))
            need = 0.0f;
        needs[r] = need;
        if (need > 0.0f) {
            wantsTrade = true;
            buy += need * v;
        } else if (need < 0.0f && r != kResourceMoney) {
            sell -= need * v;
        }
    }
    if (sell > buy) {
        needs[kResourceMoney] = (sell - buy) / country->GetResourceWeight(kResourceMoney) / 10.0f;
        wantsTrade = true;
    }
    if (sell > 4.0f * buy) bigSurplus = true;
}

// ---- Cancelling

void CAITraderMinister::CancelTrade() {
    CVQAI* country = GetCountry();
    if (!country || !g_global) return;
    const int self = country->GetIndex();
    const CVQTreaty* chosen = nullptr;
    int chosenPartner = 0;
    float best = 0.0f;
    bool bestUnbounded = false;
    for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) {
        const CVQTreaty* treaty = node->value;
        if (node->removed || !treaty || treaty->m_type != CVQTreaty::kTrade) continue;
        const bool first = treaty->m_country1 == self;
        if (!first && treaty->m_country2 != self) continue;
        const int partner = first ? treaty->m_country2 : treaty->m_country1;
        if (!::GetCountry(partner) || (!country->IsAtWarWith(partner) && !treaty->m_cancel)) continue;
        float score = 0.0f;
        bool anyPositive = false;
        for (int r = 0; r < kResources; ++r) {
            const float s = first ? -treaty->m_amounts[r] : treaty->m_amounts[r];
            const float v = Value(*country, r);
            anyPositive = anyPositive || s > 0.0f;
            if (needs[r] > 0.0f && s > 0.0f && r != kResourceMoney && r != kResourceSupplies)
                score += std::min(s, needs[r]) * v;
            else if (needs[r] >= 0.0f && s < 0.0f && r != kResourceMoney)
                score += 1.75f * v * s;
        }
        if (!anyPositive) continue;
        if (first) score *= 0.5f;
        if (country->alliance && country->alliance == ::GetCountry(partner)->alliance) score *= 0.5f;
        score *= country->RateTradeDealSide(partner, true, false);
        if (!(score > 0.0f)) continue;
        // Goods that never arrive (efficiency 0 or less) rank first, before every finite score.
        const bool unbounded = !(treaty->m_efficiency > 0.0f);
        if (!unbounded) score *= (1.0f / treaty->m_efficiency - 1.0f) * 4.0f + 1.0f;
        if (bestUnbounded || (!unbounded && !(score > best))) continue;
        chosen = treaty, chosenPartner = partner, best = score, bestUnbounded = unbounded;
    }
    if (!chosen) return;
    country->PerformDiplomaticAction(kCancelTradeAgreement, kStatusCancel, chosenPartner, 0, chosen->GetID());
    std::fill(std::begin(needs), std::end(needs), 0.0f);
    wantsTrade = false;
}

// ---- Seeking a partner

bool CAITraderMinister::IsPartnerOpen(int c) const {
    const CVQAI* country = GetCountry();
    const int self = country->GetIndex();
    const CVQCountry* partner = ::GetCountry(c);
    if (!partner || c == self || c == kRebelCountry || self == kRebelCountry) return false;
    if (Embargoes(*country, c) || Embargoes(*partner, self)) return false;
    if (!CanPayOffer(*country, c) || country->IsAtWarWith(c)) return false;
    if (partner->overlord != 0 && partner->overlord != self) return false;
    if (country->overlord != 0 && (country->overlord != c || country->neighbours[c])) return false;
    return country->IsDiplomacyAllowedWith(c);
}

bool CAITraderMinister::PassOverRefused(int partner) {
    auto entry = std::find_if(refusedPartners.begin(), refusedPartners.end(),
                              [partner](const QAVCountryValue& e) { return e.country == partner; });
    if (entry == refusedPartners.end()) return false;
    if (entry->value < kRefusalRounds) {
        ++entry->value;
        return true;
    }
    refusedPartners.erase(entry);
    return false;
}

float CAITraderMinister::WeighRoute(int c, float score, float volume, CLandReach& reach) const {
    CVQAI* country = GetCountry();
    int own = 0, theirs = 0;
    if (!FindPorts(*country, *::GetCountry(c), own, theirs)) return 0.0f;
    if (reach.Exists(own, theirs)) return score;
    const int ships = static_cast<int>(country->transports);
    if (!(static_cast<float>(ships) > 2.0f * (volume + 5.0f))) return 0.0f;
    const int n = static_cast<int>(static_cast<float>(country->CountTradeRouteLegs(own, theirs)) + volume);
    if (ships < 2 * n) return 0.0f;
    if (n <= 0) return score;
    return std::min(score, score / (static_cast<float>(n) / static_cast<float>(ships)) * MiscEconomy(kSeaRouteWeight));
}

float CAITraderMinister::RatePartner(int c, float& volume, float& rate, float beat) const {
    const CVQAI* country = GetCountry();
    const CVQCountry& partner = *::GetCountry(c);
    float buy = 0.0f, sell = 0.0f;
    volume = 0.0f;
    rate = 1.0f;
    // The partner's amounts are read only once it passes the tests that need none of them.
    const float efficiency = country->pairFactor[c];
    if (efficiency < kLeastEfficiency) return -1.0f;
    const float f = ((100.0f - std::min(100.0f, country->capitalDistances[c])) / 100.0f + efficiency) / 3.0f;
    rate = country->RateTradeDealSide(c, true, false);
    if (rate > 2.0f) return -1.0f;
    const float divisor = std::max(rate * rate, 0.0001f);
    // The most the amounts could give: every want met and every offer taken whole. Each term is
    // no less than the one the amounts give and is summed in the same order, so the rounded
    // score cannot pass it either.
    float buyMost = 0.0f, sellMost = 0.0f;
    for (int r = 0; r < kTradedResources; ++r) {
        const float v = Value(*country, r);
        if (needs[r] > 0.1f) buyMost += v * needs[r];
        if (-needs[r] > 0.1f) sellMost += v * -needs[r];
    }
    const float most = (std::min(sellMost, buyMost) + buyMost) * f / divisor;
    if (!(most > beat)) return most;
    for (int r = 0; r < kTradedResources; ++r) {
        // What the country neither wants nor offers adds nothing: the partner's amount (its money
        // reading walks every unit it commands) is left unread.
        if (!(needs[r] > 0.0f) && !(needs[r] < 0.0f)) continue;
        const float v = Value(*country, r);
        const float t = partner.GetTradeableAmount(r);
        float m = 0.0f;
        if (needs[r] > 0.0f && t > 0.0f) {
            m = std::min(needs[r], t);
            if (m > 0.1f) buy += v * m;
        } else if (needs[r] < 0.0f) {
            m = Absorbed(-needs[r], t < 0.0f ? -t : 0.0f);
            if (m > 0.1f) sell += v * m;
        }
        if (m > 0.1f && r != kResourceMoney) volume += m;
    }
    return (std::min(sell, buy) + buy) * f / divisor;
}

void CAITraderMinister::SeekTrade() {
    CVQAI* country = GetCountry();
    if (!country) return;
    const int now = GetCurrentDate().GetTotalHours();
    int best = -1;
    float bestScore = 0.0f, bestRate = 1.0f;
    // Rating the partners changes no unit, command, province or war: their manpower comes from
    // one walk, and the land ways from the country's ports from one flood each.
    CCommandedUnitsPass pass;
    CLandReach reach;
    for (int c = 0; c < kCountryCount; ++c) {
        if (!IsPartnerOpen(c)) continue;
        // A human partner is given time to answer: nobody is asked this round.
        if (IsHumanCountry(c) && now - country->diplomaticdates[c].GetTotalHours() < kHumanCooldownHours) return;
        if (PassOverRefused(c)) continue;
        float volume = 0.0f, rate = 1.0f;
        float score = RatePartner(c, volume, rate, bestScore);
        if (!(score > bestScore)) continue;
        score = WeighRoute(c, score, volume, reach);
        if (score > bestScore) best = c, bestScore = score, bestRate = rate;
    }
    pass.Close();
    if (best >= 0) ComposeDeal(best, bestRate);
}

void CAITraderMinister::ComposeDeal(int p, float rate) {
    CVQAI* country = GetCountry();
    const CVQCountry& partner = *::GetCountry(p);
    float offer[kTradedResources] = {};
    float budget = 0.0f;
    for (int r = 0; r < kTradedResources; ++r) {
        const float income = partner.GetResourceIncome(r);
        const float expense = Expense(partner, r);
        float a = income - expense;
        if (a > 0.0f) {
            a -= std::min(PassedThrough(partner, r, income), a);
            a = a > 0.0f ? 0.9f * a : 0.0f;
        } else if (a < 0.0f && r != kResourceMoney) {
            a += 0.01f * expense;
            if (a > 0.0f) a = 0.0f;
        }
        if ((a > 0.0f && partner.blocked_export[r] != 0.0f) || (a < 0.0f && partner.blocked_import[r] != 0.0f)) a = 0.0f;
        offer[r] = a;
        if (needs[r] < 0.0f) {
            const float m = Absorbed(-needs[r], a < 0.0f ? -a : 0.0f);
            if (m > 0.1f) budget += m * Value(*country, r);
        }
    }
    const float a = (1.0f + SumCountryModifiers(country->GetIndex(), kModProductionCategory, 2)) *
                    (1.0f + country->supply_modifier / 100.0f) * MiscEconomy(kTraderSuppliesPerIc);
    if (a > 0.0f) {
        const float ic = static_cast<float>(std::max(1, country->ic));
        const float q = (0.5f - country->GetFreeIc() - (country->dailySupplyUse / a) / ic) * a;
        if (q >= 0.0f) budget += q * Value(*country, kResourceSupplies) * 0.6f;
    }
    budget *= country->pairFactor[p];

    CTradeDeal deal;
    bool goods = false;
    float cost = 0.0f;
    for (int r = 0; r < kTradedResources; ++r) {
        const float v = Value(*country, r);
        if (!(needs[r] > 0.0f && offer[r] > 0.0f) || !(v > 0.0f)) continue;
        const float x = std::min(std::min(needs[r], offer[r]) * v, budget) / v;
        if (!(x > 0.1f)) continue;
        deal.SetAmount(deal.GetAmount(r) - x, r);
        budget -= x * v;
        cost += r == kResourceMoney ? x * v : x * v * rate;
        if (r != kResourceMoney) goods = true;
    }
    for (int r = 0; r < kRawResources; ++r) {
        const float v = Value(*country, r);
        if (!(needs[r] < 0.0f && offer[r] < 0.0f) || !(v > 0.0f)) continue;
        const float x = std::min(-std::max(needs[r], offer[r]) * v, cost) / v;
        if (!(x > 0.1f)) continue;
        deal.SetAmount(deal.GetAmount(r) + x, r);
        cost -= x * v;
        goods = true;
    }
    // Priced as the lasting agreement the partner will weigh, not as a one-time exchange.
    deal.agreement = true;
    deal.money += country->EvaluateTradeDeal(p, deal) + 0.01f;
    if (!goods) return;
    country->ProposeTradeDeal(p, deal, kOfferTradeAgreement);
    for (int r = 0; r < kResources; ++r) needs[r] += deal.GetAmount(r);
}

// ---- The alliance

void CAITraderMinister::SupplyAllies() {
    CVQAI* country = GetCountry();
    if (!country || !country->alliance || country->alliance->GetMemberCount() < 2 || country->overlord != 0) return;
    const int self = country->GetIndex();
    std::vector<int> members;
    for (auto* node = country->alliance->GetMembers().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value != self) members.push_back(node->value);
    for (int m : members) {
        CVQCountry* member = ::GetCountry(m);
        if (!member || !CanPayOffer(*country, m) || Embargoes(*country, m)) continue;
        if ((member->overlord != 0 && member->overlord != self) || country->pairFactor[m] < kLeastEfficiency) continue;
        CTradeDeal deal;
        deal.agreement = true;
        float volume = 0.0f;
        for (int r = 0; r < kRawResources; ++r) {
            const float x = member->GetResourceIncome(r) -
                            (r == kResourceOil ? member->GetOilExpense() : member->GetResourceExpense(r));
            if (!(x < -0.1f && needs[r] + 2.0f < -0.1f)) continue;
            const float given = -std::max(x, needs[r] + 2.0f);
            deal.SetAmount(given, r);
            volume += given;
        }
        if (!(volume > 0.0f)) continue;
        int own = 0, theirs = 0;
        if (!FindPorts(*country, *member, own, theirs)) continue;
        if (!JoinedByLand(own, theirs) &&
            !HasTransportsForTradeRoute(country->transports, volume, country->CountTradeRouteLegs(own, theirs)))
            continue;
        country->ProposeTradeDeal(m, deal, kOfferTradeAgreement);
        for (int r = 0; r < kResources; ++r)
            if (deal.GetAmount(r) > 0.0f) needs[r] += deal.GetAmount(r);
    }
}
