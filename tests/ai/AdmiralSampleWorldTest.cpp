// The admirals of the sample world at war, on the host: Germany against France and its ally
// England, then the United States against Germany. Each hour the warring countries' fleets are
// looked at for what their admirals made of them: fleets in roles, patrols to the preferred
// waters, wolfpacks raiding, anti-submarine plans guarding the convoy lanes.
#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "ai/AIPlan.h"
#include "ai/Preferences.h"
#include "ai/operations/Admiral.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/CountryTagTable.h"
#include "military/Unit.h"
#include "world/Province.h"

#include "TwoMachineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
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

}  // namespace
