// The host's daily espionage of a country: the intelligence money shared over the targets by
// priority, then the spies caught, the recruiting and the missions, each outcome a spy result
// sent to the espionage server, which applies it on every machine before the next one is drawn.
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"

#include "core/GameClock.h"
#include "core/Random.h"
#include "core/Utilities.h"
#include "events/CommandEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "military/UnitEvents.h"
#include "persistence/Game.h"
#include "rules/Global.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kMissionGatherIntelligence = 3;
constexpr int kMissionAssassination = 2;
constexpr int kMissionFoundPartisans = 8;
constexpr int kMissionNavalIntelligence = 16;
constexpr int kLastSpyMission = 16;
// The spy results by mission number; 0 for none (mission 0) and for naval intelligence, which
// sends no result.
constexpr uint16_t kResultOfMission[kLastSpyMission + 1] = {0,   486, 492, 480, 481, 491, 482, 488, 483,
                                                            480, 480, 480, 484, 487, 489, 485, 0};
constexpr uint16_t kResultCounterEspionage = 485;
constexpr uint16_t kResultGatherIntelligence = 480;

const CVQID kEspionageServer(kIdTypeServer, kServerEspionage);

float MiscEconomyValue(int index) { return g_global ? g_global->miscEconomy[index] : 0.0f; }

// Fills the fields every spy result shares and hands it to the espionage server.
template <class Event, class Record>
void SendResultRecord(Record& record, uint16_t code, int target, int actor, bool success, bool undetected) {
    record.header = CommandHeader(code, kEspionageServer);
    record.target = target;
    record.actor = actor;
    record.bytes[0] = success ? 1 : 0;
    record.bytes[1] = undetected ? 1 : 0;
    CVQEvent::ProcessRequestNow(std::make_unique<Event>(record));
}

void SendSpyResult(uint16_t code, int target, int actor, bool success, bool undetected, bool aboutTarget) {
    CVQTwoCountryEventData record;
    record.bytes[2] = aboutTarget ? 1 : 0;
    SendResultRecord<CVQTwoCountryEvent>(record, code, target, actor, success, undetected);
}

void SendAssassination(int target, int actor, bool success, bool undetected, int position) {
    CVQAssassinMinisterEventData record;
    record.position = position;
    SendResultRecord<CVQAssassinMinisterEvent>(record, kResultOfMission[kMissionAssassination], target, actor, success,
                                               undetected);
}

void SendFoundPartisans(int target, int actor, bool success, bool undetected, int area) {
    CVQFoundPartisansEventData record;
    record.bytes[2] = 0;
    record.province = area;
    SendResultRecord<CVQFoundPartisansEvent>(record, kResultOfMission[kMissionFoundPartisans], target, actor, success,
                                             undetected);
}

void SendDetection(const CVQID& addressee, int detecting) {
    CVQEvent::ProcessBroadcastNow(MakeDetectionEvent(addressee, detecting));
}

// Naval intelligence against the target: a fleet with divisions or an operational convoy is
// detected, walking on from a random start.
void DetectNavalTarget(const CVQCountry& target, int detecting) {
    std::vector<const CVQUnit*> fleets;
    for (auto* node = target.GetUnitList().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsFleet()) fleets.push_back(node->value);
    std::vector<const CConvoy*> convoys;
    for (auto* node = target.convoys.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) convoys.push_back(node->value);
    const int n = static_cast<int>(fleets.size());
    const int q = static_cast<int>(convoys.size());
    if (n == 0) return;
    if (static_cast<float>(n) >= static_cast<float>(VQRand()) / kVQRandMax * static_cast<float>(n + q)) {
        for (int i = VQRand() % n; i < n; ++i)
            if (fleets[static_cast<size_t>(i)]->GetDivisionCount() > 0) {
                SendDetection(fleets[static_cast<size_t>(i)]->GetID(), detecting);
                return;
            }
        return;
    }
    // The draw above can only fail while convoys exist.
    if (q == 0) return;
    for (int i = VQRand() % q; i < q; ++i)
        if (convoys[static_cast<size_t>(i)]->IsOperational()) {
            SendDetection(convoys[static_cast<size_t>(i)]->GetID(), detecting);
            return;
        }
}

}  // namespace

