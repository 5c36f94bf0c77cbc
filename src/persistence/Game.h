// CVQGame, the game session g_game: the scenario or saved game being played, with the flags
// that tell whether it waits for its start signal, has started or has ended. Also the two
// questions every peer asks about the session: whether it decides for everyone
// (IsAuthoritative) and whether other players take part (IsMultiplayerSession).
#pragma once

#include "core/VQObj.h"

#include <cstdint>
#include <string>

class CVQGame : public CVQObj {
public:
    static constexpr size_t kMaxPathLength = 255;

    // A new session for the game file; flags cleared (running, not started, not ended, no
    // winner).
    CVQGame(const char* path, int seed);

    ~CVQGame() override;

    // Sets up the world of the session and reads its scenario or saved game; false when the
    // game file cannot be opened (the world is then empty).
    bool Init();
    // The rule files of a game, then the scenario or saved game itself; false when the file
    // does not open.
    bool LoadScenario(const char* path);
    // Writes the whole game to the path (which becomes the session's); false, reported, when
    // the file could not be written: the previous file of that name stays.
    bool Save(const char* path);
    // Ends the world of the session.
    void Shutdown();
    // The path without its '*', '+' and '?'; empty clears it.
    void SetPath(const char* path);
    // A scripted switch to "scenarios\<file>", carried out at the next game frame.
    void RequestScenarioSwitch(const char* file, int countryId, bool carryOver);
    void RequestSave() { m_savePending = 1; }
    bool IsSavePending() const { return m_savePending != 0; }

    // Carries out a pending save or scenario switch; the main loop calls it after every game
    // frame.
    void ReloadThroughTempFile();

    // 83 sets the started flag, 84 the ended flag; the event processor does not use the answer.
    int HandleEvent(CVQEvent* event) override;

    bool HasStarted() const { return m_started != 0; }
    const std::string& GetPath() const { return m_path; }
    int GetSeed() const { return m_seed; }

    int m_endState = 0;          // 0 while the game runs
    uint8_t m_started = 0;       // set by _CVQEVT_GAME_STARTED_
    uint8_t m_ended = 0;         // set by _CVQEVT_GAME_END_
    uint8_t m_waitForStart = 0;  // cleared by _CVQEVT_START_GAME_TIMER_
    uint8_t m_winnerSet = 0;
    uint32_t m_checkValue = 0;   // reported by each player when ready

    // The end year that the end-date option gives: 0 to 4 the years 1940 to 1964, 5 the rules'
    // own end year, anything else 1964.
    static int EndYearForOption(int option, int rulesYear);

private:
    std::string m_path;
    int m_seed = 0;
    uint8_t m_countrySwitch = 0;
    int m_switchCountry = 0;
    uint8_t m_carryOver = 0;
    uint8_t m_switchPending = 0;
    uint8_t m_savePending = 0;
    bool m_initialised = false;  // Init ran: the destructor ends the world
};

// Exists while a game exists.
extern CVQGame* g_game;
// Set once a session's world is set up, cleared by its shutdown.
extern uint8_t g_sessionReady;

// No network game runs, or this machine hosts it.
bool IsAuthoritative();
// A network object exists and more than one player is in the network game.
bool IsMultiplayerSession();
// Seeds the game's random generator and the research spread for a multiplayer game, so every peer
// draws the same numbers.
void SeedRandom(int seed);
// The research spread of the rules' research values: its size when at least 0.01, else off.
void ResetRandomNormal();
