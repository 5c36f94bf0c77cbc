// Production items: one entry of a country's production queue - a run of divisions, brigades,
// convoy ships or province buildings paid in IC day by day - with its daily cost, resource
// demand, day step, gearing bonus, completion date, tooltip and saved block.
#pragma once

#include "core/GameDate.h"
#include "core/Identity.h"
#include "core/ScriptTree.h"
#include "core/VQObj.h"

#include <memory>

class CScriptReader;
class CVQCountry;

constexpr uint16_t kDevelopmentIdType = 4712;
// A saved run larger than this is refused.
constexpr int kMaxDevelopmentSize = 10000;

class CDevelopment : public CVQObj, public CVQDynamicObject, public CLScripter {
public:
    ~CDevelopment() override = default;
    int HandleEvent(CVQEvent*) override { return kEventNotHandled; }
    // The item's block after its "{" up to and including the "}": 0 when read, -1 when the
    // block is refused (the caller drops the item). The base reads nothing.
    virtual int Read(CScriptReader& reader);
    virtual bool IsProvinceDevelopment() const { return false; }
    virtual bool IsDivisionDevelopment() const { return false; }
    virtual bool IsBrigadeDevelopment() const { return false; }
    virtual bool IsConvoyDevelopment() const { return false; }
    virtual int GetMaxSpeedStep() const { return 0; }
    CLSList* ToScript() override;

    // IC wanted today, and the IC amount from which today's resources are counted.
    float GetDailyCost() const;
    float GetResourceCost() const;
    // One day step with the funded fraction (0..1) of today's cost.
    void Advance(float fraction);
    // The unit under construction is complete: the next waits for manpower; the bonus grows.
    void CompleteUnit();
    void UpdateCompletionDate();
    // The date UpdateCompletionDate would set, for a view that must not change the item.
    CGameDate GetCompletionDate() const;
    // The tooltip; each call overwrites the text of the last.
    const char* GetStatusText() const;
    virtual bool HasNewerModel() const { return false; }

    // The owner's id; 0 without an owner.
    int GetOwnerId() const;

    int speed_step = 0;
    bool waitingforclosure = false;
    int location = 0;
    CGameDate date;
    int days = 1;
    int days_for_first = 1;
    float cost = 0.0f;
    CVQCountry* owner = nullptr;  // not owned
    int size = 1;
    int done = 0;
    int state = 0;
    bool halted = false;
    bool close_when_finished = true;
    float progress = 0.0f;
    float lastFunding = 1.0f;
    float total_progress = 0.0f;
    float manpower = 0.0f;
    float gearing_bonus = 0.0f;
    float retooling_time = 0.0f;
    int remaining = 0;       // a province building's levels still to place

protected:
    // The shared block loop; ReadKindKey answers 1 for a key of the kind, 0 for an unknown key,
    // -1 for a value the kind refuses.
    int ReadBlock(CScriptReader& reader, const char* unknownMessage);
    virtual int ReadKindKey(const char*, CScriptReader&) { return 0; }
    virtual void WriteKindKeys(CLSList&) const {}
    // Build days of one unit with the owner's present rules.
    virtual int OneUnitDays() const { return 1; }
    // Building items of types 1, 11, 12 and 13 never gain a gearing bonus.
    virtual bool HasNoGearing() const { return false; }

private:
    float ResourceDivisor() const;
};

class CDivisionDevelopment : public CDevelopment {
public:
    int Read(CScriptReader& reader) override;
    bool IsDivisionDevelopment() const override { return true; }
    int GetMaxSpeedStep() const override;
    bool HasNewerModel() const override;

    int type = 0;
    int extra = 0;
    int model = 0;
    int brigade_model1 = 0, brigade_model2 = 0, brigade_model3 = 0, brigade_model4 = 0;
    int brigade_model = 0;
    int extra1 = 0, extra2 = 0, extra3 = 0, extra4 = 0;

protected:
    int ReadKindKey(const char* key, CScriptReader& reader) override;
    void WriteKindKeys(CLSList& list) const override;
    int OneUnitDays() const override;
};

class CBrigadeDevelopment : public CDevelopment {
public:
    int Read(CScriptReader& reader) override;
    bool IsBrigadeDevelopment() const override { return true; }
    int GetMaxSpeedStep() const override;
    bool HasNewerModel() const override;

    int type = 0;
    int model = 0;

protected:
    int ReadKindKey(const char* key, CScriptReader& reader) override;
    void WriteKindKeys(CLSList& list) const override;
    int OneUnitDays() const override;
};

class CProvinceDevelopment : public CDevelopment {
public:
    // Leaves the development list of its site.
    ~CProvinceDevelopment() override;
    int Read(CScriptReader& reader) override;
    bool IsProvinceDevelopment() const override { return true; }
    int GetMaxSpeedStep() const override { return 2; }

    int type = 1;

protected:
    int ReadKindKey(const char* key, CScriptReader& reader) override;
    void WriteKindKeys(CLSList& list) const override;
    int OneUnitDays() const override;
    bool HasNoGearing() const override { return type == 1 || (type >= 11 && type <= 13); }
};

class CConvoyDevelopment : public CDevelopment {
public:
    int Read(CScriptReader& reader) override;
    bool IsConvoyDevelopment() const override { return true; }
    int GetMaxSpeedStep() const override { return 2; }

    int type = 0;

protected:
    int ReadKindKey(const char* key, CScriptReader& reader) override;
    void WriteKindKeys(CLSList& list) const override;
    int OneUnitDays() const override;
};

// The text of a building type's name (empty outside 1..36) and of a convoy ship kind (empty
// for kinds other than 0 and 1).
const char* BuildingTypeName(int type);
const char* ConvoyKindName(int kind);

// Makes the item of the block keyword ("division_development", "brigade_development",
// "province_development", "convoy_development"; null for any other), owned by the country,
// reads it and appends it to the country's production list. Null when the block was refused.
CDevelopment* ReadDevelopmentBlock(CVQCountry& country, const char* keyword, CScriptReader& reader);
