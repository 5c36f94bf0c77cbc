// The unit's queries over its divisions, its combined combat values, control and enmity, its home
// province, the counter's bar and its destruction.
#include "UnitTestSupport.h"

#include "combat/Combat.h"
#include "combat/CombatList.h"
#include "military/UnitList.h"

#include <cmath>

namespace {

// A division whose combat-value record the test sets.
class CValuedDivision : public CDivision {
public:
    // The division is built as type 0, so a test picks its combat values through the record and
    // not through its type.
    CValuedDivision() : CDivision(0, "Valued") {}
    // Returned by value on each call, so a record changed after the division has joined a unit is
    // what the unit reads at its next calculation.
    CCombatValues GetCombatValues() const override { return record; }
    CCombatValues record;
};

// The three counts are the weights and one value fills every slot. What a slot of the unit's
// result holds therefore shows how it was combined: summed, weighted by one of the counts, or left
// cleared. Country and province stay as the record's constructor leaves them.
CCombatValues Record(int air, int land, int naval, float value) {
    CCombatValues record;
    record.air = air;
    record.land = land;
    record.naval = naval;
    for (float& v : record.values) v = value;
    return record;
}

}  // namespace

using UnitQueryTest = CUnitWorldTest;

// With no divisions every average would divide by zero, so each query needs an answer of its own.
// Organisation, strength loss and speed give 0, while the stock ratios give 1: a unit that needs
// nothing counts as fully stocked.
TEST_F(UnitQueryTest, UnitWithoutDivisionsGivesNeutralAnswers) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    EXPECT_EQ(army.GetAverageOrganisation(), 0.0f);
    EXPECT_EQ(army.GetAverageOrganisationRatio(), 0.0f);
    EXPECT_EQ(army.GetStrengthLossPercent(), 0.0f);
    EXPECT_EQ(army.GetAverageMaxSpeed(), 0.0f);
    EXPECT_EQ(army.GetSupplyStockRatio(), 1.0f);
    EXPECT_EQ(army.GetOilStockRatio(), 1.0f);
    EXPECT_FALSE(army.HasOnlyMissileDivisions());
    EXPECT_FALSE(army.IsAllParatroopers());
    EXPECT_EQ(army.GetMostDisorganisedDivision(), nullptr);
    // Class 1 is also what an army of mobile divisions gets, but an empty army is not mobile, so
    // the two queries have to be read separately.
    EXPECT_EQ(army.ClassifyArmy(), 1);
    EXPECT_FALSE(army.IsMostlyMobile());
    // The bar must cope with no divisions too: it stands at 0 and takes slot 4, the slot of the
    // lowest organisation.
    army.UpdateStatusBar();
    EXPECT_EQ(army.GetStatusBar().GetValue(), 0);
    EXPECT_EQ(army.GetStatusBar().GetColourSlot(), 4);
}

// Two unequal divisions make a mean differ from either division's own figure. Organisation is (8 +
// 2) / 2 = 5 of a maximum of 10, a ratio of 0.5; strength is (80 + 40) / 2 = 60, a loss of 40
// percent.
TEST_F(UnitQueryTest, AveragesAndStocksReadEveryDivision) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    CDivision& a = AddDivision(army, 0, 80.0f, 8.0f);
    CDivision& b = AddDivision(army, 3, 40.0f, 2.0f);
    a.m_maxSupplyStock = 10.0f;
    a.m_supplies = 30.0f;  // more than it holds: the ratio stops at 1
    b.m_maxSupplyStock = 30.0f;
    b.m_supplies = 0.0f;
    a.m_maxOilStock = 0.0005f;  // no capacity to speak of
    EXPECT_FLOAT_EQ(army.GetAverageOrganisation(), 5.0f);
    EXPECT_FLOAT_EQ(army.GetAverageOrganisationRatio(), 0.5f);
    EXPECT_FLOAT_EQ(army.GetOrganisationLossPercent(), 50.0f);
    EXPECT_FLOAT_EQ(army.GetStrengthLossPercent(), 40.0f);
    EXPECT_FLOAT_EQ(army.GetTotalStrength(), 120.0f);
    // Stock is pooled before it is divided: (30 + 0) / (10 + 30) = 0.75. A mean of the divisions'
    // own ratios, 1 and 0, would give 0.5.
    EXPECT_FLOAT_EQ(army.GetSupplyStockRatio(), 0.75f);
    EXPECT_EQ(army.GetMostDisorganisedDivision(), &b);
    EXPECT_EQ(army.ClassifyArmy(), 0);
    // The speed average reads each division's own speed, an attached brigade's cap included.
    a.m_maxSpeed = 10.0f;
    b.m_maxSpeed = 6.0f;
    // The cast relies on a land unit making a CLandDivision for type 3.
    auto& slowed = static_cast<CLandDivision&>(b);
    slowed.m_brigadeType = 1;
    slowed.m_speedCapArt = 4.0f;
    // The brigade's cap of 4 replaces the second division's speed of 6, so the mean is (10 + 4) /
    // 2 = 7. Without the cap it would be 8.
    EXPECT_FLOAT_EQ(army.GetAverageMaxSpeed(), 7.0f);
}

