/*
 * Covers the diplomacy of the game from the script blocks to the event handlers: alliances, wars,
 * treaties, peace offers and relations. Data tests read a block, print it and often read it again.
 * Operation tests fill the lists of g_global, rebuild the per-pair relation flags from them with
 * RecomputeRelationFlags where needed, and then call a country's method or send it a record event.
 * Some handlers push further events to g_scheduler, so a test that needs those effects must run
 * them with RunPushed before it looks. Lists, flags, costs and messages are global and have to be
 * emptied or restored between tests.
 */
#include "CountryTestSupport.h"

#include "AIListener.h"

#include "core/GameClock.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "military/Unit.h"
#include "events/servers/ServerEvents.h"
#include "platform/Timer.h"
#include "rules/ModifierDescriptions.h"
#include "shell/GameMessages.h"

#include <stdexcept>

namespace {

// A type of its own lets the malformed-block test catch the reader's failure and nothing else.
struct SDipFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Installed as the reader's fail handler: throwing unwinds out of Read at the first error, so a
// test can go on with the next block.
[[noreturn]] void ThrowDipFailure(const std::string& report) { throw SDipFailure(report); }

const int kDipEng = CountryIdFromTag("ENG");
const int kDipFra = CountryIdFromTag("FRA");
const int kDipGer = CountryIdFromTag("GER");
const int kDipIta = CountryIdFromTag("ITA");
const int kDipSov = CountryIdFromTag("SOV");

// Five countries in March 1938. Objects a test adds to the lists of g_global belong to the
// fixture, which deletes them in TearDown; a test that deletes one itself must take it off its
// list as well.
class DiplomacyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_world.Rules();
        SetIDGenerator(CVQID(), 0);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(CGameDate(0, 12, 2, 1938));
        // The start date decides what a relation block may hold: a guarantee dated 1937 is dropped
        // on reading, one of 1935 is kept.
        g_global->SetStartDate(CGameDate(0, 0, 0, 1936));
        for (int id : {kDipEng, kDipFra, kDipGer, kDipIta, kDipSov}) m_world.AddCountry(id);
        CScriptReader::SetFailHandler(ThrowDipFailure);
    }
    void TearDown() override {
        CScriptReader::SetFailHandler(nullptr);
        // The lists hold plain pointers, so the values are deleted before RemoveAll drops the
        // nodes; after it there would be no way left to reach them.
        for (auto* node = g_global->wars.GetHeadNode(); node; node = node->next) delete node->value;
        g_global->wars.RemoveAll();
        for (auto* node = g_global->alliances.GetHeadNode(); node; node = node->next) delete node->value;
        g_global->alliances.RemoveAll();
        for (auto* node = g_global->treaties.GetHeadNode(); node; node = node->next) delete node->value;
        g_global->treaties.RemoveAll();
        for (auto* node = g_global->peaceOffers.GetHeadNode(); node; node = node->next) delete node->value;
        g_global->peaceOffers.RemoveAll();
        // Events a test left unrun would otherwise fire in the next test, on countries of another
        // world.
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        CGameClock::Stop();
    }

    CVQCountry& C(int id) { return *GetCountry(id); }

    // Reads the block body (after its "{") with the object's reader and prints it again.
    template <class T>
    std::string Reprint(T& object, const std::string& body) {
        CScriptReader reader;
        reader.OpenText(body + " }", "block.txt");
        // A malformed body leaves here through ThrowDipFailure, which fails the test that called.
        object.Read(&reader);
        return Printed(object.ToScript(), m_folder);
    }

    // Links both ways, the member list and the alliance pointer of each country, with the first id
    // as leader. It sets no allied flags, so a test that needs them calls RecomputeRelationFlags.
    CVQAlliance* NewAlliance(std::initializer_list<int> members) {
        auto* alliance = new CVQAlliance(false);
        for (int id : members) alliance->GetMembers().AddTail(id);
        g_global->alliances.AddTail(alliance);
        for (int id : members) C(id).alliance = alliance;
        return alliance;
    }

    // Puts the war in the list and dates it today but leaves the war flags of the pairs and the
    // war summaries alone, so RecomputeRelationFlags has to follow where a test needs the flags.
    CVQWar* NewWar(std::initializer_list<int> attackers, std::initializer_list<int> defenders) {
        auto* war = new CVQWar();
        war->GetAttackers().AssignNewID();
        war->GetDefenders().AssignNewID();
        for (int id : attackers) war->GetAttackers().GetMembers().AddTail(id);
        for (int id : defenders) war->GetDefenders().GetMembers().AddTail(id);
        war->SetDates(GetCurrentDate());
        g_global->wars.AddTail(war);
        return war;
    }

    // Runs the war set-up event as the diplomacy server publishes it.
    void SetUpWar(int attacker, int defender) {
        // The counter is raised before each copy, so the war and its two sides get three
        // consecutive new identities, which the record then carries to the handler.
        ++g_nextDynamicId.id;
        const CVQID war = g_nextDynamicId;
        ++g_nextDynamicId.id;
        const CVQID sideA = g_nextDynamicId;
        ++g_nextDynamicId.id;
        const CVQID sideD = g_nextDynamicId;
        CVQRecordEvent event(_CVQEVT_EXEC_SETUP_WAR_, C(attacker).GetID());
        event.SetID(Rec::kWarFirst, war)
            .SetID(Rec::kWarSecond, sideA)
            .SetID(Rec::kWarThird, sideD)
            .SetI32(Rec::kWarAttacker, attacker)
            .SetI32(Rec::kWarDefender, defender);
        EXPECT_EQ(C(attacker).HandleEvent(&event), kEventConsumed);
    }

    // Runs the events the handlers pushed for this machine.
    void RunPushed() {
        g_scheduler.RunAllDue();
    }

    CRulesFolder m_folder;
    CCountryWorld m_world;
};

// ---- Blocks --------------------------------------------------------------------------------------

TEST_F(DiplomacyTest, AllianceBlockKeepsMembersInOrderOnceAndDropsPendingOffers) {
    CVQAlliance alliance(false);
    // A count of pending offers set before the read, which the printed block does not hold: the
    // copy read back below starts with 0.
    alliance.m_pendingOffers = 2;
    // ENG is listed twice and must count once; tags may be parted by a comma or by a space alone.
    const std::string first =
        Reprint(alliance, "id = { type = 4712 id = 77 } name = \"Entente\" defensive = yes exception = ITA "
                          "participant = { ENG, ENG FRA }");
    EXPECT_EQ(alliance.GetID(), CVQID(kIdTypeFirstDynamic, 77));
    ASSERT_EQ(alliance.GetMemberCount(), 2);
    EXPECT_EQ(alliance.GetLeader(), kDipEng);
    EXPECT_TRUE(alliance.m_defensive);
    EXPECT_EQ(alliance.m_exception, kDipIta);

    CVQAlliance again;
    // Reprint wants the text after the opening brace, so everything up to the first brace is cut
    // off before the second read.
    EXPECT_EQ(Reprint(again, first.substr(first.find('{') + 1)), first) << "write, read, write";
    EXPECT_EQ(again.m_pendingOffers, 0);
    again.ClearID();
}

TEST_F(DiplomacyTest, AllianceWithoutIdentityTakesTheNextDynamicOne) {
    // The counter holds the last identity given out, so the next is 41.
    g_nextDynamicId = CVQID(kIdTypeFirstDynamic, 40);
    CVQAlliance alliance;
    Reprint(alliance, "participant = { GER }");
    EXPECT_EQ(alliance.GetID(), CVQID(kIdTypeFirstDynamic, 41));
}

TEST_F(DiplomacyTest, MalformedBlocksGiveTheReadersError) {
    struct Case {
        const char* kind;
        const char* body;
        const char* message;
    };
    // Each message is a piece of the expected error, matched with its capitals: the readers
    // differ, as in "Illegal Tag" for an alliance, "illegal tag" for a war and "Illegal tag" for a
    // peace offer.
    const Case cases[] = {
        {"alliance", "participant = { XXX }", "Illegal Tag"},
        {"alliance", "participant = ENG", "No Left Curly"},
        {"alliance", "colour = red", "Illegal thingie"},
        {"war", "attackers = ENG", "no left curly"},
        {"war", "colour = red", "WAR : Unexpected field"},
        {"war", "attackerscore = { XXX = { ENG = 3 } }", "illegal tag"},
        {"relation", "tag = ENG refusetrade = maybe", "Illegal argument"},
        {"relation", "tag = ENG colour = red", "Relation : Unexpected field"},
        {"peace", "provinces = { 0 }", "Illegal province id"},
        {"peace", "newowners = { XXX }", "Illegal tag"},
        {"peace", "puppet = maybe", "Illegal argument"},
        {"peace", "colour = red", "Peace : Unexpected field"},
    };
    for (const Case& c : cases) {
        CScriptReader reader;
        reader.OpenText(std::string(c.body) + " }", "block.txt");
        const std::string kind = c.kind;
        try {
            if (kind == "alliance") {
                CVQAlliance alliance;
                alliance.Read(&reader);
            } else if (kind == "war") {
                CVQWar war;
                war.Read(&reader);
            } else if (kind == "relation") {
                CVQDipRelation relation;
                relation.Read(&reader);
            } else {
                CVQPeaceOffer offer;
                offer.Read(&reader);
            }
            // Reached when the reader did not throw, which means it took a bad block.
            ADD_FAILURE() << c.kind << ": " << c.body << " was accepted";
        } catch (const SDipFailure& failure) {
            EXPECT_NE(std::string(failure.what()).find(c.message), std::string::npos) << failure.what();
        }
    }
}

