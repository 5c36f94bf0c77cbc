/*
 * Loads, stores and writes the stat models of land, air and naval units, and converts type numbers
 * to and from keywords and text keys. Key tables tie each script key to a slot in values or to a
 * named field; StoreKey, the ToScript methods and DivisionTemplateValue all go through them, so
 * reading, writing and lookup agree on where a value lives. ReadBlock takes the pairs first and
 * derives missing stocks afterwards. The day counts used there must match ConsumptionStockDays,
 * which the consumption setters use to move the same stocks later.
 */
#include "military/DivisionTemplate.h"

#include "core/Keywords.h"
#include "core/Text.h"
#include "core/Utilities.h"
#include "persistence/ScriptReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The position is the type number, so the order is fixed: "infantry" is 0 and "transport" is 30.
// kDivisionStems below follows the same order, and the two must change together.
constexpr const char* kDivisionKeywords[kDivisionTypeCount] = {
    "infantry",
    "cavalry",
    "motorized",
    "mechanized",
    "light_armor",
    "armor",
    "paratrooper",
    "marine",
    "bergsjaeger",
    "garrison",
    "hq",
    "militia",
    "multi_role",
    "interceptor",
    "strategic_bomber",
    "tactical_bomber",
    "naval_bomber",
    "cas",
    "transport_plane",
    "flying_bomb",
    "flying_rocket",
    "battleship",
    "light_cruiser",
    "heavy_cruiser",
    "battlecruiser",
    "destroyer",
    "carrier",
    "escort_carrier",
    "submarine",
    "nuclear_submarine",
    "transport",
};

// Indexed by brigade type, in step with kBrigadeStems: "none" is 0, "engineer" is 13 and "b_u20"
// is 50. IndexOf compares each entry up to the count, so the table may have no null gaps.
constexpr const char* kBrigadeKeywords[kBrigadeTypeCount] = {
    "none",
    "artillery",
    "sp_artillery",
    "rocket_artillery",
    "sp_rct_artillery",
    "anti_tank",
    "tank_destroyer",
    "light_armor_brigade",
    "heavy_armor",
    "super_heavy_armor",
    "armored_car",
    "anti_air",
    "police",
    "engineer",
    "cag",
    "escort",
    "naval_asw",
    "naval_anti_air_s",
    "naval_radar_s",
    "naval_fire_controll_s",
    "naval_improved_hull_s",
    "naval_torpedoes_s",
    "naval_anti_air_l",
    "naval_radar_l",
    "naval_fire_controll_l",
    "naval_improved_hull_l",
    "naval_torpedoes_l",
    "naval_mines",
    "naval_sa_l",
    "naval_spotter_l",
    "naval_spotter_s",
    "b_u1",
    "b_u2",
    "b_u3",
    "b_u4",
    "b_u5",
    "b_u6",
    "b_u7",
    "b_u8",
    "b_u9",
    "b_u10",
    "b_u11",
    "b_u12",
    "b_u13",
    "b_u14",
    "b_u15",
    "b_u16",
    "b_u17",
    "b_u18",
    "b_u19",
    "b_u20",
};

// Stems of the brigade text keys, types 1..50; type 7 has keys of its own.
constexpr const char* kBrigadeStems[kBrigadeTypeCount] = {
    nullptr,
    "ARTILLERY",
    "SP_ARTILLERY",
    "ROCKET_ARTILLERY",
    "SP_ROCKET_ARTILLERY",
    "ANTITANK",
    "TANK_DESTROYER",
    nullptr,
    "HEAVY_ARMOR",
    "SUPER_HEAVY_ARMOR",
    "ARMORED_CAR",
    "ANTIAIR",
    "POLICE",
    "ENGINEER",
    "CAG",
    "ESCORT",
    "NAVAL_ASW",
    "NAVAL_ANTI_AIR_S",
    "NAVAL_RADAR_S",
    "NAVAL_FIRE_CONTROLL_S",
    "NAVAL_IMPROVED_HULL_S",
    "NAVAL_TORPEDOES_S",
    "NAVAL_ANTI_AIR_L",
    "NAVAL_RADAR_L",
    "NAVAL_FIRE_CONTROLL_L",
    "NAVAL_IMPROVED_HULL_L",
    "NAVAL_TORPEDOES_L",
    "NAVAL_MINES",
    "NAVAL_SA_L",
    "NAVAL_SPOTTER_L",
    "NAVAL_SPOTTER_S",
    "B_U1",
    "B_U2",
    "B_U3",
    "B_U4",
    "B_U5",
    "B_U6",
    "B_U7",
    "B_U8",
    "B_U9",
    "B_U10",
    "B_U11",
    "B_U12",
    "B_U13",
    "B_U14",
    "B_U15",
    "B_U16",
    "B_U17",
    "B_U18",
    "B_U19",
    "B_U20",
};

