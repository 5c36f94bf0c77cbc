/*
 * Reads, advances, prices and saves the items of a country's production queue.
 * ReadDevelopmentBlock picks the kind from the keyword and sets the owner, then ReadBlock takes
 * the shared keys and passes the rest to the kind's ReadKindKey; ToScript writes the block back
 * and ends with WriteKindKeys. Between load and save, Advance turns a day's funding into
 * total_progress, and CompleteUnit carries the overshoot into the next unit. The state tying these
 * together is gearing_bonus: it shortens the build time, changes the resource demand, grows as
 * units are finished and decays on poorly funded days. The owner must be set before reading,
 * because build times come from its rules.
 */
#include "country/economy/Development.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "core/Text.h"
#include "core/TextFormat.h"
#include "persistence/ScriptPair.h"
#include "core/Utilities.h"
#include "core/NewIdentity.h"
#include "country/economy/BuildingTypes.h"
#include "country/ComputerRun.h"
#include "country/Country.h"
#include "country/economy/ProductionCosts.h"
#include "military/DivisionTemplate.h"
#include "military/UnitTypes.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "world/Province.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Stored bonuses stay below 1, so no day step divides by zero.
constexpr float kMaxGearingBonus = 0.99f;

bool IsYes(const char* text) {
    return EqualNoCase(text, "yes");
}

// Looks for the direct successor only: for model 3 the list must hold 4, and a list that holds 5
// but not 4 gives false. The slot is a division type, or kCountryDivisionTypes plus a brigade
// type.
bool HasModel(const CVQCountry* owner, int slot, int model) {
    if (!owner) return false;
    const auto& list = owner->models[slot];
    return std::find(list.begin(), list.end(), model + 1) != list.end();
}

// A brigade keyword: 0 and 1 for a valid type, -1 for an unknown word.
int ReadBrigadeType(CScriptReader& reader, int& field) {
    // The lookup goes by token id, not by text. On an unknown word the field keeps its value, and
    // the -1 makes ReadBlock refuse the item once the rest of its block is consumed.
    const int type = BrigadeTypeFromToken(reader.GetValue().GetId());
    if (type == kNoBrigadeType) {
        ReportParsingErrorAt("Unknown brigade type", reader.GetValue().GetText(), reader.GetStream());
        return -1;
    }
    field = type;
    return 1;
}

// Answers 1 whatever the number is, so a model number does not get an item refused.
int ReadInt(CScriptReader& reader, int& field) {
    field = ParseScriptInt(reader.GetValue().GetText());
    return 1;
}

}  // namespace

int CDevelopment::GetOwnerId() const {
    return owner ? owner->GetIndex() : 0;
}

float CDevelopment::ResourceDivisor() const {
    // With a bonus of 0.2 and MiscEconomy(7) at 0.5 the divisor is 0.9, so resources are counted
    // from about 11% more IC than is paid. A negative bonus gives a divisor above 1 and a lower
    // demand. A result of 0 or below falls back to 1, which keeps GetResourceCost from dividing by
    // zero or turning negative.
    const float divisor = 1.0f - gearing_bonus * MiscEconomy(7);
    return divisor > 0.0f ? divisor : 1.0f;
}

// The order of the tests sets the priority: closing beats retooling, and retooling beats building.
// While units are left, the cost grows linearly with the speed step, so step 2 pays three times
// the cost. A finished run that still stands in the queue pays the MiscEconomy(40) share.
float CDevelopment::GetDailyCost() const {
    if (waitingforclosure) return 0.0f;
    if (retooling_time > 0.0f)
        return cost * MiscEconomy(43) * (1.0f + SumCountryModifiers(GetOwnerId(), kModRetoolingCost));
    if (done != size) return static_cast<float>(speed_step + 1) * cost;
    return cost * MiscEconomy(40);
}

