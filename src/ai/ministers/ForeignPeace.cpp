// The foreign minister's peace: whether to offer peace to an enemy and on which terms (a plain
// peace, a demand for terms and provinces, or provinces given away), and whether to accept an
// offer that reaches the country. Offers leave through the country's peace request; each offer
// built here is freed once sent. Draws come from the computer players' generator (host only).
#include "ai/ministers/AIForeignMinister.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "world/AreaGraph.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Caps the walk in `WalkPeaceRounds`. A round whose candidates all cost more than the budget
// changes neither the budget nor the lists, so without this limit the same round would repeat for
// good.
constexpr int kPeaceRounds = 12;
// Offer values reach the memories from other countries' offers: demands computed from them stay
// far from the integer limit.
constexpr float kPeaceValueCap = 1.0e6f;

// NaN is the one value that differs from itself, so it becomes 0 before the clamp. Clamping comes
// before the rounding because the conversion to int needs a value in range; at the cap, the later
// `n * 90` is 90,000,000 and still fits an int.
int RoundValue(float value) {
    if (!(value == value)) return 0;
    return static_cast<int>(std::lrintf(std::clamp(value, -kPeaceValueCap, kPeaceValueCap)));
}

// Without a country the worth is 0, so a province with no owner costs a demand nothing.
float TransferValue(const CProvince& province, const CVQCountry* country) {
    return country ? province.GetStrategicValueThird(country) : 0.0f;
}

// Months of the war's age: the years and months of the time since its start.
int AgeInMonths(const CVQWar& war) {
    // Counts elapsed time, unlike `WarCalendarMonths`, which counts month boundaries: a war begun
    // on the last day of a month is one calendar month old the next day. Waiting periods use the
    // calendar count, the growing wish for peace uses this one.
    const CGameDate age = GetCurrentDate() - war.m_startDate;
    return age.GetYear() * 12 + age.GetMonth();
}

// Calendar months from the war's start to today.
int WarCalendarMonths(const CVQWar& war) {
    const CGameDate& now = GetCurrentDate();
    return now.GetYear() * 12 + now.GetMonth() - (war.m_startDate.GetYear() * 12 + war.m_startDate.GetMonth());
}

// An id without a province counts as not controlled, so a country whose capital id leads nowhere
// is treated as having lost its capital.
bool Controls(const CVQCountry& country, int province) {
    const CProvince* p = GetProvince(province);
    return p && p->GetController() == &country;
}

bool IsPredefined(const CVQAlliance* alliance) { return alliance && alliance->IsFixedAlliance(); }

// Percent (rounded) of the provinces that the country does not control; 0 without provinces.
template <class Filter>
int UncontrolledShare(const CVQCountry& country, const std::vector<int>& provinces, Filter counts) {
    // Only provinces passing the filter enter the total, so the share is of those and not of the
    // whole list: 2 lost out of 3 counted gives 67.
    int total = 0, lost = 0;
    for (int id : provinces) {
        if (!counts(id)) continue;
        ++total;
        if (!Controls(country, id)) ++lost;
    }
    if (total == 0) return 0;
    return static_cast<int>(std::lrintf(100.0f * static_cast<float>(lost) / static_cast<float>(total)));
}

int CountLandDivisionsOf(const CVQCountry& country) {
    int count = 0;
    for (auto* node = country.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy())
            count += static_cast<int>(node->value->m_divisions.size());
    return count;
}

// The country that gets a province handed to the side: its controller when that stands on the
// side, else the side's country.
int ReceiverFor(const CProvince& province, const SWarSideRecord& side) {
    // For a separate peace only the country itself counts as the side. Otherwise an ally that
    // occupies the province gets it, even though the offer is made by or to the side's leader.
    const int controller = province.GetControllerId();
    const bool onSide = side.separate ? controller == side.country : side.side && side.side->Holds(controller);
    return onSide && province.GetController() ? controller : side.country;
}

// A country without AI data, or one that doesn't list the province, gives 0, so the result can be
// added to a score as it is.
int TargetValue(const CVQCountry& country, int province) {
    if (!country.ai) return 0;
    for (const QAVProvinceValue& entry : country.ai->target)
        if (entry.id == province) return entry.value;
    return 0;
}

