// The armament minister's tick and its budget step: the fixed expense settings and the six IC
// shares, each share taken from what the earlier ones left.
#include "ai/ministers/AIArmamentMinister.h"

#include "ai/AIKing.h"
#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "events/CommandEvents.h"
#include "events/servers/Servers.h"
#include "world/AreaGraph.h"
#include "world/Province.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "country/CountryKinds.h"
#include "country/economy/CommandedUnits.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "rules/Global.h"

#include <algorithm>
#include <cmath>

namespace {

// Shares below this count as 0, so rounding leftovers are not handed out as investments.
constexpr float kTiny = 0.0001f;
// Economy value 1: supplies per IC.
constexpr int kSuppliesPerIc = 1;
// Consumer need, military, intelligence, research, nuclear, synthetic oil, synthetic rare
// materials, nuclear power.
constexpr float kFixedExpenses[8] = {0.75f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// A figure that is no number counts as 0, so one bad value cannot spoil every share.
float Finite(float x) {
    // Covers infinities as well as values that are not numbers.
    return std::isfinite(x) ? x : 0.0f;
}

// IC a day wanted for a use, as a share of the whole; a need below 0 or without IC is none.
float NeedShare(float need, float ic) {
    // A need of 30 with 120 IC is 0.25. The result may exceed 1 when the need is larger than the
    // IC; the callers limit the shares they derive from it.
    return ic > 0.0f ? std::max(0.0f, Finite(need)) / ic : 0.0f;
}

// Negative shares also end as 0, which the budget relies on where it subtracts a fixed step from a
// small share.
float DropTiny(float share) {
    return share < kTiny ? 0.0f : share;
}

// Moves up to the room below the cap from the excess into the share.
void MoveIntoCap(float& excess, float& share, float cap) {
    // The excess is changed in place, so what does not fit is left for the next use. An excess of
    // 0.2 for a share of 0.3 capped at 0.4 moves 0.1 and leaves 0.1.
    if (!(cap > share)) return;
    const float moved = std::min(excess, cap - share);
    share += moved;
    excess -= moved;
}

}  // namespace

CAIArmamentMinister::CAIArmamentMinister(CAIKing* king)
    : CAIAgent(king ? king->GetCountry() : nullptr), m_king(king) {}

CAIArmamentMinister::~CAIArmamentMinister() = default;

void CAIArmamentMinister::Start() {
    m_active = true;
    ScheduleTickInDays(1, 0);
}

// Each tick books the next one, 1 or 2 days on. While the production rule is off the method
// returns before booking, so no further tick follows from here.
void CAIArmamentMinister::NotifyTick(int argument) {
    if (!g_global || !g_global->ruleProduction) return;
    ScheduleTickInDays(AIRand() % 2 + 1, 0);
    // Comes before BuildUnits, which measures its room by the country's production share.
    PlanBudget();
    BuildUnits();
    AITrace("_ArmamentAI::NotifyTick for _%s used _%d ticks.", GetCountryId(), argument);
}


// ---- Units

namespace {

// Indices of division types, used for the weights, the counts and the models alike, so they must
// match the order of the division data.
constexpr int kInfantry = 0, kGarrison = 9, kHq = 10, kMilitia = 11, kStrategicBomber = 14, kTacticalBomber = 15,
              kTransportPlane = 18, kBattleship = 21, kLightCruiser = 22, kHeavyCruiser = 23, kBattlecruiser = 24,
              kDestroyer = 25, kCarrier = 26;
constexpr int kAntiTank = 5, kAntiAir = 11, kPolice = 12, kCarrierAirGroup = 14, kEscortFighters = 15;
// The length of the brigade weight tables; type 0 stands for no brigade.
constexpr int kBrigadeTypes = 51;
// The queue's oldest date mark: total hours of day 391.
constexpr int kFirstItemHours = 9385;

// A type without a model is treated as land, so it is not barred for want of a port or an air
// base.
int DivisionKind(int type) {
    const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(type, 0) : nullptr;
    return model ? model->kind : kUnitLand;
}

int BrigadeKind(int type) {
    const CDivisionTemplate* model = g_global ? g_global->GetBrigadeModel(type, 0) : nullptr;
    return model ? model->kind : 0;
}

bool IsUnfinished(const CDevelopment& item) {
    return item.done < item.size;
}

// The daily cost of everything unfinished, buildings as well as divisions, to be compared with the
// IC given to production.
float QueueLoad(const CVQCountry& country) {
    float load = 0.0f;
    for (const auto& item : country.developments)
        if (item && IsUnfinished(*item)) load += item->GetDailyCost();
    return load;
}

// Walks the weights from type 0 up with a roll of 0..99: the first weight above what is left of
// the roll wins, each weight passed is taken off it. 0 when none wins.
int RollWeighted(const float (&weights)[kBrigadeTypes]) {
    // With weights of 30 for type 1 and 50 for type 2, a roll of 45 passes type 1, leaves 15 and
    // picks type 2. A roll of 80 or more outlasts both and gives 0.
    float r = static_cast<float>(AIRand() % 100);
    for (int b = 0; b < kBrigadeTypes; ++b) {
        if (weights[b] > r) return b;
        r -= weights[b];
    }
    return 0;
}

// The rolls of the default attachment weights halve at these brigade types for the ship types.
bool HalvesRollAt(int division, int brigade) {
    // Asked once for each brigade type of the ship's kind, in rising order, so a roll can be
    // halved several times; for a battleship that happens at every type.
    switch (division) {
        case kDestroyer: return brigade == 16;
        case kLightCruiser: return brigade == 17 || brigade == 18 || brigade == 30;
        case kHeavyCruiser: return brigade == 22 || brigade == 23 || brigade == 29;
        case kBattlecruiser: return brigade == 23 || brigade == 29;
        case kBattleship: return true;
        default: return false;
    }
}

}  // namespace

// Later lines win over earlier ones: a transport plane gets 3 even below 40 IC. The largest value,
// 99, is also the last index of the build day table in BuildUnits.
int CAIArmamentMinister::BaseRunLength(int type, int ic) {
    int n = 99;
    if (ic < 40 && DivisionKind(type) != kUnitLand) n = 1;
    if (type == kGarrison) n = 3;
    if (type == kMilitia) n = 1;
    if (type == kTransportPlane) n = 3;
    return n;
}

// Fills up to five slots, 0 meaning empty. The country's attachment weights are used if the first
// slot's row has any; otherwise some types have a fixed choice and the rest roll on the general
// brigade weights.
std::array<int, 5> CAIArmamentMinister::ChooseBrigades(int t) const {
    std::array<int, 5> chosen{};
    const CVQAI* country = GetCountry();
    if (!country || !country->ai || t < 0 || t >= kDivisionTypes) return chosen;
    const CVQMilitaryPrefs& military = country->ai->military;
    const int kind = DivisionKind(t);
    // Only the first slot's row decides whether the attachment table is used at all, for the later
    // slots too.
    float first = 0.0f;
    for (float w : military.attachments[t][0]) first += w;
    // Unfilled slots hold 0, so type 0 counts as taken while a slot is open, and the default roll
    // below cannot choose it.
    auto taken = [&](int b) { return std::find(chosen.begin(), chosen.end(), b) != chosen.end(); };
    auto fromSlot = [&](int slot) {
        float weights[kBrigadeTypes] = {};
        float total = 0.0f;
        for (int b = 1; b < kBrigadeTypes; ++b) {
            if (!country->allowed_brigades[b] || !CanAttachBrigade(b, t) || taken(b)) continue;
            // Types skipped above keep weight 0, so the total covers only those that can really be
            // chosen now.
            total += weights[b] = military.attachments[t][slot][b];
        }
        if (!(total > 0.0001f)) return 0;
        // Weights that add up to 100 stay as they are. Weights of 20 and 30 become 10 and 15, so a
        // roll of 25 or more leaves the slot empty.
        for (float& w : weights) w *= total / 100.0f;
        return RollWeighted(weights);
    };
    // Held to the five places of the result, whatever slot count the type reports.
    const int slots = std::clamp(GetBrigadeSlotCount(t), 0, 5);
    if (first > 0.0001f && kind == kUnitNaval) {
        // Each choice is stored before the next slot is rolled, so a ship does not get the same
        // brigade type twice.
        for (int slot = 0; slot < slots; ++slot) chosen[static_cast<size_t>(slot)] = fromSlot(slot);
        return chosen;
    }
    if (first > 0.0001f) {
        chosen[0] = fromSlot(0);
        return chosen;
    }
    auto antiTankOrAir = [] { return AIRand() % 2 != 0 ? kAntiTank : kAntiAir; };
    switch (t) {
        case kGarrison: {
            const int government = country->GetGovernmentType();
            // Governments 3 to 6 take anti-tank or anti-air at even odds. The others take police
            // two times in three, which leaves one in six for each of the former.
            if (government >= 3 && government <= 6)
                chosen[0] = antiTankOrAir();
            else
                chosen[0] = AIRand() % 3 == 0 ? antiTankOrAir() : kPolice;
            return chosen;
        }
        case kHq: chosen[0] = kAntiAir; return chosen;
        case kStrategicBomber:
        case kTacticalBomber: chosen[0] = kEscortFighters; return chosen;
        case kCarrier: chosen[0] = kCarrierAirGroup; return chosen;
        default: break;
    }
    for (int slot = 0; slot < slots; ++slot) {
        // Each slot gets a fresh roll and may stay empty when it outlasts all weights.
        int r = AIRand() % 100;
        for (int b = 0; b < kBrigadeTypes; ++b) {
            // Brigades of another kind are passed before the roll is touched, so they neither
            // halve it nor use any of it up.
            if (BrigadeKind(b) != kind) continue;
            if (HalvesRollAt(t, b)) r /= 2;
            if (taken(b) || !country->allowed_brigades[b] || !CanAttachBrigade(b, t)) continue;
            const float weight = military.brigadeWeights[b];
            if (weight > static_cast<float>(r)) {
                chosen[static_cast<size_t>(slot)] = b;
                break;
            }
            // Only the whole part of the weight is taken off. A roll of 50 against weights of 30
            // and 40 leaves 20 after the first, and the second wins.
            r -= static_cast<int>(weight);
        }
    }
    return chosen;
}

void CAIArmamentMinister::TrimOverRepresented(const std::array<float, kDivisionTypes>& scheme) {
    CVQAI* country = GetCountry();
    for (int t = 0; t < kDivisionTypes; ++t) {
        const float share = divisionTotal < 1 ? 0.0f : static_cast<float>(held[t]) / static_cast<float>(divisionTotal);
        const float target = scheme[static_cast<size_t>(t)] / 100.0f;
        if (!(share > target + 2.0f)) continue;
        const int excess = static_cast<int>((share - target) * static_cast<float>(divisionTotal));
        // The newest items lead, so they are cut first.
        std::vector<CDevelopment*> items;
        int latest = kFirstItemHours, d = 0;
        for (const auto& item : country->developments) {
            if (!item || !item->IsDivisionDevelopment() || static_cast<const CDivisionDevelopment&>(*item).type != t)
                continue;
            if (item->date.GetTotalHours() > latest) {
                latest = item->date.GetTotalHours();
                items.insert(items.begin(), item.get());
            } else {
                items.push_back(item.get());
            }
            d += item->size - item->done;
        }
        int n = std::min(d, excess);
        bool shortening = true;
        // A pass takes one division off each run that has more than one left. Once a pass shortens
        // nothing, whole items are cancelled from the front. Every round lowers n or shortens the
        // list, so the loop ends.
        while (n > 0 && !items.empty()) {
            bool shortened = false;
            for (CDevelopment* item : items) {
                if (!shortening || n <= 0) break;
                if (item->size > 1 && item->size - item->done > 1) {
                    country->RequestChangeDevelopmentLength(-1, item->GetID());
                    shortened = true;
                    --n;
                }
            }
            if (shortening && shortened) continue;
            shortening = false;
            country->RequestCancelDevelopment(items.front()->GetID());
            items.erase(items.begin());
            --n;
        }
    }
}

// Needs the country and its preferences, which BuildUnits has tested. Gives the longest build time
// allowed for a run and, through daysLeft, the days until 90 before the end of the game, which the
// caller uses for its fallback.
int CAIArmamentMinister::RunDayLimit(int& daysLeft) const {
    const CVQAI* country = GetCountry();
    const CVQMilitaryPrefs& military = country->ai->military;
    int limit = military.max_batch_peace;
    if (country->GetWarSummary() != 0) {
        limit = military.max_batch_war;
        const CProvince* home = GetProvince(country->GetCapitalProvince());
        CVQOwnerArea* area = home ? home->GetArea() : nullptr;
        bool homeFront = false;
        if (area)
            for (auto* node = area->GetNeighbors().GetHeadNode(); node && !homeFront; node = node->next) {
                // A removed node gives no owner and so no home front; the walk goes on to the next
                // neighbour.
                const CVQNeighborArea* entry = node->removed ? nullptr : node->value;
                const CVQCountry* owner = entry && entry->area ? entry->area->GetOwner() : nullptr;
                // Rebels count as hostile in both directions: as the neighbour's owner, or when
                // this country is itself the rebel one.
                homeFront = owner && (country->IsAtWarWith(owner->GetIndex()) || owner->GetIndex() == kRebelCountry ||
                                      country->GetIndex() == kRebelCountry);
            }
        // With the enemy next to the capital's area and less than 180 times the manpower income in
        // the pool, the home front limit replaces the one for war.
        if (homeFront && country->manpower < 180.0f * country->GetProvinceManpowerIncome())
            limit = military.max_batch_home_front;
    }
    // With 300 days to the end date this gives 210, which overrides a batch limit of 365. Late in
    // the game it turns negative, and then no run is started.
    daysLeft = g_global ? g_global->endDate.GetTotalDays() - GetCurrentDate().GetTotalDays() - 90 : limit;
    return std::min(limit, daysLeft);
}

// Deploys what is finished, trims and counts, and then fills the free production IC: first by
// lengthening a run, then by construction, last by new division runs. Only the deployment happens
// without preferences.
void CAIArmamentMinister::BuildUnits() {
    CVQAI* country = GetCountry();
    if (!country) return;
    DeployNewUnits();
    if (!country->ai) return;
    CountDivisionsByType();
    TrimOverRepresented(BuildScheme());
    // Counted again because trimming may have changed the queue, and the picks below depend on the
    // counts.
    CountDivisionsByType();
    int t = PickDivisionType();

    const float ic = static_cast<float>(country->ic);
    // The IC that production may spend: 120 IC at a share of 0.5 is 60, and the queue's load is
    // held against that.
    const float e = ic * country->production;
    float d = QueueLoad(*country);
    // A queue that already fills production lengthens a nearly finished run of the type instead.
    if (d + 1.0f > e && d < 1.5f * e)
        for (const auto& item : country->developments) {
            if (!item || !item->IsDivisionDevelopment() || !IsUnfinished(*item)) continue;
            // Nearly finished means that at most two divisions are left. The run grows by one and
            // the step ends, so a tick lengthens one run at most.
            if (static_cast<const CDivisionDevelopment&>(*item).type != t || item->done + 2 < item->size) continue;
            if (!(item->manpower < country->manpower)) continue;
            country->RequestChangeDevelopmentLength(1, item->GetID());
            return;
        }
    if (e > d) PlanConstruction();
    // Read again, as the construction planned just before may have added to the queue.
    d = QueueLoad(*country);
    if (e - d <= 0.1f) return;

    const float mpIncome = country->GetProvinceManpowerIncome();
    // New runs wait until the pool exceeds both ten times the manpower income and what
    // reinforcements ask for.
    while (country->manpower > 10.0f * mpIncome && country->manpower > country->reinforcementManpowerNeed) {
        const std::array<int, 5> brigades = ChooseBrigades(t);
        std::array<int, 5> brigadeModels{};
        for (size_t i = 0; i < brigades.size(); ++i)
            if (brigades[i] != 0) brigadeModels[i] = std::max(0, country->GetBestBrigadeModel(brigades[i]));
        // A negative result, meaning no model, is raised to 0 so that it can serve as an index and
        // fit the record's byte.
        const int model = std::max(0, country->GetBestDivisionModel(t));
        int n = BaseRunLength(t, country->ic);
        int daysLeft = 0;
        const int limit = RunDayLimit(daysLeft);
        // The build days of every run length at once: the search below asks for many of them.
        std::array<int, 100> runDays{};
        // The run is then shortened until it fits the limit: with a limit of 200, 230 days for
        // five and 190 for four, n becomes 4.
        DivisionBuildTimes(*country, t, model, std::clamp(n, 1, 99), runDays.data());
        while (n > 0 && runDays[static_cast<size_t>(n)] > limit) --n;
        // When not even one division fits the batch limit, one is still built if it would be ready
        // within daysLeft.
        if (n == 0) n = runDays[1] < daysLeft ? 1 : 0;
        // The run is cut once more so that the pool can man it: at 10 a division, a pool of 35
        // allows 3.
        const float mp = country->GetDivisionManpower(t, model, brigades[0], brigadeModels[0]);
        while (n > 0 && static_cast<float>(n) * mp > country->manpower) --n;
        // Ends the whole step, not just this type; no other type is tried in its place.
        if (n < 1) return;
        const int days = std::max(1, runDays[static_cast<size_t>(n)]);
        const float cost = country->GetDivisionDailyCost(t, model);
        AITrace("%s starts building %d %s with %s attachment.", country->GetIndex(), n, t, brigades[0]);
        CVQDevelopmentEventData record;
        record.owner = country->GetID();
        record.item = country->DrawIdentity();
        record.type = static_cast<uint8_t>(t);
        record.brigade = static_cast<uint8_t>(brigades[0]);
        record.brigadeModel = static_cast<uint8_t>(brigadeModels[0]);
        // The first brigade has fields of its own, so slots 1 to 4 of the choice land in places 0
        // to 3 here.
        for (size_t i = 0; i < 4; ++i) {
            record.brigades[i] = static_cast<uint8_t>(brigades[i + 1]);
            record.brigadeModels[i] = static_cast<uint8_t>(brigadeModels[i + 1]);
        }
        record.extra = static_cast<uint16_t>(std::max(0, country->GetCapitalProvince()));
        record.name = CVQUnitServer::MakeUnitName(country, t);
        record.model = static_cast<uint8_t>(model);
        record.count = static_cast<uint8_t>(n);
        record.days = days;
        record.cost = cost;
        record.manpower = mp;
        record.kind = CVQDevelopmentEventData::kDivision;
        country->RequestStartDevelopmentDetailed(record);
        // The loop does not recount, so the new run is entered by hand; otherwise the next pick
        // would not see it and would favour the same type again.
        divisionTotal += n;
        held[t] += n;
        // A model that costs nothing would never fill the budget.
        if (!(cost > 0.0f)) return;
        // Keeps the load current without walking the queue, so the loop stops once at most 0.1 IC
        // is free.
        d += cost;
        t = PickDivisionType();
        if (!(e - d > 0.1f)) return;
    }
}

// ---- The division types wanted

std::array<float, CAIArmamentMinister::kDivisionTypes> CAIArmamentMinister::BuildScheme() const {
    // Gives each division type its weight from the preferences, or 0 where the country may not
    // build it or has no air base or port for it. Without preferences all entries stay 0.
    std::array<float, kDivisionTypes> scheme{};
    const CVQAI* country = GetCountry();
    if (!country || !country->ai) return scheme;
    int sum = 0;
    for (int t = 0; t < kDivisionTypes; ++t) {
        const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(t, 0) : nullptr;
        const int kind = model ? model->kind : kUnitLand;
        float weight = country->ai->military.divisionWeights[t];
        if ((kind == kUnitAir && country->airBaseCount <= 0) || (kind == kUnitNaval && country->homePortCount <= 0) ||
            !country->allowed_divisions[t])
            weight = 0.0f;
        scheme[static_cast<size_t>(t)] = weight;
        // The sum is cut to a whole number at every addition: 10.6 and 10.6 make 10 and then 20.
        // With a sum of 50, weights of 20 and 30 come out as 10 and 15; a sum of 100 leaves them
        // unchanged.
        sum = static_cast<int>(static_cast<float>(sum) + weight);
    }
    // The scheme is multiplied by the sum / 100, not divided.
    for (float& entry : scheme) entry *= static_cast<float>(sum) / 100.0f;
    return scheme;
}

// Sets the wanted counts back to 0 as well, so what PickDivisionType adds to them builds up only
// from the last count on.
void CAIArmamentMinister::CountDivisionsByType() {
    divisionTotal = 0;
    std::fill(std::begin(held), std::end(held), 0);
    std::fill(std::begin(wanted), std::end(wanted), 0.0f);
    CVQAI* country = GetCountry();
    if (!country) return;
    const bool relative = country->ai && country->ai->military.relative_build_scheme;
    // Types outside the table are left out of both numbers, so a bad type cannot write past the
    // array.
    auto countDivision = [&](const CDivision* division) {
        if (!division || division->m_type < 0 || division->m_type >= kDivisionTypes) return;
        ++held[division->m_type];
        ++divisionTotal;
    };
    // Only a relative scheme looks at the divisions that exist. Otherwise the counts cover just
    // what is in the queue.
    if (relative) {
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value)
                for (const auto& division : node->value->m_divisions) countDivision(division.get());
        for (const auto& division : country->GetDivisions()) countDivision(division.get());
    }
    // A division run counts its remaining divisions in the total as in its type's count, or the
    // shares of a relative scheme exceed 1 and every new run is trimmed away the next tick.
    for (const auto& item : country->developments) {
        if (!item) continue;
        const int left = item->size - item->done;
        if (!item->IsDivisionDevelopment()) {
            // Other items, such as buildings, raise the total but belong to no type: by 1 under a
            // relative scheme, else by what they have left.
            divisionTotal += relative ? 1 : left;
            continue;
        }
        divisionTotal += left;
        const int type = static_cast<const CDivisionDevelopment&>(*item).type;
        if (type >= 0 && type < kDivisionTypes) held[type] += left;
    }
}

