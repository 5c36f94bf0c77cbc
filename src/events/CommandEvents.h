// The records and classes of the events that carry a country's orders and the results the host
// decides for it: production, research, budget, units and divisions, ministers and leaders,
// diplomacy. Each record lists its fields once, with their offsets in the data block (Fields);
// the one codec below writes and reads every record through that list, little-endian and
// field by field. The command methods of CVQCountry build these; the network factory rebuilds them.
#pragma once

#include "events/VQEvent.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// ---- Field codec -------------------------------------------------------------------------------

// Writes each field it is handed at its offset into a block already holding the header.
class CRecordWriter {
public:
    explicit CRecordWriter(std::span<uint8_t> block) : m_block(block) {}
    void operator()(size_t at, uint8_t value);
    void operator()(size_t at, int16_t value);
    void operator()(size_t at, uint16_t value);
    void operator()(size_t at, int32_t value);
    void operator()(size_t at, float value);
    void operator()(size_t at, const CVQID& value);
    void operator()(size_t at, const SDateStamp& value);
    // At most `field` bytes of the text (up to its first zero); a `terminated` field keeps its
    // last byte for the zero, so it holds field - 1 characters.
    void Text(size_t at, size_t field, bool terminated, const std::string& text);

private:
    std::span<uint8_t> m_block;
};

// Reads each field back; bytes a short block lacks read as zero.
class CRecordReader {
public:
    explicit CRecordReader(std::span<const uint8_t> block) : m_block(block) {}
    void operator()(size_t at, uint8_t& value);
    void operator()(size_t at, int16_t& value);
    void operator()(size_t at, uint16_t& value);
    void operator()(size_t at, int32_t& value);
    void operator()(size_t at, float& value);
    void operator()(size_t at, CVQID& value);
    void operator()(size_t at, SDateStamp& value);
    // The text up to its first zero, never past the field or the block (nor past field - 1
    // characters for a terminated field).
    void Text(size_t at, size_t field, bool terminated, std::string& text);

private:
    std::span<const uint8_t> m_block;
};

template <class T>
concept CommandRecord = requires(CRecordWriter& writer, const T& record) { T::Fields(writer, record); };

// The whole block of the record: its header, then every field at its offset, the rest zero.
template <CommandRecord T>
EventBlock EncodeRecord(const T& record) {
    EventBlock block(T::kDataLength, 0);
    WriteEventHeader(block, record.header);
    CRecordWriter writer(block);
    T::Fields(writer, record);
    return block;
}

// False when the block is shorter than the header.
template <CommandRecord T>
bool DecodeRecord(std::span<const uint8_t> block, T& record) {
    if (!ReadEventHeader(block, record.header)) return false;
    CRecordReader reader(block);
    T::Fields(reader, record);
    return true;
}

// An undated header for the type and addressee.
SEventHeader CommandHeader(uint16_t type, const CVQID& addressee);

// The host-side servers that requests go to.
inline constexpr CVQID kUnitServerID{2, 3};
inline constexpr CVQID kProductionServerID{2, 5};
inline constexpr CVQID kEventServerID{2, 6};
inline constexpr CVQID kDiplomacyServerID{2, 7};
inline constexpr CVQID kEspionageServerID{2, 8};
inline constexpr CVQID kAllServersID{2, -1};

// ---- Records (offsets from the start of the data block) -----------------------------------------

#define VQ_FIXED_RECORD(length)                          \
    static constexpr size_t kDataLength = length;        \
    SEventHeader header

// 103, 104: a policy slider change.
struct CVQPolicyEventData {
    VQ_FIXED_RECORD(39);
    int32_t slider = 0;
    int32_t value = 0;
    int32_t country = 0;
    uint8_t freeChange = 0;  // 1: no dissent and no waiting time
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.slider); v(30, r.value); v(34, r.country); v(38, r.freeChange);
    }
};

// 307, 309, 310: a minister for a position.
struct CVQChangeMinisterEventData {
    VQ_FIXED_RECORD(39);
    int32_t position = 0;
    CVQID minister;
    uint8_t flag = 0;  // 307: chosen by the country itself; 310 sends 1
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.position); v(30, r.minister); v(38, r.flag);
    }
};

