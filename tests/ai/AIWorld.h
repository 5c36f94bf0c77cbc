// The AI test world: a clock at a fixed date driving the real scheduler, provinces 1..8 in two
// owner areas (1-4 the first country's, 5-8 the second's, 8 a sea beside 4 and 5), three
// countries (1 and 2 computer-run with their kings, 3 played by a human), units made through
// AddUnit with divisions, and recording agents that log what reaches them. Every
// notification list and the identity maps are emptied after each test.
#pragma once

#include "ProvinceFixture.h"

#include "ai/AIAgent.h"
#include "ai/AIKing.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "country/CountryKinds.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "military/Unit.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ai_world {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// An agent that writes every callback, tick and kill it sees into the log as "name:what".
class CRecordingAgent : public CAIMinister {
public:
    CRecordingAgent(CVQAI* country, CAIKing* king, std::string name, bool plan = false)
        : CAIMinister(country, king), m_name(std::move(name)), m_plan(plan) {}
    ~CRecordingAgent() override { Log().push_back(m_name + ":deleted"); }

    bool IsPlan() const override { return m_plan; }
    void NotifyTick(int argument) override {
        Log().push_back(m_name + ":tick" + std::to_string(argument));
        if (m_repeatHours > 0) ScheduleTickInHours(m_repeatHours, argument + 1);
    }
    void OnArmyEntered(CVQUnit* unit) override { Unit("armyEntered", unit); }
    void OnFleetEntered(CVQUnit* unit) override { Unit("fleetEntered", unit); }
    void OnAirEntered(CVQUnit* unit) override { Unit("airEntered", unit); }
    void OnArmyStopped(CVQUnit* unit) override { Unit("armyStopped", unit); }
    void OnFleetStopped(CVQUnit* unit) override { Unit("fleetStopped", unit); }
    void OnAirStopped(CVQUnit* unit) override { Unit("airStopped", unit); }
    void OnArmyCompleted(CVQUnit* unit) override { Unit("armyCompleted", unit); }
    void OnFleetCompleted(CVQUnit* unit) override { Unit("fleetCompleted", unit); }
    void OnAirCompleted(CVQUnit* unit) override { Unit("airCompleted", unit); }
    void OnArmyDeleted(CVQUnit* unit) override { Unit("armyDeleted", unit); }
    void OnFleetDeleted(CVQUnit* unit) override { Unit("fleetDeleted", unit); }
    void OnAirDeleted(CVQUnit* unit) override { Unit("airDeleted", unit); }
    void OnArmyCombatStarted(CVQUnit* unit) override { Unit("armyCombatStarted", unit); }
    void OnFleetCombatStarted(CVQUnit* unit) override { Unit("fleetCombatStarted", unit); }
    void OnAirCombatStarted(CVQUnit* unit) override { Unit("airCombatStarted", unit); }
    void OnArmyCombatEnded(CVQUnit* unit) override { Unit("armyCombatEnded", unit); }
    void OnFleetCombatEnded(CVQUnit* unit) override { Unit("fleetCombatEnded", unit); }
    void OnAirCombatEnded(CVQUnit* unit) override { Unit("airCombatEnded", unit); }
    void OnBattleResult(int country, CVQCombat*, int outcome) override {
        Write("battleResult", country, outcome);
    }
    void OnProvinceControlChanged(CVQCountry* country, CProvince* province) override {
        Write("controlChanged", Id(country), Id(province));
    }
    void OnOwnerSet(CVQCountry* oldOwner, CProvince* province) override {
        Write("ownerSet", Id(oldOwner), Id(province));
    }
    void OnArmyCreated(CProvince* province) override { Write("armyCreated", Id(province)); }
    void OnConvoyLosses(CVQCountry* country, CProvince* province) override {
        Write("convoyLosses", Id(country), Id(province));
    }
    void OnPeace(CVQCountry* a, CVQCountry* b) override { Write("peace", Id(a), Id(b)); }
    void OnWar(CVQCountry* a, CVQCountry* b) override { Write("war", Id(a), Id(b)); }
    void OnAllianceChanged(CVQCountry* a, CVQCountry* b) override { Write("alliance", Id(a), Id(b)); }
    void OnLeaderArrived(CVQCountry* country, int skill) override { Write("leader", Id(country), skill); }

    // Units held, by kind, as any holder keeps them.
    CVQUnitList* GetArmyList() override { return &armies; }
    CVQUnitList* GetFleetList() override { return &fleets; }
    CVQUnitList* GetAirList() override { return &airUnits; }
    bool ReceiveArmy(CVQUnit* unit) override { return Take(unit); }
    bool ReceiveFleet(CVQUnit* unit) override { return Take(unit); }
    bool ReceiveAir(CVQUnit* unit) override { return Take(unit); }
    void ReleaseArmy(CVQUnit* unit) override { Release("releaseArmy", armies, unit); }
    void ReleaseFleet(CVQUnit* unit) override { Release("releaseFleet", fleets, unit); }
    void ReleaseAir(CVQUnit* unit) override { Release("releaseAir", airUnits, unit); }
    float GetMoney() const override { return money; }
    float GetManpower() const override { return manpower; }