// Where a key stores its value: one of the 18 values, or a named field.
enum EField : int {
    // The named fields start at 100, well clear of the slots 0..17, so a single int can hold
    // either sort and FieldOf can tell them apart by range.
    kCost = 100,
    kBuildTime,
    kManpower,
    kUpgradeTime,
    kUpgradeCost,
    kMaxSupply,
    kMaxOil,
    kTransportWeight,
    kSpeedCapArt,
    kSpeedCapEng,
    kSpeedCapAa,
    kSpeedCapAt,
    kTransportCapability,
    kRange,
};

// Ties a script key to its storage: field is an index into values or an EField number.
struct SKey {
    const char* key;
    int field;
};

// Keys every kind reads, before its own.
constexpr SKey kCommonKeys[] = {
    {"defaultorganisation", 0},
    {"morale", 1},
    {"airattack", 2},
    {"airdefence", 3},
    {"maxspeed", 4},
    {"supplyconsumption", 5},
    {"fuelconsumption", 6},
    {"cost", kCost},
    {"buildtime", kBuildTime},
    {"manpower", kManpower},
    {"upgrade_time_factor", kUpgradeTime},
    {"upgrade_cost_factor", kUpgradeCost},
    {"max_supply_stock", kMaxSupply},
    {"max_oil_stock", kMaxOil},
};
// Slots from 7 up change meaning with the kind: slot 9 is softattack here but hardattack in the
// air table. Code that reads values directly must know the kind first; only slots 0..6 are common
// to all three.
constexpr SKey kLandKeys[] = {
    {"softness", 7},
    {"hardattack", 8},
    {"softattack", 9},
    {"artillery_bombardment", 10},
    {"defensiveness", 11},
    {"toughness", 12},
    {"suppression", 13},
    {"transportweight", kTransportWeight},
    {"speed_cap_art", kSpeedCapArt},
    {"speed_cap_eng", kSpeedCapEng},
    {"speed_cap_aa", kSpeedCapAa},
    {"speed_cap_at", kSpeedCapAt},
};
// "range" uses kRange rather than a plain 12. It still lands in values[12], but the separate
// number lets StoreKey recognise it and fill baseRange too.
constexpr SKey kAirKeys[] = {
    {"strategicattack", 7},
    {"softattack", 8},
    {"hardattack", 9},
    {"navalattack", 10},
    {"surfacedefence", 11},
    {"range", kRange},
    {"surfacedetectioncapability", 13},
    {"airdetectioncapability", 14},
    {"transportcapability", kTransportCapability},
};
// "range" is the plain slot 12 here, so reading it sets values[12] and leaves baseRange as it was.
constexpr SKey kNavalKeys[] = {
    {"seaattack", 7},
    {"convoyattack", 8},
    {"subattack", 9},
    {"shorebombardment", 10},
    {"seadefence", 11},
    {"range", 12},
    {"surfacedetectioncapability", 13},
    {"airdetectioncapability", 14},
    {"subdetectioncapability", 15},
    {"visibility", 16},
    {"distance", 17},
    {"transportcapability", kTransportCapability},
};

// Turns a field number into the address of its float. It gives null for kBuildTime, whose member
// is an int, and for an unknown number such as -1. StoreKey and Write dereference the result
// without a check, so they must handle kBuildTime first and be given only fields from the key
// tables.
float* FieldOf(CDivisionTemplate& t, int field) {
    if (field >= 0 && field < CDivisionTemplate::kValueCount) return &t.values[field];
    switch (field) {
        case kCost:
            return &t.cost;
        case kManpower:
            return &t.manpower;
        case kUpgradeTime:
            return &t.upgradeTimeFactor;
        case kUpgradeCost:
            return &t.upgradeCostFactor;
        case kMaxSupply:
            return &t.maxSupplyStock;
        case kMaxOil:
            return &t.maxOilStock;
        case kTransportWeight:
            return &t.transportWeight;
        case kSpeedCapArt:
            return &t.speedCapArt;
        case kSpeedCapEng:
            return &t.speedCapEng;
        case kSpeedCapAa:
            return &t.speedCapAa;
        case kSpeedCapAt:
            return &t.speedCapAt;
        case kTransportCapability:
            return &t.transportCapability;
        case kRange:
            return &t.values[12];
        default:
            return nullptr;
    }
}

