// CVQPreferences: a country's AI preference record. The host's diplomacy reads its resistance
// list: how strongly the country resists the influence of each other country. Its local flags
// are the country's own named flags, set by events and tested by their triggers.
#pragma once

#include "scripted/Flags.h"

class CScriptReader;

#include <map>
#include <set>

// The air marshal block of the ".ai" file: the cost factors, the risk threshold, the least
// strength a mission needs, and per mission kind its desirability, loss tolerance and (for the
// strikes) efficiency. The keys keep the spellings the files use.
struct CVQAirMarshalPrefs {
    float icxdayscostfactor = 0.0f;
    float manpowercostfactor = 0.0f;
    float destructionriskthreashold = 0.0f;
    float min_mission_strength_org = 0.0f;
    float airsuperioritydesirability = 0.0f, airsuperioritylosstolerance = 0.0f;
    float groundattackdesirability = 0.0f, groundattacklosstolerance = 0.0f;
    float inderdictiondesirability = 0.0f, interdictionlosstolerance = 0.0f;
    float logisticalstrikedesirability = 0.0f, logisticalstrikelosstolerance = 0.0f,
          logisticalstrikeefficency = 0.0f;
    float runwaycrateringdesirability = 0.0f, runwaycrateringlosstolerance = 0.0f, runwaycrateringefficency = 0.0f;
    float strategicstrikedesirability = 0.0f, strategicstriketolerance = 0.0f, strategicstrikeefficency = 0.0f;
    float nukestrikedesirability = 0.0f, nukestriketolerance = 0.0f;
    float installationstrikedesirability = 0.0f, installationstriketolerance = 0.0f,
          installationstrikeefficency = 0.0f;
    float navalstrikedesirability = 0.0f, navalstriketolerance = 0.0f;
    float portstrikedesirability = 0.0f, portstriketolerance = 0.0f;
    float convoyraiddesirability = 0.0f, convoyraidtolerance = 0.0f;

    // Stores the value under its key (letter case ignored); false for a key of no air marshal value.
    bool Set(const char* key, float value);
};

class CVQPreferences {
public:
    // The value of the "resistance" list for the country; 0 when it is not listed.
    float GetResistanceValue(int countryId) const {
        auto it = m_resistance.find(countryId);
        return it == m_resistance.end() ? 0.0f : it->second;
    }

    // Area records (by index) whose sea the country's fleets avoid.
    bool IsDangerousSeaArea(int areaIndex) const { return m_dangerousSeaAreas.count(areaIndex) != 0; }

    // Target values of the air marshal: the weight of IC-days, of manpower, and the strength
    // below which a division is valued by its cost rather than its full price.
    float icDaysCostFactor = 10.0f;
    float manpowerCostFactor = 100.0f;
    float destructionRiskThreshold = 0.2f;

    std::map<int, float> m_resistance;
    std::set<int> m_dangerousSeaAreas;
    CFlags localFlags;
    CVQAirMarshalPrefs airMarshal;

    // ---- What the AI files set so far: the upgrade switches, the yearly choice of the file
    // ("switch") and the named flags. Read takes a file, or an "ai" block after its "{", up to
    // its "}" or the end; other keys are passed over with their whole value.
    int Read(CScriptReader& reader);
    static constexpr int kDivisionTypes = 31;
    static constexpr int kBrigadeTypes = 51;
    bool canUpgradeDivision[kDivisionTypes];  // all allowed until a file says otherwise
    bool canUpgradeBrigade[kBrigadeTypes];
    bool yearlyFileChoice = false;

    // ---- The diplomatic attitudes the acceptance chances read: scalars, and per country id a
    // value (0 when not listed). A trade weight below 0 is unset.
    float neutrality = 0.0f;
    float war = 50.0f;
    float claimAcceptance = 0.0f;
    std::map<int, float> befriend, protect, combat;
    float tradeWeights[6] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    // Trade and technology sharing as the deal evaluation reads them: the countries it will not
    // trade with, the percentage by which it favours a partner, the countries it shares no
    // technology with, the technologies it never gives, and the value it puts on one it gets.
    std::set<int> tradeEmbargo;
    std::map<int, float> tradeFavored;
    std::set<int> techEmbargo;
    std::set<int> techNotShared;
    std::map<int, float> techPrioritized;
    // Per leader kind (land, sea, air) the wanted leaders of ranks 0, 1 and 2 per division.
    float leaderRatio[3][3] = {{0.03f, 0.05f, 0.2f}, {0.03f, 0.05f, 0.2f}, {0.03f, 0.05f, 0.2f}};
    static float ValueFor(const std::map<int, float>& list, int countryId) {
        auto it = list.find(countryId);
        return it == list.end() ? 0.0f : it->second;
    }

    CVQPreferences();
};
