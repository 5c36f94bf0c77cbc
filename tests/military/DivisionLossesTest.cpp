// Losses applied on every peer: manpower coming back, the loss statistics, the battle whose
// side record takes the loss, and the stock-losses record.
#include "UnitTestSupport.h"

#include "../events/NetworkRole.h"

#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionEvents.h"
#include "military/DivisionTemplate.h"

#include <cmath>
#include "core/Random.h"
#include <limits>

namespace {

// Applies loss records to divisions and checks what each machine must work out alike: strength,
// organisation and stocks, manpower returned, the statistics table and the battle charged with the
// loss. A loss event carries its values at fixed byte offsets, and the division's handler
// subtracts them within limits. Other tests call the recording step directly, to see which rows
// and columns it fills. The reporting step is tested under both network roles, since all machines
// must clear their tally while only the host's report changes the division. The economy factors
// and division models live in the shared global state, filled before each test.
std::unique_ptr<CVQRecordEvent> LossesEvent(int category, int enemy, float strength, float organisation) {
    auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_DIVISION_LOSSES_, CVQID());
    event->SetI32(26, category).SetI32(30, enemy).SetF32(34, strength).SetF32(38, organisation);
    return event;
}

}  // namespace

class DivisionLossesTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        // Only these four types get a model, each with manpower 2. A type without one adds no
        // manpower to the statistics, which a later test relies on.
        for (int type : {0, 3, 13, 26}) {
            auto model = std::unique_ptr<CDivisionTemplate>(MakeDivisionTemplate(type == 13 ? 1 : type == 26 ? 4 : 2));
            model->manpower = 2.0f;
            g_global->divisionModels[type].push_back(std::move(model));
        }
        // Three different factors, so that a result shows which of them was applied.
        g_global->miscEconomy[24] = 0.5f;
        g_global->miscEconomy[114] = 0.25f;
        g_global->miscEconomy[115] = 0.125f;
    }
    float Row(int category, int country, int value) const { return g_global->losses[category][country][value]; }
};

TEST_F(DivisionLossesTest, ManpowerComesBackForLandDivisionsInSupply) {
    struct Case {
        int unitKind;
        int divisionType;
        bool inSupply;
        float returned;
    };
    // Ten points lost are 10 percent of manpower 2, or 0.2, of which the factor returns a part:
    // 0.1 in an army, 0.05 in an air group, 0.025 in a fleet. The unit's kind picks the factor,
    // but the division's own type decides whether anything returns, so types 13 and 26 give
    // nothing even in supply.
    const Case cases[] = {
        {kUnitLand, 0, true, 10 * 0.01f * 2 * 0.5f},  // economy 24
        {kUnitLand, 0, false, 0.0f},
        {kUnitAir, 0, true, 10 * 0.01f * 2 * 0.25f},  // economy 114 in an air group
        {kUnitNaval, 0, true, 10 * 0.01f * 2 * 0.125f},  // economy 115 in a fleet
        {kUnitAir, 13, true, 0.0f},
        {kUnitNaval, 26, true, 0.0f},
    };
    for (const Case& c : cases) {
        // Reset for each case, as the returned manpower adds up on the same country.
        Country(kFirst).manpower = 1.0f;
        CVQUnit& unit = AddUnit(c.unitKind, kFirst);
        unit.m_inSupply = c.inSupply;
        CDivision& division = AddDivision(unit, c.divisionType, 50.0f, 8.0f);
        auto event = LossesEvent(0, 0, 10.0f, 3.0f);
        EXPECT_EQ(division.HandleEvent(event.get()), kEventConsumed);
        EXPECT_FLOAT_EQ(Country(kFirst).manpower, 1.0f + c.returned) << c.unitKind << "/" << c.divisionType;
        EXPECT_FLOAT_EQ(division.m_strength, 40.0f);
        EXPECT_FLOAT_EQ(division.m_organisation, 5.0f);
    }
}

