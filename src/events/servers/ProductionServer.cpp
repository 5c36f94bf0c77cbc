// The production and research server {2, 5}: on the host it checks the economy, production and
// research requests that need a check and publishes each accepted one as its execution.
#include "country/Country.h"
#include "country/economy/Development.h"
#include "country/economy/ProductionCosts.h"
#include "events/CommandEvents.h"
#include "military/DivisionTemplate.h"
#include "events/EventCatalogue.h"
#include "events/servers/ServerEvents.h"
#include "events/servers/ServerRequestAuthority.h"
#include "events/servers/Servers.h"
#include "military/Unit.h"
#include "persistence/Game.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "rules/TechnologyTeam.h"

#include <algorithm>
#include <array>

namespace {

// This type number serves as both the request and the execution in its table row, so the accepted
// event goes out under the type it came in with.
constexpr uint16_t kUpgradeDevelopment = 495;

// How AddresseeOf derives the identity the execution is sent to. The item and project cases look
// up a live object and read its owner from it, so a row using them must also carry the check that
// proves that object exists.
enum class EAddressee { kCountryAt26, kIdentityAt26, kItemOwner, kProjectCountry, kConvoy, kPolicyCountry };
// The test a request must pass before anything is published; kNone accepts the request as it
// stands.
enum class ECheck { kNone, kPolicy, kItemExists, kProjectExists, kConvoyExists, kStartProject, kBudgetShares };
// kCopy sends the request's whole data block on. The other two build a new record from the object
// identity and one value, so nothing else in the request reaches the execution.
enum class EPayload { kCopy, kObjectAndZero, kObjectAndValue };

// One row of the request table: a new request of a known shape needs only a row, while a new
// addressee, check or payload rule also needs its branch in the code below.
struct SProductionRequest {
    uint16_t request;
    uint16_t execution;
    EAddressee addressee;
    ECheck check;
    EPayload payload;
};

// The array size must match the number of rows. An extra row does not compile, but a missing one
// leaves a zero-filled row that would match type 0 and pass with kNone. From the development rows
// on, request and execution are the same type.
constexpr std::array<SProductionRequest, 21> kRequests = {{
    {_CVQEVT_REQ_CHANGE_POLICY_, _CVQEVT_EXEC_CHANGE_POLICY_, EAddressee::kPolicyCountry, ECheck::kPolicy, EPayload::kCopy},
    {_CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_, _CVQEVT_RESOURCE_EXPORT_BLOCK_CHANGE_, EAddressee::kCountryAt26, ECheck::kNone, EPayload::kCopy},
    {_CVQEVT_REQUEST_RESOURCE_IMPORT_BLOCK_CHANGE_, _CVQEVT_RESOURCE_IMPORT_BLOCK_CHANGE_, EAddressee::kCountryAt26, ECheck::kNone, EPayload::kCopy},
    {_CVQEVT_REQUEST_INVESTMENT_CHANGE_, _CVQEVT_INVESTMENT_CHANGE_, EAddressee::kCountryAt26, ECheck::kBudgetShares, EPayload::kCopy},
    {_CVQEVT_REQUEST_EXPENSE_CHANGE_, _CVQEVT_EXPENSE_CHANGE_, EAddressee::kCountryAt26, ECheck::kBudgetShares, EPayload::kCopy},
    {_CVQEVT_REQUEST_AUTO_MIN_CHANGE_, _CVQEVT_AUTO_MIN_CHANGE_, EAddressee::kCountryAt26, ECheck::kBudgetShares, EPayload::kCopy},
    {_CVQEVT_REQUEST_AUTO_MAX_CHANGE_, _CVQEVT_AUTO_MAX_CHANGE_, EAddressee::kCountryAt26, ECheck::kBudgetShares, EPayload::kCopy},
    {_CVQEVT_REQUEST_SET_MAINTENANCE_, _CVQEVT_SET_MAINTENANCE_, EAddressee::kCountryAt26, ECheck::kNone, EPayload::kCopy},
    {_CVQEVT_START_DEVELOPMENT_, _CVQEVT_START_DEVELOPMENT_, EAddressee::kIdentityAt26, ECheck::kNone, EPayload::kCopy},
    {_CVQEVT_DEPLOY_DEVELOPMENT_, _CVQEVT_DEPLOY_DEVELOPMENT_, EAddressee::kIdentityAt26, ECheck::kNone, EPayload::kCopy},
    {_CVQEVT_DEPLOY_TO_POOL_, _CVQEVT_DEPLOY_TO_POOL_, EAddressee::kIdentityAt26, ECheck::kNone, EPayload::kCopy},
    {_CVQEVT_CANCEL_DEVELOPMENT_, _CVQEVT_CANCEL_DEVELOPMENT_, EAddressee::kItemOwner, ECheck::kItemExists, EPayload::kObjectAndZero},
    {_CVQEVT_PRIO_DEVELOPMENT_, _CVQEVT_PRIO_DEVELOPMENT_, EAddressee::kItemOwner, ECheck::kItemExists, EPayload::kObjectAndValue},
    {_CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, _CVQEVT_CHANGE_DEVELOPMENT_CLOSE_WHEN_DONE_, EAddressee::kItemOwner, ECheck::kItemExists, EPayload::kObjectAndValue},
    {_CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, _CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, EAddressee::kItemOwner, ECheck::kItemExists, EPayload::kObjectAndValue},
    {_CVQEVT_CHANGE_DEVELOPMENT_SPEEDSTEP_, _CVQEVT_CHANGE_DEVELOPMENT_SPEEDSTEP_, EAddressee::kItemOwner, ECheck::kItemExists, EPayload::kObjectAndValue},
    {kUpgradeDevelopment, kUpgradeDevelopment, EAddressee::kItemOwner, ECheck::kItemExists, EPayload::kObjectAndValue},
    {_CVQEVT_PRIO_PROJECT_, _CVQEVT_PRIO_PROJECT_, EAddressee::kIdentityAt26, ECheck::kNone, EPayload::kCopy},
    {_CVQEVT_START_PROJECT_, _CVQEVT_START_PROJECT_, EAddressee::kIdentityAt26, ECheck::kStartProject, EPayload::kCopy},
    {_CVQEVT_CANCEL_PROJECT_, _CVQEVT_CANCEL_PROJECT_, EAddressee::kProjectCountry, ECheck::kProjectExists, EPayload::kObjectAndZero},
    {_CVQEVT_PRIO_CONVOY_, _CVQEVT_PRIO_CONVOY_, EAddressee::kConvoy, ECheck::kConvoyExists, EPayload::kObjectAndZero},
}};

// The first matching row wins, so a request type should appear once. Null means that the event is
// not one this server publishes.
const SProductionRequest* FindRequest(uint16_t type) {
    for (const SProductionRequest& row : kRequests)
        if (row.request == type) return &row;
    return nullptr;
}

// Null covers both an unknown identity and an object of another class, so the existence checks
// also prove the type that later casts depend on.
template <class T>
T* FindObject(const CVQID& id) {
    return dynamic_cast<T*>(LookupDynamicObject(id));
}

// A client's budget holds shares of the whole: each from nothing to all of it, and the six IC
// shares together no more than the whole (a little over for float sums). The host's own
// requests (its computer countries) are not limited here.
bool HoldsSharesOfTheWhole(const CVQEvent& event) {
    if (IsRequestFromHost()) return true;
    constexpr size_t kFirstValue = 30;
    constexpr float kSumSlack = 0.001f;
    // An expense change carries eight floats, at offsets 30 to 58 in steps of 4; the other three
    // budget requests carry six, ending with the one at 50.
    const int count = event.GetType() == _CVQEVT_REQUEST_EXPENSE_CHANGE_ ? 8 : 6;
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float value = FieldF32(event, kFirstValue + 4 * static_cast<size_t>(i));
        // Written as a negated range test so that NaN is refused too: each comparison with NaN is
        // false, whereas testing for below 0 or above 1 would let it through.
        if (!(value >= 0.0f && value <= 1.0f)) return false;
        sum += value;
    }
    // Only an investment change has its sum limited. Shares adding up to 1.0005 pass and 1.002 is
    // refused; expenses and the automatic minimum and maximum are held to the range of each value
    // alone.
    return event.GetType() != _CVQEVT_REQUEST_INVESTMENT_CHANGE_ || sum <= 1.0f + kSumSlack;
}