TEST_F(DiplomacyTest, WarBlockRoundTripsWithItsScores) {
    CVQWar war;
    // A score block is keyed by the country that scored and then by its enemy: ITA has 6 against
    // SOV and 95 against FRA in the attackers' table, SOV has 3 against ITA in the defenders'.
    const std::string first = Reprint(
        war, "id = { type = 4712 id = 9 } date = { year = 1937 month = may day = 3 hour = 0 } "
             "enddate = { year = 1938 month = may day = 3 hour = 0 } "
             "attackerscore = { ITA = { SOV = 6 FRA = 95 } } defenderscore = { SOV = { ITA = 3 } } "
             "attackers = { id = { type = 4712 id = 10 } participant = { ITA } } "
             "defenders = { id = { type = 4712 id = 11 } participant = { SOV FRA } }");
    ASSERT_TRUE(war.HasBothSides());
    // GetScoreRow finds the table by the side a country is on, so one call serves an attacker and
    // a defender.
    EXPECT_EQ(war.GetScoreRow(kDipIta).counters[kDipSov], 6);
    EXPECT_EQ(war.GetScoreRow(kDipSov).counters[kDipIta], 3);
    EXPECT_EQ(war.GetDefenders().GetMemberCount(), 2);
    CVQWar again;
    again.ClearID();
    EXPECT_EQ(Reprint(again, first.substr(first.find('{') + 1)), first);
}

TEST_F(DiplomacyTest, WarReadWithoutASideIsNotListed) {
    CScriptReader reader;
    // There is no defenders block, so the war has one side and must not reach the list, where the
    // flag rebuild would look for two.
    reader.OpenText("globaldata = { war = { attackers = { participant = { ITA } } } }", "block.txt");
    ASSERT_EQ(reader.ReadAssignment(), 1);
    g_global->Read(&reader);
    EXPECT_TRUE(g_global->wars.IsEmpty());
    RecomputeRelationFlags();  // walks the list: nothing half-read there
}

TEST_F(DiplomacyTest, RelationBlocksWriteOnlyWhatDiffersFromTheDefault) {
    CVQDiplomacy& record = C(kDipEng).GetDiplomacy();
    record.relations[kDipFra].relation = 120.0f;
    record.relations[kDipFra].trade = 1;
    record.relations[kDipGer].nonAggression = 1;  // derived: never written
    record.relations[kDipSov].frustration = 3.0f;
    record.relations[kDipSov].guaranteed = CGameDate(0, 0, 0, 1935);
    const std::string printed = Printed(record.ToScript(), m_folder);
    EXPECT_NE(printed.find("FRA"), std::string::npos);
    EXPECT_NE(printed.find("SOV"), std::string::npos);
    EXPECT_EQ(printed.find("GER"), std::string::npos);

    // The text is read into a different country, whose record begins with defaults, so what it
    // shows afterwards came from the block. The entries are keyed by tag, which is why France ends
    // up with a relation of 120 to itself.
    CVQCountry& fra = C(kDipFra);
    CScriptReader reader;
    OpenBody(reader, printed);
    fra.GetDiplomacy().Read(&reader);
    EXPECT_FLOAT_EQ(fra.GetRelation(kDipFra).relation, 120.0f);
    EXPECT_TRUE(fra.GetRelation(kDipFra).trade);
    EXPECT_FLOAT_EQ(fra.GetRelation(kDipSov).frustration, 3.0f);
    EXPECT_EQ(fra.GetRelation(kDipSov).guaranteed.GetYear(), 1935);
}

TEST_F(DiplomacyTest, GuaranteeLaterThanTheStartDateIsDropped) {
    CVQDipRelation relation;
    CScriptReader reader;
    // The game's start date is 1936, so a guarantee of 1937 falls away and the date keeps its
    // default, year 0.
    reader.OpenText("tag = ENG guaranteed = { year = 1937 month = may day = 0 hour = 0 } }", "block.txt");
    relation.Read(&reader);
    EXPECT_EQ(relation.guaranteed.GetYear(), 0);
}

TEST_F(DiplomacyTest, PeaceOfferBlockRoundTripsAndLeavesOutEmptyProvinceLists) {
    CVQPeaceOffer offer;
    // Set before the read to show that reading an offer resets the count.
    offer.m_offered = 3;
    const std::string first =
        Reprint(offer, "war = { type = 4712 id = 5 } from = ITA to = SOV type = 1 value = 12 "
                       "provinces = { 3, 4 } newowners = { ITA ITA } annexation = no puppet = yes continent = 2");
    EXPECT_EQ(offer.m_offered, 0);
    EXPECT_EQ(offer.m_continent, 2);
    CVQPeaceOffer again;
    EXPECT_EQ(Reprint(again, first.substr(first.find('{') + 1)), first);

    CVQPeaceOffer empty;
    const std::string bare = Reprint(empty, "from = ITA to = SOV");
    EXPECT_EQ(bare.find("provinces"), std::string::npos);
    EXPECT_EQ(bare.find("newowners"), std::string::npos);
}

// ---- Alliances ------------------------------------------------------------------------------------

TEST_F(DiplomacyTest, ActivityAndMembershipFollowKindOffersAndSize) {
    // A fixed alliance is active with no members at all, while an ordinary one needs two members
    // or one member and a pending offer. IsMember asks for activity too, which is why the lone
    // country counts as a member only from the offer on.
    CAxis axis;
    EXPECT_TRUE(axis.IsActive());
    EXPECT_FALSE(axis.IsMember(kDipGer));
    CVQAlliance single(false);
    single.GetMembers().AddTail(kDipGer);
    EXPECT_FALSE(single.IsMember(kDipGer)) << "one member, no offer";
    single.m_pendingOffers = 1;
    EXPECT_TRUE(single.IsMember(kDipGer));
    // A fixed alliance held by the rules is active whatever object holds it.
    CVQAlliance held(false);
    // held is a local object, so the global pointer must be put back before the test ends.
    CVQAlliance* const formerAllies = g_global->allies;
    g_global->allies = &held;
    EXPECT_TRUE(held.IsActive());
    g_global->allies = formerAllies;
}

TEST_F(DiplomacyTest, AfterLoadingOnlyActiveAlliancesBecomeTheirMembersAlliance) {
    CVQAlliance* pair = NewAlliance({kDipEng, kDipFra});
    CVQAlliance* lone = NewAlliance({kDipGer});
    // NewAlliance has set these pointers; clearing them leaves LinkAllianceMembers as the one
    // thing that can bring them back.
    for (int id : {kDipEng, kDipFra, kDipGer}) C(id).alliance = nullptr;
    LinkAllianceMembers();
    EXPECT_EQ(C(kDipEng).alliance, pair);
    EXPECT_EQ(C(kDipFra).alliance, pair);
    EXPECT_EQ(C(kDipGer).alliance, nullptr) << "one member and no offer";
    lone->m_pendingOffers = 1;
    LinkAllianceMembers();
    EXPECT_EQ(C(kDipGer).alliance, lone);
}

TEST_F(DiplomacyTest, PromoteHumanLeaderMovesTheFirstHumanToTheHead) {
    struct Case {
        int human;
        std::vector<int> expected;
    };
    // human is 0 where no member is played by a person, and the order must then stay as it was.
    // With the Soviet Union played, it moves from third place to the head and the other two keep
    // their order.
    const Case cases[] = {{kDipSov, {kDipSov, kDipEng, kDipFra}}, {0, {kDipEng, kDipFra, kDipSov}}};
    for (const Case& c : cases) {
        CVQAlliance alliance(false);
        for (int id : {kDipEng, kDipFra, kDipSov}) alliance.GetMembers().AddTail(id);
        g_humanPlayerFlags[kDipSov] = c.human ? 1 : 0;
        alliance.PromoteHumanLeader();
        std::vector<int> order;
        for (auto* node = alliance.GetMembers().GetHeadNode(); node; node = node->next) order.push_back(node->value);
        EXPECT_EQ(order, c.expected);
    }
    g_humanPlayerFlags[kDipSov] = 0;
}

// Only at an hour, which every machine runs at the same point: a frame's tick or any other event
// comes at a moment of each machine's own.
TEST_F(DiplomacyTest, LoneAllianceDissolvesAtTheNextHourUnlessAnOfferIsPending) {
    CVQAlliance* alliance = NewAlliance({kDipGer});
    alliance->m_pendingOffers = 1;
    CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID);
    g_global->HandleEvent(&hour);
    ASSERT_EQ(g_global->alliances.GetCount(), 1);
    // With the offer gone the alliance has one member and nothing to wait for, but it goes at the
    // next hour event and not at the tick.
    alliance->m_pendingOffers = 0;
    CVQRecordEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    g_global->HandleEvent(&tick);
    ASSERT_EQ(g_global->alliances.GetCount(), 1) << "a frame's tick leaves it";
    g_global->HandleEvent(&hour);
    EXPECT_TRUE(g_global->alliances.IsEmpty());
    EXPECT_EQ(C(kDipGer).alliance, nullptr);
}

// ---- Flags and drift ------------------------------------------------------------------------------

TEST_F(DiplomacyTest, FlagsComeFromAlliancesWarsAndOffers) {
    CVQAlliance* alliance = NewAlliance({kDipEng, kDipFra});
    // Germany and Italy share a side and no alliance, so sameSide can come from the war alone.
    NewWar({kDipGer, kDipIta}, {kDipSov});
    auto* offer = new CVQPeaceOffer;
    offer->m_from = kDipIta;
    offer->m_to = kDipSov;
    g_global->peaceOffers.AddTail(offer);
    RecomputeRelationFlags();
    EXPECT_TRUE(C(kDipEng).GetRelation(kDipFra).allied);
    EXPECT_TRUE(C(kDipGer).GetRelation(kDipIta).sameSide);
    EXPECT_TRUE(C(kDipSov).GetRelation(kDipGer).war);
    EXPECT_TRUE(C(kDipIta).GetRelation(kDipSov).war);
    // The flag sits on the receiver's entry for the country the offer is from; Germany, in the
    // same war, gets no such flag.
    EXPECT_TRUE(C(kDipSov).GetRelation(kDipIta).peaceOffer);
    EXPECT_FALSE(C(kDipGer).GetRelation(kDipSov).peaceOffer);

    alliance->m_dissolved = true;
    RecomputeRelationFlags();
    EXPECT_FALSE(C(kDipEng).GetRelation(kDipFra).allied) << "a dissolved alliance gives no flags";
}

TEST_F(DiplomacyTest, WarWhoseSideEmptiedIsDeleted) {
    NewWar({kDipGer}, {kDipSov});
    // Destroying the country empties the defending side, and the rebuild then takes the war out of
    // the list, so a pointer to a war must not be kept across RecomputeRelationFlags.
    m_world.Destroy(C(kDipSov));
    RecomputeRelationFlags();
    EXPECT_TRUE(g_global->wars.IsEmpty());
}