// The list owns its entries, which `CollectTransferCandidates` allocates one by one, so they are
// deleted before the list itself.
struct SCandidateListDeleter {
    void operator()(CList<CAITransferedProvince*>* list) const {
        if (!list) return;
        list->DeleteAll();
        delete list;
    }
};
using CandidateList = std::unique_ptr<CList<CAITransferedProvince*>, SCandidateListDeleter>;

// The first war that holds both countries, on opposite sides or on one.
CVQWar* FindWarHolding(int a, int b) {
    if (!g_global) return nullptr;
    for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) {
        CVQWar* war = node->removed ? nullptr : node->value;
        if (!war) continue;
        // Each country is looked up on both sides separately, so two allies in the same war match
        // as well as two enemies do.
        const bool holdsA = war->GetAttackers().Holds(a) || war->GetDefenders().Holds(a);
        const bool holdsB = war->GetAttackers().Holds(b) || war->GetDefenders().Holds(b);
        if (holdsA && holdsB) return war;
    }
    return nullptr;
}

// The rounds of a peace offer while the budget lasts: each walks the candidates `collect` makes,
// the second pass once when a round finds none, and hands each candidate's province (its id and
// itself) to `visit`.
template <class Collect, class Visit>
void WalkPeaceRounds(const int& budget, Collect collect, Visit visit) {
    // The budget comes in by reference because `visit` lowers the caller's variable, and both
    // loops must see that. Candidates are collected anew each round, since provinces taken in one
    // round can bring their neighbours within reach in the next. Once the second pass is used, the
    // next empty round ends the walk.
    bool secondPassUsed = false;
    for (int round = 0; round < kPeaceRounds && budget > 0; ++round) {
        CandidateList candidates(collect(false));
        if (candidates->IsEmpty()) {
            if (secondPassUsed) break;
            candidates.reset(collect(true));
            secondPassUsed = true;
        }
        // The iterator moves on inside the body, before `visit` runs. `visit` may change the
        // offerable and taken lists but not this candidate list, which stays fixed for the round.
        for (auto it = candidates->Begin(); it.IsValid() && budget > 0;)
            if (const int id = it.Next().Get()->province; const CProvince* p = GetProvince(id)) visit(id, *p);
    }
}

// A new offer of the country to the enemy in the war, carrying the war score as the country sees it.
std::unique_ptr<CVQPeaceOffer> NewPeaceOffer(const CVQWar& war, int from, int to, int score, bool demanding) {
    auto offer = std::make_unique<CVQPeaceOffer>();
    offer->AssignNewID();
    offer->m_war = war.GetID();
    offer->m_from = from;
    offer->m_to = to;
    offer->m_value = static_cast<float>(score);
    offer->m_demanding = demanding;
    return offer;
}

}  // namespace

// ---- Deciding to offer peace