// Stores the value under the first entry that matches the key, and returns false when none does so
// that the caller can try another table.
template <size_t N>
bool StoreKey(CDivisionTemplate& t, const SKey (&table)[N], const char* key, const char* value) {
    for (const SKey& entry : table) {
        if (!EqualNoCase(entry.key, key)) continue;
        // This test has to come before the FieldOf call, which returns null for buildtime.
        if (entry.field == kBuildTime) {
            t.buildTime = ParseScriptInt(value);
        } else {
            *FieldOf(t, entry.field) = ParseScriptFloat(value);
            // Keeps a second copy of the range as read, so a later change to values[12] does not
            // disturb baseRange.
            if (entry.field == kRange) t.baseRange = t.values[12];
        }
        return true;
    }
    return false;
}

// One pair of the writer: buildtime as an integer, every other key as a float.
void Write(CLSList& list, const char* key, CDivisionTemplate& t, int field, bool always) {
    if (field == kBuildTime) {
        // A zero is left out unless always is set. A left-out key keeps the template's starting
        // value when the block is read back, which is 0 for buildtime.
        if (always || t.buildTime != 0)
            list.Add(new CLSymbol(LookupKeywordId(key), new CLInteger(t.buildTime)));
        return;
    }
    const float value = *FieldOf(t, field);
    if (always || value != 0.0f) list.Add(new CLSymbol(LookupKeywordId(key), new CLFloat(value)));
}

// Searches the common keys before the kind's own, the same order ReadKey uses, so a key is written
// from the field it would be read into. A key in neither table gives -1.
int FieldOfKey(const char* key, const SKey* own, size_t ownCount) {
    for (const SKey& entry : kCommonKeys)
        if (EqualNoCase(entry.key, key)) return entry.field;
    for (size_t i = 0; i < ownCount; ++i)
        if (EqualNoCase(own[i].key, key)) return own[i].field;
    return -1;
}

// The field of each written key, looked up once: every country writes its templates.
template <size_t Count, size_t N>
std::array<int, Count> FieldsOfKeys(const char* const (&keys)[Count], const SKey (&own)[N]) {
    // A key missing from both tables would leave -1 here, and Write would then dereference null.
    // Add a key to its table before adding it to a ToScript list.
    std::array<int, Count> fields{};
    for (size_t i = 0; i < Count; ++i) fields[i] = FieldOfKey(keys[i], own, N);
    return fields;
}

// Writes the pairs in the order of keys, with fields[i] belonging to keys[i]. Zero values are
// skipped below index alwaysFrom and written from there on; alwaysAll writes them all. The
// returned list is newly allocated and is not kept here, so it passes to the caller.
template <size_t Count>
CLSList* WriteKeys(CDivisionTemplate& t, const char* const (&keys)[Count], const std::array<int, Count>& fields,
                   bool alwaysAll, int alwaysFrom) {
    auto* list = new CLSList;
    for (size_t i = 0; i < Count; ++i)
        Write(*list, keys[i], t, fields[i], alwaysAll || static_cast<int>(i) >= alwaysFrom);
    return list;
}

int IndexOf(const char* const* table, int count, const char* text) {
    // Null text counts as unknown, which lets the FromText functions accept it.
    if (!text) return -1;
    for (int i = 0; i < count; ++i)
        if (EqualNoCase(table[i], text)) return i;
    return -1;
}

}  // namespace

int CDivisionTemplate::ReadBlock(CScriptReader& reader, const char* failMessage, float supplyDays,
                                 float oilDays) {
    // A value of -1 marks a stock as not given. A stock of 0 in the block is therefore kept, while
    // a negative one is treated as missing and derived below.
    maxSupplyStock = -1.0f;
    maxOilStock = -1.0f;
    for (;;) {
        const int result = reader.ReadAssignment();
        if (result == 1) {
            if (!ReadKey(reader.GetKey().GetText(), reader.GetValue().GetText())) reader.Fail(failMessage);
            continue;
        }
        // A result other than 1 ends the loop only when the reader reports the end of the block;
        // otherwise reading goes on with the next assignment.
        if (reader.EndsBlock()) break;
    }
    // This waits until the whole block is read, because supplyconsumption may come after other
    // keys or not at all. A land model with a consumption of 2 and no stock key gets 2 * 14 = 28.
    if (maxSupplyStock < 0.0f) maxSupplyStock = values[5] * supplyDays;
    if (maxOilStock < 0.0f) maxOilStock = values[6] * oilDays;
    return 0;
}

