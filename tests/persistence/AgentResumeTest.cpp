// The computer players' fronts, generals' plans, requests and sea transports come back with a
// saved game as they were: the agents' structures after a load are the ones saved, and the hours
// after the load do what the same hours did without it. Germany is sent to war with Poland so
// that the sample world has fronts to keep.
#include "SavedGameSession.h"

#include "ai/AIKing.h"
#include "ai/AISavedState.h"
#include "ai/AISubscriber.h"
#include "core/Identity.h"
#include "ai/operations/AttackPlans.h"
#include "ai/operations/Front.h"
#include "ai/operations/GarrisonMinister.h"
#include "ai/operations/General.h"
#include "ai/operations/TransportMinister.h"
#include "ai/operations/TransportPlan.h"
#include "ai/ministers/AITraderMinister.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "country/CountryKinds.h"
#include "country/CountryTagTable.h"
#include "core/Random.h"
#include "military/Unit.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <sstream>
#include <string>

namespace {

// An area by its lowest province, which a load gives back (the area object is made anew).
int AreaPlace(CVQOwnerArea* area) {
    int lowest = 0;
    for (auto* node = area ? area->GetProvinces().GetHeadNode() : nullptr; node; node = node->next)
        if (!node->removed && node->value && (lowest == 0 || node->value->GetIndex() < lowest)) lowest = node->value->GetIndex();
    return lowest;
}

std::string UnitsText(const CList<CVQUnit*>& units) {
    std::ostringstream text;
    for (auto* node = units.GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) text << ' ' << node->value->GetID().id;
    return text.str();
}

std::string NumbersText(const CList<int>& numbers) {
    std::ostringstream text;
    for (auto* node = numbers.GetHeadNode(); node; node = node->next)
        if (!node->removed) text << ' ' << node->value;
    return text.str();
}

std::string TicksText(const CAIAgent& agent) {
    std::ostringstream text;
    for (const SSavedTick& tick : QueuedTicks(agent)) text << ' ' << tick.hours << '/' << tick.argument;
    return text.str();
}

void RecordsText(std::ostringstream& text, const char* kind, const CList<CFrontProvince*>& records, const CFront& front) {
    for (auto* node = records.GetHeadNode(); node; node = node->next) {
        const CFrontProvince* r = node->removed ? nullptr : node->value;
        if (!r) continue;
        text << "  " << kind << ' ' << r->province << " assigned " << r->assignedDivisions << " standing "
             << r->standingDivisions << " friendly " << r->friendlyNeighbours << " own " << r->ownStrength << " sort "
             << r->sortKey << " threat " << r->threat << " adjacent " << r->adjacentEnemyDivisions << " defensibility "
             << r->defensibility << " perdefence " << r->threatPerDefence << " value " << r->value << " exposed "
             << r->exposed << r->nearExposed << " depth " << r->donorDepth << " flags " << r->attackSatisfied
             << r->adjacentToOtherFront << r->noEnemyInfrastructure << " neighbours";
        for (auto* n = r->neighbours.GetHeadNode(); n; n = n->next)
            if (!n->removed && n->value) text << ' ' << n->value->province;
        const CProvince* p = GetProvince(r->province);
        if (std::string(kind) == "line") text << " held " << (p && p->aiFront == &front);
        text << '\n';
    }
}

// What the country's agents keep of their fronts, as text to compare and to show.
std::string FrontsText(const CAIKing& king) {
    std::ostringstream text;
    for (const CFront* front : king.GetFronts()) {
        text << "front " << front->GetID().id << " active " << front->IsActive() << " priority "
             << front->GetPriority() << " start " << front->GetStartDate().GetTotalHours() << " owner "
             << (front->GetOwner() == &king) << " ticks " << front->tickCount << " since "
             << front->ticksSinceAttack << " panic " << front->panicArmed << " enemy " << front->enemyDivisions << ' '
             << front->enemyStrength << " own " << front->ownStrength << " friendly " << front->friendlyNeighbourTotal
             << " regroup " << front->regroup << " human " << front->facesHuman << " evaluated " << front->evaluatedOnce
             << "\n  armies" << UnitsText(*const_cast<CFront*>(front)->GetArmyList()) << "\n  air"
             << UnitsText(*const_cast<CFront*>(front)->GetAirList()) << "\n  reserve";
        for (auto* node = front->reserve.GetHeadNode(); node; node = node->next)
            if (!node->removed) text << ' ' << node->value.id;
        text << "\n  airsupport" << NumbersText(front->airSupportProvinces) << "\n  rear"
             << NumbersText(front->rearProvinces) << "\n  nextsteps" << NumbersText(front->enemyNextSteps)
             << "\n  tick" << TicksText(*front) << '\n';
        RecordsText(text, "line", front->GetProvinces(), *front);
        RecordsText(text, "enemy", const_cast<CFront*>(front)->GetEnemyRecords(), *front);
        for (auto* node = const_cast<CFront*>(front)->GetArmyList()->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && node->value->m_agent != front) text << "  army not held " << node->value->GetID().id << '\n';
    }
    return text.str();
}

std::string WatchedText(const CAIAgent& agent) {
    std::ostringstream text;
    for (auto* node = agent.GetWatchedUnits().GetHeadNode(); node; node = node->next)
        if (!node->removed && node->value) text << ' ' << node->value->GetID().id;
    return text.str();
}

int TargetOf(const CAIMilitaryPlan* plan) { return plan && plan->GetTarget() ? plan->GetTarget()->GetIndex() : 0; }

// What the generals keep: their limits, headquarters, candidates and the attack plans they run.
std::string GeneralsText(const CAIKing& king) {
    std::ostringstream text;
    for (const CAIGeneral* general : king.GetGenerals()) {
        if (!general || !general->IsActive()) continue;
        text << "general " << general->GetID().id << " area " << AreaPlace(general->GetArea()) << " limit "
             << general->planLimit << " headquarters "
             << (general->GetHeadquarters() ? general->GetHeadquarters()->GetIndex() : 0) << " prototype "
             << (general->GetPrototype() ? general->GetPrototype()->GetID().id : 0) << " watch" << WatchedText(*general)
             << " tick" << TicksText(*general) << '\n';
        for (int i = 0; i < general->GetCandidateCount(); ++i)
            if (const CAIMilitaryPlan* candidate = general->GetCandidate(i))
                text << "  candidate " << candidate->GetID().id << ' ' << candidate->TypeName() << " target "
                     << TargetOf(candidate) << " priority " << candidate->GetPriority() << '\n';
        for (auto* node = general->GetPeons().GetHeadNode(); node; node = node->next) {
            auto* plan = node->removed ? nullptr : dynamic_cast<CAILandAttackPlan*>(node->value);
            if (!plan) continue;
            text << "  plan " << plan->GetID().id << ' ' << plan->TypeName() << " active " << plan->IsActive()
                 << " target " << TargetOf(plan) << " priority " << plan->GetPriority() << " start "
                 << plan->GetStartDate().GetTotalHours() << " engaged " << plan->engaged << " power "
                 << plan->powerWanted << '/' << plan->powerHad << " gathering "
                 << (plan->gatheringProvince ? plan->gatheringProvince->GetIndex() : 0) << " state " << plan->attackState
                 << " armies" << UnitsText(*plan->GetArmyList()) << " watch" << WatchedText(*plan) << " tick"
                 << TicksText(*plan) << '\n';
        }
    }
    text << "invasions " << king.runningInvasions << '\n';
    return text.str();
}

// What the king holds of requests: each list in its order, the holders and the queued runs.
std::string RequestsText(const CAIKing& king) {
    std::ostringstream text;
    for (int kind = 0; kind < kRequestKinds; ++kind) {
        for (const auto& request : king.GetRequests(kind)) {
            text << "request " << kind << " plan " << (request->requester ? request->requester->GetID().id : 0)
                 << " slot " << (request->requester && request->requester->RequestSlot(kind) == request.get())
                 << " amount " << request->amount;
            if (const CAIUnitRequest* unit = AsUnitRequest(request.get()))
                text << " value " << unit->value << " target " << (unit->target ? unit->target->GetIndex() : 0);
            if (const auto* fleet = dynamic_cast<const CAIFleetRequest*>(request.get())) text << " ships " << fleet->transportsWanted;
            if (const auto* army = dynamic_cast<const CAIArmyRequest*>(request.get())) text << " flag " << int(army->flag);
            text << '\n';
        }
        text << "pending " << kind << ' ' << king.IsProcessingPending(kind) << '\n';
    }
    g_scheduler.ForEach([&](CVQEvent* event) {
        if (event && event->GetType() == _CVQEVT_TICK_RESOURCE_ && event->GetAddressee() == king.GetID())
            if (const auto* run = dynamic_cast<const CVQIntEvent*>(event))
                text << "run " << event->GetDate().GetTotalHours() << ' ' << run->GetValue() << '\n';
    });
    return text.str();
}

// The transport minister's lists and every sea transport of the king's agents.
void SeaPlansText(std::ostringstream& text, const CAIAgent& agent) {
    for (auto* node = agent.GetPeons().GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        if (auto* plan = dynamic_cast<CAITransportPlan*>(node->value))
            text << "seaplan " << plan->GetID().id << " owner " << agent.GetID().id << " active " << plan->IsActive()
                 << " target " << TargetOf(plan) << " priority " << plan->GetPriority() << " transit "
                 << plan->GetTransitPoint() << " waiting " << plan->IsWaitingForFleet() << " armies"
                 << UnitsText(*plan->GetArmyList()) << " fleets" << UnitsText(*plan->GetFleetList()) << " tick"
                 << TicksText(*plan) << '\n';
        SeaPlansText(text, *node->value);
    }
}

std::string TransportText(const CAIKing& king) {
    std::ostringstream text;
    if (CAITransportMinister* minister = king.GetTransportMinister()) {
        for (const CTransportStop& stop : minister->GetStops())
            text << "stop " << stop.province << ' ' << stop.transports << ' ' << stop.divisionsWaiting << '\n';
        for (const CStagingProv& staging : minister->GetStagingProvinces())
            text << "staging " << staging.province << ' ' << staging.divisionsPresent << ' ' << staging.divisionsAssigned
                 << ' ' << staging.transportsPresent << ' ' << staging.transportsPresentOrComing << ' ' << staging.target
                 << ' ' << (staging.escort ? staging.escort->GetID().id : 0) << '\n';
        text << "contested";
        for (int id : minister->GetContestedLandings()) text << ' ' << id;
        text << "\nminister armies" << UnitsText(*minister->GetArmyList()) << " fleets"
             << UnitsText(*minister->GetFleetList()) << " escorts" << UnitsText(minister->GetEscortList()) << '\n';
    }
    SeaPlansText(text, king);
    return text.str();
}

CAIKing* KingOf(const char* tag) {
    auto* computer = dynamic_cast<CVQAI*>(GetCountry(CountryIdFromTag(tag)));
    return computer ? computer->king.get() : nullptr;
}

std::string AgentsText(std::initializer_list<const char*> tags = {"GER", "POL"}) {
    std::ostringstream text;
    for (const char* tag : tags)
        if (const CAIKing* king = KingOf(tag)) text << tag << '\n' << FrontsText(*king) << GeneralsText(*king) << RequestsText(*king) << TransportText(*king);
    return text.str();
}

// Germany, its pact with Poland taken out, declares war on Poland and the game plays on until both have had fronts for a few of
// their ticks; false when none came.
bool PlayIntoWar(void (*play)(int)) {
    RemoveNonAggressionPact(CountryIdFromTag("GER"), CountryIdFromTag("POL"));
    if (GetCountry(CountryIdFromTag("GER"))->GetRelation(CountryIdFromTag("POL")).nonAggression) return false;
    GetCountry(CountryIdFromTag("GER"))->RequestDeclareWar(CountryIdFromTag("POL"));
    for (int day = 0; day < 20; ++day) {
        play(24);
        const CAIKing* germany = KingOf("GER");
        const CAIKing* poland = KingOf("POL");
        bool ticked = germany && poland && !germany->GetFronts().empty() && !poland->GetFronts().empty();
        for (const CAIKing* king : {germany, poland})
            for (const CFront* front : king ? king->GetFronts() : std::vector<CFront*>())
                ticked = ticked && front->tickCount >= 3;
        if (ticked) return true;
    }
    return false;
}

TEST_F(SaveRoundTripTest, FrontsComeBackWithALoadAsTheyWereSaved) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(PlayIntoWar(&PlayHours)) << "no fronts after twenty days of war";
    const std::string before = AgentsText();
    const std::string saved = SaveBytes("scenarios\\save games\\w.vqg");
    ASSERT_NE(saved.find("front = {"), std::string::npos);
    StartGame("scenarios\\save games\\w.vqg");
    EXPECT_EQ(AgentsText(), before);
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\w.vqg")), "") << "load and save";
}

