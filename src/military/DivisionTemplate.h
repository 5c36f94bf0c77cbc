// CDivisionTemplate: one model of a division or brigade type, the values a division of that model
// starts with. The rules database holds the models of every type; a country holds its own
// upgrade template per type. Also the type <-> keyword tables and the types' text keys.
#pragma once

#include "core/ScriptTree.h"
#include "military/UnitTypes.h"

#include <cstdint>
#include <string>

class CScriptReader;

class CDivisionTemplate : public CLScripter {
public:
    static constexpr int kValueCount = 18;

    explicit CDivisionTemplate(int kind) : kind(kind) {}

    // The block body after its "{" up to and including the "}" (or the end of the file); an
    // unknown key is the reader's fatal error.
    virtual int Read(CScriptReader& reader) = 0;

    // The consumption, clamped to 0; the stock moves by the change times the kind's days (supplies
    // 14, naval 90; fuel land 7, air 14, naval 30); a stock that would fall below 0 becomes x times
    // the days.
    void SetSupplyConsumption(float x);
    void SetFuelConsumption(float x);

    int type = kNoDivisionType;
    int spare = 0;
    int kind;  // 1 air, 2 land, 4 naval
    float values[kValueCount] = {};
    float cost = 0.0f;
    int buildTime = 0;  // days
    int maxSpeedStep = 0;
    float manpower = 0.0f;
    float upgradeTimeFactor = 0.0f;
    float upgradeCostFactor = 0.0f;
    int modelIndex = 0;
    int year = 1936;
    float maxSupplyStock = 0.0f;
    float maxOilStock = 0.0f;
    bool locked = false;
    float transportWeight = 0.0f;
    float speedCapArt = 0.0f;
    float speedCapEng = 0.0f;
    float speedCapAa = 0.0f;
    float speedCapAt = 0.0f;
    float transportCapability = 0.0f;
    float baseRange = 0.0f;

protected:
    // Reads the pairs, storing each through the kind's key table; then fills unset stocks from
    // the consumptions with the kind's day counts.
    int ReadBlock(CScriptReader& reader, const char* failMessage, float supplyDays, float oilDays);
    virtual bool ReadKey(const char* key, const char* value) = 0;
};

class CLandDivisionTemplate : public CDivisionTemplate {
public:
    CLandDivisionTemplate() : CDivisionTemplate(2) {}
    int Read(CScriptReader& reader) override;
    CLSList* ToScript() override;

protected:
    bool ReadKey(const char* key, const char* value) override;
};

class CAirDivisionTemplate : public CDivisionTemplate {
public:
    CAirDivisionTemplate() : CDivisionTemplate(1) {}
    int Read(CScriptReader& reader) override;
    CLSList* ToScript() override;

protected:
    bool ReadKey(const char* key, const char* value) override;
};

class CNavalDivisionTemplate : public CDivisionTemplate {
public:
    CNavalDivisionTemplate() : CDivisionTemplate(4) {}
    int Read(CScriptReader& reader) override;
    CLSList* ToScript() override;

protected:
    bool ReadKey(const char* key, const char* value) override;
};

// Days of stock per unit of daily consumption of the kind (1 air, 2 land, 4 naval): supplies 14
// (ships 90), fuel land 7, air 14, ships 30.
float ConsumptionStockDays(int kind, bool fuel);
// Sets the consumption to x (at least 0) and moves the stock by the change times the days; a
// stock not computed yet (below 0), or one the change would take below 0, becomes x times the days.
void MoveConsumptionStock(float& consumption, float& stock, float x, float days);

// The model's value of a unit database key its kind reads ("hardattack", "range" ...); 0 for any
// other key.
float DivisionTemplateValue(const CDivisionTemplate& model, const char* key);

// A new template of the unit kind (1 air, 2 land, 4 naval); null for any other kind.
CDivisionTemplate* MakeDivisionTemplate(int kind);

// Keyword texts; the conversions compare without regard to case.
const char* DivisionTypeKeyword(int type);   // null outside 0..30
const char* BrigadeTypeKeyword(int type);    // null outside 0..50
int DivisionTypeFromText(const char* text);  // 31 when unknown ("transports" reads as 30)
int BrigadeTypeFromText(const char* text);   // 51 when unknown
int DivisionTypeFromToken(int32_t keywordId);
int BrigadeTypeFromToken(int32_t keywordId);
// Types outside 1..30 write as "infantry", brigades outside 1..50 as "none".
int32_t DivisionTypeToToken(int type);
int32_t BrigadeTypeToToken(int type);

// Localised texts of the types' keys; null outside the tables (brigade 0 has none).
const char* GetDivisionTypeName(int type);
const char* GetDivisionTypeShortName(int type);
const char* GetDivisionTypeDescription(int type);
const char* GetBrigadeTypeName(int type);
const char* GetBrigadeTypeShortName(int type);
const char* GetBrigadeTypeShortDescription(int type);
const char* GetBrigadeTypeDescription(int type);
// The text keys themselves, for the text-table checks.
std::string DivisionTypeTextKey(const char* prefix, int type);
std::string BrigadeTypeTextKey(const char* prefix, int type);
