// Divisions taking model and brigade values: each kind's block, the owner's bonus records,
// brigades added and taken off again, naval attachments and the consumption setters.
#include "UnitTestSupport.h"

#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "military/DivisionTemplate.h"

#include <cmath>

namespace {

// Brigade type numbers, used directly as indexes into brigadeModels and brigadeTemplates. SetUp
// gives type 1 a land model, type 14 an air model and the others naval ones.
constexpr int kArtillery = 1;
constexpr int kCag = 14;
constexpr int kEscortBrigade = 15;
constexpr int kAsw = 16;
constexpr int kRadar = 18;
constexpr int kTorpedoes = 21;

// The value at position i is i + 1, so position 9 holds 10 and a sum seen in a division can be
// traced back to its position. The caller owns the model.
std::unique_ptr<CDivisionTemplate> ModelOfKind(int kind, int type) {
    std::unique_ptr<CDivisionTemplate> model(MakeDivisionTemplate(kind));
    model->type = type;
    // Distinct values at every position, so a value taken from the wrong place shows.
    for (int i = 0; i < CDivisionTemplate::kValueCount; ++i) model->values[i] = 1.0f + static_cast<float>(i);
    model->values[7] = kind == kUnitLand ? 40.0f : model->values[7];  // land softness
    model->maxSupplyStock = 30.0f;
    model->maxOilStock = 12.0f;
    model->transportWeight = 3.5f;
    model->speedCapArt = 4.0f;
    model->transportCapability = 2.5f;
    model->manpower = 10.0f;
    return model;
}

// Every value a division keeps, for comparing before and after.
std::vector<float> Snapshot(const CDivision& d) {
    // RemovingABrigadeUndoesAddingIt compares these lists, so a field left out here escapes that
    // test. A failure prints only the position in this list.
    return {d.m_organisation, d.m_maxOrganisation, d.m_morale, d.m_maxSpeed, d.m_supplyConsumption,
            d.m_fuelConsumption, d.m_maxSupplyStock, d.m_maxOilStock, d.m_airAttack, d.m_airDefence,
            d.m_softAttack, d.m_hardAttack, d.m_softness, d.m_toughness, d.m_defensiveness, d.m_suppression,
            d.m_transportWeight, d.m_speedCapArt, d.m_artilleryBombardment, d.m_brigadeRange,
            d.m_surfaceDetection, d.m_airDetection, d.m_surfaceDefence, d.m_strategicAttack, d.m_navalAttack,
            d.m_transportCapability, d.m_range, d.m_subDetection, d.m_distance, d.m_visibility, d.m_seaDefence,
            d.m_seaAttack, d.m_subAttack, d.m_convoyAttack, d.m_shoreBombardment};
}

}  // namespace

// World for the model tests: each brigade type listed in SetUp has a model at index 0, and country
// kFirst has bonus records to write into. Tests apply models to divisions from Made and read the
// fields.
class DivisionModelTest : public CUnitWorldTest {
protected:
    void SetUp() override {
        CUnitWorldTest::SetUp();
        for (int type : {kArtillery, kCag, kEscortBrigade, kAsw, kRadar, kTorpedoes}) {
            const int kind = type == kArtillery ? kUnitLand : type == kCag ? kUnitAir : kUnitNaval;
            auto brigade = ModelOfKind(kind, type);
            // Brigade values are half those of a division model: position 8 holds 4.5 and position
            // 9 holds 5. Softness is set after the halving, or its 25 would end as 12.5.
            for (float& v : brigade->values) v *= 0.5f;
            brigade->values[7] = kind == kUnitLand ? 25.0f : brigade->values[7];
            g_global->brigadeModels[type].push_back(std::move(brigade));
        }
        Country(kFirst).InitUnitTemplates();
        // A default limit of 5 lets a ship of type 21 fill its attachment table; the limit test
        // overrides entry 110.
        for (int n = 103; n <= 112; ++n) g_global->miscEconomy[n] = 5.0f;
    }