// A maximum of 0 puts a zero divisor under the organisation ratio. A NaN there would also spoil
// the comparisons that pick the most disorganised division and the bar's colour.
TEST_F(UnitQueryTest, ZeroMaximumOrganisationGivesNoNaN) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    CDivision& first = AddDivision(army, 0, 100.0f, 5.0f);
    CDivision& second = AddDivision(army, 0, 100.0f, 5.0f);
    first.m_maxOrganisation = 0.0f;
    second.m_maxOrganisation = 0.0f;
    EXPECT_FALSE(std::isnan(army.GetAverageOrganisationRatio()));
    EXPECT_EQ(army.GetMostDisorganisedDivision(), &first);  // the first on ties
    army.UpdateStatusBar();
    EXPECT_EQ(army.GetStatusBar().GetColourSlot(), 4);
}

// The class and the mobile test are separate answers over the same divisions. Four mobile
// divisions beside one other still make a mobile army, three beside two do not. The fleet shows
// that class 1 alone does not mean mobile.
TEST_F(UnitQueryTest, ClassesOfArmies) {
    struct Case {
        int kind;
        std::vector<int> types;
        int expectedClass;
        bool mobile;
    };
    const Case cases[] = {
        {kUnitLand, {3, 4, 5}, 1, true},
        {kUnitLand, {3, 9}, 2, false},
        {kUnitLand, {1, 2, 3, 4, 0}, 0, true},  // one other for four mobile
        {kUnitLand, {1, 2, 3, 0, 0}, 0, false},
        {kUnitNaval, {21}, 1, false},
    };
    // Each case builds its own unit, so no division carries over into the next. The number of
    // types in the failure message tells most cases apart.
    for (const Case& c : cases) {
        CVQUnit& unit = AddUnit(c.kind, kFirst);
        for (int type : c.types) AddDivision(unit, type);
        EXPECT_EQ(unit.ClassifyArmy(), c.expectedClass) << c.types.size();
        EXPECT_EQ(unit.IsMostlyMobile(), c.mobile) << c.types.size();
    }
}

// Lower rank numbers are the senior ones here: the same headquarters commands under rank 1 and no
// longer under rank 2.
TEST_F(UnitQueryTest, HeadquartersCommandUnderSeniorLeadersAndArtilleryBombards) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    AddDivision(army, 10);
    army.GetDefaultLeader().m_rank = 1;
    EXPECT_TRUE(army.HasCommandingHQ());
    army.GetDefaultLeader().m_rank = 2;
    EXPECT_FALSE(army.HasCommandingHQ());
    EXPECT_FALSE(army.CanBombardWithArtillery());
    // One division with a bombardment value is enough for the whole army; the headquarters alone
    // gave none. The fleet below has the same value and still may not, so the kind of unit is
    // checked as well.
    AddDivision(army, 0).m_artilleryBombardment = 2.0f;
    EXPECT_TRUE(army.CanBombardWithArtillery());
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst);
    AddDivision(fleet, 21).m_artilleryBombardment = 2.0f;
    EXPECT_FALSE(fleet.CanBombardWithArtillery());
}

// The division stays out of stock throughout, so only the owner changes the answer. The field is
// written directly because SetOwner would also pass the new owner on to the division.
TEST_F(UnitQueryTest, OutOfStockNeedsAnOwnerThatIsNotTheRebels) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    AddDivision(army, 0).m_outOfStock = true;
    EXPECT_TRUE(army.HasDivisionOutOfStock());
    army.m_owner = 7;  // no country there
    EXPECT_FALSE(army.HasDivisionOutOfStock());
    army.m_owner = kRebelCountry;
    EXPECT_FALSE(army.HasDivisionOutOfStock());
}

