// The events the host servers build and read. Their records are written field by field at the
// offsets their senders give (the layouts below); the block has the data length of the type's
// class in the event catalogue, so a network copy carries exactly the class's bytes.
#pragma once

#include "core/GameDate.h"
#include "events/EventBytes.h"
#include "events/EventRecords.h"
#include "events/VQEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

class CVQRecordEvent : public CVQEvent {
public:
    // An undated event of the type for the addressee, its payload zero; a variable class gets
    // room for `entries` counted entries.
    CVQRecordEvent(uint16_t type, const CVQID& addressee, size_t entries = 0);
    // The same, with the payload (from offset 26 on) copied from another block as far as both reach.
    CVQRecordEvent(uint16_t type, const CVQID& addressee, std::span<const uint8_t> copyFrom);

    CVQID GetSecondID() const override { return ReadSecondIdentity(GetData()); }

    CVQRecordEvent& SetU8(size_t at, uint8_t value);
    CVQRecordEvent& SetU16(size_t at, uint16_t value);
    CVQRecordEvent& SetI32(size_t at, int32_t value);
    CVQRecordEvent& SetF32(size_t at, float value);
    CVQRecordEvent& SetID(size_t at, const CVQID& id);
    CVQRecordEvent& SetDate(size_t at, const CGameDate& date);
    // Copies at most fieldSize - 1 bytes of the text and terminates it inside the field.
    CVQRecordEvent& SetText(size_t at, size_t fieldSize, std::string_view text);
};

// Reading fields of any event's block; bytes beyond the block read as zero.
inline uint8_t FieldU8(const CVQEvent& event, size_t at) { return EventBytes::ReadU8(event.GetData(), at); }
inline uint16_t FieldU16(const CVQEvent& event, size_t at) { return EventBytes::ReadU16(event.GetData(), at); }
inline int32_t FieldI32(const CVQEvent& event, size_t at) { return EventBytes::ReadI32(event.GetData(), at); }
inline float FieldF32(const CVQEvent& event, size_t at) { return EventBytes::ReadF32(event.GetData(), at); }
CVQID FieldID(const CVQEvent& event, size_t at);
CGameDate FieldDate(const CVQEvent& event, size_t at);
// A zero-ended text of at most fieldSize bytes; never reads past the field or the block.
std::string FieldText(const CVQEvent& event, size_t at, size_t fieldSize);