// Follows the same cases as GetDailyCost and applies the gearing divisor only while units are
// being built. CVQCountry::UpdateDailyEconomy repeats this calculation in its own loop over the
// items, so a change here has to be made there as well.
float CDevelopment::GetResourceCost() const {
    if (waitingforclosure) return 0.0f;
    if (retooling_time > 0.0f) return MiscEconomy(44) * GetDailyCost();
    if (done == size) return GetDailyCost();
    return GetDailyCost() / ResourceDivisor();
}

void CDevelopment::Advance(float fraction) {
    if (waitingforclosure) return;
    // Progress is a reserve of funded days: a day adds up to 1.2 and a sustained day takes 1 away
    // below. Full funding therefore saves 0.2 a day, and a steady fraction of about 0.83 breaks
    // even.
    progress = static_cast<float>(static_cast<double>(progress) + 1.2 * static_cast<double>(fraction));
    lastFunding = fraction;
    // Retooling uses up the whole day step: the funded fraction shortens the retooling, and
    // neither total_progress nor the gearing bonus moves until it reaches 0.
    if (retooling_time > 0.0f) {
        retooling_time = std::max(0.0f, retooling_time - fraction);
        return;
    }
    if (done != size) {
        // Build time falls with the square root of the speed while GetDailyCost rises linearly, so
        // step 3 halves the time at four times the daily cost. With days_for_first 100, step 3 and
        // a bonus of 0.2 a unit takes 0.5 * 100 * 0.8 = 40 days, and a fully funded day adds
        // 0.025.
        const float unitDays = (1.0f / std::sqrt(static_cast<float>(speed_step + 1))) *
                               static_cast<float>(std::max(1, days_for_first)) * (1.0f - gearing_bonus);
        total_progress += fraction / unitDays;
    }
    // Capped before the day is taken off, so at most 2 days stay in reserve. From there two days
    // without funding leave the bonus alone (2 to 1, 1 to 0), and the third reaches the decay
    // below. The early return is what protects the bonus.
    if (progress > 3.0f) progress = 3.0f;
    if (progress > 0.999f) {
        progress = std::max(0.0f, progress - 1.0f);
        return;
    }
    // Only a positive bonus decays; a negative one stays until CompleteUnit raises it.
    // Computer-run countries are spared, while an item without an owner decays like a player's.
    if (gearing_bonus > 0.0f && !(owner && IsComputerRun(*owner))) gearing_bonus *= 1.0f - MiscEconomy(8);
}

// Subtracts one unit instead of clearing, so a total_progress of 1.03 leaves 0.03 for the next
// unit. The count in done is not touched here. The halted flag is set even for items without
// gearing, because it is set before the early return.
void CDevelopment::CompleteUnit() {
    total_progress = std::max(0.0f, total_progress - 1.0f);
    halted = true;
    if (HasNoGearing() || !owner) return;
    const float limit = owner->GetGearingLimit();
    float increment = owner->GetGearingIncrement();
    // The factors multiply. With an increment of 0.01 a player gains 0.01 per unit, or 0.02 while
    // the bonus is negative; a computer-run country gains 0.06 from a bonus of exactly 0 and 0.03
    // after that. The minimum also pulls an existing bonus down when the owner's limit has dropped
    // below it.
    if (gearing_bonus < 0.0f) increment *= 2.0f;
    if (IsComputerRun(*owner)) increment *= gearing_bonus != 0.0f ? 3.0f : 6.0f;
    gearing_bonus = std::min({gearing_bonus + increment, limit, kMaxGearingBonus});
}

void CDevelopment::UpdateCompletionDate() { date = GetCompletionDate(); }

