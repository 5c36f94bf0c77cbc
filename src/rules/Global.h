// CVQGlobal, the rules database g_global: the tables of the "db" folder (unit types and models,
// condition modifiers, country creation records, resource values, "db\misc.txt"), the game-wide
// state of a game (dates, the fixed alliances, the lists of alliances, wars, treaties and peace
// offers, flags, losses) and the strength histories. It receives every event of the game-wide
// chain while a game runs.
#pragma once

#include "core/GameDate.h"
#include "core/List.h"
#include "core/VQID.h"
#include "core/VQObj.h"
#include "rules/CountryCreation.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDivision;
class CDivisionTemplate;
class CLSList;
class CScriptReader;
class CFlags;
class CMinister;
class CStrengthHistory;
class CTechnologyTeam;
class CUnitSprite;
class CVQAlliance;
class CVQLeader;
class CVQScenarioInformation;
class CVQTreaty;
class CVQWar;

constexpr int kUnitConditionCount = 48;
constexpr int kStrengthHistoryCount = 10000;

class CVQGlobal : public CVQObj {
public:
    CVQGlobal();
    ~CVQGlobal() override;

    // The unit type database, once at start-up; Unload releases what Load and the games left.
    void Load();
    // The unit type files of "db\units": every division and brigade type with its models.
    void LoadUnitTypes();
    void Unload();

    // Game-wide events; the event processor does not use the answer.
    int HandleEvent(CVQEvent* event) override;

    // "db\resource_values.csv", at every game load.
    void LoadResourceValues();

    // The "globaldata" block of scenarios and saved games: Read takes it after its "{" up to
    // and including its "}" and answers 0; ToScript builds it for the saved-game writer.
    int Read(CScriptReader* reader) override;
    CLSList* ToScript();
    // The "rules" block: the five switches as yes/no pairs.
    CLSList* WriteRuleSwitches() const;
    // Every feature on; the game load calls it before each scenario or saved game is read.
    void ResetRuleSwitches();

    // The pools of leaders, ministers and tech teams: filled from the per-country tables of
    // "db\leaders", "db\ministers" and "db\tech\teams" (filter -1: every country), handed
    // to the countries and taken back from them.
    void LoadAllTechTeams();
    void LoadTechTeamsForTag(int countryId);
    void ReadTechTeamFile(const char* path, int filter);
    void GiveTechTeamsToCountry(int countryId);
    void ReturnTechTeam(CTechnologyTeam* team);
    // -1 when no minister file is there.
    int LoadAllMinisters();
    void LoadMinistersForTag(int countryId);
    void ReadMinisterFile(const char* path, int filter);
    void CollectMinistersForTag(int countryId, CList<CMinister*>& list) const;
    void LoadAllLeaders();
    void LoadLeadersForTag(int countryId);
    void ReadLeaderFile(const char* path, int filter);
    void CleanLeaderPool();
    void GiveLeadersToCountry(int countryId);
    void ReturnLeader(CVQLeader* leader);
    // Deletes the pooled ministers and tech teams and forgets the pooled leaders (the leader
    // list owns them).
    void EmptyPools();

    // The daily treaty upkeep: rebuilds the trade and non-aggression flags and the countries'
    // treaty lists from the treaty list, dropping the treaties that can no longer hold.
    void ResetCountryNeighbourFlags();
    // The daily settlement of the trade agreements carried over land.
    void CheckDiplomaticPaths();

    // Null for a type above 30 (or below 0, or a type without models); the model of the index,
    // or the type's first model for an index past the last.
    const CDivisionTemplate* GetDivisionModel(int type, int index) const;
    // The n-th model of a brigade type, the first past the end; null for a type out of range or
    // without models.
    const CDivisionTemplate* GetBrigadeModel(int type, int n) const;

    // Both leaders exist and the Axis leader is at war with the Allies leader.
    bool AreAxisAndAlliesLeadersAtWar() const;
    // Under the same conditions, the war in which the two leaders stand on opposite sides.
    CVQWar* GetAxisAlliesWar() const;

    // The scenario's start date; the clock counts game ticks from it.
    const CGameDate& GetStartDate() const { return m_startDate; }
    void SetStartDate(const CGameDate& date) { m_startDate = date; }