// 308: an idea for a slot.
struct CVQChangeIdeaEventData {
    VQ_FIXED_RECORD(159);
    static constexpr size_t kNameField = 128;
    std::string name;  // at most 127 characters
    int32_t slot = 0;
    uint8_t flag = 0;  // chosen by the country itself
    template <class V, class R> static void Fields(V& v, R& r) {
        v.Text(26, kNameField, true, r.name); v(154, r.slot); v(158, r.flag);
    }
};

// 328: one production item to start. Kinds: 0 division, 1 brigade, 2 province building, 3 convoy ships.
struct CVQDevelopmentEventData {
    VQ_FIXED_RECORD(123);
    static constexpr size_t kNameField = 50;
    static constexpr int kDivision = 0, kBrigade = 1, kBuilding = 2, kConvoy = 3;
    CVQID owner;
    CVQID item;
    uint8_t type = 0;              // division, building type or convoy kind; 255 for a brigade item
    uint8_t brigade = 0;           // first brigade slot, or the brigade type of a brigade item
    uint8_t brigades[4] = {};      // further brigade slots of a division
    uint16_t extra = 0;            // province (buildings) or extra value
    std::string name;              // at most 49 characters
    uint8_t model = 0;             // 255 for a province building
    uint8_t brigadeModel = 0;      // 255 for a province building
    uint8_t brigadeModels[4] = {};
    uint8_t count = 1;
    int32_t days = 0;
    float cost = 0.0f;
    float manpower = 0.0f;
    int32_t kind = 0;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.owner); v(34, r.item); v(42, r.type); v(43, r.brigade);
        for (size_t i = 0; i < 4; ++i) v(44 + i, r.brigades[i]);
        v(48, r.extra); v.Text(50, kNameField, true, r.name); v(100, r.model); v(101, r.brigadeModel);
        for (size_t i = 0; i < 4; ++i) v(102 + i, r.brigadeModels[i]);
        v(106, r.count); v(107, r.days); v(111, r.cost); v(115, r.manpower); v(119, r.kind);
    }
};

// 329, 333, 334: a finished item placed.
struct CVQDeployDevelopmentEventData {
    VQ_FIXED_RECORD(62);
    CVQID owner;
    CVQID item;
    CVQID division;  // the division to create
    CVQID unit;      // the unit to join, or to create
    int32_t province = 0;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.owner); v(34, r.item); v(42, r.division); v(50, r.unit); v(58, r.province);
    }
};

// 408 (move), 409, 410, 411 (value), 495 (model): an item and a value.
struct CVQItemValueEventData {
    VQ_FIXED_RECORD(38);
    CVQID item;
    int32_t value = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.item); v(34, r.value); }
};

// 414: a research project to start.
struct CVQStartProjectEventData {
    VQ_FIXED_RECORD(58);
    CVQID country;
    CVQID technology;
    CVQID project;  // the new project's identity
    CVQID team;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.country); v(34, r.technology); v(42, r.project); v(50, r.team);
    }
};

// Two identities (42): 413 (country, project), 79 (receiving unit, merged unit), 248-250
// (carried land unit, carrying unit).
struct CVQTwoIdentityEventData {
    VQ_FIXED_RECORD(42);
    CVQID first;
    CVQID second;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.first); v(34, r.second); }
};

// A country and six values (54): 167/168 investments (floats), 163-166 block flags (ints),
// 171-174 automatic allocation (floats).
template <class Value>
struct CVQCountrySixEventData {
    VQ_FIXED_RECORD(54);
    int32_t country = 0;
    Value values[6] = {};
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.country);
        for (size_t i = 0; i < 6; ++i) v(30 + 4 * i, r.values[i]);
    }
};

// 499: a country and its four import weights (oil, energy, metal, rare materials).
struct CVQImportWeightsEventData {
    VQ_FIXED_RECORD(46);
    int32_t country = 0;
    float weights[4] = {};
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.country);
        for (size_t i = 0; i < 4; ++i) v(30 + 4 * i, r.weights[i]);
    }
};