// The common table is tried first and the kind's own only if it had no match, so a key present in
// both would go to the common field.
bool CLandDivisionTemplate::ReadKey(const char* key, const char* value) {
    return StoreKey(*this, kCommonKeys, key, value) || StoreKey(*this, kLandKeys, key, value);
}
bool CAirDivisionTemplate::ReadKey(const char* key, const char* value) {
    return StoreKey(*this, kCommonKeys, key, value) || StoreKey(*this, kAirKeys, key, value);
}
bool CNavalDivisionTemplate::ReadKey(const char* key, const char* value) {
    return StoreKey(*this, kCommonKeys, key, value) || StoreKey(*this, kNavalKeys, key, value);
}

int CLandDivisionTemplate::Read(CScriptReader& reader) {
    // The two day counts repeat ConsumptionStockDays for kind 2; a change to one needs the same
    // change in the other. The air and naval versions below pair up in the same way with kinds 1
    // and 4.
    return ReadBlock(reader, "Unknown Type in LandDivision", 14.0f, 7.0f);
}
int CAirDivisionTemplate::Read(CScriptReader& reader) {
    return ReadBlock(reader, "Unknown Type in AirDivision", 14.0f, 14.0f);
}
int CNavalDivisionTemplate::Read(CScriptReader& reader) {
    return ReadBlock(reader, "Unknown Type in NavalDivision", 90.0f, 30.0f);
}

// Writes the land keys in a fixed order and leaves out zeros, except for the two stocks at the
// end.
CLSList* CLandDivisionTemplate::ToScript() {
    static constexpr const char* kKeys[] = {
        "buildtime",
        "cost",
        "manpower",
        "upgrade_time_factor",
        "upgrade_cost_factor",
        "maxspeed",
        "supplyconsumption",
        "fuelconsumption",
        "defensiveness",
        "toughness",
        "softness",
        "suppression",
        "airdefence",
        "airattack",
        "softattack",
        "hardattack",
        "transportweight",
        "defaultorganisation",
        "morale",
        "speed_cap_art",
        "speed_cap_eng",
        "speed_cap_aa",
        "speed_cap_at",
        "artillery_bombardment",
        "max_supply_stock",
        "max_oil_stock",
    };
    constexpr size_t kCount = sizeof kKeys / sizeof kKeys[0];
    // Looked up on the first call and shared by all later ones, which is sound because the key
    // lists and tables are constant.
    static const auto kFields = FieldsOfKeys(kKeys, kLandKeys);
    // With 26 keys, kCount - 2 is 24, the index of max_supply_stock, so both stocks are written
    // even at 0. Without that, ReadBlock would find the key missing and refill an empty stock from
    // the consumption. The stocks must stay the last two keys.
    return WriteKeys(*this, kKeys, kFields, false, static_cast<int>(kCount) - 2);
}

CLSList* CAirDivisionTemplate::ToScript() {
    static constexpr const char* kKeys[] = {
        "buildtime",
        "cost",
        "manpower",
        "upgrade_time_factor",
        "upgrade_cost_factor",
        "maxspeed",
        "supplyconsumption",
        "fuelconsumption",
        "surfacedetectioncapability",
        "airdetectioncapability",
        "surfacedefence",
        "airdefence",
        "airattack",
        "strategicattack",
        "softattack",
        "hardattack",
        "navalattack",
        "transportcapability",
        "range",
        "defaultorganisation",
        "morale",
        "max_supply_stock",
        "max_oil_stock",
    };
    static const auto kFields = FieldsOfKeys(kKeys, kAirKeys);
    // Writes zeros as well for all air keys; with alwaysAll set, the last argument has no effect.
    return WriteKeys(*this, kKeys, kFields, true, 0);
}

