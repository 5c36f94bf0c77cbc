// The production and research server, the unit-organisation requests of the dispatcher and the
// espionage relay: each request, its check and what it publishes.
#include "ServerWorld.h"

#include "country/economy/Development.h"
#include "country/politics/DomesticPolicy.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"
#include "world/Areas.h"
#include "world/Construction.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Adds nothing to the shared world; its own type gives these tests a suite name of their own,
// which TEST_F takes from the class.
class ProductionServerTest : public CServerWorldTest {};

// Every cell of the ideology matrix gives the government type while the object lives.
struct SProductionTestGovernment {
    // The matrix is global, so its 10 by 10 cells are saved as 100 consecutive ints before they
    // are overwritten. Filling first would save the test's own type and lose the real table.
    explicit SProductionTestGovernment(int type) {
        std::copy(&g_ideologyMatrix[0][0], &g_ideologyMatrix[0][0] + 100, &saved[0][0]);
        std::fill(&g_ideologyMatrix[0][0], &g_ideologyMatrix[0][0] + 100, type);
    }
    // Runs on each way out of the test, also when a failed ASSERT returns early, so later tests
    // find the matrix as it was.
    ~SProductionTestGovernment() { std::copy(&saved[0][0], &saved[0][0] + 100, &g_ideologyMatrix[0][0]); }
    // Must keep the extents of the matrix: both copies run over 100 ints through a flat pointer
    // and check no bounds.
    int saved[10][10];
};

// Each case sends one policy request and counts the executions published for it. The forced byte
// lifts the government's limit only when the host itself is the sender; from client 1 the same
// request with value 9 is dropped.
TEST_F(ProductionServerTest, PolicyRequestIsExecutedWhenPermittedOrForcedOnTheHost) {
    // Government type 3 everywhere: freedom 2 to 7.
    const SProductionTestGovernment government(3);
    // The starting value 4 lies inside the permitted 2 to 7. The cases ask for 3 and 4 as
    // permitted values and for 9 as one beyond the upper end.
    Country(kGermany).policy->freedom = 4;
    struct Case {
        const char* name;
        int value;
        uint8_t forced;
        int sender;  // -1: the host's own event
        bool executed;
    };
    const Case cases[] = {
        {"permitted value", 3, 0, -1, true},
        {"value the government forbids", 9, 0, -1, false},
        {"forced by the host's scripted command", 9, 1, -1, true},
        {"forced by a client is not honoured", 9, 1, 1, false},
        {"permitted value from a client", 4, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        // The sender holds while this object lives, so it is made before the request is sent and
        // lasts to the end of the round.
        CRequestSenderScope sender(c.sender);
        auto request = Make(_CVQEVT_REQ_CHANGE_POLICY_, kServerProduction);
        request->SetI32(Rec::kPolicySlider, 2).SetI32(Rec::kPolicyValue, c.value).SetI32(Rec::kPolicyCountry, kGermany).SetU8(Rec::kPolicyForced, c.forced);
        // The answer is the same for an executed and a refused request, so the outcome can be read
        // only from what was published.
        EXPECT_EQ(Request(std::move(request)), kEventNotHandled);
        const std::vector<SPublished> executions = PublishedOf(_CVQEVT_EXEC_CHANGE_POLICY_);
        // An ASSERT, because executions[0] is read below. When it fails it leaves the whole test,
        // not just this case.
        ASSERT_EQ(executions.size(), c.executed ? 1u : 0u);
        if (c.executed) {
            EXPECT_EQ(executions[0].addressee, CVQID(kIdTypeCountry, kGermany));
            EXPECT_EQ(executions[0].I32(Rec::kPolicyValue), c.value);
            // The length of the record is fixed as well: a field added to or dropped from the
            // execution shows here even when the value and the addressee are right.
            EXPECT_EQ(executions[0].data.size(), 39u);
        }
    }
}

TEST_F(ProductionServerTest, EconomyRequestsAreCopiedIntoTheirExecutions) {
    // Each of these requests has its execution at the next number: 163 is answered by 164, 199 by
    // 200.
    for (uint16_t request : {163, 165, 167, 169, 171, 173, 199}) {
        SCOPED_TRACE(request);
        ClearPublished();
        auto event = Make(request, kServerProduction);
        // Raw byte offsets into the record, four bytes apart: the country at 26, an integer at 30,
        // a float at 34. All three are looked for afterwards, the country as the addressee and the
        // other two at the same offsets.
        event->SetI32(26, kEngland).SetI32(30, 1234).SetF32(34, 0.5f);
        Request(std::move(event));
        const std::vector<SPublished> published = Published();
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published[0].type, request + 1);
        EXPECT_EQ(published[0].addressee, CVQID(kIdTypeCountry, kEngland));
        EXPECT_EQ(published[0].I32(30), 1234);
        // Exact comparison is right here: the bytes are copied, not computed, and 0.5 has an exact
        // float form.
        EXPECT_EQ(EventBytes::ReadF32(published[0].data, 34), 0.5f);
    }
}

