// The computer-run, alien and rebel countries: proposal answers, air-target scores, the aliens'
// day and the rebels' choice of destination.
#include "AIWorld.h"

#include "ai/Preferences.h"
#include "ai/operations/AirMarshal.h"
#include "ai/operations/Front.h"
#include "rules/CountryCreation.h"
#include "events/servers/ServerEvents.h"

namespace {

using namespace ai_world;

// These tests build country objects in a small test world, call one decision method directly and
// check the returned score or destination, the changed fields or the events left in the scheduler.
// The two helpers work as a pair: one builds a proposal record, the other finds the refusal that
// answering it leaves in the queue. Rebel and alien countries live on the test's stack and are
// entered by hand in the global country table, so their slots must be emptied before the test
// ends. Cases in a loop share one world, so each must reset what the case before it changed.
class CountryKindsTest : public CAIWorldTest {
protected:
    // A diplomatic proposal (status 0) of the action from the proposer to the first country.
    static std::unique_ptr<CVQRecordEvent> Proposal(int action, int proposer) {
        // The payload is addressed by byte offset: 26 holds the action, 30 the status, 34 the
        // proposer and 38 the country asked. The refusal counter reads 26 and 30 back, so both
        // helpers must keep the same layout.
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeCountry, kFirst));
        event->SetI32(26, action).SetI32(30, 0).SetI32(34, proposer).SetI32(38, kFirst);
        return event;
    }
    // Only looks at the queue and removes nothing, so refusals add up until the caller clears the
    // scheduler. A match needs the server as addressee, action 11 and status 1.
    static int CountControlRefusals() {
        int refusals = 0;
        g_scheduler.ForEach([&](CVQEvent* event) {
            if (event->GetType() == _CVQEVT_DIPLOMATIC_EVENT_ && event->GetAddressee() == CVQID(kIdTypeServer, 7) &&
                FieldI32(*event, 26) == 11 && FieldI32(*event, 30) == 1)
                ++refusals;
        });
        return refusals;
    }
};

TEST_F(CountryKindsTest, MilitaryControlIsRefusedUnlessTheProposerIsStronger) {
    StartKing(kFirst);
    struct Case {
        const char* name;
        int ownIc, proposerIc;
        bool refused;
    };
    // The comparison is strict: at 50 against 50 the proposer is not stronger and is refused,
    // while 50 against 40 is enough.
    const Case cases[] = {{"equal", 50, 50, true}, {"weaker proposer", 60, 50, true}, {"stronger proposer", 40, 50, false}};
    for (const Case& c : cases) {
        // Without this the refusal of the first case would still be queued, and the second would
        // count two instead of one.
        g_scheduler.RemoveAll();
        AI(kFirst).ic = c.ownIc;
        AI(kSecond).ic = c.proposerIc;
        AI(kFirst).OnDiplomaticEvent(Proposal(11, kSecond).get());
        EXPECT_EQ(CountControlRefusals() == 1, c.refused) << c.name;
    }
}

TEST_F(CountryKindsTest, AirTargetScoresOfTheComputerRunCountry) {
    AI(kFirst).ai = std::make_unique<CVQPreferences>();
    AI(kFirst).ai->airMarshal.navalstriketolerance = 1.0f;
    AI(kFirst).ai->airMarshal.navalstrikedesirability = 1.0f;
    CUnitStrength own, hostile;
    own.country = kFirst;
    // No enemy divisions: -1,000,000, halved without the front mark.
    EXPECT_FLOAT_EQ(AI(kFirst).ScoreInterdictionTarget(own, hostile, (*m_map)[2]), -500000.0f);
    struct Case {
        const char* name;
        int terrain;
        float score;
    };
    const Case cases[] = {
        {"land", kTerrainClear, -1000.0f},
        {"lake or river: its addend", kTerrainInlandWater, 0.0f},
    };
    for (const Case& c : cases) {
        (*m_map)[3].SetTerrain(c.terrain);
        EXPECT_FLOAT_EQ(AI(kFirst).ScoreNavalStrikeTarget(own, hostile, (*m_map)[3]), c.score) << c.name;
    }
}

