// CTechnologyTeam: a tech team, found by its dynamic identity (type 10 when read without one):
// its skill and specialities, the country it works for and the project it works on, its saved
// block and its daily cost. The pools hand teams out to countries and take them back.
#pragma once

#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <array>
#include <string>

class CScriptReader;
class CTechnologyProject;

constexpr uint16_t kIdTypeTechTeam = 10;

class CTechnologyTeam;
// The team registered under the identity; null for anything else.
CTechnologyTeam* FindTeam(const CVQID& id);

class CTechnologyTeam : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    static constexpr size_t kMaxPictureLength = 63;

    CTechnologyTeam() = default;
    // The project it works on forgets it.
    ~CTechnologyTeam() override;

    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // Reads a team block after its "{" up to and including its "}"; answers 0. A team read
    // without an identity gets the next one of type 10; it belongs to the country whose block is
    // being read, else to its origin.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    bool IsBusy() const { return m_project != nullptr; }
    // Its identity is in one of the first research slots of its country.
    bool IsAvailableTo() const;
    // Money per day of research at an expense of 1.
    float GetDailyCost() const;
    // Longer names are cut to the field's 63 characters.
    void SetPicture(const char* picture);
    const std::string& GetPicture() const { return m_picture; }
    bool HasResearchType(int type) const {
        return type >= 0 && type < static_cast<int>(m_researchTypes.size()) &&
               m_researchTypes[static_cast<size_t>(type)];
    }

    float m_skill = 0.0f;
    std::array<bool, 34> m_researchTypes{};  // by research type 0 to 33
    int m_country = 0;
    int m_origin = 0;
    int m_endYear = 99999;
    int m_startYear = 0;
    CTechnologyProject* m_project = nullptr;  // not owned; the project points back
    bool m_changed = false;                   // carries changes that only a saved game keeps

private:
    std::string m_picture;
};
