// The tally of units under each country's command, which lets the walks over every unit of every
// country for the units one country commands be skipped: it must follow every way a unit's
// commander changes, or a lent unit would silently drop out of its commander's reckoning.
#include "UnitTestSupport.h"

#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

class UnitCommanderTallyTest : public CUnitWorldTest {
protected:
    // Which of the world's countries (and an id without a country) command no unit now.
    std::vector<bool> Uncommanding() const {
        std::vector<bool> none;
        for (int country : {kFirst, kSecond, kThird, kStrayId}) none.push_back(CVQUnit::CommandsNoUnit(country));
        return none;
    }
    static int Control(CVQUnit& unit, int country) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_SET_UNIT_CONTROL_, unit.GetID());
        event->SetID(Rec::kControlUnit, unit.GetID()).SetI32(Rec::kControlCountry, country);
        return unit.HandleEvent(event.get());
    }
    static constexpr int kStrayId = 99;  // an index no country holds
};

TEST_F(UnitCommanderTallyTest, TheTallyFollowsEveryWayACommanderChanges) {
    CVQUnit& army = AddUnit(kUnitLand, kFirst);
    CVQUnit& other = AddUnit(kUnitLand, kSecond);
    std::unique_ptr<CVQUnit> doomed = MakeUnit(kUnitLand, kFirst);
    doomed->AssignNewID();
    // Each step, then whether the first, second, third country and the stray id command nothing.
    struct Step {
        const char* name;
        std::function<void()> run;
        std::vector<bool> none;
    };
    const Step steps[] = {
        {"made units are their owners'", [] {}, {true, true, true, true}},
        {"a direct write", [&] { army.m_controller = kSecond; }, {true, false, true, true}},
        {"a second unit under the same command", [&] { other.m_controller = kSecond; }, {true, false, true, true}},
        {"one of them handed back", [&] { army.m_controller = CVQUnit::kNoController; }, {true, false, true, true}},
        {"a control order ends a command", [&] { Control(other, kThird); }, {true, true, true, true}},
        {"a control order to a country", [&] { Control(army, kThird); }, {true, true, false, true}},
        {"the second order gives it back", [&] { Control(army, kThird); }, {true, true, true, true}},
        {"an id without a country", [&] { army.m_controller = kStrayId; }, {true, true, true, false}},
        {"a new owner clears it", [&] { army.SetOwner(kSecond); }, {true, true, true, true}},
        {"a unit destroyed under command", [&] { doomed->m_controller = kFirst; }, {false, true, true, true}},
        {"leaves no mark", [&] { doomed.reset(); }, {true, true, true, true}},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(Uncommanding(), step.none) << step.name;
    }
    EXPECT_FALSE(CVQUnit::CommandsNoUnit(-1)) << "an id outside the table is never known to command nothing";
    EXPECT_FALSE(CVQUnit::CommandsNoUnit(CVQUnit::kCountries));
}

}  // namespace
