/*
 * Loads the technology tree from one script file per area and answers what a country can research.
 * LoadTechnologies creates the areas; each reads its blocks and builds applications, which in turn
 * read their components, prerequisites and effects. The areas own these objects through
 * g_technologies, while a country's progress lies in the country, as lists of ids and running
 * projects that the applications are compared with. Applications name each other by id, also
 * across areas, so questions about followers need the whole tree loaded first.
 */
#include "rules/Technology.h"

#include "core/Keywords.h"
#include "core/Text.h"
#include "country/Country.h"
#include "military/DivisionTemplate.h"
#include "persistence/ScriptReader.h"
#include "rules/Global.h"
#include "rules/TechnologyApp.h"
#include "rules/TechnologyProject.h"
#include "scripted/Command.h"
#include "shell/Player.h"

#include <algorithm>
#include <string>

// Indexed by area number, in the order of kAreas. The slots are null before CreateTechnologyAreas
// and after DestroyTechnologyAreas, so code that may run at such times tests each slot.
std::array<std::unique_ptr<CTechnology>, kTechnologyAreaCount> g_technologies;

namespace {

constexpr const char* kTechFileError = "unknown lhs in tech file";
constexpr const char* kTechFileCut = "Technology : The file ends inside a block";

// The Read methods compare these with the ids the reader gives its words. A number that disagrees
// with the keyword table would make a valid key count as unknown, or as a different one.
constexpr int32_t kKeywordLabel = 84;
constexpr int32_t kKeywordCategory = 456;
constexpr int32_t kTechKeywordDesc = 449;
constexpr int32_t kKeywordPosition = 492;
constexpr int32_t kKeywordEvent = 545;
constexpr int32_t kTechKeywordTechnology = 747;
constexpr int32_t kKeywordYear = 262;
constexpr int32_t kKeywordRequired = 797;
constexpr int32_t kKeywordOrRequired = 798;
constexpr int32_t kKeywordEffects = 803;
constexpr int32_t kKeywordApplication = 796;
constexpr int32_t kKeywordComponent = 741;
constexpr int32_t kKeywordDifficulty = 739;
constexpr int32_t kKeywordDoubleTime = 740;
constexpr int32_t kKeywordNewModel = 838;

struct SResearchType {
    int32_t keyword;
    const char* textKey;
};

// The index is the research type number, which also selects a tech team's flag in m_researchTypes,
// so reordering the rows renumbers the types. Keyword ids do not follow that order: 775 stands at
// index 15 and 772 at 16.
constexpr SResearchType kResearchTypes[kResearchTypeCount] = {
    {150, "RT_ARTILLERY"},
    {758, "RT_MECHANICS"},
    {757, "RT_ELECTRONICS"},
    {759, "RT_CHEMISTRY"},
    {760, "RT_TRAINING"},
    {761, "RT_GENERAL_EQUIPMENT"},
    {762, "RT_ROCKETRY"},
    {763, "RT_NAVAL_ENGINEERING"},
    {764, "RT_AERONAUTICS"},
    {765, "RT_NUCLEAR_PHYSICS"},
    {766, "RT_NUCLEAR_ENGINEERING"},
    {767, "RT_MANAGEMENT"},
    {768, "RT_INDUSTRIAL_ENGINEERING"},
    {769, "RT_MATHEMATICS"},
    {771, "RT_SMALL_UNIT_TACTICS"},
    {775, "RT_LARGE_UNIT_TACTICS"},
    {772, "RT_CENTRALIZED_EXECUTION"},
    {773, "RT_DECENTRALIZED_EXECUTION"},
    {774, "RT_TECHNICAL_EFFICIENCY"},
    {776, "RT_INDIVIDUAL_COURAGE"},
    {770, "RT_INFANTRY_FOCUS"},
    {777, "RT_COMBINED_ARMS_FOCUS"},
    {778, "RT_LARGE_UNIT_FOCUS"},
    {779, "RT_NAVAL_ARTILLERY"},
    {780, "RT_NAVAL_TRAINING"},
    {781, "RT_AIRCRAFT_TESTING"},
    {782, "RT_FIGHTER_TACTICS"},
    {783, "RT_BOMBER_TACTICS"},
    {784, "RT_CARRIER_TACTICS"},
    {785, "RT_SUBMARINE_TACTICS"},
    {786, "RT_LARGE_TASKFORCE_TACTICS"},
    {787, "RT_SMALL_TASKFORCE_TACTICS"},
    {788, "RT_SEAMANSHIP"},
    {789, "RT_PILOTING"},
};

struct SArea {
    const char* file;
    int32_t category;
};

// The index is the area number: category 752 gives area 3, the slot that LoadTechnologies fills
// from aircraft_tech.txt.
constexpr SArea kAreas[kTechnologyAreaCount] = {
    {"infantry_tech.txt", 148},       {"armor_tech.txt", 176},           {"naval_tech.txt", 353},
    {"aircraft_tech.txt", 752},       {"industry_tech.txt", 751},        {"land_doctrines_tech.txt", 790},
    {"secret_weapons_tech.txt", 793}, {"naval_doctrines_tech.txt", 792}, {"air_doctrines_tech.txt", 791},
};

// The key's text when the table has one, else the key itself.
std::string TextOrKey(const char* key) {
    return g_text.IsMissing(key) ? std::string(key) : std::string(g_text.Lookup(key));
}

// A block value where the key wants one, and a single token where it does not; anything else
// would let a block's keys spill into its parent.
void ExpectShape(CScriptReader& reader, bool wantsBlock) {
    if (reader.GetValue().Is(kTokenOpenBrace) != wantsBlock) reader.Fail(kTechFileError);
}

// Writes the identity alone, without names, prerequisites or effects. The list is new and no
// pointer to it is kept here, so it passes to the caller.
CLSList* IdentityScript(const CVQID& id) {
    auto* list = new CLSList;
    list->Add(new CLSymbol(kKeywordId, id.ToScriptNode()));
    return list;
}

bool Holds(const CList<CVQID>& list, const CVQID& id) {
    return list.Contains(id);
}

// The "id" value: a number, or an identity block whose id is taken with type 17.
void ReadTechnologyId(CScriptReader& reader, CIdentity& object) {
    if (reader.GetValue().Is(kTokenOpenBrace)) {
        // Only the number is taken from the block; a type given there is replaced. Areas,
        // applications and components thus share one id type, which FindTechnologyApp has to allow
        // for.
        CVQID id;
        if (ReadID(id, reader) != 0) reader.Fail(kTechFileError);
        object.SetID(CVQID(kIdTypeTechnology, id.id));
        return;
    }
    object.SetID(CVQID(kIdTypeTechnology, ParseScriptInt(reader.GetValue().GetText())));
}

}  // namespace

