// The player's proposal hooks: which proposal opens which answer pop-up, only for a proposal to
// the player of this machine; what is answered at once (military control, a peace offer to a
// country without land, a trade agreement under the automatic answer, drawn from this machine's
// own generator); the bookkeeping of invitations and join requests on every machine; and the
// leader news.
#include "core/GameClock.h"
#include "core/Keywords.h"
#include "core/Random.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/politics/DomesticPolicy.h"
#include "rules/ModifierDescriptions.h"
#include "engine/widgets/Window.h"
#include "events/EventBytes.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "platform/DataPath.h"
#include "platform/Timer.h"
#include "rules/Global.h"
#include "screens/AnswerPopups.h"
#include "shell/AnswerPopupFactory.h"
#include "shell/GameMessages.h"
#include "shell/Interface.h"
#include "shell/MessageKinds.h"
#include "shell/Player.h"
#include "shell/Settings.h"

#include "ProvinceFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// Feeds hand-built event records straight to the player object's hooks and checks what comes out:
// pop-ups in the player's list, requests that reach a recording server, and posted messages. The
// fixture points the game's globals at its own members for one test and takes them away
// afterwards. Whether country 1 is played on this machine depends only on its entry in
// g_humanPlayerFlags, which the tests flip between rounds. Answers wait in the scheduler until
// Requests() runs it, so the server's list must be read through that call. The later tests replace
// the pop-up creator with a recorder and compare the requests instead of real windows.
constexpr int kPpPlayer = 1;
constexpr int kPpOther = 2;
const CGameDate kPpStart(0, 0, 0, 1936);

// A copy of one event's type and bytes, which stays readable after the event itself is gone. The
// position given to I32 counts in bytes from the start of the data.
struct SPpRequest {
    uint16_t type;
    std::vector<uint8_t> data;
    int32_t I32(size_t at) const { return EventBytes::ReadI32(data, at); }
};

class CPpServer : public CVQServer {
public:
    // The bytes are copied because the pointer belongs to the caller and need not outlive this
    // call. Requests pile up in order of arrival until Reset() empties the list.
    int HandleEvent(CVQEvent* event) override {
        const auto& data = event->GetData();
        requests.push_back({event->GetType(), {data.begin(), data.end()}});
        return kEventConsumed;
    }
    std::vector<SPpRequest> requests;
};

class PlayerProposalsTest : public ::testing::Test {
protected:
    // The globals are set before the interface and the player are built, and both countries are
    // entered in g_countries so that code can reach them by number. The map, settings, global,
    // server and other country are plain members, so the pointers to them stay valid for the whole
    // test body.
    PlayerProposalsTest() : m_map(4) {
        SetDataRoot(VQ_DATA_DIR);
        BuildKeywordMap();
        ResetMessageKinds();
        g_scheduler.RemoveAll();
        g_settings = &m_settings;
        g_global = &m_global;
        g_server = &m_server;
        m_global.SetStartDate(kPpStart);
        CGameClock::Start(CGameClock::kPeriodMs, std::make_unique<CManualTimer>());
        g_gameClock->SetDate(kPpStart);
        m_interface = std::make_unique<CInterface>();
        g_interface = m_interface.get();
        m_player = std::make_unique<CVQPlayer>(kPpPlayer);
        m_other.SetID(CVQID(kIdTypeCountry, kPpOther));
        m_other.SetName("Other");
        g_countries[kPpPlayer] = m_player.get();
        g_countries[kPpOther] = &m_other;
        g_humanPlayerFlags[kPpPlayer] = 1;
        // One owned province makes this a country with land. The peace test empties this list to
        // reach the branch that answers without asking, so a player set up without provinces would
        // change what that test starts from.
        m_player->ownedprovinces = {1};
        m_player->capital = 1;
        m_map[1].SetName("Capital");
        m_map[3].SetName("Front");
        ClearPostedMessages();
        // Taken before a test has opened a window, so that the destructor can put back exactly the
        // position it found.
        m_savedCascade = g_windowCascade;
    }
    ~PlayerProposalsTest() override {
        // The boxes made here moved the place of the next window; later tests expect theirs.
        g_windowCascade = m_savedCascade;
        // Pending events and pop-ups go first, while the player, the interface and the globals
        // they may use still exist. Then the player goes before the interface, and the globals are
        // set to null last, because the members they point at die when this body ends. The
        // scheduler is emptied again further down so that nothing queued during these steps
        // reaches the next test.
        g_scheduler.RemoveAll();
        m_player->GetPopups().DeleteAll();
        m_player.reset();
        m_interface.reset();
        g_interface = nullptr;
        CGameClock::Stop();
        g_countries[kPpPlayer] = g_countries[kPpOther] = nullptr;
        g_humanPlayerFlags[kPpPlayer] = 0;
        g_server = nullptr;
        g_global = nullptr;
        g_settings = nullptr;
        g_scheduler.RemoveAll();
        ClearPostedMessages();
        ResetMessageKinds();
        SetDataRoot({});
    }

