// The country's command methods on each kind of machine: the event each one posts, where it goes,
// with which flags, at once or through the immediate queue; the identities drawn; and the rules
// that decide whether anything is sent at all.
#include "EventWorld.h"
#include "ProvinceFixture.h"

#include "country/diplomacy/Diplomacy.h"

#include "events/CommandEvents.h"
#include "events/EventBytes.h"
#include "events/RecordEvents.h"
#include "events/net/NetEvent.h"
#include "events/servers/ServerRequestAuthority.h"
#include "military/Unit.h"

#include <functional>

namespace {

// The country under test. The same number is its slot in g_countries, the number in its identity
// and the owner of the units the cases use, so an expected field of 12 means the caller and 9
// means the other party.
constexpr int kCommander = 12;
constexpr int kNeighbour = 9;

// What reached a receiver, was left on the immediate queue or went out as a packet.
struct SSeenEvent {
    // Held by value, with its own copy of the data block, so a record can still be read after the
    // event it came from has been processed or taken off the queue.
    uint16_t type;
    CVQID addressee;
    bool send;
    bool runLocally;
    EventBlock data;
};

// One list for every capturing receiver, so it keeps the order in which events ran even when they
// went to different receivers. The cooldown test relies on this: its first event goes to country
// 12 and its second to country 9.
std::vector<SSeenEvent>& CommandsRan() {
    static std::vector<SSeenEvent> ran;
    return ran;
}

SSeenEvent SeenOf(const CVQEvent& event) {
    return {event.GetType(), event.GetAddressee(), event.IsSend(), event.IsRunLocally(),
            EventBlock(event.GetData().begin(), event.GetData().end())};
}

// Records the event instead of serving it. The base handler is not called, so a request leaves the
// world unchanged and the next case starts from the same state.
class CCapturingServer : public CVQServer {
public:
    int HandleEvent(CVQEvent* event) override {
        CommandsRan().push_back(SeenOf(*event));
        return kEventNotHandled;
    }
};

class CCapturingCountry : public CVQCountry {
public:
    // The identity has to carry the same number as the slot SetUp puts the country in: events are
    // addressed by identity, and the tests compare the addressee with kCommanderID.
    explicit CCapturingCountry(int id) { SetID(CVQID(kIdTypeCountry, id)); }
    int HandleEvent(CVQEvent* event) override {
        CommandsRan().push_back(SeenOf(*event));
        return kEventNotHandled;
    }
};

// Catches events addressed to a unit rather than to its country, as in the "load nuke" row.
// Without this override such an event would run but leave no trace in CommandsRan.
class CCapturingUnit : public CVQLandUnit {
public:
    explicit CCapturingUnit(int owner) : CVQLandUnit(owner) {}
    int HandleEvent(CVQEvent* event) override {
        CommandsRan().push_back(SeenOf(*event));
        return kEventNotHandled;
    }
};

// A request is meant for the authoritative machine: single player and host run it without a
// network copy, and a client only sends it. A broadcast carries both the send and the run-locally
// flag. Now means processed inside the call, while Queued means left on the immediate queue for
// later.
enum class EPostMode { kRequestNow, kRequestQueued, kBroadcastNow, kBroadcastQueued };

class CountryCommandsTest : public CEventWorldTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so the receivers assigned below are the ones in place when
        // a test body starts.
        CEventWorldTest::SetUp();
        CommandsRan().clear();
        g_server = &m_capturingServer;
        g_countries[kCommander] = &m_country;
        g_countries[kNeighbour] = &m_neighbour;
        m_savedIdentity = g_nextDynamicId;
        // A fixed start makes drawn identities predictable: the first one drawn afterwards has the
        // number 1001, the next 1002. The counter is a global, which is why its old value is kept
        // in m_savedIdentity and put back by TearDown.
        g_nextDynamicId = CVQID(kIdTypeFirstDynamic, 1000);
    }
    void TearDown() override {
        g_nextDynamicId = m_savedIdentity;
        // The paratrooper test ends with this flag at 1, and it would otherwise carry over into
        // whichever test runs next.
        g_humanPlayerFlags[kCommander] = 0;
        CommandsRan().clear();
        CEventWorldTest::TearDown();
    }

    // Everything the call posted: what ran here, what waits on the immediate queue (taken off
    // it) and the network copies made.
    struct SPosted {
        std::vector<SSeenEvent> ran;
        std::vector<SSeenEvent> queued;
        std::vector<SSeenEvent> sent;
    };
    // Empties all three places, so each call to a command must be followed by one Collect, or its
    // events would be counted with those of the next. Queued events are popped and recorded but
    // not processed, so none of them turns up in ran as well.
    SPosted Collect() {
        SPosted posted;
        posted.ran = CommandsRan();
        CommandsRan().clear();
        while (!g_scheduler.IsImmediateEmpty()) posted.queued.push_back(SeenOf(*g_scheduler.Pop()));
        // The outgoing list is walked rather than popped. It can hold nodes without an event or
        // marked as removed, and these are not counted as copies. RemoveAll below then clears the
        // list for the next case.
        for (auto* node = g_scheduler.GetOutgoing().GetHeadNode(); node; node = node->next)
            if (node->value && !node->removed) posted.sent.push_back(SeenOf(*node->value));
        g_scheduler.RemoveAll();
        return posted;
    }

    // The one event of the call: its mode and role decide where it is found.
    static SSeenEvent ExpectPosted(const SPosted& posted, EPostMode mode, ERole role) {
        // The checks are EXPECT, not ASSERT, because the function returns a value. When the event
        // is missing it returns an empty record, which keeps the code from indexing an empty
        // vector and lets the remaining rows of the table run.
        const bool client = role == ERole::kClient;
        switch (mode) {
            case EPostMode::kRequestNow:
                EXPECT_TRUE(posted.queued.empty());
                // The same request is found in different places by role: on a client ran is empty
                // and sent holds one event, while on a host or in single player ran holds one and
                // sent is empty.
                if (client) {
                    EXPECT_TRUE(posted.ran.empty());
                    EXPECT_EQ(posted.sent.size(), 1u);
                    return posted.sent.empty() ? SSeenEvent{} : posted.sent[0];
                }
                EXPECT_TRUE(posted.sent.empty());
                EXPECT_EQ(posted.ran.size(), 1u);
                return posted.ran.empty() ? SSeenEvent{} : posted.ran[0];
            case EPostMode::kRequestQueued:
            case EPostMode::kBroadcastQueued: {
                // Nothing has been delivered yet, so the flags on the waiting event are the only
                // sign of where it will go. A request has send off and run-locally on at the host,
                // and the reverse on a client. A broadcast has both on in every role.
                EXPECT_TRUE(posted.ran.empty());
                EXPECT_TRUE(posted.sent.empty());
                EXPECT_EQ(posted.queued.size(), 1u);
                if (posted.queued.empty()) return {};
                const bool broadcast = mode == EPostMode::kBroadcastQueued;
                EXPECT_EQ(posted.queued[0].send, broadcast || client);
                EXPECT_EQ(posted.queued[0].runLocally, broadcast || !client);
                return posted.queued[0];
            }
            case EPostMode::kBroadcastNow:
                EXPECT_TRUE(posted.queued.empty());
                // The copy is expected in single player too, since a broadcast leaves one on the
                // outgoing list whatever the role.
                EXPECT_EQ(posted.sent.size(), 1u);
                // A client's order for its country runs when the host sends it back.
                if (client && IsClientCountryCommand(posted.sent.empty() ? 0 : posted.sent[0].type)) {
                    EXPECT_TRUE(posted.ran.empty());
                    return posted.sent.empty() ? SSeenEvent{} : posted.sent[0];
                }
                EXPECT_EQ(posted.ran.size(), 1u);
                return posted.ran.empty() ? SSeenEvent{} : posted.ran[0];
        }
        return {};
    }

    CCapturingServer m_capturingServer;
    CCapturingCountry m_country{kCommander};
    CCapturingCountry m_neighbour{kNeighbour};
    CVQID m_savedIdentity;
};

