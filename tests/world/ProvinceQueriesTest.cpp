#include "ProvinceFixture.h"
#include "core/GameDate.h"
#include "country/Country.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(ProvinceQueriesTest, NightSideOfTheMapByHourSeasonAndPoint) {
    CProvinceFixture map(2);
    struct Case {
        const char* name;
        CGameDate date;
        CPoint point;
        bool night;
    };
    const Case cases[] = {
        {"equinox noon, left edge", CGameDate(12, 19, 2, 1939), CPoint(0, 0), true},
        {"equinox noon, half way round", CGameDate(12, 19, 2, 1939), CPoint(14976, 11519), false},
        {"equinox midnight, left edge", CGameDate(0, 19, 2, 1939), CPoint(0, 0), false},
        {"midsummer noon, top edge", CGameDate(12, 19, 5, 1939), CPoint(0, 0), false},
        {"midsummer noon, below the line", CGameDate(12, 19, 5, 1939), CPoint(0, 600), true},
        {"midwinter noon, bottom edge", CGameDate(12, 19, 11, 1939), CPoint(0, 11100), false},
        {"midwinter noon, top edge", CGameDate(12, 19, 11, 1939), CPoint(0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map[1].unitPosition = c.point;
        EXPECT_EQ(CProvince::GetNightState(&map[1], c.date), c.night);
    }
    EXPECT_FALSE(CProvince::GetNightState(nullptr, cases[0].date));
}

TEST(ProvinceQueriesTest, StraitsCloseByWarOrByWelcome) {
    CProvinceFixture map(410);
    auto holder = std::make_unique<CVQCountry>();
    auto sailor = std::make_unique<CVQCountry>();
    holder->SetID(CVQID(kIdTypeCountry, 2));
    sailor->SetID(CVQID(kIdTypeCountry, 1));
    CVQCountry* saved[3] = {nullptr, g_countries[1], g_countries[2]};
    g_countries[1] = sailor.get();
    g_countries[2] = holder.get();
    map.SetRow(397, {kTerrainSea, 3, {}});
    map.SetRow(290, {kTerrainSea, 3, {}});
    map.SetController(409, 2);
    map.SetController(294, 2);
    struct Case {
        const char* name;
        bool allied;
        bool war;
        bool closed397;
        bool closed290;
    };
    const Case cases[] = {
        {"merely neutral: only the welcome strait closes", false, false, true, false},
        {"allied: both open", true, false, false, false},
        {"at war: both closed", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holder->GetRelation(1).allied = sailor->GetRelation(2).allied = c.allied;
        holder->GetRelation(1).war = sailor->GetRelation(2).war = c.war;
        EXPECT_EQ(map[397].IsStraitOpenFor(1), c.closed397);
        EXPECT_EQ(map[290].IsStraitOpenFor(1), c.closed290);
        EXPECT_EQ(sailor->CanUseProvince(&map[397]), !c.closed397);
        EXPECT_FALSE(map[3].IsStraitOpenFor(1)) << "no strait";
    }
    map.SetController(409, 0);
    EXPECT_FALSE(map[397].IsStraitOpenFor(1)) << "nobody holds the shore";
    g_countries[1] = saved[1];
    g_countries[2] = saved[2];
}

TEST(ProvinceQueriesTest, UseOfLandByOwnerAndRelations) {
    CProvinceFixture map(3);
    auto owner = std::make_unique<CVQCountry>();
    auto user = std::make_unique<CVQCountry>();
    owner->SetID(CVQID(kIdTypeCountry, 2));
    user->SetID(CVQID(kIdTypeCountry, 1));
    CVQCountry* saved[3] = {nullptr, g_countries[1], g_countries[2]};
    g_countries[1] = user.get();
    g_countries[2] = owner.get();
    map.SetOwner(1, 2);
    map.SetController(1, 2);
    EXPECT_FALSE(user->CanUseProvince(&map[1])) << "another's land";
    user->GetRelation(2).access = 1;
    EXPECT_TRUE(user->CanUseProvince(&map[1])) << "with access";
    user->GetRelation(2).access = 0;
    owner->overlord = 1;
    EXPECT_TRUE(user->CanUseProvince(&map[1])) << "a vassal's land";
    owner->overlord = 0;
    EXPECT_FALSE(user->CanUseProvince(&map[2])) << "nobody's land";
    map.SetController(1, 0);
    EXPECT_TRUE(user->CanUseProvince(&map[1])) << "owned but held by nobody";
    g_countries[1] = saved[1];
    g_countries[2] = saved[2];
}
