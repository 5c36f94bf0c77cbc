// A month of war on the strip with real moves: both countries computer-run, the units moving
// through the unit server's steps, battles fought round by round and every agent ticking from
// the scheduler as the game's hour comes.
#include "FrontWorld.h"

#include "ai/AIKing.h"
#include "ai/operations/General.h"
#include "ai/operations/TransportPlan.h"
#include "combat/Combat.h"
#include "core/Random.h"
#include "events/VQEvent.h"
#include "world/AreaGraph.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace {

using namespace front_world;

class FrontWarMonthTest : public CFrontWorldTest {
protected:
    static constexpr uint32_t kWarSeed = 7;

    void SetUp() override {
        CFrontWorldTest::SetUp();
        // Real moves: the unit server turns orders into timed steps.
        delete g_unitServer;
        g_unitServer = new CVQUnitServer();
        m_moves = nullptr;
        float* cv = g_global->miscCombat;
        // Fire that hurts, as in the battle tests.
        cv[60] = 0.5f;
        cv[61] = 0.5f;
        cv[62] = 0.5f;
        cv[78] = 0.5f;
        cv[79] = 1.0f;
        for (int i = 136; i < 164; ++i) cv[i] = 1.0f;
        // The areas as the game builds them at its start, on the heap, so that captures may
        // split, merge and delete them and the allied groups follow.
        for (auto& area : m_areas) area.provinces.RemoveAll();
        for (int id = 1; id <= kStripProvinces; ++id) (*m_map)[id].area = nullptr;
        for (int id = 1; id <= 12; ++id) {
            CVQCountry& holder = *(*m_map)[id].GetController();
            holder.ownedprovinces.push_back(id);
            holder.controlledprovinces.push_back(id);
        }
        BuildSeaAndLakeAreas();
        for (int id : {kFirst, kSecond}) AI(id).supplies = 100000.0f;
        // The same war whichever tests ran before.
        VQSrand(kWarSeed);
        GetAIRandom().Seed(kWarSeed);
    }

    void TearDown() override {
        g_scheduler.RemoveAll();
        CProvinceFixture::DeleteCombats();
        DestroyAllAreas();
        CFrontWorldTest::TearDown();
    }

    // An army the country owns (a battle may destroy it) of infantry that moves at the speed.
    CVQUnit* Army(int owner, int province, int divisions, float speed) {
        std::unique_ptr<CVQUnit> made = MakeUnit(kUnitLand, owner);
        made->AssignNewID();
        made->SetLocation(province);
        for (int i = 0; i < divisions; ++i) {
            CDivision* d = made->AddDivision(0, ("Division " + std::to_string(i)).c_str());
            d->m_organisation = d->m_maxOrganisation = 60.0f;
            d->m_defensiveness = 6.0f;
            d->m_toughness = 4.0f;
            d->m_softAttack = 3.0f;
            d->m_hardAttack = 1.0f;
            d->m_softness = 100.0f;
            d->m_maxSupplyStock = d->m_supplies = 20.0f;
            // An army moves at three quarters of its slowest division.
            d->m_maxSpeed = speed / 0.75f;
        }
        made->m_speed = speed;
        return AI(owner).AdoptUnit(std::move(made));
    }

