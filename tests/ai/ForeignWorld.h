// The foreign minister's test world: the ministers' world with the first country's foreign
// minister, preference records for the computer countries, money to spend, country 3 played by a
// human, and further countries made on demand.
#pragma once

#include "MinisterWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"

#include <memory>

namespace ai_world {

class CForeignWorldTest : public CMinisterWorldTest {
protected:
    void SetUp() override {
        CMinisterWorldTest::SetUp();
        for (int id : {kFirst, kSecond}) {
            AI(id).ai = std::make_unique<CVQPreferences>();
            AI(id).money = 1000.0f;
        }
        g_humanPlayerFlags[kHuman] = 2;
        m_minister = std::make_unique<CAIForeignMinister>(&King(kFirst));
        m_minister->SetOwner(nullptr);
        GetAIRandom().Seed(4711);
    }
    void TearDown() override {
        m_minister.reset();
        g_humanPlayerFlags[kHuman] = 0;
        for (auto& alliance : m_alliances) alliance->GetMembers().RemoveAll();
        for (int id = 0; id < kCountryCount; ++id)
            if (g_countries[id]) g_countries[id]->alliance = nullptr;
        m_alliances.clear();
        CMinisterWorldTest::TearDown();
    }

    CVQAI& Own() { return AI(kFirst); }
    CVQCountry& Other(int id) { return *g_countries[id]; }

    // Another country of the id, computer-run or not.
    CVQCountry& AddCountry(int id, bool computer = true) {
        if (computer)
            m_countries.push_back(std::make_unique<CVQAI>());
        else
            m_countries.push_back(std::make_unique<CVQCountry>());
        m_countries.back()->SetID(CVQID(kIdTypeCountry, static_cast<uint16_t>(id)));
        g_countries[id] = m_countries.back().get();
        return *m_countries.back();
    }

    // An alliance of the members, the first leading; each member points to it.
    CVQAlliance& MakeAlliance(std::initializer_list<int> members) {
        m_alliances.push_back(std::make_unique<CVQAlliance>(false));
        CVQAlliance& alliance = *m_alliances.back();
        for (int id : members) {
            alliance.GetMembers().AddTail(id);
            g_countries[id]->alliance = &alliance;
        }
        for (int a : members)
            for (int b : members)
                if (a != b) g_countries[a]->GetRelation(b).allied = 1;
        return alliance;
    }

    // The relation both ways.
    static void SetWar(int a, int b) {
        g_countries[a]->GetRelation(b).war = 1;
        g_countries[b]->GetRelation(a).war = 1;
    }

    // A date some whole months before now.
    static CGameDate MonthsAgo(int months) {
        CGameDate date = GetCurrentDate();
        date.AddHours(-static_cast<int64_t>(months) * CGameDate::kHoursPerMonth);
        return date;
    }

    std::unique_ptr<CAIForeignMinister> m_minister;
    std::vector<std::unique_ptr<CVQAlliance>> m_alliances;
};

}  // namespace ai_world
