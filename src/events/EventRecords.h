// Byte codecs of event data blocks, the form in which events are stored, scheduled and sent.
// Every block starts with the 26-byte header (all fields little-endian, packed):
//   0 uint16 type | 2 date stamp (16 bytes) | 18 uint16 addressee type | 20 two zero bytes |
//   22 int32 addressee id
// and goes on with the payload of the event's class. An identity inside a payload takes the same
// 8 bytes as the addressee. Encoders build the whole block field by field at the offsets below;
// decoders read it back the same way, refuse a block that cannot hold the record, and never read
// outside the block. Classes whose payload has no layout here are kept as raw bytes by their events.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/VQID.h"

constexpr size_t kEventHeaderSize = 26;
// The packet that carries a block gives its length as data size + 2 in 16 bits.
constexpr size_t kMaxEventDataSize = 65533;

using EventBlock = std::vector<uint8_t>;

// The 16-byte date stamp, field by field (the game date's layout; CGameDate takes it over).
// A cleared stamp (all zero) means "run at once".
struct SDateStamp {
    uint8_t hour = 0;
    uint8_t day = 0;    // counted from 0
    uint8_t month = 0;  // counted from 0
    uint8_t reserved = 0;
    uint16_t year = 0;
    uint16_t reserved2 = 0;
    int32_t totalHours = 0;
    int32_t totalDays = 0;

    friend bool operator==(const SDateStamp&, const SDateStamp&) = default;
};

struct SEventHeader {
    uint16_t type = 0;
    SDateStamp date;
    CVQID addressee;

    friend bool operator==(const SEventHeader&, const SEventHeader&) = default;
};

// Header and field access in place, for code that holds a block (restamping the date before a send,
// replacing the addressee).
void WriteEventHeader(std::span<uint8_t> block, const SEventHeader& header);
// False when the block is shorter than the header.
bool ReadEventHeader(std::span<const uint8_t> block, SEventHeader& header);
// The type at offset 0; nothing for a block shorter than the header.
std::optional<uint16_t> ReadEventType(std::span<const uint8_t> block);
// The addressee alone, without decoding the rest of the header; null for a block too short for one.
CVQID ReadEventAddressee(std::span<const uint8_t> block);
void WriteDateStamp(std::span<uint8_t> block, size_t at, const SDateStamp& date);
SDateStamp ReadDateStamp(std::span<const uint8_t> block, size_t at);
void WriteIdentity(std::span<uint8_t> block, size_t at, CVQID identity);
CVQID ReadIdentity(std::span<const uint8_t> block, size_t at);

// ---- Blocks received from a peer -------------------------------------------------------------

enum class EBlockCheck : uint8_t {
    kAccepted,
    kShorterThanHeader,
    kUnsupportedType,   // beyond the catalogue, or a type without any class (7, 412)
    kNoNetworkForm,     // a type that exists only on the machine that made it
    kCountMissing,      // a variable record too short to hold its count
    kCountTooLarge,     // the counted entries do not fit in the block, or the length leaves 16 bits
    kTextUnterminated,  // a chat text whose counted bytes do not end with its zero
    kValueNotFinite,    // a float that is not a finite number (NaN, infinity)
};

// Whether a received block may become an event. A fixed-length record shorter than its class is
// accepted (it is zero-padded, see PadReceivedBlock); a variable record must hold all its entries.
EBlockCheck CheckReceivedBlock(std::span<const uint8_t> block);
// The data length the block's class answers for it: the fixed length, or the base length plus the
// entries of the block's count. Nothing for a type without a class, a missing count, or a length
// above kMaxEventDataSize.
std::optional<size_t> EventDataLength(std::span<const uint8_t> block);
// The bytes a received event keeps: the block, zero-padded up to its class's data length.
EventBlock PadReceivedBlock(std::span<const uint8_t> block);
// The second identity of the block's class (alliance, peace answer, annexation, war, move path);
// the null identity for every other class.
CVQID ReadSecondIdentity(std::span<const uint8_t> block);

// ---- Records with a known layout ---------------------------------------------------------------
// Decoders answer false when the block is shorter than the header or (variable records) its count
// does not fit; bytes that a short fixed-length block lacks read as zero. Bytes that carry no value
// are written as zero.

// No payload (26): CVQGenericEvent.
struct CVQEventData {
    static constexpr size_t kDataLength = 26;
    SEventHeader header;
    friend bool operator==(const CVQEventData&, const CVQEventData&) = default;
};