// 169, 170: a country and its eight expense values.
struct CVQExpenseEventData {
    VQ_FIXED_RECORD(62);
    int32_t country = 0;
    float values[8] = {};
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.country);
        for (size_t i = 0; i < 8; ++i) v(30 + 4 * i, r.values[i]);
    }
};

// 112: a division to create.
struct CVQDivisionEventData {
    VQ_FIXED_RECORD(101);
    static constexpr size_t kNameField = 64;
    CVQID division;
    uint8_t type = 0;
    uint8_t brigade = 0;
    uint8_t model = 0;
    std::string name;  // empty: a generated name; 64 bytes, unterminated when full
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.division); v(34, r.type); v(35, r.brigade); v(36, r.model); v.Text(37, kNameField, false, r.name);
    }
};

// 113 (unit, division), 115 (division twice), 118 (division, brigade-carrying division), 119.
struct CVQAddDivisionEventData {
    VQ_FIXED_RECORD(48);
    CVQID first;
    CVQID second;
    int16_t province = 0;  // destination; 0 none
    int32_t days = -1;     // travel days; -1 none
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.first); v(34, r.second); v(42, r.province); v(44, r.days);
    }
};

// 114: a division lost. The killer is a division, a unit or a country {3, id}; null for none.
struct CVQKillDivisionEventData {
    VQ_FIXED_RECORD(43);
    CVQID division;
    CVQID killer;
    uint8_t disband = 0;  // 1: disbanded by its owner, not destroyed
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.division); v(34, r.killer); v(42, r.disband);
    }
};

// 60: a strategic redeployment.
struct CVQRedeployUnitEventData {
    VQ_FIXED_RECORD(36);
    CVQID unit;
    int16_t province = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.unit); v(34, r.province); }
};

// 108, 109, 111: a new army, air group or fleet.
struct CVQBuildUnitEventData {
    VQ_FIXED_RECORD(118);
    static constexpr size_t kNameField = 64;
    int32_t province = 0;  // base or port
    CVQID agent;           // null from the command methods
    CVQID unit;
    CVQID leader;          // null for none
    std::string name;      // 64 bytes, unterminated when full
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.province); v(30, r.agent); v(38, r.unit); v(46, r.leader); v.Text(54, kNameField, false, r.name);
    }
};

// 143, 188: a unit's controlling country.
struct CVQUnitControlEventData {
    VQ_FIXED_RECORD(39);
    CVQID unit;
    int32_t country = 0;
    uint8_t flag = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.unit); v(34, r.country); v(38, r.flag); }
};

// 501: an army's sea-transport marks: its transport target, its staging province (0 for none)
// and the invasion flag.
struct CVQInvasionMarksEventData {
    VQ_FIXED_RECORD(35);
    int32_t target = 0;
    int32_t staging = 0;
    uint8_t invasion = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.target); v(30, r.staging); v(34, r.invasion); }
};

// 335: a leader's promotion (35 bytes).
struct CVQPromoteLeaderEventData {
    VQ_FIXED_RECORD(35);
    CVQID leader;
    uint8_t flag = 1;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.leader); v(34, r.flag); }
};

// A leader (34): 152, 153, 155, and a received 335, whose block keeps its 35th byte.
struct CVQLeaderEventData {
    VQ_FIXED_RECORD(34);
    CVQID leader;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.leader); }
};

// 22, 226, 242, 265-281, 406, 480-482, 484-489, 491, 493, 498: a target and an acting country.
struct CVQTwoCountryEventData {
    VQ_FIXED_RECORD(37);
    int32_t target = 0;
    int32_t actor = 0;
    uint8_t bytes[3] = {};
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.target); v(30, r.actor);
        for (size_t i = 0; i < 3; ++i) v(34 + i, r.bytes[i]);
    }
};