    // Applying a model adds the owner's bonus records, so m_owner is set by hand. The unit keeps
    // the division; the caller only borrows it.
    CDivision& Made(int type, int kind) {
        CVQUnit& unit = AddUnit(kind, kFirst);
        CDivision* division = unit.AddDivision(type, "Made");
        division->m_owner = &Country(kFirst);
        return *division;
    }
};

// A row sets one bonus position to 0.25 and expects model plus bonus in one field: defensiveness
// at position 11 becomes 12 + 0.25 = 12.25. Earlier rows' bonuses stay in the records, which does
// no harm while the checks shared by all rows read positions that no row touches.
TEST_F(DivisionModelTest, EachKindTakesItsBlockFromTheModelAndTheBonus) {
    struct Case {
        int type, kind;
        float CDivision::*field;
        int index;
    };
    // One position means different things by kind: 8 is hard attack on land, soft attack in the
    // air and convoy attack at sea. A block read for the wrong kind therefore gives a wrong sum.
    const Case kCases[] = {
        {0, kUnitLand, &CDivision::m_defensiveness, 11}, {0, kUnitLand, &CDivision::m_toughness, 12},
        {0, kUnitLand, &CDivision::m_softAttack, 9},     {0, kUnitLand, &CDivision::m_hardAttack, 8},
        {0, kUnitLand, &CDivision::m_artilleryBombardment, 10},
        {14, kUnitAir, &CDivision::m_strategicAttack, 7}, {14, kUnitAir, &CDivision::m_softAttack, 8},
        {14, kUnitAir, &CDivision::m_surfaceDefence, 11}, {14, kUnitAir, &CDivision::m_airDetection, 14},
        {21, kUnitNaval, &CDivision::m_seaAttack, 7},    {21, kUnitNaval, &CDivision::m_convoyAttack, 8},
        {21, kUnitNaval, &CDivision::m_seaDefence, 11},  {21, kUnitNaval, &CDivision::m_visibility, 16},
        {21, kUnitNaval, &CDivision::m_range, 12},
    };
    for (const Case& c : kCases) {
        auto model = ModelOfKind(c.kind, c.type);
        Country(kFirst).divisionTemplates[c.type]->values[c.index] = 0.25f;
        CDivision& division = Made(c.type, c.kind);
        division.ApplyModel(*model);
        EXPECT_FLOAT_EQ(division.*(c.field), model->values[c.index] + 0.25f) << c.type << " " << c.index;
        // Organisation starts at its maximum, the 1 from position 0; the speed of 5 is the value
        // at position 4.
        EXPECT_FLOAT_EQ(division.m_maxOrganisation, 1.0f);
        EXPECT_FLOAT_EQ(division.m_organisation, 1.0f);
        EXPECT_FLOAT_EQ(division.m_maxSpeed, 5.0f);
        // The records' stocks stand whatever the consumption setters did.
        EXPECT_FLOAT_EQ(division.m_maxSupplyStock, 30.0f);
        EXPECT_FLOAT_EQ(division.m_maxOilStock, 12.0f);
        EXPECT_EQ(division.m_type, c.type);
    }
}

// Land softness takes the bonus as a percentage: 40 * (1 + 50 / 100) = 60, where plain addition
// would give 90. Air range adds it: 13 - 20 = -7, kept in m_maxRange while m_range stops at 0.
TEST_F(DivisionModelTest, LandSoftnessScalesByTheBonusAndAirRangeKeepsItsUnclampedSum) {
    auto land = ModelOfKind(kUnitLand, 0);
    Country(kFirst).divisionTemplates[0]->values[7] = 50.0f;
    CDivision& infantry = Made(0, kUnitLand);
    infantry.ApplyModel(*land);
    EXPECT_FLOAT_EQ(infantry.m_softness, 60.0f);

    auto air = ModelOfKind(kUnitAir, 13);
    Country(kFirst).divisionTemplates[13]->values[12] = -20.0f;
    CDivision& fighter = Made(13, kUnitAir);
    fighter.ApplyModel(*air);
    EXPECT_FLOAT_EQ(fighter.m_maxRange, -7.0f);
    EXPECT_FLOAT_EQ(fighter.m_range, 0.0f);
}

