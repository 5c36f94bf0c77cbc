// The computer-run country's answers to trade deals and alliance questions, the rebels' monthly
// merge and march, the aliens' bases and technologies, and the sea neighbours the AI is told of.
#include "MinisterWorld.h"

#include "country/diplomacy/Diplomacy.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "NetworkStack.h"
#include "events/servers/ServerEvents.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "scripted/Command.h"
#include "world/Building.h"

#include <cstring>
#include <tuple>

namespace {

using namespace ai_world;

// Checks how computer-run countries react to what reaches them, by calling their handlers directly
// and then reading the requests they sent or the state they changed. Trade and alliance tests
// build an event record, pass it to the country and decode the answer from the raw bytes held by
// m_recorder. The rebel and alien tests put a country object of their own into g_countries and run
// its movement or daily step. That slot, g_aiAlwaysAccepts, the technology areas and the map's
// area pointers are shared state, so tests and TearDown methods put them back.
constexpr int kAnswerAliens = 163;

// An int32 of a recorded request's block at the offset.
int32_t RecordedI32(const SSentRequest& request, size_t offset) {
    int32_t value = 0;
    // A block too short for the field reads as 0 instead of running past its end. The copy goes
    // through memcpy because offsets such as 26 are not aligned for an int32.
    if (request.data.size() >= offset + sizeof value)
        std::memcpy(&value, request.data.data() + offset, sizeof value);
    return value;
}

class CountryAnswersTest : public CMinisterWorldTest {
protected:
    void TearDown() override {
        // The switch is a global, so a test that turned it on would otherwise change the answers
        // in the tests after it.
        g_aiAlwaysAccepts = false;
        CMinisterWorldTest::TearDown();
    }
    // A trade proposal (action 18, status 0) from the proposer to the first country; the
    // agreement flag set when asked.
    static std::unique_ptr<CVQRecordEvent> TradeProposal(int proposer, bool agreement) {
        auto event =
            std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeCountry, kFirst));
        // The fields are action at 26, status at 30, proposer at 34 and receiver at 38.
        // TradeAnswers reads 26 and 30 from the replies, so the two must stay in step.
        event->SetI32(26, 18).SetI32(30, 0).SetI32(34, proposer).SetI32(38, kFirst);
        // The agreement is held in two bytes, which are set or cleared together.
        event->SetU8(238, agreement ? 1 : 0).SetU8(239, agreement ? 1 : 0);
        return event;
    }
    // The statuses (2 accepted, 1 declined) of the trade answers sent, in order.
    std::vector<int> TradeAnswers() const {
        std::vector<int> statuses;
        // Other diplomatic actions share this event type, so the action number 18 is tested as
        // well.
        for (const SSentRequest& request : m_recorder.sent)
            if (request.type == _CVQEVT_DIPLOMATIC_EVENT_ && RecordedI32(request, 26) == 18)
                statuses.push_back(RecordedI32(request, 30));
        return statuses;
    }
    // The alliance requests sent, as (type, first country, second country).
    std::vector<std::tuple<int, int, int>> AllianceAnswers() const {
        std::vector<std::tuple<int, int, int>> answers;
        // This is a range test on the event numbers and depends on their order: the join and both
        // decline requests must lie between the two bounds, and any number added between them is
        // collected too.
        for (const SSentRequest& request : m_recorder.sent)
            if (request.type >= _CVQEVT_REQ_DESTROY_ALLIANCE_ &&
                request.type <= _CVQEVT_REQ_DECLINE_ALLIANCE_JOIN_)
                answers.emplace_back(request.type, RecordedI32(request, 26), RecordedI32(request, 38));
        return answers;
    }
};