// One row of the table: a call on the country, and what must come out of it. The pairs in ints are
// byte offsets into the whole posted block, header included, so a change in a record's layout
// shows up here as a wrong value.
struct SPostCase {
    const char* name;
    std::function<void(CVQCountry&, CCapturingUnit&)> call;
    uint16_t type;
    CVQID addressee;  // {0, 0}: the unit of the case
    EPostMode mode;
    std::vector<std::pair<size_t, int32_t>> ints;  // int32 fields of the posted block
};

const CVQID kCommanderID{kIdTypeCountry, kCommander};
// An identity the caller passes in, as opposed to one the method draws. The rows need only its
// value, and no object is registered for it here.
const CVQID kCommandItemID{4713, 40};

// The order of the two countries differs between events, so copy it from the right row. A trade
// proposal has the proposer at 34 and the other country at 38. The answer to a trade turns this
// round, with the country answered at 34 and the caller at 38. The number at 30 is 0 for the
// proposal, 1 for a decline and 2 for an acceptance.
std::vector<SPostCase> PostCases() {
    using M = EPostMode;
    return {
        {"province building", [](CVQCountry& c, CCapturingUnit&) { c.RequestStartProvinceBuilding(2, 5, 0, 30, 1.0f, 0.5f, kCommandItemID); },
         _CVQEVT_START_DEVELOPMENT_, kProductionServerID, M::kRequestNow, {{119, 2}}},
        {"policy", [](CVQCountry& c, CCapturingUnit&) { c.RequestChangePolicy(3, 6); }, _CVQEVT_REQ_CHANGE_POLICY_,
         kProductionServerID, M::kRequestNow, {{26, 3}, {30, 6}, {34, kCommander}}},
        {"item priority", [](CVQCountry& c, CCapturingUnit&) { c.RequestPrioDevelopment(-999, kCommandItemID); },
         _CVQEVT_PRIO_DEVELOPMENT_, kProductionServerID, M::kRequestNow, {{34, -999}}},
        {"upgrade item", [](CVQCountry& c, CCapturingUnit&) { c.RequestUpgradeDevelopment(kCommandItemID); }, 495,
         kProductionServerID, M::kRequestNow, {{34, -1}}},
        {"cancel project", [](CVQCountry& c, CCapturingUnit&) { c.RequestCancelProject(kCommandItemID); }, _CVQEVT_CANCEL_PROJECT_,
         kProductionServerID, M::kRequestNow, {{34, 0}}},
        {"activate team", [](CVQCountry& c, CCapturingUnit&) { c.PostActivateTeam(kCommandItemID, 4); }, _CVQEVT_ACTIVATE_TEAM_,
         kCommanderID, M::kBroadcastNow, {{34, 4}}},
        {"investments", [](CVQCountry& c, CCapturingUnit&) { c.RequestInvestmentChange({1, 2, 3, 4, 5, 6}); },
         _CVQEVT_REQUEST_INVESTMENT_CHANGE_, kProductionServerID, M::kRequestQueued, {{26, kCommander}}},
        {"expenses", [](CVQCountry& c, CCapturingUnit&) { c.RequestExpenseChange({1, 2, 3, 4, 5, 6, 7, 8}); },
         _CVQEVT_REQUEST_EXPENSE_CHANGE_, kProductionServerID, M::kRequestQueued, {{26, kCommander}}},
        {"automatic maximum", [](CVQCountry& c, CCapturingUnit&) { c.RequestAutoMaxChange({1, 2, 3, 4, 5, 6}); },
         _CVQEVT_REQUEST_AUTO_MAX_CHANGE_, kProductionServerID, M::kRequestQueued, {{26, kCommander}}},
        {"create division", [](CVQCountry& c, CCapturingUnit&) { c.PostCreateDivision(kCommandItemID, 4, 0, 1, "Panzer"); },
         _CVQEVT_CREATE_DIVISION_, kCommanderID, M::kBroadcastNow, {}},
        {"add brigade", [](CVQCountry& c, CCapturingUnit&) { c.PostAddBrigade(kCommandItemID, CVQID(4713, 41)); }, _CVQEVT_ADD_BRIGADE_,
         kCommanderID, M::kBroadcastNow, {{44, -1}}},
        {"disband unit", [](CVQCountry& c, CCapturingUnit& u) { c.PostDisbandUnit(&u); }, _CVQEVT_REQUEST_DISBAND_UNIT_,
         kAllServersID, M::kBroadcastQueued, {}},
        {"create army", [](CVQCountry& c, CCapturingUnit&) { c.PostCreateArmy(7, kCommandItemID, CVQID(), "First"); },
         _CVQEVT_CREATE_ARMY_, kCommanderID, M::kBroadcastNow, {{26, 7}}},
        {"load nuke", [](CVQCountry& c, CCapturingUnit& u) { c.RequestLoadNuke(&u); }, _CVQEVT_LOAD_NUKE_, CVQID(),
         M::kBroadcastNow, {}},
        {"scorch", [](CVQCountry& c, CCapturingUnit& u) { c.RequestScorchUnit(&u); }, _CVQEVT_SCORCH_UNIT_, kCommanderID,
         M::kBroadcastNow, {}},
        {"cancel construction", [](CVQCountry& c, CCapturingUnit&) { c.RequestCancelConstruction(kCommandItemID); },
         _CVQEVT_REQUEST_CANCEL_CONSTRUCTION_, kAllServersID, M::kBroadcastNow, {}},
        {"change minister", [](CVQCountry& c, CCapturingUnit&) { c.RequestChangeMinister(2, 1, kCommandItemID); },
         _CVQEVT_CHANGE_MINISTER_, kCommanderID, M::kBroadcastNow, {{26, 2}}},
        {"add minister", [](CVQCountry& c, CCapturingUnit&) { c.PostAddMinister(3, kCommandItemID); }, _CVQEVT_ADD_MINISTER_,
         kCommanderID, M::kBroadcastQueued, {{26, 3}}},
        {"change idea", [](CVQCountry& c, CCapturingUnit&) { c.RequestChangeIdea(1, "idea", 1); }, _CVQEVT_CHANGE_IDEA_,
         kCommanderID, M::kBroadcastNow, {{154, 1}}},
        {"promote leader", [](CVQCountry& c, CCapturingUnit&) { c.RequestPromoteLeader(CVQID(6, 900)); },
         _CVQEVT_PROMOTE_LEADER_, kCommanderID, M::kBroadcastNow, {}},
        {"declare war", [](CVQCountry& c, CCapturingUnit&) { c.RequestDeclareWar(kNeighbour); }, _CVQEVT_REQ_SETUP_WAR_,
         kDiplomacyServerID, M::kRequestNow, {{50, kCommander}, {54, kNeighbour}}},
        {"guarantee", [](CVQCountry& c, CCapturingUnit&) { c.RequestGuarantee(kNeighbour); }, 226, kDiplomacyServerID,
         M::kRequestNow, {{26, kNeighbour}, {30, kCommander}}},
        {"accept peace", [](CVQCountry& c, CCapturingUnit&) { c.AcceptPeace(kNeighbour, kCommandItemID); }, _CVQEVT_REQ_ACCEPT_PEACE_,
         kDiplomacyServerID, M::kRequestNow, {{26, kNeighbour}, {38, kCommander}}},
        {"accept military control", [](CVQCountry& c, CCapturingUnit&) { c.AcceptMilitaryControl(kNeighbour); },
         _CVQEVT_DIPLOMATIC_EVENT_, kDiplomacyServerID, M::kRequestQueued, {{26, 11}, {30, 2}, {34, kCommander}, {38, kNeighbour}}},
        {"decline pact", [](CVQCountry& c, CCapturingUnit&) { c.DeclineNonAggressionPact(kNeighbour); },
         _CVQEVT_DIPLOMATIC_EVENT_, kDiplomacyServerID, M::kRequestNow, {{26, 19}, {30, 1}, {34, kNeighbour}, {38, kCommander}}},
        {"invite", [](CVQCountry& c, CCapturingUnit&) { c.RequestInviteToAlliance(kCommandItemID, kNeighbour); },
         _CVQEVT_REQ_INVITE_ALLIANCE_, kDiplomacyServerID, M::kRequestNow, {{26, kNeighbour}, {38, kCommander}}},
        {"propose trade", [](CVQCountry& c, CCapturingUnit&) { c.ProposeTradeDeal(kNeighbour, CTradeDeal(), 21); },
         _CVQEVT_DIPLOMATIC_EVENT_, kDiplomacyServerID, M::kRequestNow, {{26, 21}, {30, 0}, {34, kCommander}, {38, kNeighbour}}},
        {"accept trade", [](CVQCountry& c, CCapturingUnit&) { c.AcceptTradeDeal(kNeighbour, CTradeDeal()); },
         _CVQEVT_DIPLOMATIC_EVENT_, kDiplomacyServerID, M::kRequestNow, {{26, 18}, {30, 2}, {34, kNeighbour}, {38, kCommander}}},
        {"decline trade", [](CVQCountry& c, CCapturingUnit&) { c.DeclineTradeDeal(kNeighbour, CTradeDeal()); },
         _CVQEVT_DIPLOMATIC_EVENT_, kDiplomacyServerID, M::kRequestNow, {{26, 18}, {30, 1}, {34, kNeighbour}, {38, kCommander}}},
        // A decline names the country it answers first and the declining country second.
        {"decline a join request", [](CVQCountry& c, CCapturingUnit&) { c.DeclineJoinRequest(kCommandItemID, kNeighbour); },
         _CVQEVT_REQ_DECLINE_ALLIANCE_JOIN_, kDiplomacyServerID, M::kRequestNow, {{26, kNeighbour}, {38, kCommander}}},
        {"decline an invitation", [](CVQCountry& c, CCapturingUnit&) { c.DeclineAllianceInvitation(kCommandItemID, kNeighbour); },
         _CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_, kDiplomacyServerID, M::kRequestNow, {{26, kNeighbour}, {38, kCommander}}},
    };
}