TEST_F(DivisionLossesTest, LossesClampAtZeroAndAtTheMaximum) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    CDivision& division = AddDivision(army, 0, 50.0f, 8.0f);
    // 50 - 80 and 8 - 30 would both fall below zero.
    auto heavy = LossesEvent(0, 0, 80.0f, 30.0f);
    division.HandleEvent(heavy.get());
    EXPECT_EQ(division.m_strength, 0.0f);
    EXPECT_EQ(division.m_organisation, 0.0f);
    // A negative loss adds strength and organisation, so it reaches the upper limits: the
    // division's own maximum for strength, but the effective one for organisation.
    auto negative = LossesEvent(0, 0, -500.0f, -500.0f);
    division.HandleEvent(negative.get());
    EXPECT_EQ(division.m_strength, division.m_maxStrength);
    EXPECT_EQ(division.m_organisation, division.GetEffectiveMaxOrganisation());
    // Below the model's maximum when the owner's doctrine allows less.
    Country(kFirst).organisationFactor = 0.5f;
    // Organisation already stands at the old limit, so applying the event again has to bring it
    // down to the new, lower one, although the loss is negative.
    division.HandleEvent(negative.get());
    EXPECT_LT(division.GetEffectiveMaxOrganisation(), division.m_maxOrganisation);
    EXPECT_FLOAT_EQ(division.m_organisation, division.GetEffectiveMaxOrganisation());
}

TEST_F(DivisionLossesTest, LossRecordsFillTheirColumnsAndRows) {
    struct Case {
        int type;
        bool destroyed;
        std::vector<std::pair<int, float>> columns;  // beside manpower
    };
    // The two points lost are turned into column amounts by type: type 2 puts 5 in column 3, which
    // is 2.5 a point, while types 3 and 5 share theirs between columns 3 and 4 in opposite
    // proportions. The destroyed cases also count 1 in a column of their own, whatever the points
    // lost.
    const Case cases[] = {
        {2, false, {{3, 5.0f}}},
        {3, false, {{4, 2.0f}, {3, 4.0f}}},
        {5, false, {{4, 4.0f}, {3, 2.0f}}},
        {13, false, {{1, 2.0f}}},
        {19, false, {{11, 2.0f}}},
        {26, true, {{1, 1.2f}, {6, 1.0f}}},
        {27, true, {{1, 0.6f}, {7, 1.0f}}},
        {28, true, {{8, 1.0f}}},
        {30, true, {{12, 1.0f}}},
    };
    for (const Case& c : cases) {
        // Both tables are cleared because amounts add up, and several types share a column.
        for (auto& row : g_global->losses[0]) std::fill(std::begin(row), std::end(row), 0.0f);
        for (auto& row : g_global->losses[1]) std::fill(std::begin(row), std::end(row), 0.0f);
        CVQUnit& unit = AddUnit(kUnitLand, kFirst);
        unit.m_inSupply = false;
        CDivision& division = AddDivision(unit, c.type);
        division.RecordLosses(2.0f, 1, kSecond, c.destroyed);
        for (const auto& [column, value] : c.columns) {
            // With category 1 the owner's losses go to table 1 and the same amounts are credited
            // to the enemy's row in table 0.
            EXPECT_FLOAT_EQ(Row(1, kFirst, column), value) << c.type << " column " << column;
            EXPECT_FLOAT_EQ(Row(0, kSecond, column), value) << c.type << " column " << column;
        }
        const bool hasModel = !g_global->divisionModels[c.type].empty();
        // Two points are 2 percent of the model's manpower 2, or 0.04.
        EXPECT_FLOAT_EQ(Row(1, kFirst, 0), hasModel ? 0.02f * 2.0f : 0.0f) << c.type;
    }
}

TEST_F(DivisionLossesTest, RowsOutsideTheTableAreNotTouched) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    CDivision& division = AddDivision(army, 2);
    // Adds up the whole table, so an amount put in a wrong row or column shows as well.
    const auto total = [] {
        float sum = 0.0f;
        for (const auto& kind : g_global->losses)
            for (const auto& row : kind)
                for (float value : row) sum += value;
        return sum;
    };
    division.RecordLosses(10.0f, 2, 0, false);
    division.RecordLosses(10.0f, -1, 0, false);
    EXPECT_EQ(total(), 0.0f);
    // Ten points at 2.5 each give 25. A second row would make it 50, and type 2 has no model here
    // to add manpower.
    division.RecordLosses(10.0f, 0, 500, false);  // the own row only
    EXPECT_FLOAT_EQ(total(), 25.0f);
    division.RecordLosses(0.0f, 0, kSecond, false);  // nothing lost, nothing destroyed
    EXPECT_FLOAT_EQ(total(), 25.0f);
}

