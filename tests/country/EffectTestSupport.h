// The fixture of the effect handler tests: two countries on a small map under a running clock,
// and one payload record sent to a country's handlers through its event class.
#pragma once

#include "CountryTestSupport.h"

#include "core/GameClock.h"
#include "events/CommandEvents.h"
#include "events/RecordEvents.h"
#include "platform/Timer.h"

class CEffectHandlerFixture : public ::testing::Test {
protected:
    CEffectHandlerFixture(int first, int second) : m_first(first), m_second(second) {}
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(5, 3, 2, 1940));
        m_world.MakeProvinces(5);
        country = &m_world.AddCountry(m_first);
        other = &m_world.AddCountry(m_second);
    }
    void TearDown() override { CGameClock::Stop(); }

    template <class Record>
    int Send(CVQCountry& to, uint16_t type, Record record) {
        record.header = CommandHeader(type, to.GetID());
        CVQEventTemplate<Record> event(record);
        return to.HandleEvent(&event);
    }

    CCountryWorld m_world;
    CVQCountry* country = nullptr;
    CVQCountry* other = nullptr;

private:
    int m_first;
    int m_second;
};
