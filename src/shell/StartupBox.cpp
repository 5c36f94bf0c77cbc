#include "shell/StartupBox.h"

#include "core/GameDate.h"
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
#include "engine/widgets/NewListBox.h"
#include "events/EventCatalogue.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"
#include "events/net/Network.h"
#include "persistence/Game.h"
#include "persistence/ScenarioInformation.h"
#include "rules/Global.h"
#include "scripted/GameEvent.h"
#include "shell/EndBox.h"
#include "shell/Interface.h"

#include <algorithm>
#include <cstring>

namespace {

struct SListStyle {
    int width;
    const char* font;
    uint8_t red, green, blue;
};

constexpr SListStyle kListStyles[CStartupBox::kListCount] = {
    {160, "eurostilecond14.bmp", 208, 232, 248},     {160, "eurostilecond18bold.bmp", 255, 255, 255},
    {160, "eurostilecond14.bmp", 208, 232, 248},     {160, "eurostilecond14bold.bmp", 255, 255, 255},
    {160, "eurostilecond14.bmp", 208, 232, 248},     {288, "eurostilecond14.bmp", 208, 232, 248},
    {288, "eurostilecond14.bmp", 208, 232, 248},     {288, "eurostilecond14.bmp", 208, 232, 248},
};
constexpr int kBoxParts = 4;
constexpr size_t kDateTextSize = 200;
constexpr size_t kTriggerTextSize = 32876;
constexpr int kUpperPart = 4;

CFont* BoxFont(const char* file) {
    // The Cyrillic fonts keep the same names in their own folder.
    const std::string name = g_language == 7 ? std::string("kyr\\") + file : std::string(file);
    return GetWidgetFont(name.c_str());
}

std::string KeyText(const char* stem, const char* suffix) { return g_text.Lookup((std::string(stem) + suffix).c_str()); }

std::string DateText(const CGameDate& date, size_t (*format)(char*, const CGameDate&, size_t)) {
    char text[kDateTextSize] = {};
    format(text, date, sizeof text);
    return text;
}

bool IsGoalScenario() { return g_scenarioInformation && g_scenarioInformation->combat != 0; }

}  // namespace

CStartupBox::CStartupBox(int countryId) : m_countryId(countryId) {
    for (int i = 0; i < kListCount; ++i) {
        const SListStyle& style = kListStyles[i];
        auto list = std::make_unique<CNewListBox>(style.width, kListHeight, 0);
        list->SetFont(BoxFont(style.font));
        list->SetTextColour(CVideo::MapColour(style.red, style.green, style.blue));
        m_lists[static_cast<size_t>(i)] = std::move(list);
    }
    const std::string shield = CVQCountry::GetShieldBitmapName(countryId);
    m_shield = std::make_unique<CSprite>(shield.c_str(), true);
    m_shield->SetFrameCount(4);
    m_shield->SetFrame(0);
    m_shield->SetAnchor(0, 0);
    if (CImageNode* image = m_shield->GetImage()) image->SetPalette(GetPalette("shield palette.bmp"));
}

CStartupBox::~CStartupBox() = default;

std::string CStartupBox::BuildText(const char* stem) {
    static constexpr const char* kParts[kBoxParts] = {"_1", "_2", "_3", "_4"};
    std::string text = KeyText(stem, "_HEADER") + ";" + KeyText(stem, kParts[0]);
    for (int part = 1; part < kBoxParts; ++part) {
        const std::string partText = KeyText(stem, kParts[part]);
        if (partText.empty()) break;
        text += ";" + partText;
    }
    text += ";";
    text += g_text.Lookup("SCENARIO_STANDSUP_INFO1");
    text += "\n\n";
    CGameDate last = g_global ? g_global->endDate : CGameDate();
    last.AddHours(-24);
    return FormatText(text.c_str(), DateText(last, FormatDate));
}

