/*
 * Fills the rules database from the "db" folder, answers lookups in it and releases it. Load
 * clears the number tables before the readers run, then takes in condition modifiers, country
 * creation records and unit models; Unload drops the models and the other loaded objects, while
 * the destructor deletes what the game's own lists still hold. The unit file readers work line by
 * line and carry settings forward to the models that follow, so the order of lines in those files
 * matters. Model lookups and the search for the war between the Axis and Allies leaders only read
 * this state.
 */
#include "rules/Global.h"

#include "ai/StrengthHistory.h"
#include "core/Diagnostics.h"
#include "core/ExcelParse.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/diplomacy/Diplomacy.h"
#include "country/diplomacy/Treaty.h"
#include "engine/draw/UnitSprite.h"
#include "military/DivisionTemplate.h"
#include "military/Unit.h"
#include "persistence/ScenarioInformation.h"
#include "persistence/ScriptReader.h"
#include "scripted/Flags.h"
#include "world/Province.h"
#include "world/Weather.h"

#include <algorithm>
#include <iterator>
#include <string>

CVQGlobal* g_global = nullptr;

namespace {

constexpr int kProvinceIdLimit = 10000;  // where the province count starts before the map loads

// Skips what is left of a table row, unless its last cell already ended the line.
void EndRow(CExcelParse& table) {
    if (table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator) table.SkipLines(1);
}

// Drops the province ids outside 1 .. count - 1 with a report; the count is that of the province
// array, or the id limit while the array is empty.
void DropUnknownProvinces(std::vector<int>& ids, const char* tag, const CTokenStream& stream) {
    // With no provinces loaded the limit of 10000 applies: 0 and 10000 are dropped, 1 and 9999
    // stay.
    const int count = GetProvinceCount() > 0 ? GetProvinceCount() : kProvinceIdLimit;
    auto bad = [count](int id) { return id < 1 || id >= count; };
    for (int id : ids)
        if (bad(id)) ReportParsingErrorAt("Province id out of range in creation block:", tag, stream);
    ids.erase(std::remove_if(ids.begin(), ids.end(), bad), ids.end());
}

}  // namespace

CVQGlobal::CVQGlobal() = default;

CVQGlobal::~CVQGlobal() {
    // Each list is emptied right after its objects are deleted, so that no list is left with
    // pointers to freed objects.
    for (auto it = treaties.Begin(); it.IsValid();) delete it.Next().Get();
    treaties.RemoveAll();
    // The lists own their wars, offers and alliances; the fixed alliances are only listed.
    for (auto it = wars.Begin(); it.IsValid();) delete it.Next().Get();
    wars.RemoveAll();
    for (auto it = peaceOffers.Begin(); it.IsValid();) delete it.Next().Get();
    peaceOffers.RemoveAll();
    for (auto it = alliances.Begin(); it.IsValid();)
        if (CVQAlliance* alliance = it.Next().Get(); alliance && alliance != axis && alliance != allies && alliance != comintern)
            delete alliance;
    alliances.RemoveAll();
    // Sunk ships left every unit and pool; the list keeps them to the end of the game.
    for (auto it = sunkShips.Begin(); it.IsValid();) delete it.Next().Get();
    sunkShips.RemoveAll();
    EmptyPools();
}

void CVQGlobal::Load() {
    if (!unitSprite) unitSprite = std::make_unique<CUnitSprite>();
    // The arrays lie in one block, so a flat fill from the first cell reaches them all: 31 * 48 =
    // 1488 modifiers here, 4 * 444 * 32 = 56832 losses below.
    std::fill(&unitModifiers[0][0], &unitModifiers[0][0] + sizeof unitModifiers / sizeof(int16_t),
              int16_t{0});
    std::fill(&losses[0][0][0], &losses[0][0][0] + sizeof losses / sizeof(float), 0.0f);
    ReadUnitModifiers();
    scenarioInformation = std::make_unique<CVQScenarioInformation>();
    ReadRevoltFile();
    LoadUnitTypes();
    strengthHistories.assign(kStrengthHistoryCount, CStrengthHistory());
}

