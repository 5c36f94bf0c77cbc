// The diplomacy server: each request against the world, the executions it publishes and the
// waiting periods it hands out.
#include "ServerWorld.h"

#include "ai/Preferences.h"
#include "rules/Difficulty.h"
#include "rules/Global.h"

#include <cstring>

namespace {

// Fixture that builds requests addressed to the diplomacy server and reads back what came of them.
// A test sends a request, then calls Outcome, which runs the queue; the executions change the
// countries too, so tests with several cases clear the published list and reset whatever state the
// next case depends on.
class DiplomacyServerTest : public CServerWorldTest {
protected:
    std::unique_ptr<CVQRecordEvent> Diplomatic(uint16_t type) { return Make(type, kServerDiplomacy); }

    // Fills the action at 26, the actor at 34 and the target at 38. The answer at 42 is left
    // unset, because the server writes it into the execution it publishes; the tests below read it
    // there.
    std::unique_ptr<CVQRecordEvent> Proposal(int action, int actor, int target) {
        auto event = Diplomatic(_CVQEVT_DIPLOMATIC_EVENT_);
        event->SetI32(26, action).SetI32(30, 2).SetI32(34, actor).SetI32(38, target);
        return event;
    }

    // The roles of `first` and `second` depend on the request type. An invitation names the
    // invited country first and the inviter second, a request to join names the asker first, and
    // leaving or destroying puts the acting country second with 0 first.
    std::unique_ptr<CVQRecordEvent> AllianceRequest(uint16_t type, int first, const CVQAlliance& alliance, int second) {
        auto event = Diplomatic(type);
        event->SetI32(Rec::kAllianceFirst, first).SetID(Rec::kAllianceID, alliance.GetID()).SetI32(Rec::kAllianceSecond, second);
        return event;
    }

    // Published and then queued events, in that order, as (type, addressee country or -1).
    std::vector<std::pair<int, int>> Outcome() {
        // The queue runs before the list is read, so calling this has side effects: queued events
        // take effect on the countries. It doesn't clear the list, so a second call without
        // ClearPublished would return the earlier events again.
        RunQueued();
        std::vector<std::pair<int, int>> outcome;
        for (const SPublished& p : Published())
            outcome.emplace_back(p.type, p.addressee.type == kIdTypeCountry ? p.addressee.id : -1);
        return outcome;
    }

