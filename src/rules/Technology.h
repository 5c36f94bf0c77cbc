// The nine technology areas g_technologies (one file of "db\tech" each) with their applications,
// tree labels and event markers; the research types of teams and components. The areas exist for
// the whole run; each game set-up loads them and the game's end empties them.
#pragma once

#include "core/Geometry.h"
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CScriptReader;
class CTechnologyApp;
class CVQCountry;

constexpr int kTechnologyAreaCount = 9;

// The research type of a keyword id, 34 (none) for any other.
int ResearchTypeFromKeyword(int32_t keywordId);
// The keyword id of a type 0 to 33; 0 outside.
int32_t ResearchTypeToKeyword(int type);
// The localised name of a type 0 to 33; null outside.
const char* ResearchTypeText(int type);
// The area index of a "category" keyword, -1 for any other.
int TechnologyAreaFromKeyword(int32_t keywordId);
// "infantry_tech.txt" ... for the areas 0 to 8; null outside.
const char* TechnologyAreaFile(int area);
// Areas 5, 7 and 8.
constexpr bool IsDoctrineArea(int area) {
    return area == 5 || area == 7 || area == 8;
}

struct CTechLabel {
    // A label block after its "{" up to and including its "}"; other keys are passed over.
    int Read(CScriptReader& reader);
    std::string text;
    CPoint position;
};

struct CTechEvent {
    int Read(CScriptReader& reader);
    int32_t id = 0;
    int32_t technology = 0;
    CPoint position;
};

class CTechnology : public CVQObj, public CIdentity, public CLScripter {
public:
    CTechnology();
    ~CTechnology() override;

    // Reads a "technology" block after its "{" up to and including its "}"; answers 0.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;
    // Deletes the applications, labels and events, and clears the description.
    void Clear();

    // The applications the country may start now (state 0), in the area's order.
    std::vector<CTechnologyApp*> CollectNew(const CVQCountry& country) const;

    std::vector<CTechLabel> labels;
    std::vector<CTechEvent> events;
    int area = 0;
    std::string description;
    std::vector<std::unique_ptr<CTechnologyApp>> applications;
};

// Null before start-up made them and after shutdown.
extern std::array<std::unique_ptr<CTechnology>, kTechnologyAreaCount> g_technologies;

// Start-up: the nine empty areas. Shutdown deletes them.
void CreateTechnologyAreas();
void DestroyTechnologyAreas();
// Each game set-up: reads the nine files of "db\tech" into their areas.
void LoadTechnologies();
// The game's end: every area emptied.
void UnloadTechnologies();