// The bounds 31 and 51 are the sizes of divisionModels and brigadeModels. The readers append to
// these lists, so they must be empty before a second call, as Unload leaves them; otherwise the
// same models would be listed twice.
void CVQGlobal::LoadUnitTypes() {
    for (int t = 0; t < 31; ++t) ReadDivisionFile(t);
    for (int b = 0; b < 51; ++b) ReadBrigadeFile(b);
}

void CVQGlobal::ReadUnitModifiers() {
    CExcelParse table("db\\units\\modifiers.csv");
    if (!table.IsOpen()) return;
    const int rows = table.CountLines() - 1;
    table.SkipLines(1);
    bool reported = false;
    // The row's position after the header is the condition's index, and "#" rows count too: a "#"
    // in the third row leaves condition 2 at the zeros set by Load, and the next row fills
    // condition 3.
    for (int r = 0; r < rows; ++r) {
        char cell[64];
        if (!table.ReadCell(cell) && cell[0] == '\0') break;
        if (std::strcmp(cell, "#") == 0 || std::strcmp(cell, "EOF") == 0) {
            EndRow(table);
            continue;
        }
        // The table has a condition for 48 rows only.
        if (r >= kUnitConditionCount) {
            if (!reported)
                ShowCriticalError("db\\units\\modifiers.csv: rows past the %dth are skipped\n",
                                  kUnitConditionCount);
            reported = true;
            EndRow(table);
            continue;
        }
        for (int t = 0; t < 31; ++t) {
            int value = 0;
            // Each column is a division type. A row that ends early leaves the remaining types of
            // this condition unchanged.
            if (!table.ReadInt(value)) break;
            unitModifiers[t][r] = static_cast<int16_t>(value);
            if (table.GetLastCellEnd() != CExcelParse::ECellEnd::Separator) break;
        }
        EndRow(table);
    }
}

void CVQGlobal::ReadRevoltFile() {
    CScriptReader reader;
    if (!reader.Open("db\\revolt.txt", "r")) return;
    while (reader.NextTopLevelPair()) {
        if (!reader.GetValue().Is(kTokenOpenBrace)) continue;
        // The tag is copied because it is still needed for the reports after Parse has moved the
        // reader on.
        const std::string tag = reader.GetKey().GetText();
        const int id = CountryIdFromTag(tag.c_str());
        CVQCountryCreationInfo& info = countryCreationInfo[static_cast<size_t>(id)];
        // A country may already have provinces from an earlier block. The size before parsing
        // marks where the new ones start, so the earlier ones do not get the claimant twice: with
        // 3 before and 5 after, only entries 3 and 4 are registered.
        const size_t minimumBefore = info.minimum.size();
        info.Parse(reader);
        DropUnknownProvinces(info.minimum, tag.c_str(), reader.GetStream());
        DropUnknownProvinces(info.extra, tag.c_str(), reader.GetStream());
        // Claimants go only into provinces that exist.
        for (size_t i = std::min(minimumBefore, info.minimum.size()); i < info.minimum.size(); ++i)
            if (CProvince* province = GetProvince(info.minimum[i])) province->revoltClaimants.push_back(id);
    }
    reader.Close();
}

namespace {

// A unit file's kind line: the template kind that the models after it take (1 air, 2 land,
// 4 naval). Answers whether the key was one.
bool ReadUnitKind(const char* key, int& kind) {
    if (EqualNoCase(key, "land_unit_type"))
        kind = 2;
    else if (EqualNoCase(key, "naval_unit_type"))
        kind = 4;
    else if (EqualNoCase(key, "air_unit_type"))
        kind = 1;
    else
        return false;
    return true;
}

}  // namespace