TEST_F(DiplomacyTest, DriftRunsOnEverySixthDayTowardTheGovernmentTarget) {
    // Same government everywhere: target 80, rate 1 + (4 - 5) x -0.2 = 1.2.
    struct Case {
        int day;
        float value;
        float expected;
    };
    // From below, a step may overshoot the target: 79 + 1.2 = 80.2. From above, 81 ends at exactly
    // 80 and not under it. Far below, -10 + 1.2 gives -8.8. Day 7 is no multiple of six, so 79
    // stays as it is.
    const Case cases[] = {{0, 79.0f, 80.2f}, {6, 81.0f, 80.0f}, {12, 80.0f, 80.0f}, {7, 79.0f, 79.0f},
                          {24, -10.0f, -8.8f}};
    for (const Case& c : cases) {
        g_gameClock->SetDate(CGameDate(0, c.day, 3, 1938));
        CVQCountry& eng = C(kDipEng);
        for (int id : {kDipFra, 0, kPseudoCountry, kRebelCountry}) eng.GetRelation(id).relation = c.value;
        CVQRecordEvent day(_CVQEVT_TIMER_DAY_, eng.GetID());
        eng.GetDiplomacy().HandleEvent(&day);
        EXPECT_NEAR(eng.GetRelation(kDipFra).relation, c.expected, 1e-4) << "day " << c.day;
        for (int id : {0, kPseudoCountry, kRebelCountry})
            EXPECT_FLOAT_EQ(eng.GetRelation(id).relation, c.value) << "id " << id << " never drifts";
    }
}

TEST_F(DiplomacyTest, FrustrationRisesWhileDislikedAndThenDecays) {
    CVQCountry& eng = C(kDipEng);
    // A relation of -100 raises frustration to 3 on day 0, and by day 6, the next multiple of six,
    // it is back at 0.
    eng.GetRelation(kDipGer).relation = -100.0f;
    CVQRecordEvent day(_CVQEVT_TIMER_DAY_, eng.GetID());
    g_gameClock->SetDate(CGameDate(0, 0, 3, 1938));
    eng.GetDiplomacy().HandleEvent(&day);
    EXPECT_FLOAT_EQ(eng.GetRelation(kDipGer).frustration, 3.0f);
    g_gameClock->SetDate(CGameDate(0, 6, 3, 1938));
    eng.GetDiplomacy().HandleEvent(&day);
    EXPECT_FLOAT_EQ(eng.GetRelation(kDipGer).frustration, 0.0f);
}

// ---- Costs and scores -------------------------------------------------------------------------------

TEST_F(DiplomacyTest, ActionCostScalesWithInterventionismAndHalvesForTheComputer) {
    // Action 0 costs 100 and action 1 costs 200,000; the table has two entries, so type 5 lies
    // outside it and costs nothing, like -1.
    g_diplomaticActionCosts = {-100.0f, -200000.0f};
    struct Case {
        int type;
        int interventionism;
        bool human;
        int expected;
    };
    // Interventionism 5 is the neutral point and a step is a tenth: 9 gives 100 x (1 - 0.4) = 60,
    // 0 gives 100 x (1 + 0.5) = 150. A computer pays half, 100 becoming 50.
    const Case cases[] = {
        {0, 5, true, 100}, {0, 9, true, 60}, {0, 0, true, 150}, {0, 5, false, 50}, {5, 5, true, 0}, {-1, 5, true, 0},
    };
    for (const Case& c : cases) {
        CVQCountry& eng = C(kDipEng);
        eng.policy->interventionism = c.interventionism;
        g_humanPlayerFlags[kDipEng] = c.human ? 1 : 0;
        EXPECT_EQ(eng.GetDiplomacy().GetActionCost(c.type, 0, kDipFra), c.expected)
            << c.type << " " << c.interventionism << " " << c.human;
    }
    EXPECT_EQ(C(kDipEng).GetDiplomacy().GetActionCost(0, 0, 399), 0) << "no target";
    // A payment above 100,000 is not charged.
    const float before = C(kDipEng).money;
    CVQRecordEvent propose(_CVQEVT_DIPLOMATIC_EVENT_, C(kDipFra).GetID());
    // The last case left England played by a person at interventionism 5, so action 1 is priced in
    // full, 200,000, and lands above the limit.
    propose.SetI32(26, 1).SetI32(30, 0).SetI32(34, kDipEng).SetI32(38, kDipFra);
    C(kDipFra).HandleEvent(&propose);
    EXPECT_FLOAT_EQ(C(kDipEng).money, before);
    g_humanPlayerFlags[kDipEng] = 0;
    g_diplomaticActionCosts.clear();
}

TEST_F(DiplomacyTest, ScoreIsZeroWithoutProvincesAndCountsCapitals) {
    m_world.MakeProvinces(5);
    CVQWar* war = NewWar({kDipGer}, {kDipSov});
    // Neither country owns a province yet, so there is nothing to weigh and the score is 0.
    EXPECT_EQ(war->ComputeScore(kDipGer), 0);
    // The Soviet capital 3 is held by Germany: every province of value is the enemy's.
    CVQCountry& sov = C(kDipSov);
    sov.ownedprovinces = {3, 4};
    sov.capital = 3;
    m_world.Province(3).AssignOwner(&sov);
    m_world.Province(3).AssignController(&C(kDipGer));
    m_world.Province(4).AssignOwner(&sov);
    m_world.Province(4).AssignController(&sov);
    // The test fixes the sign and the range, not the exact share, and then asks for the same
    // number with the opposite sign from the other side.
    const int score = war->ComputeScore(kDipGer);
    EXPECT_GT(score, 20);
    EXPECT_LE(score, 100);
    EXPECT_EQ(war->ComputeScore(kDipSov), -score);
}

TEST_F(DiplomacyTest, CopyCountryCapsTheCopiedColumn) {
    CVQWarScoreDB table;
    table.rows[kDipGer].counters[kDipSov] = 120;
    table.rows[kDipSov].counters[kDipGer] = 120;
    // Italy takes over the Soviet figures. What Germany scored against the Soviet Union goes into
    // Italy's column limited to 95, so 120 becomes 95, while what the Soviet Union scored itself
    // is copied into Italy's row as it is, 120 included.
    table.CopyCountry(kDipIta, kDipSov);
    EXPECT_EQ(table.rows[kDipGer].counters[kDipIta], 95);
    EXPECT_EQ(table.rows[kDipGer].counters[kDipSov], 120) << "the source stays";
    EXPECT_EQ(table.rows[kDipIta].counters[kDipGer], 120) << "the row is copied whole";
}

// ---- Operations ---------------------------------------------------------------------------------------

TEST_F(DiplomacyTest, JoiningRaisesLowRelationsOnceAndTwiceChangesNothing) {
    CVQAlliance* alliance = NewAlliance({kDipEng});
    C(kDipEng).alliance = nullptr;
    C(kDipFra).GetRelation(kDipEng).relation = -180.0f;
    C(kDipEng).JoinAlliance(kDipFra, alliance->GetID());
    // The second call finds France a member already. The first raised -180 to -145; a second raise
    // would show in the relation, a second entry in the member count.
    C(kDipEng).JoinAlliance(kDipFra, alliance->GetID());
    EXPECT_EQ(alliance->GetMemberCount(), 2);
    EXPECT_FLOAT_EQ(C(kDipFra).GetRelation(kDipEng).relation, -145.0f);
}


// An accepted join makes the newcomer every member's ally at once, both ways, so it can no longer
// declare war on them; leaving takes that back.
TEST_F(DiplomacyTest, AnAcceptedJoinMakesTheNewcomerEveryMembersAllyAtOnce) {
    CVQAlliance* pact = NewAlliance({kDipIta, kDipSov});
    RecomputeRelationFlags();
    ASSERT_FALSE(C(kDipGer).IsAlliedWith(kDipIta));
    // kAllianceSecond names the country that joins or leaves, while the addressee differs: a
    // member receives the join, the leaver itself receives the leave.
    auto allianceEvent = [&](uint16_t type, int addressee) {
        auto event = std::make_unique<CVQRecordEvent>(type, C(addressee).GetID());
        event->SetID(Rec::kAllianceID, pact->GetID()).SetI32(Rec::kAllianceSecond, kDipGer);
        return event;
    };
    EXPECT_EQ(C(kDipIta).HandleEvent(allianceEvent(_CVQEVT_EXEC_JOIN_ALLIANCE_, kDipIta).get()), kEventConsumed);
    for (int member : {kDipIta, kDipSov}) {
        SCOPED_TRACE(member);
        EXPECT_TRUE(C(kDipGer).IsAlliedWith(member));
        EXPECT_TRUE(C(member).IsAlliedWith(kDipGer));
        EXPECT_FALSE(C(kDipGer).CanDeclareWarOn(member, false));
    }
    EXPECT_FALSE(C(kDipGer).IsAlliedWith(kDipFra));

    // The flags must go back without a call to RecomputeRelationFlags here, so the handler has to
    // see to them itself.
    EXPECT_EQ(C(kDipGer).HandleEvent(allianceEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, kDipGer).get()), kEventConsumed);
    EXPECT_FALSE(C(kDipGer).IsAlliedWith(kDipIta));
    EXPECT_FALSE(C(kDipSov).IsAlliedWith(kDipGer));
}
// A country joining an alliance at war brings its puppet in, and the puppet joins the alliance's
// war before the join's handler returns: the host runs the join at once, a client from the host's
// packet, and an event the host had queued earlier must find the puppet at war on both.
TEST_F(DiplomacyTest, APuppetIsAtWarWithItsNewAlliesEnemiesWhenTheJoinReturns) {
    CVQAlliance* pact = NewAlliance({kDipIta, kDipSov});
    NewWar({kDipIta, kDipSov}, {kDipEng});
    RecomputeRelationFlags();
    // Germany joins and France follows as its puppet; France's own war flag is the one under test.
    C(kDipFra).overlord = kDipGer;
    ASSERT_FALSE(C(kDipFra).GetRelation(kDipEng).war);
    CVQRecordEvent join(_CVQEVT_EXEC_JOIN_ALLIANCE_, C(kDipIta).GetID());
    join.SetID(Rec::kAllianceID, pact->GetID()).SetI32(Rec::kAllianceSecond, kDipGer);
    EXPECT_EQ(C(kDipIta).HandleEvent(&join), kEventConsumed);
    // RunPushed must not be called before these checks: with it the test would also pass if the
    // puppet's join waited in the scheduler.
    EXPECT_EQ(C(kDipFra).alliance, pact);
    EXPECT_TRUE(C(kDipFra).GetRelation(kDipEng).war) << "the puppet's join ran with the handler";
}