TEST_F(CountryCommandsTest, EachMethodPostsItsEventInItsModeOnEveryKindOfMachine) {
    CCapturingUnit unit(kCommander);
    // Needed for the row whose addressee is the null identity: it is compared with the unit's own
    // identity, which must be a real one for the event to be delivered to the unit at all.
    unit.AssignNewID();
    // The same country and unit serve all roles. This works because the receivers only record, so
    // a command such as disbanding the unit has no effect on the rows after it.
    for (ERole role : {ERole::kSinglePlayer, ERole::kHost, ERole::kClient}) {
        SetRole(role);
        for (const SPostCase& c : PostCases()) {
            SCOPED_TRACE(std::string(c.name) + " / " + RoleName(role));
            c.call(m_country, unit);
            const SSeenEvent event = ExpectPosted(Collect(), c.mode, role);
            EXPECT_EQ(event.type, c.type);
            // A null addressee in the table stands for the unit, because the unit's identity is
            // not known until the test has assigned it.
            EXPECT_EQ(event.addressee, c.addressee.IsNull() ? unit.GetID() : c.addressee);
            // Rows with an empty list stop at type and addressee. For the policy row the call (3,
            // 6) must give 3 at offset 26, 6 at 30 and the calling country, 12, at 34.
            for (const auto& [at, value] : c.ints) EXPECT_EQ(EventBytes::ReadI32(event.data, at), value) << at;
        }
    }
}