CGameDate CDevelopment::GetCompletionDate() const {
    const float d =
        (1.0f / std::sqrt(static_cast<float>(speed_step + 1))) * static_cast<float>(days_for_first);
    // Adds the rest of the current unit and the retooling, then one full unit for each later one,
    // with the bonus growing as it goes. With d 100, size 3, done 0, total_progress 0.5, no bonus,
    // an increment of 0.05 and a limit of 0.2, the days are 50 + 95 + 90 = 235.
    float remaining = (1.0f - total_progress) * ((1.0f - gearing_bonus) * d) + retooling_time;
    const float limit = owner ? owner->GetGearingLimit() : 0.0f;
    float increment = owner ? owner->GetGearingIncrement() : 0.0f;
    float g = gearing_bonus;
    for (int i = done + 1; i < size; ++i) {
        if (g < 0.0f) increment *= 2.0f;
        g = std::min(g + increment, limit);
        remaining += HasNoGearing() ? d : (1.0f - g) * d;
    }
    // With no time left, or a NaN, the stored date is returned unchanged. Otherwise the days are
    // cut to whole ones, so 235.9 counts as 235, and the date is rebuilt from day, month and year
    // before its totals are refreshed.
    if (!(remaining > 0.0f)) return date;
    CGameDate next = GetCurrentDate();
    next.AddHours(static_cast<int64_t>(remaining) * CGameDate::kHoursPerDay);
    next = CGameDate(0, next.GetDay(), next.GetMonth(), next.GetYear());
    next.UpdateTotals();
    return next;
}

const char* CDevelopment::GetStatusText() const {
    // The buffer is shared by all items, not kept per item, so a caller that needs two texts at
    // once must copy the first before asking for the second.
    static std::string text;
    text.clear();
    char dateText[128] = {};
    if (retooling_time > 0.0f)
        text += FormatText(g_text.Lookup("DEV_RETOOLING"), static_cast<double>(retooling_time));
    if (size < 2) {
        FormatDateTime(dateText, date, sizeof dateText);
        text += dateText;
    } else {
        // The date member covers the whole run, so the next unit's date is worked out here. With
        // 100 days, step 3, 0.4 done and a bonus of 0.25 the rest is 22.5 days, shown as 23.
        const double unitDays = (1.0 / std::sqrt(static_cast<double>(speed_step + 1))) * days_for_first *
                                (1.0 - total_progress) * (1.0 - gearing_bonus);
        const int nextDays =
            static_cast<int>(std::max(0.0, std::ceil(unitDays) + static_cast<double>(retooling_time)));
        CGameDate next = GetCurrentDate();
        next.AddDays(nextDays);
        FormatDateTime(dateText, next, sizeof dateText);
        text += FormatText(g_text.Lookup("NEXTPART"), dateText);
        // The last unit of the run ends the run: its date is the run's, shown without storing it.
        const CGameDate& runEnd =
            size > 1 && size == done + 1 && next.GetTotalHours() != date.GetTotalHours() ? next : date;
        FormatDateTime(dateText, runEnd, sizeof dateText);
        text += FormatText(g_text.Lookup("SERIESFINISHED"), dateText);
    }
    const double limit = owner ? owner->GetGearingLimit() : 0.0;
    text += "\n";
    text += FormatText(g_text.Lookup("CURR_GEARINGBONUS"), static_cast<double>(gearing_bonus) * 100.0,
                       limit * 100.0);
    const float resourceCost = GetResourceCost();
    const float dailyCost = GetDailyCost();
    // A daily cost of 0 makes the resource cost 0 as well, so the inequality also keeps the
    // division below from a zero cost. For costs of 10 and 11.1 the line shows 11%.
    if (gearing_bonus > 0.0f && !(retooling_time > 0.0f) && resourceCost != dailyCost) {
        text += "\n";
        text += FormatText(g_text.Lookup("CURR_GEARINGBONUS_RESOURCEUSAGE"),
                           (static_cast<double>(resourceCost) / dailyCost - 1.0) * 100.0);
    }
    return text.c_str();
}

int CDevelopment::Read(CScriptReader&) {
    return 0;
}