// 211-213, 227-229: an annexation between the addressee and the country.
struct CVQAnnexationEventData {
    VQ_FIXED_RECORD(36);
    int32_t country = 0;
    int32_t value = 0;
    uint8_t bytes[2] = {};
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.country); v(30, r.value); v(34, r.bytes[0]); v(35, r.bytes[1]);
    }
};

// 210, 222, 223, 238, 239: an answer to a peace offer.
struct CVQPeaceOfferEventData {
    VQ_FIXED_RECORD(42);
    int32_t other = 0;
    CVQID offer;
    int32_t answering = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.other); v(30, r.offer); v(38, r.answering); }
};

// 202, 203, 214-221, 230-237: an alliance operation between two countries.
struct CVQAllianceEventData {
    VQ_FIXED_RECORD(43);
    // The two countries of the operation; which one acts depends on the code (the authority
    // table's row says where each request names its sender).
    int32_t first = 0;
    CVQID alliance;
    int32_t second = 0;  // the second identity {3, second}
    uint8_t flag = 0;    // 1 when a country leaves because war broke out with a member
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.first); v(30, r.alliance); v(38, r.second); v(42, r.flag);
    }
};

// 201: a new alliance.
struct CVQCreateAllianceEventData {
    VQ_FIXED_RECORD(64);
    CVQID alliance;
    int32_t founder = 0;
    SDateStamp date;  // the creation date
    int32_t value = 0;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(30, r.alliance); v(38, r.founder); v(43, r.date); v(60, r.value);
    }
};

// 207-209, 225, 241: a war between an attacker and a defender.
struct CVQWarEventData {
    VQ_FIXED_RECORD(59);
    CVQID war;
    CVQID attackerSide;
    CVQID defenderSide;
    int32_t attacker = 0;
    int32_t defender = 0;
    uint8_t flag = 0;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.war); v(34, r.attackerSide); v(42, r.defenderSide); v(50, r.attacker); v(54, r.defender);
        v(58, r.flag);
    }
};

// 186: the date from which the addressee may again send to the target.
struct CVQSetAllowedToSendDateEventData {
    VQ_FIXED_RECORD(46);
    int32_t target = 0;
    SDateStamp date;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.target); v(30, r.date); }
};

// 141: a new convoy.
struct CVQCreateConvoyEventData {
    VQ_FIXED_RECORD(51);
    CVQID convoy;
    int32_t escorts = 0;
    int32_t transports = 0;
    int32_t startPort = 0;
    int32_t endPort = 0;
    uint8_t flag = 0;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.convoy); v(34, r.escorts); v(38, r.transports); v(42, r.startPort); v(46, r.endPort);
        v(50, r.flag);
    }
};

// 142: a new trade convoy, for the trade agreement it serves.
struct CVQCreateTradeConvoyEventData {
    VQ_FIXED_RECORD(59);
    CVQCreateConvoyEventData convoy;  // its header is not used
    CVQID treaty;
    template <class V, class R> static void Fields(V& v, R& r) {
        CVQCreateConvoyEventData::Fields(v, r.convoy);
        v(51, r.treaty);
    }
};

// 371-375, 378: an amount of a resource (negative to take); province 0 or less: the stockpile.
struct CVQResourceEventData {
    VQ_FIXED_RECORD(34);
    float amount = 0.0f;
    int32_t province = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.amount); v(30, r.province); }
};

// An int and a flag (31): 243, 282, 420, 421 (a country or a tag); 63, 67, 68, 95, 130-132, 137,
// 182-184, 292, 298, 299 (a province); 379 (the other country).
struct CVQValueFlagEventData {
    VQ_FIXED_RECORD(31);
    int32_t value = 0;
    uint8_t flag = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.value); v(30, r.flag); }
};

// 381, 473, 474: one object.
struct CVQDynamicIDEventData {
    VQ_FIXED_RECORD(34);
    CVQID object;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.object); }
};

// 494: a detection of the addressed unit.
struct CVQUnitDetectedEventData {
    VQ_FIXED_RECORD(46);
    int32_t country = 0;
    SDateStamp date;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.country); v(30, r.date); }
};

