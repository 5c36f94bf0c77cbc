// The trade window's convoy button and the convoy manager it hosts.
#include "screens/TradeWindow.h"

#include "core/Text.h"
#include "engine/draw/Font.h"
#include "engine/draw/Image.h"
#include "engine/widgets/GenericButton.h"
#include "military/Convoy.h"
#include "screens/ConvoyWindows.h"
#include "screens/UnitWindowPictures.h"
#include "shell/Player.h"

using namespace unit_window;

namespace {
constexpr int kConvoyButtonX = 96;
constexpr int kConvoyButtonY = 120;
// Where the manager stands: right of the side column, below the top bar.
constexpr int kConvoyWindowX = 560;
constexpr int kConvoyWindowY = 96;
}  // namespace

CTradeWindow::CTradeWindow(CVQPlayer* owner) : CInformationWindow(owner) {
    m_convoyButton = std::make_unique<CVQGenericButton>("", 0, 0, 0);
    m_convoyButton->Build(g_text.Lookup("CONVOY_MANAGER"), GetWidgetFont("eurostilecond14bold.bmp"), 156);
}

CTradeWindow::~CTradeWindow() = default;

void CTradeWindow::Close() { m_convoys.reset(); }

void CTradeWindow::OpenConvoy(const CConvoy& convoy) {
    if (!m_convoys) m_convoys = std::make_unique<CConvoyWindow>();
    m_convoys->OpenConvoy(convoy);
}

int CTradeWindow::HandleEvent(CVQEvent* event) {
    if (m_convoys) {
        const int answer = m_convoys->HandleEvent(event);
        if (answer == kEventHandledDelete) {
            m_convoys.reset();
            return kEventConsumed;
        }
        if (answer != kEventNotHandled) return answer;
    }
    const int answer = m_convoyButton->HandleEvent(event);
    if (m_convoyButton->WasClicked() && !m_convoys) m_convoys = std::make_unique<CConvoyWindow>();
    return answer != kEventNotHandled ? answer : CSprite::HandleEvent(event);
}

int CTradeWindow::Draw(int) {
    CInformationWindow::Draw(0);
    Place(m_convoyButton.get(), kConvoyButtonX, kConvoyButtonY);
    if (m_convoys) {
        m_convoys->SetPosition(kConvoyWindowX, kConvoyWindowY);
        m_convoys->Draw(0);
    }
    return 0;
}

const char* CTradeWindow::GetRollOverText(int x, int y) { return m_convoys ? m_convoys->GetRollOverText(x, y) : nullptr; }

const char* CTradeWindow::GetDisabledRollOverText(int x, int y) {
    return m_convoys ? m_convoys->GetDisabledRollOverText(x, y) : nullptr;
}