// With the last argument true, the division stands for a brigade on its own. Organisation is the
// model's 1 plus the 2 from the brigade's record, giving 3; the 100 in the division's record would
// show at once if it were read.
TEST_F(DivisionModelTest, ADetachedBrigadeHasNoTypeAndItsOwnBonus) {
    auto artillery = ModelOfKind(kUnitLand, 0);
    Country(kFirst).brigadeTemplates[kArtillery]->values[0] = 2.0f;
    Country(kFirst).divisionTemplates[0]->values[0] = 100.0f;  // must not count
    CDivision& division = Made(0, kUnitLand);
    division.m_morale = 30.0f;
    division.ApplyModelAndBrigade(*artillery, kArtillery, 0, true);
    EXPECT_EQ(division.m_type, kNoDivisionType);
    EXPECT_EQ(division.GetBrigadeType(), kArtillery);
    EXPECT_FLOAT_EQ(division.m_maxOrganisation, 3.0f);
    EXPECT_FLOAT_EQ(division.m_morale, 30.0f);  // a detached brigade keeps its morale
}

TEST_F(DivisionModelTest, RemovingABrigadeUndoesAddingIt) {
    struct Case {
        int type, kind, brigade;
    };
    for (const Case& c : {Case{0, kUnitLand, kArtillery}, Case{14, kUnitAir, kCag}, Case{21, kUnitNaval, kRadar}}) {
        auto model = ModelOfKind(c.kind, c.type);
        // Removal has to subtract this bonus along with the model's value; if it forgot, one value
        // would end 0.75 too high.
        Country(kFirst).brigadeTemplates[c.brigade]->values[2] = 0.75f;
        CDivision& division = Made(c.type, c.kind);
        division.ApplyModel(*model);
        const std::vector<float> before = Snapshot(division);
        ASSERT_TRUE(division.SetBrigade(c.brigade, 0)) << c.type;
        EXPECT_EQ(division.GetBrigadeType(), c.brigade);
        // Without this check, a SetBrigade that changed nothing would pass the comparison below.
        EXPECT_NE(Snapshot(division), before) << c.type;
        division.RemoveBrigade();
        const std::vector<float> after = Snapshot(division);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-4f) << c.type << " value " << i;
        EXPECT_EQ(division.GetBrigadeType(), 0);
        EXPECT_EQ(division.GetBrigadeCount(), 0);
    }
}

TEST_F(DivisionModelTest, TakingOffClampsAtZeroAndDropsDust) {
    auto model = ModelOfKind(kUnitLand, 0);
    CDivision& division = Made(0, kUnitLand);
    division.ApplyModel(*model);
    ASSERT_TRUE(division.SetBrigade(kArtillery, 0));
    // The brigade's value at position 9 is 5, so taking it off 5.00005 leaves about 0.00005, which
    // is dropped to exactly 0. For hard attack, 0.1 - 4.5 = -4.4 has to stop at 0.
    division.m_softAttack = 0.00005f + g_global->brigadeModels[kArtillery][0]->values[9];
    division.m_hardAttack = 0.1f;  // less than the brigade's 4.5
    division.RemoveBrigade();
    EXPECT_EQ(division.m_softAttack, 0.0f);
    EXPECT_EQ(division.m_hardAttack, 0.0f);
}

// A land division refuses a second brigade even of the same type and model, whereas a ship offered
// a type it already has swaps the model.
TEST_F(DivisionModelTest, ALandDivisionTakesOneBrigadeOnly) {
    CDivision& division = Made(0, kUnitLand);
    EXPECT_TRUE(division.HasNoBrigade());
    ASSERT_TRUE(division.SetBrigade(kArtillery, 0));
    EXPECT_FALSE(division.HasNoBrigade());
    EXPECT_FALSE(division.SetBrigade(kArtillery, 0));
    EXPECT_FALSE(division.SetBrigade(kNoBrigadeType, 0));  // the unknown type is never an index
}

