// The computer players' fronts, generals' plans, requests and sea transports come back with a
// saved game as they were: the agents' structures after a load are the ones saved, and the hours
// after the load do what the same hours did without it. Germany is sent to war with Poland so
// that the sample world has fronts to keep.
#include "SavedGameSession.h"

#include "ai/AIKing.h"
#include "ai/AISavedState.h"
#include "ai/operations/AttackPlans.h"
#include "ai/operations/Front.h"
#include "ai/operations/General.h"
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
             << (front->GetOwner() == &king) << " home " << AreaPlace(front->homeArea) << " ticks " << front->tickCount << " since "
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

CAIKing* KingOf(const char* tag) {
    auto* computer = dynamic_cast<CVQAI*>(GetCountry(CountryIdFromTag(tag)));
    return computer ? computer->king.get() : nullptr;
}

constexpr const char* kWarring[] = {"GER", "POL"};

std::string AgentsText() {
    std::ostringstream text;
    for (const char* tag : kWarring)
        if (const CAIKing* king = KingOf(tag)) text << tag << '\n' << FrontsText(*king) << GeneralsText(*king);
    return text.str();
}

// Germany declares war on Poland and the game plays on until both have had fronts for a few of
// their ticks; false when none came.
bool PlayIntoWar(void (*play)(int)) {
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

}  // namespace
