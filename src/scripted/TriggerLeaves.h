// The leaf triggers by family: the country itself, diplomacy, places, numbers and forces, and
// research, flags, events, dates and chance. Each reads its value from the event file, answers
// Evaluate from the world and describes itself as one marked line of its TC_/TCNOT_ text. The
// factory (TriggerFactory.cpp) makes them; tests make them through the factory as well.
#pragma once

#include "core/TextFormat.h"
#include "core/TokenStream.h"
#include "core/Utilities.h"
#include "core/VQID.h"
#include "persistence/ScriptReader.h"
#include "scripted/Trigger.h"
#include "shell/Console.h"

#include <string>

struct CMinisterPersonality;

// ---- Helpers of the leaves

inline bool KeyIs(const char* key, const char* name) {
    return EqualNoCase(key, name);
}

// The loop of every leaf block: each pair goes to `onPair` (key text, value token), which answers
// whether it knew the key; an unknown key's block value is passed over whole. Ends after the
// closing brace or at the end of the input.
template <class F>
void ReadTriggerBlock(CScriptReader& reader, F&& onPair) {
    for (;;) {
        if (reader.ReadAssignment() == 1) {
            if (!onPair(reader.GetKey().GetText(), reader.GetValue()) &&
                reader.GetValue().Is(kTokenOpenBrace))
                reader.SkipBlock();
            continue;
        }
        if (reader.EndsBlock()) return;
    }
}

// An identity block after its "{" up to and including its "}": "type" and "id"; other keys are
// passed over (with their blocks).
void ReadTriggerID(CVQID& id, CScriptReader& reader);

// Why a condition failed, on the console.
template <class... Args>
void TriggerReason(const char* format, const Args&... args) {
    if (g_console) g_console->PrintError(format, args...);
}

// One leaf line with the TC_/TCNOT_ text filled with the arguments, marked by `holds`.
template <class... Args>
void DescribeLeafAs(bool holds, char* buffer, bool negated, int indent, size_t size, const char* key,
                    const char* notKey, const Args&... args) {
    g_triggerLineBuffer = FormatText(TriggerText(negated, key, notKey), args...);
    AppendTriggerLine(buffer, size, indent, holds, negated);
}
// The same, marked by the leaf's own evaluation.
template <class... Args>
void DescribeLeaf(CTrigger& leaf, CVQCountry* country, char* buffer, bool negated, int indent, size_t size,
                  const char* key, const char* notKey, const Args&... args) {
    DescribeLeafAs(leaf.Evaluate(country), buffer, negated, indent, size, key, notKey, args...);
}

// The keyword table, for tests that walk it.
int TriggerKeywordCount();
const char* TriggerKeyword(int index);

// A leaf whose value is a country tag.
class CTagTrigger : public CTrigger {
public:
    void SetValue(CToken token) override;
    int32_t m_country = 0;
};

// ---- The country itself, its politics and people

class CIsCountryTrigger : public CTagTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CCountryExistTrigger : public CTagTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// "yes", "no", or a tag.
class CAITrigger : public CTrigger {
public:
    void SetValue(CToken token) override;
    bool Evaluate(CVQCountry* country) override;
    uint8_t m_flag = 0;
    int32_t m_country = 0;
};

class CMajorTrigger : public CTrigger {
public:
    void SetValue(CToken token) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    uint8_t m_flag = 0;
};

// Group 0 communist (ideologies 7-9), 1 fascist (0-2), 2 democratic (3-6).
class CGovernmentTypeTrigger : public CTrigger {
public:
    void SetValue(CToken token) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_group = 0;
};

class CIdeologyTrigger : public CTrigger {
public:
    void SetValue(CToken token) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_ideology = 0;
};

// The block of the two policy triggers: "type" names the slider (7 for any other word), "value".
class CPolicyTrigger : public CTrigger {
public:
    static constexpr int kNoSlider = 7;
    void Parse(CScriptReader& reader) override;
    int32_t m_value = 0;
    int32_t m_slider = 0;
};

class CDomesticTrigger : public CPolicyTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CCanChangePolicyTrigger : public CPolicyTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CCheckNationalIdeaTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    const CMinisterPersonality* m_idea = nullptr;
    int32_t m_country = 0;
    bool m_reported = false;  // an unknown idea name is reported once
};

