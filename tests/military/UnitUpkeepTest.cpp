// A unit's supply test, daily attrition, pooling of stocks, experience from battles and the loss
// of all its divisions at once.
#include "UnitTestSupport.h"

#include "combat/Combat.h"
#include "core/Text.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "military/Convoy.h"
#include "military/DivisionTemplate.h"
#include "persistence/ScriptReader.h"
#include "shell/GameMessages.h"

namespace {

// Adds battles that the test itself owns, and clears the shared scheduler, on top of the common
// world.
class UnitUpkeepTest : public CUnitWorldTest {
protected:
    void TearDown() override {
        // The scheduler is global: events left in it would be counted by the next test.
        g_scheduler.RemoveAll();
        for (auto& unit : m_units) {
            // Units hold plain pointers to battles. Their lists are emptied first, then the
            // battles go, and last the base class destroys the units, so no unit is destroyed
            // while it points at a battle already gone.
            unit->m_battles.RemoveAll();
            unit->m_bombardments.RemoveAll();
        }
        m_battles.clear();
        CUnitWorldTest::TearDown();
    }

    // Adds 1 for each queued event of the type; an empty entry adds 0 and is not read.
    int CountQueued(uint16_t type) const {
        int count = 0;
        g_scheduler.ForEach([&](const CVQEvent* event) { count += event && event->GetType() == type; });
        return count;
    }

    // The value travels in the payload field and the unit is the addressee. The caller keeps the
    // event and hands HandleEvent a plain pointer.
    std::unique_ptr<CVQRecordEvent> Experience(const CVQUnit& unit, int value) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_GAIN_UNIT_EXP_, unit.GetID());
        event->SetI32(Rec::kPayload, value);
        return event;
    }

    // Owned here, since a unit's own list of battles only points at them.
    std::vector<std::unique_ptr<CVQCombat>> m_battles;
};

// Each case leaves a single reason for being supplied, or none, so a failure names the broken
// link. Being carried helps only aboard ships: the army aboard planes goes hungry, the air group
// on a carrier does not.
TEST_F(UnitUpkeepTest, SupplyChainInOrder) {
    Province(1).SetOwner(&Country(kFirst));
    struct Case {
        const char* name;
        int owner;
        int kind;
        int carried;  // the kind of the carrier; 0 none
        float supplies;
        int baseTerrain;
        bool supplied;
    };
    const Case kCases[] = {
        {"the rebels never starve", kRebelCountry, kUnitLand, 0, 0.0f, kTerrainClear, true},
        {"an army on a ship", kFirst, kUnitLand, kUnitNaval, 0.0f, kTerrainClear, true},
        {"an army aboard planes", kFirst, kUnitLand, kUnitAir, 0.0f, kTerrainClear, false},
        {"an air group on a carrier", kFirst, kUnitAir, kUnitNaval, 0.0f, kTerrainClear, true},
        {"supplies in hand", kFirst, kUnitLand, 0, 1.0f, kTerrainClear, true},
        {"a fleet based at sea", kFirst, kUnitNaval, 0, 0.0f, kTerrainSea, true},
        {"nothing at all", kFirst, kUnitLand, 0, 0.0f, kTerrainClear, false},
    };
    for (const Case& c : kCases) {
        // Set anew in each round, because the case of the fleet based at sea turns the province to
        // sea and the next one needs land again.
        Province(3).SetTerrain(c.baseTerrain);
        CVQUnit& unit = AddUnit(c.kind, c.owner, 3);
        unit.m_base = 3;
        // The division's type has to suit the unit's kind: 0 for land, 12 for air, 21 for naval.
        CDivision& division = AddDivision(unit, c.kind == kUnitLand ? 0 : c.kind == kUnitAir ? 12 : 21);
        division.m_supplies = c.supplies;
        // Adding the carrier may move the list of units, but each unit lives behind its own
        // pointer, so the reference to this one stays valid.
        if (c.carried != 0) unit.m_carrier = &AddUnit(c.carried, c.owner, 3);
        EXPECT_EQ(unit.IsSupplied(), c.supplied) << c.name;
        // The link was one-sided, as the carrier never listed this unit among those it carries.
        // Clearing it leaves no pointer behind when the units are destroyed.
        unit.m_carrier = nullptr;
    }
}