TEST_F(CountryAnswersTest, ATradeDealIsAnsweredByPresenceSwitchOverlordAndChance) {
    StartKing(kFirst);
    constexpr int kAccepted = 2, kDeclined = 1;
    constexpr int kGone = 40;  // a country id not in the game
    struct Case {
        const char* name;
        int proposer;
        bool alwaysAccepts;
        // The first country's overlord, 0 for none. With the human as proposer and the second
        // country as overlord, the switch alone decides: accepted when on, declined when off.
        int overlord;
        bool agreement;
        int status;
    };
    const Case cases[] = {
        {"a proposer that does not exist", kGone, true, 0, false, kDeclined},
        {"the switch takes a human's deal past an overlord", kHuman, true, kSecond, false, kAccepted},
        {"the switch leaves a computer's deal to the overlord check", kSecond, true, kHuman, false,
         kDeclined},
        {"an overlord that is not the proposer refuses", kHuman, false, kSecond, false, kDeclined},
        {"the overlord's agreement is a sure roll", kSecond, false, kSecond, true, kAccepted},
    };
    for (const Case& c : cases) {
        m_recorder.sent.clear();
        g_aiAlwaysAccepts = c.alwaysAccepts;
        AI(kFirst).overlord = c.overlord;
        // The second country is kept free of an overlord, so the tie under test is the first
        // country's own.
        AI(kSecond).overlord = 0;
        AI(kFirst).OnDiplomaticEvent(TradeProposal(c.proposer, c.agreement).get());
        // Comparing the whole list also demands exactly one answer to each proposal.
        EXPECT_EQ(TradeAnswers(), std::vector<int>{c.status}) << c.name;
    }
}

TEST_F(CountryAnswersTest, AllianceQuestionsAreAnsweredOnlyByAnActiveKingAndAlwaysBookedOnTheAsker) {
    CVQAlliance alliance;
    alliance.AssignNewID();
    // The same type with a number 100 higher, so that the search for the alliance fails on the
    // number and not on the kind of ID.
    const CVQID gone(alliance.GetID().type, alliance.GetID().id + 100);
    struct Case {
        const char* name;
        bool invitation;
        bool kingActive;
        bool allianceExists;
        bool atWar;
        int answer;  // 0: none
        // When a join goes through, the member comes first and the joiner second, so the human
        // leads for an invitation and follows for a join request. Both refusals name the asker,
        // the human, first.
        int first, second;
    };
    // A human asker under the always-accepts switch gets a sure yes; a country at war a sure no.
    // The king is not started before the first row that wants it active.
    const Case cases[] = {
        {"invitation to an inactive king", true, false, true, false, 0, 0, 0},
        {"join request to an inactive king", false, false, true, false, 0, 0, 0},
        {"invitation accepted", true, true, true, false, _CVQEVT_REQ_JOIN_ALLIANCE_, kHuman, kFirst},
        {"invitation to a vanished alliance", true, true, false, false, _CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_,
         kHuman, kFirst},
        {"invitation from an enemy", true, true, true, true, _CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_, kHuman,
         kFirst},
        {"join request let in", false, true, true, false, _CVQEVT_REQ_JOIN_ALLIANCE_, kFirst, kHuman},
        {"join request of an enemy", false, true, true, true, _CVQEVT_REQ_DECLINE_ALLIANCE_JOIN_, kHuman,
         kFirst},
    };
    g_aiAlwaysAccepts = true;
    for (const Case& c : cases) {
        // Nothing here stops a king once it is started, so rows with an inactive king have to come
        // before the others. The assertion below fails if a row is added out of order.
        if (c.kingActive && !King(kFirst).IsActive()) StartKing(kFirst);
        ASSERT_EQ(King(kFirst).IsActive(), c.kingActive) << c.name;
        m_recorder.sent.clear();
        // Each country keeps its own relation to the other, so the war is set on both sides.
        AI(kFirst).GetRelation(kHuman).war = c.atWar;
        g_countries[kHuman]->GetRelation(kFirst).war = c.atWar;
        // The flag is raised again in each row, because the check at the end of the row expects
        // the handler to have cleared it, even where no answer is sent.
        g_countries[kHuman]->GetRelation(kFirst).invited = 1;
        auto event = std::make_unique<CVQRecordEvent>(
            c.invitation ? _CVQEVT_EXEC_INVITE_ALLIANCE_ : _CVQEVT_EXEC_ASKJOIN_ALLIANCE_,
            CVQID(kIdTypeCountry, kFirst));
        // Both kinds of event carry the human as the second country, and that is the one the
        // answers and the flag treat as the asker.
        event->SetI32(Rec::kAllianceFirst, kFirst)
            .SetID(Rec::kAllianceID, c.allianceExists ? alliance.GetID() : gone)
            .SetI32(Rec::kAllianceSecond, kHuman);
        if (c.invitation)
            AI(kFirst).OnExecInviteAlliance(event.get());
        else
            AI(kFirst).OnExecAskJoinAlliance(event.get());
        const auto answers = AllianceAnswers();
        if (c.answer == 0) {
            EXPECT_TRUE(answers.empty()) << c.name;
        } else {
            // This must stop the test on an empty list, as the next line reads the first element.
            ASSERT_EQ(answers.size(), 1u) << c.name;
            EXPECT_EQ(answers[0], std::make_tuple(c.answer, c.first, c.second)) << c.name;
        }
        EXPECT_EQ(g_countries[kHuman]->GetRelation(kFirst).invited, 0)
            << c.name << ": the asker's flag clears";
    }
}