TEST_F(CountryCommandsTest, ItemsAreTheCallingCountrysAndABuildingIsOrderedAtLeastOnce) {
    g_humanPlayerFlags[kNeighbour] = 1;  // the player at this machine plays another country
    m_country.RequestStartBrigadeDevelopment(kCommandItemID, 12, 0, "AA", 3, 2, 30, 1.0f, 0.2f);
    // The captured bytes are wrapped in a new event to be decoded. That event lives only to the
    // end of the statement, so the record is taken by value. If nothing ran, at(0) throws and the
    // test fails instead of reading past the end.
    const auto brigade = DecodeEvent<CVQDevelopmentEventData>(*std::make_unique<CVQEvent>(Collect().ran.at(0).data));
    EXPECT_EQ(brigade.owner, kCommanderID);
    // A brigade ordered alone carries 255 as its type and puts its own type, 12, in the brigade
    // field. The model argument, 3, goes into both model fields.
    EXPECT_EQ(brigade.type, 255);
    EXPECT_EQ(brigade.brigade, 12);
    EXPECT_EQ(brigade.model, 3);
    EXPECT_EQ(brigade.brigadeModel, 3);
    EXPECT_EQ(brigade.kind, CVQDevelopmentEventData::kBrigade);
    // TearDown in this fixture clears only country 12's flag, so the neighbour's has to be put
    // back here.
    g_humanPlayerFlags[kNeighbour] = 0;

    // Counts below one are raised to one and larger ones are kept: -2, 0 and 1 all order one
    // building, and 4 orders four.
    for (int count : {-2, 0, 1, 4}) {
        SCOPED_TRACE(count);
        m_country.RequestStartProvinceBuilding(2, 5, count, 30, 1.0f, 0.5f, kCommandItemID);
        const auto building = DecodeEvent<CVQDevelopmentEventData>(*std::make_unique<CVQEvent>(Collect().ran.at(0).data));
        EXPECT_EQ(building.count, std::max(count, 1));
        EXPECT_EQ(building.model, 255);
        EXPECT_EQ(building.brigadeModel, 255);
        EXPECT_EQ(building.name, "");
    }
}