bool CAIForeignMinister::ConsiderPeace(int enemy) {
    // A true result makes `PlanWarTime` end its walk for this tick. The checks run from the ones
    // that rule out peace altogether, through the war score, to a random roll that picks the kind
    // of offer: concessions when losing, otherwise a plain peace or demands.
    CVQAI* own = GetCountry();
    CVQCountry* other = ::GetCountry(enemy);
    if (!own || !other) return false;
    CVQWar* war = own->GetDiplomacy().FindWarWith(enemy);
    if (!war || own->IsSameRegularCountry(enemy)) return false;
    if (IsPredefined(own->alliance) && IsPredefined(other->alliance)) return false;
    const int ownId = own->GetIndex();

    SWarSideRecord ownSide;
    ownSide.country = ownId;
    CVQAlliance* ownAlliance = FindWarSideOf(ownSide, *war);
    // `FindWarSideOf` returns one of the war's own two alliances, so comparing addresses tells
    // which side is ours; the other is the enemy's. It is needed below to see which wanted
    // provinces the enemy side owns.
    const CVQAlliance& enemySide = ownAlliance == &war->GetAttackers() ? war->GetDefenders() : war->GetAttackers();

    // Peace is made between the leaders of the two sides only.
    const int attackLeader = war->GetAttackers().GetLeader();
    const int defenceLeader = war->GetDefenders().GetLeader();
    if ((enemy != attackLeader && enemy != defenceLeader) || (ownId != attackLeader && ownId != defenceLeader))
        return false;
    // A puppet makes no peace with a country its overlord is still fighting.
    if (own->overlord != 0 && other->IsAtWarWith(own->overlord)) return false;

    const int d = war->ComputeScore(ownId);
    const int x = own->RateWarSituation();
    const int m = AgeInMonths(*war);

    // Losing by 10 or more leads to concessions or to nothing; this branch never reaches the
    // demands below. A member of a predefined alliance fights on.
    if (d < -9) {
        if (IsPredefined(own->alliance)) return false;
        // Willingness to concede grows by 10 for each month of war and, below -50, by half the
        // deficit too. With a score of -60, a situation of 40 and 3 months: 30 + 100 - 40 + 30 =
        // 120, halved to a 60 percent chance.
        const int u = static_cast<int>(std::lrintf(10.0f * static_cast<float>(m))) +
                      (d < -50 ? static_cast<int>(100.0f - static_cast<float>(x) - 0.5f * static_cast<float>(d))
                               : 100 - x);
        // Share of the national provinces the country still owns but no longer controls. From 99
        // percent on, the extra 200 makes the offer certain whenever `u` is not negative.
        const int b = UncontrolledShare(*own, own->nationalprovinces, [&](int id) {
            const CProvince* p = GetProvince(id);
            return p && p->GetOwner() == own;
        });
        const int roll = AIRand() % 100;
        if (roll < (b < 99 ? u : u + 200) / 2) return OfferConcessions(enemy);
        return false;
    }
    // The score is at least -9 here, so this holds back a roughly even war. The limit is drawn
    // from 6 to 9 months: a war of 5 months is refused, one of 9 passes, and one of 7 depends on
    // the draw.
    if (d < 10 && WarCalendarMonths(*war) < AIRand() % 4 + 6) return false;

    const bool plain = d + x <= 50;
    const int t = x;
    // A score of 20 with a situation of 50 gives 50; a score of 60 with a situation of 40 gives 60
    // - 40 + 100 = 120. From 51 on the score itself adds to the wish to cash in the victory.
    int v = d == 100 ? 100 : d < 51 ? 100 - t : d - t + 100;
    const bool borders = own->neighbours[enemy];
    if (WarCalendarMonths(*war) > 24)
        v += static_cast<int>(std::lrintf((borders ? 0.25f : 0.5f) * static_cast<float>(m)));

    // Over 98 percent lost adds 1000, which outweighs the 500 taken off below for a lost capital:
    // 100 + 1000 - 500 = 600 still means a sure roll. Short of that, a fallen capital or a strong
    // position pushes the value down so that the war goes on to a fuller victory.
    const int lost = UncontrolledShare(*other, other->ownedprovinces, [](int) { return true; });
    bool strong = false;
    if (lost > 98) {
        v += 1000;
    } else {
        strong = d > 0 && own->landStrength > 0.5f * other->landStrength;
        if (!strong) strong = IsPredefined(own->alliance) && own->alliance->GetLeader() == ownId;
    }
    if (!Controls(*other, other->capital) || strong) v -= 500;

    int e = plain ? v + 5 : v;
    if (own->ai) {
        // Wanted provinces still in their enemy owner's hands hold peace back. The sum covers only
        // those, but is divided by the wanted provinces the enemy side owns, occupied or not:
        // values 60 and 40 with only the first unoccupied take off 60 / 2 = 30.
        int n = 0, f = 0;
        for (const QAVProvinceValue& entry : own->ai->target) {
            const CProvince* p = GetProvince(entry.id);
            const CVQCountry* owner = p ? p->GetOwner() : nullptr;
            if (!owner || !enemySide.Holds(owner->GetIndex())) continue;
            ++n;
            if (p->GetController() == owner) f += entry.value;
        }
        if (n > 0) e -= f / n;
    }
    // The chance is half of `e` in percent, so 120 gives 60 percent and 200 or more is certain.
    // The leader of a predefined alliance also needs at least 50 before it rolls at all.
    if ((!IsPredefined(own->alliance) || e > 49) && AIRand() % 100 < e / 2) return OfferPeaceTerms(enemy, plain);
    return false;
}

// ---- Offers

