// The admirals of the sample world at war, on the host: Germany against France and its ally
// England, then the United States against Germany. Each hour the warring countries' fleets are
// looked at for what their admirals made of them: fleets in roles, patrols to the preferred
// waters, wolfpacks raiding, anti-submarine plans guarding the convoy lanes. Then, with Germany
// played by a person, England's admiral hunting the German fleet at sea.
#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "ai/AIPlan.h"
#include "ai/Preferences.h"
#include "ai/operations/Admiral.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/CountryTagTable.h"
#include "events/RecordEvents.h"
#include "events/VQEvent.h"
#include "military/Unit.h"
#include "world/Province.h"

#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kWarringTags[] = {"ENG", "FRA", "GER", "USA"};

// What the admirals' fleets were seen doing, each set by fleet identity.
struct SNavalWatch {
    bool missingAdmiral = false;
    std::map<std::string, std::set<int>> roles;  // role name -> fleets seen in it
    std::set<int> patrols;  // attack fleets at war bound for (or standing in) a preferred patrol province
    std::set<int> raiders;  // submarine fleets on a convoy raid
    std::set<int> guards;   // fleets of an anti-submarine plan on the anti-submarine mission
};
SNavalWatch g_naval;

int MissionOf(const CVQUnit& unit) { return unit.m_mission ? unit.m_mission->m_type : kMissionNone; }

void WatchAdmiral(const CVQCountry& country, const CAIAdmiral& admiral) {
    const auto note = [](const char* role, const std::vector<CVQUnit*>& fleets) {
        for (const CVQUnit* fleet : fleets)
            if (CVQUnit::IsLiveUnit(fleet)) g_naval.roles[role].insert(fleet->GetID().id);
    };
    note("attack", admiral.GetAttackFleets());
    note("base", admiral.GetBaseFleets());
    note("asw", admiral.GetASWFleets());
    note("transport", admiral.GetTransportFleets());
    note("submarine", admiral.GetSubmarineFleets());
    const CVQAdmiralPrefs& prefs = admiral.Prefs();
    std::set<int> patrolWaters(prefs.core.begin(), prefs.core.begin() + (prefs.core.empty() ? 0 : 1));
    for (const QAVProvinceValue& entry : prefs.target) patrolWaters.insert(entry.id);
    const bool atWar = country.GetWarSummary() != 0;
    for (const CVQUnit* fleet : admiral.GetAttackFleets())
        if (atWar && CVQUnit::IsLiveUnit(fleet) && !fleet->m_deleted && patrolWaters.count(fleet->GetDestination()) != 0)
            g_naval.patrols.insert(fleet->GetID().id);
    for (const CVQUnit* pack : admiral.GetSubmarineFleets())
        if (CVQUnit::IsLiveUnit(pack) && !pack->m_deleted && MissionOf(*pack) == kMissionConvoyRaid)
            g_naval.raiders.insert(pack->GetID().id);
    for (auto* node = admiral.GetPeons().GetHeadNode(); node; node = node->next) {
        CAIAgent* peon = node->removed ? nullptr : node->value;
        CAIPlan* plan = peon && peon->IsPlan() ? peon->AsPlan() : nullptr;
        if (!plan || plan->GetPlanType() != kPlanNavalASW) continue;
        const CVQUnitList* fleets = plan->GetFleetList();
        for (auto* f = fleets ? fleets->GetHeadNode() : nullptr; f; f = f->next)
            if (const CVQUnit* fleet = f->removed ? nullptr : f->value;
                fleet && !fleet->m_deleted && MissionOf(*fleet) == kMissionASW)
                g_naval.guards.insert(fleet->GetID().id);
    }
}

void WatchAdmirals() {
    for (const char* tag : kWarringTags) {
        auto* country = dynamic_cast<CVQAI*>(GetCountry(CountryIdFromTag(tag)));
        const CAIAdmiral* admiral = country && country->king ? country->king->GetAdmiral() : nullptr;
        if (!admiral) {
            g_naval.missingAdmiral = true;
            continue;
        }
        WatchAdmiral(*country, *admiral);
    }
}

void DeclareWars(int hour) {
    const std::pair<const char*, const char*> declarations[] = {{"GER", "FRA"}, {"USA", "GER"}};
    if (hour < static_cast<int>(std::size(declarations))) {
        CVQCountry* attacker = GetCountry(CountryIdFromTag(declarations[hour].first));
        ASSERT_NE(attacker, nullptr);
        attacker->RequestDeclareWar(CountryIdFromTag(declarations[hour].second));
    }
}

int WarDays(int days) {
    const char* text = std::getenv("VQ_NAVAL_WAR_DAYS");
    const int asked = text ? std::atoi(text) : 0;
    return asked > 0 ? asked : days;
}

TEST(AdmiralSampleWorldTest, AtWarTheAdmiralsFormRoleFleetsPatrolRaidAndGuardTheConvoys) {
    g_naval = {};
    CTwoMachineHarness harness("vq_naval_war_");
    const STwoMachineRun run = harness.Play(true, WarDays(4), {}, [](int hour) {
        DeclareWars(hour);
        WatchAdmirals();
    });
    for (const std::string& failure : run.failures) ADD_FAILURE() << "not so: " << failure;
    EXPECT_FALSE(g_naval.missingAdmiral) << "a warring country had no admiral";
    for (const char* role : {"attack", "base", "asw", "submarine"})
        EXPECT_FALSE(g_naval.roles[role].empty()) << "no fleet was seen in the role " << role;
    EXPECT_FALSE(g_naval.patrols.empty()) << "no attack fleet patrolled its preferred waters";
    EXPECT_FALSE(g_naval.raiders.empty()) << "no wolfpack was sent to raid convoys";
    EXPECT_FALSE(g_naval.guards.empty()) << "no anti-submarine plan guarded a sea area";
}