    // The waiting period the country received toward the target, in total hours; -1 when none.
    int32_t WaitingUntil(int country, int target) {
        // The date belongs to the country that has to wait and is indexed by the country it waits
        // on. A default date has zero total hours and is read as no waiting period. The result is
        // an absolute hour, to be compared with Now() plus a length.
        const CGameDate& date = Country(country).diplomaticdates[target];
        return date.GetTotalHours() == 0 ? -1 : date.GetTotalHours();
    }
};

// Each row sends one request from the same pair, France first and England second. The execution
// goes to the first country, while the waiting period, where there is one, goes to the second
// country toward the first.
TEST_F(DiplomacyServerTest, TwoCountryRequestsAndTheirExecutions) {
    struct Case {
        uint16_t request;
        uint16_t execution;
        // Whether a send date for the second country must follow the execution. The two answers to
        // an offer of military access, accepting and declining, set none.
        bool waitingPeriod;
    };
    const Case cases[] = {
        {226, _CVQEVT_EXEC_GUARANTEE_, true},
        {_CVQEVT_REQ_INSULT_, _CVQEVT_EXEC_INSULT_, true},
        {_CVQEVT_REQ_CLAIM_THRONE_, 274, true},
        {_CVQEVT_REQ_OFFER_MILITARY_ACCESS_, 275, true},
        {_CVQEVT_REQ_ACCEPT_MILITARY_ACCESS_, 276, false},
        {_CVQEVT_REQ_DECLINE_MILITARY_ACCESS_, 277, false},
        {_CVQEVT_REQ_CANCEL_MILITARY_ACCESS_, 278, true},
        {_CVQEVT_REQ_REVOKE_MILITARY_ACCESS_, 279, true},
        {_CVQEVT_REQ_WARNING_, 280, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        ClearPublished();
        // A date left by the previous row would show up in rows that expect none: the offer of
        // military access sets one just before the accept row, which must read -1.
        std::fill(std::begin(Country(kEngland).diplomaticdates), std::end(Country(kEngland).diplomaticdates), CGameDate());
        auto request = Diplomatic(c.request);
        request->SetI32(Rec::kFirstCountry, kFrance).SetI32(Rec::kSecondCountry, kEngland);
        // The return value doesn't tell whether the request was carried out: it is
        // kEventNotHandled even though the execution is published. Success has to be judged by the
        // published events.
        EXPECT_EQ(Request(std::move(request)), kEventNotHandled);
        std::vector<std::pair<int, int>> expected = {{c.execution, kFrance}};
        if (c.waitingPeriod) expected.emplace_back(_CVQEVT_SET_SEND_DATE_, kEngland);
        EXPECT_EQ(Outcome(), expected);
        const SPublished execution = PublishedOf(c.execution)[0];
        EXPECT_EQ(execution.I32(Rec::kFirstCountry), kFrance);
        EXPECT_EQ(execution.I32(Rec::kSecondCountry), kEngland);
        EXPECT_EQ(execution.U8(Rec::kTwoCountryBytes), 1);
        // 168 hours are seven days. The other branch also checks that no date was stored, not
        // merely that no event was published.
        EXPECT_EQ(WaitingUntil(kEngland, kFrance), c.waitingPeriod ? Now() + 168 : -1);
    }
}

// Every request here must leave both the published list and the queue empty. They are built before
// the loop against one shared world: Germany alone in its alliance, France and England at war, and
// no war for Germany.
TEST_F(DiplomacyServerTest, RequestsNamingMissingCountriesOrFailingTheirChecksPublishNothing) {
    CVQAlliance* single = AddAlliance({kGermany});
    SetWar(kFrance, kEngland);
    struct Case {
        const char* name;
        std::unique_ptr<CVQRecordEvent> request;
    };
    std::vector<Case> cases;
    cases.push_back({"insult from a missing country", Diplomatic(_CVQEVT_REQ_INSULT_)});
    cases.back().request->SetI32(Rec::kFirstCountry, 40).SetI32(Rec::kSecondCountry, kEngland);
    cases.push_back({"annexing a country at war", Diplomatic(_CVQEVT_REQ_OFFER_ANNEXATION_)});
    // France is at war with England through the SetWar above, which is what rules out its
    // annexation.
    cases.back().request->SetI32(Rec::kFirstCountry, kGermany).SetI32(Rec::kSecondCountry, kFrance);
    cases.push_back({"leaving an alliance of one", AllianceRequest(_CVQEVT_REQ_LEAVE_ALLIANCE_, kGermany, *single, kGermany)});
    cases.push_back({"destroying as a non-leader", AllianceRequest(_CVQEVT_REQ_DESTROY_ALLIANCE_, kGermany, *single, kEngland)});
    cases.push_back({"accepting peace without a war", Diplomatic(_CVQEVT_REQ_ACCEPT_PEACE_)});
    cases.back().request->SetI32(26, kGermany).SetI32(Rec::kPeaceAnswerCountry, kEngland);
    cases.push_back({"proposal to a missing country", Proposal(1, kGermany, 50)});
    // Execution types are meant for countries. One addressed to the server must not be passed on,
    // although both countries it names exist.
    cases.push_back({"an execution sent to the server", Diplomatic(_CVQEVT_EXEC_INSULT_)});
    cases.back().request->SetI32(Rec::kFirstCountry, kGermany).SetI32(Rec::kSecondCountry, kEngland);
    // The reference is not const because each case owns its request and gives it away here; a case
    // can be sent only once.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        Request(std::move(c.request));
        // Outcome runs the queue first, so an event that was merely put off would fail the check
        // as well.
        EXPECT_TRUE(Outcome().empty());
    }
}

TEST_F(DiplomacyServerTest, AnnexationRequestsGoToTheirCountries) {
    struct Case {
        uint16_t request;
        uint16_t execution;
        int addressee;
    };
    // France may be offered annexation: a neighbour at peace, in an alliance of its own.
    Country(kGermany).neighbours[kFrance] = true;
    AddAlliance({kFrance});
    // The executions run on the countries as well: the annexation that removes France comes last.
    const Case cases[] = {{_CVQEVT_REQ_OFFER_ANNEXATION_, 227, kFrance},
                          {_CVQEVT_REQ_DECLINE_ANNEXATION_, 229, kGermany},
                          {_CVQEVT_REQ_SET_ANNEXATION_, 228, kGermany}};
    // All three requests name Germany first and France second, so only the type decides the
    // addressee: the offer goes to France, the refusal and the annexation itself to Germany. The
    // exact comparison also shows that no waiting period is handed out.
    for (const Case& c : cases) {
        ClearPublished();
        auto request = Diplomatic(c.request);
        request->SetI32(Rec::kFirstCountry, kGermany).SetI32(Rec::kSecondCountry, kFrance);
        Request(std::move(request));
        EXPECT_EQ(Outcome(), (std::vector<std::pair<int, int>>{{c.execution, c.addressee}}));
    }
}

TEST_F(DiplomacyServerTest, WarDeclarationTakesThreeIdentitiesAndTheAttackersCooldown) {
    auto request = Diplomatic(_CVQEVT_REQ_SETUP_WAR_);
    request->SetI32(Rec::kWarAttacker, kGermany).SetI32(Rec::kWarDefender, kFrance);
    // Read before the request, which advances the counter. With the counter at 100, kWarSecond
    // gets 101, kWarThird 102 and kWarFirst, drawn last, 103.
    const int32_t before = g_nextDynamicId.id;
    Request(std::move(request));
    // The attacker's waiting period comes ahead of the declaration here, whereas the two-country
    // requests publish their execution first.
    EXPECT_EQ(Outcome(), (std::vector<std::pair<int, int>>{{_CVQEVT_SET_SEND_DATE_, kGermany}, {_CVQEVT_EXEC_SETUP_WAR_, kGermany}}));
    const SPublished war = PublishedOf(_CVQEVT_EXEC_SETUP_WAR_)[0];
    EXPECT_EQ(war.ID(Rec::kWarFirst).id, before + 3);
    EXPECT_EQ(war.ID(Rec::kWarSecond).id, before + 1);
    EXPECT_EQ(war.ID(Rec::kWarThird).id, before + 2);
    EXPECT_EQ(war.I32(Rec::kWarAttacker), kGermany);
    EXPECT_EQ(war.I32(Rec::kWarDefender), kFrance);
    // Set while the declaration is under way; the declaration (207) the execution runs clears it.
    EXPECT_EQ(Country(kGermany).GetRelation(kFrance).warDeclared, 0);
    // Holds only because Outcome above already ran the execution on the countries; the request
    // alone is not what this line checks.
    EXPECT_TRUE(Country(kGermany).GetRelation(kFrance).war);
    EXPECT_EQ(WaitingUntil(kGermany, kFrance), Now() + 168);
}

// Two declarations by Germany on France. In the first France can join the Allies and gets into the
// war through them; in the second a war with one of their members stands in the way, so an
// ordinary declaration must be published.
TEST_F(DiplomacyServerTest, NeutralAttackedDuringTheGreatWarJoinsTheOtherSide) {
    // Germany leads the Axis, England the Allies, at war; France is neutral.
    g_global->axis = AddAlliance({kGermany, 10});
    g_global->allies = AddAlliance({kEngland, 11});
    Country(kFrance).alliance = nullptr;
    CVQWar* greatWar = AddWar({kGermany}, {kEngland});
    auto request = Diplomatic(_CVQEVT_REQ_SETUP_WAR_);
    request->SetI32(Rec::kWarAttacker, kGermany).SetI32(Rec::kWarDefender, kFrance);
    Request(std::move(request));
    // Running the queue here also lets the consequences of joining the alliance happen, among them
    // the JOIN_WAR event that is read further down.
    const std::vector<std::pair<int, int>> outcome = Outcome();
    ASSERT_FALSE(outcome.empty());
    EXPECT_EQ(outcome[0], std::make_pair(static_cast<int>(_CVQEVT_EXEC_JOIN_ALLIANCE_), kFrance));
    EXPECT_EQ(PublishedOf(_CVQEVT_EXEC_JOIN_ALLIANCE_)[0].ID(Rec::kAllianceID), g_global->allies->GetID());
    EXPECT_EQ(PublishedOf(_CVQEVT_EXEC_JOIN_ALLIANCE_)[0].U8(Rec::kAllianceFlag), 1);
    EXPECT_TRUE(PublishedOf(_CVQEVT_EXEC_SETUP_WAR_).empty());
    // The war with Germany comes through the Allies' war, not a new one.
    const std::vector<SPublished> joins = PublishedOf(_CVQEVT_JOIN_WAR_);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].ID(Rec::kWarFirst), greatWar->GetID());

    // Already at war with a member of the Allies: a new war is declared after all.
    ClearPublished();
    // France neutral again (the join ran on the countries), but at war with a member of the Allies.
    g_global->allies->GetMembers().Remove(kFrance);
    // Membership is held both in the alliance's list and in the country's pointer, so both are
    // undone. The lines below likewise take France out of the war's side and clear the war flag in
    // both directions, since each country keeps its own relation.
    Country(kFrance).alliance = nullptr;
    greatWar->GetDefenders().GetMembers().Remove(kFrance);
    Country(kGermany).GetRelation(kFrance).war = Country(kFrance).GetRelation(kGermany).war = 0;
    std::fill(std::begin(Country(kGermany).diplomaticdates), std::end(Country(kGermany).diplomaticdates), CGameDate());
    // Country 11 was put into the Allies at the start of the test. The flag is set on France's
    // relation only, and that is enough to keep France from joining them.
    Country(kFrance).GetRelation(11).war = 1;
    auto again = Diplomatic(_CVQEVT_REQ_SETUP_WAR_);
    again->SetI32(Rec::kWarAttacker, kGermany).SetI32(Rec::kWarDefender, kFrance);
    Request(std::move(again));
    EXPECT_EQ(PublishedOf(_CVQEVT_EXEC_SETUP_WAR_).size(), 1u);
}