    // Builds a diplomatic record from country 2 to country 1. Byte 26 holds the action, 30 the
    // status, 34 the sender and 38 the receiver. Status 0 is a proposal; in replies 1 is a refusal
    // and 2 an acceptance.
    static std::unique_ptr<CVQRecordEvent> Proposal(int action, int status) {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeCountry, kPpPlayer));
        event->SetI32(26, action).SetI32(30, status).SetI32(34, kPpOther).SetI32(38, kPpPlayer);
        return event;
    }
    // The answer pop-ups' classes in list order (the messages of the country's handler leave
    // boxes of their own).
    std::vector<std::string> PopupClasses() {
        std::vector<std::string> names;
        // The cast drops every box that is not an answer pop-up. typeid on the dereferenced
        // pointer gives the class of the actual object, not CPopupDialog, so the names can be
        // compared with typeid(SomeWindow).name() in the tests.
        for (CPopupDialog* popup : m_player->GetPopups().GetPopups())
            if (dynamic_cast<CAnswerPopup*>(popup)) names.push_back(typeid(*popup).name());
        return names;
    }
    // Runs the scheduler first, since an answer is only queued when the hook returns. The result
    // is a copy of everything received since the last Reset(), so a second call without a reset
    // would include the earlier requests again.
    std::vector<SPpRequest> Requests() {
        g_scheduler.RunAllDue();
        return m_server.requests;
    }
    // Clears what one round leaves in the pop-up list, the scheduler and the server. Money,
    // relations, posted messages, the human flag and a pop-up recorder are not touched; a test
    // that loops has to set those itself.
    void Reset() {
        m_player->GetPopups().DeleteAll();
        g_scheduler.RemoveAll();
        m_server.requests.clear();
    }

    CProvinceFixture m_map;
    CSettings m_settings;
    CVQGlobal m_global;
    CPpServer m_server;
    std::unique_ptr<CInterface> m_interface;
    std::unique_ptr<CVQPlayer> m_player;
    CVQCountry m_other;
    CPoint m_savedCascade;
};