// The economy entry sets the limit, up to the five slots of the ship's table: 9 still gives 5, and
// a limit that is not a number counts as 0.
TEST_F(DivisionModelTest, ShipAttachmentsStopAtTheLimitAndTheTable) {
    struct Case {
        float limit;
        int expected;
    };
    for (const Case& c : {Case{2.0f, 2}, Case{5.0f, 5}, Case{9.0f, 5}, Case{0.0f, 0}, Case{NAN, 0}}) {
        g_global->miscEconomy[110] = c.limit;  // battleships
        CDivision& ship = Made(21, kUnitNaval);
        EXPECT_EQ(ship.GetAttachmentLimit(), c.expected) << c.limit;
        int added = 0;
        // Six types are offered, one more than the table holds, so one is refused even under a
        // limit of 9. They must differ, because a repeated type swaps a model and still returns
        // true.
        for (int type : {kEscortBrigade, kAsw, kRadar, kTorpedoes, kCag, kArtillery})
            if (ship.SetBrigade(type, 0)) ++added;
        EXPECT_EQ(added, c.expected) << c.limit;
        EXPECT_EQ(ship.GetBrigadeCount(), c.expected);
    }
}

// The last attachment whose model is not locked goes first, and the gap is closed. Here slot 4 is
// locked, so slot 3 is removed, the torpedoes move down into it and slot 4 reads 0.
TEST_F(DivisionModelTest, RemovingFromAShipSkipsLockedAttachmentsAndKeepsTheOrder) {
    g_global->brigadeModels[kTorpedoes][0]->locked = true;
    auto* ship = static_cast<CNavalDivision*>(&Made(21, kUnitNaval));
    for (int type : {kAsw, kRadar, kEscortBrigade, kCag, kTorpedoes}) ASSERT_TRUE(ship->SetBrigade(type, 0));
    ship->RemoveBrigade();  // the torpedoes are locked: the carrier group goes
    const int expected[] = {kAsw, kRadar, kEscortBrigade, kTorpedoes, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ship->GetBrigadeType(i), expected[i]) << i;
    EXPECT_EQ(ship->GetBrigadeCount(), 4);
    EXPECT_TRUE(ship->HasUnlockedBrigade());
    // Three more removals take the count from 4 to 1; the extra call after them must leave the
    // locked attachment in place.
    ship->RemoveBrigade();
    ship->RemoveBrigade();
    ship->RemoveBrigade();
    EXPECT_EQ(ship->GetBrigadeCount(), 1);
    EXPECT_FALSE(ship->HasUnlockedBrigade());
    ship->RemoveBrigade();  // only a locked one is left
    EXPECT_EQ(ship->GetBrigadeType(0), kTorpedoes);
}

// Model 0 adds 0.5 * 8 = 4 sea attack and model 1 adds 2 * 8 = 16. From the plain 8 the ship must
// end at 24; 28 would mean the first model was not taken off.
TEST_F(DivisionModelTest, ASecondAttachmentOfATypeSwapsItsModel) {
    auto second = ModelOfKind(kUnitNaval, kRadar);
    for (float& v : second->values) v *= 2.0f;
    g_global->brigadeModels[kRadar].push_back(std::move(second));
    CDivision& ship = Made(21, kUnitNaval);
    auto model = ModelOfKind(kUnitNaval, 21);
    ship.ApplyModel(*model);
    const float plain = ship.m_seaAttack;
    ASSERT_TRUE(ship.SetBrigade(kRadar, 0));
    ASSERT_TRUE(ship.SetBrigade(kRadar, 1));
    EXPECT_EQ(ship.GetBrigadeCount(), 1);
    EXPECT_EQ(ship.GetBrigadeModel(0), 1);
    EXPECT_FLOAT_EQ(ship.m_seaAttack, plain + g_global->brigadeModels[kRadar][1]->values[7]);
}

