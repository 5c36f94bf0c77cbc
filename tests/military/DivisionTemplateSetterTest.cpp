// The templates' consumption setters and the division types' text keys.
#include "military/DivisionTemplate.h"

#include <gtest/gtest.h>

#include <memory>

// Runs the supply and fuel consumption setters and the text key lookups on plain values, without a
// game world. A setter changes two linked figures: the daily consumption, and the stock, which
// moves by the change in consumption times a number of days that depends on the kind. The key
// lookups join a prefix to a name found by type number.
TEST(DivisionTemplateSetterTest, ConsumptionMovesTheStockByTheKindsDays) {
    struct Case {
        int kind;
        bool fuel;
        float consumption, stock, x;
        float expectedConsumption, expectedStock;
    };
    const Case cases[] = {
        {4, false, 2.0f, 180.0f, 3.0f, 3.0f, 270.0f},  // naval supplies: +90
        {4, true, 2.0f, 60.0f, 3.0f, 3.0f, 90.0f},     // naval fuel: +30
        {2, false, 1.5f, 21.0f, 2.5f, 2.5f, 35.0f},    // land supplies: +14
        {2, true, 1.0f, 7.0f, 2.0f, 2.0f, 14.0f},      // land fuel: +7
        {1, true, 1.0f, 14.0f, 2.0f, 2.0f, 28.0f},     // air fuel: +14
        {4, false, 2.0f, 180.0f, -1.0f, 0.0f, 0.0f},   // clamped to 0
        {2, false, 3.0f, 5.0f, 1.0f, 1.0f, 14.0f},     // a stock below 0 becomes x x 14
    };
    for (const Case& c : cases) {
        // A new model for each row keeps one row's stock out of the next. The references below are
        // bound before the setter runs, so they read its results afterwards.
        std::unique_ptr<CDivisionTemplate> model(MakeDivisionTemplate(c.kind));
        float& consumption = c.fuel ? model->values[6] : model->values[5];
        float& stock = c.fuel ? model->maxOilStock : model->maxSupplyStock;
        consumption = c.consumption;
        stock = c.stock;
        if (c.fuel)
            model->SetFuelConsumption(c.x);
        else
            model->SetSupplyConsumption(c.x);
        EXPECT_FLOAT_EQ(consumption, c.expectedConsumption) << c.kind << " " << c.x;
        EXPECT_FLOAT_EQ(stock, c.expectedStock) << c.kind << " " << c.x;
    }
}

TEST(DivisionTemplateSetterTest, TextKeysFollowTheTypeTable) {
    EXPECT_EQ(DivisionTypeTextKey("SNAME_", 4), "SNAME_LIGHT_ARMOR");
    EXPECT_EQ(DivisionTypeTextKey("NAME_", 12), "NAME_MULTI_ROLE");
    EXPECT_EQ(DivisionTypeTextKey("LDESC_", 18), "LDESC_TRANSPORT_PLANE");
    EXPECT_EQ(DivisionTypeTextKey("NAME_", 29), "NAME_NUCLEAR_SUBMARINE");
    // A number without a name gives an empty string, not the bare prefix.
    EXPECT_EQ(DivisionTypeTextKey("NAME_", 31), "");
    EXPECT_EQ(BrigadeTypeTextKey("SNAME_", 7), "SNAME_LIGHT_ARMOR_BRI");
    EXPECT_EQ(BrigadeTypeTextKey("NAME_", 51), "");
}