// Both armies stand in the same province and differ only in supplies, so any other loss of the day
// falls on both and drops out of the difference. What remains is the price of hunger, 0.5.
TEST_F(UnitUpkeepTest, UnsuppliedArmiesLoseHalfAPointADay) {
    CVQUnit& fed = AddUnit(kUnitLand, kFirst, 2);
    CDivision& fedDivision = AddDivision(fed, 0);
    fedDivision.m_supplies = 5.0f;
    fedDivision.m_reinforcing = 2;
    CVQUnit& starved = AddUnit(kUnitLand, kFirst, 2);
    CDivision& starvedDivision = AddDivision(starved, 0);
    fed.ApplyDailyAttrition();
    starved.ApplyDailyAttrition();
    EXPECT_FLOAT_EQ(fedDivision.m_strength - starvedDivision.m_strength, 0.5f);
    // The same daily pass counts the reinforcement down by one, from 2 to 1.
    EXPECT_EQ(fedDivision.m_reinforcing, 1);
}

// Losing the last division marks the fleet as emptied in both places, but only at sea is it also
// removed. The removal is a queued event, so the fleet can still be examined after the call.
TEST_F(UnitUpkeepTest, AnEmptiedFleetStaysInPortAndGoesAtSea) {
    Province(2).SetTerrain(kTerrainSea);
    struct Case {
        const char* name;
        int province;
        bool deleted;
    };
    for (const Case& c : {Case{"in port", 1, false}, Case{"at sea", 2, true}}) {
        // Emptied for each case so that the count of delete events belongs to this fleet alone.
        g_scheduler.RemoveAll();
        CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, c.province);
        // A strength of 0.5 is little enough for one daily pass to remove the division.
        AddDivision(fleet, 21, 0.5f);
        fleet.ApplyDailyAttrition();
        EXPECT_TRUE(fleet.m_divisions.empty()) << c.name;
        EXPECT_TRUE(fleet.m_emptied) << c.name;
        EXPECT_EQ(fleet.m_removedByAttrition, c.deleted) << c.name;
        EXPECT_EQ(CountQueued(_CVQEVT_UNITDELETE_), c.deleted ? 1 : 0) << c.name;
    }
}

// Stocks are added up and shared out by capacity. 8 + 2 = 10 over a capacity of 20 fills each
// division to 5. 15 + 10 = 25 exceeds it, so each is filled to 10 and the other 5 go back to the
// country.
TEST_F(UnitUpkeepTest, PoolingLevelsTheFillAndReturnsTheExcess) {
    struct Case {
        const char* name;
        float first, second;  // supplies of two divisions holding 10 each
        float each, returned;
    };
    const Case kCases[] = {
        {"levelled", 8.0f, 2.0f, 5.0f, 0.0f},
        {"above capacity", 15.0f, 10.0f, 10.0f, 5.0f},
    };
    for (const Case& c : kCases) {
        // Reset for each case, so the returned amount is measured from 100.
        Country(kFirst).supplies = 100.0f;
        CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
        CDivision& a = AddDivision(army, 0);
        CDivision& b = AddDivision(army, 0);
        a.m_maxSupplyStock = b.m_maxSupplyStock = 10.0f;
        a.m_supplies = c.first;
        b.m_supplies = c.second;
        army.PoolStocks();
        EXPECT_FLOAT_EQ(a.m_supplies, c.each) << c.name;
        EXPECT_FLOAT_EQ(b.m_supplies, c.each) << c.name;
        EXPECT_FLOAT_EQ(Country(kFirst).supplies, 100.0f + c.returned) << c.name;
    }
}

// The value sent with the event is capped at 12 before use, so 20 must earn exactly what 12 does.
// The clock stands still between the calls, because the hour is part of the result.
TEST_F(UnitUpkeepTest, ExperienceOnlyFromBattlesAndCappedAtTwelve) {
    m_global->miscCombat[0] = 1.0f;
    m_global->miscCombat[3] = 1.0f;
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 1);
    CDivision& division = AddDivision(army, 0);

    army.HandleEvent(Experience(army, 0).get());
    EXPECT_FLOAT_EQ(division.m_experience, 0.0f) << "no battle, no value";

    army.HandleEvent(Experience(army, 12).get());
    const float twelve = division.m_experience;
    // Without this check the comparison below would also pass if both events earned nothing.
    EXPECT_GT(twelve, 0.0f);
    // Experience adds up, so it is cleared before the second event to compare like with like.
    division.m_experience = 0.0f;
    army.HandleEvent(Experience(army, 20).get());
    EXPECT_FLOAT_EQ(division.m_experience, twelve);
    // (hours + divisions) mod 6 + 12 / 3 + 1, in hundredths.
    const int expected = (Now() + 1) % 6 + 4 + 1;
    // If the first term comes to 2, the gain is 2 + 4 + 1 = 7 hundredths, or 0.07. As that term
    // runs from 0 to 5, the gain lies between 0.05 and 0.10.
    EXPECT_FLOAT_EQ(twelve, static_cast<float>(expected) / 100.0f);
}

