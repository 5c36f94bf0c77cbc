// The armament minister's placing of finished ships and air divisions: each joins a fitting unit
// in the capital's area or gets a new fleet or air unit there. Land divisions wait for the king.
#include "ai/ministers/AIArmamentMinister.h"

#include "ai/AIKing.h"
#include "ai/operations/AirOOB.h"
#include "core/GameClock.h"
#include "core/Random.h"
#include "country/CountryKinds.h"
#include "military/Unit.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kMultiRoleType = 12, kInterceptorType = 13, kStrategicBomberType = 14, kTacticalBomberType = 15,
              kNavalBomberType = 16, kFlyingBombType = 19, kFlyingRocketType = 20, kLightCruiserType = 22,
              kDestroyerType = 25, kTransportType = 30, kLoneBrigade = 31;

// One division of a fitting type is enough, whatever else the unit holds. An empty unit never
// matches.
bool HoldsType(const CVQUnit& unit, std::initializer_list<int> types) {
    return std::any_of(unit.m_divisions.begin(), unit.m_divisions.end(), [&](const auto& held) {
        return held && std::find(types.begin(), types.end(), held->m_type) != types.end();
    });
}

// Whether an air unit with room takes the division: fighters only join fighters, bombers join
// their own kind, every other air type starts a unit of its own.
bool AirUnitTakes(const CVQUnit& unit, int type) {
    if (static_cast<int>(unit.m_divisions.size()) >= AirDivisionsPerUnitLimit()) return false;
    switch (type) {
        case kMultiRoleType:
        case kInterceptorType: return unit.IsAllFighters();
        // Works in one direction only: a strategic bomber may join flying bombs or rockets, but
        // those types themselves reach the default and get a unit of their own.
        case kStrategicBomberType: return HoldsType(unit, {kStrategicBomberType, kFlyingBombType, kFlyingRocketType});
        case kTacticalBomberType: return HoldsType(unit, {kTacticalBomberType});
        case kNavalBomberType: return HoldsType(unit, {kNavalBomberType});
        default: return false;
    }
}

bool FleetTakes(const CVQUnit& unit, bool transport) {
    // The pointer is checked against the live agents before it is used. A fleet without a live
    // agent takes no ships.
    const CAIAgent* agent = unit.m_agent;
    return agent && CAIAgent::IsLiveAgent(agent) && agent->IsTransportMinister() == transport;
}

}  // namespace

// Each division in the pool goes through the same steps: pick a role, look for a unit that takes
// it, otherwise create one, then post the transfer. A division that fails a step is skipped and
// not moved, so a later call can try it again.
void CAIArmamentMinister::DeployNewUnits() {
    CVQAI* country = GetCountry();
    if (!country) return;
    const CVQOwnerArea* home = country->GetCapitalArea();
    const int now = GetCurrentDate().GetTotalHours();
    // Placing takes a division out of the pool, so the pool is walked from a copy.
    std::vector<CDivision*> pool;
    for (const auto& division : country->GetDivisions())
        if (division) pool.push_back(division.get());
    for (CDivision* division : pool) {
        const int kind = division->GetClassKind();
        // Land divisions, held-back ones and those whose date is not yet past are left alone.
        if (kind == kUnitLand || !(division->m_date.GetTotalHours() < now) || division->m_heldBack) continue;
        const int type = division->m_type;
        bool transport = type == kTransportType;
        // Light cruisers and destroyers are split at random between transport fleets and the
        // others. The draw is made anew on each call, so one left waiting may change sides.
        if (type == kLightCruiserType || type == kDestroyerType) transport = AIRand() % 2 > 0;

        CVQUnit* chosen = nullptr;
        for (auto* node = country->GetUnitList().GetHeadNode(); node && !chosen; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || unit->GetControllingCountry() != country) continue;
            const CProvince* where = unit->GetProvince();
            // Without a capital area no unit qualifies. Ships can still get a new fleet below, but
            // air divisions cannot.
            if (!where || !home || where->GetArea() != home) continue;
            // The first unit in list order that passes wins. Anything that is not naval is treated
            // as air here, since land was sorted out above.
            if (kind == kUnitNaval ? unit->m_kind != kUnitNaval || !FleetTakes(*unit, transport)
                                   : unit->m_kind != kUnitAir || !AirUnitTakes(*unit, type))
                continue;
            if (country->CanDeployUnitAt(*division, unit->GetLocation(), unit)) chosen = unit;
        }

        bool created = false;
        if (!chosen) {
            // A lone brigade never opens a unit of its own; it needs ships that are already there.
            if (type == kLoneBrigade) continue;
            int province = 0;
            if (kind == kUnitNaval) {
                province = country->GetCapitalProvinceOwnerIndex();
            } else if (home) {
                // Takes the first province of the area where the division may be deployed; 0 means
                // none was found.
                for (auto* node = home->provinces.GetHeadNode(); node && province == 0; node = node->next) {
                    const CProvince* candidate = node->removed ? nullptr : node->value;
                    if (candidate && country->CanDeployUnitAt(*division, candidate->GetIndex(), nullptr))
                        province = candidate->GetIndex();
                }
            }
            if (province == 0) continue;
            // The identity is drawn beforehand because it is the only handle on the new unit: the
            // create call is given it, and Find looks the unit up by it.
            const CVQID id = CVQCountry::DrawIdentity();
            if (kind == kUnitNaval)
                country->PostCreateFleet(province, id, CVQID(), "");
            else
                country->PostCreateAir(province, id, CVQID(), "");
            chosen = CVQUnit::Find(id);
            if (!chosen) continue;
            created = true;
        }

        if (type == kLoneBrigade) {
            if (kind != kUnitNaval || chosen->m_divisions.empty()) continue;
            const int brigade = division->GetBrigadeType(0);
            // The brigade goes to the first ship that carries none and whose type accepts it. If
            // no ship fits, nothing is posted.
            for (const auto& ship : chosen->m_divisions)
                if (ship && ship->HasNoBrigade() && CanAttachBrigade(brigade, ship->m_type)) {
                    country->PostAddBrigade(ship->GetID(), division->GetID());
                    break;
                }
        } else {
            AITrace("%s deploys %s in province %d.", country->GetIndex(), division->GetID().id, chosen->GetLocation());
            country->PostAddDivisionToUnit(chosen, division);
        }
        // Comes after the division has been posted to the unit, and only for new air units; those
        // that already existed are not handed over again.
        if (created && kind == kUnitAir && m_king) m_king->ReceiveAir(chosen);
    }
}