// Runs each alliance request from the same starting point and compares the complete outcome, order
// included. `single` is Germany's alliance of one, `pair` is led by England with France as its
// other member.
TEST_F(DiplomacyServerTest, AllianceRequests) {
    // Governments that will ally in peacetime.
    for (int id : {kGermany, kEngland, kFrance}) Country(id).policy->interventionism = 5;
    CVQAlliance* single = AddAlliance({kGermany});
    CVQAlliance* pair = AddAlliance({kEngland, kFrance});
    struct Case {
        const char* name;
        uint16_t type;
        CVQAlliance* alliance;
        int first;
        int second;
        std::vector<std::pair<int, int>> outcome;
        int detached;  // a member of the pair that stands outside every alliance for the case
    };
    // The waiting period goes to the country that acts: the inviter, the asker, the one leaving,
    // banning or destroying. Declines give none, and both of their events go to `first`, the
    // country being answered. Asking to join ends with a second send date for the asker.
    const Case cases[] = {
        {"invitation to an alliance of one: add and sub offers", _CVQEVT_REQ_INVITE_ALLIANCE_, single, kFrance, kGermany,
         {{_CVQEVT_SET_SEND_DATE_, kGermany}, {233, kFrance}, {202, kFrance}, {203, kFrance}}, kFrance},
        {"asking to join", _CVQEVT_REQ_ASKJOIN_ALLIANCE_, single, kEngland, 0,
         {{_CVQEVT_SET_SEND_DATE_, kEngland}, {234, kGermany}, {202, kEngland}, {_CVQEVT_SET_SEND_DATE_, kEngland}}, kEngland},
        {"leaving an alliance of two", _CVQEVT_REQ_LEAVE_ALLIANCE_, pair, 0, kFrance,
         {{_CVQEVT_SET_SEND_DATE_, kFrance}, {232, kFrance}}, 0},
        {"a ban does nothing else", _CVQEVT_REQ_BANNED_FROM_ALLIANCE_, pair, kFrance, kEngland,
         {{_CVQEVT_SET_SEND_DATE_, kEngland}, {235, kFrance}}, 0},
        {"destroying by the leader", _CVQEVT_REQ_DESTROY_ALLIANCE_, single, 0, kGermany,
         {{_CVQEVT_SET_SEND_DATE_, kGermany}, {230, kGermany}}, 0},
        {"declining an offer", _CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_, single, kEngland, kFrance, {{236, kEngland}, {203, kEngland}}, kFrance},
        {"declining a request to join", _CVQEVT_REQ_DECLINE_ALLIANCE_JOIN_, pair, kGermany, 0, {{237, kGermany}, {203, kGermany}}, 0},
    };
    // The executions run on the countries as well: every case starts from the same alliances.
    auto restore = [&](CVQAlliance& alliance, std::initializer_list<int> members) {
        alliance.GetMembers().RemoveAll();
        alliance.m_pendingOffers = 0;
        for (int m : members) {
            alliance.GetMembers().AddTail(m);
            Country(m).alliance = &alliance;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restore(*single, {kGermany});
        restore(*pair, {kEngland, kFrance});
        // 0 stands for nobody detached. The removal must follow both restores, which would
        // otherwise put the country back, and it has to undo the list entry and the pointer
        // together.
        if (c.detached) {
            pair->GetMembers().Remove(c.detached);
            Country(c.detached).alliance = nullptr;
        }
        ClearPublished();
        Request(AllianceRequest(c.type, c.first, *c.alliance, c.second));
        EXPECT_EQ(Outcome(), c.outcome);
    }
    // The server marks the request as pending; the invitation's base handler (233, 234) that the
    // execution runs on a computer-run country clears the mark again.
    EXPECT_EQ(Country(kGermany).GetRelation(kFrance).invited, 0);
    EXPECT_EQ(Country(kEngland).GetRelation(kGermany).invited, 0);
}

// Uses the countries' own methods instead of hand-made requests, to check that they fill the
// fields so that the answer reaches the other party and doesn't return to the country that
// declines.
TEST_F(DiplomacyServerTest, DeclinesSentByTheCountrysMethodsReachTheCountryTheyAnswer) {
    for (int id : {kGermany, kEngland, kFrance}) Country(id).policy->interventionism = 5;
    CVQAlliance* single = AddAlliance({kGermany});
    using Outcomes = std::vector<std::pair<int, int>>;
    // Germany invites France, and France declines: Germany hears of it.
    Country(kGermany).RequestInviteToAlliance(single->GetID(), kFrance);
    // Called only to run the queue. Clearing the list without it would leave events of the
    // invitation to turn up in the outcome of the decline.
    Outcome();
    ClearPublished();
    Country(kFrance).DeclineAllianceInvitation(single->GetID(), kGermany);
    EXPECT_EQ(Outcome(), (Outcomes{{236, kGermany}, {203, kGermany}}));
    // England asks to join, and Germany declines: England hears of it and the offer is gone.
    Country(kEngland).RequestAskJoinAlliance(single->GetID());
    Outcome();
    // Taken after the request to join has run its course, so the drop by one checked at the end
    // comes from the decline alone.
    const int pending = single->m_pendingOffers;
    ClearPublished();
    Country(kGermany).DeclineJoinRequest(single->GetID(), kEngland);
    EXPECT_EQ(Outcome(), (Outcomes{{237, kEngland}, {203, kEngland}}));
    EXPECT_EQ(single->m_pendingOffers, pending - 1);
}

TEST_F(DiplomacyServerTest, JoiningAnAllianceLeavesTheOldOneAndEntersTheAlliesWars) {
    for (int id : {kGermany, kEngland, kFrance}) Country(id).policy->interventionism = 5;
    CVQAlliance* old = AddAlliance({kEngland});
    CVQAlliance* axis = AddAlliance({kGermany});
    // Only a fixed alliance takes a member of another alliance.
    CVQAlliance* const fixedBefore = g_global->axis;
    // Makes Germany's alliance the fixed one just for the request. The old pointer is put back
    // before Outcome runs the queue, so the queued events no longer see it as fixed.
    g_global->axis = axis;
    AddWar({kGermany}, {kFrance});
    Country(kEngland).alliance = old;
    Request(AllianceRequest(_CVQEVT_REQ_JOIN_ALLIANCE_, kGermany, *axis, kEngland));
    g_global->axis = fixedBefore;
    // England first leaves its old alliance by the same execution, 232, that a leave request
    // publishes. Then come the two events for Germany, and last England's entry into the war
    // Germany is fighting.
    EXPECT_EQ(Outcome(), (std::vector<std::pair<int, int>>{{232, kEngland}, {231, kGermany}, {203, kGermany}, {_CVQEVT_JOIN_WAR_, kEngland}}));
}

TEST_F(DiplomacyServerTest, PeaceAnswersAndOffers) {
    CVQWar* war = AddWar({kGermany}, {kEngland, kFrance});
    // Both answers follow one rule: the execution's number is the request's plus 16. It goes to
    // Germany, the country at 26, and must carry the identity of the peace offer unchanged.
    for (uint16_t type : {_CVQEVT_REQ_ACCEPT_PEACE_, _CVQEVT_REQ_DECLINE_PEACE_}) {
        ClearPublished();
        auto answer = Diplomatic(type);
        answer->SetI32(26, kGermany).SetID(Rec::kPeaceAnswerOffer, CVQID(4712, 99)).SetI32(Rec::kPeaceAnswerCountry, kEngland);
        Request(std::move(answer));
        EXPECT_EQ(Outcome(), (std::vector<std::pair<int, int>>{{type + 16, kGermany}}));
        EXPECT_EQ(Published()[0].ID(Rec::kPeaceAnswerOffer), CVQID(4712, 99));
    }

    // Germany alone on its side: its own side switch is cleared; the other side keeps its switch.
    ClearPublished();
    CVQCreatePeaceOfferEventData offer;
    offer.header.type = _CVQEVT_REQ_CREATE_PEACE_OFFER_;
    offer.header.addressee = CVQID(kIdTypeServer, kServerDiplomacy);
    offer.proposer = kGermany;
    offer.peaceOffer = CVQID(4712, 77);
    offer.war = war->GetID();
    offer.otherParty = kEngland;
    // Both switches start at 1 so that a cleared one can be told from one never set. Germany is
    // alone on its side and ends at 0; England has France beside it and stays at 1.
    offer.proposerSwitch = 1;
    offer.otherSwitch = 1;
    offer.termValues[1] = 12;
    offer.pairs = {{1, 2}, {3, 4}};
    // The offer is a typed record with a list of pairs, so it is encoded here and handed straight
    // to the server. The test keeps ownership of the event, as only the raw pointer is passed.
    auto request = std::make_unique<CVQEvent>(*EncodeRecord(offer));
    g_server->HandleEvent(request.get());
    EXPECT_EQ(Outcome(), (std::vector<std::pair<int, int>>{{240, kGermany}, {_CVQEVT_OFFER_PEACE_, kEngland}, {_CVQEVT_SET_SEND_DATE_, kGermany}}));
    CVQCreatePeaceOfferEventData published;
    // The first published event, 240 to Germany, is the offer itself. It is decoded again to show
    // that the terms and both pairs came through along with the adjusted switches.
    ASSERT_TRUE(DecodeRecord(Published()[0].data, published));
    EXPECT_EQ(published.proposerSwitch, 0);
    EXPECT_EQ(published.otherSwitch, 1);
    EXPECT_EQ(published.termValues[1], 12);
    EXPECT_EQ(published.pairs.size(), 2u);
}

TEST_F(DiplomacyServerTest, ProposalAnswersFromTheSeededGenerator) {
    Country(kGermany).money = 100.0f;
    // 81.75 per point of the target's dissent, nothing else differing between the two.
    Country(kEngland).dissent = 0.5f;
    // 0.5 times 81.75 is 40.875, which is cut to 40. The expected coup result below compares its
    // draw with this number.
    ASSERT_EQ(Country(kGermany).GetCoupChance(kEngland), 40);
    struct Case {
        const char* name;
        int action;
        uint32_t seed;
        bool debugSwitch;
        bool humanActor;
    };
    const Case cases[] = {
        {"plain proposal: 1 to 5", 1, 5, false, false},
        {"coup", 7, 9, false, false},
        {"coup with the debug switch for a human actor", 7, 9, true, true},
        {"influence with the debug switch for an AI target", 6, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        g_aiAlwaysAccepts = c.debugSwitch;
        g_humanPlayerFlags[kGermany] = c.humanActor ? 1 : 0;
        // A second generator with the same seed replays the server's draws, so the expected answer
        // depends on the server drawing the same number of times in the same order.
        CRandomGenerator mirror(c.seed);
        // This draw is made for every action, even when its result is then replaced. A coup
        // therefore uses the second draw, with success below 40; with the debug switch it succeeds
        // without one, and influence gives 5.
        int expected = mirror.Next() % 5 + 1;
        if (c.action == 7) expected = c.debugSwitch ? 1 : (mirror.Next() % 100 < 40 ? 1 : 0);
        if (c.action == 6) expected = 5;
        // Seeded immediately before the request, so that no draw made while setting up the case
        // shifts the sequence.
        VQSrand(c.seed);
        Request(Proposal(c.action, kGermany, kEngland));
        const std::vector<SPublished> executions = PublishedOf(_CVQEVT_DIPLOMATIC_EVENT_);
        ASSERT_EQ(executions.size(), 1u);
        EXPECT_EQ(executions[0].addressee, CVQID(kIdTypeCountry, kEngland));
        EXPECT_EQ(executions[0].I32(42), expected);
        EXPECT_EQ(executions[0].I32(26), c.action);
    }
}

// Checks the edge of the chance: a draw of score - 1 succeeds and a draw equal to the score fails.
// With a score of 72 these are 71 and 72; resistance 2 lowers the score to 54, giving 53 and 54.
TEST_F(DiplomacyServerTest, InfluenceScoreDecidesTheChance) {
    // Score: dissent 10 + 2, governments equal (+40), same alliance (+20) = 72.
    CVQCountry& germany = Country(kGermany);
    CVQCountry& england = Country(kEngland);
    germany.money = 1.0f;
    england.dissent = 10.0f;
    AddAlliance({kGermany, kEngland});
    england.ai = std::make_unique<CVQPreferences>();
    struct Case {
        const char* name;
        int resistance;
        int score;
    };
    const Case cases[] = {{"friendly", 0, 72}, {"resisting", 2, 54}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        england.ai->resistance = {{kGermany, c.resistance}};
        for (int chanceDraw : {c.score - 1, c.score}) {
            ClearPublished();
            uint32_t seed = 1;
            // Looks for a seed whose second draw modulo 100 is the wanted one. The first draw is
            // thrown away because the server spends it on the general answer before it comes to
            // influence.
            for (;; ++seed) {
                CRandomGenerator g(seed);
                g.Next();
                if (g.Next() % 100 == chanceDraw) break;
            }
            CRandomGenerator mirror(seed);
            mirror.Next();
            mirror.Next();
            // The third draw is made only on success and gives 0 to 4; a failure always answers 1.
            const int expected = chanceDraw < c.score ? mirror.Next() % 5 : 1;
            VQSrand(seed);
            Request(Proposal(6, kGermany, kEngland));
            EXPECT_EQ(PublishedOf(_CVQEVT_DIPLOMATIC_EVENT_)[0].I32(42), expected) << "draw " << chanceDraw;
        }
    }
}

// A trade proposal keeps its deal data, such as the values at 54 and 239, but gets a new identity
// at 46. The answer at 42 is sent in as 3 to show that it comes out as 0.
TEST_F(DiplomacyServerTest, TradeProposalGetsAFreshIdentityAndNoAnswer) {
    auto trade = Proposal(18, kGermany, kEngland);
    trade->SetI32(54, 500).SetF32(214, 1.5f).SetU8(239, 7).SetI32(42, 3);
    const int32_t before = g_nextDynamicId.id;
    Request(std::move(trade));
    const SPublished execution = PublishedOf(_CVQEVT_DIPLOMATIC_EVENT_)[0];
    EXPECT_EQ(execution.ID(46).id, before + 1);
    EXPECT_EQ(execution.I32(42), 0);
    EXPECT_EQ(execution.I32(54), 500);
    EXPECT_EQ(execution.U8(239), 7);
}

TEST_F(DiplomacyServerTest, OtherProposalsCarryNoDealBytes) {
    auto offer = Proposal(1, kGermany, kEngland);
    offer->SetI32(54, 500).SetI32(234, 9).SetU8(238, 1).SetU8(239, 1);
    Request(std::move(offer));
    const SPublished execution = PublishedOf(_CVQEVT_DIPLOMATIC_EVENT_)[0];
    // The whole range from 54 to 239 must be zero, including places the request didn't fill. These
    // are the same positions that a trade proposal above carries through.
    for (size_t at = 54; at < 240; ++at) EXPECT_EQ(execution.U8(at), 0) << at;
}

// England's modifier is taken from Germany's, after each is held at -99 or above. With +10 and 0
// the score is 82 and the draw of 80 succeeds; two floored values cancel out, leaving 72, and the
// same draw fails.
TEST_F(DiplomacyServerTest, InfluenceUsesTheDiplomacyDifficultyModifierWithItsFloor) {
    // Score without modifiers: 72 (as above); the draw is 80.
    CVQCountry& germany = Country(kGermany);
    CVQCountry& england = Country(kEngland);
    germany.money = 1.0f;
    england.dissent = 10.0f;
    AddAlliance({kGermany, kEngland});
    struct Case {
        const char* name;
        float german;
        float english;
        bool succeeds;
    };
    const Case cases[] = {
        {"no modifiers: 72", 0.0f, 0.0f, false},
        {"Germany +10 %: 82", 0.1f, 0.0f, true},
        // Both below the floor of -99 %: 72, where unfloored -100 % and -120 % would give 92.
        {"both floored", -1.0f, -1.2f, false},
    };
    // A seed whose chance draw is 80 and whose answer on success is not the failure's 1.
    uint32_t seed = 1;
    // The seed fixes both things the test relies on: a chance draw between 72 and 82, and a
    // success answer that can't be mistaken for a failure.
    for (;; ++seed) {
        CRandomGenerator g(seed);
        g.Next();
        if (g.Next() % 100 == 80 && g.Next() % 5 != 1) break;
    }
    g_humanPlayerFlags[kGermany] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        // Germany plays as a human, England as the computer; both sides lie in no fixed alliance.
        for (int level = 0; level < kDifficultyLevelCount; ++level) {
            g_difficultyTable[kGroupHuman][kDifficultyDiplomacy][level] = static_cast<int16_t>(c.german * 100);
            g_difficultyTable[kGroupAI][kDifficultyDiplomacy][level] = static_cast<int16_t>(c.english * 100);
        }
        CRandomGenerator mirror(seed);
        mirror.Next();
        mirror.Next();
        const int expected = c.succeeds ? static_cast<int>(mirror.Next() % 5) : 1;
        VQSrand(seed);
        Request(Proposal(6, kGermany, kEngland));
        EXPECT_EQ(PublishedOf(_CVQEVT_DIPLOMATIC_EVENT_)[0].I32(42), expected);
    }
    // The table is global; left filled, it would change the influence scores of tests that run
    // later.
    std::memset(g_difficultyTable, 0, sizeof g_difficultyTable);
}

// The proposer and the war are both real, so the missing other party is the only thing that can
// make the server drop the offer.
TEST_F(DiplomacyServerTest, PeaceOfferToAMissingCountryIsDropped) {
    CVQWar* war = AddWar({kGermany}, {kEngland});
    CVQCreatePeaceOfferEventData offer;
    offer.header.type = _CVQEVT_REQ_CREATE_PEACE_OFFER_;
    offer.header.addressee = CVQID(kIdTypeServer, kServerDiplomacy);
    offer.proposer = kGermany;
    offer.peaceOffer = CVQID(4712, 77);
    offer.war = war->GetID();
    offer.otherParty = 40;  // no such country
    auto request = std::make_unique<CVQEvent>(*EncodeRecord(offer));
    g_server->HandleEvent(request.get());
    EXPECT_EQ(Outcome(), (std::vector<std::pair<int, int>>{}));
}

// Months and days count from 0, and a month has thirty days, so this is the last day of December
// at hour 23. Seven days later is day 6 of month 0 in 1940, at the same hour.
TEST_F(DiplomacyServerTest, WaitingPeriodCrossesIntoTheNextYear) {
    g_gameClock->SetDate(CGameDate(23, 29, 11, 1939));
    Request(Proposal(1, kGermany, kEngland));
    RunQueued();
    const std::vector<SPublished> periods = PublishedOf(_CVQEVT_SET_SEND_DATE_);
    ASSERT_EQ(periods.size(), 1u);
    const CGameDate until = periods[0].Date(Rec::kSendDateDate);
    EXPECT_EQ(until.GetYear(), 1940);
    EXPECT_EQ(until.GetMonth(), 0);
    EXPECT_EQ(until.GetDay(), 6);
    EXPECT_EQ(until.GetHour(), 23);
}

TEST_F(DiplomacyServerTest, SplitWarAndTechnologyGift) {
    CVQWar* war = AddWar({kGermany}, {kEngland});
    auto split = Diplomatic(_CVQEVT_REQUEST_SPLIT_WAR_);
    split->SetID(Rec::kSplitRequestWar, war->GetID()).SetI32(Rec::kSplitRequestFirst, kGermany).SetI32(Rec::kSplitRequestSecond, kEngland);
    const int32_t before = g_nextDynamicId.id;
    Request(std::move(split));
    const std::vector<SPublished> splits = PublishedOf(_CVQEVT_SPLIT_WAR_);
    ASSERT_EQ(splits.size(), 1u);
    // Offsets in the order their identities are drawn. They form two groups of three, 34, 50, 66
    // and then 42, 58, 74, interleaved in the record, so with the counter at 100 offset 34 gets
    // 101 and offset 42 gets 104. The split war stays at 26.
    const size_t order[6] = {34, 50, 66, 42, 58, 74};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(splits[0].ID(order[i]).id, before + 1 + i);
    EXPECT_EQ(splits[0].ID(26), war->GetID());

    ClearPublished();
    auto gift = Diplomatic(_CVQEVT_GET_TECH_);
    gift->SetID(Rec::kTechID, CVQID(kIdTypeTechnology, 1010)).SetI32(Rec::kTechGiver, kGermany).SetI32(Rec::kTechReceiver, kFrance);
    Request(std::move(gift));
    // The gift goes on under the type it arrived with, now addressed to the receiver, and the
    // waiting period falls on the giver.
    EXPECT_EQ(Outcome(), (std::vector<std::pair<int, int>>{{_CVQEVT_GET_TECH_, kFrance}, {_CVQEVT_SET_SEND_DATE_, kGermany}}));
}

TEST_F(DiplomacyServerTest, LiberationHandsOverProvincesUnitsAndMakesAPuppet) {
    constexpr int kNew = 20;
    // The new country would claim 3 and 4, but 4 is made France's capital below and stays with it.
    // Only 3 changes hands, and with it the French garrison standing there.
    g_global->countryCreationInfo[kNew].minimum = {3, 4};
    Country(kFrance).capital = 4;
    CVQUnit* garrison = AddUnit(kUnitLand, kFrance, 3, 1);
    auto liberate = Diplomatic(_CVQEVT_LIBERATE_VASSAL_);
    liberate->SetI32(Rec::kFirstCountry, kNew).SetI32(Rec::kSecondCountry, kFrance).SetU8(34, 1);
    Request(std::move(liberate));
    std::vector<std::pair<int, int>> outcome = Outcome();
    // The new computer country's trader clears its trade blocks as it starts.
    std::erase_if(outcome, [](const std::pair<int, int>& e) {
        return e.second == kNew && (e.first == _CVQEVT_RESOURCE_EXPORT_BLOCK_CHANGE_ ||
                                    e.first == _CVQEVT_RESOURCE_IMPORT_BLOCK_CHANGE_);
    });
    // The creation is addressed to France because the new country doesn't exist yet. The other
    // three events are addressed to the new country, so they must come after it.
    EXPECT_EQ(outcome, (std::vector<std::pair<int, int>>{
                           {_CVQEVT_CREATE_COUNTRY_, kFrance}, {_CVQEVT_PROVCHANGECONTROL_, kNew},
                           {_CVQEVT_SWITCH_ALLEGIANCE_, kNew}, {_CVQEVT_DIPLOMATIC_EVENT_, kNew}}));
    const SPublished created = PublishedOf(_CVQEVT_CREATE_COUNTRY_)[0];
    EXPECT_EQ(created.U16(Rec::kCreateCount), 1) << "the capital stays";
    EXPECT_EQ(created.I32(Rec::kCreateFirstProvince), 3);
    // The owner's position depends on how many provinces precede it, so the offset is computed
    // from the count of 1 checked above.
    EXPECT_EQ(created.U16(Rec::CreateOwnerTypeAt(1)), 3) << "the owner's identity follows the provinces";
    EXPECT_EQ(created.I32(Rec::CreateOwnerIdAt(1)), kFrance);
    EXPECT_EQ(PublishedOf(_CVQEVT_SWITCH_ALLEGIANCE_)[0].ID(Rec::kUnitObject), garrison->GetID());
    const SPublished puppet = PublishedOf(_CVQEVT_DIPLOMATIC_EVENT_)[0];
    // The puppet comes about through a diplomatic event laid out like a proposal: action 16, with
    // France as the actor, sent to the new country.
    EXPECT_EQ(puppet.I32(26), 16);
    EXPECT_EQ(puppet.I32(34), kFrance);

    // A liberation of a country that exists changes nothing.
    ClearPublished();
    auto existing = Diplomatic(_CVQEVT_LIBERATE_VASSAL_);
    existing->SetI32(Rec::kFirstCountry, kEngland).SetI32(Rec::kSecondCountry, kFrance);
    Request(std::move(existing));
    EXPECT_TRUE(Outcome().empty());
    // The released country was made by its handler; it leaves with the test.
    ASSERT_NE(GetCountry(kNew), nullptr);
    delete GetCountry(kNew);
    // The slot must be emptied along with the delete; otherwise the global table would keep a
    // pointer to a destroyed country.
    g_countries[kNew] = nullptr;
}

// Sends the same insult, between the same countries, that publishes an execution in the
// two-country test. Only the role differs, so the empty outcome is due to the client.
TEST_F(DiplomacyServerTest, ClientDoesNotRunTheDiplomacyServer) {
    SetRole(EServerRole::kClient);
    auto request = Diplomatic(_CVQEVT_REQ_INSULT_);
    request->SetI32(Rec::kFirstCountry, kFrance).SetI32(Rec::kSecondCountry, kEngland);
    Request(std::move(request));
    EXPECT_TRUE(Outcome().empty());
}

}  // namespace
