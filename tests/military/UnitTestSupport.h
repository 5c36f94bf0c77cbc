// A small world for the unit tests: a clock at a fixed date, a rules object, a line of land
// provinces 1..7 (100 map pixels apart, province 0 the sea), countries 1, 2 and 3, and units made
// through MakeUnit that the test keeps. Everything is put back after each test.
#pragma once

#include "ProvinceFixture.h"

#include "core/GameClock.h"
#include "core/Identity.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

class CUnitWorldTest : public ::testing::Test {
protected:
    static constexpr int kFirst = 1;
    static constexpr int kSecond = 2;
    static constexpr int kThird = 3;
    static constexpr int kProvinces = 8;

    void SetUp() override {
        m_global = std::make_unique<CVQGlobal>();
        g_global = m_global.get();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(10, 4, 2, 1939));
        m_map = std::make_unique<CProvinceFixture>(kProvinces);
        for (int id = 1; id < kProvinces; ++id) m_map->SetRow(id, {kTerrainClear, 1, CPoint(id * 100, 0)});
        for (int id = kFirst; id <= kThird; ++id) {
            m_countries.push_back(std::make_unique<CVQCountry>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = m_countries.back().get();
            // Supply reaches every province in full.
            std::fill(std::begin(m_countries.back()->supplyReach), std::end(m_countries.back()->supplyReach), 10000);
        }
    }

    void TearDown() override {
        // A fleet or air group owns what it carries: those go with their carrier.
        for (auto& unit : m_units)
            if (unit && unit->m_carrier &&
                std::find(unit->m_carrier->m_carried.begin(), unit->m_carrier->m_carried.end(), unit.get()) !=
                    unit->m_carrier->m_carried.end())
                (void)unit.release();
        m_units.clear();
        CProvinceFixture::DeleteCombats();
        m_countries.clear();
        for (auto*& country : g_countries) country = nullptr;
        m_map.reset();
        g_leaders.clear();
        if (g_gameClock) CGameClock::Stop();
        g_global = nullptr;
        m_global.reset();
        ResetIdentityMaps();
    }

    // Provinces 1..7 in a line, 6 a sea; 1-3 the first country's, 4-5 the second's; every
    // commander leads 10 divisions.
    void LayOutTwoCountriesAndASea() {
        for (int n = 30; n <= 41; ++n) m_global->miscCombat[n] = 10.0f;  // every commander leads 10
        Province(6).SetTerrain(kTerrainSea);
        for (int id = 1; id < 7; ++id) m_map->Link(id, id + 1);
        for (int id = 1; id <= 3; ++id) m_map->SetOwner(id, kFirst);
        for (int id = 4; id <= 5; ++id) m_map->SetOwner(id, kSecond);
    }

    CVQCountry& Country(int id) { return *g_countries[id]; }
    CProvince& Province(int id) { return (*m_map)[id]; }

    CVQUnit& AddUnit(int kind, int owner, int province = 1) {
        m_units.push_back(MakeUnit(kind, owner));
        CVQUnit& unit = *m_units.back();
        unit.AssignNewID();
        unit.SetLocation(province);
        return unit;
    }

    // A division with the given strength and organisation (of a maximum of 10).
    CDivision& AddDivision(CVQUnit& unit, int type, float strength = 100.0f, float organisation = 10.0f) {
        CDivision* division = unit.AddDivision(type, "Division");
        division->m_strength = strength;
        division->m_organisation = organisation;
        division->m_maxOrganisation = 10.0f;
        return *division;
    }

    void SetWar(int a, int b) {
        Country(a).GetRelation(b).war = 1;
        Country(b).GetRelation(a).war = 1;
    }

    void AdvanceHours(int hours) {
        CGameDate date = GetCurrentDate();
        date.AddHours(hours);
        g_gameClock->SetDate(date);
    }

    static int32_t Now() { return GetCurrentDate().GetTotalHours(); }

    std::unique_ptr<CVQGlobal> m_global;
    std::unique_ptr<CProvinceFixture> m_map;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::vector<std::unique_ptr<CVQUnit>> m_units;
};
