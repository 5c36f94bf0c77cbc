// The division block: a division inside its unit's block or in a country's deployment pool. A
// saved game's division is taken as it stands; a scenario's takes its model's values from the
// rules and starts with full stocks.
#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/ScriptTree.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptPair.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <iterator>
#include <string>

namespace {

using FloatMember = float CDivision::*;

// Ties one script key to one float member. ToScript walks the tables of these rows and Read
// searches them, so a row added here is both written and accepted, and its place in the table sets
// its place in the output.
struct SValueKey {
    const char* key;
    FloatMember field;
};

// The kind values, in the order the writer gives them.
constexpr SValueKey kLandValues[] = {
    {"maxspeed", &CDivision::m_maxSpeed},
    {"supplyconsumption", &CDivision::m_supplyConsumption},
    {"fuelconsumption", &CDivision::m_fuelConsumption},
    {"defensiveness", &CDivision::m_defensiveness},
    {"toughness", &CDivision::m_toughness},
    {"softness", &CDivision::m_softness},
    {"suppression", &CDivision::m_suppression},
    {"airdefence", &CDivision::m_airDefence},
    {"softattack", &CDivision::m_softAttack},
    {"hardattack", &CDivision::m_hardAttack},
    {"transportweight", &CDivision::m_transportWeight},
    {"airattack", &CDivision::m_airAttack},
    {"speed_cap_art", &CDivision::m_speedCapArt},
    {"speed_cap_eng", &CDivision::m_speedCapEng},
    {"speed_cap_aa", &CDivision::m_speedCapAa},
    {"speed_cap_at", &CDivision::m_speedCapAt},
    {"artillery_bombardment", &CDivision::m_artilleryBombardment},
};
// Ship rows. A key listed for several kinds, such as "maxspeed", points to the same member in each
// table, while a key missing from a kind's own table, such as "distance" for a land division, ends
// in Read's "Unknown " failure.
constexpr SValueKey kNavalValues[] = {
    {"maxspeed", &CDivision::m_maxSpeed},
    {"supplyconsumption", &CDivision::m_supplyConsumption},
    {"fuelconsumption", &CDivision::m_fuelConsumption},
    {"surfacedetectioncapability", &CDivision::m_surfaceDetection},
    {"airdetectioncapability", &CDivision::m_airDetection},
    {"subdetectioncapability", &CDivision::m_subDetection},
    {"visibility", &CDivision::m_visibility},
    {"seadefence", &CDivision::m_seaDefence},
    {"airdefence", &CDivision::m_airDefence},
    {"seaattack", &CDivision::m_seaAttack},
    {"subattack", &CDivision::m_subAttack},
    {"convoyattack", &CDivision::m_convoyAttack},
    {"shorebombardment", &CDivision::m_shoreBombardment},
    {"airattack", &CDivision::m_airAttack},
    {"transportcapability", &CDivision::m_transportCapability},
    {"range", &CDivision::m_range},
    {"distance", &CDivision::m_distance},
    {"travelled", &CDivision::m_travelled},
};
// Air rows. Read and ToScript pick this table by the object's class kind, not by the "type" key in
// the block.
constexpr SValueKey kAirValues[] = {
    {"maxspeed", &CDivision::m_maxSpeed},
    {"supplyconsumption", &CDivision::m_supplyConsumption},
    {"fuelconsumption", &CDivision::m_fuelConsumption},
    {"surfacedetectioncapability", &CDivision::m_surfaceDetection},
    {"airdetectioncapability", &CDivision::m_airDetection},
    {"surfacedefence", &CDivision::m_surfaceDefence},
    {"airdefence", &CDivision::m_airDefence},
    {"airattack", &CDivision::m_airAttack},
    {"strategicattack", &CDivision::m_strategicAttack},
    {"softattack", &CDivision::m_softAttack},
    {"hardattack", &CDivision::m_hardAttack},
    {"transportcapability", &CDivision::m_transportCapability},
    {"navalattack", &CDivision::m_navalAttack},
    {"range", &CDivision::m_range},
};

// The state values every kind carries, written after the common keys that come first.
constexpr SValueKey kStateValues[] = {
    {"organisation", &CDivision::m_organisation},
    {"morale", &CDivision::m_morale},
    {"experience", &CDivision::m_experience},
    {"defaultorganisation", &CDivision::m_maxOrganisation},
};

// A half-open range over one of the static tables above, so it can be returned by value and its
// pointers stay valid for the whole run.
struct SKindValues {
    const SValueKey* begin;
    const SValueKey* end;
    float supplyFactor;  // days of stock per unit of daily consumption, when none was given
    float oilFactor;
};

// Any kind other than naval or air gets the land row. With a daily supply consumption of 2, the
// supply capacity comes to 14 for land (2 * 7), 180 for a ship (2 * 90) and 28 for an air division
// (2 * 14).
SKindValues KindValues(int kind) {
    switch (kind) {
        case kUnitNaval: return {std::begin(kNavalValues), std::end(kNavalValues), 90.0f, 30.0f};
        case kUnitAir: return {std::begin(kAirValues), std::end(kAirValues), 14.0f, 14.0f};
        default: return {std::begin(kLandValues), std::end(kLandValues), 7.0f, 3.5f};
    }
}

// A linear search that ignores case. The null result for an unlisted key matters: Read tests it as
// a condition and moves on to its failure branch.
const SValueKey* FindValue(const SValueKey* begin, const SValueKey* end, const char* key) {
    for (const SValueKey* row = begin; row != end; ++row)
        if (EqualNoCase(row->key, key)) return row;
    return nullptr;
}

// The slot of "extraN" / "brigade_modelN" / "brig_upgr_progressN" (1..5; the bare key is 0), or
// -1 when the key is not of that family.
int SlotOf(const char* key, const char* stem) {
    // The stem must be given in lower case, since only the key is lowered before the comparison.
    // "Extra" gives 0 and "extra3" gives 3, while "extra0", "extra6" and "extra12" all give -1. A
    // key shorter than the stem simply compares unequal.
    const size_t length = std::char_traits<char>::length(stem);
    std::string lower(key);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.compare(0, length, stem) != 0) return -1;
    if (lower.size() == length) return 0;
    if (lower.size() == length + 1 && lower[length] >= '1' && lower[length] <= '5') return lower[length] - '0';
    return -1;
}

