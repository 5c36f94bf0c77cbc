// A computer player's agent that only listens: it writes each notification of the country-level
// and unit-completion kinds it hears as "what first second", so that the tests of the code that
// sends them can see what the computer players were told, through that code's own handlers.
#pragma once

#include "ai/AIAgent.h"
#include "ai/AISubscriber.h"
#include "country/Country.h"
#include "military/Unit.h"
#include "world/Province.h"

#include <initializer_list>
#include <string>
#include <vector>

class CAIListener final : public CAIAgent {
public:
    explicit CAIListener(std::initializer_list<int> types) : CAIAgent(nullptr) {
        for (int type : types) Subscribe(type);
    }
    CAIKing* GetKing() override { return nullptr; }

    void OnPeace(CVQCountry* a, CVQCountry* b) override { Write("peace", Id(a), Id(b)); }
    void OnWar(CVQCountry* a, CVQCountry* b) override { Write("war", Id(a), Id(b)); }
    void OnAllianceChanged(CVQCountry* a, CVQCountry* b) override { Write("alliance", Id(a), Id(b)); }
    void OnLeaderArrived(CVQCountry* country, int skill) override { Write("leader", Id(country), skill); }
    void OnConvoyLosses(CVQCountry* country, CProvince* province) override {
        Write("convoyLosses", Id(country), province ? province->GetIndex() : -1);
    }
    void OnArmyCompleted(CVQUnit* unit) override { Write("armyCompleted", Id(unit)); }
    void OnFleetCompleted(CVQUnit* unit) override { Write("fleetCompleted", Id(unit)); }
    void OnAirCompleted(CVQUnit* unit) override { Write("airCompleted", Id(unit)); }

    std::vector<std::string> heard;

private:
    static int Id(const CVQCountry* country) { return country ? country->GetIndex() : -1; }
    static int Id(const CVQUnit* unit) { return unit ? unit->GetID().id : -1; }
    template <class... Values>
    void Write(const char* what, Values... values) {
        std::string line = what;
        ((line += " " + std::to_string(values)), ...);
        heard.push_back(line);
    }
};
