// The leader steps of the daily automation: losses of leaders on the host, the choice of the
// best free leader for each unit, and promotions where senior ranks are lacking or a unit has
// outgrown its commander, all resting on one rating of a leader for a unit.
#include "country/Country.h"

#include "ai/Preferences.h"
#include "core/GameDate.h"
#include "core/Random.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "military/Leader.h"
#include "military/MiscValues.h"
#include "military/Unit.h"
#include "shell/Settings.h"
#include "world/Building.h"
#include "world/Province.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

enum ELeaderTrait : int {
    kLogWiz = 0,
    kDefDoc = 1,
    kOffDoc = 2,
    kWinSpe = 3,
    kTricks = 4,
    kEngine = 5,
    kForBus = 6,
    kPnzLed = 7,
    kComman = 8,
    kOldGrd = 9,
    kSeaWol = 10,
    kBlkRun = 11,
    kSupTac = 12,
    kSpotte = 13,
    kTnkBus = 14,
    kCrpBom = 15,
    kNghtFl = 16,
    kFltDes = 17,
    kDsrFox = 18,
    kJungle = 19,
    kUrban = 20,
    kForest = 21,
    kMountain = 22,
    kHills = 23,
    kCounter = 24,
    kAssault = 25,
    kEncircl = 26,
    kAmbush = 27,
    kDelay = 28,
    kTatical = 29,
    kBreak = 30,
};

// A leader lost (the event has no name of its own).
constexpr uint16_t kLeaderLostEvent = 153;
// Combat value: the daily chance that a leader in the field is lost.
constexpr int kCombatLeaderLossChance = 67;
// Infrastructure up to this size doubles a logistics wizard's worth.
constexpr float kPoorInfrastructure = 40.0f;
constexpr float kDecisive = 999.0f;

constexpr int kClimateArctic = 1, kClimateSubarctic = 2;
constexpr int kTerrainForestClass = 1, kTerrainMountainClass = 2, kTerrainDesertClass = 3, kTerrainHillsClass = 5,
              kTerrainJungleClass = 6, kTerrainUrbanClass = 7;

// The rating of a unit's divisions for one leader; the marks say what the scan saw.
struct SDivisionScan {
    float f = 1.0f;
    bool carrier = false, battleship = false, armour = false, garrison = false, hq = false;
    bool allArmour = true, allMobile = true, allCommando = true;
};