bool CAIForeignMinister::OfferPeaceTerms(int enemy, bool plain) {
    // Returns true without sending anything when the enemy can be annexed by conquest.
    // `PlanWarTime` has already rated that annexation before asking for peace, so ending its walk
    // leaves the rating in place.
    CVQAI* own = GetCountry();
    CVQCountry* other = ::GetCountry(enemy);
    CVQWar* war = own ? own->GetDiplomacy().FindWarWith(enemy) : nullptr;
    if (!war || !other) return false;
    const int ownId = own->GetIndex();
    const int score = war->ComputeScore(ownId);

    std::unique_ptr<CVQPeaceOffer> offer = NewPeaceOffer(*war, ownId, enemy, score, true);
    // A plain offer skips `SendOwnOffer`, so the memory of the last own offer keeps its earlier
    // contents.
    if (plain) {
        own->RequestPeace(*offer);
        return true;
    }
    // A conquest annexes the enemy: the war-time planner takes care of it.
    if (own->CanAnnexByConquest(enemy)) return true;

    SWarSideRecord ownSide{nullptr, nullptr, offer->m_separateFrom, ownId};
    SWarSideRecord enemySide{nullptr, nullptr, offer->m_separateTo, enemy};
    FindWarSideOf(ownSide, *war);
    FindWarSideOf(enemySide, *war);

    // The budget for terms and provinces starts from the war score, but is no less than what this
    // enemy last offered of its own accord: a score of 40 after an offer worth 55 gives 55.
    int n = std::abs(score);
    if (lastReceivedPeaceSender == enemy && !lastReceivedPeaceDemanding)
        n = std::max(n, RoundValue(lastReceivedPeaceValue));
    // Spreads the demand around its value: 55 becomes 49 plus 0 to 12. The test for more than 10
    // also keeps `n / 4` from being 0 as a divisor. A negative score then replaces the result with
    // a token 1 to 3.
    if (n > 10) n = AIRand() % (n / 4) + n * 90 / 100;
    if (score < 0) n = AIRand() % 3 + 1;

    // At most one term, and none against an enemy whose capital is one of our own provinces.
    const bool capitalIsOurs = own->IsNationalProvince(other->capital);
    CList<int> access;
    CollectAccessCandidates(access);
    bool termSet = false;
    // Each term is set only when the budget exceeds its price (20 for access, 70 for a puppet, 50
    // for disarming), so at least 1 is left for provinces.
    if (!capitalIsOurs && access.Contains(enemy) && n > 20) {
        offer->m_access = true;
        n -= 20;
        termSet = true;
    }
    if (!termSet && other->overlord == 0 && !capitalIsOurs) {
        const int r = AIRand() % 100;
        if (r < 50 && !own->neighbours[enemy] && n > 70) {
            offer->m_puppet = true;
            n -= 70;
            termSet = true;
        }
    }
    if (!termSet && !capitalIsOurs) {
        // The chance to disarm rises with the enemy's lead in divisions and provinces together, up
        // to 50 percent. An enemy with 30 divisions and 20 provinces against our 10 and 15 gives
        // 25 percent; without a lead it is not demanded.
        const int w = CountLandDivisionsOf(*other) + static_cast<int>(other->ownedprovinces.size()) -
                      CountLandDivisionsOf(*own) - static_cast<int>(own->ownedprovinces.size());
        if (AIRand() % 100 < std::min(w, 50) && n > 50) {
            offer->m_disarm = true;
            n -= 50;
        }
    }

    std::unique_ptr<CList<int>> offerable = offer->CollectOfferableProvinces(enemySide);
    CList<int> taken;
    WalkPeaceRounds(
        n, [&](bool secondPass) { return CollectTransferCandidates(ownSide, *offerable, taken, false, secondPass); },
        [&](int id, const CProvince& p) {
            // A demanded province costs its worth to the present owner. One that is too dear is
            // passed over without charge, so a cheaper one further down the list can still fit.
            const int k = static_cast<int>(std::lrintf(TransferValue(p, p.GetOwner())));
            if (n < k) return;
            offer->m_provinces.push_back(id);
            // `m_newOwners` runs parallel to `m_provinces`: the entry at the same position names
            // who gets the province, so both must grow together.
            offer->m_newOwners.push_back(ReceiverFor(p, ownSide));
            // Leaving the offerable list keeps a province from being picked twice; joining the
            // taken list lets the next round reach the land behind it.
            offerable->Remove(id);
            taken.AddTail(id);
            n -= k;
        });

    SendOwnOffer(*offer, enemy, true);
    return true;
}