// One int32 at 26 (30): CVQIntEvent; CVQWinnerEvent (the winner); CVQPauseEvent (the requesting
// player's number); CVQAnimTickEvent (raw ticks since the last step).
struct CVQIntData {
    static constexpr size_t kDataLength = 30;
    SEventHeader header;
    int32_t value = 0;
    friend bool operator==(const CVQIntData&, const CVQIntData&) = default;
};
// A game file's receiver that could not take the file sets this bit beside its player number in
// its acknowledgement (323): the host's transfer to it ends there.
constexpr int32_t kTransferFailedFlag = 0x100;
using CVQWinnerEventData = CVQIntData;
using CVQPauseEventData = CVQIntData;
using CVQAnimTickEventData = CVQIntData;

// One float32 at 26 (30): CVQFloatEvent.
struct CVQFloatEventData {
    static constexpr size_t kDataLength = 30;
    SEventHeader header;
    float value = 0.0f;
    friend bool operator==(const CVQFloatEventData&, const CVQFloatEventData&) = default;
};

// int32 at 26 and float32 at 30 (34): CVQIntFloatEvent.
struct CVQIntFloatEventData {
    static constexpr size_t kDataLength = 34;
    SEventHeader header;
    int32_t value = 0;
    float factor = 0.0f;
    friend bool operator==(const CVQIntFloatEventData&, const CVQIntFloatEventData&) = default;
};

// Identity at 26 and int32 at 34 (38): CVQIdentityEvent, CVQRevealLeaderLoyaltyEvent,
// CVQRevealMinisterLoyaltyEvent, CVQConvoyEvent (the convoy; a count, province or switch),
// CVQGiveTeamEvent (the research team), CVQGiveLeaderEvent (the leader).
struct CVQIdentityEventData {
    static constexpr size_t kDataLength = 38;
    SEventHeader header;
    CVQID object;
    int32_t value = 0;
    friend bool operator==(const CVQIdentityEventData&, const CVQIdentityEventData&) = default;
};
using CVQConvoyEventData = CVQIdentityEventData;
using CVQGiveTeamEventData = CVQIdentityEventData;
using CVQGiveLeaderEventData = CVQIdentityEventData;

// Identity at 26 and int32 at 34 (38): CVQConstructionSpriteEvent, addressed to the province whose
// construction ends.
struct CVQConstructionSpriteEventData {
    static constexpr size_t kDataLength = 38;
    SEventHeader header;
    CVQID construction;
    int32_t province = 0;
    friend bool operator==(const CVQConstructionSpriteEventData&,
                           const CVQConstructionSpriteEventData&) = default;
};

// Float at 26 and int32 at 30 (34): CVQVpEvent, victory points (the amount) for one base
// victory point entry (the index) of the addressed country.
struct CVQVpEventData {
    static constexpr size_t kDataLength = 34;
    SEventHeader header;
    float amount = 0.0f;
    int32_t index = 0;
    friend bool operator==(const CVQVpEventData&, const CVQVpEventData&) = default;
};

// Identity at 26, bytes at 34 and 35 (36): CVQUnitEvent.
struct CVQUnitEventData {
    static constexpr size_t kDataLength = 36;
    SEventHeader header;
    CVQID object;  // a unit for most types
    uint8_t first = 0;
    uint8_t second = 0;
    friend bool operator==(const CVQUnitEventData&, const CVQUnitEventData&) = default;
};

// One byte at 26 (27): CVQUnitFinishedEvent.
struct CVQUnitFinishedEventData {
    static constexpr size_t kDataLength = 27;
    SEventHeader header;
    uint8_t value = 0;
    friend bool operator==(const CVQUnitFinishedEventData&, const CVQUnitFinishedEventData&) = default;
};

// Identities at 26 and 34 (42): CVQActivateLeaderEvent.
struct CVQActivateLeaderEventData {
    static constexpr size_t kDataLength = 42;
    SEventHeader header;
    CVQID first;
    CVQID second;
    friend bool operator==(const CVQActivateLeaderEventData&, const CVQActivateLeaderEventData&) = default;
};

// Identities at 26 and 34, a byte at 42 (43): CVQReplaceLeaderEvent.
struct CVQReplaceLeaderEventData {
    static constexpr size_t kDataLength = 43;
    SEventHeader header;
    CVQID first;
    CVQID second;
    uint8_t flag = 0;
    friend bool operator==(const CVQReplaceLeaderEventData&, const CVQReplaceLeaderEventData&) = default;
};