// Reads one division type. The unit kind and the speed step apply to the models below them in the
// file, starting as land and 2, so a model placed above a max_speed_step line does not get that
// step. The allowed brigades are cleared first and then hold just what this file lists.
void CVQGlobal::ReadDivisionFile(int type) {
    std::fill(std::begin(allowedBrigades[type]), std::end(allowedBrigades[type]), false);
    const std::string path = std::string("db\\units\\divisions\\") + DivisionTypeKeyword(type) + ".txt";
    CScriptReader reader;
    if (reader.Open(path.c_str(), "r")) {
        int kind = 2;
        int speedStep = 2;
        while (reader.NextTopLevelPair()) {
            const char* key = reader.GetKey().GetText();
            const char* value = reader.GetValue().GetText();
            if (ReadUnitKind(key, kind)) continue;
            if (EqualNoCase(key, "max_speed_step")) {
                const int step = ParseIntLikeAtoi(value);
                if (step < 0 || step > 2)
                    ReportParsingErrorAt("max_speed_step not in interval [0, 2]:", value, reader.GetStream());
                // A bad step is reported but still used after clamping: 5 becomes 2 and -1 becomes
                // 0.
                speedStep = std::clamp(step, 0, 2);
            } else if (EqualNoCase(key, "allowed_brigades")) {
                const int brigade = BrigadeTypeFromText(value);
                if (brigade != kNoBrigadeType) allowedBrigades[type][brigade] = true;
            } else if (EqualNoCase(key, "model") && reader.GetValue().Is(kTokenOpenBrace)) {
                std::unique_ptr<CDivisionTemplate> model(MakeDivisionTemplate(kind));
                model->Read(reader);
                model->type = type;
                // Taken before the model is added, so the first model gets 0 and the index equals
                // its position in the list.
                model->modelIndex = static_cast<int>(divisionModels[type].size());
                model->maxSpeedStep = speedStep;
                divisionModels[type].push_back(std::move(model));
            } else {
                reader.Fail("unknown lhs in unit file");
            }
        }
        reader.Close();
    }
    // Stands outside the check for an open file, so a missing file is reported as well as one
    // without models. GetDivisionModel answers null for such a type.
    if (divisionModels[type].empty()) ShowCriticalError("%s has no model\n", path.c_str());
}

void CVQGlobal::ReadBrigadeFile(int type) {
    const std::string path = std::string("db\\units\\brigades\\") + BrigadeTypeKeyword(type) + ".txt";
    CScriptReader reader;
    if (reader.Open(path.c_str(), "r")) {
        int kind = 2;
        bool locked = false;
        while (reader.NextTopLevelPair()) {
            const char* key = reader.GetKey().GetText();
            if (ReadUnitKind(key, kind)) continue;
            if (EqualNoCase(key, "locked")) {
                // The key alone locks, whatever its value, and nothing in the file unlocks again:
                // models above this line stay open and those below it are locked.
                locked = true;
            } else if (EqualNoCase(key, "model") && reader.GetValue().Is(kTokenOpenBrace)) {
                std::unique_ptr<CDivisionTemplate> model(MakeDivisionTemplate(kind));
                model->Read(reader);
                model->locked = locked;
                brigadeModels[type].push_back(std::move(model));
            } else {
                reader.Fail("unknown lhs in unit file");
            }
        }
        reader.Close();
    }
    if (brigadeModels[type].empty()) ShowCriticalError("%s has no model\n", path.c_str());
}

void CVQGlobal::Unload() {
    FreeUnitSpriteDefinitions();
    unitSprite.reset();
    scenarioInformation.reset();
    for (auto& models : divisionModels) models.clear();
    for (auto& models : brigadeModels) models.clear();
    std::fill(&losses[0][0][0], &losses[0][0][0] + sizeof losses / sizeof(float), 0.0f);
    flags.reset();
    // The patterns unregister their identities, so they go while the registries still exist.
    g_weatherPatterns.clear();
    strengthHistories.clear();
    // Clearing alone would keep the room for all 10000 records; this asks for the memory back.
    strengthHistories.shrink_to_fit();
}

