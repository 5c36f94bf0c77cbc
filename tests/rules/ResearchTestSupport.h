// Shared pieces of the research tests: a world of the rules object with its research values, one
// country at a fixed date, the technology areas, and readers and printers of blocks over text.
#pragma once

#include "RulesTestSupport.h"

#include "core/NormalRandom.h"
#include "core/ScriptTree.h"
#include "country/Country.h"
#include "persistence/ScriptWriter.h"
#include "rules/Global.h"
#include "rules/Technology.h"
#include "rules/TechnologyApp.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

// The research values of the tests: blueprint 2, ahead -0.002 a day down to 0.25, behind
// +0.001 a day up to 2, cost 0.25 per skill point, progress scale 1, five slots, no spread.
inline constexpr float kTestResearchValues[11] = {2.0f,  -0.002f, 0.25f, 1.0f, 0.001f, 1.0f,
                                                  0.25f, 2.0f,    5.0f,  1.0f, 0.0f};

class CResearchWorld {
public:
    static constexpr int kCountryId = 12;

    CResearchWorld() : m_clock(CGameDate(0, 0, 0, 1938)), m_global(std::make_unique<CVQGlobal>()) {
        BuildKeywordMap();
        m_previousGlobal = g_global;
        g_global = m_global.get();
        std::copy(std::begin(kTestResearchValues), std::end(kTestResearchValues), g_global->miscResearch);
        country = std::make_unique<CVQCountry>();
        country->SetID(CVQID(kIdTypeCountry, kCountryId));
        g_countries[kCountryId] = country.get();
        m_hadAreas = g_technologies[0] != nullptr;
        CreateTechnologyAreas();
        m_random = g_researchRandom;
        g_researchRandom.TurnOff();
    }
    ~CResearchWorld() {
        g_researchRandom = m_random;
        if (m_hadAreas)
            UnloadTechnologies();
        else
            DestroyTechnologyAreas();
        g_countries[kCountryId] = nullptr;
        g_humanPlayerFlags[kCountryId] = 0;
        country.reset();
        g_global = m_previousGlobal;
    }

    // A new application of area 0 read from the body of its block.
    CTechnologyApp& AddApplication(const std::string& body) {
        CScriptReader reader;
        reader.OpenText(body + " }", "test_tech.txt");
        auto application = std::make_unique<CTechnologyApp>();
        application->Read(&reader);
        g_technologies[0]->applications.push_back(std::move(application));
        return *g_technologies[0]->applications.back();
    }

    void SetDate(const CGameDate& date) { m_clock.Set(date); }

    std::unique_ptr<CVQCountry> country;

private:
    CFixedClock m_clock;
    std::unique_ptr<CVQGlobal> m_global;
    CVQGlobal* m_previousGlobal = nullptr;
    bool m_hadAreas = false;
    CNormalRandom m_random;
};

// The printed form of an object's saved block, without its outer braces.
inline std::string SavedBody(CLScripter& object, const CWorkFolder& folder) {
    CLSList* tree = object.ToScript();
    {
        CScriptWriter writer;
        writer.Open("saved_block.txt");
        tree->Write(writer, 0);
        writer.Close();
    }
    CLScript::Release(tree);
    std::string text = folder.Read("saved_block.txt");
    const size_t open = text.find('{');
    return open == std::string::npos ? text : text.substr(open + 1);
}