TEST_F(CountryAnswersTest, RebelsMergeWhereTheyStandTogetherAndMarchWhereOneStandsAlone) {
    CVQRebels rebels;
    rebels.SetID(CVQID(kIdTypeCountry, kRebelCountry));
    g_countries[kRebelCountry] = &rebels;
    // Province 2 holds two rebel units, 3 one, 6 one in a province the rebels do not hold.
    for (int id : {2, 3}) m_map->SetController(id, kRebelCountry);
    // The list is filled by hand to match the controllers set on the map. Province 6 is in
    // neither, so its unit must not appear among the moves.
    rebels.controlledprovinces = {2, 3};
    CVQUnit& first = AddUnit(kUnitLand, kRebelCountry, 2, 0);
    CVQUnit& second = AddUnit(kUnitLand, kRebelCountry, 2, 0);
    CVQUnit& lone = AddUnit(kUnitLand, kRebelCountry, 3, 0);
    AddUnit(kUnitLand, kRebelCountry, 6, 0);
    // The merges as (kept unit, merged unit) and the moves as (unit, destination).
    const auto requests = [&] {
        std::vector<std::pair<int, int>> merges, moves;
        for (const SSentRequest& request : m_recorder.sent) {
            // A merge holds two identities of 8 bytes, at 26 and 34. A move has the unit's
            // identity at 26 and a 16-bit province number at 34.
            if (request.type == _CVQEVT_REQUEST_MERGE_)
                merges.emplace_back(ReadIdentity(request.data, 26).id, ReadIdentity(request.data, 34).id);
            if (request.type == _CVQEVT_UNITMOVE_ADD_DEST_) {
                uint16_t province = 0;
                std::memcpy(&province, request.data.data() + 34, sizeof province);
                moves.emplace_back(ReadIdentity(request.data, 26).id, province);
            }
        }
        // Emptying the recorder lets the second round be read on its own.
        m_recorder.sent.clear();
        return std::make_pair(merges, moves);
    };
    using Pairs = std::vector<std::pair<int, int>>;
    // The unit added first is kept. The same merge is expected in both rounds, because requests
    // are only recorded here and the two units stay apart.
    const Pairs merged = {{first.GetID().id, second.GetID().id}};

    rebels.MoveRebelUnits();
    auto [merges, moves] = requests();
    EXPECT_EQ(merges, merged);
    // Province 3's first neighbour is 2, held by the rebels; 4 comes next.
    EXPECT_EQ(moves, (Pairs{{lone.GetID().id, 4}}));

    // Nothing of the owner's left to take around 3 and no country to free: the owner's capital.
    m_map->SetController(4, kRebelCountry);
    AI(kFirst).capital = 1;
    rebels.MoveRebelUnits();
    std::tie(merges, moves) = requests();
    EXPECT_EQ(merges, merged);
    EXPECT_EQ(moves, (Pairs{{lone.GetID().id, 1}}));
    m_units.clear();
    // The rebels are a local object, so the global slot must not keep pointing at them after the
    // test.
    g_countries[kRebelCountry] = nullptr;
}

