// Units under another country's command: the king hands back lent units it may not keep and,
// while another country commands its forces, places its finished divisions itself; and an agent's
// choice between marching and strategic redeployment.
#include "AIWorld.h"

#include "ai/Preferences.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "world/Building.h"

namespace {

using namespace ai_world;

constexpr int kControlStrategicMission = 3;

class KingControlTest : public CAIWorldTest {
protected:
    void SetUp() override {
        CAIWorldTest::SetUp();
        AI(kFirst).ai = std::make_unique<CVQPreferences>();
    }
    // Forgets every unit the test made, from its country's list too.
    void ClearUnits() {
        for (auto& unit : m_units) g_countries[unit->m_owner]->GetUnitList().Remove(unit.get());
        m_units.clear();
    }
    // The queued control requests as (unit id, country the control goes to).
    static std::vector<std::pair<int, int>> ControlRequests() {
        std::vector<std::pair<int, int>> requests;
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event->GetType() == _CVQEVT_SET_UNIT_CONTROL_)
                requests.emplace_back(FieldID(*event, 26).id, FieldI32(*event, 34));
        });
        return requests;
    }
    void ResetRelations() {
        for (int a = kFirst; a <= kHuman; ++a) {
            g_countries[a]->overlord = 0;
            for (int b = kFirst; b <= kHuman; ++b) {
                g_countries[a]->GetRelation(b).allied = 0;
                g_countries[a]->GetRelation(b).war = 0;
            }
        }
    }
};

TEST_F(KingControlTest, LentUnitsStayOnlyWithCloseTiesAndWithinTheBudget) {
    CAIKing& king = StartKing(kFirst);
    enum ETie { kNone, kPuppet, kOverlord, kAllyAtWar, kAllyAtPeace };
    struct Case {
        const char* name;
        ETie tie;
        float ratio;
        int ownArmies;              // of two divisions each
        int lent;                   // units of two divisions each, lent by the second country
        std::vector<int> returned;  // indices of the lent units handed back, in order
    };
    // Budget: the nearest integer to all land divisions (own and lent) times the ratio.
    const Case cases[] = {
        {"a stranger's unit goes back", kNone, 0.66f, 1, 1, {0}},
        {"a puppet's unit stays", kPuppet, 0.66f, 1, 1, {}},
        {"the overlord's unit stays", kOverlord, 0.66f, 1, 1, {}},
        {"an ally at war keeps its unit here", kAllyAtWar, 0.66f, 1, 1, {}},
        {"an ally at peace gets it back", kAllyAtPeace, 0.66f, 1, 1, {0}},
        // 4 divisions x 0.25 = 1: the first leaves 2 beyond it and goes, the second then fits.
        {"beyond the budget the first goes", kPuppet, 0.25f, 0, 2, {0}},
    };
    for (const Case& c : cases) {
        ClearUnits();
        ResetRelations();
        g_scheduler.RemoveAll();
        AI(kFirst).ai->exp_force_ratio = c.ratio;
        switch (c.tie) {
            case kPuppet:
                AI(kSecond).overlord = kFirst;
                break;
            case kOverlord:
                AI(kFirst).overlord = kSecond;
                break;
            case kAllyAtWar:
            case kAllyAtPeace:
                AI(kFirst).GetRelation(kSecond).allied = 1;
                AI(kSecond).GetRelation(kFirst).allied = 1;
                if (c.tie == kAllyAtWar)
                    AI(kSecond).GetRelation(kHuman).war = 1,
                    g_countries[kHuman]->GetRelation(kSecond).war = 1;
                break;
            case kNone:
                break;
        }
        for (int i = 0; i < c.ownArmies; ++i) AddUnit(kUnitLand, kFirst, 1, 0);
        std::vector<CVQUnit*> lent;
        for (int i = 0; i < c.lent; ++i) {
            lent.push_back(&AddUnit(kUnitLand, kSecond, 2, 0));
            lent.back()->m_controller = kFirst;
        }
        king.UpdateControlledUnits();
        ASSERT_EQ(king.GetControlledUnits().GetCount(), c.lent) << c.name;
        king.ReturnControlledUnits();
        std::vector<std::pair<int, int>> expected;
        for (int index : c.returned)
            expected.emplace_back(lent[static_cast<size_t>(index)]->GetID().id, kSecond);
        EXPECT_EQ(ControlRequests(), expected) << c.name;
        EXPECT_EQ(king.GetControlledUnits().GetCount(), c.lent - static_cast<int>(c.returned.size()))
            << c.name;
        EXPECT_EQ(king.GetControlledDivisions(), 2 * (c.lent - static_cast<int>(c.returned.size())))
            << c.name;
    }
    ClearUnits();
}