// Must run before AddresseeOf, which relies on what is proved here. It only reads the game state,
// and a check value without a branch refuses the request.
bool PassesCheck(const SProductionRequest& row, const CVQEvent& event) {
    const CVQID object = FieldID(event, Rec::kIdentityObject);
    switch (row.check) {
        case ECheck::kNone: return true;
        case ECheck::kBudgetShares: return HoldsSharesOfTheWhole(event);
        case ECheck::kPolicy: {
            const CVQCountry* country = GetCountry(FieldI32(event, Rec::kPolicyCountry));
            if (!country) return false;
            // Only the host's own events (scripted commands) may force a value the government forbids.
            const bool forced = FieldU8(event, Rec::kPolicyForced) != 0 && IsRequestFromHost();
            return forced || country->IsPolicyValueAllowed(FieldI32(event, Rec::kPolicySlider), FieldI32(event, Rec::kPolicyValue));
        }
        case ECheck::kItemExists: return FindObject<CDevelopment>(object) != nullptr;
        case ECheck::kProjectExists: {
            const auto* project = FindObject<CTechnologyProject>(object);
            // The country pointer is tested as well because AddresseeOf follows it to find the
            // addressee.
            return project && project->country;
        }
        case ECheck::kConvoyExists: return FindObject<CConvoy>(object) != nullptr;
        case ECheck::kStartProject: {
            const auto* application = dynamic_cast<CTechnologyApp*>(LookupIdentity(FieldID(event, Rec::kProjectApplication)));
            const auto* team = FindObject<CTechnologyTeam>(FieldID(event, Rec::kProjectTeam));
            const int country = FieldID(event, Rec::kProjectCountry).id;
            // A project starts only with an idle team and an application whose research state for
            // this country is 0. That state is kept per country, so the same application can be
            // open to one country and closed to another.
            return application && team && !team->IsBusy() && application->GetResearchState(country) == 0;
        }
    }
    return false;
}