// Leaving an alliance with the flag set makes peace for the leaver alone: its former leader
// fights on.
TEST_F(DiplomacyTest, LeavingAnAllianceAtWarMakesPeaceForTheLeaverAlone) {
    CVQAlliance* axis = NewAlliance({kDipGer, kDipIta});
    NewWar({kDipGer, kDipIta}, {kDipSov});
    RecomputeRelationFlags();
    // Marks Italy as being at war as a whole, beside the flag of the single pair.
    C(kDipIta).SetWarSummary(1);
    ASSERT_TRUE(C(kDipIta).GetRelation(kDipSov).war);
    auto leave = std::make_unique<CVQRecordEvent>(_CVQEVT_EXEC_LEAVE_ALLIANCE_, C(kDipIta).GetID());
    leave->SetID(Rec::kAllianceID, axis->GetID()).SetI32(Rec::kAllianceSecond, kDipIta).SetU8(Rec::kAllianceFlag, 1);
    EXPECT_EQ(C(kDipIta).HandleEvent(leave.get()), kEventConsumed);
    // Parts of the leave may be waiting in the scheduler, and the flags are rebuilt from the lists
    // so that they show who is still on a side.
    RunPushed();
    RecomputeRelationFlags();
    EXPECT_FALSE(C(kDipIta).GetRelation(kDipSov).war);
    EXPECT_TRUE(C(kDipGer).GetRelation(kDipSov).war);
    ASSERT_EQ(g_global->wars.GetCount(), 1);
    EXPECT_TRUE(g_global->wars.GetHead()->GetAttackers().IsMember(kDipGer));
    EXPECT_FALSE(g_global->wars.GetHead()->GetAttackers().IsMember(kDipIta));
}

TEST_F(DiplomacyTest, PeaceTwiceMakesOneTreatyAndWarKeepsOnlyThePact) {
    C(kDipGer).MakePeaceWith(kDipSov);
    // The same pair in the other order: the existing treaty has to be found whichever country is
    // named first, or the list would grow to two.
    C(kDipSov).MakePeaceWith(kDipGer);
    ASSERT_EQ(g_global->treaties.GetCount(), 1);
    EXPECT_EQ(g_global->treaties.GetHead()->m_type, CVQTreaty::kOther);
    C(kDipGer).StartWarWith(kDipSov);
    EXPECT_TRUE(g_global->treaties.IsEmpty()) << "war ends the peace treaty";

    ++g_nextDynamicId.id;
    auto* pact = new CVQTreaty(CVQTreaty::kNonAggression, g_nextDynamicId);
    pact->m_country1 = kDipEng;
    pact->m_country2 = kDipIta;
    g_global->treaties.AddTail(pact);
    C(kDipEng).StartWarWith(kDipIta);
    EXPECT_EQ(g_global->treaties.GetCount(), 1) << "a pact survives the declaration";
    EXPECT_TRUE(C(kDipEng).GetRelation(kDipIta).war);
    EXPECT_TRUE(C(kDipEng).GetWarSummary());
}

// Every machine runs peace and the renewal of a fixed alliance, each numbering in its own identity
// type: what they make must still carry one identity everywhere.
TEST_F(DiplomacyTest, PeaceTreatiesAndRenewedFixedAlliancesTakeTheSameIdentityOnEveryMachine) {
    std::vector<CVQID> treaties;
    std::vector<CVQID> renewed;
    for (int player : {0, 1}) {
        SCOPED_TRACE(player);
        // Numbers as the machine of this player would, with an identity type of its own, and the
        // shift of 17 makes its counter differ as well. An identity drawn from the local counter
        // would therefore differ between the two rounds.
        SetIDGenerator(CVQID(), player);
        g_nextDynamicId.id += 17 * player;  // the machines have given out different counts
        C(kDipGer).MakePeaceWith(kDipSov);
        C(kDipSov).MakePeaceWith(kDipGer);
        ASSERT_EQ(g_global->treaties.GetCount(), 1);
        treaties.push_back(g_global->treaties.GetHead()->GetID());
        // The treaty goes before the next round, which must make a new one from nothing.
        delete g_global->treaties.GetHead();
        g_global->treaties.RemoveAll();

        auto* axis = new CAxis;
        // The renewed alliance has to answer to this identity, since the lookup further down asks
        // for 77 and expects the new object.
        axis->SetID(CVQID(kIdTypeFirstDynamic, 77));
        g_global->axis = axis;
        g_global->alliances.AddTail(axis);
        axis->GetMembers().AddTail(kDipGer);
        C(kDipGer).alliance = axis;
        CVQRecordEvent destroy(_CVQEVT_EXEC_DESTROY_ALLIANCE_, C(kDipGer).GetID());
        destroy.SetID(Rec::kAllianceID, axis->GetID());
        EXPECT_EQ(C(kDipGer).HandleEvent(&destroy), kEventConsumed);
        ASSERT_NE(g_global->axis, nullptr);
        // The handler has replaced the object, so axis is compared as an address here and must not
        // be followed.
        EXPECT_NE(g_global->axis, axis);
        EXPECT_EQ(C(kDipGer).alliance, nullptr);
        EXPECT_EQ(g_global->alliances.GetCount(), 1);
        EXPECT_EQ(LookupDynamicObject(CVQID(kIdTypeFirstDynamic, 77)), g_global->axis);
        renewed.push_back(g_global->axis->GetID());
        // Off the list before the delete and the global pointer cleared, or TearDown would delete
        // the alliance a second time.
        g_global->alliances.Remove(g_global->axis);
        delete g_global->axis;
        g_global->axis = nullptr;
    }
    EXPECT_EQ(treaties[0], treaties[1]);
    EXPECT_EQ(treaties[0].type, kIdTypePeaceTreaty);
    EXPECT_EQ(renewed[0], renewed[1]);
}

TEST_F(DiplomacyTest, TreatiesExpireAfterTheirTerm) {
    g_gameClock->SetDate(CGameDate(0, 0, 2, 1938));
    CVQTreaty pact(CVQTreaty::kNonAggression, CVQID(kIdTypeFirstDynamic, 500));
    CVQTreaty peace(CVQTreaty::kOther, CVQID(kIdTypeFirstDynamic, 501));
    // A pact lasts two years, March 1938 to March 1940. A peace treaty lasts a year and 4320
    // hours, which at 720 hours a month is 18 months.
    EXPECT_EQ(pact.m_expiryDate.GetYear(), 1940);
    EXPECT_EQ(pact.m_expiryDate.GetMonth(), 2);
    EXPECT_EQ(peace.m_expiryDate.GetTotalHours(), CGameDate(0, 0, 2, 1939).GetTotalHours() + 4320);
}

// A pair going to war ends every treaty between them but the pact; a treaty expiring later
// rebuilds the flags only after the walk over the list, which that rebuild may shorten.
TEST_F(DiplomacyTest, WarEndsEveryTreatyOfThePairAndExpiryRebuildsAfterTheWalk) {
    g_gameClock->SetDate(CGameDate(0, 0, 2, 1938));
    // Adds a treaty by hand, without flags; the countries' own treaty lists are filled by the
    // ResetCountryNeighbourFlags call below.
    auto add = [](int type, int first, int second) {
        ++g_nextDynamicId.id;
        auto* treaty = new CVQTreaty(type, g_nextDynamicId);
        treaty->m_country1 = first;
        treaty->m_country2 = second;
        g_global->treaties.AddTail(treaty);
        return treaty;
    };
    CVQTreaty* trade = add(CVQTreaty::kTrade, kDipGer, kDipSov);
    // Named in the opposite order from the trade treaty, so the search for the pair's treaties
    // must look both ways.
    add(CVQTreaty::kOther, kDipSov, kDipGer);
    add(CVQTreaty::kNonAggression, kDipGer, kDipSov);
    g_global->ResetCountryNeighbourFlags();
    ASSERT_TRUE(C(kDipGer).treaties.Contains(trade));
    C(kDipGer).StartWarWith(kDipSov);
    ASSERT_EQ(g_global->treaties.GetCount(), 1);
    EXPECT_EQ(g_global->treaties.GetHead()->m_type, CVQTreaty::kNonAggression);
    EXPECT_TRUE(C(kDipGer).treaties.IsEmpty());
    EXPECT_TRUE(C(kDipSov).treaties.IsEmpty());
    g_global->treaties.RemoveAndDelete(g_global->treaties.GetHead());

    // A peace treaty of a pair at war (a saved game may hold one) just before a treaty that
    // expires: the walk goes from the tail, so the peace treaty is the node it holds next.
    C(kDipGer).GetRelation(kDipSov).war = C(kDipSov).GetRelation(kDipGer).war = 1;
    add(CVQTreaty::kNonAggression, kDipEng, kDipFra);
    add(CVQTreaty::kOther, kDipGer, kDipSov);
    // Its expiry in 1937 lies before the clock's 1938. Added last, it is the first the walk from
    // the tail meets, with the peace treaty next in line.
    add(CVQTreaty::kNonAggression, kDipEng, kDipIta)->m_expiryDate = CGameDate(0, 0, 0, 1937);
    CVQRecordEvent tick(_CVQEVT_TIMER_TICK_LOOP_, g_everyoneID);
    g_global->HandleEvent(&tick);
    ASSERT_EQ(g_global->treaties.GetCount(), 3) << "a frame's tick ends no treaty";
    CVQRecordEvent hour(_CVQEVT_TIMER_HOUR_, g_everyoneID);
    g_global->HandleEvent(&hour);
    ASSERT_EQ(g_global->treaties.GetCount(), 1) << "the expired treaty and the peace of a pair at war";
    EXPECT_EQ(g_global->treaties.GetHead()->m_country2, kDipFra);
    EXPECT_TRUE(C(kDipEng).GetRelation(kDipFra).nonAggression);
    EXPECT_FALSE(C(kDipEng).GetRelation(kDipIta).nonAggression);
}