int ResearchTypeFromKeyword(int32_t keywordId) {
    for (int type = 0; type < kResearchTypeCount; ++type)
        if (kResearchTypes[type].keyword == keywordId) return type;
    return kResearchTypeNone;
}

int32_t ResearchTypeToKeyword(int type) {
    return type >= 0 && type < kResearchTypeCount ? kResearchTypes[type].keyword : 0;
}

const char* ResearchTypeText(int type) {
    return type >= 0 && type < kResearchTypeCount ? g_text.Lookup(kResearchTypes[type].textKey) : nullptr;
}

// Gives -1 for a word that names no area, and CTechnology::Read then keeps the area it has.
int TechnologyAreaFromKeyword(int32_t keywordId) {
    for (int area = 0; area < kTechnologyAreaCount; ++area)
        if (kAreas[area].category == keywordId) return area;
    return -1;
}

const char* TechnologyAreaFile(int area) {
    return area >= 0 && area < kTechnologyAreaCount ? kAreas[area].file : nullptr;
}

// --- labels and event markers ---

int CTechLabel::Read(CScriptReader& reader) {
    // Unknown single values are ignored here, unlike in components and applications, where they
    // fail. Unknown blocks must be skipped whole, or their closing brace would be taken for the
    // end of the label.
    while (reader.NextPair(kTechFileCut)) {
        const int32_t key = reader.GetKey().GetId();
        const bool isBlock = reader.GetValue().Is(kTokenOpenBrace);
        if (key == kKeywordTag && !isBlock) {
            text = g_text.Lookup(reader.GetValue().GetText());
        } else if (key == kKeywordPosition && isBlock) {
            position.Read(reader);
        } else if (isBlock) {
            reader.SkipBlock();
        }
    }
    return 0;
}