// The stock moves by the change in consumption times a number of days: 90 for supplies and 30 for
// fuel at sea, 14 and 7 on land, 14 for fuel in the air. Going from 2 to 3 at sea adds 1 * 90, so
// 500 becomes 590. A negative consumption counts as 0, so -1 takes off 2 * 90 and leaves 320.
TEST_F(DivisionModelTest, ConsumptionSettersMoveTheStockByTheKindsDays) {
    struct Case {
        int type, kind;
        bool fuel;
        float from, to, stockBefore, stockAfter;
    };
    const Case kCases[] = {
        {21, kUnitNaval, false, 2.0f, 3.0f, 500.0f, 590.0f},
        {21, kUnitNaval, false, 2.0f, -1.0f, 500.0f, 320.0f},
        {21, kUnitNaval, true, 2.0f, 1.0f, 100.0f, 70.0f},
        {0, kUnitLand, false, 0.0f, 1.5f, -1.0f, 21.0f},   // a stock not computed yet starts afresh
        {0, kUnitLand, true, 1.0f, 2.0f, 7.0f, 14.0f},
        {13, kUnitAir, true, 1.0f, 2.0f, 14.0f, 28.0f},
        {0, kUnitLand, false, 3.0f, 0.0f, 10.0f, 0.0f},    // would go below 0: x times the days
    };
    for (const Case& c : kCases) {
        CDivision& division = Made(c.type, c.kind);
        float& consumption = c.fuel ? division.m_fuelConsumption : division.m_supplyConsumption;
        float& stock = c.fuel ? division.m_maxOilStock : division.m_maxSupplyStock;
        consumption = c.from;
        stock = c.stockBefore;
        if (c.fuel)
            division.SetFuelConsumption(c.to);
        else
            division.SetSupplyConsumption(c.to);
        EXPECT_FLOAT_EQ(consumption, std::max(0.0f, c.to)) << c.type << " " << c.to;
        EXPECT_FLOAT_EQ(stock, c.stockAfter) << c.type << " " << c.to;
    }
}

// Types 1, 5, 11 and 13 obey a cap, while 0 and 2 ignore it. A cap of 0 means none, so the speed
// stays 6; a cap of -1 yields 1, the lowest speed these cases return.
TEST_F(DivisionModelTest, BrigadeSpeedCapsLimitALandDivision) {
    struct Case {
        int brigade;
        float cap, speed;
    };
    const Case kCases[] = {
        {0, 2.0f, 6.0f}, {1, 2.0f, 2.0f}, {1, 0.0f, 6.0f}, {13, 3.0f, 3.0f}, {5, -1.0f, 1.0f}, {11, 4.0f, 4.0f},
        {2, 2.0f, 6.0f},
    };
    for (const Case& c : kCases) {
        CLandDivision division(0, "Capped");
        division.m_maxSpeed = 6.0f;
        division.m_brigadeType = c.brigade;
        // With the four caps equal, a row tests whether the brigade type is capped, not which of
        // the four fields it reads.
        division.m_speedCapArt = division.m_speedCapEng = division.m_speedCapAt = division.m_speedCapAa = c.cap;
        EXPECT_FLOAT_EQ(division.GetMaxSpeed(), c.speed) << c.brigade << " " << c.cap;
    }
    CLandDivision slow(0, "Slow");
    EXPECT_FLOAT_EQ(slow.GetMaxSpeed(), 1.0f);
}

// AttachToUnit takes the pointer by reference. A refusal returns null and leaves the division with
// the caller, as the ship shows; success returns the division now held by the unit.
TEST_F(DivisionModelTest, DivisionsAttachOnlyToUnitsOfTheirKind) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    std::unique_ptr<CDivision> ship = MakeDivision(25, "Destroyer");
    EXPECT_EQ(AttachToUnit(ship, army), nullptr);
    ASSERT_NE(ship, nullptr);
    std::unique_ptr<CDivision> infantry = MakeDivision(0, "Infantry");
    CDivision* attached = AttachToUnit(infantry, army);
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(attached->m_unit, &army);
    EXPECT_EQ(army.GetLastDivision(), attached);
}