// Picks the type furthest behind its wanted count. Outside a relative scheme it is not a mere
// query: each call raises the wanted counts, so calls must not be added or repeated lightly.
int CAIArmamentMinister::PickDivisionType() {
    const std::array<float, kDivisionTypes> scheme = BuildScheme();
    const CVQAI* country = GetCountry();
    const bool relative = country && country->ai && country->ai->military.relative_build_scheme;
    for (int t = 0; t < kDivisionTypes; ++t) {
        const float entry = scheme[static_cast<size_t>(t)];
        // Without the relative scheme the wanted counts grow with every choice of the step.
        wanted[t] = relative ? static_cast<float>(divisionTotal) * entry / 100.0f + 1.49f : wanted[t] + std::nearbyint(entry);
    }
    int best = 0;
    float bestValue = 0.0f;
    bool found = false;
    for (int t = 0; t < kDivisionTypes; ++t) {
        const float have = static_cast<float>(held[t]);
        // Types with no weight and those already past their wanted count are out.
        if (!(scheme[static_cast<size_t>(t)] >= 0.01f) || !(wanted[t] >= have)) continue;
        // A relative scheme compares the missing number, the other the ratio: 12 wanted with 3
        // held gives 4, while 10 wanted with none held gives 10 and goes first.
        const float value = relative ? wanted[t] - have : wanted[t] / std::max(1.0f, have);
        // On a tie the higher type wins. If nothing qualifies the result stays 0, which is
        // infantry.
        if (!found || value >= bestValue) best = t, bestValue = value, found = true;
    }
    return best;
}