SDivisionScan ScanDivisions(const CVQLeader& leader, const CVQUnit& unit) {
    SDivisionScan s;
    auto add = [&](int trait, float n) {
        if (leader.HasTrait(trait)) s.f += n;
    };
    auto times = [&](int trait, float n) {
        if (leader.HasTrait(trait)) s.f *= n;
    };
    // Infantry-like divisions dull the traits of armoured and envelopment warfare.
    auto unlikeArmour = [&](bool comman) {
        if (!s.armour) times(kPnzLed, 0.1f);
        times(kBreak, 0.5f);
        times(kEncircl, 0.5f);
        if (comman) times(kComman, 0.1f);
    };
    for (const auto& division : unit.m_divisions) {
        if (!division) continue;
        const int type = division->m_type;
        const int kind = division->GetKind();
        const bool carrier = division->IsCarrier();
        const bool submarine = division->IsSubmarine();
        if (carrier || type == 21) {
            add(kSupTac, 3.0f);
            s.carrier = s.carrier || carrier;
            s.battleship = s.battleship || type == 21;
        }
        if (submarine) {
            add(kSeaWol, 3.0f);
            add(kBlkRun, 1.0f);
            if (!s.carrier && !s.battleship) times(kSupTac, 0.1f);
        }
        if (kind == kUnitNaval && !carrier && !submarine && type != kDivisionTransport) {
            add(kSupTac, 1.0f);
            times(kSeaWol, 0.1f);
        }
        if (type >= 3 && type <= 5) {
            add(kPnzLed, 3.0f);
            add(kOffDoc, 2.0f);
            add(kLogWiz, 1.0f);
            add(kTricks, 2.0f);
            add(kBreak, 2.0f);
            add(kEncircl, 2.0f);
            times(kComman, 0.1f);
            s.armour = true;
        } else {
            s.allArmour = false;
        }
        if (type < 1 || type > 5) s.allMobile = false;
        if (kind == kUnitLand && division->HasBrigade()) add(kOffDoc, 0.5f);
        if (type == 1 || type == 2) {
            add(kOffDoc, 1.0f);
            add(kLogWiz, 1.0f);
            add(kTricks, 1.0f);
            add(kTatical, 1.0f);
            add(kCounter, 1.0f);
            unlikeArmour(true);
        }
        if (type == 0 || type == 11) {
            add(kDefDoc, 1.0f);
            add(kDelay, 1.0f);
            add(kAssault, 1.0f);
            add(kAmbush, 1.0f);
            unlikeArmour(true);
        }
        if (type >= 6 && type <= 8) {
            add(kComman, 1.0f);
            add(kOffDoc, 1.0f);
            add(kTricks, 1.0f);
            unlikeArmour(false);
        } else {
            s.allCommando = false;
        }
        if (type == kDivisionGarrison) {
            s.garrison = true;
            break;
        }
        if (type == 10) s.hq = true;
        if (type == 12 || type == 13) {
            add(kSupTac, 2.0f);
            add(kNghtFl, 1.0f);
            times(kFltDes, 0.2f);
            times(kCrpBom, 0.2f);
        }
        if (type == 16) {
            add(kFltDes, 2.0f);
            add(kSpotte, 1.0f);
            times(kTnkBus, 0.5f);
            times(kCrpBom, 0.2f);
        }
        if (type == 14) {
            add(kCrpBom, 2.0f);
            add(kNghtFl, 1.0f);
            times(kTnkBus, 0.5f);
            times(kFltDes, 0.2f);
        }
        if (type == 15 || type == 17) {
            add(kTnkBus, 2.0f);
            times(kCrpBom, 0.5f);
            times(kFltDes, 0.2f);
        }
        if (type == 18) {
            add(kOldGrd, 1.0f);
            for (int trait : {kSupTac, kSpotte, kTnkBus, kCrpBom, kNghtFl, kFltDes})
                if (leader.HasTrait(trait)) {
                    s.f *= 0.1f;
                    break;
                }
        }
    }
    return s;
}

bool HasCrossingBorder(const CProvince& province) {
    for (int i = 0; i < province.GetNeighbourCount(); ++i)
        if (province.HasRiverOrSeaCrossingTo(province.GetNeighbourId(i))) return true;
    return false;
}

bool IsSenior(const CVQLeader& leader) { return leader.m_rank >= 0 && leader.m_rank <= 1; }

// The leader kind that commands the unit kind: 0 land, 1 naval, 2 air.
int LeaderKindFor(const CVQUnit& unit) { return unit.IsFleet() ? 1 : unit.IsAir() ? 2 : 0; }
int UnitKindFor(int leaderKind) { return leaderKind == 1 ? kUnitNaval : leaderKind == 2 ? kUnitAir : kUnitLand; }

// The unit's importance: the weighted models of its divisions by kind.
float UnitImportance(const CVQUnit& unit) {
    float sum = 0.0f;
    for (const auto& division : unit.m_divisions) {
        if (!division) continue;
        const int type = division->m_type;
        const float model = static_cast<float>(division->m_model);
        float weight = 0.0f;
        if (unit.IsFleet()) {
            if (division->IsCarrier()) {
                // The embarked group's value: its model, when the carrier has one.
                sum += (model + static_cast<float>(division->HasBrigade() ? division->GetBrigadeModel(0) : 0)) * 10.0f;
                continue;
            }
            if (type == kDivisionTransport) {
                sum += 1.0f;
                continue;
            }
            weight = type == 21 ? 5.0f : type == 28 || type == 29 ? 5.0f : type == 24 ? 4.0f : type == 23 ? 3.0f : 0.0f;
        } else if (unit.IsArmy()) {
            switch (type) {
                case 4: case 5: case 10: weight = 10.0f; break;
                case 3: weight = 9.0f; break;
                case 6: case 7: case 8: weight = 8.0f; break;
                case 2: weight = 7.0f; break;
                case 1: weight = 6.0f; break;
                case 0: weight = 5.0f; break;
                case 11: weight = 4.0f; break;
                case 9: weight = 1.0f; break;
                default: break;
            }
        } else {
            switch (type) {
                case 14: weight = 10.0f; break;
                case 12: case 15: weight = 9.0f; break;
                case 13: case 17: weight = 8.0f; break;
                case 16: weight = 7.0f; break;
                case 18: weight = 1.0f; break;
                default: break;
            }
        }
        sum += weight * model;
    }
    return sum;
}

