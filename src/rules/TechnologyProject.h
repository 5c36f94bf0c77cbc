// CTechnologyProject: a country's research of one application by one tech team: the day's
// progress (ComputeProgress, AdvanceDay), the estimate of the days it needs, and its saved block.
// The country owns its projects; the team and the project point to each other.
#pragma once

#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <array>

class CScriptReader;
class CTechnologyApp;
class CTechnologyTeam;
class CVQCountry;

class CTechnologyProject : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    CTechnologyProject() = default;
    // The team forgets it.
    ~CTechnologyProject() override;

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // Reads a project block after its "{" up to and including its "}"; answers 0. The project
    // belongs to the country whose block is being read.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    // Fills the factor fields; answers the current component, the component count when all are
    // complete, or 0 without a team.
    int ComputeProgress();
    // Pays for the day, recomputes and adds the day's progress to the current component.
    void AdvanceDay();
    // Sum of the progress over the sum of the requirements, 0 to 1; 0 without components.
    float GetAverageProgress() const;
    // Days the team would need for the application from zero; -1 when one of the three is
    // missing or the research would never end.
    static int EstimateDays(const CVQCountry* country, const CTechnologyApp* application,
                            const CTechnologyTeam* team);

    // Joins the team to this project (either side's previous partner is let go); null leaves it
    // without a team.
    void SetTeam(CTechnologyTeam* team);

    float difficultyFactor = 0.0f;
    float baseTeamFactor = 0.0f;
    float blueprintFactor = 0.0f;
    float requirement = 0.0f;
    float dateFactorPercent = 0.0f;
    float teamFactor = 0.0f;
    float dailyProgress = 0.0f;
    bool specialised = false;
    bool paid = true;
    CTechnologyApp* application = nullptr;
    CTechnologyTeam* team = nullptr;  // not owned
    CVQCountry* country = nullptr;
    std::array<float, 5> progress{};
    bool status = false;  // ongoing
};

// The progress that completes a component: 200 for a double-time one, else 100.
float ComponentRequirement(bool doubleTime);

// A country block's project: read, and kept by the country when it names an application that
// exists; a project without one is dropped with a parsing-error row.
bool ReadCountryProject(CScriptReader& reader, CVQCountry& country);