bool CAIForeignMinister::OfferConcessions(int enemy) {
    CVQAI* own = GetCountry();
    CVQCountry* other = ::GetCountry(enemy);
    CVQWar* war = own ? own->GetDiplomacy().FindWarWith(enemy) : nullptr;
    if (!war || !other) return false;
    const int ownId = own->GetIndex();
    const int score = war->ComputeScore(ownId);

    std::unique_ptr<CVQPeaceOffer> offer = NewPeaceOffer(*war, ownId, enemy, score, false);
    SWarSideRecord ownSide{nullptr, nullptr, offer->m_separateFrom, ownId};
    SWarSideRecord enemySide{nullptr, nullptr, offer->m_separateTo, enemy};
    FindWarSideOf(ownSide, *war);
    FindWarSideOf(enemySide, *war);

    int e = std::abs(score);
    // No more is given than this enemy last demanded: a score of -60 after a demand worth 40
    // starts from 40.
    if (lastReceivedPeaceSender == enemy && lastReceivedPeaceDemanding)
        e = std::min(e, RoundValue(lastReceivedPeaceValue));
    if (e > 10) e = AIRand() % (e / 4) + e * 90 / 100;
    const int x = own->RateWarSituation();
    // A worse situation rating raises the limit. With `x` at 20 and `e` at 40: 0.25 * 80 + 40 =
    // 60, and three quarters of that is 45.
    const int l = static_cast<int>(0.75f * static_cast<float>(static_cast<int>(0.25f * static_cast<float>(100 - x) +
                                                                                static_cast<float>(e))));
    // Values each owned province at the mean of its worth to the receiver and to us. Half of the
    // sum caps the budget, so a small country doesn't offer away more than about half its land's
    // worth.
    float h = 0.0f;
    for (int id : own->ownedprovinces) {
        const CProvince* p = GetProvince(id);
        if (!p) continue;
        h += 0.5f * (TransferValue(*p, ::GetCountry(ReceiverFor(*p, enemySide))) + TransferValue(*p, own));
    }
    int o = std::min(RoundValue(0.5f * h), l);

    std::unique_ptr<CList<int>> offerable = offer->CollectOfferableProvinces(ownSide);
    CList<int> taken;
    WalkPeaceRounds(
        o, [&](bool secondPass) { return CollectTransferCandidates(enemySide, *offerable, taken, true, secondPass); },
        [&](int id, const CProvince& p) {
            const int receiver = ReceiverFor(p, enemySide);
            const float forReceiver = static_cast<float>(std::lrintf(TransferValue(p, ::GetCountry(receiver))));
            const int k = static_cast<int>(std::lrintf(0.5f * (forReceiver + TransferValue(p, own))));
            // A province may cost up to half as much again as the budget left: with 20 left, one
            // worth 30 is given and one worth 36 is not. Its price is deducted either way, and as
            // a refused one costs more than the whole budget, it ends the walk.
            if (static_cast<float>(o) >= static_cast<float>(k) - static_cast<float>(k) / 3.0f) {
                offer->m_provinces.push_back(id);
                offer->m_newOwners.push_back(receiver);
                offerable->Remove(id);
                taken.AddTail(id);
            }
            o -= k;
        });

    SendOwnOffer(*offer, enemy, false);
    return true;
}

void CAIForeignMinister::SendOwnOffer(CVQPeaceOffer& offer, int enemy, bool demanding) {
    // `m_total` is read right after, so the value must be computed first. The three remembered
    // fields let `AnswerPeaceOffer` recognise a counter-offer that matches what this country
    // itself proposed.
    offer.ComputeValue();
    lastOwnPeaceValue = static_cast<float>(offer.m_total);
    lastOwnPeaceTarget = enemy;
    lastOwnPeaceDemanding = demanding;
    if (CVQAI* own = GetCountry()) own->RequestPeace(offer);
}

// ---- Province candidates

CList<CAITransferedProvince*>* CAIForeignMinister::CollectTransferCandidates(int side, const CList<int>& provinces,
                                                                           const CList<int>& taken, bool gain,
                                                                           bool secondPass) {
    // The whole war side of the country, in the war that holds it and this country.
    SWarSideRecord record{nullptr, nullptr, false, side};
    CVQWar* war = GetCountry() ? FindWarHolding(GetCountry()->GetIndex(), side) : nullptr;
    // An empty list stands for "no war", so the caller can walk and free the result without a null
    // test.
    if (!war) return new CList<CAITransferedProvince*>;
    FindWarSideOf(record, *war);
    return CollectTransferCandidates(record, provinces, taken, gain, secondPass);
}