// Six actions, three statuses and two machines make 36 rounds. For example, action 17 with status
// 0 on the local machine must open the territory pop-up and send nothing, while the same action
// with status 2, or on another machine, must do neither.
TEST_F(PlayerProposalsTest, OnlyAProposalToThePlayerOfThisMachineOpensItsPopUp) {
    const std::string demand = typeid(CVQAnswerDemandTerritoryWindow).name();
    const std::string trade = typeid(CVQAnswerTradeWindow).name();
    const std::string pact = typeid(CVQAnswerNonAggressionWindow).name();
    struct Case {
        int action;
        std::vector<std::string> popups;  // for a proposal to the local human
        uint16_t answered;                // an answer given at once instead (0 none)
    };
    const Case cases[] = {
        {11, {}, _CVQEVT_DIPLOMATIC_EVENT_},  // military control is accepted at once
        {17, {demand}, 0},
        {18, {trade}, 0},
        {19, {pact}, 0},
        {21, {trade}, 0},  // the automatic answer is off
        {6, {}, 0},        // an influence asks nothing
    };
    for (const Case& c : cases) {
        for (int status : {0, 1, 2}) {
            for (bool local : {true, false}) {
                SCOPED_TRACE("action " + std::to_string(c.action) + " status " + std::to_string(status) +
                             (local ? " local" : " not local"));
                Reset();
                g_humanPlayerFlags[kPpPlayer] = local ? 1 : 0;
                auto event = Proposal(c.action, status);
                EXPECT_EQ(m_player->OnDiplomaticEvent(event.get()), kEventConsumed);
                // Only a fresh proposal on the player's own machine may have an effect here. Both
                // the pop-up list and the request count are derived from this one condition, so a
                // hook that reacts to a reply fails in one of the two checks.
                const bool asks = local && status == 0;
                EXPECT_EQ(PopupClasses(), asks ? c.popups : std::vector<std::string>{});
                const std::vector<SPpRequest> sent = Requests();
                ASSERT_EQ(sent.size(), asks && c.answered ? 1u : 0u);
                if (!sent.empty()) {
                    // Military control: the answering country first, accepted.
                    EXPECT_EQ(sent[0].I32(26), 11);
                    EXPECT_EQ(sent[0].I32(30), 2);
                    EXPECT_EQ(sent[0].I32(34), kPpPlayer);
                    EXPECT_EQ(sent[0].I32(38), kPpOther);
                }
            }
        }
    }
}

// Predicts each answer with a second generator started from the same seed. The roll is 0 to 99 and
// accepts when it is below the chance: with a chance of 40, a roll of 39 gives status 2 and a roll
// of 40 gives status 1. Forty seeds give a spread of rolls.
TEST_F(PlayerProposalsTest, TheAutomaticTradeAnswerDrawsFromThisMachinesOwnGeneratorAndKeepsTheTerms) {
    m_settings.SetRecordInt(kSettingsAutoTradeReply, 1);
    VQSrand(1936);
    // Remembered once, before the loop, and compared after all forty answers, so that even a
    // single draw from the shared sequence in any round would show.
    const uint32_t shared = GetSharedRandom().GetState();
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Reset();
        auto event = Proposal(21, 0);
        // These values lie at byte 54 and beyond, the part an answer must carry back unchanged.
        // They are set before the chance is worked out because the deal is read from this same
        // record.
        event->SetF32(218, 10.0f).SetI32(54, 3).SetU8(238, 1).SetU8(239, 1);
        // Both generators must start from the same seed right before the hook runs. After it,
        // equal states mean the hook drew once, exactly like the copy.
        GetTradeAnswerRandom().Seed(seed);
        CRandomGenerator copy(seed);
        const int roll = copy.Next() % 100;
        const int chance = m_other.GetTradeDealAcceptChance(
            kPpPlayer, CVQAnswerTradeWindow::DealFromRecord(event->GetData()));
        m_player->OnDiplomaticEvent(event.get());
        EXPECT_EQ(GetTradeAnswerRandom().GetState(), copy.GetState()) << "one draw per answer";
        EXPECT_TRUE(m_player->GetPopups().GetPopups().empty());
        const std::vector<SPpRequest> sent = Requests();
        ASSERT_EQ(sent.size(), 1u);
        // The proposal came in as action 21, but the answer goes out as action 18. The countries
        // keep their places, other country at 34 and player at 38, unlike the military control
        // answer, where they are swapped.
        EXPECT_EQ(sent[0].I32(26), 18);
        EXPECT_EQ(sent[0].I32(30), roll < chance ? 2 : 1);
        EXPECT_EQ(sent[0].I32(34), kPpOther);
        EXPECT_EQ(sent[0].I32(38), kPpPlayer);
        // Compares everything from byte 54 to the end, length included. The bytes before that hold
        // the action and status, which an answer changes, so they are checked one by one above.
        EXPECT_EQ(std::vector<uint8_t>(sent[0].data.begin() + 54, sent[0].data.end()),
                  std::vector<uint8_t>(event->GetData().begin() + 54, event->GetData().end()));
    }
    // The peers' shared sequence never moved.
    EXPECT_EQ(GetSharedRandom().GetState(), shared);
}