void CVQCountry::DailyEspionage(float money) {
    const int own = GetIndex();
    if (own < 0 || own >= kCountryCount) return;

    // 1. Shares of the money by priority over the countries in play. The priorities this
    // writes are the country's state, so every machine writes them alike.
    int total = 0;
    for (int j = 0; j < kCountryCount; ++j) {
        if (GetCountry(j))
            total += spy_priority[j];
        else
            spy_priority[j] = 0;
    }
    if (total == 0) {
        spy_priority[own] = 1;
        total = 1;
    }
    // The host runs the rest of the espionage of every country; its results reach the others
    // as events.
    if (!IsAuthoritative()) return;
    auto share = [&](int j) { return static_cast<float>(spy_priority[j]) / static_cast<float>(total) * money; };
    const float upkeep = MiscEconomyValue(79);
    const float detection = MiscEconomyValue(80);

    // 2. Spies caught. A target without spies of ours has none to catch; every country in play
    // still costs its draw.
    for (int i = 0; i < kCountryCount; ++i) {
        const CVQCountry* other = GetCountry(i);
        if (!other) continue;
        const int spies = NumberOfSpies[i];
        if (i == own) {
            if (2 + static_cast<int>(static_cast<float>(spies) * detection) > VQRand() % 10000)
                SendSpyResult(kResultCounterEspionage, own, own, false, false, true);
            continue;
        }
        const int roll = VQRand() % 10000;
        if (spies <= 0 || upkeep <= 0.0f) continue;
        const float weight = share(i) / (static_cast<float>(spies) * upkeep) * 0.5f + 0.5f;
        float chance = static_cast<float>(spies) * detection / weight;
        if (spy_mission[i] == 0) chance *= 0.5f;
        const float level = SolveTriangular(static_cast<float>(other->NumberOfSpies[i]), 1.0f);
        if (chance * (level + 2.0f) > static_cast<float>(roll))
            SendSpyResult(kResultCounterEspionage, own, i, true, true, true);
    }

    // 3. Recruiting, at home too. A mission cost of 0 recruits nothing: the level bought for
    // the money is 0 at a step of 0.
    const float recruitCost = GetDiplomacy().GetSpyMissionCost(kMissionGatherIntelligence);
    for (int j = 0; j < kCountryCount; ++j) {
        if (!GetCountry(j)) continue;
        float bought = 0.0f;
        if (recruitCost > 0.0f)
            bought = std::max(0.0f, SolveTriangular(share(j), recruitCost / 7.0f) -
                                        static_cast<float>(NumberOfSpies[j]) * upkeep);
        const int u1 = VQRand();
        const int chance = GetSpyMissionChance(kMissionGatherIntelligence, j);
        const int u2 = VQRand();
        const int u3 = VQRand();
        if (!(bought > static_cast<float>(u1) / kVQRandMax * recruitCost)) continue;
        const bool home = j == own;
        SendSpyResult(kResultGatherIntelligence, j, own, home || u2 % 100 < chance, home || u3 % 100 >= 25, true);
    }

    // 4. Missions against the other countries in play.
    if (!(money > 0.01f)) return;
    for (int k = 0; k < kCountryCount; ++k) {
        CVQCountry* target = GetCountry(k);
        if (!target || k == own || spy_priority[k] <= 0) continue;
        const int mission = spy_mission[k];
        if (mission <= 0 || mission > kLastSpyMission) continue;
        const int spies = NumberOfSpies[k];
        // Without upkeep to pay, the spies work at full strength.
        const float paid = static_cast<float>(spies) * upkeep;
        const float y = paid > 0.0f ? std::min(1.0f, share(k) / paid) : 1.0f;
        const float strength = 0.5f * y + 0.5f;
        const float cost = GetDiplomacy().GetSpyMissionCost(mission);
        const float roll = static_cast<float>(VQRand()) / kVQRandMax * 100.0f;
        // No spies, no attempt; a free mission is attempted whenever there are spies.
        const bool attempted = spies > 0 && (cost == 0.0f || static_cast<float>(spies) / cost * 100.0f > roll);
        if (!attempted) continue;
        const float p = static_cast<float>(GetSpyMissionChance(mission, k)) * strength;
        if (p < 1.0f) continue;
        const bool success = p > static_cast<float>(VQRand() % 100);
        const bool undetected = success || VQRand() % 100 >= 25;
        switch (mission) {
            case kMissionNavalIntelligence: DetectNavalTarget(*target, own); break;
            case kMissionAssassination: SendAssassination(k, own, success, undetected, spy_mission_target[k]); break;
            case kMissionFoundPartisans: SendFoundPartisans(k, own, success, undetected, spy_mission_target[k]); break;
            default: SendSpyResult(kResultOfMission[mission], k, own, success, undetected, true); break;
        }
    }
}