// Returns a new list, best score first, which the caller must free together with its entries.
// `side` is the side that receives. In the first pass a province must touch the receiver's land or
// land already taken; the second pass waives this for provinces with a port, opening up places
// overseas.
CList<CAITransferedProvince*>* CAIForeignMinister::CollectTransferCandidates(const SWarSideRecord& side,
                                                                           const CList<int>& provinces,
                                                                           const CList<int>& taken, bool gain,
                                                                           bool secondPass) {
    auto* list = new CList<CAITransferedProvince*>;
    const CVQCountry* own = GetCountry();
    for (auto* node = provinces.GetHeadNode(); node; node = node->next) {
        if (node->removed) continue;
        const CProvince* p = GetProvince(node->value);
        if (!p) continue;
        const int receiverId = ReceiverFor(*p, side);
        const CVQCountry* receiver = ::GetCountry(receiverId);
        if (!receiver) continue;

        // The province must touch the receiver's land or land already taken.
        if (!secondPass || !p->HasPort()) {
            bool touches = false;
            for (int i = 0; i < p->GetNeighbourCount() && !touches; ++i) {
                const int next = p->GetNeighbourId(i);
                const CProvince* q = GetProvince(next);
                touches = (q && q->GetOwnerId() == receiverId) || taken.Contains(next);
            }
            if (!touches) continue;
        }

        float score = p->GetStrategicValue(receiver);
        // For land given away, the loss to the owner counts against the gain to the receiver, so
        // provinces worth much to them and little to us come first.
        if (gain) score -= p->GetStrategicValue(p->GetOwner());
        if (const CVQOwnerArea* area = p->GetArea()) {
            const CVQCountry* owner = p->GetOwner();
            const CProvince* capital = owner ? GetProvince(owner->GetCapitalProvince()) : nullptr;
            const CVQOwnerArea* capitalArea = capital ? capital->GetArea() : nullptr;
            // Favours outlying provinces: those whose area is neither the area of the owner's
            // capital nor next to it.
            if (capitalArea != area && !area->IsNeighbor(capitalArea)) score += 10.0f;
        }
        if (receiver->IsAI()) score += static_cast<float>(TargetValue(*receiver, p->GetIndex()));
        if (secondPass) {
            // Overseas picks are weighed by distance from the receiver's capital: an island 150
            // away gets 10 - 15 = -5, and 15 less again if it is a national province of this
            // minister's country.
            if (p->IsIsland()) score += 10.0f;
            score -= ProvinceDistance(p->GetIndex(), receiver->capital) / 10.0f;
            if (own && own->IsNationalProvince(p->GetIndex())) score -= 15.0f;
        }

        auto* entry = new CAITransferedProvince{p->GetIndex(), score};
        // Inserts before the first entry with a lower score, so equal scores keep the order in
        // which the provinces were listed.
        auto* before = list->GetHeadNode();
        while (before && !(before->value->score < score)) before = before->next;
        if (before)
            list->InsertBefore(entry, before);
        else
            list->AddTail(entry);
    }
    return list;
}

// ---- Answering an offer