// Four int32 at 26, 30, 34, 38 (42): CVQInputEvent, addressed to {-1, -1}.
struct CVQInputEventData {
    static constexpr size_t kDataLength = 42;
    SEventHeader header;
    int32_t values[4] = {};
    friend bool operator==(const CVQInputEventData&, const CVQInputEventData&) = default;
};

// int32 at 26 and 30 (34): CVQTimeEvent, the date step (318: hours to advance, random value) and the
// hour event (24: hours of the step, its random value).
struct CVQTimeData {
    static constexpr size_t kDataLength = 34;
    SEventHeader header;
    int32_t hours = 0;
    int32_t randomValue = 0;
    friend bool operator==(const CVQTimeData&, const CVQTimeData&) = default;
};

// The new date at 26 (42): CVQTimerEvent, the day, month and year events.
struct CVQTimerEventData {
    static constexpr size_t kDataLength = 42;
    SEventHeader header;
    SDateStamp date;
    friend bool operator==(const CVQTimerEventData&, const CVQTimerEventData&) = default;
};

// A scripted event's firing (46): CVQGameEventEvent. Scripted event {7, id} at 26, country {3, id} at
// 34, random seed at 42.
struct CVQGameEventEventData {
    static constexpr size_t kDataLength = 46;
    SEventHeader header;
    CVQID scriptedEvent;
    CVQID country;
    int32_t seed = 0;
    friend bool operator==(const CVQGameEventEventData&, const CVQGameEventEventData&) = default;
};

// A diplomatic action (240): CVQDiplomaticEvent. The short form fills 26 to 53 and leaves the rest 0.
struct CVQDiplomaticEventData {
    static constexpr size_t kDataLength = 240;
    SEventHeader header;
    int32_t action = 0;  // 26
    int32_t status = 0;  // 30: 2 accepted, 1 declined
    int32_t actor = 0;   // 34: a country
    int32_t target = 0;  // 38: a country
    int32_t answer = 0;  // 42
    CVQID created;       // 46: the object the action creates (a trade deal)
    // 54 to 213: eight term records of five values (provinces, technologies and divisions of both
    // sides, in CTradeDeal's item order); a value below 1 is an empty slot.
    int32_t terms[8][5] = {};
    // 214 to 234: supplies, oil, energy, rare materials, metal, money; positive given by the actor.
    float amounts[6] = {};
    uint8_t bytes[2] = {};  // 238, 239: the trade-agreement flag, twice
    friend bool operator==(const CVQDiplomaticEventData&, const CVQDiplomaticEventData&) = default;
};

struct SValuePair {
    int32_t first = 0;
    int32_t second = 0;
    friend bool operator==(const SValuePair&, const SValuePair&) = default;
};

// A peace offer (93 + 8n): CVQCreatePeaceOfferEvent (224, 240). The count n at 81, the pairs from 83,
// then 10 bytes that carry no value.
struct CVQCreatePeaceOfferEventData {
    static constexpr size_t kBaseLength = 93;
    static constexpr size_t kCountOffset = 81;
    static constexpr size_t kFirstPair = 83;
    SEventHeader header;
    int32_t proposer = 0;          // 26
    CVQID peaceOffer;              // 30
    CVQID war;                     // 38
    int32_t value = 0;             // 46
    int32_t otherParty = 0;        // 50
    int32_t terms[2] = {};         // 54, 58
    uint8_t proposerSwitch = 0;    // 62
    uint8_t otherSwitch = 0;       // 63
    uint8_t thirdSwitch = 0;       // 64
    int32_t termValues[3] = {};    // 65, 69, 73
    uint8_t termSwitches[4] = {};  // 77 to 80
    std::vector<SValuePair> pairs;
    friend bool operator==(const CVQCreatePeaceOfferEventData&,
                           const CVQCreatePeaceOfferEventData&) = default;
};

// A chat line (43 + L): CVQChatEvent, addressed to {-1, -1}. L at 38 counts the text and its
// terminating zero; the text from 40; then 3 bytes that carry no value.
struct CVQChatEventData {
    static constexpr size_t kBaseLength = 43;
    static constexpr size_t kCountOffset = 38;
    static constexpr size_t kFirstByte = 40;
    // The longest text whose block still fits a packet.
    static constexpr size_t kMaxTextLength = kMaxEventDataSize - kBaseLength - 1;
    SEventHeader header;
    int32_t sender = 0;           // 26: the sending player's number, -1 for a system line
    int32_t addressedPlayer = 0;  // 30: -1 for all
    int32_t audience = 0;         // 34: the chat line's audience setting, 0 for system lines
    std::string text;             // without its terminating zero
    friend bool operator==(const CVQChatEventData&, const CVQChatEventData&) = default;
};