// Each province's resistance stands from its last day turn, while the garrisons that hold it
// down march on between the turns; the supply searches and the day's economy read it. A save in
// the middle of a war's day gives back the resistance it had and every supply table.
TEST_F(SaveRoundTripTest, AMidDaySaveInAWarKeepsEveryProvincesResistance) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(PlayIntoWar(&PlayHours)) << "no fronts after twenty days of war";
    PlayHours(13);
    const auto resistanceText = [](bool fresh) {
        std::ostringstream text;
        for (int id = 1; id < g_provinceCount; ++id)
            if (CProvince* p = GetProvince(id); p && p->IsLand())
                text << id << ' ' << (fresh ? p->ComputeRevoltPressure().effectiveResistance : p->effectiveResistance) << '\n';
        return text.str();
    };
    const auto reachText = [] {
        std::ostringstream text;
        for (CVQCountry* country : g_countries)
            if (country)
                for (int id = 0; id < std::min(g_provinceCount, kCountryProvinceSlots); ++id)
                    if (country->supplyReach[id] != 0) text << country->GetTag() << ' ' << id << ' ' << country->supplyReach[id] << '\n';
        return text.str();
    };
    const std::string standing = resistanceText(false);
    ASSERT_NE(FirstDifference(standing, resistanceText(true)), "") << "no garrison moved since the day turn";
    const std::string reach = reachText();
    const std::string saved = SaveBytes("scenarios\\save games\\r.vqg");
    StartGame("scenarios\\save games\\r.vqg");
    EXPECT_EQ(FirstDifference(resistanceText(false), standing), "");
    EXPECT_EQ(FirstDifference(reachText(), reach), "");
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\r.vqg")), "") << "load and save";
}

