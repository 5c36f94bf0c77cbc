/*
 * Tests how a game is decided: the choice of a victory code from three alliance sums, the sums
 * themselves, the player's CheckVictory, and the end screen that follows. The fixture points the
 * program's globals at its own objects, and a test calls MakePlayer before anything that needs the
 * player or alliance members. CheckVictory's results are read from m_victoryDeclared, the client's
 * game end kind, the end box in the interface's window list and the scheduler's queue. The end
 * screen test instead hands the client a victory event and then looks at the page shown.
 */
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "country/diplomacy/Diplomacy.h"
#include "events/Client.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/net/Network.h"
#include "events/net/Peer2Peer.h"
#include "frontend/FrontEnd.h"
#include "frontend/EndGame.h"
#include "frontend/FrontEnd.h"
#include "persistence/Game.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "shell/EndBox.h"
#include "shell/Interface.h"
#include "shell/Player.h"
#include "shell/Settings.h"
#include "shell/Tutorial.h"
#include "shell/VictoryPoints.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

const CGameDate kEndDate(0, 1, 0, 1948);

// Country 1 (the player) and 2 in the Axis, 3 in the Allies, 4 in the Comintern, 5 in none.
class VictoryCheckTest : public ::testing::Test {
protected:
    // The clock starts on the end date itself, so a test of an earlier moment has to set the date
    // back first. The game is marked as started because CheckVictory announces nothing otherwise.
    VictoryCheckTest() : m_map(8) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        g_scheduler.RemoveAll();
        m_savedGlobal = g_global;
        g_global = &m_global;
        m_global.endDate = kEndDate;
        m_global.axis = &m_axis;
        m_global.allies = &m_allies;
        m_global.comintern = &m_comintern;
        g_settings = &m_settings;
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(kEndDate);
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        g_game = new CVQGame("g.vqg", 1);
        g_game->m_started = 1;
        g_client = &m_client;
        for (int id = 2; id <= 5; ++id) {
            m_countries[id].SetID(CVQID(kIdTypeCountry, id));
            m_saved[id] = g_countries[id];
            g_countries[id] = &m_countries[id];
        }
    }
    // Members are destroyed only after this body has run, so each global that points at one is
    // cleared or restored here. The player goes first, while the game, client, interface and clock
    // still exist.
    ~VictoryCheckTest() override {
        m_player.reset();
        for (int id = 2; id <= 5; ++id) g_countries[id] = m_saved[id];
        g_countries[1] = nullptr;
        g_client = nullptr;
        delete g_game;
        g_game = nullptr;
        if (m_interface) m_interface->GetWindowList().DeleteAll();
        m_interface.reset();
        g_interface = nullptr;
        CGameClock::Stop();
        g_settings = nullptr;
        m_global.axis = m_global.allies = m_global.comintern = nullptr;
        g_global = m_savedGlobal;
        g_scheduler.RemoveAll();
        for (CVQAlliance* alliance :
             {static_cast<CVQAlliance*>(&m_axis), static_cast<CVQAlliance*>(&m_allies),
              static_cast<CVQAlliance*>(&m_comintern)})
            alliance->GetMembers().RemoveAll();
        SetDataRoot({});
    }

    // Kept out of the constructor so that a test can choose the player's class, as the tutorial
    // case does. The player is entered in g_countries before Join, which looks countries up by id.
    // Country 5 is deliberately joined to nothing.
    template <class Player = CVQPlayer>
    void MakePlayer() {
        m_player = std::make_unique<Player>(1);
        g_countries[1] = m_player.get();
        Join(m_axis, 1);
        Join(m_axis, 2);
        Join(m_allies, 3);
        Join(m_comintern, 4);
    }
    // Sets both sides of the membership: the alliance's list holds the id, and the country points
    // back to its alliance.
    void Join(CVQAlliance& alliance, int id) {
        alliance.GetMembers().AddTail(id);
        GetCountry(id)->alliance = &alliance;
    }
    // An owner of 0 leaves the province's owner as it is; it does not clear one set earlier.
    void SetProvince(int id, int points, int owner) {
        m_map[id].points = points;
        if (owner) m_map[id].SetOwner(GetCountry(owner));
    }
    // The end box the announcement made: its winner, or -1 when none was made.
    int AnnouncedWinner() {
        // The list may hold windows of other kinds, hence the cast. A result of 0 differs from -1:
        // a box was made, but it names no country.
        for (auto* node = m_interface->GetWindowList().GetHeadNode(); node; node = node->next)
            if (auto* box = dynamic_cast<CEndBox*>(node->value)) return box->GetValue();
        return -1;
    }

    CProvinceFixture m_map;
    CVQGlobal m_global;
    CVQGlobal* m_savedGlobal = nullptr;
    CAxis m_axis;
    CAllies m_allies;
    CComintern m_comintern;
    CSettings m_settings;
    CVQClient m_client;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    // Indexed by country id, so entries 0 and 1 stay unused; country 1 is m_player.
    CVQCountry m_countries[6];
    CVQCountry* m_saved[6] = {};
};