SArmamentBudgetInputs CAIArmamentMinister::ReadBudgetInputs(const CVQCountry& country) {
    // Only reads: the three readings of the salaries share one walk for the units commanded abroad.
    const CCommandedUnitsPass pass;
    SArmamentBudgetInputs in;
    // The order has to match the indices PlanShares uses for its current shares and the order in
    // which it returns the new ones.
    in.shares = {country.consumer, country.production, country.supply,
                 country.reinforcement, country.upgrading, country.repairShare};
    in.ic = static_cast<float>(country.ic);
    in.baseIc = country.icBase;
    in.reinforcementIcNeed = country.reinforcementNeed;
    in.upgradeIcNeed = country.upgradeNeed;
    in.infrastructureIcNeed = country.repairNeed;
    in.reinforcementManpowerNeed = country.reinforcementManpowerNeed;
    in.manpower = country.manpower;
    in.manpowerIncome = country.GetProvinceManpowerIncome();
    in.money = country.money;
    // The day's booked balance: its income already holds what the consumer share made, its
    // expense the policy expenses.
    in.moneyIncome = country.GetResourceIncome(kResourceMoney);
    in.moneyExpense = country.GetResourceExpense(kResourceMoney);
    in.consumerNeed = country.GetFreeIc();
    in.supplies = country.supplies;
    in.suppliesIncome = country.GetResourceIncome(kResourceSupplies);
    in.suppliesUse = country.supplyUsage + country.alliedSupplyUsage;
    // The booked expense already contains the units' use, so it is taken out here to keep the two
    // apart. With 90 booked and 60 used, 30 remains, and the need below adds up to 90 again.
    in.suppliesExpense = country.GetResourceExpense(kResourceSupplies) - in.suppliesUse;
    in.suppliesAutomation = country.tradeAutomationAmounts[kResourceSupplies];
    // The last whole day's recorded use (the running draw counter restarts every day, so read
    // early in a day it holds an hour's draws) and everything that leaves the pool: trade,
    // convoys, buildings.
    in.suppliesNeed = in.suppliesUse + in.suppliesExpense;
    // The two bonuses multiply: a modifier sum of 0.1 and a supply modifier of 20 give 1.1 * 1.2 =
    // 1.32 times the economy value.
    in.suppliesPerIc = (1.0f + SumCountryModifiers(country.GetIndex(), kModProductionCategory, 2)) *
                       (1.0f + country.supply_modifier / 100.0f) * MiscEconomy(kSuppliesPerIc);
    in.suppliesExportBlocked = country.blocked_export[kResourceSupplies] != 0.0f;
    in.suppliesImportBlocked = country.blocked_import[kResourceSupplies] != 0.0f;
    in.atWar = country.GetWarSummary() != 0;
    in.queueCost = country.SumProductionItemCost();
    // Without preferences the caps and the ceiling keep the defaults of the input struct.
    if (const CVQPreferences* preferences = country.ai.get()) {
        in.reinforcementCap = preferences->reinforcement;
        in.upgradingCap = preferences->upgrading;
        in.infrastructureCap = preferences->infrastructure;
        in.productionCeiling = preferences->spareWeights[1];
    }
    return in;
}