TEST_F(PlayerProposalsTest, APeaceOfferCountsOnEveryMachineAndALandlessPlayerAcceptsItAtOnce) {
    auto* offer = new CVQPeaceOffer;
    offer->AssignNewID();
    m_global.peaceOffers.AddTail(offer);
    m_player->GetRelation(kPpOther).war = 1;
    // Builds a new event for each call. In notice().get() the temporary owner lives until the end
    // of the whole expression, so the pointer is valid while the hook runs but must not be kept
    // after it.
    auto notice = [&] {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_OFFER_PEACE_, m_player->GetID());
        event->SetID(Rec::kPeaceAnswerOffer, offer->GetID()).SetI32(Rec::kPeaceAnswerCountry, kPpOther);
        return event;
    };
    struct Case {
        bool local;
        bool landless;
        size_t popups;
        size_t answers;
    };
    // On the player's machine, a country with land gets a pop-up and one without land sends a
    // single answer. On another machine neither happens, with or without land.
    const Case cases[] = {{true, false, 1, 0}, {true, true, 0, 1}, {false, false, 0, 0}, {false, true, 0, 0}};
    int offered = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.local) + std::to_string(c.landless));
        Reset();
        g_humanPlayerFlags[kPpPlayer] = c.local ? 1 : 0;
        m_player->ownedprovinces = c.landless ? std::vector<int>{} : std::vector<int>{1};
        EXPECT_EQ(m_player->OnOfferPeace(notice().get()), kEventConsumed);
        // The count must rise by one in each of the four rounds, ending at 4, whichever machine
        // this is. It is kept on every machine, so tying it to the human flag would make the
        // machines disagree about the offer.
        EXPECT_EQ(offer->m_offered, ++offered);
        EXPECT_EQ(m_player->GetPopups().GetPopups().size(), c.popups);
        const std::vector<SPpRequest> sent = Requests();
        ASSERT_EQ(sent.size(), c.answers);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].type, _CVQEVT_REQ_ACCEPT_PEACE_);
            EXPECT_EQ(sent[0].I32(26), kPpOther);
            EXPECT_EQ(ReadIdentity(sent[0].data, 30), offer->GetID());
            EXPECT_EQ(sent[0].I32(38), kPpPlayer);
        }
    }
}

