// The foreign minister's peace and espionage world: the ministers' world with the first country's
// foreign minister, both computer countries with preferences and capitals (1 and 5), a war of
// the first (attacker) against the second (defender), and helpers that set the war score and the
// war situation to chosen values through the provinces and strengths they are computed from.
#pragma once

#include "MinisterWorld.h"

#include "ai/AIMinisters.h"
#include "ai/Preferences.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"

#include <cmath>
#include <memory>
#include <vector>

namespace ai_world {

class CForeignPeaceWorldTest : public CMinisterWorldTest {
protected:
    void SetUp() override {
        CMinisterWorldTest::SetUp();
        for (int id : {kFirst, kSecond}) {
            AI(id).ai = std::make_unique<CVQPreferences>();
            AI(id).money = 1000.0f;
        }
        AI(kFirst).capital = 1;
        AI(kSecond).capital = 5;
        RebuildProvinceLists();
        m_minister = std::make_unique<CAIForeignMinister>(&King(kFirst));
        m_war = std::make_unique<CVQWar>();
        m_war->GetAttackers().GetMembers().AddTail(kFirst);
        m_war->GetDefenders().GetMembers().AddTail(kSecond);
        m_war->GetAttackers().m_warSide = m_war->GetDefenders().m_warSide = true;
        StartWarMonthsAgo(1);
        g_global->wars.AddTail(m_war.get());
    }
    void TearDown() override {
        g_global->wars.RemoveAll();
        for (auto it = g_global->peaceOffers.Begin(); it.IsValid();) delete it.Next().Get();
        g_global->peaceOffers.RemoveAll();
        m_war.reset();
        m_minister.reset();
        CMinisterWorldTest::TearDown();
    }

    CAIForeignMinister& Minister() { return *m_minister; }
    CVQCountry& Own() { return AI(kFirst); }
    CVQCountry& Enemy() { return AI(kSecond); }

    // The countries' owned and controlled lists from the map, as the game keeps them.
    void RebuildProvinceLists() {
        for (int c = kFirst; c <= kHuman; ++c) {
            g_countries[c]->ownedprovinces.clear();
            g_countries[c]->controlledprovinces.clear();
        }
        for (int id = 1; id < kSea; ++id) {
            const CProvince& p = (*m_map)[id];
            if (p.GetOwner()) p.GetOwner()->ownedprovinces.push_back(id);
            if (p.GetController()) p.GetController()->controlledprovinces.push_back(id);
        }
    }
    void Place(int province, int owner, int controller) {
        m_map->SetOwner(province, owner);
        m_map->SetController(province, controller);
        RebuildProvinceLists();
    }

    void StartWarMonthsAgo(int months) {
        CGameDate start = GetCurrentDate();
        start.AddDays(-30 * months);
        m_war->m_startDate = start;
    }

    // The war score seen from the first country: one province of the losing side is held by the
    // winner, with a value that makes it the wanted share of the loser's land.
    void SetWarScore(int score) {
        for (int id = 1; id < kSea; ++id) {
            (*m_map)[id].oil = 0.0f;
            m_map->SetController(id, id <= 4 ? kFirst : kSecond);
        }
        RebuildProvinceLists();
        if (score == 0) return;
        const bool winning = score > 0;
        const int captured = winning ? 7 : 3;
        const std::vector<int> rest = winning ? std::vector<int>{5, 6} : std::vector<int>{1, 2, 4};
        const CVQCountry& loser = winning ? Enemy() : Own();
        // Each of the rest is worth 100 / its count (a third of its strategic value, halved as
        // it is no national province).
        for (int id : rest) (*m_map)[id].oil = 6.0f * 100.0f / static_cast<float>(rest.size()) - 5.0f;
        const double f = std::abs(score) / 100.0;
        const double wanted = 100.0 * f / (1.0 - f);
        (*m_map)[captured].oil = static_cast<float>(6.0 * wanted - 5.0);
        Place(captured, winning ? kSecond : kFirst, winning ? kFirst : kSecond);
        ASSERT_NEAR((*m_map)[captured].GetStrategicValueThird(&loser), wanted, 1e-3);
        ASSERT_EQ(m_war->ComputeScore(kFirst), score);
    }

    // The war situation of the first country, through the second's land strength (neither
    // borders the other, so it counts a fifth).
    void SetWarSituation(int x) {
        Own().landStrength = 0.1f;
        Enemy().landStrength = 5.0f * (10.1f / (static_cast<float>(x) / 100.0f) - 10.0f);
        ASSERT_EQ(Own().RateWarSituation(), x);
    }

    // A peace offer of the second country in the world's list.
    CVQPeaceOffer& AddOffer(int total, bool demanding) {
        auto* offer = new CVQPeaceOffer;
        offer->AssignNewID();
        offer->m_war = m_war->GetID();
        offer->m_from = kSecond;
        offer->m_to = kFirst;
        offer->m_total = total;
        offer->m_demanding = demanding;
        g_global->peaceOffers.AddTail(offer);
        return *offer;
    }

    std::vector<CVQCreatePeaceOfferEventData> PeaceRequests() {
        RunImmediate();
        return Sent<CVQCreatePeaceOfferEventData>(_CVQEVT_REQ_CREATE_PEACE_OFFER_);
    }

    std::unique_ptr<CAIForeignMinister> m_minister;
    std::unique_ptr<CVQWar> m_war;
};

}  // namespace ai_world