// Mountain terrain offers trait 22; a combat event of 3 offers 24 and goes before the terrain.
// Picking only reports a trait and does not give it to the commander, which is why the repeated
// calls still succeed.
TEST_F(UnitUpkeepTest, ATraitComesFromTheBattleTerrainOrItsCombatEvent) {
    ClearPostedMessages();
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 2);
    AddDivision(army, 0);
    Province(2).SetTerrain(2);  // mountains
    m_battles.push_back(std::make_unique<CVQCombat>(kBattleLand, CVQID(kIdTypeFirstDynamic, 9100), 2));
    army.m_battles.AddTail(m_battles.back().get());
    int trait = -1;
    ASSERT_TRUE(army.PickCombatTrait(trait));
    EXPECT_EQ(trait, 22);
    EXPECT_TRUE(GetPostedMessages().empty()) << "only the local player hears of it";

    // The local player's commander: rank and name, and the trait's own name.
    g_humanPlayerFlags[kFirst] = 1;
    // The key's number is one above the rank: rank 3 reads RANKNAME_4.
    g_text.Store("RANKNAME_4", "General");
    g_text.Store("TRAIT_MOUNTAIN", "Mountaineer");
    army.GetDefaultLeader().m_rank = 3;
    army.GetDefaultLeader().m_name = "Stone";
    ASSERT_TRUE(army.PickCombatTrait(trait));
    ASSERT_EQ(GetPostedMessages().size(), 1u);
    EXPECT_EQ(GetPostedMessages()[0].kind, 154);
    // An empty first text, then rank and name and the trait; the box opens the unit's window.
    EXPECT_EQ(GetPostedMessages()[0].args, (std::vector<std::string>{"", "General Stone", "Mountaineer"}));
    EXPECT_EQ(GetPostedMessages()[0].identity, army.GetID());
    EXPECT_EQ(GetPostedMessages()[0].window, 5);
    // The flag is global and the fixture does not reset it, so it is put back here.
    g_humanPlayerFlags[kFirst] = 0;
    ClearPostedMessages();
    m_battles.back()->m_combatEvent = 3;
    ASSERT_TRUE(army.PickCombatTrait(trait));
    EXPECT_EQ(trait, 24);
    // A commander holding both traits learns nothing more here.
    army.GetDefaultLeader().AddTrait(22);
    // With the event's trait and the terrain's both held, no candidate is left and the pick fails.
    army.GetDefaultLeader().AddTrait(24);
    EXPECT_FALSE(army.PickCombatTrait(trait));
}

// A loop that waited for each kill to be handled would never end here, since owner 77 has no
// country. The delete event is returned to the caller, who decides what becomes of the unit.
TEST_F(UnitUpkeepTest, KillingEveryDivisionEndsEvenWhenNoKillArrives) {
    // Nobody owns the divisions: no kill can be handled, yet the call returns with them gone.
    CVQUnit& orphan = AddUnit(kUnitLand, 77, 1);
    AddDivision(orphan, 0);
    AddDivision(orphan, 0);
    std::unique_ptr<CVQEvent> remove = orphan.KillAllDivisions(kSecond);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->GetType(), _CVQEVT_UNITDELETE_);
    EXPECT_TRUE(orphan.m_divisions.empty());
}

// Two raids that end before a fight. In both no event is queued and the date of the last strike
// stays, so a raid without a fight does not count as a strike.
TEST_F(UnitUpkeepTest, ARaidFindsNothingOrIsDrivenOffByEscorts) {
    SetWar(kFirst, kSecond);
    m_global->miscCombat[43] = 1.0f;
    Province(2).SetTerrain(kTerrainSea);
    Country(kFirst).mission_efficiency[kMissionConvoyRaid] = 1.0f;
    Country(kSecond).convoy_def_eff = 1.0f;
    CVQUnit& raider = AddUnit(kUnitNaval, kFirst, 2);
    CDivision& ship = AddDivision(raider, 28);
    ship.m_surfaceDetection = 100.0f;  // finds any convoy on its path
    ship.m_convoyAttack = 1.0f;
    // Noted before the first raid, as the value that neither raid may change.
    const int32_t lastStrike = raider.m_lastStrike.GetTotalHours();

    raider.RaidConvoy();
    EXPECT_TRUE(g_scheduler.IsIdle()) << "no convoy: nothing happens";
    EXPECT_EQ(raider.m_lastStrike.GetTotalHours(), lastStrike);

    auto* convoy = new CConvoy(kSecond);
    convoy->AssignNewID();
    // The path runs through province 2, where the raider waits.
    convoy->SetPath({1, 2});
    convoy->m_transports = 10;
    // A hundred escorts against a single ship make sure that the raider is driven off.
    convoy->m_escorts = 100;
    Country(kSecond).convoys.AddTail(convoy);
    raider.RaidConvoy();
    EXPECT_TRUE(g_scheduler.IsIdle()) << "escorts drive the raider off before any fight";
    EXPECT_EQ(raider.m_lastStrike.GetTotalHours(), lastStrike);
    EXPECT_EQ(convoy->m_transports, 10);
    // Detection is recorded before the escorts step in, so the sighting stays although the raid
    // failed.
    EXPECT_EQ(convoy->GetLastDetectedDay(kFirst), GetCurrentDate().GetTotalDays()) << "but it was seen";
}