// A path (42 + 2n): CVQUnitMovePathEvent (57, addressed to the unit) and CVQConvoyPathEvent (260,
// addressed to the convoy; the kind is always 1). 26 to 33 carry no value, the kind at 34, the count
// n at 36, the province ids from 38 in path order, then 4 bytes that carry no value.
struct CVQUnitMovePathEventData {
    static constexpr size_t kBaseLength = 42;
    static constexpr size_t kCountOffset = 36;
    static constexpr size_t kFirstProvince = 38;
    SEventHeader header;
    uint8_t moveKind = 0;
    std::vector<uint16_t> provinces;
    friend bool operator==(const CVQUnitMovePathEventData&, const CVQUnitMovePathEventData&) = default;
};
using CVQConvoyPathEventData = CVQUnitMovePathEventData;

// The game options (31 + n): CVQOptionsEvent, addressed to {-1, -1}. The count n at 26, one value
// byte per option from 28 in the order of the option list, then 3 bytes that carry no value.
struct CVQOptionsEventData {
    static constexpr size_t kBaseLength = 31;
    static constexpr size_t kCountOffset = 26;
    static constexpr size_t kFirstOption = 28;
    SEventHeader header;
    std::vector<uint8_t> options;
    friend bool operator==(const CVQOptionsEventData&, const CVQOptionsEventData&) = default;
};

// A country choice (35): CVQSetCountryEvent (3), addressed to {-1, -1}.
struct CVQSetCountryEventData {
    static constexpr size_t kDataLength = 35;
    SEventHeader header;
    int32_t playerNumber = 0;  // 26
    int32_t country = 0;       // 30
    uint8_t hostFlag = 0;      // 34
    friend bool operator==(const CVQSetCountryEventData&, const CVQSetCountryEventData&) = default;
};

// Boot-up (34): CVQBootUpEvent (12 ready, 312 player start), addressed to {-1, -1}.
struct CVQBootUpEventData {
    static constexpr size_t kDataLength = 34;
    SEventHeader header;
    int32_t playerNumber = 0;  // 26
    int32_t value = 0;         // 30: the session's check value in a ready event
    friend bool operator==(const CVQBootUpEventData&, const CVQBootUpEventData&) = default;
};

// A winner (42): CVQVictoryEvent (313), addressed to the client object {8, 1}.
struct CVQVictoryEventData {
    static constexpr size_t kDataLength = 42;
    SEventHeader header;
    int32_t firstValue = 0;   // 26: given to the end box
    int32_t secondValue = 0;  // 30: kept by the client object
    CVQID winner;             // 34: null when there is no winner
    friend bool operator==(const CVQVictoryEventData&, const CVQVictoryEventData&) = default;
};

// One player slot (136): CVQSendPlayerEvent (9), addressed to {-1, -1}. 26 to 31 and 116 to 119 and
// 132 to 135 carry no value.
struct CVQSendPlayerEventData {
    static constexpr size_t kDataLength = 136;
    static constexpr size_t kNameBytes = 64;  // the name field, its zero included
    SEventHeader header;
    int32_t slot = 0;          // 32
    int32_t playerNumber = 0;  // 36
    int32_t firstValue = 0;    // 40
    std::string name;          // 44: at most 63 characters
    int32_t secondValue = 0;   // 108
    int32_t country = 0;       // 112
    uint64_t guid = 0;         // 120
    int32_t playerCount = 0;   // 128
    friend bool operator==(const CVQSendPlayerEventData&, const CVQSendPlayerEventData&) = default;
};

// A research team's picture (58): CTeamPictureEvent (351). An identity at 26; the picture's name in a
// 24-byte field at 34 that carries up to 15 characters: 16 text bytes ending in a zero, the length
// (int32 at 50) and 15 (int32 at 54). Longer names are cut to 15 characters.
struct CTeamPictureEventData {
    static constexpr size_t kDataLength = 58;
    static constexpr size_t kMaxNameLength = 15;
    SEventHeader header;
    CVQID object;
    std::string picture;
    friend bool operator==(const CTeamPictureEventData&, const CTeamPictureEventData&) = default;
};

// ---- Battle records ------------------------------------------------------------------------------
// The events a battle, the combat server and the battle's province-side effects travel in. Fields
// that a receiver range-checks (side bytes, building types, provinces, kinds) are given as they came.