int CDevelopment::ReadBlock(CScriptReader& reader, const char* unknownMessage) {
    // A refused value does not stop the loop: the rest of the block is still consumed, so the
    // reader stands after the closing brace and the caller can go on with the next block.
    bool refused = false;
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        const CToken& value = reader.GetValue();
        const char* text = value.GetText();
        const bool isBlock = value.Is(kTokenOpenBrace);
        if (EqualNoCase(key, "id")) {
            if (!isBlock) reader.Fail(unknownMessage);
            CVQID id;
            ReadID(id, reader);
            // An id already held by another object is reported and not taken over, so the other
            // object's registration stays intact.
            CVQDynamicObject* holder = LookupDynamicObject(id);
            if (holder && holder != this)
                ShowCriticalError("ID conflicet (type = %d id =%d) at %s %d.", id.type, id.id,
                                  reader.GetStream().GetPath(), reader.GetStream().GetLineNumber());
            else
                SetID(id);
            continue;
        }
        if (EqualNoCase(key, "date")) {
            if (isBlock) date.Read(reader);
            continue;
        }
        if (isBlock) {
            // Every other key takes a single value.
            reader.SkipBlock();
            continue;
        }
        if (EqualNoCase(key, "name")) {
            SetName(text);
        } else if (EqualNoCase(key, "progress")) {
            progress = ParseScriptFloat(text);
        } else if (EqualNoCase(key, "location")) {
            location = ParseScriptInt(text);
            // A site off the map is no site.
            if (location < 0 || location >= GetProvinceCount()) location = 0;
        } else if (EqualNoCase(key, "cost")) {
            cost = ParseScriptFloat(text);
        } else if (EqualNoCase(key, "speed_step")) {
            speed_step = ParseScriptInt(text);
        } else if (EqualNoCase(key, "manpower")) {
            manpower = ParseScriptFloat(text);
        } else if (EqualNoCase(key, "size")) {
            size = ParseScriptInt(text);
            if (size > kMaxDevelopmentSize) {
                ReportParsingErrorAt("The run is too large", text, reader.GetStream());
                refused = true;
            }
        } else if (EqualNoCase(key, "state")) {
            state = ParseScriptInt(text);
        } else if (EqualNoCase(key, "total_progress")) {
            total_progress = ParseScriptFloat(text);
        } else if (EqualNoCase(key, "done")) {
            done = ParseScriptInt(text);
        } else if (EqualNoCase(key, "days")) {
            days = ParseScriptInt(text);
        } else if (EqualNoCase(key, "days_for_first")) {
            days_for_first = ParseScriptInt(text);
        } else if (EqualNoCase(key, "gearing_bonus")) {
            gearing_bonus = ParseScriptFloat(text);
        } else if (EqualNoCase(key, "retooling_time")) {
            retooling_time = ParseScriptFloat(text);
        } else if (EqualNoCase(key, "halted")) {
            halted = IsYes(text);
        } else if (EqualNoCase(key, "close_when_finished")) {
            close_when_finished = IsYes(text);
        } else if (EqualNoCase(key, "waitingforclosure")) {
            waitingforclosure = IsYes(text);
        } else {
            // The shared keys are tested first, so a kind cannot give one of them another meaning.
            const int kind = ReadKindKey(key, reader);
            if (kind == 0) reader.Fail(unknownMessage);
            if (kind < 0) refused = true;
        }
    }
    if (refused) return -1;

    // Clamped after the loop because the limit can depend on the type, and ToScript writes
    // speed_step before the kind's keys. At the moment speed_step is read, the type may still be
    // the default.
    speed_step = std::clamp(speed_step, 0, GetMaxSpeedStep());
    gearing_bonus = std::min(gearing_bonus, kMaxGearingBonus);
    days_for_first = std::max(1, days_for_first);
    if (!GetScenarioSavedFlag()) {
        days_for_first = std::max(1, OneUnitDays());
        // For a file not marked as a saved game the date decides the progress. With 40 days per
        // unit, 10 days left give 1 - 10/40 = 0.75, and 5 days overdue give 1.125. If the date is
        // a full unit or more away, total_progress stays as read.
        const int daysLeft = date.GetTotalDays() - GetCurrentDate().GetTotalDays();
        // An item whose date has passed is due, its overshoot kept for the next unit; beyond 1.5
        // the value would pass for progress in days below and, once saved, be read back as such.
        if (daysLeft < days_for_first)
            total_progress = std::min(1.5f, 1.0f - static_cast<float>(daysLeft) / static_cast<float>(days_for_first));
    }
    // Older files kept the progress in days.
    if (total_progress > 1.5f) total_progress /= static_cast<float>(days_for_first);
    // Comes last, so a refused block does not use up a fresh identity.
    if (GetID().IsNull()) SetID(CVQID(kDevelopmentIdType, TakeNewIdentity().id));
    return 0;
}

