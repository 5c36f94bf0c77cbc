/*
 * Builds the events that senders create from plain arguments: each constructor fills one payload
 * record, header first, and hands it to a base class that keeps it as the event's bytes. Records
 * of fixed size go to CVQEventTemplate as they are, while a won battle, which carries a list, is
 * encoded into a block beforehand. Several constructors then turn on sending, and the combat round
 * also gets a later date. Raw events skip the records and answer size and identity questions
 * straight from their bytes.
 */
#include "events/RecordEvents.h"

#include "core/Identity.h"
#include "events/EventCatalogue.h"

#include <algorithm>

// The empty braces in the header leave its date at the default; the addressee is the shared
// everyone identity, so the choice is not aimed at one object.
CVQSetCountryEvent::CVQSetCountryEvent(int32_t playerNumber, int32_t country, uint8_t hostFlag)
    : CVQEventTemplate(CVQSetCountryEventData{{APPMSG_COUNTRY, {}, g_everyoneID}, playerNumber, country, hostFlag}) {}

// ---- Battle events ---------------------------------------------------------------------------------

namespace {

// Both fixed addressees have type 2, so only the id, 3 or 4, tells a move order's receiver from a
// leader request's.
constexpr CVQID kUnitServerAddress{2, 3};
constexpr CVQID kLeaderServer{2, 4};

// Sets type and addressee and leaves every other header field, the date included, at its default.
// An event that must wait for an hour needs StampDate afterwards, as the combat round does.
SEventHeader Undated(uint16_t code, const CVQID& addressee) {
    SEventHeader header;
    header.type = code;
    header.addressee = addressee;
    return header;
}

// Runs before the base class is constructed, because a counted event takes a finished block and
// not a record.
EventBlock WonBlock(const CVQID& country, int32_t province, uint16_t airBattle, const CVQID& battle,
                    std::span<const int32_t> losers, bool firstCountry) {
    CVQBattleWonEventData record;
    record.header = Undated(_CVQEVT_PROVBATTLEWON_, country);
    record.province = province;
    record.airBattle = airBattle;
    record.battle = battle;
    // Keeps the first kMaxLosers countries in the caller's order and drops the rest; a shorter or
    // empty list is copied whole.
    record.losers.assign(losers.begin(), losers.begin() + std::min(losers.size(), record.kMaxLosers));
    record.firstCountry = firstCountry ? 1 : 0;
    return *EncodeRecord(record);
}

// Fills the record step by step because an array member cannot be initialised from a span inside a
// braced list.
CVQBombardData BombardRecord(const CVQID& province, int32_t attacker, float rareMaterials, float energy,
                             float metal, float oil,
                             std::span<const float, CVQBombardData::kBuildingTypes> buildings,
                             uint8_t reportOnly) {
    CVQBombardData record;
    record.header = Undated(_CVQEVT_BOMBARD_DAMAGE_, province);
    record.attacker = attacker;
    record.rareMaterials = rareMaterials;
    record.energy = energy;
    record.metal = metal;
    record.oil = oil;
    // The span's extent is part of its type, so exactly kBuildingTypes values are copied and a
    // caller cannot pass a shorter run.
    std::copy(buildings.begin(), buildings.end(), record.buildings);
    record.reportOnly = reportOnly;
    return record;
}

}  // namespace

CVQCombatEvent::CVQCombatEvent(uint16_t code, const CVQID& addressee, int32_t combatType, const CVQID& battle,
                               const CGameDate& date)
    : CVQEventTemplate(CVQCombatEventData{Undated(code, addressee), combatType, battle, date.ToStamp()}) {
    // Only the round is scheduled ahead; the other codes keep the undated header and carry the
    // date in the payload alone.
    if (code != _CVQEVT_COMBAT_PHASE_) return;
    CGameDate due = date;
    // The copy moves, not the record: a round made for 14:00 still says 14:00 in its payload,
    // while its header says 15:00, the hour the scheduler sorts it by.
    due.AddHours(1);
    StampDate(due);
}

CVQCombatIntEvent::CVQCombatIntEvent(const CVQID& addressee, int32_t combatType, const CVQID& battle,
                                     int32_t round)
    : CVQEventTemplate(
          CVQCombatIntEventData{Undated(_CVQEVT_SET_COMBAT_PHASE_, addressee), combatType, battle, round}) {
    // When an event is both sent and run locally, CScheduler::ProcessEvent runs the work it queues
    // ahead of whatever was already waiting.
    SetSend(true);
}

CVQRetreatEvent::CVQRetreatEvent(const CVQID& battle, const CVQID& unit, int32_t province, uint8_t side)
    : CVQEventTemplate(CVQRetreatEventData{Undated(_CVQEVT_COMBAT_RETREAT_, battle), unit, province, side}) {
    SetSend(true);
}

// One event names all the losers to a single winner, so a battle with several winners needs one
// event for each.
CVQBattleWonEvent::CVQBattleWonEvent(const CVQID& country, int32_t province, uint16_t airBattle,
                                     const CVQID& battle, std::span<const int32_t> losers, bool firstCountry)
    : CVQCountedEventTemplate(WonBlock(country, province, airBattle, battle, losers, firstCountry)) {
    SetSend(true);
}

CVQBattleLostEvent::CVQBattleLostEvent(const CVQID& country, int32_t province, uint16_t decisive,
                                       const CVQID& battle)
    : CVQEventTemplate(
          CVQBattleLostEventData{Undated(_CVQEVT_PROVBATTLELOST_, country), province, decisive, battle}) {
    SetSend(true);
}