// Covers how the divisions' records are combined, then how long the result is kept. The air counts
// of 1 and 3 are unequal on purpose: a plain mean of 2 and 6 would be 4, the weighted one is 5.
TEST_F(UnitQueryTest, CombatValuesAreCachedWithinTheHour) {
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 3);
    auto first = std::make_unique<CValuedDivision>();
    first->record = Record(1, 0, 0, 2.0f);
    // The unit takes ownership in the next step, so the pointer is kept here to change the record
    // later, behind the unit's back.
    CValuedDivision* held = first.get();
    fleet.AddDivision(std::move(first));
    auto second = std::make_unique<CValuedDivision>();
    second->record = Record(3, 0, 0, 6.0f);
    // A country other than the unit's owner: the result must still name the owner, and the
    // divisions' countries count only when the unit has none.
    second->record.country = 2;
    fleet.AddDivision(std::move(second));

    // This first call does the work and fills the cache; the result is copied so that later calls
    // cannot change what is checked.
    const CCombatValues made = fleet.GetCombatValues();
    EXPECT_EQ(made.province, 3);
    EXPECT_EQ(made.country, kFirst);
    EXPECT_EQ(made.air, 4);
    EXPECT_FLOAT_EQ(made.values[0], 8.0f);   // summed
    EXPECT_FLOAT_EQ(made.values[6], 5.0f);   // (2 x 1 + 6 x 3) / 4
    EXPECT_FLOAT_EQ(made.values[8], 0.0f);   // no land counts: the cleared value stays
    EXPECT_FLOAT_EQ(made.values[11], 8.0f);

    // Nothing tells the unit of this change. Within the same hour it still answers 8 from the
    // cache; one hour later it combines again and gets 100 + 6 = 106.
    held->record = Record(1, 0, 0, 100.0f);
    EXPECT_FLOAT_EQ(fleet.GetCombatValues().values[0], 8.0f);
    AdvanceHours(1);
    EXPECT_FLOAT_EQ(fleet.GetCombatValues().values[0], 106.0f);
}

// The second country appears only in the division's record, so finding it in the result proves
// where it came from.
TEST_F(UnitQueryTest, AUnitWithoutACountryTakesTheFirstDivisionsCountry) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    army.m_owner = -1;
    auto division = std::make_unique<CValuedDivision>();
    division->record = Record(0, 1, 0, 1.0f);
    division->record.country = kSecond;
    army.AddDivision(std::move(division));
    EXPECT_EQ(army.GetCombatValues().country, kSecond);
}

// The ready date is the later of two dates: now plus the delay for the unit's kind, and the next
// attack. Entry 45 serves armies, 46 fleets and 47 air groups. With a delay of 4 and the next
// attack 10 hours off, the army is ready after 10.
TEST_F(UnitQueryTest, ReadyDateOfAnArmyIsNeverBeforeItsNextAttack) {
    g_global->miscCombat[44] = 10.9f;  // truncated to 10 hours
    g_global->miscCombat[45] = 4.0f;
    g_global->miscCombat[46] = 6.0f;
    g_global->miscCombat[47] = -3.0f;
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    army.m_lastStrike = GetCurrentDate();
    EXPECT_EQ(army.GetNextAttackDate().GetTotalHours(), Now() + 10);
    EXPECT_EQ(army.GetReadyDate().GetTotalHours(), Now() + 10);
    // Now the delay of 24 hours lies beyond the next attack at 10, so the delay decides.
    g_global->miscCombat[45] = 24.0f;
    EXPECT_EQ(army.GetReadyDate().GetTotalHours(), Now() + 24);
    EXPECT_EQ(AddUnit(kUnitNaval, kFirst).GetReadyDate().GetTotalHours(), Now() + 6);
    EXPECT_EQ(AddUnit(kUnitAir, kFirst).GetReadyDate().GetTotalHours(), Now());  // never before now
}