// The land divisions the king counts: its own armies under its own command and the armies lent
// to it; an army it lends to another country is that country's to count.
TEST_F(KingControlTest, ArmiesLentAwayAreNotCountedAmongTheKingsOwn) {
    CAIKing& king = StartKing(kFirst);
    struct Case {
        const char* name;
        int home, lentAway, lentHere;  // armies of two divisions each
        int total;
    };
    const Case cases[] = {
        {"only its own", 2, 0, 0, 4},
        {"one of three lent away", 2, 1, 0, 4},
        {"one lent away, one lent to it", 1, 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearUnits();
        for (int i = 0; i < c.home; ++i) AddUnit(kUnitLand, kFirst, 1, 0);
        for (int i = 0; i < c.lentAway; ++i) AddUnit(kUnitLand, kFirst, 1, 0).m_controller = kSecond;
        for (int i = 0; i < c.lentHere; ++i) AddUnit(kUnitLand, kSecond, 2, 0).m_controller = kFirst;
        king.UpdateControlledUnits();
        EXPECT_EQ(king.GetControlledDivisions(), 2 * c.lentHere);
        EXPECT_EQ(king.GetTotalLandDivisions(), c.total);
    }
    ClearUnits();
}

TEST_F(KingControlTest, UnderForeignCommandFinishedDivisionsAreDeployedAtHome) {
    CAIKing& king = StartKing(kFirst);
    constexpr int kInterceptor = 13;
    constexpr int kNavalBrigade = 31;
    AI(kFirst).capital = 2;
    AI(kFirst).capitalFallback = 3;
    constexpr int kBattleship = 22;
    // The capital's area has its main port in 4, beside the sea.
    m_map->SetPort(4, kSea);
    (*m_map)[4].AddBuilding(kBuildingTypeNavalBase, 1.0f);
    m_areas[0].mainProvince = 4;
    (*m_map)[2].area = &m_areas[0];
    struct Case {
        const char* name;
        bool capitalHeld;
        int type;
        bool heldBack;
        int deployedAt;  // 0: it stays in the pool
        int kind;
        int readyInHours = 0;
    };
    const Case cases[] = {
        {"land at the capital", true, 0, false, 2, kUnitLand},
        {"land at the second capital", false, 0, false, 3, kUnitLand},
        {"air at the capital", true, kInterceptor, false, 2, kUnitAir},
        {"a held division waits", true, 0, true, 0, kUnitLand},
        {"a naval brigade waits", true, kNavalBrigade, false, 0, kUnitLand},
        {"a fleet in the area's main port", true, kBattleship, false, 4, kUnitNaval},
        {"a division on its way waits", true, 0, false, 0, kUnitLand, 1},
        {"a division that has arrived", true, 0, false, 2, kUnitLand, -1},
    };
    for (const Case& c : cases) {
        m_map->SetController(2, c.capitalHeld ? kFirst : kSecond);
        auto made = MakeDivision(c.type, "Finished");
        made->AssignNewID();
        made->m_heldBack = c.heldBack;
        made->m_date = GetCurrentDate();
        made->m_date.AddHours(c.readyInHours);
        const CVQID id = made->GetID();
        CDivision* division = made.get();
        AI(kFirst).divisions.push_back(std::move(made));
        king.DeployFinishedDivisions();
        CVQUnit* holder = division->m_unit;
        const bool pooled =
            std::any_of(AI(kFirst).divisions.begin(), AI(kFirst).divisions.end(),
                        [&](const auto& pooledDivision) { return pooledDivision.get() == division; });
        if (c.deployedAt == 0) {
            EXPECT_TRUE(pooled) << c.name;
            EXPECT_EQ(holder, nullptr) << c.name;
            std::erase_if(AI(kFirst).divisions,
                          [&](const auto& pooledDivision) { return pooledDivision->GetID() == id; });
        } else {
            EXPECT_FALSE(pooled) << c.name;
            ASSERT_NE(holder, nullptr) << c.name;
            EXPECT_EQ(holder->GetLocation(), c.deployedAt) << c.name;
            EXPECT_EQ(holder->IsAir(), c.kind == kUnitAir) << c.name;
            EXPECT_EQ(holder->IsArmy(), c.kind == kUnitLand) << c.name;
            EXPECT_EQ(holder->IsFleet(), c.kind == kUnitNaval) << c.name;
            EXPECT_EQ(holder->m_owner, kFirst) << c.name;
        }
    }
    (*m_map)[2].area = nullptr;
}

// The first country holds the whole strip; the areas are built as a game builds them, so that
// its provinces are supplied from its capital.
class RedeploymentTest : public KingControlTest {
protected:
    void SetUp() override {
        KingControlTest::SetUp();
        CreateSessionServers();
        for (int id = 5; id < kSea; ++id) m_map->SetOwner(id, kFirst), m_map->SetController(id, kFirst);
        AI(kFirst).capital = 1;
        // One land area of the first country's over the strip, in one allied group.
        m_areas[1].provinces.RemoveAll();
        for (int id = 1; id < kSea; ++id) {
            m_areas[0].AddProvince(&(*m_map)[id]);
            (*m_map)[id].area = &m_areas[0];
        }
        AI(kFirst).landAreas.AddTail(&m_areas[0]);
        RebuildAreas();
        g_global->miscEconomy[11] = 1.0f;
        g_global->miscEconomy[13] = 1.0f;
    }
    void TearDown() override {
        // The fixture owns the area: the graph lets go of it before it is torn down.
        ClearAlliedAreas();
        m_areas[0].alliedArea = nullptr;
        AI(kFirst).landAreas.RemoveAll();
        for (int id = 1; id < kProvinces; ++id) (*m_map)[id].area = nullptr;
        DeleteSessionServers();
        KingControlTest::TearDown();
    }
};

TEST_F(RedeploymentTest, TheLongMarchIsRedeployedWhenItPassesEveryTest) {
    CRecordingAgent& agent = MakeAgent("redeployer");
    CVQUnit& unit = AddUnit(kUnitLand, kFirst, 1, 0);
    for (auto& division : unit.m_divisions) division->m_supplyConsumption = 1.0f;
    constexpr int kTo = kSea - 1;
    const int hours = CVQUnitServer::ComputeMoveTime(&unit, 1, kTo);
    ASSERT_GT(hours, 48) << "a march of more than two days";
    struct Case {
        const char* name;
        int controller;
        float efficiency;  // of the strategic mission: the redeployment's speed
        float maxRedeploying;
        int threshold;  // days
        float supply;   // per division
        bool redeploy;
    };
    const int below = hours / 24 - 1, above = hours / 24 + 1;
    const Case cases[] = {
        {"commanded by another country", kSecond, 1.0e6f, 1.0f, below, 1.0f, false},
        {"the redeployment takes as long", CVQUnit::kNoController, 1.0e-6f, 1.0f, below, 1.0f, false},
        {"beyond the redeployment budget", CVQUnit::kNoController, 1.0e6f, 0.0f, below, 1.0f, false},
        {"a march past the threshold", CVQUnit::kNoController, 1.0e6f, 1.0f, below, 1.0f, true},
        {"a march that costs supplies", CVQUnit::kNoController, 1.0e6f, 1.0f, above, 1.0f, true},
        {"a march that costs nothing", CVQUnit::kNoController, 1.0e6f, 1.0f, above, 0.0f, false},
    };
    for (const Case& c : cases) {
        unit.m_controller = c.controller;
        AI(kFirst).mission_efficiency[kControlStrategicMission] = c.efficiency;
        AI(kFirst).ai->max_redeploying = c.maxRedeploying;
        AI(kFirst).ai->strat_redeploy_threshold = c.threshold;
        for (auto& division : unit.m_divisions) division->m_supplyConsumption = c.supply;
        EXPECT_EQ(agent.ShouldUseStrategicRedeployment(&unit, kTo), c.redeploy) << c.name;
    }
    ClearUnits();
}

}  // namespace