// 483: partisans founded in a province.
struct CVQFoundPartisansEventData {
    VQ_FIXED_RECORD(41);
    int32_t target = 0;
    int32_t actor = 0;
    uint8_t bytes[3] = {};
    int32_t province = 0;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.target); v(30, r.actor);
        for (size_t i = 0; i < 3; ++i) v(34 + i, r.bytes[i]);
        v(37, r.province);
    }
};

// 490, 492: a minister position struck by espionage.
struct CVQAssassinMinisterEventData {
    VQ_FIXED_RECORD(40);
    int32_t target = 0;
    int32_t actor = 0;
    uint8_t bytes[2] = {};
    int32_t position = 0;
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.target); v(30, r.actor); v(34, r.bytes[0]); v(35, r.bytes[1]); v(36, r.position);
    }
};

// ---- Effect records: technologies, scripted effects and host decisions change a country ----------

// 392-394 (chances), 400, 401 (industry), 407 (efficiency): a value for the field the selector names.
struct CVQChanceModifierData {
    VQ_FIXED_RECORD(34);
    float value = 0.0f;
    int32_t selector = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.value); v(30, r.selector); }
};

// 416: an entry of the unit modifier table, row (unit type) by column (modifier).
struct CVQUnitModifierData {
    VQ_FIXED_RECORD(38);
    float value = 0.0f;
    int32_t row = 0;
    int32_t column = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.value); v(30, r.row); v(34, r.column); }
};

// 384 (division type), 385 (brigade type): one statistic of the type's divisions and template.
struct CVQUpdateDivisionData {
    VQ_FIXED_RECORD(43);
    float value = 0.0f;
    int32_t templatesOnly = 0;  // non-zero: the divisions are left alone
    int32_t type = 0;
    int32_t stat = 0;           // 0..34
    uint8_t percent = 0;        // stats 15 and 16: the value is a percentage of the base model's
    template <class V, class R> static void Fields(V& v, R& r) {
        v(26, r.value); v(30, r.templatesOnly); v(34, r.type); v(38, r.stat); v(42, r.percent);
    }
};

// 386: a model number that becomes available for a division or brigade type.
struct CVQNewModelData {
    VQ_FIXED_RECORD(35);
    int16_t model = 0;
    int32_t type = 0;
    uint8_t brigade = 0;  // 1: a brigade type
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.model); v(30, r.type); v(34, r.brigade); }
};

// 387: a division or brigade type allowed (value 1) or not (0).
struct CVQActivateDivisionTypeData {
    VQ_FIXED_RECORD(32);
    int32_t type = 0;
    uint8_t value = 0;
    uint8_t brigade = 0;  // 1: a brigade type
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.type); v(30, r.value); v(31, r.brigade); }
};

// 453: an amount of a province's resource output (0 oil, 1 energy, 2 metal, 3 rare materials).
struct CVQAddProvResourceEventData {
    VQ_FIXED_RECORD(38);
    int32_t resource = 0;
    int32_t province = 0;
    float amount = 0.0f;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.resource); v(30, r.province); v(34, r.amount); }
};

// 343: how many ministers and leaders a purge removes.
struct CVQPurgeEventData {
    VQ_FIXED_RECORD(34);
    int32_t ministers = 0;
    int32_t leaders = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.ministers); v(30, r.leaders); }
};

// 418: a port that changes hands, and the country that takes it.
struct CVQPortTakeoverEventData {
    VQ_FIXED_RECORD(35);
    int32_t province = 0;
    int32_t country = 0;
    template <class V, class R> static void Fields(V& v, R& r) { v(26, r.province); v(30, r.country); }
};

#undef VQ_FIXED_RECORD