    // One game hour as the clock gives it: the date moves on (a new day first reaches every
    // receiver of the game), the hour reaches the servers, the provinces, the rules object and
    // the countries (and through them every unit), then the scheduler runs what the hour made due.
    void PlayHour() {
        const int day = GetCurrentDate().GetDay();
        g_gameClock->AdvanceHour();
        if (GetCurrentDate().GetDay() != day) {
            CVQTimerEvent newDay(_CVQEVT_TIMER_DAY_, GetCurrentDate());
            ReachGameWide(newDay);
        }
        CVQTimeEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID, 1, 0);
        ReachGameWide(hour);
        g_scheduler.RunAllDue();
    }
    // In the order a running game hands an event for everyone to its receivers.
    void ReachGameWide(CVQEvent& event) {
        if (g_server) g_server->HandleEvent(&event);
        for (int id = 0; id <= kStripProvinces; ++id) (*m_map)[id].HandleEvent(&event);
        g_global->HandleEvent(&event);
        for (int id : {kFirst, kSecond}) g_countries[id]->HandleEvent(&event);
    }

    // A fleet of transports the country owns, based at the port, lying in the province.
    CVQUnit* TransportFleet(int owner, int port, int transports, int province = 0) {
        std::unique_ptr<CVQUnit> made = MakeUnit(kUnitNaval, owner);
        made->AssignNewID();
        made->SetLocation(province ? province : port);
        made->m_base = port;
        for (int i = 0; i < transports; ++i) {
            CDivision* ship = made->AddDivision(kDivisionTransport, "Transport");
            ship->m_organisation = ship->m_maxOrganisation = 50.0f;
            ship->m_strength = ship->m_maxStrength = 100.0f;
            ship->m_maxSpeed = 10.0f;
            ship->m_range = 10000.0f;
        }
        made->m_speed = 10.0f;
        return AI(owner).AdoptUnit(std::move(made));
    }

    std::vector<CVQUnit*> Armies(int country) {
        std::vector<CVQUnit*> armies;
        for (auto* node = AI(country).GetUnitList().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->IsArmy() && !node->value->m_deleted)
                armies.push_back(node->value);
        return armies;
    }
};

// ---- Attacks launched together

// One attacker of a launch: the front that sent it, the hour it was ordered, the arrival the
// order left on it, the hours its own step would take, and the hour it entered the target.
struct SLaunchedAttacker {
    CVQID unit;
    const CAIAgent* front = nullptr;
    int target = 0;
    int launchHour = 0;
    int plannedArrival = -1;
    int stepStart = 0;
    int ownStepHours = 0;
    int arrivedHour = -1;
    bool dropped = false;
    bool slowed = false;  // a battle on the way put its arrival back
};

// ---- The agent tree

struct SAgentCensus {
    std::map<std::string, int> staff;  // the king and its ministers, by kind
    int fronts = 0;
    int generals = 0;
    int plans = 0;
    int candidates = 0;  // unstarted plans the generals hold (prototypes and candidates)
    int total = 0;
};

void TakeCensus(const CAIAgent& agent, SAgentCensus& census) {
    ++census.total;
    const auto* general = dynamic_cast<const CAIMilitaryMinister*>(&agent);
    if (agent.IsFront()) {
        ++census.fronts;
    } else if (general) {
        ++census.generals;
    } else if (agent.IsPlan() && !agent.IsTransportMinister() && !agent.IsGarrisonMinister()) {
        ++census.plans;
    } else {
        ++census.staff[agent.TypeName()];
    }
    if (general) census.candidates += general->GetCandidateCount() + (general->GetPrototype() ? 1 : 0);
    for (auto* node = agent.GetPeons().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) TakeCensus(*node->value, census);
}