// The fight of a raid is the host's alone, against ships that exist there only: the raiders
// must aim afterwards where they did before, as they do on every other machine.
TEST_F(UnitUpkeepTest, AConvoyFightLeavesTheRaidersAimingWhereTheyDid) {
    SetWar(kFirst, kSecond);
    m_global->miscCombat[86] = 1.0f;  // hits on ships cost strength
    m_global->miscCombat[87] = 1.0f;
    Province(2).SetTerrain(kTerrainSea);
    Country(kFirst).mission_efficiency[kMissionConvoyRaid] = 1.0f;
    Country(kSecond).convoy_def_eff = 1.0f;
    // The convoy's ships are easy to see and to hit; the submarines see far and reach what they
    // see.
    const auto model = [this](int type, const std::string& values) {
        // Builds a template from script text and files it under its type in the rules object,
        // which owns it. The pointer returned stays valid when more models are added, because the
        // list holds owning pointers and not the templates themselves.
        std::unique_ptr<CDivisionTemplate> made(MakeDivisionTemplate(kUnitNaval));
        CScriptReader reader;
        // The closing brace is added here because the template reads up to the end of its block;
        // the callers give only the entries.
        reader.OpenText(values + " }", "model.txt");
        made->Read(reader);
        // Set after reading, so the type asked for stands whatever the text left there.
        made->type = type;
        m_global->divisionModels[type].push_back(std::move(made));
        return m_global->divisionModels[type].back().get();
    };
    // No division of this test takes this model; it is filed for the transports that the fight
    // itself creates.
    model(kDivisionTransport, "defaultorganisation = 30 visibility = 100 seadefence = 1");
    const CDivisionTemplate* boat =
        model(28, "defaultorganisation = 30 surfacedetectioncapability = 100 convoyattack = 50 distance = 2");
    CVQUnit& raider = AddUnit(kUnitNaval, kFirst, 2);
    // Only a marker: no object needs to bear this identity, it just has to be recognisable after
    // the fight.
    const CVQID earlier(kIdTypeFirstDynamic, 99999);
    for (int n = 0; n < 4; ++n) {
        CDivision& submarine = AddDivision(raider, 28, 100.0f, 30.0f);
        submarine.ApplyModel(*boat);
        // Set again after the model is applied, so the submarines enter the fight with 30 whatever
        // the model wrote.
        submarine.m_organisation = 30.0f;
        submarine.m_target = earlier;
    }
    auto* convoy = new CConvoy(kSecond);
    convoy->AssignNewID();
    convoy->SetPath({1, 2});
    // Many transports and no escorts set, unlike the test before, so that the raid gets as far as
    // a fight.
    convoy->m_transports = 100;
    Country(kSecond).convoys.AddTail(convoy);

    int raids = 0;
    // A fight draws from a generator seeded by its hour: one raid an hour.
    for (; raids < 48 && CountQueued(_CVQEVT_CONVOY_LOSSES_) == 0; ++raids) {
        // Repeating the raid within the same hour would draw the same numbers and fail the same
        // way, so the clock moves first. The loop ends at the first loss or after 48 raids.
        AdvanceHours(1);
        raider.RaidConvoy();
    }
    // Without a hit there may have been no fight, and the check of the targets would prove
    // nothing.
    ASSERT_NE(CountQueued(_CVQEVT_CONVOY_LOSSES_), 0) << "no raid hit a ship in " << raids << " raids";
    for (const auto& submarine : raider.m_divisions) EXPECT_EQ(submarine->m_target, earlier);
}

}  // namespace