// A client's budget names shares of the whole: each between nothing and all of it, and the six
// IC shares together no more than the whole. The host's own requests are its own.
TEST_F(ProductionServerTest, AClientsBudgetRequestHoldsSharesOfTheWholeOnly) {
    // Comparisons with NaN are false, so a check that only rejects values below 0 or above 1 would
    // let it through. The case below holds the server to refusing it.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        uint16_t request;
        int sender;  // -1: the host's own event
        // Six values for 167, 171 and 173, eight for 169. The number of entries decides how many
        // floats are written into the record.
        std::vector<float> values;
        bool executed;
    };
    // For 167 both rules count. Shares of 1.0 and 1.0 are fine singly but add up to 2; 1.2 and
    // -0.2 add up to 1 but are each out of range. The first case adds up to 1 in tenths, which
    // floats hold inexactly, so a small rounding error must not refuse it. The lines of 169 and
    // 173 have no common limit: eight times 1.0 and six times 1.0 both pass.
    const Case cases[] = {
        {"a client's shares adding up to the whole", 167, 1, {0.3f, 0.2f, 0.2f, 0.1f, 0.1f, 0.1f}, true},
        {"a client's shares short of the whole", 167, 1, {0.3f, 0.2f, 0.2f, 0.1f, 0.1f, 0.0f}, true},
        {"a client's share above the whole", 167, 1, {5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, false},
        {"a client's shares adding up to twice the whole", 167, 1, {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, false},
        {"a client's negative share", 167, 1, {1.2f, -0.2f, 0.0f, 0.0f, 0.0f, 0.0f}, false},
        {"the host's own shares", 167, -1, {1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, true},
        {"a client's eight money lines in full", 169, 1, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, true},
        {"a client's money line above the whole", 169, 1, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f}, false},
        {"a client's minimum that is no number", 171, 1, {0.0f, kNaN, 0.0f, 0.0f, 0.0f, 0.0f}, false},
        {"a client's maximums each in full", 173, 1, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, true},
        {"a client's negative maximum", 173, 1, {1.0f, 1.0f, 1.0f, -1.0f, 1.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        CRequestSenderScope sender(c.sender);
        auto event = Make(c.request, kServerProduction);
        event->SetI32(26, kEngland);
        // The values follow the country without a gap: the first at offset 30, the sixth at 50,
        // the eighth at 58.
        for (size_t i = 0; i < c.values.size(); ++i) event->SetF32(30 + 4 * i, c.values[i]);
        Request(std::move(event));
        EXPECT_EQ(PublishedOf(c.request + 1).size(), c.executed ? 1u : 0u);
    }
}

TEST_F(ProductionServerTest, ProductionItemRequestsNeedTheItem) {
    // The request names only the item, so the addressee expected below, France, can come only from
    // the item's owner.
    CDevelopment* item = AddObject<CDevelopment>();
    item->owner = g_countries[kFrance];
    struct Case {
        uint16_t type;
        bool itemExists;
        int32_t expectedValue;
    };
    // Each request carries the value 42. Cancelling expects 0 in the published event, so the value
    // must not be passed on there, while the other types keep it. In the last case the item is
    // missing and the expected value is never read.
    const Case cases[] = {
        {_CVQEVT_CANCEL_DEVELOPMENT_, true, 0},  {_CVQEVT_PRIO_DEVELOPMENT_, true, 42}, {410, true, 42},
        {495, true, 42},                         {_CVQEVT_PRIO_DEVELOPMENT_, false, 0},
    };
    for (const Case& c : cases) {
        // Type and flag in one number, since a type occurs with and without its item: 410 with an
        // item is traced as 4101.
        SCOPED_TRACE(c.type * 10 + c.itemExists);
        ClearPublished();
        auto request = Make(c.type, kServerProduction);
        // The fallback id belongs to no object of the test's world, so looking up the item must
        // come back empty and nothing may be published.
        request->SetID(Rec::kIdentityObject, c.itemExists ? item->GetID() : CVQID(4712, 9999)).SetI32(Rec::kIdentityValue, 42);
        Request(std::move(request));
        const std::vector<SPublished> published = Published();
        ASSERT_EQ(published.size(), c.itemExists ? 1u : 0u);
        if (!c.itemExists) continue;
        EXPECT_EQ(published[0].type, c.type);
        EXPECT_EQ(published[0].addressee, CVQID(kIdTypeCountry, kFrance));
        EXPECT_EQ(published[0].I32(Rec::kIdentityValue), c.expectedValue);
    }
}

TEST_F(ProductionServerTest, StartProjectChecksApplicationAndTeam) {
    CTechnologyTeam* team = AddObject<CTechnologyTeam>();
    // The team has to belong to the requesting country, so that in the refused cases only the
    // team's other project or the known application can be the reason.
    team->m_country = kGermany;
    CTechnologyProject otherProject;
    CTechnologyApp application;
    // The application is a plain local that gets its id by hand; the request and Germany's list of
    // known applications refer to it by this id.
    application.SetID(CVQID(kIdTypeTechnology, 1001));
    CVQCountry& germany = Country(kGermany);
    struct Case {
        const char* name;
        bool busy;   // the team works on another project
        bool known;  // Germany knows the application already
        bool started;
    };
    const Case cases[] = {{"free team, researchable", false, false, true},
                          {"busy team", true, false, false},
                          {"already known", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        // Team and list outlive a round, so both are set afresh each time. Without the nullptr the
        // team would still be busy in the third case, which would then be refused for the wrong
        // reason.
        otherProject.SetTeam(c.busy ? team : nullptr);
        germany.techapps.RemoveAll();
        if (c.known) germany.techapps.AddTail(application.GetID());
        auto request = Make(_CVQEVT_START_PROJECT_, kServerProduction);
        request->SetID(Rec::kProjectCountry, CVQID(kIdTypeCountry, kGermany))
            .SetID(Rec::kProjectApplication, application.GetID())
            .SetID(Rec::kProjectTeam, team->GetID());
        Request(std::move(request));
        // An accepted start is published under the type of the request itself, unlike a policy
        // change, which has a separate execution type.
        EXPECT_EQ(PublishedOf(_CVQEVT_START_PROJECT_).size(), c.started ? 1u : 0u);
    }
    germany.techapps.RemoveAll();
}

TEST_F(ProductionServerTest, ExecutionsAndOtherTypesSentToTheServerAreIgnored) {
    for (uint16_t type : {_CVQEVT_EXEC_CHANGE_POLICY_, _CVQEVT_INVESTMENT_CHANGE_, _CVQEVT_TIMER_MONTH_}) {
        auto event = Make(type, kServerProduction);
        // Germany is written at both offsets, so a type that is ignored is ignored for what it is
        // and not for want of a country.
        event->SetI32(26, kGermany).SetI32(34, kGermany);
        Request(std::move(event));
    }
    // Checked once after the loop: nothing clears the list in between, so an event published for
    // one of the three types would still be there.
    EXPECT_TRUE(Published().empty());
}

TEST_F(ProductionServerTest, PriorityRequestsRunInTheOrderTheHostReceivesThem) {
    CDevelopment* item = AddObject<CDevelopment>();
    item->owner = g_countries[kGermany];
    // The larger value goes first, so executions sorted by priority would come out as 1, 3 and
    // fail the test. Only the order of arrival gives 3, 1.
    for (int priority : {3, 1}) {
        auto request = Make(_CVQEVT_PRIO_DEVELOPMENT_, kServerProduction);
        request->SetID(Rec::kIdentityObject, item->GetID()).SetI32(Rec::kIdentityValue, priority);
        // Posted to the queue instead of being handled on the spot, so that both requests are
        // waiting before the first one runs.
        CVQEvent::PostRequest(std::move(request));
    }
    RunQueued();
    const std::vector<SPublished> executions = PublishedOf(_CVQEVT_PRIO_DEVELOPMENT_);
    ASSERT_EQ(executions.size(), 2u);
    EXPECT_EQ(executions[0].I32(Rec::kIdentityValue), 3);
    EXPECT_EQ(executions[1].I32(Rec::kIdentityValue), 1);
}

class UnitOrganisationTest : public CServerWorldTest {
protected:
    // The owner is fixed to Germany, because the tests set Germany's pools and expect Germany as
    // addressee. Start and end ports are left for the route test to fill in.
    CConvoy* MakeConvoy(int escorts, int transports) {
        CConvoy* convoy = AddObject<CConvoy>();
        convoy->m_owner = kGermany;
        convoy->m_escorts = escorts;
        convoy->m_transports = transports;
        return convoy;
    }
};

TEST_F(UnitOrganisationTest, ConvoyCommandsAreCheckedAgainstPoolsAndConvoy) {
    Country(kGermany).escorts = 2.9f;
    Country(kGermany).transports = 5.0f;
    CConvoy* convoy = MakeConvoy(3, 1);
    struct Case {
        uint16_t type;
        int value;
        bool passes;
    };
    // Each passed request runs on the convoy: the pools and the convoy's ships move with them.
    const Case cases[] = {
        {_CVQEVT_ADD_ESCORTS_, 3, false},   {_CVQEVT_ADD_ESCORTS_, 2, true},     {_CVQEVT_ADD_TRANSPORTS_, 5, true},
        {_CVQEVT_REM_ESCORTS_, 3, true},    {_CVQEVT_REM_TRANSPORTS_, 7, false}, {_CVQEVT_CONVOY_SET_START_, 4, true},
        {_CVQEVT_CONVOY_TOGGLE_OIL_, 1, true},
        // A count below 0 is no count: removing -5 escorts would add five past the pool.
        {_CVQEVT_ADD_ESCORTS_, -5, false},  {_CVQEVT_ADD_TRANSPORTS_, -1, false}, {_CVQEVT_REM_ESCORTS_, -5, false},
        {_CVQEVT_REM_TRANSPORTS_, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.value);
        ClearPublished();
        auto request = Make(c.type, kServerUnitOrganisation);
        request->SetID(Rec::kIdentityObject, convoy->GetID()).SetI32(Rec::kIdentityValue, c.value);
        Request(std::move(request));
        const std::vector<SPublished> published = Published();
        ASSERT_EQ(published.size(), c.passes ? 1u : 0u);
        if (!c.passes) continue;
        EXPECT_EQ(published[0].type, c.type);
        // The event goes to the convoy itself and not to its owner's country, as the cancelling of
        // a convoy further down does.
        EXPECT_EQ(published[0].addressee, convoy->GetID());
        EXPECT_EQ(published[0].I32(Rec::kIdentityValue), c.value);
    }
}

TEST_F(UnitOrganisationTest, ConvoyRouteRequestPublishesTheRouteWithItsStart) {
    CConvoy* convoy = MakeConvoy(0, 1);
    // Province 1 needs both the link to the sea and a port on it before a convoy can leave from
    // there.
    m_map->Link(1, kSea);
    m_map->SetPort(1, kSea);
    m_map->SetController(4, kFrance);  // the route is searched for the end port's holder
    convoy->m_start = 1;
    convoy->m_end = 4;
    auto request = Make(_CVQEVT_CONVOY_REQ_PATH_, kServerUnitOrganisation);
    request->SetID(Rec::kIdentityObject, convoy->GetID());
    Request(std::move(request));
    const std::vector<SPublished> paths = PublishedOf(_CVQEVT_CONVOY_PATH_);
    ASSERT_EQ(paths.size(), 1u);
    CVQUnitMovePathEventData route;
    // An ASSERT, since the fields read below mean nothing if the record could not be decoded.
    ASSERT_TRUE(DecodeRecord(paths[0].data, route));
    EXPECT_EQ(route.moveKind, 1);
    // The start is part of the list: from port 1 over the sea to port 4 makes three entries.
    EXPECT_EQ(route.provinces, (std::vector<uint16_t>{1, kSea, 4}));

    // A port that no sea reaches: nothing.
    ClearPublished();
    // Only the end port changes, so the missing route is the one possible reason for the silence.
    convoy->m_end = 3;
    auto unconnected = Make(_CVQEVT_CONVOY_REQ_PATH_, kServerUnitOrganisation);
    unconnected->SetID(Rec::kIdentityObject, convoy->GetID());
    Request(std::move(unconnected));
    EXPECT_TRUE(Published().empty());
}

TEST_F(UnitOrganisationTest, DisbandCancelAndConstructionRequests) {
    // War comes first: without it the two units that meet in province 3 would have no reason to
    // fight.
    SetWar(kGermany, kFrance);
    CVQUnit* idle = AddUnit(kUnitLand, kGermany, 1, 1);
    CVQUnit* fighting = AddUnit(kUnitLand, kGermany, 3, 1);
    AddUnit(kUnitLand, kFrance, 3, 1);
    g_combatServer->CheckUnitArrival(fighting, 3);
    // Makes sure the battle has begun. Otherwise the first case would be testing an ordinary unit
    // at peace.
    ASSERT_TRUE(fighting->IsInCombat());
    CConvoy* convoy = MakeConvoy(0, 0);
    CVQConstruction* construction = AddObject<CVQConstruction>();
    construction->country = kEngland;
    // Starting the battle may have published events of its own; they must not be counted for the
    // first request.
    ClearPublished();

    struct Case {
        uint16_t type;
        CVQID object;
        int published;  // type published, 0 for none
        CVQID addressee;
    };
    // The same request is refused for the unit in combat and granted for the idle one. The ids are
    // read while the table is built, so the last case can still name the idle unit after its
    // disbanding was published. A case with 0 ends before its addressee is compared.
    const Case cases[] = {
        {_CVQEVT_REQUEST_DISBAND_UNIT_, fighting->GetID(), 0, CVQID()},
        {_CVQEVT_REQUEST_DISBAND_UNIT_, idle->GetID(), _CVQEVT_DISBAND_UNIT_, CVQID(kIdTypeCountry, kGermany)},
        {_CVQEVT_REQUEST_CANCEL_CONSTRUCTION_, construction->GetID(), _CVQEVT_CANCEL_CONSTRUCTION_, CVQID(kIdTypeCountry, kEngland)},
        {_CVQEVT_CONVOY_CANCEL_, convoy->GetID(), _CVQEVT_CONVOY_CANCEL_, CVQID(kIdTypeCountry, kGermany)},
        {_CVQEVT_REQUEST_TRANSFER_OVERLOAD_FIX_, idle->GetID(), 0, CVQID()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ClearPublished();
        auto request = Make(c.type, kServerUnitOrganisation);
        request->SetID(Rec::kIdentityObject, c.object);
        Request(std::move(request));
        const std::vector<SPublished> published = Published();
        ASSERT_EQ(published.size(), c.published ? 1u : 0u);
        if (!c.published) continue;
        EXPECT_EQ(published[0].type, c.published);
        EXPECT_EQ(published[0].addressee, c.addressee);
        EXPECT_EQ(published[0].ID(Rec::kIdentityObject), c.object);
    }
}

TEST_F(UnitOrganisationTest, MergeMovesDivisionsLastFirstThenLeadersArmiesAndDisbands) {
    CVQUnit* keep = AddUnit(kUnitLand, kGermany, 1, 1);
    CVQUnit* merged = AddUnit(kUnitLand, kGermany, 1, 3);
    // Both ids are taken before the request, because the merge moves the divisions out and later
    // destroys the unit they are read from.
    const CVQID lastDivision = merged->m_divisions.back()->GetID();
    const CVQID mergedId = merged->GetID();
    auto request = Make(_CVQEVT_REQUEST_MERGE_, kServerUnitOrganisation);
    request->SetID(Rec::kMergeKeep, keep->GetID()).SetID(Rec::kMergeMerged, mergedId);
    EXPECT_EQ(Request(std::move(request)), kEventNotHandled);
    // One move for each of the three divisions, then leaders and armies, and the disbanding last,
    // as the source unit must still exist for everything that is taken from it.
    EXPECT_EQ(PublishedTypes(), (std::vector<int>{_CVQEVT_ADD_DIVISION_, _CVQEVT_ADD_DIVISION_, _CVQEVT_ADD_DIVISION_,
                                                  _CVQEVT_TRANSFER_ALL_LEADERS_, _CVQEVT_TRANSFER_ALL_ARMIES_,
                                                  _CVQEVT_DISBAND_UNIT_}));
    EXPECT_EQ(Published()[0].ID(Rec::kAddDivisionDivision), lastDivision);
    EXPECT_EQ(Published()[3].ID(Rec::kTransferSource), mergedId);
    EXPECT_EQ(Published()[3].ID(Rec::kTransferTarget), keep->GetID());
    // One division of its own and three moved: the moves have already been carried out when the
    // request returns.
    EXPECT_EQ(keep->GetDivisionCount(), 4);
    // The emptied unit is marked at once and deleted by its queued kill.
    EXPECT_TRUE(merged->m_deleted);
    // From here on the pointer to the merged unit is dangling, which is why the next check looks
    // the unit up by the id saved earlier.
    g_scheduler.RunAllDue();
    EXPECT_EQ(CVQUnit::Find(mergedId), nullptr);
}

TEST_F(UnitOrganisationTest, MergeThatMayNotHappen) {
    struct Case {
        const char* name;
        int secondOwner;
        bool deleted;
        // The two refusals differ in the answer: units of different owners leave the request
        // unhandled, a unit being deleted consumes it.
        int answer;
    };
    const Case cases[] = {{"different owners", kEngland, false, kEventNotHandled},
                          {"a unit being deleted", kGermany, true, kEventConsumed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        // New units in each round, so the mark of deletion or the foreign owner of one case does
        // not reach into the next.
        CVQUnit* keep = AddUnit(kUnitLand, kGermany, 1, 1);
        CVQUnit* merged = AddUnit(kUnitLand, c.secondOwner, 1, 2);
        merged->m_deleted = c.deleted;
        auto request = Make(_CVQEVT_REQUEST_MERGE_, kServerUnitOrganisation);
        request->SetID(Rec::kMergeKeep, keep->GetID()).SetID(Rec::kMergeMerged, merged->GetID());
        EXPECT_EQ(Request(std::move(request)), c.answer);
        EXPECT_TRUE(Published().empty());
        // Silence alone would not rule out a move made without an event, so the two divisions are
        // counted as well.
        EXPECT_EQ(merged->GetDivisionCount(), 2);
    }
}

TEST_F(UnitOrganisationTest, MergeStopsAfterAsManyMovesAsTheUnitHadDivisions) {
    // A division whose move does not arrive (its unit's owner no longer knows it) cannot hold the
    // merge in a loop.
    CVQUnit* keep = AddUnit(kUnitLand, kGermany, 1, 1);
    // Made with no divisions; the two strays are then put into the list directly, past whatever
    // would make them known to the owner.
    CVQUnit* merged = AddUnit(kUnitLand, kGermany, 1, 0);
    auto stray = std::make_unique<CDivision>(0, "Stray");  // never registered: the move finds nothing
    merged->m_divisions.push_back(std::move(stray));
    merged->m_divisions.push_back(std::make_unique<CDivision>(0, "Second stray"));
    for (auto& division : merged->m_divisions) division->m_organisation = 1.0f;  // counted by the army
    auto request = Make(_CVQEVT_REQUEST_MERGE_, kServerUnitOrganisation);
    request->SetID(Rec::kMergeKeep, keep->GetID()).SetID(Rec::kMergeMerged, merged->GetID());
    Request(std::move(request));
    // Neither stray leaves the unit, so a loop that waited for an empty list would not end. Two
    // divisions at the start allow two moves.
    EXPECT_EQ(PublishedOf(_CVQEVT_ADD_DIVISION_).size(), 2u);
}

// Gives the espionage tests their own suite, and is the base on which the timing tests further
// down build.
class EspionageServerTest : public CServerWorldTest {};

TEST_F(EspionageServerTest, RequestsAreRelayedAndMostSetTheNextSendDate) {
    struct Case {
        uint16_t type;
        uint8_t byte36;
        bool sendDate;
        // False for 478 and 493: these are relayed alone, without the second event.
        int carriedCountry;  // in the send-date event
    };
    // The send-date event usually carries the first country. Type 485 depends on the byte at
    // offset 36: with 0 it carries England, with 1 Germany. Where no send date is expected, the 0
    // for the country is not compared.
    const Case cases[] = {
        {478, 0, false, 0},        {479, 0, true, kGermany}, {480, 0, true, kGermany}, {483, 0, true, kGermany},
        {485, 0, true, kEngland},  {485, 1, true, kGermany}, {492, 0, true, kGermany}, {493, 0, false, 0},
    };
    // A fixed hour and day, so that the date reached can be checked by its parts as well as by the
    // total of hours.
    g_gameClock->SetDate(CGameDate(10, 3, 4, 1939));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.byte36);
        ClearPublished();
        auto request = Make(c.type, kServerEspionage);
        // The order of the last two writes matters: the integer at 34 covers the bytes 34 to 37,
        // so writing it after the byte at 36 would wipe that byte out.
        request->SetI32(Rec::kFirstCountry, kGermany).SetI32(Rec::kSecondCountry, kEngland).SetI32(34, 77).SetU8(36, c.byte36);
        Request(std::move(request));
        RunQueued();
        const std::vector<SPublished> published = Published();
        ASSERT_EQ(published.size(), c.sendDate ? 2u : 1u);
        EXPECT_EQ(published[0].type, c.type);
        // The relayed request goes to the first country, the send date that follows it to the
        // second.
        EXPECT_EQ(published[0].addressee, CVQID(kIdTypeCountry, kGermany));
        EXPECT_EQ(published[0].I32(30), kEngland);
        if (!c.sendDate) continue;
        EXPECT_EQ(published[1].type, 490);
        EXPECT_EQ(published[1].addressee, CVQID(kIdTypeCountry, kEngland));
        EXPECT_EQ(published[1].I32(Rec::kSendDateTarget), c.carriedCountry);
        const CGameDate until = published[1].Date(Rec::kSendDateDate);
        // 192 hours are eight whole days, so the hour stays 10 and day 3 becomes day 11.
        EXPECT_EQ(until.GetTotalHours(), Now() + 192);
        EXPECT_EQ(until.GetHour(), 10);
        EXPECT_EQ(until.GetDay(), 11);
    }
}

// A coup from the day's espionage is decided inside the hour's work. Every other machine runs the
// host's copy after that work, so the host changes the regime there too, with the hour's battle
// rounds and later day steps still fought by the old one; played alone it changes at once.
TEST_F(EspionageServerTest, AHostsCoupChangesTheRegimeBehindTheHoursWork) {
    // The tag that France is to carry once the coup has succeeded.
    constexpr int kRegime = 4;
    for (EServerRole role : {EServerRole::kHost, EServerRole::kSinglePlayer}) {
        const bool host = role == EServerRole::kHost;
        SCOPED_TRACE(host ? "network host" : "single player");
        SetRole(role);
        ClearPublished();
        CVQCountry& france = Country(kFrance);
        CVQCountryCreationInfo& regime = m_global->countryCreationInfo[kRegime];
        // France and the regime point at each other through their regular ids, so the same
        // exchange can lead there and back.
        regime.regular_id = kFrance;
        regime.intrinsic_gov_type = Country(kGermany).GetGovernmentType();
        france.regular_id = kRegime;
        // Half a turn around the ten government types: 2 becomes 7 and 7 becomes 2. The result
        // stays within 0 to 9 and always differs from the regime's type, which is set to
        // Germany's.
        france.intrinsic_gov_type = (regime.intrinsic_gov_type + 5) % 10;
        // The hour's work still due after the day steps: a battle round, say.
        CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
        auto coup = Make(491, kServerEspionage);
        coup->SetI32(Rec::kFirstCountry, kFrance).SetI32(Rec::kSecondCountry, kGermany).SetU8(34, 1).SetU8(35, 1).SetU8(36, 1);
        Request(std::move(coup));
        // Straight after the request the two roles part: on a host France is still found under its
        // old tag, in single player it has already moved.
        EXPECT_EQ(GetCountry(kFrance) == &france, host) << "the regime changed inside the hour's work";
        // Runs exactly one due event. Draining the queue here would run the hour's work and the
        // held coup together and hide their order.
        ASSERT_TRUE(g_scheduler.RunOneDue());
        if (host) {
            // The one due event the host ran is the hour's work; the coup waited behind it.
            EXPECT_EQ(GetCountry(kFrance), &france) << "the regime changed before the hour's work ran";
            EXPECT_TRUE(PublishedOf(491).empty()) << "sent before the hour's work";
        }
        RunQueued();
        // The tag changes but the object does not: the old tag finds nothing and the new one finds
        // the same France, so the reference stays valid.
        EXPECT_EQ(GetCountry(kFrance), nullptr);
        EXPECT_EQ(GetCountry(kRegime), &france);
        EXPECT_EQ(PublishedTypes(), (std::vector<int>{491, 490}));
        // France again for the next round.
        CVQRecordEvent back(_CVQEVT_CHANGE_TAG_, france.GetID());
        back.SetI32(26, kFrance);
        // Called directly on the country, so nothing is published and the next role starts from
        // the same world.
        france.OnChangeTag(&back);
        ASSERT_EQ(GetCountry(kFrance), &france);
    }
}

// The plotting country takes a new tag while the host holds its coup: the coup follows it, as
// played alone it ran before the change.
TEST_F(EspionageServerTest, AHeldCoupFollowsThePlotterToItsNewTag) {
    constexpr int kRegime = 4;
    constexpr int kPlotterTag = 6;
    CVQCountry& france = Country(kFrance);
    CVQCountry& germany = Country(kGermany);
    CVQCountryCreationInfo& regime = m_global->countryCreationInfo[kRegime];
    regime.regular_id = kFrance;
    regime.intrinsic_gov_type = germany.GetGovernmentType();
    france.regular_id = kRegime;
    france.intrinsic_gov_type = (regime.intrinsic_gov_type + 5) % 10;
    CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
    auto coup = Make(491, kServerEspionage);
    coup->SetI32(Rec::kFirstCountry, kFrance).SetI32(Rec::kSecondCountry, kGermany).SetU8(34, 1).SetU8(35, 1).SetU8(36, 1);
    Request(std::move(coup));
    // Confirms that the coup is still being held. Had it run already, the change of tag below
    // would prove nothing.
    ASSERT_EQ(GetCountry(kFrance), &france);
    CVQRecordEvent retag(_CVQEVT_CHANGE_TAG_, germany.GetID());
    retag.SetI32(26, kPlotterTag);
    // Placed between the request and the run of the queue, the only stretch in which the waiting
    // coup still names the plotter's old tag.
    germany.OnChangeTag(&retag);
    RunQueued();
    EXPECT_EQ(GetCountry(kRegime), &france) << "the coup was lost with the plotter's old tag";
    const std::vector<SPublished> sent = PublishedOf(491);
    ASSERT_EQ(sent.size(), 1u);
    // The event sent must name the new tag 6 as well; one with Germany's old id would point the
    // receivers at a tag that is no longer in use.
    EXPECT_EQ(sent[0].I32(30), kPlotterTag);
    // The fixture's countries by their own ids again.
    CVQRecordEvent back(_CVQEVT_CHANGE_TAG_, germany.GetID());
    back.SetI32(26, kGermany);
    germany.OnChangeTag(&back);
    CVQRecordEvent french(_CVQEVT_CHANGE_TAG_, france.GetID());
    french.SetI32(26, kFrance);
    france.OnChangeTag(&french);
}

// The other spy results, decided inside the hour's work as the coup is: every other machine runs
// the host's copy after that work, so the host applies a result there too where the hour's work
// reads or changes what it touches (money, relations, dissent, production, research, ministers,
// unrest). A result that changes only spy counts, which only the host's own espionage and computer
// players read, runs at once on the host as played alone.
class SpyResultTimingTest : public EspionageServerTest {
protected:
    void SetUp() override {
        // The base prepares the world first; costs and areas are laid over it afterwards.
        EspionageServerTest::SetUp();
        m_savedCosts = g_spyMissionCosts;
        // A flat cost of 10 for each entry, so that a charged mission visibly moves the money that
        // several cases watch.
        g_spyMissionCosts.assign(17, 10.0f);
        // Area 2 holds provinces 1 and 2.
        g_areaTable.records.resize(3);
        for (int i = 0; i < 3; ++i) g_areaTable.records[static_cast<size_t>(i)].index = i;
        // Points into the global provinces, so a result for area 2 shows directly in
        // g_provinces[1], where the partisan case looks.
        g_areaTable.records[2].provinces = {&g_provinces[1], &g_provinces[2]};
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the costs go back before the base takes its world
        // down.
        g_spyMissionCosts = m_savedCosts;
        EspionageServerTest::TearDown();
    }
    // A result of the day's espionage of Germany against France.
    std::unique_ptr<CVQRecordEvent> Result(uint16_t type, uint8_t success, uint8_t undetected) {
        auto result = Make(type, kServerEspionage);
        result->SetI32(Rec::kFirstCountry, kFrance).SetI32(Rec::kSecondCountry, kGermany).SetU8(34, success).SetU8(35, undetected);
        // Up to offset 35 the records are alike; the tail depends on the type. 483 has a byte at
        // 36 and the area at 37, 492 an integer at 36, the others a single byte there. A tail of
        // the wrong shape would put the values at offsets the server reads differently.
        if (type == 483) result->SetU8(36, 0).SetI32(37, 2);  // the area
        else if (type == 492) result->SetI32(36, 0);         // the minister's position
        else result->SetU8(36, 1);
        return result;
    }
    std::vector<float> m_savedCosts;
};

TEST_F(SpyResultTimingTest, AHostAppliesAResultThatTheHoursWorkReadsBehindThatWork) {
    CVQCountry& france = Country(kFrance);
    CVQCountry& germany = Country(kGermany);
    // Gives France something to steal; without a known application the number of German blueprints
    // could not rise.
    france.techapps.AddTail(CVQID(kIdTypeTechnology, 5));
    // Captures by reference and reads at each call, so the probe gives the money of the moment and
    // not that at the start.
    const auto money = [&] { return germany.money; };
    struct Case {
        const char* name;
        uint16_t type;
        uint8_t success, undetected;
        bool waits;  // on a network host, behind the hour's work
        // Reads the one value the result is expected to change. It is called before the request,
        // after it, after the hour's work and at the end.
        std::function<float()> probe;
    };
    // Type 480 stands here twice: detected it touches relations and must wait, unnoticed it
    // changes only a spy count and runs at once. The caught spy is the other case that does not
    // wait. Sabotage of an empty queue has nothing to destroy, so its effect is read from the
    // money it costs.
    const Case cases[] = {
        {"a detected recruit costs relations", 480, 1, 0, true, [&] { return france.GetRelation(kGermany).relation; }},
        {"a recruit nobody noticed", 480, 1, 1, false, [&] { return static_cast<float>(germany.NumberOfSpies[kFrance]); }},
        {"a smear campaign", 481, 1, 1, true, [&] { return france.dissent; }},
        {"sabotage of an empty queue is charged", 482, 1, 1, true, money},
        {"founding partisans", 483, 0, 1, true, [] { return g_provinces[1].revoltRisk; }},
        {"mass media", 484, 1, 1, true, [&] { return france.belligerence; }},
        {"a caught spy", 485, 1, 1, false, [&] { return static_cast<float>(france.NumberOfSpies[kGermany]); }},
        {"stolen technology", 486, 1, 1, true, [&] { return static_cast<float>(germany.blueprints.GetCount()); }},
        {"a tech team disrupted", 487, 0, 1, true, money},
        {"nuclear sabotage", 488, 1, 1, true, [&] { return static_cast<float>(france.nuke); }},
        {"the spy mode changed", 489, 1, 1, true, [&] { return germany.spyFriendly[kFrance] ? 1.0f : 0.0f; }},
        {"an assassination", 492, 0, 1, true, money},
        {"the counter-espionage fee", 493, 1, 1, true, money},
    };
    for (const Case& c : cases) {
        for (EServerRole role : {EServerRole::kHost, EServerRole::kSinglePlayer}) {
            const bool host = role == EServerRole::kHost;
            SCOPED_TRACE(std::string(c.name) + (host ? ", network host" : ", single player"));
            SetRole(role);
            ClearPublished();
            // Each round spends money and moves counts, so the starting values are set again for
            // each case and each role. Two nukes and five spies leave room for a loss.
            germany.money = 1000.0f;
            germany.NumberOfSpies[kFrance] = 5;
            france.NumberOfSpies[kGermany] = 5;
            france.nuke = 2;
            france.dissent = 10.0f;
            germany.blueprints.RemoveAll();
            // Taken after the resets and compared instead of fixed numbers, because relations,
            // belligerence, revolt risk and spy mode are not reset and carry over from the round
            // before.
            const float before = c.probe();
            // The hour's work still due after the day steps: a battle round, say.
            CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
            Request(Result(c.type, c.success, c.undetected));
            const bool waits = host && c.waits;
            // An unchanged probe must coincide with waiting, which covers both directions in one
            // line: a result that should wait and ran early fails, and so does one that should run
            // at once and was held.
            EXPECT_EQ(c.probe() == before, waits) << "applied inside the hour's work: " << waits;
            ASSERT_TRUE(g_scheduler.RunOneDue());
            if (waits) {
                EXPECT_EQ(c.probe(), before) << "applied before the hour's work ran";
                EXPECT_TRUE(PublishedOf(c.type).empty()) << "sent before the hour's work";
            }
            RunQueued();
            // Holds for both roles: waiting may delay a result but must not lose it.
            EXPECT_NE(c.probe(), before) << "never applied";
            // The fee sets no send date.
            const std::vector<int> sent = c.type == 493 ? std::vector<int>{493} : std::vector<int>{c.type, 490};
            EXPECT_EQ(PublishedTypes(), sent);
        }
    }
}

// The country a held result names takes a new tag before the hour's end: the result follows it,
// as played alone it ran before the change.
TEST_F(SpyResultTimingTest, AHeldResultFollowsItsCountriesToTheirNewTags) {
    constexpr int kNewTag = 6;
    struct Case {
        const char* name;
        uint16_t type;
        int retagged;
        // The offset at which the published record names the country that changed its tag.
        size_t field;
        std::function<bool(CVQCountry& target, CVQCountry& actor)> applied;
    };
    // Belligerence is set to 0 before each round, so 2.0 is what one media campaign adds, applied
    // once. For the actor the spy mode is accepted in either slot, since only the arrival of the
    // result is in question.
    const Case cases[] = {
        {"the target", 484, kFrance, Rec::kFirstCountry, [](CVQCountry& t, CVQCountry&) { return t.belligerence == 2.0f; }},
        {"the actor", 489, kGermany, Rec::kSecondCountry,
         [](CVQCountry&, CVQCountry& a) { return a.spyFriendly[kFrance] || a.spyFriendly[kNewTag]; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        CVQCountry& france = Country(kFrance);
        CVQCountry& germany = Country(kGermany);
        france.belligerence = 0.0f;
        germany.spyFriendly[kFrance] = false;
        CVQEvent::PostLocalAt(std::make_unique<CVQGenericEvent>(_CVQEVT_REFRESHMAP_, g_everyoneID), GetCurrentDate());
        Request(Result(c.type, 1, 1));
        // Looked up before the change: afterwards the old tag no longer leads to this country, and
        // the reference is needed once more to change it back.
        CVQCountry& moved = Country(c.retagged);
        CVQRecordEvent retag(_CVQEVT_CHANGE_TAG_, moved.GetID());
        retag.SetI32(26, kNewTag);
        moved.OnChangeTag(&retag);
        RunQueued();
        EXPECT_TRUE(c.applied(france, germany)) << "the result was lost with the old tag";
        const std::vector<SPublished> sent = PublishedOf(c.type);
        ASSERT_EQ(sent.size(), 1u);
        // The record was built with the old tag, so finding the new one shows that the waiting
        // event itself was updated.
        EXPECT_EQ(sent[0].I32(c.field), kNewTag);
        // The fixture's country by its own id again.
        CVQRecordEvent back(_CVQEVT_CHANGE_TAG_, moved.GetID());
        back.SetI32(26, c.retagged);
        moved.OnChangeTag(&back);
        // The next round looks both countries up by their own ids, so there is no use going on if
        // this one has not returned.
        ASSERT_EQ(GetCountry(c.retagged), &moved);
    }
}

TEST_F(EspionageServerTest, IgnoredRequests) {
    struct Case {
        const char* name;
        uint16_t type;
        int first;
        int sender;
    };
    // Each case has one reason to be ignored. 490 is what the server sends out itself, 99 is no
    // country, and 481 is a result that a client may not report. The second country is valid
    // throughout.
    const Case cases[] = {
        {"the send-date type itself", 490, kGermany, -1},
        {"a missing first country", 479, 99, -1},
        {"a spy result from a client", 481, kGermany, 1},
        {"an unrelated type", _CVQEVT_TIMER_MONTH_, kGermany, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearPublished();
        CRequestSenderScope sender(c.sender);
        auto request = Make(c.type, kServerEspionage);
        request->SetI32(Rec::kFirstCountry, c.first).SetI32(Rec::kSecondCountry, kEngland);
        Request(std::move(request));
        // A result can be held behind the hour's work, so an empty list right after the request
        // would not yet show that it was ignored.
        RunQueued();
        EXPECT_TRUE(Published().empty());
    }
}

}  // namespace