CLSList* CDevelopment::ToScript() {
    auto* list = new CLSList;
    list->Add(Pair("id", GetID().ToScriptNode()));
    list->Add(Pair("name", new CLString(GetName())));
    list->Add(Pair("progress", new CLFloat(progress)));
    list->Add(Pair("location", new CLInteger(location)));
    list->Add(Pair("cost", new CLFloat(cost)));
    list->Add(Pair("date", date.ToScript()));
    list->Add(Pair("manpower", new CLFloat(manpower)));
    // Keys left out when they hold their default are halted, retooling_time, state and speed_step;
    // a new item starts with the same values, so reading gives them back. close_when_finished
    // defaults to true and therefore must be written even when it is false.
    if (halted) list->Add(Pair("halted", YesNo(true)));
    list->Add(Pair("close_when_finished", YesNo(close_when_finished)));
    list->Add(Pair("waitingforclosure", YesNo(waitingforclosure)));
    if (retooling_time > 0.0f) list->Add(Pair("retooling_time", new CLFloat(retooling_time)));
    if (state != 0) list->Add(Pair("state", new CLInteger(state)));
    list->Add(Pair("total_progress", new CLFloat(total_progress)));
    list->Add(Pair("size", new CLInteger(size)));
    list->Add(Pair("done", new CLInteger(done)));
    list->Add(Pair("days", new CLInteger(days)));
    list->Add(Pair("days_for_first", new CLInteger(days_for_first)));
    list->Add(Pair("gearing_bonus", new CLFloat(gearing_bonus)));
    if (speed_step > 0) list->Add(Pair("speed_step", new CLInteger(speed_step)));
    WriteKindKeys(*list);
    return list;
}

// ---- Divisions

int CDivisionDevelopment::Read(CScriptReader& reader) {
    type = 0;
    extra = 0;
    return ReadBlock(reader, "Unknown variable in Development ");
}

int CDivisionDevelopment::ReadKindKey(const char* key, CScriptReader& reader) {
    if (EqualNoCase(key, "type")) {
        const int found = DivisionTypeFromToken(reader.GetValue().GetId());
        if (found == kNoDivisionType) {
            ReportParsingErrorAt("Unknown division type", reader.GetValue().GetText(), reader.GetStream());
            return -1;
        }
        type = found;
        return 1;
    }
    if (EqualNoCase(key, "extra")) return ReadBrigadeType(reader, extra);
    if (EqualNoCase(key, "extra1")) return ReadBrigadeType(reader, extra1);
    if (EqualNoCase(key, "extra2")) return ReadBrigadeType(reader, extra2);
    if (EqualNoCase(key, "extra3")) return ReadBrigadeType(reader, extra3);
    if (EqualNoCase(key, "extra4")) return ReadBrigadeType(reader, extra4);
    if (EqualNoCase(key, "model")) return ReadInt(reader, model);
    if (EqualNoCase(key, "brigade_model")) return ReadInt(reader, brigade_model);
    if (EqualNoCase(key, "brigade_model1")) return ReadInt(reader, brigade_model1);
    if (EqualNoCase(key, "brigade_model2")) return ReadInt(reader, brigade_model2);
    if (EqualNoCase(key, "brigade_model3")) return ReadInt(reader, brigade_model3);
    if (EqualNoCase(key, "brigade_model4")) return ReadInt(reader, brigade_model4);
    return 0;
}

