// The country's command methods: one event per order, built from its record, given its flags
// and posted in one of the four modes.
#include "country/Country.h"

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/Text.h"
#include "core/NewIdentity.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/forces/DivisionStocks.h"
#include "events/CommandEvents.h"
#include "events/EventCatalogue.h"
#include "events/RecordEvents.h"
#include "events/servers/ServerEvents.h"
#include "military/Unit.h"
#include "platform/MessageBox.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Seven days of 24 hours. SetDiplomacyCooldown adds it to the current date.
constexpr int kCooldownHours = 168;
constexpr int kDetachedBrigadeType = 31;
// Fills both model bytes of buildings and convoys, which have no model to name.
constexpr uint8_t kNoModel = 255;
// The same number as kNoModel but in another field: it stands in the type byte when a development
// is a brigade on its own, with no division type.
constexpr uint8_t kBrigadeItemType = 255;
// The type part of a country's identity; the country's index is the other part. KillerIdentity and
// PostKillDivision both build a country killer this way and must stay in step.
constexpr uint16_t kCountryType = 3;

// Diplomatic action types the methods treat apart.
enum EDiplomaticAction {
    // PerformDiplomaticAction sends types without a case of their own on as plain numbers in the
    // record's action field, so these values are part of the event data and can't be renumbered
    // here alone. The gaps are types that take that default path.
    kDeclareWar = 0,
    kOfferAlliance = 1,
    kBringToAlliance = 2,
    kJoinAlliance = 3,
    kLeaveAlliance = 4,
    kBanFromAlliance = 5,
    kAskForMilitaryAccess = 8,
    kAssumeMilitaryControl = 11,
    kDemandTerritory = 17,
    kTrade = 18,
    kOfferNonAggression = 19,
};

// These go into the status field of a diplomatic event. A fresh trade proposal sends 0 there, so 0
// must not be reused for an answer.
constexpr int kStatusAccepted = 2;
constexpr int kStatusDeclined = 1;

// Callers leave the header as an empty first brace in their record, and it is filled here from the
// code and the addressee. The record is taken by value, so the caller's own copy stays without a
// header.
template <class Event, class Record>
std::unique_ptr<Event> Make(Record record, uint16_t code, const CVQID& addressee) {
    record.header = CommandHeader(code, addressee);
    return std::make_unique<Event>(std::move(record));
}

// Keeps only the low eight bits: 256 becomes 0, 300 becomes 44 and -1 becomes 255, which reads as
// kNoModel in a model field. Callers must stay within 0 to 255 if the number itself matters.
uint8_t Byte(int value) { return static_cast<uint8_t>(value); }

// A division, unit or other run-time object names itself; a country its own identity.
CVQID KillerIdentity(const CVQObj* killer, bool full) {
    // A dynamic_cast of a null pointer gives null, so a call without a killer fails both tests and
    // reaches the last line.
    if (const auto* dynamic = dynamic_cast<const CVQDynamicObject*>(killer)) return dynamic->GetID();
    if (const auto* country = dynamic_cast<const CVQCountry*>(killer)) return CVQID(kCountryType, country->GetIndex());
    // No killer: a partial refund names an identity that is neither a division nor a country.
    return full ? CVQID() : CVQID(0, 3);
}

// What an air unit may still carry: the whole part of its divisions' capacities less the
// divisions of the land units aboard.
int FreeAirCapacity(const CVQUnit& air) {
    // The capacities are summed as floats and cut to a whole number once, so fractions add up: two
    // divisions of 1.5 give room for 3, where cutting each one first would give 2. The result is
    // negative if more is aboard than the total allows.
    float capacity = 0.0f;
    for (const auto& division : air.m_divisions) capacity += division->m_transportCapability;
    int room = static_cast<int>(capacity);
    // Load is counted in divisions, not in units: a carried land unit of three divisions takes
    // three places.
    for (const CVQUnit* carried : air.m_carried)
        if (carried) room -= carried->GetDivisionCount();
    return room;
}

}  // namespace

// Takes ownership of the event and hands it to exactly one CVQEvent function, so the caller's
// pointer is empty afterwards. There is no default case: a new mode needs its own line here, or
// its events are destroyed unposted.
void CVQCountry::PostCommand(std::unique_ptr<CVQEvent> event, EPosting mode) {
    switch (mode) {
        case EPosting::kRequestNow: CVQEvent::ProcessRequestNow(std::move(event)); return;
        case EPosting::kRequestQueued: CVQEvent::PostRequest(std::move(event)); return;
        case EPosting::kBroadcastNow: CVQEvent::ProcessBroadcastNow(std::move(event)); return;
        case EPosting::kBroadcastQueued: CVQEvent::PostBroadcast(std::move(event)); return;
    }
}

// Each call takes another identity. Code that needs the same one in two events has to keep it in a
// variable, as RequestOfferAlliance does.
CVQID CVQCountry::DrawIdentity() { return TakeNewIdentity(); }

// ---- Production and research -----------------------------------------------------------------------

void CVQCountry::StartScriptedDevelopment(int type, int brigade, int province, const char* name, int model,
                                          int brigadeModel, int days, float cost, float manpower,
                                          const CVQID& item) {
    // The count is fixed at 1 and the kind is a division. A null name is sent as an empty string,
    // because a std::string can't be built from a null pointer.
    PostCommand(CVQDevelopmentEvent::MakeSimple(Byte(type), Byte(brigade), static_cast<uint16_t>(province),
                                                name ? name : "", Byte(model), Byte(brigadeModel), 1,
                                                CVQDevelopmentEventData::kDivision, days, cost, manpower, item,
                                                GetID()),
                EPosting::kRequestNow);
}

void CVQCountry::RequestStartDevelopmentDetailed(const CVQDevelopmentEventData& record) {
    // The copy is needed because the owner is overwritten: whatever owner the caller filled in is
    // replaced by this country, while the other fields go out as given.
    CVQDevelopmentEventData own = record;
    own.owner = GetID();
    PostCommand(CVQDevelopmentEvent::MakeFull(std::move(own)), EPosting::kRequestNow);
}