// A province id from the file: 0 outside the map's real provinces.
int ProvinceOrNone(int id) { return id >= 1 && id < g_provinceCount ? id : 0; }

// "Illegal model %d for %s" unless the rules define the model for the type.
void CheckModel(CScriptReader& reader, int model, int count, const char* typeName) {
    // Models count from 0, so with a count of 3 the legal ones are 0 to 2. A count of 0 makes
    // every model illegal. Callers get no result back and go on to look the model up themselves.
    if (model >= 0 && model < count) return;
    // A long type name is cut to fit the buffer, and a null name is printed as empty text because
    // "%s" must not be given a null pointer.
    char message[160];
    std::snprintf(message, sizeof message, "Illegal model %d for %s", model, typeName ? typeName : "");
    reader.Fail(message);
}

// Gives 0 when the rules are not loaded or the type is out of range, which makes CheckModel reject
// any model. The range test has to come before the array is indexed.
int DivisionModelCount(int type) {
    return g_global && type >= 0 && type < kDivisionTypeCount ? static_cast<int>(g_global->divisionModels[type].size()) : 0;
}
// The same guard for brigade types, which have their own range and their own model lists.
int BrigadeModelCount(int type) {
    return g_global && type >= 0 && type < kBrigadeTypeCount ? static_cast<int>(g_global->brigadeModels[type].size()) : 0;
}
// Falls back to the script keyword when the type has no name, so that a model error can still say
// which type it concerns.
const char* DivisionName(int type) {
    const char* name = GetDivisionTypeName(type);
    return name ? name : DivisionTypeKeyword(type);
}
const char* BrigadeName(int type) {
    const char* name = GetBrigadeTypeName(type);
    return name ? name : BrigadeTypeKeyword(type);
}