// Size and escort class are separate scales: types 21 and 29 share size 7, but only 29 of the two
// has an escort class. Land type 0 falls to size 1 and escort class 0.
TEST_F(DivisionModelTest, ShipClassesByType) {
    struct Case {
        int type, size, escort;
    };
    const Case kCases[] = {{26, 8, 0}, {21, 7, 0}, {29, 7, 1}, {24, 6, 0}, {27, 6, 0}, {23, 5, 0},
                           {22, 4, 2}, {25, 3, 2}, {28, 2, 1}, {30, 1, 0}, {0, 1, 0}};
    for (const Case& c : kCases) {
        CDivision division(c.type, "Ship");
        EXPECT_EQ(division.GetShipSizeClass(), c.size) << c.type;
        EXPECT_EQ(division.GetEscortClass(), c.escort) << c.type;
    }
}

TEST_F(DivisionModelTest, DivisionEventsChangeOnlyTheirOwnField) {
    CDivision& bomber = Made(14, kUnitAir);
    CDivision& infantry = Made(0, kUnitLand);
    Country(kFirst).nuke = 1;
    // Taking an rvalue lets a temporary event be sent in one line. SetI32 and SetID hand back a
    // reference to the event, hence the std::move around those calls.
    const auto send = [](CDivision& division, CVQRecordEvent&& event) { return division.HandleEvent(&event); };

    CVQRecordEvent rename(_CVQEVT_RENAME_OBJECT_, infantry.GetID());
    // The text is longer than the field, so the name is cut to one character less than the field's
    // size. The handler answers kEventNotHandled even though it changed the name.
    rename.SetText(Rec::kRenameText, Rec::kRenameTextField, std::string(400, 'x'));
    EXPECT_EQ(infantry.HandleEvent(&rename), kEventNotHandled);
    EXPECT_EQ(std::string(infantry.GetName()), std::string(Rec::kRenameTextField - 1, 'x'));

    EXPECT_EQ(send(infantry, std::move(CVQRecordEvent(_CVQEVT_ACTIVATE_DIVISION_, infantry.GetID()).SetI32(26, 5))),
              kEventNotHandled);
    infantry.m_dormant = true;
    send(infantry, std::move(CVQRecordEvent(_CVQEVT_ACTIVATE_DIVISION_, infantry.GetID()).SetI32(26, 6)));
    EXPECT_EQ(infantry.m_location, 6);
    EXPECT_FALSE(infantry.m_dormant);

    // One bomb, loaded twice: the second load finds none; a land division never takes one.
    send(infantry, CVQRecordEvent(_CVQEVT_LOAD_NUKE_, infantry.GetID()));
    EXPECT_EQ(Country(kFirst).nuke, 1);
    send(bomber, CVQRecordEvent(_CVQEVT_LOAD_NUKE_, bomber.GetID()));
    send(bomber, CVQRecordEvent(_CVQEVT_LOAD_NUKE_, bomber.GetID()));
    EXPECT_TRUE(bomber.HasNuke());
    EXPECT_EQ(Country(kFirst).nuke, 0);
    send(bomber, CVQRecordEvent(_CVQEVT_UNLOAD_NUKE_, bomber.GetID()));
    send(bomber, CVQRecordEvent(_CVQEVT_UNLOAD_NUKE_, bomber.GetID()));
    EXPECT_FALSE(bomber.HasNuke());
    EXPECT_EQ(Country(kFirst).nuke, 1);  // an empty bomber returns nothing

    send(infantry, CVQRecordEvent(_CVQEVT_LOCK_DIVISION_, infantry.GetID()));
    EXPECT_TRUE(infantry.m_locked);
    // The event toggles the lock, so sending it a second time unlocks the division.
    send(infantry, CVQRecordEvent(_CVQEVT_LOCK_DIVISION_, infantry.GetID()));
    EXPECT_FALSE(infantry.m_locked);

    const CVQID target(kIdTypeFirstDynamic, 4321);
    send(infantry, std::move(CVQRecordEvent(_CVQEVT_SET_LAST_TARGET_, infantry.GetID()).SetID(26, target)));
    EXPECT_EQ(infantry.m_target, target);
}
