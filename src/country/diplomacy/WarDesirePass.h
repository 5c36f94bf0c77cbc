// A scope for weighing one country's war desire toward many targets in a row.
#pragma once

#include <memory>

class CVQCountry;

// While one lives, the country's war desire toward any target reuses what does not depend on the
// target: the countries in play, which of them fight the country, its main enemy. What it read
// for a target (who fights the target, the strength ratio) serves the next rating of that target.
// For a planner that weighs its targets in one go and meanwhile makes or removes no country and
// changes no war, alliance, guarantee, relation or strength (the random draws still happen on
// every rating). Scopes nest.
class CWarDesirePass {
public:
    explicit CWarDesirePass(const CVQCountry& country);
    ~CWarDesirePass();
    CWarDesirePass(const CWarDesirePass&) = delete;
    CWarDesirePass& operator=(const CWarDesirePass&) = delete;

    // The divisions of the country's land units, counted once while a pass of the country lives.
    static int LandDivisionsOf(const CVQCountry& country);

    struct SData;

private:
    std::unique_ptr<SData> m_data;
};