// Both computer countries at war for thirty days of game hours. The first country's armies are
// of two speeds, so that the attackers of one launch would reach their target at different hours
// unless the launch dates their arrival together.
TEST_F(FrontWarMonthTest, AMonthOfWarLaunchesAttacksThatArriveTogetherAndKeepsTheAgentsBounded) {
    const int firstProvinces[] = {1, 2, 3, 7, 8, 9};
    for (size_t i = 0; i < std::size(firstProvinces); ++i) Army(kFirst, firstProvinces[i], 3, i % 2 ? 4.0f : 6.0f);
    for (int id : {4, 5, 6, 10, 11, 12}) Army(kSecond, id, 2, 5.0f);
    StartKing(kFirst);
    StartKing(kSecond);

    std::map<std::pair<int, int>, std::pair<int, int>> missions;  // army -> (mission, target) after the last hour
    std::vector<SLaunchedAttacker> launched;
    std::set<int> provincesTaken;
    std::set<const CFront*> staleFronts;
    for (int hour = 1; hour <= 30 * 24; ++hour) {
        PlayHour();
        for (int country : {kFirst, kSecond}) {
            for (CVQUnit* unit : Armies(country)) {
                const std::pair<int, int> id{unit->GetID().type, unit->GetID().id};
                // A launch gives a front's army the attack mission on the province next to it and
                // starts its step there this hour (a front also gives the mission to armies already
                // under way, and a mission moves its army again by itself: neither is a launch).
                const std::pair<int, int> mission{unit->m_mission ? unit->m_mission->m_type : 0,
                                                  unit->m_mission ? unit->m_mission->m_target : 0};
                const bool launch = mission.first == kMissionMove && missions[id] != mission && unit->m_agent &&
                                    unit->m_agent->IsFront() && unit->m_path.size() == 1 &&
                                    unit->GetNextPathProvince() == mission.second &&
                                    unit->m_stepStart.GetTotalHours() == GetCurrentDate().GetTotalHours() &&
                                    (*m_map)[unit->GetLocation()].FindNeighbour(mission.second);
                missions[id] = mission;
                if (launch) {
                    SLaunchedAttacker entry;
                    entry.unit = unit->GetID();
                    entry.front = unit->m_agent;
                    entry.target = mission.second;
                    entry.launchHour = hour;
                    entry.plannedArrival = unit->m_movetime.GetTotalHours();
                    entry.stepStart = unit->m_stepStart.GetTotalHours();
                    entry.ownStepHours = CVQUnitServer::ComputeMoveTime(unit, unit->GetLocation(), mission.second);
                    launched.push_back(entry);
                }
            }
        }
        for (SLaunchedAttacker& entry : launched) {
            if (entry.dropped || entry.arrivedHour >= 0) continue;
            CVQUnit* unit = CVQUnit::Find(entry.unit);
            if (unit && !unit->m_deleted && unit->GetLocation() == entry.target)
                entry.arrivedHour = GetCurrentDate().GetTotalHours();
            else if (!unit || unit->m_deleted || !unit->HasPath() || unit->GetNextPathProvince() != entry.target ||
                     unit->m_stepStart.GetTotalHours() != entry.stepStart)
                entry.dropped = true;  // halted, ordered anew or elsewhere, or destroyed on the way
            else if (unit->m_movetime.GetTotalHours() != entry.plannedArrival)
                entry.slowed = true;
        }
        for (int id = 1; id <= 12; ++id)
            if ((*m_map)[id].GetController() != (*m_map)[id].GetOwner()) provincesTaken.insert(id);

        if (hour % 24 != 0) continue;
        SCOPED_TRACE("day " + std::to_string(hour / 24));
        // Every agent alive sits in a king's tree, or is an unstarted plan a general holds.
        SAgentCensus census[2];
        std::set<const CFront*> staleToday;
        for (int country : {kFirst, kSecond}) {
            SAgentCensus& c = census[country - 1];
            TakeCensus(King(country), c);
            for (const auto& [kind, count] : c.staff) EXPECT_EQ(count, 1) << "one " << kind << " a king";
            EXPECT_LE(c.generals, AI(country).landAreas.GetCount()) << "one general for each land area";
            EXPECT_LE(c.plans, 2 * c.generals + static_cast<int>(Armies(country).size()))
                << "two plans a general, one transport plan an army";
            EXPECT_EQ(c.fronts, static_cast<int>(King(country).GetFronts().size())) << "every front in the king's list";
            std::set<int> onFronts;
            for (CFront* front : King(country).GetFronts()) {
                EXPECT_TRUE(CAIAgent::IsLiveAgent(front));
                bool holdsOne = false;
                for (auto* node = front->GetProvinces().GetHeadNode(); node; node = node->next) {
                    if (node->removed || !node->value) continue;
                    const int id = node->value->province;
                    EXPECT_TRUE(onFronts.insert(id).second) << "province " << id << " on two fronts";
                    EXPECT_EQ((*m_map)[id].aiFront, front);
                    holdsOne = holdsOne || (*m_map)[id].GetController() == &AI(country);
                }
                // A front whose provinces are all lost goes at the king's next daily pass.
                if (!holdsOne) {
                    EXPECT_EQ(staleFronts.count(front), 0u) << "a front without a province of its own outlived the king's pass";
                    staleToday.insert(front);
                }
            }
        }
        staleFronts = staleToday;
        EXPECT_EQ(CAIAgent::CountLiveAgents(), static_cast<size_t>(census[0].total + census[0].candidates +
                                                                   census[1].total + census[1].candidates))
            << "no agent outside the kings' trees";
        for (int id = 1; id <= 12; ++id) {
            if (CFront* front = (*m_map)[id].aiFront) {
                EXPECT_TRUE(CAIAgent::IsLiveAgent(front)) << id;
            }
        }
    }

    EXPECT_FALSE(provincesTaken.empty()) << "battles were fought and won";
    // The attackers of one launch on one province arrive at one hour.
    std::map<std::tuple<const CAIAgent*, int, int>, std::vector<const SLaunchedAttacker*>> launches;
    for (const SLaunchedAttacker& entry : launched)
        launches[{entry.front, entry.target, entry.launchHour}].push_back(&entry);
    int differentSpeeds = 0;
    for (const auto& [key, attackers] : launches) {
        if (attackers.size() < 2) continue;
        SCOPED_TRACE("launch on " + std::to_string(std::get<1>(key)) + " at hour " + std::to_string(std::get<2>(key)));
        std::set<int> planned, arrived, ownSteps;
        for (const SLaunchedAttacker* a : attackers) {
            planned.insert(a->plannedArrival);
            ownSteps.insert(a->ownStepHours);
            if (!a->dropped && !a->slowed && a->arrivedHour >= 0) arrived.insert(a->arrivedHour);
        }
        EXPECT_EQ(planned.size(), 1u) << "one arrival hour for every attacker";
        // Each hour in battle may put one army's arrival back by its own draw; the others step in
        // together (one that falls due while the beaten defender still stands there waits an hour).
        if (!arrived.empty()) {
            EXPECT_LE(*arrived.rbegin() - *arrived.begin(), CVQUnitServer::kWaitHours) << "they enter together";
        }
        if (ownSteps.size() > 1) ++differentSpeeds;
    }
    EXPECT_GT(differentSpeeds, 0) << "a launch of armies whose own steps would have brought them in apart";
}

