// CVQScenarioInformation, the "header" block of the scenario or saved game being played
// (g_scenarioInformation, null while none is loaded): name, dates, preset options, the tutorial
// and saved-game flags and the nations a player may choose, each a CVQSelectableNation.
#pragma once

#include "core/GameDate.h"
#include "country/CountryTagTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLSList;
class CScriptReader;

// A nation of the header: the country id with what the front end shows for it.
class CVQSelectableNation {
public:
    static constexpr int kMaxVictoryConditions = 7;

    // Binds the nation to the country id and picks its description keys and propaganda picture
    // from the scenario's start year.
    void SetCountry(int countryId, int startYear);
    // The nation block after its "{" up to and including its "}".
    int ReadNation(CScriptReader& reader, int startYear);
    CLSList* NationToScript() const;

    int countryId = 0;
    uint8_t bottom = 0;
    std::string avi;
    std::string songs;
    std::string desc;            // the description key
    std::string countrytactics;  // the country tactics key
    std::string picture;         // the propaganda picture path
    std::string playername;
    std::vector<int> vpcondition;
    int countrydifficulty = 0, countryeconomy = 0, countrymilitary = 0, countrydiplomacy = 0;
};

class CVQScenarioInformation {
public:
    CVQScenarioInformation();
    ~CVQScenarioInformation();
    CVQScenarioInformation(const CVQScenarioInformation&) = delete;
    CVQScenarioInformation& operator=(const CVQScenarioInformation&) = delete;

    // The header block after its "{" up to and including its "}". Answers 0.
    int Read(CScriptReader& reader);
    // The header of a saved game of the running game: `saved`, the current date and options.
    CLSList* ToScript();

    bool HasNation(int countryId) const;
    int GetNationCount() const { return nationCount; }
    int GetStartYear() const { return startdate.GetYear(); }
    bool IsFreeChoice() const { return free != 0; }
    CVQSelectableNation* GetNation(int countryId) const;
    void DeleteNations();
    // Moves the nation of the old id to the new id's empty slot; the player slots follow.
    void MoveNation(int newId, int oldId);

    static constexpr int kPlayerSlots = 32;
    static constexpr int kUnsetOption = -1;

    std::vector<int> playerNations;  // in the order read; the first 32 are the player slots
    CGameDate startdate;
    uint8_t combat = 0;  // the mission flag
    std::string name;
    std::string optionfile;
    std::string tutorialfile;
    uint8_t m_tutorial = 0;  // the keyword "tutorial": a tutorial scenario
    int nationCount = 0;
    int32_t saved = 0;  // 1 in a saved game, 0 in a scenario
    int optionmode = 0;
    uint8_t free = 1;
    int set_ai_aggresive = kUnsetOption, set_difficulty = kUnsetOption, set_gamespeed = kUnsetOption,
        share_country = kUnsetOption, democracy_war = kUnsetOption;
    int endYear = -1;
    int ictakeover = kUnsetOption, teamtakeover = kUnsetOption, historicaldeaths = kUnsetOption,
        historicalevents = kUnsetOption;
    std::vector<int> selectable;  // sorted by the countries' localised names

private:
    std::array<std::unique_ptr<CVQSelectableNation>, kCountryCount> m_nations;
};

extern CVQScenarioInformation* g_scenarioInformation;

// Makes the header the game's; the one before is deleted.
void ReplaceScenarioInformation(std::unique_ptr<CVQScenarioInformation> information);
// Deletes the game's header with its nations.
void DeleteScenarioInformation();

// The tutorial flag of the loaded scenario; 0 while none is loaded.
uint8_t GetScenarioInformationFlag();
// The saved-game flag of the loaded scenario; 0 while none is loaded.
uint8_t GetScenarioSavedFlag();
// The end year that the end-date value of a header or an option gives: 0 to 4 the years 1940 to
// 1964, any other number the year itself.
int EndYearFromValue(int value);