std::vector<CVQUnit*> LiveUnits(const CList<CVQUnit*>& list) {
    std::vector<CVQUnit*> out;
    for (auto* node = list.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && !node->value->m_deleted) out.push_back(node->value);
    return out;
}

// The free or commanding leader of the kind and the rank below `rank` that the country promotes
// to it first, if any.
const CVQLeader* BestLeaderToPromote(const CVQCountry& country, int rank, int kind) {
    if (rank < 0 || rank > 2) return nullptr;
    const int year = GetCurrentDate().GetYear();
    const CVQLeader* winner = nullptr;
    int best = 0;
    auto consider = [&](const CVQLeader* leader, int due, int early) {
        if (!leader || leader->m_kind != kind || leader->m_rank != rank + 1) return;
        const int score = leader->m_skill + (year >= leader->m_rankYears[static_cast<size_t>(rank)] ? due : early);
        // A later candidate wins a tie.
        if (!winner || score >= best) {
            winner = leader;
            best = score;
        }
    };
    for (const CVQUnit* unit : LiveUnits(country.GetUnitList()))
        if (unit->m_owner == country.GetIndex()) consider(unit->m_leader, 2000, 10);
    for (auto* node = country.dormant_leaders.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsAvailable()) consider(node->value, 1000, 0);
    return winner && winner->m_skill > 0 ? winner : nullptr;
}

// Promotions are asked for in the country's hour. A network host's waits in the queue behind the
// hour's dated work, where every other machine runs the host's copy: the hour's battles read the
// commander's rank, so all fight them with the rank it had.
CVQCountry::EPosting PromotionPosting() {
    return IsNetworkHost() ? CVQCountry::EPosting::kBroadcastQueued : CVQCountry::EPosting::kBroadcastNow;
}

// The leader's rank and command limit once the promotions asked for it have run.
int RankAfter(const CVQLeader& leader, int promotions) { return std::max(0, leader.m_rank - promotions); }
int CommandLimitAfter(const CVQLeader& leader, int promotions) {
    return promotions == 0 ? leader.GetCommandLimit() : CommandLimitOf(leader.m_kind, RankAfter(leader, promotions));
}

}  // namespace

float RateLeaderForUnit(const CVQLeader& leader, const CVQUnit& unit) {
    SDivisionScan s = ScanDivisions(leader, unit);
    const CProvince* where = GetProvince(unit.GetLocation());
    auto times = [&](int trait, bool when, float n) {
        if (when && leader.HasTrait(trait)) s.f *= n;
    };
    if (where) {
        times(kWinSpe, where->climate == kClimateArctic || where->climate == kClimateSubarctic, 1.2f);
        times(kJungle, where->terrain == kTerrainJungleClass, 1.2f);
        times(kDsrFox, where->terrain == kTerrainDesertClass, 1.2f);
        times(kMountain, where->terrain == kTerrainMountainClass, 1.2f);
        times(kHills, where->terrain == kTerrainHillsClass, 1.2f);
        times(kForest, where->terrain == kTerrainForestClass, 1.2f);
        times(kUrban, where->terrain == kTerrainUrbanClass, 1.2f);
        times(kForBus, true, 1.1f);
        times(kEngine, HasCrossingBorder(*where), 1.2f);
        times(kOldGrd, true, 0.5f);
    }
    const float skill = static_cast<float>(leader.m_skill) + 1.0f;
    float r;
    if (!s.garrison) {
        r = (s.f + 1.0f) * skill * s.f;
    } else {
        float g = leader.HasTrait(kOldGrd) ? 2.0f : 1.0f;
        if (leader.HasTrait(kDefDoc)) g += 1.0f;
        for (int trait : {kOffDoc, kTricks, kComman, kPnzLed})
            if (leader.HasTrait(trait)) g *= 0.5f;
        r = g / skill + 1.0f;
    }
    if (leader.HasTrait(kLogWiz) && where &&
        where->GetBuilding(kBuildingTypeInfrastructure).currentSize <= kPoorInfrastructure)
        r *= 2.0f;
    if (leader.HasTrait(kComman)) r = s.allCommando ? r + kDecisive : 0.0f;
    if (leader.HasTrait(kPnzLed) && s.allArmour) r += kDecisive;
    if (leader.HasTrait(kOffDoc) && s.allMobile) r += 100.0f;
    if (leader.HasTrait(kSupTac) && s.carrier) r += kDecisive;
    if (s.hq && IsSenior(leader)) r += kDecisive;
    return r;
}

