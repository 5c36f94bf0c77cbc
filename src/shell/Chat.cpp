/*
 * Handles both directions of a network game's chat. The entry line turns clicks on its player and
 * audience buttons into two globals, g_chatAudience and g_chatRecipients, and leaves the other
 * events to the edit box it derives from. In the other direction a chat event goes through
 * TakeLine, which decides whether this machine shows it, adds the sender's name and audience and
 * appends it to the list that Draw walks from the top down; animation ticks move the flags and
 * remove expired lines. Both sides read the network's player slots, and one slot index serves the
 * slots, the marks and the buttons.
 */
#include "shell/Chat.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "core/Utilities.h"
#include "country/Country.h"
#include "country/CountryTagTable.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Palette.h"
#include "engine/draw/Sprite.h"
#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/GenericButton.h"
#include "events/EventCatalogue.h"
#include "events/EventRecords.h"
#include "events/RecordEvents.h"
#include "events/net/Network.h"
#include "shell/GameLog.h"
#include "shell/MessageHistory.h"
#include "shell/Player.h"
#include "shell/PlayerInfoTimer.h"

#include <algorithm>

int g_chatAudience = kChatAll;
std::array<uint8_t, kMaxPlayers> g_chatRecipients{};

namespace {

constexpr int kEscapeKey = 14;
constexpr int kPanelBottom = 768;
constexpr int kPanelTopBase = 696;
constexpr int kButtonsBase = 729;
constexpr int kNameOffset = 200;
constexpr int kFlagFrames = 25;
constexpr int kFullWidth = 1024;
constexpr int kSideBarWidth = 760;
constexpr int kTopMargin = 30;
// Indexed by the EChatAudience code, so the order must follow that enum.
constexpr const char* kAudienceKeys[] = {"TCHAT_ALL", "TCHAT_COOP", "TCHAT_ALLIES", "TCHAT_ENEMY", "TCHAT_CUSTOM"};
// Indexed by EAudienceButton, which has another order than the audience codes; ApplyAudience
// translates between the two.
constexpr const char* kButtonKeys[CChat::kAudienceButtons] = {"CHAT_ALL", "CHAT_NONE", "CHAT_ALLIES", "CHAT_ENEMY",
                                                              "CHAT_NEIGHBOR"};
// The order the audience buttons are offered an event.
constexpr CChat::EAudienceButton kOfferOrder[] = {CChat::kAllies, CChat::kAll, CChat::kNone, CChat::kEnemies,
                                                  CChat::kSameCountry};

SPlayerSlot* Slots() { return g_network ? g_network->GetPlayerSlots() : nullptr; }
// Held to kMaxPlayers because the result bounds loops over the fixed arrays of marks and buttons;
// 0 without a network or slots.
int SlotCount() { return Slots() ? std::clamp(g_network->GetPlayerCount(), 0, kMaxPlayers) : 0; }
int OwnPlayer() { return g_network ? g_network->GetLocalPlayerNumber() : 0; }

// A slot plays a country only while it has one and the player has not left.
bool PlaysCountry(const SPlayerSlot& slot) { return !slot.left && GetCountry(slot.country) != nullptr; }

std::string CountryTagName(int country) {
    const char* tag = CountryTagFromId(country);
    return tag ? g_text.Lookup(tag) : "MIN";
}

// A recipient toggle showing a country's name in four frames: grey, white, yellow, dark grey.
class CChatPlayerButton : public CVQBtn {
public:
    CChatPlayerButton(const std::string& name, CFont& font) {
        // Adding 4 and clearing the low two bits gives a multiple of 4 that is 1 to 4 pixels wider
        // than the text: 36 becomes 40, and so does 39.
        const int width = (font.GetTextWidth(name.c_str()) + 4) & ~3;
        const int height = font.GetCellHeight() + 1;
        ReleaseImage();
        m_image = new CImageNode(4 * width, height, 16);
        m_image->Fill(CVideo::MapColour(0, 255, 0));
        const uint32_t colours[4] = {CVideo::MapColour(128, 128, 128), CVideo::MapColour(255, 255, 255),
                                     CVideo::MapColour(255, 255, 0), CVideo::MapColour(64, 64, 64)};
        // The frames lie side by side in one strip: at a width of 40 the strip is 160 wide and the
        // name is drawn at 0, 40, 80 and 120.
        for (int frame = 0; frame < 4; ++frame) font.DrawLeft(name.c_str(), frame * width, 0, m_image, colours[frame], nullptr);
        SetAnchor(0, 0);
        InitFrames();
        SetAutoRelease(false);
        // A click between the letters counts.
        SetSolid(true);
    }
};

}  // namespace