// What the reader keeps for the closing steps.
struct SDivisionRead {
    // Set once before the loop. It decides whether a brigade is applied while reading or held
    // until the closing steps.
    bool saved = false;
    // The strength is held here and not stored at once because "max_strength" may follow it in the
    // block, and the limit is the maximum known at the end.
    bool strengthRead = false;
    float strength = 0.0f;
    bool maxStrengthRead = false;
    bool experienceRead = false;
    // Copies of the values given in the block. ApplyModel runs after the loop, and a land division
    // gets these back afterwards.
    bool organisationRead = false, defaultOrganisationRead = false;
    float organisation = 0.0f, defaultOrganisation = 0.0f;
    // Either flag alone is enough to stop a saved division from being filled to capacity.
    bool suppliesRead = false, oilRead = false;
    int brigadeModels[6] = {};  // by slot; a ship's slot 0 and slot 1 are one
    int brigadeTypes[6] = {};   // remembered in a scenario (0: none)
    // The last valid brigade type read. Land and air divisions use only this one in the closing
    // steps, so a later "extra" key replaces an earlier one.
    int lastBrigadeType = 0;
    // The two keys may come in either order, so an air division's brigade waits until both flags
    // are set.
    bool airExtraRead = false, airModelRead = false;
};

}  // namespace

// Builds a new tree and hands it to the caller. Values that are absent or at their resting state
// are left out, and Read then leaves the matching member as it was. The order of the pairs matters
// for brigades, because Read links a ship's brigade model to a type it has already seen.
CLSList* CDivision::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("id", GetID().ToScriptNode()));
    list->Add(Pair("name", new CLString(GetName())));
    // A type outside the table has no keyword to write, and a model means nothing without its
    // type, so both are left out together.
    if (m_type >= 0 && m_type < kDivisionTypeCount) {
        list->Add(Pair("type", new CLIdentifier(DivisionTypeKeyword(m_type))));
        list->Add(Pair("model", new CLInteger(m_model)));
    }
    const bool naval = GetClassKind() == kUnitNaval;
    // A division without a type writes its brigade pair even when HasBrigade is false, and does so
    // for ships too. The clamp keeps the keyword lookup inside the table: a brigade type of -1 is
    // written as type 0.
    if (m_type == kNoDivisionType || (!naval && HasBrigade())) {
        list->Add(Pair("extra", new CLIdentifier(BrigadeTypeKeyword(std::clamp(m_brigadeType, 0, kBrigadeTypeCount - 1)))));
        list->Add(Pair("brigade_model", new CLInteger(m_brigadeModel)));
    } else if (naval) {
        // Slots count from 0 in memory and from 1 in the file: slot 0 becomes "extra1" and
        // "brigade_model1". The type must stay ahead of its model, since Read applies the model to
        // the brigade already recorded.
        for (int slot = 0; slot < GetBrigadeCount() && slot < CNavalDivision::kAttachmentSlots; ++slot) {
            const std::string n = std::to_string(slot + 1);
            list->Add(Pair(("extra" + n).c_str(), new CLIdentifier(BrigadeTypeKeyword(GetBrigadeType(slot)))));
            list->Add(Pair(("brigade_model" + n).c_str(), new CLInteger(GetBrigadeModel(slot))));
        }
    }
    if (m_location > 0) list->Add(Pair("location", new CLInteger(m_location)));
    if (m_reinforcing > 0) list->Add(Pair("reinforcing", new CLInteger(m_reinforcing)));
    if (m_date.GetTotalDays() > 0) list->Add(Pair("date", m_date.ToScript()));
    list->Add(Pair("strength", new CLFloat(m_strength)));
    // Left out at exactly 100. Read then caps the strength by whatever maximum the division
    // already holds.
    if (m_maxStrength != 100.0f) list->Add(Pair("max_strength", new CLFloat(m_maxStrength)));
    // A reference is written only while its object can still be found, so a saved game does not
    // carry an id that leads nowhere.
    if (!m_target.IsNull() && LookupDynamicObject(m_target)) list->Add(Pair("target", m_target.ToScriptNode()));
    if (!m_sunkBy.IsNull() && LookupDynamicObject(m_sunkBy)) list->Add(Pair("sunk", m_sunkBy.ToScriptNode()));
    // A country as the sinker is written as a plain number under a key of its own, and Read
    // rebuilds the typed id from it. Both keys end in m_sunkBy.
    if (m_sunkBy.type == kIdTypeCountry && GetCountry(m_sunkBy.id))
        list->Add(Pair("sunk_by_country", new CLInteger(m_sunkBy.id)));
    if (m_country != 0) list->Add(Pair("country", new CLString(CountryTagFromId(m_country))));
    if (m_dormant) list->Add(Pair("dormant", new CLIdentifier(kKeywordYes)));
    if (m_locked) list->Add(Pair("locked", new CLIdentifier(kKeywordYes)));
    // An offensive whose end hour has been reached is dropped; one ending at the current hour is
    // already over.
    if (GetCurrentDate().GetTotalHours() < m_offensiveUntil.GetTotalHours())
        list->Add(Pair("offensive", m_offensiveUntil.ToScript()));
    for (const SValueKey& row : kStateValues) list->Add(Pair(row.key, new CLFloat(this->*row.field)));
    if (m_upgradeProgress > 0.0f) list->Add(Pair("div_upgr_progress", new CLFloat(m_upgradeProgress)));
    if (m_brigadeUpgradeProgress[0] > 0.0f) list->Add(Pair("brig_upgr_progress", new CLFloat(m_brigadeUpgradeProgress[0])));
    // Slot 0 uses the bare key written above, and slots 1 to 4 carry their own index, so slot 2 is
    // "brig_upgr_progress2". Unlike the ship's "extra" keys, these numbers are not shifted by one.
    for (int slot = 1; slot < 5; ++slot)
        if (m_brigadeUpgradeProgress[slot] > 0.0f)
            list->Add(Pair(("brig_upgr_progress" + std::to_string(slot)).c_str(), new CLFloat(m_brigadeUpgradeProgress[slot])));
    if (m_redeployTarget > 0) list->Add(Pair("redep_target", new CLInteger(m_redeployTarget)));
    if (!m_redeployLeader.IsNull()) list->Add(Pair("redep_unit_leader", m_redeployLeader.ToScriptNode()));
    if (!m_redeployName.empty()) list->Add(Pair("redep_unit_name", new CLString(m_redeployName.c_str())));
    list->Add(Pair("supplies", new CLFloat(m_supplies)));
    list->Add(Pair("oil", new CLFloat(m_oil)));
    list->Add(Pair("max_supply_stock", new CLFloat(m_maxSupplyStock)));
    list->Add(Pair("max_oil_stock", new CLFloat(m_maxOilStock)));
    const SKindValues values = KindValues(GetClassKind());
    for (const SValueKey* row = values.begin; row != values.end; ++row)
        list->Add(Pair(row->key, new CLFloat(this->*row->field)));
    if (GetClassKind() == kUnitAir && m_nuke) list->Add(Pair("nuke", new CLIdentifier(kKeywordYes)));
    return list;
}