// Adds an alien country that owns and controls provinces 3 and 4, with its capital in 4 and its
// second capital in 3. Provinces 1 to 4 share one area headed by 4, which is where a port can draw
// a naval base.
class AlienBasesTest : public CountryAnswersTest {
protected:
    void SetUp() override {
        CountryAnswersTest::SetUp();
        CreateTechnologyAreas();
        m_aliens.SetID(CVQID(kIdTypeCountry, kAnswerAliens));
        g_countries[kAnswerAliens] = &m_aliens;
        // Each unit brings two divisions, so 500 units make the thousand. That keeps the daily
        // step from adding units while bases and technologies are tested.
        for (int i = 0; i < 500; ++i)
            AddUnit(kUnitLand, kAnswerAliens, 1, 0);  // 1,000 divisions: no spawning
        for (int id : {3, 4}) m_map->SetOwner(id, kAnswerAliens), m_map->SetController(id, kAnswerAliens);
        m_aliens.capital = 4;
        m_aliens.capitalFallback = 3;
        for (int id = 1; id <= 4; ++id) (*m_map)[id].area = &m_areas[0];
        m_areas[0].mainProvince = 4;
    }
    void TearDown() override {
        // The areas were assigned by hand in SetUp, so the pointers are taken out of the map again
        // here.
        for (int id = 1; id < kProvinces; ++id) (*m_map)[id].area = nullptr;
        DestroyTechnologyAreas();
        m_units.clear();
        g_countries[kAnswerAliens] = nullptr;
        CountryAnswersTest::TearDown();
    }
    // Adds an application to the first technology area, dated to the current year, with the listed
    // numbers as prerequisites. The reference stays good when more are added, since the list holds
    // pointers and growing it does not move the applications.
    CTechnologyApp& AddTech(int id, std::vector<int> required = {}) {
        auto tech = std::make_unique<CTechnologyApp>();
        tech->SetID(CVQID(kIdTypeTechnology, id));
        tech->year = GetCurrentDate().GetYear();
        for (int need : required) tech->required.push_back(CVQID(kIdTypeTechnology, need));
        g_technologies[0]->applications.push_back(std::move(tech));
        return *g_technologies[0]->applications.back();
    }
    static const CBuilding& Slot(int province, int type) {
        return (*GetProvince(province)).GetBuilding(type);
    }

    CVQAliens m_aliens;
};

