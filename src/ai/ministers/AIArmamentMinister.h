// CAIArmamentMinister: the agent that runs a computer country's war economy. Every one or two
// days it splits the industrial capacity between its six uses and sets the fixed expenses; both
// leave as the production window's own requests to the production server.
#pragma once

#include "ai/AIAgent.h"

#include <array>

// What the budget step reads of its country and preferences, gathered so the step itself is a
// plain computation over numbers.
struct SArmamentBudgetInputs {
    // Current shares: consumer, production, supplies, reinforcement, upgrading, infrastructure.
    std::array<float, 6> shares{};
    float ic = 0.0f, baseIc = 0.0f;
    float reinforcementIcNeed = 0.0f, upgradeIcNeed = 0.0f, infrastructureIcNeed = 0.0f;
    float reinforcementManpowerNeed = 0.0f, manpower = 0.0f, manpowerIncome = 0.0f;
    float money = 0.0f, moneyIncome = 0.0f, moneyExpense = 0.0f, consumerNeed = 0.0f;
    float supplies = 0.0f, suppliesIncome = 0.0f, suppliesExpense = 0.0f, suppliesUse = 0.0f,
          suppliesAutomation = 0.0f;
    // The day's supplies need, and the supplies one IC makes in a day.
    float suppliesNeed = 0.0f, suppliesPerIc = 0.0f;
    bool suppliesExportBlocked = false, suppliesImportBlocked = false, atWar = false;
    // The daily IC cost of the production queue.
    float queueCost = 0.0f;
    float reinforcementCap = 0.2f, upgradingCap = 0.1f, infrastructureCap = 0.1f, productionCeiling = 1.0f;
};

class CAIArmamentMinister : public CAIPeon, public CAIAgent {
public:
    static constexpr int kDivisionTypes = 31;
    enum EShare { kConsumer = 0, kProduction, kSupplies, kReinforcement, kUpgrading, kInfrastructure };

    explicit CAIArmamentMinister(CAIKing* king);
    ~CAIArmamentMinister() override;
    CAIKing* GetKing() override { return m_king; }
    const char* TypeName() const override { return "ArmamentMinister"; }

    void Start() override;
    // Under the game's production rule: the next tick, the budget, the units. With the rule off
    // nothing is done and nothing scheduled.
    void NotifyTick(int argument) override;

    // Sets the fixed expenses and the six IC shares; nothing for a country without IC.
    void PlanBudget();
    // Places the finished ships and air divisions of the pool with units in the capital's area,
    // making a fleet or air unit where none can take them. Land divisions are left to the king.
    void DeployNewUnits();
    // Trims over-represented runs, lengthens a nearly finished run of the type wanted most or
    // starts new runs until the production share is spent or manpower runs short.
    void BuildUnits();
    // Wishes buildings and convoys from shortages and the construction preferences and starts
    // them while the construction budget lasts.
    void PlanConstruction();
    // The run lengths of the unfinished building items of the type in the province.
    float CountBuildingsInProduction(int type, int province) const;
    // The brigade types of the five slots of a new division of the type (0: none).
    std::array<int, 5> ChooseBrigades(int type) const;
    // The run length of a new division of the type before the day and manpower limits.
    static int BaseRunLength(int type, int ic);

    // The build scheme: the preference weight per division type, 0 for air types without an air
    // base, naval types without a port and types the country may not build, all times the
    // truncated sum / 100.
    std::array<float, kDivisionTypes> BuildScheme() const;
    // Refills the division total and the held and wanted tables.
    void CountDivisionsByType();
    // The division type to build next; 0 when none qualifies.
    int PickDivisionType();

    static SArmamentBudgetInputs ReadBudgetInputs(const CVQCountry& country);
    // The six shares the step sets from the inputs; they sum to 1 within rounding of 0.0001.
    static std::array<float, 6> PlanShares(const SArmamentBudgetInputs& in);

    int divisionTotal = 0;
    int held[kDivisionTypes] = {};
    float wanted[kDivisionTypes] = {};

private:
    void TrimOverRepresented(const std::array<float, kDivisionTypes>& scheme);
    // The day limit of one run: the batch preference, cut to the days before the scenario ends.
    int RunDayLimit(int& daysLeft) const;

    CAIKing* m_king;
};
