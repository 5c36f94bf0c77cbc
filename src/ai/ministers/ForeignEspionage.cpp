// The foreign minister's espionage: a share of the money income put aside as a spy budget and,
// every other day, one spy placed abroad, one mission against a foreign country, more spies at
// home or a hunt for a foreign country's spies. The minister pays and rolls; the outcome goes
// to the espionage server as a spy result, which every machine then applies alike. Its draws come
// from the computer players' own generator: they happen on the host alone.
#include "ai/ministers/AIForeignMinister.h"

#include "ai/Preferences.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/CommandEvents.h"
#include "events/servers/Servers.h"
#include "rules/Global.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kMissionGatherIntelligence = 3;
constexpr int kMissionCounterEspionage = 15;
constexpr int kSpyResultGather = 480;

// Weights and sums come from the AI files: a negative or unreadable weight counts 0, and the
// running sums stay far from the integer limit however many entries the files pile up.
constexpr double kWeightSumCap = 1.0e9;

float Weight(float w) { return w > 0.0f ? w : 0.0f; }

// The running integer sum with the weight added and the result cut to an integer.
int AddWeight(int sum, float w) {
    return static_cast<int>(std::min(kWeightSumCap, static_cast<double>(sum) + static_cast<double>(Weight(w))));
}

// The spy result posted for a mission; 0 when the mission posts none.
int SpyResultOf(int mission) {
    switch (mission) {
        case 1: return 486;
        case 2: case 3: case 5: return kSpyResultGather;
        case 4: return 481;
        case 6: return 482;
        case 7: return 488;
        case 12: return 484;
        case 13: return 487;
        case 14: return 489;
        case 15: return 485;
        default: return 0;  // 8, found partisans: the money is spent, nothing is posted
    }
}

const char* SpyMissionKey(int mission) {
    static const char* const kKeys[] = {"",
                                        "SPY_STEAL_TECH",
                                        "SPY_MINISTER_ASSASSINATION",
                                        "SPY_INCREASE_INTELLIGENCE_FOUNDING",
                                        "SPY_SMEAR_CAMPAIGN",
                                        "SPY_COUP",
                                        "SPY_SABOTAGE_INDUSTRY",
                                        "SPY_NUCLEAR_SABOTAGE",
                                        "SPY_FOUND_PARTISANS",
                                        "",
                                        "",
                                        "",
                                        "SPY_MASSMEDIA",
                                        "SPY_DISRUPT_TECHTEAM",
                                        "SPY_CHANGE_MODE",
                                        "SPY_COUNTER_ESPIONAGE",
                                        ""};
    if (mission < 0 || mission > 16) return "SPY_COUNTER_ESPIONAGE";
    return kKeys[mission];
}

// The spy result as the espionage server takes it: target, sender, success, undetected and the
// report flag 1.
void PostSpyResult(int code, int target, int sender, bool success, bool detected) {
    CVQTwoCountryEventData record;
    record.header = CommandHeader(static_cast<uint16_t>(code), CVQID(kIdTypeServer, kServerEspionage));
    record.target = target;
    record.actor = sender;
    record.bytes[0] = success ? 1 : 0;
    record.bytes[1] = detected ? 0 : 1;
    record.bytes[2] = 1;
    CVQEvent::ProcessRequestNow(std::make_unique<CVQTwoCountryEvent>(record));
}

// One mission drawn from the entry's weights; 0 when all of them are 0.
int DrawSpyMission(const CVQSpyPrefsData& entry) {
    const float sum = Weight(entry.coup) + Weight(entry.counter_espionage) + Weight(entry.disrupt_techteam) +
                      Weight(entry.found_partisans) + 2.0f * Weight(entry.massmedia) +
                      Weight(entry.minister_assassination) + Weight(entry.nuclear_sabotage) +
                      Weight(entry.sabotage_industry) + Weight(entry.smear_campaign) + Weight(entry.steal_blueprint);
    const int total = static_cast<int>(std::min(kWeightSumCap, static_cast<double>(sum)));
    if (total <= 0) return 0;
    const int r = AIRand() % total;
    const std::pair<float, int> bands[] = {
        {entry.counter_espionage, 3},      {entry.coup, 5},           {entry.disrupt_techteam, 13},
        {entry.found_partisans, 8},        {entry.massmedia, 12},     {entry.minister_assassination, 2},
        {entry.nuclear_sabotage, 7},       {entry.sabotage_industry, 6}, {entry.steal_blueprint, 1},
    };
    int bound = 0;
    for (const auto& [weight, mission] : bands) {
        const double upper = static_cast<double>(bound) + static_cast<double>(Weight(weight));
        if (upper > r) return mission;
        bound = static_cast<int>(std::min(kWeightSumCap, upper));
    }
    return 4;  // the smear campaign, with the second half of the mass-media weight
}

bool IsOdd(int value) { return (value & 1) != 0; }

}  // namespace

