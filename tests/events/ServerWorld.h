// A small world for the host servers' tests: a line of land provinces 1-2-3-4 (five hours apart
// for a unit of kUnitSpeed)
// with the sea province 5 off province 4 and the port of province 4 opening into it, three
// countries (1 ENG, 2 FRA, 3 GER, the ids of their tags), the servers of a running session and a clock at a fixed date.
// Every event a server publishes (run with the send flag) stays in the scheduler's outgoing
// list, which the tests read. Everything is put back after each test.
#pragma once

#include "NetworkRole.h"
#include "combat/Combat.h"
#include "core/GameClock.h"
#include "core/Identity.h"
#include "core/Random.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/NetEvent.h"
#include "events/net/Network.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/ServerRequestAuthority.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "persistence/Game.h"
#include "rules/Global.h"
#include "platform/MessageBox.h"
#include "shell/Settings.h"
#include "world/Province.h"
#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using EServerRole = ERole;

// One event as it went to the network.
struct SPublished {
    uint16_t type = 0;
    CVQID addressee;
    std::vector<uint8_t> data;

    int32_t I32(size_t at) const { return EventBytes::ReadI32(data, at); }
    uint8_t U8(size_t at) const { return EventBytes::ReadU8(data, at); }
    uint16_t U16(size_t at) const { return EventBytes::ReadU16(data, at); }
    CVQID ID(size_t at) const { return ReadIdentity(data, at); }
    CGameDate Date(size_t at) const { return CGameDate::FromStamp(ReadDateStamp(data, at)); }
};

class CServerWorldTest : public ::testing::Test {
protected:
    static constexpr int kEngland = 1;
    static constexpr int kFrance = 2;
    static constexpr int kGermany = 3;
    static constexpr int kSea = 5;
    static constexpr int kStepHours = 5;
    // Neighbours stand 100 map units apart: a land step costs 158.4 / speed hours.
    static constexpr float kUnitSpeed = 30.0f;

    void SetUp() override {
        g_scheduler.RemoveAll();
        m_global = std::make_unique<CVQGlobal>();
        g_global = m_global.get();
        g_settings = &m_settings;
        SetIDGenerator(CVQID(), 0);
        auto timer = std::make_unique<CManualTimer>();
        CGameClock::Start(CGameClock::kPeriodMs, std::move(timer));
        g_gameClock->SetDate(Start());
        m_map = std::make_unique<CProvinceFixture>(kSea + 1);
        for (int id = 1; id <= 4; ++id) {
            m_map->SetRow(id, {kTerrainForest, 1, CPoint(id * 100, 0)});
        }
        m_map->SetRow(kSea, {kTerrainSea, 2, CPoint()});
        for (int id = 1; id < kSea; ++id) m_map->Link(id, id + 1);
        m_map->SetPort(4, kSea);
        const char* tags[] = {"", "ENG", "FRA", "GER"};
        for (int id = 1; id <= 3; ++id) {
            // Computer-run countries, as the clearing before a game leaves them.
            g_humanPlayerFlags[id] = 0;
            m_countries.emplace_back(CreateSpecialCountry(id));
            m_countries.back()->SetName(tags[id]);
            g_countryTagTable[id].leaderNameCountry = id;
        }
        for (int id = 1; id <= 4; ++id) m_map->SetOwner(id, id <= 2 ? kGermany : kFrance);
        SetRole(EServerRole::kHost);
        CreateSessionServers();
    }

    // Empties the schedule. Units taken out of play wait for their queued kill: they go with it.
    static void DropQueued() {
        g_scheduler.ForEach([](CVQEvent* event) {
            if (!event || event->GetType() != _CVQEVT_KILL_) return;
            CVQUnit* unit = CVQUnit::Find(FieldID(*event, Rec::kIdentityObject));
            if (unit && unit->m_deleted) delete unit;
        });
        g_scheduler.RemoveAll();
    }

    void TearDown() override {
        DropQueued();
        DeleteSessionServers();
        CProvinceFixture::DeleteCombats();
        m_loose.clear();
        // A release hands provinces over, which makes land areas.
        DestroyAllAreas();
        m_countries.clear();
        for (auto*& country : g_countries) country = nullptr;
        for (auto& record : g_countryTagTable) record.leaderNameCountry = 0;
        m_map.reset();
        g_leaders.clear();
        // The fixture owns its wars; the rules object deletes those the handlers made.
        for (const auto& war : m_wars) m_global->wars.Remove(war.get());
        m_wars.clear();
        m_alliances.clear();
        g_global = nullptr;
        m_global.reset();
        for (int& flag : g_humanPlayerFlags) flag = 0;
        g_aiAlwaysAccepts = false;
        FreeUnitNames();
        FreeRandomLeaderNames();
        if (g_gameClock) CGameClock::Stop();
        g_network = nullptr;
        g_peer = nullptr;
        g_settings = nullptr;
        ResetIdentityMaps();
        g_requestSender = -1;
    }

    static CGameDate Start() { return CGameDate(10, 4, 2, 1939); }
    static int32_t Now() { return GetCurrentDate().GetTotalHours(); }

    void SetRole(EServerRole role) { SetNetworkRole(role, m_network, m_peer); }

    CVQCountry& Country(int id) { return *g_countries[id]; }