// The save with every entry of the given key in the computer players' blocks cut out.
std::string WithoutEntries(std::string text, const std::string& key) {
    const std::string opening = "\t\t" + key + " = {";
    for (size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at)) {
        int depth = 0;
        size_t end = at;
        for (; end < text.size(); ++end) {
            if (text[end] == '{') ++depth;
            if (text[end] == '}' && --depth == 0) break;
        }
        end = text.find('\n', end);
        text.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    }
    return text;
}

// A save of the computer players without these entries (an earlier one) loads as before: the
// king finds the fronts again on its next ticks.
TEST_F(SaveRoundTripTest, ASaveWithoutTheAgentsPlansLoadsAndTheFrontsFormAgain) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(PlayIntoWar(&PlayHours)) << "no fronts after twenty days of war";
    std::string text = SaveBytes("scenarios\\save games\\o.vqg");
    for (const char* key : {"front", "general", "request", "holder", "serve", "transport", "seaplan"})
        text = WithoutEntries(text, key);
    ASSERT_EQ(text.find("\t\tfront = {"), std::string::npos);
    ASSERT_NE(text.find("aistate = {"), std::string::npos);
    Write("scenarios/save games/o.vqg", text);
    StartGame("scenarios\\save games\\o.vqg");
    ASSERT_TRUE(m_game->HasStarted());
    EXPECT_TRUE(KingOf("GER")->GetFronts().empty());
    for (int hour = 0; hour < 72 && KingOf("GER")->GetFronts().empty(); ++hour) PlayHours(1);
    EXPECT_FALSE(KingOf("GER")->GetFronts().empty());
}