CLSList* CNavalDivisionTemplate::ToScript() {
    static constexpr const char* kKeys[] = {
        "buildtime",
        "cost",
        "manpower",
        "upgrade_time_factor",
        "upgrade_cost_factor",
        "maxspeed",
        "supplyconsumption",
        "fuelconsumption",
        "surfacedetectioncapability",
        "airdetectioncapability",
        "subdetectioncapability",
        "visibility",
        "seadefence",
        "airdefence",
        "seaattack",
        "subattack",
        "convoyattack",
        "shorebombardment",
        "airattack",
        "transportcapability",
        "range",
        "distance",
        "defaultorganisation",
        "morale",
        "max_supply_stock",
        "max_oil_stock",
    };
    constexpr size_t kCount = sizeof kKeys / sizeof kKeys[0];
    static const auto kFields = FieldsOfKeys(kKeys, kNavalKeys);
    // A threshold of kCount lies past the last index, so no naval key is forced out and zeros are
    // skipped throughout.
    return WriteKeys(*this, kKeys, kFields, false, static_cast<int>(kCount));
}

namespace {
template <size_t N>
const float* FindValue(const CDivisionTemplate& t, const SKey (&table)[N], const char* key) {
    for (const SKey& entry : table)
        if (EqualNoCase(entry.key, key) && entry.field != kBuildTime)
            return FieldOf(const_cast<CDivisionTemplate&>(t), entry.field);
    return nullptr;
}
}  // namespace

// Tries the common keys, then the table of the model's kind. The kind decides the slot:
// "hardattack" is values[8] for land and values[9] for air. A null key, a key of another kind and
// "buildtime" all give 0, so a result of 0 does not prove that the key exists.
float DivisionTemplateValue(const CDivisionTemplate& model, const char* key) {
    if (!key) return 0.0f;
    const float* value = FindValue(model, kCommonKeys, key);
    if (!value) {
        if (model.kind == 1) value = FindValue(model, kAirKeys, key);
        if (model.kind == 2) value = FindValue(model, kLandKeys, key);
        if (model.kind == 4) value = FindValue(model, kNavalKeys, key);
    }
    return value ? *value : 0.0f;
}

// The object comes from new and is not recorded here, so the caller has to take ownership.
CDivisionTemplate* MakeDivisionTemplate(int kind) {
    switch (kind) {
        case 1:
            return new CAirDivisionTemplate;
        case 2:
            return new CLandDivisionTemplate;
        case 4:
            return new CNavalDivisionTemplate;
        default:
            return nullptr;
    }
}

const char* DivisionTypeKeyword(int type) {
    return type >= 0 && type < kDivisionTypeCount ? kDivisionKeywords[type] : nullptr;
}
const char* BrigadeTypeKeyword(int type) {
    return type >= 0 && type < kBrigadeTypeCount ? kBrigadeKeywords[type] : nullptr;
}

int DivisionTypeFromText(const char* text) {
    // The plural is not in the keyword table, so it is matched ahead of the search. It reads as 30
    // but is written back as "transport".
    if (text && EqualNoCase(text, "transports")) return 30;
    const int type = IndexOf(kDivisionKeywords, kDivisionTypeCount, text);
    return type < 0 ? kNoDivisionType : type;
}
int BrigadeTypeFromText(const char* text) {
    const int type = IndexOf(kBrigadeKeywords, kBrigadeTypeCount, text);
    return type < 0 ? kNoBrigadeType : type;
}
int DivisionTypeFromToken(int32_t keywordId) {
    // The id is checked before it indexes g_keywordNames, and kLastKeywordId itself is still
    // valid. A keyword that names no division type also ends as kNoDivisionType.
    return keywordId >= 0 && keywordId <= kLastKeywordId ? DivisionTypeFromText(g_keywordNames[keywordId])
                                                         : kNoDivisionType;
}
int BrigadeTypeFromToken(int32_t keywordId) {
    return keywordId >= 0 && keywordId <= kLastKeywordId ? BrigadeTypeFromText(g_keywordNames[keywordId])
                                                         : kNoBrigadeType;
}
int32_t DivisionTypeToToken(int type) {
    // Type 0 and an out-of-range type both use entry 0, so an unknown type such as 31 is written
    // as "infantry" and reads back as 0.
    return LookupKeywordId(kDivisionKeywords[type >= 1 && type <= 30 ? type : 0]);
}
int32_t BrigadeTypeToToken(int type) {
    return LookupKeywordId(kBrigadeKeywords[type >= 1 && type <= 50 ? type : 0]);
}