int CTechEvent::Read(CScriptReader& reader) {
    while (reader.NextPair(kTechFileCut)) {
        const int32_t key = reader.GetKey().GetId();
        const bool isBlock = reader.GetValue().Is(kTokenOpenBrace);
        const char* value = reader.GetValue().GetText();
        // Blocks are dealt with first, so the number keys below see single values only.
        if (key == kKeywordPosition && isBlock) {
            position.Read(reader);
        } else if (isBlock) {
            reader.SkipBlock();
        } else if (key == kKeywordId) {
            id = ParseScriptInt(value);
        } else if (key == kTechKeywordTechnology) {
            technology = ParseScriptInt(value);
        }
    }
    return 0;
}

// --- components ---

int CTechnologyComponent::Read(CScriptReader* reader) {
    for (;;) {
        // A read without a pair is either the end of this block or something to step over;
        // EndsBlockOrReportCut tells the two apart.
        if (reader->ReadAssignment() != 1) {
            if (reader->EndsBlockOrReportCut(kTechFileCut)) return 0;
            continue;
        }
        const int32_t key = reader->GetKey().GetId();
        // Handled before the shape test because the id is the one key that may be either a number
        // or a block.
        if (key == kKeywordId) {
            ReadTechnologyId(*reader, *this);
            continue;
        }
        ExpectShape(*reader, false);
        const CToken& value = reader->GetValue();
        switch (key) {
            case kKeywordName:
                SetName(TextOrKey(value.GetText()).c_str());
                break;
            case kKeywordType:
                researchType = ResearchTypeFromKeyword(value.GetId());
                break;
            case kKeywordDifficulty:
                difficulty = ParseScriptInt(value.GetText());
                break;
            case kKeywordDoubleTime:
                // Any value other than yes counts as no.
                doubleTime = value.GetId() == kKeywordYes;
                break;
            default:
                reader->Fail(kTechFileError);
        }
    }
}

CLSList* CTechnologyComponent::ToScript() {
    return IdentityScript(GetID());
}

// --- applications ---

CTechnologyApp::CTechnologyApp() : effects(std::make_unique<CVQCommandList>()) {}

CTechnologyApp::~CTechnologyApp() = default;

// Slots fill from 0 without gaps, so m_componentCount is both the number in use and the next free
// index. When five are present the result is false, and the component refused is destroyed with
// the parameter.
bool CTechnologyApp::AddComponent(std::unique_ptr<CTechnologyComponent> component) {
    if (m_componentCount >= kMaxComponents) return false;
    m_components[static_cast<size_t>(m_componentCount++)] = std::move(component);
    return true;
}

int CTechnologyApp::Read(CScriptReader* reader) {
    while (reader->NextPair(kTechFileCut)) {
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        switch (key) {
            case kKeywordId:
                ReadTechnologyId(*reader, *this);
                break;
            case kKeywordName: {
                ExpectShape(*reader, false);
                // Kept because two texts come from it: the key TECH_X gives the name from TECH_X
                // and the short name from SHORT_TECH_X. Only the name falls back to the key
                // itself.
                const std::string nameKey = value.GetText();
                SetName(TextOrKey(nameKey.c_str()).c_str());
                shortName = g_text.Lookup(("SHORT_" + nameKey).c_str());
                break;
            }
            case kTechKeywordDesc:
                ExpectShape(*reader, false);
                description = TextOrKey(value.GetText());
                break;
            case kKeywordYear:
                ExpectShape(*reader, false);
                year = ParseScriptInt(value.GetText());
                break;
            case kKeywordPosition:
                ExpectShape(*reader, true);
                // The key may be repeated; each block adds a further position.
                positions.emplace_back().Read(*reader);
                break;
            case kKeywordComponent: {
                ExpectShape(*reader, true);
                // An application has at most five; a sixth block is refused at once, before its
                // keys could be taken for the application's own ("id").
                if (m_componentCount >= kMaxComponents) reader->Fail(kTechFileError);
                auto component = std::make_unique<CTechnologyComponent>();
                component->Read(reader);
                component->application = GetID();
                AddComponent(std::move(component));
                break;
            }
            case kKeywordRequired:
            case kKeywordOrRequired:
                ExpectShape(*reader, true);
                reader->ReadIdList(kIdTypeTechnology, key == kKeywordRequired ? required : orRequired);
                break;
            case kKeywordEffects:
                ExpectShape(*reader, true);
                effects->Parse(*reader);
                break;
            default:
                reader->Fail(kTechFileError);
        }
    }
    // Components read before the "id" key name the application as it is now.
    for (int i = 0; i < m_componentCount; ++i) m_components[static_cast<size_t>(i)]->application = GetID();
    // Has to wait for the end of the block, since the year may stand after the effects in the
    // file.
    DateNewModels();
    return 0;
}