// Precondition: PassesCheck returned true for the same row and event. The item and project
// branches dereference their lookups without testing for null.
CVQID AddresseeOf(const SProductionRequest& row, const CVQEvent& event) {
    const CVQID object = FieldID(event, Rec::kIdentityObject);
    switch (row.addressee) {
        // The field holds a bare country number here, so the country type is added to make a full
        // identity; kIdentityAt26 reads a complete identity instead.
        case EAddressee::kCountryAt26: return CVQID(kIdTypeCountry, FieldI32(event, Rec::kPayload));
        case EAddressee::kPolicyCountry: return CVQID(kIdTypeCountry, FieldI32(event, Rec::kPolicyCountry));
        case EAddressee::kIdentityAt26: return object;
        case EAddressee::kItemOwner: return CVQID(kIdTypeCountry, FindObject<CDevelopment>(object)->GetOwnerId());
        case EAddressee::kProjectCountry: return FindObject<CTechnologyProject>(object)->country->GetID();
        case EAddressee::kConvoy: return object;
    }
    return CVQID();
}

// A client's new order (328) is priced from the rules, whatever the request says: the daily IC
// cost and the manpower of one piece, as the country's own estimates give them, and no fewer days
// than the rules' build time for its pieces. The host's own orders (its computer countries,
// scripted events) keep their price.
void PriceClientOrder(CVQRecordEvent& order) {
    // Brigade types and brigade models are parallel runs of five bytes: slot 0 is at 43 and 101,
    // slot 4 at 47 and 105, just before the count at 106.
    constexpr size_t kType = 42, kBrigades = 43, kModel = 100, kBrigadeModels = 101, kCount = 106, kDays = 107,
                     kCost = 111, kManpower = 115, kKind = 119;
    const CVQCountry* country = GetCountry(FieldID(order, Rec::kIdentityObject).id);
    if (!country) return;
    const int type = FieldU8(order, kType);
    const int model = FieldU8(order, kModel);
    // A count of 0 is taken as one piece. The count affects only the build time, since cost and
    // manpower are per piece.
    const int count = std::max(1, static_cast<int>(FieldU8(order, kCount)));
    float cost = 0.0f;
    float manpower = 0.0f;
    int days = 0;
    switch (FieldI32(order, kKind)) {
        case CVQDevelopmentEventData::kDivision: {
            // The five brigade slots as the item keeps them: the first with the division's own
            // brigade, then the four attachments.
            std::array<CVQCountry::SBrigadeChoice, 5> brigades;
            for (size_t slot = 0; slot < brigades.size(); ++slot)
                brigades[slot] = {FieldU8(order, kBrigades + slot), FieldU8(order, kBrigadeModels + slot)};
            cost = country->GetDivisionOrderDailyCost(type, model, brigades);
            manpower = country->GetDivisionManpower(type, model, FieldU8(order, kBrigades), FieldU8(order, kBrigadeModels));
            days = country->GetDivisionBuildTime(type, model, count);
            break;
        }
        case CVQDevelopmentEventData::kBrigade: {
            // A brigade order names its type in the first brigade slot but its model in the main
            // model field at 100, not in the brigade model run at 101.
            const int brigade = FieldU8(order, kBrigades);
            cost = country->GetBrigadeDailyCost(brigade, model);
            const CDivisionTemplate* record = country->GetBrigadeModelRecord(brigade, model);
            manpower = record ? record->manpower : 0.0f;
            days = country->GetBrigadeBuildTime(brigade, model, count);
            break;
        }
        case CVQDevelopmentEventData::kBuilding:
            // The type is a raw byte from the order, so it is bounded before it indexes the cost
            // and manpower tables.
            if (type < kProductionBuildingTypes) {
                cost = g_buildingCost[type];
                manpower = g_buildingManpower[type];
                days = country->GetBuildingBuildTime(type, count);
            }
            break;
        default:
            // Types 0 and 1 are the convoy ships. They take no manpower, so that figure stays 0.
            if (type < 2) {
                cost = g_convoyCost[type];
                days = country->GetConvoyBuildTime(type, count);
            }
            break;
    }
    // Cost and manpower are overwritten, while the days can only grow: with a rules' time of 30, a
    // request for 10 becomes 30 and one for 40 stays 40.
    order.SetF32(kCost, cost).SetF32(kManpower, manpower).SetI32(kDays, std::max(FieldI32(order, kDays), days));
}

}  // namespace