TEST_F(PlayerProposalsTest, OffersAndAllianceRequestsOpenTheirPopUpsAndTheSenderPaysEverywhere) {
    CVQAlliance alliance;
    alliance.AssignNewID();
    alliance.GetMembers().AddTail(kPpOther);
    // The cast gives both entries the type CVQCountry*. Without it the list would mix CVQPlayer*
    // and CVQCountry*, and the loop would not compile.
    for (CVQCountry* country : {static_cast<CVQCountry*>(m_player.get()), &m_other})
        country->policy = std::make_unique<CVQDomesticPolicy>(country);
    // The index is the action number, matching paidAction in the table below. Actions 2 and 3 get
    // different prices, so a hook that charges for the wrong one is not hidden by equal costs.
    g_diplomaticActionCosts.assign(28, 0.0f);
    g_diplomaticActionCosts[2] = 30.0f;
    g_diplomaticActionCosts[3] = 20.0f;
    struct Case {
        const char* name;
        uint16_t type;
        std::function<int(CVQPlayer&, CVQEvent*)> hook;
        std::string popup;
        int paidAction;  // the diplomatic action the sender pays for, on every machine; -1 none
    };
    const Case cases[] = {
        {"invitation", _CVQEVT_EXEC_INVITE_ALLIANCE_, [](CVQPlayer& p, CVQEvent* e) { return p.OnExecInviteAlliance(e); },
         typeid(CVQAnswerInvitationWindow).name(), 2},
        {"join request", _CVQEVT_EXEC_ASKJOIN_ALLIANCE_, [](CVQPlayer& p, CVQEvent* e) { return p.OnExecAskJoinAlliance(e); },
         typeid(CVQAnswerJoinWindow).name(), 3},
        {"annexation", _CVQEVT_EXEC_OFFER_ANNEXATION_, [](CVQPlayer& p, CVQEvent* e) { return p.OnOfferAnnexation(e); },
         typeid(CVQAnswerOfferAnnexationWindow).name(), -1},
        {"access", _CVQEVT_EXEC_OFFER_MILITARY_ACCESS_, [](CVQPlayer& p, CVQEvent* e) { return p.OnOfferMilitaryAccess(e); },
         typeid(CVQAnswerOfferMilitaryAccessWindow).name(), -1},
    };
    for (const Case& c : cases) {
        for (bool local : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (local ? " local" : " not local"));
            Reset();
            g_humanPlayerFlags[kPpPlayer] = local ? 1 : 0;
            // Money and the invited mark are set again in every round because the round before may
            // have used them up. The mark starts at 1 so that its clearing by the hook can be
            // seen.
            m_other.money = 100.0f;
            m_other.GetRelation(kPpPlayer).invited = 1;
            // Asked before the hook runs, so the expected price comes from the state the hook
            // itself will start with. An action of -1 is never looked up and simply costs 0.
            const int cost = c.paidAction < 0 ? 0 : m_other.GetDiplomacy().GetActionCost(c.paidAction, 0, kPpPlayer);
            auto event = std::make_unique<CVQRecordEvent>(c.type, m_player->GetID());
            // The alliance records name the sender at 38; the annexation offer at 26, access at 30.
            if (c.type == _CVQEVT_EXEC_OFFER_ANNEXATION_)
                event->SetI32(26, kPpOther).SetI32(30, kPpPlayer);
            else if (c.type == _CVQEVT_EXEC_OFFER_MILITARY_ACCESS_)
                event->SetI32(26, kPpPlayer).SetI32(30, kPpOther);
            else
                event->SetI32(26, kPpPlayer).SetID(Rec::kAllianceID, alliance.GetID()).SetI32(Rec::kAllianceSecond, kPpOther);
            EXPECT_EQ(c.hook(*m_player, event.get()), kEventConsumed);
            EXPECT_EQ(PopupClasses(), local ? std::vector<std::string>{c.popup} : std::vector<std::string>{});
            if (local) {
                // The pop-up is the sender's: it shows the other country's shield.
                EXPECT_EQ(m_player->GetPopups().GetPopups()[0]->GetShieldCountry(), kPpOther);
            }
            if (c.paidAction >= 0) {
                // Without this check a cost of 0 would let the next one pass with nothing paid.
                // With a cost of 30, for instance, the sender must end at 70, on the player's
                // machine and on any other.
                EXPECT_NE(cost, 0);
                EXPECT_FLOAT_EQ(m_other.money, 100.0f - static_cast<float>(cost));
                EXPECT_EQ(m_other.GetRelation(kPpPlayer).invited, 0);
            } else {
                EXPECT_FLOAT_EQ(m_other.money, 100.0f);
            }
        }
    }
    // The price table is a global that the fixture does not restore, so the test empties it
    // itself.
    g_diplomaticActionCosts.clear();
}