TEST_F(DiplomacyTest, LastAttackerLeavingDeletesTheWar) {
    NewWar({kDipGer}, {kDipSov, kDipFra});
    RecomputeRelationFlags();
    // Germany leaves the war through one enemy and is the whole attacking side, so the war with
    // the other enemy must end with it and the flag for France must clear too.
    C(kDipGer).LeaveWar(kDipSov, true, false);
    EXPECT_TRUE(g_global->wars.IsEmpty());
    EXPECT_FALSE(C(kDipGer).GetRelation(kDipFra).war);
}

// ---- Handlers -----------------------------------------------------------------------------------------

TEST_F(DiplomacyTest, SetupWarDeclaresBothWaysAndASecondOneIsInert) {
    // Starts well above the floor, so the -200 read later is set by the declaration.
    C(kDipGer).GetRelation(kDipSov).relation = 50.0f;
    SetUpWar(kDipGer, kDipSov);
    ASSERT_EQ(g_global->wars.GetCount(), 1);
    CVQWar* war = g_global->wars.GetHead();
    EXPECT_TRUE(war->GetAttackers().IsMember(kDipGer));
    EXPECT_TRUE(war->GetDefenders().IsMember(kDipSov));
    EXPECT_TRUE(C(kDipGer).GetRelation(kDipSov).war);
    EXPECT_TRUE(C(kDipSov).GetRelation(kDipGer).war);
    EXPECT_FLOAT_EQ(C(kDipSov).GetRelation(kDipGer).relation, -200.0f);
    // Runs with three new identities, so it is the pair already at war, not a repeated identity,
    // that stops a second war.
    SetUpWar(kDipGer, kDipSov);
    EXPECT_EQ(g_global->wars.GetCount(), 1);
}

TEST_F(DiplomacyTest, AlliesJoinAndPeaceMovesTheListedProvinces) {
    m_world.MakeProvinces(6);
    CVQCountry& sov = C(kDipSov);
    CVQCountry& ger = C(kDipGer);
    sov.ownedprovinces = {4, 5};
    sov.capital = 5;
    for (int id : {4, 5}) {
        m_world.Province(id).AssignOwner(&sov);
        m_world.Province(id).AssignController(&sov);
    }
    NewAlliance({kDipGer, kDipIta});
    SetUpWar(kDipGer, kDipSov);
    // Gives the pushed events their turn before the ally's membership is checked.
    RunPushed();
    CVQWar* war = g_global->wars.GetHead();
    ASSERT_NE(war, nullptr);
    EXPECT_TRUE(war->GetAttackers().IsMember(kDipIta)) << "the ally joined the attackers";
    EXPECT_TRUE(C(kDipIta).GetRelation(kDipSov).war);

    // Germany offers peace to the Soviet side taking province 4, and the offer is accepted.
    auto* offer = new CVQPeaceOffer;
    offer->SetID(CVQID(kIdTypeFirstDynamic, 700));
    offer->m_war = war->GetID();
    // m_from is the country that gives, although the offer comes from Germany; m_to receives.
    offer->m_from = kDipSov;
    offer->m_to = kDipGer;
    // The two lists run in parallel: m_newOwners[i] gets m_provinces[i], so they need the same
    // length.
    offer->m_provinces = {4, 5};
    offer->m_newOwners = {kDipGer, kDipGer};
    g_global->peaceOffers.AddTail(offer);
    // One answer is expected, so the single acceptance below carries the offer out.
    offer->m_offered = 1;
    CVQRecordEvent accept(_CVQEVT_EXEC_ACCEPT_PEACE_, sov.GetID());
    accept.SetID(Rec::kPeaceAnswerOffer, offer->GetID()).SetI32(Rec::kPeaceAnswerCountry, kDipGer);
    EXPECT_EQ(sov.HandleEvent(&accept), kEventConsumed);
    EXPECT_EQ(m_world.Province(4).GetOwner(), &ger);
    EXPECT_TRUE(g_global->wars.IsEmpty());
    EXPECT_TRUE(g_global->peaceOffers.IsEmpty());
    // The peace covers the whole side: Italy is not named in the offer, but its war ends with its
    // leader's.
    EXPECT_FALSE(ger.GetRelation(kDipSov).war);
    EXPECT_FALSE(C(kDipIta).GetRelation(kDipSov).war);
}

// What the computer players hear comes from the handlers themselves: a declaration reaching its
// target and an ally joining tell of war, an accepted peace of peace for every pair it ends, and
// joining and leaving an alliance of the change.
TEST_F(DiplomacyTest, TheWarPeaceAndAllianceHandlersTellTheComputerPlayers) {
    CAIListener listener({AIN_WAR, AIN_PEACE, AIN_ALLIANCE_JOINED, AIN_ALLIANCE_LEFT});
    // Builds the text the listener records for a piece of news, the kind followed by two country
    // ids.
    auto line = [](const char* what, int a, int b) {
        return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b);
    };
    CVQAlliance* axis = NewAlliance({kDipGer, kDipIta});
    SetUpWar(kDipGer, kDipSov);
    RunPushed();
    // The order counts here: the declaration itself first, then the ally's entry into the war.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{line("war", kDipGer, kDipSov), line("war", kDipIta, kDipSov)}));

    listener.heard.clear();
    CVQWar* war = g_global->wars.GetHead();
    ASSERT_NE(war, nullptr);
    auto* offer = new CVQPeaceOffer;
    offer->SetID(CVQID(kIdTypeFirstDynamic, 700));
    offer->m_war = war->GetID();
    offer->m_from = kDipSov;
    offer->m_to = kDipGer;
    g_global->peaceOffers.AddTail(offer);
    offer->m_offered = 1;
    CVQRecordEvent accept(_CVQEVT_EXEC_ACCEPT_PEACE_, C(kDipSov).GetID());
    accept.SetID(Rec::kPeaceAnswerOffer, offer->GetID()).SetI32(Rec::kPeaceAnswerCountry, kDipGer);
    EXPECT_EQ(C(kDipSov).HandleEvent(&accept), kEventConsumed);
    ASSERT_TRUE(g_global->wars.IsEmpty());
    std::vector<std::string> peace = listener.heard;
    std::sort(peace.begin(), peace.end());
    // Each pair once, whichever side it names first.
    const std::vector<std::string> pairs = {line("peace", kDipGer, kDipSov), line("peace", kDipIta, kDipSov)};
    const std::vector<std::string> flipped = {line("peace", kDipSov, kDipGer), line("peace", kDipSov, kDipIta)};
    ASSERT_EQ(peace.size(), 2u) << ::testing::PrintToString(peace);
    // A pair may be told as either country first, so the counts of both spellings must add up to
    // one; two entries for one pair fail here though the total of two would pass.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(std::count(peace.begin(), peace.end(), pairs[i]) + std::count(peace.begin(), peace.end(), flipped[i]) == 1)
            << ::testing::PrintToString(peace);

    listener.heard.clear();
    auto allianceEvent = [&](uint16_t type, int addressee, int second) {
        auto event = std::make_unique<CVQRecordEvent>(type, C(addressee).GetID());
        event->SetID(Rec::kAllianceID, axis->GetID()).SetI32(Rec::kAllianceSecond, second);
        return event;
    };
    EXPECT_EQ(C(kDipGer).HandleEvent(allianceEvent(_CVQEVT_EXEC_JOIN_ALLIANCE_, kDipGer, kDipFra).get()),
              kEventConsumed);
    EXPECT_EQ(C(kDipFra).HandleEvent(allianceEvent(_CVQEVT_EXEC_LEAVE_ALLIANCE_, kDipFra, kDipFra).get()),
              kEventConsumed);
    // The country named first is the addressee: Germany for the join, France for its own leave.
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{line("alliance", kDipGer, kDipFra), line("alliance", kDipFra, kDipGer)}));
}

// A network client runs the accepted peace as the host does: a disarmed giver loses its units
// on every machine.
TEST_F(DiplomacyTest, APeaceThatDisarmsTheGiverRemovesItsUnitsOnHostAndClientAlike) {
    for (bool client : {false, true}) {
        SCOPED_TRACE(client ? "client" : "host");
        NewWar({kDipGer}, {kDipSov});
        CVQWar* war = g_global->wars.GetHead();
        auto army = std::make_unique<CVQLandUnit>(kDipSov);
        army->AssignNewID();
        // Kept because the unit moves into the country's ownership below and is gone by the end; a
        // lookup by identity is the way left to ask for it.
        const CVQID armyId = army->GetID();
        C(kDipSov).AdoptUnit(std::move(army));
        auto* offer = new CVQPeaceOffer;
        offer->SetID(CVQID(kIdTypeFirstDynamic, 700));
        offer->m_war = war->GetID();
        offer->m_from = kDipSov;
        offer->m_to = kDipGer;
        offer->m_disarm = true;
        offer->m_offered = 1;
        g_global->peaceOffers.AddTail(offer);
        CNetwork network;
        CPeer2Peer peer;
        peer.m_networkGame = 1;
        if (client) {
            // With both globals set, the handler takes this machine for a client in a network
            // game. They point to locals of this round, so they are cleared again before the round
            // ends.
            g_network = &network;
            g_peer = &peer;
        }
        CVQRecordEvent accept(_CVQEVT_EXEC_ACCEPT_PEACE_, C(kDipSov).GetID());
        accept.SetID(Rec::kPeaceAnswerOffer, offer->GetID()).SetI32(Rec::kPeaceAnswerCountry, kDipGer);
        EXPECT_EQ(C(kDipSov).HandleEvent(&accept), kEventConsumed);
        g_network = nullptr;
        g_peer = nullptr;
        RunPushed();  // the unit's own deletion
        EXPECT_EQ(CVQUnit::Find(armyId), nullptr);
        EXPECT_TRUE(C(kDipSov).GetUnitList().IsEmpty());
        EXPECT_TRUE(g_global->wars.IsEmpty());
        g_scheduler.RemoveAll();
    }
}