// Finds the row, checks the request, works out the addressee, builds the execution and broadcasts
// it. Each path returns kEventNotHandled, so the caller cannot tell from the result whether a
// request was accepted.
int HandleProductionServerEvent(CVQEvent* event) {
    if (!event || !IsAuthoritative()) return kEventNotHandled;
    const SProductionRequest* row = FindRequest(event->GetType());
    if (!row || !PassesCheck(*row, *event)) return kEventNotHandled;
    const CVQID addressee = AddresseeOf(*row, *event);
    std::unique_ptr<CVQRecordEvent> execution;
    if (row->payload == EPayload::kCopy) {
        execution = std::make_unique<CVQRecordEvent>(row->execution, addressee, event->GetData());
        // Pricing works on the execution and comes before the broadcast, so what is published
        // already carries the rules' figures.
        if (row->request == _CVQEVT_START_DEVELOPMENT_ && !IsRequestFromHost()) PriceClientOrder(*execution);
    } else {
        // The value is written even when the row takes none: a cancelled item goes out with 0,
        // whatever value the request held.
        execution = std::make_unique<CVQRecordEvent>(row->execution, addressee);
        execution->SetID(Rec::kIdentityObject, FieldID(*event, Rec::kIdentityObject))
            .SetI32(Rec::kIdentityValue, row->payload == EPayload::kObjectAndValue ? FieldI32(*event, Rec::kIdentityValue) : 0);
    }
    // Ownership passes to the broadcast here, so execution must not be used afterwards.
    CVQEvent::ProcessBroadcastNow(std::move(execution));
    return kEventNotHandled;
}
