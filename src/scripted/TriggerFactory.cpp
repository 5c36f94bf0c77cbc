// The trigger factory: the keyword table and the reading of a block of trigger keys.
#include "core/Keywords.h"
#include "core/TokenStream.h"
#include "military/DivisionTemplate.h"
#include "persistence/ScriptReader.h"
#include "scripted/Trigger.h"
#include "scripted/TriggerLeaves.h"

#include <iterator>
#include <memory>

namespace {

// How a keyword takes its value: one token for SetValue, a block for Parse, or either (the node's
// Parse looks at the value token itself).
enum class EValueForm : uint8_t { Token, Block, Either };

// One row ties a script keyword to the function that creates its node and to the way its value is
// read. The form has to agree with what the class overrides: a class without its own Parse listed
// as a block would have its fields read as child triggers, and one without its own SetValue listed
// as a token would ignore its value.
struct STriggerKeyword {
    const char* keyword;
    CTrigger* (*make)();
    EValueForm form;
};

// Gives each class a plain function with the same signature, so that the table can store pointers
// to them and be built at compile time. The class needs a default constructor, and the caller owns
// the new node.
template <class T>
CTrigger* Make() {
    return new T();
}

constexpr EValueForm kToken = EValueForm::Token;
constexpr EValueForm kBlock = EValueForm::Block;
constexpr EValueForm kEither = EValueForm::Either;

// The table is searched from the top and the first match wins, so a second row with the same
// keyword, even in other capitals, would never be reached. Otherwise the order matters only to
// code that walks the table by index.
constexpr STriggerKeyword kTriggerKeywords[] = {
    {"and", Make<CAndTrigger>, kBlock},
    {"or", Make<COrTrigger>, kBlock},
    {"not", Make<CNotTrigger>, kBlock},
    {"country", Make<CIsCountryTrigger>, kToken},
    {"exists", Make<CCountryExistTrigger>, kToken},
    {"ai", Make<CAITrigger>, kToken},
    {"major", Make<CMajorTrigger>, kToken},
    {"government", Make<CGovernmentTypeTrigger>, kToken},
    {"ideology", Make<CIdeologyTrigger>, kToken},
    {"domestic", Make<CDomesticTrigger>, kBlock},
    {"can_change_policy", Make<CCanChangePolicyTrigger>, kBlock},
    {"national_idea", Make<CCheckNationalIdeaTrigger>, kBlock},
    {"HeadOfState", Make<CHeadOfStateTrigger>, kToken},
    {"HeadOfGovernment", Make<CHeadOfGovTrigger>, kToken},
    {"InCabinet", Make<CInCabinetTrigger>, kToken},
    {"minister", Make<CMinisterExistTrigger>, kToken},
    {"leader", Make<CLeaderExistTrigger>, kToken},
    {"dissent", Make<CDissentTrigger>, kToken},
    {"difficulty", Make<CDifficultyTrigger>, kToken},
    {"intel_diff", Make<CIntelDiffTrigger>, kToken},
    {"belligerence", Make<CBelligerenceTrigger>, kBlock},
    {"ispuppet", Make<CIsPuppetTrigger>, kToken},
    {"war", Make<CWarTrigger>, kBlock},
    {"alliance", Make<CAlliedTrigger>, kBlock},
    {"access", Make<CAccessTrigger>, kBlock},
    {"non_aggression", Make<CNonAggressionTrigger>, kBlock},
    {"guarantee", Make<CGuaranteeTrigger>, kBlock},
    {"trade", Make<CTradeTrigger>, kBlock},
    {"puppet", Make<CPuppetTrigger>, kBlock},
    {"military_control", Make<CMilitaryControlTrigger>, kBlock},
    {"atwar", Make<CAtWarTrigger>, kToken},
    {"under_attack", Make<CUnderAttackTrigger>, kToken},
    {"attack", Make<CAttackedByTrigger>, kToken},
    {"relation", Make<CRelationTrigger>, kBlock},
    {"big_alliance", Make<CBigAllianceTrigger>, kBlock},
    {"owned", Make<COwnedTrigger>, kBlock},
    {"control", Make<CControlTrigger>, kBlock},
    {"areaowned", Make<CAreaOwnedTrigger>, kBlock},
    {"areacontrol", Make<CAreaControlTrigger>, kBlock},
    {"capital_province", Make<CCapitalInProvinceTrigger>, kBlock},
    {"continent", Make<CContinentTrigger>, kToken},
    {"land_combat", Make<CCombatInProvinceTrigger>, kToken},
    {"province_revoltrisk", Make<CRevoltRiskTrigger>, kBlock},
    {"province_building", Make<CProvinceBuildingTrigger>, kBlock},
    {"division_in_province", Make<CDivisionInProvinceTrigger>, kBlock},
    {"garrison", Make<CGarrisonTrigger>, kBlock},
    {"oil", Make<COilTrigger>, kToken},
    {"energy", Make<CEnergyTrigger>, kToken},
    {"metal", Make<CMetalTrigger>, kToken},
    {"rare_materials", Make<CRareMaterialsTrigger>, kToken},
    {"money", Make<CMoneyTrigger>, kToken},
    {"supplies", Make<CSuppliesTrigger>, kToken},
    {"convoypool", Make<CConvoyPoolTrigger>, kToken},
    {"ic", Make<CICTrigger>, kToken},
    {"manpower", Make<CManpowerTrigger>, kToken},
    {"nuke", Make<CNukeTrigger>, kToken},
    {"vp", Make<CVPTrigger>, kToken},
    {"range", Make<CVPRangeTrigger>, kBlock},
    {"axis", Make<CAxisVPTrigger>, kToken},
    {"allies", Make<CAlliesVPTrigger>, kToken},
    {"comintern", Make<CCominternVPTrigger>, kToken},
    {"lost_VP", Make<CLostVPTrigger>, kBlock},
    {"lost_national", Make<CLostNationalTrigger>, kBlock},
    {"lost_IC", Make<CLostICTrigger>, kBlock},
    {"losses", Make<CLossesTrigger>, kBlock},
    {"army", Make<CArmyTrigger>, kToken},
    {"land_percentage", Make<CArmyPercentageTrigger>, kBlock},
    {"air_percentage", Make<CAirPercentageTrigger>, kBlock},
    {"naval_percentage", Make<CNavalPercentageTrigger>, kBlock},
    {"division_exists", Make<CDivisionExistsTrigger>, kBlock},
    {"technology", Make<CTechKnownTrigger>, kEither},
    {"is_tech_active", Make<CTechActiveTrigger>, kToken},
    {"tech_team", Make<CTechTeamExistTrigger>, kToken},
    {"tech_team_active", Make<CTechTeamActiveTrigger>, kToken},
    {"flag", Make<CFlagTrigger>, kToken},
    {"local_flag", Make<CLocalFlagTrigger>, kToken},
    {"event", Make<CEventOccurredTrigger>, kToken},
    {"year", Make<CYearTrigger>, kToken},
    {"month", Make<CMonthTrigger>, kToken},
    {"day", Make<CDayTrigger>, kToken},
    {"random", Make<CRandomChanceTrigger>, kToken},
};

// Letter case is ignored, so "headofstate" finds the "HeadOfState" row. A null result is not yet
// an error: ParseTrigger goes on to try the key as a division type.
const STriggerKeyword* FindTriggerKeyword(const char* key) {
    for (const STriggerKeyword& row : kTriggerKeywords)
        if (EqualNoCase(row.keyword, key)) return &row;
    return nullptr;
}

// Depth of the and/or/not blocks being read: event files are outside input, and evaluating and
// describing recurse as deep as the blocks nest.
int s_nesting = 0;

// The destructor runs on every way out of ParseTrigger, an exception included, so a failed read
// does not leave the depth raised for the next one. The counter is shared by all reads, so two of
// them must not run at the same time.
struct CNestingGuard {
    CNestingGuard() { ++s_nesting; }
    ~CNestingGuard() { --s_nesting; }
};

// Hands the value to the new node by its form; a value of the wrong form leaves the node as made
// (a block given where a token belongs is passed over).
void ReadValue(CTrigger& node, EValueForm form, CScriptReader& reader) {
    // The value token is only looked at here; whichever branch follows decides whether the block
    // behind it is read or skipped.
    const bool block = reader.GetValue().Is(kTokenOpenBrace);
    // A node of the either form gets Parse even for a single token. For a block keyword with a
    // single token, such as "war = 1", no branch applies: the node keeps its defaults and still
    // joins the tree.
    if (form == EValueForm::Either || (form == EValueForm::Block && block)) {
        node.Parse(reader);
    } else if (form == EValueForm::Token && !block) {
        node.SetValue(reader.GetValue());
    } else if (block) {
        // Reached when a token keyword is given a block, such as "year = { ... }". The whole block
        // has to be passed over, or its keys would be read as triggers of the enclosing block and
        // its closing brace would end that block early.
        reader.SkipBlock();
    }
}

}  // namespace