// A German general weighs the Polish coast: its candidate waits a day for the general's tick,
// then runs as an invasion plan that asks the king for armies. Each stage comes back
// with a load as it was saved.
TEST_F(SaveRoundTripTest, GeneralsCandidatesPlansAndRequestsComeBackWithALoad) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(PlayIntoWar(&PlayHours)) << "no fronts after twenty days of war";
    const auto roundTrip = [this](const char* stage) {
        SCOPED_TRACE(stage);
        const std::string before = AgentsText();
        const std::string saved = SaveBytes("scenarios\\save games\\g.vqg");
        StartGame("scenarios\\save games\\g.vqg");
        EXPECT_EQ(AgentsText(), before);
        (void)saved;
    };
    CAIGeneral* general = nullptr;
    const int poland = CountryIdFromTag("POL");
    for (CAIGeneral* candidate : KingOf("GER")->GetGenerals())
        for (int id = 1; id < g_provinceCount && candidate && candidate->GetCandidateCount() == 0; ++id)
            if (CProvince* p = GetProvince(id); p && p->GetControllerId() == poland && p->IsCoastal() && p->beach != 0)
                if (candidate->ConsiderTarget(p)) general = candidate;
    ASSERT_NE(general, nullptr) << "no Polish coast to invade";
    roundTrip("a candidate waiting for its general's tick");
    for (int hour = 0; hour < 72 && KingOf("GER")->runningInvasions == 0; ++hour) PlayHours(1);
    ASSERT_GT(KingOf("GER")->runningInvasions, 0) << "the candidate never started";
    PlayHours(2);
    roundTrip("an invasion running");
}

// England's transport minister is asked to carry an army to the French coast: its tock finds
// the stops and embarks the army, and what it keeps comes back with a load at each stage.
TEST_F(SaveRoundTripTest, SeaTransportsComeBackWithALoad) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2);
    const auto roundTrip = [this](const char* stage) {
        SCOPED_TRACE(stage);
        const std::string before = AgentsText({"ENG"});
        const std::string saved = SaveBytes("scenarios\\save games\\t.vqg");
        StartGame("scenarios\\save games\\t.vqg");
        EXPECT_EQ(AgentsText({"ENG"}), before);
        EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\t.vqg")), "") << "load and save";
    };
    CAIKing* england = KingOf("ENG");
    ASSERT_NE(england, nullptr);
    const int france = CountryIdFromTag("FRA");
    int landing = 0;
    for (int id = 1; id < g_provinceCount && landing == 0; ++id)
        if (const CProvince* p = GetProvince(id); p && p->GetControllerId() == france && p->IsCoastal() &&
                                                   CAITransportMinister::FindAdjacentSeaZone(id) > 0)
            landing = id;
    CVQUnit* army = nullptr;
    for (auto* node = GetCountry(CountryIdFromTag("ENG"))->GetUnitList().GetHeadNode(); node && !army; node = node->next)
        if (!node->removed && node->value && node->value->IsArmy() && !node->value->HasGarrisonDivision() &&
            england->RequestSeaTransport(node->value, landing, 0) == 0)
            army = node->value;
    ASSERT_NE(army, nullptr) << "no English army could be shipped to " << landing;
    const auto has = [](const char* what) { return TransportText(*KingOf("ENG")).find(what) != std::string::npos; };
    for (int hour = 0; hour < 24 && !has("stop "); ++hour) PlayHours(1);
    ASSERT_TRUE(has("stop ")) << TransportText(*england);
    roundTrip("the army waiting at its stop");
}

