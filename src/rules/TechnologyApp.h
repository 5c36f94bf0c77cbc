// The researchable parts of a technology area: CTechnologyApp (an application, found by its
// identity {17, id}) with its components, prerequisites and effects, and the questions the
// technology window, the AI, the host's servers and the scripted events ask of it for a country.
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
class CVQCommandList;
class CVQCountry;

constexpr int kResearchTypeCount = 34;
constexpr int kResearchTypeNone = 34;
constexpr int kMaxComponents = 5;

// The answers of CTechnologyApp::GetResearchState.
enum EResearchState : int {
    kResearchable = 0,
    kResearchKnown = 1,
    kResearchDeactivated = 2,
    kResearchNotAvailable = 5,
    kResearchUnderWay = 6,
};

class CTechnologyComponent : public CVQObj, public CIdentity, public CLScripter {
public:
    // Reads a component block after its "{" up to and including its "}"; answers 0.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    int researchType = kResearchTypeNone;
    int difficulty = 1;
    bool doubleTime = false;
    CVQID application;
};

class CTechnologyApp : public CVQObj, public CIdentity, public CLScripter {
public:
    CTechnologyApp();
    ~CTechnologyApp() override;

    // Reads an application block after its "{" up to and including its "}"; answers 0. Then
    // dates the division models that its "new_model" effects bring.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript() override;

    // Known 1, deactivated 2, not available 5, under research 6, else researchable 0; the tests
    // run in that order. A country that does not exist may research nothing (5).
    int GetResearchState(const CVQCountry& country) const;
    int GetResearchState(int countryId) const;
    // A known doctrine of the country that no project of the same area replaces and that no
    // known application builds on: one the country may give up. The second asks for the human
    // player's country.
    bool IsOpenFor(const CVQCountry& country);
    bool IsOpenForPlayer();
    // One line per effect, each ended by a line feed; the text is shared and overwritten by the
    // next call.
    const char* DescribeEffects() const;

    int GetComponentCount() const { return m_componentCount; }
    const CTechnologyComponent* GetComponent(int index) const {
        return index >= 0 && index < m_componentCount ? m_components[static_cast<size_t>(index)].get()
                                                      : nullptr;
    }
    // Adds a component in the next free slot; false when all five are taken.
    bool AddComponent(std::unique_ptr<CTechnologyComponent> component);

    std::vector<CPoint> positions;
    int year = 0;
    std::vector<CVQID> required;
    std::vector<CVQID> orRequired;
    std::unique_ptr<CVQCommandList> effects;
    int area = 0;
    std::vector<CVQID> followers;
    bool followersBuilt = false;
    std::string description;
    std::string shortName;

private:
    void DateNewModels() const;
    void BuildFollowers();

    std::array<std::unique_ptr<CTechnologyComponent>, kMaxComponents> m_components;
    int m_componentCount = 0;
};

// The application of the identity, or null.
CTechnologyApp* FindTechnologyApp(const CVQID& id);