int TriggerKeywordCount() {
    return static_cast<int>(std::size(kTriggerKeywords));
}
const char* TriggerKeyword(int index) {
    // An index outside the table gives null, so a caller can walk the keywords without touching
    // the table itself.
    return index >= 0 && index < TriggerKeywordCount() ? kTriggerKeywords[index].keyword : nullptr;
}

void ParseTrigger(CTrigger& node, CScriptReader& reader) {
    // Counted before the test, so the outermost block is level 1: level 64 is still read and level
    // 65 fails. The recursion runs from here through ReadValue and the default Parse back to this
    // function.
    CNestingGuard guard;
    if (s_nesting > kMaxTriggerNesting) reader.Fail("Trigger blocks nested too deep");
    while (reader.NextPair()) {
        const char* key = reader.GetKey().GetText();
        // Holds the node until it is in the list, so a child whose own reading ends in an
        // exception is freed along with everything already read below it.
        std::unique_ptr<CTrigger> child;
        // Keywords are tried before division types, so a text that is both is read as the keyword.
        if (const STriggerKeyword* row = FindTriggerKeyword(key)) {
            child.reset(row->make());
            ReadValue(*child, row->form, reader);
        } else if (const int type = DivisionTypeFromText(key); type >= 0 && type <= 30 && type != 9) {
            auto division = std::make_unique<CDivisionTrigger>();
            // The type comes from the key itself, not from the value, and is set before Parse
            // reads the rest. Types from 0 to 30 are accepted with the exception of 9, which goes
            // on to the failure below like an unknown key.
            division->m_type = type;
            // Called directly, without the check of the value's form that ReadValue makes for the
            // table's keywords.
            division->Parse(reader);
            child = std::move(division);
        } else {
            // Fail must not return here: the child is still null, and the nodes call their
            // children without testing for null.
            reader.Fail("Unknown Trigger Type");
        }
        // Ownership passes to the parent, whose destructor deletes the child. Adding at the tail
        // keeps the order of the script, which is also the order in which children are evaluated
        // and described; cheap or decisive conditions written first can thus spare the later ones.
        node.AddTail(child.release());
    }
    return;
}