// Works in two passes: the loop stores what the block gives, in any order of keys, and the closing
// steps settle what depends on several keys at once. The object must already be of the right
// class, because its kind selects the value table before "type" is read. Members without a key
// keep their earlier value unless a closing step sets them.
int CDivision::Read(CScriptReader* readerPointer) {
    CScriptReader& reader = *readerPointer;
    const int kind = GetClassKind();
    const bool naval = kind == kUnitNaval;
    const SKindValues values = KindValues(kind);
    SDivisionRead read;
    read.saved = GetScenarioSavedFlag();
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        // Parsed for every pair, whatever its token, but used only by the branches that expect an
        // integer.
        const int number = ParseScriptInt(value.GetText());
        const int extraSlot = SlotOf(key, "extra");
        const int modelSlot = SlotOf(key, "brigade_model");
        const int progressSlot = SlotOf(key, "brig_upgr_progress");
        // The bare keys give slot 0 and do not count as numbered. An air division therefore
        // accepts "extra" but fails on "extra2".
        const bool numberedBrigade = extraSlot > 0 || modelSlot > 0;
        bool nested = false;  // the branch reads the value's block itself
        if (EqualNoCase(key, "id")) {
            nested = true;
            CVQID id;
            // A null or unreadable id is not stored. If the division still has none at the end, a
            // closing step assigns a new one.
            if (value.Is(kTokenOpenBrace) && ReadID(id, reader) == 0 && !id.IsNull()) SetID(id);
        } else if (EqualNoCase(key, "name")) {
            if (value.Is(kTokenWord)) SetName(value.GetText());
        } else if (EqualNoCase(key, "redep_unit_name")) {
            if (value.Is(kTokenWord)) m_redeployName = value.GetText();
        } else if (EqualNoCase(key, "type")) {
            m_type = DivisionTypeFromToken(value.GetId());
            if (m_type == kNoDivisionType)
                ReportParsingErrorAtToken("An unknown division type:", value.GetText(), reader.GetStream());
        } else if (EqualNoCase(key, "model")) {
            m_model = number;
        } else if (numberedBrigade && kind == kUnitAir) {
            reader.Fail("Unknown ");
        } else if (modelSlot >= 0) {
            read.brigadeModels[modelSlot] = number;
            // On a ship the bare key and number 1 mean the same slot, so "brigade_model" with 2
            // puts 2 in both entries, whichever form the type then uses.
            if (naval && modelSlot <= 1) read.brigadeModels[0] = read.brigadeModels[1] = number;
            if (kind == kUnitAir) read.airModelRead = true;
            if (modelSlot == 0) m_brigadeModel = number;
            // A saved ship writes each brigade's type before its model: the model read after the
            // type belongs to the brigade already recorded in that slot.
            const int recorded = modelSlot <= 1 ? 0 : modelSlot - 1;
            // File slot 3 is recorded brigade 2, while 0 and 1 both mean brigade 0. The count test
            // skips a model whose type has not been read yet; that model waits in brigadeModels
            // for the "extra" branch.
            if (naval && read.saved && recorded < GetBrigadeCount()) SetBrigadeFields(GetBrigadeType(recorded), number);
        } else if (extraSlot >= 0) {
            const int type = BrigadeTypeFromToken(value.GetId());
            // Moves a ship's bare "extra" to slot 1, where the closing loop over slots 1 to 5 will
            // find it.
            const int slot = naval && extraSlot == 0 ? 1 : extraSlot;
            if (type <= 0 || type >= kBrigadeTypeCount) {
                // No brigade type: the pair changes nothing.
            } else if (!read.saved) {
                // A scenario's brigade is only noted here. It is set after the loop, once its
                // model is known and the division's own model has been applied.
                read.lastBrigadeType = type;
                read.brigadeTypes[slot] = type;
            } else if (naval) {
                // Only the bare key goes through SetBrigade first; numbered keys go straight to
                // SetBrigadeFields. The model is the one read so far, or 0 when the model key
                // comes later.
                if (extraSlot == 0) SetBrigade(type, read.brigadeModels[1]);
                SetBrigadeFields(type, read.brigadeModels[slot]);
            } else if (kind == kUnitAir) {
                read.lastBrigadeType = type;
                read.airExtraRead = true;
            } else {
                // A saved land division takes its brigade at once, with model 0 if no model was
                // read before. A bare "brigade_model" that follows then replaces only
                // m_brigadeModel.
                SetBrigade(type, read.brigadeModels[slot]);
                m_brigadeType = type;
                m_brigadeModel = read.brigadeModels[slot];
            }
        } else if (EqualNoCase(key, "location")) {
            // An id off the map becomes 0, which the writer treats as no location and leaves out.
            m_location = ProvinceOrNone(number);
        } else if (EqualNoCase(key, "reinforcing")) {
            m_reinforcing = number;
        } else if (EqualNoCase(key, "redep_target")) {
            m_redeployTarget = ProvinceOrNone(number);
        } else if (EqualNoCase(key, "sunk_by_country")) {
            // An unknown country leaves m_sunkBy alone. When the block has both "sunk" and this
            // key, the later one wins.
            if (GetCountry(number)) m_sunkBy = CVQID(kIdTypeCountry, number);
        } else if (EqualNoCase(key, "date") || EqualNoCase(key, "offensive")) {
            nested = true;
            if (value.Is(kTokenOpenBrace)) (EqualNoCase(key, "date") ? m_date : m_offensiveUntil).Read(reader);
        } else if (EqualNoCase(key, "strength")) {
            // A strength that is no number leaves the division at full strength, not at none.
            if (value.Is(kTokenNumber)) {
                read.strengthRead = true;
                // Goes to the holding record, not to m_strength: a strength of 120 followed by a
                // maximum of 80 must end as 80.
                reader.ReadNumberInRange(read.strength, 0.0f, FLT_MAX);
            } else {
                ReportParsingErrorAtToken("A number is expected for", key, reader.GetStream());
            }
        } else if (EqualNoCase(key, "max_strength")) {
            read.maxStrengthRead = true;
            reader.ReadNumberInRange(m_maxStrength, 0.0f, FLT_MAX);
        } else if (EqualNoCase(key, "target") || EqualNoCase(key, "sunk") || EqualNoCase(key, "redep_unit_leader")) {
            nested = true;
            CVQID id;
            // Without a block the id stays as constructed and is still stored, replacing the
            // reference the division had.
            if (value.Is(kTokenOpenBrace)) ReadID(id, reader);
            (EqualNoCase(key, "target") ? m_target : EqualNoCase(key, "sunk") ? m_sunkBy : m_redeployLeader) = id;
        } else if (EqualNoCase(key, "country")) {
            m_country = CountryIdFromTag(value.GetText());
        } else if (EqualNoCase(key, "dormant")) {
            // Any value other than yes clears the flag, as it does for "locked" and "nuke".
            m_dormant = value.Is(kKeywordYes);
        } else if (EqualNoCase(key, "locked")) {
            m_locked = value.Is(kKeywordYes);
        } else if (EqualNoCase(key, "nuke") && kind == kUnitAir) {
            m_nuke = value.Is(kKeywordYes);
        } else if (EqualNoCase(key, "experience")) {
            read.experienceRead = true;
            reader.ReadNumberInRange(m_experience, 0.0f, FLT_MAX);
        } else if (EqualNoCase(key, "organisation")) {
            read.organisationRead = true;
            reader.ReadNumberInRange(m_organisation, 0.0f, FLT_MAX);
            // Kept a second time because applying a scenario's model comes later and the member
            // alone would not preserve the given value.
            read.organisation = m_organisation;
        } else if (EqualNoCase(key, "defaultorganisation")) {
            read.defaultOrganisationRead = true;
            reader.ReadNumberInRange(m_maxOrganisation, 0.0f, FLT_MAX);
            read.defaultOrganisation = m_maxOrganisation;
        } else if (EqualNoCase(key, "morale")) {
            reader.ReadNumberInRange(m_morale, -FLT_MAX, FLT_MAX);
        } else if (EqualNoCase(key, "div_upgr_progress")) {
            reader.ReadNumberInRange(m_upgradeProgress, 0.0f, FLT_MAX);
        } else if (progressSlot >= 0 && progressSlot < 5) {
            // Slot 5 passes SlotOf but has no place here, so "brig_upgr_progress5" runs on to the
            // "Unknown " failure.
            reader.ReadNumberInRange(m_brigadeUpgradeProgress[progressSlot], 0.0f, FLT_MAX);
        } else if (EqualNoCase(key, "supplies")) {
            read.suppliesRead = true;
            reader.ReadNumberInRange(m_supplies, 0.0f, FLT_MAX);
        } else if (EqualNoCase(key, "oil")) {
            read.oilRead = true;
            reader.ReadNumberInRange(m_oil, 0.0f, FLT_MAX);
        } else if (EqualNoCase(key, "max_supply_stock")) {
            // Negative capacities are let through on purpose of the closing steps, where a value
            // below 0 means that none was given.
            reader.ReadNumberInRange(m_maxSupplyStock, -FLT_MAX, FLT_MAX);
        } else if (EqualNoCase(key, "max_oil_stock")) {
            reader.ReadNumberInRange(m_maxOilStock, -FLT_MAX, FLT_MAX);
        } else if (naval && (EqualNoCase(key, "aircraft_capacity") || EqualNoCase(key, "aircraftcapacity"))) {
            // An older ship value, no longer kept.
        } else if (const SValueKey* row = FindValue(values.begin, values.end, key)) {
            // Searched after the named keys, so a key handled above never reaches the table.
            // Negative values are allowed here.
            reader.ReadNumberInRange(this->*row->field, -FLT_MAX, FLT_MAX);
        } else {
            reader.Fail("Unknown ");
        }
        // A value block where a single value belongs is passed over whole.
        if (value.Is(kTokenOpenBrace) && !nested) reader.SkipBlock();
    }

    // An air division's brigade once both its type and model are known.
    if (read.saved && kind == kUnitAir && read.airExtraRead && read.airModelRead) {
        // Uses m_brigadeModel because the bare "brigade_model" is the only model key an air
        // division accepts.
        SetBrigade(read.lastBrigadeType, m_brigadeModel);
        SetBrigadeFields(read.lastBrigadeType, m_brigadeModel);
    }
    // 1. A scenario's division takes its model (an army keeps the organisation it was given).
    if (!read.saved && m_type >= 0 && m_type < kDivisionTypeCount) {
        CheckModel(reader, m_model, DivisionModelCount(m_type), DivisionName(m_type));
        // When no such model is found the division keeps the values it has, and the brigade steps
        // below still run.
        if (const CDivisionTemplate* model = g_global ? g_global->GetDivisionModel(m_type, m_model) : nullptr) {
            // The type from the block is held across ApplyModel and put back, while the model
            // number is taken from the template itself.
            const int type = m_type;
            ApplyModel(*model);
            m_type = type;
            m_model = model->modelIndex;
        }
        if (kind == kUnitLand) {
            // Only land divisions get these values back; a ship or air division in a scenario
            // keeps what stands after ApplyModel.
            if (read.organisationRead) m_organisation = std::max(0.0f, read.organisation);
            if (read.defaultOrganisationRead) m_maxOrganisation = std::max(0.0f, read.defaultOrganisation);
        }
        if (naval) {
            // Empty slots are skipped, so a block with only "extra1" and "extra3" sets two
            // brigades, in slot order. Each one is checked against the model count of its own
            // type.
            for (int slot = 1; slot <= 5; ++slot)
                if (read.brigadeTypes[slot] != 0) {
                    CheckModel(reader, read.brigadeModels[slot], BrigadeModelCount(read.brigadeTypes[slot]),
                               BrigadeName(read.brigadeTypes[slot]));
                    SetBrigade(read.brigadeTypes[slot], read.brigadeModels[slot]);
                }
        } else if (read.lastBrigadeType != 0) {
            // A land or air division gets one brigade at most, with the model from the bare key,
            // or the value the member already had if that key was absent.
            CheckModel(reader, m_brigadeModel, BrigadeModelCount(read.lastBrigadeType), BrigadeName(read.lastBrigadeType));
            SetBrigade(read.lastBrigadeType, m_brigadeModel);
        }
        // Raises a negative experience to 0 only when the block gave none and the division has an
        // owner.
        if (!read.experienceRead && GetOwner() && m_experience < 0.0f) m_experience = 0.0f;
    }
    // The strength never exceeds the maximum the block ends with.
    if (read.strengthRead)
        m_strength = std::min(read.strength, m_maxStrength);
    else if (read.maxStrengthRead)
        m_strength = m_maxStrength;
    // 2. An identity of its own.
    if (GetID().IsNull()) AssignNewID();
    // 3. Capacities not given follow from the consumptions.
    if (m_maxSupplyStock < 0.0f) m_maxSupplyStock = m_supplyConsumption * values.supplyFactor;
    // Must follow the model step, which can change the consumption. A daily fuel consumption of 2
    // gives a land division 7 (2 * 3.5) and a ship 60 (2 * 30).
    if (m_maxOilStock < 0.0f) m_maxOilStock = m_fuelConsumption * values.oilFactor;
    // 4. Full stocks for a scenario, and for a saved division that gave neither stock.
    if (!read.saved || (!read.suppliesRead && !read.oilRead)) {
        // Comes after the capacities are settled, since it copies them. A saved division that gave
        // only "oil" is not filled: its supplies stay as they were.
        m_supplies = m_maxSupplyStock;
        m_oil = m_maxOilStock;
    }
    // Set on every read, since the values above may have replaced those that earlier results were
    // based on.
    m_statsDirty = true;
    // The result is 0 even after a reported problem; errors go through the reader and the
    // diagnostics calls instead.
    return 0;
}