// The first country's general takes the port across the strait as an invasion target and is
// handed an army at the capital, as the king hands a general the armies it holds. (On this map
// neither happens by itself: a general rates only provinces of its own area when their control
// changes, and the captured ones have left its area by then; the king's army requests pass over
// armies in an area that borders the enemy, and each country has one such area.) The invasion
// gathers the army at the port, finds the land route through enemy country and hands it to a sea
// transport: the fleet sails out to the strait, takes the army aboard and puts it ashore.
TEST_F(FrontWarMonthTest, AnInvasionCarriesAnArmyAcrossTheStrait) {
    (*m_map)[12].beach = 1;
    // With two fronts at home an invasion would call itself off.
    AI(kFirst).ai->invasion.ignore = true;
    // Even strengths: neither front panics and takes the waiting army for itself, and the port
    // across the strait stays in enemy hands while the landing is prepared.
    for (int id : {1, 2, 3, 7, 8, 9}) Army(kFirst, id, 6, 6.0f);
    for (int id : {4, 5, 6, 10, 11}) Army(kSecond, id, 6, 5.0f);
    CVQUnit* fleet = TransportFleet(kFirst, 7, 6);
    const CVQID fleetId = fleet->GetID();
    StartKing(kFirst);
    StartKing(kSecond);
    PlayHour();
    CAIMilitaryMinister* general = nullptr;
    for (auto* node = King(kFirst).GetPeons().GetHeadNode(); node; node = node->next)
        if (auto* g = dynamic_cast<CAIMilitaryMinister*>(node->value); g && g->GetArea() == (*m_map)[7].GetArea())
            general = g;
    ASSERT_NE(general, nullptr);
    ASSERT_TRUE(general->ConsiderTarget(&(*m_map)[12])) << "the port is a candidate";
    int hour = 1;
    for (; general->CountSubPlans() == 0 && hour < 48; ++hour) PlayHour();
    ASSERT_EQ(general->CountSubPlans(), 1) << "the candidate starts a day later";

    CVQUnit* army = Army(kFirst, kFirstCapital, 4, 6.0f);
    const CVQID armyId = army->GetID();
    King(kFirst).TakeUnit(army);
    ASSERT_TRUE(general->ReceiveArmy(army)) << "the invasion takes the army";

    int fleetSailed = -1, boarded = -1, landed = -1;
    const CAIAgent* carriedBy = nullptr;
    bool carriedByTransport = false;
    const CAIAgent* heldAfterLanding = nullptr;
    const CAIAgent* invasion = army->m_agent;
    for (; hour <= 30 * 24 && landed < 0; ++hour) {
        PlayHour();
        fleet = CVQUnit::Find(fleetId);
        army = CVQUnit::Find(armyId);
        ASSERT_NE(fleet, nullptr);
        ASSERT_NE(army, nullptr);
        if (fleetSailed < 0 && fleet->GetLocation() == kStrait) fleetSailed = hour;
        if (boarded < 0 && army->m_carrier == fleet && army->GetLocation() == 0) {
            boarded = hour;
            carriedBy = army->m_agent;
            carriedByTransport = dynamic_cast<const CAITransportPlan*>(carriedBy) != nullptr;
        }
        if (boarded >= 0 && army->GetLocation() == 12) {
            landed = hour;
            heldAfterLanding = army->m_agent;
        }
    }
    ASSERT_GE(fleetSailed, 0) << "the fleet sails from its port to the strait";
    ASSERT_GE(boarded, fleetSailed) << "the army goes aboard in the strait";
    EXPECT_TRUE(carriedByTransport) << "a sea transport carries it";
    ASSERT_GT(landed, boarded) << "and puts it ashore across the strait";
    EXPECT_EQ(army->m_carrier, nullptr);
    EXPECT_TRUE(std::find(fleet->m_carried.begin(), fleet->m_carried.end(), army) == fleet->m_carried.end());
    EXPECT_EQ(heldAfterLanding, invasion) << "the transport hands the army back to the invasion";
    EXPECT_FALSE(CAIAgent::IsLiveAgent(carriedBy) && !carriedBy->IsFinished()) << "the transport is done";
    for (; hour <= 30 * 24; ++hour) PlayHour();
}

// Going aboard is an arrival the army's holder hears of: a sea transport that waits for its army
// to board sails on only then.
TEST_F(FrontWarMonthTest, AnArmyGoingAboardTellsTheAgentThatHoldsIt) {
    StartKing(kFirst);
    CVQUnit* fleet = TransportFleet(kFirst, 7, 4, kStrait);
    CVQUnit* army = Army(kFirst, 7, 2, 6.0f);
    CRecordingAgent& holder = MakeAgent("holder");
    holder.TakeUnit(fleet);  // an army boards only a fleet of its own holder
    holder.TakeUnit(army);
    Log().clear();
    CVQEvent::ProcessRequestNow(MakeMoveOrder(*army, kStrait, true));
    for (int hour = 0; hour < 48 && army->GetLocation() != 0; ++hour) PlayHour();
    ASSERT_EQ(army->m_carrier, fleet) << "the army went aboard";
    const std::string entered = "holder:armyEntered " + std::to_string(army->GetID().id);
    EXPECT_NE(std::find(Log().begin(), Log().end(), entered), Log().end());
}

}  // namespace