// The addressee is the fixed leader server, so the country that needs the leader travels in the
// payload.
CVQRequestReplacementLeaderEvent::CVQRequestReplacementLeaderEvent(int32_t country, const CVQID& unit,
                                                                   const CVQID& leader)
    : CVQEventTemplate(CVQRequestReplacementLeaderEventData{
          Undated(_CVQEVT_REQUEST_REPLACEMENT_LEADER_, kLeaderServer), country, unit, leader}) {}

CVQUnitMoveAddDestEvent::CVQUnitMoveAddDestEvent(const CVQID& unit, uint16_t province, uint8_t replacePath,
                                                 const CGameDate& earliest)
    : CVQEventTemplate(CVQUnitMoveAddDestEventData{Undated(_CVQEVT_UNITMOVE_ADD_DEST_, kUnitServerAddress), unit,
                                                   province, replacePath, earliest.ToStamp()}) {}

// Type and addressee are already set, so the caller fills in only the unit, province, path flag
// and earliest date.
std::unique_ptr<CVQUnitMoveAddDestEvent> CVQUnitMoveAddDestEvent::InitEmpty() {
    return std::make_unique<CVQUnitMoveAddDestEvent>(
        CVQUnitMoveAddDestEventData{Undated(_CVQEVT_UNITMOVE_ADD_DEST_, kUnitServerAddress), {}, 0, 0, {}});
}

CVQFortressEvent::CVQFortressEvent(const CVQID& province, float landDamage, float coastalDamage)
    : CVQEventTemplate(
          CVQFortressEventData{Undated(_CVQEVT_FORTRESS_DAMAGE_, province), landDamage, coastalDamage}) {}

// The addressee and the battle are stored separately and not compared, so the caller must pass a
// matching pair along with a code that uses this record.
CVQCombatUnitEvent::CVQCombatUnitEvent(uint16_t code, const CVQID& addressee, const CVQID& battle,
                                       const CVQID& unit, uint8_t side)
    : CVQEventTemplate(CVQCombatUnitEventData{Undated(code, addressee), battle, unit, side}) {}

// The cause is fixed to combat here; losses with another cause have to be built from the record
// through the inherited constructors.
CVQDivisionLossesEvent::CVQDivisionLossesEvent(const CVQID& division, int32_t creditedCountry, float strength,
                                               float organisation)
    : CVQEventTemplate(CVQDivisionLossesEventData{Undated(_CVQEVT_DIVISION_LOSSES_, division),
                                                  CVQDivisionLossesEventData::kCauseCombat, creditedCountry,
                                                  strength, organisation}) {}

CVQBombardEvent::CVQBombardEvent(const CVQID& province, int32_t attacker, float rareMaterials, float energy,
                                 float metal, float oil,
                                 std::span<const float, CVQBombardData::kBuildingTypes> buildings,
                                 uint8_t reportOnly)
    : CVQEventTemplate(
          BombardRecord(province, attacker, rareMaterials, energy, metal, oil, buildings, reportOnly)) {}

// The code is a parameter because several province values share this one record; it alone says
// which value changes.
CVQProvinceIncomeEvent::CVQProvinceIncomeEvent(uint16_t code, const CVQID& province, float change)
    : CVQEventTemplate(CVQProvinceIncomeData{Undated(code, province), change}) {}

CVQDissentEvent::CVQDissentEvent(uint16_t code, const CVQID& country, float change)
    : CVQEventTemplate(CVQDissentEventData{Undated(code, country), change}) {}

// The country receives the event, so the province it concerns has to be carried in the payload.
CVQAddBuildingEvent::CVQAddBuildingEvent(const CVQID& country, int32_t buildingType, float amount,
                                         int32_t province)
    : CVQEventTemplate(
          CVQAddBuildingEvenData{Undated(_CVQEVT_ADD_BUILDING_, country), buildingType, amount, province}) {}

CVQProvinceKeypointsEvent::CVQProvinceKeypointsEvent(const CVQID& country, int32_t province, int32_t change)
    : CVQEventTemplate(
          CVQProvinceKeypointsData{Undated(_CVQEVT_PROVINCE_KEYPOINTS_, country), province, change}) {}

CVQNavalCombatStatEvent::CVQNavalCombatStatEvent(const CVQID& battle, float distance, float attackerPosition,
                                                 float defenderPosition)
    : CVQEventTemplate(CVQNavalCombatStatEventData{Undated(_CVQEVT_NAVAL_COMBAT_STAT_, battle), distance,
                                                   attackerPosition, defenderPosition}) {}

// ---- Raw events ------------------------------------------------------------------------------------

CVQRawEvent::CVQRawEvent(EEventClass eventClass, EventBlock block)
    : CVQEvent(std::move(block)), m_eventClass(eventClass) {}

// The tag picks this overload, which pads the data and marks the event as received; a block built
// by a sender is kept as given and stays unmarked.
CVQRawEvent::CVQRawEvent(SFromPacket, EEventClass eventClass, std::span<const uint8_t> data)
    : CVQEvent(PadReceivedBlock(data)), m_eventClass(eventClass), m_fromPacket(1) {}

int CVQRawEvent::GetDataSize() const {
    const std::optional<size_t> length = EventDataLength(GetData());
    // The computed length counts only if it is known and fits the block. With 40 bytes held, a
    // length of 32 gives 32, while 48 or no length gives 40, so the size never exceeds the bytes
    // present.
    return static_cast<int>(length && *length <= GetData().size() ? *length : GetData().size());
}

// Decoded from the block on each call and not cached, so it follows the bytes as they are now.
CVQID CVQRawEvent::GetSecondID() const { return ReadSecondIdentity(GetData()); }
