// CLagMessage: the host's window that lists the players of a network game not heard from for a
// long time, with buttons to drop them, to save and end the game, or to wait. The game frame
// makes it while a player lags and marks it inactive once none does; it closes itself then, or
// when the players change. While it is open the host's clock, and so every machine's date, stands.
#pragma once

#include "engine/widgets/NewListBox.h"
#include "engine/widgets/Window.h"
#include "events/net/Peer2Peer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CVQGenericButton;

// One lagging player's row: the mark and the player's name.
class CLagEntry : public CNewListBoxEntry {
public:
    static constexpr int kHeight = 32;

    CLagEntry(int country, const std::string* name, CFont* font);
    int Draw(int layer = 0) override;
    int GetHeight() const override { return kHeight; }
    int GetWidth() const override { return 0; }
    int GetCountry() const { return m_country; }
    const std::string& GetPlayerName() const { return m_name; }

private:
    CFont* m_font;
    int m_country;
    std::string m_name;  // empty when the slot had none
};

class CLagMessage : public CWindow {
public:
    static constexpr int kListedLag = 1000;       // ticks of silence that put a player on the list
    static constexpr int kDropDelayTicks = 990;   // ticks the host waits before it may drop anyone
    static constexpr int kWidth = 300;

    CLagMessage();
    ~CLagMessage() override;

    // The height the window asks its frame for, for the number of player slots and the height of
    // its three buttons together.
    static int FrameHeight(int slotCount, int buttonsHeight);

    // Builds the window for the lag of now, puts it on top of the interface's windows and holds
    // the clock.
    void Fill();
    // 1 closes the window, 3 consumes the event.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;
    // Forgets the silence of every listed player.
    void ResetLagCounters();

    CNewListBox* GetList() const { return m_list.get(); }
    CVQGenericButton* GetDropButton() const { return m_drop.get(); }
    CVQGenericButton* GetSaveButton() const { return m_saveQuit.get(); }
    CVQGenericButton* GetContinueButton() const { return m_continue.get(); }
    int GetLaggingCount() const { return m_laggingCount; }
    const SPlayerSlot& GetLagging(int i) const { return m_lagging[static_cast<size_t>(i)]; }
    int GetWaitedTicks() const { return m_waitedTicks; }

    uint8_t m_active = 0;  // set by the game frame while the lag lasts

private:
    void PlaceButtons(bool draw);
    void DropLaggingPlayers();
    bool IsStale() const;

    CFont* m_headerFont = nullptr;
    std::unique_ptr<CNewListBox> m_list;
    int m_slotCount = 0;
    std::unique_ptr<CVQGenericButton> m_saveQuit;
    std::unique_ptr<CVQGenericButton> m_drop;
    std::unique_ptr<CVQGenericButton> m_continue;
    uint8_t m_saveRequested = 0;
    int m_waitedTicks = 0;
    std::string m_header;
    std::array<SPlayerSlot, kMaxPlayers> m_lagging{};
    int m_laggingCount = 0;
};