namespace {
// The stems of the division types' text keys, by type.
constexpr const char* kDivisionStems[kDivisionTypeCount] = {
    "INFANTRY", "CAVALRY", "MOTORIZED", "MECHANIZED", "LIGHT_ARMOR", "ARMOR", "PARATROOPER", "MARINE",
    "BERGSJAEGER", "GARRISON", "HQ", "MILITIA", "MULTI_ROLE", "INTERCEPTOR", "STRATEGIC_BOMBER",
    "TACTICAL_BOMBER", "NAVAL_BOMBER", "CAS", "TRANSPORT_PLANE", "FLYING_BOMB", "FLYING_ROCKET", "BATTLESHIP",
    "LIGHT_CRUISER", "HEAVY_CRUISER", "BATTLECRUISER", "DESTROYER", "CARRIER", "ESCORT_CARRIER", "SUBMARINE",
    "NUCLEAR_SUBMARINE", "TRANSPORT",
};
}  // namespace

// Joins prefix and stem: "NAME_" with type 8 gives "NAME_BERGSJAEGER". A type outside the table
// gives an empty string, which LookupKey turns into null. The prefix must not be null.
std::string DivisionTypeTextKey(const char* prefix, int type) {
    if (type < 0 || type >= kDivisionTypeCount) return {};
    return std::string(prefix) + kDivisionStems[type];
}

float ConsumptionStockDays(int kind, bool fuel) {
    // Kinds 4 and 1 are handled first; any other kind falls through to the land figures.
    if (kind == 4) return fuel ? 30.0f : 90.0f;
    if (kind == 1) return 14.0f;
    return fuel ? 7.0f : 14.0f;
}

// Changes a consumption and carries the stock along. With 14 days, raising a consumption of 2 to 3
// moves a stock of 28 to 28 + 1 * 14 = 42, so a partly used stock keeps its shortfall instead of
// being refilled.
void MoveConsumptionStock(float& consumption, float& stock, float x, float days) {
    x = std::max(0.0f, x);
    // A stock below 0 is not computed yet (-1): it starts from the new consumption.
    stock = stock < 0.0f ? x * days : stock + (x - consumption) * days;
    // A cut can exceed what is left: a stock of 10 with consumption going from 2 to 1 gives 10 -
    // 14 = -4, and is reset to 14. It must not stay negative, since that would mark it as not
    // computed.
    if (stock < 0.0f) stock = x * days;
    // Assigned last, because the stock change above needs the old consumption.
    consumption = x;
}

void CDivisionTemplate::SetSupplyConsumption(float x) {
    // Slot 5 is supplyconsumption and slot 6 fuelconsumption for all three kinds, as both come
    // from the common table.
    MoveConsumptionStock(values[5], maxSupplyStock, x, ConsumptionStockDays(kind, false));
}

void CDivisionTemplate::SetFuelConsumption(float x) {
    MoveConsumptionStock(values[6], maxOilStock, x, ConsumptionStockDays(kind, true));
}

std::string BrigadeTypeTextKey(const char* prefix, int type) {
    if (type < 1 || type >= kBrigadeTypeCount) return {};
    // Type 7 has a null stem, so it must be handled before the concatenation at the end. Its three
    // key forms differ: "NAME_LIGHT_ARMOR", which is also the name key of division type 4,
    // "SNAME_LIGHT_ARMOR_BRI", and an ending of "LIGHT_ARMOR_BRIG" for other prefixes.
    if (type == 7) {
        const std::string p(prefix);
        if (p == "NAME_") return "NAME_LIGHT_ARMOR";
        if (p == "SNAME_") return "SNAME_LIGHT_ARMOR_BRI";
        return p + "LIGHT_ARMOR_BRIG";
    }
    return std::string(prefix) + kBrigadeStems[type];
}

namespace {
const char* LookupKey(const std::string& key) {
    // An empty key means the type was out of range; it gives null without consulting the text
    // table.
    return key.empty() ? nullptr : g_text.Lookup(key.c_str());
}
}  // namespace

const char* GetDivisionTypeName(int type) {
    return LookupKey(DivisionTypeTextKey("NAME_", type));
}
const char* GetDivisionTypeShortName(int type) {
    return LookupKey(DivisionTypeTextKey("SNAME_", type));
}
const char* GetDivisionTypeDescription(int type) {
    return LookupKey(DivisionTypeTextKey("LDESC_", type));
}
const char* GetBrigadeTypeName(int type) {
    return LookupKey(BrigadeTypeTextKey("NAME_", type));
}
const char* GetBrigadeTypeShortName(int type) {
    return LookupKey(BrigadeTypeTextKey("SNAME_", type));
}
const char* GetBrigadeTypeShortDescription(int type) {
    return LookupKey(BrigadeTypeTextKey("SDESC_", type));
}
const char* GetBrigadeTypeDescription(int type) {
    return LookupKey(BrigadeTypeTextKey("LDESC_", type));
}
