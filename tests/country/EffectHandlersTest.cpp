// The technology and modifier effect handlers, fed through their payload records: each code's
// field and floor, indices outside their tables, division and template statistics, models,
// technology lists, stocks and the research sabotage that every peer must run alike.
#include "EffectTestSupport.h"

#include "core/Text.h"
#include "country/EffectHandlers.h"
#include "events/EventCatalogue.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "platform/DataPath.h"
#include "shell/GameLog.h"
#include "shell/GameMessages.h"
#include "shell/MessageKinds.h"

#include <cmath>
#include <limits>

namespace {

// The receiver of the events and a second country. They must differ, since several tests check
// that only one of the two changes.
constexpr int kEffCountry = 6;
constexpr int kEffOther = 7;

// Helpers that pack values into the record type each handler expects and send it to the country of
// the fixture. The return value is the handler's result, so a test can tell a consumed event from
// one not handled.
class EffectHandlersTest : public CEffectHandlerFixture {
protected:
    EffectHandlersTest() : CEffectHandlerFixture(kEffCountry, kEffOther) {}

    int SendFloat(uint16_t type, float value) {
        CVQFloatEventData record;
        record.value = value;
        return Send(*country, type, record);
    }
    int SendInt(uint16_t type, int32_t value) {
        CVQIntData record;
        record.value = value;
        return Send(*country, type, record);
    }
    // In this record the table index travels in value and the amount in factor, which is easy to
    // swap.
    int SendIndexed(uint16_t type, int32_t index, float value) {
        CVQIntFloatEventData record;
        record.value = index;
        record.factor = value;
        return Send(*country, type, record);
    }
    // Here value is the amount, and the selector says which field of the country it goes to.
    int SendSelector(uint16_t type, int32_t selector, float value) {
        CVQChanceModifierData record;
        record.value = value;
        record.selector = selector;
        return Send(*country, type, record);
    }
    // With templatesOnly the existing divisions are left alone, and with percent the value is a
    // share of a base figure instead of an amount. Both are off unless asked for.
    int SendUpdate(uint16_t type, int32_t unitType, int32_t stat, float value, bool templatesOnly = false,
                   bool percent = false) {
        CVQUpdateDivisionData record;
        record.type = unitType;
        record.stat = stat;
        record.value = value;
        record.templatesOnly = templatesOnly ? 1 : 0;
        record.percent = percent ? 1 : 0;
        return Send(*country, type, record);
    }
    // Puts a division into the country's pool, outside any unit. The owner is set by hand because
    // the division goes straight into the list. The country keeps ownership, so the pointer is
    // dead once the pool is cleared.
    CDivision* PoolDivision(CVQCountry& owner, int type) {
        owner.divisions.push_back(MakeDivision(type, "pool"));
        owner.divisions.back()->m_owner = &owner;
        return owner.divisions.back().get();
    }
    // The id is needed because some events, such as the offensive, name their unit by it.
    CVQUnit* Unit(CVQCountry& owner, int kind) {
        CVQUnit* unit = owner.AdoptUnit(MakeUnit(kind, owner.GetIndex()));
        unit->AssignNewID();
        return unit;
    }

};

// Most of these codes treat the value as a percentage and add a hundredth of it, while some add it
// whole. The floor also differs from code to code.
TEST_F(EffectHandlersTest, FloatModifiersAddTheirShareAndKeepTheirFloors) {
    struct Case {
        uint16_t code;
        float CVQCountry::*field;
        float start, value, expected;
    };
    // With 428, 1.0 + 20/100 gives 1.2. With 427, 1.0 - 5.0 is -4.0 and is raised to 0.01. Code
    // 382 has no floor: 0.01 - 1.0 stays -0.99. Code 468 adds the value whole, so 3 - 5 is -2 and
    // ends at 0, and 376 likewise makes 10 + 5 = 15.
    const Case cases[] = {
        {427, &CVQCountry::tc_mod, 1.0f, -500.0f, 0.01f},
        {428, &CVQCountry::tc_occupied_mod, 1.0f, 20.0f, 1.2f},
        {429, &CVQCountry::attrition_mod, 0.5f, -60.0f, 0.01f},
        {430, &CVQCountry::trickleback_mod, 1.0f, 50.0f, 1.5f},
        {432, &CVQCountry::supply_dist_mod, 1.0f, -99.5f, 0.01f},
        {433, &CVQCountry::repair_mod, 1.0f, 10.0f, 1.1f},
        {434, &CVQCountry::research_mod, 1.0f, -100.0f, 0.01f},
        {435, &CVQCountry::radar_eff, 1.0f, -1000.0f, 0.01f},
        {445, &CVQCountry::peacetime_ic_mod, 1.0f, -200.0f, 0.01f},
        {382, &CVQCountry::hq_supply_eff, 0.01f, -100.0f, -0.99f},  // no floor
        {383, &CVQCountry::sce_frequency, 1.0f, -5.0f, -4.0f},      // no floor, whole value
        {120, &CVQCountry::counterattack, 0.01f, 10.0f, 0.11f},
        {123, &CVQCountry::ambush, 0.01f, 10.0f, 0.11f},
        {126, &CVQCountry::breakthrough, 0.01f, -10.0f, -0.09f},
        {468, &CVQCountry::belligerence, 3.0f, -5.0f, 0.0f},
        {376, &CVQCountry::transports, 10.0f, 5.0f, 15.0f},
        {471, &CVQCountry::nuke_damage, 1.0f, 0.5f, 1.5f},
        {395, &CVQCountry::AA_efficiency, 0.1f, 10.0f, 0.2f},
    };
    for (const Case& c : cases) {
        country->*c.field = c.start;
        EXPECT_EQ(SendFloat(c.code, c.value), kEventConsumed) << c.code;
        EXPECT_NEAR(country->*c.field, c.expected, 1e-5f) << c.code;
    }
    // A value that is not a number changes nothing.
    country->tc_mod = 1.0f;
    // Comparisons with NaN are false, so a floor check alone would let it through and the field
    // would stay NaN through later additions.
    SendFloat(427, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(country->tc_mod, 1.0f);
}

TEST_F(EffectHandlersTest, IndexedModifiersClampAndIgnoreIndicesOutsideTheirTables) {
    struct Case {
        uint16_t code;
        int index;
        float value, start, expected;
        float* (*field)(CVQCountry&, int);
    };
    // The unary plus turns each lambda into a plain function pointer, so that accessors for
    // different arrays share one type and fit in the same column.
    auto mission = +[](CVQCountry& c, int i) { return &c.mission_efficiency[i]; };
    auto buildingEff = +[](CVQCountry& c, int i) { return &c.building_eff_mod[i]; };
    auto buildingProd = +[](CVQCountry& c, int i) { return &c.building_prod_mod[i]; };
    auto convoy = +[](CVQCountry& c, int i) { return &c.convoy_prod_mod[i]; };
    auto positioning = +[](CVQCountry& c, int i) { return &c.max_positioning[i]; };
    // Code 436 adds the value whole and keeps the result from 0.05 to 10. Codes 447 and 449
    // subtract a percentage: 1.0 - 0.95 is 0.05, raised to 0.1, and -50 raises 1.0 to 1.5. Code
    // 448 adds its percentage, so -200 falls to the same floor of 0.1. Code 437 has no floor, and
    // 1 - 3 stays -2.
    const Case cases[] = {
        {436, 3, 20.0f, 1.0f, 10.0f, mission},       {436, 3, -5.0f, 1.0f, 0.05f, mission},
        {436, 31, 0.5f, 1.0f, 1.5f, mission},        {447, 2, 95.0f, 1.0f, 0.1f, buildingEff},
        {447, 2, -50.0f, 1.0f, 1.5f, buildingEff},   {448, 2, -200.0f, 1.0f, 0.1f, buildingProd},
        {449, 1, 100.0f, 1.0f, 0.1f, convoy},        {437, 30, -3.0f, 1.0f, -2.0f, positioning},
    };
    for (const Case& c : cases) {
        *c.field(*country, c.index) = c.start;
        SendIndexed(c.code, c.index, c.value);
        EXPECT_NEAR(*c.field(*country, c.index), c.expected, 1e-5f) << c.code << " " << c.index;
    }
    country->relative_manpower = 0.9f;
    // This code changes a single field: 0.9 - 1.0 is below zero and ends at 0.01.
    SendIndexed(446, 0, -100.0f);
    EXPECT_NEAR(country->relative_manpower, 0.01f, 1e-6f);

    // Outside every table: nothing changes (and nothing is written past an array).
    for (float& v : country->mission_efficiency) v = 1.0f;
    for (float& v : country->convoy_prod_mod) v = 1.0f;
    for (int index : {-1, 51, 1 << 30}) {
        SendIndexed(436, index, 5.0f);
        SendIndexed(449, index, 5.0f);
        SendIndexed(447, index, 5.0f);
        SendIndexed(439, index, 7.0f);
        // 31 is one past the last division type but still inside obsolete_models, where the
        // brigade lists follow the division lists. A check against the whole array would accept it
        // and write to the first brigade's list, so this code needs the tighter bound.
        SendIndexed(440, index == 51 ? 31 : index, 7.0f);
        SendInt(127, index);
        SendInt(441, index);
    }
    for (float v : country->mission_efficiency) EXPECT_EQ(v, 1.0f);
    for (float v : country->convoy_prod_mod) EXPECT_EQ(v, 1.0f);
    for (const auto& list : country->obsolete_models) EXPECT_TRUE(list.empty());
    // Valid indices sent through the same two codes do take effect, so the silence above comes
    // from the bounds and not from dead handlers.
    SendInt(127, 31);
    SendInt(441, 36);
    EXPECT_TRUE(country->allowedMissions[31]);
    EXPECT_TRUE(country->allowed_buildings[36]);
}

// One event code serves several fields and the selector picks one. A selector without a field must
// change nothing, and the scale of the value can differ between selectors of the same code.
TEST_F(EffectHandlersTest, SelectorsPickTheirFieldAndOthersChangeNothing) {
    SendSelector(392, 1, 10.0f);
    EXPECT_NEAR(country->naval_surprise, 1.1f, 1e-6f);
    SendSelector(392, 3, 10.0f);  // not a surprise selector
    EXPECT_EQ(country->land_surprise, 1.0f);
    EXPECT_EQ(country->air_surprise, 1.0f);
    SendSelector(393, 4, 5.0f);
    EXPECT_EQ(country->enemy_intelligence, 55.0f);
    SendSelector(393, 0, 5.0f);
    EXPECT_EQ(country->intelligence, 50.0f);
    SendSelector(394, 3, -10.0f);
    EXPECT_EQ(country->army_detection, 30.0f);
    SendSelector(400, 5, 0.7f);
    EXPECT_EQ(country->energy_to_oil, 0.7f);
    // Selector 7 reads 10 as a percentage and brings 1.0 to 1.1, while selector 8 of the same code
    // brings its field to 10.
    SendSelector(401, 7, 10.0f);
    EXPECT_NEAR(country->industrial_modifier, 1.1f, 1e-6f);
    SendSelector(401, 8, 10.0f);
    EXPECT_EQ(country->supply_modifier, 10.0f);
    SendSelector(407, 3, 0.3f);
    EXPECT_EQ(country->ground_def_eff, 0.3f);
    SendSelector(407, 0, 0.5f);
    EXPECT_EQ(country->land_fort_eff, 1.5f);
    // These fields are whole numbers and the fraction is cut toward zero: 3.9 gives 3 and -2.7
    // gives -2, where rounding down would give -3.
    SendFloat(391, 3.9f);
    EXPECT_EQ(country->minisub_bonus, 3);
    SendFloat(431, -2.7f);
    EXPECT_EQ(country->max_amphib_mod, -2);
}

TEST_F(EffectHandlersTest, ResourcesKeepTheirFloorsAndMoneyIgnoresHugeLosses) {
    country->money = 50.0f;
    CVQResourceEventData record;
    // A loss of exactly 100000 is still applied, 50 - 100000 = -99950, so money may go negative.
    // One more, 100001, is past the limit and the whole event is ignored instead of being cut
    // down.
    record.amount = -100000.0f;
    Send(*country, 378, record);
    EXPECT_EQ(country->money, -99950.0f);
    record.amount = -100001.0f;
    Send(*country, 378, record);
    EXPECT_EQ(country->money, -99950.0f);

    CProvince& province = m_world.Province(2);
    province.oilStock = 9990.0f;
    // Starting from an empty record keeps the huge loss used for money out of the stock tests.
    record = {};
    // 9990 + 20 is 10010 and stops at 9999. The loss of 10000 further down then leaves -1, which
    // becomes 0.
    record.amount = 20.0f;
    record.province = 2;
    Send(*country, 372, record);
    EXPECT_EQ(province.oilStock, 9999.0f);
    record.amount = -10000.0f;
    Send(*country, 372, record);
    EXPECT_EQ(province.oilStock, 0.0f);
    record.province = 99;  // no such province
    Send(*country, 372, record);

    country->oil = 5.0f;
    country->energy = 5.0f;
    // Province 0 stands for no province, so the amount goes to the country's own stock. Both
    // stocks hold 5, lose 10 and stop at zero, unlike money.
    record.province = 0;
    record.amount = -10.0f;
    Send(*country, 372, record);
    Send(*country, 373, record);
    EXPECT_EQ(country->oil, 0.0f);
    EXPECT_EQ(country->energy, 0.0f);
}

// The table holds 16-bit whole numbers while the event carries a float, so the handler has to cut
// the fraction, limit the result and check the cell before it writes.
TEST_F(EffectHandlersTest, UnitModifierTableTruncatesSaturatesAndStaysInside) {
    CVQUnitModifierData record;
    record.row = 2;
    record.column = 5;
    record.value = 3.7f;
    Send(*country, 416, record);
    EXPECT_EQ(country->modifiers[2][5], 3);
    // Starting from the stored 3, a change of -5.5 leaves -2: the fraction goes toward zero, not
    // down to -3.
    record.value = -5.5f;
    Send(*country, 416, record);
    EXPECT_EQ(country->modifiers[2][5], -2);
    // 32000 + 1000 is 33000, above the largest 16-bit value, and must stop at 32767 instead of
    // wrapping to a negative number. The huge loss after it stops at -32768 in the same way.
    country->modifiers[30][47] = 32000;
    record.row = 30;
    record.column = 47;
    record.value = 1000.0f;
    Send(*country, 416, record);
    EXPECT_EQ(country->modifiers[30][47], 32767);
    record.value = -1e9f;
    Send(*country, 416, record);
    EXPECT_EQ(country->modifiers[30][47], -32768);

    // row x 48 + column outside the table: nothing.
    country->modifiers[0][0] = 1;
    // With 31 rows of 48 columns the last cell is 1487. The first two pairs both come to 1488, and
    // the next two both come to -1. The last pair would overflow a 32-bit product, so the check
    // must not rely on a wrapped result.
    const std::pair<int, int> outside[] = {{31, 0}, {0, 31 * 48}, {-1, 47}, {0, -1}, {1 << 30, 1 << 30}};
    for (auto [row, column] : outside) {
        record.row = row;
        record.column = column;
        record.value = 9.0f;
        EXPECT_EQ(Send(*country, 416, record), kEventConsumed);
    }
    // The cell right after position -1 still holds its mark of 1.
    EXPECT_EQ(country->modifiers[0][0], 1);
}

TEST_F(EffectHandlersTest, NewModelsStayDescendingAndScrappedModelsRepeat) {
    auto& list = country->models[4];
    list = {5, 3, 1};
    CVQNewModelData record;
    record.type = 4;
    // 4 goes between 5 and 3, the 3 is already listed and is not repeated, and 0 goes to the end.
    for (int16_t model : {4, 3, 0}) {
        record.model = model;
        Send(*country, 386, record);
    }
    EXPECT_EQ(list, (std::vector<short>{5, 4, 3, 1, 0}));
    // With the brigade flag the type counts from the end of the division types, so brigade 50 uses
    // the list at kCountryDivisionTypes + 50.
    record.brigade = 1;
    record.type = 50;
    record.model = 2;
    country->models[kCountryDivisionTypes + 50].clear();
    Send(*country, 386, record);
    EXPECT_EQ(country->models[kCountryDivisionTypes + 50], (std::vector<short>{2}));
    record.brigade = 0;
    record.type = 31;  // no such division type
    Send(*country, 386, record);

    // The model number arrives as a float and 7.9 is cut to 7. The second event adds another 7,
    // because this list, unlike the models above, keeps repeats.
    SendIndexed(440, 3, 7.9f);
    SendIndexed(440, 3, 7.0f);
    EXPECT_EQ(country->obsolete_models[3], (std::vector<short>{7, 7}));
    // Code 439 is the brigade counterpart of 440, so its index is moved past the division types.
    SendIndexed(439, 2, 1.0f);
    EXPECT_EQ(country->obsolete_models[kCountryDivisionTypes + 2], (std::vector<short>{1}));

    CVQActivateDivisionTypeData type;
    type.type = 5;
    type.value = 1;
    Send(*country, 387, type);
    EXPECT_TRUE(country->allowed_divisions[5]);
    type.brigade = 1;
    type.type = 50;
    Send(*country, 387, type);
    EXPECT_TRUE(country->allowed_brigades[50]);
    // Brigade types end at 50; 51 has to be dropped before it reaches the array.
    type.type = 51;
    Send(*country, 387, type);
}

// A statistic number reaches a field only if the kind of the division has it, so each row names a
// type as well: 0 is land, 14 air and 21 naval. Divisions and the country's template for the type
// are updated separately, which the second half checks.
TEST_F(EffectHandlersTest, DivisionStatisticsReachDivisionsByKindAndTheTemplate) {
    struct Case {
        int type, stat;
        float value;
        float CDivision::*field;
        float start, expected;
    };
    // Most statistics add the value and stop at zero: 3 - 5 gives 0. Softness takes a percentage
    // of itself, so 50 with +10 becomes 55 and with -150 falls to 0. Morale has no floor and goes
    // from 30 to -70. Rows with equal start and result are statistics that the kind does not take.
    const Case cases[] = {
        {0, 0, 2.0f, &CDivision::m_softAttack, 3.0f, 5.0f},
        {0, 0, -5.0f, &CDivision::m_softAttack, 3.0f, 0.0f},  // floor 0
        {0, 8, 1.0f, &CDivision::m_defensiveness, 3.0f, 4.0f},
        {0, 10, 10.0f, &CDivision::m_softness, 50.0f, 55.0f},
        {0, 10, -150.0f, &CDivision::m_softness, 50.0f, 0.0f},
        {0, 14, -100.0f, &CDivision::m_morale, 30.0f, -70.0f},  // no floor
        {0, 19, -100.0f, &CDivision::m_maxOrganisation, 30.0f, 0.0f},
        {0, 34, 2.0f, &CDivision::m_artilleryBombardment, 1.0f, 3.0f},
        {0, 3, 2.0f, &CDivision::m_subAttack, 1.0f, 1.0f},  // not a land value
        {21, 13, 2.0f, &CDivision::m_seaDefence, 1.0f, 3.0f},
        {21, 0, 2.0f, &CDivision::m_softAttack, 1.0f, 1.0f},  // ships take no soft attack
        {21, 1, 2.0f, &CDivision::m_hardAttack, 1.0f, 1.0f},
        {14, 7, 2.0f, &CDivision::m_strategicAttack, 1.0f, 3.0f},
        {14, 5, 2.0f, &CDivision::m_navalAttack, 1.0f, 3.0f},
        {0, 35, 2.0f, &CDivision::m_softAttack, 1.0f, 1.0f},  // no such statistic
    };
    for (const Case& c : cases) {
        // Each row gets a new division and clears the pool afterwards, so no result carries over
        // to the next row. The pointer is invalid after the clear.
        CDivision* division = PoolDivision(*country, c.type);
        division->*c.field = c.start;
        SendUpdate(384, c.type, c.stat, c.value);
        EXPECT_NEAR(division->*c.field, c.expected, 1e-4f) << "type " << c.type << " stat " << c.stat;
        country->divisions.clear();
    }

    // Templates only: the template changes, no division does.
    country->divisionTemplates[0] = std::make_unique<CLandDivisionTemplate>();
    CDivision* division = PoolDivision(*country, 0);
    division->m_softAttack = 1.0f;
    SendUpdate(384, 0, 0, 2.0f, true);
    EXPECT_EQ(division->m_softAttack, 1.0f);
    EXPECT_EQ(country->divisionTemplates[0]->values[9], 2.0f);  // land softattack
    country->divisionTemplates[0]->values[7] = 80.0f;
    // The floor of zero for softness holds in the template as well.
    SendUpdate(384, 0, 10, -150.0f, true);
    EXPECT_EQ(country->divisionTemplates[0]->values[7], 0.0f);

    // Percent build time: the base is the type's first model.
    auto base = std::make_unique<CLandDivisionTemplate>();
    // The base figures differ from the template's own, 50 against 100 and 8 against 10, so that
    // the results show which of them the percentage was taken from.
    base->buildTime = 50;
    base->cost = 8.0f;
    g_global->divisionModels[0].push_back(std::move(base));
    country->divisionTemplates[0]->buildTime = 100;
    // Ten percent of the base 50 is 5, so 100 becomes 105; ten percent of the template's own 100
    // would have given 110.
    SendUpdate(384, 0, 15, 10.0f, true, true);
    EXPECT_EQ(country->divisionTemplates[0]->buildTime, 105);
    SendUpdate(384, 0, 15, -2.4f, true);
    EXPECT_EQ(country->divisionTemplates[0]->buildTime, 103);
    country->divisionTemplates[0]->cost = 10.0f;
    // Half of the base cost 8 is 4, and 10 + 4 = 14. Half of the template's own cost would have
    // given 15.
    SendUpdate(384, 0, 16, 50.0f, true, true);
    EXPECT_EQ(country->divisionTemplates[0]->cost, 14.0f);
}

// The artillery cap of 4 is lower than the speed of 10, so the change starts from 4 and stores 5.
// Adding to the uncapped speed would have stored 11.
TEST_F(EffectHandlersTest, MaxSpeedStartsFromTheCappedSpeed) {
    CDivision* division = PoolDivision(*country, 0);
    division->m_maxSpeed = 10.0f;
    division->m_speedCapArt = 4.0f;
    division->m_brigadeType = 1;  // artillery caps the speed
    SendUpdate(384, 0, 18, 1.0f);
    EXPECT_EQ(division->m_maxSpeed, 5.0f);
}

// Both units belong to the other country and only the first is commanded by the receiver. The
// update follows command and not ownership, so only the lent division goes from 1 to 2.
TEST_F(EffectHandlersTest, DivisionUpdatesReachUnitsThisCountryCommands) {
    CVQUnit* commanded = Unit(*other, kUnitLand);
    commanded->m_controller = kEffCountry;
    CDivision* lent = commanded->AddDivision(0, "lent");
    CVQUnit* own = Unit(*other, kUnitLand);
    CDivision* kept = own->AddDivision(0, "kept");
    lent->m_softAttack = kept->m_softAttack = 1.0f;
    SendUpdate(384, 0, 0, 1.0f);
    EXPECT_EQ(lent->m_softAttack, 2.0f);
    EXPECT_EQ(kept->m_softAttack, 1.0f);
}

TEST_F(EffectHandlersTest, BrigadeUpdatesReachShipsByTheirFirstAttachment) {
    CVQUnit* fleet = Unit(*country, kUnitNaval);
    CDivision* first = fleet->AddDivision(21, "first");
    CDivision* second = fleet->AddDivision(21, "second");
    // AddDivision returns the base type, but the attachments are naval fields. The assertion stops
    // the test if the casts fail, before either pointer is used.
    auto* a = dynamic_cast<CNavalDivision*>(first);
    auto* b = dynamic_cast<CNavalDivision*>(second);
    ASSERT_TRUE(a && b);
    // Both ships carry attachments 20 and 25, in opposite order. An update for 20 must reach only
    // the ship that has it in first place, taking its sea defence from 1 to 3.
    a->m_attachmentTypes[0] = 20;
    a->m_attachmentTypes[1] = 25;
    a->m_attachmentCount = 2;
    b->m_attachmentTypes[0] = 25;
    b->m_attachmentTypes[1] = 20;
    b->m_attachmentCount = 2;
    a->m_seaDefence = b->m_seaDefence = 1.0f;
    SendUpdate(385, 20, 13, 2.0f);
    EXPECT_EQ(a->m_seaDefence, 3.0f);
    EXPECT_EQ(b->m_seaDefence, 1.0f);
    // Speed caps are the division types' only.
    CDivision* gunner = PoolDivision(*country, 0);
    gunner->m_brigadeType = 1;
    // Statistic 30 is a speed cap. Sent for a brigade type it is ignored, while statistic 8 sent
    // the same way is added to the division.
    SendUpdate(385, 1, 30, 2.0f);
    EXPECT_EQ(gunner->m_speedCapArt, 0.0f);
    SendUpdate(385, 1, 8, 2.0f);
    EXPECT_EQ(gunner->m_defensiveness, 2.0f);
    SendUpdate(385, 51, 13, 2.0f);  // no such brigade type
    EXPECT_EQ(a->m_seaDefence, 3.0f);
}

// A technology can be known, available as a blueprint or deactivated, each kept as a list of ids.
// The handlers move it between these lists without making duplicates, and the steps below depend
// on the state left by the ones before.
TEST_F(EffectHandlersTest, TechnologyListsFollowTheirRules) {
    CTechnologyApp technology;
    // The payloads carry only the number 4711, the second part of this id, so the object must have
    // its id before any event is sent.
    technology.SetID(CVQID(17, 4711));
    const CVQID id(17, 4711);
    SendInt(403, 4711);
    // Deactivating twice leaves one entry, so a single 404 is enough to lift it later.
    SendInt(403, 4711);
    EXPECT_EQ(country->deactivate.GetCount(), 1);
    SendInt(365, 4711);  // deactivated: not gained
    EXPECT_FALSE(country->blueprints.Contains(id));
    SendInt(404, 4711);
    EXPECT_TRUE(country->deactivate.IsEmpty());
    SendInt(365, 4711);
    // With the deactivation lifted the blueprint is gained, and asking again adds no second entry.
    SendInt(365, 4711);
    EXPECT_EQ(country->blueprints.GetCount(), 1);
    SendInt(365, 4712);  // no such technology
    EXPECT_EQ(country->blueprints.GetCount(), 1);

    country->blueprints.RemoveAll();
    // A running project on the same technology: gaining the technology must also remove the
    // project, or research would go on for something already known.
    auto project = std::make_unique<CTechnologyProject>();
    project->application = &technology;
    country->application.push_back(std::move(project));
    SendInt(364, 4711);
    EXPECT_TRUE(country->techapps.Contains(id));
    EXPECT_TRUE(country->application.empty());
    SendInt(364, 4711);
    EXPECT_EQ(country->techapps.GetCount(), 1);

    // Only a human player is told of the loss, so the flag is on just for this event. Messages are
    // cleared first so that the count of one belongs to it.
    g_humanPlayerFlags[country->GetIndex()] = 1;
    ClearPostedMessages();
    SendInt(405, 4711);
    g_humanPlayerFlags[country->GetIndex()] = 0;
    // The player hears of it: two empty texts, then the technology's name.
    ASSERT_EQ(GetPostedMessages().size(), 1u);
    EXPECT_EQ(GetPostedMessages()[0].kind, 11);
    ASSERT_EQ(GetPostedMessages()[0].args.size(), 3u);
    EXPECT_EQ(GetPostedMessages()[0].args[0], "");
    EXPECT_EQ(GetPostedMessages()[0].args[1], "");
    ClearPostedMessages();
    // The loss takes the technology out of the known list and leaves it as a blueprint, so it can
    // be researched again.
    EXPECT_FALSE(country->techapps.Contains(id));
    EXPECT_TRUE(country->blueprints.Contains(id));
    SendInt(403, 4711);
    // Code 450 also takes the technology off the deactivated list, as 404 does.
    SendInt(450, 4711);
    EXPECT_TRUE(country->deactivate.IsEmpty());
}

TEST_F(EffectHandlersTest, SabotagePicksTheSameProjectOnEveryPeer) {
    CVQGenericEvent sabotage(366, country->GetID());
    // With no project there is nothing to pick, and a remainder by zero has to be avoided. The
    // result says not handled here, while a successful sabotage below is consumed.
    EXPECT_EQ(country->HandleEvent(&sabotage), kEventNotHandled);  // no project
    for (int i = 0; i < 3; ++i) {
        auto project = std::make_unique<CTechnologyProject>();
        project->progress.fill(50.0f);
        country->application.push_back(std::move(project));
    }
    // Two peers at the same hour: the same project, whatever the shared generator did.
    const int64_t hours = GetCurrentDate().GetTotalHours();
    // The pick comes from the game hour plus the country index, modulo the number of projects.
    // Peers that share the hour and the project order thus reach the same project without
    // exchanging anything.
    const size_t expected = static_cast<size_t>((hours + kEffCountry) % 3);
    VQSrand(1);
    country->HandleEvent(&sabotage);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(country->application[i]->progress[0], i == expected ? 0.0f : 50.0f) << i;
    for (auto& project : country->application) project->progress.fill(50.0f);
    // A different seed and one extra draw stand for a peer whose generator has moved on. The same
    // project must still lose its progress; a handler drawing from the shared generator could
    // differ here.
    VQSrand(777);
    VQRand();
    country->HandleEvent(&sabotage);
    EXPECT_EQ(country->application[expected]->progress[4], 0.0f);

    // With a single project the remainder is 0 whatever the hour, so that project is hit.
    country->application.resize(1);
    country->application[0]->progress.fill(50.0f);
    EXPECT_EQ(country->HandleEvent(&sabotage), kEventConsumed);
    EXPECT_EQ(country->application[0]->progress[2], 0.0f);
}

TEST_F(EffectHandlersTest, ProvincesAccessOffensivesAndPools) {
    CVQAddProvResourceEventData resource;
    resource.province = 1;
    resource.resource = 2;
    resource.amount = 3.0f;
    Send(*country, 453, resource);
    // Resource 2 is metal. Both the current and the maximum value rise by 3, so the gain is not
    // cut off by the old maximum.
    EXPECT_EQ(m_world.Province(1).metal, 3.0f);
    EXPECT_EQ(m_world.Province(1).maxMetal, 3.0f);
    resource.resource = 4;
    Send(*country, 453, resource);
    resource.resource = 0;
    // Resource 0 is valid this time, so it is the province number alone that has to stop this
    // event.
    resource.province = 9999;
    Send(*country, 453, resource);
    EXPECT_EQ(m_world.Province(1).oil, 0.0f);

    CVQProvinceKeypointsData points;
    points.province = 3;
    // Points may fall below zero; no floor is applied and 0 - 7 stays -7.
    points.change = -7;
    Send(*country, 377, points);
    EXPECT_EQ(m_world.Province(3).points, -7);

    // Access has a direction. The country named in the payload grants it, so the entry is in its
    // relations toward the receiver and the receiver's own entry stays 0.
    SendInt(380, kEffOther);
    EXPECT_EQ(other->GetDiplomacy().relations[kEffCountry].access, 1);
    EXPECT_EQ(country->GetDiplomacy().relations[kEffOther].access, 0);

    CVQUnit* own = Unit(*country, kUnitLand);
    CDivision* attacking = own->AddDivision(0, "a");
    CVQUnit* foreign = Unit(*other, kUnitLand);
    CDivision* foreignDivision = foreign->AddDivision(0, "b");
    CVQUnitEventData offensive;
    offensive.object = own->GetID();
    Send(*country, 469, offensive);
    // An offensive lasts 720 hours from the current date, which is 30 days.
    EXPECT_EQ(attacking->m_offensiveUntil.GetTotalHours(), GetCurrentDate().GetTotalHours() + 720);
    offensive.object = foreign->GetID();
    // The unit exists and is found by its id, but it belongs to the other country, so its division
    // keeps the default date.
    Send(*country, 469, offensive);  // not this country's unit
    EXPECT_EQ(foreignDivision->m_offensiveUntil.GetTotalHours(), CGameDate().GetTotalHours());

    country->transports = 1.0f;
    // The count is added to what is there: 1 + 4 = 5 transports.
    SendInt(443, 4);
    SendInt(444, 2);
    EXPECT_EQ(country->transports, 5.0f);
    EXPECT_EQ(country->escorts, 2.0f);
    SendInt(426, 12);
    EXPECT_EQ(country->extra_tc, 12);
}

}  // namespace

namespace {

// Adds wars to the effect fixture. They are entered in the global list only, and the tests look
// them up through each country's FindWarWith.
class PeaceEffectTest : public EffectHandlersTest {
protected:
    // The list holds a plain pointer, so whatever is left in it when the test ends is deleted by
    // TearDown.
    CVQWar* NewWar(std::initializer_list<int> attackers, std::initializer_list<int> defenders) {
        auto* war = new CVQWar();
        war->GetAttackers().AssignNewID();
        war->GetDefenders().AssignNewID();
        for (int id : attackers) war->GetAttackers().GetMembers().AddTail(id);
        for (int id : defenders) war->GetDefenders().GetMembers().AddTail(id);
        war->SetDates(GetCurrentDate());
        g_global->wars.AddTail(war);
        return war;
    }
    // The wars go first, while g_global is still there to reach them; the base fixture tears down
    // the rest afterwards.
    void TearDown() override {
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) delete node->value;
        g_global->wars.RemoveAll();
        EffectHandlersTest::TearDown();
    }
};

TEST_F(PeaceEffectTest, OnlyThisCountryOrItsWholeSideMakesPeace) {
    // A third country on the receiver's side makes the two forms of peace differ: it either stays
    // in the war or leaves it along with the receiver.
    m_world.AddCountry(8);
    for (bool onlyThis : {true, false}) {
        CVQWar* war = NewWar({kEffCountry, 8}, {kEffOther});
        CVQPeaceEventData record;
        record.value = kEffOther;
        record.flag = onlyThis ? 1 : 0;
        EXPECT_EQ(Send(*country, 379, record), kEventConsumed);
        EXPECT_EQ(country->GetDiplomacy().FindWarWith(kEffOther), nullptr) << onlyThis;
        // With the flag set, country 8 is still in the same war object; without it, its war is
        // over too. The war pointer is only compared here, not dereferenced, as the war may have
        // ended.
        EXPECT_EQ(GetCountry(8)->GetDiplomacy().FindWarWith(kEffOther) == war, onlyThis);
        // Country 8 is still at war after the first pass. It leaves here so that the second pass
        // does not find the old war beside its new one.
        if (onlyThis) GetCountry(8)->LeaveWar(kEffOther, true, false);
    }
    // No war with the payload country: nothing.
    CVQPeaceEventData record;
    record.value = kEffOther;
    EXPECT_EQ(Send(*country, 379, record), kEventConsumed);
}

// The peace's messages: the player's side hears of the peace with the other's name in all three
// places; the other side, not played here, hears of it with both names and the terms, the values
// in the order an accepted peace offer gives them, which its one text reads. The sample world's
// texts formatted with them read so in the box and in the history line (the other side's kind,
// a history line by default, shown as a box too).
TEST_F(PeaceEffectTest, MadePeaceIsToldWithTheNamesInEveryPlace) {
    // The sample data is needed only for loading the texts, so the root is put back right after.
    SetDataRoot(VQ_DATA_DIR);
    g_text.Load(0);
    SetDataRoot({});
    ResetMessageKinds();
    // Must follow the reset, which would put this kind back to its default mode. As a box kind it
    // leaves both a history line and a box to compare.
    SetMessageKindMode(g_messageKinds[46], kModeBox);
    ClearGameLog();
    ClearShownMessageBoxes();
    country->SetName("Ours");
    GetCountry(kEffOther)->SetName("Theirs");
    NewWar({kEffCountry}, {kEffOther});
    g_humanPlayerFlags[kEffCountry] = 1;
    ClearPostedMessages();
    CVQPeaceEventData record;
    record.value = kEffOther;
    record.flag = 1;
    Send(*country, 379, record);
    // The flag is cleared before the assertions, since a failed ASSERT leaves the test at once.
    g_humanPlayerFlags[kEffCountry] = 0;
    ASSERT_EQ(GetPostedMessages().size(), 2u);
    EXPECT_EQ(GetPostedMessages()[0].kind, 23);
    EXPECT_EQ(GetPostedMessages()[0].subject, kEffOther);
    EXPECT_EQ(GetPostedMessages()[0].args, (std::vector<std::string>{"Theirs", "Theirs", "Theirs"}));
    EXPECT_EQ(GetPostedMessages()[1].kind, 46);
    EXPECT_EQ(GetPostedMessages()[1].subject, kEffOther);
    EXPECT_EQ(GetPostedMessages()[1].args,
              (std::vector<std::string>{"Theirs", "Ours", g_text.Lookup("PEACETERM_QUO")}));
    // Each post leaves its history line, then its box ("header;part 1").
    struct SShown {
        int kind;
        const char* line;
        const char* box;
    } const kShown[] = {
        {23, "Peace accepted: Theirs", "Peace accepted;Theirs accepts peace with us."},
        {46, "Peace: Ours. Status quo. ", "Report;Theirs and Ours make peace. Status quo. "},
    };
    const std::vector<SGameLogEntry>& lines = GetGameLogEntries();
    const std::vector<SShownMessageBox>& boxes = GetShownMessageBoxes();
    // The sizes are asserted before the loop uses the same index for the expected rows, the
    // history lines and the boxes.
    ASSERT_EQ(lines.size(), std::size(kShown));
    ASSERT_EQ(boxes.size(), std::size(kShown));
    for (size_t k = 0; k < std::size(kShown); ++k) {
        const std::string& line = lines[k].record->text;
        EXPECT_EQ(lines[k].kind, kShown[k].kind);
        // The stored line has a prefix ending in a colon between spaces. Skipping those three
        // characters leaves just the message text for the comparison.
        EXPECT_EQ(line.substr(line.find(" : ") + 3), kShown[k].line) << kShown[k].kind;
        EXPECT_EQ(boxes[k].kind, kShown[k].kind);
        EXPECT_EQ(boxes[k].text, kShown[k].box) << kShown[k].kind;
    }
    ClearPostedMessages();
    ClearGameLog();
    ClearShownMessageBoxes();
    // Kind 46 was switched to a box above; the modes are global, so the defaults are restored for
    // later tests.
    ResetMessageKinds();
}

}  // namespace