// A computer player's transport fleet that took a capital ship since its king first sorted it (the
// first sorting sends warships beyond its escorts to a fleet of their own) comes back from a load
// as saved: the king's start on a loaded game neither splits it again nor cancels its orders.
TEST_F(SaveRoundTripTest, ATransportFleetComesBackFromALoadAsSaved) {
    constexpr int kLightCruiserType = 22, kDestroyerType = 25;
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2);
    const auto naval = [](const CVQUnit* unit) { return unit && !unit->IsArmy() && !unit->IsAir(); };
    const auto capitalShip = [](const CDivision& d) {
        return d.m_type != kDivisionTransport && d.m_type != kLightCruiserType && d.m_type != kDestroyerType;
    };
    CVQUnit* fleet = nullptr;
    CVQUnit* warships = nullptr;
    for (CVQCountry* country : g_countries) {
        const auto* computer = dynamic_cast<CVQAI*>(country);
        if (!computer || !computer->king || !computer->king->IsActive()) continue;
        fleet = warships = nullptr;
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!naval(unit)) continue;
            if (!fleet && unit->CountTransports() > 0)
                fleet = unit;
            else if (!warships && unit->m_divisions.size() > 1 &&
                     std::any_of(unit->m_divisions.begin(), unit->m_divisions.end(),
                                 [&](const auto& d) { return capitalShip(*d); }))
                warships = unit;
        }
        if (fleet && warships) break;
    }
    ASSERT_TRUE(fleet && warships) << "no computer player has a transport fleet and a fleet of capital ships";
    const auto ship = std::find_if(warships->m_divisions.begin(), warships->m_divisions.end(),
                                   [&](const auto& d) { return capitalShip(*d); });
    std::unique_ptr<CDivision> moved = warships->TakeDivision(ship->get());
    ASSERT_NE(moved, nullptr);
    moved->m_location = fleet->GetLocation();
    fleet->AddDivision(std::move(moved));
    const std::string saved = SaveBytes("scenarios\\save games\\f.vqg");
    StartGame("scenarios\\save games\\f.vqg");
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\f.vqg")), "");
}

// What a computer player remembers beside its agents' plans comes back whole with a load: the
// king's manpower pool though it holds more men than its country has left (the country spends its
// own after the pool took them), the invasion targets it found out of range (which it looks at
// again only now and then), and the trade minister's wish to trade and the partners it passes
// over since they refused (a load that forgot them offered to the same partner again at once).
TEST_F(SaveRoundTripTest, WhatAKingAndItsTraderRememberComesBackWhole) {
    StartGame("scenarios\\1936.vqg");
    PlayHours(2);
    CAIKing* king = KingOf("GER");
    ASSERT_NE(king, nullptr);
    const float pool = GetCountry(CountryIdFromTag("GER"))->manpower + 50.0f;
    king->SpendManpower(king->GetManpower() - pool);
    ASSERT_EQ(king->GetManpower(), pool);
    CAITraderMinister* trader = king->GetTraderMinister();
    ASSERT_NE(trader, nullptr);
    const std::vector<QAVCountryValue> refused = {{CountryIdFromTag("ITA"), 3}, {CountryIdFromTag("ENG"), 0}};
    trader->wantsTrade = true;
    trader->refusedPartners = refused;
    const std::vector<int> strategy = {1805, 1204};
    std::vector<CProvince*> targets;
    for (int id : strategy) targets.push_back(GetProvince(id));
    ASSERT_TRUE(std::all_of(targets.begin(), targets.end(), [](const CProvince* p) { return p != nullptr; }));
    king->RestoreStrategyProvinces(targets);
    const std::string saved = SaveBytes("scenarios\\save games\\m.vqg");
    StartGame("scenarios\\save games\\m.vqg");
    king = KingOf("GER");
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(king->GetManpower(), pool);
    std::vector<int> loadedStrategy;
    for (const CProvince* province : king->GetStrategyProvinces()) loadedStrategy.push_back(province->GetIndex());
    EXPECT_EQ(loadedStrategy, strategy);
    ASSERT_NE(king->GetTraderMinister(), nullptr);
    EXPECT_TRUE(king->GetTraderMinister()->wantsTrade);
    EXPECT_EQ(king->GetTraderMinister()->refusedPartners, refused);
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\m.vqg")), "") << "load and save";
}

// The armies each king and its garrison minister hold, in their lists' order.
std::string HoldersText() {
    std::ostringstream text;
    const auto list = [&text](const char* holder, CVQUnitList* armies) {
        text << ' ' << holder << ':';
        for (auto* node = armies ? armies->GetHeadNode() : nullptr; node; node = node->next)
            if (!node->removed && node->value) text << ' ' << node->value->GetID().id;
    };
    for (CVQCountry* country : g_countries) {
        const auto* computer = dynamic_cast<CVQAI*>(country);
        if (!computer || !computer->king || !computer->king->IsActive()) continue;
        text << country->GetTag();
        list("king", computer->king->GetArmyList());
        if (CAIGarrisonMinister* garrison = computer->king->GetGarrisonMinister()) list("garrison", garrison->GetArmyList());
        text << '\n';
    }
    return text.str();
}

// A game saved in the middle of a day: the kings and their garrison ministers hold the armies
// they held, in the order they held them. A load that guessed the holder from the army's orders
// gave the garrison minister a pool army on duty that its king held (its next pass ordered the
// duty again), and the minister's armies in the country's order, which its pass walks.
TEST_F(SaveRoundTripTest, KingsAndGarrisonMinistersHoldTheirArmiesAgainAfterALoad) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * 24 + 13);
    const std::string before = HoldersText();
    ASSERT_NE(before.find("garrison: "), std::string::npos) << before;
    const std::string saved = SaveBytes("scenarios\\save games\\g.vqg");
    StartGame("scenarios\\save games\\g.vqg");
    EXPECT_EQ(HoldersText(), before);
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\g.vqg")), "") << "load and save";
}