// A battle's life (54): CVQCombatEvent (30 create, 33 delete, 40 round, 41 started, 42 ended).
struct CVQCombatEventData {
    static constexpr size_t kDataLength = 54;
    SEventHeader header;
    int32_t combatType = 0;  // 26
    CVQID battle;            // 30
    SDateStamp date;         // 38: the date the event was made
    friend bool operator==(const CVQCombatEventData&, const CVQCombatEventData&) = default;
};

// A battle's round counter (42): CVQCombatIntEvent (39).
struct CVQCombatIntEventData {
    static constexpr size_t kDataLength = 42;
    SEventHeader header;
    int32_t combatType = 0;  // 26
    CVQID battle;            // 30
    int32_t round = 0;       // 38
    friend bool operator==(const CVQCombatIntEventData&, const CVQCombatIntEventData&) = default;
};

// A retreat (39): CVQRetreatEvent (43, 44), addressed to the battle.
struct CVQRetreatEventData {
    static constexpr size_t kDataLength = 39;
    SEventHeader header;
    CVQID unit;            // 26: the null identity for the whole side
    int32_t province = 0;  // 34: the province asked for, 0 for none
    uint8_t side = 0;      // 38: 1 attacker, 0 defender
    friend bool operator==(const CVQRetreatEventData&, const CVQRetreatEventData&) = default;
};

// A won battle (50 + 4n): CVQBattleWonEvent (133, 135, 136), addressed to a winning country. The count
// n at 41, the losing countries from 43, the first-country flag right after them; the rest is zero.
struct CVQBattleWonEventData {
    static constexpr size_t kBaseLength = 50;
    static constexpr size_t kCountOffset = 41;
    static constexpr size_t kFirstLoser = 43;
    // The most losers whose block still fits a packet.
    static constexpr size_t kMaxLosers = (kMaxEventDataSize - kBaseLength) / 4;
    static constexpr size_t FlagOffset(size_t losers) { return kFirstLoser + 4 * losers; }
    SEventHeader header;
    int32_t province = 0;         // 26; 30 is zero
    uint16_t airBattle = 0;       // 31: 1 for an air battle
    CVQID battle;                 // 33
    std::vector<int32_t> losers;  // the losing countries, in list order
    uint8_t firstCountry = 0;     // 1 on the copy for the battle's first winning country
    friend bool operator==(const CVQBattleWonEventData&, const CVQBattleWonEventData&) = default;
};

// A lost battle (41): CVQBattleLostEvent (134), addressed to a losing country.
struct CVQBattleLostEventData {
    static constexpr size_t kDataLength = 41;
    SEventHeader header;
    int32_t province = 0;   // 26; 30 is zero
    uint16_t decisive = 0;  // 31
    CVQID battle;           // 33
    friend bool operator==(const CVQBattleLostEventData&, const CVQBattleLostEventData&) = default;
};

// A killed leader's replacement (46): CVQRequestReplacementLeaderEvent (150), to the leader server.
struct CVQRequestReplacementLeaderEventData {
    static constexpr size_t kDataLength = 46;
    SEventHeader header;
    int32_t country = 0;  // 26: the leader's country
    CVQID unit;           // 30: the unit the leader commanded
    CVQID leader;         // 38
    friend bool operator==(const CVQRequestReplacementLeaderEventData&,
                           const CVQRequestReplacementLeaderEventData&) = default;
};

// A move order (53): CVQUnitMoveAddDestEvent (58), to the unit server.
struct CVQUnitMoveAddDestEventData {
    static constexpr size_t kDataLength = 53;
    SEventHeader header;
    CVQID unit;                // 26
    uint16_t province = 0;     // 34: the destination
    uint8_t replacePath = 0;   // 36: 1 replaces the unit's path, 0 appends the destination to it
    SDateStamp earliestStart;  // 37: zero for no earliest start
    friend bool operator==(const CVQUnitMoveAddDestEventData&, const CVQUnitMoveAddDestEventData&) = default;
};

// Fort damage (34): CVQFortressEvent (47), addressed to the province.
struct CVQFortressEventData {
    static constexpr size_t kDataLength = 34;
    SEventHeader header;
    float landDamage = 0.0f;     // 26
    float coastalDamage = 0.0f;  // 30
    friend bool operator==(const CVQFortressEventData&, const CVQFortressEventData&) = default;
};

// A unit or division and a battle (43): CVQCombatUnitEvent (31, 32, 34 to 38), addressed to the battle.
struct CVQCombatUnitEventData {
    static constexpr size_t kDataLength = 43;
    SEventHeader header;
    CVQID battle;      // 26
    CVQID unit;        // 34: the unit or division concerned
    uint8_t side = 0;  // 42: 1 attacker, 0 defender
    friend bool operator==(const CVQCombatUnitEventData&, const CVQCombatUnitEventData&) = default;
};