// Each case sets owner and controller on both sides. War between any pairing of owner or
// controller across the two units is enough, and the rebels are enemies of others without a
// declared war, whichever side they stand on.
TEST_F(UnitQueryTest, EnmityFollowsOwnersAndControllers) {
    SetWar(kFirst, kSecond);
    struct Case {
        int owner, controller, otherOwner, otherController;
        bool cancelled;
        bool enemy;
    };
    const int none = CVQUnit::kNoController;
    const Case cases[] = {
        {kFirst, none, kSecond, none, false, true},
        {kFirst, none, kSecond, none, true, false},  // the overriding flag lifts the war
        {kFirst, none, kThird, none, false, false},
        {kFirst, none, kRebelCountry, none, false, true},
        {kRebelCountry, none, kThird, none, false, true},
        {kFirst, none, kFirst, none, false, false},
        {kFirst, none, kThird, kSecond, false, true},   // the other's controller fights us
        {kThird, kFirst, kSecond, none, false, true},   // our controller fights the other
        {kThird, kFirst, kThird, kSecond, false, true}, // both controllers at war
        {kThird, kThird, kThird, none, false, false},
        {kFirst, 99, kSecond, none, false, true},        // a controller without a country counts as none
    };
    for (const Case& c : cases) {
        // Written for every case, so the one cancelled war does not leak into those after it. Only
        // the first country's side of the relation is set: one side is enough to lift the war.
        Country(kFirst).GetRelation(kSecond).warCancel = c.cancelled ? 1 : 0;
        CVQUnit& mine = AddUnit(kUnitLand, c.owner);
        mine.m_controller = c.controller;
        CVQUnit& other = AddUnit(kUnitLand, c.otherOwner);
        other.m_controller = c.otherController;
        EXPECT_EQ(mine.IsEnemyOf(&other), c.enemy)
            << c.owner << "/" << c.controller << " vs " << c.otherOwner << "/" << c.otherController;
    }
}

// An index that leads to no country must not yield a null country or the bad index itself; both
// getters fall back to the owner.
TEST_F(UnitQueryTest, AControlIndexWithoutACountryCountsAsTheOwner) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    army.m_controller = 99;
    EXPECT_EQ(army.GetControllingCountry(), &Country(kFirst));
    EXPECT_EQ(army.GetControllingCountryId(), kFirst);
    army.m_controller = kSecond;
    EXPECT_EQ(army.GetControllingCountry(), &Country(kSecond));
    // The index is spoiled again so that SetOwner has something to clear: a new owner takes full
    // control, and an earlier controller does not survive the change.
    army.m_controller = 99;
    army.SetOwner(kThird);
    EXPECT_EQ(army.m_controller, CVQUnit::kNoController);
    EXPECT_EQ(army.m_owner, kThird);
}

// The default leader follows the owner's country and takes the rank and kind that suit a fleet, 25
// and 1.
TEST_F(UnitQueryTest, SetOwnerHandsTheLeadersAndDivisionsToTheOwner) {
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst);
    AddDivision(fleet, 21);
    fleet.SetOwner(kSecond);
    EXPECT_EQ(fleet.GetDefaultLeader().m_countryId, kSecond);
    EXPECT_EQ(fleet.GetDefaultLeader().m_rank, 25);
    EXPECT_EQ(fleet.GetDefaultLeader().m_kind, 1);
    EXPECT_EQ(fleet.m_divisions[0]->m_country, kSecond);
    // The two sides mark a missing country differently: the unit stores -1, its divisions 0. Code
    // that compares them has to allow for both.
    fleet.SetOwner(77);  // no country: no owner, leaders kept, divisions without a country
    EXPECT_EQ(fleet.m_owner, -1);
    EXPECT_EQ(fleet.GetDefaultLeader().m_countryId, kSecond);
    EXPECT_EQ(fleet.m_divisions[0]->m_country, 0);
}

// Assigning a leader and his taking command are two steps. SetLeader links both sides and takes
// him out of the country's table of leaders, but until his arrival date the default leader
// commands.
TEST_F(UnitQueryTest, LeaderTakesCommandOnceItHasArrived) {
    g_leaders.push_back(std::make_unique<CVQLeader>());
    CVQLeader& leader = *g_leaders.back();
    // The identity must exist before SetLeader, which finds the leader by it.
    leader.AssignNewId();
    Country(kFirst).leadertable.AddTail(&leader);
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    army.SetLeader(CVQID(kIdTypeLeader, 123456));  // no such leader
    EXPECT_EQ(army.m_leader, nullptr);
    army.SetLeader(leader.GetID());
    EXPECT_EQ(army.m_leader, &leader);
    EXPECT_EQ(leader.m_unit, &army);
    EXPECT_TRUE(leader.m_changed);
    EXPECT_FALSE(Country(kFirst).leadertable.Contains(&leader));
    army.m_leaderArrival = GetCurrentDate();
    army.m_leaderArrival.AddHours(5);
    EXPECT_EQ(&army.GetCommander(), &army.GetDefaultLeader());
    // The arrival hour itself counts: at exactly five hours the leader commands.
    AdvanceHours(5);
    EXPECT_EQ(&army.GetCommander(), &leader);
    army.ClearLeader();
    EXPECT_EQ(army.m_leader, nullptr);
    EXPECT_EQ(army.m_leaderArrival.GetTotalHours(), Now());
}