// Works from its input alone. Consumer goods, supplies, reinforcement, infrastructure and
// upgrading each move a small step from their current share and are bounded by what is left;
// production receives the remainder. Three corrections then shift production to other uses. The
// small steps keep shares from jumping from tick to tick.
std::array<float, 6> CAIArmamentMinister::PlanShares(const SArmamentBudgetInputs& in) {
    std::array<float, 6> current{};
    // Puts every old share into 0..1 first, so that the steps below start from usable values.
    for (size_t i = 0; i < current.size(); ++i) current[i] = std::clamp(Finite(in.shares[i]), 0.0f, 1.0f);
    const float ic = in.ic;
    const float manpower = Finite(in.manpower), mpIncome = Finite(in.manpowerIncome);
    const float mpNeed = Finite(in.reinforcementManpowerNeed);
    const bool lowManpower = manpower < 10.0f * mpIncome;
    // Strain exists only in war; in peace a shortage of men does not reduce the other shares
    // through it.
    const bool strain = (mpNeed > manpower || lowManpower) && in.atWar;
    const float money = Finite(in.money);

    // Consumer goods.
    float consumer = current[kConsumer];
    const float need = std::max(0.0f, Finite(in.consumerNeed));
    // The step up is bounded by the need, so when money runs short while the share already exceeds
    // the need, this line lowers it: 0.30 with a need of 0.25 becomes 0.25.
    if (need > consumer || (in.moneyExpense > in.moneyIncome && money < 200.0f))
        consumer = std::min({consumer + 0.02f, need, 1.0f});
    if (consumer > need + 0.05f && in.moneyIncome > in.moneyExpense && money > 1000.0f) consumer -= 0.01f;
    const float baseIc = Finite(in.baseIc);
    // With a base IC of 80 the marks are 160 and 320. Money of 240 lies halfway and halves the
    // consumer share; from 320 up it is 0.
    const float low = std::max(100.0f, 2.0f * baseIc), high = std::max(200.0f, 4.0f * baseIc);
    if (money >= high)
        consumer = 0.0f;
    else if (money > low)
        consumer *= 1.0f - (money - low) / (high - low);
    consumer = DropTiny(consumer);
    float rest = 1.0f - consumer;

    // Supplies.
    float supplies = std::min(current[kSupplies], rest);
    // Read as a daily figure: the stock is later measured against 7 and 30 times this value.
    const float d = Finite(in.suppliesNeed);
    const float perIc = Finite(in.suppliesPerIc);
    // Without any supplies from the IC no share makes them: the need counts as none.
    const float m = perIc > 0.0f ? NeedShare(d, ic) / perIc : 0.0f;
    const float stock = Finite(in.supplies);
    if (in.atWar) {
        const float net = in.suppliesIncome - (in.suppliesUse + in.suppliesExpense + in.suppliesAutomation);
        // A surplus counts for only nine tenths, so a net of 1.1 becomes 0.99 and still asks for
        // more, while a deficit counts in full.
        const float tested = net > 0.0f ? 0.9f * net : net;
        if (((net > 0.0f && in.suppliesExportBlocked) || (net < 0.0f && in.suppliesImportBlocked) || tested < 1.0f) &&
            stock < 5000.0f)
            supplies = std::min(supplies + 0.01f, rest);
        // Can follow a raise in the same tick and take it back, which holds the share near the
        // need plus 0.03.
        if (supplies - m > 0.03f || (strain && supplies > 1.5f * m)) supplies -= 0.01f;
    } else {
        // In peace the share may float between the need and 0.1 above it. With a need of 0.2, a
        // share of 0.18 rises to 0.23, while one of 0.31 falls to 0.26.
        if (supplies < m) supplies = std::min(supplies + 0.05f, rest);
        if (supplies > m + 0.1f) supplies -= 0.05f;
    }
    // The stock corrects the share last: under 7 days of need adds a tenth, over 30 days takes a
    // fifth away.
    if (stock < 7.0f * d) supplies = std::min(1.1f * supplies, rest);
    if (stock > 30.0f * d) supplies *= 0.8f;
    supplies = DropTiny(supplies);
    rest -= supplies;

    // Reinforcement.
    const float o = NeedShare(in.reinforcementIcNeed, ic);
    float reinforcement = 0.0f;
    // No need gives a share of 0 at once, without stepping down; the same holds for infrastructure
    // and upgrading.
    if (o != 0.0f) {
        reinforcement = std::min(current[kReinforcement], rest);
        if (in.atWar) {
            // In war the share is steered into a band. For a need of 0.2 it rises by 0.01 below
            // 0.1 and falls by 0.02 above 0.14; in between it rests unless there is strain.
            if (reinforcement < 0.5f * o && reinforcement < 0.5f)
                reinforcement = std::min({reinforcement + 0.01f, in.reinforcementCap, rest});
            if (reinforcement > 0.7f * o || (strain && current[kUpgrading] > 0.0f)) reinforcement -= 0.1f * o;
        } else {
            // Peace is content with far less: for a need of 0.2 the band is 0.02 to 0.04.
            if (reinforcement < 0.1f * o) reinforcement = std::min({reinforcement + 0.01f, in.reinforcementCap, rest});
            if (reinforcement > 0.2f * o) reinforcement -= 0.01f;
        }
        reinforcement = DropTiny(reinforcement);
    }
    rest -= reinforcement;

    // Infrastructure.
    const float p = NeedShare(in.infrastructureIcNeed, ic);
    float infrastructure = 0.0f;
    if (p != 0.0f) {
        infrastructure = std::min(current[kInfrastructure], rest);
        if (in.atWar) {
            // For a need of 0.4 the war band is 0.1 to 0.2, with 0.05 up and 0.08 down; in peace
            // it is 0.04 to 0.12, with steps of 0.01.
            if (infrastructure < 0.25f * p)
                infrastructure = std::min({infrastructure + 0.05f, in.infrastructureCap, rest});
            if (infrastructure > 0.5f * p) infrastructure -= 0.2f * p;
        } else {
            if (infrastructure < 0.1f * p)
                infrastructure = std::min({infrastructure + 0.01f, in.infrastructureCap, rest});
            if (infrastructure > 0.3f * p) infrastructure -= 0.01f;
        }
        infrastructure = DropTiny(infrastructure);
    }
    rest -= infrastructure;

    // Upgrading.
    const float u = NeedShare(in.upgradeIcNeed, ic);
    float upgrading = 0.0f;
    if (u != 0.0f) {
        upgrading = std::min(current[kUpgrading], rest);
        if (in.atWar) {
            // For a need of 0.2 the war band is 0.05 to 0.14. The cap also applies to a raise, so
            // a share already above its cap is brought down to it here.
            if (0.25f * u > upgrading) upgrading = std::min({upgrading + 0.05f, in.upgradingCap, rest});
            if (upgrading > 0.7f * u || (strain && upgrading > u)) upgrading -= 0.1f * u;
        } else {
            if (upgrading < 0.1f * u) upgrading = std::min({upgrading + 0.01f, in.upgradingCap, rest});
            if (upgrading > 0.2f * u) upgrading -= 0.01f;
        }
        upgrading = DropTiny(upgrading);
    }
    rest -= upgrading;
    float production = DropTiny(rest);

    // Short of manpower for reinforcements: production above the ceiling goes to the men.
    if (production > in.productionCeiling && mpNeed > manpower) {
        // With production at 0.7, a ceiling of 0.5 and reinforcement at 0.05 of a cap of 0.15, 0.1
        // goes to reinforcement. If upgrading has no room the other 0.1 goes to supplies, so
        // nothing is lost.
        float excess = production - in.productionCeiling;
        production = in.productionCeiling;
        if (o > 0.0f) MoveIntoCap(excess, reinforcement, in.reinforcementCap);
        if (u > 0.0f && excess > kTiny) MoveIntoCap(excess, upgrading, in.upgradingCap);
        if (excess > kTiny) supplies += excess;
    }
    // Under ten days of manpower: three quarters of production wait for men.
    if (lowManpower) {
        // Of a production share of 0.4, 0.3 is offered and 0.1 kept. Unlike the step above, what
        // finds no room returns to production and not to supplies.
        float excess = 0.75f * production;
        production -= excess;
        if (o > 0.0f) MoveIntoCap(excess, reinforcement, in.reinforcementCap);
        if (u > 0.0f && excess > kTiny) MoveIntoCap(excess, upgrading, in.upgradingCap);
        if (excess > kTiny) production += excess;
    }
    // Reinforcements that the IC could pay are topped up from production.
    const float reinforcementIcNeed = Finite(in.reinforcementIcNeed);
    if (reinforcementIcNeed > 0.0f && ic > 0.0f && manpower > 10.0f * mpIncome && production > 0.0f) {
        // The part of the IC still lacking: a need of 120 with 200 IC and a share of 0.4 lacks
        // (120 - 80) / 200 = 0.2.
        const float missing = (reinforcementIcNeed - ic * reinforcement) / ic;
        const float room = in.reinforcementCap - reinforcement;
        float take = 0.0f;
        if (missing > 0.0f && room > 0.0f) {
            // A need above the whole IC may take all of production. Between half and the whole, a
            // reserve stays for the queue. At half or less nothing is moved.
            if (reinforcementIcNeed > ic) {
                take = std::min({missing, room, production});
            } else if (reinforcementIcNeed > 0.5f * ic) {
                // Half the queue's cost is kept: a cost of 80 with 200 IC reserves 0.2, so a
                // production share of 0.3 can give up 0.1.
                const float reserve = 0.5f * std::max(0.0f, Finite(in.queueCost)) / ic;
                if (production > reserve) take = std::min({missing, room, production - reserve});
            }
        }
        reinforcement += take;
        production -= take;
    }
    // Returned in the order of the input shares, which differs from the order in which they were
    // worked out.
    return {consumer, production, supplies, reinforcement, upgrading, infrastructure};
}

void CAIArmamentMinister::PlanBudget() {
    CVQAI* country = GetCountry();
    // Every share divides by the IC: without it there is nothing to share out.
    if (!country || country->ic <= 0) return;
    country->RequestExpenseChange(kFixedExpenses);
    // All inputs are read before the new shares are requested, so the plan rests on one state of
    // the country.
    const std::array<float, 6> shares = PlanShares(ReadBudgetInputs(*country));
    float values[6];
    std::copy(shares.begin(), shares.end(), values);
    country->RequestInvestmentChange(values);
}
