#include "shell/EndBox.h"

#include "engine/draw/Video.h"
#include "engine/widgets/Button.h"
#include "events/Scheduler.h"
#include "events/VQEvent.h"

namespace {

// Lists 3 to 8 of the box each take their lines and 5 pixels; they stay empty until the
// ending text is written into them.
constexpr int kEmptyTextHeight = 100 + 6 * 5;

}  // namespace

CEndBox::CEndBox(int countryId, int value) : m_countryId(countryId), m_value(value) {}

CEndBox::~CEndBox() = default;

void CEndBox::Fill() {
    const int height = kEmptyTextHeight;
    CPoint position((g_screenWidth - 256) / 2 - kWidth / 2, g_screenHeight / 2 - height / 2);
    SetFrame(&position, kFrameType, kWidth, height);
    PlaceButton(false);
}

void CEndBox::SetButton(std::unique_ptr<CVQBtn> button) {
    m_button = std::move(button);
    PlaceButton(false);
}

void PlaceBottomButton(const CWindow& box, CVQBtn& button, int margin, bool draw) {
    const int x = box.GetWidth() / 2 - button.GetFrameWidth() / 2;
    const int y = box.GetHeight() - button.GetFrameHeight() - margin;
    if (draw && box.GetPicture()) {
        button.SetTarget(box.GetPicture());
        button.SetClipRect({0, 0, box.GetWidth(), box.GetHeight()});
        button.SetPosition(x, y);
        button.Draw(0);
    }
    button.SetPosition(box.GetX() + x, box.GetY() + y);
}

void CEndBox::PlaceButton(bool draw) {
    if (m_button) PlaceBottomButton(*this, *m_button, kButtonMargin, draw);
}

int CEndBox::HandleEvent(CVQEvent* event) {
    if (m_button) {
        m_button->HandleEvent(event);
        if (m_button->WasClicked()) {
            g_scheduler.Push(std::make_unique<CVQWinnerEvent>(m_value), true);
            return kEventHandledDelete;
        }
    }
    return CWindow::HandleEvent(event);
}

int CEndBox::Draw(int layer) {
    PlaceButton(true);
    return CWindow::Draw(layer);
}