void CAIForeignMinister::RunEspionageStep() {
    CVQAI* own = GetCountry();
    if (!own || !g_global || !g_global->ruleDiplomacy || own->IsLocalHuman() || !own->ai) return;
    const CVQSpyPrefs& prefs = own->ai->spyprefs;
    const int ownId = own->GetIndex();

    spyBudget += own->GetMoneyIncome(prefs.percentage_on_spies);

    int total = 0;
    for (const CVQSpyPrefsData& entry : prefs.targets)
        if (entry.country != ownId) total = AddWeight(total, entry.country_priorities);

    // More spies at home when fewer are there than the home entry wants.
    auto homeRule = [&] {
        const CVQSpyPrefsData* home = prefs.FindTargetData(ownId);
        if (home && home->NumberOfSpies > static_cast<float>(own->NumberOfSpies[ownId]))
            DoSpyMission(kMissionGatherIntelligence, ownId, ownId);
    };
    // A hunt for the spies of one of the countries that keep some here.
    auto counterRule = [&] {
        std::vector<int> spying;
        for (int id = 1; id < kCountryCount; ++id) {
            const CVQCountry* other = id == ownId ? nullptr : ::GetCountry(id);
            if (other && other->NumberOfSpies[ownId] > 0) spying.push_back(id);
        }
        const int picked = spying.empty() ? 0 : spying[static_cast<size_t>(AIRand()) % spying.size()];
        DoSpyMission(kMissionCounterEspionage, picked, ownId);
    };

    // The foreign action: a spy or a mission against a country drawn by priority.
    auto foreignAction = [&] {
        const int r = AIRand() % total;
        int running = 0;
        const CVQSpyPrefsData* chosen = nullptr;
        for (const CVQSpyPrefsData& entry : prefs.targets) {
            running = AddWeight(running, entry.country_priorities);
            if (running > r) {
                chosen = &entry;
                break;
            }
        }
        if (!chosen || chosen->country == 0) return;
        if (IsOdd(AIRand())) {
            SendSpy(*chosen);
        } else if (const int mission = DrawSpyMission(*chosen)) {
            DoSpyMission(mission, chosen->country, ownId);
        }
    };

    if (total == 0) {
        if (IsOdd(AIRand())) homeRule();
    } else if (spyBudget > 0.0f && IsOdd(GetCurrentDate().GetTotalDays())) {
        const double share = std::clamp(100.0 * static_cast<double>(prefs.percentage_foreign_mission), -1.0, 101.0);
        if (static_cast<int>(share) > AIRand() % 100)
            foreignAction();
        else if (IsOdd(AIRand()))
            homeRule();
        else
            counterRule();
    }
    AITrace(" tick for 'foreignminister' in %s.\n", own->GetName());
}

void CAIForeignMinister::DoSpyMission(int mission, int target, int sender) {
    CVQCountry* own = GetCountry();
    CVQCountry* to = target > 0 ? ::GetCountry(target) : nullptr;
    CVQCountry* from = sender > 0 ? ::GetCountry(sender) : nullptr;
    if (!own || !to || !from) return;
    const float cost = own->GetDiplomacy().GetSpyMissionCost(mission);
    if (!(own->GetStockpile(kResourceMoney) > cost) || !(spyMoneySpent < spyBudget)) return;
    spyMoneySpent += cost;
    // Spying on an ally costs the money and does nothing.
    if (target != sender && from->GetDiplomacy().GetAllianceIfMember(target)) return;

    int e = AIRand();
    if (e == 0) e = 1;
    const bool success = g_aiAlwaysAccepts || e % 100 < from->GetSpyMissionChance(mission, target);
    const bool detected = AIRand() % 10 < 5;
    AITrace("Spy Action: %sSender: %s   Target: %s \n Used SpyMoney %f", SpyMissionKey(mission), from->GetName(),
            to->GetName(), spyMoneySpent);
    const int code = SpyResultOf(mission);
    if (code == 0) return;
    if (code == kSpyResultGather && target == sender)
        PostSpyResult(code, target, sender, true, false);
    else
        PostSpyResult(code, target, sender, success, detected);
}

void CAIForeignMinister::SendSpy(const CVQSpyPrefsData& entry) {
    CVQCountry* own = GetCountry();
    const int target = entry.country;
    CVQCountry* to = target > 0 ? ::GetCountry(target) : nullptr;
    if (!own || !to) return;
    if (!(entry.NumberOfSpies > static_cast<float>(own->NumberOfSpies[target]))) return;
    const float cost = own->GetDiplomacy().GetSpyMissionCost(kMissionGatherIntelligence);
    if (!(own->GetStockpile(kResourceMoney) > cost) || !(spyMoneySpent < spyBudget)) return;
    spyMoneySpent += cost;
    const int ownId = own->GetIndex();
    if (target != ownId && own->GetDiplomacy().GetAllianceIfMember(target)) return;

    int e = AIRand();
    if (e == 0) e = 1;
    const bool home = target == ownId;
    const bool success =
        home || g_aiAlwaysAccepts || e % 100 < own->GetSpyMissionChance(kMissionGatherIntelligence, target);
    const bool detected = AIRand() % 10 < 5 && !home;
    AITrace("Spy Action: %sSender: %s   Target: %s \n Used SpyMoney %f", SpyMissionKey(kMissionGatherIntelligence),
            own->GetName(), to->GetName(), spyMoneySpent);
    PostSpyResult(kSpyResultGather, target, ownId, success, detected);
}