bool CAIForeignMinister::AnswerPeaceOffer(int sender, const CVQID& offerId) {
    CVQAI* own = GetCountry();
    const CVQPeaceOffer* offer = FindPeaceOffer(offerId);
    CVQCountry* other = ::GetCountry(sender);
    if (!own || !offer || !other) return false;
    // Stands before all other checks, so with this switch on a human's offer is accepted even
    // where the rules below would refuse it.
    if (g_aiAlwaysAccepts && !other->IsAI()) return true;
    if (own->IsSameRegularCountry(sender) || IsPredefined(own->alliance)) return false;
    if (own->overlord != 0 && other->IsAtWarWith(own->overlord)) return false;
    if (own->ai && own->ai->ferocity) return false;
    CVQWar* war = FindWar(offer->m_war);
    if (!war) return false;
    const int ownId = own->GetIndex();

    const int d = war->ComputeScore(ownId, offer->m_separateTo ? ownId : 0, offer->m_separateFrom ? sender : 0);
    const int x = own->RateWarSituation();
    const int m = AgeInMonths(*war);
    // A country that is ahead and has more than half the sender's land strength fights on. This
    // refusal and the next come before the offer is remembered, so such offers don't influence
    // later proposals.
    if (d > 0 && own->landStrength > 0.5f * other->landStrength) return false;
    if (!Controls(*other, other->capital)) return false;

    // Remembered even if the roll below refuses, so that this country's next own offer to the
    // sender can start from the sender's terms.
    lastReceivedPeaceValue = static_cast<float>(offer->m_total);
    lastReceivedPeaceSender = sender;
    lastReceivedPeaceDemanding = offer->m_demanding;

    const int calendarMonths = WarCalendarMonths(*war);
    if (d >= -9 && d <= 9 && calendarMonths < AIRand() % 4 + 6) return false;

    const float b = static_cast<float>(offer->m_total);
    const bool borders = own->neighbours[sender];
    float e = 0.0f;
    // An offer worth nothing and without annexation is judged by the situation and the war's
    // length. With `x` at 60, no common border, no separate peace and 8 months: 40 + 5 * 8 = 80
    // percent.
    if (offer->m_total == 0 && !offer->m_annexation) {
        int g = 0;
        if (offer->m_separateFrom && !borders)
            g = 10;
        else if (!offer->m_separateTo || borders)
            g = 0;
        else
            g = 5;
        float p = static_cast<float>(100 - x + g);
        if (calendarMonths >= 7) p += (borders ? 2.5f : 5.0f) * static_cast<float>(m);
        int s = 0;
        if (own->ai)
            for (const QAVProvinceValue& entry : own->ai->target) {
                const CProvince* province = GetProvince(entry.id);
                if (province && province->GetOwner() == other) s += entry.value;
            }
        // Wanted provinces of the sender weigh against a bare peace only once the situation rating
        // reaches 91.
        e = x < 91 ? p : p - static_cast<float>(s);
        if (lastOwnPeaceTarget == sender && lastOwnPeaceValue == 0.0f) e = 100.0f;
    } else if (offer->m_demanding) {
        // The larger the demand and the better our own score, the less likely we accept. A demand
        // of 30 at a score of -40 with `x` at 20 gives 100 - 90 / 3 - 20 = 50. A demand no higher
        // than what we last offered this sender is accepted outright.
        e = 100.0f - (b + static_cast<float>(d) + 100.0f) / 3.0f - static_cast<float>(x);
        if (lastOwnPeaceTarget == sender && !lastOwnPeaceDemanding && b <= lastOwnPeaceValue) e = 100.0f;
    } else {
        float v = 0.0f;
        for (int id : other->ownedprovinces) {
            const CProvince* p = GetProvince(id);
            if (p) v += 0.5f * (TransferValue(*p, p->GetOwner()) + TransferValue(*p, own));
        }
        // About 45 percent of the worth of the sender's land marks a generous offer; from there on
        // its value counts four times.
        const float h = static_cast<float>(RoundValue(0.45f * v));
        const float g = b - static_cast<float>(d);
        // Whatever the offer gives beyond the war score counts double. With `x` at 40, a score of
        // 30 and an offer of 40 below the mark: 30 + 20 + 40 = 90. With the mark at 35 the last
        // part becomes 160 and acceptance is certain.
        e = 0.5f * static_cast<float>(100 - x) + (g > 0.0f ? 2.0f * g : g) + (b < h ? b : 4.0f * b);
        if (lastOwnPeaceTarget == sender && lastOwnPeaceDemanding && lastOwnPeaceValue <= b) e = 100.0f;
        int n = 0, s = 0;
        if (own->ai)
            for (const QAVProvinceValue& entry : own->ai->target) {
                const CProvince* province = GetProvince(entry.id);
                // Only wanted provinces that the sender owns and leaves out of the offer count.
                // Their average is taken off: two left out, worth 30 and 10, cost 20.
                if (!province || province->GetOwner() != other || offer->ListsProvince(entry.id)) continue;
                ++n;
                s += entry.value;
            }
        if (n > 0) e -= static_cast<float>(s) / static_cast<float>(n);
    }
    // The roll runs from 0 to 99, so 100 or more accepts for certain and 0 or less refuses.
    return AIRand() % 100 < RoundValue(e);
}
