/*
 * Holds a research team's data, prices its work, and reads it from and writes it to script blocks.
 * The daily cost feeds the project's AdvanceDay, while availability depends on the team slots of
 * the country that holds the team. Read sets that country from the reader and falls back on the
 * team's origin. The link to a project is shared with CTechnologyProject, and both sides have to
 * be kept in step.
 */
#include "rules/TechnologyTeam.h"

#include "core/Diagnostics.h"
#include "core/Keywords.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kTeamError = "unknown lhs in scenario file (minister)";
constexpr const char* kTeamCut = "Tech team : The file ends inside a block";

constexpr int32_t kKeywordPicture = 450;
constexpr int32_t kKeywordSkill = 142;
constexpr int32_t kKeywordResearchTypes = 349;
constexpr int32_t kKeywordStartYear = 586;
constexpr int32_t kKeywordEndYear = 587;
constexpr int32_t kKeywordOrigin = 465;
constexpr int32_t kKeywordActive = 1083;
constexpr int32_t kKeywordChanged = 1507;

bool IsText(const CToken& token) {
    return token.Is(kTokenWord);
}

// A policy slider's position 0..9 as a step of -5..-1 and +1..+5.
int PolicyStep(int position) {
    const int s = position - 5;
    // There is no step of 0: position 4 gives -1 and position 5 gives +1, so even a middle
    // position shifts the cost.
    return s >= 0 ? s + 1 : s;
}

}  // namespace

// The project outlives its team here and must not keep a pointer to it.
CTechnologyTeam::~CTechnologyTeam() {
    if (m_project) m_project->team = nullptr;
}

// Null empties the name and a longer one is cut to kMaxPictureLength. The change mark makes
// ToScript write the "changed" key.
void CTechnologyTeam::SetPicture(const char* picture) {
    m_picture.assign(picture ? picture : "");
    if (m_picture.size() > kMaxPictureLength) m_picture.resize(kMaxPictureLength);
    m_changed = true;
}

// True if the team sits in one of the first n slots of its own country. The setting is rounded and
// then limited by the slots that exist: 4.6 with three slots present checks three.
bool CTechnologyTeam::IsAvailableTo() const {
    const CVQCountry* country = GetCountry(m_country);
    if (!country || !g_global) return false;
    const long slots = std::lround(g_global->miscResearch[8]);
    // Tested before the cast, because a negative number would turn into a huge unsigned one.
    if (slots <= 0) return false;
    const size_t n = std::min(static_cast<size_t>(slots), country->team_slots.size());
    for (size_t i = 0; i < n; ++i)
        if (country->team_slots[i] == GetID()) return true;
    return false;
}

// Skill times the rate, adjusted by two policy sliders. A free_market of 7 is step +3 and adds
// 0.15, a freedom of 2 is step -3 and takes off 0.12, so the factor is 1.03. Without a country or
// policy the unadjusted cost is returned.
float CTechnologyTeam::GetDailyCost() const {
    const float perSkill = g_global ? g_global->miscResearch[2] : 0.0f;
    const float cost = m_skill * perSkill;
    const CVQCountry* country = GetCountry(m_country);
    if (!country || !country->policy) return cost;
    const CVQDomesticPolicy& policy = *country->policy;
    return cost * (1.0f + 0.05f * static_cast<float>(PolicyStep(policy.free_market)) +
                   0.04f * static_cast<float>(PolicyStep(policy.freedom)));
}