const char* ChatAudienceKey(int audience) {
    // The code can come straight from a received record (TakeLine), so it is checked before it
    // indexes the table.
    return audience >= 0 && audience < static_cast<int>(std::size(kAudienceKeys)) ? kAudienceKeys[audience] : nullptr;
}

// ---- The entry line

CChat::CChat(int x)
    : CEditBox(x, kTop, (g_backBuffer ? g_backBuffer->GetWidth() : kFullWidth) - x, kMaxLength,
               GetWidgetFont("eurostilecond20bold.bmp"), g_backBuffer, nullptr),
      m_x(x) {
    SetTextColour(CVideo::MapColour(208, 232, 248));
    SetFocused(true);
    MakePlayerButtons();
    CFont* font = GetWidgetFont("eurostilecond14bold.bmp");
    for (int i = 0; i < kAudienceButtons; ++i) {
        const char* text = g_text.Lookup(kButtonKeys[i]);
        auto button = std::make_unique<CVQGenericButton>(text, i, 0, 0);
        button->Build(text, font, 0);
        m_audienceButtons[static_cast<size_t>(i)] = std::move(button);
    }
    const int buttonHeight = font ? font->GetCellHeight() : 0;
    const int screenWidth = g_backBuffer ? g_backBuffer->GetWidth() : kFullWidth;
    // The panel grows upward by one row per slot: with a cell height of 14 and 4 slots its top is
    // 696 - 15 * 4 = 636.
    m_panel = CRect(x - 8, kPanelTopBase - (buttonHeight + 1) * SlotCount(), screenWidth - 1, kPanelBottom);
    // Must come after the panel is set and the buttons are built: it reads the panel's top and the
    // frame widths.
    PlaceAudienceButtons();
}

// Defined here because the members own button types that the header only declares; destroying them
// needs the full types.
CChat::~CChat() = default;

void CChat::MakePlayerButtons() {
    CFont* font = GetWidgetFont("eurostilecond14bold.bmp");
    SPlayerSlot* slots = Slots();
    const int own = OwnPlayer();
    const int h = font ? font->GetCellHeight() : 0;
    for (int i = 0; i < SlotCount(); ++i) {
        if (!PlaysCountry(slots[i]) || !font) {
            // The marks outlive the entry line, so one left from an earlier line is cleared when
            // the slot no longer plays a country.
            g_chatRecipients[static_cast<size_t>(i)] = 0;
            continue;
        }
        auto button = std::make_unique<CChatPlayerButton>(CountryTagName(slots[i].country), *font);
        // The row follows the slot index, not the number of buttons made, so a skipped slot leaves
        // a gap. With a cell height of 14, slots 0, 1 and 2 sit at 715, 700 and 685.
        button->SetPosition(m_x + 2, kButtonsBase - h - (h + 1) * i);
        // A mark set while an earlier entry line was open shows as pressed again.
        if (g_chatRecipients[static_cast<size_t>(i)] == 1) {
            button->SetState(1);
            button->ShowPressed();
        }
        if (slots[i].playerNumber == own) button->Disable();
        m_playerButtons[static_cast<size_t>(i)] = std::move(button);
    }
}

void CChat::PlaceAudienceButtons() {
    int x = m_x - 8;
    for (auto& button : m_audienceButtons) {
        button->SetPosition(x, m_panel.top + 4);
        x += button->GetFrameWidth();
    }
}

