// Shared helpers of the country tests: countries entered in g_countries under their ids and
// removed again, a rules object with unit models, provinces at map positions, texts, and script
// blocks written to text and read back.
#pragma once

#include "ProvinceFixture.h"
#include "../rules/RulesTestSupport.h"

#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/Text.h"
#include "country/Country.h"
#include "country/CountryKinds.h"
#include "country/politics/DomesticPolicy.h"
#include "events/Scheduler.h"
#include "persistence/ScriptReader.h"
#include "persistence/ScriptWriter.h"
#include "rules/Global.h"
#include "world/AreaGraph.h"
#include "world/Province.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CCountryWorld {
public:
    CCountryWorld() { BuildKeywordMap(); }
    ~CCountryWorld() {
        // Countries the game's own handlers made during the test (a release) go with the world.
        for (CVQCountry* entry : g_countries)
            if (entry && !Owns(entry) && !(g_countryObjects && g_countryObjects->Contains(entry)))
                m_countries.emplace_back(entry);
        if (m_map) DestroyAllAreas();
        for (CVQCountry*& entry : g_countries)
            if (entry && Owns(entry)) entry = nullptr;
        m_countries.clear();
        m_map.reset();
        for (int& flag : g_humanPlayerFlags) flag = 0;
        for (auto& row : g_ideologyMatrix) std::fill(std::begin(row), std::end(row), 4);
        g_policyChangesFree = false;
        if (g_global == m_global.get()) g_global = nullptr;
        ResetIdentityMaps();
    }

    // The country made by the factory as the controller kind asks; the world deletes it.
    // Without a kind: a plain country whose controller kind is 0 (computer-run), which is what
    // a network client makes of a computer-run country.
    CVQCountry& AddCountry(int id, int controllerKind = -1) {
        g_humanPlayerFlags[id] = controllerKind < 0 ? 2 : controllerKind;
        CVQCountry* made = CreateSpecialCountry(id);
        EXPECT_NE(made, nullptr) << "country " << id;
        if (controllerKind < 0) g_humanPlayerFlags[id] = 0;
        m_countries.emplace_back(made);
        return *made;
    }
    // A computer-run country.
    CVQAI& AddComputer(int id) { return static_cast<CVQAI&>(AddCountry(id, 0)); }

    // A rules object with the misc economy values the policy reads.
    CVQGlobal& Rules() {
        if (!m_global) {
            m_global = std::make_unique<CVQGlobal>();
            g_global = m_global.get();
        }
        return *m_global;
    }

    // Provinces 1..count - 1 clear land without an area, at the origin (0 is the sea).
    void MakeProvinces(int count) {
        m_map.reset();
        m_map = std::make_unique<CProvinceFixture>(count);
        for (int id = 1; id < count; ++id) m_map->SetRow(id, {kTerrainClear, kAreaNone, CPoint()});
    }
    CProvince& Province(int id) { return (*m_map)[id]; }
    // The land areas of the area graph and their allied groups made afresh from the provinces'
    // controllers and links, as the changes of hands make them.
    void BuildLandAreas() {
        DestroyAllAreas();
        for (int id = 1; id < g_provinceCount; ++id) {
            CProvince& p = (*m_map)[id];
            CVQCountry* controller = p.GetController();
            if (!controller) continue;
            p.SetController(nullptr);
            UpdateAreasOnControllerChange(&p, controller, nullptr);
            p.SetController(controller);
        }
        // The allied groups again, now that every area has its controller.
        RebuildAreas();
    }
    CProvinceFixture& Map() { return *m_map; }

    // Deletes the country now, as the end of the game does.
    void Destroy(CVQCountry& country) {
        for (auto it = m_countries.begin(); it != m_countries.end(); ++it)
            if (it->get() == &country) {
                m_countries.erase(it);
                return;
            }
    }

private:
    std::unique_ptr<CProvinceFixture> m_map;
    bool Owns(const CVQCountry* country) const {
        for (const auto& owned : m_countries)
            if (owned.get() == country) return true;
        return false;
    }

    std::vector<std::unique_ptr<CVQCountry>> m_countries;
    std::unique_ptr<CVQGlobal> m_global;
};

// Stores texts for keys; the test binary's text table keeps them.
inline void StoreTexts(std::initializer_list<std::pair<const char*, const char*>> texts) {
    for (const auto& [key, text] : texts) g_text.Store(key, text);
}

// The tree printed as script text (the tree is released).
inline std::string Printed(CLSList* tree, CWorkFolder& folder) {
    {
        CScriptWriter writer;
        EXPECT_TRUE(writer.Open("block.txt"));
        tree->Write(writer, 0);
        EXPECT_TRUE(writer.Close());
    }
    CLScript::Release(tree);
    return folder.Read("block.txt");
}

// A reader over a block's printed text placed after its opening brace.
inline void OpenBody(CScriptReader& reader, const std::string& printed) {
    std::string body = printed;
    const size_t brace = body.find('{');
    if (brace != std::string::npos) body.erase(0, brace + 1);
    reader.OpenText(body, "block.txt");
}

// The events of the type waiting in the schedule.
inline int CountQueued(uint16_t type) {
    int count = 0;
    g_scheduler.ForEach([&](const CVQEvent* event) { count += event && event->GetType() == type; });
    return count;
}
