// The buildings of a province (one per type, slot = type): their type vocabulary, sizes and
// saved "building" blocks. Air and naval bases also list the units based there.
#pragma once

#include "core/List.h"
#include "core/ScriptTree.h"
#include "core/VQID.h"
#include "core/VQObj.h"

#include <memory>
#include <vector>

class CAIAirPlan;

constexpr int kBuildingTypeIndustry = 1;
constexpr int kBuildingTypeCoastalFort = 2;
constexpr int kBuildingTypeLandFort = 3;
constexpr int kBuildingTypeAntiAir = 4;
constexpr int kBuildingTypeInfrastructure = 5;
constexpr int kBuildingTypeAirBase = 6;
constexpr int kBuildingTypeNavalBase = 7;
constexpr int kBuildingTypeRadar = 8;
constexpr int kBuildingTypeNuclearReactor = 9;
constexpr int kBuildingTypeRocketTest = 10;
constexpr int kBuildingTypeSyntheticOil = 11;
constexpr int kBuildingTypeSyntheticRares = 12;
constexpr int kBuildingTypeNuclearPower = 13;

class CBuilding : public CVQObj, public CLScripter {
public:
    CBuilding() = default;
    ~CBuilding() override = default;

    // Reads a building block after its "{" up to and including its "}"; answers 0.
    int Read(CScriptReader* reader) override;
    virtual bool IsAirBase() const { return false; }
    virtual bool IsNavalBase() const { return false; }
    CLSList* ToScript() override;

    // Research sites (9, 10) keep a trace of a working size so that they never count as gone.
    void SetType(int newType);
    // The current size becomes the value within 0 .. the type's maximum level.
    void SetLevel(float value);
    // The level within 0 .. the building's type's maximum level.
    static float CapLevel(const CBuilding& building, float level);
    // The province window's text: the type, the sizes and, for anti-air, its power.
    const char* GetTooltip() const;

    int location = 0;
    float size = 0.0f;
    float currentSize = 0.0f;
    int type = 0;
};

class CAirBase : public CBuilding {
public:
    // Lists every province but 0 for the distance order.
    CAirBase();
    ~CAirBase() override;

    bool IsAirBase() const override { return true; }
    // Recomputes efficiency from the divisions based here; answers 1.
    int UpdateEfficiency();
    // The divisions of the first unit of each plan using the base, per level of the base; 0 for
    // a base of size 0.
    float GetLoadRatio() const;
    // The provinces by distance from the base (sorted on first use) and, in `index`, the position
    // a halving search finds for the range (100 x distance).
    const std::vector<int>& FindRangeIndex(float range, int* index);

    CList<CVQID> basedUnits;  // not owned: units are found by identity
    float efficiency = 0.0f;
    CList<CAIAirPlan*> airPlans;  // not owned
    uint8_t sorted = 0;
    std::vector<int> provincesByDistance;
};

class CNavalBase : public CBuilding {
public:
    CNavalBase() { type = kBuildingTypeNavalBase; }
    ~CNavalBase() override { basedUnits.RemoveAll(); }

    bool IsNavalBase() const override { return true; }

    CList<CVQID> basedUnits;  // the fleets based here, by identity
};

// The one building that stands in every empty slot of every province: type 0, size 0.
CBuilding& GetEmptyBuilding();
// A new building of the type: an air base for 6, a naval base for 7, a plain building otherwise.
std::unique_ptr<CBuilding> MakeBuilding(int type);

// The type's maximum level: 2 for infrastructure, 10 for the forts, bases and sites, 100 for
// industry, the synthetic plants and the rest (unknown types included).
float GetBuildingMaxLevel(int type);
// The type's name and description texts; null for types outside 1..36.
const char* GetBuildingTypeText(int type);
const char* GetBuildingTypeDescription(int type);
// The type a province block's keyword names ("ic", "coastalfort" ...); 0 for any other keyword.
int BuildingTypeFromKeyword(int32_t keywordId);
// The province block's keyword of types 1..36; null for any other type.
const char* BuildingTypeProvinceKeyword(int type);