void CChat::ApplyAudience(int which) {
    // Indexed by the audience button. "None" maps to the custom audience: it clears the marks so
    // that the player can then pick recipients one by one.
    static constexpr int kAudienceOf[kAudienceButtons] = {kChatAll, kChatCustom, kChatAllies, kChatEnemies,
                                                          kChatSameCountry};
    // May be null; then the allies, enemies and same-country buttons mark nobody, while "all"
    // still marks the others.
    const CVQCountry* local = g_player;
    SPlayerSlot* slots = Slots();
    const int own = OwnPlayer();
    for (int i = 0; i < SlotCount(); ++i) {
        const SPlayerSlot& slot = slots[i];
        // The own slot and slots without a country keep the mark they have.
        if (slot.playerNumber == own || !PlaysCountry(slot)) continue;
        bool mark = false;
        switch (which) {
            case kAllies: mark = local && local->IsAlliedWith(slot.country); break;
            case kEnemies: mark = local && local->GetRelation(slot.country).war != 0; break;
            case kSameCountry: mark = local && slot.country == local->GetIndex(); break;
            case kAll: mark = true; break;
            default: break;
        }
        g_chatRecipients[static_cast<size_t>(i)] = mark ? 1 : 0;
        // Buttons are made once, when the line opens, so a slot that got its country later has a
        // mark but no button to update.
        if (CVQBtn* button = m_playerButtons[static_cast<size_t>(i)].get()) {
            button->SetState(mark ? 1 : 0);
            if (mark)
                button->ShowPressed();
            else
                button->ShowNormal();
        }
    }
    g_chatAudience = kAudienceOf[which];
}

int CChat::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    const bool key = event->GetType() == _CVQEVT_KEYUP_;
    if (key && EventValue(event, 0) == kEscapeKey) return kEventHandledDelete;
    // Key events skip the player buttons and go on to the audience buttons and the edit box.
    if (!key) {
        for (size_t i = 0; i < m_playerButtons.size(); ++i) {
            CVQBtn* button = m_playerButtons[i].get();
            if (!button) continue;
            button->HandleEvent(event);
            if (!button->WasClicked()) continue;
            g_chatRecipients[i] = button->GetState() == 1 ? 1 : 0;
            // Picking a single player by hand turns whatever audience was chosen before into a
            // custom one.
            g_chatAudience = kChatCustom;
            return kEventConsumed;
        }
    }
    // Only the button that took this event can report a click of it; the others keep the flag
    // of an earlier event.
    for (const EAudienceButton which : kOfferOrder) {
        CVQGenericButton& button = *m_audienceButtons[which];
        const int answer = button.HandleEvent(event);
        if (answer == kEventNotHandled) continue;
        if (button.WasClicked()) ApplyAudience(which);
        return answer;
    }
    return CEditBox::HandleEvent(event);
}

int CChat::Draw(int layer) {
    if (!g_backBuffer) return 0;
    g_backBuffer->DarkenRect(m_panel.left, m_panel.top, m_panel.right, m_panel.bottom);
    SPlayerSlot* slots = Slots();
    CFont* font = GetWidgetFont("eurostilecond14bold.bmp");
    for (size_t i = 0; i < m_playerButtons.size(); ++i) {
        CVQBtn* button = m_playerButtons[i].get();
        if (!button) continue;
        button->Draw(0);
        const SPlayerSlot& slot = slots[i];
        if (!slot.hasName || !font) continue;
        const std::string line = FormatText(" - %s %s", slot.name.c_str(), slot.ready ? "" : "(!)");
        font->DrawLeft(line.c_str(), button->GetPosition().x + kNameOffset, button->GetPosition().y, g_backBuffer,
                       CVideo::MapColour(255, 255, 255), nullptr);
    }
    for (auto& button : m_audienceButtons) button->Draw(0);
    // The entry line lies inside the darkened panel, so it is drawn after it.
    return CEditBox::Draw(layer);
}

// ---- Shown lines

CChatText::CChatText(int country, std::string text)
    : m_text(std::move(text)), m_timer(std::make_unique<CPlayerInfoTimer>(kLifeUnits, 0)) {
    // Country 0 leaves the flag null, which is why users of GetFlag test it first.
    if (country == 0) return;
    m_flag = std::make_unique<CSprite>(CVQCountry::GetFlagBitmapName(country).c_str(), true);
    m_flag->SetFrameCount(kFlagFrames);
    m_flag->SetPeriod(1);
    m_flag->SetAnchor(0, 0);
    if (CImageNode* image = m_flag->GetImage()) image->SetPalette(GetPalette("flag palette.bmp"));
}