int CTechnologyTeam::Read(CScriptReader* reader) {
    bool changed = false;
    while (reader->NextPair(kTeamCut)) {
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        const bool isBlock = value.Is(kTokenOpenBrace);
        // Only the identity and the research types are blocks; a block elsewhere would spill
        // its keys into the team.
        if (isBlock != (key == kKeywordId || key == kKeywordResearchTypes)) reader->Fail(kTeamError);
        switch (key) {
            case kKeywordId: {
                CVQID id;
                if (ReadID(id, *reader) != 0) reader->Fail(kTeamError);
                const CVQDynamicObject* holder = LookupDynamicObject(id);
                // A team that meets its own identity again is no conflict; only another object
                // under it is reported.
                if (holder && holder != this)
                    ShowCriticalError("ID conflict (type = %d id =%d) at %s %d.", id.type, id.id,
                                      reader->GetStream().GetPath(), reader->GetStream().GetLineNumber());
                SetID(id);
                break;
            }
            case kKeywordName:
                if (IsText(value)) SetName(value.GetText());
                break;
            case kKeywordPicture:
                // A name that is too long is left out here and the earlier one stays, whereas
                // SetPicture cuts it.
                if (IsText(value) && std::strlen(value.GetText()) <= kMaxPictureLength)
                    m_picture = value.GetText();
                m_changed = true;
                break;
            case kKeywordSkill:
                m_skill = ParseScriptFloat(value.GetText());
                break;
            case kKeywordResearchTypes: {
                CTokenStream& stream = reader->GetStream();
                // The block is a bare list of words, not pairs, so it is read from the token
                // stream directly. The test for the end keeps an unclosed block from looping for
                // ever.
                while (!stream.Peek().Is(kTokenEnd)) {
                    stream.Next();
                    const CToken& word = stream.GetCurrent();
                    if (word.Is(kTokenCloseBrace)) break;
                    const int type = ResearchTypeFromKeyword(word.GetId());
                    // An unknown word yields 34, just past the last flag, and is passed over. A
                    // repeated word merely sets its flag again.
                    if (type < kResearchTypeCount) m_researchTypes[static_cast<size_t>(type)] = true;
                }
                m_changed = true;
                break;
            }
            case kKeywordStartYear:
                m_startYear = ParseScriptInt(value.GetText());
                m_changed = true;
                break;
            case kKeywordEndYear:
                m_endYear = ParseScriptInt(value.GetText());
                m_changed = true;
                break;
            case kKeywordOrigin:
                m_origin = CountryIdFromTag(value.GetText());
                break;
            case kKeywordActive:
                // The key is accepted without using its value; otherwise it would reach the
                // default case and fail.
                break;
            case kKeywordChanged:
                changed = value.GetId() == kKeywordYes;
                break;
            default:
                reader->Fail(kTeamError);
        }
    }
    if (GetID().IsNull()) {
        ++g_nextDynamicId.id;
        SetID(CVQID(kIdTypeTechTeam, g_nextDynamicId.id));
    }
    const CVQCountry* current = reader->GetCurrentCountry();
    // This has to follow the loop, since the origin may stand anywhere in the block.
    m_country = current ? current->GetIndex() : m_origin;
    // Reading the keys above marks the team as changed; the mark is replaced by what the block
    // itself says, no if it says nothing.
    m_changed = changed;
    return 0;
}

// The holding country is not written, as Read takes it from the reader. Research types come out in
// ascending order, whatever order they were read in.
CLSList* CTechnologyTeam::ToScript() {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, GetID().ToScriptNode()));
    list->Add(new CLSymbol(kKeywordName, new CLString(GetName())));
    list->Add(new CLSymbol(kKeywordPicture, new CLString(m_picture.c_str())));
    list->Add(new CLSymbol(kKeywordSkill, new CLFloat(m_skill)));
    auto* types = new CLSList;
    for (int type = 0; type < kResearchTypeCount; ++type)
        if (m_researchTypes[static_cast<size_t>(type)])
            types->Add(new CLIdentifier(ResearchTypeToKeyword(type)));
    list->Add(new CLSymbol(kKeywordResearchTypes, types));
    list->Add(new CLSymbol(kKeywordStartYear, new CLInteger(m_startYear)));
    list->Add(new CLSymbol(kKeywordEndYear, new CLInteger(m_endYear)));
    list->Add(new CLSymbol(kKeywordOrigin, new CLID(CVQID(kIdTypeCountry, m_origin))));
    if (m_changed) list->Add(new CLSymbol(kKeywordChanged, new CLBool(true)));
    return list;
}

// Null also when the identity belongs to another kind of object.
CTechnologyTeam* FindTeam(const CVQID& id) { return dynamic_cast<CTechnologyTeam*>(LookupDynamicObject(id)); }