// Provinces lie 100 pixels apart by number, so distances can be read from the numbers. The third
// country owns all but 2, 6 and 7, which leaves few candidates for a home.
TEST_F(UnitQueryTest, HomeProvinceIsKeptOrFoundNearby) {
    for (int id = 1; id < kProvinces; ++id) m_map->SetOwner(id, kThird);
    m_map->SetOwner(2, kFirst);
    m_map->SetOwner(6, kFirst);
    m_map->SetOwner(7, kSecond);
    Country(kFirst).capital = 6;

    CVQUnit& atHome = AddUnit(kUnitLand, kFirst, 2);
    // A home elsewhere gives way when the unit stands in a province of its own country.
    atHome.m_home = 6;
    atHome.UpdateHomeProvince();
    EXPECT_EQ(atHome.m_home, 2);

    CVQUnit& abroad = AddUnit(kUnitLand, kFirst, 4);
    // Province 7 belongs to the second country, not yet an ally, and the home is kept all the
    // same.
    abroad.m_home = 7;
    abroad.UpdateHomeProvince();
    EXPECT_EQ(abroad.m_home, 7);  // a home already set is kept
    // Zero means no home and starts the search. From province 4, both 2 and 6 are 200 pixels away;
    // 6 is the capital, yet that does not break the tie.
    abroad.m_home = 0;
    abroad.UpdateHomeProvince();
    EXPECT_EQ(abroad.m_home, 2);  // 2 and 6 lie equally far: the first wins

    // Only the second country's side of the relation is marked. The unit stands in 7, so that
    // becomes its home although its own country's province 6 is next door.
    Country(kSecond).GetRelation(kFirst).allied = 1;
    CVQUnit& ally = AddUnit(kUnitLand, kFirst, 7);
    ally.UpdateHomeProvince();
    EXPECT_EQ(ally.m_home, 7);  // an ally's province is home too
}

// The first country controls province 5 but owns none, so the search by owner has nothing to offer
// and the capital is the last resort.
TEST_F(UnitQueryTest, HomeFallsBackToTheCapitalWhenNothingIsFound) {
    for (int id = 1; id < kProvinces; ++id) m_map->SetOwner(id, kThird);
    Country(kFirst).capital = 5;
    m_map->SetController(5, kFirst);
    CVQUnit& army = AddUnit(kUnitLand, kFirst, 3);
    army.UpdateHomeProvince();
    EXPECT_EQ(army.m_home, Country(kFirst).GetCapitalProvince());
}

// The bar's length comes from strength, capped at 100 and cut to a whole number (99.9 gives 99),
// its colour from organisation alone. A boundary belongs to the weaker slot: of a maximum of 10,
// exactly 8 takes slot 1, 6 slot 2, 4 slot 3 and 2 slot 4.
TEST_F(UnitQueryTest, StatusBarColourFollowsOrganisation) {
    struct Case {
        float organisation;
        float strength;
        int value;
        int slot;
    };
    const Case cases[] = {
        {9.0f, 150.0f, 100, 0}, {8.0f, 99.9f, 99, 1}, {7.0f, 50.0f, 50, 1}, {6.0f, 50.0f, 50, 2},
        {5.0f, 50.0f, 50, 2},   {4.0f, 50.0f, 50, 3}, {2.1f, 50.0f, 50, 3}, {2.0f, 0.0f, 0, 4},
    };
    for (const Case& c : cases) {
        CVQUnit& army = AddUnit(kUnitLand, kFirst);
        // A single division, so the unit's averages are that division's own figures.
        AddDivision(army, 0, c.strength, c.organisation);
        army.UpdateStatusBar();
        EXPECT_EQ(army.GetStatusBar().GetValue(), c.value) << c.organisation;
        EXPECT_EQ(army.GetStatusBar().GetColourSlot(), c.slot) << c.organisation;
    }
}