TEST_F(CountryKindsTest, AnInterdictionTargetWithoutEnemiesWeighsByTheFrontMark) {
    CAIKing& king = StartKing(kFirst);
    AI(kFirst).ai = std::make_unique<CVQPreferences>();
    auto* front = new CFront(&king);
    front->SetOwner(&king);
    king.AddPeon(front);
    king.AddFront(front);
    front->airSupportProvinces.AddTail(2);
    ASSERT_NE(king.GetAirMarshal(), nullptr);
    // Has to follow the filling of the front's province list, because the score below is expected
    // to show the mark on province 2.
    king.GetAirMarshal()->UpdateMissionModifiers();
    CUnitStrength own, hostile;
    own.country = kFirst;
    struct Case {
        int province;
        float score;
    };
    // The same base of -1,000,000 is doubled for province 2, which the front lists, and halved for
    // province 3, which it does not.
    for (const Case& c : {Case{2, -2000000.0f}, Case{3, -500000.0f}})
        EXPECT_FLOAT_EQ(AI(kFirst).ScoreInterdictionTarget(own, hostile, (*m_map)[c.province]), c.score)
            << "province " << c.province;
}

TEST_F(CountryKindsTest, ARebelUnitMarchesByTheReleaseRecordsScores) {
    constexpr int kFreed = 20;  // a country id not in the game
    auto& info = m_global->countryCreationInfo[kFreed];
    struct Case {
        const char* name;
        std::vector<int> first, second;
        int destination;
    };
    // From province 2: 1 and 3 are neighbours, 4 is not.
    const Case cases[] = {
        {"first list neighbour beats a far one", {4, 3}, {}, 3},
        {"second list neighbour beats a far first one", {4}, {1}, 1},
        {"first far beats second far", {4}, {}, 4},
        {"no release candidate: the first neighbour", {}, {}, 1},
    };
    CVQRebels rebels;
    rebels.SetID(CVQID(kIdTypeCountry, kRebelCountry));
    g_countries[kRebelCountry] = &rebels;
    CProvince& from = (*m_map)[2];
    // Links the province to the creation record of country 20; the destination is then scored from
    // that record's two lists.
    from.revoltClaimants = {kFreed};
    for (const Case& c : cases) {
        info.minimum = c.first;
        info.extra = c.second;
        EXPECT_EQ(rebels.ChooseRebelDestination(from), c.destination) << c.name;
    }
    // Province 0 and ids off the map never are destinations.
    info.minimum = {0, 999999};
    info.extra = {};
    // Both listed ids are dropped, which leaves no candidate, so the result is the first neighbour
    // as in the last case above.
    EXPECT_EQ(rebels.ChooseRebelDestination(from), 1);
    // Every candidate held by the rebels: the owner's capital.
    AI(kFirst).capital = 4;
    for (int id = 1; id <= 4; ++id) m_map->SetController(id, kRebelCountry);
    info.minimum = {};
    EXPECT_EQ(rebels.ChooseRebelDestination(from), 4);
    g_countries[kRebelCountry] = nullptr;
}

TEST_F(CountryKindsTest, TheAliensAreFedToTheirLimitDaily) {
    CVQAliens aliens;
    aliens.SetID(CVQID(kIdTypeCountry, 163));
    g_countries[163] = &aliens;
    for (int i = 0; i < 500; ++i) AddUnit(kUnitLand, 163, 1, 0);  // 1,000 divisions: no spawning
    // Taken once before the loop, so that a unit spawned on either day would show as a difference.
    const int units = aliens.GetUnitList().GetCount();
    struct Case {
        float before, after;
    };
    // At 50,000 the stock gains 99,999, while at exactly 100,000 it gains nothing, so that amount
    // already counts as full.
    for (const Case& c : {Case{50000.0f, 149999.0f}, Case{100000.0f, 100000.0f}}) {
        aliens.supplies = c.before;
        aliens.oil = c.before;
        aliens.nuke = 0;
        aliens.OnTimerDay(nullptr);
        EXPECT_EQ(aliens.GetUnitList().GetCount(), units);
        EXPECT_FLOAT_EQ(aliens.supplies, c.after);
        EXPECT_FLOAT_EQ(aliens.oil, c.after);
        EXPECT_EQ(aliens.nuke, 1);
    }
    // The units go first, while the country they belong to is still registered; the slot is then
    // emptied because the country object dies with this function.
    m_units.clear();
    g_countries[163] = nullptr;
}

}  // namespace