TEST_F(AlienBasesTest, TheHomeProvinceGetsAnAirBaseAndTheNearestPortANavalBase) {
    struct Case {
        const char* name;
        bool capitalHeld;
        bool port;
        int home;
    };
    const Case cases[] = {
        {"capital held, no port", true, false, 4},
        {"capital lost: the second capital", false, false, 3},
        {"a port at the area's head", true, true, 4},
    };
    for (const Case& c : cases) {
        for (int id = 1; id <= 4; ++id) {
            // A reference to the slot itself, so that the assignment below changes the province
            // and not a copy of the pointer.
            CBuilding*& air = (*m_map)[id].buildings[kBuildingTypeAirBase];
            // Empty slots all point at one shared building, which must not be deleted. A real one
            // is deleted and the slot set back at once, so no row starts with the base of the row
            // before.
            if (air != &GetEmptyBuilding()) delete air;
            air = &GetEmptyBuilding();
            (*m_map)[id].SetNavalBase(nullptr);
            (*m_map)[id].hasNavalBase = 0;
        }
        // Giving province 4 to the first country is what makes the capital lost, and the home
        // province then falls back to 3.
        m_map->SetController(4, c.capitalHeld ? kAnswerAliens : kFirst);
        m_map->SetPort(4, c.port ? kSea : 0);
        m_aliens.OnTimerDay(nullptr);
        for (int id = 1; id <= 4; ++id) {
            const CBuilding& air = Slot(id, kBuildingTypeAirBase);
            if (id == c.home) {
                EXPECT_TRUE(air.IsAirBase()) << c.name;
                EXPECT_EQ(air.location, c.home) << c.name;
                // The expected size is whatever the cap makes of 10. The check after it is needed
                // because a cap of 0 would satisfy this one with an empty base.
                EXPECT_FLOAT_EQ(air.currentSize, CBuilding::CapLevel(air, 10.0f)) << c.name;
                EXPECT_GT(air.currentSize, 0.0f) << c.name;
            } else {
                EXPECT_EQ(air.type, 0) << c.name << ", province " << id;
            }
            // A naval base is expected in the last row alone, and there just in province 4. The
            // building and the hasNavalBase flag have to agree.
            const bool naval = c.port && id == 4;
            EXPECT_EQ(Slot(id, kBuildingTypeNavalBase).IsNavalBase(), naval) << c.name << ", province " << id;
            EXPECT_EQ((*m_map)[id].hasNavalBase != 0, naval) << c.name << ", province " << id;
        }
        // A base that stands is left alone the next day.
        const CBuilding* standing = &Slot(c.home, kBuildingTypeAirBase);
        m_aliens.OnTimerDay(nullptr);
        // The addresses are compared, so a base replaced by an equal new one would fail as well.
        EXPECT_EQ(&Slot(c.home, kBuildingTypeAirBase), standing) << c.name;
    }
    for (int id = 1; id <= 4; ++id) m_map->SetPort(id, 0);
}

TEST_F(AlienBasesTest, EachDayTheAliensLearnWhatIsWithinReach) {
    AddTech(5001);
    AddTech(5002, {5001});
    AddTech(5003, {5002});
    const auto known = [&] {
        std::vector<int> ids;
        for (auto it = m_aliens.techapps.Begin(); it.IsValid(); it.Next()) ids.push_back(it.Get().id);
        return ids;
    };
    m_aliens.OnTimerDay(nullptr);
    // All three are of the current year, but 5002 needs 5001 and 5003 needs 5002. What is learnt
    // today opens the next step on a later day, so the first day yields 5001 alone.
    EXPECT_EQ(known(), (std::vector<int>{5001}));
    m_aliens.OnTimerDay(nullptr);
    m_aliens.OnTimerDay(nullptr);
    // Two more days complete the chain. This further one has nothing left to offer and shows that
    // no technology is entered twice.
    m_aliens.OnTimerDay(nullptr);
    EXPECT_EQ(known(), (std::vector<int>{5001, 5002, 5003})) << "each once";
}

// The day's effects run once everything within reach is known: one that deactivates an
// application of a later area does not hide it on the host alone (a client learns it before any
// effect reaches it).
TEST_F(AlienBasesTest, ADaysEffectsDoNotHideWhatALaterAreaOffersThatDay) {
    CTechnologyApp& first = AddTech(5001);
    first.effects = std::make_unique<CVQCommandList>();
    auto deactivate = std::make_unique<CVQCommand>();
    deactivate->type = 221;
    // The command names its target by number, here the application placed in the second area
    // below.
    deactivate->which = 5010;
    first.effects->commands.push_back(std::move(deactivate));
    auto later = std::make_unique<CTechnologyApp>();
    later->SetID(CVQID(kIdTypeTechnology, 5010));
    later->year = GetCurrentDate().GetYear();
    g_technologies[1]->applications.push_back(std::move(later));
    m_aliens.OnTimerDay(nullptr);
    // Runs the work that has fallen due, so the effect of 5001 has had its chance before the
    // checks.
    g_scheduler.RunAllDue();
    EXPECT_TRUE(m_aliens.techapps.Contains(CVQID(kIdTypeTechnology, 5001)));
    EXPECT_TRUE(m_aliens.techapps.Contains(CVQID(kIdTypeTechnology, 5010))) << "learnt the same day";
}

