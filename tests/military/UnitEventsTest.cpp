// The records a unit builds, read back at the offsets the unit server and its peers read.
#include "UnitTestSupport.h"

#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/UnitEvents.h"

using UnitEventsTest = CUnitWorldTest;

TEST_F(UnitEventsTest, RecordsCarryTheirFieldsAndRunLocally) {
    const CVQID unit(kIdTypeFirstDynamic, 42);
    CGameDate start(3, 4, 5, 1940);
    CGameDate arrival = start;
    arrival.AddHours(17);

    auto dates = MakeUnitMoveDateEvent(_CVQEVT_UNITMOVEDATE_, unit, start, arrival);
    EXPECT_EQ(dates->GetData().size(), 58u);
    EXPECT_EQ(ReadIdentity(dates->GetData(), 18), unit);
    EXPECT_EQ(FieldDate(*dates, Rec::kMoveDateStart).GetTotalHours(), start.GetTotalHours());
    EXPECT_EQ(FieldDate(*dates, Rec::kMoveDateArrival).GetTotalHours(), arrival.GetTotalHours());
    EXPECT_EQ(FieldI32(*dates, 50), arrival.GetTotalHours());
    EXPECT_TRUE(dates->IsRunLocally());

    auto update = MakeServerMoveUpdateEvent(unit, 1234);
    EXPECT_EQ(update->GetData().size(), 36u);
    EXPECT_EQ(ReadIdentity(update->GetData(), 18), CVQID(kIdTypeServer, kServerUnits));
    EXPECT_EQ(FieldID(*update, Rec::kUpdateUnit), unit);
    EXPECT_EQ(FieldU16(*update, Rec::kUpdateProvince), 1234);
    EXPECT_TRUE(update->IsRunLocally());

    auto belligerence = MakeFloatEvent(_CVQEVT_BELLIGERENCE_, CVQID(kIdTypeCountry, 5), 2.5f);
    EXPECT_EQ(belligerence->GetData().size(), 30u);
    EXPECT_EQ(FieldF32(*belligerence, 26), 2.5f);
    EXPECT_TRUE(belligerence->IsRunLocally());
}