// A leaf whose value is a number (an id or a threshold).
class CHeadOfStateTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CHeadOfGovTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CInCabinetTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CMinisterExistTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CLeaderExistTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CDissentTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// Holds while the game's difficulty setting (0-4) is at least the level.
class CDifficultyTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CIntelDiffTrigger : public CLevelTrigger {
public:
    // The intelligence score the value is compared with.
    static int Score(const CVQCountry& country);
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CBelligerenceTrigger : public CCountryValueTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CIsPuppetTrigger : public CTagTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// ---- War, alliances and diplomacy

class CWarTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CAlliedTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// Q's record toward P has the access flag: Q may pass through P, as the first country grants.
class CAccessTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CNonAggressionTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CGuaranteeTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CTradeTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CPuppetTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CMilitaryControlTrigger : public CTwoCountryTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CAtWarTrigger : public CAITrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CUnderAttackTrigger : public CTagTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CAttackedByTrigger : public CTagTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CRelationTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_value = 0;
    int32_t m_which = 0;
};

// Mode 0 outside the three grand alliances, 1 inside one, 2 the Allies, 3 the Axis, 4 the
// Comintern.
class CBigAllianceTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_country = 0;
    int32_t m_mode = 0;
};

// ---- Provinces, areas and garrisons

class COwnedTrigger : public CProvinceTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CControlTrigger : public CProvinceTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CAreaOwnedTrigger : public CProvinceTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CAreaControlTrigger : public CProvinceTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CCapitalInProvinceTrigger : public CProvinceTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CContinentTrigger : public CTrigger {
public:
    void SetValue(CToken token) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_continent = 0;
};

// The province id is the value.
class CCombatInProvinceTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CRevoltRiskTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    float m_value = 0.0f;
    int32_t m_province = 0;
};

class CProvinceBuildingTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_province = 0;
    int32_t m_building = 0;
    int32_t m_size = 0;
};

class CDivisionInProvinceTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    CVQID m_division;
    int32_t m_province = 0;
};

class CGarrisonTrigger : public CTrigger {
public:
    static constexpr int kAnyCountry = 164;
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_province = 0;
    int32_t m_country = 0;
    int32_t m_size = 0;
    int32_t m_mask = 0;  // unit kind bits: 1 air, 2 land, 4 naval
    uint8_t m_area = 0;
};

// ---- Resources, victory points, losses and forces

// A stockpile of one resource at least the value.
class CStockpileTrigger : public CLevelTrigger {
public:
    CStockpileTrigger(int resource, const char* key, const char* notKey)
        : m_resource(resource), m_key(key), m_notKey(notKey) {}
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;

private:
    int m_resource;
    const char* m_key;
    const char* m_notKey;
};

class COilTrigger : public CStockpileTrigger {
public:
    COilTrigger() : CStockpileTrigger(0, "TC_OIL", "TCNOT_OIL") {}
};
class CEnergyTrigger : public CStockpileTrigger {
public:
    CEnergyTrigger() : CStockpileTrigger(1, "TC_ENERGY", "TCNOT_ENERGY") {}
};
class CMetalTrigger : public CStockpileTrigger {
public:
    CMetalTrigger() : CStockpileTrigger(2, "TC_METAL", "TCNOT_METAL") {}
};
class CRareMaterialsTrigger : public CStockpileTrigger {
public:
    CRareMaterialsTrigger() : CStockpileTrigger(3, "TC_RARE_MATERIALS", "TCNOT_RARE_MATERIALS") {}
};
class CMoneyTrigger : public CStockpileTrigger {
public:
    CMoneyTrigger() : CStockpileTrigger(4, "TC_MONEY", "TCNOT_MONEY") {}
};
class CSuppliesTrigger : public CStockpileTrigger {
public:
    CSuppliesTrigger() : CStockpileTrigger(5, "TC_SUPPLIES", "TCNOT_SUPPLIES") {}
};

class CConvoyPoolTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CICTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// Strictly more manpower than the value.
class CManpowerTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CNukeTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CVPTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CVPRangeTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_min = 0;
    int32_t m_max = 0;
};