// A division's losses (42): CVQDivisionLossesEvent (331), addressed to the division.
struct CVQDivisionLossesEventData {
    static constexpr size_t kDataLength = 42;
    static constexpr int32_t kCauseCombat = 1;
    SEventHeader header;
    int32_t cause = 0;            // 26
    int32_t creditedCountry = 0;  // 30: 0 for none
    float strength = 0.0f;        // 34: strength lost
    float organisation = 0.0f;    // 38: organisation lost
    friend bool operator==(const CVQDivisionLossesEventData&, const CVQDivisionLossesEventData&) = default;
};

// A bombardment's damage (195): CVQBombardEvent (284), addressed to the province.
struct CVQBombardData {
    static constexpr size_t kDataLength = 195;
    static constexpr size_t kBuildingTypes = 37;
    SEventHeader header;
    int32_t attacker = 0;                  // 26: the attacking country
    float rareMaterials = 0.0f;            // 30: output damage
    float energy = 0.0f;                   // 34
    float metal = 0.0f;                    // 38
    float oil = 0.0f;                      // 42
    float buildings[kBuildingTypes] = {};  // 46: damage per building type
    uint8_t reportOnly = 0;                // 194: 1 reports the damage and changes nothing
    friend bool operator==(const CVQBombardData&, const CVQBombardData&) = default;
};

// A province value change (30): CVQProvinceIncomeEvent (287 to 291), addressed to the province.
struct CVQProvinceIncomeData {
    static constexpr size_t kDataLength = 30;
    SEventHeader header;
    float change = 0.0f;  // 26
    friend bool operator==(const CVQProvinceIncomeData&, const CVQProvinceIncomeData&) = default;
};

// A dissent change (30): CVQDissentEvent (344, 345), addressed to the country.
struct CVQDissentEventData {
    static constexpr size_t kDataLength = 30;
    SEventHeader header;
    float change = 0.0f;  // 26: positive raises dissent
    friend bool operator==(const CVQDissentEventData&, const CVQDissentEventData&) = default;
};

// A building change (38): CVQAddBuildingEvent (370), addressed to the province's owner.
struct CVQAddBuildingEvenData {
    static constexpr size_t kDataLength = 38;
    SEventHeader header;
    int32_t buildingType = 0;  // 26
    float amount = 0.0f;       // 30: levels; hundredths for infrastructure
    int32_t province = 0;      // 34
    friend bool operator==(const CVQAddBuildingEvenData&, const CVQAddBuildingEvenData&) = default;
};

// A victory point change (34): CVQProvinceKeypointsEvent (377), addressed to the province's owner.
struct CVQProvinceKeypointsData {
    static constexpr size_t kDataLength = 34;
    SEventHeader header;
    int32_t province = 0;  // 26
    int32_t change = 0;    // 30
    friend bool operator==(const CVQProvinceKeypointsData&, const CVQProvinceKeypointsData&) = default;
};

// A naval battle's statistics (38): CVQNavalCombatStatEvent (477), addressed to the battle.
struct CVQNavalCombatStatEventData {
    static constexpr size_t kDataLength = 38;
    SEventHeader header;
    float distance = 0.0f;          // 26
    float attackerPosition = 0.0f;  // 30
    float defenderPosition = 0.0f;  // 34
    friend bool operator==(const CVQNavalCombatStatEventData&, const CVQNavalCombatStatEventData&) = default;
};

// A weather pattern and a province (42): CVQWeatherPatternEvent (464 start, 465 add), addressed to
// a province.
struct CVQWeatherPatternEventData {
    static constexpr size_t kDataLength = 42;
    SEventHeader header;
    CVQID pattern;         // 26
    int32_t province = 0;  // 34: the province the pattern covers
    int32_t weather = 0;   // 38: its new weather code
    friend bool operator==(const CVQWeatherPatternEventData&, const CVQWeatherPatternEventData&) = default;
};

// A country to create or release (46 + 4n): CVQCreateCountryEvent (180). The provinces follow the
// count; the owner's identity (16-bit type, 32-bit id) takes the six bytes after them.
struct CVQCreateCountryEventData {
    static constexpr size_t kBaseLength = 46;
    static constexpr size_t kCountOffset = 38;
    static constexpr size_t kFirstProvince = 40;
    SEventHeader header;
    int32_t newCountry = 0;         // 26
    int32_t owner = 0;              // 30
    uint8_t settings[4] = {};       // 34 .. 37
    std::vector<int32_t> provinces;  // count at 38, ids from 40
    uint16_t ownerType = 0;         // 40 + 4n
    int32_t ownerId = 0;            // 42 + 4n
    friend bool operator==(const CVQCreateCountryEventData&, const CVQCreateCountryEventData&) = default;
};