// The type byte carries kBrigadeItemType and the brigade type takes the second field. The one
// model is sent as both the model and the brigade model.
void CVQCountry::RequestStartBrigadeDevelopment(const CVQID& item, int brigadeType, int province, const char* name,
                                                int brigadeModel, int count, int days, float cost, float manpower) {
    // The item is this country's, whoever plays it.
    PostCommand(CVQDevelopmentEvent::MakeSimple(kBrigadeItemType, Byte(brigadeType), static_cast<uint16_t>(province),
                                                name ? name : "", Byte(brigadeModel), Byte(brigadeModel),
                                                Byte(count), CVQDevelopmentEventData::kBrigade, days, cost, manpower,
                                                item, GetID()),
                EPosting::kRequestNow);
}

void CVQCountry::RequestStartProvinceBuilding(int type, int province, int count, int days, float cost,
                                              float manpower, const CVQID& item) {
    // A count of zero or less is raised to 1, so a request builds at least one. The limit works
    // only downwards: Byte still cuts 300 to 44.
    PostCommand(CVQDevelopmentEvent::MakeSimple(Byte(type), 0, static_cast<uint16_t>(province), "", kNoModel,
                                                kNoModel, Byte(std::max(count, 1)),
                                                CVQDevelopmentEventData::kBuilding, days, cost, manpower, item,
                                                GetID()),
                EPosting::kRequestNow);
}

void CVQCountry::RequestStartConvoyDevelopment(int kind, int count, int days, float cost, float manpower,
                                               const CVQID& item) {
    // Convoys belong to no province, so 0 is sent. Unlike the building request, the count is not
    // raised to 1, and a count of 0 goes out as 0.
    PostCommand(CVQDevelopmentEvent::MakeSimple(Byte(kind), 0, 0, "", kNoModel, kNoModel, Byte(count),
                                                CVQDevelopmentEventData::kConvoy, days, cost, manpower, item,
                                                GetID()),
                EPosting::kRequestNow);
}