    // Days a convoy of another country stays shown after the player last detected it.
    float GetDetectionFadeTime() const { return m_detectionFadeTime; }
    void SetDetectionFadeTime(float days) { m_detectionFadeTime = days; }

    std::unique_ptr<CUnitSprite> unitSprite;
    CGameDate endDate;
    CVQID winner;
    std::string scenarioName;
    std::string panel;
    int savedCountry = 0;
    // The three fixed alliances; null outside a game session.
    CVQAlliance* axis = nullptr;
    CVQAlliance* allies = nullptr;
    CVQAlliance* comintern = nullptr;
    CList<CVQAlliance*> alliances;
    CList<CVQWar*> wars;
    CList<CVQTreaty*> treaties;
    CList<CVQObj*> peaceOffers;
    // Condition modifiers per division type and condition; copied into every new country.
    int16_t unitModifiers[31][kUnitConditionCount] = {};
    std::unique_ptr<CVQScenarioInformation> scenarioInformation;
    std::array<CVQCountryCreationInfo, 444> countryCreationInfo;
    // Per type the models in file order; a model's index is its position.
    std::vector<std::unique_ptr<CDivisionTemplate>> divisionModels[31];
    std::vector<std::unique_ptr<CDivisionTemplate>> brigadeModels[51];
    int language = 0;
    CList<CMinister*> ministerPool;
    CList<CTechnologyTeam*> techTeamPool;
    CList<CVQLeader*> leaderPool;
    std::unique_ptr<CFlags> flags;
    bool dormantLeaders = false;
    CList<CDivision*> sunkShips;
    // Convoy ships by country: lost from its convoys, and sunk by its raiders in others'.
    struct SConvoyShipTally {
        int transportsLost = 0, escortsLost = 0, transportsSunk = 0, escortsSunk = 0;
    };
    std::array<SConvoyShipTally, 444> convoyShips{};
    // The five rule switches; each turns one feature of the game on.
    bool ruleProduction = true;
    bool ruleDiplomacy = true;
    bool ruleTechnology = true;
    bool ruleConvoy = true;
    bool ruleIntelligence = true;
    // The weather stays as it is.
    bool weatherStatic = false;
    // By kind (0 inflicted, 1 combat, 2 attrition, 3 disband), country id and 32 values.
    float losses[4][444][32] = {};
    float resourceValues[6] = {};
    bool allowedBrigades[31][51] = {};
    float miscEconomy[116] = {};
    float miscCombat[164] = {};
    float miscResearch[11] = {};
    // One retool time for every country, changed in place by scripted commands.
    float retoolTime = 0.0f;
    // The most divisions an air group holds.
    int maxAirGroupDivisions = 4;
    std::vector<CStrengthHistory> strengthHistories;

    // The clock work of HandleEvent: every game hour (with the hour event's seed), every day and
    // once at game start.
    void OnTimerHour(int seed);
    void OnTimerDay();
    void OnGameStarted();
    // Clears every combat's combat event once its hour has passed.
    void ExpireCombatEvents();
    // Gives every pooled tech team to its country (deleting those of missing countries) and
    // empties the pool.
    void HandOutTechTeamPool();
    // Each country's relation value toward another becomes the other's toward it, within
    // -200..200 (the rebels take no part).
    void MakeRelationsSymmetric();
    // The countries that may come into being ("db\\revolt.txt"), read at the program's start.
    void ReadRevoltFile();

private:
    void ReadUnitModifiers();
    void ReadDivisionFile(int type);
    void ReadBrigadeFile(int type);

    CGameDate m_startDate;
    float m_detectionFadeTime = 0.0f;
};

// Made at program start and deleted at shutdown; null outside that time.
extern CVQGlobal* g_global;

// Removes a leader from the game: it leaves the leader list that owns it, and every list that
// names it.
void DeleteLeader(CVQLeader* leader);
// The scenario does not follow history (its global data holds a "desc").
extern bool g_fantasyScenario;

// Every country computer-run, but the rebels (443, kind 4) and the aliens (163, kind 5); start-up
// and the front end call it before a game is set up.
void ClearHumanPlayerFlags();