EventBlock EncodeRecord(const CVQCombatEventData& record);
EventBlock EncodeRecord(const CVQCombatIntEventData& record);
EventBlock EncodeRecord(const CVQRetreatEventData& record);
EventBlock EncodeRecord(const CVQBattleLostEventData& record);
EventBlock EncodeRecord(const CVQRequestReplacementLeaderEventData& record);
EventBlock EncodeRecord(const CVQUnitMoveAddDestEventData& record);
EventBlock EncodeRecord(const CVQFortressEventData& record);
EventBlock EncodeRecord(const CVQCombatUnitEventData& record);
EventBlock EncodeRecord(const CVQDivisionLossesEventData& record);
EventBlock EncodeRecord(const CVQBombardData& record);
EventBlock EncodeRecord(const CVQProvinceIncomeData& record);
EventBlock EncodeRecord(const CVQDissentEventData& record);
EventBlock EncodeRecord(const CVQAddBuildingEvenData& record);
EventBlock EncodeRecord(const CVQProvinceKeypointsData& record);
EventBlock EncodeRecord(const CVQNavalCombatStatEventData& record);
// Nothing when there are more than kMaxLosers losers.
std::optional<EventBlock> EncodeRecord(const CVQBattleWonEventData& record);
EventBlock EncodeRecord(const CVQEventData& record);
EventBlock EncodeRecord(const CVQIntData& record);
EventBlock EncodeRecord(const CVQFloatEventData& record);
EventBlock EncodeRecord(const CVQIntFloatEventData& record);
EventBlock EncodeRecord(const CVQWeatherPatternEventData& record);
EventBlock EncodeRecord(const CVQCreateCountryEventData& record);
EventBlock EncodeRecord(const CVQIdentityEventData& record);
EventBlock EncodeRecord(const CVQConstructionSpriteEventData& record);
EventBlock EncodeRecord(const CVQVpEventData& record);
EventBlock EncodeRecord(const CVQUnitEventData& record);
EventBlock EncodeRecord(const CVQUnitFinishedEventData& record);
EventBlock EncodeRecord(const CVQActivateLeaderEventData& record);
EventBlock EncodeRecord(const CVQReplaceLeaderEventData& record);
EventBlock EncodeRecord(const CVQInputEventData& record);
EventBlock EncodeRecord(const CVQTimeData& record);
EventBlock EncodeRecord(const CVQTimerEventData& record);
EventBlock EncodeRecord(const CVQGameEventEventData& record);
EventBlock EncodeRecord(const CVQDiplomaticEventData& record);
EventBlock EncodeRecord(const CVQSetCountryEventData& record);
EventBlock EncodeRecord(const CVQBootUpEventData& record);
EventBlock EncodeRecord(const CVQVictoryEventData& record);
// The name is cut to 63 characters.
EventBlock EncodeRecord(const CVQSendPlayerEventData& record);
EventBlock EncodeRecord(const CTeamPictureEventData& record);
// The text ends at its first zero byte, and is cut to kMaxTextLength.
EventBlock EncodeRecord(const CVQChatEventData& record);
// Nothing when the entries would take the block beyond kMaxEventDataSize.
std::optional<EventBlock> EncodeRecord(const CVQCreatePeaceOfferEventData& record);
std::optional<EventBlock> EncodeRecord(const CVQUnitMovePathEventData& record);
std::optional<EventBlock> EncodeRecord(const CVQOptionsEventData& record);