void CVQCountry::RequestDeployDevelopment(const CVQID& item, int province, const CVQUnit* unit,
                                          const CVQID& division) {
    CVQDeployDevelopmentEventData record;
    record.owner = GetID();
    record.item = item;
    // Both identities are settled before the event is posted, so the record names them in every
    // case. A null division identity means the caller has none yet and a new one is drawn.
    record.division = division.IsNull() ? DrawIdentity() : division;
    // Without a unit to join, a new identity is drawn for the unit field; with one, the division
    // goes to that existing unit.
    record.unit = unit ? unit->GetID() : DrawIdentity();
    record.province = province;
    PostCommand(Make<CVQDeployDevelopmentEvent>(record, _CVQEVT_DEPLOY_DEVELOPMENT_, kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::RequestPrioDevelopment(int move, const CVQID& item) {
    PostCommand(Make<CVQPrioDevelopmentEvent>(CVQItemValueEventData{{}, item, move}, _CVQEVT_PRIO_DEVELOPMENT_,
                                              kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::RequestChangeDevelopmentLength(int change, const CVQID& item) {
    PostCommand(Make<CVQChangeDevelopmentLengthEvent>(CVQItemValueEventData{{}, item, change},
                                                      _CVQEVT_CHANGE_DEVELOPMENT_LENGTH_, kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::RequestUpgradeDevelopment(const CVQID& item) {
    // Model -1: the best model available.
    PostCommand(Make<CVQUpgradeDevelopmentEvent>(CVQItemValueEventData{{}, item, -1}, 495, kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::RequestCancelDevelopment(const CVQID& item) {
    PostCommand(Make<CVQIdentityEvent>(CVQIdentityEventData{{}, item, 0}, _CVQEVT_CANCEL_DEVELOPMENT_,
                                       kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::RequestStartProject(const CVQID& technology, const CVQID& team) {
    CVQStartProjectEventData record;
    record.country = GetID();
    record.technology = technology;
    // The project gets its identity here, at the moment of asking, so the request already carries
    // the identity that RequestPrioProject and RequestCancelProject take later.
    record.project = DrawIdentity();
    record.team = team;
    PostCommand(Make<CVQStartProjectEvent>(record, _CVQEVT_START_PROJECT_, kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::RequestPrioProject(const CVQID& project) {
    PostCommand(Make<CVQProjectEvent>(CVQTwoIdentityEventData{{}, GetID(), project}, _CVQEVT_PRIO_PROJECT_,
                                      kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::RequestCancelProject(const CVQID& project) {
    PostCommand(Make<CVQIdentityEvent>(CVQIdentityEventData{{}, project, 0}, _CVQEVT_CANCEL_PROJECT_,
                                       kProductionServerID),
                EPosting::kRequestNow);
}

void CVQCountry::PostActivateTeam(const CVQID& team, int picture) {
    // The picture travels in the integer slot that the cancel requests leave at 0. Unlike those
    // requests, this is a broadcast addressed to the country itself and doesn't go to the
    // production server.
    PostCommand(Make<CVQIdentityEvent>(CVQIdentityEventData{{}, team, picture}, _CVQEVT_ACTIVATE_TEAM_, GetID()),
                EPosting::kBroadcastNow);
}

// ---- Economy and policy -----------------------------------------------------------------------------

void CVQCountry::RequestChangePolicy(int slider, int value) {
    PostCommand(Make<CVQPolicyEvent>(CVQPolicyEventData{{}, slider, value, GetIndex(), 0},
                                     _CVQEVT_REQ_CHANGE_POLICY_, kProductionServerID),
                EPosting::kRequestNow);
}

// The array is taken by reference with its length, so the compiler refuses any other number of
// values. The copy into the record relies on the record having room for all six, so both lengths
// have to change together.
void CVQCountry::RequestInvestmentChange(const float (&values)[6]) {
    CVQInvestmentEventData record;
    record.country = GetIndex();
    std::copy(std::begin(values), std::end(values), record.values);
    PostCommand(Make<CVQInvestmentEvent>(record, _CVQEVT_REQUEST_INVESTMENT_CHANGE_, kProductionServerID),
                EPosting::kRequestQueued);
}

// The change is made in this country's own flags first, and the whole array is then sent, not just
// the entry that changed. Callers pass blocked_export or blocked_import together with the matching
// event code; mixing them would send one list under the other's name.
void CVQCountry::RequestBlockChange(float (&flags)[kResourceCount], int resource, int flag, uint16_t code) {
    // A resource out of range changes nothing, but the request below is still posted with the
    // flags as they stand. Only the low byte of the flag counts, so 256 is stored as 0.
    if (resource >= 0 && resource < kResourceCount) flags[resource] = static_cast<float>(flag & 0xFF);
    CVQResourceBlockEventData record;
    record.country = GetIndex();
    // The flags are kept as floats but travel as 32-bit integers. The byte mask above keeps a
    // newly set value between 0 and 255, so it converts exactly.
    for (int i = 0; i < kResourceCount; ++i) record.values[i] = static_cast<int32_t>(flags[i]);
    PostCommand(Make<CVQResourceBlockEvent>(record, code, kProductionServerID), EPosting::kRequestQueued);
}

void CVQCountry::RequestExportBlock(int resource, int flag) {
    RequestBlockChange(blocked_export, resource, flag, _CVQEVT_REQUEST_RESOURCE_EXPORT_BLOCK_CHANGE_);
}

void CVQCountry::RequestImportBlock(int resource, int flag) {
    RequestBlockChange(blocked_import, resource, flag, _CVQEVT_REQUEST_RESOURCE_IMPORT_BLOCK_CHANGE_);
}

void CVQCountry::RequestExpenseChange(const float (&values)[8]) {
    CVQExpenseEventData record;
    record.country = GetIndex();
    std::copy(std::begin(values), std::end(values), record.values);
    PostCommand(Make<CVQExpenseEvent>(record, _CVQEVT_REQUEST_EXPENSE_CHANGE_, kProductionServerID),
                EPosting::kRequestQueued);
}

// Minimum and maximum allocations share one record layout and only the event code tells them
// apart, so the two wrappers below differ in nothing else.
void CVQCountry::RequestAllocationChange(const float (&values)[6], uint16_t code) {
    CVQMinAllocEventData record;
    record.country = GetIndex();
    std::copy(std::begin(values), std::end(values), record.values);
    PostCommand(Make<CVQMinAllocEvent>(record, code, kProductionServerID), EPosting::kRequestQueued);
}

void CVQCountry::RequestAutoMinChange(const float (&values)[6]) {
    RequestAllocationChange(values, _CVQEVT_REQUEST_AUTO_MIN_CHANGE_);
}

void CVQCountry::RequestAutoMaxChange(const float (&values)[6]) {
    RequestAllocationChange(values, _CVQEVT_REQUEST_AUTO_MAX_CHANGE_);
}

void CVQCountry::RequestConvoyPath(const CVQID& convoy) {
    PostCommand(Make<CVQConvoyEvent>(CVQConvoyEventData{{}, convoy, 1}, _CVQEVT_CONVOY_REQ_PATH_, kAllServersID),
                EPosting::kRequestQueued);
}

void CVQCountry::RequestCreateConvoy(const CVQID& convoy, int startPort, int endPort, uint8_t flag) {
    CVQCreateConvoyEventData record;
    record.convoy = convoy;
    record.startPort = startPort;
    record.endPort = endPort;
    record.flag = flag;
    // The creation is posted before the path request, which names the convoy only by its identity
    // and needs it to exist. The same order holds for trade convoys.
    PostCommand(Make<CVQCreateConvoyEvent>(record, _CVQEVT_CREATE_CONVOY_, GetID()), EPosting::kBroadcastQueued);
    RequestConvoyPath(convoy);
}

void CVQCountry::RequestCreateTradeConvoy(const CVQID& convoy, int startPort, int endPort, const CVQID& treaty) {
    CVQCreateTradeConvoyEventData record;
    // The convoy part is a record nested inside this one, with the treaty beside it. The nested
    // flag is not set here, as this method takes none.
    record.convoy.convoy = convoy;
    record.convoy.startPort = startPort;
    record.convoy.endPort = endPort;
    record.treaty = treaty;
    PostCommand(Make<CVQCreateTradeConvoyEvent>(record, _CVQEVT_CREATE_TRADE_CONVOY_, GetID()),
                EPosting::kBroadcastQueued);
    RequestConvoyPath(convoy);
}

// The supply and fuel needs are worked out once for the whole list and sent as negative amounts,
// so a need of 40 goes out as -40 and is taken off the stock. The units then get one start event
// each. An empty list still posts the two stock events.
void CVQCountry::StartOffensive(const std::vector<CVQUnit*>& units) {
    // Province -1: the country's own stockpiles.
    PostCommand(Make<CVQResourceEvent>(CVQResourceEventData{{}, -UnitListSupplyNeed(units), -1}, _CVQEVT_SUPPLIES_,
                                       GetID()),
                EPosting::kBroadcastQueued);
    PostCommand(Make<CVQResourceEvent>(CVQResourceEventData{{}, -UnitListFuelNeed(units), -1}, _CVQEVT_OIL_, GetID()),
                EPosting::kBroadcastQueued);
    for (const CVQUnit* unit : units) {
        // Empty entries get no start event, but the need functions above receive the list with
        // those entries still in it.
        if (!unit) continue;
        PostCommand(Make<CVQUnitEvent>(CVQUnitEventData{{}, unit->GetID(), 1, 0}, _CVQEVT_START_OFFENSIVE_, GetID()),
                    EPosting::kBroadcastQueued);
    }
}

// ---- Units and divisions ----------------------------------------------------------------------------

void CVQCountry::PostCreateDivision(const CVQID& id, int type, int brigade, int model, const char* name) {
    CVQDivisionEventData record;
    record.division = id;
    record.type = Byte(type);
    record.brigade = Byte(brigade);
    record.model = Byte(model);
    record.name = name ? name : "";
    PostCommand(Make<CVQDivisionEvent>(record, _CVQEVT_CREATE_DIVISION_, GetID()), EPosting::kBroadcastNow);
}

void CVQCountry::PostAddDivisionToUnit(CVQUnit* unit, CDivision* division) {
    if (unit) PostAddDivision(division, unit->GetID());
}

// The meaning of the two identities depends on the code: adding a division sends the unit and then
// the division, adding a brigade sends the division and then the brigade's division. The province
// is cut to 16 signed bits, so numbers above 32767 don't survive.
void CVQCountry::PostDivisionPair(uint16_t code, const CVQID& first, const CVQID& second, int province,
                                  EPosting mode) {
    CVQAddDivisionEventData record;
    record.first = first;
    record.second = second;
    record.province = static_cast<int16_t>(province);
    record.days = -1;
    PostCommand(Make<CVQAddDivisionEvent>(record, code, GetID()), mode);
}

void CVQCountry::PostAddDivision(CDivision* division, const CVQID& unit) {
    if (division) PostDivisionPair(_CVQEVT_ADD_DIVISION_, unit, division->GetID(), 0);
}

void CVQCountry::PostRemoveDivision(CDivision* division, int province) {
    // The division fills both slots, so the unit it leaves is not named in the event. The caller's
    // province travels along, where the other two pair events send 0.
    if (division) PostDivisionPair(_CVQEVT_REMOVE_DIVISION_, division->GetID(), division->GetID(), province);
}

void CVQCountry::PostAddBrigade(const CVQID& division, const CVQID& brigadeDivision) {
    PostDivisionPair(_CVQEVT_ADD_BRIGADE_, division, brigadeDivision, 0);
}

void CVQCountry::PostKillDivisionWith(CDivision* division, const CVQID& killer, bool disband) {
    if (!division) return;
    // The last byte tells a disband (1) from any other kill (0). DisbandDivisionRefund passes its
    // full argument through to it.
    PostCommand(Make<CVQKillDivisionEvent>(CVQKillDivisionEventData{{}, division->GetID(), killer, disband ? Byte(1) : Byte(0)},
                                           _CVQEVT_KILL_DIVISION_, GetID()),
                EPosting::kBroadcastNow);
}

void CVQCountry::PostKillDivision(CDivision* division, int killer) {
    // The killer here is a country's index, not a province or a unit, and is wrapped into a
    // country identity. The kill is never marked as a disband.
    PostKillDivisionWith(division, CVQID(kCountryType, killer), false);
}

// Builds the events that give back a share of a division's supplies and oil, and leaves posting to
// the caller. With 30 supplies, 10 oil and a share of 0.5 it returns two events, of 15 and 5. The
// list is empty if the share is zero or less, or if no controlled province can receive the stocks.
std::vector<std::unique_ptr<CVQEvent>> MakeDivisionStockReturn(const CVQCountry& country, const CDivision& division,
                                                               float share) {
    std::vector<std::unique_ptr<CVQEvent>> events;
    // A division in a unit is where its unit is; its own location is used only when it stands
    // outside one.
    const int location = division.m_unit ? division.m_unit->GetLocation() : division.m_location;
    const CProvince* where = GetProvince(location);
    // In spite of the method's name the result is used as a province number: it is looked up with
    // GetProvince and compared with the capital. Zero or less means there is no receiving
    // province.
    const int source = where ? where->GetSupplyDistance(&country) : 0;
    const CProvince* receiver = source > 0 ? GetProvince(source) : nullptr;
    if (share <= 0.0f || !receiver || !receiver->GetController()) return events;
    // The capital stands for the country's own stockpiles, written as -1. Another source keeps its
    // number, so the stocks go to that province.
    const int32_t to = source == country.GetCapitalProvince() ? -1 : source;
    // Supplies and oil are handled alike, and a zero amount makes no event. A division with
    // supplies but no oil therefore gives a single event.
    for (const auto& [type, amount] : {std::pair{_CVQEVT_SUPPLIES_, division.m_supplies * share},
                                       std::pair{_CVQEVT_OIL_, division.m_oil * share}})
        if (amount != 0.0f)
            events.push_back(Make<CVQResourceEvent>(CVQResourceEventData{{}, amount, to}, type, country.GetID()));
    return events;
}

void CVQCountry::DisbandDivisionRefund(CDivision* division, CVQObj* killer, bool full) {
    if (!division) return;
    // A disband's stocks come back in the kill handler, which every machine runs; a partial
    // refund (decided on the host) sends its half as stock events, so every machine gets it.
    if (!full && division->GetKind() == kUnitLand)
        for (auto& event : MakeDivisionStockReturn(*this, *division, 0.5f))
            PostCommand(std::move(event), EPosting::kBroadcastNow);
    // The kill goes out last, because the refund above reads the stocks and the place of the
    // division while it still exists. The full flag also marks the kill as a disband, which is how
    // the kill handler learns that the stocks are still to be returned.
    PostKillDivisionWith(division, KillerIdentity(killer, full), full);
}

// True means that the order was posted, not that the unit has moved: the broadcast is only queued.
// A missing unit or one that isn't ready gives false and posts nothing.
bool CVQCountry::PostRedeployUnit(CVQUnit* unit, int province) {
    if (!unit || !IsUnitReady(unit)) return false;
    PostCommand(Make<CVQRedeployUnitEvent>(CVQRedeployUnitEventData{{}, unit->GetID(), static_cast<int16_t>(province)},
                                           _CVQEVT_REDEPLOY_UNIT_, GetID()),
                EPosting::kBroadcastQueued);
    return true;
}

void CVQCountry::PostDisbandUnit(CVQUnit* unit) {
    if (!unit) return;
    PostCommand(Make<CVQUnitEvent>(CVQUnitEventData{{}, unit->GetID(), 1, 0}, _CVQEVT_REQUEST_DISBAND_UNIT_,
                                   kAllServersID),
                EPosting::kBroadcastQueued);
}

// The first unit in the list is the one kept, and each later unit gets its own request to merge
// into it: a list of A, B, C posts A with B and then A with C. A list with a single unit posts
// nothing.
void CVQCountry::RequestMergeUnits(const CList<CVQUnit*>& units) {
    auto* node = units.GetHeadNode();
    if (!node || !node->value) return;
    const CVQUnit* keep = node->value;
    for (node = node->next; node; node = node->next) {
        // An empty entry, or a unit that isn't this country's, ends the walk, but requests already
        // posted stand. With A, B, a foreign unit and C, only B is merged.
        if (!node->value || !m_units.Contains(node->value)) return;
        PostCommand(Make<CVQUnitMergeEvent>(CVQTwoIdentityEventData{{}, keep->GetID(), node->value->GetID()},
                                            _CVQEVT_REQUEST_MERGE_, kAllServersID),
                    EPosting::kRequestNow);
    }
}

// Armies, air units and fleets all use this one event class and record, told apart by the code
// alone. The caller supplies the unit's identity and so can name the unit in later orders.
void CVQCountry::PostCreateUnit(uint16_t code, int province, const CVQID& unit, const CVQID& leader, const char* name,
                                EPosting mode) {
    CVQBuildUnitEventData record;
    record.province = province;
    record.unit = unit;
    record.leader = leader;
    record.name = name ? name : "";
    PostCommand(Make<CVQBuildArmyEvent>(record, code, GetID()), mode);
}

void CVQCountry::PostCreateArmy(int province, const CVQID& unit, const CVQID& leader, const char* name) {
    PostCreateUnit(_CVQEVT_CREATE_ARMY_, province, unit, leader, name);
}

void CVQCountry::PostCreateAir(int province, const CVQID& unit, const CVQID& leader, const char* name) {
    PostCreateUnit(_CVQEVT_CREATE_AIR_, province, unit, leader, name);
}

void CVQCountry::PostCreateFleet(int province, const CVQID& unit, const CVQID& leader, const char* name) {
    PostCreateUnit(_CVQEVT_CREATE_FLEET_, province, unit, leader, name);
}

// Picks an air unit in the same province and asks for the land unit to be loaded onto it. The
// returned air unit is only the choice: the load itself is a queued request and is not done when
// this returns.
CVQUnit* CVQCountry::RequestLoadParatroopers(CVQUnit* landUnit) {
    if (!landUnit) return nullptr;
    // A land unit already aboard something is placed by its carrier, so the search runs where the
    // carrier stands.
    const CVQUnit* standing = landUnit->m_carrier ? landUnit->m_carrier : landUnit;
    const CProvince* province = GetProvince(standing->GetLocation());
    CVQUnit* chosen = nullptr;
    if (province) {
        // The first air unit with enough room wins, not the one with the most, so the order of the
        // province's unit list decides.
        for (auto* node = province->GetUnitList().GetHeadNode(); node && !chosen; node = node->next) {
            CVQUnit* air = node->value;
            if (!air || !air->IsAir() || air->IsMoving() || air->IsInCombat()) continue;
            // The whole land unit must fit, as it isn't split. If the divisions' capacities add up
            // to 3 and a land unit of one division is aboard, 2 places are left: a unit of two
            // divisions is taken and one of three is passed over.
            if (FreeAirCapacity(*air) >= landUnit->GetDivisionCount()) chosen = air;
        }
    }
    // Also reached when the province can't be found. Only a human player at this machine sees the
    // message; for other countries the null result is the only sign.
    if (!chosen) {
        if (IsLocalHuman()) ShowMessageBox("", g_text.Lookup("NOTENOUGHROOM"), EMessageBoxButtons::Ok, 0);
        return nullptr;
    }
    PostLoadParatroopers(chosen, landUnit);
    return chosen;
}

void CVQCountry::PostLoadParatroopers(CVQUnit* airUnit, CVQUnit* landUnit) {
    if (!airUnit || !landUnit) return;
    // The land unit comes first and the air unit second, and unloading uses the same order. Both
    // are plain identities, so the compiler won't notice if they are swapped.
    PostCommand(Make<CVQParatroopEvent>(CVQTwoIdentityEventData{{}, landUnit->GetID(), airUnit->GetID()},
                                        _CVQEVT_LOAD_PARATROOPER_, kUnitServerID),
                EPosting::kRequestQueued);
}

void CVQCountry::RequestUnloadParatroopers(CVQUnit* airUnit) {
    if (!airUnit) return;
    // The loop runs over a copy, so a change to the air unit's list of carried units while
    // requests are being posted can't upset it.
    const std::vector<CVQUnit*> carried = airUnit->m_carried;
    for (const CVQUnit* land : carried) {
        if (!land) continue;
        PostCommand(Make<CVQParatroopEvent>(CVQTwoIdentityEventData{{}, land->GetID(), airUnit->GetID()},
                                            _CVQEVT_UNLOAD_PARATROOPER_, kUnitServerID),
                    EPosting::kRequestQueued);
    }
}

void CVQCountry::RequestLoadNuke(CVQUnit* unit) {
    // This event has no record: the unit is the addressee itself, where most orders here go to a
    // country or a server.
    if (unit) PostCommand(std::make_unique<CVQGenericEvent>(_CVQEVT_LOAD_NUKE_, unit->GetID()), EPosting::kBroadcastNow);
}

void CVQCountry::RequestUnloadNuke(CVQUnit* unit) {
    if (unit)
        PostCommand(std::make_unique<CVQGenericEvent>(_CVQEVT_UNLOAD_NUKE_, unit->GetID()), EPosting::kBroadcastNow);
}

// The code is the whole order, so one method serves every order that needs nothing beyond the
// unit.
void CVQCountry::PostUnitOrder(uint16_t code, const CVQUnit* unit) {
    if (!unit) return;
    PostCommand(Make<CVQUnitEvent>(CVQUnitEventData{{}, unit->GetID(), 1, 0}, code, GetID()), EPosting::kBroadcastNow);
}

void CVQCountry::RequestStandUnit(CVQUnit* unit) { PostUnitOrder(_CVQEVT_STAND_UNIT_, unit); }

void CVQCountry::RequestScorchUnit(CVQUnit* unit) { PostUnitOrder(_CVQEVT_SCORCH_UNIT_, unit); }

// Handing a unit to this country itself skips all the checks. Handing it to another fails without
// a message if either side is the rebels, or if the two are at war and the relation gives no
// access. At peace the access entry plays no part.
void CVQCountry::RequestUnitControl(CVQUnit* unit, int country) {
    if (!unit) return;
    if (country != GetIndex()) {
        if (country == kRebelCountry || GetIndex() == kRebelCountry) return;
        const CVQDipRelation& entry = GetRelation(country);
        if (entry.war && !entry.access) return;
    }
    PostCommand(Make<CVQUnitControlEvent>(CVQUnitControlEventData{{}, unit->GetID(), country, 0},
                                          _CVQEVT_SET_UNIT_CONTROL_, kUnitServerID),
                EPosting::kRequestQueued);
}

void CVQCountry::RequestCancelConstruction(const CVQID& construction) {
    PostCommand(Make<CVQIdentityEvent>(CVQIdentityEventData{{}, construction, 0},
                                       _CVQEVT_REQUEST_CANCEL_CONSTRUCTION_, kAllServersID),
                EPosting::kBroadcastNow);
}

// ---- Ministers, ideas and leaders -------------------------------------------------------------------

void CVQCountry::RequestChangeMinister(int position, uint8_t flag, const CVQID& minister) {
    PostCommand(Make<CVQChangeMinisterEvent>(CVQChangeMinisterEventData{{}, position, minister, flag},
                                             _CVQEVT_CHANGE_MINISTER_, GetID()),
                EPosting::kBroadcastNow);
}

void CVQCountry::PostAddMinister(int position, const CVQID& minister) {
    // The flag is fixed at 1 here, while RequestChangeMinister lets its caller choose it. The two
    // share a record and differ in their code and in this one being queued.
    PostCommand(Make<CVQChangeMinisterEvent>(CVQChangeMinisterEventData{{}, position, minister, 1},
                                             _CVQEVT_ADD_MINISTER_, GetID()),
                EPosting::kBroadcastQueued);
}

void CVQCountry::RequestChangeIdea(int slot, const char* name, uint8_t flag) {
    PostCommand(Make<CVQChangeIdeaEvent>(CVQChangeIdeaEventData{{}, name ? name : "", slot, flag},
                                         _CVQEVT_CHANGE_IDEA_, GetID()),
                EPosting::kBroadcastNow);
}

void CVQCountry::RequestPromoteLeader(const CVQID& leader, EPosting mode) {
    PostCommand(Make<CVQPromoteLeaderEvent>(CVQPromoteLeaderEventData{{}, leader, 1}, _CVQEVT_PROMOTE_LEADER_, GetID()),
                mode);
}

void CVQCountry::PostReplaceLeader(const CVQID& unit, const CVQID& leader) {
    CVQReplaceLeaderEventData record;
    record.header = CommandHeader(_CVQEVT_REPLACE_LEADER_, GetID());
    record.first = unit;
    record.second = leader;
    // The flag is the reverse of the setting: a leaderAssignment of 0 sends 1, and any other value
    // sends 0.
    record.flag = leaderAssignment == 0 ? 1 : 0;
    PostCommand(std::make_unique<CVQReplaceLeaderEvent>(record), EPosting::kBroadcastQueued);
}

// ---- Diplomacy --------------------------------------------------------------------------------------

void CVQCountry::PostProposal(int action, int status, int actor, int other, const CVQID& object, EPosting mode) {
    CVQDiplomaticEventData record;
    record.header = CommandHeader(_CVQEVT_DIPLOMATIC_EVENT_, kDiplomacyServerID);
    record.action = action;
    record.status = status;
    record.actor = actor;
    record.target = other;
    record.created = object;
    PostCommand(std::make_unique<CVQDiplomaticEvent>(record), mode);
}

// The record stores the first country, then the alliance, then the second, so its order differs
// from the arguments. Which country goes first depends on the code; the callers below keep to
// that.
void CVQCountry::PostAllianceRequest(uint16_t code, const CVQID& alliance, int first, int second) {
    PostCommand(Make<CVQAllianceEvent>(CVQAllianceEventData{{}, first, alliance, second, 0}, code, kDiplomacyServerID),
                EPosting::kRequestNow);
}

// This country is always the actor and the other one the target, including when it answers a
// request.
void CVQCountry::PostTwoCountryRequest(uint16_t code, int target, uint8_t first, uint8_t second, uint8_t third) {
    PostCommand(Make<CVQTwoCountryEvent>(CVQTwoCountryEventData{{}, target, GetIndex(), {first, second, third}}, code,
                                         kDiplomacyServerID),
                EPosting::kRequestNow);
}

// Sends each action type along its own route. The value counts only when offering an alliance, the
// status only for non-aggression offers and the default case, and the object only for the default
// case; the other routes ignore them.
void CVQCountry::PerformDiplomaticAction(int type, int status, int target, int value, const CVQID& object) {
    // Without an alliance this is a null identity, and the requests to invite, leave or ban are
    // then still posted with it.
    const CVQID ownAlliance = alliance ? alliance->GetID() : CVQID();
    switch (type) {
        case kDeclareWar: RequestDeclareWar(target); return;
        case kOfferAlliance:
            // An offer to a country already allied is dropped, since RequestOfferAlliance would
            // found another alliance before asking.
            if (!IsAlliedWith(target)) RequestOfferAlliance(target, value);
            return;
        case kBringToAlliance: RequestInviteToAlliance(ownAlliance, target); return;
        case kJoinAlliance: {
            const CVQCountry* other = GetCountry(target);
            // The alliance asked is the target's, not this country's. If the target is unknown or
            // has none, the request goes out with a null identity.
            RequestAskJoinAlliance(other && other->alliance ? other->alliance->GetID() : CVQID());
            return;
        }
        case kLeaveAlliance: PostAllianceRequest(_CVQEVT_REQ_LEAVE_ALLIANCE_, ownAlliance, 0, GetIndex()); return;
        case kBanFromAlliance:
            PostAllianceRequest(_CVQEVT_REQ_BANNED_FROM_ALLIANCE_, ownAlliance, target, GetIndex());
            return;
        case kAskForMilitaryAccess: RequestMilitaryAccess(target); return;
        case kOfferNonAggression:
            // A newly drawn identity is sent in place of the caller's object, which this type
            // ignores.
            PostProposal(type, status, GetIndex(), target, DrawIdentity(), EPosting::kRequestQueued);
            return;
        default: PostProposal(type, status, GetIndex(), target, object, EPosting::kRequestQueued); return;
    }
}

void CVQCountry::AcceptNonAggressionPact(int proposer) {
    // Accepting draws an identity for the created field; declining creates nothing and sends a
    // null one.
    PostProposal(kOfferNonAggression, kStatusAccepted, proposer, GetIndex(), DrawIdentity(), EPosting::kRequestNow);
}

void CVQCountry::DeclineNonAggressionPact(int proposer) {
    PostProposal(kOfferNonAggression, kStatusDeclined, proposer, GetIndex(), CVQID(), EPosting::kRequestNow);
}

void CVQCountry::AcceptMilitaryControl(int proposer) {
    PostProposal(kAssumeMilitaryControl, kStatusAccepted, GetIndex(), proposer, CVQID(), EPosting::kRequestQueued);
}

void CVQCountry::AcceptTerritoryDemand(int proposer) {
    PostProposal(kDemandTerritory, kStatusAccepted, GetIndex(), proposer, CVQID(), EPosting::kRequestQueued);
}

void CVQCountry::DeclineTerritoryDemand(int proposer) {
    PostProposal(kDemandTerritory, kStatusDeclined, GetIndex(), proposer, CVQID(), EPosting::kRequestQueued);
}

// The alliance is founded at once, with this country as founder, and the target is invited
// afterwards. Its creation therefore doesn't wait for the target's answer.
void CVQCountry::RequestOfferAlliance(int target, int value) {
    CVQCreateAllianceEventData record;
    record.alliance = DrawIdentity();
    record.founder = GetIndex();
    record.date = GetCurrentDate().ToStamp();
    record.value = value;
    // Kept so that the invitation names the same alliance as the creation event; a second draw
    // would give an identity that belongs to no alliance. The creation has to be posted first for
    // the same reason.
    const CVQID created = record.alliance;
    PostCommand(Make<CVQCreateAllianceEvent>(record, _CVQEVT_CREATE_ALLIANCE_, GetID()), EPosting::kBroadcastNow);
    RequestInviteToAlliance(created, target);
}

void CVQCountry::RequestInviteToAlliance(const CVQID& alliance, int target) {
    PostAllianceRequest(_CVQEVT_REQ_INVITE_ALLIANCE_, alliance, target, GetIndex());
}

void CVQCountry::RequestAskJoinAlliance(const CVQID& alliance) {
    // The country stands in both slots, because the question goes to an alliance and no second
    // country is named.
    PostAllianceRequest(_CVQEVT_REQ_ASKJOIN_ALLIANCE_, alliance, GetIndex(), GetIndex());
}

void CVQCountry::AcceptAllianceInvitation(const CVQID& alliance, int inviter) {
    PostAllianceRequest(_CVQEVT_REQ_JOIN_ALLIANCE_, alliance, inviter, GetIndex());
}

// A decline names the country it answers first: the server tells that country, and takes the
// pending offer off its alliance.
void CVQCountry::DeclineAllianceInvitation(const CVQID& alliance, int inviter) {
    PostAllianceRequest(_CVQEVT_REQ_DECLINE_ALLIANCE_OFFER_, alliance, inviter, GetIndex());
}

void CVQCountry::AcceptJoinRequest(const CVQID& alliance, int asking) {
    // The same code as for accepting an invitation, and the joining country is second in both. If
    // country 5 accepts an invitation from 9, or 9 accepts a request from 5, the record reads 9
    // and then 5. Swapping them would name the wrong country as the one joining.
    PostAllianceRequest(_CVQEVT_REQ_JOIN_ALLIANCE_, alliance, GetIndex(), asking);
}

void CVQCountry::DeclineJoinRequest(const CVQID& alliance, int asking) {
    // As with a declined invitation, the country being answered comes first, but the code is a
    // different one.
    PostAllianceRequest(_CVQEVT_REQ_DECLINE_ALLIANCE_JOIN_, alliance, asking, GetIndex());
}

void CVQCountry::RequestDeclareWar(int target) {
    CVQWarEventData record;
    record.attacker = GetIndex();
    record.defender = target;
    PostCommand(Make<CVQWarEvent>(record, _CVQEVT_REQ_SETUP_WAR_, kDiplomacyServerID), EPosting::kRequestNow);
}

void CVQCountry::RequestGuarantee(int target) { PostTwoCountryRequest(226, target, 1, 0, 0); }

// Asking for, accepting, declining and revoking access all send the same three bytes, 1, 0 and 0,
// so only the code tells the steps apart.
void CVQCountry::RequestMilitaryAccess(int target) {
    PostTwoCountryRequest(_CVQEVT_REQ_OFFER_MILITARY_ACCESS_, target, 1, 0, 0);
}

void CVQCountry::AcceptMilitaryAccess(int requester) {
    PostTwoCountryRequest(_CVQEVT_REQ_ACCEPT_MILITARY_ACCESS_, requester, 1, 0, 0);
}

void CVQCountry::DeclineMilitaryAccess(int requester) {
    PostTwoCountryRequest(_CVQEVT_REQ_DECLINE_MILITARY_ACCESS_, requester, 1, 0, 0);
}

void CVQCountry::RevokeMilitaryAccess(int target) {
    PostTwoCountryRequest(_CVQEVT_REQ_REVOKE_MILITARY_ACCESS_, target, 1, 0, 0);
}

// Doesn't use PostTwoCountryRequest, because that method sends a request to the diplomacy server,
// and this choice is broadcast and addressed to the country itself.
void CVQCountry::PostRefuseExpeditionaryForces(int other, bool refuse) {
    CVQTwoCountryEventData record;
    record.target = other;
    record.actor = GetIndex();
    record.bytes[0] = refuse ? 1 : 0;
    PostCommand(Make<CVQTwoCountryEvent>(record, _CVQEVT_REFUSE_EXP_FORCES_, GetID()), EPosting::kBroadcastNow);
}

void CVQCountry::PostImportWeights(const float (&weights)[4]) {
    CVQImportWeightsEventData record;
    record.country = GetIndex();
    std::copy(std::begin(weights), std::end(weights), record.weights);
    PostCommand(Make<CVQImportWeightsEvent>(record, _CVQEVT_SET_IMPORT_WEIGHTS_, GetID()), EPosting::kBroadcastNow);
}

void CVQCountry::RequestLiberateVassal(int target, uint8_t first, uint8_t second, uint8_t third) {
    PostTwoCountryRequest(_CVQEVT_LIBERATE_VASSAL_, target, first, second, third);
}

void CVQCountry::PostPeaceAnswer(uint16_t code, int other, const CVQID& offer) {
    // The country answered comes first and this country last, with the offer between them.
    PostCommand(Make<CVQPeaceOfferEvent>(CVQPeaceOfferEventData{{}, other, offer, GetIndex()}, code, kDiplomacyServerID),
                EPosting::kRequestNow);
}

void CVQCountry::AcceptPeace(int other, const CVQID& offer) { PostPeaceAnswer(_CVQEVT_REQ_ACCEPT_PEACE_, other, offer); }

void CVQCountry::DeclinePeace(int other, const CVQID& offer) { PostPeaceAnswer(_CVQEVT_REQ_DECLINE_PEACE_, other, offer); }

void CVQCountry::PostTradeProposal(int action, int status, int actor, int other, const CTradeDeal& deal) {
    CVQDiplomaticEventData record;
    record.header = CommandHeader(_CVQEVT_DIPLOMATIC_EVENT_, kDiplomacyServerID);
    record.action = action;
    record.status = status;
    record.actor = actor;
    record.target = other;
    for (int term = 0; term < CTradeDeal::kItemLists; ++term)
        for (int slot = 0; slot < CTradeDeal::kItemsPerList; ++slot) record.terms[term][slot] = deal.items[term][slot];
    // The amounts have no names in the record and are known only by position, so this order must
    // not change on its own.
    const float amounts[6] = {deal.supplies, deal.oil, deal.energy, deal.rare_materials, deal.metal, deal.money};
    std::copy(std::begin(amounts), std::end(amounts), record.amounts);
    // The deal has a single agreement flag, which is written to both bytes.
    record.bytes[0] = record.bytes[1] = deal.agreement ? 1 : 0;
    PostCommand(std::make_unique<CVQDiplomaticEvent>(record), EPosting::kRequestNow);
}

void CVQCountry::ProposeTradeDeal(int partner, const CTradeDeal& deal, int action) {
    // Status 0 marks an open proposal. The caller chooses the action here, while the two answers
    // below always send kTrade.
    PostTradeProposal(action, 0, GetIndex(), partner, deal);
}

void CVQCountry::AcceptTradeDeal(int proposer, const CTradeDeal& deal) {
    // The proposer remains the actor in an answer, and the deal is sent again in full, so the
    // event carries the very terms that are answered.
    PostTradeProposal(kTrade, kStatusAccepted, proposer, GetIndex(), deal);
}

void CVQCountry::DeclineTradeDeal(int proposer, const CTradeDeal& deal) {
    PostTradeProposal(kTrade, kStatusDeclined, proposer, GetIndex(), deal);
}

// Turns an offer into a request to the diplomacy server in three steps: copy the terms, pair the
// provinces with their new owners, and settle for each side whether it makes peace separately. The
// offer itself isn't changed.
void CVQCountry::RequestPeace(const CVQPeaceOffer& offer) {
    // The identity must name a war that still exists; if nothing is found, or an object of another
    // type, no offer is sent. The war is also needed below to tell the two sides apart.
    const auto* war = dynamic_cast<const CVQWar*>(LookupDynamicObject(offer.m_war));
    if (!war) return;
    CVQCreatePeaceOfferEventData record;
    record.header = CommandHeader(_CVQEVT_REQ_CREATE_PEACE_OFFER_, kDiplomacyServerID);
    record.peaceOffer = DrawIdentity();
    record.war = offer.m_war;
    record.proposer = GetIndex();
    record.otherParty = offer.m_to;
    // The cast drops the fraction, so 12.9 is sent as 12.
    record.value = static_cast<int32_t>(offer.m_value);
    record.terms[0] = offer.m_type;
    record.terms[1] = offer.m_extra;
    record.thirdSwitch = offer.m_demanding ? 1 : 0;
    record.termValues[0] = offer.m_total;
    record.termValues[1] = offer.m_continent;
    record.termSwitches[0] = offer.m_annexation ? 1 : 0;
    record.termSwitches[1] = offer.m_puppet ? 1 : 0;
    record.termSwitches[2] = offer.m_access ? 1 : 0;
    record.termSwitches[3] = offer.m_disarm ? 1 : 0;
    // The two lists are matched by position and read only as far as the shorter one goes: five
    // provinces and three owners give three pairs.
    const size_t count = std::min(offer.m_provinces.size(), offer.m_newOwners.size());
    for (size_t i = 0; i < count; ++i) {
        const int province = offer.m_provinces[i];
        const int listed = offer.m_newOwners[i];
        // A computer-run country offers only land its owner or the listed country holds.
        if (IsAI()) {
            const CProvince* p = GetProvince(province);
            const int controller = p ? p->GetControllerId() : kNoCountry;
            // Take a province owned by 4 and held by 7: listed for 9 it is left out, listed for 7
            // it stays. A province held by its own owner stays whoever is listed. For a country
            // not run by the computer, the list is sent unfiltered.
            if (!p || (controller != p->GetOwnerId() && controller != listed)) continue;
        }
        record.pairs.push_back({province, listed});
    }
    // A country not found among the attackers is taken to be a defender, without a further check.
    const bool attacker = war->GetAttackers().Holds(GetIndex());
    const CVQAlliance& own = attacker ? war->GetAttackers() : war->GetDefenders();
    const CVQAlliance& other = attacker ? war->GetDefenders() : war->GetAttackers();
    bool ownFlag = offer.m_separateFrom;
    bool otherFlag = offer.m_separateTo;
    // The order of the two tests matters, as the second overrules the first. A side with one
    // member has nobody to separate from, so its flag is cleared; a country that doesn't lead its
    // side can speak only for itself, so its flag is set whatever the offer says. Only the leader
    // of a side with several members keeps the offer's own choice.
    if (own.GetMemberCount() <= 1) ownFlag = false;
    if (own.GetLeader() != GetIndex()) ownFlag = true;
    if (other.GetMemberCount() <= 1) otherFlag = false;
    // The same rule for the other side, measured by the country the offer is addressed to.
    if (other.GetLeader() != offer.m_to) otherFlag = true;
    record.proposerSwitch = ownFlag ? 1 : 0;
    record.otherSwitch = otherFlag ? 1 : 0;
    std::optional<EventBlock> block = EncodeRecord(record);
    // A record that can't be encoded gives no block, and the offer is then dropped without any
    // message to the caller.
    if (block) PostCommand(std::make_unique<CVQCreatePeaceOfferEvent>(std::move(*block)), EPosting::kRequestNow);
}

// Posts the given event together with the date until which this country must wait before it
// approaches the target again. Set at noon on the 1st of a month, that date is noon on the 8th.
// The method takes over the event, so the caller can't use it afterwards.
void CVQCountry::SetDiplomacyCooldown(std::unique_ptr<CVQEvent> event, int target) {
    CGameDate date = GetCurrentDate();
    date.AddHours(kCooldownHours);
    PostCommand(Make<CVQSetAllowedToSendDateEvent>(CVQSetAllowedToSendDateEventData{{}, target, date.ToStamp()},
                                                   _CVQEVT_SET_SEND_DATE_, GetID()),
                EPosting::kBroadcastNow);
    // Goes out after the date, so the waiting time is already posted when the event itself is
    // handled.
    PostCommand(std::move(event), EPosting::kBroadcastNow);
}
