// CVQDomesticPolicy: a country's seven policy sliders (positions 0..9, saved as 1..10), the
// government type the first two give through the ideology matrix, the lock after a change and
// the dissent a change costs, the belligerence a democracy needs of its war target, the consumer
// goods factor and the effect texts of the politics screen.
#pragma once

#include "core/GameDate.h"
#include "core/ScriptTree.h"

#include <string>

class CScriptReader;
class CVQCountry;

// An object whose changes are locked until a date.
class CBoostable : public CLScripter {
public:
    CLSList* ToScript() override;
    // The game clock's date has reached the lock date.
    virtual bool IsChangeAllowed() const;

    CGameDate date;
};

enum EPolicySlider : int {
    kSliderDemocratic = 0,
    kSliderPoliticalLeft,
    kSliderFreedom,
    kSliderFreeMarket,
    kSliderProfessionalArmy,
    kSliderDefenseLobby,
    kSliderInterventionism,
    kPolicySliderCount,
};

// A slider position 0..9 as a step from the middle: -5..-1 and 1..5.
inline int PolicySliderStep(int slider) {
    return slider < 5 ? slider - 5 : slider - 4;
}

class CVQDomesticPolicy : public CBoostable {
public:
    explicit CVQDomesticPolicy(CVQCountry* owner = nullptr) : m_owner(owner) {}

    CLSList* ToScript() override;
    bool IsChangeAllowed() const override;
    virtual bool IsDateReached() const { return CBoostable::IsChangeAllowed(); }
    // The dissent a change made now adds.
    virtual float GetChangeDissent() const;
    // The block body after its "{" up to and including its "}" (or the end of the file); an
    // unknown key is the reader's fatal error. Answers 0.
    virtual int Read(CScriptReader* reader);

    // The ideology category 0..9 of the matrix cell (democratic, political_left); 3..6 are the
    // democracies.
    int GetGovernmentType() const;
    float GetRequiredBelligerence(int delta) const;
    float GetConsumerGoodsFactor() const;
    // The lines of the politics screen for the slider at its position + delta.
    std::string GetEffectsText(int slider, int delta) const;

    // Slider 0..6 by number; any other number reads and writes nothing.
    int GetSlider(int slider) const;
    void SetSlider(int slider, int position);

    int democratic = 4;
    int political_left = 4;
    int freedom = 4;
    int free_market = 4;
    int professional_army = 4;
    int defense_lobby = 4;
    int interventionism = 4;

private:
    CVQCountry* m_owner;
};

// The 10 x 10 ideology categories by (democratic, political_left).
extern int g_ideologyMatrix[10][10];
// The "freedom" console switch: every policy change allowed and free.
extern bool g_policyChangesFree;
// Fills g_ideologyMatrix from "db\ideology_matrix.csv".
void LoadIdeologyMatrix();
// The government types 3..6 are democracies.
inline bool IsDemocraticGovernment(int type) {
    return type >= 3 && type <= 6;
}

// The slider a keyword names ("democratic" … "interventionism"); kPolicySliderCount for any other.
int PolicySliderFromKeyword(int32_t keywordId);

// The localised texts of a slider's two ends; null for a slider outside 0..6.
const char* PolicySliderLeftName(int slider);
const char* PolicySliderRightName(int slider);