// The victory points of every member of one grand alliance together; the asked country is not used.
class CAllianceVPTrigger : public CLevelTrigger {
public:
    CAllianceVPTrigger(int which, const char* key, const char* notKey)
        : m_which(which), m_key(key), m_notKey(notKey) {}
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;

private:
    int m_which;  // 0 Axis, 1 Allies, 2 Comintern
    const char* m_key;
    const char* m_notKey;
};

class CAxisVPTrigger : public CAllianceVPTrigger {
public:
    CAxisVPTrigger() : CAllianceVPTrigger(0, "TC_AXIS_VP", "TCNOT_AXIS_VP") {}
};
class CAlliesVPTrigger : public CAllianceVPTrigger {
public:
    CAlliesVPTrigger() : CAllianceVPTrigger(1, "TC_ALLIES_VP", "TCNOT_ALLIES_VP") {}
};
class CCominternVPTrigger : public CAllianceVPTrigger {
public:
    CCominternVPTrigger() : CAllianceVPTrigger(2, "TC_COMINTERN_VP", "TCNOT_COMINTERN_VP") {}
};

// The examined country is the named one when it exists, else the asked one.
class CLossTrigger : public CCountryValueTrigger {
public:
    CVQCountry* Examined(CVQCountry* country) const;
    void DescribeAs(CVQCountry* country, char* buffer, bool negated, int indent, size_t size, const char* key,
                    const char* notKey);
};

class CLostVPTrigger : public CLossTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CLostNationalTrigger : public CLossTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CLostICTrigger : public CLossTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CLossesTrigger : public CLossTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CArmyTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// The asked country's strength of one kind at least the factor times the named country's.
class CStrengthRatioTrigger : public CTrigger {
public:
    CStrengthRatioTrigger(int kindBit, const char* key, const char* notKey)
        : m_kindBit(kindBit), m_key(key), m_notKey(notKey) {}
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_country = 0;
    float m_factor = 1.0f;

private:
    int m_kindBit;  // 1 air, 2 land, 4 naval
    const char* m_key;
    const char* m_notKey;
};

class CArmyPercentageTrigger : public CStrengthRatioTrigger {
public:
    CArmyPercentageTrigger() : CStrengthRatioTrigger(2, "TC_ARMYPER_BY", "TCNOT_ARMYPER_BY") {}
};
class CAirPercentageTrigger : public CStrengthRatioTrigger {
public:
    CAirPercentageTrigger() : CStrengthRatioTrigger(1, "TC_AIRPER_BY", "TCNOT_AIRPER_BY") {}
};
class CNavalPercentageTrigger : public CStrengthRatioTrigger {
public:
    CNavalPercentageTrigger() : CStrengthRatioTrigger(4, "TC_NAVALPER_BY", "TCNOT_NAVALPER_BY") {}
};

// A division-type keyword: a number (the size) or a block of "country" and "value"/"size".
class CDivisionTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_type = 0;
    int32_t m_size = 0;
    int32_t m_country = 0;
};

// Holds while the identity names a division, whoever owns it.
class CDivisionExistsTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    CVQID m_division;
};

// ---- Technology, flags, events, dates and chance

// A number (the technology) or a block of "country" and "value".
class CTechKnownTrigger : public CTrigger {
public:
    void Parse(CScriptReader& reader) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    int32_t m_country = 0;
    int32_t m_technology = 0;
};

class CTechActiveTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CTechTeamExistTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CTechTeamActiveTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CFlagTrigger : public CTrigger {
public:
    // The name, cut to the flag record's 255 characters.
    void SetValue(CToken token) override;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    std::string m_name;
};

class CLocalFlagTrigger : public CFlagTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CEventOccurredTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CYearTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CMonthTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

class CDayTrigger : public CLevelTrigger {
public:
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
};

// A roll r = draw % 100 that holds when r is at most the value. Checks draw from the trigger
// generator; a description marks the line from the display generator.
class CRandomChanceTrigger : public CLevelTrigger {
public:
    bool Roll(CRandomGenerator& random) const;
    bool Evaluate(CVQCountry* country) override;
    void Describe(CVQCountry* country, char* buffer, bool negated, int indent, size_t size) override;
    void AppendMark(CVQCountry* country, char* buffer, bool negated, size_t size) override;
};