bool DecodeRecord(std::span<const uint8_t> block, CVQEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQIntData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQFloatEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQIntFloatEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQWeatherPatternEventData& record);
// Refuses a block whose provinces and trailing identity do not fit its length.
bool DecodeRecord(std::span<const uint8_t> block, CVQCreateCountryEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQIdentityEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQConstructionSpriteEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQVpEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQUnitEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQUnitFinishedEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQActivateLeaderEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQReplaceLeaderEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQInputEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQTimeData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQTimerEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQGameEventEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQDiplomaticEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQSetCountryEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQBootUpEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQVictoryEventData& record);
// The name ends at its first zero and never runs past 63 characters.
bool DecodeRecord(std::span<const uint8_t> block, CVQSendPlayerEventData& record);
// The name ends at its first zero and never runs past 15 characters; the length field is not trusted.
bool DecodeRecord(std::span<const uint8_t> block, CTeamPictureEventData& record);
// Refused when L is 0, the L bytes do not fit in the block, or their last byte is not zero.
bool DecodeRecord(std::span<const uint8_t> block, CVQChatEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQCreatePeaceOfferEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQUnitMovePathEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQOptionsEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQCombatEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQCombatIntEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQRetreatEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQBattleLostEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQRequestReplacementLeaderEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQUnitMoveAddDestEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQFortressEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQCombatUnitEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQDivisionLossesEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQBombardData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQProvinceIncomeData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQDissentEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQAddBuildingEvenData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQProvinceKeypointsData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQNavalCombatStatEventData& record);
// Refused when the losers and the flag after them do not all lie in the block.
bool DecodeRecord(std::span<const uint8_t> block, CVQBattleWonEventData& record);

// Whether every float of the record is a finite number; a received record that carries any other
// would be applied, saved and passed on, so the factory refuses it.
bool HasFiniteValues(const CVQFortressEventData& record);
bool HasFiniteValues(const CVQDivisionLossesEventData& record);
bool HasFiniteValues(const CVQBombardData& record);
bool HasFiniteValues(const CVQProvinceIncomeData& record);
bool HasFiniteValues(const CVQDissentEventData& record);
bool HasFiniteValues(const CVQAddBuildingEvenData& record);
bool HasFiniteValues(const CVQNavalCombatStatEventData& record);

// ---- The lobby's game file ---------------------------------------------------------------------

// The host's game file (166): CVQSetScenarioEvent (2), addressed to {-1, -1}. The path without its
// extension in a 128-byte field at 30, its zero inside the field.
struct CVQSetScenarioEventData {
    static constexpr size_t kDataLength = 166;
    static constexpr size_t kPathBytes = 128;
    SEventHeader header;
    int32_t seed = 0;         // 26
    std::string path;         // 30: at most 127 characters
    bool pathTerminated = true;  // decoded: the field held its zero
    int32_t size = 0;         // 158: bytes of the game file
    int32_t checksum = 0;     // 162: the seed plus every byte as a signed 8-bit value
    friend bool operator==(const CVQSetScenarioEventData&, const CVQSetScenarioEventData&) = default;
};

// The settings record's 33 option words (158): CVQSetOptionsEvent (6), addressed to {-1, -1}.
struct CVQSetOptionsEventData {
    static constexpr size_t kDataLength = 158;
    static constexpr size_t kWords = 33;
    SEventHeader header;
    std::array<int32_t, kWords> words{};  // 26: in record order from the AI aggressiveness
    friend bool operator==(const CVQSetOptionsEventData&, const CVQSetOptionsEventData&) = default;
};

// The start of a game-file transfer (34): CVQInitPacketEvent (321), addressed to {-1, -1}.
struct CVQInitPacketEventData {
    static constexpr size_t kDataLength = 34;
    SEventHeader header;
    int32_t player = 0;  // 26: the receiver
    int32_t size = 0;    // 30: bytes to come
    friend bool operator==(const CVQInitPacketEventData&, const CVQInitPacketEventData&) = default;
};

// One chunk of a game-file transfer (2,082): CVQPacketEvent (322), addressed to {-1, -1}. The data
// at 26 in a 2,048-byte area (zero after the chunk), the receiver at 2074, the chunk's length at 2078.
struct CVQPacketEventData {
    static constexpr size_t kDataLength = 2082;
    static constexpr size_t kChunkBytes = 2048;
    SEventHeader header;
    std::vector<uint8_t> chunk;  // decoded: the area's first n bytes, n held to 0..2,048
    int32_t player = 0;          // 2074
    int32_t length = 0;          // 2078: as it came (the receiver checks it)
    friend bool operator==(const CVQPacketEventData&, const CVQPacketEventData&) = default;
};

// The path is cut to 127 characters.
EventBlock EncodeRecord(const CVQSetScenarioEventData& record);
EventBlock EncodeRecord(const CVQSetOptionsEventData& record);
EventBlock EncodeRecord(const CVQInitPacketEventData& record);
// The chunk is cut to 2,048 bytes; the length field says how many were written.
EventBlock EncodeRecord(const CVQPacketEventData& record);
// The path ends at its first zero, never past the field.
bool DecodeRecord(std::span<const uint8_t> block, CVQSetScenarioEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQSetOptionsEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQInitPacketEventData& record);
bool DecodeRecord(std::span<const uint8_t> block, CVQPacketEventData& record);