TEST_F(DiplomacyTest, OfferToThreeIsCarriedOutOnlyAtTheThirdAcceptance) {
    NewWar({kDipGer}, {kDipSov});
    RecomputeRelationFlags();
    struct Case {
        std::vector<uint16_t> answers;
        bool warLeft;
    };
    // The declined offer comes first because it leaves the war standing for the second case, whose
    // three acceptances end it.
    const Case cases[] = {
        {{_CVQEVT_EXEC_ACCEPT_PEACE_, _CVQEVT_EXEC_ACCEPT_PEACE_, _CVQEVT_EXEC_DECLINE_PEACE_}, true},
        {{_CVQEVT_EXEC_ACCEPT_PEACE_, _CVQEVT_EXEC_ACCEPT_PEACE_, _CVQEVT_EXEC_ACCEPT_PEACE_}, false},
    };
    for (const Case& c : cases) {
        auto* offer = new CVQPeaceOffer;
        offer->SetID(CVQID(kIdTypeFirstDynamic, 800));
        offer->m_war = g_global->wars.IsEmpty() ? CVQID() : g_global->wars.GetHead()->GetID();
        offer->m_from = kDipGer;
        offer->m_to = kDipSov;
        g_global->peaceOffers.AddTail(offer);
        // Putting the same offer three times raises the number of answers it waits for to three.
        for (int i = 0; i < 3; ++i) {
            CVQRecordEvent put(_CVQEVT_OFFER_PEACE_, C(kDipSov).GetID());
            put.SetID(Rec::kPeaceAnswerOffer, offer->GetID());
            C(kDipSov).HandleEvent(&put);
        }
        size_t answered = 0;
        for (uint16_t type : c.answers) {
            ++answered;
            CVQRecordEvent answer(type, C(kDipGer).GetID());
            // The identity is written out, so the loop does not depend on offer, which is gone
            // after the last answer.
            answer.SetID(Rec::kPeaceAnswerOffer, CVQID(kIdTypeFirstDynamic, 800)).SetI32(Rec::kPeaceAnswerCountry, kDipSov);
            C(kDipGer).HandleEvent(&answer);
            EXPECT_EQ(g_global->peaceOffers.IsEmpty(), answered == c.answers.size()) << answered;
        }
        EXPECT_EQ(!g_global->wars.IsEmpty(), c.warLeft);
    }
}

TEST_F(DiplomacyTest, ReceivedPeaceOfferWithTooManyProvincesIsRefused) {
    CVQCreatePeaceOfferEventData record;
    record.header.type = _CVQEVT_EXEC_CREATE_PEACE_OFFER_;
    record.header.addressee = C(kDipGer).GetID();
    record.peaceOffer = CVQID(kIdTypeFirstDynamic, 900);
    record.proposer = kDipGer;
    record.otherParty = kDipSov;
    // One pair over the limit. Either the encoder gives no block or the handler turns it down; the
    // test accepts both, as long as no offer reaches the list.
    record.pairs.assign(kPeaceOfferProvinces + 1, SValuePair{1, kDipGer});
    std::optional<EventBlock> block = EncodeRecord(record);
    if (block) {
        CVQEvent event(std::move(*block));
        C(kDipGer).HandleEvent(&event);
    }
    EXPECT_TRUE(g_global->peaceOffers.IsEmpty());
    record.pairs.assign(2, SValuePair{1, kDipGer});
    block = EncodeRecord(record);
    ASSERT_TRUE(block);
    CVQEvent event(std::move(*block));
    C(kDipGer).HandleEvent(&event);
    EXPECT_EQ(g_global->peaceOffers.GetCount(), 1);
}

TEST_F(DiplomacyTest, DiplomaticActionsMoveRelationsAndTreaties) {
    struct Case {
        int action;
        int status;
        int result;
        float relation;  // the receiver's relation toward the actor afterwards, from 0
    };
    // Action 6 grows with its result, 5 at 0 and 30 at 5. Action 7 is the coup: result 0 is the
    // failure and leaves -50, result 1 the success and gives 200. Action 19 makes a pact.
    const Case cases[] = {
        {6, 1, 0, 5.0f}, {6, 1, 5, 30.0f}, {7, 1, 0, -50.0f}, {7, 1, 1, 200.0f}, {19, 2, 3, 50.0f}, {17, 1, 3, -20.0f},
    };
    for (const Case& c : cases) {
        C(kDipFra).GetRelation(kDipEng).relation = C(kDipEng).GetRelation(kDipFra).relation = 0.0f;
        CVQRecordEvent event(_CVQEVT_DIPLOMATIC_EVENT_, C(kDipFra).GetID());
        // The fields of a diplomatic event by offset: 26 the action, 30 its status, 34 the actor,
        // 38 the receiver, 42 the result and, at 46, an identity for a treaty the action may make.
        event.SetI32(26, c.action).SetI32(30, c.status).SetI32(34, kDipEng).SetI32(38, kDipFra).SetI32(42, c.result);
        event.SetID(46, CVQID(kIdTypeFirstDynamic, 950 + c.action));
        EXPECT_EQ(C(kDipFra).HandleEvent(&event), kEventConsumed);
        EXPECT_FLOAT_EQ(C(kDipFra).GetRelation(kDipEng).relation, c.relation) << c.action << "/" << c.result;
        EXPECT_FLOAT_EQ(C(kDipEng).GetRelation(kDipFra).relation, c.relation) << "both entries agree";
    }
    EXPECT_FLOAT_EQ(C(kDipFra).dissent, 20.0f) << "a successful coup";
    // Left by action 19, whose pact outlives the later case in the table.
    EXPECT_TRUE(C(kDipFra).GetRelation(kDipEng).nonAggression);
    // Cancelling the pact removes it; cancelling it again only rebuilds the flags.
    for (int i = 0; i < 2; ++i) {
        CVQRecordEvent cancel(_CVQEVT_DIPLOMATIC_EVENT_, C(kDipFra).GetID());
        cancel.SetI32(26, 20).SetI32(30, 2).SetI32(34, kDipEng).SetI32(38, kDipFra);
        C(kDipFra).HandleEvent(&cancel);
        EXPECT_TRUE(g_global->treaties.IsEmpty());
        EXPECT_FALSE(C(kDipFra).GetRelation(kDipEng).nonAggression);
    }
}

// A country made a puppet hands its former alliance's leader a share of its lands by a draw,
// but only lands apart from its own: an area beside its capital's or another of its areas stays.
// France holds the capital's area 10 (1, 2), area 11 (3) beside it, area 13 (5, 6) beside 11 and
// area 12 (4) apart, beside Germany's 7 only. The hour is one whose first draw hands an area over.
TEST_F(DiplomacyTest, APuppetKeepsTheAreasBesideItsOwnFromItsFormerLeader) {
    m_world.MakeProvinces(8);
    CProvinceFixture& map = m_world.Map();
    const std::pair<int, int> areaOf[] = {{1, 10}, {2, 10}, {3, 11}, {4, 12}, {5, 13}, {6, 13}, {7, 14}};
    for (const auto& [id, area] : areaOf) map.SetRow(id, {kTerrainClear, area, CPoint()});
    map.Link(1, 2);
    map.Link(2, 3);
    map.Link(3, 5);
    map.Link(4, 7);
    map.Link(5, 6);
    // Area 13 also touches Germany through this link, so a foreign neighbour does not by itself
    // make an area go to the former leader.
    map.Link(6, 7);
    CVQCountry& fra = C(kDipFra);
    fra.capital = 1;
    for (int id = 1; id <= 6; ++id) {
        m_world.Province(id).AssignOwner(&fra);
        m_world.Province(id).AssignController(&fra);
    }
    m_world.Province(7).AssignOwner(&C(kDipGer));
    m_world.Province(7).AssignController(&C(kDipGer));
    fra.alliance = NewAlliance({kDipIta, kDipFra});
    // The clock moves on to an hour whose total ends in 10, at most 99 steps ahead. The draw
    // depends on the hour, so another date may leave province 4 with France.
    CGameDate date = GetCurrentDate();
    while (date.GetTotalHours() % 100 != 10) date.AddHours(1);
    g_gameClock->SetDate(date);

    CVQRecordEvent puppet(_CVQEVT_DIPLOMATIC_EVENT_, fra.GetID());
    // Action 16 with result 1 makes France the puppet of England, and the land goes to Italy, the
    // leader of the alliance France was in.
    puppet.SetI32(26, 16).SetI32(30, 2).SetI32(34, kDipEng).SetI32(38, kDipFra).SetI32(42, 1);
    fra.HandleEvent(&puppet);

    ASSERT_EQ(fra.overlord, kDipEng);
    for (int id : {1, 2, 3, 5, 6}) EXPECT_EQ(m_world.Province(id).GetController(), &fra) << "province " << id;
    EXPECT_EQ(m_world.Province(4).GetController(), &C(kDipIta)) << "the area apart from France's own";
}

// A coup that puts a regime under another tag finishes with the country as it now stands: it
// leaves its former alliance under the new id and the plotter pays for the coup.
TEST_F(DiplomacyTest, ACoupUnderANewTagLeavesTheAllianceAndIsCharged) {
    constexpr int kRegimeTag = 200;
    g_diplomaticActionCosts.assign(8, 0.0f);
    g_diplomaticActionCosts[7] = -100.0f;
    const int actorType = C(kDipEng).GetGovernmentType();
    CVQCountryCreationInfo& info = m_world.Rules().countryCreationInfo[kRegimeTag];
    // The two tags point at each other: 200 is the regime that belongs to France under England's
    // government type, and France's regular_id leads to 200. The type of France is moved by 20 so
    // that it differs from the actor's.
    info.regular_id = kDipFra;
    info.intrinsic_gov_type = actorType;
    CVQCountry& regime = C(kDipFra);
    regime.regular_id = kRegimeTag;
    regime.intrinsic_gov_type = actorType + 20;
    CVQAlliance* former = NewAlliance({kDipFra, kDipIta});
    const float before = C(kDipEng).money;
    CVQRecordEvent coup(_CVQEVT_DIPLOMATIC_EVENT_, regime.GetID());
    coup.SetI32(26, 7).SetI32(30, 0).SetI32(34, kDipEng).SetI32(38, kDipFra).SetI32(42, 1);
    regime.HandleEvent(&coup);
    // The country object stays and its index changes, so the test goes on through the reference
    // and not through C(kDipFra).
    ASSERT_EQ(regime.GetIndex(), kRegimeTag);
    EXPECT_EQ(regime.alliance, nullptr);
    // Neither the new id nor the old one may stay behind in the member list, which could happen if
    // the leave were run with the wrong tag.
    EXPECT_FALSE(former->GetMembers().Contains(kRegimeTag));
    EXPECT_FALSE(former->GetMembers().Contains(kDipFra));
    EXPECT_LT(C(kDipEng).money, before) << "the coup is charged";
    g_diplomaticActionCosts.clear();
}