// Which identity is drawn first is part of the result. From 1000 the division takes 1001 and the
// unit 1002. When the caller names a division, no identity is spent on it, so the unit of the
// second order takes 1003, not 1004.
TEST_F(CountryCommandsTest, ADeploymentWithoutDivisionOrUnitDrawsTheDivisionFirst) {
    m_country.RequestDeployDevelopment(kCommandItemID, 33, nullptr, CVQID());
    const auto record = DecodeEvent<CVQDeployDevelopmentEventData>(*std::make_unique<CVQEvent>(Collect().ran.at(0).data));
    EXPECT_EQ(record.division, CVQID(kIdTypeFirstDynamic, 1001));
    EXPECT_EQ(record.unit, CVQID(kIdTypeFirstDynamic, 1002));
    EXPECT_EQ(record.province, 33);

    const CVQID division(4713, 7);
    m_country.RequestDeployDevelopment(kCommandItemID, 33, nullptr, division);
    const auto kept = DecodeEvent<CVQDeployDevelopmentEventData>(*std::make_unique<CVQEvent>(Collect().ran.at(0).data));
    EXPECT_EQ(kept.division, division);
    EXPECT_EQ(kept.unit, CVQID(kIdTypeFirstDynamic, 1003));
}

// Every further unit is merged into the first, so n units of one's own give n - 1 events. The loop
// ends at the first foreign unit instead of skipping it: in {a, b, foreign, c} only b is merged,
// and c is left out although it belongs to the country.
TEST_F(CountryCommandsTest, AMergeGoesOutPerUnitAfterTheFirstAndStopsAtAForeignUnit) {
    // AdoptUnit takes ownership, so the raw pointers stay valid as long as m_country holds the
    // units. The foreign unit is a local object and belongs to no country's list.
    CVQUnit* a = m_country.AdoptUnit(std::make_unique<CCapturingUnit>(kCommander));
    CVQUnit* b = m_country.AdoptUnit(std::make_unique<CCapturingUnit>(kCommander));
    CVQUnit* c = m_country.AdoptUnit(std::make_unique<CCapturingUnit>(kCommander));
    CCapturingUnit foreign(kNeighbour);
    for (CVQUnit* unit : {a, b, c}) unit->AssignNewID();
    foreign.AssignNewID();
    struct Case {
        std::vector<CVQUnit*> units;
        size_t merges;
    };
    const Case cases[] = {{{a}, 0}, {{a, b, c}, 2}, {{a, &foreign, c}, 0}, {{a, b, &foreign, c}, 1}};
    for (const Case& mergeCase : cases) {
        SCOPED_TRACE(mergeCase.units.size());
        CVQSelectedUnitList selection;
        for (CVQUnit* unit : mergeCase.units) selection.AddTail(unit);
        m_country.RequestMergeUnits(selection);
        const SPosted posted = Collect();
        // An ASSERT, because a wrong number of merges makes the comparison of each merge below
        // meaningless.
        ASSERT_EQ(posted.ran.size(), mergeCase.merges);
        for (const SSeenEvent& merge : posted.ran) {
            EXPECT_EQ(merge.type, _CVQEVT_REQUEST_MERGE_);
            // Offset 26 holds the unit merged into, which is the first one selected in every event
            // of the call, not the one before it in the selection.
            EXPECT_EQ(ReadIdentity(merge.data, 26), a->GetID());
        }
    }
}