// ---- Losses

void CVQCountry::CheckLeaderLosses() {
    const bool endDates = g_settings && g_settings->GetRecordInt(kSettingsHistoricalDeaths) > 0;
    const int year = GetCurrentDate().GetYear();
    for (CVQUnit* unit : LiveUnits(m_units)) {
        const CVQLeader* leader = unit->m_leader;
        if (!leader) continue;
        bool lost;
        if (endDates && year >= leader->m_endYear) {
            lost = true;
        } else {
            const bool exposed = unit->IsInCombat() ||
                                 (unit->GetDivisionCount() > 0 && !(unit->IsArmy() && unit->IsAttackerInBombardment()));
            lost = exposed && MiscCombat(kCombatLeaderLossChance) > static_cast<float>(VQRand()) / 32767.0f;
        }
        if (!lost) continue;
        CVQLeaderEventData record;
        record.header = CommandHeader(kLeaderLostEvent, GetID());
        record.leader = leader->GetID();
        // The loss waits behind the hour's dated work, where every other machine receives it:
        // no machine counts the hour (its experience, its battle rounds) without the leader.
        CVQEvent::PostAfterDated(std::make_unique<CVQLeaderEvent>(record), true);
    }
}

// ---- Assignment

void CVQCountry::PostAutomaticReplacement(const CVQUnit& unit, const CVQLeader& leader) {
    CVQReplaceLeaderEventData record;
    record.header = CommandHeader(_CVQEVT_REPLACE_LEADER_, GetID());
    record.first = unit.GetID();
    record.second = leader.GetID();
    // A leader placed while the game is set up takes command at once.
    record.flag = settingUp ? 0 : 1;
    PostCommand(std::make_unique<CVQReplaceLeaderEvent>(record), EPosting::kBroadcastQueued);
}

