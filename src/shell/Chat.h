// The chat of a network game. CChat is the entry line at the bottom of the screen, with a button
// per player to pick recipients one by one and five audience buttons; the interface sends the
// typed line once it is entered (CInterface::HandleChatInput). CChatShowText shows the lines this
// machine receives at the top left of the map, each under its sender's flag, and drops each after
// a fixed time. The audience and the recipient marks outlive the entry line.
#pragma once

#include "core/Geometry.h"
#include "core/List.h"
#include "engine/widgets/EditBox.h"
#include "events/net/Peer2Peer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CPlayerInfoTimer;
class CSprite;
class CVQBtn;
class CVQGenericButton;

// Who the next line goes to: 0 all, 1 players of the same country, 2 allies, 3 enemies, 4 a
// choice of players.
enum EChatAudience { kChatAll = 0, kChatSameCountry = 1, kChatAllies = 2, kChatEnemies = 3, kChatCustom = 4 };
extern int g_chatAudience;
// One mark per player slot: the next line goes to that player.
extern std::array<uint8_t, kMaxPlayers> g_chatRecipients;
// The text key of an audience code; null outside 0..4.
const char* ChatAudienceKey(int audience);

class CChat : public CEditBox {
public:
    static constexpr int kTop = 728;
    static constexpr int kMaxLength = 256;
    enum EAudienceButton { kAll, kNone, kAllies, kEnemies, kSameCountry, kAudienceButtons };

    // The line from the left edge x to the screen's right edge, with the buttons above it.
    explicit CChat(int x = 8);
    ~CChat() override;

    // 1 on Esc (the caller deletes the line), 3 when a player button took the event, else the
    // audience buttons' or the edit box's answer.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    CVQBtn* GetPlayerButton(int slot) const { return m_playerButtons[static_cast<size_t>(slot)].get(); }
    CVQGenericButton* GetAudienceButton(int which) const { return m_audienceButtons[static_cast<size_t>(which)].get(); }
    const CRect& GetPanel() const { return m_panel; }

    // Whether the history strip was shown when the line opened; it is shown so again after.
    uint8_t m_historyWasShown = 0;

private:
    void MakePlayerButtons();
    void PlaceAudienceButtons();
    // Marks every other player with a country by the rule of the audience button.
    void ApplyAudience(int which);

    int m_x;
    CRect m_panel;
    std::array<std::unique_ptr<CVQBtn>, kMaxPlayers> m_playerButtons;
    std::array<std::unique_ptr<CVQGenericButton>, kAudienceButtons> m_audienceButtons;
};

// One shown line: the sender's flag (none for country 0), the text and its time to live.
class CChatText {
public:
    static constexpr int kLifeUnits = 18;  // units of 70 raw ticks

    CChatText(int country, std::string text);
    ~CChatText();

    CSprite* GetFlag() const { return m_flag.get(); }
    const std::string& GetText() const { return m_text; }
    bool HasExpired() const;

private:
    std::unique_ptr<CSprite> m_flag;
    std::string m_text;
    std::unique_ptr<CPlayerInfoTimer> m_timer;
};

class CChatShowText : public CDrawable {
public:
    static constexpr int kSideBarLeft = 264;

    CChatShowText();
    ~CChatShowText() override;

    // Takes chat lines meant for this machine and drops expired ones; always 0, so that other
    // receivers see the same events.
    int HandleEvent(CVQEvent* event) override;
    int Draw(int layer = 0) override;

    // Oldest first.
    const CList<CChatText*>& GetLines() const { return m_lines; }

private:
    void TakeLine(CVQEvent& event);

    CList<CChatText*> m_lines;
};
