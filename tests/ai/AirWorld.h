// The air AI's test world: the AI world's strip (1-4 the first country's, 5-7 the second's, 8 a
// sea beside 4 and 5) with an air base in 2 and another in 6, the two countries at war, every
// air unit based where it stands, and moves noted by a recording unit server.
#pragma once

#include "FrontWorld.h"

#include "ai/AirPlan.h"
#include "ai/Preferences.h"
#include "ai/operations/AirMarshal.h"
#include "ai/operations/AirOOB.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "world/Building.h"

#include <initializer_list>

namespace air_world {

using namespace ai_world;

// What an air division brings, for the scoring to read.
struct SWing {
    int type = 12;
    float airAttack = 0.0f;
    float softAttack = 0.0f;
    float range = 1000.0f;
    float transport = 0.0f;
};

class CAirWorldTest : public CAIWorldTest {
protected:
    static constexpr int kFirstBase = 2;
    static constexpr int kSecondBase = 6;
    static constexpr int kMergeLimitValue = 48;

    void SetUp() override {
        CAIWorldTest::SetUp();
        g_global->miscCombat[kMergeLimitValue] = 4.0f;
        for (int id : {kFirst, kSecond}) {
            AI(id).ai = std::make_unique<CVQPreferences>();
            AI(id).GetRelation(kFirst + kSecond - id).war = 1;
        }
        for (int id = 1; id < kSea; ++id) {
            AI(id <= 4 ? kFirst : kSecond).controlledprovinces.push_back(id);
            (*m_map)[id].area = &m_areas[id <= 4 ? 0 : 1];
        }
        AI(kFirst).capital = 1;
        AI(kSecond).capital = 7;
        (*m_map)[kFirstBase].AddBuilding(kBuildingTypeAirBase, 2.0f);
        (*m_map)[kSecondBase].AddBuilding(kBuildingTypeAirBase, 2.0f);
        CreateSessionServers();
        delete g_unitServer;
        g_unitServer = m_moves = new front_world::CFrontMoveServer();
    }

    void TearDown() override {
        DeleteSessionServers();
        for (int id = 1; id < kSea; ++id) (*m_map)[id].area = nullptr;
        CAIWorldTest::TearDown();
    }

    // An air unit of the country based where it stands, with one division per wing.
    CVQUnit& AddAir(int owner, int province, std::initializer_list<SWing> wings) {
        CVQUnit& unit = AddUnit(kUnitAir, owner, province, 12);
        while (!unit.m_divisions.empty()) (void)unit.TakeDivision(unit.m_divisions.back().get());
        for (const SWing& wing : wings) {
            CDivision* division = unit.AddDivision(wing.type, "Wing");
            division->m_airAttack = wing.airAttack;
            division->m_softAttack = wing.softAttack;
            division->m_range = wing.range;
            division->m_transportCapability = wing.transport;
            division->m_maxSpeed = 300.0f;
            division->m_organisation = division->m_maxOrganisation = 50.0f;
        }
        unit.m_base = province;
        return unit;
    }

    // A task-force type weighing air attack and soft attack, allowing the plan types listed.
    static CAirTaskForceType Type(const char* name, float air, float soft, std::initializer_list<int> plans = {},
                                  float range = 0.0f) {
        CAirTaskForceType type;
        type.name = name;
        type.desiredratio = 1.0f;
        type.airkillpowerweight = air;
        type.softkillpowerweight = soft;
        type.rangeweight = range;
        for (int plan : plans) type.allowedPlans[plan - kFirstAirPlanType] = true;
        return type;
    }

    std::vector<CAirTaskForceType>& Types(int country = kFirst) { return AI(country).ai->airMarshal.taskForceTypes; }
    CAirBase& Base(int province) { return *GetAirBaseOf(province); }

    front_world::CFrontMoveServer* m_moves = nullptr;
};

// A plan of a fixed value and type, for the marshal's comparisons.
class CFixedValuePlan : public CAIAirPlan {
public:
    CFixedValuePlan(CAIKing* king, int type, float value) : CAIAirPlan(king), m_type(type), m_value(value) {}
    int GetPlanType() const override { return m_type; }
    float GetValue() override { return m_value; }
    void TraceValue() override {}

private:
    int m_type;
    float m_value;
};

}  // namespace air_world