void CVQCountry::AutoAssignLeaders() {
    struct SRanked {
        CVQUnit* unit;
        float fitness;
        float importance;
    };
    const bool computer = IsAI();
    const std::vector<CVQUnit*> units = LiveUnits(m_units);
    // 1. The units that want a leader, most important first.
    std::vector<SRanked> ranking;
    for (CVQUnit* unit : units) {
        if (unit->m_owner != GetIndex() || unit->m_divisions.empty()) continue;
        float fitness = 0.0f;
        if (const CVQLeader* assigned = unit->m_leader) {
            // A human's chosen leaders stay.
            if (!computer) continue;
            fitness = RateLeaderForUnit(*assigned, *unit) + 0.4f;
            if (unit->IsWithinCommandLimit() && (!unit->HasHQDivision() || IsSenior(*assigned))) continue;
        }
        const float importance = UnitImportance(*unit);
        auto at = std::find_if(ranking.begin(), ranking.end(), [&](const SRanked& r) { return r.importance < importance; });
        ranking.insert(at, SRanked{unit, fitness, importance});
    }
    // 2. The free leaders.
    std::vector<CVQLeader*> free;
    for (auto* node = dormant_leaders.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value && node->value->IsAvailable() && !node->value->m_dormant)
            free.push_back(node->value);
    // 3. The best free leader of the matching kind, when it beats the present one.
    for (const SRanked& entry : ranking) {
        const int kind = LeaderKindFor(*entry.unit);
        float best = entry.fitness;
        auto chosen = free.end();
        for (auto it = free.begin(); it != free.end(); ++it) {
            if ((*it)->m_kind != kind) continue;
            const float score = RateLeaderForUnit(**it, *entry.unit);
            if (score > best) {
                best = score;
                chosen = it;
            }
        }
        if (chosen == free.end()) continue;
        PostAutomaticReplacement(*entry.unit, **chosen);
        free.erase(chosen);
    }
    if (!computer) return;
    // 4. HQ units under junior commanders take a senior leader from a unit without an HQ.
    std::set<const CVQLeader*> moved;
    for (const SRanked& entry : ranking) {
        CVQUnit* hq = entry.unit;
        if (!hq->IsArmy() || !hq->HasHQDivision() || hq->GetCommander().m_rank < 2) continue;
        const CVQLeader* pick = nullptr;
        float best = 0.0f;
        for (CVQUnit* other : units) {
            const CVQLeader* leader = other->m_leader;
            if (other == hq || other->m_owner != GetIndex() || !other->IsArmy() || other->HasHQDivision() || !leader ||
                !IsSenior(*leader) || moved.contains(leader))
                continue;
            const float score = RateLeaderForUnit(*leader, *hq);
            if (score > best) {
                best = score;
                pick = leader;
            }
        }
        if (!pick) continue;
        PostAutomaticReplacement(*hq, *pick);
        moved.insert(pick);
    }
}

// ---- Promotion

void CVQCountry::AutoPromoteLeaders() {
    static const CVQPreferences kDefaults;
    const CVQPreferences& preferences = ai ? *ai : kDefaults;
    const std::vector<CVQUnit*> units = LiveUnits(m_units);
    // A network client's promotion runs when the host sends it back, and the leader keeps its old
    // rank here until then: the promotions asked for in this pass count as given, so that no
    // leader is promoted twice for one want.
    std::map<const CVQLeader*, int> waiting;
    auto promote = [&](const CVQLeader& leader) {
        const int rank = leader.m_rank;
        RequestPromoteLeader(leader.GetID(), PromotionPosting());
        if (leader.m_rank == rank && rank > 0) ++waiting[&leader];
    };
    for (int kind = 0; kind < 3; ++kind) {
        int held[3] = {};
        auto count = [&](const CVQLeader* leader) {
            if (leader && leader->m_kind == kind && leader->m_rank >= 0 && leader->m_rank <= 2 && leader->IsAvailable())
                ++held[leader->m_rank];
        };
        for (auto* node = dormant_leaders.GetHeadNode(); node; node = node->next)
            if (!node->removed) count(node->value);
        int divisionsOfKind = 0;
        for (const CVQUnit* unit : units) {
            count(unit->m_leader);
            if (unit->m_kind == UnitKindFor(kind)) divisionsOfKind += unit->GetDivisionCount();
        }
        const float d = static_cast<float>(divisionsOfKind);
        for (int rank = 0; rank < 3; ++rank)
            if (held[rank] < static_cast<int>(d * preferences.leaderRatio[kind][rank]))
                if (const CVQLeader* winner = BestLeaderToPromote(*this, rank, kind)) promote(*winner);
    }
    const auto asked = [&](const CVQLeader& leader) {
        const auto found = waiting.find(&leader);
        return found == waiting.end() ? 0 : found->second;
    };
    for (CVQUnit* unit : units) {
        if (unit->m_divisions.empty()) continue;
        const CVQLeader& own = unit->m_leader ? *unit->m_leader : unit->GetDefaultLeader();
        const CVQLeader& commander = unit->GetCommander();
        if (CommandLimitAfter(commander, asked(commander)) < unit->GetDivisionCount() ||
            (unit->HasHQDivision() && RankAfter(own, asked(own)) >= 2))
            promote(own);
    }
}

void CVQCountry::PromoteBestLeader(int rank, int kind) {
    if (const CVQLeader* winner = BestLeaderToPromote(*this, rank, kind))
        RequestPromoteLeader(winner->GetID(), PromotionPosting());
}