// Gives the application's year to the division models that its new-model commands name: which is
// the division type, 0 to 30, and value the model's index within that type. A command with which 2
// and value 3 dates the fourth model of type 2. Brigade commands are passed over, and without
// g_global nothing is dated.
void CTechnologyApp::DateNewModels() const {
    if (!g_global) return;
    for (const auto& command : effects->commands) {
        if (command->typeToken != kKeywordNewModel || command->brigade) continue;
        const int type = command->which;
        const int model = static_cast<int>(command->value);
        if (type < 0 || type > 30) continue;
        auto& models = g_global->divisionModels[type];
        // Only a model that exists takes the year; the type's first model is not a stand-in here.
        if (model < 0 || model >= static_cast<int>(models.size())) continue;
        models[static_cast<size_t>(model)]->year = year;
    }
}

CLSList* CTechnologyApp::ToScript() {
    return IdentityScript(GetID());
}

// The first test that applies decides, so a known application stays known whatever its
// prerequisites. All of required must be known, and at least one of orRequired unless that list is
// empty. With required A and B, and orRequired C and D, a country knowing A, B and D passes; one
// knowing A, C and D does not.
int CTechnologyApp::GetResearchState(const CVQCountry& country) const {
    const CVQID& id = GetID();
    if (Holds(country.techapps, id)) return kResearchKnown;
    if (Holds(country.deactivate, id)) return kResearchDeactivated;
    for (const CVQID& need : required)
        if (!Holds(country.techapps, need)) return kResearchNotAvailable;
    if (!orRequired.empty() && std::none_of(orRequired.begin(), orRequired.end(),
                                            [&](const CVQID& one) { return Holds(country.techapps, one); }))
        return kResearchNotAvailable;
    // Projects are matched by pointer, not by id. As this comes after the prerequisites, a running
    // project whose prerequisite is not known reports not available instead of under way.
    for (const auto& project : country.application)
        if (project->application == this) return kResearchUnderWay;
    return kResearchable;
}

// A country id without a country object gives not available.
int CTechnologyApp::GetResearchState(int countryId) const {
    const CVQCountry* country = GetCountry(countryId);
    return country ? GetResearchState(*country) : kResearchNotAvailable;
}

// Followers are the applications of any area that name this one in either prerequisite list,
// entered once even when both lists do. The result is kept, so applications loaded afterwards are
// missing from it until this runs again.
void CTechnologyApp::BuildFollowers() {
    followers.clear();
    for (const auto& technology : g_technologies) {
        if (!technology) continue;
        for (const auto& other : technology->applications) {
            const auto names = [&](const std::vector<CVQID>& list) {
                return std::find(list.begin(), list.end(), GetID()) != list.end();
            };
            if (names(other->required) || names(other->orRequired)) followers.push_back(other->GetID());
        }
    }
    followersBuilt = true;
}

// Without a player the answer is false.
bool CTechnologyApp::IsOpenForPlayer() { return g_player && IsOpenFor(*g_player); }

// True for a doctrine the country knows, as long as it knows none of the followers and is not
// researching another application of the same area. A project on this very application does not
// count against it.
bool CTechnologyApp::IsOpenFor(const CVQCountry& country) {
    if (!IsDoctrineArea(area)) return false;
    if (!Holds(country.techapps, GetID())) return false;
    for (const auto& project : country.application)
        if (project->application && project->application != this && project->application->area == area)
            return false;
    // Left until the cheaper tests have passed, because the first call scans the applications of
    // all areas.
    if (!followersBuilt) BuildFollowers();
    return std::none_of(followers.begin(), followers.end(),
                        [&](const CVQID& follower) { return Holds(country.techapps, follower); });
}

const char* CTechnologyApp::DescribeEffects() const {
    // One buffer serves all applications, so the returned pointer is good only until the next call
    // on any of them. Callers that need the text longer must copy it.
    static std::string shared;
    shared.clear();
    for (const auto& command : effects->commands) shared += DescribeCommand(*command) + "\n";
    return shared.c_str();
}