// Units held by an agent of a country that does not command them (a unit of its own, or another
// country's army under its control), and units in a transport minister's lists of the other kind.
std::string MisheldUnitsText() {
    std::ostringstream text;
    for (CVQCountry* country : g_countries) {
        if (!country) continue;
        for (auto* node = country->GetUnitList().GetHeadNode(); node; node = node->next) {
            const CVQUnit* unit = node->removed ? nullptr : node->value;
            if (!unit || !unit->m_agent || !CAIAgent::IsLiveAgent(unit->m_agent)) continue;
            const int holder = unit->m_agent->GetCountryId();
            if (unit->m_owner != holder && !(unit->IsArmy() && unit->GetControllingCountryId() == holder))
                text << "unit " << unit->GetID().id << " of " << unit->m_owner << " held by " << holder << '\n';
        }
        const auto* computer = dynamic_cast<CVQAI*>(country);
        CAITransportMinister* minister = computer && computer->king ? computer->king->GetTransportMinister() : nullptr;
        if (!minister || !CAIAgent::IsLiveAgent(minister)) continue;
        for (auto* node = minister->GetFleetList()->GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value && !node->value->IsFleet())
                text << "not a fleet among the transports of " << country->GetTag() << '\n';
    }
    return text.str();
}

// The first army of the country that its king or garrison minister holds.
CVQUnit* HeldArmyOf(const char* tag) {
    const CAIKing* king = KingOf(tag);
    if (!king) return nullptr;
    for (auto* node = GetCountry(CountryIdFromTag(tag))->GetUnitList().GetHeadNode(); node; node = node->next) {
        CVQUnit* unit = node->removed ? nullptr : node->value;
        if (unit && unit->IsArmy() && unit->m_agent &&
            (unit->m_agent == king || unit->m_agent == king->GetGarrisonMinister()))
            return unit;
    }
    return nullptr;
}

// Where the saved text of the computer player's state of a country begins (just past the opening
// brace), found inside the country's own block: a bare tag also stands in other countries'
// relation lists. npos when the country's block holds no such state.
size_t SavedAgentStateOf(const std::string& saved, const std::string& tag) {
    const std::string opening = "\ncountry = {";
    for (size_t at = saved.find(opening); at != std::string::npos; at = saved.find(opening, at + 1)) {
        const size_t first = saved.find_first_not_of(" \t\r\n", at + opening.size());
        const std::string key = "tag = " + tag;
        if (first == std::string::npos || saved.compare(first, key.size(), key) != 0 ||
            saved.find_first_of(" \t\r\n", first + key.size()) != first + key.size())
            continue;
        size_t end = at + opening.size();
        for (int depth = 1; depth > 0 && end < saved.size(); ++end)
            depth += saved[end] == '{' ? 1 : saved[end] == '}' ? -1 : 0;
        const std::string state = "\n\taistate = {";
        const size_t block = saved.find(state, at);
        return block < end ? block + state.size() : std::string::npos;
    }
    return std::string::npos;
}