TEST_F(VictoryCheckTest, TheHighestSumWinsWithTheAxisTakingItsTiesAndTheCominternBeatingTheAllies) {
    struct Case {
        const char* name;
        int64_t axis, allies, comintern;
        int code;
    };
    // The Allies need a sum strictly above both others: 6 against 3 and 5 wins, while 5 against an
    // equal 5 loses to either rival.
    const Case cases[] = {
        {"the Axis ahead", 5, 4, 3, kAxisVictory},
        {"the Axis ties the Allies", 5, 5, 3, kAxisVictory},
        {"the Axis ties the Comintern", 5, 3, 5, kAxisVictory},
        {"a three-way tie", 0, 0, 0, kAxisVictory},
        {"the Comintern ties the Allies above the Axis", 3, 5, 5, kCominternVictory},
        {"the Comintern ahead", 3, 4, 5, kCominternVictory},
        {"the Allies ahead", 3, 6, 5, kAlliesVictory},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseVictoryCode({c.axis, c.allies, c.comintern}), c.code) << c.name;
}

TEST_F(VictoryCheckTest, SumsCountOwnedProvincesByAllianceAndTheMembersOwnPoints) {
    MakePlayer();
    SetProvince(1, 10, 1);
    SetProvince(2, 7, 3);
    SetProvince(3, 4, 4);
    SetProvince(4, 50, 0);  // no owner: nobody's
    SetProvince(5, 60, 5);  // an owner outside the alliances
    SetProvince(6, -9, 2);  // no points
    m_player->victoryPoints = 2.9f;
    m_countries[2].victoryPoints = 1.5f;  // truncated after each addition: 10 + 2 + 1
    m_countries[3].victoryPoints = std::numeric_limits<float>::quiet_NaN();
    m_countries[4].victoryPoints = std::numeric_limits<float>::infinity();
    m_countries[5].victoryPoints = 100.0f;
    // Truncating only at the end would give the Axis 14, from 10 + 2.9 + 1.5 = 14.4, so 13 proves
    // the step-by-step rounding. The Allies keep 7 and the Comintern 4 because points that are not
    // finite add nothing, and province 6 does not take its 9 from the Axis.
    const SAllianceVictoryPoints sums = SumAllianceVictoryPoints();
    EXPECT_EQ(sums.axis, 13);
    EXPECT_EQ(sums.allies, 7);
    EXPECT_EQ(sums.comintern, 4);
    // Sums beyond 32 bits are kept.
    m_countries[3].victoryPoints = 3.0e9f;
    // Floats near 3e9 lie 256 apart, so the check leaves a margin instead of asking for an exact
    // sum.
    EXPECT_GT(SumAllianceVictoryPoints().allies, int64_t{3'000'000'000} - 1000);
}

TEST_F(VictoryCheckTest, TheEndDateAnnouncesTheWinnerOnceAndOnlyWhereTheGameIsDecided) {
    MakePlayer();
    SetProvince(2, 7, 3);
    // Before the end date nothing happens unless forced.
    CGameDate before = kEndDate;
    // One hour short is still too early, while the end date itself, reached below, is enough.
    before.AddHours(-1);
    g_gameClock->SetDate(before);
    m_player->CheckVictory(false, 0, g_nullID);
    EXPECT_EQ(m_player->m_victoryDeclared, 0);
    g_gameClock->SetDate(kEndDate);
    m_player->CheckVictory(false, 0, g_nullID);
    EXPECT_EQ(m_player->m_victoryDeclared, 1);
    // Province 2 gives the Allies 7 against 0 and 0, and country 3 is their only member, so it is
    // the winner named.
    EXPECT_EQ(m_client.GetGameEndKind(), kAlliesVictory);
    EXPECT_EQ(AnnouncedWinner(), 3);
    // The first box is removed so that -1 below can only mean that the second call, though forced,
    // made no new one.
    m_interface->GetWindowList().DeleteAll();
    m_player->CheckVictory(true, 4, g_nullID);
    EXPECT_EQ(m_client.GetGameEndKind(), kAlliesVictory) << "announced once";
    EXPECT_EQ(AnnouncedWinner(), -1);
}

TEST_F(VictoryCheckTest, AForcedEndNamesNoWinnerAndAnEmptyWinningAllianceNamesNone) {
    MakePlayer();
    CGameDate before = kEndDate;
    before.AddHours(-100);
    g_gameClock->SetDate(before);
    m_player->CheckVictory(true, 6, g_nullID);
    // A forced end passes its code on unchanged instead of choosing one from the sums.
    EXPECT_EQ(m_client.GetGameEndKind(), 6);
    EXPECT_EQ(AnnouncedWinner(), 0);
    // All sums 0 with the Axis empty: the Axis wins and no country is named.
    m_interface->GetWindowList().DeleteAll();
    // Without this reset the second check would be ignored, as the game already counts as
    // announced.
    m_player->m_victoryDeclared = 0;
    m_axis.GetMembers().RemoveAll();
    g_gameClock->SetDate(kEndDate);
    m_player->CheckVictory(false, 0, g_nullID);
    EXPECT_EQ(m_client.GetGameEndKind(), kAxisVictory);
    EXPECT_EQ(AnnouncedWinner(), 0);
}

TEST_F(VictoryCheckTest, AClientATutorialAndAnUnstartedGameNeverAnnounceAndWinnerSetPostsTheWinner) {
    MakePlayer();
    g_game->m_started = 0;
    m_player->CheckVictory(true, 3, g_nullID);
    EXPECT_EQ(m_player->m_victoryDeclared, 0);
    g_game->m_started = 1;
    g_network = new CNetwork;
    g_peer = new CPeer2Peer;
    // A network game in which this machine is not the host makes it a client.
    g_peer->m_networkGame = 1;
    g_peer->m_host = 0;
    m_player->CheckVictory(true, 3, g_nullID);
    EXPECT_EQ(m_player->m_victoryDeclared, 0) << "a client";
    delete g_network;
    delete g_peer;
    g_network = nullptr;
    g_peer = nullptr;
    // The winner-set flag sends the player's country as the winner, on every machine.
    g_game->m_winnerSet = 1;
    m_player->CheckVictory(false, 0, g_nullID);
    // Peek needs a queued event, so the test stops here if none was posted. Posting the winner
    // does not count as announcing: m_victoryDeclared stays 0.
    ASSERT_FALSE(g_scheduler.IsImmediateEmpty());
    EXPECT_EQ(g_scheduler.Peek()->GetType(), _CVQEVT_GAME_WINNER_);
    EXPECT_EQ(m_player->m_victoryDeclared, 0);
    g_scheduler.RemoveAll();
    // Cleared so that the tutorial call below is not answered by the winner-set path.
    g_game->m_winnerSet = 0;
    m_player.reset();
    MakePlayer<CVQTutorial>();
    m_player->CheckVictory(true, 3, g_nullID);
    EXPECT_EQ(m_player->m_victoryDeclared, 0) << "a tutorial";
}

TEST_F(VictoryCheckTest, TheEndScreenShowsTheWinnerPageToTheWinningAllianceOnly) {
    MakePlayer();
    CNewFrontEnd frontEnd;
    g_frontEnd = &frontEnd;
    g_text.Store("GAME_END_QUIT", "quit");
    g_text.Store("GAME_END_AXIS_TOTAL", "axis total");
    g_text.Store("GAME_END_ALLIES_VICTORY", "allies win");
    g_text.Store("GAME_END_COMMIES_TOTAL", "comintern total");
    struct Case {
        int code;
        int page;
        const char* text;
    };
    // The player is in the Axis, so only code 4 leads to the winner page. The order of the rows
    // matters: codes 2 and 42 set no text, and each expects the one left by the row before it.
    const Case cases[] = {
        {0, CNewFrontEnd::kLoserPage, "quit"},
        {4, CNewFrontEnd::kWinnerPage, "axis total"},
        {5, CNewFrontEnd::kLoserPage, "allies win"},
        {2, CNewFrontEnd::kLoserPage, "allies win"},  // keeps the text it had
        {8, CNewFrontEnd::kLoserPage, "comintern total"},
        {42, CNewFrontEnd::kLoserPage, "comintern total"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CVQVictoryEvent ended(g_nullID, 1, c.code, CVQID(kIdTypeCountry, 1));
        // The client records the code from the event, and ShowGameEndScreen then works from that
        // record.
        m_client.HandleEvent(&ended);
        g_scheduler.RemoveAll();
        // Switched off in each round so that IsActive below reflects this round's call. The end
        // box added next serves the same end: the final count of 0 shows that the end screen
        // closes the open windows.
        frontEnd.SetActive(false);
        m_interface->GetWindowList().AddTail(new CEndBox(1, 0));
        m_player->ShowGameEndScreen();
        EXPECT_TRUE(frontEnd.IsActive());
        auto* page = dynamic_cast<CFrontEndEndPage*>(frontEnd.GetCurrentPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetPageId(), c.page);
        EXPECT_EQ(page->GetTitle(), c.text);
        EXPECT_EQ(m_interface->GetWindowList().GetCount(), 0);
    }
    // The front end is local to this test, so its page and the global pointer are let go before it
    // is destroyed; the fixture's destructor runs later.
    frontEnd.SetCurrentPage(nullptr);
    g_frontEnd = nullptr;
}

}  // namespace