CTechnologyApp* FindTechnologyApp(const CVQID& id) {
    if (id.type != kIdTypeTechnology) return nullptr;
    // The id type does not tell applications from areas or components, so the cast does: the id of
    // an area gives null here.
    return dynamic_cast<CTechnologyApp*>(LookupIdentity(id));
}

// --- areas ---

CTechnology::CTechnology() = default;

CTechnology::~CTechnology() = default;

// The id, name and area number stay. Applications are destroyed, so pointers obtained from
// CollectNew or FindTechnologyApp must not be used afterwards.
void CTechnology::Clear() {
    applications.clear();
    labels.clear();
    events.clear();
    description.clear();
}

int CTechnology::Read(CScriptReader* reader) {
    for (;;) {
        if (reader->ReadAssignment() != 1) {
            if (reader->EndsBlockOrReportCut(kTechFileCut)) return 0;
            continue;
        }
        const int32_t key = reader->GetKey().GetId();
        const CToken& value = reader->GetValue();
        switch (key) {
            case kKeywordId:
                ReadTechnologyId(*reader, *this);
                break;
            case kKeywordName:
                ExpectShape(*reader, false);
                SetName(TextOrKey(value.GetText()).c_str());
                break;
            case kTechKeywordDesc:
                ExpectShape(*reader, false);
                description = TextOrKey(value.GetText());
                break;
            case kKeywordCategory: {
                ExpectShape(*reader, false);
                const int index = TechnologyAreaFromKeyword(value.GetId());
                if (index >= 0) area = index;
                break;
            }
            case kKeywordLabel:
                ExpectShape(*reader, true);
                labels.emplace_back().Read(*reader);
                break;
            case kKeywordEvent:
                ExpectShape(*reader, true);
                events.emplace_back().Read(*reader);
                break;
            case kKeywordApplication: {
                ExpectShape(*reader, true);
                auto application = std::make_unique<CTechnologyApp>();
                application->Read(reader);
                // Copies the area number as it is at this moment, so the category key must stand
                // before the application blocks in the file.
                application->area = area;
                applications.push_back(std::move(application));
                break;
            }
            default:
                reader->Fail(kTechFileError);
        }
    }
}

CLSList* CTechnology::ToScript() {
    return IdentityScript(GetID());
}

// Leaves out what is known, deactivated, under way or lacking prerequisites, and keeps the file's
// order. The area still owns the applications returned.
std::vector<CTechnologyApp*> CTechnology::CollectNew(const CVQCountry& country) const {
    std::vector<CTechnologyApp*> found;
    for (const auto& application : applications)
        if (application->GetResearchState(country) == kResearchable) found.push_back(application.get());
    return found;
}

// Fills empty slots only, so pointers to existing areas stay valid when the files are loaded
// again.
void CreateTechnologyAreas() {
    for (auto& technology : g_technologies)
        if (!technology) technology = std::make_unique<CTechnology>();
}

void DestroyTechnologyAreas() {
    for (auto& technology : g_technologies) technology.reset();
}

// Reading appends to what an area already holds, so UnloadTechnologies has to run before a second
// load, or the applications would be there twice.
void LoadTechnologies() {
    CreateTechnologyAreas();
    for (int area = 0; area < kTechnologyAreaCount; ++area) {
        CTechnology& technology = *g_technologies[static_cast<size_t>(area)];
        const std::string path = std::string("db\\tech\\") + kAreas[area].file;
        CScriptReader reader;
        reader.Open(path.c_str(), "r");
        for (;;) {
            const int result = reader.ReadAssignment();
            if (result != 1) break;
            // At the top level a file may hold technology blocks only. Several of them are read
            // into the same area and add up.
            if (reader.GetKey().GetId() != kTechKeywordTechnology || !reader.GetValue().Is(kTokenOpenBrace))
                reader.Fail(kTechFileError);
            technology.Read(&reader);
        }
        // Reading stops at a closing brace, which is consumed.
        reader.EndsBlock();
        reader.Close();
    }
}

// Empties the areas but keeps the objects, unlike DestroyTechnologyAreas, so the slots remain
// filled for the next load.
void UnloadTechnologies() {
    for (auto& technology : g_technologies)
        if (technology) technology->Clear();
}