// A computer player's saved state names units by their identities. One that names another
// country's army, or an army where a fleet belongs, is passed over: the load leaves every unit
// with the holder it has without those entries, and no agent holds a unit its country does not
// command (a king commands its own units and the armies of others under its control).
TEST_F(SaveRoundTripTest, SavedAgentsTakeOnlyTheUnitsTheirCountryCommands) {
    StartGame("scenarios\\1936.vqg");
    PlayHours(2);
    const CVQUnit* french = HeldArmyOf("FRA");
    const CVQUnit* german = HeldArmyOf("GER");
    ASSERT_TRUE(french && german) << "no held French or German army";
    const auto entry = [](const char* key, const CVQUnit& unit) {
        return std::string("\n\t\t") + key + " = { type = " + std::to_string(unit.GetID().type) +
               " id = " + std::to_string(unit.GetID().id) + " }";
    };
    const std::string frenchEntry = entry("kingarmy", *french);
    const std::string unheldFrench = entry("unheld", *french);
    const std::string germanFleet = "\n\t\ttransport = {" + entry("fleet", *german) + " }";
    const std::string saved = SaveBytes("scenarios\\save games\\u.vqg");
    StartGame("scenarios\\save games\\u.vqg");
    const std::string holders = HoldersText();
    ASSERT_EQ(MisheldUnitsText(), "");
    const size_t inside = SavedAgentStateOf(saved, "GER");
    ASSERT_NE(inside, std::string::npos) << "no German computer player saved";
    const struct Case {
        const char* name;
        std::string entries;
    } cases[] = {
        {"a French army as the German king's", frenchEntry},
        {"a French army as a German unit no agent held", unheldFrench},
        {"a German army among the transport minister's fleets", germanFleet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = saved;
        damaged.insert(inside, c.entries);
        Write("scenarios/save games/d.vqg", damaged);
        StartGame("scenarios\\save games\\d.vqg");
        EXPECT_EQ(MisheldUnitsText(), "");
        EXPECT_EQ(FirstDifference(HoldersText(), holders), "");
    }
}

// An army no agent held when the game was saved keeps its orders through a load: the king's
// start hands it out (to the garrison minister, for one on anti-partisan duty) and takes it back
// without the order to stand down that the minister's own release sends.
TEST_F(SaveRoundTripTest, AnArmyNoAgentHeldKeepsItsDutyThroughALoad) {
    constexpr int kAntiPartisanDuty = 7;
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * 24 + 13);
    CVQUnit* army = nullptr;
    for (CVQCountry* country : g_countries) {
        const auto* computer = dynamic_cast<CVQAI*>(country);
        CAIGarrisonMinister* garrison = computer && computer->king ? computer->king->GetGarrisonMinister() : nullptr;
        if (!garrison || !CAIAgent::IsLiveAgent(garrison)) continue;
        for (auto* node = garrison->GetArmyList()->GetHeadNode(); node && !army; node = node->next)
            if (CVQUnit* unit = node->removed ? nullptr : node->value;
                unit && unit->m_mission && unit->m_mission->m_type == kAntiPartisanDuty)
                army = unit;
        if (!army) continue;
        // Let go as a finished plan lets go of its armies: the orders stand until a king's tick
        // collects it.
        garrison->GetArmyList()->Remove(army);
        army->m_agent = nullptr;
        break;
    }
    ASSERT_NE(army, nullptr) << "no garrison minister holds an army on anti-partisan duty";
    const std::string saved = SaveBytes("scenarios\\save games\\n.vqg");
    ASSERT_NE(saved.find("unheld"), std::string::npos);
    StartGame("scenarios\\save games\\n.vqg");
    EXPECT_EQ(FirstDifference(saved, SaveBytes("scenarios\\save games\\n.vqg")), "");
}

// A loaded game whose file holds no computer player's state for a country (an older save, or a
// country a person played when it was saved): its king resumes as the others do and stops
// resuming with the loaded game's start, not at its first tick an hour later (until then it let
// war notices pass and its ministers let armies go without the order to stand down).
TEST_F(SaveRoundTripTest, AKingWithoutSavedStateStopsResumingWithTheLoadedStart) {
    StartGame("scenarios\\1936.vqg");
    PlayHours(2);
    std::string saved = SaveBytes("scenarios\\save games\\a.vqg");
    const size_t inside = SavedAgentStateOf(saved, "GER");
    ASSERT_NE(inside, std::string::npos) << "no German computer player saved";
    const size_t block = saved.rfind("\taistate = {", inside);
    size_t end = inside;
    for (int depth = 1; depth > 0 && end < saved.size(); ++end)
        depth += saved[end] == '{' ? 1 : saved[end] == '}' ? -1 : 0;
    saved.erase(block, end - block);
    ASSERT_EQ(SavedAgentStateOf(saved, "GER"), std::string::npos);
    Write("scenarios/save games/a.vqg", saved);
    StartGame("scenarios\\save games\\a.vqg");
    for (const char* tag : {"GER", "FRA"}) {
        const CAIKing* king = KingOf(tag);
        ASSERT_NE(king, nullptr) << tag;
        EXPECT_FALSE(king->IsResuming()) << tag;
    }
}

// The computer-run countries whose garrison minister's last pass found no garrison division in
// the capital's area.
std::string EmptyCapitalsText() {
    std::string text;
    for (CVQCountry* country : g_countries) {
        const auto* computer = dynamic_cast<CVQAI*>(country);
        if (!computer || !computer->king || !computer->king->IsActive()) continue;
        const CAIGarrisonMinister* garrison = computer->king->GetGarrisonMinister();
        if (garrison && CAIAgent::IsLiveAgent(garrison) && garrison->CapitalWasEmpty()) text += country->GetTag() + ' ';
    }
    return text;
}

// A garrison minister whose last pass found the capital's area without a garrison counts the
// capital as lost on its next pass and leaves the rear areas empty. A load between the two passes
// keeps what the last one found (a loaded minister started on a held capital), and the passes
// after it order what they order without the load. The rebels' capital is never held; the majors'
// found empty stand for a capital whose garrison has just marched off.
TEST_F(SaveRoundTripTest, GarrisonMinistersKeepWhatTheirLastPassFoundAtTheCapital) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(24 + 13);
    for (const char* tag : {"GER", "ITA", "FRA", "ENG", "SOV", "JAP"}) {
        const CAIKing* king = KingOf(tag);
        ASSERT_NE(king, nullptr) << tag;
        ASSERT_NE(king->GetGarrisonMinister(), nullptr) << tag;
        king->GetGarrisonMinister()->SetCapitalWasEmpty(true);
    }
    const std::string before = EmptyCapitalsText();
    SaveBytes("scenarios\\save games\\e.vqg");
    PlayHours(3 * 24);
    const std::string straight = SaveBytes("scenarios\\save games\\s.vqg");
    StartGame("scenarios\\save games\\e.vqg");
    EXPECT_EQ(EmptyCapitalsText(), before);
    PlayHours(3 * 24);
    EXPECT_EQ(FirstDifference(straight, SaveBytes("scenarios\\save games\\s.vqg")), "");
}