using CVQPrioDevelopmentEventData = CVQItemValueEventData;
using CVQChangeDevelopmentLengthEventData = CVQItemValueEventData;
using CVQUpgradeDevelopmentEventData = CVQItemValueEventData;
using CVQProjectEventData = CVQTwoIdentityEventData;
using CVQUnitMergeEventData = CVQTwoIdentityEventData;
using CVQParatroopEventData = CVQTwoIdentityEventData;
using CVQInvestmentEventData = CVQCountrySixEventData<float>;
using CVQResourceBlockEventData = CVQCountrySixEventData<int32_t>;
using CVQMinAllocEventData = CVQCountrySixEventData<float>;
using CVQMaxAllocEventData = CVQCountrySixEventData<float>;
using CVQCountryEventData = CVQValueFlagEventData;
using CVQProvEventData = CVQValueFlagEventData;
using CVQPeaceEventData = CVQValueFlagEventData;
using CVQIndustrialModifierData = CVQChanceModifierData;
using CVQEfficiencyModifierData = CVQChanceModifierData;
using CVQTransferDivisionEventData = CVQIdentityEventData;

// ---- Classes -----------------------------------------------------------------------------------
// Built from their record (see CommandHeader), or from a received block.

#define VQ_COMMAND_EVENT(Name, Record)                     \
    class Name : public CVQEventTemplate<Record> {         \
    public:                                                \
        using CVQEventTemplate::CVQEventTemplate;          \
    }

VQ_COMMAND_EVENT(CVQPolicyEvent, CVQPolicyEventData);
VQ_COMMAND_EVENT(CVQChangeMinisterEvent, CVQChangeMinisterEventData);
VQ_COMMAND_EVENT(CVQChangeIdeaEvent, CVQChangeIdeaEventData);
VQ_COMMAND_EVENT(CVQDeployDevelopmentEvent, CVQDeployDevelopmentEventData);
VQ_COMMAND_EVENT(CVQPrioDevelopmentEvent, CVQPrioDevelopmentEventData);
VQ_COMMAND_EVENT(CVQChangeDevelopmentLengthEvent, CVQChangeDevelopmentLengthEventData);
VQ_COMMAND_EVENT(CVQUpgradeDevelopmentEvent, CVQUpgradeDevelopmentEventData);
VQ_COMMAND_EVENT(CVQStartProjectEvent, CVQStartProjectEventData);
VQ_COMMAND_EVENT(CVQProjectEvent, CVQProjectEventData);
VQ_COMMAND_EVENT(CVQInvestmentEvent, CVQInvestmentEventData);
VQ_COMMAND_EVENT(CVQResourceBlockEvent, CVQResourceBlockEventData);
VQ_COMMAND_EVENT(CVQExpenseEvent, CVQExpenseEventData);
VQ_COMMAND_EVENT(CVQMinAllocEvent, CVQMinAllocEventData);
VQ_COMMAND_EVENT(CVQImportWeightsEvent, CVQImportWeightsEventData);
VQ_COMMAND_EVENT(CVQMaxAllocEvent, CVQMaxAllocEventData);
VQ_COMMAND_EVENT(CVQAddDivisionEvent, CVQAddDivisionEventData);
VQ_COMMAND_EVENT(CVQKillDivisionEvent, CVQKillDivisionEventData);
VQ_COMMAND_EVENT(CVQRedeployUnitEvent, CVQRedeployUnitEventData);
VQ_COMMAND_EVENT(CVQBuildArmyEvent, CVQBuildUnitEventData);
VQ_COMMAND_EVENT(CVQBuildAirEvent, CVQBuildUnitEventData);
VQ_COMMAND_EVENT(CVQBuildFleetEvent, CVQBuildUnitEventData);
VQ_COMMAND_EVENT(CVQUnitMergeEvent, CVQUnitMergeEventData);
VQ_COMMAND_EVENT(CVQParatroopEvent, CVQParatroopEventData);
VQ_COMMAND_EVENT(CVQUnitControlEvent, CVQUnitControlEventData);
VQ_COMMAND_EVENT(CVQInvasionMarksEvent, CVQInvasionMarksEventData);
VQ_COMMAND_EVENT(CVQPromoteLeaderEvent, CVQPromoteLeaderEventData);
VQ_COMMAND_EVENT(CVQLeaderEvent, CVQLeaderEventData);
VQ_COMMAND_EVENT(CVQTwoCountryEvent, CVQTwoCountryEventData);
VQ_COMMAND_EVENT(CVQCreateAllianceEvent, CVQCreateAllianceEventData);
VQ_COMMAND_EVENT(CVQSetAllowedToSendDateEvent, CVQSetAllowedToSendDateEventData);
VQ_COMMAND_EVENT(CVQCreateConvoyEvent, CVQCreateConvoyEventData);
VQ_COMMAND_EVENT(CVQCreateTradeConvoyEvent, CVQCreateTradeConvoyEventData);
VQ_COMMAND_EVENT(CVQResourceEvent, CVQResourceEventData);
VQ_COMMAND_EVENT(CVQCountryEvent, CVQCountryEventData);
VQ_COMMAND_EVENT(CVQProvEvent, CVQProvEventData);
VQ_COMMAND_EVENT(CVQPeaceEvent, CVQPeaceEventData);
VQ_COMMAND_EVENT(CVQDeactivateTechEvent, CVQIntData);
VQ_COMMAND_EVENT(CVQDynamicIDEvent, CVQDynamicIDEventData);
VQ_COMMAND_EVENT(CVQUnitDetectedEvent, CVQUnitDetectedEventData);
VQ_COMMAND_EVENT(CVQFoundPartisansEvent, CVQFoundPartisansEventData);
VQ_COMMAND_EVENT(CVQAssassinMinisterEvent, CVQAssassinMinisterEventData);