// War blocks the request unless there is access as well, and peace needs no access. The rebels are
// refused by their number alone, since the relation set in that row is neither war nor access.
TEST_F(CountryCommandsTest, UnitControlIsNotAskedForTheRebelsNorAcrossAWarWithoutAccess) {
    CCapturingUnit unit(kCommander);
    unit.AssignNewID();
    struct Case {
        const char* name;
        int country;
        bool war;
        bool access;
        bool sent;
    };
    const Case cases[] = {{"own country", kCommander, false, false, true},
                          {"at peace", kNeighbour, false, false, true},
                          {"at war", kNeighbour, true, false, false},
                          {"at war with access", kNeighbour, true, true, true},
                          {"the rebels", kRebelCountry, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags are written for every row because the relation outlives the row. Otherwise
        // the war of the third row would still stand in the last.
        m_country.GetRelation(kNeighbour).war = c.war;
        m_country.GetRelation(kNeighbour).access = c.access;
        m_country.RequestUnitControl(&unit, c.country);
        const SPosted posted = Collect();
        ASSERT_EQ(posted.queued.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(EventBytes::ReadI32(posted.queued[0].data, 34), c.country);
        }
    }
}

TEST_F(CountryCommandsTest, ARefundRemovesTheDivisionWithItsKillersIdentity) {
    CCapturingUnit killerUnit(kNeighbour);
    killerUnit.AssignNewID();
    struct Case {
        const char* name;
        CVQObj* killer;
        bool full;
        CVQID expected;
    };
    // The killer's identity doubles as a code when there is no killer: a full refund writes the
    // null identity, and a partial one writes number 3 with type 0. A unit or country is written
    // with its own identity, whatever the full flag says.
    const Case cases[] = {{"a unit", &killerUnit, false, killerUnit.GetID()},
                          {"a country", &m_neighbour, true, CVQID(kIdTypeCountry, kNeighbour)},
                          {"nobody, in full", nullptr, true, CVQID()},
                          {"nobody, in part", nullptr, false, CVQID(0, 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDivision division(0, "Guards");
        division.AssignNewID();
        // Supplies are given to the division so that a refund, if one were made, would show in the
        // country's stock.
        division.m_supplies = 10.0f;
        m_country.DisbandDivisionRefund(&division, c.killer, c.full);
        const SPosted posted = Collect();
        ASSERT_EQ(posted.ran.size(), 1u);
        EXPECT_EQ(posted.ran[0].type, _CVQEVT_KILL_DIVISION_);
        EXPECT_EQ(ReadIdentity(posted.ran[0].data, 26), division.GetID());
        EXPECT_EQ(ReadIdentity(posted.ran[0].data, 34), c.expected);
        // The two identities take the bytes from 26 up to 42, so the flag for a full refund is the
        // single byte that follows them.
        EXPECT_EQ(posted.ran[0].data[42], c.full ? 1 : 0);
        // No unit and no province: nothing supplies it, so nothing is handed back.
        EXPECT_EQ(m_country.supplies, 0.0f);
    }
}

TEST_F(CountryCommandsTest, DiplomaticActionsTakeTheirOwnEvents) {
    struct Case {
        int type;
        bool allied;
        std::vector<uint16_t> types;
    };
    // The allied flag matters for type 1: a country that is not yet an ally gets two events, the
    // creation of the alliance and then the invitation, while an existing ally gets none.
    const Case cases[] = {{0, false, {_CVQEVT_REQ_SETUP_WAR_}},
                          {1, false, {_CVQEVT_CREATE_ALLIANCE_, _CVQEVT_REQ_INVITE_ALLIANCE_}},
                          {1, true, {}},
                          {4, false, {_CVQEVT_REQ_LEAVE_ALLIANCE_}},
                          {5, false, {_CVQEVT_REQ_BANNED_FROM_ALLIANCE_}},
                          {8, false, {_CVQEVT_REQ_OFFER_MILITARY_ACCESS_}},
                          {6, false, {_CVQEVT_DIPLOMATIC_EVENT_}},
                          {19, false, {_CVQEVT_DIPLOMATIC_EVENT_}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        m_country.GetRelation(kNeighbour).allied = c.allied;
        m_country.PerformDiplomaticAction(c.type, 0, kNeighbour, 5, kCommandItemID);
        const SPosted posted = Collect();
        std::vector<uint16_t> types;
        // The two lists are joined with the events that ran first. The comparison therefore checks
        // the number and order within each list, but not whether an event ran at once or was
        // queued.
        for (const auto& list : {posted.ran, posted.queued})
            for (const SSeenEvent& event : list) types.push_back(event.type);
        EXPECT_EQ(types, c.types);
        if (c.type == 6) {
            // For type 6 the identity handed in by the caller travels on unchanged. Type 19 is
            // given the same argument.
            EXPECT_EQ(ReadIdentity(posted.queued.at(0).data, 46), kCommandItemID);
        }
        // A pact's treaty takes a new identity, drawn before the proposal goes out.
        if (c.type == 19) {
            EXPECT_EQ(ReadIdentity(posted.queued.at(0).data, 46).type, kIdTypeFirstDynamic);
        }
    }
}

TEST_F(CountryCommandsTest, ATradeDealTravelsWithItsTermsAmountsAndAgreementFlag) {
    CTradeDeal deal;
    deal.supplies = 1.5f;
    deal.oil = -2.0f;
    deal.energy = 3.0f;
    deal.rare_materials = 4.0f;
    deal.metal = -5.0f;
    deal.money = 6.25f;
    deal.agreement = true;
    // Each slot gets its own number, so a swapped list or a shifted slot is noticed: list 4, slot
    // 2 holds 10 * 4 + 2 + 1 = 43, and list 7, slot 4 holds 75.
    for (int term = 0; term < CTradeDeal::kItemLists; ++term)
        for (int slot = 0; slot < CTradeDeal::kItemsPerList; ++slot) deal.items[term][slot] = 10 * term + slot + 1;
    m_country.ProposeTradeDeal(kNeighbour, deal, 18);
    const SPosted posted = Collect();
    ASSERT_EQ(posted.ran.size(), 1u);
    CVQDiplomaticEventData record;
    ASSERT_TRUE(DecodeRecord(posted.ran[0].data, record));
    // The order of the amounts in the record: supplies, oil, energy, rare materials, metal, money.
    // The mixed signs show that a negative amount keeps its direction, and these values are exact
    // in binary, so a plain comparison is enough.
    const float amounts[6] = {1.5f, -2.0f, 3.0f, 4.0f, -5.0f, 6.25f};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record.amounts[i], amounts[i]) << i;
    EXPECT_EQ(record.terms[0][0], 1);
    EXPECT_EQ(record.terms[4][2], 43);  // divisions handed over by the proposer
    EXPECT_EQ(record.terms[7][4], 75);
    EXPECT_EQ(record.bytes[0], 1);
    EXPECT_EQ(record.bytes[1], 1);
}

// Differs from the other capturing countries only in counting as computer-played, which is what
// makes RequestPeace filter the provinces.
class CComputerCountry : public CCapturingCountry {
public:
    using CCapturingCountry::CCapturingCountry;
    bool IsAI() const override { return true; }
};

TEST_F(CountryCommandsTest, APeaceRequestIsANewOfferWithItsSideFlagsSetByTheWarsSides) {
    constexpr int kAlly = 5, kEnemyAlly = 6;
    CComputerCountry computer(kAlly);
    CCapturingCountry enemyAlly(kEnemyAlly);
    g_countries[kAlly] = &computer;
    g_countries[kEnemyAlly] = &enemyAlly;
    CProvinceFixture provinces(5);
    // 1: the neighbour's and held by it; 2: the neighbour's, held by us; 3: the neighbour's, held
    // by the enemy's ally; 4 lies off the list of the offer.
    for (int id : {1, 2, 3}) provinces.SetOwner(id, kNeighbour);
    provinces.SetController(1, kNeighbour);
    provinces.SetController(2, kCommander);
    provinces.SetController(3, kEnemyAlly);
    CVQWar war(CVQID(kIdTypeFirstDynamic, 500));
    war.GetAttackers().GetMembers().AddTail(kAlly);  // the side's leader is the ally
    war.GetAttackers().GetMembers().AddTail(kCommander);
    war.GetDefenders().GetMembers().AddTail(kNeighbour);

    CVQPeaceOffer offer;
    offer.m_war = war.GetID();
    offer.m_to = kNeighbour;
    offer.m_type = 2;
    offer.m_provinces = {1, 2, 3};
    // Runs parallel to m_provinces: provinces 1 and 2 are to go to country 12, and province 3 to
    // country 5.
    offer.m_newOwners = {kCommander, kCommander, kAlly};
    // Set on purpose although the defender stands alone in its side, so that the expected 0 in
    // otherSwitch proves the flag is cleared and not merely left unset.
    offer.m_separateTo = true;
    offer.m_puppet = true;
    struct Case {
        const char* name;
        CVQCountry* proposer;
        std::vector<int> provinces;
        uint8_t own, other;
    };
    // The lone defender's flag is cleared; the proposer that is not its side's leader sets its own.
    const Case cases[] = {{"human: every listed province", &m_country, {1, 2, 3}, 1, 0},
                          {"computer: only land its owner or the listed country holds", &computer, {1, 2}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CVQID before = g_nextDynamicId;
        c.proposer->RequestPeace(offer);
        const SPosted posted = Collect();
        ASSERT_EQ(posted.ran.size(), 1u);
        EXPECT_EQ(posted.ran[0].type, _CVQEVT_REQ_CREATE_PEACE_OFFER_);
        EXPECT_EQ(posted.ran[0].addressee, kDiplomacyServerID);
        CVQCreatePeaceOfferEventData record;
        ASSERT_TRUE(DecodeRecord(posted.ran[0].data, record));
        // The offer must take a freshly drawn identity, not the value the counter already stood
        // at.
        EXPECT_NE(record.peaceOffer, before);
        EXPECT_EQ(record.peaceOffer.type, kIdTypeFirstDynamic);
        EXPECT_EQ(record.war, war.GetID());
        EXPECT_EQ(record.proposer, c.proposer->GetIndex());
        EXPECT_EQ(record.otherParty, kNeighbour);
        EXPECT_EQ(record.terms[0], 2);
        EXPECT_EQ(record.termSwitches[1], 1);
        std::vector<int> listed;
        for (const SValuePair& pair : record.pairs) listed.push_back(pair.first);
        EXPECT_EQ(listed, c.provinces);
        EXPECT_EQ(record.proposerSwitch, c.own);
        EXPECT_EQ(record.otherSwitch, c.other);
    }
    // An offer whose war is gone asks for nothing.
    offer.m_war = CVQID(kIdTypeFirstDynamic, 501);
    m_country.RequestPeace(offer);
    EXPECT_TRUE(Collect().ran.empty());
    // Both countries are local objects that end with this function, before TearDown runs, so their
    // slots must not go on pointing at them.
    g_countries[kAlly] = nullptr;
    g_countries[kEnemyAlly] = nullptr;
}

TEST_F(CountryCommandsTest, TheCooldownRunsBeforeTheRequestAndEndsAWeekLater) {
    // The clock is driven by hand, so the date read in the check is the same one the call used and
    // the difference is exactly 168 hours, that is 7 * 24.
    StartManualClock(CGameDate(10, 4, 2, 1938));
    auto request = std::make_unique<CVQTwoCountryEvent>(
        CVQTwoCountryEventData{CommandHeader(275, CVQID(kIdTypeCountry, kNeighbour)), kNeighbour, kCommander, {1, 0, 0}});
    // The call takes ownership of the request and posts it itself, after the event that sets the
    // date. That is why two events are expected from one call.
    m_country.SetDiplomacyCooldown(std::move(request), kNeighbour);
    const SPosted posted = Collect();
    ASSERT_EQ(posted.ran.size(), 2u);
    EXPECT_EQ(posted.ran[0].type, _CVQEVT_SET_SEND_DATE_);
    EXPECT_EQ(posted.ran[0].addressee, kCommanderID);
    EXPECT_TRUE(posted.ran[0].send && posted.ran[0].runLocally);
    EXPECT_EQ(EventBytes::ReadI32(posted.ran[0].data, 26), kNeighbour);
    EXPECT_EQ(EventBytes::ReadI32(posted.ran[0].data, 38), GetCurrentDate().GetTotalHours() + 168);
    EXPECT_EQ(posted.ran[1].type, 275);
    EXPECT_TRUE(posted.ran[1].send && posted.ran[1].runLocally);
}

TEST_F(CountryCommandsTest, NoRoomForParatroopersIsToldOnlyToThePlayerAtThisMachine) {
    CCapturingUnit land(kCommander);
    // Of the three flag values only 1 brings up the message box. The shown boxes are cleared for
    // each value so that the count belongs to that value alone, and no load event may be queued in
    // any of them.
    for (int flag : {0, 2, 1}) {
        SCOPED_TRACE(flag);
        m_boxes.ClearShown();
        g_humanPlayerFlags[kCommander] = flag;
        EXPECT_EQ(m_country.RequestLoadParatroopers(&land), nullptr);
        EXPECT_EQ(m_boxes.GetShown().size(), flag == 1 ? 1u : 0u);
        EXPECT_TRUE(Collect().queued.empty());
    }
}

}  // namespace