// A detection counts for less than the set number of days: with 3 it still holds after 48 hours
// and has lapsed at exactly 72. The third country is not at war with the owner and sees the fleet
// without detecting it.
TEST_F(UnitQueryTest, DetectionCountsForTheFadeDays) {
    g_global->miscEconomy[75] = 3.0f;
    CVQUnit& fleet = AddUnit(kUnitNaval, kFirst, 0);
    SetWar(kFirst, kSecond);
    EXPECT_FALSE(fleet.IsVisibleTo(kSecond));  // an enemy's idle fleet is hidden
    EXPECT_TRUE(fleet.IsVisibleTo(kThird));
    fleet.MarkDetectedBy(kSecond);
    AdvanceHours(2 * 24);
    EXPECT_TRUE(fleet.IsVisibleTo(kSecond));
    AdvanceHours(24);
    EXPECT_FALSE(fleet.IsVisibleTo(kSecond));
}

using UnitLifeTest = CUnitWorldTest;

TEST_F(UnitLifeTest, ConstructionSetsTheDefaults) {
    // The count is shared by all units, so the test compares with the number alive beforehand and
    // not with zero.
    const int live = CVQUnit::GetLiveCount();
    {
        CVQLandUnit army(kFirst);
        EXPECT_EQ(CVQUnit::GetLiveCount(), live + 1);
        EXPECT_EQ(army.m_controller, CVQUnit::kNoController);
        EXPECT_TRUE(army.m_canUpgrade && army.m_canReinforce && army.m_development);
        EXPECT_EQ(army.m_date.GetTotalHours(), Now());
        EXPECT_EQ(army.GetDefaultLeader().m_unit, &army);
        // Zero hours stands for never detected.
        EXPECT_EQ(army.m_detected[kSecond].GetTotalHours(), 0);
        EXPECT_EQ(army.AsLand(), &army);
        EXPECT_EQ(army.AsNaval(), nullptr);
        EXPECT_EQ(army.GetDominantDivisionType(), 9) << "an army without divisions counts as garrison";
    }
    EXPECT_EQ(CVQUnit::GetLiveCount(), live);
}

// A unit can be listed in more places than it knows of. The test puts it in lists its own fields
// do not mention and holds some of them locked; after deletion none may still contain the pointer.
TEST_F(UnitLifeTest, DeletionLeavesEveryListAndBattle) {
    std::unique_ptr<CVQUnit> made = MakeUnit(kUnitLand, kFirst);
    made->AssignNewID();
    made->SetLocation(2);
    // The country takes ownership, and the unit stays out of the fixture's own list: DeleteUnit
    // ends its life, and a second owner would destroy it again.
    CVQUnit* army = Country(kFirst).AdoptUnit(std::move(made));
    Province(4).GetUnitList().AddTail(army);  // a list that missed its move
    CVQCombat* battles[3] = {};
    const int provinces[3] = {2, 2, 4};
    for (int i = 0; i < 3; ++i) {
        battles[i] = new CVQCombat(kBattleLand, CVQID(), provinces[i]);
        Province(provinces[i]).MakeCombatList().AddTail(battles[i]);
        (i == 1 ? battles[i]->GetDefenders() : battles[i]->GetAttackers()).GetUnits().AddTail(army);
    }
    // The unit records only the first battle. Its place among the defenders of the second and the
    // attackers of the third has to be found without this list.
    army->m_battles.AddTail(battles[0]);
    // Two selections holding it, one of them being walked.
    CVQSelectedUnitList selection, walked;
    selection.Add(army);
    walked.Add(army);
    // A locked list is in the middle of a walk. Removal must keep that walk valid and still make
    // Contains answer false at once, not only after the unlock.
    walked.Lock();
    // A walk under way over a side and over the province's list.
    battles[1]->GetDefenders().GetUnits().Lock();
    Province(2).GetUnitList().Lock();

    // From here on the pointer is only an address to look for and must not be followed.
    Country(kFirst).DeleteUnit(army);

    EXPECT_FALSE(Country(kFirst).GetUnitList().Contains(army));
    for (int id : {2, 4}) EXPECT_FALSE(Province(id).GetUnitList().Contains(army)) << id;
    for (CVQCombat* battle : battles) {
        EXPECT_FALSE(battle->GetAttackers().GetUnits().Contains(army));
        EXPECT_FALSE(battle->GetDefenders().GetUnits().Contains(army));
    }
    EXPECT_FALSE(selection.Contains(army));
    EXPECT_FALSE(walked.Contains(army));
    // Unlocked only after the checks, so they ran while the walks were still open.
    walked.Unlock();
    battles[1]->GetDefenders().GetUnits().Unlock();
    Province(2).GetUnitList().Unlock();
}
