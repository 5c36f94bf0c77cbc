// Modifier items: one effect of a minister personality or a national idea, of one of the 47
// modifier kinds, with the conditions under which it counts for a country at the present hour.
// Read from the "modifier" blocks of the personality and idea files; owned by g_modifiers.
#pragma once

#include <cstdint>
#include <memory>

class CDivision;
class CLSList;
class CScriptReader;

constexpr int kModifierKindCount = 47;  // 46 has no keyword and is never filled
constexpr int kUnknownModifierKind = 47;

// What a sum asks every item of a kind; each class reads only the arguments its kind needs.
struct SModifierArgs {
    int country = 0;
    int subValue = -1;
    bool flag1 = false;
    bool flag2 = false;
    const CDivision* division = nullptr;
    int otherCountry = -1;
};

class CModifierItem {
public:
    virtual ~CModifierItem() = default;
    virtual CLSList* ToScript() const;
    virtual int GetItemClass() const { return 0; }

    int kind = 0;
    float effect = 0.0f;
};

class CMinisterModifierItem : public CModifierItem {
public:
    // Whether the item counts for the country now.
    virtual bool IsActive(const SModifierArgs& args) const { return OwnerHolds(args.country); }

    int ownerId = 0;
    bool isIdea = false;

protected:
    // The owning personality has a minister in office, or the owning idea is adopted, in the
    // country at the present hour.
    bool OwnerHolds(int countryId) const;
    bool IdeaHolds(int countryId) const;
};

class CMinisterModifierIntItem : public CMinisterModifierItem {
public:
    CLSList* ToScript() const override;
    int GetItemClass() const override { return 1; }
    bool IsActive(const SModifierArgs& args) const override;

    int subValue = 0;
};

class CMinisterModifierIntBoolItem : public CMinisterModifierIntItem {
public:
    CLSList* ToScript() const override;
    int GetItemClass() const override { return 2; }
    bool IsActive(const SModifierArgs& args) const override;

    bool option1 = false;
};

class CMinisterModifierIntBool2Item : public CMinisterModifierIntBoolItem {
public:
    CLSList* ToScript() const override;
    int GetItemClass() const override { return 3; }
    bool IsActive(const SModifierArgs& args) const override;

    bool option2 = false;
    bool hasOption1 = false;
    bool hasOption2 = false;
};

class CMinisterModifierDivCombatItem : public CMinisterModifierItem {
public:
    CLSList* ToScript() const override;
    int GetItemClass() const override { return 4; }
    bool IsActive(const SModifierArgs& args) const override;

    int divisionType = 31;
    int brigadeType = 51;
    bool offensive = false;
};

class CMinisterModifierAcceptDiploItem : public CMinisterModifierItem {
public:
    CLSList* ToScript() const override;
    int GetItemClass() const override { return 5; }
    bool IsActive(const SModifierArgs& args) const override;

    bool democraticGovernment = false;
    int ideologyThreshold = 0;
    bool checkGovernment = false;
    bool checkIdeology = false;
};

// One "modifier" block body after its "{" up to and including the "}"; null when the block
// makes no item (no or unknown kind, kind 46). An unknown key is the reader's fatal error.
std::unique_ptr<CMinisterModifierItem> ReadModifierItem(CScriptReader& reader);

// Kind keywords: 0..45, 47 for any other text; null for 46 and outside.
int ModifierTypeFromText(const char* keyword);
const char* ModifierKeywordFromType(int kind);
// The sub-value of a "value" text for the kind (see the tables); -1 for kind 46 and above.
int ModifierSubValueFromText(int kind, const char* text);
// The keyword of a sub-value, null when it has none.
const char* ModifierSubValueKeyword(int kind, int subValue);
// The keyword of a diplomatic action 0..27; null for any other number.
const char* DiplomaticActionToToken(int action);