TEST_F(PlayerProposalsTest, LeaderNewsWaitsTenDaysAndTellsWhoDiedWhere) {
    CVQLeader own;
    own.SetID(CVQID(kIdTypeLeader, 801));
    own.m_countryId = kPpPlayer;
    own.m_name = "Own General";
    CVQLeader foreign;
    foreign.SetID(CVQID(kIdTypeLeader, 802));
    foreign.m_countryId = kPpOther;
    foreign.m_name = "Foreign General";
    auto activation = [&] {
        auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_ACTIVATE_LEADER_, m_player->GetID());
        event->SetID(Rec::kActivateLeader, own.GetID());
        return event;
    };
    struct Case {
        int hoursIn;
        bool posted;
    };
    // Tests both sides of the limit: 0 and 239 hours after the start post nothing, and 240 hours,
    // exactly ten days, posts the news.
    for (const Case& c : {Case{0, false}, Case{10 * 24 - 1, false}, Case{10 * 24, true}}) {
        SCOPED_TRACE(c.hoursIn);
        ClearPostedMessages();
        // Each case counts from the start date, not from the date of the case before, so the hours
        // do not add up over the loop.
        CGameDate date = kPpStart;
        date.AddHours(c.hoursIn);
        g_gameClock->SetDate(date);
        EXPECT_EQ(m_player->OnActivateLeader(activation().get()), kEventConsumed);
        const auto& posted = GetPostedMessages();
        ASSERT_EQ(posted.size(), c.posted ? 1u : 0u);
        if (c.posted) {
            // No unit: the news points at the capital.
            EXPECT_EQ(posted[0].kind, 116);
            EXPECT_EQ(posted[0].args, (std::vector<std::string>{"", "Own General", "Capital"}));
            // The target is a province number: 1 is the player's capital, which the fixture named
            // "Capital", the same name expected in the arguments.
            EXPECT_EQ(posted[0].target, 1);
        }
    }
    // Deaths: the player's own leader, then another country's.
    ClearPostedMessages();
    // Both deaths go to the same player's hook, and the leader's own country decides the outcome:
    // kind 114 for the player's leader, 115 for a foreign one, with that country as the subject.
    // The clock still stands at ten days after the start, left there by the last case above.
    for (const CVQLeader* leader : {&own, &foreign}) {
        auto death = std::make_unique<CVQRecordEvent>(_CVQEVT_KILL_LEADER_, m_player->GetID());
        death->SetID(Rec::kLeaderEventLeader, leader->GetID());
        EXPECT_EQ(m_player->OnKillLeader(death.get(), 1), kEventConsumed);
    }
    const auto& posted = GetPostedMessages();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].kind, 114);
    EXPECT_EQ(posted[0].subject, kPpPlayer);
    EXPECT_EQ(posted[0].args.back(), "Own General");
    EXPECT_EQ(posted[1].kind, 115);
    EXPECT_EQ(posted[1].subject, kPpOther);
    EXPECT_EQ(posted[1].args.back(), "Foreign General");
}

// A creator in place of the real pop-ups for the test's length: it keeps what each hook asked for.
class CPpPopupRecorder {
public:
    // The installed function keeps the address of this object, so the recorder must stay in place
    // until its destructor runs; that is why copying is deleted. It opens no window, and it copies
    // each request, which can then be read after the hook has returned.
    CPpPopupRecorder() {
        m_previous = SetAnswerPopupCreator(
            [this](CVQPlayer& player, const SAnswerPopupRequest& request) {
                owners.push_back(&player);
                requests.push_back(request);
            });
    }
    // Puts the earlier creator back when the test's scope ends, also when an ASSERT leaves the
    // test early.
    ~CPpPopupRecorder() { SetAnswerPopupCreator(std::move(m_previous)); }
    CPpPopupRecorder(const CPpPopupRecorder&) = delete;
    CPpPopupRecorder& operator=(const CPpPopupRecorder&) = delete;

    // Filled together with requests, so the same index in both lists belongs to one call. The
    // players are only pointed at, not owned.
    std::vector<CVQPlayer*> owners;
    std::vector<SAnswerPopupRequest> requests;

private:
    AnswerPopupCreator m_previous;
};