// Who hears of what: each notification list in delivery order, then the units each agent
// watches, in its list's order; an agent by its kind, country and identity.
std::string ListenersText() {
    std::ostringstream text;
    const auto agentText = [&text](const CAIAgent& agent) {
        text << ' ' << agent.TypeName() << '/' << agent.GetCountryId() << '#' << agent.GetID().id;
    };
    for (int type = 0; type < kAINotificationCount; ++type) {
        if (g_aiSubscribers[type].IsEmpty()) continue;
        text << "notification " << type << ':';
        g_aiSubscribers[type].ForEach([&](CAISubscriber* subscriber) {
            if (const auto* agent = dynamic_cast<const CAIAgent*>(subscriber)) agentText(*agent);
        });
        text << '\n';
    }
    std::vector<const CAIAgent*> agents;
    for (const auto& [id, holder] : g_identityMap)
        if (const auto* agent = id.type == kIdTypeAIAgent ? dynamic_cast<const CAIAgent*>(holder) : nullptr)
            if (!agent->GetWatchedUnits().IsEmpty()) agents.push_back(agent);
    std::sort(agents.begin(), agents.end(), [](const CAIAgent* a, const CAIAgent* b) { return a->GetID().id < b->GetID().id; });
    for (const CAIAgent* agent : agents) {
        text << "watches";
        agentText(*agent);
        text << ':';
        for (auto* node = agent->GetWatchedUnits().GetHeadNode(); node; node = node->next)
            if (!node->removed && node->value) text << ' ' << node->value->GetID().id;
        text << '\n';
    }
    return text.str();
}

// A game saved in the middle of a day: each notification reaches the agents in the order it
// reached them before, and each agent watches the units it watched (none yet at this hour). A load started the sea plans
// again country by country, each at the head of its lists, where the game had the one started last
// first: a fleet's battle or a convoy's losses reached them in another order.
TEST_F(SaveRoundTripTest, NotificationsReachTheAgentsAfterALoadInTheOrderTheyDidBefore) {
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    PlayHours(2 * 24 + 13);
    const std::string before = ListenersText();
    ASSERT_NE(before.find("_CAI_PLAN_"), std::string::npos) << "no plan hears of anything:\n" << before;
    SaveBytes("scenarios\\save games\\l.vqg");
    StartGame("scenarios\\save games\\l.vqg");
    EXPECT_EQ(FirstDifference(before, ListenersText()), "");
}

// One game hour run event by event: each agent tick and what it left of the agents' stream.
// Tick events whose agent gave them up (a load's start gives way to the saved ticks) run as
// nothing and are left out.
std::vector<std::string> TraceHour() {
    std::vector<std::string> trace;
    auto step = std::make_unique<CVQTimeEvent>(_CVQEVT_TIMER_DATE_, g_clientID, 1, VQRand());
    step->SetRunLocally(true);
    g_scheduler.Push(std::move(step), true);
    for (;;) {
        const CVQEvent* top = g_scheduler.Top();
        std::ostringstream line;
        bool given = false;
        if (top) {
            given = top->GetType() == _CVQEVT_AI_TICK_ && top->GetAddressee().IsNull();
            line << top->GetType() << " to " << top->GetAddressee().id;
            if (auto* agent = dynamic_cast<CAIAgent*>(LookupIdentity(top->GetAddressee())))
                line << ' ' << agent->TypeName() << " of " << agent->GetCountryId();
        }
        if (!g_scheduler.RunOneDue()) break;
        if (given) continue;
        line << " stream " << GetAIRandom().GetState();
        trace.push_back(line.str());
    }
    return trace;
}

// The hours after a load run the same agent ticks, drawing alike, as the same hours without it.
TEST_F(SaveRoundTripTest, AgentsTickAfterALoadAsTheyTickedWithout) {
    constexpr int kHours = 6;
    SSessionMapView mapView;
    StartGame("scenarios\\1936.vqg");
    ASSERT_TRUE(PlayIntoWar(&PlayHours)) << "no fronts after twenty days of war";
    SaveBytes("scenarios\\save games\\w.vqg");
    std::vector<std::string> straight, resumed;
    for (int hour = 0; hour < kHours; ++hour)
        for (std::string& line : TraceHour()) straight.push_back(std::move(line));
    const std::string straightAgents = AgentsText();
    StartGame("scenarios\\save games\\w.vqg");
    for (int hour = 0; hour < kHours; ++hour)
        for (std::string& line : TraceHour()) resumed.push_back(std::move(line));
    size_t first = 0;
    while (first < straight.size() && first < resumed.size() && straight[first] == resumed[first]) ++first;
    EXPECT_EQ(first, straight.size()) << (first < straight.size() ? straight[first] : std::string("-")) << "\n"
                                      << (first < resumed.size() ? resumed[first] : std::string("-"));
    EXPECT_EQ(resumed.size(), straight.size());
    EXPECT_EQ(AgentsText(), straightAgents);
}

}  // namespace