// Types are written as the identifiers that ReadKindKey looks up again, models as plain numbers. A
// key added here must also be accepted there, or the saved block fails as unknown on loading.
void CDivisionDevelopment::WriteKindKeys(CLSList& list) const {
    list.Add(Pair("type", new CLIdentifier(DivisionTypeToToken(type))));
    list.Add(Pair("extra", new CLIdentifier(BrigadeTypeToToken(extra))));
    list.Add(Pair("extra1", new CLIdentifier(BrigadeTypeToToken(extra1))));
    list.Add(Pair("extra2", new CLIdentifier(BrigadeTypeToToken(extra2))));
    list.Add(Pair("extra3", new CLIdentifier(BrigadeTypeToToken(extra3))));
    list.Add(Pair("extra4", new CLIdentifier(BrigadeTypeToToken(extra4))));
    list.Add(Pair("model", new CLInteger(model)));
    list.Add(Pair("brigade_model", new CLInteger(brigade_model)));
    list.Add(Pair("brigade_model1", new CLInteger(brigade_model1)));
    list.Add(Pair("brigade_model2", new CLInteger(brigade_model2)));
    list.Add(Pair("brigade_model3", new CLInteger(brigade_model3)));
    list.Add(Pair("brigade_model4", new CLInteger(brigade_model4)));
}

int CDivisionDevelopment::OneUnitDays() const {
    return owner ? owner->GetDivisionBuildTime(type, model, 1) : 1;
}

int CDivisionDevelopment::GetMaxSpeedStep() const {
    // The limit is taken from model 0 of the type, whatever model the item builds. Without that
    // template it is 0, which makes ReadBlock reset the speed step.
    const CDivisionTemplate* first = g_global ? g_global->GetDivisionModel(type, 0) : nullptr;
    return first ? first->maxSpeedStep : 0;
}

bool CDivisionDevelopment::HasNewerModel() const {
    if (type >= 0 && type < kCountryDivisionTypes && HasModel(owner, type, model)) return true;
    // Brigade type 0 is passed over in these slots. The owner's model lists hold divisions first
    // and brigades after them, hence the offset by kCountryDivisionTypes.
    const std::pair<int, int> brigades[] = {{extra, brigade_model},
                                            {extra1, brigade_model1},
                                            {extra2, brigade_model2},
                                            {extra3, brigade_model3},
                                            {extra4, brigade_model4}};
    for (const auto& [brigadeType, brigadeModel] : brigades)
        if (brigadeType > 0 && brigadeType < kCountryBrigadeTypes &&
            HasModel(owner, kCountryDivisionTypes + brigadeType, brigadeModel))
            return true;
    return false;
}

// ---- Brigades

int CBrigadeDevelopment::Read(CScriptReader& reader) {
    type = 0;
    return ReadBlock(reader, "Unknown variable in Development ");
}

int CBrigadeDevelopment::ReadKindKey(const char* key, CScriptReader& reader) {
    if (EqualNoCase(key, "type")) return ReadBrigadeType(reader, type);
    if (EqualNoCase(key, "model")) return ReadInt(reader, model);
    return 0;
}

void CBrigadeDevelopment::WriteKindKeys(CLSList& list) const {
    list.Add(Pair("type", new CLIdentifier(BrigadeTypeToToken(type))));
    list.Add(Pair("model", new CLInteger(model)));
}

int CBrigadeDevelopment::OneUnitDays() const {
    return owner ? owner->GetBrigadeBuildTime(type, model, 1) : 1;
}

int CBrigadeDevelopment::GetMaxSpeedStep() const {
    const CDivisionTemplate* first = g_global ? g_global->GetBrigadeModel(type, 0) : nullptr;
    return first ? first->maxSpeedStep : 0;
}

