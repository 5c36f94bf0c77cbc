// CVQPauseHandler: the game-wide pause of a running game, one per human player. Every machine
// sees the same pause requests (193) and pauses on them: in a single-player game a request
// toggles the pause; in a network game the player who paused may lift it at once, the others
// only once a countdown of 30 units has run out. The host decides on its own countdown and sends
// its unpause (194) to every machine; each then gives its pause button back with a notice (195).
// The player hands it every event and draws it; the game clock does not start while it holds.
#pragma once

#include "core/VQObj.h"

#include <cstdint>
#include <memory>
#include <string>

class CPlayerInfoTimer;
class CVQEvent;
class CVQPlayer;

// A pause event (193 to 195) of the player for the game-wide receivers, run on this machine only;
// the poster sets other flags where it sends it.
std::unique_ptr<CVQEvent> MakePauseEvent(int type, int32_t player);

class CVQPauseHandler : public CDrawable {
public:
    static constexpr int kCountdownUnits = 30;  // units of 70 raw ticks before others may lift a pause
    static constexpr size_t kMaxText = 255;

    explicit CVQPauseHandler(CVQPlayer* player);
    ~CVQPauseHandler() override;
    CVQPauseHandler(const CVQPauseHandler&) = delete;
    CVQPauseHandler& operator=(const CVQPauseHandler&) = delete;

    // 3 when the event was the pause's own, 0 when it passes on.
    int HandleEvent(CVQEvent* event) override;
    // The share of HandleEvent while paused.
    int HandlePausedEvent(CVQEvent* event);
    int Draw(int layer = 0) override;

    // Set while this handler holds the game paused.
    bool IsPaused() const { return m_paused != 0; }
    bool IsStarting() const { return m_starting != 0; }
    const std::string& GetText() const { return m_text; }
    CPlayerInfoTimer* GetCountdown() const { return m_countdown.get(); }
    // Whole seconds until the countdown expires; 0 without one.
    int SecondsLeft() const;

    int32_t m_pausingPlayer = 0;  // network number of the player who paused
    uint8_t m_paused = 0;
    uint8_t m_starting = 1;  // from a network request to the first step of that pause

private:
    int HandleUnpause(CVQEvent* event);
    void StartPause(int player);
    void StepStartingPause();
    void StepCountdown();
    // The country the pausing player's slot plays; -1 when none.
    int PausingCountry() const;
    void SetText(const std::string& text) { m_text = text.substr(0, kMaxText); }

    std::string m_text;
    CVQPlayer* m_player;  // not owned
    std::unique_ptr<CPlayerInfoTimer> m_countdown;
};