TEST_F(AlienBasesTest, OnANetworkClientTheAliensKeepStepButNeitherSpawnNorThinkNorGoToWar) {
    AddTech(5001);
    SNetworkStack stack(ENetworkSeat::kHost, 2);
    struct Case {
        const char* name;
        bool host;
    };
    // The client row has to come first: the host row starts the king, which would then still be
    // active. The base and technology gained as a client also remain for the host row.
    for (const Case& c : {Case{"client", false}, Case{"host", true}}) {
        stack.peer.m_host = c.host ? 1 : 0;
        m_recorder.sent.clear();
        // Units spawned in one row stay, so the row is judged by the difference and not by the
        // total.
        const int before = m_aliens.GetUnitList().GetCount();
        m_aliens.StartAI();
        EXPECT_EQ(m_aliens.GetUnitList().GetCount() - before, c.host ? 32 : 0) << c.name;
        EXPECT_EQ(m_aliens.king->IsActive(), c.host) << c.name;
        // Countries in an alliance are always attacked: the second one joins one.
        CVQAlliance alliance;
        AI(kSecond).alliance = &alliance;
        // Drops what StartAI sent, so that the wars counted below come from the daily step.
        m_recorder.sent.clear();
        m_aliens.OnTimerDay(nullptr);
        // The alliance lives only until the end of this row, so the country must let go of it
        // first.
        AI(kSecond).alliance = nullptr;
        int wars = 0;
        for (const SSentRequest& request : m_recorder.sent)
            wars += request.type == _CVQEVT_REQ_SETUP_WAR_ ? 1 : 0;
        EXPECT_EQ(wars > 0, c.host) << c.name;
        // Bases and knowledge are kept on every machine.
        EXPECT_TRUE(Slot(4, kBuildingTypeAirBase).IsAirBase()) << c.name;
        EXPECT_TRUE(m_aliens.techapps.Contains(CVQID(kIdTypeTechnology, 5001))) << c.name;
    }
}

TEST_F(CountryAnswersTest, OnlyALandAreaOfAComputerCountryWithAKingSeesItsSeaNeighbour) {
    CVQSeaArea sea;
    CVQLakeArea lake;
    CVQLandArea empty;
    struct Case {
        const char* name;
        CVQOwnerArea* area;
        CVQOwnerArea* neighbour;
        int controller;  // of the second area's provinces
        bool sees;
    };
    const Case cases[] = {
        {"a computer's land beside the sea", &m_areas[0], &sea, kSecond, true},
        {"another computer's land", &m_areas[1], &sea, kSecond, true},
        {"a lake is no sea", &m_areas[0], &lake, kSecond, false},
        {"land beside land", &m_areas[0], &m_areas[1], kSecond, false},
        {"the sea's own neighbour", &sea, &sea, kSecond, false},
        {"an area without owner", &empty, &sea, kSecond, false},
        {"a human's land", &m_areas[1], &sea, kHuman, false},
    };
    for (const Case& c : cases) {
        // Provinces 5 up to the sea make up the second area. Their controller is set in each row,
        // and handing them to the human is what turns that area from a computer's land into a
        // human's.
        for (int id = 5; id < kSea; ++id) m_map->SetController(id, c.controller);
        EXPECT_EQ(AIAreaSeaNeighbour(c.area, c.neighbour), c.sees ? &sea : nullptr) << c.name;
    }
    // A country whose king is gone no longer sees it.
    AI(kFirst).king.reset();
    EXPECT_EQ(AIAreaSeaNeighbour(&m_areas[0], &sea), nullptr);
}

}  // namespace
