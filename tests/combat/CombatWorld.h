// The servers' small world with what battles need on top: a battle history, combat values that
// make fire hurt, armies of divisions that can fight, and battles that log the events they get.
#pragma once

#include "../events/ServerWorld.h"
#include "ai/AIAgent.h"
#include "combat/BattleHistory.h"
#include "combat/CombatKinds.h"
#include "events/RecordEvents.h"

#include <string>
#include <vector>

// A land or air battle that logs the type of every event it handles and its own deletion.
template <class Base>
class CLoggingBattle : public Base {
public:
    CLoggingBattle(const CVQID& id, int province, std::vector<int>& log) : Base(id, province), m_log(log) {}
    ~CLoggingBattle() override { m_log.push_back(kDeleted); }
    int HandleEvent(CVQEvent* event) override {
        if (event) m_log.push_back(event->GetType());
        return Base::HandleEvent(event);
    }
    static constexpr int kDeleted = -33;

private:
    std::vector<int>& m_log;
};

// Hears the battle results the AI is told.
class CResultListener : public CAIAgent {
public:
    CResultListener() : CAIAgent(nullptr) {}
    CAIKing* GetKing() override { return nullptr; }
    void OnBattleResult(int country, CVQCombat*, int result) override { results.emplace_back(country, result); }
    std::vector<std::pair<int, int>> results;
};

class CCombatWorldTest : public CServerWorldTest {
protected:
    void SetUp() override {
        CServerWorldTest::SetUp();
        g_battleHistory = &m_history;
        float* cv = g_global->miscCombat;
        // Fire that hurts: defence rolls, damage of land fire.
        cv[60] = 0.5f;
        cv[61] = 0.5f;
        cv[62] = 0.5f;
        cv[78] = 0.5f;
        cv[79] = 1.0f;
        cv[84] = 1.0f;  // air fire
        cv[85] = 1.0f;
        for (int i = 136; i < 164; ++i) cv[i] = 1.0f;
        g_aiSubscribers[AIN_BATTLE_RESULT].AddTail(&m_listener);
        // Day over the whole line of provinces, so that no night row applies.
        for (int id = 1; id <= kSea; ++id) (*m_map)[id].unitPosition = CPoint(17470, 0);
    }

    void TearDown() override {
        g_aiSubscribers[AIN_BATTLE_RESULT].RemoveAll();
        CProvinceFixture::DeleteCombats();
        g_battleHistory = nullptr;
        CServerWorldTest::TearDown();
    }

    // An army of divisions ready to fight: full organisation and a soft attack.
    CVQUnit* Army(int owner, int province, int divisions, float organisation = 30.0f, float softAttack = 4.0f) {
        CVQUnit* army = AddUnit(kUnitLand, owner, province, divisions);
        for (auto& d : army->m_divisions) {
            d->m_organisation = d->m_maxOrganisation = organisation;
            d->m_softAttack = softAttack;
            d->m_defensiveness = 4.0f;
            d->m_toughness = 4.0f;
            d->m_softness = 100.0f;
        }
        return army;
    }

    CVQUnit* AirGroup(int owner, int province, int divisions) {
        CVQUnit* air = AddUnit(kUnitAir, owner, province, divisions, 12);
        for (auto& d : air->m_divisions) {
            d->m_organisation = d->m_maxOrganisation = 30.0f;
            d->m_airAttack = 3.0f;
            d->m_airDefence = 3.0f;
        }
        return air;
    }

    // A battle of the kind, logging, placed in the province as the province places its battles.
    template <class Kind>
    Kind* PlaceBattle(int province, std::vector<int>& log) {
        ++g_nextDynamicId.id;
        auto battle = std::make_unique<CLoggingBattle<Kind>>(g_nextDynamicId, province, log);
        CLoggingBattle<Kind>* raw = battle.get();
        (*m_map)[province].MakeCombatList().AddHead(battle.release());
        return raw;
    }

    // What a joining event from the host does on any machine.
    static void Join(CVQCombat& battle, CVQUnit* unit, bool attacker) {
        CVQEvent::ProcessNow(std::make_unique<CVQCombatUnitEvent>(_CVQEVT_COMBAT_ADD_UNIT_, battle.GetID(),
                                                                   battle.GetID(), unit->GetID(), attacker ? 1 : 0));
    }
    static void Start(CVQCombat& battle) {
        CVQEvent::ProcessNow(std::make_unique<CVQCombatEvent>(_CVQEVT_COMBAT_STARTED_, battle.GetID(),
                                                               battle.GetType(), battle.GetID(), GetCurrentDate()));
    }
    static void Deliver(CVQCombat& battle, std::unique_ptr<CVQEvent> event) {
        event->SetSenderPlayer(1);  // as it came from a peer
        battle.HandleEvent(event.get());
    }

    CBattleHistory m_history;
    CResultListener m_listener;
    std::vector<int> m_battleLog;  // outlives the battles, which TearDown deletes
};