bool CBrigadeDevelopment::HasNewerModel() const {
    return type >= 0 && type < kCountryBrigadeTypes && HasModel(owner, kCountryDivisionTypes + type, model);
}

// ---- Buildings

CProvinceDevelopment::~CProvinceDevelopment() {
    // The site is found again through location, so location must not change while the item is
    // linked, or the old province would keep a dangling pointer. This also runs for an item
    // refused before ReadDevelopmentBlock linked it.
    if (location == 0) return;
    if (CProvince* site = GetProvince(location)) site->developments.Remove(this);
}

int CProvinceDevelopment::Read(CScriptReader& reader) {
    type = 1;
    return ReadBlock(reader, "Unknown variable in Development ");
}

int CProvinceDevelopment::ReadKindKey(const char* key, CScriptReader& reader) {
    if (!EqualNoCase(key, "type")) return 0;
    type = DevelopmentBuildingTypeFromKeyword(reader.GetValue().GetText());
    return 1;
}

void CProvinceDevelopment::WriteKindKeys(CLSList& list) const {
    list.Add(Pair("type", new CLIdentifier(LookupKeywordId(BuildingTypeToKeyword(type)))));
}

int CProvinceDevelopment::OneUnitDays() const {
    return owner ? owner->GetBuildingBuildTime(type, 1) : 1;
}

// ---- Convoy ships

int CConvoyDevelopment::Read(CScriptReader& reader) {
    type = 0;
    return ReadBlock(reader, "Unknown variable in Convoy Development ");
}

int CConvoyDevelopment::ReadKindKey(const char* key, CScriptReader& reader) {
    if (!EqualNoCase(key, "type")) return 0;
    // Any other word is read as transports, the kind it is written back as.
    type = EqualNoCase(reader.GetValue().GetText(), "escorts") ? 1 : 0;
    return 1;
}

void CConvoyDevelopment::WriteKindKeys(CLSList& list) const {
    list.Add(Pair("type", new CLIdentifier(LookupKeywordId(type == 1 ? "escorts" : "transports"))));
}

int CConvoyDevelopment::OneUnitDays() const {
    return owner ? owner->GetConvoyBuildTime(type, 1) : 1;
}

// ---- Shared

const char* BuildingTypeName(int type) {
    const char* key = BuildingTypeTextKey(type);
    return key ? g_text.Lookup(key) : "";
}

const char* ConvoyKindName(int kind) {
    if (kind == 0) return g_text.Lookup("CIW_TRANSPORTS");
    if (kind == 1) return g_text.Lookup("CIW_ESCORTS");
    return "";
}

CDevelopment* ReadDevelopmentBlock(CVQCountry& country, const char* keyword, CScriptReader& reader) {
    std::unique_ptr<CDevelopment> item;
    if (EqualNoCase(keyword, "division_development"))
        item = std::make_unique<CDivisionDevelopment>();
    else if (EqualNoCase(keyword, "brigade_development"))
        item = std::make_unique<CBrigadeDevelopment>();
    else if (EqualNoCase(keyword, "province_development"))
        item = std::make_unique<CProvinceDevelopment>();
    else if (EqualNoCase(keyword, "convoy_development"))
        item = std::make_unique<CConvoyDevelopment>();
    else
        return nullptr;
    // Set before Read, since OneUnitDays falls back to 1 day without an owner and progress derived
    // from the date would then be wrong.
    item->owner = &country;
    if (item->Read(reader) != 0) return nullptr;
    // The plain pointer is taken before the move empties item; from then on the country's list
    // owns the object. A province item is linked to its site only after that, so a refused one
    // does not enter the site's list.
    CDevelopment* read = item.get();
    country.developments.push_back(std::move(item));
    if (read->IsProvinceDevelopment() && read->location != 0)
        if (CProvince* site = GetProvince(read->location))
            site->developments.AddTail(static_cast<CProvinceDevelopment*>(read));
    return read;
}