// The receiver's message of an action goes to the receiver's capital unless its row sends it to
// the actor's.
TEST_F(DiplomacyTest, AReceiversMessageGoesWhereItsRowSays) {
    struct SCase {
        const char* name;
        int action;
        int kind;
        int target;
    };
    constexpr int kFraCapital = 11, kEngCapital = 22;
    const SCase cases[] = {
        {"cancelled control: the receiver's capital", 12, 81, kFraCapital},
        {"released puppet: the actor's capital", 25, 16, kEngCapital},
    };
    C(kDipFra).capital = kFraCapital;
    C(kDipEng).capital = kEngCapital;
    // The receiver is played here, so its message is posted on this machine and is the one message
    // counted.
    g_humanPlayerFlags[kDipFra] = 1;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPostedMessages();
        CVQRecordEvent event(_CVQEVT_DIPLOMATIC_EVENT_, C(kDipFra).GetID());
        event.SetI32(26, c.action).SetI32(30, 1).SetI32(34, kDipEng).SetI32(38, kDipFra);
        C(kDipFra).HandleEvent(&event);
        ASSERT_EQ(GetPostedMessages().size(), 1u);
        EXPECT_EQ(GetPostedMessages()[0].kind, c.kind);
        EXPECT_EQ(GetPostedMessages()[0].subject, kDipEng);
        EXPECT_EQ(GetPostedMessages()[0].target, c.target);
    }
    g_humanPlayerFlags[kDipFra] = 0;
}

// An accepted trade asks first whether the receiver is played by a person: its player reads of
// the proposer ("WADD"), the proposer's player of the receiver ("TADDU"); all go to the
// receiver's capital.
TEST_F(DiplomacyTest, AnAcceptedTradeTellsTheReceiverFirst) {
    struct SCase {
        const char* name;
        bool actorHuman, receiverHuman;
        int kind, subject;
    };
    // Kind 83 is the receiver's reading with the proposer as subject, 85 the proposer's with the
    // receiver as subject, and 84 the news when neither is played. With both played, one message
    // is posted, the receiver's.
    const SCase cases[] = {
        {"the receiver is played", false, true, 83, kDipEng},
        {"both are played: the receiver first", true, true, 83, kDipEng},
        {"the proposer is played", true, false, 85, kDipFra},
        {"neither", false, false, 84, kDipFra},
    };
    constexpr int kFraCapital = 11, kEngCapital = 22;
    C(kDipFra).capital = kFraCapital;
    C(kDipEng).capital = kEngCapital;
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_humanPlayerFlags[kDipEng] = c.actorHuman ? 1 : 0;
        g_humanPlayerFlags[kDipFra] = c.receiverHuman ? 1 : 0;
        ClearPostedMessages();
        CVQRecordEvent trade(_CVQEVT_DIPLOMATIC_EVENT_, C(kDipFra).GetID());
        trade.SetI32(26, 18).SetI32(30, 2).SetI32(34, kDipEng).SetI32(38, kDipFra);
        C(kDipFra).HandleEvent(&trade);
        ASSERT_EQ(GetPostedMessages().size(), 1u);
        EXPECT_EQ(GetPostedMessages()[0].kind, c.kind);
        EXPECT_EQ(GetPostedMessages()[0].subject, c.subject);
        EXPECT_EQ(GetPostedMessages()[0].target, kFraCapital);
    }
    g_humanPlayerFlags[kDipEng] = g_humanPlayerFlags[kDipFra] = 0;
}

TEST_F(DiplomacyTest, NamesOutsideTheirTablesAreEmpty) {
    StoreTexts({{"DIP_DECLARE_WAR", "Declare war"}, {"DONTSENDFORCES", "No forces"}, {"SPY_CHANGE_MODE", "Wake"},
                {"SPY_CHANGE_MODE_SLEEP", "Sleep"}});
    EXPECT_EQ(GetDiplomaticActionName(0), "Declare war");
    EXPECT_EQ(GetDiplomaticActionName(27), "No forces");
    // Valid actions run from 0 to 27, so -1 and 28 are the nearest values outside; for spy
    // missions 17 is already outside.
    for (int bad : {-1, 28, 1000}) EXPECT_EQ(GetDiplomaticActionName(bad), "") << bad;
    // Mission 14 has two texts, chosen by the flag.
    EXPECT_EQ(GetSpyMissionName(true, 14), "Wake");
    EXPECT_EQ(GetSpyMissionName(false, 14), "Sleep");
    for (int bad : {-1, 17}) EXPECT_EQ(GetSpyMissionName(true, bad), "") << bad;
}

}  // namespace