// Effect events (a block of their own).
VQ_COMMAND_EVENT(CVQChanceModifierEvent, CVQChanceModifierData);
VQ_COMMAND_EVENT(CVQUnitModifierEvent, CVQUnitModifierData);
VQ_COMMAND_EVENT(CVQUpdateDivisionEvent, CVQUpdateDivisionData);
VQ_COMMAND_EVENT(CVQNewModelEvent, CVQNewModelData);
VQ_COMMAND_EVENT(CVQActivateDivisionTypeEvent, CVQActivateDivisionTypeData);
VQ_COMMAND_EVENT(CVQAddProvResourceEvent, CVQAddProvResourceEventData);
VQ_COMMAND_EVENT(CVQPurgeEvent, CVQPurgeEventData);
VQ_COMMAND_EVENT(CVQPortTakeoverEvent, CVQPortTakeoverEventData);

#undef VQ_COMMAND_EVENT

// 328. The full form sets every field; the short form zeroes the further brigade slots and their
// models. Both go to the production and research server.
class CVQDevelopmentEvent : public CVQEventTemplate<CVQDevelopmentEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    static std::unique_ptr<CVQDevelopmentEvent> MakeFull(CVQDevelopmentEventData record);
    static std::unique_ptr<CVQDevelopmentEvent> MakeSimple(uint8_t type, uint8_t brigade, uint16_t province,
                                                           const std::string& name, uint8_t model,
                                                           uint8_t brigadeModel, uint8_t count, int32_t kind,
                                                           int32_t days, float cost, float manpower,
                                                           const CVQID& item, const CVQID& owner);
};

// 112. Besides its block it carries an identity of its own, which its sender and the factory
// both leave at {0, 0}.
class CVQDivisionEvent : public CVQEventTemplate<CVQDivisionEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    const CVQID& GetOwnID() const { return m_ownID; }
    void SetOwnID(const CVQID& id) { m_ownID = id; }

private:
    CVQID m_ownID;
};

// The classes whose second identity is a country of their payload.
class CVQAnnexationEvent : public CVQEventTemplate<CVQAnnexationEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQID GetSecondID() const override;
};

class CVQPeaceOfferEvent : public CVQEventTemplate<CVQPeaceOfferEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQID GetSecondID() const override;
};

class CVQAllianceEvent : public CVQEventTemplate<CVQAllianceEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQID GetSecondID() const override;
};

class CVQWarEvent : public CVQEventTemplate<CVQWarEventData> {
public:
    using CVQEventTemplate::CVQEventTemplate;
    CVQID GetSecondID() const override;
};