CChatText::~CChatText() = default;

// kLifeUnits is 18 units of 70 raw ticks, 1260 in all.
bool CChatText::HasExpired() const { return m_timer->HasExpired(); }

CChatShowText::CChatShowText() = default;

// The list holds raw pointers that this object owns: TakeLine creates the lines, and they are
// deleted on expiry or here.
CChatShowText::~CChatShowText() { m_lines.DeleteAll(); }

int CChatShowText::HandleEvent(CVQEvent* event) {
    if (!event) return kEventNotHandled;
    if (event->GetType() == APPMSG_CHATSTRING) {
        TakeLine(*event);
    } else if (event->GetType() == _CVQEVT_TICK_ANIMATIONS_) {
        for (auto* node = m_lines.GetHeadNode(); node;) {
            // Read before the node may be removed below, so the walk can go on.
            auto* next = node->next;
            CChatText* line = node->value;
            if (line && line->GetFlag()) line->GetFlag()->HandleEvent(event);
            if (line && line->HasExpired()) {
                // The node leaves the list before the line is deleted, so the list does not keep a
                // dead pointer.
                m_lines.RemoveAt(node);
                delete line;
            }
            node = next;
        }
    }
    return kEventNotHandled;
}

// A line from a player outside the slots, or to another player, is not shown; a line without
// sender is shown as it stands.
void CChatShowText::TakeLine(CVQEvent& event) {
    CVQChatEventData record;
    // A record that cannot be decoded is dropped without a line.
    if (!DecodeRecord(event.GetData(), record)) return;
    int flagCountry = 0;
    std::string line = record.text;
    if (record.sender >= 0) {
        if (record.addressedPlayer != OwnPlayer()) return;
        const SPlayerSlot* slots = Slots();
        // The sender number comes from the record, so it is checked against the slot count before
        // it is used as an index.
        if (!slots || record.sender >= SlotCount()) return;
        const SPlayerSlot& sender = slots[record.sender];
        if (sender.hasName) {
            const char* key = ChatAudienceKey(record.audience);
            // A player's words draw as plain characters: they cannot break or recolour the line.
            line = FormatText("%s (%s):", sender.name.c_str(), key ? g_text.Lookup(key) : "") + PlainPeerText(record.text);
            // A negative country becomes 0, which means no flag.
            flagCountry = std::max(sender.country, 0);
        }
    }
    m_lines.AddTail(new CChatText(flagCountry, line));
    AddGameLogEntry(line, -1);
}

int CChatShowText::Draw(int) {
    CFont* font = GetWidgetFont("eurostilecond20bold.bmp");
    if (!font || !g_backBuffer) return 0;
    const int f = font->GetCellHeight();
    // With the map visible the text keeps clear of the side bar: it starts at 264 and is 760 wide,
    // which ends at 1024.
    const bool sideBar = g_player && g_player->IsMapVisible();
    const int left = sideBar ? kSideBarLeft : 0;
    const int width = sideBar ? kSideBarWidth : kFullWidth;
    int y = 2 * f + kTopMargin;
    const int bottom = g_backBuffer->GetHeight();
    // Lines below the screen's bottom cannot be seen: the rest of a long list is not drawn.
    for (auto* node = m_lines.GetHeadNode(); node && y < bottom; node = node->next) {
        const CChatText* line = node->removed ? nullptr : node->value;
        if (!line) continue;
        int flagWidth = 0;
        if (CSprite* flag = line->GetFlag()) {
            flag->MoveAndDraw(left, y + 2);
            flagWidth = flag->GetFrameWidth();
        }
        // The rows must fit beside the flag and a gap of 2: with a flag 24 wide next to the side
        // bar, 760 - 24 - 2 = 734 remain.
        const std::vector<std::string> rows = WrapMessageText(line->GetText().c_str(), *font, width - flagWidth - 2);
        int rowY = y;
        for (const std::string& row : rows) {
            font->DrawLeft(row.c_str(), left + flagWidth + 2, rowY, g_backBuffer, CVideo::MapColour(255, 255, 255), nullptr);
            rowY += f;
        }
        // The next line starts below all rows of this one: three rows of height 20 move it down by
        // 60.
        y += f * static_cast<int>(rows.size());
    }
    return 0;
}