void CVQGlobal::LoadResourceValues() {
    // The position of a name is its index in resourceValues, from 0 for oil to 5 for supplies, so
    // the order must not change.
    static constexpr const char* kResources[] = {"oil",   "energy",  "metal", "rare_materials",
                                                 "money", "supplies"};
    CExcelParse table("db\\resource_values.csv");
    if (!table.IsOpen()) return;
    const int lines = table.CountLines();
    table.SkipLines(1);
    // The count includes the header skipped above, so the bound is one more than the rows left;
    // the failed read or the "EOF" cell ends the loop.
    for (int row = 0; row < lines; ++row) {
        char cell[64];
        if (!table.ReadCell(cell) && cell[0] == '\0') break;
        if (std::strcmp(cell, "EOF") == 0) break;
        int resource = -1;
        if (std::strcmp(cell, "#") != 0)
            for (int i = 0; i < 6; ++i)
                if (EqualNoCase(kResources[i], cell)) resource = i;
        // A name without a second cell keeps the value it had.
        if (resource >= 0 && table.GetLastCellEnd() == CExcelParse::ECellEnd::Separator) {
            char value[64];
            table.ReadCell(value);
            resourceValues[resource] = ParseScriptFloat(value);
        }
        EndRow(table);
    }
}

const CDivisionTemplate* CVQGlobal::GetDivisionModel(int type, int index) const {
    if (type < 0 || type > 30) return nullptr;
    const auto& models = divisionModels[type];
    if (models.empty()) return nullptr;
    // With three models, index 5 and index -1 both give model 0. The database keeps ownership, and
    // the pointer is good until the type's models are cleared.
    return index >= 0 && index < static_cast<int>(models.size()) ? models[static_cast<size_t>(index)].get()
                                                                 : models.front().get();
}

const CDivisionTemplate* CVQGlobal::GetBrigadeModel(int type, int n) const {
    if (type < 0 || type > 50) return nullptr;
    const auto& models = brigadeModels[type];
    if (models.empty()) return nullptr;
    return n >= 0 && n < static_cast<int>(models.size()) ? models[static_cast<size_t>(n)].get()
                                                         : models.front().get();
}

bool CVQGlobal::AreAxisAndAlliesLeadersAtWar() const {
    // Outside a game session the alliances are null, and the leaders are asked for only when both
    // alliances have members.
    if (!axis || !allies || axis->GetMemberCount() == 0 || allies->GetMemberCount() == 0) return false;
    const CVQCountry* axisLeader = GetCountry(axis->GetLeader());
    return axisLeader && GetCountry(allies->GetLeader()) && axisLeader->GetRelation(allies->GetLeader()).war;
}

CVQWar* CVQGlobal::GetAxisAlliesWar() const {
    // This check also guarantees that both alliances exist, which the calls below rely on.
    if (!AreAxisAndAlliesLeadersAtWar()) return nullptr;
    const int axisLeader = axis->GetLeader();
    const int alliesLeader = allies->GetLeader();
    for (auto* node = wars.GetHeadNode(); node; node = node->next) {
        if (node->removed || !node->value) continue;
        CVQWar* war = node->value;
        // Either leader may be on the attacking side. A war that holds only one of them, or both
        // on the same side, does not match.
        const bool forward = war->GetAttackers().Holds(axisLeader) && war->GetDefenders().Holds(alliesLeader);
        const bool backward =
            war->GetAttackers().Holds(alliesLeader) && war->GetDefenders().Holds(axisLeader);
        if (forward || backward) return war;
    }
    // Reached when the leaders' relation says war but no listed war has them on opposite sides, so
    // callers must expect null even then.
    return nullptr;
}

void ClearHumanPlayerFlags() {
    std::fill(std::begin(g_humanPlayerFlags), std::end(g_humanPlayerFlags), 0);
    // These two marks must follow the fill, which would otherwise reset them to 0.
    g_humanPlayerFlags[kRebelCountry] = 4;
    g_humanPlayerFlags[kCountryAliens] = 5;
}