std::vector<std::string> CStartupBox::SplitParts(const std::string& text, int upper) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (parts.size() < static_cast<size_t>(kListCount)) {
        const size_t end = text.find(';', start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (static_cast<int>(parts.size()) + 1 == upper) {
            std::vector<char> capitals(part.size() + 1);
            ToUpperText(part.c_str(), capitals.data(), capitals.size());
            part = capitals.data();
        }
        parts.push_back(std::move(part));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

void CStartupBox::SetText(const char* stem) {
    const std::vector<std::string> parts = SplitParts(BuildText(stem), kUpperPart);
    for (size_t i = 0; i < parts.size(); ++i) m_lists[i]->SetWrappedText(parts[i].c_str(), m_lists[i]->GetTextColour());
}

void CStartupBox::ListVictoryConditions() {
    if (!IsGoalScenario()) return;
    CNewListBox& list = *GetList(kConditionList);
    const uint32_t colour = list.GetTextColour();
    int listed = 0;
    if (g_gameEventServer) {
        for (const auto& event : g_gameEventServer->GetEvents()) {
            if (!event || !event->HasEndGameCommand()) continue;
            CVQCountry* country = event->country ? event->country : GetCountry(event->ownerCountry);
            if (!country) continue;
            const char* tag = CountryTagFromId(country->GetIndex());
            const char* countryName = g_text.IsMissing(tag) ? "MIN" : g_text.Lookup(tag);
            const std::string title = FormatText("\xA7" "067%s - \xA7W%s\n", event->name, countryName);
            list.AddSelectableString(title.c_str(), event->GetEventID());
            if (event->date.GetYear() > 0) {
                const CGameDate deadline = event->GetDeadline();
                const std::string when =
                    deadline.GetTotalHours() == event->date.GetTotalHours()
                        ? FormatText(g_text.Lookup("AT_DATE"), DateText(event->date, FormatDateTime))
                        : FormatText(g_text.Lookup("BETWEEN_DATE"), DateText(event->date, FormatDateTime),
                                     DateText(deadline, FormatDateTime));
                list.SetWrappedText(when.c_str(), colour);
            }
            std::vector<char> conditions(kTriggerTextSize, '\0');
            event->trigger.Describe(country, conditions.data(), false, 0, conditions.size());
            list.SetWrappedText(conditions[0] ? conditions.data() : g_text.Lookup("NO_TRIGGERS_IN_GAME"), colour);
            list.AddTail(new CNewListBoxDivider(2, 280, colour));
            ++listed;
        }
    }
    if (listed == 0) list.SetWrappedText(g_text.Lookup("NO_END_POSSIBLE"), colour);
}

int CStartupBox::LineHeight(int index) const {
    const CFont* font = GetList(index)->GetFont();
    return font ? font->GetCellHeight() : 0;
}

int CStartupBox::TextHeight(int index) const { return GetList(index)->GetCount() * LineHeight(index); }

void CStartupBox::Fill() {
    ListVictoryConditions();
    int height = 100;
    for (int i = 3; i <= kListCount; ++i) height += std::min(TextHeight(i), kListHeight) + 5;
    CPoint position((g_screenWidth - 256) / 2 - kWidth / 2, g_screenHeight / 2 - height / 2);
    SetFrame(&position, kFrameType, kWidth, height);
    int y = 17;
    for (int i = 1; i <= kListCount; ++i) {
        CNewListBox& list = *GetList(i);
        list.SetTargetImage(m_picture.get());
        list.SetPosition(i <= 5 ? 80 : 16, y);
        if (i != kConditionList) list.Draw(0);
        y += TextHeight(i) + 5;
    }
    if (m_picture && m_shield->GetImage()) {
        m_shield->SetTarget(m_picture.get());
        m_shield->SetClipRect({0, 0, m_width, m_height});
        for (const int x : {12, 254}) m_shield->MoveAndDraw(x, 14);
    }
    if (m_picture) {
        const uint8_t* pixels = m_picture->Lock();
        if (pixels)
            m_savedPixels.assign(pixels, pixels + static_cast<size_t>(m_picture->GetPitch()) * m_picture->GetHeight());
        m_picture->Unlock();
    }
    PlaceButton(false);
    if (g_interface) g_interface->GetWindowList().AddTail(this);
}

void CStartupBox::SetButton(std::unique_ptr<CVQBtn> button) {
    m_button = std::move(button);
    PlaceButton(false);
}

void CStartupBox::PlaceButton(bool draw) {
    if (m_button) PlaceBottomButton(*this, *m_button, kButtonMargin, draw);
}

int CStartupBox::HandleEvent(CVQEvent* event) {
    if (m_button) {
        m_button->HandleEvent(event);
        if (m_button->WasClicked()) {
            if (!IsMultiplayerSession()) {
                g_scheduler.Push(std::make_unique<CVQGenericEvent>(_CVQEVT_START_GAME_TIMER_, g_everyoneID), true);
            } else {
                auto started = std::make_unique<CVQBootUpEvent>(
                    _CVQEVT_PLAYER_START_, g_network ? g_network->GetLocalPlayerNumber() : 0, 0);
                if (IsNetworkClient()) {
                    started->SetSend(true);
                    started->SetRunLocally(true);
                }
                g_scheduler.Push(std::move(started), true);
            }
            return kEventHandledDelete;
        }
    }
    // The scrolling list works in screen coordinates while it takes the event.
    CNewListBox& conditions = *GetList(kConditionList);
    const int x = conditions.GetX();
    const int y = conditions.GetY();
    conditions.SetPosition(m_x + x, m_y + y);
    const int answer = conditions.HandleEvent(event);
    conditions.SetPosition(x, y);
    if (answer) return answer;
    return CWindow::HandleEvent(event);
}

int CStartupBox::Draw(int layer) {
    if (m_picture && !m_savedPixels.empty()) {
        if (uint8_t* pixels = m_picture->Lock()) std::memcpy(pixels, m_savedPixels.data(), m_savedPixels.size());
        m_picture->Unlock();
    }
    GetList(kConditionList)->Draw(0);
    PlaceButton(true);
    return CWindow::Draw(layer);
}

void OpenStartupBox(int countryId, const char* stem) {
    if (!g_interface) {
        // Nobody could press the button: a game of one starts as a tutorial does; the peers of a
        // network game start when the host has heard from every player.
        if (!IsMultiplayerSession())
            g_scheduler.Push(std::make_unique<CVQGenericEvent>(_CVQEVT_START_GAME_TIMER_, g_everyoneID), true);
        return;
    }
    auto box = std::make_unique<CStartupBox>(countryId);
    box->SetText(stem);
    const char* caption = g_text.Lookup("BOX_BUTTON");
    auto button = std::make_unique<CVQGenericButton>(caption, 0, 0, 0);
    button->Build(caption, BoxFont("eurostilecond14bold.bmp"), 0);
    button->SetHotKey(CStartupBox::kButtonHotKey);
    box->SetButton(std::move(button));
    box->Fill();  // the interface's window list owns the box from here
    box.release();
}