TEST_F(DivisionLossesTest, EveryPeerChoosesTheSameBattleWithoutDrawing) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 2);
    army.m_inSupply = false;
    CDivision& division = AddDivision(army, 2);
    division.AssignNewID();
    CVQCombat* battles[2] = {};
    for (int i = 0; i < 2; ++i) {
        battles[i] = new CVQCombat(kBattleLand, CVQID(kIdTypeFirstDynamic, 900 + i), 2 + i);
        Province(2 + i).MakeCombatList().AddTail(battles[i]);
        // The army is entered in the battle's attackers and the battle in the army's own list. The
        // second battle is in province 3, away from the army, so both are candidates by membership
        // and not by place.
        battles[i]->GetAttackers().GetUnits().AddTail(&army);
        army.m_battles.AddTail(battles[i]);
    }
    const auto chosen = [&] {
        // Cleared before each call, or the battle chosen earlier would still show a loss.
        for (CVQCombat* battle : battles)
            for (float& value : battle->GetAttackers().m_losses) value = 0.0f;
        division.RecordLosses(4.0f, 1, 0, false);
        // Type 2 losses land in column 3, so that column tells which side record was charged; -1
        // means neither.
        return battles[0]->GetAttackers().m_losses[3] != 0.0f ? 0 : battles[1]->GetAttackers().m_losses[3] != 0.0f ? 1 : -1;
    };
    VQSrand(11);
    const int first = chosen();
    const int next = VQRand();
    VQSrand(11);
    const int again = chosen();
    EXPECT_EQ(VQRand(), next);  // RecordLosses drew nothing
    VQSrand(97);
    EXPECT_EQ(chosen(), first);  // a peer whose generator stands elsewhere agrees
    EXPECT_EQ(again, first);
    EXPECT_NE(first, -1);
    army.m_battles.RemoveAll();
}

TEST_F(DivisionLossesTest, OnlyTheHostReportsButEveryMachineClearsItsTally) {
    CNetwork network;
    CPeer2Peer peer;
    // Saved because the network and peer used here are locals. The checks in the loop do not leave
    // the test early, so the restore at the end is reached.
    CNetwork* const savedNetwork = g_network;
    CPeer2Peer* const savedPeer = g_peer;
    for (const ERole role : {ERole::kClient, ERole::kHost}) {
        SCOPED_TRACE(RoleName(role));
        SetNetworkRole(role, network, peer);
        CVQUnit& army = AddUnit(kUnitLand, kFirst);
        CDivision& division = AddDivision(army, 0);
        division.m_strength = division.m_maxStrength = 100.0f;
        // The host's own report takes these 4 points off the strength, 100 to 96. The client drops
        // its tally and keeps 100, waiting for the host's word.
        division.m_pendingStrengthLoss = 4.0f;
        division.m_pendingSuppliesLoss = 1.0f;
        division.ReportLosses(false);
        EXPECT_EQ(division.m_pendingStrengthLoss, 0.0f);
        EXPECT_EQ(division.m_pendingSuppliesLoss, 0.0f);
        EXPECT_FLOAT_EQ(division.m_strength, role == ERole::kHost ? 96.0f : 100.0f) << "the host's report applies";
    }
    g_network = savedNetwork;
    g_peer = savedPeer;
}

TEST_F(DivisionLossesTest, StockLossesTravelAndStopAtZero) {
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst);
    CDivision& ship = AddDivision(fleet, 25);
    ship.m_supplies = 5.0f;
    ship.m_oil = 1.0f;
    // Supplies fall from 5 to 3, while oil would go from 1 to -2 and stops at 0.
    auto event = MakeStockLossesEvent(CVQID(kIdTypeFirstDynamic, 7), 2.0f, 3.0f);
    EXPECT_EQ(event->GetData().size(), 34u);
    EXPECT_EQ(ReadIdentity(event->GetData(), 18), CVQID(kIdTypeFirstDynamic, 7));
    // The stocks are changed although the result is not handled; the strength and organisation
    // event returns consumed.
    EXPECT_EQ(ship.HandleEvent(event.get()), kEventNotHandled);
    EXPECT_FLOAT_EQ(ship.m_supplies, 3.0f);
    EXPECT_EQ(ship.m_oil, 0.0f);

    SStockLosses losses;
    // One value that is not a number is enough to reject the whole record. Subtracted from the
    // supplies it would make them not a number too, and every later sum with them.
    auto bad = MakeStockLossesEvent(CVQID(), std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_FALSE(DecodeStockLosses(*bad, losses));
    ship.HandleEvent(bad.get());
    EXPECT_FLOAT_EQ(ship.m_supplies, 3.0f);
}