// Every hook, through a replaced creator: which pop-up it asks for and with which terms, for a
// proposal or a reply, to the player of this machine or not; the real list stays empty.
TEST_F(PlayerProposalsTest, EveryProposalAsksTheCreatorForItsPopUpWithTheSendersTerms) {
    CPpPopupRecorder recorder;
    // The test creates no alliance or peace offer with these numbers. The identity in a request
    // therefore has to come from the record itself, not from an object found by it.
    const CVQID alliance(kIdTypeFirstDynamic, 4711);
    const CVQID war(kIdTypeFirstDynamic, 4712);
    for (CVQCountry* country : {static_cast<CVQCountry*>(m_player.get()), &m_other})
        country->policy = std::make_unique<CVQDomesticPolicy>(country);
    g_diplomaticActionCosts.assign(28, 0.0f);
    // A function that returns a function: the outer call fixes the action, the inner one takes the
    // status when a round runs. The action is captured by value, so the makers stored in the table
    // do not depend on the outer call's argument.
    auto diplomatic = [](int action) {
        return [action](int status) {
            auto event = std::make_unique<CVQRecordEvent>(_CVQEVT_DIPLOMATIC_EVENT_, CVQID(kIdTypeCountry, kPpPlayer));
            event->SetI32(26, action).SetI32(30, status).SetI32(34, kPpOther).SetI32(38, kPpPlayer);
            event->SetI32(54, 3).SetF32(218, 10.0f);  // terms a trade pop-up must keep
            return event;
        };
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CVQRecordEvent>(int status)> make;
        std::function<int(CVQPlayer&, CVQEvent*)> hook;
        bool repliesToo;       // the record carries a reply status, and only a proposal asks
        // Held as an int rather than as EAnswerPopup so that -1 can stand for a hook that asks for
        // no pop-up, as with military control.
        int kind;              // the pop-up asked for, -1 none
        CVQID identity;        // its peace offer or alliance
        bool keepsRecord;      // the trade pop-up gets the whole record
    };
    auto onDiplomatic = [](CVQPlayer& p, CVQEvent* e) { return p.OnDiplomaticEvent(e); };
    const Case cases[] = {
        {"military control", diplomatic(11), onDiplomatic, true, -1, {}, false},
        {"territory", diplomatic(17), onDiplomatic, true, static_cast<int>(EAnswerPopup::kDemandTerritory), {}, false},
        {"trade proposal", diplomatic(18), onDiplomatic, true, static_cast<int>(EAnswerPopup::kTrade), {}, true},
        {"pact", diplomatic(19), onDiplomatic, true, static_cast<int>(EAnswerPopup::kNonAggression), {}, false},
        {"trade deal", diplomatic(21), onDiplomatic, true, static_cast<int>(EAnswerPopup::kTrade), {}, true},
        {"access",
         [](int) {
             auto e = std::make_unique<CVQRecordEvent>(_CVQEVT_EXEC_OFFER_MILITARY_ACCESS_, CVQID(kIdTypeCountry, kPpPlayer));
             e->SetI32(26, kPpPlayer).SetI32(30, kPpOther);
             return e;
         },
         [](CVQPlayer& p, CVQEvent* e) { return p.OnOfferMilitaryAccess(e); }, false,
         static_cast<int>(EAnswerPopup::kMilitaryAccess), {}, false},
        {"annexation",
         [](int) {
             auto e = std::make_unique<CVQRecordEvent>(_CVQEVT_EXEC_OFFER_ANNEXATION_, CVQID(kIdTypeCountry, kPpPlayer));
             // The sender stands first here but second in the access record above. Both cases
             // expect country 2 as the asking country, so a hook that reads the wrong position
             // would name the player instead.
             e->SetI32(26, kPpOther).SetI32(30, kPpPlayer);
             return e;
         },
         [](CVQPlayer& p, CVQEvent* e) { return p.OnOfferAnnexation(e); }, false,
         static_cast<int>(EAnswerPopup::kAnnexation), {}, false},
        {"peace",
         [war](int) {
             auto e = std::make_unique<CVQRecordEvent>(_CVQEVT_OFFER_PEACE_, CVQID(kIdTypeCountry, kPpPlayer));
             e->SetID(Rec::kPeaceAnswerOffer, war).SetI32(Rec::kPeaceAnswerCountry, kPpOther);
             return e;
         },
         [](CVQPlayer& p, CVQEvent* e) { return p.OnOfferPeace(e); }, false, static_cast<int>(EAnswerPopup::kPeace), war,
         false},
        {"invitation",
         [alliance](int) {
             auto e = std::make_unique<CVQRecordEvent>(_CVQEVT_EXEC_INVITE_ALLIANCE_, CVQID(kIdTypeCountry, kPpPlayer));
             e->SetI32(26, kPpPlayer).SetID(Rec::kAllianceID, alliance).SetI32(Rec::kAllianceSecond, kPpOther);
             return e;
         },
         [](CVQPlayer& p, CVQEvent* e) { return p.OnExecInviteAlliance(e); }, false,
         static_cast<int>(EAnswerPopup::kInvitation), alliance, false},
        {"join request",
         [alliance](int) {
             auto e = std::make_unique<CVQRecordEvent>(_CVQEVT_EXEC_ASKJOIN_ALLIANCE_, CVQID(kIdTypeCountry, kPpPlayer));
             e->SetI32(26, kPpPlayer).SetID(Rec::kAllianceID, alliance).SetI32(Rec::kAllianceSecond, kPpOther);
             return e;
         },
         [](CVQPlayer& p, CVQEvent* e) { return p.OnExecAskJoinAlliance(e); }, false,
         static_cast<int>(EAnswerPopup::kJoin), alliance, false},
    };
    for (const Case& c : cases) {
        // The five diplomatic cases run with three statuses, the other five only with 0, each on
        // both machines: 30 and 10, together 40 rounds.
        for (int status : c.repliesToo ? std::vector<int>{0, 1, 2} : std::vector<int>{0}) {
            for (bool local : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + " status " + std::to_string(status) + (local ? " local" : " not local"));
                Reset();
                // Reset() knows nothing of the recorder, so its lists are emptied here; otherwise
                // the count below would include earlier rounds.
                recorder.requests.clear();
                recorder.owners.clear();
                g_humanPlayerFlags[kPpPlayer] = local ? 1 : 0;
                auto event = c.make(status);
                EXPECT_EQ(c.hook(*m_player, event.get()), kEventConsumed);
                EXPECT_TRUE(PopupClasses().empty()) << "the creator was replaced";
                const bool asks = local && status == 0 && c.kind >= 0;
                // The count is asserted because the first entry is read next. Rounds that expect
                // no request stop after this check.
                ASSERT_EQ(recorder.requests.size(), asks ? 1u : 0u);
                if (!asks) continue;
                const SAnswerPopupRequest& request = recorder.requests[0];
                EXPECT_EQ(recorder.owners[0], m_player.get());
                EXPECT_EQ(static_cast<int>(request.kind), c.kind);
                EXPECT_EQ(request.country, kPpOther) << "the asking country";
                EXPECT_EQ(request.identity, c.identity);
                const auto& data = event->GetData();
                // Only the trade pop-up gets the record, and it must be complete, byte for byte.
                // For the others the record has to be empty, so their terms are limited to the
                // country and the identity.
                EXPECT_EQ(request.record, c.keepsRecord ? std::vector<uint8_t>(data.begin(), data.end()) : std::vector<uint8_t>{});
            }
        }
    }
    g_diplomaticActionCosts.clear();
}