// Field offsets of the records the servers use.
namespace Rec {
constexpr size_t kPayload = 26;
// CVQUnitEvent (36): object, two bytes.
constexpr size_t kUnitObject = 26, kUnitFirst = 34, kUnitSecond = 35;
// CVQIdentityEvent, CVQConvoyEvent (38): object, value.
constexpr size_t kIdentityObject = 26, kIdentityValue = 34;
// CVQUnitMoveAddDestEvent (58, 53 bytes, to {2, 3}): unit, destination, replace flag, earliest start.
constexpr size_t kAddDestUnit = 26, kAddDestProvince = 34, kAddDestReplace = 36, kAddDestEarliest = 37;
// CVQUnitMoveEvent (52, 36 bytes, to the unit): next province, carrier left or boarded.
constexpr size_t kMoveProvince = 26, kMoveCarrier = 28;
// CVQUnitMoveDateEvent (53, 58 bytes, to the unit): step start, arrival.
constexpr size_t kMoveDateStart = 26, kMoveDateArrival = 42;
// CVQUnitServerMoveUpdateEvent (66, 36 bytes, to {2, 3}): unit, next province.
constexpr size_t kUpdateUnit = 26, kUpdateProvince = 34;
// CVQUnitMovePathEvent (57): replace flag as the move kind, count, provinces.
constexpr size_t kPathReplace = 34, kPathCount = 36, kPathFirst = 38;
// CVQPatrolEvent (50, 35 bytes): unit, patrol byte.
constexpr size_t kPatrolUnit = 26, kPatrolByte = 34;
// CVQUnitControlEvent (143, 39 bytes): unit, country, last byte.
constexpr size_t kControlUnit = 26, kControlCountry = 34, kControlByte = 38;
// CVQParatroopEvent (248-250, 42 bytes): first identity (the unit), second (ship or air unit).
constexpr size_t kParatroopFirst = 26, kParatroopSecond = 34;
// CVQUnitMergeEvent (79, 42 bytes): absorbing unit, merged unit.
constexpr size_t kMergeKeep = 26, kMergeMerged = 34;
// CVQTransferTroopsEvent (91, 92; 46 bytes): source unit, target unit, a zero word.
constexpr size_t kTransferSource = 26, kTransferTarget = 34, kTransferWord = 42;
// CVQAddDivisionEvent (113, 115, 118, 119; 48 bytes): unit, division, 16-bit destination
// province, int travel days (-1 none).
constexpr size_t kAddDivisionUnit = 26, kAddDivisionDivision = 34, kAddDivisionProvince = 42,
                 kAddDivisionDays = 44;
// CVQKillDivisionEvent (114, 43 bytes): division, killer (a division, unit or country {3, id}),
// disband byte.
constexpr size_t kKillDivision = 26, kKillKiller = 34, kKillDisband = 42;
// CVQCombatEvent (30, 33, 41, 42; 54 bytes): battle type, battle identity, date.
constexpr size_t kCombatType = 26, kCombatID = 30, kCombatDate = 38;
// CVQCombatUnitEvent (34, 38; 43 bytes): battle, unit, side byte (1 attacking side).
constexpr size_t kCombatUnitBattle = 26, kCombatUnitUnit = 34, kCombatUnitSide = 42;
// CVQRetreatEvent (43, 39 bytes, to the battle): unit, province to retreat to, side byte.
constexpr size_t kRetreatUnit = 26, kRetreatProvince = 34, kRetreatSide = 38;
// CVQLeaveWarEvent (206, 34 bytes): war identity.
constexpr size_t kLeaveWarWar = 26;
// CVQWarEvent (59 bytes): three identities, attacker, defender, flag.
constexpr size_t kWarFirst = 26, kWarSecond = 34, kWarThird = 42, kWarAttacker = 50, kWarDefender = 54,
                 kWarFlag = 58;
// CVQSplitWarEvent (205, 90 bytes): identities at 26 ... 74, two values.
constexpr size_t kSplitWarValues = 82;
// CVQRenameObjectEvent (64, 65; 290 bytes): object, text of at most 255 characters.
constexpr size_t kRenameObject = 26, kRenameText = 34, kRenameTextField = 256;
// CVQCreateLeaderEvent (148, 162 bytes): rank, kind, leader identity, name (at most 95 characters).
constexpr size_t kLeaderRank = 26, kLeaderKind = 54, kLeaderID = 58, kLeaderName = 66, kLeaderNameField = 96;
// CVQActivateLeaderEvent (149): unit, leader.
constexpr size_t kActivateUnit = 26, kActivateLeader = 34;
// CVQLeaderEvent (152, 155; 34 bytes): leader.
constexpr size_t kLeaderEventLeader = 26;
// CVQRequestReplacementLeaderEvent (150, 46 bytes): country, an identity, leader.
constexpr size_t kReplaceCountry = 26, kReplaceIdentity = 30, kReplaceLeader = 38;
// CVQRequestLeaderEvent (151, 38 bytes): country, unit.
constexpr size_t kRequestCountry = 26, kRequestUnit = 30;
// CVQBuildArmyEvent, CVQBuildAirEvent, CVQBuildFleetEvent (108, 109, 111; 118 bytes): province,
// AI agent (null for none), new unit, leader (null for none), name (empty: a generated one).
constexpr size_t kBuildProvince = 26, kBuildAgent = 30, kBuildUnit = 38, kBuildLeader = 46, kBuildName = 54,
                 kBuildNameField = 64;
// Two-country records: CVQTwoCountryEvent (37), CVQFoundPartisansEvent (41), CVQAssassinMinisterEvent (40),
// CVQAnnexationEvent (36).
constexpr size_t kFirstCountry = 26, kSecondCountry = 30, kTwoCountryBytes = 34;
// The refusal of expeditionary forces (498, 37 bytes, to the refusing country): the other country,
// the refusing country, the flag.
constexpr size_t kRefuseOther = 26, kRefuseOwn = 30, kRefuseFlag = 34, kRefuseLength = 37;
// The import weights (499, 46 bytes, to the country): the country, four floats (oil, energy,
// metal, rare materials).
constexpr size_t kImportWeightsCountry = 26, kImportWeightsFirst = 30, kImportWeightsLength = 46;
// CVQChangeSpyPriorityEvent (478, 38), CVQChangeSpyMissionEvent (479, 42): values from 26.
// CVQSetAllowedToSendDateEvent (186, 490; 46 bytes): target country, date.
constexpr size_t kSendDateTarget = 26, kSendDateDate = 30;
// CVQAllianceEvent (43): first country, alliance, second country, flag.
constexpr size_t kAllianceFirst = 26, kAllianceID = 30, kAllianceSecond = 38, kAllianceFlag = 42;
// CVQPeaceOfferEvent (238, 239; 42 bytes): offer identity, country.
constexpr size_t kPeaceAnswerOffer = 30, kPeaceAnswerCountry = 38;
// CVQRequestSplitWarEvent (204, 42 bytes): war, first country, second country.
constexpr size_t kSplitRequestWar = 26, kSplitRequestFirst = 34, kSplitRequestSecond = 38;
// CVQGetTechEvent (342, 42 bytes): technology, giving country, receiving country.
constexpr size_t kTechID = 26, kTechGiver = 34, kTechReceiver = 38;
// CVQPolicyEvent (103, 104; 39 bytes): slider, value, country, forced byte.
constexpr size_t kPolicySlider = 26, kPolicyValue = 30, kPolicyCountry = 34, kPolicyForced = 38;
// CVQStartProjectEvent (414, 58 bytes): country identity, application, two values, research team.
constexpr size_t kProjectCountry = 26, kProjectApplication = 34, kProjectTeam = 50;
// CVQCreateCountryEvent (180, 46 + 4n): new country, owner, flags, count and provinces, then the
// owner's identity without its padding (16-bit type, 32-bit id) after the n provinces.
constexpr size_t kCreateNew = 26, kCreateOwner = 30, kCreateFlag = 34, kCreateSecondFlag = 35,
                 kCreateSwitch36 = 36, kCreateSwitch35 = 37, kCreateCount = 38, kCreateFirstProvince = 40;
constexpr size_t CreateOwnerTypeAt(size_t n) { return kCreateFirstProvince + 4 * n; }
constexpr size_t CreateOwnerIdAt(size_t n) { return kCreateFirstProvince + 4 * n + 2; }
// CVQProvEvent (130, 31 bytes): province, byte.
constexpr size_t kProvEventProvince = 26, kProvEventByte = 30;
}  // namespace Rec