    CVQUnit* AddUnit(int kind, int owner, int province, int divisions, int divisionType = 0) {
        std::unique_ptr<CVQUnit> made = MakeUnit(kind, owner);
        made->AssignNewID();
        made->SetLocation(province);
        // Organised enough to count among an army's divisions (0.5 and above), at the unit speed.
        for (int i = 0; i < divisions; ++i)
            made->AddDivision(divisionType, ("Division " + std::to_string(i)).c_str())->m_organisation = 1.0f;
        SetUnitSpeed(*made, kUnitSpeed);
        return Country(owner).AdoptUnit(std::move(made));
    }

    // The stored speed, and divisions fast enough that an army moves at it too (an army moves at
    // three quarters of its slowest division's speed, never below 0.75).
    static void SetUnitSpeed(CVQUnit& unit, float speed) {
        unit.m_speed = speed;
        // Armies move at three quarters of their slowest division, fleets and air groups at its speed.
        const float divisionSpeed = unit.IsArmy() ? speed / 0.75f : speed;
        for (auto& division : unit.m_divisions) division->m_maxSpeed = divisionSpeed;
    }

    // Countries a and b at war with each other.
    void SetWar(int a, int b) {
        if (!GetCountry(a) || !GetCountry(b)) return;
        Country(a).GetRelation(b).war = 1;
        Country(b).GetRelation(a).war = 1;
        Country(a).m_atWarWithAnyone = 1;
        Country(b).m_atWarWithAnyone = 1;
    }

    CVQAlliance* AddAlliance(std::initializer_list<int> members) {
        m_alliances.push_back(std::make_unique<CVQAlliance>());
        CVQAlliance* alliance = m_alliances.back().get();
        alliance->AssignNewID();
        for (int m : members) {
            alliance->GetMembers().AddTail(m);
            if (GetCountry(m)) Country(m).alliance = alliance;
        }
        return alliance;
    }

    CVQWar* AddWar(std::initializer_list<int> attackers, std::initializer_list<int> defenders) {
        m_wars.push_back(std::make_unique<CVQWar>());
        CVQWar* war = m_wars.back().get();
        war->AssignNewID();
        war->GetAttackers().AssignNewID();
        war->GetDefenders().AssignNewID();
        war->GetAttackers().m_warSide = true;
        war->GetDefenders().m_warSide = true;
        for (int a : attackers) war->GetAttackers().GetMembers().AddTail(a);
        for (int d : defenders) war->GetDefenders().GetMembers().AddTail(d);
        for (int a : attackers)
            for (int d : defenders) SetWar(a, d);
        g_global->wars.AddTail(war);
        return war;
    }

    // A dynamic object of the test (convoy, item, team, construction), kept until the end.
    template <class T>
    T* AddObject() {
        auto object = std::make_unique<T>();
        object->AssignNewID();
        T* raw = object.get();
        m_loose.push_back(std::unique_ptr<CVQDynamicObject>(object.release()));
        return raw;
    }

    // Moves the clock on and runs every event that is due by then.
    void AdvanceHours(int hours) {
        CGameDate date = GetCurrentDate();
        date.AddHours(hours);
        g_gameClock->SetDate(date);
        g_scheduler.RunAllDue();
    }

    // Runs the events queued for at once (what PostBroadcast and PostRequest queue).
    void RunQueued() { g_scheduler.RunAllDue(); }

    std::vector<SPublished> Published() const {
        std::vector<SPublished> published;
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next) {
            const std::span<const uint8_t> data = node->value->GetData();
            SPublished entry;
            entry.type = EventBytes::ReadU16(data, 0);
            entry.addressee = ReadIdentity(data, 18);
            entry.data.assign(data.begin(), data.end());
            published.push_back(std::move(entry));
        }
        return published;
    }

    std::vector<int> PublishedTypes() const {
        std::vector<int> types;
        for (const SPublished& p : Published()) types.push_back(p.type);
        return types;
    }

    // The published events of one type.
    std::vector<SPublished> PublishedOf(uint16_t type) const {
        std::vector<SPublished> found;
        for (SPublished& p : Published())
            if (p.type == type) found.push_back(std::move(p));
        return found;
    }

    void ClearPublished() { g_scheduler.FlushOutgoing(); }

    // Hands a request to the dispatcher as the event processor does for {2, n}.
    int Request(std::unique_ptr<CVQRecordEvent> event) { return g_server->HandleEvent(event.get()); }

    static std::unique_ptr<CVQRecordEvent> Make(uint16_t type, int server, size_t entries = 0) {
        return std::make_unique<CVQRecordEvent>(type, CVQID(kIdTypeServer, server), entries);
    }

    CSettings m_settings;
    std::unique_ptr<CProvinceFixture> m_map;
    CNetwork m_network;
    CPeer2Peer m_peer;
    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::vector<std::unique_ptr<CVQAlliance>> m_alliances;
    std::vector<std::unique_ptr<CVQWar>> m_wars;
    std::vector<std::unique_ptr<CVQDynamicObject>> m_loose;
    std::unique_ptr<CVQGlobal> m_global;
    CScriptedMessageBoxPolicy m_boxes;
    CMessageBoxPolicyGuard m_boxGuard{&m_boxes};
};