// The automatic trade answer on two machines: the one that plays the country answers from its
// own generator, the other asks nothing; the shared sequence ends alike on both.
TEST_F(PlayerProposalsTest, WithTheAutomaticTradeAnswerTwoMachinesKeepOneSharedSequence) {
    CPpPopupRecorder recorder;
    m_settings.SetRecordInt(kSettingsAutoTradeReply, 1);
    std::vector<uint32_t> endStates;
    // Plays the two machines one after the other on the same objects. The same seed and the same
    // five deals leave the human flag as the only difference.
    for (bool local : {true, false}) {
        SCOPED_TRACE(local ? "the player's machine" : "another machine");
        Reset();
        VQSrand(1938);
        g_humanPlayerFlags[kPpPlayer] = local ? 1 : 0;
        for (int deal = 0; deal < 5; ++deal) {
            auto event = Proposal(21, 0);
            event->SetF32(218, 10.0f).SetI32(54, 3);
            m_player->OnDiplomaticEvent(event.get());
            VQRand();  // the game goes on drawing from the shared sequence between deals
        }
        EXPECT_TRUE(recorder.requests.empty()) << "no pop-up under the automatic answer";
        // Requests() runs the queued answers before the state is taken below, so draws made while
        // they are delivered would count as well.
        EXPECT_EQ(Requests().size(), local ? 5u : 0u) << "only the player's machine answers";
        endStates.push_back(GetSharedRandom().GetState());
    }
    // Each machine makes five draws of its own in the loop. If the automatic answer also drew from
    // the shared sequence, the player's machine would stand at ten draws against five, and the two
    // games would drift apart.
    EXPECT_EQ(endStates[0], endStates[1]);
}

}  // namespace