namespace {

TEST_F(DiplomacyTest, SplitWarCarriesTheCappedCountersIntoTwoNewWars) {
    // Before the split Germany and Italy fight the Soviet Union and France. Afterwards Germany
    // faces France in the first new war, the Soviet Union faces Italy in the second, Italy and
    // France keep the old one, and Germany and the Soviet Union are at peace.
    CVQWar* old = NewWar({kDipGer, kDipIta}, {kDipSov, kDipFra});
    old->GetAttackerTable().rows[kDipGer].counters[kDipFra] = 120;
    old->GetDefenderTable().rows[kDipFra].counters[kDipGer] = 50;
    old->GetDefenderTable().rows[kDipSov].counters[kDipIta] = 7;
    RecomputeRelationFlags();
    CVQRecordEvent split(_CVQEVT_SPLIT_WAR_, C(kDipGer).GetID());
    split.SetID(26, old->GetID());
    // Six identities, 600 to 605, at offsets 34 to 74 in steps of 8. The first two name the new
    // wars, which the test looks up as 600 and 601.
    for (size_t at = 34, id = 600; at <= 74; at += 8, ++id) split.SetID(at, CVQID(kIdTypeFirstDynamic, static_cast<int32_t>(id)));
    split.SetI32(Rec::kSplitWarValues, kDipGer).SetI32(Rec::kSplitWarValues + 4, kDipSov);
    EXPECT_EQ(C(kDipGer).HandleEvent(&split), kEventConsumed);

    ASSERT_EQ(g_global->wars.GetCount(), 3);
    CVQWar* warA = FindWar(CVQID(kIdTypeFirstDynamic, 600));
    CVQWar* warB = FindWar(CVQID(kIdTypeFirstDynamic, 601));
    ASSERT_TRUE(warA && warB);
    EXPECT_EQ(warA->GetAttackers().GetLeader(), kDipGer);
    EXPECT_TRUE(warA->GetDefenders().Holds(kDipFra));
    EXPECT_EQ(warA->GetAttackerTable().rows[kDipGer].counters[kDipFra], 95) << "capped";
    EXPECT_EQ(warA->GetDefenderTable().rows[kDipFra].counters[kDipGer], 50);
    EXPECT_EQ(warB->GetAttackers().GetLeader(), kDipSov);
    EXPECT_TRUE(warB->GetDefenders().Holds(kDipIta));
    // The Soviet Union defended in the old war and attacks in the new one, so its 7 against Italy
    // moves from the defenders' table to the attackers'.
    EXPECT_EQ(warB->GetAttackerTable().rows[kDipSov].counters[kDipIta], 7);
    EXPECT_FALSE(old->GetAttackers().Holds(kDipGer));
    EXPECT_FALSE(old->GetDefenders().Holds(kDipSov));
    EXPECT_TRUE(old->GetAttackers().Holds(kDipIta) && old->GetDefenders().Holds(kDipFra));
    EXPECT_FALSE(C(kDipGer).GetRelation(kDipSov).war) << "the two made peace";
}

TEST_F(DiplomacyTest, AcceptedOfferBetweenCountriesOfNoWarIsDeletedOnce) {
    NewWar({kDipGer}, {kDipSov});
    auto* offer = new CVQPeaceOffer;
    offer->SetID(CVQID(kIdTypeFirstDynamic, 990));
    // England takes part in no war and m_war stays unset, so the handler has no common war to end;
    // it must still delete the offer, and once.
    offer->m_from = kDipEng;
    offer->m_to = kDipSov;
    offer->m_offered = 1;
    g_global->peaceOffers.AddTail(offer);
    CVQRecordEvent accept(_CVQEVT_EXEC_ACCEPT_PEACE_, C(kDipEng).GetID());
    accept.SetID(Rec::kPeaceAnswerOffer, offer->GetID());
    C(kDipEng).HandleEvent(&accept);
    EXPECT_TRUE(g_global->peaceOffers.IsEmpty());
    EXPECT_EQ(g_global->wars.GetCount(), 1) << "a war the parties do not share is left alone";
}

TEST_F(DiplomacyTest, GuarantorsOnTheDefendersContinentGrowMoreInterventionist) {
    m_world.MakeProvinces(4);
    m_world.Province(1).continent = 1;
    m_world.Province(2).continent = 1;
    m_world.Province(3).continent = 2;
    C(kDipSov).capital = 1;
    C(kDipFra).capital = 2;
    C(kDipEng).capital = 3;
    CGameDate lastYear = GetCurrentDate();
    // The start of last year is 14 months before the clock's March 1938, well within the 60 months
    // of a recent guarantee.
    lastYear = CGameDate(0, 0, 0, lastYear.GetYear() - 1);
    for (int guarantor : {kDipFra, kDipEng}) {
        C(guarantor).GetRelation(kDipSov).guaranteed = lastYear;
        C(guarantor).policy->interventionism = 4;
    }
    SetUpWar(kDipGer, kDipSov);
    // France guaranteed the Soviet Union and has its capital on the same continent, 1, so 4 rises
    // by 2. England guaranteed it too, but its capital lies on continent 2.
    EXPECT_EQ(C(kDipFra).policy->interventionism, 6);
    EXPECT_EQ(C(kDipEng).policy->interventionism, 4) << "another continent";
}

// The declaring country's people pay for the war by its own sliders, unless the defender is
// already at war with a country the attacker dealt with less than five years ago.
TEST_F(DiplomacyTest, DeclaringWarRaisesTheAttackersDissentByItsOwnPolicy) {
    struct SCase {
        const char* name;
        int attacker, defender;
        int defendersEnemy;  // a country the defender is already at war with, or -1
        float dissent;
    };
    const SCase cases[] = {
        {"by the attacker's interventionism and democracy", kDipGer, kDipSov, -1, 20.0f},
        {"no dissent for a recent quarrel", kDipIta, kDipFra, kDipEng, 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Attacker and defender get opposite sliders, so that a handler reading the defender's
        // policy instead of the attacker's would show in the dissent.
        C(c.attacker).policy->interventionism = 0;
        C(c.attacker).policy->democratic = 9;
        C(c.defender).policy->interventionism = 9;
        C(c.defender).policy->democratic = 0;
        if (c.defendersEnemy >= 0) {
            // The quarrel is built by hand: the defender is at war with England, and the
            // attacker's own date for England is last year, inside the five years.
            C(c.defender).GetRelation(c.defendersEnemy).war = 1;
            C(c.defender).SetWarSummary(1);
            C(c.attacker).wardates[c.defendersEnemy] = CGameDate(0, 0, 0, GetCurrentDate().GetYear() - 1);
        }
        SetUpWar(c.attacker, c.defender);
        EXPECT_NEAR(C(c.attacker).dissent, c.dissent, 1e-4f);
    }
}

TEST_F(DiplomacyTest, AcceptedTradeMovesGoodsAtTheTradeFactorAndMakesAnAgreement) {
    CVQCountry& eng = C(kDipEng);
    CVQCountry& fra = C(kDipFra);
    eng.oil = 100.0f;
    fra.oil = 0.0f;
    fra.metal = 50.0f;
    eng.metal = 0.0f;
    eng.pairFactor[kDipFra] = fra.pairFactor[kDipEng] = 0.8f;
    CVQRecordEvent trade(_CVQEVT_DIPLOMATIC_EVENT_, fra.GetID());
    trade.SetI32(26, 21).SetI32(30, 2).SetI32(34, kDipEng).SetI32(38, kDipFra);
    trade.SetID(46, CVQID(kIdTypeFirstDynamic, 1200));
    // The sign tells who gives: 10 oil leave England and 10 x 0.8 = 8 arrive, 20 metal leave
    // France and 16 arrive. The giver loses the full amount, the factor takes its part on the way.
    trade.SetF32(218, 10.0f).SetF32(230, -20.0f);  // oil from the proposer, metal from the receiver
    trade.SetU8(238, 1);
    fra.HandleEvent(&trade);
    EXPECT_FLOAT_EQ(eng.oil, 90.0f);
    EXPECT_FLOAT_EQ(fra.oil, 8.0f);
    EXPECT_FLOAT_EQ(fra.metal, 30.0f);
    EXPECT_FLOAT_EQ(eng.metal, 16.0f);
    ASSERT_EQ(g_global->treaties.GetCount(), 1);
    const CVQTreaty* treaty = g_global->treaties.GetHead();
    EXPECT_FLOAT_EQ(treaty->m_amounts[kResourceOil], 10.0f) << "the first flag makes the proposer's part lasting";
    // The metal was a single payment, so the treaty holds none of it.
    EXPECT_FLOAT_EQ(treaty->m_amounts[kResourceMetal], 0.0f);
    EXPECT_TRUE(fra.GetRelation(kDipEng).trade && eng.GetRelation(kDipFra).trade);
}

TEST_F(DiplomacyTest, TradeTermsMoveOnlyWhatTheGiverHolds) {
    m_world.MakeProvinces(5);
    CVQCountry& eng = C(kDipEng);
    CVQCountry& fra = C(kDipFra);
    m_world.Province(2).AssignOwner(&eng);
    m_world.Province(2).AssignController(&eng);
    m_world.Province(3).AssignOwner(&C(kDipGer));
    m_world.Province(3).AssignController(&C(kDipGer));
    eng.techapps.AddTail(CVQID(kIdTypeTechnology, 1010));
    CVQRecordEvent trade(_CVQEVT_DIPLOMATIC_EVENT_, fra.GetID());
    trade.SetI32(26, 18).SetI32(30, 2).SetI32(34, kDipEng).SetI32(38, kDipFra);
    // 2 is England's and moves, 3 is Germany's and stays, and 9999 is no province of this world
    // and must be passed over.
    trade.SetI32(54, 2).SetI32(58, 3).SetI32(62, 9999);  // record 0: provinces for the receiver
    trade.SetI32(94, 1010).SetI32(98, 2020);             // record 2: technologies for the receiver
    fra.HandleEvent(&trade);
    EXPECT_EQ(m_world.Province(2).GetOwner(), &fra);
    EXPECT_EQ(m_world.Province(3).GetOwner(), &C(kDipGer)) << "not the giver's";
    EXPECT_TRUE(fra.techapps.Contains(CVQID(kIdTypeTechnology, 1010)));
    EXPECT_FALSE(fra.techapps.Contains(CVQID(kIdTypeTechnology, 2020))) << "not held by the giver";
}

TEST_F(DiplomacyTest, InfluenceOfGradeTwoStepsThePolicyTowardTheActor) {
    CVQCountry& eng = C(kDipEng);
    CVQCountry& fra = C(kDipFra);
    struct Case {
        int grade;
        int expected;
    };
    // Grade 1 leaves 4 as it is; grade 2 moves it one step toward the actor's 7, to 5, not all the
    // way.
    for (const Case& c : {Case{1, 4}, Case{2, 5}}) {
        fra.policy->free_market = 4;
        eng.policy->free_market = 7;
        CVQRecordEvent influence(_CVQEVT_DIPLOMATIC_EVENT_, fra.GetID());
        influence.SetI32(26, 6).SetI32(30, 1).SetI32(34, kDipEng).SetI32(38, kDipFra).SetI32(42, c.grade);
        fra.HandleEvent(&influence);
        EXPECT_EQ(fra.policy->free_market, c.expected) << "grade " << c.grade;
    }
}

// Messages reach the player of this machine only: a human elsewhere (2) and the rebels (4) are
// told nothing here, and a country that is not played here is news like a computer's.
TEST_F(DiplomacyTest, OnlyThisMachinesPlayerIsToldOfWarsRefusalsAndLostProvinces) {
    const auto kinds = [] {
        std::vector<int> posted;
        for (const SPostedMessage& message : GetPostedMessages()) posted.push_back(message.kind);
        return posted;
    };
    const auto has = [](const std::vector<int>& list, int kind) {
        return std::find(list.begin(), list.end(), kind) != list.end();
    };

    // A declaration on the defender: the insult when it is played here, else the news (45).
    struct SWarCase {
        int attacker;
        int defenderFlag;
        int told;
        int notTold;
    };
    // A different attacker for each case, because a second declaration between countries already
    // at war starts nothing and could not show the message.
    for (const SWarCase& c :
         {SWarCase{kDipGer, 1, 21, 45}, SWarCase{kDipIta, 2, 45, 21}, SWarCase{kDipFra, 4, 45, 21}}) {
        SCOPED_TRACE(testing::Message() << "defender flag " << c.defenderFlag);
        g_humanPlayerFlags[kDipSov] = c.defenderFlag;
        ClearPostedMessages();
        SetUpWar(c.attacker, kDipSov);
        const std::vector<int> posted = kinds();
        EXPECT_TRUE(has(posted, c.told)) << ::testing::PrintToString(posted);
        EXPECT_FALSE(has(posted, c.notTold)) << ::testing::PrintToString(posted);
    }
    g_humanPlayerFlags[kDipSov] = 0;

    // A refused invitation is told to the inviter played here, and to no one else.
    for (const int flag : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << "inviter flag " << flag);
        g_humanPlayerFlags[kDipEng] = flag;
        ClearPostedMessages();
        CVQRecordEvent decline(_CVQEVT_EXEC_DECLINE_ALLIANCE_OFFER_, C(kDipEng).GetID());
        decline.SetI32(Rec::kAllianceSecond, kDipFra);
        EXPECT_EQ(C(kDipEng).HandleEvent(&decline), kEventConsumed);
        // 27 is the refusal told to the inviter; the empty list for the others also rules out news
        // of another kind.
        EXPECT_EQ(kinds(), flag == 1 ? std::vector<int>{27} : std::vector<int>{});
    }
    g_humanPlayerFlags[kDipEng] = 0;

    // A province taken from its holder: "lost" (117) only for a holder played here; a province
    // retaken from the rebels tells no one.
    CVQCountry& rebels = m_world.AddCountry(kRebelCountry, 4);
    m_world.MakeProvinces(3);
    struct SControlCase {
        const char* name;
        int holder;
        int holderFlag;
        int taker;
        bool told;
    };
    const SControlCase controls[] = {
        {"the player here loses it", kDipEng, 1, kDipGer, true},
        {"a human elsewhere loses it", kDipEng, 2, kDipGer, false},
        {"the owner retakes it from the rebels", kRebelCountry, 4, kDipEng, false},
    };
    for (const SControlCase& c : controls) {
        SCOPED_TRACE(c.name);
        CProvince& province = m_world.Province(1);
        // Set anew each time, since the case before has given control of the province to its
        // taker.
        province.SetOwner(&C(kDipEng));
        province.SetController(c.holder == kRebelCountry ? &rebels : &C(c.holder));
        // The holder's own flag is put back after the event, so a case does not change who is
        // played in the next.
        const int flagBefore = g_humanPlayerFlags[c.holder];
        g_humanPlayerFlags[c.holder] = c.holderFlag;
        ClearPostedMessages();
        CVQRecordEvent change(_CVQEVT_PROVCHANGECONTROL_, C(c.taker).GetID());
        change.SetI32(Rec::kProvEventProvince, 1);
        EXPECT_EQ(C(c.taker).OnProvChangeControl(&change), kEventConsumed);
        g_humanPlayerFlags[c.holder] = flagBefore;
        EXPECT_EQ(has(kinds(), 117), c.told) << ::testing::PrintToString(kinds());
        EXPECT_EQ(province.GetController(), &C(c.taker));
    }
}

}  // namespace