    // A callback of this kind runs the action once after logging (to unsubscribe, kill, ...).
    std::string actOn;
    std::function<void()> action;
    int m_repeatHours = 0;
    float money = 0.0f;
    float manpower = 0.0f;
    CVQUnitList armies, fleets, airUnits;

private:
    static int Id(const CVQCountry* country) { return country ? country->GetIndex() : -1; }
    static int Id(const CProvince* province) { return province ? province->GetIndex() : -1; }
    template <class... Values>
    void Write(const char* what, Values... values) {
        std::string line = m_name + ":" + what;
        ((line += " " + std::to_string(values)), ...);
        Log().push_back(line);
        if (action && actOn == what) {
            auto run = std::move(action);
            action = nullptr;
            run();
        }
    }
    void Unit(const char* what, CVQUnit* unit) { Write(what, unit ? unit->GetID().id : -1); }
    bool Take(CVQUnit* unit) {
        Write("receive", unit->GetID().id);
        TakeUnit(unit);
        return true;
    }
    void Release(const char* what, CVQUnitList& list, CVQUnit* unit) {
        Write(what, unit->GetID().id);
        list.Remove(unit);
    }

    std::string m_name;
    bool m_plan;
};

class CAIWorldTest : public ::testing::Test {
protected:
    static constexpr int kFirst = 1;
    static constexpr int kSecond = 2;
    static constexpr int kHuman = 3;
    static constexpr int kProvinces = 9;
    static constexpr int kSea = 8;

    void SetUp() override {
        m_global = std::make_unique<CVQGlobal>();
        g_global = m_global.get();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(6, 28, 11, 1938));  // 06:00 on the last day of 1938
        m_map = std::make_unique<CProvinceFixture>(kProvinces);
        for (int id = 1; id < kProvinces; ++id) m_map->SetRow(id, {kTerrainClear, 1, CPoint(id * 100, 0)});
        (*m_map)[kSea].SetTerrain(kTerrainSea);
        for (int id = 1; id < kSea - 1; ++id) m_map->Link(id, id + 1);
        m_map->Link(4, kSea);
        m_map->Link(5, kSea);
        for (int id = kFirst; id <= kHuman; ++id) {
            if (id == kHuman)
                m_countries.push_back(std::make_unique<CVQCountry>());
            else
                m_countries.push_back(std::make_unique<CVQAI>());
            m_countries.back()->SetID(CVQID(kIdTypeCountry, id));
            g_countries[id] = m_countries.back().get();
        }
        for (int id = 1; id <= 4; ++id) m_map->SetOwner(id, kFirst), m_map->SetController(id, kFirst);
        for (int id = 5; id < kSea; ++id) m_map->SetOwner(id, kSecond), m_map->SetController(id, kSecond);
        for (int id = 1; id < kSea; ++id) m_areas[id <= 4 ? 0 : 1].AddProvince(&(*m_map)[id]);
        Log().clear();
    }

    void TearDown() override {
        g_scheduler.RemoveAll();
        m_units.clear();
        for (auto& list : g_aiSubscribers) list.RemoveAll();
        m_agents.clear();
        for (auto& area : m_areas) area.provinces.RemoveAll();
        DestroyAllAreas();  // what a change of controller built
        CProvinceFixture::DeleteCombats();
        m_countries.clear();
        for (auto*& country : g_countries) country = nullptr;
        m_map.reset();
        g_leaders.clear();
        if (g_gameClock) CGameClock::Stop();
        g_global = nullptr;
        m_global.reset();
        ResetIdentityMaps();
        Log().clear();
    }

    CVQAI& AI(int id) { return *static_cast<CVQAI*>(g_countries[id]); }
    CAIKing& King(int id) { return *AI(id).king; }
    // Starts the country's king: it takes its identity and becomes active.
    CAIKing& StartKing(int id) {
        AI(id).StartAI();
        return King(id);
    }

    // A recording agent of the first country, owned by the owner (its peon) when one is given,
    // else by nobody; the test or its owner deletes it.
    CRecordingAgent& MakeAgent(const std::string& name, CAIAgent* owner = nullptr, bool plan = false,
                               int country = kFirst) {
        auto* agent = new CRecordingAgent(&AI(country), &King(country), name, plan);
        agent->SetOwner(owner);
        if (owner)
            owner->AddPeon(agent);
        else
            m_agents.emplace_back(agent);
        agent->Start();
        return *agent;
    }
    // Forgets an agent the test made without owner: it was deleted by its KILL event.
    void Forget(CAIAgent* agent) {
        for (auto& held : m_agents)
            if (held.get() == agent) (void)held.release();
    }

    // A unit of the country's with two divisions of the type, listed in its country's units.
    CVQUnit& AddUnit(int kind, int owner, int province, int divisionType) {
        m_units.push_back(MakeUnit(kind, owner));
        CVQUnit& unit = *m_units.back();
        unit.AssignNewID();
        unit.SetLocation(province);
        for (int i = 0; i < 2; ++i) unit.AddDivision(divisionType, "Division");
        g_countries[owner]->GetUnitList().AddTail(&unit);
        return unit;
    }

    // The steppable clock: moves the date on by hours and runs what the scheduler has due.
    void AdvanceHours(int hours) {
        for (int h = 0; h < hours; ++h) {
            CGameDate date = GetCurrentDate();
            date.AddHours(1);
            g_gameClock->SetDate(date);
            g_scheduler.RunAllDue();
        }
    }
    void RunImmediate() { g_scheduler.RunAllDue(); }

    // The queued events of the type addressed to the identity.
    static std::vector<CVQEvent*> Queued(uint16_t type, const CVQID& to) {
        std::vector<CVQEvent*> found;
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event && event->GetType() == type && event->GetAddressee() == to) found.push_back(event);
        });
        return found;
    }

    std::unique_ptr<CVQGlobal> m_global;
    std::unique_ptr<CProvinceFixture> m_map;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::vector<std::unique_ptr<CVQUnit>> m_units;
    std::vector<std::unique_ptr<CAIAgent>> m_agents;
    CVQLandArea m_areas[2];
};

}  // namespace ai_world