// Steps from one province to another through sea provinces; -1 when no sea way leads there.
int SeaSteps(int from, int to) {
    std::vector<int> steps(static_cast<size_t>(g_provinceCount), -1);
    std::vector<int> reached{from};
    steps[static_cast<size_t>(from)] = 0;
    for (size_t i = 0; i < reached.size(); ++i) {
        const int here = reached[i];
        if (here == to) return steps[static_cast<size_t>(to)];
        const CProvince* province = GetProvince(here);
        for (int k = 0; province && k < province->GetNeighbourCount(); ++k) {
            const int next = province->GetNeighbourId(k);
            const CProvince* sea = GetProvince(next);
            if (!sea || !sea->IsWater() || steps[static_cast<size_t>(next)] >= 0) continue;
            steps[static_cast<size_t>(next)] = steps[static_cast<size_t>(here)] + 1;
            reached.push_back(next);
        }
    }
    return -1;
}

// England's patrol waters in the North Sea, and the sea three steps beyond them where the person
// playing Germany sends the German surface fleet.
constexpr int kEnglishPatrol = 2964;
constexpr int kGermanWaters = 2923;

struct SHuntWatch {
    CVQID prey;
    bool preySent = false;
    std::map<int, int> destinations;  // English attack fleet -> its destination an hour ago
    bool hunted = false;              // an English fleet turned towards the German fleet from afar
};
SHuntWatch g_hunt;

CVQUnit* GermanSurfaceFleet() {
    const CVQCountry* germany = GetCountry(CountryIdFromTag("GER"));
    if (!germany) return nullptr;
    for (auto* node = germany->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (unit && unit->IsFleet() && !unit->m_deleted && !unit->m_divisions.empty() && !unit->IsSubmarineFleet())
            return unit;
    }
    return nullptr;
}

// An English attack fleet newly bound for the German fleet's sea, three or more sea steps from
// it, is hunting: an attack on a fleet beside it looks one step out, one on a fleet nearby two,
// the answer to a fleet entering the coast's waters sends only fleets beside it, and nothing
// called a scramble (the German fleet carries no army and fights no battle).
void WatchTheHunt(int hour) {
    if (hour == 0) GetCountry(CountryIdFromTag("GER"))->RequestDeclareWar(CountryIdFromTag("FRA"));
    if (hour == 1) {
        CVQUnit* fleet = GermanSurfaceFleet();
        ASSERT_NE(fleet, nullptr) << "Germany has no surface fleet";
        g_hunt.prey = fleet->GetID();
        CVQEvent::ProcessNow(std::make_unique<CVQUnitMoveAddDestEvent>(
            fleet->GetID(), static_cast<uint16_t>(kGermanWaters), static_cast<uint8_t>(1), CGameDate()));
        g_hunt.preySent = fleet->GetDestination() == kGermanWaters;
    }
    auto* england = dynamic_cast<CVQAI*>(GetCountry(CountryIdFromTag("ENG")));
    const CAIAdmiral* admiral = england && england->king ? england->king->GetAdmiral() : nullptr;
    if (!admiral) return;
    const CVQUnit* prey = hour >= 1 ? CVQUnit::Find(g_hunt.prey) : nullptr;
    const bool preyWaiting = prey && !prey->m_deleted && IsAtSea(*prey) && !prey->IsMoving() && !prey->IsInCombat() &&
                             prey->CountCarriedArmies() == 0 && england->IsAtWarWith(prey->m_owner);
    std::map<int, int> destinations;
    for (const CVQUnit* fleet : admiral->GetAttackFleets()) {
        if (!CVQUnit::IsLiveUnit(fleet) || fleet->m_deleted) continue;
        const int id = fleet->GetID().id;
        destinations[id] = fleet->GetDestination();
        const auto before = g_hunt.destinations.find(id);
        const bool newlyBound = before == g_hunt.destinations.end() || before->second != fleet->GetDestination();
        if (preyWaiting && newlyBound && fleet->GetDestination() == prey->GetLocation() &&
            SeaSteps(fleet->GetLocation(), prey->GetLocation()) >= 3)
            g_hunt.hunted = true;
    }
    g_hunt.destinations = std::move(destinations);
}

TEST(AdmiralSampleWorldTest, EnglandsAttackFleetHuntsTheFleetOfAPersonPlayingGermany) {
    g_hunt = {};
    STwoMachineExtras extras;
    extras.clientCountry = CountryIdFromTag("GER");
    CTwoMachineHarness harness("vq_naval_hunt_");
    // England's one attack fleet of 1936 is held to its home port by the sample file; here it
    // patrols the North Sea, where it may hunt.
    ASSERT_TRUE(harness.EditWorldFile(std::filesystem::path("ai") / "ENG.ai", "\tmin_core_attack_fleets = 2\n",
                                      "\tmin_core_attack_fleets = 0\n"));
    const STwoMachineRun run = harness.Play(
        true, 5, {},
        [](int hour) {
            if (hour == 0) {
                // Far enough that only a hunt reaches it; the sample map's sea holds that.
                EXPECT_EQ(SeaSteps(kEnglishPatrol, kGermanWaters), 3);
            }
            WatchTheHunt(hour);
        },
        "scenarios\\1936.vqg", extras);
    for (const std::string& failure : run.failures) ADD_FAILURE() << "not so: " << failure;
    EXPECT_TRUE(g_hunt.preySent) << "the German fleet was not ordered to sea";
    EXPECT_TRUE(g_hunt.hunted) << "no English attack fleet was sent after the German fleet";
}

}  // namespace
