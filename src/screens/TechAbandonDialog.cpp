// The abandon-doctrine question: measured to its text, OK sends the removal to the player's own
// country (sent to the peers and run here at once), cancel closes it without a word.
#include "screens/TechAbandonDialog.h"

#include "core/Text.h"
#include "core/TextFormat.h"
#include "country/Country.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/draw/Video.h"
#include "engine/widgets/GenericButton.h"
#include "engine/widgets/NiceMsgBox.h"
#include "events/EventCatalogue.h"
#include "events/VQEvent.h"
#include "rules/TechnologyApp.h"
#include "screens/TechRows.h"
#include "shell/Player.h"

namespace {
constexpr int kFrameType = 16;
constexpr int kHeight = 64;
// Added to the measured question to give the window's width, so the centred line keeps about 32
// pixels free on either side: a 200 pixel question asks for 264.
constexpr int kTextMargin = 64;
constexpr size_t kQuestionLimit = 1024;

// The looked-up text is the format string and takes the doctrine's name; the result is cut to 1023
// bytes.
std::string Question(const CTechnologyApp& application) {
    std::string text = FormatText(g_text.Lookup("ABONDON_DOCTRINE_Q2"), application.GetName());
    if (text.size() > kQuestionLimit - 1) text.resize(kQuestionLimit - 1);
    return text;
}

std::unique_ptr<CVQGenericButton> MakeDialogButton(const char* key) {
    auto button = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    button->Build(g_text.Lookup(key), TechFont14(), 0);
    return button;
}

// Placed in the window's picture for the draw, then at the same place on the screen for the hit.
void DrawButton(CVQGenericButton& button, CImage* picture, int x, int y, int windowX, int windowY) {
    // Drawing uses coordinates inside the window's picture, hit testing those of the screen, so
    // target, clip and position are swapped around the draw. With the window at (300, 200), a
    // button drawn at (40, 30) ends at (340, 230), where HandleEvent needs it.
    const SImageRect screenClip = button.GetClipRect();
    button.SetTarget(picture);
    button.SetClipRect({0, 0, picture ? picture->GetWidth() : 0, picture ? picture->GetHeight() : 0});
    button.SetPosition(x, y);
    button.Draw(0);
    button.SetTarget(g_backBuffer);
    button.SetClipRect(screenClip);
    button.SetPosition(windowX + x, windowY + y);
}
}  // namespace

CAbondonDoctrineWindow::CAbondonDoctrineWindow(const CTechnologyApp& application)
    : m_application(application.GetID()), m_question(Question(application)) {
    ++g_openMessageBoxes;
    // SetFrame comes before the text, since the text is centred on m_width and drawn into
    // m_picture. The question is drawn this once; the buttons are drawn again at every Draw.
    SetFrame(nullptr, kFrameType, TechFont14()->GetTextWidth(m_question.c_str()) + kTextMargin, kHeight);
    TechFont14()->DrawCentredShadowed(m_question.c_str(), m_width / 2, 16, m_picture.get(),
                                      CVideo::MapColour(255, 255, 255), nullptr);
    m_ok = MakeDialogButton("ABONDON_OK");
    m_cancel = MakeDialogButton("ABONDON_CANCEL");
    AddToWindowList(this, true);
}

CAbondonDoctrineWindow::~CAbondonDoctrineWindow() {
    --g_openMessageBoxes;
    RemoveFromWindowList(this);
}

int CAbondonDoctrineWindow::Draw(int layer) {
    const int okWidth = m_ok->GetFrameWidth(), cancelWidth = m_cancel->GetFrameWidth();
    // Each button is centred on a quarter line of the window, its lower edge 8 pixels above the
    // bottom: at width 264 a 60 pixel OK starts at x 36 and a cancel of that width at 168.
    DrawButton(*m_ok, m_picture.get(), m_width / 4 - okWidth / 2, m_height - m_ok->GetFrameHeight() - 8, m_x, m_y);
    DrawButton(*m_cancel, m_picture.get(), 3 * m_width / 4 - cancelWidth / 2,
               m_height - m_cancel->GetFrameHeight() - 8, m_x, m_y);
    return CWindow::Draw(layer);
}

int CAbondonDoctrineWindow::HandleEvent(CVQEvent* event) {
    // An answer counts as a choice only when WasClicked confirms it; otherwise it is passed on and
    // the window stays open.
    if (const int answer = m_ok->HandleEvent(event); answer != kEventNotHandled) {
        if (!m_ok->WasClicked()) return answer;
        // Without a player there is no country to address: nothing is posted, yet the dialog still
        // closes.
        if (g_player)
            CVQCountry::PostCommand(std::make_unique<CVQIntEvent>(_CVQEVT_REMOVE_TECH_, g_player->GetID(), m_application.id),
                                    CVQCountry::EPosting::kBroadcastNow);
        return kEventHandledDelete;
    }
    if (const int answer = m_cancel->HandleEvent(event); answer != kEventNotHandled)
        return m_cancel->WasClicked() ? kEventHandledDelete : answer;
    return CWindow::HandleEvent(event);
}
